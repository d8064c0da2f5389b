// The network front as a host on the UDP transport, with a bare client transport on loopback in the same
// process: joining, the client GUID, messages both ways through bundles, the host's sender check on real
// datagrams, and a kick that closes the connection.

#include "Independent/Network/Tevra_Network_TransportLink.h"

#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageHeader.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"

#include "NetTestSupport.h"
#include "Support/RemoteReportCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The game's answers the client's connect request needs.
class GameTransportHooks : public Tevra_Network_TransportHooks
{
public:
    u32 GetConnectDataSize() override { return RecordingHooks::CONNECT_DATA_SIZE; }
    void FillConnectData(u8* pData) override
    {
        // The literal has five letters, so the index test stops the copy before its terminator and
        // zeroes the rest. The buffer is filled to exactly the size GetConnectDataSize reports.
        for (u32 u = 0; u < RecordingHooks::CONNECT_DATA_SIZE; ++u)
            pData[u] = u < 5 ? static_cast<u8>("front"[u]) : 0;
    }
};

// A copy of what the server handler was given, payload included, so a test can compare it after
// the handler has returned.
struct ServerMessage
{
    u16 uMessageId;
    Tevra_Guid uFrom;
    std::vector<u8> xData;
};
// The handler is a plain function and cannot reach the fixture, so its record lives at file scope.
// SetUp clears it, or messages from an earlier test would be counted.
std::vector<ServerMessage> s_xServerMessages;

bool LinkServerHandler(Tevra_Message* pxMessage)
{
    const u8* puData = static_cast<const u8*>(pxMessage->GetConstData());
    // A message without a payload may give a null data pointer; it is recorded as an empty vector
    // instead of building a range from null.
    s_xServerMessages.push_back({pxMessage->GetMessageId(), pxMessage->GetFrom(),
                                 puData ? std::vector<u8>(puData, puData + pxMessage->GetDataSize()) : std::vector<u8>()});
    return true;
}
bool LinkClientHandler(Tevra_Message*)
{
    return true;
}

// The messages a client received, bundles opened.
std::vector<ReceivedMessage> Opened(const std::vector<ReceivedMessage>& xReceived)
{
    std::vector<ReceivedMessage> xMessages;
    for (const ReceivedMessage& xMessage : xReceived)
    {
        // A message that is not a bundle passes through unchanged, so callers can index the result
        // without caring how the host packed it.
        if (xMessage.m_xHeader.m_uMessageId != TEVRA_MSG_BUNDLE)
        {
            xMessages.push_back(xMessage);
            continue;
        }
        // A bundle's payload is a run of header, data, header, data. The position steps over one
        // header and then over the size that header names, which lands it on the next header.
        u32 uPosition = 0;
        while (uPosition < xMessage.m_xData.size())
        {
            Tevra_MessageHeader xHeader;
            const u32 uHeaderBytes = MessageHeader_Read(xMessage.m_xData.data() + uPosition,
                                                        static_cast<u32>(xMessage.m_xData.size()) - uPosition, xHeader);
            // A length of 0 means no header could be read. Stopping here drops the rest of the
            // bundle but keeps the messages already opened.
            if (uHeaderBytes == 0)
                break;
            uPosition += uHeaderBytes;
            // The inner header carries no machine or delivery flag, so both are taken from the
            // bundle that brought it.
            ReceivedMessage xInner{xMessage.m_iMachine, {}, {}, xMessage.m_bGuaranteed};
            xInner.m_xHeader.m_uMessageId = xHeader.m_uMessageId;
            xInner.m_xHeader.m_uTo = xHeader.m_uTo;
            xInner.m_xHeader.m_uFrom = xHeader.m_uFrom;
            xInner.m_xHeader.m_uDataSize = xHeader.m_uDataSize;
            xInner.m_xData.assign(xMessage.m_xData.begin() + uPosition,
                                  xMessage.m_xData.begin() + uPosition + xHeader.m_uDataSize);
            uPosition += xHeader.m_uDataSize;
            xMessages.push_back(xInner);
        }
    }
    return xMessages;
}

