// The host's network conditions reaching its clients: the settings word, the announcements, the answer to a
// client's request, and what a client or a hostile peer may send.

#include "Game/Independent/Network/GLYNT_Client.h"
#include "Game/Independent/Network/GLYNT_InternetSimulation.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Network/GLYNT_Server.h"
#include "Independent/Network/Tevra_InternetSimulation.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Support/AssertCapture.h"
#include "Support/FakeNetworkTransport.h"
#include "Support/RemoteReportCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using Simulation = GLYNT_InternetSimulation;

// Writes the four engine values one by one and straight into the engine. The simulation code is
// not told of it, so a host has to notice the new values by itself in its next Update. Both roles
// use the same engine state: on a host it is the source of what is sent, on a client the place
// where received settings end up.
void SetEngineSettings(bool bOn, u32 uMean, u32 uDeviation, f32 fDrop)
{
    Tevra_InternetSimulation::SetEnabled(bOn);
    Tevra_InternetSimulation::SetLatency(uMean);
    Tevra_InternetSimulation::SetLatencyDeviation(uDeviation);
    Tevra_InternetSimulation::SetDropPercent(fDrop);
}

// Picks out messages by id alone, so in spite of its name it finds requests as well as settings. A
// message sent to two machines gives two entries. The entries are copies and stay valid after the
// transport is cleared.
std::vector<FakeSentMessage> SettingsSent(const FakeNetworkTransport& rxTransport, u16 uMessageId)
{
    std::vector<FakeSentMessage> xFound;
    for (const FakeSentMessage& rxMessage : rxTransport.m_xMessages)
    {
        if (rxMessage.uMessageId == uMessageId)
            xFound.push_back(rxMessage);
    }
    return xFound;
}
} // namespace

TEST(GLYNT_InternetSimulationWordTest, PacksClampsAndUnpacks)
{
    // One row: the four inputs, then the whole numbers expected in the word's fields after
    // clamping and rounding.
    struct Case
    {
        bool bOn;
        u32 uMean, uDeviation;
        f32 fDrop;
        u32 uMeanField, uDeviationField, uDropField;
    };
    // The limits are 1023 for mean and deviation (10 bits each) and 1000 for the drop, which is
    // held in tenths of a percent. So 1500 becomes 1023, 120 % becomes 1000, -3 % becomes 0, and
    // 33.36 % is rounded to 334.
    const Case axCases[] = {
        {true, 150, 30, 2.5f, 150, 30, 25},   {false, 0, 0, 0.0f, 0, 0, 0},
        {true, 1500, 30, 0.0f, 1023, 30, 0},  {true, 1023, 2000, 100.0f, 1023, 1023, 1000},
        {true, 0, 0, 120.0f, 0, 0, 1000},     {true, 0, 0, -3.0f, 0, 0, 0},
        {true, 1, 2, 33.36f, 1, 2, 334},
    };
    for (const Case& rxCase : axCases)
    {
        const u32 uWord = Simulation::PackSettings(rxCase.bOn, rxCase.uMean, rxCase.uDeviation, rxCase.fDrop);
        EXPECT_EQ(uWord & 1u, rxCase.bOn ? 1u : 0u) << rxCase.uMean;
        // Bit 0 is the switch, the mean lies in bits 1 to 10 and the deviation in bits 11 to 20.
        EXPECT_EQ((uWord >> 1) & 0x3FF, rxCase.uMeanField) << rxCase.uMean;
        EXPECT_EQ((uWord >> 11) & 0x3FF, rxCase.uDeviationField) << rxCase.uMean;
        // The drop takes the 11 bits that are left, so it needs no mask.
        EXPECT_EQ(uWord >> 21, rxCase.uDropField) << rxCase.fDrop;
        const Simulation::Settings xBack = Simulation::UnpackSettings(uWord);
        EXPECT_EQ(xBack.m_bOn, rxCase.bOn);
        EXPECT_EQ(xBack.m_uMean, rxCase.uMeanField);
        EXPECT_EQ(xBack.m_uDeviation, rxCase.uDeviationField);
        // Unpacking gives back the clamped and rounded value, not the input: 33.36 % returns as
        // 33.4 %.
        EXPECT_FLOAT_EQ(xBack.m_fDropPercent, rxCase.uDropField * 0.1f);
    }
}

