// A host transport attacked from the loopback network by peers that speak its datagrams from addresses they
// forge inside 127/8: a challenge asked for by one address used in the name of another, duplicates across the
// wrap of the sequence numbers, and ping replies that answer no ping.

#include "NetTestSupport.h"

#include "Independent/Network/Tevra_NetConnection.h"
#include "Independent/Network/Tevra_NetSocket.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace
{
constexpr u16 PROTOCOL_VERSION = TEVRA_NET_DEFAULT_PROTOCOL_VERSION;

std::vector<u8> HostileConnectData()
{
    std::vector<u8> xData(RecordingHooks::CONNECT_DATA_SIZE, 0);
    xData[0] = 'p';
    return xData;
}

class HostilePeerTest : public NetLoopbackTest
{
public:
    void SetUp() override
    {
        NetLoopbackTest::SetUp();
        StartHost();
        m_uHostPort = m_pxHost->GetPort();
    }

    void HostFrame(u64 uStepMs = 20)
    {
        m_xClock.Advance(uStepMs);
        m_pxHost->Update();
    }
    std::function<void()> Framer()
    {
        return [this] { HostFrame(); };
    }

    u32 NumConnections()
    {
        u32 uCount = 0;
        m_pxHost->Run([&] { uCount = Tevra_NetTransport_System::GetSocket()->GetNumConnections(); });
        return uCount;
    }

    u16 m_uHostPort = 0;
};
} // namespace

// A challenge answers only for the address and port that asked for it: a connect request that carries it in
// another source's name is dropped without a word, so the host never opens a connection to an address that did
// not prove it receives there.
TEST_F(HostilePeerTest, AChallengeServesOnlyTheSourceThatAskedForIt)
{
    TransportPeer xAttacker(LoopbackAddress(0, 0, 2));
    RawPeer xVictim(LoopbackAddress(0, 0, 3));
    RawPeer xSameAddressOtherPort(LoopbackAddress(0, 0, 2));
    const u32 uChallenge = xAttacker.AskChallenge(m_uHostPort, Framer());
    ASSERT_NE(uChallenge, 0u);

    for (RawPeer* pxForger : {&xVictim, &xSameAddressOtherPort})
        ASSERT_TRUE(
            pxForger->Send(m_uHostPort, MakeConnectRequest(uChallenge, 1, PROTOCOL_VERSION,
                                                           RecordingHooks::CONNECT_DATA_SIZE, HostileConnectData())));
    for (u32 u = 0; u < 50; ++u)
        HostFrame();
    EXPECT_EQ(NumConnections(), 0u);
    EXPECT_TRUE(m_pxHost->m_xHooks.m_xConnectedMachines.empty());
    EXPECT_TRUE(xVictim.ReceiveAll().empty());
    EXPECT_TRUE(xSameAddressOtherPort.ReceiveAll().empty());

    // Each source has a challenge of its own; the one that asked joins with it.
    TransportPeer xOther(LoopbackAddress(0, 0, 3));
    EXPECT_NE(xOther.AskChallenge(m_uHostPort, Framer()), uChallenge);
    ASSERT_TRUE(
        xAttacker.Send(m_uHostPort, MakeConnectRequest(uChallenge, 1, PROTOCOL_VERSION,
                                                       RecordingHooks::CONNECT_DATA_SIZE, HostileConnectData())));
    HostFrame();
    EXPECT_EQ(NumConnections(), 1u);
    EXPECT_EQ(m_pxHost->m_xHooks.m_xConnectedMachines.size(), 1u);
}

