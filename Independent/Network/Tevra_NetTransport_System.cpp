#include "Independent/Network/Tevra_NetTransport_System.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_MD5.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_InternetSimulation.h"
#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetClock.h"
#include "Independent/Network/Tevra_NetConnection.h"
#include "Independent/Network/Tevra_NetSocket.h"
#include "Independent/Network/Tevra_NetTransport_Hooks.h"
#include "PC/Core/Tevra_PlatformRandom.h"
#include "PC/Debugging/Tevra_PlatformLogfile.h"
#include "PC/Network/Tevra_Platform_NetTransport_System.h"

#include <cstdarg>
#include <cstring>

namespace
{
constexpr u32 PASSWORD_KEY_SIZE = MD5::DIGEST_BYTES;

// Enumeration replies: each requesting address may have a burst of a few, refilled one per interval, and all
// addresses together at most so many a second.
constexpr u32 REPLY_BUCKETS = 16;
constexpr u32 REPLY_BURST = 4;
constexpr u64 REPLY_REFILL_MS = 250;
constexpr u32 REPLY_MAX_PER_SECOND = 32;

// Lines about dropped remote input, at most this many a second.
constexpr u32 LOG_LINES_PER_SECOND = 16;

struct ReplyBucket
{
    u32 m_uAddress = 0;
    u32 m_uTokens = 0;
    u64 m_uLastRefill = 0;
    bool m_bUsed = false;
};

Tevra_NetTransport_Hooks s_xDefaultHooks;
} // namespace

struct Tevra_NetTransport_System::State
{
    // Settings.
    Tevra_NetTransport_Hooks* m_pxHooks = nullptr;
    u32 m_uBindAddress = 0;
    u32 m_uBroadcastAddress = 0xFFFFFFFFu;
    Tevra_NetTransport_PortSettings m_xPorts;
    u16 m_uLocalPort = 0;
    u16 m_uHostPort = 0;
    bool m_bHasPassword = false;
    u8 m_auPasswordKey[PASSWORD_KEY_SIZE] = {};
    u32 m_uMaxPlayersPerMachine = 1;
    u32 m_uTimeout = TEVRA_NETTRANSPORT_DEFAULT_TIMEOUT_MS;
    bool m_bTimeoutsEnabled = true;

    // The running system.
    bool m_bStarted = false;
    bool m_bServer = false;
    u32 m_uLocalPlayers = 0;
    Tevra_NetSocket* m_pxSocket = nullptr;
    bool m_bOwnsSocket = false;
    Tevra_NetTransport_MachineInfo* m_pxMachineInfo = nullptr;
    u32 m_uMaxNumberOfMachines = 0;
    u32 m_uConnectState = TEVRA_NETTRANSPORT_CONNECT_IDLE;
    u32 m_uConnectAddress = 0;
    u32 m_uCurrentChallenge = 0;
    u32 m_uPreviousChallenge = 0;
    u64 m_uNextChallengeChange = 0;
    u32 m_uNonce = 0;
    bool m_bHosting = false;
    bool m_bLANReporting = false;
    bool m_bAcceptUnguaranteed = false;

    // Host enumeration.
    Tevra_NetTransport_HostEntry* m_pxHosts = nullptr;
    u32 m_uNumHosts = 0;
    u64 m_uLastBroadcast = 0;
    ReplyBucket m_axReplyBuckets[REPLY_BUCKETS];
    u64 m_uReplyWindowStart = 0;
    u32 m_uRepliesInWindow = 0;

    // Traffic.
    u32 m_uUnattachedSent = 0;
    u32 m_uUnattachedReceived = 0;
    u32 m_uBytesPerSecondSent = 0;
    u32 m_uBytesPerSecondReceived = 0;
    u32 m_uMaxBytesPerSecondSent = 0;
    u32 m_uMaxBytesPerSecondReceived = 0;
    u64 m_uStatisticsStart = 0;

    // The network-condition simulation that belongs with this transport (null: the process's own).
    Tevra_InternetSimulation::State* m_pxSimulation = nullptr;
};

using State = Tevra_NetTransport_System::State;

namespace
{
State s_xProcessState;
State* s_pxState = &s_xProcessState;

// The one buffer every outgoing message is assembled in, as a whole datagram.
u8 s_acSendBuffer[TEVRA_NET_DATAGRAM_PREFIX_SIZE + TEVRA_NETTRANSPORT_SYSTEM_BUFFERSIZE];

// Challenges and nonces come from the system's unpredictable source: a challenge that could be foreseen would
// let a forged address pass the handshake, and the password proof is only as fresh as its challenge.
u32 DrawRandom31()
{
    u32 uValue = 0;
    const bool bDrawn = Tevra_PlatformRandom::GetSecureU32(uValue);
    TEVRA_ASSERT(bDrawn, "The system gave no random bytes");
    return uValue >> 1;
}

// HMAC (RFC 2104) over the engine's message digest: the keyed digest of the password proof.
void HmacMD5(const u8* pcKey, u32 uKeyLength, const u8* pcMessage, u32 uMessageLength, u8* pcDigest)
{
    constexpr u32 BLOCK = 64;
    u8 acKeyBlock[BLOCK] = {};
    if (uKeyLength > BLOCK)
        MD5::Digest(pcKey, uKeyLength, acKeyBlock);
    else if (uKeyLength)
        std::memcpy(acKeyBlock, pcKey, uKeyLength);

    u8 acPad[BLOCK];
    for (u32 u = 0; u < BLOCK; ++u)
        acPad[u] = static_cast<u8>(acKeyBlock[u] ^ 0x36);
    u8 acInner[MD5::DIGEST_BYTES];
    MD5 xContext;
    xContext.Update(acPad, BLOCK);
    xContext.Update(pcMessage, uMessageLength);
    xContext.Final(acInner);

    for (u32 u = 0; u < BLOCK; ++u)
        acPad[u] = static_cast<u8>(acKeyBlock[u] ^ 0x5C);
    xContext.Init();
    xContext.Update(acPad, BLOCK);
    xContext.Update(acInner, sizeof(acInner));
    xContext.Final(pcDigest);
    std::memset(acKeyBlock, 0, sizeof(acKeyBlock));
    std::memset(acPad, 0, sizeof(acPad));
}

// The password key: the digest of the text with A..Z lower-cased and backslashes read as slashes, the same
// folding the name hash applies, so a password matches as it always has. Only the key is kept.
void DerivePasswordKey(const char* pcPassword, u8* pcKey)
{
    MD5 xContext;
    for (const char* pcCursor = pcPassword; *pcCursor != '\0'; ++pcCursor)
    {
        char c = *pcCursor;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
        else if (c == '\\')
            c = '/';
        xContext.Update(&c, 1);
    }
    xContext.Final(pcKey);
}

Tevra_NetTransport_MachineInfo* MachineOf(s32 iMachine)
{
    if (iMachine < 0 || !s_pxState->m_pxMachineInfo || static_cast<u32>(iMachine) >= s_pxState->m_uMaxNumberOfMachines)
        return nullptr;
    return &s_pxState->m_pxMachineInfo[iMachine];
}

void MachineAdded(Tevra_NetConnection* pxConnection, u32 uPlayers, const u8* pcConnectData, u32 uConnectDataSize)
{
    State& rxState = *s_pxState;
    const s32 iMachine = Tevra_NetTransport_System::GetHooks().TakeMachineHandle(uPlayers);
    if (!TEVRA_VERIFY(iMachine != TEVRA_INVALID_HANDLE && static_cast<u32>(iMachine) < rxState.m_uMaxNumberOfMachines,
                      "Too many machines! Should have been stopped before now!"))
    {
        pxConnection->Close(TEVRA_CLOSE_SOCKET_ERROR);
        return;
    }
    Tevra_NetTransport_MachineInfo& rxInfo = rxState.m_pxMachineInfo[iMachine];
    if (!TEVRA_VERIFY(!rxInfo.IsValid(), "overwriting valid connection"))
    {
        pxConnection->Close(TEVRA_CLOSE_SOCKET_ERROR);
        return;
    }
    rxInfo.Clear();
    rxInfo.m_pxConnection = pxConnection;
    rxInfo.m_uPing = 1;
    for (u32& ruSample : rxInfo.m_auSamples)
        ruSample = 1;
    rxInfo.m_uPlayers = uPlayers;
    pxConnection->SetMachine(iMachine);
    Tevra_NetTransport_System::GetHooks().OnMachineConnected(static_cast<u32>(iMachine), uPlayers, pcConnectData,
                                                              uConnectDataSize, pxConnection->GetPeerAddress(),
                                                              pxConnection->GetPeerPort());
}

void Reject(Tevra_NetConnection* pxConnection, u32 uReason, const char* pcReasonName)
{
    if (pcReasonName)
        Tevra_NetTransport_System::LogRemote("Rejecting connection. Reason [%s]", pcReasonName);
    pxConnection->Reject(uReason);
}
} // namespace

