// A host transport spoken to byte by byte by a raw peer: the handshake's datagrams, the duplicate window, the
// acknowledgement batching, pings, resends, checksum failures and malformed input.

#include "NetTestSupport.h"

#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetConnection.h"
#include "Independent/Network/Tevra_NetSocket.h"
#include "Support/AssertCapture.h"

namespace
{
constexpr u16 VERSION = TEVRA_NET_DEFAULT_PROTOCOL_VERSION;

std::vector<u8> ConnectData()
{
    std::vector<u8> xData(RecordingHooks::CONNECT_DATA_SIZE, 0);
    xData[0] = 'r';
    xData[1] = 'a';
    xData[2] = 'w';
    return xData;
}

std::vector<u16> AcknowledgedNumbers(const std::vector<std::vector<u8>>& xDatagrams)
{
    std::vector<u16> xNumbers;
    for (const std::vector<u8>& rxAck : RawPeer::WithId(xDatagrams, TEVRA_NETTRANSPORT_MSG_ACK))
    {
        for (std::size_t u = 8; u + 2 <= rxAck.size(); u += 2)
            xNumbers.push_back(ReadField16(rxAck.data() + u));
    }
    return xNumbers;
}

class RawPeerTest : public NetLoopbackTest
{
public:
    void SetUp() override
    {
        NetLoopbackTest::SetUp();
        StartHost();
        m_uHostPort = m_pxHost->GetPort();
    }

    // Asks for the challenge as a client does (guaranteed, sequence number 2) and returns it.
    u32 GetChallenge(u16 uVersion = VERSION)
    {
        EXPECT_TRUE(m_xPeer.Send(m_uHostPort,
                                 MakeControl(2, TEVRA_NETTRANSPORT_MSG_CHALLENGE_REQUEST, {0, 0, 0, 0}, uVersion)));
        HostFrame();
        const std::vector<std::vector<u8>> xAnswers = m_xPeer.ReceiveAll();
        const std::vector<std::vector<u8>> xChallenges = RawPeer::WithId(xAnswers, TEVRA_NETTRANSPORT_MSG_CHALLENGE);
        if (xChallenges.size() != 1 || xChallenges[0].size() != 12)
            return 0;
        EXPECT_EQ(ReadField16(xChallenges[0].data()), 0); // not guaranteed
        EXPECT_TRUE(Tevra_NetTransport_System::IsChecksumValid(xChallenges[0].data(), 12));
        return ReadField32(xChallenges[0].data() + 8);
    }

    // Joins the host; the connect request carries sequence number 3.
    bool Join()
    {
        const u32 uChallenge = GetChallenge();
        EXPECT_TRUE(m_xPeer.Send(m_uHostPort, MakeConnectRequest(uChallenge, 1, VERSION,
                                                                 RecordingHooks::CONNECT_DATA_SIZE, ConnectData())));
        HostFrame();
        const std::vector<std::vector<u8>> xAccepts =
            RawPeer::WithId(m_xPeer.ReceiveAll(), TEVRA_NETTRANSPORT_MSG_CONNECT_ACCEPT);
        if (xAccepts.size() != 1)
            return false;
        // The host's first guaranteed datagram carries 2.
        EXPECT_EQ(xAccepts[0].size(), 6u);
        EXPECT_EQ(ReadField16(xAccepts[0].data()), 2);
        return true;
    }

    void HostFrame(u64 uStepMs = 20)
    {
        m_xClock.Advance(uStepMs);
        m_pxHost->Update();
    }

    Tevra_NetConnection* HostConnection()
    {
        Tevra_NetConnection* pxConnection = nullptr;
        m_pxHost->Run([&] {
            Tevra_NetSocket* pxSocket = Tevra_NetTransport_System::GetSocket();
            if (pxSocket->GetNumConnections() == 1)
                pxConnection = pxSocket->GetConnection(0);
        });
        return pxConnection;
    }

    RawPeer m_xPeer;
    u16 m_uHostPort = 0;
};
} // namespace

TEST_F(RawPeerTest, HandshakeDatagrams)
{
    ASSERT_TRUE(Join());
    ASSERT_EQ(m_pxHost->m_xHooks.m_xConnectedNames.size(), 1u);
    EXPECT_EQ(m_pxHost->m_xHooks.m_xConnectedNames[0], "raw");
    Tevra_NetConnection* pxConnection = HostConnection();
    ASSERT_TRUE(pxConnection);
    EXPECT_EQ(pxConnection->GetState(), Tevra_NetConnection::TEVRA_CONNECTION_CONNECTED);
    // The request came with 3: 1 and 2 are expected.
    EXPECT_EQ(pxConnection->GetHighestReceived(), 3);
    EXPECT_EQ(pxConnection->GetNumberOfExpectedSNs(), 2u);
}

