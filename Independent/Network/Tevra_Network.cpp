/*
 * Runs the engine's message network as one global session, from the making of its tables to their
 * release. Incoming traffic reaches ReceiveMessage from the transport and waits as pool messages
 * in a queue until Update dispatches it; outgoing traffic gathers in buffers that Flush empties at
 * a fixed interval. The transport also reports connections here: on a host a joining machine's
 * players get their GUIDs, on a client the connecting and connected flags change. The functions
 * share g_xNetwork, which lasts one session, and g_xNetworkSettings, which outlives it. Start has
 * to come first, a client then waits in WaitForClientGuids, and each frame reads with Update
 * before it sends with Flush.
 */
#include "Independent/Network/Tevra_Network.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Memory/Tevra_Poison.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageBuffer.h"
#include "Independent/Network/Tevra_MessagePool.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_NetworkMessages.h"
#include "Independent/Network/Tevra_Network_State.h"
#include "Independent/Network/Tevra_Network_Transport.h"
#include "Independent/Network/Tevra_Network_TransportLink.h"

#include <chrono>
#include <cstring>

// Start and ReleaseState both assign a fresh object to it as a whole, so a new session inherits
// nothing from the last one. References to it stay valid across a Stop, but the pointers inside do
// not.
Tevra_Network_State g_xNetwork;
// Holds the hooks, the transport, the host name and the engine message handlers. Keeping them
// apart from the state lets them be set before Start and survive its reset.
Tevra_Network_Settings g_xNetworkSettings;

