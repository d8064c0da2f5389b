#include "NetTestSupport.h"

#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetConnection.h"
#include "Independent/Network/Tevra_NetSocket.h"
#include "Support/AssertCapture.h"

#include <cstring>
#include <string>

namespace
{
std::u16string HostNameOf(const Tevra_NetTransport_HostEntry& rxEntry)
{
    return std::u16string(rxEntry.m_acName);
}
} // namespace

// A client finds the host by broadcast on loopback, then joins it through the challenge and the connect
// request, and messages flow both ways.
TEST_F(NetLoopbackTest, EnumerationThenHandshakeThenMessages)
{
    StartHost();
    StartClient();
    const u16 uHostPort = m_pxHost->GetPort();

    m_pxClient->Run([] { ASSERT_TRUE(Tevra_NetTransport_System::StartSearch(false)); });
    ASSERT_TRUE(PumpUntil([&] {
        u32 uHosts = 0;
        m_pxClient->Run([&] { uHosts = Tevra_NetTransport_System::GetNumberOfHosts(); });
        return uHosts > 0;
    }));
    m_pxClient->Run([&] {
        ASSERT_EQ(Tevra_NetTransport_System::GetNumberOfHosts(), 1u);
        const Tevra_NetTransport_HostEntry* pxHost = Tevra_NetTransport_System::GetHost(0);
        EXPECT_EQ(pxHost->m_uPort, uHostPort);
        EXPECT_EQ(HostNameOf(*pxHost), u"test host");
        EXPECT_EQ(pxHost->m_uPlayers, 1);
        EXPECT_EQ(pxHost->m_uMaxPlayers, TEVRA_NET_DEFAULT_MAX_PLAYERS);
        ASSERT_EQ(pxHost->m_uSessionDataSize, 12u);
        EXPECT_EQ(pxHost->m_auSessionData[4], 7);
        Tevra_NetTransport_System::StopSearch();
    });

    ASSERT_TRUE(ConnectClient());
    ASSERT_EQ(m_pxHost->m_xHooks.m_xConnectedNames.size(), 1u);
    EXPECT_EQ(m_pxHost->m_xHooks.m_xConnectedNames[0], "tester");
    const u32 uMachine = m_pxHost->m_xHooks.m_xConnectedMachines[0];
    EXPECT_EQ(uMachine, 1u);
    m_pxClient->Run([] {
        EXPECT_EQ(Tevra_NetTransport_System::GetConnectState(), TEVRA_NETTRANSPORT_CONNECTED);
        EXPECT_TRUE(Tevra_NetTransport_System::IsMachineValid(0));
    });

    // Guaranteed messages arrive at once; unguaranteed ones only once the receiver accepts them, except the
    // client GUID assignment.
    ASSERT_TRUE(SendCounter(*m_pxClient, 0, 11, true));
    ASSERT_TRUE(SendCounter(*m_pxClient, 0, 12, false));
    ASSERT_TRUE(SendCounter(*m_pxHost, uMachine, 1003, false, TEVRA_NET_MSG_CLIENTGUID));
    Pump(2);
    ASSERT_EQ(m_pxHost->m_xHooks.m_xMessages.size(), 1u);
    const ReceivedMessage& rxFirst = m_pxHost->m_xHooks.m_xMessages[0];
    EXPECT_EQ(rxFirst.m_iMachine, static_cast<s32>(uMachine));
    EXPECT_TRUE(rxFirst.m_bGuaranteed);
    EXPECT_EQ(rxFirst.m_xHeader.m_uMessageId, 100);
    EXPECT_EQ(rxFirst.m_xHeader.m_uClassification, 7);
    EXPECT_EQ(rxFirst.m_xHeader.m_uFrom, 1000u);
    EXPECT_EQ(rxFirst.m_xHeader.m_fSentTime, 1.5f);
    EXPECT_EQ(ReadField32(rxFirst.m_xData.data()), 11u);
    ASSERT_EQ(m_pxClient->m_xHooks.m_xMessages.size(), 1u);
    EXPECT_EQ(m_pxClient->m_xHooks.m_xMessages[0].m_xHeader.m_uMessageId, TEVRA_NET_MSG_CLIENTGUID);
    EXPECT_FALSE(m_pxClient->m_xHooks.m_xMessages[0].m_bGuaranteed);

    m_pxHost->Run([] { Tevra_NetTransport_System::SetAcceptUnguaranteed(true); });
    ASSERT_TRUE(SendCounter(*m_pxClient, 0, 13, false));
    Pump(2);
    ASSERT_EQ(m_pxHost->m_xHooks.m_xMessages.size(), 2u);
    EXPECT_EQ(ReadField32(m_pxHost->m_xHooks.m_xMessages[1].m_xData.data()), 13u);

    // Pings settle on the loopback round trip (the clock does not move between the two updates of a frame).
    Pump(300);
    m_pxClient->Run([] { EXPECT_LE(Tevra_NetTransport_System::GetPing(0), 40u); });
    m_pxHost->Run([&] { EXPECT_LE(Tevra_NetTransport_System::GetPing(uMachine), 40u); });
}