// Refusals before and during the connect check.
TEST_F(RawPeerTest, RefusedRequests)
{
    // A challenge request of another version is answered with a close of reason 8.
    ASSERT_TRUE(m_xPeer.Send(m_uHostPort, MakeControl(2, TEVRA_NETTRANSPORT_MSG_CHALLENGE_REQUEST, {0, 0, 0, 0}, 999)));
    HostFrame();
    std::vector<std::vector<u8>> xAnswers = m_xPeer.ReceiveAll();
    ASSERT_EQ(xAnswers.size(), 1u);
    ASSERT_EQ(xAnswers[0].size(), TEVRA_NETTRANSPORT_CLOSE_SIZE);
    EXPECT_EQ(ReadField16(xAnswers[0].data() + 4), TEVRA_NETTRANSPORT_MSG_CLOSE);
    EXPECT_EQ(ReadField16(xAnswers[0].data() + 8), TEVRA_CLOSE_WRONG_VERSION);

    // A response to neither challenge is dropped without an answer (it may come in another address's name);
    // the other refusals reach a requester that answered its challenge.
    struct Case
    {
        const char* pcName;
        bool bRightResponse;
        u16 uPlayers;
        u32 uExpected; // 0: no answer
    };
    const Case axCases[] = {
        {"a response to neither challenge", false, 1, 0},
        {"two players from one machine", true, 2, TEVRA_NDR_VERSION},
        {"no players", true, 0, TEVRA_NDR_VERSION},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        const u32 uChallenge = GetChallenge();
        ASSERT_TRUE(m_xPeer.Send(m_uHostPort, MakeConnectRequest(rxCase.bRightResponse ? uChallenge : uChallenge + 1,
                                                                 rxCase.uPlayers, VERSION,
                                                                 RecordingHooks::CONNECT_DATA_SIZE, ConnectData())));
        HostFrame();
        const std::vector<std::vector<u8>> xAnswers = m_xPeer.ReceiveAll();
        const std::vector<std::vector<u8>> xRejects = RawPeer::WithId(xAnswers, TEVRA_NETTRANSPORT_MSG_CONNECT_REJECT);
        if (rxCase.uExpected == 0)
        {
            EXPECT_TRUE(xAnswers.empty());
        }
        else
        {
            ASSERT_EQ(xRejects.size(), 1u);
            ASSERT_EQ(xRejects[0].size(), TEVRA_NETTRANSPORT_REJECT_SIZE);
            EXPECT_EQ(ReadField32(xRejects[0].data() + 8), rxCase.uExpected);
        }
        EXPECT_EQ(HostConnection(), nullptr);
        EXPECT_TRUE(m_pxHost->m_xHooks.m_xConnectedMachines.empty());
    }

    // The previous challenge still serves for one change (up to 10 s); older ones do not.
    const u32 uOld = GetChallenge();
    HostFrame(5000);
    HostFrame(20);
    ASSERT_NE(GetChallenge(), uOld);
    ASSERT_TRUE(m_xPeer.Send(m_uHostPort, MakeConnectRequest(uOld, 1, VERSION, RecordingHooks::CONNECT_DATA_SIZE,
                                                             ConnectData())));
    HostFrame();
    EXPECT_EQ(RawPeer::WithId(m_xPeer.ReceiveAll(), TEVRA_NETTRANSPORT_MSG_CONNECT_ACCEPT).size(), 1u);
}

