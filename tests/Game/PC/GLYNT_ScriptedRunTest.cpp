// Scripted runs of the real program: headless, 640 x 480, a fixed frame time and random seed, keyboard and mouse
// events from a script fed through the window's event handling, pictures saved at chosen frames and compared with
// stored ones, and report lines that say where the local player is.
//
// Pictures match when at most 0.5 % of their pixels differ from the stored picture by more than 8 levels in some
// channel. A mismatch writes the new picture and the difference to <build>/pictures/; a stored picture changes
// only on purpose, once someone has looked at the new one.

#include "Support/PictureCompare.h"
#include "Support/ProgramProcess.h"
#include "Support/TempFolder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace
{
// A "Run report" of one frame: its first line, and its line of the local player when there is one.
struct Report
{
    unsigned uFrame = 0;
    std::string xState;
    float afCamera[3] = {};
    float afAngles[3] = {};
    bool bPlayer = false;
    float afPlayer[3] = {};
    float fHealth = 0.0f;
    int iDead = 0;
    int iWeapon = 0;
    unsigned uLoaded = 0;
};

float DistanceXZ(const float* pfA, const float* pfB)
{
    return std::hypot(pfA[0] - pfB[0], pfA[2] - pfB[2]);
}

// A run of the program on a level with a script, in a folder of its own (save file, pictures).
class ScriptRun
{
public:
    ScriptRun(const std::string& xLevel, const std::string& xScript, std::vector<std::string> xMore = {})
    {
        m_xFolder.WriteFile("script.txt", xScript);
        xMore.push_back("XDG_DOCUMENTS_DIR=" + m_xFolder.Path());
        xMore.push_back("GLYNT_BIND_ADDRESS=127.0.0.1");
        xMore.push_back("GLYNT_BROADCAST_ADDRESS=127.255.255.255");
        xMore.push_back("GLYNT_INPUT_SCRIPT=" + (m_xFolder / "script.txt"));
        xMore.push_back("GLYNT_SHOT_FOLDER=" + (m_xFolder / "shots"));
        xMore.push_back("GLYNT_SCREEN_SIZE=640x480");
        xMore.push_back("GLYNT_RANDOM_SEED=1234");
        // A run that goes wrong still ends.
        xMore.push_back("GLYNT_QUIT_AFTER_SECONDS=90");
        std::vector<std::string> xArguments;
        if (!xLevel.empty())
            xArguments.push_back(xLevel);
        m_pxProgram = std::make_unique<ProgramProcess>(GLYNT_PROGRAM_PATH, xArguments, xMore);
    }

    ProgramProcess& Program() { return *m_pxProgram; }

    // Ended by itself, successfully, with nothing left allocated and nothing for the sanitizers to say.
    ::testing::AssertionResult EndedCleanly()
    {
        if (!m_pxProgram->Wait(2min) || m_pxProgram->ExitCode() != 0)
            return ::testing::AssertionFailure() << "exit " << m_pxProgram->ExitCode() << ":\n" << m_pxProgram->Output();
        const std::string xOutput = m_pxProgram->Output();
        if (xOutput.find("MEMORY LEAKS") != std::string::npos || xOutput.find("Sanitizer") != std::string::npos)
            return ::testing::AssertionFailure() << xOutput;
        return ::testing::AssertionSuccess();
    }

    Picture Shot(const std::string& xName) const
    {
        Picture xPicture;
        std::string xError;
        if (!PictureCompare::ReadPNG(m_xFolder / ("shots/" + xName + ".png"), xPicture, &xError))
            ADD_FAILURE() << "picture " << xName << ": " << xError << "\n" << m_pxProgram->Output();
        return xPicture;
    }

    std::vector<Report> Reports() const
    {
        std::vector<Report> xReports;
        std::istringstream xLines(m_pxProgram->Output());
        std::string xLine;
        while (std::getline(xLines, xLine))
        {
            Report xReport;
            char acState[32] = {};
            if (std::sscanf(xLine.c_str(), "Run report %u: state %31s camera %f %f %f angles %f %f %f", &xReport.uFrame,
                            acState, &xReport.afCamera[0], &xReport.afCamera[1], &xReport.afCamera[2],
                            &xReport.afAngles[0], &xReport.afAngles[1], &xReport.afAngles[2]) == 8)
            {
                xReport.xState = acState;
                xReports.push_back(xReport);
                continue;
            }
            Report xPlayer;
            int iSpare = 0;
            if (!xReports.empty() &&
                std::sscanf(xLine.c_str(), "Run report %u player: at %f %f %f health %f dead %d weapon %d loaded %u spare %d",
                            &xPlayer.uFrame, &xPlayer.afPlayer[0], &xPlayer.afPlayer[1], &xPlayer.afPlayer[2],
                            &xPlayer.fHealth, &xPlayer.iDead, &xPlayer.iWeapon, &xPlayer.uLoaded, &iSpare) == 9 &&
                xPlayer.uFrame == xReports.back().uFrame)
            {
                Report& rxLast = xReports.back();
                rxLast.bPlayer = true;
                std::copy(xPlayer.afPlayer, xPlayer.afPlayer + 3, rxLast.afPlayer);
                rxLast.fHealth = xPlayer.fHealth;
                rxLast.iDead = xPlayer.iDead;
                rxLast.iWeapon = xPlayer.iWeapon;
                rxLast.uLoaded = xPlayer.uLoaded;
            }
        }
        return xReports;
    }

private:
    TempFolder m_xFolder;
    std::unique_ptr<ProgramProcess> m_pxProgram;
};
} // namespace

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

    // Looking around turns the view and moves nobody.
    EXPECT_GT(std::fabs(xReports[4].afAngles[1] - xReports[3].afAngles[1]), 0.5f);
    EXPECT_LT(DistanceXZ(xReports[4].afPlayer, xReports[3].afPlayer), 0.02f);
}