// Every refusal reaches the client as the host's reason.
TEST_F(NetLoopbackTest, RefusalsReachTheClient)
{
    struct Case
    {
        const char* pcName;
        std::function<void(NetLoopbackTest&)> xPrepare;
        u32 uExpected;
    };
    const Case axCases[] = {
        {"wrong password",
         [](NetLoopbackTest& rxTest) {
             rxTest.m_pxHost->Run([] { Tevra_NetTransport_System::SetPassword("Secret"); });
             rxTest.m_pxClient->Run([] { Tevra_NetTransport_System::SetPassword("guess"); });
         },
         TEVRA_NDR_PASSWORD},
        {"no password for a host that has one",
         [](NetLoopbackTest& rxTest) {
             rxTest.m_pxHost->Run([] { Tevra_NetTransport_System::SetPassword("Secret"); });
         },
         TEVRA_NDR_PASSWORD},
        {"another protocol version",
         [](NetLoopbackTest& rxTest) { rxTest.m_pxClient->m_xHooks.m_uProtocolVersion = 999; }, TEVRA_NDR_VERSION},
        {"server full", [](NetLoopbackTest& rxTest) { rxTest.m_pxHost->m_xHooks.SetMaxNumberOfPlayers(1); },
         TEVRA_NDR_SERVERFULL},
        {"the game refuses the connect data",
         [](NetLoopbackTest& rxTest) { rxTest.m_pxClient->m_xHooks.m_xPlayerName.clear(); }, TEVRA_NDR_CHECKSUM},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        TearDown();
        SetUp();
        rxCase.xPrepare(*this);
        StartHost();
        StartClient();
        EXPECT_FALSE(ConnectClient());
        EXPECT_EQ(m_pxClient->m_xHooks.GetDisconnectReason(), rxCase.uExpected);
        EXPECT_TRUE(m_pxHost->m_xHooks.m_xConnectedMachines.empty());
        // The refused connection is gone on both sides.
        Pump(5);
        m_pxHost->Run([] { EXPECT_EQ(Tevra_NetTransport_System::GetSocket()->GetNumConnections(), 0u); });
        m_pxClient->Run([] { EXPECT_EQ(Tevra_NetTransport_System::GetSocket()->GetNumConnections(), 0u); });
    }
}

