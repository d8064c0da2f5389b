// Motorpool's road gun fired from a second machine: a host and a client over 127.0.0.1 play it co-operatively; the
// client's player walks up to the gun, mans it, swings it round to the wooden target west of it and fires a burst.
// The host checks his shots and the target takes them; the host sees the gun fire, its flashes at the gun.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <string>

using namespace ScriptRunSupport;

TEST(TurretNetworkRun, AClientOnTheRoadGunFiresAndTheHostsTargetTakesTheHits)
{
    // The client's player starts at (10, 0, -45) facing north, the host's at (0, 0, -45): the client walks 4 m north
    // and then 10 m west, to behind the gun.
    const std::string xClient = "0 wait players 2\n0 wait state 4\n5 key w down\n38 key w up\n40 key a down\n"
                                "121 key a up\n125 key e down\n126 key e up\n150 move -296 0\n151 move -296 0\n"
                                "152 move -296 0\n153 move -296 0\n170 report\n180 button left down\n"
                                "300 button left up\n320 report\n321 wait file done\n322 quit\n";
    NetworkOptions xOptions;
    xOptions.xHost = {"GLYNT_GAME_TYPE=COOP", "GLYNT_START_POSITIONS=0,1"};
    NetworkGame xGame("Motorpool",
                      "0 wait players 2\n1 report\n30 wait file fired\n31 report\n32 wait players 1\n33 quit\n", xClient,
                      xOptions);
    ASSERT_TRUE(xGame.Started());
    // The client stays on the gun until the host has reported.
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), "Run report 320 turret 100101 shown", xGame.Host(), "fired"));
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Host(), "Run report 31 shots:", xGame.Client(), "done"));
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string xClientOutput = xGame.Client().Program().Output();
    const std::string xHostOutput = xGame.Host().Program().Output();
    const std::string xBoth = "client:\n" + xClientOutput + "\nhost:\n" + xHostOutput;
    // On the gun, the client's player holds its weapon and his gun shows the burst.
    EXPECT_EQ(ReportLineValue(xClientOutput, 170, "player:", " weapon "), 23.0f) << xBoth;
    EXPECT_GE(ReportLineValue(xClientOutput, 320, "turret 100101 shown:", " shots "), 4.0f) << xBoth;
    // The host has him seated at the gun, turned as he looks; it took his hits on the target, and its own machine
    // shows the gun firing with its flashes.
    EXPECT_NE(xHostOutput.find("Run report 31 vehicle 100101: class 32776 at 0.00 0.00 -38.00 seats 1001"),
              std::string::npos)
        << xBoth;
    EXPECT_NEAR(ReportLineValue(xHostOutput, 31, "turret 100101:", " heading "), 6.283f - 1.74f, 0.05f) << xBoth;
    EXPECT_EQ(ReportLineValue(xHostOutput, 1, "object 100050:", " health "), 1000.0f) << xBoth;
    // The gun throws its rounds wide at this range: a long burst is sure to hit, and may break the target (no longer
    // reported).
    EXPECT_LT(ReportLineValue(xHostOutput, 31, "object 100050:", " health "), 1000.0f) << xBoth;
    EXPECT_GE(ReportLineValue(xHostOutput, 31, "turret 100101 shown:", " shots "), 4.0f) << xBoth;
    EXPECT_GE(ReportLineValue(xHostOutput, 31, "shots:", " flashes "), 4.0f) << xBoth;
    EXPECT_EQ(xHostOutput.find("cheating"), std::string::npos) << xBoth;
}
