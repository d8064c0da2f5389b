// Markers in the real program: a player alone on a host in Depot, from the west start (-15, 0, 0).
//
//   markers_hill.png     team king of the hill, looking east (the picture's band x 240..640, y 90..230 of
//                        640 x 480): over the world the hill's pin (a dark dot in its head) right of the middle and
//                        tent B's pin (its letter in the head) left of the partition; on the game page, at the
//                        top right, the hill's marker with its badge and, a row lower, the two tents' markers with
//                        their letters, all in the colour of no team; at the band's top the foot of the other
//                        side's hill panel.
//   markers_flagbay.png  capture the flag, turned to the south-east (the same band): the alpha bay's blue pin over
//                        the bay; on the game page the two tents' markers in the hill's row (no hill in this
//                        game); at the band's top the foot of the other side's carriers panel.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ScriptRunSupport;

namespace
{
// The band of the picture above the weapon where the markers stand.
Picture MarkersBand(const Picture& rxShot)
{
    return PictureCompare::Cut(rxShot, 240, 90, 400, 140);
}

// 100 pixels of the band: tent B's pin alone draws about 200.
const PictureTolerance MARKERS_TOLERANCE = {8, 100.0 / (400.0 * 140.0)};
} // namespace

TEST(MarkersRun, TheHillTheTentsAndTheFlagBayShowTheirMarkers)
{
    // The first marker refresh comes 2 s into the game; the pictures are taken well after it.
    ScriptRun xHill("Depot", QUIET_PATROL + JOIN_BY_PAGE + "70 shot markers\n71 quit\n", LoneHostSettings("TKOTH"));
    ScriptRun xBay("Depot", QUIET_PATROL + JOIN_BY_PAGE + "1 move 390 0\n70 shot markers\n71 quit\n",
                   LoneHostSettings("CTF"));
    ASSERT_TRUE(xHill.EndedCleanly());
    ASSERT_TRUE(xBay.EndedCleanly());
    EXPECT_TRUE(PictureCompare::MatchesReference(MarkersBand(xHill.Shot("markers")), "Game/PC/Pictures/markers_hill.png",
                                                 MARKERS_TOLERANCE));
    EXPECT_TRUE(PictureCompare::MatchesReference(MarkersBand(xBay.Shot("markers")),
                                                 "Game/PC/Pictures/markers_flagbay.png", MARKERS_TOLERANCE));
}
