// The transport system's life cycle, its frame, the connections' reports and the messages it sends; the other
// parts of the system are in Tevra_NetTransport_Settings, _Handshake, _Enumeration and _Statistics.

#include "Independent/Network/Tevra_NetTransport_System.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Debugging/Tevra_ReportLimiter.h"
#include "Independent/Network/Tevra_InternetSimulation.h"
#include "Independent/Network/Tevra_NetClock.h"
#include "Independent/Network/Tevra_NetConnection.h"
#include "Independent/Network/Tevra_NetDatagrams.h"
#include "Independent/Network/Tevra_NetSocket.h"
#include "Independent/Network/Tevra_NetTransport_Hooks.h"
#include "Independent/Network/Tevra_NetTransport_State.h"

#include <cstdarg>
#include <cstring>

using namespace Tevra_NetTransportInternal;

namespace
{
// In use until SwapState puts another in. It is static, so DestroyState refuses to delete it.
State s_xProcessState;

// The one buffer every outgoing message is assembled in, as a whole datagram.
u8 s_acSendBuffer[TEVRA_NET_DATAGRAM_PREFIX_SIZE + TEVRA_NETTRANSPORT_SYSTEM_BUFFERSIZE];

// Lines about dropped remote input, at most this many a second, on the network clock.
constexpr u32 LOG_LINES_PER_SECOND = 16;
// Shared by every State, so the line limit and the report count cover all transports of the
// process together.
Tevra_ReportLimiter s_xRemoteReports("network", "remote input", LOG_LINES_PER_SECOND);
} // namespace

// Never null after this: SwapState puts the process's own state in place of null, so the system's
// methods read it unchecked.
State* Tevra_NetTransportInternal::g_pxState = &s_xProcessState;

// Nonces come from the system's unpredictable source, as the challenge key does: the password proof is only as
// fresh as the values it is bound to.
u32 Tevra_NetTransportInternal::DrawRandom31()
{
    u32 uValue = 0;
    const bool bDrawn = Tevra_PlatformRandom::GetSecureU32(uValue);
    TEVRA_ASSERT(bDrawn, "The system gave no random bytes");
    // Dropping one bit leaves the range 0 to 0x7FFFFFFF.
    return uValue >> 1;
}

// ------------------------------------------------------------------------------------------------------------
// States

State* Tevra_NetTransport_System::CreateState()
{
    // The new state is not put in use; that takes a SwapState. It has a simulation state of its
    // own, which DestroyState releases with it.
    State* pxState = TEVRA_NEW State();
    if (pxState)
        pxState->m_pxSimulation = Tevra_InternetSimulation::CreateState();
    return pxState;
}

void Tevra_NetTransport_System::DestroyState(State* pxState)
{
    if (!pxState || pxState == &s_xProcessState)
        return;
    // Stop and RemoveSocket work on the state in use, so the one to be destroyed is swapped in for
    // the clean-up.
    State* pxPrevious = SwapState(pxState);
    if (IsStarted())
        Stop();
    // Stop deletes only a socket that Start opened; one opened earlier by GetPort is still here.
    // Stop has to come first, because RemoveSocket refuses while the system is started.
    RemoveSocket();
    // Swapped out before anything is freed. If the destroyed state was the one in use, null
    // selects the process's own, so g_pxState is not left pointing at freed memory.
    SwapState(pxPrevious == pxState ? nullptr : pxPrevious);
    Tevra_InternetSimulation::DestroyState(pxState->m_pxSimulation);
    TEVRA_DELETE(pxState);
}

State* Tevra_NetTransport_System::SwapState(State* pxState)
{
    State* pxPrevious = g_pxState;
    g_pxState = pxState ? pxState : &s_xProcessState;
    // The simulation changes along with the transport, so each keeps its own network conditions.
    // The previous state is returned for the caller to swap back.
    Tevra_InternetSimulation::SwapState(g_pxState->m_pxSimulation);
    return pxPrevious;
}

// ------------------------------------------------------------------------------------------------------------
// Life cycle