// A guaranteed datagram arriving twice is acknowledged twice and delivered once; a number far ahead of the
// window closes the connection, and the peer is told.
TEST_F(RawPeerTest, DuplicateWindow)
{
    ASSERT_TRUE(Join());
    ASSERT_TRUE(m_xPeer.Send(m_uHostPort, MakeMessage(4, 100, {1, 2, 3})));
    ASSERT_TRUE(m_xPeer.Send(m_uHostPort, MakeMessage(4, 100, {1, 2, 3})));
    ASSERT_TRUE(m_xPeer.Send(m_uHostPort, MakeMessage(2, 100, {9})));        // an expected one, late
    ASSERT_TRUE(m_xPeer.Send(m_uHostPort, MakeMessage(2, 100, {9})));        // and its copy
    HostFrame(300);                                                          // past the acknowledgement flush
    HostFrame(20);
    ASSERT_EQ(m_pxHost->m_xHooks.m_xMessages.size(), 2u);
    EXPECT_EQ(m_pxHost->m_xHooks.m_xMessages[0].m_xData, (std::vector<u8>{1, 2, 3}));
    EXPECT_EQ(m_pxHost->m_xHooks.m_xMessages[1].m_xData, (std::vector<u8>{9}));
    std::vector<u16> xAcked = AcknowledgedNumbers(m_xPeer.ReceiveAll());
    EXPECT_EQ(std::count(xAcked.begin(), xAcked.end(), 4), 2);
    EXPECT_EQ(std::count(xAcked.begin(), xAcked.end(), 2), 2);

    // 1 is still expected; 70 is 66 ahead of 4: too many missing.
    ASSERT_TRUE(m_xPeer.Send(m_uHostPort, MakeMessage(70, 100, {7})));
    HostFrame();
    EXPECT_EQ(HostConnection(), nullptr);
    EXPECT_EQ(m_pxHost->m_xHooks.m_xLostMachines.size(), 1u);
    const std::vector<std::vector<u8>> xCloses =
        RawPeer::WithId(m_xPeer.ReceiveAll(), TEVRA_NETTRANSPORT_MSG_CLOSE);
    ASSERT_EQ(xCloses.size(), 1u);
    EXPECT_EQ(ReadField16(xCloses[0].data() + 8), TEVRA_CLOSE_SOCKET_ERROR);
    EXPECT_EQ(m_pxHost->m_xHooks.m_xMessages.size(), 2u);
}

// The 32nd pending acknowledgement goes out at once, in one 68-byte datagram; fewer wait for the flush.
TEST_F(RawPeerTest, AcknowledgementBatching)
{
    ASSERT_TRUE(Join());
    HostFrame(300);
    m_xPeer.ReceiveAll();
    for (u16 u = 0; u < 31; ++u)
        ASSERT_TRUE(m_xPeer.Send(m_uHostPort, MakeMessage(static_cast<u16>(4 + u), 100, {1})));
    HostFrame(10);
    EXPECT_TRUE(AcknowledgedNumbers(m_xPeer.ReceiveAll()).empty());
    ASSERT_TRUE(m_xPeer.Send(m_uHostPort, MakeMessage(35, 100, {1})));
    HostFrame(10);
    std::vector<std::vector<u8>> xAcks = RawPeer::WithId(m_xPeer.ReceiveAll(), TEVRA_NETTRANSPORT_MSG_ACK);
    ASSERT_EQ(xAcks.size(), 1u);
    EXPECT_EQ(xAcks[0].size(), 68u + 4u);

    ASSERT_TRUE(m_xPeer.Send(m_uHostPort, MakeMessage(36, 100, {1})));
    HostFrame(10);
    EXPECT_TRUE(AcknowledgedNumbers(m_xPeer.ReceiveAll()).empty());
    HostFrame(250);
    EXPECT_EQ(AcknowledgedNumbers(m_xPeer.ReceiveAll()), (std::vector<u16>{36}));
    EXPECT_EQ(m_pxHost->m_xHooks.m_xMessages.size(), 33u);
}

// Pings are answered at most once per 500 ms; the ping replies of a peer set the machine's ping.
TEST_F(RawPeerTest, PingReplies)
{
    ASSERT_TRUE(Join());
    m_xPeer.ReceiveAll();
    auto xPing = [&](u32 uClock) {
        std::vector<u8> xBody;
        AppendU32(xBody, uClock);
        EXPECT_TRUE(m_xPeer.Send(m_uHostPort, MakeControl(0, TEVRA_NETTRANSPORT_MSG_PING, xBody, VERSION)));
        HostFrame(0);
        const std::vector<std::vector<u8>> xReplies =
            RawPeer::WithId(m_xPeer.ReceiveAll(), TEVRA_NETTRANSPORT_MSG_PING_REPLY);
        if (xReplies.size() == 1)
        {
            EXPECT_EQ(ReadField32(xReplies[0].data() + 8), uClock);
        }
        return xReplies.size();
    };
    EXPECT_EQ(xPing(111), 1u);
    m_xClock.Advance(400);
    EXPECT_EQ(xPing(222), 0u);
    m_xClock.Advance(100);
    EXPECT_EQ(xPing(333), 1u);

    // The host pings every 2 s; answering with its clock 80 ms later gives a round trip of 80.
    for (u32 u = 0; u < 4; ++u)
    {
        HostFrame(2001);
        const std::vector<std::vector<u8>> xPings = RawPeer::WithId(m_xPeer.ReceiveAll(), TEVRA_NETTRANSPORT_MSG_PING);
        ASSERT_EQ(xPings.size(), 1u);
        m_xClock.Advance(80);
        std::vector<u8> xBody(xPings[0].begin() + 8, xPings[0].end());
        ASSERT_TRUE(m_xPeer.Send(m_uHostPort, MakeControl(0, TEVRA_NETTRANSPORT_MSG_PING_REPLY, xBody, VERSION)));
        HostFrame(0);
    }
    m_pxHost->Run([] { EXPECT_EQ(Tevra_NetTransport_System::GetPing(1), 80u); });
}

