// Team games on the real program, a host with a client over loopback on Depot: players asking for either side are
// put on opposite sides and both machines show them so; in team deathmatch the client walks to tent A and, alone
// there, takes it for his side, which both machines show; then, slain, he chooses the tent on his kit page and
// comes back there.
//
//   kitpage.png  the client's kit page at 640 x 480, rows 170 to 250: the help line "Choose your role" over the
//                tent row "Tent A" in his side's colour, arrows either side, and the side row "Militia" in his side's
//                colour without arrows: the host lets him keep only the side nobody else is on.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using namespace ScriptRunSupport;

namespace
{
constexpr unsigned TENT_A = 100204;

// The team lines of a machine's report at the frame: player, where the team was read (host or shown), team.
std::map<std::pair<unsigned, std::string>, int> TeamLines(const std::string& xOutput, unsigned uFrame)
{
    std::map<std::pair<unsigned, std::string>, int> xTeams;
    std::istringstream xLines(xOutput);
    std::string xLine;
    while (std::getline(xLines, xLine))
    {
        unsigned uAt = 0;
        unsigned uPlayer = 0;
        char acWhere[8] = {};
        int iTeam = 0;
        if (std::sscanf(xLine.c_str(), "Run report %u team of %u: %7s %d", &uAt, &uPlayer, acWhere, &iTeam) == 4 &&
            uAt == uFrame)
            xTeams[{uPlayer, acWhere}] = iTeam;
    }
    return xTeams;
}

// The tent line of a machine's report at the frame: index, active, owner, capturer, progress on the host, then
// shown, owner, capturer, progress on this machine's client half.
std::vector<int> TentLine(const std::string& xOutput, unsigned uFrame, unsigned uTent)
{
    std::istringstream xLines(xOutput);
    std::string xLine;
    while (std::getline(xLines, xLine))
    {
        unsigned uAt = 0;
        unsigned uGuid = 0;
        int aiValues[9] = {};
        if (std::sscanf(xLine.c_str(),
                        "Run report %u tent %u: index %d active %d owner %d capturer %d progress %d client %d owner "
                        "%d capturer %d progress %d",
                        &uAt, &uGuid, &aiValues[0], &aiValues[1], &aiValues[2], &aiValues[3], &aiValues[4],
                        &aiValues[5], &aiValues[6], &aiValues[7], &aiValues[8]) == 11 &&
            uAt == uFrame && uGuid == uTent)
            return std::vector<int>(aiValues, aiValues + 9);
    }
    return {};
}
// The kit page's band from 170 to 250 px of a 640 x 480 shot: the help line, the tent and the side, above the
// yard's grass, whose sway follows the time the game has run. The soldier behind the rows stands in a pose of that
// time too (a few levels apart from run to run); the page's texts stand well over a hundred levels off the yard.
Picture KitPageBand(const Picture& rxShot)
{
    return PictureCompare::Cut(rxShot, 0, 170, rxShot.uWidth, 80);
}
} // namespace

TEST(SpawnZoneRun, TeamDeathmatchPutsTheTwoPlayersOnOppositeSidesAndTheClientTakesTentA)
{
    // The client starts at the west start facing east, turns north and walks to tent A by the north wall, and
    // stays there alone for the 10 s a capture takes.
    const std::string xHost = "0 wait players 2\n"
                              "1 report\n"
                              "2 wait file taken\n"
                              "3 report\n"
                              "4 wait players 1\n"
                              "5 quit\n";
    const std::string xClient = QUIET_PATROL + "0 wait players 2\n"
                                               "0 wait state 4\n"
                                               "1 report\n"
                                               "2 move -804 0\n"
                                               "10 key W down\n"
                                               "TENT_STEPS key W up\n"
                                               "WALKED report\n"
                                               "CAPTURED report\n"
                                               "QUIT wait file leave\n"
                                               "QUIT quit\n";
    const unsigned uWalkFrames = 108;
    std::string xClientScript = xClient;
    const auto Replace = [&](const std::string& xWord, unsigned uFrame) {
        xClientScript.replace(xClientScript.find(xWord), xWord.size(), std::to_string(uFrame));
    };
    Replace("TENT_STEPS", 10 + uWalkFrames);
    Replace("WALKED", 11 + uWalkFrames);
    const unsigned uCaptured = 11 + uWalkFrames + 12 * 30;
    Replace("CAPTURED", uCaptured);
    Replace("QUIT", uCaptured + 1);
    Replace("QUIT", uCaptured + 1);
    NetworkOptions xOptions;
    xOptions.xHost = {"GLYNT_GAME_TYPE=TDM"};
    xOptions.xRun = RunOptions{"320x240", 300};
    NetworkGame xGame("Depot", QUIET_PATROL + xHost, xClientScript, xOptions);
    ASSERT_TRUE(xGame.Started());
    // The host reports the tent once the client has reported it taken; then the client leaves.
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), "Run report " + std::to_string(uCaptured) + ":", xGame.Host(),
                                   "taken"));
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Host(), "Run report 3:", xGame.Client(), "leave"));
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string xHostOutput = xGame.Host().Program().Output();
    const std::string xClientOutput = xGame.Client().Program().Output();
    const std::string xOutputs = "host:\n" + xHostOutput + "\nclient:\n" + xClientOutput;

    // Opposite sides, as the host holds them and as both machines show them.
    const auto xHostTeams = TeamLines(xHostOutput, 1);
    ASSERT_EQ(xHostTeams.size(), 4u) << xOutputs;
    const int iHostSide = xHostTeams.at({1000, "host"});
    const int iClientSide = xHostTeams.at({1001, "host"});
    EXPECT_TRUE((iHostSide == 4 && iClientSide == 5) || (iHostSide == 5 && iClientSide == 4)) << xOutputs;
    EXPECT_EQ(xHostTeams.at({1000, "shown"}), iHostSide) << xOutputs;
    EXPECT_EQ(xHostTeams.at({1001, "shown"}), iClientSide) << xOutputs;
    const auto xClientTeams = TeamLines(xClientOutput, 1);
    EXPECT_EQ(xClientTeams.at({1000, "shown"}), iHostSide) << xOutputs;
    EXPECT_EQ(xClientTeams.at({1001, "shown"}), iClientSide) << xOutputs;

    // At the tent, and after the capture's time there: his side owns it, on the host and on both client halves.
    const std::vector<Report> xReports = xGame.Client().Reports();
    ASSERT_GE(xReports.size(), 3u) << xOutputs;
    const Report& rxAtTent = xReports[1];
    EXPECT_NEAR(rxAtTent.afPlayer[0], -15.0f, 1.0f) << xOutputs;
    EXPECT_NEAR(rxAtTent.afPlayer[2], 18.5f, 1.0f) << xOutputs;
    EXPECT_EQ(TentLine(xClientOutput, uCaptured, TENT_A), (std::vector<int>{0, -1, -1, -1, -1, 1, iClientSide, 
                                                                            iClientSide == 4 ? 5 : 4, 0}))
        << xOutputs;
    EXPECT_EQ(TentLine(xHostOutput, 3, TENT_A), (std::vector<int>{0, 1, iClientSide, 0, 0, 1, iClientSide,
                                                                    iClientSide == 4 ? 5 : 4, 0}))
        << xOutputs;
}

