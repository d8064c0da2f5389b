// The network front hosting on the UDP transport, attacked from the loopback network by peers that speak the
// transport's datagrams from addresses they forge inside 127/8: traffic in the name of addresses that never
// answered a challenge, connection churn against the player GUIDs, and a flood of bundled messages against the
// message pool.

#include "Independent/Network/Tevra_Network_TransportLink.h"

#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include "NetTestSupport.h"
#include "Support/FakeNetworkTransport.h"

#include <memory>

namespace
{
constexpr u16 HOSTILE_PEER_VERSION = TEVRA_NET_DEFAULT_PROTOCOL_VERSION;
constexpr u32 CONNECT_DATA_SIZE = 16;

class FrontHooks : public Tevra_Network_TransportHooks
{
public:
    u32 GetConnectDataSize() override { return CONNECT_DATA_SIZE; }
    void FillConnectData(u8* pData) override
    {
        for (u32 u = 0; u < CONNECT_DATA_SIZE; ++u)
            pData[u] = u == 0 ? 'f' : 0;
    }
};

std::vector<u8> HostilePeerConnectData()
{
    std::vector<u8> xData(CONNECT_DATA_SIZE, 0);
    xData[0] = 'p';
    return xData;
}

u32 s_uServerMessages = 0;
bool HostileServerHandler(Tevra_Message*)
{
    ++s_uServerMessages;
    return true;
}
bool HostileClientHandler(Tevra_Message*)
{
    return true;
}

class FrontHostilePeerTest : public NetLoopbackTest
{
public:
    void SetUp() override
    {
        NetLoopbackTest::SetUp();
        m_pxTimers = std::make_unique<TestClock>();
        s_uServerMessages = 0;
        Tevra_Network_TransportLink::SetHooks(&m_xHooks);
        m_pxHost->Run([] {
            ASSERT_TRUE(Tevra_Network::Start(true, true, HostileServerHandler, HostileClientHandler, 1, 8, 8, nullptr));
            Tevra_Network::WaitForClientGuids();
        });
        m_uHostPort = m_pxHost->GetPort();
    }
    void TearDown() override
    {
        m_pxHost->Run([] {
            if (Tevra_Network::IsNetworkInitialised())
                Tevra_Network::Stop();
        });
        Tevra_Network_TransportLink::SetHooks(nullptr);
        m_pxTimers.reset();
        NetLoopbackTest::TearDown();
    }

    // One frame of the host: both clocks move, then its network receives and sends.
    void HostFrame(u32 uStepMs = 20)
    {
        m_xClock.Advance(uStepMs);
        m_pxTimers->AdvanceMs(uStepMs);
        m_pxHost->Run([] {
            Tevra_Network::Update();
            Tevra_Network::Flush();
        });
    }
    std::function<void()> Framer(u32 uStepMs = 20)
    {
        return [this, uStepMs] { HostFrame(uStepMs); };
    }

    // A peer at the address joins, closes at once, and is gone from the host; true when it was let in.
    bool ConnectAndClose(u32 uAddress, u32 uStepMs = 1)
    {
        TransportPeer xPeer(uAddress);
        const bool bJoined = xPeer.Join(m_uHostPort, HostilePeerConnectData(), Framer(uStepMs));
        if (bJoined)
        {
            xPeer.SendClose();
            HostFrame(uStepMs);
        }
        return bJoined;
    }

    Tevra_Guid NextRemoteGuid()
    {
        Tevra_Guid uGuid = 0;
        m_pxHost->Run([&] { uGuid = Tevra_Network::GetNextRemoteGuid(); });
        return uGuid;
    }

    FrontHooks m_xHooks;
    std::unique_ptr<TestClock> m_pxTimers;
    u16 m_uHostPort = 0;
};
} // namespace