// The simulation, the engine settings and the server hooks are global, so they are put back both
// before and after each test.
class GLYNT_InternetSimulationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Simulation::Reset();
        SetEngineSettings(false, 0, 0, 0.0f);
        GLYNT_Server::Hooks xHooks;
        // Hands the host's simulation messages to the code under test. The client tests set no
        // hook of their own, as their messages come in through GLYNT_Client::HandleMessage.
        xHooks.pfnInternetSimulationMessage = &Simulation::HandleMessage;
        GLYNT_Server::SetHooks(xHooks);
    }
    void TearDown() override
    {
        // The network stops here, while the fixture's transport and clock still exist; they are
        // destroyed only after TearDown.
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        GLYNT_Server::SetHooks({});
        SetEngineSettings(false, 0, 0, 0.0f);
        Simulation::Reset();
    }

    // A host (player 1000) whose remote machines 1 and 2 hold players 1001 and 1002.
    void StartHost()
    {
        ASSERT_TRUE(Tevra_Network::Start(true, true, GLYNT_Server::HandleMessage, GLYNT_Client::HandleMessage, 1, 8,
                                         4, nullptr));
        for (u32 u = 0; u < 2; ++u)
        {
            const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
            Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0x7F000001, 4000, nullptr, 0);
        }
        // Drops whatever joining sent, so a test sees only its own traffic.
        m_xTransport.Clear();
    }
    // A client whose host gave it player 1005.
    void StartClient()
    {
        ASSERT_TRUE(Tevra_Network::Start(true, false, nullptr, GLYNT_Client::HandleMessage, 1, 8, 1, "127.0.0.1"));
        Tevra_Network::OnConnectAccepted();
        FakeReceive(0, TEVRA_MSG_CLIENTGUID, TEVRA_GUID_CLIENT, 1005, LittleEndian32({1005}));
        // A received message is handled only in Update, so the client has its GUID from here on.
        // RequestSettings needs it, since the request is sent in that player's name.
        Tevra_Network::Update();
        ASSERT_EQ(Tevra_Network::GetClientID(), 1005u);
        m_xTransport.Clear();
    }

    // Drives the once-a-second limit on answers. The ten-second announcements instead add up the
    // seconds passed to Simulation::Update.
    TestClock m_xClock;
    FakeNetworkTransport m_xTransport;
};

TEST_F(GLYNT_InternetSimulationTest, HostAnnouncesChangesAtOnceAndUnchangedSettingsEveryTenSeconds)
{
    StartHost();
    SetEngineSettings(true, 150, 30, 2.5f);
    Simulation::Update(0.1f);
    // Sent messages wait in the network layer until they are flushed; before that the transport
    // shows nothing.
    Tevra_Network::FlushPending();
    std::vector<FakeSentMessage> xSent = SettingsSent(m_xTransport, GLYNT_MSG_NETSIM_SETTINGS);
    ASSERT_EQ(xSent.size(), 2u); // one per remote machine
    for (const FakeSentMessage& rxSent : xSent)
    {
        EXPECT_EQ(rxSent.uTo, TEVRA_GUID_CLIENT);
        EXPECT_EQ(rxSent.uFrom, TEVRA_GUID_SERVER);
        // A lost announcement is made good by the next one, so it need not be guaranteed, unlike
        // the answer to a request.
        EXPECT_FALSE(rxSent.bGuaranteed);
        ASSERT_EQ(rxSent.xData.size(), 4u);
        EXPECT_EQ(rxSent.ReadU32(0), Simulation::PackSettings(true, 150, 30, 2.5f));
    }

    // Almost 10 s of unchanged settings: nothing; a little more and they are announced again.
    m_xTransport.Clear();
    // 99 steps of 0.1 s make 9.9 s, just short of the interval.
    for (u32 u = 0; u < 99; ++u)
        Simulation::Update(0.1f);
    Tevra_Network::FlushPending();
    EXPECT_TRUE(SettingsSent(m_xTransport, GLYNT_MSG_NETSIM_SETTINGS).empty());
    // Two steps, to about 10.1 s, because a sum of 0.1f steps may fall slightly to either side of
    // 10. Only one of them may announce: two messages are expected, not four.
    Simulation::Update(0.1f);
    Simulation::Update(0.1f);
    Tevra_Network::FlushPending();
    EXPECT_EQ(SettingsSent(m_xTransport, GLYNT_MSG_NETSIM_SETTINGS).size(), 2u);

    // A change goes out in the next frame.
    m_xTransport.Clear();
    // The settings are still unchanged here, so this frame must send nothing; otherwise the count
    // below would be four. Then the switch alone changes, which is enough for a new announcement.
    Simulation::Update(0.1f);
    SetEngineSettings(false, 150, 30, 2.5f);
    Simulation::Update(0.1f);
    Tevra_Network::FlushPending();
    xSent = SettingsSent(m_xTransport, GLYNT_MSG_NETSIM_SETTINGS);
    ASSERT_EQ(xSent.size(), 2u);
    EXPECT_EQ(xSent[0].ReadU32(0) & 1u, 0u);
}

