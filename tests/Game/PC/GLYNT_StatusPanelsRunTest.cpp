// The status panels in the real program: a player alone on a host in Depot, from the west start (-15, 0, 0). The
// pictures are the top right of the screen (x 400..640, y 0..160 of 640 x 480):
//
//   panels_hill.png   team king of the hill, the player run east onto the hill and standing there for 8 s: the
//                     two sides' hill panels, each a bar in its side's colours over "on the hill / all" of the
//                     side (1/1 for his, 0/0 for the other), the trend arrow and the time held (00:08 and 00:00);
//                     below them the game page's hill marker in his side's colour and the tents' row.
//   panels_bomb.png   search and destroy: no panels; the game page's two bomb-site counters side by side, each
//                     side's icon in its colour with its one standing site, and the tents' row a row lower.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ScriptRunSupport;

namespace
{
Picture PanelsCorner(const Picture& rxShot)
{
    return PictureCompare::Cut(rxShot, 400, 0, 240, 160);
}

// 150 pixels of the corner: one panel's value alone draws more.
const PictureTolerance PANELS_TOLERANCE = {8, 150.0 / (240.0 * 160.0)};
} // namespace

TEST(StatusPanelsRun, TheHillPanelsAndTheBombSiteCountersShowInTheirModes)
{
    // Turned a little right of east and run for 5 s, he stops on the hill (14, -0.9, -4.5); after the picture he
    // backs off it for 3 s.
    ScriptRun xHill("Depot",
                    QUIET_PATROL + JOIN_BY_PAGE +
                        "1 move 51 0\n2 key w down\n152 key w up\n400 shot panels\n401 key s down\n491 key s up\n"
                        "500 quit\n",
                    LoneHostSettings("TKOTH"));
    ScriptRun xBomb("Depot", QUIET_PATROL + JOIN_BY_PAGE + "70 shot panels\n71 quit\n", LoneHostSettings("SAD"));
    ASSERT_TRUE(xHill.EndedCleanly());
    ASSERT_TRUE(xBomb.EndedCleanly());
    EXPECT_TRUE(PictureCompare::MatchesReference(PanelsCorner(xHill.Shot("panels")), "Game/PC/Pictures/panels_hill.png",
                                                 PANELS_TOLERANCE));
    EXPECT_TRUE(PictureCompare::MatchesReference(PanelsCorner(xBomb.Shot("panels")), "Game/PC/Pictures/panels_bomb.png",
                                                 PANELS_TOLERANCE));
    // Stepping onto the hill and off it is announced to the player, once each.
    const std::string xOutput = xHill.Program().Output();
    const std::size_t uOn = xOutput.find("Run announcement 1316 0 0\n");
    const std::size_t uOff = xOutput.find("Run announcement 1317 0 0\n");
    ASSERT_NE(uOn, std::string::npos) << xOutput;
    ASSERT_NE(uOff, std::string::npos) << xOutput;
    EXPECT_LT(uOn, uOff) << xOutput;
    EXPECT_EQ(xOutput.find("Run announcement 1316", uOn + 1), std::string::npos) << xOutput;
}