bool Tevra_NetTransport_System::Start(bool bServer, u32 uMaxNumberOfMachines, u32 uNumberOfLocalPlayers)
{
    State& rxState = *g_pxState;
    // The record table marks a running system, so a second Start fails here before it changes
    // anything.
    if (!TEVRA_VERIFY(!rxState.m_pxMachineInfo, "Tevra Network Transport System already initialised"))
        return false;

    // A client needs a single record, for its host. A server's request is held between 1 and the
    // maximum, so 0 gives 1.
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
    // The started flag and the machine count are set before GetPort is called, because it sizes a
    // new socket by the machine count only when the system is started.
    rxState.m_bStarted = true;

    // A socket already open comes from an earlier GetPort. It is used but not owned, so Stop
    // leaves it open.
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
    // The first window starts now. The maxima are not touched here; they carry over a restart
    // until ResetMaxStatistics.
    rxState.m_uStatisticsStart = Tevra_NetClock::GetMSecs();
    Tevra_InternetSimulation::Initialise();

    // The host's own players send no connect request, so their connect data goes from the hooks
    // straight back to the hooks.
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
    // False at this point means started without a socket: the records exist, so Stop must run
    // before another Start is accepted.
    return rxState.m_pxSocket != nullptr;
}

void Tevra_NetTransport_System::Stop()
{
    State& rxState = *g_pxState;
    // Makes a second Stop harmless, and keeps the host's players from being reported as gone
    // twice.
    if (!rxState.m_bStarted)
        return;
    Tevra_InternetSimulation::Shutdown();
    rxState.m_uConnectState = TEVRA_NETTRANSPORT_CONNECT_IDLE;
    rxState.m_uConnectAddress = 0;

    if (rxState.m_pxSocket)
    {
        // OnConnectionClosed reads the machine records, so the connections are closed while the
        // table still exists.
        rxState.m_pxSocket->CloseAllConnections(TEVRA_CLOSE_IN_ORDER);
        rxState.m_pxSocket->SetAcceptingConnections(false);
        // A borrowed socket stays open, with its connections closed and new ones refused, ready
        // for the next Start.
        if (rxState.m_bOwnsSocket)
            TEVRA_DELETE(rxState.m_pxSocket);
    }
    rxState.m_bOwnsSocket = false;
    // The counterpart of OnHostPlayerConnected in Start. It depends on m_bServer, so it runs
    // before that flag is cleared below.
    if (rxState.m_bServer && rxState.m_uLocalPlayers > 0)
        GetHooks().OnHostPlayerDisconnected();

    // Start refuses while this pointer is set, so a restart relies on the delete leaving it null.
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
    return g_pxState->m_bStarted;
}

bool Tevra_NetTransport_System::IsServer()
{
    return g_pxState->m_bServer;
}

// Opens the socket on first use, even before Start, so the port can be known early. Later calls
// only report the port.
u16 Tevra_NetTransport_System::GetPort()
{
    State& rxState = *g_pxState;
    if (!rxState.m_pxSocket)
    {
        // Before Start the machine count is not known, so the socket gets the default number of
        // connections and keeps it when Start takes it over.
        const u32 uConnections =
            rxState.m_bStarted ? rxState.m_uMaxNumberOfMachines : TEVRA_NETTRANSPORT_DEFAULT_MAX_CONNECTIONS;
        rxState.m_pxSocket = TEVRA_NEW Tevra_NetSocket(uConnections);
        // Passed by pointer: it carries the wanted port in and the port obtained out, which the
        // assertion below compares.
        u16 uPort = rxState.m_uLocalPort;
        if (!rxState.m_pxSocket || !rxState.m_pxSocket->Open(rxState.m_uBindAddress, &uPort))
        {
            // Another program holding the port is no fault of this one: the operator is told which port it was.
            if (rxState.m_uLocalPort != 0)
                Tevra_PlatformLogfile::DebugPrintf("The network port %u could not be opened: another program may be "
                                                   "using it.\n",
                                                   static_cast<unsigned>(rxState.m_uLocalPort));
            else
                Tevra_PlatformLogfile::DebugPrintf("No network port could be opened.\n");
            TEVRA_DELETE(rxState.m_pxSocket);
            // 0 tells the caller there is no port. No socket is kept, so the next call tries
            // again.
            return 0;
        }
        TEVRA_ASSERT(rxState.m_uLocalPort == 0 || uPort == rxState.m_uLocalPort, "local port mismatch");
    }
    return rxState.m_pxSocket->GetPort();
}

Tevra_NetSocket* Tevra_NetTransport_System::GetSocket()
{
    return g_pxState->m_pxSocket;
}

void Tevra_NetTransport_System::RemoveSocket()
{
    State& rxState = *g_pxState;
    // A running system still uses the socket for its connections, so Stop has to come first.
    if (!TEVRA_VERIFY(!rxState.m_bStarted, "Can't remove socket when TNTS initialised"))
        return;
    TEVRA_DELETE(rxState.m_pxSocket);
    rxState.m_bOwnsSocket = false;
}

// ------------------------------------------------------------------------------------------------------------
// Hosting and connecting

