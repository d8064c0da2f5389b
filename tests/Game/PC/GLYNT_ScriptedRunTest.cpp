// Scripted runs of the real program: headless, 640 x 480, a fixed frame time and random seed, keyboard and mouse
// events from a script fed through the window's event handling, pictures saved at chosen frames and compared with
// stored ones, and report lines that say where the local player is.
//
// Pictures match when at most 0.5 % of their pixels differ from the stored picture by more than 8 levels in some
// channel. A mismatch writes the new picture and the difference to <build>/pictures/; a stored picture changes
// only on purpose, once someone has looked at the new one.

#include "Support/ScriptRun.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using namespace std::chrono_literals;

using namespace ScriptRunSupport;

namespace
{
// Where no picture is compared with a stored one a small picture keeps the frames quick.
const RunOptions SMALL = {"320x240"};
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
        {"5 wait players 0\n", "line 1: a wait is \"wait players <n>\""},
        {"5 wait state 9\n", "line 1: a wait is \"wait players <n>\" with 1 to 32 players, \"wait [other] state"},
        {"5 wait state 4 now\n", "line 1: \"now\" is one word too many"},
        {"5 wait other players 2\n", "line 1: a wait for the other player is \"wait other state <s>\""},
        {"5 wait other moved far\n", "line 1: a wait for the other player to move is \"wait other moved <metres>\""},
        {"5 wait other moved 0\n", "line 1: a wait for the other player to move"},
        {"5 wait other near 200\n", "line 1: a wait for the other player to be near is \"wait other near <metres>\""},
        {"5 wait other still now\n", "line 1: \"now\" is one word too many"},
        {"5 wait other gone now\n", "line 1: \"now\" is one word too many"},
        {"5 wait still\n", "line 1: a wait is"},
        {"5 wait file ../outside\n", "line 1: a wait for a file is \"wait file <name>\""},
        {"5 wait dives 0\n", "line 1: a wait is"},
        {"5 message 100102 70000\n", "line 1: a message is \"message <guid> <message ID>\""},
        {"5 message 100102\n", "line 1: a message is"},
        {"5 quit when other leaves\n", "line 1: a quit is \"quit\" or \"quit when other gone\""},
        {"5 aim soldier near\n", "line 1: an aim is \"aim other\" or \"aim soldier [<guid>]\""},
        {"5 npc 1 0 2 at 3 0 4\n", "line 1: an NPC is \"npc <x> <y> <z> to <x> <y> <z>\""},
        {"5 npc 1 0 2 to 3 0\n", "line 1: an NPC is"},
        {"5 console   \n", "line 1: a console line is \"console <line>\""},
        {"5 squad 9 1 0 2\n", "line 1: a squad order is"},
        {"5 squad 6 1 0 nan\n", "line 1: a squad order is"},
    };
    // The scripts as written, with no skip line before them: the reports count their lines.
    RunOptions xAsWritten;
    xAsWritten.bSkipIntro = false;
    for (const Case& rxCase : axCases)
    {
        ScriptRun xRun("Depot", rxCase.pcScript, {}, xAsWritten);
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
             {"GLYNT_FRAME_RATE=30"}, {"400x300"});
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
    EXPECT_EQ(xFirst.uWidth, 400u);
    EXPECT_EQ(xFirst.uHeight, 300u);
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
    ScriptRun xFirst("Depot", xScript, {"GLYNT_FRAME_RATE=30"}, SMALL);
    ScriptRun xSecond("Depot", xScript, {"GLYNT_FRAME_RATE=30"}, SMALL);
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
    ASSERT_EQ(xFirstPicture.xRGBA.size(), 320u * 240u * 4u);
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
                   {"GLYNT_FRAME_RATE=30"}, SMALL);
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

