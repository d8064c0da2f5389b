/*
 * Lets a host and a client transport talk over loopback within one process, in simulated time. The
 * transport works on one current state, so TestTransport keeps a state of its own and makes it
 * current for the length of a Run call. NetLoopbackTest moves the fake clock and updates host and
 * client in turn, and RecordingHooks stores what the transports report for the tests to read. The
 * datagram builders at the end produce enumeration packets for tests that speak to a transport
 * directly.
 */
#include "NetTestSupport.h"

#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetClock.h"

#include <cstring>
#include <unistd.h>

// Registers this object's address as the clock source, so it has to stay where it is while the
// network layer reads time. The destructor takes the source away whichever clock set it, so two of
// these should not overlap.
FakeNetClock::FakeNetClock()
{
    Tevra_NetClock::SetSource(&FakeNetClock::Read, this);
}

FakeNetClock::~FakeNetClock()
{
    Tevra_NetClock::SetSource(nullptr, nullptr);
}

// A static function, since the source is a plain function pointer; the object comes back through
// pUser.
u64 FakeNetClock::Read(void* pUser)
{
    return static_cast<FakeNetClock*>(pUser)->m_uNow;
}

Tevra_NetTransport_PortSettings TestPortSettings()
{
    // Each block has 24 ports, of which the default and 20 fallbacks are used. Process id 3001
    // gives block 201, default port 24824 and fallbacks 24825 to 24844; the next block starts at
    // 24848. The highest block, 1399, ends at port 53596, which still fits 16 bits. Ids that
    // differ by a multiple of 1400 share a block.
    const u32 uBlock = static_cast<u32>(::getpid()) % 1400u;
    Tevra_NetTransport_PortSettings xPorts;
    xPorts.m_uDefaultPort = static_cast<u16>(20000 + uBlock * 24);
    xPorts.m_uFirstFallbackPort = static_cast<u16>(xPorts.m_uDefaultPort + 1);
    xPorts.m_uLastFallbackPort = static_cast<u16>(xPorts.m_uDefaultPort + 20);
    xPorts.m_uNumEnumFallbackPorts = 8;
    return xPorts;
}

// ------------------------------------------------------------------------------------------------------------

u32 RecordingHooks::GetSessionData(u8* pBuffer, u32 uMaxSize)
{
    // Cut to the caller's buffer; the result is the number of bytes really written.
    const u32 uSize = static_cast<u32>(m_xSessionData.size()) < uMaxSize ? static_cast<u32>(m_xSessionData.size())
                                                                          : uMaxSize;
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (uSize)
        std::memcpy(pBuffer, m_xSessionData.data(), uSize);
    return uSize;
}

void RecordingHooks::FillConnectData(u8* pData)
{
    // The whole block is cleared first and at most 15 of its 16 bytes are filled, so the name
    // always ends with a zero and no stale bytes are sent.
    std::memset(pData, 0, CONNECT_DATA_SIZE);
    std::memcpy(pData, m_xPlayerName.data(), m_xPlayerName.size() < CONNECT_DATA_SIZE - 1 ? m_xPlayerName.size()
                                                                                          : CONNECT_DATA_SIZE - 1);
}

bool RecordingHooks::ValidateConnectData(const u8* pData, u32 uSize, u32* puReason)
{
    *puReason = 0;
    // A reason set by the test wins over the check of the data, so even valid connect data is
    // refused with exactly that reason.
    if (m_uRefuseReason)
    {
        *puReason = m_uRefuseReason;
        return false;
    }
    // A first byte of zero means an empty player name. Clearing m_xPlayerName is therefore another
    // way to get a refusal.
    if (uSize != CONNECT_DATA_SIZE || pData[0] == 0)
    {
        *puReason = TEVRA_NDR_CHECKSUM;
        return false;
    }
    return true;
}

void RecordingHooks::GetHostName(char16_t* pcName, u32 uMaxChars)
{
    u32 u = 0;
    // Leaves room for the zero: with uMaxChars of 4, "test host" becomes "tes". uMaxChars must be
    // at least 1, as the zero is written in any case.
    for (; u + 1 < uMaxChars && u < m_xHostName.size(); ++u)
        pcName[u] = m_xHostName[u];
    pcName[u] = 0;
}