void Tevra_NetTransport_MachineInfo::Clear()
{
    *this = Tevra_NetTransport_MachineInfo();
}

// ------------------------------------------------------------------------------------------------------------
// States and settings

State* Tevra_NetTransport_System::CreateState()
{
    State* pxState = TEVRA_NEW State();
    if (pxState)
        pxState->m_pxSimulation = Tevra_InternetSimulation::CreateState();
    return pxState;
}

void Tevra_NetTransport_System::DestroyState(State* pxState)
{
    if (!pxState || pxState == &s_xProcessState)
        return;
    State* pxPrevious = SwapState(pxState);
    if (IsStarted())
        Stop();
    RemoveSocket();
    SwapState(pxPrevious == pxState ? nullptr : pxPrevious);
    Tevra_InternetSimulation::DestroyState(pxState->m_pxSimulation);
    TEVRA_DELETE(pxState);
}

State* Tevra_NetTransport_System::SwapState(State* pxState)
{
    State* pxPrevious = s_pxState;
    s_pxState = pxState ? pxState : &s_xProcessState;
    Tevra_InternetSimulation::SwapState(s_pxState->m_pxSimulation);
    return pxPrevious;
}

void Tevra_NetTransport_System::SetHooks(Tevra_NetTransport_Hooks* pxHooks)
{
    s_pxState->m_pxHooks = pxHooks;
}

Tevra_NetTransport_Hooks& Tevra_NetTransport_System::GetHooks()
{
    return s_pxState->m_pxHooks ? *s_pxState->m_pxHooks : s_xDefaultHooks;
}

void Tevra_NetTransport_System::SetBindAddress(u32 uAddress)
{
    s_pxState->m_uBindAddress = uAddress;
}

u32 Tevra_NetTransport_System::GetBindAddress()
{
    return s_pxState->m_uBindAddress;
}

void Tevra_NetTransport_System::SetBroadcastAddress(u32 uAddress)
{
    s_pxState->m_uBroadcastAddress = uAddress;
}

u32 Tevra_NetTransport_System::GetBroadcastAddress()
{
    return s_pxState->m_uBroadcastAddress;
}

void Tevra_NetTransport_System::SetPortSettings(const Tevra_NetTransport_PortSettings& xSettings)
{
    s_pxState->m_xPorts = xSettings;
}

const Tevra_NetTransport_PortSettings& Tevra_NetTransport_System::GetPortSettings()
{
    return s_pxState->m_xPorts;
}

void Tevra_NetTransport_System::SetLocalPort(u16 uPort)
{
    s_pxState->m_uLocalPort = uPort;
}

void Tevra_NetTransport_System::SetHostPort(u16 uPort)
{
    s_pxState->m_uHostPort = uPort;
}

u16 Tevra_NetTransport_System::GetHostPort()
{
    return s_pxState->m_uHostPort ? s_pxState->m_uHostPort : s_pxState->m_xPorts.m_uDefaultPort;
}

void Tevra_NetTransport_System::SetPassword(const char* pcPassword)
{
    if (!TEVRA_VERIFY(pcPassword, "no password"))
        return;
    State& rxState = *s_pxState;
    rxState.m_bHasPassword = pcPassword[0] != '\0';
    if (rxState.m_bHasPassword)
        DerivePasswordKey(pcPassword, rxState.m_auPasswordKey);
    else
        std::memset(rxState.m_auPasswordKey, 0, sizeof(rxState.m_auPasswordKey));
}

bool Tevra_NetTransport_System::HasPassword()
{
    return s_pxState->m_bHasPassword;
}

void Tevra_NetTransport_System::SetMaxPlayersPerMachine(u32 uPlayers)
{
    s_pxState->m_uMaxPlayersPerMachine = uPlayers;
}

void Tevra_NetTransport_System::SetTimeout(u32 uMilliseconds)
{
    s_pxState->m_uTimeout = uMilliseconds;
}

u32 Tevra_NetTransport_System::GetTimeout()
{
    return s_pxState->m_uTimeout;
}

void Tevra_NetTransport_System::SetTimeoutsEnabled(bool bEnabled)
{
    s_pxState->m_bTimeoutsEnabled = bEnabled;
}

bool Tevra_NetTransport_System::GetTimeoutsEnabled()
{
    return s_pxState->m_bTimeoutsEnabled;
}

// ------------------------------------------------------------------------------------------------------------
// Life cycle

bool Tevra_NetTransport_System::Start(bool bServer, u32 uMaxNumberOfMachines, u32 uNumberOfLocalPlayers)
{
    State& rxState = *s_pxState;
    if (!TEVRA_VERIFY(!rxState.m_pxMachineInfo, "Tevra Network Transport System already initialised"))
        return false;

    u32 uMachines = bServer ? uMaxNumberOfMachines : 1;
    if (uMachines == 0)
        uMachines = 1;
    if (uMachines > TEVRA_NETTRANSPORT_MAX_MACHINES)
        uMachines = TEVRA_NETTRANSPORT_MAX_MACHINES;
    rxState.m_pxMachineInfo = TEVRA_NEW_ARRAY(Tevra_NetTransport_MachineInfo, uMachines);
    if (!rxState.m_pxMachineInfo)
        return false;
    rxState.m_uMaxNumberOfMachines = uMachines;
    rxState.m_bServer = bServer;
    rxState.m_uLocalPlayers = uNumberOfLocalPlayers;
    rxState.m_bStarted = true;

    if (!rxState.m_pxSocket)
    {
        GetPort();
        rxState.m_bOwnsSocket = rxState.m_pxSocket != nullptr;
    }
    else
    {
        rxState.m_bOwnsSocket = false;
    }

    rxState.m_uConnectState = TEVRA_NETTRANSPORT_CONNECT_IDLE;
    rxState.m_uConnectAddress = 0;
    rxState.m_bAcceptUnguaranteed = false;
    rxState.m_uUnattachedSent = 0;
    rxState.m_uUnattachedReceived = 0;
    rxState.m_uBytesPerSecondSent = 0;
    rxState.m_uBytesPerSecondReceived = 0;
    rxState.m_uStatisticsStart = Tevra_NetClock::GetMSecs();
    Tevra_InternetSimulation::Initialise();

    if (bServer && uNumberOfLocalPlayers > 0)
    {
        Tevra_NetTransport_Hooks& rxHooks = GetHooks();
        u8 acConnectData[TEVRA_NETTRANSPORT_MAX_CONNECT_DATA] = {};
        u32 uSize = rxHooks.GetConnectDataSize();
        if (uSize > sizeof(acConnectData))
            uSize = sizeof(acConnectData);
        if (uSize)
            rxHooks.FillConnectData(acConnectData);
        rxHooks.OnHostPlayerConnected(uNumberOfLocalPlayers, acConnectData, uSize);
    }
    return rxState.m_pxSocket != nullptr;
}