TEST(SpawnZoneRun, AClientWhoHoldsTentAChoosesItOnHisKitPageAndComesBackThere)
{
    // The client walks to tent A and takes it as above; the host then slays him. On his kit page the spawn zone
    // has the focus: one step right chooses tent A (none is the first choice), Enter sends his kit and he comes
    // back into play beside the tent.
    const std::string xHost = "0 wait players 2\n"
                              "1 wait file taken\n"
                              "2 console Slay 1001\n"
                              "3 wait file back\n"
                              "4 report\n"
                              "5 wait players 1\n"
                              "6 quit\n";
    std::string xClient = QUIET_PATROL + "0 wait players 2\n"
                                         "0 wait state 4\n"
                                         "2 move -804 0\n"
                                         "10 key W down\n"
                                         "118 key W up\n";
    const unsigned uCaptured = 119 + 12 * 30;
    const auto Line = [&](unsigned uFrame, const std::string& xWhat) {
        xClient += std::to_string(uFrame) + " " + xWhat + "\n";
    };
    Line(uCaptured, "report");
    Line(uCaptured + 1, "wait state 7");
    // The page's keys wait a little after it opens.
    Line(uCaptured + 20, "key D down");
    Line(uCaptured + 21, "key D up");
    Line(uCaptured + 22, "report");
    // Down past the side's row, which the host does not let him change, to the role's: the page's frame comes
    // back once the spawn zone lets the focus go.
    Line(uCaptured + 23, "key S down");
    Line(uCaptured + 24, "key S up");
    Line(uCaptured + 27, "shot kitpage");
    Line(uCaptured + 30, "key Return down");
    Line(uCaptured + 31, "key Return up");
    Line(uCaptured + 32, "wait state 4");
    Line(uCaptured + 33, "report");
    Line(uCaptured + 34, "wait file leave");
    Line(uCaptured + 35, "quit");
    NetworkOptions xOptions;
    xOptions.xHost = {"GLYNT_GAME_TYPE=TDM"};
    xOptions.xRun = RunOptions{"640x480", 300};
    NetworkGame xGame("Depot", QUIET_PATROL + xHost, xClient, xOptions);
    ASSERT_TRUE(xGame.Started());
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), "Run report " + std::to_string(uCaptured) + ":", xGame.Host(),
                                   "taken"));
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), "Run report " + std::to_string(uCaptured + 33) + ":",
                                   xGame.Host(), "back"));
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Host(), "Run report 4:", xGame.Client(), "leave"));
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string xHostOutput = xGame.Host().Program().Output();
    const std::string xClientOutput = xGame.Client().Program().Output();
    const std::string xOutputs = "host:\n" + xHostOutput + "\nclient:\n" + xClientOutput;

    // The kit page had the spawn zone in focus; the host placed him by tent A's index, beside the tent.
    EXPECT_NE(xClientOutput.find("Run report " + std::to_string(uCaptured + 22) + " menu 0: root Spawnparams focus"),
              std::string::npos)
        << xOutputs;
    EXPECT_NE(xHostOutput.find("Run report 4 spawn of 1001: target 9 zone 0"), std::string::npos) << xOutputs;
    const std::vector<Report> xReports = xGame.Client().Reports();
    ASSERT_GE(xReports.size(), 3u) << xOutputs;
    const Report& rxBack = xReports.back();
    EXPECT_NEAR(rxBack.afPlayer[0], -15.0f, 5.0f) << xOutputs;
    EXPECT_NEAR(rxBack.afPlayer[2], 18.5f, 5.0f) << xOutputs;
    EXPECT_TRUE(PictureCompare::MatchesReference(KitPageBand(xGame.Client().Shot("kitpage")),
                                                 "Game/PC/Pictures/kitpage.png", {32, 0.005}));
}