namespace
{
// Depot's level objects (see content/Environments/Depot.pc.txt).
constexpr unsigned DOOR = 100010;
constexpr unsigned LIFT = 100011;
constexpr unsigned AMMUNITION = 100013;
constexpr unsigned PANE = 100014;
constexpr int TAKE_CUE_SOUND = 1522;
constexpr int RIFLE_REPORT_SOUND = 1002;
// The host's player states.
constexpr int PLAYING = 4;

::testing::AssertionResult NothingRefusedOrAsserted(const std::string& xOutput)
{
    for (const char* pcText : {"Assertion failed", "disallowed bullet", "ignoring bullets", "cheating"})
        if (xOutput.find(pcText) != std::string::npos)
            return ::testing::AssertionFailure() << "\"" << pcText << "\" in:\n" << xOutput;
    return ::testing::AssertionSuccess();
}
} // namespace

TEST(ScriptedRun, TheSinglePlayerOpensTheDoorByLookingRidesTheLiftAndTakesTheAmmunition)
{
    // From the start position (15, 0, 0): south-west to (1, 0, -4), where the panel beside the door is in view;
    // along the partition to the lift, onto it, and a look at the switch's top sends it up with him; off it
    // south-west over the ammunition box. The switch also starts the splitter that closes the door 8 s later.
    ScriptRun xRun("Depot", "0 report\n"
                            "2 move -149 0\n"
                            "4 key W down\n"
                            "99 key W up\n"
                            "102 move 343 0\n" // the panel
                            "165 report\n"
                            "167 move 1343 0\n"
                            "170 key W down\n"
                            "278 key W up\n"
                            "280 move 873 0\n"
                            "283 key W down\n"
                            "300 key W up\n" // on the lift
                            "301 report\n"
                            "303 move -1370 0\n" // the switch
                            "350 report\n"
                            "352 move -1262 0\n"
                            "355 key W down\n"
                            "445 key W up\n" // over the ammunition
                            "450 report\n"
                            "610 report\n"
                            "611 quit\n",
                   {"GLYNT_FRAME_RATE=30"}, SMALL);
    ASSERT_TRUE(xRun.EndedCleanly());
    EXPECT_TRUE(NothingRefusedOrAsserted(xRun.Program().Output()));
    const std::vector<Report> xReports = xRun.Reports();
    ASSERT_EQ(xReports.size(), 6u) << xRun.Program().Output();
    for (const Report& rxReport : xReports)
        ASSERT_TRUE(rxReport.bPlayer && rxReport.bServer && rxReport.FindObject(DOOR) && rxReport.FindObject(LIFT))
            << rxReport.uFrame << "\n" << xRun.Program().Output();
    const Report& rxStart = xReports[0];
    const Report& rxAtPanel = xReports[1];
    const Report& rxOnLift = xReports[2];
    const Report& rxLifted = xReports[3];
    const Report& rxPastBox = xReports[4];
    const Report& rxEnd = xReports[5];

    // At the start the door is shut, the lift down and the ammunition there.
    EXPECT_NEAR(rxStart.FindObject(DOOR)->afAt[1], 0.0f, 0.01f);
    EXPECT_NEAR(rxStart.FindObject(LIFT)->afAt[1], 0.0f, 0.01f);
    ASSERT_TRUE(rxStart.FindObject(AMMUNITION));

    // Seen from 8 m, the panel opened the door: it slid up 2.4 m.
    EXPECT_LT(DistanceXZ(rxAtPanel.afPlayer, std::array<float, 3>{1.0f, 0.0f, -4.2f}.data()), 1.0f);
    EXPECT_NEAR(rxAtPanel.FindObject(DOOR)->afAt[1], -2.4f, 0.01f);

    // The player stepped onto the lift (its top 0.2 up); looking at the switch sent it up to the landing's height,
    // and him with it, on the host too.
    EXPECT_NEAR(rxOnLift.afPlayer[1], -0.2f, 0.05f);
    EXPECT_NEAR(rxLifted.FindObject(LIFT)->afAt[1], -0.9f, 0.01f);
    EXPECT_NEAR(rxLifted.afPlayer[1], -1.1f, 0.05f);
    EXPECT_NEAR(rxLifted.afServer[1], rxLifted.afPlayer[1] - 1.6f, 0.1f);
    EXPECT_LT(DistanceXZ(rxLifted.afPlayer, rxOnLift.afPlayer), 1.0f);

    // Walking over the box took it: it is gone, its cue played and the rifle's rounds rose on the host.
    EXPECT_FALSE(rxPastBox.FindObject(AMMUNITION));
    EXPECT_GT(rxPastBox.SoundStarts(TAKE_CUE_SOUND), rxStart.SoundStarts(TAKE_CUE_SOUND));
    EXPECT_GT(rxPastBox.uServerAmmo, rxStart.uServerAmmo);
    EXPECT_EQ(rxPastBox.iServerState, PLAYING);

    // 8 s after the switch the splitter closed the door again.
    EXPECT_NEAR(rxEnd.FindObject(DOOR)->afAt[1], 0.0f, 0.01f);
}