// A guaranteed datagram never acknowledged goes out again on every resend pass, about every 500 ms.
TEST_F(RawPeerTest, UnacknowledgedDatagramsAreResent)
{
    ASSERT_TRUE(Join());
    ASSERT_TRUE(SendCounter(*m_pxHost, 1, 77, true));
    u32 uCopies = 0;
    for (u32 u = 0; u < 100; ++u) // 2 s
    {
        HostFrame();
        for (const std::vector<u8>& rxDatagram : m_xPeer.ReceiveAll())
        {
            if (rxDatagram.size() == 28 && ReadField16(rxDatagram.data() + 4) == 100)
                ++uCopies;
        }
    }
    // The message and the accept each left once at first; the resends follow at 0.5, 1.0 and 1.5 s.
    EXPECT_GE(uCopies, 3u);
    EXPECT_LE(uCopies, 4u);
    m_pxHost->Run([] { EXPECT_GT(Tevra_NetTransport_System::GetPacketLossPercent(1), 0u); });
}

// An acknowledgement removes what it names from the outgoing buffer and counts every number it carries, a
// repeated or unknown one too, towards the machine's acknowledged datagrams.
TEST_F(RawPeerTest, AcknowledgementsCountEveryNumber)
{
    ASSERT_TRUE(Join());
    m_xPeer.ReceiveAll();
    u32 uBefore = 0;
    m_pxHost->Run([&] { uBefore = Tevra_NetTransport_System::GetMachineInfo(1)->m_uAcknowledged; });
    std::vector<u8> xBody;
    for (u16 uNumber : {2, 2, 77})
        AppendU16(xBody, uNumber);
    ASSERT_TRUE(m_xPeer.Send(m_uHostPort, MakeControl(0, TEVRA_NETTRANSPORT_MSG_ACK, xBody, VERSION)));
    HostFrame();
    m_pxHost->Run([&] { EXPECT_EQ(Tevra_NetTransport_System::GetMachineInfo(1)->m_uAcknowledged, uBefore + 3); });

    // The accept (2) was acknowledged: the resend passes leave it alone.
    for (u32 u = 0; u < 60; ++u)
        HostFrame();
    EXPECT_TRUE(RawPeer::WithId(m_xPeer.ReceiveAll(), TEVRA_NETTRANSPORT_MSG_CONNECT_ACCEPT).empty());
}

// A bad checksum from the connected peer closes its connection with reason 9; from an unknown address the
// same datagram is dropped without an answer. What else arrives on the closed connection is answered with 2.
TEST_F(RawPeerTest, ChecksumFailures)
{
    RawPeer xStranger;
    std::vector<u8> xBad = MakeMessage(0, 100, {1, 2, 3, 4});
    WriteField16(xBad.data() + 2, 0x1234);
    ASSERT_TRUE(xStranger.Send(m_uHostPort, xBad, false));
    HostFrame();
    EXPECT_TRUE(xStranger.ReceiveAll().empty());

    ASSERT_TRUE(Join());
    m_xPeer.ReceiveAll();
    ASSERT_TRUE(m_xPeer.Send(m_uHostPort, xBad, false));
    // Behind it in the same pass: the connection has closed, so this is answered with a close of reason 2.
    ASSERT_TRUE(m_xPeer.Send(m_uHostPort, MakeControl(0, TEVRA_NETTRANSPORT_MSG_KEEPALIVE, {}, VERSION)));
    HostFrame();
    EXPECT_EQ(HostConnection(), nullptr);
    EXPECT_EQ(m_pxHost->m_xHooks.m_xLostMachines.size(), 1u);
    const std::vector<std::vector<u8>> xCloses = RawPeer::WithId(m_xPeer.ReceiveAll(), TEVRA_NETTRANSPORT_MSG_CLOSE);
    ASSERT_EQ(xCloses.size(), 2u);
    EXPECT_EQ(ReadField16(xCloses[0].data() + 8), TEVRA_CLOSE_CHECKSUM);
    EXPECT_EQ(ReadField16(xCloses[1].data() + 8), TEVRA_CLOSE_TIMEOUT);
}

