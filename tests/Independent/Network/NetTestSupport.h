#pragma once
// Shared by the network tests: a simulated millisecond clock, hooks that record what the transport reports, and
// a host and a client transport in one process on loopback. Raw peers that speak bytes to a transport are in
// Support/LoopbackPeer.h.

#include "Independent/Network/Tevra_NetDatagrams.h"
#include "Independent/Network/Tevra_NetProtocol.h"
#include "Independent/Network/Tevra_NetTransport_Hooks.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Platform_NetSocket.h"
#include "Support/LoopbackPeer.h"
#include "Support/WireFields.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The network layer's clock, moved by hand.
class FakeNetClock
{
public:
    FakeNetClock();
    ~FakeNetClock();
    void Advance(u64 uMilliseconds) { m_uNow += uMilliseconds; }
    u64 Now() const { return m_uNow; }

private:
    static u64 Read(void* pUser);
    u64 m_uNow = 1000000;
};

// Ports for this process: a block derived from the process id, so that parallel test processes do not meet.
Tevra_NetTransport_PortSettings TestPortSettings();

struct ReceivedMessage
{
    s32 m_iMachine;
    Tevra_NetMessageHeader m_xHeader;
    std::vector<u8> m_xData;
    bool m_bGuaranteed;
};

// Records everything; the game's answers are settable.
class RecordingHooks : public Tevra_NetTransport_Hooks
{
public:
    u16 GetProtocolVersion() override { return m_uProtocolVersion; }
    u32 GetGameIdentifier() override { return m_uGameIdentifier; }
    u32 GetSessionData(u8* pBuffer, u32 uMaxSize) override;
    u32 GetConnectDataSize() override { return CONNECT_DATA_SIZE; }
    void FillConnectData(u8* pData) override;
    bool ValidateConnectData(const u8* pData, u32 uSize, u32* puReason) override;
    void GetHostName(char16_t* pcName, u32 uMaxChars) override;
    void OnMachineConnected(u32 uMachine, u32 uPlayers, const u8* pConnectData, u32 uConnectDataSize, u32 uAddress,
                            u16 uPort) override;
    void OnMachineLost(u32 uMachine) override;
    void OnConnectRejected(u32 uDisconnectReason) override;
    void OnHostLost(u32 uCloseReason) override;
    void OnMessageReceived(s32 iMachine, const Tevra_NetMessageHeader& xHeader, const u8* pData,
                           bool bGuaranteed) override;

    static constexpr u32 CONNECT_DATA_SIZE = 16;

    u16 m_uProtocolVersion = TEVRA_NET_DEFAULT_PROTOCOL_VERSION;
    u32 m_uGameIdentifier = TEVRA_NET_DEFAULT_GAME_IDENTIFIER;
    std::string m_xPlayerName = "tester";       // sent in the connect data
    std::u16string m_xHostName = u"test host"; // advertised
    std::vector<u8> m_xSessionData = {12, 0, 0, 0, 7, 0, 0, 0, 3, 0, 0, 0};
    u32 m_uRefuseReason = 0; // a non-zero reason refuses every request

    std::vector<std::string> m_xConnectedNames;
    std::vector<u32> m_xConnectedMachines;
    std::vector<u32> m_xLostMachines;
    std::vector<u32> m_xHostLostReasons;
    std::vector<u32> m_xRejections;
    std::vector<ReceivedMessage> m_xMessages;
};

// One transport of this process (host or client), with its hooks.
class TestTransport
{
public:
    TestTransport();
    ~TestTransport();
    TestTransport(const TestTransport&) = delete;
    TestTransport& operator=(const TestTransport&) = delete;

    // Runs the function with this transport current.
    void Run(const std::function<void()>& xFunction);
    void Update() { Run([] { Tevra_NetTransport_System::Update(); }); }
    u16 GetPort();

    RecordingHooks m_xHooks;

private:
    Tevra_NetTransport_System::State* m_pxState;
};

// A host and a client on loopback, driven frame by frame in simulated time.
class NetLoopbackTest : public ::testing::Test
{
public:
    void SetUp() override;
    void TearDown() override;

    // Starts hosting with LAN reporting.
    void StartHost(u32 uMaxMachines = 4, u32 uLocalPlayers = 1);
    void StartClient();
    // Connects the client to the host's port on 127.0.0.1 and runs frames until accepted or refused.
    bool ConnectClient();
    // One frame: the clock moves, then the host and the client update.
    void Frame(u64 uStepMs = 20);
    void Pump(u32 uFrames, u64 uStepMs = 20);
    bool PumpUntil(const std::function<bool()>& xDone, u32 uMaxFrames = 500, u64 uStepMs = 20);

    // Sends a message with a 4-byte counter as its data.
    bool SendCounter(TestTransport& rxFrom, u32 uMachine, u32 uCounter, bool bGuaranteed, u16 uMessageId = 100);

    FakeNetClock m_xClock;
    TestTransport* m_pxHost = nullptr;
    TestTransport* m_pxClient = nullptr;
};

// Enumeration datagrams, whole and with their checksum: the request (16 bytes) and the reply (84 + the session
// data size bytes, returned).
void BuildEnumHostsRequest(u8* pcPacket, u16 uVersion, u32 uGameIdentifier);
u32 BuildEnumHostsReply(u8* pcPacket, u16 uVersion, u32 uGameIdentifier, u32 uNonce, const char16_t* pcHostName,
                        u8 uPlayers, u8 uMaxPlayers, const u8* pcSessionData, u32 uSessionDataSize);