void Tevra_NetTransport_System::Stop()
{
    State& rxState = *s_pxState;
    if (!rxState.m_bStarted)
        return;
    Tevra_InternetSimulation::Shutdown();
    rxState.m_uConnectState = TEVRA_NETTRANSPORT_CONNECT_IDLE;
    rxState.m_uConnectAddress = 0;

    if (rxState.m_pxSocket)
    {
        rxState.m_pxSocket->CloseAllConnections(TEVRA_CLOSE_IN_ORDER);
        rxState.m_pxSocket->SetAcceptingConnections(false);
        if (rxState.m_bOwnsSocket)
            TEVRA_DELETE(rxState.m_pxSocket);
    }
    rxState.m_bOwnsSocket = false;
    if (rxState.m_bServer && rxState.m_uLocalPlayers > 0)
        GetHooks().OnHostPlayerDisconnected();

    TEVRA_DELETE_ARRAY(rxState.m_pxMachineInfo);
    rxState.m_uMaxNumberOfMachines = 0;
    TEVRA_DELETE_ARRAY(rxState.m_pxHosts);
    rxState.m_uNumHosts = 0;
    rxState.m_bHosting = false;
    rxState.m_bLANReporting = false;
    rxState.m_bAcceptUnguaranteed = false;
    rxState.m_bStarted = false;
    rxState.m_bServer = false;
}

bool Tevra_NetTransport_System::IsStarted()
{
    return s_pxState->m_bStarted;
}

bool Tevra_NetTransport_System::IsServer()
{
    return s_pxState->m_bServer;
}

u16 Tevra_NetTransport_System::GetPort()
{
    State& rxState = *s_pxState;
    if (!rxState.m_pxSocket)
    {
        const u32 uConnections =
            rxState.m_bStarted ? rxState.m_uMaxNumberOfMachines : TEVRA_NETTRANSPORT_DEFAULT_MAX_CONNECTIONS;
        rxState.m_pxSocket = TEVRA_NEW Tevra_NetSocket(uConnections);
        u16 uPort = rxState.m_uLocalPort;
        if (!rxState.m_pxSocket || !rxState.m_pxSocket->Open(rxState.m_uBindAddress, &uPort))
        {
            TEVRA_FAIL("failed to create local socket");
            TEVRA_DELETE(rxState.m_pxSocket);
            return 0;
        }
        TEVRA_ASSERT(rxState.m_uLocalPort == 0 || uPort == rxState.m_uLocalPort, "local port mismatch");
    }
    return rxState.m_pxSocket->GetPort();
}

Tevra_NetSocket* Tevra_NetTransport_System::GetSocket()
{
    return s_pxState->m_pxSocket;
}

void Tevra_NetTransport_System::RemoveSocket()
{
    State& rxState = *s_pxState;
    if (!TEVRA_VERIFY(!rxState.m_bStarted, "Can't remove socket when TNTS initialised"))
        return;
    TEVRA_DELETE(rxState.m_pxSocket);
    rxState.m_bOwnsSocket = false;
}

// ------------------------------------------------------------------------------------------------------------
// Hosting and connecting

bool Tevra_NetTransport_System::StartHosting(bool bNoBroadcast)
{
    State& rxState = *s_pxState;
    rxState.m_uNonce = DrawRandom31();
    rxState.m_uCurrentChallenge = DrawRandom31();
    rxState.m_uPreviousChallenge = DrawRandom31();
    rxState.m_uNextChallengeChange = Tevra_NetClock::GetMSecs() + TEVRA_NETTRANSPORT_CHALLENGE_CHANGE_MS;
    if (!TEVRA_VERIFY(rxState.m_pxSocket, "no socket"))
        return false;
    rxState.m_pxSocket->SetAcceptingConnections(true);
    rxState.m_bHosting = true;
    if (!bNoBroadcast)
        rxState.m_pxSocket->SetBroadcast(true);
    return true;
}

void Tevra_NetTransport_System::StopHosting()
{
    State& rxState = *s_pxState;
    if (rxState.m_pxSocket)
        rxState.m_pxSocket->SetAcceptingConnections(false);
    rxState.m_bHosting = false;
    rxState.m_bLANReporting = false;
}

bool Tevra_NetTransport_System::IsHosting()
{
    return s_pxState->m_bHosting;
}

void Tevra_NetTransport_System::SetLANReporting(bool bReporting)
{
    s_pxState->m_bLANReporting = bReporting;
}

bool Tevra_NetTransport_System::IsLANReporting()
{
    return s_pxState->m_bLANReporting;
}

bool Tevra_NetTransport_System::IsReportingOnLAN()
{
    return s_pxState->m_bLANReporting && s_pxState->m_bHosting;
}

bool Tevra_NetTransport_System::Connect(u32 uAddress)
{
    State& rxState = *s_pxState;
    if (!TEVRA_VERIFY(rxState.m_pxSocket, "no socket"))
        return false;
    rxState.m_uConnectAddress = uAddress;
    rxState.m_uConnectState = TEVRA_NETTRANSPORT_CONNECT_REQUESTED;
    return true;
}

u32 Tevra_NetTransport_System::GetConnectState()
{
    return s_pxState->m_uConnectState;
}

// ------------------------------------------------------------------------------------------------------------
// The frame

