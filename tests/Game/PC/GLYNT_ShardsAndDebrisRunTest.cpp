// Smashed glass and blast debris in the real program, headless at 640 x 480, 30 frames a second and a fixed seed.
//
//   pane_smash.png  Depot's glass pane seen from the north, 4.2 m away (the walk of pane.png), a quarter second after
//                   the player's burst smashed it: the pane's light blue broken into triangles that have begun to
//                   fall, the bullet's spray in front of them.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace ScriptRunSupport;

namespace
{
struct DebrisReport
{
    unsigned uFrame = 0;
    unsigned uPieces = 0;
    unsigned uClatters = 0;
    int iShards = 0;
    unsigned uEffects = 0;
};

// Every "debris:" report line, in order.
std::vector<DebrisReport> DebrisReports(const std::string& xOutput)
{
    std::vector<DebrisReport> xReports;
    std::istringstream xLines(xOutput);
    std::string xLine;
    while (std::getline(xLines, xLine))
    {
        DebrisReport xReport;
        if (std::sscanf(xLine.c_str(), "Run report %u debris: pieces %u clatters %u shards %d effects %u",
                        &xReport.uFrame, &xReport.uPieces, &xReport.uClatters, &xReport.iShards,
                        &xReport.uEffects) == 5)
            xReports.push_back(xReport);
    }
    return xReports;
}

const DebrisReport* DebrisAt(const std::vector<DebrisReport>& xReports, unsigned uFrame)
{
    for (const DebrisReport& rxReport : xReports)
        if (rxReport.uFrame == uFrame)
            return &rxReport;
    return nullptr;
}
} // namespace

TEST(ShardsAndDebrisRun, AShotPaneBreaksIntoFortyEightShardsThatFallAndAreGoneFiveSecondsLater)
{
    // The walk of pane.png, then a short burst at the pane's middle.
    ScriptRun xRun("Depot",
                   "2 move 805 0\n10 key W down\n102 key W up\n122 move -805 0\n130 key W down\n227 key W up\n"
                   "247 move -805 0\n265 report\n266 button left down\n268 button left up\n268 report\n"
                   "276 report\n276 shot pane_smash\n400 report\n425 report\n426 quit\n",
                   {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    const std::vector<DebrisReport> xReports = DebrisReports(xOutput);
    const DebrisReport* pxBefore = DebrisAt(xReports, 265);
    const DebrisReport* pxSmashed = DebrisAt(xReports, 268);
    const DebrisReport* pxLate = DebrisAt(xReports, 400);
    const DebrisReport* pxAfter = DebrisAt(xReports, 425);
    ASSERT_TRUE(pxBefore && pxSmashed && pxLate && pxAfter) << xOutput;
    EXPECT_EQ(pxBefore->iShards, 0);
    // The 3 x 2 m pane: a 6 x 4 grid of cells, two triangles each, in one effect.
    EXPECT_EQ(pxSmashed->iShards, 48) << xOutput;
    EXPECT_EQ(pxSmashed->uEffects, 1u);
    EXPECT_EQ(pxLate->iShards, 48) << "lying on the floor, still shown";
    EXPECT_EQ(pxAfter->iShards, 0) << "all gone five seconds after the smash";
    EXPECT_EQ(pxAfter->uEffects, 0u);
    // The pane's pieces cover far more than 0.5 % of the picture.
    EXPECT_TRUE(PictureCompare::MatchesReference(xRun.Shot("pane_smash"), "Game/PC/Pictures/pane_smash.png",
                                                 {8, 0.005}));
}

TEST(ShardsAndDebrisRun, MortarShellsThrowDebrisThatComesDownAndGoes)
{
    // A host alone from the east start walks into the pool, which starts the mortar field, and back out of its reach
    // (the walk of the hazard runs); the shells land in the north-east yard.
    const std::vector<unsigned short> xPorts = FreeLoopbackPorts(1);
    std::string xScript = QUIET_PATROL + JOIN_BY_PAGE +
                          "0 wait state 4\n1 move 703 0\n2 key W down\n55 key W up\n57 move 1608 0\n"
                          "58 key W down\n100 key W up\n101 move -1379 30\n";
    for (unsigned uFrame = 102; uFrame <= 400; uFrame += 2)
        xScript += std::to_string(uFrame) + " report\n";
    xScript += "401 quit\n";
    ScriptRun xRun("Depot", xScript,
                   {"GLYNT_HOST=1", "GLYNT_PORT=" + std::to_string(xPorts.empty() ? 0 : xPorts[0]),
                    "GLYNT_START_POSITIONS=0", "GLYNT_FRAME_RATE=30"},
                   {"320x240"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    const std::vector<DebrisReport> xReports = DebrisReports(xOutput);
    ASSERT_FALSE(xReports.empty()) << xOutput;
    // Pieces appear with a shell's blast, and every piece has gone again within its five seconds.
    unsigned uFirst = 0;
    for (const DebrisReport& rxReport : xReports)
        if (rxReport.uPieces > 0 && uFirst == 0)
            uFirst = rxReport.uFrame;
    ASSERT_NE(uFirst, 0u) << "no shell threw debris\n" << xOutput;
    bool bGoneAgain = false;
    for (const DebrisReport& rxReport : xReports)
        bGoneAgain = bGoneAgain || (rxReport.uFrame > uFirst && rxReport.uFrame <= uFirst + 150 && rxReport.uPieces == 0);
    EXPECT_TRUE(bGoneAgain) << xOutput;
}
