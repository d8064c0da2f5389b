// What a player sees, as stored pictures: the real program, headless, at 640 x 480, 30 frames a second and a
// fixed random seed, its frames compared with references under tests/Game/PC/Pictures/.
//
// Depot's north-west corner is planted: the views that look that way over the yard (spawn.png, aidebug.png,
// fragments.png) show its trees far off, as imposters over the north wall.
//
// Pictures match when at most 0.5 % of their pixels differ from the stored picture by more than 8 levels in some
// channel; a picture taken for a small feature (a bullet hole, a broken crate's pieces) allows 100 pixels, fewer
// than the feature draws, so that the picture fails when the feature is missing. A mismatch writes the new
// picture and the difference to <build>/pictures/; a stored picture changes only on purpose, once someone has
// looked at the new one.
//
//   frontend.png  the program started without a level: the front end's room from its start position, the dark
//                 blue backdrop on the far wall between concrete walls, floor and ceiling, under the HUD.
//   spawn.png     Depot from start position 3 at (15, 0, 0), looking west along the partition (its end stands
//                 edge-on in the middle): the concrete yard and its plaster walls, the steps' side on the left, the
//                 two wooden crates on the right, the far one seen through the glass pane's light blue at the
//                 right edge, the painted sky above (blue, white clouds, a hazy horizon), under the HUD.
//   hud.png       the same player turned south-west and crouched: the HUD's corner frames, the health bar, the
//                 radar turned with him and the shorter stance bar, over the landing and its steps.
//   firing.png    the player turned round to the yard's east wall, 2.3 m from it, two frames into a burst: the
//                 rifle's muzzle flash (three crossed glowing quads) at the first-person rifle's muzzle, glowing
//                 white in the soft round puff of its smoke, and the brown dust of the first bullet's impact, a
//                 soft round cloud at the aim point on the plaster. His own tracer is hidden from his own view, so
//                 none shows here. Drawn as plain squares (the particle atlas missing), the puffs alone differ in
//                 about 16,000 pixels, ten times what the comparison allows.
//   decal.png     the same view three seconds later, the dust settled: the burst's bullet holes on the plaster,
//                 two showing at the aim point, one just up and left of the other.
//   pane.png      Depot's glass pane seen from the north, 4.2 m away: the player walked north along the east wall,
//                 west along the yard's north side and turned south. The pane, 3 m wide and 2 m high, tints the
//                 partition and the closed door behind it light blue, and the sky above the partition shows
//                 through it, the sun's glow low over the east wall in the gap; the rifle is drawn over its lower
//                 right corner.
//   hole3d.png    the player turned from start position 3 towards the steel plate on the yard's east wall and 2.2 m
//                 on, three seconds after a burst at it: the plate on the plaster and, at the aim point, two 3D
//                 bullet holes (a dark hole in torn bare steel on a ring of scorched paint); the third round,
//                 overlapping them, left a flat mark.
//   fragments.png the same player turned to the crate at (6, 0, 6) and 2.8 m closer, nearly a second after a
//                 burst broke it: its broken base where it stood and its planks and splinters lying round it.
//   liftcalled.png the player at start position 3 turned to the lift post 3.8 m south-east of him and looking a
//                 little down at it: the post and the lift riding up beside it in front of the wall, and over the
//                 wall at the top left the debug line "Lift called" that using the post shows for 10 s.
//   sky.png       the player at start position 3 turned north and looking up: the blue sky and its clouds over the
//                 north wall, the patrol standing at the wall and the pool below it.
//   sun.png       the player turned east, towards the sun over the east wall: the sun's glare, white at its middle,
//                 over the wall, which hides its lower part.
//   lamp.png      the player turned south-west and looking up: the lamp over the steps wears its pale blue corona
//                 against the sky.
//   other_west.png  a network game's host at (-7.4, 0, -7.4), 10.6 m from the client's player standing at the
//                 west start (-15, 0, 0), looking along his own raised rifle (so his arms are not drawn): the other
//                 player in profile, a figure of olive boxes holding the grey rifle in both hands in front of his
//                 chest, the barrel pointing the way he faces (right), the plaster wall of the yard behind him,
//                 the concrete floor, under the HUD (no cross-hair while aiming): the host's aim is on him, so his
//                 name stands beside his rifle and his health bar across him.