void Tevra_NetTransport_System::Update()
{
    State& rxState = *s_pxState;
    if (!TEVRA_VERIFY(rxState.m_bStarted, "Tevra Network Transport System not initialised"))
        return;
    const u64 uNow = Tevra_NetClock::GetMSecs();

    if (rxState.m_bHosting && uNow >= rxState.m_uNextChallengeChange)
    {
        rxState.m_uPreviousChallenge = rxState.m_uCurrentChallenge;
        rxState.m_uCurrentChallenge = DrawRandom31();
        rxState.m_uNextChallengeChange = uNow + TEVRA_NETTRANSPORT_CHALLENGE_CHANGE_MS;
    }

    for (u32 u = 0; u < rxState.m_uMaxNumberOfMachines; ++u)
    {
        Tevra_NetTransport_MachineInfo& rxInfo = rxState.m_pxMachineInfo[u];
        if (rxInfo.IsValid() && uNow - rxInfo.m_uLastPingSent > TEVRA_NETTRANSPORT_PING_INTERVAL_MS)
        {
            rxInfo.m_pxConnection->SendPing();
            rxInfo.m_uLastPingSent = uNow;
        }
    }

    if (rxState.m_uConnectState == TEVRA_NETTRANSPORT_CONNECT_REQUESTED)
    {
        Tevra_NetConnection* pxConnection =
            rxState.m_pxSocket ? rxState.m_pxSocket->CreateConnection(rxState.m_uConnectAddress, GetHostPort(), true)
                               : nullptr;
        const u32 uResult = pxConnection ? pxConnection->GetActivationResult() : 1u;
        rxState.m_uConnectState = TEVRA_NETTRANSPORT_CONNECTING;
        if (uResult != TEVRA_NETWORK_SUCCESS)
        {
            TEVRA_ASSERT_FORMATTED(uResult == TEVRA_NETWORK_SUCCESS, ("connection failed, reason = %u.\n", uResult));
            if (pxConnection)
                pxConnection->Close(TEVRA_CLOSE_SOCKET_ERROR);
            GetHooks().OnConnectFailed(uResult);
        }
    }

    UpdateSocket();

    GetHooks().OnTransportUpdate();
    if (uNow - rxState.m_uStatisticsStart > TEVRA_NETTRANSPORT_STATISTICS_MS && rxState.m_bStarted)
    {
        u64 uSent = rxState.m_uUnattachedSent;
        u64 uReceived = rxState.m_uUnattachedReceived;
        rxState.m_uUnattachedSent = 0;
        rxState.m_uUnattachedReceived = 0;
        for (u32 u = 0; u < rxState.m_uMaxNumberOfMachines; ++u)
        {
            uSent += rxState.m_pxMachineInfo[u].m_uBytesSent;
            uReceived += rxState.m_pxMachineInfo[u].m_uBytesReceived;
            rxState.m_pxMachineInfo[u].m_uBytesSent = 0;
            rxState.m_pxMachineInfo[u].m_uBytesReceived = 0;
        }
        const u64 uElapsed = uNow - rxState.m_uStatisticsStart;
        rxState.m_uBytesPerSecondSent = static_cast<u32>((uSent * 1000 + uElapsed / 2) / uElapsed);
        rxState.m_uBytesPerSecondReceived = static_cast<u32>((uReceived * 1000 + uElapsed / 2) / uElapsed);
        if (rxState.m_uBytesPerSecondSent > rxState.m_uMaxBytesPerSecondSent)
            rxState.m_uMaxBytesPerSecondSent = rxState.m_uBytesPerSecondSent;
        if (rxState.m_uBytesPerSecondReceived > rxState.m_uMaxBytesPerSecondReceived)
            rxState.m_uMaxBytesPerSecondReceived = rxState.m_uBytesPerSecondReceived;
        rxState.m_uStatisticsStart = uNow;
    }
}

void Tevra_NetTransport_System::UpdateSocket()
{
    State& rxState = *s_pxState;
    if (!rxState.m_pxSocket)
        return;
    rxState.m_pxSocket->Update();
    if (rxState.m_pxSocket->HasFailed())
    {
        // Forgotten after a fatal error; the next start makes a new one.
        TEVRA_DELETE(rxState.m_pxSocket);
        rxState.m_bOwnsSocket = false;
    }
}

// ------------------------------------------------------------------------------------------------------------
// Host enumeration, searching side

bool Tevra_NetTransport_System::StartSearch(bool bNoBroadcast)
{
    State& rxState = *s_pxState;
    if (!rxState.m_pxSocket)
        GetPort();
    if (!TEVRA_VERIFY(rxState.m_pxSocket, "no socket"))
        return false;
    if (!bNoBroadcast)
        rxState.m_pxSocket->SetBroadcast(true);
    TEVRA_DELETE_ARRAY(rxState.m_pxHosts);
    rxState.m_pxHosts = TEVRA_NEW_ARRAY(Tevra_NetTransport_HostEntry, TEVRA_NETTRANSPORT_MAX_HOSTS);
    rxState.m_uNumHosts = 0;
    BroadcastEnumHosts();
    return rxState.m_pxHosts != nullptr;
}

void Tevra_NetTransport_System::StopSearch()
{
    TEVRA_DELETE_ARRAY(s_pxState->m_pxHosts);
    s_pxState->m_uNumHosts = 0;
}

void Tevra_NetTransport_System::UpdateHostList()
{
    State& rxState = *s_pxState;
    if (!TEVRA_VERIFY(rxState.m_bStarted, "Tevra Network Transport System not initialised"))
        return;
    const u64 uNow = Tevra_NetClock::GetMSecs();
    if (uNow - rxState.m_uLastBroadcast >= TEVRA_NETTRANSPORT_BROADCAST_INTERVAL_MS)
        BroadcastEnumHosts();
    u32 u = 0;
    while (u < rxState.m_uNumHosts)
    {
        if (uNow - rxState.m_pxHosts[u].m_uReceived > TEVRA_NETTRANSPORT_HOST_EXPIRY_MS)
            rxState.m_pxHosts[u] = rxState.m_pxHosts[--rxState.m_uNumHosts];
        else
            ++u;
    }
}

u32 Tevra_NetTransport_System::GetNumberOfHosts()
{
    return s_pxState->m_pxHosts ? s_pxState->m_uNumHosts : 0;
}

const Tevra_NetTransport_HostEntry* Tevra_NetTransport_System::GetHost(u32 uIndex)
{
    return s_pxState->m_pxHosts && uIndex < s_pxState->m_uNumHosts ? &s_pxState->m_pxHosts[uIndex] : nullptr;
}

namespace
{
// A host that answered; one with the same address and port is replaced.
void RecordHost(const Tevra_NetTransport_HostEntry& xEntry)
{
    State& rxState = *s_pxState;
    if (!rxState.m_pxHosts)
        return;
    for (u32 u = 0; u < rxState.m_uNumHosts; ++u)
    {
        if (rxState.m_pxHosts[u].m_uAddress == xEntry.m_uAddress && rxState.m_pxHosts[u].m_uPort == xEntry.m_uPort)
        {
            rxState.m_pxHosts[u] = xEntry;
            return;
        }
    }
    if (rxState.m_uNumHosts < TEVRA_NETTRANSPORT_MAX_HOSTS)
        rxState.m_pxHosts[rxState.m_uNumHosts++] = xEntry;
}

// Whether a reply may go to this requester now: each address has a burst of a few, refilled one per interval,
// and all addresses together at most so many a second.
bool AllowEnumerationReply(u32 uAddress)
{
    State& rxState = *s_pxState;
    const u64 uNow = Tevra_NetClock::GetMSecs();
    if (uNow - rxState.m_uReplyWindowStart >= 1000)
    {
        rxState.m_uReplyWindowStart = uNow;
        rxState.m_uRepliesInWindow = 0;
    }
    if (rxState.m_uRepliesInWindow >= REPLY_MAX_PER_SECOND)
        return false;

    ReplyBucket* pxBucket = nullptr;
    ReplyBucket* pxOldest = &rxState.m_axReplyBuckets[0];
    for (ReplyBucket& rxBucket : rxState.m_axReplyBuckets)
    {
        if (rxBucket.m_bUsed && rxBucket.m_uAddress == uAddress)
        {
            pxBucket = &rxBucket;
            break;
        }
        if (!rxBucket.m_bUsed || (pxOldest->m_bUsed && rxBucket.m_uLastRefill < pxOldest->m_uLastRefill))
            pxOldest = &rxBucket;
    }
    if (!pxBucket)
    {
        pxBucket = pxOldest;
        pxBucket->m_bUsed = true;
        pxBucket->m_uAddress = uAddress;
        pxBucket->m_uTokens = REPLY_BURST;
        pxBucket->m_uLastRefill = uNow;
    }
    else
    {
        const u64 uRefills = (uNow - pxBucket->m_uLastRefill) / REPLY_REFILL_MS;
        if (uRefills > 0)
        {
            pxBucket->m_uTokens = static_cast<u32>(pxBucket->m_uTokens + uRefills > REPLY_BURST
                                                       ? REPLY_BURST
                                                       : pxBucket->m_uTokens + uRefills);
            pxBucket->m_uLastRefill += uRefills * REPLY_REFILL_MS;
        }
    }
    if (pxBucket->m_uTokens == 0)
        return false;
    --pxBucket->m_uTokens;
    ++rxState.m_uRepliesInWindow;
    return true;
}
} // namespace

