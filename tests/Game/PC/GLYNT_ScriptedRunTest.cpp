// Scripted runs of the real program: headless, 640 x 480, a fixed frame time and random seed, keyboard and mouse
// events from a script fed through the window's event handling, pictures saved at chosen frames and compared with
// stored ones, and report lines that say where the local player is.
//
// Pictures match when at most 0.5 % of their pixels differ from the stored picture by more than 8 levels in some
// channel. A mismatch writes the new picture and the difference to <build>/pictures/; a stored picture changes
// only on purpose, once someone has looked at the new one.

#include "Support/ScriptRun.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

using namespace ScriptRunSupport;

TEST(ScriptedRun, ABadScriptIsRefusedWithItsLineAndTheProgramDoesNotStart)
{
    struct Case
    {
        const char* pcScript;
        const char* pcReport;
    };
    const Case axCases[] = {
        {"# a comment\n5 jump\n", "line 2: \"jump\" is no command"},
        {"soon report\n", "line 1: \"soon\" is no frame number"},
        {"5 key Nokey down\n", "line 1: \"Nokey\" is no key name"},
        {"5 move 10\n", "line 1: a move is two whole numbers"},
        {"5 shot ../../outside\n", "line 1: a picture's name is"},
        {"10 report\n5 report\n", "line 2: the frame numbers go down"},
        {"5 wait players 0\n", "line 1: a wait is \"wait players <n>\""},
    };
    for (const Case& rxCase : axCases)
    {
        ScriptRun xRun("Depot", rxCase.pcScript);
        ASSERT_TRUE(xRun.Program().Wait(1min)) << rxCase.pcScript;
        EXPECT_NE(xRun.Program().ExitCode(), 0) << rxCase.pcScript;
        const std::string xOutput = xRun.Program().Output();
        EXPECT_NE(xOutput.find(rxCase.pcReport), std::string::npos) << rxCase.pcScript << "\n" << xOutput;
        EXPECT_EQ(xOutput.find("Loading Depot"), std::string::npos) << xOutput;
    }

    TempFolder xDocuments;
    ProgramProcess xMissing(GLYNT_PROGRAM_PATH, {"Depot"},
                            {"XDG_DOCUMENTS_DIR=" + xDocuments.Path(), "GLYNT_INPUT_SCRIPT=" + (xDocuments / "none.txt")});
    ASSERT_TRUE(xMissing.Wait(1min));
    EXPECT_NE(xMissing.ExitCode(), 0);
    EXPECT_NE(xMissing.Output().find("none.txt\" cannot be read."), std::string::npos) << xMissing.Output();
}