// The right password, typed in another case, is accepted; nothing on the wire repeats between two joins.
TEST_F(NetLoopbackTest, PasswordProofIsBoundToTheChallenge)
{
    m_pxHost->Run([] { Tevra_NetTransport_System::SetPassword("Secret\\Word"); });
    m_pxClient->Run([] { Tevra_NetTransport_System::SetPassword("sECRET/word"); });
    StartHost();
    StartClient();
    EXPECT_TRUE(ConnectClient());

    u8 acKey[16] = {1, 2, 3};
    const u32 uProof = Tevra_NetTransport_System::ComputePasswordProof(acKey, 100, 7);
    EXPECT_NE(uProof, 0u);
    EXPECT_NE(uProof, Tevra_NetTransport_System::ComputePasswordProof(acKey, 101, 7));
    EXPECT_NE(uProof, Tevra_NetTransport_System::ComputePasswordProof(acKey, 100, 8));
    acKey[15] = 1;
    EXPECT_NE(uProof, Tevra_NetTransport_System::ComputePasswordProof(acKey, 100, 7));
}

// A second machine when the host has room for one, and the host's own machine count.
TEST_F(NetLoopbackTest, MachinesFullIsRefused)
{
    StartHost(2, 1); // the host's own machine and one other
    StartClient();
    ASSERT_TRUE(ConnectClient());

    TestTransport xSecond;
    xSecond.Run([&] {
        ASSERT_TRUE(Tevra_NetTransport_System::Start(false, 1, 1));
        Tevra_NetTransport_System::SetHostPort(m_pxHost->GetPort());
        xSecond.m_xHooks.SetConnectionFlags(true, false);
        Tevra_NetTransport_System::Connect(Tevra_NetAddress::Loopback());
    });
    for (u32 u = 0; u < 50 && xSecond.m_xHooks.IsConnecting(); ++u)
    {
        Frame();
        xSecond.Update();
    }
    EXPECT_FALSE(xSecond.m_xHooks.IsConnected());
    EXPECT_EQ(xSecond.m_xHooks.GetDisconnectReason(), TEVRA_NDR_SERVERFULL);
    EXPECT_TRUE(m_pxClient->m_xHooks.IsConnected());
}

// Close reasons: a machine closed in order after its delay, and each side's time-out when the other goes
// silent; keep-alives hold an idle link open.
TEST_F(NetLoopbackTest, CloseReasonsTimeOutsAndKeepAlive)
{
    StartHost();
    StartClient();
    ASSERT_TRUE(ConnectClient());

    Pump(60 * 5, 200);
    EXPECT_TRUE(m_pxClient->m_xHooks.IsConnected());
    EXPECT_TRUE(m_pxHost->m_xHooks.m_xLostMachines.empty());

    // The host closes the machine in order after 5 s.
    m_pxHost->Run([] { Tevra_NetTransport_System::CloseMachine(1, 5.0f); });
    Pump(4900 / 20);
    EXPECT_TRUE(m_pxClient->m_xHooks.IsConnected());
    Pump(10);
    EXPECT_FALSE(m_pxClient->m_xHooks.IsConnected());
    EXPECT_EQ(m_pxClient->m_xHooks.GetDisconnectReason(), TEVRA_NDR_SERVERQUIT);
    ASSERT_EQ(m_pxHost->m_xHooks.m_xLostMachines.size(), 1u);

    // The client goes silent: after 30 s the host drops its machine, reporting the loss once; the client,
    // looking again, learns of the time-out.
    ASSERT_TRUE(ConnectClient());
    for (u32 u = 0; u < 29 * 5; ++u)
    {
        m_xClock.Advance(200);
        m_pxHost->Update();
    }
    EXPECT_EQ(m_pxHost->m_xHooks.m_xLostMachines.size(), 1u);
    for (u32 u = 0; u < 2 * 5; ++u)
    {
        m_xClock.Advance(200);
        m_pxHost->Update();
    }
    EXPECT_EQ(m_pxHost->m_xHooks.m_xLostMachines.size(), 2u);
    m_pxClient->Update();
    EXPECT_FALSE(m_pxClient->m_xHooks.IsConnected());
    EXPECT_EQ(m_pxClient->m_xHooks.GetDisconnectReason(), TEVRA_NDR_TIMEOUT);

    // The host goes silent: the client reports the time-out after 30 s.
    ASSERT_TRUE(ConnectClient());
    for (u32 u = 0; u < 31 * 5; ++u)
    {
        m_xClock.Advance(200);
        m_pxClient->Update();
    }
    EXPECT_FALSE(m_pxClient->m_xHooks.IsConnected());
    EXPECT_EQ(m_pxClient->m_xHooks.GetDisconnectReason(), TEVRA_NDR_TIMEOUT);
    m_pxHost->Update();
    EXPECT_EQ(m_pxHost->m_xHooks.m_xLostMachines.size(), 3u);
}