u64 Tevra_NetTransport_System::GetLastBroadcastTime()
{
    return s_pxState->m_uLastBroadcast;
}

bool Tevra_NetTransport_System::BroadcastEnumHosts()
{
    State& rxState = *s_pxState;
    Tevra_NetTransport_Hooks& rxHooks = GetHooks();
    Tevra_NetEnumRequest xRequest;
    xRequest.m_xHead.m_uMessageId = TEVRA_NETTRANSPORT_MSG_ENUMHOSTS;
    xRequest.m_uVersion = rxHooks.GetProtocolVersion();
    xRequest.m_uGameIdentifier = rxHooks.GetGameIdentifier();
    u8 acRequest[TEVRA_NETTRANSPORT_ENUM_REQUEST_SIZE];
    const u32 uLength = Tevra_NetWriteDatagram(xRequest, acRequest, sizeof(acRequest));

    bool bAnySent = false;
    const u32 uNumPorts = 1u + rxState.m_xPorts.m_uNumEnumFallbackPorts;
    for (u32 u = 0; u < uNumPorts; ++u)
    {
        const u16 uPort = u == 0 ? rxState.m_xPorts.m_uDefaultPort
                                 : static_cast<u16>(rxState.m_xPorts.m_uFirstFallbackPort + u - 1);
        if (!TEVRA_VERIFY(rxState.m_pxSocket, "No socket"))
            continue;
        if (rxState.m_pxSocket->SendTo(rxState.m_uBroadcastAddress, uPort, acRequest, uLength))
            bAnySent = true;
        AddBytesSent(-1, uLength + TEVRA_NET_UDP_IP_OVERHEAD);
    }
    TEVRA_ASSERT(bAnySent || !rxState.m_pxSocket, "failed to send broadcast message");
    rxState.m_uLastBroadcast = Tevra_NetClock::GetMSecs();
    return bAnySent;
}

void Tevra_NetTransport_System::HandleEnumHostsRequest(u32 uAddress, u16 uPort, const u8* pcDatagram, u32 uLength)
{
    State& rxState = *s_pxState;
    Tevra_NetTransport_Hooks& rxHooks = GetHooks();
    Tevra_NetEnumRequest xRequest;
    if (!Tevra_NetReadDatagram(xRequest, pcDatagram, uLength))
    {
        LogRemote("bad data length in enum hosts (%u bytes from %s)", uLength,
                  Tevra_NetAddress::Format(uAddress, uPort).c_str());
        return;
    }
    // Another game's or another version's request is none of this host's business.
    if (xRequest.m_uGameIdentifier != rxHooks.GetGameIdentifier() || xRequest.m_uVersion != rxHooks.GetProtocolVersion())
        return;
    if (!IsChecksumValid(pcDatagram, uLength))
    {
        LogRemote("bad checksum in enum hosts (from %s)", Tevra_NetAddress::Format(uAddress, uPort).c_str());
        return;
    }
    if (!AllowEnumerationReply(uAddress))
        return;

    Tevra_NetEnumReply xReply;
    xReply.m_xHead.m_uMessageId = TEVRA_NETTRANSPORT_MSG_ENUMHOSTS_REPLY;
    xReply.m_uVersion = rxHooks.GetProtocolVersion();
    xReply.m_uGameIdentifier = rxHooks.GetGameIdentifier();
    xReply.m_uNonce = rxState.m_uNonce;
    u32 uSessionDataSize = rxHooks.GetSessionData(xReply.m_auSessionData, sizeof(xReply.m_auSessionData));
    if (uSessionDataSize > sizeof(xReply.m_auSessionData))
        uSessionDataSize = sizeof(xReply.m_auSessionData);
    xReply.m_uSessionDataSize = static_cast<u16>(uSessionDataSize);
    char16_t acHostName[TEVRA_NETTRANSPORT_HOST_NAME_CHARS] = {};
    rxHooks.GetHostName(acHostName, TEVRA_NETTRANSPORT_HOST_NAME_CHARS);
    acHostName[TEVRA_NETTRANSPORT_HOST_NAME_CHARS - 1] = 0;
    xReply.SetHostName(acHostName);
    const u32 uPlayers = rxHooks.GetNumberOfPlayers();
    const u32 uMaxPlayers = rxHooks.GetMaxNumberOfPlayers();
    xReply.m_uPlayers = static_cast<u8>(uPlayers > 255 ? 255 : uPlayers);
    xReply.m_uMaxPlayers = static_cast<u8>(uMaxPlayers > 255 ? 255 : uMaxPlayers);

    u8 acReply[TEVRA_NETTRANSPORT_ENUM_REPLY_SIZE + TEVRA_NETTRANSPORT_MAX_SESSION_DATA];
    const u32 uReplyLength = Tevra_NetWriteDatagram(xReply, acReply, sizeof(acReply));
    const bool bResult = rxState.m_pxSocket && rxState.m_pxSocket->SendTo(uAddress, uPort, acReply, uReplyLength);
    AddBytesSent(-1, uReplyLength + TEVRA_NET_UDP_IP_OVERHEAD);
    TEVRA_ASSERT(bResult, "failed to send broadcast message");
}

void Tevra_NetTransport_System::HandleEnumHostsResponse(u32 uAddress, u16 uPort, const u8* pcDatagram, u32 uLength)
{
    Tevra_NetTransport_Hooks& rxHooks = GetHooks();
    Tevra_NetEnumReply xReply;
    if (!Tevra_NetReadDatagram(xReply, pcDatagram, uLength))
    {
        LogRemote("wrong data length in enum hosts response (%u bytes from %s)", uLength,
                  Tevra_NetAddress::Format(uAddress, uPort).c_str());
        return;
    }
    if (xReply.m_uGameIdentifier != rxHooks.GetGameIdentifier() || xReply.m_uVersion != rxHooks.GetProtocolVersion())
        return;
    if (!IsChecksumValid(pcDatagram, uLength))
    {
        LogRemote("bad checksum in enum hosts response (from %s)", Tevra_NetAddress::Format(uAddress, uPort).c_str());
        return;
    }
    if (!s_pxState->m_pxHosts)
        return;

    Tevra_NetTransport_HostEntry xEntry;
    xEntry.m_uAddress = uAddress;
    xEntry.m_uPort = uPort;
    xEntry.m_uReceived = Tevra_NetClock::GetMSecs();
    xEntry.m_uPing = static_cast<u32>(xEntry.m_uReceived - s_pxState->m_uLastBroadcast);
    xEntry.m_uNonce = xReply.m_uNonce;
    xEntry.m_uSessionDataSize = xReply.m_uSessionDataSize;
    std::memcpy(xEntry.m_auSessionData, xReply.m_auSessionData, sizeof(xEntry.m_auSessionData));
    std::memcpy(xEntry.m_acName, xReply.m_acHostName, sizeof(xEntry.m_acName));
    xEntry.m_uPlayers = xReply.m_uPlayers;
    xEntry.m_uMaxPlayers = xReply.m_uMaxPlayers;
    RecordHost(xEntry);
}

