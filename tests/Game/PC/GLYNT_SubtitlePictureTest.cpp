// A spoken line's subtitle in its message box as the player sees it: the real program, headless, at 640 x 480, 30
// frames a second and a fixed random seed. The top strip of the frame (the first 90 rows, where the subtitle box
// stands) is compared with a reference under tests/Game/PC/Pictures/ (at most 0.5 % of its pixels more than 8
// levels off); the text and the box's backdrop fill several times that share.
//
//   subtitle_box.png  from the single player's start he walks behind the partition and turns north, which opens the
//                     door; the loudspeaker on the north wall says its line, and its subtitle "Attention: the yard
//                     door is open." stands in the subtitle box's dark backdrop across the top of the view, the
//                     health bar at the right edge.

#include "Support/ScriptRun.h"

#include <algorithm>
#include <cstddef>
#include <gtest/gtest.h>
#include <string>

using namespace ScriptRunSupport;

namespace
{
// The top rows of a picture.
Picture SubtitleStrip(const Picture& rxPicture, unsigned uRows)
{
    Picture xStrip;
    xStrip.uWidth = rxPicture.uWidth;
    xStrip.uHeight = std::min(uRows, rxPicture.uHeight);
    xStrip.xRGBA.assign(rxPicture.xRGBA.begin(),
                        rxPicture.xRGBA.begin() + static_cast<std::ptrdiff_t>(4u * xStrip.uWidth * xStrip.uHeight));
    return xStrip;
}
} // namespace

TEST(SubtitlePictures, ALoudspeakersLineStandsInTheSubtitleBox)
{
    ScriptRun xRun("Depot",
                   QUIET_PATROL + "1 move -190 0\n5 key W down\n115 key W up\n120 move 971 0\n130 key W down\n"
                                  "150 key W up\n200 shot subtitle_box\n201 quit\n",
                   {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    // The line went to the player's subtitle box (kind 2).
    ASSERT_NE(xOutput.find("Run box line 2 1000: Attention: the yard door is open."), std::string::npos) << xOutput;
    const Picture xShot = xRun.Shot("subtitle_box");
    ASSERT_EQ(xShot.uWidth, 640u);
    EXPECT_TRUE(PictureCompare::MatchesReference(SubtitleStrip(xShot, 90), "Game/PC/Pictures/subtitle_box.png",
                                                 {8, 0.005}));
}