// The host stopping closes every connection in order: its clients report that the server quit.
TEST_F(NetLoopbackTest, HostStopReachesTheClientAsServerQuit)
{
    StartHost();
    StartClient();
    ASSERT_TRUE(ConnectClient());
    m_pxHost->Run([] { Tevra_NetTransport_System::Stop(); });
    m_xClock.Advance(20);
    m_pxClient->Update();
    EXPECT_FALSE(m_pxClient->m_xHooks.IsConnected());
    EXPECT_EQ(m_pxClient->m_xHooks.GetDisconnectReason(), TEVRA_NDR_SERVERQUIT);
}

// Hosts answering the enumeration: the list holds 16, a host answering again keeps one entry, a silent host
// is dropped 2 s after its last reply, and the search repeats every 1.5 s.
TEST_F(NetLoopbackTest, HostListLimitsRepliesAndExpiry)
{
    StartClient();
    m_pxClient->Run([] { ASSERT_TRUE(Tevra_NetTransport_System::StartSearch(false)); });
    const u16 uClientPort = m_pxClient->GetPort();

    std::vector<RawPeer> xHosts(17);
    u8 acReply[TEVRA_NETTRANSPORT_ENUM_REPLY_SIZE + 12];
    const char16_t acName[] = u"a host whose name is far longer than the thirty-one characters";
    const u32 uLength = BuildEnumHostsReply(
        acReply, TEVRA_NET_DEFAULT_PROTOCOL_VERSION, TEVRA_NET_DEFAULT_GAME_IDENTIFIER, 5, acName, 2, 8,
        m_pxClient->m_xHooks.m_xSessionData.data(), 12);
    const std::vector<u8> xReply(acReply, acReply + uLength);
    for (RawPeer& rxHost : xHosts)
        ASSERT_TRUE(rxHost.Send(uClientPort, xReply, false));
    m_xClock.Advance(30);
    m_pxClient->Update();
    m_pxClient->Run([&] {
        ASSERT_EQ(Tevra_NetTransport_System::GetNumberOfHosts(), 16u);
        const Tevra_NetTransport_HostEntry* pxEntry = Tevra_NetTransport_System::GetHost(0);
        EXPECT_EQ(pxEntry->m_uPing, 30u);
        EXPECT_EQ(HostNameOf(*pxEntry).size(), 31u);
        EXPECT_EQ(pxEntry->m_uPlayers, 2);
        EXPECT_EQ(pxEntry->m_uMaxPlayers, 8);
    });

    // The first host answers again later: still one entry for it, with the newer ping.
    m_xClock.Advance(20);
    ASSERT_TRUE(xHosts[0].Send(uClientPort, xReply, false));
    m_pxClient->Update();
    m_pxClient->Run([&] {
        EXPECT_EQ(Tevra_NetTransport_System::GetNumberOfHosts(), 16u);
        bool bFound = false;
        for (u32 u = 0; u < Tevra_NetTransport_System::GetNumberOfHosts(); ++u)
        {
            const Tevra_NetTransport_HostEntry* pxEntry = Tevra_NetTransport_System::GetHost(u);
            if (pxEntry->m_uPort == xHosts[0].GetPort())
            {
                EXPECT_FALSE(bFound);
                bFound = true;
                EXPECT_EQ(pxEntry->m_uPing, 50u);
            }
        }
        EXPECT_TRUE(bFound);
    });

    // The broadcast repeats at 1.5 s; hosts silent for more than 2 s are dropped; the one that answered last
    // goes 20 ms after the others.
    m_pxClient->Run([&] {
        const u64 uFirstBroadcast = Tevra_NetTransport_System::GetLastBroadcastTime();
        m_xClock.Advance(1400);
        Tevra_NetTransport_System::UpdateHostList();
        EXPECT_EQ(Tevra_NetTransport_System::GetLastBroadcastTime(), uFirstBroadcast);
        m_xClock.Advance(50);
        Tevra_NetTransport_System::UpdateHostList();
        EXPECT_EQ(Tevra_NetTransport_System::GetLastBroadcastTime(), uFirstBroadcast + 1500);
        m_xClock.Advance(540);
        Tevra_NetTransport_System::UpdateHostList();
        EXPECT_EQ(Tevra_NetTransport_System::GetNumberOfHosts(), 1u);
        m_xClock.Advance(20);
        Tevra_NetTransport_System::UpdateHostList();
        EXPECT_EQ(Tevra_NetTransport_System::GetNumberOfHosts(), 0u);
    });
}