// ------------------------------------------------------------------------------------------------------------
// The join handshake

void Tevra_NetTransport_System::OnChallengeReceived(Tevra_NetConnection* pxConnection, u32 uChallenge)
{
    State& rxState = *s_pxState;
    if (rxState.m_uConnectState != TEVRA_NETTRANSPORT_CONNECTING)
        return;
    Tevra_NetTransport_Hooks& rxHooks = GetHooks();
    u32 uDataSize = rxHooks.GetConnectDataSize();
    if (uDataSize > TEVRA_NETTRANSPORT_MAX_CONNECT_DATA)
        uDataSize = TEVRA_NETTRANSPORT_MAX_CONNECT_DATA;

    // A fresh nonce per request: the password proof is bound to it and to the host's challenge.
    const u32 uNonce = DrawRandom31();
    const u16 uVersion = rxHooks.GetProtocolVersion();
    Tevra_NetConnectRequest xRequest;
    xRequest.m_xHead.m_uMessageId = TEVRA_NETTRANSPORT_MSG_CONNECT_REQUEST;
    xRequest.m_uControlVersion = uVersion;
    xRequest.m_uVersion = uVersion;
    xRequest.m_uPlayers = 1;
    xRequest.m_uPasswordProof =
        rxState.m_bHasPassword ? ComputePasswordProof(rxState.m_auPasswordKey, uChallenge, uNonce) : 0;
    xRequest.m_uNonce = uNonce;
    xRequest.m_uChallengeResponse = ComputeChallengeResponse(uChallenge);
    xRequest.m_uConnectDataSize = uDataSize;
    if (uDataSize)
        rxHooks.FillConnectData(xRequest.m_auConnectData);
    if (!pxConnection->SendRecord(xRequest, true))
        Tevra_PlatformLogfile::DebugPrintf("Connection request message failed.\n");
}

void Tevra_NetTransport_System::OnConnectRequest(Tevra_NetConnection* pxConnection, const u8* pcDatagram,
                                                 u32 uLength)
{
    State& rxState = *s_pxState;
    Tevra_NetTransport_Hooks& rxHooks = GetHooks();
    const u16 uVersion = rxHooks.GetProtocolVersion();

    // A request that is not one whole record is taken as one of another version.
    Tevra_NetConnectRequest xRequest;
    if (!Tevra_NetReadDatagram(xRequest, pcDatagram, uLength) || xRequest.m_uControlVersion != uVersion)
        return Reject(pxConnection, TEVRA_NDR_VERSION, "TEVRA_NDR_VERSION");
    if (rxHooks.GetNumberOfMachinesInUse() >= rxState.m_uMaxNumberOfMachines)
        return Reject(pxConnection, TEVRA_NDR_SERVERFULL, nullptr);
    LogRemote("Received a connection request from client %s",
              Tevra_NetAddress::Format(pxConnection->GetPeerAddress(), pxConnection->GetPeerPort()).c_str());

    const u32 uDataSize = rxHooks.GetConnectDataSize();
    if (xRequest.m_uConnectDataSize != uDataSize || xRequest.m_uVersion != uVersion)
        return Reject(pxConnection, TEVRA_NDR_VERSION, "TEVRA_NDR_VERSION");

    const u32 uPlayers = xRequest.m_uPlayers;
    if (uPlayers == 0 || uPlayers > rxState.m_uMaxPlayersPerMachine || uPlayers > uTEVRA_MAX_PLAYERS_PER_MACHINE)
    {
        LogRemote("too many players in connect request (%u). Need to call "
                  "Tevra_NetTransport_System::SetMaxPlayersPerMachine()?",
                  uPlayers);
        return Reject(pxConnection, TEVRA_NDR_VERSION, "TEVRA_NDR_VERSION");
    }
    if (uPlayers + rxHooks.GetNumberOfPlayers() > rxHooks.GetMaxNumberOfPlayers())
        return Reject(pxConnection, TEVRA_NDR_SERVERFULL, "TEVRA_NDR_SERVERFULL");

    // The proof is checked against the challenge that the response names.
    const u32 uResponse = xRequest.m_uChallengeResponse;
    const bool bCurrent = uResponse == ComputeChallengeResponse(rxState.m_uCurrentChallenge);
    const bool bPrevious = !bCurrent && uResponse == ComputeChallengeResponse(rxState.m_uPreviousChallenge);
    if (rxState.m_bHasPassword && (bCurrent || bPrevious))
    {
        const u32 uChallenge = bCurrent ? rxState.m_uCurrentChallenge : rxState.m_uPreviousChallenge;
        const u32 uExpected = ComputePasswordProof(rxState.m_auPasswordKey, uChallenge, xRequest.m_uNonce);
        if (xRequest.m_uPasswordProof != uExpected)
            return Reject(pxConnection, TEVRA_NDR_PASSWORD, "TEVRA_NDR_PASSWORD");
    }
    if (!bCurrent && !bPrevious)
        return Reject(pxConnection, TEVRA_NDR_WRONG_CHALLENGE_RESPONSE, "TEVRA_NDR_WRONG_CHALLENGE_RESPONSE");

    const u8* pcConnectData = xRequest.m_auConnectData;
    u32 uReason = 0;
    if (!rxHooks.ValidateConnectData(pcConnectData, uDataSize, &uReason))
    {
        LogRemote("Rejecting connection. Reason [%u]", uReason);
        return Reject(pxConnection, uReason, nullptr);
    }

    const Tevra_NetAddressText xPeer =
        Tevra_NetAddress::Format(pxConnection->GetPeerAddress(), pxConnection->GetPeerPort());
    if (!pxConnection->Accept())
    {
        LogRemote("connection from %s failed", xPeer.c_str());
        return;
    }
    MachineAdded(pxConnection, uPlayers, pcConnectData, uDataSize);
    Tevra_PlatformLogfile::DebugPrintf("connection from %s accepted\n", xPeer.c_str());
}

void Tevra_NetTransport_System::OnConnectAccepted(Tevra_NetConnection* pxConnection)
{
    State& rxState = *s_pxState;
    if (rxState.m_uConnectState != TEVRA_NETTRANSPORT_CONNECTING || !rxState.m_pxMachineInfo ||
        rxState.m_pxMachineInfo[0].IsValid())
        return;
    Tevra_NetTransport_MachineInfo& rxInfo = rxState.m_pxMachineInfo[0];
    rxInfo.Clear();
    rxInfo.m_pxConnection = pxConnection;
    rxInfo.m_uPing = 0;
    pxConnection->SetMachine(0);
    rxState.m_uConnectState = TEVRA_NETTRANSPORT_CONNECTED;
    GetHooks().OnConnectAccepted();
}