TEST_F(GLYNT_InternetSimulationTest, HostAnswersEachMachinesOwnPlayerOnceASecondAndRefusesSettingsFromClients)
{
    StartHost();
    SetEngineSettings(true, 150, 30, 2.5f);
    AssertCapture xAsserts;
    RemoteReportCapture xReports;

    // A flood from machine 1 gets one answer, to its own player, guaranteed.
    for (u32 u = 0; u < 20; ++u)
        FakeReceive(1, GLYNT_MSG_NETSIM_REQUEST, TEVRA_GUID_SERVER, 1001, {});
    // All twenty requests are handled in one update at the same clock time, so only the first is
    // answered.
    Tevra_Network::Update();
    Tevra_Network::FlushPending();
    std::vector<FakeSentMessage> xSent = SettingsSent(m_xTransport, GLYNT_MSG_NETSIM_SETTINGS);
    ASSERT_EQ(xSent.size(), 1u);
    EXPECT_EQ(xSent[0].uMachine, 1u);
    EXPECT_EQ(xSent[0].uTo, TEVRA_GUID_CLIENT);
    // The answer's uFrom names the player who asked, where an announcement carries
    // TEVRA_GUID_SERVER.
    EXPECT_EQ(xSent[0].uFrom, 1001u);
    EXPECT_TRUE(xSent[0].bGuaranteed);
    EXPECT_EQ(xSent[0].ReadU32(0), Simulation::PackSettings(true, 150, 30, 2.5f));

    // Another machine is answered on its own; a second later machine 1 is answered again.
    m_xTransport.Clear();
    // Machine 2 asks before the clock moves, which shows that machine 1's answer does not use up
    // machine 2's turn.
    FakeReceive(2, GLYNT_MSG_NETSIM_REQUEST, TEVRA_GUID_SERVER, 1002, {});
    Tevra_Network::Update();
    // Exactly 1000 ms after the first answer is already enough.
    m_xClock.AdvanceMs(1000);
    FakeReceive(1, GLYNT_MSG_NETSIM_REQUEST, TEVRA_GUID_SERVER, 1001, {});
    Tevra_Network::Update();
    Tevra_Network::FlushPending();
    xSent = SettingsSent(m_xTransport, GLYNT_MSG_NETSIM_SETTINGS);
    ASSERT_EQ(xSent.size(), 2u);
    // Both answers leave in one flush, and the test does not depend on their order.
    EXPECT_EQ(std::min(xSent[0].uFrom, xSent[1].uFrom), 1001u);
    EXPECT_EQ(std::max(xSent[0].uFrom, xSent[1].uFrom), 1002u);

    // A request naming another machine's player never reaches that player.
    m_xClock.AdvanceMs(1000);
    m_xTransport.Clear();
    FakeReceive(1, GLYNT_MSG_NETSIM_REQUEST, TEVRA_GUID_SERVER, 1002, {});
    Tevra_Network::Update();
    Tevra_Network::FlushPending();
    // Either no answer or one to machine 1's own player passes; only an answer to 1002 fails.
    for (const FakeSentMessage& rxSent : SettingsSent(m_xTransport, GLYNT_MSG_NETSIM_SETTINGS))
        EXPECT_EQ(rxSent.uFrom, 1001u);

    // Settings from a client, of any size, change nothing and are reported.
    const u32 uBefore = xReports.Count();
    // The first payload has the right size and would mean off with zero latency, so taking it
    // would show in the checks below.
    for (const std::vector<u8>& rxData : {LittleEndian32({0}), std::vector<u8>{1, 2, 3, 4, 5}, std::vector<u8>{}})
        FakeReceive(1, GLYNT_MSG_NETSIM_SETTINGS, TEVRA_GUID_SERVER, 1001, rxData);
    Tevra_Network::Update();
    EXPECT_GT(xReports.Count(), uBefore);
    EXPECT_TRUE(Tevra_InternetSimulation::IsEnabled());
    EXPECT_EQ(Tevra_InternetSimulation::GetLatency(), 150u);
    // Bad input from another machine must end in a report, never in an assertion.
    EXPECT_EQ(xAsserts.Count(), 0u);
}