// Requests of another protocol version or game get no reply and no assertion; a host not reporting on the LAN
// ignores requests, and the rest of that frame's datagrams are still handled.
TEST_F(NetLoopbackTest, EnumerationRequestsAreFilteredAndNeverStallTheReceivePass)
{
    StartHost();
    const u16 uHostPort = m_pxHost->GetPort();
    RawPeer xSearcher;
    u8 acRequest[TEVRA_NETTRANSPORT_ENUM_REQUEST_SIZE];

    BuildEnumHostsRequest(acRequest, 999, TEVRA_NET_DEFAULT_GAME_IDENTIFIER);
    ASSERT_TRUE(xSearcher.Send(uHostPort, std::vector<u8>(acRequest, acRequest + 16), false));
    BuildEnumHostsRequest(acRequest, TEVRA_NET_DEFAULT_PROTOCOL_VERSION, 1234);
    ASSERT_TRUE(xSearcher.Send(uHostPort, std::vector<u8>(acRequest, acRequest + 16), false));
    m_pxHost->Update();
    EXPECT_TRUE(xSearcher.ReceiveAll().empty());

    BuildEnumHostsRequest(acRequest, TEVRA_NET_DEFAULT_PROTOCOL_VERSION, TEVRA_NET_DEFAULT_GAME_IDENTIFIER);
    const std::vector<u8> xRequest(acRequest, acRequest + 16);
    ASSERT_TRUE(xSearcher.Send(uHostPort, xRequest, false));
    m_pxHost->Update();
    const std::vector<std::vector<u8>> xReplies = xSearcher.ReceiveAll();
    ASSERT_EQ(xReplies.size(), 1u);
    EXPECT_EQ(xReplies[0].size(), TEVRA_NETTRANSPORT_ENUM_REPLY_SIZE + 12);

    // Not reporting: the request is ignored, and a challenge request behind it in the same pass is answered.
    m_pxHost->Run([] { Tevra_NetTransport_System::SetLANReporting(false); });
    ASSERT_TRUE(xSearcher.Send(uHostPort, xRequest, false));
    std::vector<u8> xChallengeRequest =
        MakeControl(0, TEVRA_NETTRANSPORT_MSG_CHALLENGE_REQUEST, {0, 0, 0, 0}, TEVRA_NET_DEFAULT_PROTOCOL_VERSION);
    ASSERT_TRUE(xSearcher.Send(uHostPort, xChallengeRequest));
    m_pxHost->Update();
    const std::vector<std::vector<u8>> xAnswers = xSearcher.ReceiveAll();
    ASSERT_EQ(xAnswers.size(), 1u);
    EXPECT_EQ(ReadField16(xAnswers[0].data() + 4), TEVRA_NETTRANSPORT_MSG_CHALLENGE);
}