void Tevra_NetTransport_System::OnConnectRejected(Tevra_NetConnection* pxConnection, u32 uDisconnectReason)
{
    GetHooks().OnConnectRejected(uDisconnectReason);
    s_pxState->m_uConnectState = TEVRA_NETTRANSPORT_CONNECT_IDLE;
}

void Tevra_NetTransport_System::OnConnectionClosed(Tevra_NetConnection* pxConnection)
{
    State& rxState = *s_pxState;
    if (pxConnection->IsInitiated())
    {
        // This machine's connection to its host.
        if (rxState.m_pxMachineInfo && rxState.m_pxMachineInfo[0].m_pxConnection == pxConnection)
            rxState.m_pxMachineInfo[0].Clear();
        GetHooks().OnHostLost(pxConnection->GetCloseReason());
        rxState.m_uConnectState = TEVRA_NETTRANSPORT_CONNECT_IDLE;
        return;
    }
    Tevra_NetTransport_MachineInfo* pxInfo = MachineOf(pxConnection->GetMachine());
    if (!pxInfo)
        return;
    if (!TEVRA_VERIFY(pxInfo->m_pxConnection == pxConnection, "machine/connection mismatch"))
        return;
    GetHooks().OnMachineLost(static_cast<u32>(pxConnection->GetMachine()));
    pxInfo->Clear();
}

void Tevra_NetTransport_System::OnFatalSocketError(Tevra_NetSocket* pxSocket)
{
    TEVRA_FAIL("fatal error on network socket");
    TEVRA_ASSERT(pxSocket == s_pxState->m_pxSocket, "unexpected socket ptr");
    GetHooks().OnFatalSocketError();
}

void Tevra_NetTransport_System::OnMessageReceived(Tevra_NetConnection* pxConnection,
                                                  const Tevra_NetMessageHeader& xHeader, const u8* pcData,
                                                  bool bGuaranteed)
{
    GetHooks().OnMessageReceived(pxConnection->GetMachine(), xHeader, pcData, bGuaranteed);
}

// ------------------------------------------------------------------------------------------------------------
// Messages

bool Tevra_NetTransport_System::SendToMachine(u32 uMachine, const Tevra_NetMessageHeader& xHeader, const void* pData,
                                              bool bGuaranteed)
{
    State& rxState = *s_pxState;
    if (!TEVRA_VERIFY(uMachine < rxState.m_uMaxNumberOfMachines, "invalid machine handle"))
        return false;
    Tevra_NetConnection* pxConnection = rxState.m_pxMachineInfo[uMachine].m_pxConnection;
    if (!pxConnection)
        return false;
    const u32 uTotalSize = TEVRA_NET_MESSAGE_HEADER_SIZE + xHeader.m_uDataSize;
    if (!TEVRA_VERIFY(uTotalSize < TEVRA_NETTRANSPORT_SYSTEM_BUFFERSIZE, "Packet buffer size too small"))
        return false;
    if (xHeader.m_uDataSize && !TEVRA_VERIFY(pData, "No message."))
        return false;
    Tevra_NetMessageDatagram xDatagram;
    xDatagram.m_xHeader = xHeader;
    xDatagram.m_pcData = static_cast<const u8*>(pData);
    Tevra_RecordWriter xWriter(s_acSendBuffer, sizeof(s_acSendBuffer));
    xDatagram.Write(xWriter);
    if (!TEVRA_VERIFY(!xWriter.Failed(), "Packet buffer size too small"))
        return false;
    return pxConnection->Send(s_acSendBuffer, xWriter.GetPosition(), bGuaranteed);
}

bool Tevra_NetTransport_System::SendToAllMachines(const Tevra_NetMessageHeader& xHeader, const void* pData,
                                                  bool bGuaranteed)
{
    bool bAll = true;
    for (u32 u = 0; u < s_pxState->m_uMaxNumberOfMachines; ++u)
    {
        if (s_pxState->m_pxMachineInfo[u].IsValid())
            bAll = SendToMachine(u, xHeader, pData, bGuaranteed) && bAll;
    }
    return bAll;
}

bool Tevra_NetTransport_System::SendToHost(const Tevra_NetMessageHeader& xHeader, const void* pData, bool bGuaranteed)
{
    return SendToMachine(0, xHeader, pData, bGuaranteed);
}

void Tevra_NetTransport_System::SetAcceptUnguaranteed(bool bAccept)
{
    s_pxState->m_bAcceptUnguaranteed = bAccept;
}

bool Tevra_NetTransport_System::GetAcceptUnguaranteed()
{
    return s_pxState->m_bAcceptUnguaranteed;
}

void Tevra_NetTransport_System::CloseMachine(u32 uMachine, f32 fSeconds)
{
    if (!TEVRA_VERIFY(uMachine < s_pxState->m_uMaxNumberOfMachines, "invalid machine index"))
        return;
    Tevra_NetTransport_MachineInfo& rxInfo = s_pxState->m_pxMachineInfo[uMachine];
    if (!TEVRA_VERIFY(rxInfo.GetConnectionHandle(), "no connection"))
        return;
    rxInfo.m_pxConnection->SetClosed(fSeconds);
}

// ------------------------------------------------------------------------------------------------------------
// Machines and statistics

u32 Tevra_NetTransport_System::GetMaxNumberOfMachines()
{
    return s_pxState->m_uMaxNumberOfMachines;
}

Tevra_NetTransport_MachineInfo* Tevra_NetTransport_System::GetMachineInfo(u32 uMachine)
{
    return MachineOf(static_cast<s32>(uMachine));
}

bool Tevra_NetTransport_System::IsMachineValid(u32 uMachine)
{
    const Tevra_NetTransport_MachineInfo* pxInfo = MachineOf(static_cast<s32>(uMachine));
    return pxInfo && pxInfo->IsValid();
}

u32 Tevra_NetTransport_System::GetPing(u32 uMachine)
{
    const Tevra_NetTransport_MachineInfo* pxInfo = MachineOf(static_cast<s32>(uMachine));
    if (uMachine == 0 && (!pxInfo || !pxInfo->IsValid()))
        return TEVRA_NETTRANSPORT_NO_PING;
    if (!TEVRA_VERIFY(pxInfo && pxInfo->IsValid(), "ping of invalid connection requested"))
        return TEVRA_NETTRANSPORT_NO_PING;
    return pxInfo->m_uPing;
}

u32 Tevra_NetTransport_System::GetPacketLossPercent(u32 uMachine)
{
    const Tevra_NetTransport_MachineInfo* pxInfo = MachineOf(static_cast<s32>(uMachine));
    if (!pxInfo)
        return 0;
    const u64 uTotal = static_cast<u64>(pxInfo->m_uAcknowledged) + pxInfo->m_uResent;
    return uTotal ? static_cast<u32>(100 * static_cast<u64>(pxInfo->m_uResent) / uTotal) : 0;
}

u64 Tevra_NetTransport_System::GetTimeSinceLastReceived(u32 uMachine)
{
    const Tevra_NetTransport_MachineInfo* pxInfo = MachineOf(static_cast<s32>(uMachine));
    return pxInfo && pxInfo->IsValid() ? pxInfo->m_pxConnection->GetTimeSinceLastReceived() : 0;
}

