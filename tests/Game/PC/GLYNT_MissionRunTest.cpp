// Depot's mission in runs of the real program (see content/Environments/Depot.pc.txt): seeing the panel opens the
// door and completes the first objective, the terminal's data is copied over 6 s with the progress display on the
// screen, and reaching the landing wins; dying on the mines loses. The run reports say which objectives show,
// where the waymarker points and how the mission ended.
//
//   mission_waymarker.png  the player south of the door, just after it opened, looking north through it: the
//                          "Objective complete" box, on the radar the waymarker's line towards the terminal in
//                          the north-west corner, and at the top the subtitle of the loudspeaker that speaks as the
//                          door opens.
//   mission_progress.png   the player at the terminal, 4.3 s into the copy: the progress display centred in the
//                          upper half of the view, its striped bar about 70 % across the metal background, with
//                          "Copying the data" over it.

#include "Support/ScriptRun.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ScriptRunSupport;

namespace
{
// 100 of the 640 x 480 pixels: the radar's line and the progress display draw far more.
const PictureTolerance MISSION_TOLERANCE = {8, 100.0 / (640.0 * 480.0)};

// The objective lines and the outcome of one report frame, from the program's output.
struct MissionLines
{
    std::vector<std::string> xObjectives; // "sort S text T active A completed C", in sort order
    std::string xWaymarker;               // "100311" or "none"
    std::string xOutcome;                 // "success text 4", "player killed text 0", ...
};

MissionLines ReadMissionLines(const std::string& xOutput, unsigned uFrame)
{
    MissionLines xMission;
    const std::string xPrefix = "Run report " + std::to_string(uFrame) + " ";
    std::size_t uAt = 0;
    while ((uAt = xOutput.find(xPrefix, uAt)) != std::string::npos)
    {
        const std::size_t uEnd = xOutput.find('\n', uAt);
        const std::string xLine = xOutput.substr(uAt + xPrefix.size(), uEnd - uAt - xPrefix.size());
        uAt = uEnd;
        if (xLine.rfind("objective ", 0) == 0)
            xMission.xObjectives.push_back(xLine.substr(xLine.find(": ") + 2));
        else if (xLine.rfind("waymarker ", 0) == 0)
            xMission.xWaymarker = xLine.substr(10, xLine.find(':') == std::string::npos ? std::string::npos : 6);
        else if (xLine.rfind("outcome: ", 0) == 0)
            xMission.xOutcome = xLine.substr(9);
    }
    return xMission;
}

// The single player starts at (15, 0, 0) facing west. He walks south-west of the door, looks north at the panel (the door opens), walks
// to the terminal and stays 6 s, then goes round through the door and up the steps to the landing.
const std::string MISSION_WIN_SCRIPT = QUIET_PATROL +
                               "6 move -142 0\n10 key W down\n126 key W up\n180 move 947 0\n"
                               "240 report\n240 shot mission_waymarker\n"
                               "250 move -531 0\n251 key W down\n350 key W up\n"
                               "475 shot mission_progress\n475 report\n560 report\n"
                               "561 move 1336 0\n562 key W down\n661 key W up\n662 move 804 0\n663 key W down\n"
                               "701 key W up\n702 move -719 0\n703 key W down\n761 key W up\n762 move -85 0\n"
                               "763 key W down\n795 key W up\n800 report\n801 quit\n";
} // namespace

TEST(MissionRun, TheDoorTheTerminalAndTheLandingWinTheMission)
{
    ScriptRun xRun("Depot", MISSION_WIN_SCRIPT, {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    // The door open: the first objective done, the second shown, the route on to the terminal.
    const MissionLines xDoor = ReadMissionLines(xOutput, 240);
    ASSERT_EQ(xDoor.xObjectives.size(), 3u) << xOutput;
    EXPECT_EQ(xDoor.xObjectives[0], "sort 0 text 1 active 1 completed 1");
    EXPECT_EQ(xDoor.xObjectives[1], "sort 1 text 2 active 1 completed 0");
    EXPECT_EQ(xDoor.xObjectives[2], "sort 2 text 3 active 0 completed 0");
    EXPECT_EQ(xDoor.xWaymarker, "100311");
    EXPECT_NE(xOutput.find("Run box line 1 1000: Objective complete"), std::string::npos) << xOutput;
    EXPECT_NE(xOutput.find("Run box line 1 1000: New objective"), std::string::npos) << xOutput;
    // 4.3 s at the terminal: not copied yet; 7 s: copied, the landing shown.
    EXPECT_EQ(ReadMissionLines(xOutput, 475).xObjectives.at(1), "sort 1 text 2 active 1 completed 0");
    const MissionLines xCopied = ReadMissionLines(xOutput, 560);
    EXPECT_EQ(xCopied.xObjectives.at(1), "sort 1 text 2 active 1 completed 1");
    EXPECT_EQ(xCopied.xObjectives.at(2), "sort 2 text 3 active 1 completed 0");
    EXPECT_EQ(xCopied.xWaymarker, "100312");
    // On the landing: won, and the game ends.
    const MissionLines xWon = ReadMissionLines(xOutput, 800);
    EXPECT_EQ(xWon.xOutcome, "success text 4") << xOutput;
    EXPECT_NE(xOutput.find("Run report 800: state Ending"), std::string::npos) << xOutput;
    EXPECT_NE(xOutput.find("Run box line 4 1000: Mission accomplished"), std::string::npos) << xOutput;
    EXPECT_TRUE(PictureCompare::MatchesReference(xRun.Shot("mission_waymarker"), "Game/PC/Pictures/mission_waymarker.png",
                                                 MISSION_TOLERANCE));
    EXPECT_TRUE(PictureCompare::MatchesReference(xRun.Shot("mission_progress"), "Game/PC/Pictures/mission_progress.png",
                                                 MISSION_TOLERANCE));
}

// The single player starts at (15, 0, 0) facing west: a turn of 0.32 radians to the left faces the middle mine on
// the strip by the west wall, 35 m off, and he walks on until he has died there.
TEST(MissionRun, DyingOnTheMinesFailsTheMission)
{
    ScriptRun xRun("Depot", QUIET_PATROL + "1 move -162 0\n10 key W down\n11 wait state 5\n12 key W up\n60 report\n61 quit\n",
                   {"GLYNT_FRAME_RATE=30"}, {"320x240"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    EXPECT_EQ(ReadMissionLines(xOutput, 60).xOutcome, "player killed text 0") << xOutput;
    EXPECT_NE(xOutput.find("Run report 60: state Failed"), std::string::npos) << xOutput;
}