TEST(ScriptedRun, ABurstAtThePaneIsTakenByTheHostSmashesItAndIsHeard)
{
    // From the start position the pane is 18 m away, north-west past the partition's end. Once the player is
    // playing (spawn protection over), a burst: the rifle's rounds drop on both halves alike, the host takes
    // every bullet (nothing refused), the first smashes the pane, and the report plays.
    ScriptRun xRun("Depot", "0 report\n"
                            "2 move 301 0\n"
                            "90 report\n"
                            "95 button left down\n"
                            "97 shot firing\n"
                            "101 report\n"
                            "110 button left up\n"
                            "120 report\n"
                            "121 quit\n",
                   {"GLYNT_FRAME_RATE=30"}, SMALL);
    ASSERT_TRUE(xRun.EndedCleanly());
    EXPECT_TRUE(NothingRefusedOrAsserted(xRun.Program().Output()));
    const std::vector<Report> xReports = xRun.Reports();
    ASSERT_EQ(xReports.size(), 4u) << xRun.Program().Output();
    for (const Report& rxReport : xReports)
        ASSERT_TRUE(rxReport.bPlayer && rxReport.bServer) << rxReport.uFrame << "\n" << xRun.Program().Output();
    const Report& rxAiming = xReports[1];
    const Report& rxFiring = xReports[2];
    const Report& rxAfter = xReports[3];

    ASSERT_EQ(rxAiming.iServerState, PLAYING);
    ASSERT_TRUE(rxAiming.FindObject(PANE));
    EXPECT_EQ(rxAiming.iWeapon, rxAiming.iServerWeapon);
    EXPECT_EQ(rxAiming.uLoaded, rxAiming.uServerLoaded);

    // The burst: fewer rounds loaded, the host's count the same as the player's.
    EXPECT_LT(rxAfter.uLoaded, rxAiming.uLoaded);
    EXPECT_EQ(rxAfter.uServerLoaded, rxAfter.uLoaded);
    // The host smashed the pane: it has gone from every machine's server.
    EXPECT_FALSE(rxFiring.FindObject(PANE));
    EXPECT_FALSE(rxAfter.FindObject(PANE));
    // The burst played the rifle's report (a round may cut the one before it short).
    EXPECT_EQ(rxAiming.SoundStarts(RIFLE_REPORT_SOUND), 0u);
    EXPECT_GE(rxFiring.SoundStarts(RIFLE_REPORT_SOUND), 1u) << xRun.Program().Output();
    EXPECT_LE(rxAfter.SoundStarts(RIFLE_REPORT_SOUND), rxAiming.uLoaded - rxAfter.uLoaded);
    const Picture xFiring = xRun.Shot("firing");
    EXPECT_EQ(xFiring.uWidth, 320u);
}