class Tevra_Network_TransportLinkTest : public NetLoopbackTest
{
public:
    void SetUp() override
    {
        NetLoopbackTest::SetUp();
        s_xServerMessages.clear();
        // The hooks are set before the front starts and the client connects, so the connect data
        // is available to both.
        Tevra_Network_TransportLink::SetHooks(&m_xGameHooks);
        m_pxHost->Run([] {
            ASSERT_TRUE(Tevra_Network::Start(true, true, LinkServerHandler, LinkClientHandler, 1, 8, 4, nullptr));
        });
        StartClient();
    }
    void TearDown() override
    {
        // A test may end with the front already stopped, or SetUp may have failed to start it, so
        // Stop depends on this check.
        m_pxHost->Run([] {
            if (Tevra_Network::IsNetworkInitialised())
                Tevra_Network::Stop();
        });
        // The hooks object is a member of this fixture, so the link has to let go of it before the
        // fixture is destroyed.
        Tevra_Network_TransportLink::SetHooks(nullptr);
        NetLoopbackTest::TearDown();
    }

    // One frame: the host's front receives and sends, then the client's transport runs.
    void HostFrame()
    {
        // The simulated clock moves by hand, so timeouts measured in seconds pass without real
        // waiting.
        m_xClock.Advance(20);
        m_pxHost->Run([] {
            Tevra_Network::Update();
            Tevra_Network::Flush();
        });
        m_pxClient->Update();
    }

    // Runs frames until the condition holds, at most 500 of them, which is 10 s of simulated time.
    // The condition is asked once more at the end, so success in the last frame still counts.
    bool Until(const std::function<bool()>& xDone)
    {
        for (u32 u = 0; u < 500 && !xDone(); ++u)
            HostFrame();
        return xDone();
    }

    // Connects the client to the host and tells whether it got in. The port and the connection
    // flags are set before Connect because the attempt starts there.
    bool Join()
    {
        const u16 uHostPort = m_pxHost->GetPort();
        m_pxClient->Run([&] {
            Tevra_NetTransport_System::SetHostPort(uHostPort);
            m_pxClient->m_xHooks.SetConnectionFlags(true, false);
            Tevra_NetTransport_System::Connect(Tevra_NetAddress::Loopback());
        });
        // The wait also ends when the client is no longer connecting, so a refused attempt fails
        // at once instead of using up all 500 frames. The second check then tells the two endings
        // apart.
        return Until([&] { return m_pxClient->m_xHooks.IsConnected() || !m_pxClient->m_xHooks.IsConnecting(); }) &&
               m_pxClient->m_xHooks.IsConnected();
    }

    // The client sends one message to the host.
    void ClientSends(u16 uMessageId, Tevra_Guid uTo, Tevra_Guid uFrom, const std::vector<u8>& xData)
    {
        // Sender and receiver are free parameters, so a test can put a GUID in the header that
        // does not belong to this client.
        Tevra_NetMessageHeader xHeader;
        xHeader.m_uMessageId = uMessageId;
        xHeader.m_uTo = uTo;
        xHeader.m_uFrom = uFrom;
        xHeader.m_uDataSize = static_cast<u32>(xData.size());
        m_pxClient->Run([&] { Tevra_NetTransport_System::SendToHost(xHeader, xData.data(), true); });
    }

    GameTransportHooks m_xGameHooks;
};
} // namespace

TEST(Tevra_Network_TransportLink, HostAddressText)
{
    // SetHostAddress changes the transport's host port. The test swaps in a state of its own, so
    // that change does not reach whatever state was current before.
    Tevra_NetTransport_System::State* pxState = Tevra_NetTransport_System::CreateState();
    Tevra_NetTransport_System::State* pxPrevious = Tevra_NetTransport_System::SwapState(pxState);
    u32 uAddress = 0;
    EXPECT_TRUE(Tevra_Network_TransportLink::SetHostAddress("127.0.0.1:27020", &uAddress));
    EXPECT_EQ(uAddress, Tevra_NetAddress::Loopback());
    EXPECT_EQ(Tevra_NetTransport_System::GetHostPort(), 27020);
    EXPECT_FALSE(Tevra_Network_TransportLink::SetHostAddress("no address", &uAddress));
    // The previous state goes back first, so the one being destroyed is no longer current.
    Tevra_NetTransport_System::SwapState(pxPrevious);
    Tevra_NetTransport_System::DestroyState(pxState);
}