// A forged request names a victim as its sender: the host answers a burst, then no more than the refill rate.
TEST_F(NetLoopbackTest, EnumerationRepliesAreRateLimitedPerAddress)
{
    StartHost();
    const u16 uHostPort = m_pxHost->GetPort();
    RawPeer xVictim;
    u8 acRequest[TEVRA_NETTRANSPORT_ENUM_REQUEST_SIZE];
    BuildEnumHostsRequest(acRequest, TEVRA_NET_DEFAULT_PROTOCOL_VERSION, TEVRA_NET_DEFAULT_GAME_IDENTIFIER);
    const std::vector<u8> xRequest(acRequest, acRequest + 16);

    u32 uReplies = 0;
    u32 uRequests = 0;
    for (u32 uFrame = 0; uFrame < 50; ++uFrame) // one second of frames
    {
        for (u32 u = 0; u < 20; ++u, ++uRequests)
            ASSERT_TRUE(xVictim.Send(uHostPort, xRequest, false));
        m_xClock.Advance(20);
        m_pxHost->Update();
        uReplies += static_cast<u32>(xVictim.ReceiveAll().size());
    }
    EXPECT_EQ(uRequests, 1000u);
    // A burst of 4, then one per 250 ms.
    EXPECT_GE(uReplies, 4u);
    EXPECT_LE(uReplies, 8u);
}

// Two sockets asking for the automatic port: the first takes the default port, the second the first fallback.
TEST_F(NetLoopbackTest, AutomaticPortsFallBack)
{
    const Tevra_NetTransport_PortSettings xPorts = TestPortSettings();
    m_pxHost->Run([&] {
        Tevra_NetSocket xFirst(1);
        Tevra_NetSocket xSecond(1);
        u16 uFirst = 0;
        u16 uSecond = 0;
        ASSERT_TRUE(xFirst.Open(Tevra_NetAddress::Any(), &uFirst));
        ASSERT_TRUE(xSecond.Open(Tevra_NetAddress::Any(), &uSecond));
        EXPECT_EQ(uFirst, xPorts.m_uDefaultPort);
        EXPECT_EQ(uSecond, xPorts.m_uFirstFallbackPort);
        // A named port that is taken is not replaced by another.
        Tevra_NetSocket xThird(1);
        u16 uTaken = uFirst;
        EXPECT_FALSE(xThird.Open(Tevra_NetAddress::Any(), &uTaken));
    });
    // A transport told to use a port another program holds does not start, and says so without an assertion
    // (the test main fails on one).
    m_pxClient->Run([&] {
        Tevra_NetSocket xHolder(1);
        u16 uHeld = 0;
        ASSERT_TRUE(xHolder.Open(Tevra_NetAddress::Loopback(), &uHeld));
        Tevra_NetTransport_System::SetLocalPort(uHeld);
        EXPECT_FALSE(Tevra_NetTransport_System::Start(false, 1, 1));
        Tevra_NetTransport_System::Stop();
        Tevra_NetTransport_System::SetLocalPort(0);
    });
}

namespace
{
// A random source that gives its bytes until the call numbered s_iFailingCall, and nothing from then on.
s32 s_iRandomCalls = 0;
s32 s_iFailingCall = 0;
bool FailingRandomSource(void* pBuffer, u32 uNumBytes)
{
    if (s_iRandomCalls++ >= s_iFailingCall)
        return false;
    std::memset(pBuffer, 0x5A, uNumBytes);
    return true;
}
} // namespace