// Traffic in the name of addresses that never answered a challenge: connect requests carrying a challenge that
// another address asked for, or a guessed one, challenge requests, and the datagrams of a connection that does
// not exist. None of those addresses receives more bytes than were sent in its name.
TEST_F(FrontHostilePeerTest, NoAddressReceivesMoreThanWasSentInItsNameUntilItAnswersAChallenge)
{
    TransportPeer xAttacker(LoopbackAddress(0, 0, 2));
    u32 uChallenge = 0;
    std::vector<u8> xPingBody;
    AppendU32(xPingBody, 12345);
    auto xStolen = [&](u32 uFrame) {
        return MakeConnectRequest(uChallenge, 1, HOSTILE_PEER_VERSION, CONNECT_DATA_SIZE, HostilePeerConnectData(),
                                  static_cast<u16>(3 + uFrame));
    };
    // What each victim's name is used for, frame by frame.
    struct Scenario
    {
        const char* pcName;
        std::function<std::vector<std::vector<u8>>(u32)> xForge;
    };
    const Scenario axScenarios[] = {
        {"one connect request with a challenge asked for elsewhere",
         [&](u32 uFrame) {
             return uFrame == 0 ? std::vector<std::vector<u8>>{xStolen(uFrame)} : std::vector<std::vector<u8>>{};
         }},
        {"such a request every second",
         [&](u32 uFrame) {
             return uFrame % 50 == 0 ? std::vector<std::vector<u8>>{xStolen(uFrame)} : std::vector<std::vector<u8>>{};
         }},
        {"guessed challenges",
         [&](u32 uFrame) {
             return std::vector<std::vector<u8>>{MakeConnectRequest(uFrame * 7919u, 1, HOSTILE_PEER_VERSION,
                                                                    CONNECT_DATA_SIZE, HostilePeerConnectData(), 3)};
         }},
        {"challenge requests of either version",
         [&](u32 uFrame) {
             return std::vector<std::vector<u8>>{
                 MakeControl(2, TEVRA_NETTRANSPORT_MSG_CHALLENGE_REQUEST, {0, 0, 0, 0}, HOSTILE_PEER_VERSION),
                 MakeControl(2, TEVRA_NETTRANSPORT_MSG_CHALLENGE_REQUEST, {0, 0, 0, 0}, HOSTILE_PEER_VERSION + 1)};
         }},
        {"a connection's datagrams after one stolen request",
         [&](u32 uFrame) {
             std::vector<std::vector<u8>> xForged = {
                 MakeControl(0, TEVRA_NETTRANSPORT_MSG_PING, xPingBody, HOSTILE_PEER_VERSION),
                 MakeControl(0, TEVRA_NETTRANSPORT_MSG_PING_REPLY, xPingBody, HOSTILE_PEER_VERSION),
                 MakeControl(static_cast<u16>(4 + uFrame), TEVRA_NETTRANSPORT_MSG_KEEPALIVE, {}, HOSTILE_PEER_VERSION),
                 MakeControl(0, TEVRA_NETTRANSPORT_MSG_ACK, {2, 0}, HOSTILE_PEER_VERSION),
                 MakeMessage(0, 0x8001, {1, 2, 3, 4}, TEVRA_GUID_SERVER, 1001)};
             if (uFrame == 0)
                 xForged.insert(xForged.begin(), xStolen(uFrame));
             return xForged;
         }},
    };
    std::vector<std::unique_ptr<RawPeer>> xVictims;
    for (u8 u = 0; u < std::size(axScenarios); ++u)
        xVictims.push_back(std::make_unique<RawPeer>(LoopbackAddress(0, 1, static_cast<u8>(u + 1))));

    for (u32 uFrame = 0; uFrame < 350; ++uFrame) // 7 s
    {
        if (uFrame % 100 == 0)
            uChallenge = xAttacker.AskChallenge(m_uHostPort, Framer());
        for (std::size_t u = 0; u < xVictims.size(); ++u)
        {
            for (const std::vector<u8>& rxDatagram : axScenarios[u].xForge(uFrame))
                ASSERT_TRUE(xVictims[u]->Send(m_uHostPort, rxDatagram));
        }
        HostFrame();
        for (std::unique_ptr<RawPeer>& rxVictim : xVictims)
            rxVictim->ReceiveAll();
    }

    f64 fWorstRatio = 0.0;
    for (std::size_t u = 0; u < xVictims.size(); ++u)
    {
        RawPeer& rxVictim = *xVictims[u];
        rxVictim.ReceiveAll();
        const f64 fRatio = static_cast<f64>(rxVictim.GetBytesReceived()) / static_cast<f64>(rxVictim.GetBytesSent());
        fWorstRatio = fRatio > fWorstRatio ? fRatio : fWorstRatio;
        EXPECT_LE(rxVictim.GetBytesReceived(), rxVictim.GetBytesSent())
            << axScenarios[u].pcName << ": " << rxVictim.GetBytesReceived() << " bytes for "
            << rxVictim.GetBytesSent();
    }
    RecordProperty("WorstReflectionRatio", std::to_string(fWorstRatio));
    m_pxHost->Run([] { EXPECT_EQ(Tevra_Network::GetNumberOfMachinesInUse(), 1u); });
}

