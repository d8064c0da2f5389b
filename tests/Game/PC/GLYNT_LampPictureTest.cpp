// Depot's warm lamp as the player sees it, before and after he shoots it out: the real program, headless, at
// 640 x 480, 30 frames a second and a fixed random seed, its frames compared with references under
// tests/Game/PC/Pictures/ (at most 0.5 % of the pixels more than 8 levels off).
//
//   lamp_lit.png  from start position 3 at (15, 0, 0), looking west and a little up at the warm lamp hanging 2.8 m
//                 up just south of the door: the lamp's small grey shade under the cross-hair in its white corona
//                 (the partition's end hides the corona's right half), the partition's end edge-on below it, the
//                 steps on the left and the landing lit by the lamp, the crates on the right.
//   lamp_out.png  the same view three seconds after a burst at the shade: a broken socket where the lamp hung, no
//                 corona round it, and the partition's end, the steps and the floor round the door darker without
//                 its light.

#include "Support/ScriptRun.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <string>

using namespace ScriptRunSupport;

TEST(LampPictures, TheYardUnderTheWarmLampAndAfterItIsShotOut)
{
    // Turn from start position 3 to the lamp, shoot once spawn protection is over (the patrol kept quiet).
    ScriptRun xRun("Depot",
                   QUIET_PATROL + "10 move -7 -37\n60 report\n60 shot lamp_lit\n95 button left down\n"
                                  "96 button left up\n190 report\n190 shot lamp_out\n191 quit\n",
                   {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    EXPECT_NE(xOutput.find("report 60 object 100023: class 9 at 0.00 -2.80 -0.20 health 10.00"), std::string::npos)
        << xOutput;
    EXPECT_NE(xOutput.find("report 190 object 100023: class 9 at 0.00 -2.80 -0.20 health 0.00"), std::string::npos)
        << xOutput;
    const PictureTolerance xTolerance = {8, 0.005};
    EXPECT_TRUE(PictureCompare::MatchesReference(xRun.Shot("lamp_lit"), "Game/PC/Pictures/lamp_lit.png", xTolerance));
    EXPECT_TRUE(PictureCompare::MatchesReference(xRun.Shot("lamp_out"), "Game/PC/Pictures/lamp_out.png", xTolerance));
    // The lamp's light is gone from the yard, not only its shade: far more pixels change than the tolerance allows.
    const Picture xLit = xRun.Shot("lamp_lit");
    const Picture xOut = xRun.Shot("lamp_out");
    ASSERT_EQ(xLit.xRGBA.size(), xOut.xRGBA.size());
    std::size_t uDarker = 0;
    for (std::size_t u = 0; u + 3 < xLit.xRGBA.size(); u += 4)
        uDarker += xLit.xRGBA[u] > xOut.xRGBA[u] + 8 ? 1u : 0u;
    EXPECT_GT(static_cast<double>(uDarker), 4.0 * xTolerance.fShareBeyond * xLit.uWidth * xLit.uHeight) << uDarker;

    // Its corona goes with it: on the sky left of the shade, 7 to 14 pixels from the middle of the picture, the
    // lit lamp's glow is brighter in every channel than what is left there after the shot.
    int iRing = 0, iGlowGone = 0;
    for (int iY = -14; iY <= 14; ++iY)
        for (int iX = -14; iX < 0; ++iX)
        {
            if (iX * iX + iY * iY < 49 || iX * iX + iY * iY > 196)
                continue;
            const std::size_t uAt =
                4 * ((xLit.uHeight / 2 + iY) * static_cast<std::size_t>(xLit.uWidth) + xLit.uWidth / 2 + iX);
            bool bBrighter = true;
            for (std::size_t uChannel = 0; uChannel < 3; ++uChannel)
                bBrighter = bBrighter && xLit.xRGBA[uAt + uChannel] > xOut.xRGBA[uAt + uChannel] + 16;
            ++iRing;
            iGlowGone += bBrighter ? 1 : 0;
        }
    EXPECT_GT(3 * iGlowGone, iRing) << iGlowGone << " of " << iRing;
}