// Without the system's random bytes the join challenge would be computable by anyone: the host refuses to host
// and says why, whichever draw failed; with the source back it hosts.
TEST_F(NetLoopbackTest, NoGameIsHostedWhenTheRandomSourceFails)
{
    m_pxHost->Run([&] {
        ASSERT_TRUE(Tevra_NetTransport_System::Start(true, 4, 1));
        for (const s32 iFailingCall : {0, 1})
        {
            s_iRandomCalls = 0;
            s_iFailingCall = iFailingCall;
            Tevra_PlatformRandom::SetSource(&FailingRandomSource);
            DebugOutputCapture xOutput;
            EXPECT_FALSE(Tevra_NetTransport_System::StartHosting(false)) << iFailingCall;
            Tevra_PlatformRandom::SetSource(nullptr);
            EXPECT_FALSE(Tevra_NetTransport_System::IsHosting()) << iFailingCall;
            EXPECT_NE(xOutput.Text().find("cannot be hosted: the system's random source gave no bytes"),
                      std::string::npos)
                << xOutput.Text();
        }
        EXPECT_TRUE(Tevra_NetTransport_System::StartHosting(false));
        EXPECT_TRUE(Tevra_NetTransport_System::IsHosting());
    });
}

// The statistics fold every 5 s into bytes per second, and packet loss counts resends.
TEST_F(NetLoopbackTest, TrafficStatistics)
{
    StartHost();
    StartClient();
    ASSERT_TRUE(ConnectClient());
    for (u32 u = 0; u < 100; ++u)
        SendCounter(*m_pxClient, 0, u, true);
    Pump(6000 / 20);
    m_pxClient->Run([] {
        EXPECT_GT(Tevra_NetTransport_System::GetBytesPerSecondSent(), 0u);
        EXPECT_GT(Tevra_NetTransport_System::GetMaxBytesPerSecondSent(), 0u);
        EXPECT_LE(Tevra_NetTransport_System::GetPacketLossPercent(0), 5u);
        char acText[TEVRA_NET_ADDRESS_TEXT_SIZE];
        EXPECT_TRUE(Tevra_NetTransport_System::GetLocalAddressText(0, acText, sizeof(acText)));
        EXPECT_NE(std::string(acText).find(':'), std::string::npos);
        EXPECT_FALSE(Tevra_NetTransport_System::GetLocalAddressText(1000, acText, sizeof(acText)));
    });
    EXPECT_EQ(m_pxHost->m_xHooks.m_xMessages.size(), 100u);
}

// A burst of several receive batches is read by one update, in the order it was sent and each message once. The
// end-of-frame connection pass reads nothing: what came after the update waits for the next one.
TEST_F(NetLoopbackTest, OneUpdateReadsABurstInOrderAndTheConnectionPassReadsNothing)
{
    StartHost();
    StartClient();
    ASSERT_TRUE(ConnectClient());
    const std::vector<ReceivedMessage>& rxMessages = m_pxHost->m_xHooks.m_xMessages;
    const std::size_t uBefore = rxMessages.size();
    const auto ExpectCounters = [&](u32 uCount) {
        ASSERT_EQ(rxMessages.size(), uBefore + uCount);
        for (u32 u = 0; u < uCount; ++u)
            EXPECT_EQ(ReadField32(rxMessages[uBefore + u].m_xData.data()), u) << u;
    };

    constexpr u32 BURST = 37;
    for (u32 u = 0; u < BURST; ++u)
        ASSERT_TRUE(SendCounter(*m_pxClient, 0, u, true));
    m_pxHost->Update();
    ExpectCounters(BURST);

    for (u32 u = BURST; u < BURST + 3; ++u)
        ASSERT_TRUE(SendCounter(*m_pxClient, 0, u, true));
    m_pxHost->Run([] { Tevra_NetTransport_System::UpdateConnections(); });
    ExpectCounters(BURST);
    m_pxHost->Update();
    ExpectCounters(BURST + 3);
    // Past the acknowledgement flush and the resend time: nothing more arrives.
    Pump(60);
    ExpectCounters(BURST + 3);
    m_pxClient->Run([] {
        EXPECT_EQ(Tevra_NetTransport_System::GetSocket()->GetConnection(0)->GetOutgoingBuffer().GetNumberOfMessages(),
                  0u);
    });
}