TEST(ScriptedRun, TheHostsOwnViewHoldsStillWhileHePushesIntoAWall)
{
    // In a network game the host's player backs into the yard's wall (he starts facing away from it, 4.5 m off) and
    // keeps pushing. Over the last frames of it his view holds still, stays inside the yard at eye height over his
    // body, and his body stands where the host holds him. On a quiet machine the view keeps within half a
    // millimetre; with several runs at once the frames grow long and uneven and it keeps within two centimetres (it
    // used to swing by more than a metre, into the wall and out). The client stays until the host has reported.
    constexpr float STEADY_METRES = 0.025f;
    std::string xHost = "0 wait players 2\n"
                        "0 report\n"
                        "2 key S down\n";
    for (unsigned u = 150; u <= 200; ++u)
        xHost += std::to_string(u) + " report\n";
    xHost += "201 key S up\n202 wait players 1\n203 quit\n";
    NetworkGame xGame("Depot", xHost, "0 wait players 2\n1 wait file leave\n2 quit\n");
    ASSERT_TRUE(xGame.Started());
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Host(), "Run report 200:", xGame.Client(), "leave"));
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string xOutput = xGame.Host().Program().Output();
    std::vector<Report> xPushing = xGame.Host().Reports();
    ASSERT_EQ(xPushing.size(), 52u) << xOutput;
    xPushing.erase(xPushing.begin());

    for (unsigned uAxis = 0; uAxis < 3; ++uAxis)
    {
        const auto [itLow, itHigh] = std::minmax_element(
            xPushing.begin(), xPushing.end(),
            [uAxis](const Report& rxA, const Report& rxB) { return rxA.afViewCamera[uAxis] < rxB.afViewCamera[uAxis]; });
        EXPECT_LT(itHigh->afViewCamera[uAxis] - itLow->afViewCamera[uAxis], STEADY_METRES)
            << "axis " << uAxis << " frames " << itLow->uFrame << " and " << itHigh->uFrame << "\n" << xOutput;
    }
    for (const Report& rxReport : xPushing)
    {
        ASSERT_TRUE(rxReport.bView && rxReport.bServer) << rxReport.uFrame << "\n" << xOutput;
        // At the wall (0.35 m, half his width, from its face at 19.5) and never through it.
        const float fOut = std::max(std::fabs(rxReport.afViewBody[0]), std::fabs(rxReport.afViewBody[2]));
        EXPECT_GT(fOut, 19.1f) << rxReport.uFrame;
        EXPECT_LT(std::fabs(rxReport.afViewCamera[0]), 19.45f) << rxReport.uFrame;
        EXPECT_LT(std::fabs(rxReport.afViewCamera[2]), 19.45f) << rxReport.uFrame;
        // The view stands on last frame's body.
        EXPECT_LT(DistanceXZ(rxReport.afViewCamera, rxReport.afViewBody), STEADY_METRES) << rxReport.uFrame;
        EXPECT_NEAR(rxReport.afViewCamera[1] - rxReport.afViewBody[1], -1.7f, 0.01f) << rxReport.uFrame;
        EXPECT_LT(DistanceXZ(rxReport.afServer, rxReport.afViewBody), STEADY_METRES) << rxReport.uFrame;
    }
}

namespace
{
// The waypoints of the last "route" report line at the frame, or none without one.
std::vector<int> RouteAt(const std::string& xOutput, unsigned uFrame)
{
    const std::string xKey = "Run report " + std::to_string(uFrame) + " route: ";
    const std::size_t uAt = xOutput.rfind(xKey);
    if (uAt == std::string::npos)
        return {};
    std::istringstream xLine(xOutput.substr(uAt + xKey.size(), xOutput.find('\n', uAt) - uAt - xKey.size()));
    std::string xWord;
    int iCount = 0;
    while (xLine >> xWord && xWord != "waypoints")
    {
    }
    xLine >> iCount;
    xLine.ignore(1); // the colon
    std::vector<int> xRoute;
    for (int i = 0, iId = 0; i < iCount && xLine >> iId; ++i)
        xRoute.push_back(iId);
    return xRoute;
}
} // namespace