bool Tevra_NetTransport_System::StartHosting(bool bNoBroadcast)
{
    State& rxState = *g_pxState;
    // A key nobody can know makes a challenge nobody can compute for an address it does not receive at. Without
    // the system's random bytes the key would be known to all (zero), so no game is hosted.
    u32 uNonce = 0;
    // Drawn anew each time hosting starts, so a challenge from an earlier session does not match
    // the new key.
    if (!Tevra_PlatformRandom::GetSecureU32(uNonce) ||
        !Tevra_PlatformRandom::GetSecureBytes(rxState.m_auChallengeKey, CHALLENGE_KEY_SIZE))
    {
        Tevra_PlatformLogfile::DebugPrintf("The game cannot be hosted: the system's random source gave no bytes for "
                                           "the join challenge.\n");
        return false;
    }
    // Shifted to 31 bits, the same range DrawRandom31 gives.
    rxState.m_uNonce = uNonce >> 1;
    // The challenge windows are counted from this moment.
    rxState.m_uChallengeEpoch = Tevra_NetClock::GetMSecs();
    // Connections counted against an address in an earlier session do not hold it back in this
    // one.
    rxState.m_xConnectLimiter.Reset();
    if (!TEVRA_VERIFY(rxState.m_pxSocket, "no socket"))
        return false;
    rxState.m_pxSocket->SetAcceptingConnections(true);
    rxState.m_bHosting = true;
    // Without broadcast the game still accepts connections; only the socket's broadcast option is
    // left alone.
    if (!bNoBroadcast)
        rxState.m_pxSocket->SetBroadcast(true);
    return true;
}

void Tevra_NetTransport_System::StopHosting()
{
    State& rxState = *g_pxState;
    // Only new connections are refused. Machines that already joined keep their records and
    // connections until they close or Stop runs.
    if (rxState.m_pxSocket)
        rxState.m_pxSocket->SetAcceptingConnections(false);
    rxState.m_bHosting = false;
    rxState.m_bLANReporting = false;
}

bool Tevra_NetTransport_System::IsHosting()
{
    return g_pxState->m_bHosting;
}

void Tevra_NetTransport_System::SetLANReporting(bool bReporting)
{
    g_pxState->m_bLANReporting = bReporting;
}

bool Tevra_NetTransport_System::IsLANReporting()
{
    return g_pxState->m_bLANReporting;
}

bool Tevra_NetTransport_System::IsReportingOnLAN()
{
    // Reporting may be asked for before hosting starts, but it counts only while both flags are
    // set. StopHosting clears both, so it must be asked for again.
    return g_pxState->m_bLANReporting && g_pxState->m_bHosting;
}

bool Tevra_NetTransport_System::Connect(u32 uAddress)
{
    State& rxState = *g_pxState;
    if (!TEVRA_VERIFY(rxState.m_pxSocket, "no socket"))
        return false;
    // Only notes the request; the next Update opens the connection. True therefore means accepted
    // for trying, and a failure arrives later through OnConnectFailed. A second call before that
    // Update replaces the address.
    rxState.m_uConnectAddress = uAddress;
    rxState.m_uConnectState = TEVRA_NETTRANSPORT_CONNECT_REQUESTED;
    return true;
}

u32 Tevra_NetTransport_System::GetConnectState()
{
    return g_pxState->m_uConnectState;
}

// ------------------------------------------------------------------------------------------------------------
// The frame