TEST_F(Tevra_Network_TransportLinkTest, AClientJoinsTalksAndIsKicked)
{
    ASSERT_TRUE(Join());
    // The joining machine's player gets the next GUID, sent to it guaranteed.
    ASSERT_TRUE(Until([&] { return !Opened(m_pxClient->m_xHooks.m_xMessages).empty(); }));
    // Opened returns a temporary vector, so the message is copied out rather than held by
    // reference past this statement.
    const ReceivedMessage xGuid = Opened(m_pxClient->m_xHooks.m_xMessages)[0];
    EXPECT_EQ(xGuid.m_xHeader.m_uMessageId, TEVRA_MSG_CLIENTGUID);
    EXPECT_TRUE(xGuid.m_bGuaranteed);
    ASSERT_EQ(xGuid.m_xData.size(), 4u);
    EXPECT_EQ(ReadField32(xGuid.m_xData.data()), 1001u);
    // The new player 1001 is found on machine 1, the client's place in the host's table.
    m_pxHost->Run([] { EXPECT_EQ(Tevra_Network::FindMachineOfPlayer(1001, false), 1); });

    // The client speaks for its own player; not for the host's.
    ClientSends(0x8001, TEVRA_GUID_SERVER, 1001, {1, 2, 3});
    ASSERT_TRUE(Until([] { return !s_xServerMessages.empty(); }));
    EXPECT_EQ(s_xServerMessages[0].uMessageId, 0x8001);
    EXPECT_EQ(s_xServerMessages[0].uFrom, 1001u);
    EXPECT_EQ(s_xServerMessages[0].xData, std::vector<u8>({1, 2, 3}));
    {
        RemoteReportCapture xReports;
        // GUID 1000 is the host's own player, so the host has to report this message instead of
        // delivering it.
        ClientSends(0x8002, TEVRA_GUID_SERVER, 1000, {});
        Until([&] { return xReports.Count() != 0; });
        EXPECT_TRUE(xReports.LastStartsWith("sender may not speak for this GUID"));
    }
    // Still one entry: the refused 0x8002 never reached the server handler.
    EXPECT_EQ(s_xServerMessages.size(), 1u);

    // Messages from the host reach the client, several in one bundle.
    m_pxClient->m_xHooks.m_xMessages.clear();
    // All three messages are queued in one Run, before HostFrame next calls Flush, which gives the
    // host the chance to pack them together.
    m_pxHost->Run([] {
        for (u32 u = 0; u < 3; ++u)
        {
            Tevra_Message* pxMessage = Tevra_Network::CreateMessage(static_cast<u16>(0x8010 + u), 4, 0);
            pxMessage->SetTo(TEVRA_GUID_ALLREMOTECLIENTS);
            pxMessage->SetGuaranteed(true);
            Tevra_Network::SendToServer(pxMessage, true, true);
        }
    });
    // The count is taken after opening, since three messages in one bundle are a single entry in
    // the raw list.
    ASSERT_TRUE(Until([&] { return Opened(m_pxClient->m_xHooks.m_xMessages).size() >= 3; }));
    EXPECT_EQ(m_pxClient->m_xHooks.m_xMessages[0].m_xHeader.m_uMessageId, TEVRA_MSG_BUNDLE);
    for (u32 u = 0; u < 3; ++u)
        EXPECT_EQ(Opened(m_pxClient->m_xHooks.m_xMessages)[u].m_xHeader.m_uMessageId, 0x8010 + u);

    // A kick: the client hears why, and 5 s later its connection closes and the host forgets the machine.
    m_pxClient->m_xHooks.m_xMessages.clear();
    m_pxHost->Run([] { EXPECT_TRUE(Tevra_Network::RemovePlayer(1001, TEVRA_NDR_SERVERKICK)); });
    ASSERT_TRUE(Until([&] { return !Opened(m_pxClient->m_xHooks.m_xMessages).empty(); }));
    const ReceivedMessage xKick = Opened(m_pxClient->m_xHooks.m_xMessages)[0];
    EXPECT_EQ(xKick.m_xHeader.m_uMessageId, TEVRA_MSG_PLAYERDISCONNECTED);
    // Two 32-bit fields, lowest byte first: the player and the reason. 0xE9 + 0x03 * 256 is 233 +
    // 768 = 1001.
    EXPECT_EQ(xKick.m_xData, std::vector<u8>({0xE9, 0x03, 0, 0, TEVRA_NDR_SERVERKICK, 0, 0, 0}));
    // The notice arrives while the connection is still open; the loss is recorded later, which
    // gives the client time to read the reason.
    EXPECT_FALSE(m_pxClient->m_xHooks.m_xHostLostReasons.size());
    // At 20 ms a frame the 5 s take 250 frames, half of what Until allows.
    ASSERT_TRUE(Until([&] { return !m_pxClient->m_xHooks.m_xHostLostReasons.empty(); }));
    EXPECT_GE(m_xClock.Now(), 1000000u + 5000u);
    m_pxHost->Run([] {
        // The machine still in use is the host's own.
        EXPECT_EQ(Tevra_Network::GetNumberOfMachinesInUse(), 1u);
        EXPECT_EQ(Tevra_Network::FindMachineOfPlayer(1001, false), -1);
    });
    // The server handler heard the kick, then the machine leaving.
    ASSERT_GE(s_xServerMessages.size(), 3u);
    EXPECT_EQ(s_xServerMessages[1].uMessageId, TEVRA_MSG_PLAYERDISCONNECTED);
    EXPECT_EQ(s_xServerMessages.back().uMessageId, TEVRA_MSG_PLAYERDISCONNECTED);
}