// Connect-and-close rounds from one address: after a short burst the address is let in no faster than the
// rate limit allows, so churn does not eat player GUIDs.
TEST_F(FrontHostilePeerTest, ConnectionChurnFromOneAddressIsRateLimited)
{
    const u64 uStart = m_xClock.Now();
    u32 uJoined = 0;
    for (u32 uRound = 0; uRound < 200; ++uRound)
        uJoined += ConnectAndClose(LoopbackAddress(0, 2, 1)) ? 1 : 0;
    // A burst of four, then one a second.
    const u32 uAllowed = 4 + static_cast<u32>((m_xClock.Now() - uStart) / 1000);
    EXPECT_GE(uJoined, 4u);
    EXPECT_LE(uJoined, uAllowed);
    EXPECT_LE(NextRemoteGuid(), 1001u + uAllowed);

    // Another address is let in meanwhile.
    EXPECT_TRUE(ConnectAndClose(LoopbackAddress(0, 2, 2)));
}

// The GUIDs of machines that left come back into use once they have rested, whatever their number, so the
// counter climbs only with the machines present at once (and those that left within the rest).
TEST_F(FrontHostilePeerTest, GuidsOfClosedConnectionsAreRecycled)
{
    for (u8 u = 0; u < 40; ++u)
        ASSERT_TRUE(ConnectAndClose(LoopbackAddress(0, 3, u)));
    const Tevra_Guid uNext = NextRemoteGuid();
    EXPECT_EQ(uNext, 1001u + 40u);

    HostFrame(TEVRA_NETWORK_RECYCLE_DELAY_MS);
    for (u8 u = 0; u < 40; ++u)
        ASSERT_TRUE(ConnectAndClose(LoopbackAddress(0, 4, u)));
    EXPECT_EQ(NextRemoteGuid(), uNext);
}

