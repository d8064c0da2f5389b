// Motorpool's humvee in a real run (headless, 640 x 480, 30 frames a second, a fixed random seed): the player
// walks from the start to the back of the humvee parked south of the road, mans its .50 cal by using it, and rides
// the loop: east along the road, north, west, and up across the hill's south face, looking west along the way.
//
// A third humvee drives its own straight across the square's north and is blown up on its way: shot to pieces on
// its link, it burns out there.
//
//   truck_on_hill.png  from the gunner's place on the humvee's bed, on the hill's south face at about (-48, 5 m up,
//                      38), looking west: the gun's shield and barrel before him, the slope rising to the right
//                      and falling to the left, the horizon tilted with the body; the square's wall beyond. His
//                      readout shows the gun he holds: its heat bar, cold, and no rounds counted.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <string>

using namespace ScriptRunSupport;

namespace
{
// The up axis a report gives for the humvee at a frame; false when the frame has no such line.
bool TruckRun_UpAxis(const std::string& xOutput, unsigned uFrame, float (&rafUp)[3])
{
    const std::string xKey = "Run report " + std::to_string(uFrame) + " wheeled 100201: ";
    const std::size_t uAt = xOutput.find(xKey);
    if (uAt == std::string::npos)
        return false;
    const std::size_t uUp = xOutput.find(" up ", uAt);
    return uUp != std::string::npos &&
           std::sscanf(xOutput.c_str() + uUp, " up %f %f %f", &rafUp[0], &rafUp[1], &rafUp[2]) == 3;
}
} // namespace

TEST(TruckRun, APlayerMansTheHumveesGunAndRidesTheLoopOverTheHill)
{
    ScriptRun xRun("Motorpool",
                   "5 key d down\n70 key d up\n75 key w down\n105 key w up\n108 report\n110 key e down\n111 key e up\n"
                   "130 report\n400 report\n"
                   "900 move -268 0\n901 move -268 0\n902 move -268 0\n903 move -268 0\n"
                   "1000 report\n1000 shot truck_on_hill\n1001 quit\n",
                   {"GLYNT_FRAME_RATE=30"});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    // Parked, standing level, the gun on its bed; the player on the gun once he used it.
    EXPECT_NE(xOutput.find("Run report 108 vehicle 100201: class 32774 at 8.00 0.00 -36.00 seats 100211"),
              std::string::npos)
        << xOutput;
    EXPECT_NE(xOutput.find("Run report 108 wheeled 100201: type 1 state 0 damage 0 health 249.0 up -0.000 -1.000 -0.000"),
              std::string::npos)
        << xOutput;
    EXPECT_NE(xOutput.find("Run report 130 vehicle 100211: class 32776 at 8.00 -1.00 -36.90 seats 1000"),
              std::string::npos)
        << xOutput;
    // Driving the east straight, the client half rolling its wheels; then tilted on the hill's south face, whose
    // slope rises 8 m over 15 m towards the north.
    // The gear follows the speed this machine sees, which the updates' timing jitters about the 6 m/s it drives at:
    // a low gear, one or two.
    const std::size_t uShown = xOutput.find("Run report 400 wheeled 100201 shown: at 30.1 -0.0 -1.2 state 0 primary 1 gear ");
    ASSERT_NE(uShown, std::string::npos) << xOutput;
    const std::string xGear = xOutput.substr(xOutput.find(" gear ", uShown), 17);
    EXPECT_TRUE(xGear == " gear 1 rolling 1" || xGear == " gear 2 rolling 1") << xOutput;
    float afUp[3] = {};
    ASSERT_TRUE(TruckRun_UpAxis(xOutput, 1000, afUp)) << xOutput;
    EXPECT_NEAR(afUp[0], 0.0f, 0.05f);
    EXPECT_NEAR(afUp[1], -0.882f, 0.02f);
    EXPECT_NEAR(afUp[2], -0.471f, 0.02f);
    EXPECT_NE(xOutput.find("Run report 1000 vehicle 100211: class 32776"), std::string::npos) << xOutput;
    EXPECT_NE(xOutput.find("seats 1000\n", xOutput.find("Run report 1000 vehicle 100211")), std::string::npos)
        << xOutput;
    const PictureTolerance xTolerance = {8, 0.005};
    EXPECT_TRUE(
        PictureCompare::MatchesReference(xRun.Shot("truck_on_hill"), "Game/PC/Pictures/truck_on_hill.png", xTolerance));
}