#include "Support/ScriptRun.h"

#include <cmath>
#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace ScriptRunSupport;

namespace
{
const PictureTolerance REFERENCE_TOLERANCE = {8, 0.005};
// 100 of the 640 x 480 pixels: the burst's flat holes draw about 220, the 3D holes and the crate's pieces more.
const PictureTolerance FEATURE_TOLERANCE = {8, 100.0 / (640.0 * 480.0)};
} // namespace

TEST(ReferencePictures, TheProgramWithoutALevelShowsTheFrontEndsRoom)
{
    ScriptRun xRun("", "40 report\n40 shot frontend\n41 quit\n", {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xRun.EndedCleanly());
    EXPECT_NE(xRun.Program().Output().find("Loading FrontEnd..."), std::string::npos);
    const std::vector<Report> xReports = xRun.Reports();
    ASSERT_EQ(xReports.size(), 1u) << xRun.Program().Output();
    // The room's start position at eye height, looking north at the backdrop.
    EXPECT_NEAR(xReports[0].afCamera[0], 0.0f, 0.01f);
    EXPECT_NEAR(xReports[0].afCamera[1], -1.7f, 0.01f);
    EXPECT_NEAR(xReports[0].afCamera[2], -3.0f, 0.01f);
    EXPECT_NEAR(xReports[0].afAngles[1], 0.0f, 0.01f);
    const Picture xFrontEnd = xRun.Shot("frontend");
    // Opaque, as the window shows it, whatever the HUD's blending left in the back buffer's alpha.
    unsigned uSeeThrough = 0;
    for (std::size_t u = 3; u < xFrontEnd.xRGBA.size(); u += 4)
        uSeeThrough += xFrontEnd.xRGBA[u] != 255 ? 1u : 0u;
    EXPECT_EQ(uSeeThrough, 0u);
    EXPECT_TRUE(PictureCompare::MatchesReference(xFrontEnd, "Game/PC/Pictures/frontend.png", REFERENCE_TOLERANCE));
}

TEST(ReferencePictures, DepotsSpawnViewAndTheHUDOfACrouchedPlayer)
{
    std::string xScript = "40 report\n40 shot spawn\n";
    // Turn left by about 0.8 rad, then crouch and let the eye settle.
    for (int iFrame = 50; iFrame < 66; ++iFrame)
        xScript += std::to_string(iFrame) + " move -25 0\n";
    xScript += "70 key C down\n71 key C up\n110 report\n110 shot hud\n111 quit\n";
    ScriptRun xRun("Depot", xScript, {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::vector<Report> xReports = xRun.Reports();
    ASSERT_EQ(xReports.size(), 2u) << xRun.Program().Output();
    // Start position 3, facing west at eye height; then crouched (the eye 1.1 above the floor), facing south-west.
    EXPECT_NEAR(xReports[0].afCamera[0], 15.0f, 0.01f);
    EXPECT_NEAR(xReports[0].afCamera[1], -1.7f, 0.01f);
    EXPECT_NEAR(xReports[0].afCamera[2], 0.0f, 0.01f);
    EXPECT_NEAR(xReports[0].afAngles[1], -1.571f, 0.01f);
    EXPECT_NEAR(xReports[1].afCamera[1], -1.1f, 0.01f);
    EXPECT_LT(xReports[1].afAngles[1], -2.0f);
    EXPECT_TRUE(PictureCompare::MatchesReference(xRun.Shot("spawn"), "Game/PC/Pictures/spawn.png", REFERENCE_TOLERANCE));
    EXPECT_TRUE(PictureCompare::MatchesReference(xRun.Shot("hud"), "Game/PC/Pictures/hud.png", REFERENCE_TOLERANCE));
}

TEST(ReferencePictures, ABurstAtAWallFlashesRaisesDustAndLeavesBulletHoles)
{
    // Turn round to face east, walk 0.4 s towards the wall, and fire a short burst once spawn protection is over
    // (the patrol, which would hear it and fire back, is kept quiet).
    ScriptRun xRun("Depot",
                   QUIET_PATROL + "2 move 1610 0\n10 key W down\n22 key W up\n90 report\n95 button left down\n97 shot firing\n"
                   "105 button left up\n200 report\n200 shot decal\n201 quit\n",
                   {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::vector<Report> xReports = xRun.Reports();
    ASSERT_EQ(xReports.size(), 2u) << xRun.Program().Output();
    ASSERT_TRUE(xReports[0].bPlayer && xReports[1].bPlayer) << xRun.Program().Output();
    // Facing east, 2.3 m short of the wall at x = 19.5, and the burst spent rounds.
    EXPECT_NEAR(xReports[0].afAngles[1], 1.571f, 0.01f);
    EXPECT_NEAR(xReports[0].afCamera[0], 17.19f, 0.05f);
    EXPECT_EQ(xReports[0].iServerState, 4);
    EXPECT_LT(xReports[1].uLoaded, xReports[0].uLoaded);
    EXPECT_TRUE(PictureCompare::MatchesReference(xRun.Shot("firing"), "Game/PC/Pictures/firing.png", FEATURE_TOLERANCE));
    EXPECT_TRUE(PictureCompare::MatchesReference(xRun.Shot("decal"), "Game/PC/Pictures/decal.png", FEATURE_TOLERANCE));
}

TEST(ReferencePictures, SteelTakes3DBulletHolesAndAShotCrateBreaksIntoPieces)
{
    // From start position 3 turn to the steel plate (yaw 0.68) and walk 0.4 s towards it, fire a burst once spawn
    // protection is over; then turn to the crate at (6, 0, 6), walk 0.5 s, and fire a burst at its middle (the
    // patrol, which would hear it and fire back, is kept quiet).
    ScriptRun xRun("Depot",
                   QUIET_PATROL + "2 move 1154 0\n10 key W down\n22 key W up\n95 button left down\n96 button left up\n"
                   "190 report\n190 shot hole3d\n200 move -953 67\n202 key W down\n217 key W up\n"
                   "225 button left down\n226 button left up\n252 report\n252 shot fragments\n253 quit\n",
                   {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::vector<Report> xReports = xRun.Reports();
    ASSERT_EQ(xReports.size(), 2u) << xRun.Program().Output();
    EXPECT_NEAR(xReports[0].afAngles[1], 0.683f, 0.01f);
    EXPECT_NEAR(xReports[1].afAngles[1], -1.178f, 0.01f);
    // The crate stands at full health before the burst and is broken after it.
    const std::string xOutput = xRun.Program().Output();
    EXPECT_NE(xOutput.find("report 190 object 100021: class 7 at 6.00 0.00 6.00 health 60.00"), std::string::npos)
        << xOutput;
    EXPECT_NE(xOutput.find("report 252 object 100021: class 7 at 6.00 0.00 6.00 health 0.00"), std::string::npos)
        << xOutput;
    EXPECT_TRUE(PictureCompare::MatchesReference(xRun.Shot("hole3d"), "Game/PC/Pictures/hole3d.png", FEATURE_TOLERANCE));
    EXPECT_TRUE(
        PictureCompare::MatchesReference(xRun.Shot("fragments"), "Game/PC/Pictures/fragments.png", FEATURE_TOLERANCE));
}

TEST(ReferencePictures, TheGlassPaneTintsWhatLiesBehindIt)
{
    // Face north, walk to the yard's north side, face west, walk to x = 0 and face south, towards the pane.
    ScriptRun xRun("Depot",
                   "2 move 805 0\n10 key W down\n102 key W up\n122 move -805 0\n130 key W down\n227 key W up\n"
                   "247 move -805 0\n265 report\n265 shot pane\n266 quit\n",
                   {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::vector<Report> xReports = xRun.Reports();
    ASSERT_EQ(xReports.size(), 1u) << xRun.Program().Output();
    EXPECT_NEAR(xReports[0].afCamera[0], 0.08f, 0.05f);
    EXPECT_NEAR(xReports[0].afCamera[2], 14.19f, 0.05f);
    EXPECT_NEAR(xReports[0].afAngles[1], 3.14f, 0.01f);
    const Picture xPane = xRun.Shot("pane");
    ASSERT_EQ(xPane.uWidth, 640u);
    // Above the partition, where no sky is black, the pane's blue shows: every pixel of a patch of it.
    unsigned uTinted = 0;
    unsigned uPatch = 0;
    for (unsigned uY = 170; uY < 195; ++uY)
        for (unsigned uX = 190; uX < 300; ++uX, ++uPatch)
        {
            const unsigned char* pucPixel = &xPane.xRGBA[(uY * xPane.uWidth + uX) * 4];
            uTinted += pucPixel[2] > 80 && pucPixel[2] > pucPixel[0] + 20 ? 1u : 0u;
        }
    EXPECT_EQ(uTinted, uPatch);
    EXPECT_TRUE(PictureCompare::MatchesReference(xPane, "Game/PC/Pictures/pane.png", REFERENCE_TOLERANCE));
}

TEST(ReferencePictures, UsingTheLiftPostShowsItsDebugLineOverTheView)
{
    // Turn left from west to the post at (18.5, 0, -1.5) and look a little down at it, so that the wall and not the
    // sky's glare stands behind the line: half a second later the post is used.
    ScriptRun xRun("Depot", "2 move -1396 150\n45 report\n45 shot liftcalled\n46 quit\n", {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::vector<Report> xReports = xRun.Reports();
    ASSERT_EQ(xReports.size(), 1u) << xRun.Program().Output();
    EXPECT_NEAR(xReports[0].afAngles[1], 1.97f, 0.05f);
    // The line's white text stands in the top left corner over the wall, which has no pixel as light: more of its
    // pixels than the comparison lets differ, so the comparison fails without the line. Far more would be the sky.
    const Picture xShot = xRun.Shot("liftcalled");
    ASSERT_EQ(xShot.uWidth, 640u);
    unsigned uTextPixels = 0;
    for (unsigned uY = 60; uY < 95; ++uY)
    {
        for (unsigned uX = 40; uX < 180; ++uX)
        {
            const unsigned char* pucPixel = &xShot.xRGBA[(uY * xShot.uWidth + uX) * 4];
            uTextPixels += pucPixel[0] > 200 && pucPixel[1] > 200 && pucPixel[2] > 200 ? 1u : 0u;
        }
    }
    EXPECT_GT(uTextPixels, 100u);
    EXPECT_LT(uTextPixels, 400u);
    EXPECT_TRUE(PictureCompare::MatchesReference(xShot, "Game/PC/Pictures/liftcalled.png", FEATURE_TOLERANCE));
}

// Another machine's player, seen by the host: a network game of two programs over 127.0.0.1, each measuring fixed
// frames, the host's player at the south start and the client's at the west one (see NetworkGame). The client
// never moves, so his player stands still at his start position, where the host's view of him settles exactly.
// Once he has come down on the floor (two seconds) the host turns to him by a fixed count (45 degrees left, straight
// at him) and walks towards him for 50 frames, so that his view stays on him. Every turn is a fixed count made while
// the view is off him: on him, his aim assist slows the view by as much as the frame it is worked out on says. So
// the host looks up twice, the second time from far above him, as far as a player can (1.3 rad), and down again by
// a fixed count, to a view a little below level, on his chest. He raises his rifle to look along it (his own arms
// and rifle are not drawn then) and takes the picture once the other's spawn protection is over (no blinking). The
// client leaves once the picture is taken.
TEST(ReferencePictures, AnotherMachinesPlayerStandsAtHisStartHoldingHisRifle)
{
    const std::string xHost = "0 wait players 2\n0 report\n60 move -402 0\n63 key W down\n113 key W up\n"
                              "205 move 0 -1000\n208 move 0 -1000\n215 move 0 683\n225 button right down\n"
                              "310 wait other state 4\n"
                              "310 report\n310 shot other\n311 button right up\n312 wait players 1\n313 quit\n";
    const std::string xClient = "0 wait players 2\n0 report\n1 wait file leave\n2 quit\n";
    NetworkOptions xOptions;
    xOptions.xRun.xScreenSize = "640x480";
    NetworkGame xGame("Depot", xHost, xClient, xOptions);
    ASSERT_TRUE(xGame.Started());
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Host(), "Frame 310 saved as ", xGame.Client(), "leave"));
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::vector<Report> xReports = xGame.Host().Reports();
    const std::string xOutputs =
        "host:\n" + xGame.Host().Program().Output() + "\nclient:\n" + xGame.Client().Program().Output();
    ASSERT_EQ(xReports.size(), 2u) << xOutputs;
    // The host plays from the south start, facing north.
    ASSERT_TRUE(xReports[0].bPlayer) << xOutputs;
    EXPECT_NEAR(xReports[0].afPlayer[0], 0.0f, 0.01f);
    EXPECT_NEAR(xReports[0].afPlayer[2], -15.0f, 0.01f);
    // At the picture the other player stands at his start position and plays (his protection has ended).
    const Report& rxShot = xReports[1];
    // The view a little below level, straight at him.
    EXPECT_NEAR(rxShot.afAngles[0], -0.034f, 0.0015f) << xOutputs;
    EXPECT_NEAR(rxShot.afAngles[1], -0.785f, 0.0015f) << xOutputs;
    ASSERT_EQ(rxShot.xOthers.size(), 1u) << xOutputs;
    const Report::Other& rxOther = rxShot.xOthers[0];
    EXPECT_EQ(rxOther.iServerState, 4) << xOutputs;
    const float afWestStart[3] = {-15.0f, 0.0f, 0.0f};
    EXPECT_LT(DistanceXZ(rxOther.afAt, afWestStart), 0.01f) << xOutputs;
    // He has stood still for seconds: his body has turned to within a small head turn of where he looks.
    const float fOffset = std::remainder(rxOther.fBodyYaw - rxOther.fAimYaw, 2.0f * 3.14159265f);
    EXPECT_LT(std::fabs(fOffset), 0.19f) << "body " << rxOther.fBodyYaw << " aim " << rxOther.fAimYaw << "\n"
                                         << xOutputs;
    EXPECT_TRUE(PictureCompare::MatchesReference(xGame.Host().Shot("other"), "Game/PC/Pictures/other_west.png",
                                                 REFERENCE_TOLERANCE));
}

TEST(ReferencePictures, TheSkyTheSunOverTheEastWallAndALampsCorona)
{
    ScriptRun xRun("Depot",
                   QUIET_PATROL + "40 move 805 -150\n45 shot sky\n46 move 805 150\n50 shot sun\n"
                   "51 move -1940 -120\n56 shot lamp\n57 quit\n",
                   {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xRun.EndedCleanly());
    EXPECT_TRUE(PictureCompare::MatchesReference(xRun.Shot("sky"), "Game/PC/Pictures/sky.png", REFERENCE_TOLERANCE));
    EXPECT_TRUE(PictureCompare::MatchesReference(xRun.Shot("sun"), "Game/PC/Pictures/sun.png", REFERENCE_TOLERANCE));
    // The corona is small: its own few hundred pixels decide.
    EXPECT_TRUE(PictureCompare::MatchesReference(xRun.Shot("lamp"), "Game/PC/Pictures/lamp.png", FEATURE_TOLERANCE));
}