TEST(ScriptedRun, TheRouteBetweenTheStartsGoesRoundThePartitionUntilTheDoorOpens)
{
    // Depot's waypoint graph: start position 0 stands on waypoint 0, start position 1 on waypoint 19. The door's
    // two connections (2 to 16 and back) are blocked while it is shut, so the route goes round the partition's
    // east end; once the panel has opened the door (the walk of the door test above) it goes through the doorway.
    ScriptRun xRun("Depot", "0 report\n"
                            "2 move -149 0\n"
                            "4 key W down\n"
                            "99 key W up\n"
                            "102 move 343 0\n" // the panel
                            "165 report\n"
                            "166 quit\n",
                   {"GLYNT_FRAME_RATE=30"}, SMALL);
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string& rxOutput = xRun.Program().Output();
    EXPECT_TRUE(NothingRefusedOrAsserted(rxOutput));
    EXPECT_EQ(rxOutput.find("navigation chunk refused"), std::string::npos);
    EXPECT_EQ(rxOutput.find("out of range"), std::string::npos);
    const std::vector<Report> xReports = xRun.Reports();
    ASSERT_EQ(xReports.size(), 2u) << rxOutput;
    EXPECT_NEAR(xReports[0].FindObject(DOOR)->afAt[1], 0.0f, 0.01f);
    EXPECT_NEAR(xReports[1].FindObject(DOOR)->afAt[1], -2.4f, 0.01f);

    EXPECT_EQ(RouteAt(rxOutput, 0), (std::vector<int>{0, 1, 15, 23, 21, 20, 19})) << rxOutput;
    EXPECT_EQ(RouteAt(rxOutput, 165), (std::vector<int>{0, 1, 2, 16, 20, 19})) << rxOutput;
}

namespace
{
// The last "npc" report line of the frame: where the NPC stood, whether it still walked and had arrived, and the
// route its go-to found. False without one.
struct WalkerReport
{
    float afAt[3] = {};
    int iStarted = 0;
    int iWalking = 0;
    int iReached = 0;
    std::vector<int> xRoute;
};
bool WalkerAt(const std::string& xOutput, unsigned uFrame, WalkerReport& rxReport)
{
    const std::string xKey = "Run report " + std::to_string(uFrame) + " npc ";
    // The walker's own line (its health follows on a line of its own).
    std::size_t uAt = xOutput.rfind(xKey);
    std::string xLine;
    std::size_t uColon = std::string::npos;
    while (uAt != std::string::npos && uColon == std::string::npos)
    {
        xLine = xOutput.substr(uAt, xOutput.find('\n', uAt) - uAt);
        uColon = xLine.find(": at ");
        uAt = uColon == std::string::npos && uAt > 0 ? xOutput.rfind(xKey, uAt - 1) : std::string::npos;
    }
    if (uColon == std::string::npos)
        return false;
    std::istringstream xWords(xLine.substr(uColon + 5));
    std::string xWord;
    unsigned uCount = 0;
    xWords >> rxReport.afAt[0] >> rxReport.afAt[1] >> rxReport.afAt[2] >> xWord >> rxReport.iStarted >> xWord >>
        rxReport.iWalking >> xWord >> rxReport.iReached >> xWord >> uCount;
    xWords.ignore(1); // the colon
    rxReport.xRoute.clear();
    for (int iId = 0; rxReport.xRoute.size() < uCount && xWords >> iId;)
        rxReport.xRoute.push_back(iId);
    return !xWords.fail() || rxReport.xRoute.size() == uCount;
}
} // namespace