bool Tevra_NetTransport_System::GetLocalAddressText(u32 uIndex, char* pcBuffer, u32 uSize)
{
    if (!pcBuffer || uSize == 0)
        return false;
    pcBuffer[0] = '\0';
    const u32 uAddress = Tevra_Platform_NetTransport_System::GetLocalAddresses(uIndex);
    if (uAddress == 0)
        return false;
    const u32 uPort = s_pxState->m_pxSocket ? s_pxState->m_pxSocket->GetPort() : 0;
    const Tevra_NetAddressText xAddress = Tevra_NetAddress::FormatAddress(uAddress);
    Tevra_String::Printf(pcBuffer, "%s:%d", uSize, true, xAddress.c_str(), static_cast<int>(uPort));
    return true;
}

bool Tevra_NetTransport_System::GetLocalAddressTextWide(u32 uIndex, char16_t* pcBuffer, u32 uSize)
{
    char acText[TEVRA_NET_ADDRESS_TEXT_SIZE];
    const bool bResult = GetLocalAddressText(uIndex, acText, sizeof(acText));
    if (!pcBuffer || uSize == 0)
        return false;
    u32 u = 0;
    for (; u + 1 < uSize && acText[u] != '\0' && bResult; ++u)
        pcBuffer[u] = static_cast<char16_t>(acText[u]);
    pcBuffer[u] = 0;
    return bResult;
}

u32 Tevra_NetTransport_System::GetBytesPerSecondSent()
{
    return s_pxState->m_uBytesPerSecondSent;
}

u32 Tevra_NetTransport_System::GetBytesPerSecondReceived()
{
    return s_pxState->m_uBytesPerSecondReceived;
}

u32 Tevra_NetTransport_System::GetMaxBytesPerSecondSent()
{
    return s_pxState->m_uMaxBytesPerSecondSent;
}

u32 Tevra_NetTransport_System::GetMaxBytesPerSecondReceived()
{
    return s_pxState->m_uMaxBytesPerSecondReceived;
}

void Tevra_NetTransport_System::ResetMaxStatistics()
{
    State& rxState = *s_pxState;
    rxState.m_uMaxBytesPerSecondSent = 0;
    rxState.m_uMaxBytesPerSecondReceived = 0;
    if (rxState.m_pxMachineInfo)
    {
        rxState.m_pxMachineInfo[0].m_uResent = 0;
        rxState.m_pxMachineInfo[0].m_uAcknowledged = 0;
    }
}

void Tevra_NetTransport_System::AddBytesReceived(s32 iMachine, u32 uBytes)
{
    if (Tevra_NetTransport_MachineInfo* pxInfo = MachineOf(iMachine))
        pxInfo->m_uBytesReceived += uBytes;
    else
        s_pxState->m_uUnattachedReceived += uBytes;
}

void Tevra_NetTransport_System::AddBytesSent(s32 iMachine, u32 uBytes)
{
    if (Tevra_NetTransport_MachineInfo* pxInfo = MachineOf(iMachine))
        pxInfo->m_uBytesSent += uBytes;
    else
        s_pxState->m_uUnattachedSent += uBytes;
}

// ------------------------------------------------------------------------------------------------------------
// Checksums, challenges, the password proof

u16 Tevra_NetTransport_System::ComputePacketChecksum(const u8* pcData, u32 uLength)
{
    if (!TEVRA_VERIFY(uLength <= TEVRA_NET_MAX_CHECKSUM_LENGTH, "packet too long"))
        return 0;
    const u32 uHash = Tevra_HashBuffer(pcData, uLength);
    return static_cast<u16>((uHash ^ (uHash >> 16)) & 0xFFFF);
}

bool Tevra_NetTransport_System::IsChecksumValid(const u8* pcDatagram, u32 uLength)
{
    if (!pcDatagram || uLength < TEVRA_NET_DATAGRAM_PREFIX_SIZE ||
        uLength - TEVRA_NET_DATAGRAM_PREFIX_SIZE > TEVRA_NET_MAX_CHECKSUM_LENGTH)
        return false;
    Tevra_RecordReader xReader(pcDatagram, uLength);
    xReader.Skip(2);
    const u16 uChecksum = xReader.ReadU16();
    return uChecksum ==
           ComputePacketChecksum(pcDatagram + TEVRA_NET_DATAGRAM_PREFIX_SIZE, uLength - TEVRA_NET_DATAGRAM_PREFIX_SIZE);
}

u32 Tevra_NetTransport_System::ComputeChallengeResponse(u32 uChallenge)
{
    u8 acChallenge[4];
    Tevra_RecordWriter xWriter(acChallenge, sizeof(acChallenge));
    xWriter.WriteU32(uChallenge);
    return Tevra_HashBuffer(acChallenge, sizeof(acChallenge));
}

u32 Tevra_NetTransport_System::ComputePasswordProof(const u8* pcKey, u32 uChallenge, u32 uNonce)
{
    if (!pcKey)
        return 0;
    u8 acMessage[8];
    Tevra_RecordWriter xWriter(acMessage, sizeof(acMessage));
    xWriter.WriteU32(uChallenge);
    xWriter.WriteU32(uNonce);
    u8 acDigest[MD5::DIGEST_BYTES];
    HmacMD5(pcKey, PASSWORD_KEY_SIZE, acMessage, sizeof(acMessage), acDigest);
    // 0 means "no password" on the wire, so a proof never takes that value.
    Tevra_RecordReader xDigest(acDigest, sizeof(acDigest));
    const u32 uProof = xDigest.ReadU32();
    return uProof ? uProof : 1;
}

u16 Tevra_NetTransport_System::GetProtocolVersion()
{
    return GetHooks().GetProtocolVersion();
}

u32 Tevra_NetTransport_System::GetConnectRequestSize()
{
    return TEVRA_NETTRANSPORT_CONNECT_REQUEST_SIZE + GetHooks().GetConnectDataSize();
}

u32 Tevra_NetTransport_System::GetCurrentChallenge()
{
    return s_pxState->m_uCurrentChallenge;
}

bool Tevra_NetTransport_System::IsChallengeResponseValid(u32 uResponse)
{
    return uResponse == ComputeChallengeResponse(s_pxState->m_uCurrentChallenge) ||
           uResponse == ComputeChallengeResponse(s_pxState->m_uPreviousChallenge);
}

void Tevra_NetTransport_System::LogRemote(const char* pcFormat, ...)
{
    static u64 s_uWindowStart = 0;
    static u32 s_uLinesInWindow = 0;
    static u32 s_uSuppressed = 0;
    const u64 uNow = Tevra_NetClock::GetMSecs();
    if (uNow - s_uWindowStart >= 1000)
    {
        if (s_uSuppressed)
            Tevra_PlatformLogfile::DebugPrintf("network: %u more lines about remote input suppressed\n", s_uSuppressed);
        s_uWindowStart = uNow;
        s_uLinesInWindow = 0;
        s_uSuppressed = 0;
    }
    if (s_uLinesInWindow >= LOG_LINES_PER_SECOND)
    {
        ++s_uSuppressed;
        return;
    }
    ++s_uLinesInWindow;
    char acText[512];
    va_list xArgs;
    va_start(xArgs, pcFormat);
    Tevra_String::VPrintf(acText, pcFormat, xArgs, sizeof(acText), true);
    va_end(xArgs);
    Tevra_PlatformLogfile::DebugPrintf("network: %s\n", acText);
}
