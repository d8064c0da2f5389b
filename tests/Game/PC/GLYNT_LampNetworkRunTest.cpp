// A lamp shot out over the loopback network: the host's player, at the south start facing north, turns up to the
// warm lamp hanging 2.8 m up just south of the door, aims down the sights (the shade is small at 15 m, and a burst
// from the hip spreads past it) and fires once; the lamp goes dark on both machines, the client's too.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <string>

using namespace ScriptRunSupport;

namespace
{
bool Said(const std::string& xOutput, const std::string& xLine)
{
    return xOutput.find(xLine) != std::string::npos;
}
} // namespace

TEST(LampNetworkRun, AShotLampGoesDarkOnBothMachines)
{
    const std::string xHost = QUIET_PATROL +
                              "0 wait players 2\n0 wait state 4\n1 move 0 -37\n10 button right down\n30 report\n"
                              "31 wait file fire\n31 button left down\n32 button left up\n"
                              // Two more bursts: the rifle's spread, drawn from the run's random stream, may take
                              // the first past the small lamp when the other machine's traffic comes at other frames.
                              "41 button left down\n42 button left up\n51 button left down\n52 button left up\n"
                              "60 button right up\n"
                              "90 report\n91 wait file leave\n92 quit\n";
    const std::string xClient =
        QUIET_PATROL + "0 wait players 2\n0 wait state 4\n30 report\n31 wait file after\n60 report\n61 quit\n";
    NetworkGame xGame("Depot", xHost, xClient);
    ASSERT_TRUE(xGame.Started());
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), "Run report 30:", xGame.Host(), "fire"));
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Host(), "Run report 90:", xGame.Client(), "after"));
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), "Run report 60:", xGame.Host(), "leave"));
    ASSERT_TRUE(xGame.EndedCleanly());

    const std::string xHostOutput = xGame.Host().Program().Output();
    const std::string xClientOutput = xGame.Client().Program().Output();
    const std::string xOutputs = "host:\n" + xHostOutput + "\nclient:\n" + xClientOutput;
    EXPECT_TRUE(Said(xHostOutput, "Run report 30 lamp 100023: lit 1 health 10.00")) << xOutputs;
    EXPECT_TRUE(Said(xClientOutput, "Run report 30 lamp 100023: lit 1 health 10.00")) << xOutputs;
    EXPECT_TRUE(Said(xHostOutput, "Run report 90 object 100023: class 9 at 0.00 -2.80 -0.20 health 0.00")) << xOutputs;
    EXPECT_TRUE(Said(xHostOutput, "Run report 90 lamp 100023: lit 0 health 0.00")) << xOutputs;
    EXPECT_TRUE(Said(xClientOutput, "Run report 60 lamp 100023: lit 0 health 0.00")) << xOutputs;
    // The cool lamp over the steps was not hit and still burns on both.
    EXPECT_TRUE(Said(xHostOutput, "Run report 90 lamp 100024: lit 1")) << xOutputs;
    EXPECT_TRUE(Said(xClientOutput, "Run report 60 lamp 100024: lit 1")) << xOutputs;
}