TEST(ScriptedRun, AnNPCSentAcrossDepotWalksRoundThePartitionWhileTheDoorIsShut)
{
    // An NPC placed east of start position 0 (out of the player's way) is sent to start position 1 on the other
    // side of the partition. The door is shut, so its route goes round the partition's east end (waypoints 15 and
    // 23), and it walks it in the real game's frames: it never crosses the partition's line near the doorway, and
    // it arrives where it was sent. The militia patrol (hostile to it) neither sees nor hears it.
    std::string xScript = QUIET_PATROL + "0 report\n1 npc 8 0 -12 to 0 0 15\n";
    for (unsigned uFrame = 30; uFrame <= 600; uFrame += 30)
        xScript += std::to_string(uFrame) + " report\n";
    xScript += "601 quit\n";
    ScriptRun xRun("Depot", xScript, {"GLYNT_FRAME_RATE=30"}, SMALL);
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string& rxOutput = xRun.Program().Output();
    EXPECT_TRUE(NothingRefusedOrAsserted(rxOutput));

    WalkerReport xReport;
    ASSERT_TRUE(WalkerAt(rxOutput, 30, xReport)) << rxOutput;
    EXPECT_EQ(xReport.iStarted, 1);
    ASSERT_FALSE(xReport.xRoute.empty());
    EXPECT_EQ(xReport.xRoute.front(), 6) << "it starts on the waypoint it stands on";
    EXPECT_EQ(xReport.xRoute.back(), 19);
    EXPECT_NE(std::find(xReport.xRoute.begin(), xReport.xRoute.end(), 23), xReport.xRoute.end()) << "round the east end";
    EXPECT_EQ(std::find(xReport.xRoute.begin(), xReport.xRoute.end(), 16), xReport.xRoute.end()) << "not the doorway";

    unsigned uArrived = 0;
    for (unsigned uFrame = 30; uFrame <= 600; uFrame += 30)
    {
        ASSERT_TRUE(WalkerAt(rxOutput, uFrame, xReport)) << uFrame;
        // Near the partition's line (z 0..0.5) the NPC is beyond its east end, never at the door (x -1..1).
        if (xReport.afAt[2] > -1.0f && xReport.afAt[2] < 1.5f)
            EXPECT_GT(xReport.afAt[0], 7.5f) << "frame " << uFrame;
        if (xReport.iReached && !uArrived)
            uArrived = uFrame;
    }
    ASSERT_NE(uArrived, 0u) << rxOutput;
    EXPECT_EQ(xReport.iWalking, 0);
    EXPECT_NEAR(xReport.afAt[0], 0.0f, 0.3f);
    EXPECT_NEAR(xReport.afAt[2], 15.0f, 0.3f);
    EXPECT_NEAR(xReport.afAt[1], 0.0f, 0.1f);
}

TEST(ScriptedRun, OnceTheDoorIsOpenAnNPCWalksThroughTheDoorway)
{
    // The panel opens the door (the walk of the door test above); an NPC then placed at start position 1 and sent
    // to the yard just south of the doorway takes the doorway (waypoints 16 and 2) and arrives, past the player who
    // stands by the panel. The militia patrol (hostile to it) neither sees nor hears it.
    std::string xScript = QUIET_PATROL + "0 report\n"
                                         "2 move -149 0\n"
                          "4 key W down\n"
                          "99 key W up\n"
                          "102 move 343 0\n" // the panel
                          "165 report\n"
                          "166 npc 0 0 15 to 0 0 -2\n";
    for (unsigned uFrame = 180; uFrame <= 540; uFrame += 15)
        xScript += std::to_string(uFrame) + " report\n";
    xScript += "541 quit\n";
    ScriptRun xRun("Depot", xScript, {"GLYNT_FRAME_RATE=30"}, SMALL);
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string& rxOutput = xRun.Program().Output();
    EXPECT_TRUE(NothingRefusedOrAsserted(rxOutput));
    const std::vector<Report> xReports = xRun.Reports();
    ASSERT_GE(xReports.size(), 2u) << rxOutput;
    ASSERT_NEAR(xReports[1].FindObject(DOOR)->afAt[1], -2.4f, 0.01f) << "the door is open";

    WalkerReport xReport;
    ASSERT_TRUE(WalkerAt(rxOutput, 180, xReport)) << rxOutput;
    EXPECT_EQ(xReport.iStarted, 1);
    EXPECT_NE(std::find(xReport.xRoute.begin(), xReport.xRoute.end(), 16), xReport.xRoute.end()) << "the doorway";
    bool bInDoorway = false;
    unsigned uArrived = 0;
    for (unsigned uFrame = 180; uFrame <= 540; uFrame += 15)
    {
        ASSERT_TRUE(WalkerAt(rxOutput, uFrame, xReport)) << uFrame;
        if (xReport.afAt[2] > -0.5f && xReport.afAt[2] < 1.0f)
        {
            EXPECT_LT(std::fabs(xReport.afAt[0]), 1.0f) << "frame " << uFrame;
            bInDoorway = true;
        }
        if (xReport.iReached && !uArrived)
            uArrived = uFrame;
    }
    EXPECT_TRUE(bInDoorway) << rxOutput;
    ASSERT_NE(uArrived, 0u) << rxOutput;
    EXPECT_NEAR(xReport.afAt[0], 0.0f, 0.3f);
    EXPECT_NEAR(xReport.afAt[2], -2.0f, 0.3f);
}