TEST(ScriptedRun, TheScriptStartsWithTheGameReportsSavesFramesAndQuits)
{
    // Two seconds of the game at 30 frames a second: the frames are counted from the first frame the game plays,
    // pictures have the asked size, and the script's quit ends the program cleanly.
    ScriptRun xRun("Depot", "0 report\n"
                      "10 key W down\n"
                      "30 shot first\n"
                      "59 key W up\n"
                      "60 report\n"
                      "60 quit\n",
             {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    EXPECT_LT(xOutput.find("Playing the game"), xOutput.find("Input script started."));
    EXPECT_NE(xOutput.find("Frame 30 saved as "), std::string::npos) << xOutput;
    const std::vector<Report> xReports = xRun.Reports();
    ASSERT_EQ(xReports.size(), 2u) << xOutput;
    EXPECT_EQ(xReports[0].uFrame, 0u);
    EXPECT_EQ(xReports[1].uFrame, 60u);
    EXPECT_EQ(xReports[1].xState, "Playing");
    const Picture xFirst = xRun.Shot("first");
    EXPECT_EQ(xFirst.uWidth, 640u);
    EXPECT_EQ(xFirst.uHeight, 480u);
}

TEST(ScriptedRun, TheSameScriptFrameTimeAndSeedGiveTheSameRun)
{
    // Walking, turning and a picture: two runs agree on every report and every pixel, however long their frames
    // took on a loaded machine.
    const std::string xScript = "0 key W down\n"
                                "5 move 120 -40\n"
                                "20 key W up\n"
                                "25 report\n"
                                "25 shot walked\n"
                                "26 quit\n";
    ScriptRun xFirst("Depot", xScript, {"GLYNT_FRAME_RATE=30"});
    ScriptRun xSecond("Depot", xScript, {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xFirst.EndedCleanly());
    ASSERT_TRUE(xSecond.EndedCleanly());
    const std::vector<Report> xFirstReports = xFirst.Reports();
    const std::vector<Report> xSecondReports = xSecond.Reports();
    ASSERT_EQ(xFirstReports.size(), 1u) << xFirst.Program().Output();
    ASSERT_EQ(xSecondReports.size(), 1u) << xSecond.Program().Output();
    for (unsigned u = 0; u < 3; ++u)
    {
        EXPECT_EQ(xFirstReports[0].afCamera[u], xSecondReports[0].afCamera[u]) << u;
        EXPECT_EQ(xFirstReports[0].afAngles[u], xSecondReports[0].afAngles[u]) << u;
    }
    const Picture xFirstPicture = xFirst.Shot("walked");
    const Picture xSecondPicture = xSecond.Shot("walked");
    ASSERT_EQ(xFirstPicture.xRGBA.size(), 640u * 480u * 4u);
    EXPECT_TRUE(xFirstPicture.xRGBA == xSecondPicture.xRGBA);
}

TEST(ScriptedRun, TheSinglePlayerSpawnsAtAStartPositionWalksUntilAWallStopsHimAndLooksAround)
{
    // Depot's start positions (x, z); the floor's top is at y = 0 and y points down.
    const float afStarts[4][3] = {{0.0f, 0.0f, -15.0f}, {0.0f, 0.0f, 15.0f}, {-15.0f, 0.0f, 0.0f}, {15.0f, 0.0f, 0.0f}};
    ScriptRun xRun("Depot", "0 report\n"
                            "15 key W down\n"
                            "45 report\n"
                            "135 report\n" // W held for 4 s: the player has long met a wall
                            "150 report\n"
                            "151 key W up\n"
                            "160 move 300 0\n"
                            "165 move 300 0\n"
                            "180 report\n"
                            "180 quit\n",
                   {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::vector<Report> xReports = xRun.Reports();
    ASSERT_EQ(xReports.size(), 5u) << xRun.Program().Output();
    for (const Report& rxReport : xReports)
    {
        ASSERT_TRUE(rxReport.bPlayer) << rxReport.uFrame << "\n" << xRun.Program().Output();
        EXPECT_FLOAT_EQ(rxReport.fHealth, 100.0f);
        EXPECT_EQ(rxReport.iDead, 0);
        // On the floor, the view at eye height above the player.
        EXPECT_NEAR(rxReport.afPlayer[1], 0.0f, 0.05f);
        EXPECT_NEAR(rxReport.afCamera[1], -1.7f, 0.2f);
        EXPECT_LT(DistanceXZ(rxReport.afCamera, rxReport.afPlayer), 0.5f);
    }

    // Spawned on a start position.
    const Report& rxSpawn = xReports[0];
    const bool bOnAStart = std::any_of(std::begin(afStarts), std::end(afStarts), [&](const float* pfStart) {
        return DistanceXZ(rxSpawn.afPlayer, pfStart) < 0.1f;
    });
    EXPECT_TRUE(bOnAStart) << xRun.Program().Output();

    // Walking: a second of it moves him, four seconds bring him to a wall that holds him while he still walks.
    EXPECT_GT(DistanceXZ(xReports[1].afPlayer, rxSpawn.afPlayer), 1.0f);
    EXPECT_GT(DistanceXZ(xReports[2].afPlayer, xReports[1].afPlayer), 1.0f);
    EXPECT_LT(DistanceXZ(xReports[3].afPlayer, xReports[2].afPlayer), 0.02f) << xRun.Program().Output();
    // Still inside the yard's walls.
    EXPECT_LT(std::fabs(xReports[3].afPlayer[0]), 19.5f);
    EXPECT_LT(std::fabs(xReports[3].afPlayer[2]), 19.5f);

    // The host's half of him is placed at once, protected while he walks, and in play 4 s later.
    for (const Report& rxReport : xReports)
        ASSERT_TRUE(rxReport.bServer) << rxReport.uFrame << "\n" << xRun.Program().Output();
    EXPECT_EQ(rxSpawn.iServerState, 3) << xRun.Program().Output();
    EXPECT_EQ(xReports[4].iServerState, 4) << xRun.Program().Output();
    // His own machine is told each state.
    EXPECT_EQ(rxSpawn.iClientState, 3);
    EXPECT_EQ(xReports[4].iClientState, 4);
    EXPECT_LT(DistanceXZ(xReports[4].afServer, xReports[4].afPlayer), 0.5f);

    // Looking around turns the view and moves nobody.
    EXPECT_GT(std::fabs(xReports[4].afAngles[1] - xReports[3].afAngles[1]), 0.5f);
    EXPECT_LT(DistanceXZ(xReports[4].afPlayer, xReports[3].afPlayer), 0.02f);
}