TEST_F(GLYNT_InternetSimulationTest, JoinedClientAsksAndTakesTheHostsSettings)
{
    StartClient();
    EXPECT_TRUE(Simulation::RequestSettings(true));
    Tevra_Network::FlushPending();
    const std::vector<FakeSentMessage> xSent = SettingsSent(m_xTransport, GLYNT_MSG_NETSIM_REQUEST);
    ASSERT_EQ(xSent.size(), 1u);
    EXPECT_EQ(xSent[0].uTo, TEVRA_GUID_SERVER);
    EXPECT_EQ(xSent[0].uFrom, 1005u);
    EXPECT_TRUE(xSent[0].bGuaranteed);
    EXPECT_TRUE(xSent[0].xData.empty());

    // This is the form of an answer, with the client's own GUID as sender; the second message
    // below has the form of an announcement. The client takes both.
    FakeReceive(0, GLYNT_MSG_NETSIM_SETTINGS, TEVRA_GUID_CLIENT, 1005,
                LittleEndian32({Simulation::PackSettings(true, 150, 30, 2.5f)}));
    Tevra_Network::Update();
    EXPECT_TRUE(Tevra_InternetSimulation::IsEnabled());
    EXPECT_EQ(Tevra_InternetSimulation::GetLatency(), 150u);
    EXPECT_EQ(Tevra_InternetSimulation::GetLatencyDeviation(), 30u);
    EXPECT_FLOAT_EQ(Tevra_InternetSimulation::GetDropPercent(), 2.5f);

    FakeReceive(0, GLYNT_MSG_NETSIM_SETTINGS, TEVRA_GUID_CLIENT, TEVRA_GUID_SERVER,
                LittleEndian32({Simulation::PackSettings(false, 10, 0, 0.0f)}));
    Tevra_Network::Update();
    EXPECT_FALSE(Tevra_InternetSimulation::IsEnabled());
    // The latency is taken over even when the simulation is switched off.
    EXPECT_EQ(Tevra_InternetSimulation::GetLatency(), 10u);
}

TEST_F(GLYNT_InternetSimulationTest, ClientRefusesMalformedSettingsWithoutAnAssertion)
{
    StartClient();
    // Values other than the defaults, so that a wrongly accepted word would show: the last bad one
    // has a mean of 0 and would replace the 150.
    SetEngineSettings(true, 150, 30, 2.5f);
    AssertCapture xAsserts;
    RemoteReportCapture xReports;
    // The last entry has the right size and fails only by its value: 1001 tenths is 100.1 %, which
    // fits the 11 bits but which PackSettings cannot produce.
    const std::vector<u8> axBad[] = {
        {},                                 // empty
        {1, 2, 3, 4, 5},                    // five bytes
        {1, 2, 3},                          // three bytes
        LittleEndian32({(1001u << 21) | 1}), // a drop above 100 %
    };
    for (const std::vector<u8>& rxData : axBad)
        FakeReceive(0, GLYNT_MSG_NETSIM_SETTINGS, TEVRA_GUID_CLIENT, TEVRA_GUID_SERVER, rxData);
    // A request is the host's to answer.
    FakeReceive(0, GLYNT_MSG_NETSIM_REQUEST, TEVRA_GUID_CLIENT, TEVRA_GUID_SERVER, {});
    Tevra_Network::Update();
    // One report for each of the four bad payloads and one for the request.
    EXPECT_EQ(xReports.Count(), 5u);
    EXPECT_EQ(xAsserts.Count(), 0u);
    EXPECT_EQ(Tevra_InternetSimulation::GetLatency(), 150u);
    EXPECT_FLOAT_EQ(Tevra_InternetSimulation::GetDropPercent(), 2.5f);
}
