// Guaranteed delivery end to end: a host and a client on loopback exchange numbered messages through a relay
// that sends every datagram twice and swaps neighbours, with the receiving sides' simulated loss and latency on,
// and the sequence numbers starting just below the reserved values and the wrap of the counter.

#include "NetTestSupport.h"

#include "Independent/Network/Tevra_InternetSimulation.h"
#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetConnection.h"
#include "Independent/Network/Tevra_NetSocket.h"

#include <map>

namespace
{
// Sits between the client and the host: the client connects to its front port, the host sees its back port.
// Every datagram is sent on twice, and each pair of datagrams in a direction goes out in swapped order.
class DuplicatingRelay
{
public:
    DuplicatingRelay(u16 uHostPort) : m_uHostPort(uHostPort)
    {
        for (Tevra_Platform_NetSocket* pxSocket : {&m_xFront, &m_xBack})
        {
            EXPECT_TRUE(pxSocket->Create());
            EXPECT_TRUE(pxSocket->Bind(Tevra_NetAddress::Loopback(), 0));
            EXPECT_TRUE(pxSocket->SetNonBlocking());
        }
        m_xFront.GetBoundName(nullptr, &m_uFrontPort);
    }

    u16 GetFrontPort() const { return m_uFrontPort; }

    void Pump()
    {
        Forward(m_xFront, m_xBack, m_uHostPort, true);
        Forward(m_xBack, m_xFront, m_uClientPort, false);
    }

    u32 m_uForwarded = 0;

private:
    void Forward(Tevra_Platform_NetSocket& rxFrom, Tevra_Platform_NetSocket& rxTo, u16 uToPort, bool bFromClient)
    {
        std::vector<std::vector<u8>> xDatagrams;
        u8 acBuffer[TEVRA_RECEIVE_BUFFER_SIZE];
        u32 uLength = 0;
        u32 uAddress = 0;
        u16 uPort = 0;
        while (rxFrom.ReceiveFrom(acBuffer, sizeof(acBuffer), &uLength, &uAddress, &uPort) ==
               Tevra_Platform_NetSocket::RECEIVE_DATAGRAM)
        {
            if (bFromClient)
                m_uClientPort = uPort;
            xDatagrams.emplace_back(acBuffer, acBuffer + uLength);
        }
        if (uToPort == 0)
            return;
        for (std::size_t u = 0; u + 1 < xDatagrams.size(); u += 2)
            std::swap(xDatagrams[u], xDatagrams[u + 1]);
        for (const std::vector<u8>& rxDatagram : xDatagrams)
        {
            for (u32 uCopy = 0; uCopy < 2; ++uCopy)
                rxTo.SendTo(Tevra_NetAddress::Loopback(), uToPort, rxDatagram.data(), static_cast<u32>(rxDatagram.size()));
            ++m_uForwarded;
        }
    }

    Tevra_Platform_NetSocket m_xFront;
    Tevra_Platform_NetSocket m_xBack;
    u16 m_uFrontPort = 0;
    u16 m_uHostPort;
    u16 m_uClientPort = 0;
};

class NetReliabilityTest : public NetLoopbackTest, public ::testing::WithParamInterface<f32>
{
public:
    Tevra_NetConnection* OnlyConnection(TestTransport& rxTransport)
    {
        Tevra_NetConnection* pxConnection = nullptr;
        rxTransport.Run([&] {
            Tevra_NetSocket* pxSocket = Tevra_NetTransport_System::GetSocket();
            if (pxSocket && pxSocket->GetNumConnections() == 1)
                pxConnection = pxSocket->GetConnection(0);
        });
        return pxConnection;
    }

    // How often each counter arrived at a transport.
    static std::map<u32, u32> Counts(const RecordingHooks& rxHooks)
    {
        std::map<u32, u32> xCounts;
        for (const ReceivedMessage& rxMessage : rxHooks.m_xMessages)
        {
            EXPECT_TRUE(rxMessage.m_bGuaranteed);
            ++xCounts[ReadField32(rxMessage.m_xData.data())];
        }
        return xCounts;
    }
};
} // namespace