// Guaranteed datagrams just before and after the wrap of the 16-bit sequence numbers, lost, reordered and sent
// again, are delivered exactly once. The peer walks its numbers up from the start of the connection, as a long game does.
TEST_F(HostilePeerTest, DuplicatesAcrossTheSequenceWrapAreDeliveredOnce)
{
    TransportPeer xPeer(LoopbackAddress(0, 0, 2));
    ASSERT_TRUE(xPeer.Join(m_uHostPort, HostileConnectData(), Framer()));

    // The connect request carried 3; keep-alives carry the numbers up to just below the wrap.
    u32 uSent = 0;
    for (u32 uNumber = 4; uNumber < 65530; ++uNumber)
    {
        if (Tevra_NetIsUnusedSequenceNumber(static_cast<u16>(uNumber)))
            continue;
        ASSERT_TRUE(xPeer.Send(m_uHostPort, MakeControl(static_cast<u16>(uNumber), TEVRA_NETTRANSPORT_MSG_KEEPALIVE,
                                                        {}, PROTOCOL_VERSION)));
        if (++uSent % 128 == 0)
        {
            HostFrame(1);
            xPeer.ReceiveAll();
        }
    }
    HostFrame(1);
    ASSERT_EQ(NumConnections(), 1u);

    // Around the wrap: first out of order, some lost and one twice; then everything again in another order, as
    // the resends bring it; then all of it once more.
    const u16 auNumbers[] = {65530, 65531, 65532, 65533, 65534, 65535, 1, 2, 3, 4, 5};
    const std::vector<u16> axPasses[] = {
        {65533, 2, 65530, 65535, 2, 4, 65531},
        {5, 1, 65534, 3, 65532, 65530, 65535, 4, 65533, 2, 65531},
        {std::begin(auNumbers), std::end(auNumbers)},
    };
    for (const std::vector<u16>& rxPass : axPasses)
    {
        for (u16 uNumber : rxPass)
            ASSERT_TRUE(xPeer.Send(m_uHostPort, MakeMessage(uNumber, 100, {static_cast<u8>(uNumber)})));
        HostFrame();
    }
    ASSERT_EQ(NumConnections(), 1u);
    std::vector<u8> xDelivered;
    for (const ReceivedMessage& rxMessage : m_pxHost->m_xHooks.m_xMessages)
        xDelivered.push_back(rxMessage.m_xData[0]);
    std::vector<u8> xExpected;
    for (u16 uNumber : auNumbers)
        xExpected.push_back(static_cast<u8>(uNumber));
    std::sort(xDelivered.begin(), xDelivered.end());
    std::sort(xExpected.begin(), xExpected.end());
    EXPECT_EQ(xDelivered, xExpected);
}

// A ping reply counts only when it echoes a ping this host sent and has not had answered: a forged or replayed
// reply leaves the ping as it was.
TEST_F(HostilePeerTest, PingRepliesThatAnswerNoPingAreIgnored)
{
    TransportPeer xPeer(LoopbackAddress(0, 0, 2));
    xPeer.m_bAnswerPings = false;
    ASSERT_TRUE(xPeer.Join(m_uHostPort, HostileConnectData(), Framer()));
    auto xReply = [&](u32 uClock) {
        std::vector<u8> xBody;
        AppendU32(xBody, uClock);
        ASSERT_TRUE(
            xPeer.Send(m_uHostPort, MakeControl(0, TEVRA_NETTRANSPORT_MSG_PING_REPLY, xBody, PROTOCOL_VERSION)));
    };
    auto xPing = [&] {
        u32 uPing = 0;
        m_pxHost->Run([&] { uPing = Tevra_NetTransport_System::GetPing(1); });
        return uPing;
    };

    // Forged replies: clocks the host never sent, one of them far in the past.
    const u32 uNow = static_cast<u32>(m_xClock.Now());
    for (u32 uClock : {0u, 1u, uNow - 600000u, uNow + 5u, 0xFFFFFFFFu})
        xReply(uClock);
    HostFrame();
    EXPECT_EQ(xPing(), 1u);

    // The host's own ping, answered 100 ms later, counts once; the same answer again does not.
    HostFrame(2001);
    xPeer.Poll();
    ASSERT_FALSE(xPeer.GetPings().empty());
    const u32 uPinged = xPeer.GetPings().back();
    m_xClock.Advance(100);
    xReply(uPinged);
    HostFrame(0);
    EXPECT_EQ(xPing(), (1u + 1u + 1u + 100u) / 4u);
    for (u32 u = 0; u < 3; ++u)
        xReply(uPinged);
    HostFrame(0);
    EXPECT_EQ(xPing(), (1u + 1u + 1u + 100u) / 4u);
}
