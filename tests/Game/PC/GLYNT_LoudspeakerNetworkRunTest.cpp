// Depot's loudspeakers over the loopback network: the host's player walks north from the south start until he sees
// the panel beside the door, which opens the door and starts the loudspeakers' conversation. Both machines play
// both lines, with their subtitles; the conversation steps on by the reports of the host's own loudspeakers (a
// client's never report: the host would refuse them), and the score starts on both.

#include "Support/ScriptRun.h"

#include <gtest/gtest.h>
#include <string>

using namespace ScriptRunSupport;

namespace
{
bool LoudspeakerSaid(const std::string& xOutput, const std::string& xLine)
{
    return xOutput.find(xLine) != std::string::npos;
}
} // namespace

TEST(LoudspeakerNetworkRun, TheConversationPlaysOnBothMachinesAndOnlyTheHostReports)
{
    const std::string xHost = QUIET_PATROL + "0 wait players 2\n0 wait state 4\n1 key W down\n55 key W up\n"
                                             "400 report\n401 wait file heard\n402 quit\n";
    const std::string xClient = QUIET_PATROL + "0 wait players 2\n0 wait state 4\n1 wait file spoken\n2 report\n3 quit\n";
    NetworkGame xGame("Depot", xHost, xClient);
    ASSERT_TRUE(xGame.Started());
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Host(), "Run report 400:", xGame.Client(), "spoken"));
    EXPECT_TRUE(xGame.TellOnceSaid(xGame.Client(), "Run report 2:", xGame.Host(), "heard"));
    ASSERT_TRUE(xGame.EndedCleanly());
    const std::string xHostOutput = xGame.Host().Program().Output();
    const std::string xClientOutput = xGame.Client().Program().Output();
    const std::string xOutputs = "host:\n" + xHostOutput + "\nclient:\n" + xClientOutput;

    EXPECT_TRUE(LoudspeakerSaid(xHostOutput, "Run report 400 conversation 100043: step -1 timer 0.00 finished 1"))
        << xOutputs;
    // Each machine shows the subtitles in a message box of its own players (the host's in the boxes its players
    // share, the client's in its player's).
    for (const std::string* pxOutput : {&xHostOutput, &xClientOutput})
    {
        EXPECT_TRUE(LoudspeakerSaid(*pxOutput, ": Attention: the yard door is open.")) << xOutputs;
        EXPECT_TRUE(LoudspeakerSaid(*pxOutput, ": All units, report to the landing.")) << xOutputs;
        EXPECT_TRUE(LoudspeakerSaid(*pxOutput, "sound 12000: voices 0 started 1")) << xOutputs;
        EXPECT_TRUE(LoudspeakerSaid(*pxOutput, "sound 12001: voices 0 started 1")) << xOutputs;
        EXPECT_TRUE(LoudspeakerSaid(*pxOutput, "tannoy 100044: on 1 speaking 0 played 1")) << xOutputs;
    }
    EXPECT_FALSE(LoudspeakerSaid(xHostOutput, "dialogue status from another machine")) << xOutputs;
    // The score plays on both machines.
    EXPECT_FALSE(LoudspeakerSaid(xClientOutput, "Run report 2 music: meta track -1")) << xOutputs;
}