void RecordingHooks::OnMachineConnected(u32 uMachine, u32 uPlayers, const u8* pConnectData, u32 uConnectDataSize,
                                        u32 uAddress, u16 uPort)
{
    // The base class handles the event before it is recorded, here and in the three hooks below,
    // so recording adds to its behaviour and does not replace it.
    Tevra_NetTransport_Hooks::OnMachineConnected(uMachine, uPlayers, pConnectData, uConnectDataSize, uAddress, uPort);
    m_xConnectedMachines.push_back(uMachine);
    // The name ends at its first zero, or at uConnectDataSize if the peer sent none.
    m_xConnectedNames.emplace_back(reinterpret_cast<const char*>(pConnectData),
                                   strnlen(reinterpret_cast<const char*>(pConnectData), uConnectDataSize));
}

void RecordingHooks::OnMachineLost(u32 uMachine)
{
    Tevra_NetTransport_Hooks::OnMachineLost(uMachine);
    m_xLostMachines.push_back(uMachine);
}

void RecordingHooks::OnConnectRejected(u32 uDisconnectReason)
{
    Tevra_NetTransport_Hooks::OnConnectRejected(uDisconnectReason);
    m_xRejections.push_back(uDisconnectReason);
}

void RecordingHooks::OnHostLost(u32 uCloseReason)
{
    Tevra_NetTransport_Hooks::OnHostLost(uCloseReason);
    m_xHostLostReasons.push_back(uCloseReason);
}

void RecordingHooks::OnMessageReceived(s32 iMachine, const Tevra_NetMessageHeader& xHeader, const u8* pData,
                                       bool bGuaranteed)
{
    // Takes a copy of the data bytes, so a test can look at the message long after this call has
    // returned.
    m_xMessages.push_back({iMachine, xHeader, std::vector<u8>(pData, pData + xHeader.m_uDataSize), bGuaranteed});
}

// ------------------------------------------------------------------------------------------------------------

TestTransport::TestTransport() : m_pxState(Tevra_NetTransport_System::CreateState())
{
    // Set up inside Run, so that hooks, ports and addresses go to this transport's state and not
    // to whichever is current. The broadcast address lies in the loopback network, which keeps
    // enumeration requests on this machine.
    Run([this] {
        Tevra_NetTransport_System::SetHooks(&m_xHooks);
        Tevra_NetTransport_System::SetPortSettings(TestPortSettings());
        Tevra_NetTransport_System::SetBindAddress(Tevra_NetAddress::Any());
        Tevra_NetTransport_System::SetBroadcastAddress(Tevra_NetAddress::Make(127, 255, 255, 255));
    });
}

TestTransport::~TestTransport()
{
    Tevra_NetTransport_System::DestroyState(m_pxState);
}

// Puts back the state that was current before, so calls may be nested, such as a client's Run
// inside a host's. An ASSERT that fails in the function leaves only that function, and the state
// is still restored.
void TestTransport::Run(const std::function<void()>& xFunction)
{
    Tevra_NetTransport_System::State* pxPrevious = Tevra_NetTransport_System::SwapState(m_pxState);
    xFunction();
    Tevra_NetTransport_System::SwapState(pxPrevious);
}

u16 TestTransport::GetPort()
{
    u16 uPort = 0;
    Run([&] { uPort = Tevra_NetTransport_System::GetPort(); });
    return uPort;
}

// ------------------------------------------------------------------------------------------------------------

void NetLoopbackTest::SetUp()
{
    // The clock is a member of the fixture, so it is already the time source when the transports
    // are created, and it outlives them in TearDown.
    m_pxHost = new TestTransport();
    m_pxClient = new TestTransport();
}

void NetLoopbackTest::TearDown()
{
    delete m_pxClient;
    delete m_pxHost;
}

void NetLoopbackTest::StartHost(u32 uMaxMachines, u32 uLocalPlayers)
{
    m_pxHost->Run([&] {
        ASSERT_TRUE(Tevra_NetTransport_System::Start(true, uMaxMachines, uLocalPlayers));
        ASSERT_TRUE(Tevra_NetTransport_System::StartHosting(false));
        Tevra_NetTransport_System::SetLANReporting(true);
    });
}

void NetLoopbackTest::StartClient()
{
    m_pxClient->Run([&] { ASSERT_TRUE(Tevra_NetTransport_System::Start(false, 1, 1)); });
}

