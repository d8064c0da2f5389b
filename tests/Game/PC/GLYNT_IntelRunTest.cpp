// The intelligence and the bomb in Depot's south-east corner in a run of the real program (see
// content/Environments/Depot.pc.txt): walking over the documents scores 20, using the notebook and staying by it
// 6 s copies its data (50 more), and using the bomb and staying by it 6 s disarms it. The run reports give the
// host's count and the work running.
//
//   intel_disarm.png  the player by the bomb (the striped box), looking down at it 3 s into the disarm: the red and
//                     green disarm bar half grown under the rifle, low in the view, "Intel: 70" in red at the
//                     top left, just risen, and below it the notice "Data copied".

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <string>

using namespace ScriptRunSupport;

namespace
{
// The bar and the counter draw far more than the 100 pixels of the 320 x 240 picture allowed to differ.
const PictureTolerance INTEL_TOLERANCE = {8, 100.0 / (320.0 * 240.0)};

// The line "intel 1000: ..." of one report frame.
std::string IntelLine(const std::string& xOutput, unsigned uFrame)
{
    const std::string xPrefix = "Run report " + std::to_string(uFrame) + " intel 1000: ";
    const std::size_t uAt = xOutput.find(xPrefix);
    if (uAt == std::string::npos)
        return "";
    const std::size_t uStart = uAt + xPrefix.size();
    return xOutput.substr(uStart, xOutput.find('\n', uStart) - uStart);
}

// The single player starts at (15, 0, 0) facing west. He turns about and walks east to the wall (x 19.15), turns
// south and walks along it over the documents to (19.15, 0, -16.1), looks down at the notebook and uses it; after
// its 6 s he steps west to the bomb, looks down at it and uses it.
const std::string INTEL_SCRIPT = QUIET_PATROL +
                                 "5 move 1608 0\n10 key W down\n40 key W up\n51 move 804 0\n55 key W down\n"
                                 "160 key W up\n165 move 0 357\n175 key E down\n176 key E up\n200 report\n"
                                 "201 move 0 -357\n346 report\n350 key D down\n370 key D up\n375 move 0 357\n"
                                 "385 key E down\n386 key E up\n400 report\n475 shot intel_disarm\n575 report\n"
                                 "576 quit\n";
} // namespace

TEST(IntelRun, TheDocumentsTheNotebookAndTheBombGiveIntelAndADisarm)
{
    ScriptRun xRun("Depot", INTEL_SCRIPT, {"GLYNT_FRAME_RATE=30"}, {"320x240"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    // The documents taken on the way, the copy begun.
    EXPECT_EQ(IntelLine(xOutput, 200).rfind("points 20 leaching 1 ", 0), 0u) << xOutput;
    // 5.7 s at the notebook: not copied yet; once it is, 70 points and the disarm begun.
    EXPECT_EQ(IntelLine(xOutput, 346).rfind("points 20 leaching 1 ", 0), 0u) << xOutput;
    EXPECT_EQ(IntelLine(xOutput, 400).rfind("points 70 leaching 0 ", 0), 0u) << xOutput;
    EXPECT_NE(IntelLine(xOutput, 400).find("disarming 1"), std::string::npos) << xOutput;
    // Disarmed, and recorded.
    EXPECT_NE(IntelLine(xOutput, 575).find("disarming 0 progress 1.00 disarmed 1"), std::string::npos) << xOutput;
    // The player is told of the copy and the disarm, in that order.
    const std::size_t uCopied = xOutput.find("Run box line 4 1000: Data copied");
    EXPECT_NE(uCopied, std::string::npos) << xOutput;
    EXPECT_NE(xOutput.find("Run box line 4 1000: Bomb disarmed", uCopied), std::string::npos) << xOutput;
    EXPECT_TRUE(PictureCompare::MatchesReference(xRun.Shot("intel_disarm"), "Game/PC/Pictures/intel_disarm.png",
                                                 INTEL_TOLERANCE));
}

TEST(IntelRun, ACoopClientsHUDShowsTheIntelHisPlayerGathersFromTheHostsWord)
{
    // The client's player starts at the south start (0, 0, -15) facing north. He turns east, walks to the east wall
    // and north along it over the documents. His machine hosts no server half of him, so its HUD shows what the
    // host tells it: he reports standing 3 s after the walk, once the host's word has had time to come. He turns
    // only once he is in play (a turn before his spawn is lost, and he would walk north past the documents).
    const std::string xClient = "0 wait players 2\n0 wait state 3\n5 move 804 0\n10 key W down\n160 key W up\n165 move -804 0\n"
                                "170 key W down\n210 key W up\n300 report\n301 quit\n";
    NetworkOptions xOptions;
    xOptions.xHost = {"GLYNT_GAME_TYPE=COOP"};
    NetworkGame xGame("Depot", QUIET_PATROL + "0 wait players 2\n1 report\n30 wait file done\n31 quit\n", xClient,
                      xOptions);
    ASSERT_TRUE(xGame.Started());
    // The host plays on until the client has reported.
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), "Run report 300 shown intel", xGame.Host(), "done"));
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string xOutput = xGame.Client().Program().Output();
    const std::string xPrefix = "Run report 300 shown intel 1001: ";
    const std::size_t uAt = xOutput.find(xPrefix);
    ASSERT_NE(uAt, std::string::npos) << xOutput;
    EXPECT_EQ(xOutput.compare(uAt + xPrefix.size(), 10, "points 20 "), 0) << xOutput;
    // The host's own player gathered nothing, and his HUD says so.
    EXPECT_NE(xGame.Host().Program().Output().find("Run report 1 shown intel 1000: points 0 "), std::string::npos)
        << xGame.Host().Program().Output();
}

TEST(IntelRun, ACoopClientCopiesTheNotebookThroughTheHalfTheHostMadeForHim)
{
    // The client's player turns east, walks to the east wall, turns south and steps to the notebook, looks down at
    // it and uses it. His machine has the notebook's half (and so the use) only because the host sent the halves of
    // the objects at rest after his join; the host starts the copy and tells him when it is done.
    const std::string xClient = "0 wait players 2\n0 wait state 3\n5 move 804 0\n10 key W down\n160 key W up\n"
                                "165 move 804 0\n170 key W down\n175 key W up\n180 move 0 357\n195 key E down\n"
                                "196 key E up\n220 report\n400 report\n401 quit\n";
    NetworkOptions xOptions;
    xOptions.xHost = {"GLYNT_GAME_TYPE=COOP"};
    NetworkGame xGame("Depot", QUIET_PATROL + "0 wait players 2\n1 wait file done\n2 quit\n", xClient, xOptions);
    ASSERT_TRUE(xGame.Started());
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), "Run report 400 ", xGame.Host(), "done"));
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string xOutput = xGame.Client().Program().Output();
    EXPECT_NE(xOutput.find("Run report 220 shown intel 1001: points 0 leaching 1 "), std::string::npos) << xOutput;
    EXPECT_NE(xOutput.find("Run box line 4 1001: Data copied"), std::string::npos) << xOutput;
    EXPECT_NE(xOutput.find("Run report 400 shown intel 1001: points 50 leaching 0 "), std::string::npos) << xOutput;
}