namespace
{
// Frees everything Start made; the state returns to not initialised.
void ReleaseState()
{
    // The queue is detached first, so the state no longer points at messages that are on their way
    // back to the pool.
    Tevra_Message* pxMessage = g_xNetwork.m_pxQueueHead;
    g_xNetwork.m_pxQueueHead = nullptr;
    g_xNetwork.m_pxQueueTail = nullptr;
    while (pxMessage)
    {
        // The link has to be read before Give: afterwards the message belongs to the pool and its
        // link can no longer be relied on.
        Tevra_Message* pxNext = Tevra_NetworkInternal::NextInQueue(pxMessage);
        Tevra_MessagePool::Give(pxMessage);
        pxMessage = pxNext;
    }
    TEVRA_DELETE(g_xNetwork.m_pxBuffers);
    TEVRA_DELETE_ARRAY(g_xNetwork.m_pxRecycler);
    TEVRA_DELETE_ARRAY(g_xNetwork.m_puQueuedFromMachine);
    // The pool may go only after the loop above, which hands the queued messages back to it.
    Tevra_MessagePool::Destroy();
    TEVRA_DELETE_ARRAY(g_xNetwork.m_puPlayers);
    TEVRA_DELETE_ARRAY(g_xNetwork.m_puMachineOfPlayer);
    TEVRA_DELETE_ARRAY(g_xNetwork.m_pxMachines);
    TEVRA_DELETE(g_xNetwork.m_pxMachineHandles);
    g_xNetwork = Tevra_Network_State{};
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Network::Start
//   A host's local players take 1000 .. 1000 + n - 1 on machine 0, and joining machines continue from there. A
//   client knows no GUID until the host sends its first one (TEVRA_MSG_CLIENTGUID). A host without local players
//   (dedicated) keeps one machine slot more than asked for, since its own slot 0 holds nobody.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Network::Start(bool bExternalNetwork, bool bServer, MessageHandler pfnServerHandler,
                          MessageHandler pfnClientHandler, u32 uNumberOfLocalPlayers, u32 uMaxNumberOfPlayers,
                          u32 uMaxNumberOfMachines, const char* pcHostAddress)
{
    if (!TEVRA_VERIFY(!g_xNetwork.m_bInitialised, "network already initialised"))
        return false;
    // A client without an external network would have no host to talk to; only a host can run
    // purely locally.
    if (!TEVRA_VERIFY(bServer || bExternalNetwork, "No server OR external network!?"))
        return false;
    if (bExternalNetwork && !TEVRA_VERIFY(g_xNetworkSettings.m_pxTransport, "no network transport to start"))
        return false;
    if (!TEVRA_VERIFY(uNumberOfLocalPlayers <= uTEVRA_MAX_PLAYERS_PER_MACHINE, "max players too big"))
        return false;
    // The server handler has to be present exactly when this machine is the host, so a client must
    // pass null for it.
    TEVRA_ASSERT((pfnServerHandler != nullptr) == bServer, "(s_pfnProject_ServerMessageHandler != NULL) == s_bServer");

    Tevra_Network_State& xState = g_xNetwork;
    xState = Tevra_Network_State{};
    xState.m_bServer = bServer;
    xState.m_bExternalNetworkActive = bExternalNetwork;
    xState.m_bDedicated = bServer && uNumberOfLocalPlayers == 0;
    xState.m_pfnServerHandler = pfnServerHandler;
    xState.m_pfnClientHandler = pfnClientHandler;
    xState.m_xMainThread = std::this_thread::get_id();
    // Counting from the start keeps GetTimeSinceLastDispatch meaningful before the first message
    // has been dispatched.
    xState.m_uLastDispatchMs = Tevra_Timers::GetMSecsSinceStart();

    if (bServer)
    {
        // Local and remote GUIDs come from two counters. With 2 local players the local one runs
        // from 1000 and the remote one starts at 1002, so the first player to join cannot collide
        // with a local one.
        xState.m_uNextLocalGuid = TEVRA_GUID_FIRST_PLAYER;
        xState.m_uNextRemoteGuid = TEVRA_GUID_FIRST_PLAYER + uNumberOfLocalPlayers;
        xState.m_uInitialClientGuid = xState.m_bDedicated ? TEVRA_GUID_UNREGISTERED : TEVRA_GUID_FIRST_PLAYER;
        // A host hands out the GUIDs itself and has none to wait for.
        xState.m_bGuidReceived = true;
    }

    // Asked for 8 machines, a dedicated host gets 9 slots and a host with local players gets 8.
    // Without an external network slot 0 is the only one.
    xState.m_uMaxNumberOfMachines =
        bExternalNetwork ? uMaxNumberOfMachines + (uNumberOfLocalPlayers == 0 ? 1u : 0u) : 1u;
    // Slot 0 has to exist even when 0 machines were asked for, because this machine takes it
    // further down.
    if (xState.m_uMaxNumberOfMachines == 0)
        xState.m_uMaxNumberOfMachines = 1;
    xState.m_uMaxNumberOfPlayers = uMaxNumberOfPlayers;

    if (!Tevra_MessagePool::Create(TEVRA_NETWORK_MESSAGE_POOL_SIZE))
    {
        ReleaseState();
        return false;
    }
    // At least one entry is made, so a maximum of 0 players does not ask for an empty array.
    xState.m_puPlayers = TEVRA_NEW_ARRAY(Tevra_Guid, uMaxNumberOfPlayers ? uMaxNumberOfPlayers : 1u);
    xState.m_pxMachines = TEVRA_NEW_ARRAY(Tevra_Network_Machine, xState.m_uMaxNumberOfMachines);
    // One entry for each possible player GUID, the first and the last included.
    xState.m_puMachineOfPlayer = TEVRA_NEW_ARRAY(u16, TEVRA_GUID_LAST_PLAYER - TEVRA_GUID_FIRST_PLAYER + 1);
    xState.m_pxMachineHandles = TEVRA_NEW Tevra_HandleList(xState.m_uMaxNumberOfMachines);
    xState.m_puQueuedFromMachine = TEVRA_NEW_ARRAY(u32, xState.m_uMaxNumberOfMachines);
    // The counts have to begin at zero, as ReceiveMessage compares them with the machine's share
    // before it accepts anything.
    for (u32 u = 0; u < xState.m_uMaxNumberOfMachines; ++u)
        xState.m_puQueuedFromMachine[u] = 0;
    // The pool's messages beyond this machine's reserve, divided among the other machine slots. A client hears
    // only its host, which may send it a whole level's objects in a few frames as it joins: it gets all of them.
    const u32 uOtherMachines =
        bServer && xState.m_uMaxNumberOfMachines > 1 ? xState.m_uMaxNumberOfMachines - 1 : 1;
    // If the pool had 1000 messages and the reserve were 200, 800 would be shared: with 4 other
    // machines each may hold 200. With many machines the minimum share takes over, and the shares
    // can then add up to more than 800; the limit on the total in ReceiveMessage still holds them
    // to it.
    const u32 uShared = TEVRA_NETWORK_MESSAGE_POOL_SIZE - TEVRA_NETWORK_LOCAL_MESSAGE_RESERVE;
    xState.m_uMachineMessageShare = uShared / uOtherMachines > TEVRA_NETWORK_MIN_MACHINE_MESSAGE_SHARE
                                        ? uShared / uOtherMachines
                                        : TEVRA_NETWORK_MIN_MACHINE_MESSAGE_SHARE;
    // Set before the transport starts, because the failures below are undone by Stop, which
    // refuses to run while this flag is off.
    xState.m_bInitialised = true;

    // The first handle from the new list is expected to be 0, the machine to which the local
    // players are added next.
    const s32 iOwnMachine = TakeMachineHandle(uNumberOfLocalPlayers);
    TEVRA_ASSERT(iOwnMachine == 0, "machine 0 not free at start");
    if (bServer)
    {
        for (u32 u = 0; u < uNumberOfLocalPlayers; ++u)
            AddPlayerToMachine(TEVRA_GUID_FIRST_PLAYER + u, 0);
    }

    if (bExternalNetwork)
    {
        const Tevra_Network_UpdatePackageHooks& xPackages = g_xNetworkSettings.m_xUpdatePackageHooks;
        // From here on a failed start has to go through Stop, so that pfnStop matches this call.
        if (xPackages.pfnStart)
            xPackages.pfnStart();
        // A client needs buffers for one machine only, its host.
        xState.m_pxBuffers = TEVRA_NEW Tevra_MessageBufferManager(bServer ? xState.m_uMaxNumberOfMachines : 1u);

        Tevra_Network_Transport* pxTransport = g_xNetworkSettings.m_pxTransport;
        // When this fails, Stop still calls StopHosting (on a host) and Stop on the transport, so
        // a transport has to accept both after a Start that returned false.
        if (!pxTransport->Start(bServer, xState.m_uMaxNumberOfMachines, uNumberOfLocalPlayers))
        {
            Tevra_PlatformLogfile::DebugPrintf("The network could not be started.\n");
            Stop();
            return false;
        }
        if (bServer)
        {
            // Without hosting no machine can join: the start fails instead of running a host nobody can reach.
            if (!TEVRA_VERIFY(pxTransport->StartHosting(), "failed to start server. Need to add error handling."))
            {
                Stop();
                return false;
            }
            xState.m_bRecyclerActive = true;
        }
        else
        {
            // The flags are set before Connect, so that a result the transport reports from inside
            // that call is not overwritten here.
            xState.m_bConnecting = true;
            xState.m_bConnected = false;
            // Success means only that the attempt is under way. Start then returns true with the
            // client still connecting, and the outcome comes later through OnConnectAccepted,
            // OnConnectRejected or OnConnectFailed.
            if (!TEVRA_VERIFY(pcHostAddress && pcHostAddress[0], "must specific server address") ||
                !TEVRA_VERIFY(pxTransport->Connect(pcHostAddress), "failed to connect to the server address"))
            {
                Stop();
                return false;
            }
        }
    }
    // A host has nobody to connect to, so it counts as connected as soon as it has started, in a
    // local game too.
    if (bServer)
    {
        xState.m_bConnecting = false;
        xState.m_bConnected = true;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Network::Stop
//   A handler that stops the network while a received message is being routed would pull the pool from under
//   the routing: the stop then waits until the outermost routing call returns.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Network::Stop()
{
    Tevra_Network_State& xState = g_xNetwork;
    if (!TEVRA_VERIFY(xState.m_bInitialised, "network not initialised"))
        return;
    if (xState.m_uRoutingDepth > 0)
    {
        // The caller gets control back with the session still running, so code that follows a Stop
        // inside a handler must not assume that the state is gone.
        xState.m_bStopRequested = true;
        return;
    }
    xState.m_bAcceptUnguaranteed = false;
    if (xState.m_bExternalNetworkActive)
    {
        Tevra_Network_Transport* pxTransport = g_xNetworkSettings.m_pxTransport;
        if (pxTransport)
            pxTransport->SetAcceptUnguaranteed(false);
        // The buffers are flushed while the transport still runs; after its Stop the last buffered
        // messages would have no way out.
        if (xState.m_pxBuffers)
            xState.m_pxBuffers->FlushAll();
        const Tevra_Network_UpdatePackageHooks& xPackages = g_xNetworkSettings.m_xUpdatePackageHooks;
        if (xPackages.pfnStop)
            xPackages.pfnStop();
        if (pxTransport)
        {
            // Hosting ends before the transport itself stops, the reverse of the order in Start.
            if (xState.m_bServer)
                pxTransport->StopHosting();
            pxTransport->Stop();
        }
    }
    // Comes after the steps above, since they still read the role, the buffers and the
    // external-network flag that this resets.
    ReleaseState();
    Tevra_NetTransport_System::EndRemoteReportWindow();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Network::CreateMessage
// ---------------------------------------------------------------------------------------------------------------
Tevra_Message* Tevra_Network::CreateMessage(u16 uMessageId, u32 uDataSize, u16 uClassification, const void* pData)
{
    // A message ends up with no data, with the caller's data, or with cleared room of its own for
    // the caller to fill. Null comes back when the network is not running or no memory is left for
    // the message or its data.
    if (!TEVRA_VERIFY(g_xNetwork.m_bInitialised, "network not initialised"))
        return nullptr;
    Tevra_Message* pxMessage = Tevra_MessagePool::Take();
    if (!TEVRA_VERIFY(pxMessage, "failed to allocate network message"))
        return nullptr;
    pxMessage->m_uMessageId = uMessageId;
    pxMessage->m_uClassification = uClassification;
    pxMessage->m_uDataSize = uDataSize;
    if (uDataSize == 0)
        return pxMessage;
    if (pData)
    {
        // The data is borrowed, not copied: the message points at the caller's memory and does not
        // get FLAG_OWNS_DATA. That memory has to stay valid for as long as the message is in use.
        pxMessage->m_pData = const_cast<void*>(pData);
        return pxMessage;
    }
    if (uDataSize <= Tevra_Message::INLINE_DATA_BYTES)
    {
        // Cleared, as new owned data always is: the room may hold what the message carried before. (The whole
        // room at once costs a few stores; a cleared length the compiler cannot see is a call.) The room past the
        // data is not the message's to touch, as past a block of the heap.
        std::memset(pxMessage->m_auInlineData, 0, Tevra_Message::INLINE_DATA_BYTES);
        TEVRA_POISON(pxMessage->m_auInlineData + uDataSize, Tevra_Message::INLINE_DATA_BYTES - uDataSize);
        pxMessage->m_pData = pxMessage->m_auInlineData;
    }
    else
    {
        pxMessage->m_pData = TEVRA_NEW_ARRAY(u8, uDataSize);
    }
    // The inline room cannot be null, so only a failed heap allocation arrives here. The message
    // goes back to the pool, which would otherwise be one short.
    if (!pxMessage->m_pData)
    {
        Tevra_MessagePool::Give(pxMessage);
        return nullptr;
    }
    // Marks the data as the message's own, inline or on the heap. Messages without data or with
    // borrowed data have already returned without the flag.
    pxMessage->m_uFlags |= Tevra_Message::FLAG_OWNS_DATA;
    return pxMessage;
}

// Gives a message from CreateMessage back to the pool. Null is accepted and ignored, but the
// network has to be running, since the pool goes away with it.
void Tevra_Network::FreeMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(g_xNetwork.m_bInitialised, "network not initialised"))
        return;
    if (pxMessage)
        Tevra_MessagePool::Give(pxMessage);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Network::Update
//   A client steers its game clock toward the host's with the earliest sent time of this frame's messages. A
//   guaranteed message may have waited for a resend, so it counts only until the clock has a first sample.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Network::Update()
{
    Tevra_Network_State& xState = g_xNetwork;
    // A purely local game has no transport to read, so it has nothing to do here.
    if (!xState.m_bInitialised || !xState.m_bExternalNetworkActive)
        return;
    g_xNetworkSettings.m_pxTransport->Update();
    // The transport calls back into this class during its update, and game code run from there may
    // stop the network. The state is then already reset and must not be used further.
    if (!xState.m_bInitialised)
        return;

    // The clock is steered before the dispatch loop, which empties the queue these sent times are
    // read from.
    if (!xState.m_bServer && xState.m_pxQueueHead)
    {
        bool bFound = false;
        f32 fEarliest = 0.0f;
        for (const Tevra_Message* pxMessage = xState.m_pxQueueHead; pxMessage;
             pxMessage = Tevra_NetworkInternal::NextInQueue(pxMessage))
        {
            // Once the average is valid, a frame that brought only guaranteed messages gives no
            // sample at all.
            if (pxMessage->IsGuaranteed() && Tevra_Timers::IsFrameTimeAverageValid())
                continue;
            // With sent times 12.40, 12.35 and 12.38 the sample is 12.35. bFound lets the first
            // message set the value, whatever the 0 that fEarliest starts with.
            if (!bFound || pxMessage->GetSentTime() < fEarliest)
                fEarliest = pxMessage->GetSentTime();
            bFound = true;
        }
        if (bFound)
            Tevra_Timers::AddFrameTimeSample(fEarliest, GetPingSeconds(), false);
    }

    bool bDispatched = false;
    // Both conditions are read anew each round, because a handler may stop the network, which also
    // empties the queue.
    while (xState.m_bInitialised && xState.m_pxQueueHead)
    {
        // The message leaves the queue before it is dispatched, so a release of the remaining
        // queue does not meet it again.
        Tevra_Message* pxMessage = Tevra_NetworkInternal::PopQueue();
        Tevra_NetworkInternal::DispatchReceivedMessage(pxMessage);
        bDispatched = true;
    }
    // Only a frame that dispatched something moves this time, so GetTimeSinceLastDispatch keeps
    // growing while nothing arrives.
    if (bDispatched && xState.m_bInitialised)
        xState.m_uLastDispatchMs = Tevra_Timers::GetMSecsSinceStart();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Network::Flush
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Network::Flush()
{
    Tevra_Network_State& xState = g_xNetwork;
    if (!xState.m_bInitialised)
        return;
    const Tevra_Network_UpdatePackageHooks& xPackages = g_xNetworkSettings.m_xUpdatePackageHooks;
    const Tevra_Network_EntityRouting& xRouting = g_xNetworkSettings.m_xEntityRouting;
    const bool bPackages = xState.m_bServer && xState.m_bExternalNetworkActive;

    // Frames add up until the interval is reached. If it were 0.05 s, frames of 0.03 s would give
    // 0.03, then 0.06 and a pass: every second frame. The surplus of 0.01 is dropped, not carried
    // over.
    xState.m_fFlushAccumulator += Tevra_Timers::GetFrameTime();
    const bool bFlushPass = xState.m_fFlushAccumulator >= TEVRA_NETWORK_FLUSH_INTERVAL;
    if (bFlushPass)
        xState.m_fFlushAccumulator = 0.0f;
    if (xState.m_bServer)
    {
        // Packages are prepared each frame but sent only on a flush pass. The routing in between
        // runs each frame, in a local game too, and is told whether this is a pass.
        if (bPackages && xPackages.pfnPreparePackages)
            xPackages.pfnPreparePackages();
        if (xRouting.pfnSendAllClientUpdates)
            xRouting.pfnSendAllClientUpdates(bFlushPass);
        // Comes before FlushAll below, so that whatever the hook puts into the buffers leaves in
        // the same pass.
        if (bFlushPass && bPackages && xPackages.pfnSendPackages)
            xPackages.pfnSendPackages();
    }
    // Checked again because the hooks above run outside code: after a stop the buffers no longer
    // exist. A local game ends here as well, as it never made any.
    if (!xState.m_bInitialised || !xState.m_bExternalNetworkActive)
        return;
    if (bFlushPass)
        xState.m_pxBuffers->FlushAll();
    // The socket was read by this frame's Update; what came since is read by the next one, which hands it on in
    // the same frame and order as a second read here would have.
    g_xNetworkSettings.m_pxTransport->UpdateConnections();
}

// Empties the buffers at once, without waiting for the interval. The accumulator is left alone, so
// the next regular pass is not delayed. Without an external network there are no buffers and
// nothing happens.
void Tevra_Network::FlushPending()
{
    if (g_xNetwork.m_bInitialised && g_xNetwork.m_pxBuffers)
        g_xNetwork.m_pxBuffers->FlushAll();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Network::WaitForClientGuids
//   The host sends the GUID right after it accepts the connection, so the wait is short; but a host that goes
//   away before it does would keep the client here for ever. The wait ends when the connection is lost (the
//   disconnect reason then tells the game why) or after 30 s, reported as a time-out. The wait lies within one
//   frame, where a clock of fixed frames (a repeatable run's) stands still: the 30 s are also counted on the real
//   clock.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Network::WaitForClientGuids()
{
    Tevra_Network_State& xState = g_xNetwork;
    if (!TEVRA_VERIFY(xState.m_bInitialised, "network not initialised"))
        return false;
    // Credits the flush timer with 0.1 s, so the next pass is due as soon as this and the
    // following frame times reach the interval.
    xState.m_fFlushAccumulator = 0.1f;
    if (!xState.m_bServer && xState.m_bExternalNetworkActive)
    {
        TEVRA_ASSERT(!IsWaitingForClientGuid(), "client guids not recieved; will block");
        // The elapsed time is an unsigned difference, which stays right when the counter wraps:
        // from 0xFFFFFFF0 to 0x00000010 gives 0x20, that is 32 ms.
        const u32 uStart = Tevra_Timers::GetMSecsSinceStart();
        const auto xRealEnd =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(TEVRA_NETWORK_CLIENTGUID_WAIT_MS);
        while (xState.m_bInitialised && IsWaitingForClientGuid())
        {
            // OnConnectRejected, OnConnectFailed and OnHostLost clear both flags, so this ends the
            // wait as soon as the attempt or the connection is over.
            if (!xState.m_bConnected && !xState.m_bConnecting)
                break;
            if (Tevra_Timers::GetMSecsSinceStart() - uStart >= TEVRA_NETWORK_CLIENTGUID_WAIT_MS ||
                std::chrono::steady_clock::now() >= xRealEnd)
            {
                // A reason that is already recorded says more than a time-out, so it is kept.
                if (xState.m_uDisconnectReason == TEVRA_NDR_NOTDISCONNECTED)
                    xState.m_uDisconnectReason = TEVRA_NDR_TIMEOUT;
                // Only the flags change: the session stays initialised after a time-out, and
                // ending it is left to the caller.
                xState.m_bConnected = false;
                xState.m_bConnecting = false;
                break;
            }
            // This is a full Update: other messages that arrive with the GUID are dispatched too,
            // so their handlers can run during the wait.
            Update();
            // Sleeps only while the GUID is still missing, so its arrival is not followed by a
            // needless pause.
            if (IsWaitingForClientGuid())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // IsWaitingForClientGuid is also false once the network has stopped, so the first test is
        // needed to keep a stop during the wait from passing as success.
        if (!xState.m_bInitialised || IsWaitingForClientGuid())
            return false;
    }
    // Unguaranteed traffic is let in only now that the client knows its own GUID. A host and a
    // local game get here without any wait.
    xState.m_bAcceptUnguaranteed = true;
    if (xState.m_bExternalNetworkActive)
        g_xNetworkSettings.m_pxTransport->SetAcceptUnguaranteed(true);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Network::IsNetworkInitialised()
{
    return g_xNetwork.m_bInitialised;
}

bool Tevra_Network::IsServer()
{
    return g_xNetwork.m_bInitialised && g_xNetwork.m_bServer;
}

// A host with local players is server and client at once; only a dedicated host is not a client.
bool Tevra_Network::IsClient()
{
    return g_xNetwork.m_bInitialised && !g_xNetwork.m_bDedicated;
}

bool Tevra_Network::IsDedicatedServer()
{
    return g_xNetwork.m_bInitialised && g_xNetwork.m_bDedicated;
}

bool Tevra_Network::IsExternalNetworkActive()
{
    return g_xNetwork.m_bInitialised && g_xNetwork.m_bExternalNetworkActive;
}

// Reads the flag without asking whether the network runs, as IsConnected does; outside a session
// both give the state's defaults.
bool Tevra_Network::IsConnecting()
{
    return g_xNetwork.m_bConnecting;
}

bool Tevra_Network::IsConnected()
{
    return g_xNetwork.m_bConnected;
}

// The reason lives in the session's state and is lost when Stop resets it, so it has to be read
// before that.
u32 Tevra_Network::GetDisconnectReason()
{
    return g_xNetwork.m_uDisconnectReason;
}

bool Tevra_Network::IsWaitingForClientGuid()
{
    return g_xNetwork.m_bInitialised && !g_xNetwork.m_bServer && !g_xNetwork.m_bGuidReceived;
}

u32 Tevra_Network::GetNumberOfPlayers()
{
    return g_xNetwork.m_uNumberOfPlayers;
}

u32 Tevra_Network::GetMaxNumberOfPlayers()
{
    return g_xNetwork.m_uMaxNumberOfPlayers;
}

u32 Tevra_Network::GetMaxNumberOfMachines()
{
    return g_xNetwork.m_uMaxNumberOfMachines;
}

u32 Tevra_Network::GetNumberOfFreeMessages()
{
    return Tevra_MessagePool::GetNumberFree();
}

// Seconds since Update last dispatched a message, or since Start if it has not yet done so: 2500
// ms give 2.5. Without a session the result is 0.
f32 Tevra_Network::GetTimeSinceLastDispatch()
{
    if (!g_xNetwork.m_bInitialised)
        return 0.0f;
    return static_cast<f32>(Tevra_Timers::GetMSecsSinceStart() - g_xNetwork.m_uLastDispatchMs) * 0.001f;
}

// ---------------------------------------------------------------------------------------------------------------
// Statistics
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_Network::GetPing(Tevra_Guid uPlayer)
{
    if (!IsServer() || !g_xNetwork.m_bExternalNetworkActive)
        return 0;
    const s32 iMachine = FindMachineOfPlayer(uPlayer, false);
    // A negative result means the player has no machine, and machine 0 is the host's own, which
    // has no connection to measure. Both give a ping of 0.
    if (iMachine <= 0)
        return 0;
    return g_xNetworkSettings.m_pxTransport->GetPing(static_cast<u32>(iMachine));
}

// Negative machine numbers are turned away first, because the cast would make 4294967295 out of
// -1.
u64 Tevra_Network::GetTimeSinceLastReceived(s32 iMachine)
{
    if (!g_xNetwork.m_bInitialised || !g_xNetworkSettings.m_pxTransport || iMachine < 0)
        return 0;
    return g_xNetworkSettings.m_pxTransport->GetTimeSinceLastReceived(static_cast<u32>(iMachine));
}

// The client's ping to its host, which is machine 0 there, in seconds: 45 ms give 0.045. A host
// and a local game get 0. Update passes it on with each clock sample.
f32 Tevra_Network::GetPingSeconds()
{
    if (!g_xNetwork.m_bInitialised || g_xNetwork.m_bServer || !g_xNetwork.m_bExternalNetworkActive)
        return 0.0f;
    return static_cast<f32>(g_xNetworkSettings.m_pxTransport->GetPing(0)) / 1000.0f;
}

namespace
{
// The settings hold a transport even when no session runs, so the pointer alone proves nothing.
// The statistics below ask through here and report 0 unless an external session is active.
Tevra_Network_Transport* RunningTransport()
{
    return Tevra_Network::IsExternalNetworkActive() ? g_xNetworkSettings.m_pxTransport : nullptr;
}
} // namespace

u32 Tevra_Network::GetBytesPerSecondSent()
{
    Tevra_Network_Transport* pxTransport = RunningTransport();
    return pxTransport ? pxTransport->GetBytesPerSecondSent() : 0;
}

u32 Tevra_Network::GetBytesPerSecondReceived()
{
    Tevra_Network_Transport* pxTransport = RunningTransport();
    return pxTransport ? pxTransport->GetBytesPerSecondReceived() : 0;
}

u32 Tevra_Network::GetMaxBytesPerSecondSent()
{
    Tevra_Network_Transport* pxTransport = RunningTransport();
    return pxTransport ? pxTransport->GetMaxBytesPerSecondSent() : 0;
}

u32 Tevra_Network::GetMaxBytesPerSecondReceived()
{
    Tevra_Network_Transport* pxTransport = RunningTransport();
    return pxTransport ? pxTransport->GetMaxBytesPerSecondReceived() : 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Network::SetHostName(const char16_t* pcName)
{
    char16_t* pcHostName = g_xNetworkSettings.m_acHostName;
    u32 u = 0;
    // Longer names are cut and a null pointer gives an empty name. The terminator can land at
    // index TEVRA_NETWORK_HOST_NAME_CHARS, so the array needs one element more than that.
    for (; pcName && u < TEVRA_NETWORK_HOST_NAME_CHARS && pcName[u] != 0; ++u)
        pcHostName[u] = pcName[u];
    pcHostName[u] = 0;
}

const char16_t* Tevra_Network::GetHostName()
{
    return g_xNetworkSettings.m_acHostName;
}

Tevra_Guid Tevra_Network::GetPlayerGuidByName(const char16_t* pcName, bool bFlag)
{
    const Tevra_Network_ProjectHooks& xHooks = g_xNetworkSettings.m_xProjectHooks;
    if (!g_xNetwork.m_bInitialised || !xHooks.pfnFindPlayerByName || !pcName)
        return TEVRA_GUID_UNREGISTERED;
    return xHooks.pfnFindPlayerByName(pcName, bFlag);
}

// Null means that no session runs or that the game has set no hook for names, so callers have to
// check before they use the text.
const char16_t* Tevra_Network::GetPlayerName(Tevra_Guid uPlayer)
{
    const Tevra_Network_ProjectHooks& xHooks = g_xNetworkSettings.m_xProjectHooks;
    if (!g_xNetwork.m_bInitialised || !xHooks.pfnGetPlayerName)
        return nullptr;
    return xHooks.pfnGetPlayerName(uPlayer);
}

// ---------------------------------------------------------------------------------------------------------------
// Hooks
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Network::SetEntityRouting(const Tevra_Network_EntityRouting& xRouting)
{
    // The table is copied, so the caller's own may go away afterwards. Flush reads it anew on each
    // call, which lets a change take effect without a restart.
    g_xNetworkSettings.m_xEntityRouting = xRouting;
}

void Tevra_Network::SetProjectHooks(const Tevra_Network_ProjectHooks& xHooks)
{
    g_xNetworkSettings.m_xProjectHooks = xHooks;
}

const Tevra_Network_ProjectHooks& Tevra_Network::GetProjectHooks()
{
    return g_xNetworkSettings.m_xProjectHooks;
}

void Tevra_Network::SetUpdatePackageHooks(const Tevra_Network_UpdatePackageHooks& xHooks)
{
    g_xNetworkSettings.m_xUpdatePackageHooks = xHooks;
}

void Tevra_Network::SetChatHooks(const Tevra_Network_ChatHooks& xHooks)
{
    g_xNetworkSettings.m_xChatHooks = xHooks;
}

void Tevra_Network::SetEngineMessageHandler(u16 uMessageId, MessageHandler pfnHandler)
{
    // The ID is used directly as an index into the handler table, so one outside the engine's
    // range must not get past this line. A second handler for the same ID replaces the first.
    if (!TEVRA_VERIFY(uMessageId < TEVRA_MSG_NUM_ENGINE_IDS, "not an engine message ID"))
        return;
    g_xNetworkSettings.m_apfnEngineHandlers[uMessageId] = pfnHandler;
}

// The built-in link is the transport until another one is set. The settings are a global object,
// so this runs during static initialisation, and GetInstance has to work that early.
Tevra_Network_Settings::Tevra_Network_Settings() : m_pxTransport(&Tevra_Network_TransportLink::GetInstance())
{
}

// Null brings back the built-in link. Only the pointer is kept, so the transport has to outlive
// its use here. It may change only between sessions, because Stop has to reach the same transport
// that Start started.
void Tevra_Network::SetTransport(Tevra_Network_Transport* pxTransport)
{
    TEVRA_ASSERT(!g_xNetwork.m_bInitialised, "transport changed while the network runs");
    g_xNetworkSettings.m_pxTransport = pxTransport ? pxTransport : &Tevra_Network_TransportLink::GetInstance();
}

Tevra_Network_Transport* Tevra_Network::GetTransport()
{
    return g_xNetworkSettings.m_pxTransport;
}

// ---------------------------------------------------------------------------------------------------------------
// Transport entry points
// ---------------------------------------------------------------------------------------------------------------
// ---------------------------------------------------------------------------------------------------------------
// Tevra_Network::ReceiveMessage
//   Received messages wait in the queue until the next Update dispatches them, each holding a pool message. A
//   machine that sends more than it may hold, or more than the pool can spare beyond this machine's reserve,
//   loses what is over: the rest of the pool stays for this machine's own messages (a joining machine's GUID
//   among them) and for the other machines.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Network::ReceiveMessage(u32 uMachine, const Tevra_Message& xMessage)
{
    Tevra_Network_State& xState = g_xNetwork;
    if (!xState.m_bInitialised)
        return false;
    // A bundle is opened at once and takes no pool message itself. The sender's machine and the
    // guarantee go along to Unpack.
    if (xMessage.GetMessageId() == TEVRA_MSG_BUNDLE)
        return Tevra_MessageBuffer::Unpack(static_cast<const u8*>(xMessage.GetConstData()), xMessage.GetDataSize(),
                                           xMessage.IsGuaranteed(), uMachine);
    // Has to come before the counters below, which are indexed by the machine.
    if (uMachine >= xState.m_uMaxNumberOfMachines)
        return false;
    // The first limit holds back one busy machine, the second all of them together. With a pool of
    // 1000, a reserve of 200 and 4 machines, a machine that holds 200 loses its next message, and
    // so does any machine once 800 are queued.
    if (xState.m_puQueuedFromMachine[uMachine] >= xState.m_uMachineMessageShare ||
        xState.m_uQueuedFromMachines >= TEVRA_NETWORK_MESSAGE_POOL_SIZE - TEVRA_NETWORK_LOCAL_MESSAGE_RESERVE)
    {
        Tevra_NetTransport_System::LogRemote("messages from machine %u dropped: it holds %u of the message pool",
                                             uMachine, xState.m_puQueuedFromMachine[uMachine]);
        return false;
    }
    // No data pointer is passed, so the message gets room of its own. It waits until a later
    // dispatch and must not depend on the transport's memory.
    Tevra_Message* pxMessage = CreateMessage(xMessage.GetMessageId(), xMessage.GetDataSize(),
                                             xMessage.GetClassification());
    if (!pxMessage)
        return false;
    // A message without data was given no room, so there is nothing to copy into.
    if (xMessage.GetDataSize() > 0)
        std::memcpy(pxMessage->m_pData, xMessage.GetConstData(), xMessage.GetDataSize());
    pxMessage->m_uTo = xMessage.GetTo();
    pxMessage->m_uFrom = xMessage.GetFrom();
    pxMessage->m_fSentTime = xMessage.GetSentTime();
    pxMessage->SetGuaranteed(xMessage.IsGuaranteed());
    pxMessage->m_iSourceMachine = static_cast<s32>(uMachine);
    Tevra_NetworkInternal::QueueReceivedMessage(pxMessage);
    // True means only that the message is queued; no handler has seen it yet.
    return true;
}

// Host only: gives each player on the new machine a GUID, sends that GUID to the client and tells
// the game. A machine with 2 players causes two GUID messages and two hook calls, both with the
// same address and connect data.
void Tevra_Network::OnMachineConnected(u32 uMachine, u32 uPlayers, u32 uAddress, u16 uPort,
                                       const u8* pConnectData, u32 uConnectDataSize)
{
    if (!TEVRA_VERIFY(IsServer(), "machine connected on a client"))
        return;
    const Tevra_Network_State& xState = g_xNetwork;
    const Tevra_Network_ProjectHooks& xHooks = g_xNetworkSettings.m_xProjectHooks;
    for (u32 u = 0; u < uPlayers; ++u)
    {
        const Tevra_Guid uPlayer = AllocatePlayerGuid(true);
        if (uPlayer == TEVRA_GUID_UNREGISTERED)
        {
            // The transport asked before it accepted; should the GUIDs have gone meanwhile, the machine leaves.
            Tevra_PlatformLogfile::DebugPrintf("no player GUID left for machine %u\n", uMachine);
            if (xState.m_bExternalNetworkActive)
                g_xNetworkSettings.m_pxTransport->CloseMachine(uMachine, 0.0f);
            return;
        }
        AddPlayerToMachine(uPlayer, static_cast<s32>(uMachine));
        Tevra_Message* pxMessage = CreateMessage(TEVRA_MSG_CLIENTGUID, Tevra_Network_PlayerGuidData::SIZE, 0);
        Tevra_Network_PlayerGuidData xGuid;
        xGuid.m_uPlayer = uPlayer;
        if (pxMessage && Tevra_WriteMessageData(*pxMessage, xGuid))
        {
            pxMessage->SetTo(TEVRA_GUID_PLAYERCLIENT);
            pxMessage->SetFrom(uPlayer);
            // The client blocks in WaitForClientGuids until this arrives; if it were lost and not
            // sent again, the client would sit out the whole time-out.
            pxMessage->SetGuaranteed(true);
            SendToServer(pxMessage, true, true);
        }
        // The game hears of the player after the GUID message has been handed over for sending, so
        // anything the hook sends follows it.
        if (xHooks.pfnOnPlayerConnected)
            xHooks.pfnOnPlayerConnected(uAddress, uPort, uPlayer, pConnectData, uConnectDataSize);
    }
}

// Host only: the game is told of each player while the machine still lists them, and only then is
// the machine removed. The other way round there would be no players left to report.
void Tevra_Network::OnMachineLost(u32 uMachine)
{
    if (!IsServer())
        return;
    const Tevra_Network_ProjectHooks& xHooks = g_xNetworkSettings.m_xProjectHooks;
    if (xHooks.pfnOnPlayerDisconnected)
    {
        for (u32 u = 0; u < GetMachinePlayerCount(static_cast<s32>(uMachine)); ++u)
            xHooks.pfnOnPlayerDisconnected(GetMachinePlayer(static_cast<s32>(uMachine), u));
    }
    RemoveMachine(static_cast<s32>(uMachine));
}

void Tevra_Network::OnConnectAccepted()
{
    g_xNetwork.m_bConnecting = false;
    g_xNetwork.m_bConnected = true;
}

// Clearing both flags also ends a wait in WaitForClientGuids, and the reason given here tells the
// game why.
void Tevra_Network::OnConnectRejected(u32 uDisconnectReason)
{
    g_xNetwork.m_bConnecting = false;
    g_xNetwork.m_bConnected = false;
    g_xNetwork.m_uDisconnectReason = uDisconnectReason;
}

// Unlike a refusal, a failed attempt brings no reason with it, so the recorded one stays as it
// was.
void Tevra_Network::OnConnectFailed()
{
    g_xNetwork.m_bConnecting = false;
    g_xNetwork.m_bConnected = false;
}

void Tevra_Network::OnHostLost(u32 uDisconnectReason)
{
    // The reason counts only if the connection stood until now, so this test has to come before
    // the flags are cleared. After a refusal or a time-out m_bConnected is already false, and the
    // reason recorded then is not overwritten by the loss that follows.
    if (g_xNetwork.m_bConnected && uDisconnectReason != TEVRA_NDR_NOTDISCONNECTED)
        g_xNetwork.m_uDisconnectReason = uDisconnectReason;
    g_xNetwork.m_bConnecting = false;
    g_xNetwork.m_bConnected = false;
}