// Malformed and oversized datagrams from a connected peer and from strangers: none asserts, none ends the
// receive pass, the connection lives on and what follows them in the same pass is delivered.
TEST_F(RawPeerTest, MalformedDatagramsAreDroppedQuietly)
{
    ASSERT_TRUE(Join());
    std::vector<std::vector<u8>> xGarbage = {
        {},
        {1},
        {0, 0, 0, 0, 0},
        MakeMessage(0, 100, {1, 2}),                                               // fine, but unguaranteed
        MakeControl(5, TEVRA_NETTRANSPORT_MSG_CLOSE, {1}, VERSION),                // no room for the reason
        MakeControl(6, TEVRA_NETTRANSPORT_MSG_PING, {1, 2}, VERSION),              // short ping
        MakeControl(7, TEVRA_NETTRANSPORT_MSG_PING_REPLY, {1, 2, 3, 4, 5}, VERSION), // long reply
        MakeControl(8, TEVRA_NETTRANSPORT_MSG_ACK, {}, VERSION),                   // no version
        MakeControl(9, TEVRA_NETTRANSPORT_MSG_ACK, {1, 2, 3}, VERSION),            // odd length
        MakeControl(10, 0xF0FF, {1, 2, 3}, VERSION),                               // unknown control message
        MakeControl(11, TEVRA_NETTRANSPORT_MSG_CONNECT_REQUEST, {1}, VERSION),     // connected already
        MakeControl(12, TEVRA_NETTRANSPORT_MSG_CONNECT_ACCEPT, {}, VERSION),       // the host did not ask
        MakeControl(13, TEVRA_NETTRANSPORT_MSG_CHALLENGE, {1}, VERSION),
        MakeControl(14, TEVRA_NETTRANSPORT_MSG_ENUMHOSTS_REPLY, {1}, VERSION),
    };
    std::vector<u8> xLying = MakeMessage(15, 100, {1, 2, 3});
    WriteField32(xLying.data() + 20, 0xFFFFFFF0u); // claims a huge data size
    xGarbage.push_back(xLying);
    std::vector<u8> xShortHeader = MakeMessage(16, 100, {});
    xShortHeader.resize(12);
    xGarbage.push_back(xShortHeader);
    xGarbage.push_back(std::vector<u8>(3000, 0x5A)); // longer than any datagram of a connection
    xGarbage.push_back(std::vector<u8>(9000, 0x33)); // longer than the receive buffer
    xGarbage.push_back(MakeConnectRequest(0, 1, VERSION, 0, {}, 0));

    RawPeer xStranger;
    for (const std::vector<u8>& rxDatagram : xGarbage)
    {
        ASSERT_TRUE(m_xPeer.Send(m_uHostPort, rxDatagram));
        ASSERT_TRUE(xStranger.Send(m_uHostPort, rxDatagram));
    }
    ASSERT_TRUE(m_xPeer.Send(m_uHostPort, MakeMessage(40, 100, {42})));
    HostFrame();

    ASSERT_NE(HostConnection(), nullptr);
    EXPECT_TRUE(m_pxHost->m_xHooks.m_xLostMachines.empty());
    ASSERT_EQ(m_pxHost->m_xHooks.m_xMessages.size(), 1u);
    EXPECT_EQ(m_pxHost->m_xHooks.m_xMessages[0].m_xData, std::vector<u8>{42});
    m_pxHost->Run([] { EXPECT_EQ(Tevra_NetTransport_System::GetSocket()->GetNumConnections(), 1u); });
}

// A peer that closes in order: its reason reaches the host.
TEST_F(RawPeerTest, PeerCloses)
{
    ASSERT_TRUE(Join());
    ASSERT_TRUE(m_xPeer.Send(m_uHostPort, MakeControl(0, TEVRA_NETTRANSPORT_MSG_CLOSE, {1, 0}, VERSION)));
    HostFrame();
    EXPECT_EQ(HostConnection(), nullptr);
    EXPECT_EQ(m_pxHost->m_xHooks.m_xLostMachines, std::vector<u32>{1});
}

// The socket never sends a datagram of two bytes or less.
TEST_F(RawPeerTest, TinyDatagramsAreNotSent)
{
    m_pxHost->Run([&] {
        AssertCapture xCapture;
        const u8 acTiny[2] = {1, 2};
        EXPECT_TRUE(Tevra_NetTransport_System::GetSocket()->SendTo(Tevra_NetAddress::Loopback(), m_xPeer.GetPort(),
                                                                    acTiny, 2));
        EXPECT_TRUE(xCapture.HasMessage("Message appears to only consist of sequence number or less."));
    });
    EXPECT_TRUE(m_xPeer.ReceiveAll().empty());
}
