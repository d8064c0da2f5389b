// Depot's cameras in the real program, headless at 640 x 480, 30 frames a second: the player walks 6.5 m north
// from start position 3 at (15, 0, 0) and turns to the surveillance camera high on the north wall at
// (17.5, -2.6, 19.7), 13.4 m away; E shows its view, E again gives his own back. Then V launches his hover camera a
// metre ahead of him, W flies it on, and V recalls it.
//
//   surveillanceview.png  the yard through the surveillance camera, looking south and 25 degrees down: the east
//                         wall on the left, the concrete floor, the pool on the right, a soldier and the lift
//                         beyond, inside the remote camera's frame.
//   hovercamera.png       through the hover camera just launched, a metre north of the player: the north wall's
//                         plaster, the surveillance camera on it (a small dark box high up in the middle), the
//                         yard's north-east corner on the right and a soldier on the left.
//
// Pictures match when at most 0.5 % of their pixels differ from the stored picture by more than 8 levels in some
// channel; the camera's box on the wall, smaller than that, is counted over its own region.

#include "Support/ScriptRun.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ScriptRunSupport;

namespace
{
const PictureTolerance REFERENCE_TOLERANCE = {8, 0.005};
} // namespace

TEST(CameraRun, APlayerLooksThroughTheWallCameraAndFliesHisHoverCamera)
{
    const std::string xScript = QUIET_PATROL +
                                "2 move 805 0\n4 key W down\n45 key W up\n50 move 96 -34\n"
                                "60 report\n61 key E down\n63 key E up\n75 report\n75 shot surveillanceview\n"
                                "80 key E down\n82 key E up\n90 report\n"
                                "92 key V down\n94 key V up\n100 report\n100 shot hovercamera\n"
                                "101 key W down\n113 key W up\n120 report\n"
                                "122 key V down\n124 key V up\n135 report\n136 quit\n";
    ScriptRun xRun("Depot", xScript, {"GLYNT_FRAME_RATE=30", "GLYNT_RANDOM_SEED=1234"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::vector<Report> xReports = xRun.Reports();
    ASSERT_EQ(xReports.size(), 6u) << xRun.Program().Output();
    const Report& rxAiming = xReports[0];
    const Report& rxWatching = xReports[1];
    const Report& rxBack = xReports[2];
    const Report& rxLaunched = xReports[3];
    const Report& rxFlown = xReports[4];
    const Report& rxRecalled = xReports[5];

    // The view stands at the wall camera, and comes back to the player's eye.
    EXPECT_NEAR(rxWatching.afCamera[0], 17.5f, 0.01f);
    EXPECT_NEAR(rxWatching.afCamera[1], -2.6f, 0.01f);
    EXPECT_NEAR(rxWatching.afCamera[2], 19.7f, 0.01f);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(rxBack.afCamera[i], rxAiming.afCamera[i], 0.01f) << i;

    // The hover camera goes up a metre ahead of him (north-north-east, the way he faces), flies on, and the
    // player's own body stays where it stood throughout.
    const float fLaunchX = rxLaunched.afCamera[0] - rxAiming.afCamera[0];
    const float fLaunchZ = rxLaunched.afCamera[2] - rxAiming.afCamera[2];
    EXPECT_NEAR(std::sqrt(fLaunchX * fLaunchX + fLaunchZ * fLaunchZ), 1.0f, 0.1f);
    EXPECT_GT(rxFlown.afCamera[2], rxLaunched.afCamera[2] + 1.5f);
    ASSERT_TRUE(rxFlown.bPlayer);
    EXPECT_NEAR(rxFlown.afPlayer[2], rxAiming.afPlayer[2], 0.01f);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(rxRecalled.afCamera[i], rxAiming.afCamera[i], 0.01f) << i;

    EXPECT_TRUE(PictureCompare::MatchesReference(xRun.Shot("surveillanceview"), "Game/PC/Pictures/surveillanceview.png",
                                                 REFERENCE_TOLERANCE));
    // The wall camera's box stands out bluish from the plaster round it: fewer pixels than the comparison lets
    // differ, so they are counted on their own.
    const Picture xHover = xRun.Shot("hovercamera");
    ASSERT_EQ(xHover.uWidth, 640u);
    unsigned uBoxPixels = 0;
    for (unsigned uY = 205; uY < 235; ++uY)
    {
        for (unsigned uX = 300; uX < 340; ++uX)
        {
            const unsigned char* pucPixel = &xHover.xRGBA[(uY * xHover.uWidth + uX) * 4];
            uBoxPixels += pucPixel[2] > pucPixel[0] + 10 ? 1u : 0u;
        }
    }
    EXPECT_GT(uBoxPixels, 60u);
    EXPECT_TRUE(PictureCompare::MatchesReference(xHover, "Game/PC/Pictures/hovercamera.png", REFERENCE_TOLERANCE));
}