bool NetLoopbackTest::ConnectClient()
{
    // Asked from the host and not taken from the settings, since the host may have ended up on a
    // fallback port.
    const u16 uHostPort = m_pxHost->GetPort();
    m_pxClient->Run([&] {
        Tevra_NetTransport_System::SetHostPort(uHostPort);
        // Set before Connect because the wait below reads the connection state from these hooks.
        m_pxClient->m_xHooks.SetConnectionFlags(true, false);
        Tevra_NetTransport_System::Connect(Tevra_NetAddress::Loopback());
    });
    // The wait also ends when the client stops connecting, so a refusal does not use up all
    // frames. The second check tells acceptance from refusal or running out of frames.
    return PumpUntil([&] {
        return m_pxClient->m_xHooks.IsConnected() || !m_pxClient->m_xHooks.IsConnecting();
    }) && m_pxClient->m_xHooks.IsConnected();
}

void NetLoopbackTest::Frame(u64 uStepMs)
{
    m_xClock.Advance(uStepMs);
    m_pxHost->Update();
    m_pxClient->Update();
}

void NetLoopbackTest::Pump(u32 uFrames, u64 uStepMs)
{
    for (u32 u = 0; u < uFrames; ++u)
        Frame(uStepMs);
}

bool NetLoopbackTest::PumpUntil(const std::function<bool()>& xDone, u32 uMaxFrames, u64 uStepMs)
{
    // The condition is tested before each frame, so one that already holds costs no simulated
    // time, and once more after the last frame. The defaults allow 500 frames of 20 ms, 10 s of
    // simulated time.
    for (u32 u = 0; u < uMaxFrames; ++u)
    {
        if (xDone())
            return true;
        Frame(uStepMs);
    }
    return xDone();
}

bool NetLoopbackTest::SendCounter(TestTransport& rxFrom, u32 uMachine, u32 uCounter, bool bGuaranteed,
                                  u16 uMessageId)
{
    u8 acData[4];
    WriteField32(acData, uCounter);
    Tevra_NetMessageHeader xHeader;
    xHeader.m_uMessageId = uMessageId;
    xHeader.m_uClassification = 7;
    xHeader.m_uTo = 1;
    xHeader.m_uFrom = 1000;
    xHeader.m_fSentTime = 1.5f;
    xHeader.m_uDataSize = sizeof(acData);
    // Run returns nothing, so the result comes out through the captured variable.
    bool bSent = false;
    rxFrom.Run([&] { bSent = Tevra_NetTransport_System::SendToMachine(uMachine, xHeader, acData, bGuaranteed); });
    return bSent;
}

// ------------------------------------------------------------------------------------------------------------

void BuildEnumHostsRequest(u8* pcPacket, u16 uVersion, u32 uGameIdentifier)
{
    Tevra_NetEnumRequest xRequest;
    xRequest.m_xHead.m_uMessageId = TEVRA_NETTRANSPORT_MSG_ENUMHOSTS;
    xRequest.m_uVersion = uVersion;
    xRequest.m_uGameIdentifier = uGameIdentifier;
    EXPECT_EQ(Tevra_NetWriteDatagram(xRequest, pcPacket, TEVRA_NETTRANSPORT_ENUM_REQUEST_SIZE),
              TEVRA_NETTRANSPORT_ENUM_REQUEST_SIZE);
}

u32 BuildEnumHostsReply(u8* pcPacket, u16 uVersion, u32 uGameIdentifier, u32 uNonce, const char16_t* pcHostName,
                        u8 uPlayers, u8 uMaxPlayers, const u8* pcSessionData, u32 uSessionDataSize)
{
    Tevra_NetEnumReply xReply;
    xReply.m_xHead.m_uMessageId = TEVRA_NETTRANSPORT_MSG_ENUMHOSTS_REPLY;
    xReply.m_uVersion = uVersion;
    xReply.m_uGameIdentifier = uGameIdentifier;
    xReply.m_uNonce = uNonce;
    xReply.SetHostName(pcHostName);
    xReply.m_uPlayers = uPlayers;
    xReply.m_uMaxPlayers = uMaxPlayers;
    xReply.m_uSessionDataSize = static_cast<u16>(uSessionDataSize);
    // The copy stops at what the reply can hold, but the size field and the size given to the
    // writer follow uSessionDataSize as passed. pcPacket needs room for the reply's fixed part
    // plus that size.
    for (u32 u = 0; u < uSessionDataSize && u < TEVRA_NETTRANSPORT_MAX_SESSION_DATA; ++u)
        xReply.m_auSessionData[u] = pcSessionData[u];
    return Tevra_NetWriteDatagram(xReply, pcPacket, TEVRA_NETTRANSPORT_ENUM_REPLY_SIZE + uSessionDataSize);
}