// The player strafes west from the start into the ground that sets the third humvee going (about frame 170); two
// seconds later the charge on its straight goes off under it.
TEST(TruckRun, AHumveeShotToPiecesOnItsLinkBurnsOutThereSlowingToAStop)
{
    constexpr unsigned FIRST = 200, LAST = 329;
    std::string xScript = "5 key a down\n200 key a up\n";
    for (unsigned uFrame = FIRST; uFrame <= LAST; uFrame += 3)
        xScript += std::to_string(uFrame) + " report\n";
    xScript += "400 report\n401 quit\n";
    ScriptRun xRun("Motorpool", xScript, {"GLYNT_FRAME_RATE=30"}, RunOptions{"320x240", 300});
    ASSERT_TRUE(xRun.EndedCleanly());
    const std::string xOutput = xRun.Program().Output();
    // Kept going at a sliver of health once the blast has shot it to pieces; then blown up into a wreck pose and
    // destroyed.
    unsigned uKept = 0;
    for (unsigned uFrame = FIRST; uFrame <= LAST && uKept == 0; uFrame += 3)
        if (ReportLineValue(xOutput, uFrame, "wheeled 101201:", " damage ") == 3.0f)
            uKept = uFrame;
    ASSERT_NE(uKept, 0u) << xOutput;
    EXPECT_LT(ReportLineValue(xOutput, uKept, "wheeled 101201:", " health "), 0.05f) << xOutput;
    EXPECT_EQ(ReportLineValue(xOutput, 400, "wheeled 101201:", " damage "), 4.0f) << xOutput;
    EXPECT_EQ(ReportLineValue(xOutput, 400, "wheeled 101201:", " health "), 0.0f) << xOutput;
    const float fPose = ReportLineValue(xOutput, 400, "wheeled 101201:", " state ");
    EXPECT_GE(fPose, 1.0f) << xOutput;
    EXPECT_LE(fPose, 3.0f) << xOutput;
    // It rolled on east along its straight while it burned out, less far than a second at its 6 m/s, and stands.
    const float fKeptX = ReportLineValue(xOutput, uKept, "vehicle 101201:", " at ");
    const float fStoppedX = ReportLineValue(xOutput, LAST, "vehicle 101201:", " at ");
    EXPECT_GT(fStoppedX, fKeptX + 0.5f) << xOutput;
    EXPECT_LT(fStoppedX, fKeptX + 5.0f) << xOutput;
    EXPECT_EQ(ReportLineValue(xOutput, 400, "vehicle 101201:", " at "), fStoppedX) << xOutput;
}

TEST(TruckRun, TheHumveePushesACoopPlayerStandingOnItsLoopOutOfItsWay)
{
    // The client's player walks north from his start (10, 0, -45) to the road's south straight and stands on its
    // middle at about (20, 0, -30); once he stands there, the host's player walks to the humvee and mans its gun,
    // and the humvee drives east along the straight into him and turns north past him.
    const std::string xClient = "0 wait players 2\n5 key w down\n103 key w up\n108 key d down\n188 key d up\n"
                                "220 report\n221 wait file done\n222 quit\n";
    NetworkOptions xOptions;
    xOptions.xHost = {"GLYNT_GAME_TYPE=COOP"};
    NetworkGame xGame("Motorpool",
                      "0 wait players 2\n0 wait other state 4\n1 wait other moved 12\n2 wait other still\n"
                      "100 key d down\n165 key d up\n170 key w down\n200 key w up\n205 key e down\n206 key e up\n"
                      "230 report\n420 report\n421 wait file done\n422 quit\n",
                      xClient, xOptions);
    ASSERT_TRUE(xGame.Started());
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Host(), "Run report 420 vehicle 100201 pushes", xGame.Client(), "done"));
    xGame.Host().Tell("done");
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string xHost = xGame.Host().Program().Output();
    // He stood in the middle of the road ahead of the parked humvee, the gunner aboard.
    float afBefore[3] = {}, afAfter[3] = {}, fHealth = 0.0f;
    const std::size_t uBefore = xHost.find("Run report 230 server 1001: at ");
    ASSERT_NE(uBefore, std::string::npos) << xHost;
    ASSERT_EQ(std::sscanf(xHost.c_str() + uBefore, "Run report 230 server 1001: at %f %f %f", &afBefore[0], &afBefore[1],
                          &afBefore[2]),
              3);
    EXPECT_NEAR(afBefore[0], 20.0f, 0.6f);
    EXPECT_NEAR(afBefore[2], -30.0f, 0.6f);
    EXPECT_NE(xHost.find("Run report 230 vehicle 100201: class 32774 at 8.00 0.00 -36.00 seats 100211"),
              std::string::npos)
        << xHost;
    // Gone by, the humvee has pushed him out of its way, frame by frame, and crushed no one: he stands east of where
    // he stood, unhurt. Which way off its line he went depends on when his own updates reach the host: south as a
    // rule, north when they come late, and on a loaded machine he can be shoved along ahead of it before it turns
    // north past him, ending near the line's own side; so only the push east and the pushes themselves are checked.
    const std::size_t uAfter = xHost.find("Run report 420 server 1001: at ");
    ASSERT_NE(uAfter, std::string::npos) << xHost;
    ASSERT_EQ(std::sscanf(xHost.c_str() + uAfter, "Run report 420 server 1001: at %f %f %f health %f", &afAfter[0],
                          &afAfter[1], &afAfter[2], &fHealth),
              4);
    EXPECT_GT(afAfter[0] - afBefore[0], 1.0f) << xHost;
    EXPECT_EQ(fHealth, 100.0f);
    unsigned uPushes = 0, uCrushed = 99;
    const std::size_t uLine = xHost.find("Run report 420 vehicle 100201 pushes: ");
    ASSERT_NE(uLine, std::string::npos) << xHost;
    ASSERT_EQ(std::sscanf(xHost.c_str() + uLine, "Run report 420 vehicle 100201 pushes: players %u crushed %u", &uPushes,
                          &uCrushed),
              2);
    EXPECT_GE(uPushes, 10u);
    EXPECT_EQ(uCrushed, 0u);
    EXPECT_NE(xHost.find("Run report 420 vehicle 100201: class 32774"), std::string::npos) << xHost;
    // His commands move the host player's body, on the gun as off it: seating him leaves it as it is.
    EXPECT_EQ(xHost.find("main dynamics update"), std::string::npos) << xHost;
}
