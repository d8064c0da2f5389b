// The front end in the running program, scripted from its first frame: a key skips the splash pictures, Start
// loads Depot behind the black fade, and Quit leads to the end screen, whose click ends the program cleanly.
// The pictures of the demo menu and the end screen are compared with their references.

#include "Support/PictureCompare.h"
#include "Support/ScriptRun.h"

#include <gtest/gtest.h>

using namespace ScriptRunSupport;

namespace
{
const PictureTolerance MENU_TOLERANCE = {8, 0.005};
// A key that skips the splash sequence, then time for the demo menu's fade and enter.
const std::string SKIP_SPLASH = "5 key space down\n6 key space up\n";
} // namespace

TEST(FrontEndRun, StartOnTheDemoMenuLoadsTheCampaignsFirstMission)
{
    ScriptRun xRun("", SKIP_SPLASH + "30 shot menu\n40 key return down\n41 key return up\n" + "150 report\n151 quit\n",
                   {"GLYNT_FRAME_RATE=30"}, RunOptions{"320x240", 300});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string& xOutput = xRun.Program().Output();
    const std::size_t uFrontEnd = xOutput.find("Loading FrontEnd...");
    const std::size_t uDepot = xOutput.find("Loading Depot...");
    ASSERT_NE(uFrontEnd, std::string::npos) << xOutput;
    ASSERT_NE(uDepot, std::string::npos) << xOutput;
    EXPECT_LT(uFrontEnd, uDepot);
    const std::vector<Report> xReports = xRun.Reports();
    ASSERT_EQ(xReports.size(), 1u) << xOutput;
    EXPECT_TRUE(PictureCompare::MatchesReference(xRun.Shot("menu"), "Game/PC/Pictures/fe_demomenu.png",
                                                 MENU_TOLERANCE));
}

TEST(FrontEndRun, QuitLeadsToTheEndScreenWhoseClickEndsTheProgramWithStatusZero)
{
    // Quit is the fourth item; the end screen waits for a click (the script has no quit line of its own). The
    // arrows also walk the front end's level behind the menus, so the picture's background follows the presses.
    ScriptRun xRun("", SKIP_SPLASH + "30 key down down\n31 key down up\n33 key down down\n34 key down up\n" +
                           "36 key down down\n37 key down up\n" +
                           "40 key return down\n41 key return up\n70 shot end\n80 button left down\n81 button left up\n",
                   {"GLYNT_FRAME_RATE=30"}, RunOptions{"320x240", 300});
    ASSERT_TRUE(xRun.EndedCleanly());
    EXPECT_EQ(xRun.Program().Output().find("Loading Depot..."), std::string::npos);
    EXPECT_TRUE(PictureCompare::MatchesReference(xRun.Shot("end"), "Game/PC/Pictures/fe_endscreen.png",
                                                 MENU_TOLERANCE));
}

TEST(FrontEndRun, EscapeInDepotPausesBehindThePauseMenuAndResumePlaysOn)
{
    // Forward is held while paused (nothing moves), then again after Resume (the player walks).
    const std::string xScript = QUIET_PATROL + "25 report\n30 key escape down\n31 key escape up\n40 key w down\n"
                                               "50 key w up\n55 shot pause\n56 report\n60 key return down\n"
                                               "61 key return up\n80 key w down\n95 key w up\n110 report\n111 quit\n";
    ScriptRun xRun("Depot", xScript, {"GLYNT_FRAME_RATE=30"}, RunOptions{"320x240", 300});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::vector<Report> xReports = xRun.Reports();
    ASSERT_EQ(xReports.size(), 3u) << xRun.Program().Output();
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(xReports[1].afCamera[i], xReports[0].afCamera[i], 0.01f) << "paused: axis " << i;
    const float fDx = xReports[2].afCamera[0] - xReports[1].afCamera[0];
    const float fDz = xReports[2].afCamera[2] - xReports[1].afCamera[2];
    EXPECT_GT(fDx * fDx + fDz * fDz, 0.25f) << "the game plays on after Resume";
    EXPECT_TRUE(PictureCompare::MatchesReference(xRun.Shot("pause"), "Game/PC/Pictures/fe_pausemenu.png",
                                                 MENU_TOLERANCE));
}