void Tevra_NetTransport_System::Update()
{
    State& rxState = *g_pxState;
    if (!TEVRA_VERIFY(rxState.m_bStarted, "Tevra Network Transport System not initialised"))
        return;
    // One reading serves the whole frame, so the pings and the statistics window use the same
    // time.
    const u64 uNow = Tevra_NetClock::GetMSecs();

    for (u32 u = 0; u < rxState.m_uMaxNumberOfMachines; ++u)
    {
        Tevra_NetTransport_MachineInfo& rxInfo = rxState.m_pxMachineInfo[u];
        // The time is set to now and not moved on by one interval, so a long frame is followed by
        // one ping and not by a burst.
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
        // Without a socket or a connection there is no activation result to read, so 1 is reported
        // in its place.
        const u32 uResult = pxConnection ? pxConnection->GetActivationResult() : 1u;
        // Leaves the requested state before the result is examined, so one Connect makes one
        // attempt and the next frame does not repeat it.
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
    // m_bStarted is asked again because a hook may have called Stop during this frame, which frees
    // the records read below.
    if (uNow - rxState.m_uStatisticsStart > TEVRA_NETTRANSPORT_STATISTICS_MS && rxState.m_bStarted)
    {
        // Summed in 64 bits: the 32-bit counters of many machines, multiplied by 1000 below, would
        // not fit in 32.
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
        // Adding half the elapsed time rounds to the nearest: 5000 bytes in 3000 ms give 5001500 /
        // 3000 = 1667, where plain division gives 1666. uElapsed is above the window length here,
        // so it is not zero.
        rxState.m_uBytesPerSecondSent = static_cast<u32>((uSent * 1000 + uElapsed / 2) / uElapsed);
        rxState.m_uBytesPerSecondReceived = static_cast<u32>((uReceived * 1000 + uElapsed / 2) / uElapsed);
        if (rxState.m_uBytesPerSecondSent > rxState.m_uMaxBytesPerSecondSent)
            rxState.m_uMaxBytesPerSecondSent = rxState.m_uBytesPerSecondSent;
        if (rxState.m_uBytesPerSecondReceived > rxState.m_uMaxBytesPerSecondReceived)
            rxState.m_uMaxBytesPerSecondReceived = rxState.m_uBytesPerSecondReceived;
        // The next window starts now and not one fixed length later, so a late frame makes a
        // longer window, which the division by the real elapsed time allows for.
        rxState.m_uStatisticsStart = uNow;
    }
}

void Tevra_NetTransport_System::UpdateSocket()
{
    State& rxState = *g_pxState;
    if (!rxState.m_pxSocket)
        return;
    rxState.m_pxSocket->Update();
    // Asked after the socket's Update has returned, so the socket is not deleted while its own
    // code is still running. The system stays started, and the other methods have to cope with a
    // null socket.
    if (rxState.m_pxSocket->HasFailed())
    {
        // Forgotten after a fatal error; the next start makes a new one.
        TEVRA_DELETE(rxState.m_pxSocket);
        rxState.m_bOwnsSocket = false;
    }
}

void Tevra_NetTransport_System::UpdateConnections()
{
    State& rxState = *g_pxState;
    if (!rxState.m_pxSocket)
        return;
    if (rxState.m_pxSocket->IsConnected())
        rxState.m_pxSocket->ConnectionPass();
}

// ------------------------------------------------------------------------------------------------------------
// Connections and messages

void Tevra_NetTransport_System::OnConnectionClosed(Tevra_NetConnection* pxConnection)
{
    State& rxState = *g_pxState;
    // The connection this machine opened leads to its host; one it accepted belongs to a joining
    // machine and is found by its machine handle.
    if (pxConnection->IsInitiated())
    {
        // This machine's connection to its host.
        if (rxState.m_pxMachineInfo && rxState.m_pxMachineInfo[0].m_pxConnection == pxConnection)
            rxState.m_pxMachineInfo[0].Clear();
        GetHooks().OnHostLost(pxConnection->GetCloseReason());
        // Set after the hook, so during OnHostLost GetConnectState still gives the earlier state.
        rxState.m_uConnectState = TEVRA_NETTRANSPORT_CONNECT_IDLE;
        return;
    }
    Tevra_NetTransport_MachineInfo* pxInfo = MachineOf(pxConnection->GetMachine());
    // A connection that closes before it was bound to a machine has no record to release.
    if (!pxInfo)
        return;
    // Keeps an old connection from clearing a slot that now belongs to another one.
    if (!TEVRA_VERIFY(pxInfo->m_pxConnection == pxConnection, "machine/connection mismatch"))
        return;
    // The hook runs while the record is still filled, so it can read the machine's data. The
    // default hooks free their count here, but TakeMachineHandle also asks IsMachineValid, so the
    // slot is not given out again before Clear.
    GetHooks().OnMachineLost(static_cast<u32>(pxConnection->GetMachine()));
    pxInfo->Clear();
}

void Tevra_NetTransport_System::OnFatalSocketError(Tevra_NetSocket* pxSocket)
{
    TEVRA_FAIL("fatal error on network socket");
    TEVRA_ASSERT(pxSocket == g_pxState->m_pxSocket, "unexpected socket ptr");
    // Only tells the hooks; the socket itself is deleted by UpdateSocket once its Update has
    // returned.
    GetHooks().OnFatalSocketError();
}

void Tevra_NetTransport_System::OnMessageReceived(Tevra_NetConnection* pxConnection,
                                                  const Tevra_NetMessageHeader& xHeader, const u8* pcData,
                                                  bool bGuaranteed)
{
    GetHooks().OnMessageReceived(pxConnection->GetMachine(), xHeader, pcData, bGuaranteed);
}

bool Tevra_NetTransport_System::SendToMachine(u32 uMachine, const Tevra_NetMessageHeader& xHeader, const void* pData,
                                              bool bGuaranteed)
{
    State& rxState = *g_pxState;
    // While stopped the machine count is 0, so every handle is refused and the null table is not
    // read.
    if (!TEVRA_VERIFY(uMachine < rxState.m_uMaxNumberOfMachines, "invalid machine handle"))
        return false;
    Tevra_NetConnection* pxConnection = rxState.m_pxMachineInfo[uMachine].m_pxConnection;
    // No assertion: an empty slot is normal, for instance when the machine has just left.
    if (!pxConnection)
        return false;
    const u32 uTotalSize = TEVRA_NET_MESSAGE_HEADER_SIZE + xHeader.m_uDataSize;
    // Header and data together must stay below the buffer size. The datagram prefix is not
    // counted, since s_acSendBuffer has extra room for it.
    if (!TEVRA_VERIFY(uTotalSize < TEVRA_NETTRANSPORT_SYSTEM_BUFFERSIZE, "Packet buffer size too small"))
        return false;
    // A message without data may pass a null pointer.
    if (xHeader.m_uDataSize && !TEVRA_VERIFY(pData, "No message."))
        return false;
    Tevra_NetMessageDatagram xDatagram;
    xDatagram.m_xHeader = xHeader;
    xDatagram.m_pcData = static_cast<const u8*>(pData);
    // Every message is built in the same static buffer, so its bytes last only until the next
    // send, and two sends must not overlap.
    Tevra_RecordWriter xWriter(s_acSendBuffer, sizeof(s_acSendBuffer));
    xDatagram.Write(xWriter);
    if (!TEVRA_VERIFY(!xWriter.Failed(), "Packet buffer size too small"))
        return false;
    // Sends only the bytes written, prefix included, and not the whole buffer.
    return pxConnection->Send(s_acSendBuffer, xWriter.GetPosition(), bGuaranteed);
}

bool Tevra_NetTransport_System::SendToAllMachines(const Tevra_NetMessageHeader& xHeader, const void* pData,
                                                  bool bGuaranteed)
{
    bool bAll = true;
    for (u32 u = 0; u < g_pxState->m_uMaxNumberOfMachines; ++u)
    {
        // The send stands left of &&, so it runs even after an earlier failure: if machine 1
        // fails, machine 2 is still sent to and the result is false. With no valid machine the
        // result is true.
        if (g_pxState->m_pxMachineInfo[u].IsValid())
            bAll = SendToMachine(u, xHeader, pData, bGuaranteed) && bAll;
    }
    return bAll;
}

bool Tevra_NetTransport_System::SendToHost(const Tevra_NetMessageHeader& xHeader, const void* pData, bool bGuaranteed)
{
    // Meant for a client, whose record 0 is its host.
    return SendToMachine(0, xHeader, pData, bGuaranteed);
}

// Start and Stop both reset this to false, so it has to be set after Start.
void Tevra_NetTransport_System::SetAcceptUnguaranteed(bool bAccept)
{
    g_pxState->m_bAcceptUnguaranteed = bAccept;
}

bool Tevra_NetTransport_System::GetAcceptUnguaranteed()
{
    return g_pxState->m_bAcceptUnguaranteed;
}

void Tevra_NetTransport_System::CloseMachine(u32 uMachine, f32 fSeconds)
{
    if (!TEVRA_VERIFY(uMachine < g_pxState->m_uMaxNumberOfMachines, "invalid machine index"))
        return;
    Tevra_NetTransport_MachineInfo& rxInfo = g_pxState->m_pxMachineInfo[uMachine];
    if (!TEVRA_VERIFY(rxInfo.GetConnectionHandle(), "no connection"))
        return;
    // The record is not cleared here. It stays valid until the close is reported to
    // OnConnectionClosed, which tells the hooks and then clears it.
    rxInfo.m_pxConnection->SetClosed(fSeconds);
}

// ------------------------------------------------------------------------------------------------------------
// Reports of remote input

void Tevra_NetTransport_System::LogRemote(const char* pcFormat, ...)
{
    va_list xArgs;
    va_start(xArgs, pcFormat);
    // The limiter gets the network clock's time, so its lines per second follow that clock and not
    // the wall clock.
    s_xRemoteReports.VReport(Tevra_NetClock::GetMSecs(), pcFormat, xArgs);
    va_end(xArgs);
}

void Tevra_NetTransport_System::EndRemoteReportWindow()
{
    s_xRemoteReports.EndWindow();
}

u32 Tevra_NetTransport_System::GetRemoteReportCount()
{
    // The limiter belongs to the process, so the count is not separate for each State.
    return s_xRemoteReports.GetReportCount();
}

const char* Tevra_NetTransport_System::GetLastRemoteReport()
{
    return s_xRemoteReports.GetLastReport();
}