namespace
{
// The front as a client of a bare host transport.
class Tevra_Network_TransportLinkClientTest : public NetLoopbackTest
{
public:
    void SetUp() override
    {
        NetLoopbackTest::SetUp();
        Tevra_Network_TransportLink::SetHooks(&m_xGameHooks);
        StartHost(4, 1);
    }
    void TearDown() override
    {
        // Start is called by the test and not by SetUp, so a test that fails early gets here with
        // no front to stop.
        m_pxClient->Run([] {
            if (Tevra_Network::IsNetworkInitialised())
                Tevra_Network::Stop();
        });
        Tevra_Network_TransportLink::SetHooks(nullptr);
        NetLoopbackTest::TearDown();
    }

    // One 20 ms frame with the roles turned round: the bare host transport runs first, then the
    // client's front receives and flushes. The host is skipped once stopped, because the test goes
    // on pumping frames after that.
    void ClientFrame()
    {
        m_xClock.Advance(20);
        m_pxHost->Run([] {
            if (Tevra_NetTransport_System::IsStarted())
                Tevra_NetTransport_System::Update();
        });
        m_pxClient->Run([] {
            Tevra_Network::Update();
            Tevra_Network::Flush();
        });
    }

    // The same limit as in the host fixture: 500 frames, or 10 s of simulated time.
    bool Until(const std::function<bool()>& xDone)
    {
        for (u32 u = 0; u < 500 && !xDone(); ++u)
            ClientFrame();
        return xDone();
    }

    GameTransportHooks m_xGameHooks;
};
} // namespace

TEST_F(Tevra_Network_TransportLinkClientTest, AClientFrontLearnsItsGuidAndWhyTheHostWent)
{
    // The port is read from the running host, so the text names the port it really got.
    const std::string xAddress = "127.0.0.1:" + std::to_string(m_pxHost->GetPort());
    m_pxClient->Run([&] {
        ASSERT_TRUE(Tevra_Network::Start(true, false, nullptr, LinkClientHandler, 1, 8, 1, xAddress.c_str()));
    });
    // Connecting ends on success and on failure alike, so the connection itself is asserted
    // separately.
    ASSERT_TRUE(Until([] { return !Tevra_Network::IsConnecting(); }));
    ASSERT_TRUE(Tevra_Network::IsConnected());
    ASSERT_EQ(m_pxHost->m_xHooks.m_xConnectedMachines.size(), 1u);

    // The host sends the client its GUID.
    u8 acGuid[4];
    // The payload is the GUID as one 32-bit field, so its 4 bytes must agree with the data size in
    // the header below.
    WriteField32(acGuid, 1007);
    Tevra_NetMessageHeader xHeader;
    xHeader.m_uMessageId = TEVRA_MSG_CLIENTGUID;
    xHeader.m_uTo = TEVRA_GUID_CLIENT;
    xHeader.m_uFrom = 1007;
    xHeader.m_uDataSize = 4;
    m_pxHost->Run([&] { Tevra_NetTransport_System::SendToMachine(m_pxHost->m_xHooks.m_xConnectedMachines[0], xHeader, acGuid, true); });
    // Being connected is not enough: the front goes on waiting until this message has been
    // received.
    ASSERT_TRUE(Until([] { return !Tevra_Network::IsWaitingForClientGuid(); }));
    m_pxClient->Run([] { EXPECT_TRUE(Tevra_Network::WaitForClientGuids()); });
    EXPECT_EQ(Tevra_Network::GetClientID(), 1007u);

    // The host stops in order: the client's front hears that the server quit.
    m_pxHost->Run([] { Tevra_NetTransport_System::Stop(); });
    ASSERT_TRUE(Until([] { return !Tevra_Network::IsConnected(); }));
    // The reason can still be read after the connection has gone, and it separates an orderly stop
    // from a plain loss.
    EXPECT_EQ(Tevra_Network::GetDisconnectReason(), TEVRA_NDR_SERVERQUIT);
}