TEST_P(NetReliabilityTest, GuaranteedMessagesArriveExactlyOnceAcrossTheWrap)
{
    const f32 fDropPercent = GetParam();
    StartHost();
    StartClient();
    DuplicatingRelay xRelay(m_pxHost->GetPort());

    m_pxClient->Run([&] {
        Tevra_NetTransport_System::SetHostPort(xRelay.GetFrontPort());
        m_pxClient->m_xHooks.SetConnectionFlags(true, false);
        Tevra_NetTransport_System::Connect(Tevra_NetAddress::Loopback());
    });
    auto xFrame = [&] {
        m_xClock.Advance(20);
        m_pxHost->Update();
        xRelay.Pump();
        m_pxClient->Update();
        xRelay.Pump();
    };
    for (u32 u = 0; u < 200 && !m_pxClient->m_xHooks.IsConnected(); ++u)
        xFrame();
    ASSERT_TRUE(m_pxClient->m_xHooks.IsConnected());

    // Let the handshake's guaranteed datagrams be acknowledged, then move both counters close to the reserved
    // numbers and the wrap.
    Tevra_NetConnection* pxHostSide = OnlyConnection(*m_pxHost);
    Tevra_NetConnection* pxClientSide = OnlyConnection(*m_pxClient);
    ASSERT_TRUE(pxHostSide && pxClientSide);
    for (u32 u = 0; u < 100; ++u)
        xFrame();
    ASSERT_EQ(pxHostSide->GetOutgoingBuffer().GetNumberOfMessages(), 0u);
    ASSERT_EQ(pxClientSide->GetOutgoingBuffer().GetNumberOfMessages(), 0u);
    m_pxHost->m_xHooks.m_xMessages.clear();
    m_pxClient->m_xHooks.m_xMessages.clear();
    pxHostSide->SetSequenceNumbers(64900, 64899);
    pxClientSide->SetSequenceNumbers(64900, 64899);

    for (TestTransport* pxTransport : {m_pxHost, m_pxClient})
    {
        pxTransport->Run([&] {
            Tevra_InternetSimulation::SetDropPercent(fDropPercent);
            Tevra_InternetSimulation::SetLatency(40);
            Tevra_InternetSimulation::SetLatencyDeviation(25);
            Tevra_InternetSimulation::SetEnabled(true);
        });
    }

    // About ten guaranteed messages a second each way, as the game's bundles go.
    constexpr u32 NUM_MESSAGES = 700;
    const u32 uHostMachine = m_pxHost->m_xHooks.m_xConnectedMachines.at(0);
    u32 uFrames = 0;
    for (u32 uSent = 0; uSent < NUM_MESSAGES; ++uFrames)
    {
        if (uFrames % 5 == 0)
        {
            ASSERT_TRUE(SendCounter(*m_pxClient, 0, uSent, true) || fDropPercent > 0.0f);
            ASSERT_TRUE(SendCounter(*m_pxHost, uHostMachine, uSent, true) || fDropPercent > 0.0f);
            ++uSent;
        }
        xFrame();
        ASSERT_TRUE(m_pxClient->m_xHooks.IsConnected());
    }
    for (u32 u = 0; u < 3000; ++u)
    {
        if (m_pxHost->m_xHooks.m_xMessages.size() >= NUM_MESSAGES &&
            m_pxClient->m_xHooks.m_xMessages.size() >= NUM_MESSAGES &&
            pxHostSide->GetOutgoingBuffer().GetNumberOfMessages() == 0 &&
            pxClientSide->GetOutgoingBuffer().GetNumberOfMessages() == 0)
            break;
        xFrame();
    }
    // Late copies still in flight or held back must not be delivered again.
    for (u32 u = 0; u < 100; ++u)
        xFrame();
    ASSERT_TRUE(m_pxClient->m_xHooks.IsConnected());

    for (const RecordingHooks* pxHooks : {&m_pxHost->m_xHooks, &m_pxClient->m_xHooks})
    {
        const std::map<u32, u32> xCounts = Counts(*pxHooks);
        EXPECT_EQ(xCounts.size(), NUM_MESSAGES);
        for (const auto& [uCounter, uTimes] : xCounts)
        {
            EXPECT_LT(uCounter, NUM_MESSAGES);
            EXPECT_EQ(uTimes, 1u) << "message " << uCounter;
        }
    }
    // The counters went round: 64900 + 700 passes 65535, skipping the reserved numbers.
    EXPECT_LT(pxClientSide->GetHighestReceived(), 1000);
    EXPECT_LT(pxHostSide->GetHighestReceived(), 1000);
    EXPECT_GT(xRelay.m_uForwarded, 2 * NUM_MESSAGES);
    if (fDropPercent > 0.0f)
    {
        m_pxClient->Run([] { EXPECT_GT(Tevra_NetTransport_System::GetPacketLossPercent(0), 0u); });
    }
}

INSTANTIATE_TEST_SUITE_P(DropPercent, NetReliabilityTest, ::testing::Values(0.0f, 20.0f, 50.0f));