// The GUIDs never leave the part of the players' range they are handed out from: once they are all handed out a joining machine is refused as the
// full server it is, and it is let in again when a GUID has rested.
TEST_F(FrontHostilePeerTest, PlayerGuidsNeverLeaveTheirRange)
{
    TransportPeer xFirst(LoopbackAddress(0, 5, 1));
    ASSERT_TRUE(xFirst.Join(m_uHostPort, HostilePeerConnectData(), Framer()));
    Tevra_Guid uLast = TEVRA_GUID_UNREGISTERED;
    u32 uTaken = 0;
    m_pxHost->Run([&] {
        for (Tevra_Guid uGuid = Tevra_Network::AllocatePlayerGuid(true);
             uGuid != TEVRA_GUID_UNREGISTERED && uTaken <= TEVRA_GUID_LAST_PLAYER;
             uGuid = Tevra_Network::AllocatePlayerGuid(true), ++uTaken)
            uLast = uGuid;
    });
    // The last one handed out still fits in 16 bits less 999, as the score and kill messages carry it.
    EXPECT_EQ(uLast, 66533u);
    EXPECT_EQ(uTaken, 66533u - 1001u);

    TransportPeer xRefused(LoopbackAddress(0, 5, 2));
    EXPECT_FALSE(xRefused.Join(m_uHostPort, HostilePeerConnectData(), Framer()));
    EXPECT_EQ(xRefused.CountControl(TEVRA_NETTRANSPORT_MSG_CONNECT_REJECT), 1u);

    // The first machine leaves; its GUID rests, then serves the next machine.
    ASSERT_TRUE(xFirst.SendClose());
    HostFrame();
    HostFrame(TEVRA_NETWORK_RECYCLE_DELAY_MS);
    TransportPeer xLater(LoopbackAddress(0, 5, 3));
    ASSERT_TRUE(xLater.Join(m_uHostPort, HostilePeerConnectData(), Framer()));
    for (u32 u = 0; u < 10 && xLater.GetPlayerGuid() == TEVRA_GUID_UNREGISTERED; ++u)
    {
        HostFrame();
        xLater.Poll();
    }
    EXPECT_EQ(xLater.GetPlayerGuid(), 1001u);
}

// One machine floods the host with bundles of small messages, far more than the message pool holds: it gets
// its share and the rest is dropped, and a machine joining in the same frame still gets its GUID.
TEST_F(FrontHostilePeerTest, AFloodOfMessagesCannotDrainThePool)
{
    TransportPeer xFlooder(LoopbackAddress(0, 6, 1));
    ASSERT_TRUE(xFlooder.Join(m_uHostPort, HostilePeerConnectData(), Framer()));
    for (u32 u = 0; u < 10 && xFlooder.GetPlayerGuid() == TEVRA_GUID_UNREGISTERED; ++u)
    {
        HostFrame();
        xFlooder.Poll();
    }
    const Tevra_Guid uFlooder = xFlooder.GetPlayerGuid();
    ASSERT_TRUE(Tevra_IsPlayerGuid(uFlooder));
    s_uServerMessages = 0;

    std::vector<PeerMessage> xBundle(240);
    for (PeerMessage& rxMessage : xBundle)
    {
        rxMessage.uMessageId = 0x8001;
        rxMessage.uTo = TEVRA_GUID_SERVER;
        rxMessage.uFrom = uFlooder;
    }
    const u32 uReportsBefore = Tevra_NetTransport_System::GetRemoteReportCount();
    u32 uMostInOneFrame = 0;
    auto xFloodedFrame = [&] {
        for (u32 u = 0; u < 8; ++u)
            ASSERT_TRUE(xFlooder.SendBundle(xBundle, true));
        const u32 uBefore = s_uServerMessages;
        HostFrame();
        uMostInOneFrame = std::max(uMostInOneFrame, s_uServerMessages - uBefore);
        xFlooder.Poll();
    };
    TransportPeer xNewcomer(LoopbackAddress(0, 6, 2));
    ASSERT_TRUE(xNewcomer.Join(m_uHostPort, HostilePeerConnectData(), xFloodedFrame));
    for (u32 u = 0; u < 10 && xNewcomer.GetPlayerGuid() == TEVRA_GUID_UNREGISTERED; ++u)
    {
        xFloodedFrame();
        xNewcomer.Poll();
    }
    EXPECT_TRUE(Tevra_IsPlayerGuid(xNewcomer.GetPlayerGuid()));
    EXPECT_GT(s_uServerMessages, 0u);
    EXPECT_LT(uMostInOneFrame, TEVRA_NETWORK_MESSAGE_POOL_SIZE / 2);
    EXPECT_GT(Tevra_NetTransport_System::GetRemoteReportCount(), uReportsBefore);
    m_pxHost->Run([] { EXPECT_EQ(Tevra_Network::GetNumberOfFreeMessages(), TEVRA_NETWORK_MESSAGE_POOL_SIZE); });
}
