// The network front's routing: SendToServer and the sends built on it, the dispatch of received messages, the
// received-message queue and the hand-over of messages to the external network.

#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageBuffer.h"
#include "Independent/Network/Tevra_MessagePool.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/Network/Tevra_Network_State.h"
#include "Independent/Network/Tevra_Network_Transport.h"

#include <cstring>

namespace
{
// The settings are read afresh at each call, so a hook installed or replaced between two messages
// applies to the next one.
const Tevra_Network_EntityRouting& Routing()
{
    return g_xNetworkSettings.m_xEntityRouting;
}

// Hooks are optional: with none set the message is simply not delivered and nothing is reported.
// The hook only borrows the message, since RouteAndRelease or SendToClient frees it afterwards.
void DeliverToClientEntity(Tevra_Message* pxMessage)
{
    if (Routing().pfnDeliverToClientEntity)
        Routing().pfnDeliverToClientEntity(pxMessage);
}

// Only the host gets here, from Route's default case, with To still holding the GUID the sender
// gave.
void DeliverToServerEntity(Tevra_Message* pxMessage)
{
    if (Routing().pfnDeliverToServerEntity)
        Routing().pfnDeliverToServerEntity(pxMessage);
}

// Both callers first copy From into To, so the hook finds the target player's GUID in To.
void DeliverToPlayer(Tevra_Message* pxMessage)
{
    if (Routing().pfnDeliverToPlayer)
        Routing().pfnDeliverToPlayer(pxMessage);
}

// Runs on host and client alike; it covers this machine only, and the host's relay reaches the
// others.
void DeliverToAllPlayers(Tevra_Message* pxMessage)
{
    if (Routing().pfnDeliverToAllPlayers)
        Routing().pfnDeliverToAllPlayers(pxMessage);
}

// Which player is left out isn't decided here: the hook gets only the message and has to work that
// out from it.
void DeliverToOtherPlayers(Tevra_Message* pxMessage)
{
    if (Routing().pfnDeliverToOtherPlayers)
        Routing().pfnDeliverToOtherPlayers(pxMessage);
}

// A client never relays, so a broadcast it receives from the host stops there instead of
// travelling round again. A host without an external network delivers locally only.
bool HostRelays()
{
    return g_xNetwork.m_bServer && g_xNetwork.m_bExternalNetworkActive;
}

// The host relays a message to every remote machine: an update message goes into the update packages when they
// take it, anything else (and what they decline) travels as it is.
void RelayToRemoteMachines(Tevra_Message* pxMessage)
{
    const Tevra_Network_UpdatePackageHooks& xPackages = g_xNetworkSettings.m_xUpdatePackageHooks;
    // The order of the tests matters: a guaranteed message is never offered to the packages, and a
    // hook that returns true has taken over the sending, so a direct send as well would deliver
    // the message twice.
    if (!pxMessage->IsGuaranteed() && xPackages.pfnTakeMessage && xPackages.pfnTakeMessage(pxMessage))
        return;
    Tevra_NetworkInternal::SendToAllRemoteMachines(pxMessage);
}

// A message for the client handler of the machine that holds player From, and none of it found.
void ReportUnknownClientMachine(Tevra_Guid uPlayer)
{
    // A level's message block may name any GUID: that is the level's fault, said at a limited rate.
    if (Tevra_InputRefusal::IsFileDriven())
    {
        Tevra_InputRefusal::Report("no machine found to send message to client machine with Guid %d",
                                   static_cast<int>(uPlayer));
        return;
    }
    TEVRA_ASSERT_FORMATTED(false, ("no machine found to send message to client machine with Guid %d",
                                   static_cast<int>(uPlayer)));
    Tevra_Network_State& xState = g_xNetwork;
    const u32 uNow = Tevra_Timers::GetMSecsSinceStart();
    // The flag lets the first report through whatever the clock says; without it, a start time of
    // 0 would silence reports early in the run. The unsigned subtraction survives a wrap of the
    // timer: last report at 0xFFFFFF00 and now at 0x100 gives 0x200, or 512 ms.
    if (xState.m_bUnknownMachineReported &&
        uNow - xState.m_uUnknownMachineReportMs < TEVRA_NETWORK_UNKNOWN_MACHINE_REPORT_MS)
        return;
    xState.m_bUnknownMachineReported = true;
    xState.m_uUnknownMachineReportMs = uNow;
    Tevra_PlatformLogfile::DebugPrintf("client machine with Guid %d does not exist. Known machines (%d) have players:-\n",
                                       static_cast<int>(uPlayer), static_cast<int>(xState.m_pxMachineHandles->GetCount()));
    Tevra_NetworkInternal::ForEachMachine([&](s32 iMachine) {
        const Tevra_Network_Machine& xMachine = xState.m_pxMachines[iMachine];
        // Machines without players are skipped because slot 0 holds a player only when the count
        // is above zero. Only that first player is listed for each machine.
        if (xMachine.m_uNumberOfPlayers > 0)
            Tevra_PlatformLogfile::DebugPrintf("%d: %d\n", static_cast<int>(iMachine),
                                               static_cast<int>(xMachine.m_auPlayers[0]));
    });
    Tevra_PlatformLogfile::DebugPrintf("This message will not be displayed again for at least 5 minutes\n");
}

// Host only: To 7..11.
void RouteHostOnly(Tevra_Message* pxMessage)
{
    Tevra_Network_State& xState = g_xNetwork;
    switch (pxMessage->GetTo())
    {
    case TEVRA_GUID_SERVERANDALLCLIENTS:
        // The server part runs first under its own address, then the fall-through readdresses the
        // same message for the clients.
        pxMessage->SetTo(TEVRA_GUID_SERVER);
        Tevra_Network::HandleServerMessage(pxMessage);
        [[fallthrough]];
    case TEVRA_GUID_ALLCLIENTS:
        pxMessage->SetTo(TEVRA_GUID_CLIENT);
        Tevra_NetworkInternal::SendToAllRemoteMachines(pxMessage);
        // A dedicated host has no client of its own, so only the remote machines get the message.
        if (!xState.m_bDedicated)
            Tevra_Network::HandleClientMessage(pxMessage);
        break;
    case TEVRA_GUID_ALLREMOTECLIENTS:
        pxMessage->SetTo(TEVRA_GUID_CLIENT);
        Tevra_NetworkInternal::SendToAllRemoteMachines(pxMessage);
        break;
    case TEVRA_GUID_ALLOTHERCLIENTS:
    {
        pxMessage->SetTo(TEVRA_GUID_CLIENT);
        // From names the player to leave out, and the whole machine holding it is skipped. With
        // machines 0 to 3 and the player on 2, the message goes to 1 and 3 and is handled on the
        // host. A negative result matches no machine, so nobody is left out.
        const s32 iHolder = Tevra_Network::FindMachineOfPlayer(pxMessage->GetFrom(), true);
        if (xState.m_bExternalNetworkActive)
        {
            Tevra_NetworkInternal::ForEachMachine([&](s32 iMachine) {
                if (iMachine > 0 && iMachine != iHolder)
                    Tevra_NetworkInternal::SendToMachine(pxMessage, static_cast<u32>(iMachine));
            });
        }
        if (!xState.m_bDedicated && iHolder != 0)
            Tevra_Network::HandleClientMessage(pxMessage);
        break;
    }
    case TEVRA_GUID_PLAYERCLIENT:
    {
        pxMessage->SetTo(TEVRA_GUID_CLIENT);
        // Here From is the player to reach, not the one to avoid. Index 0 is the host itself, a
        // positive index is a remote machine, and a negative one means no machine holds the
        // player.
        const s32 iMachine = Tevra_Network::FindMachineOfPlayer(pxMessage->GetFrom(), true);
        if (iMachine == 0)
            Tevra_Network::HandleClientMessage(pxMessage);
        else if (iMachine > 0)
            Tevra_NetworkInternal::SendToMachine(pxMessage, static_cast<u32>(iMachine));
        else
            ReportUnknownClientMachine(pxMessage->GetFrom());
        break;
    }
    default:
        break;
    }
}

// Decides from To alone whether a message is handled here, sent on, or both. It may rewrite To but
// never frees the message, which is left to RouteAndRelease. Handlers called from here may send
// messages of their own and so re-enter this function.
void Route(Tevra_Message* pxMessage)
{
    Tevra_Network_State& xState = g_xNetwork;
    // The host routes what another machine sent only when that machine may say it.
    if (xState.m_bServer && pxMessage->IsFromRemoteMachine() && !Tevra_Network_SenderCheck::MayRoute(*pxMessage))
        return;

    const Tevra_Guid uTo = pxMessage->GetTo();
    const Tevra_Guid uFrom = pxMessage->GetFrom();
    switch (uTo)
    {
    // The same address works on both sides: the host handles the message, while a client passes it
    // to machine 0, whose own Route then handles it.
    case TEVRA_GUID_SERVER:
        if (xState.m_bServer)
            Tevra_Network::HandleServerMessage(pxMessage);
        else
            Tevra_NetworkInternal::SendToMachine(pxMessage, 0);
        break;
    case TEVRA_GUID_CLIENT:
        Tevra_Network::HandleClientMessage(pxMessage);
        break;
    case TEVRA_GUID_CLIENTENTITIES:
        // Local delivery comes before the relay, and To stays unchanged so that each client
        // repeats this case for its own entities.
        if (!xState.m_bDedicated)
            DeliverToClientEntity(pxMessage);
        if (HostRelays())
            RelayToRemoteMachines(pxMessage);
        break;
    case TEVRA_GUID_PLAYER:
        if (xState.m_bServer)
        {
            // From holds the player to reach. If no machine holds that player, the message goes
            // nowhere and nothing is logged, unlike the TEVRA_GUID_PLAYERCLIENT case.
            const s32 iMachine = Tevra_Network::FindMachineOfPlayer(uFrom, true);
            if (iMachine == 0)
            {
                pxMessage->SetTo(uFrom);
                DeliverToPlayer(pxMessage);
            }
            else if (iMachine > 0)
            {
                // The address must change before sending: a client that received TEVRA_GUID_PLAYER
                // would send it straight back to the host, while TEVRA_GUID_LOCALPLAYER makes it
                // deliver on the spot.
                pxMessage->SetTo(TEVRA_GUID_LOCALPLAYER);
                Tevra_NetworkInternal::SendToMachine(pxMessage, static_cast<u32>(iMachine));
            }
        }
        else
        {
            Tevra_NetworkInternal::SendToMachine(pxMessage, 0);
        }
        break;
    case TEVRA_GUID_LOCALPLAYER:
        pxMessage->SetTo(uFrom);
        DeliverToPlayer(pxMessage);
        break;
    case TEVRA_GUID_ALLPLAYERS:
        DeliverToAllPlayers(pxMessage);
        if (HostRelays())
            RelayToRemoteMachines(pxMessage);
        break;
    case TEVRA_GUID_ALLOTHERPLAYERS:
        DeliverToOtherPlayers(pxMessage);
        if (HostRelays())
            RelayToRemoteMachines(pxMessage);
        break;
    case TEVRA_GUID_SERVERANDALLCLIENTS:
    case TEVRA_GUID_ALLCLIENTS:
    case TEVRA_GUID_ALLREMOTECLIENTS:
    case TEVRA_GUID_ALLOTHERCLIENTS:
    case TEVRA_GUID_PLAYERCLIENT:
        // These addresses need the host's view of all machines, so on a client the check fails and
        // the message is not routed.
        if (TEVRA_VERIFY(xState.m_bServer, "this isn't a server!"))
            RouteHostOnly(pxMessage);
        break;
    // Any other value is taken as the GUID of a single entity on the server. A client can't
    // deliver to it and passes the message to the host with To intact.
    default:
        if (xState.m_bServer)
        {
            DeliverToServerEntity(pxMessage);
        }
        else
        {
            // A client may address a server entity without naming a sender, as that same entity,
            // or under its initial client GUID.
            TEVRA_ASSERT(uFrom == TEVRA_GUID_UNREGISTERED || uFrom == uTo || uFrom == xState.m_uInitialClientGuid,
                         "client entities shouldn't send messages to other entities on the server");
            Tevra_NetworkInternal::SendToMachine(pxMessage, 0);
        }
        break;
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Network::SendToServer
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Network::SendToServer(Tevra_Message* pxMessage, bool bFree, bool bStampTime)
{
    Tevra_Network_State& xState = g_xNetwork;
    if (!TEVRA_VERIFY(xState.m_bInitialised, "network not initialised"))
        return;
    // A client without a connection has nowhere to send, whereas a host can route locally with no
    // external network.
    if (!TEVRA_VERIFY(xState.m_bServer || xState.m_bExternalNetworkActive, "No server OR external network!?"))
    {
        if (bFree)
            FreeMessage(pxMessage);
        return;
    }
    if (!TEVRA_VERIFY(pxMessage, "NULL message ptr"))
        return;
    if (bStampTime)
        pxMessage->SetSentTime(Tevra_Timers::GetGlobalTime());
    Tevra_NetworkInternal::RouteAndRelease(pxMessage, bFree);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_NetworkInternal::DispatchReceivedMessage
//   A message taken off the received queue goes where its To says, as it was sent: its time is the sender's.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_NetworkInternal::DispatchReceivedMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "NULL message ptr"))
        return;
    // Received messages are always freed after routing, so a handler that needs the contents later
    // must keep its own copy.
    RouteAndRelease(pxMessage, true);
}

void Tevra_NetworkInternal::RouteAndRelease(Tevra_Message* pxMessage, bool bFree)
{
    Tevra_Network_State& xState = g_xNetwork;
    // Counts nested calls, since a handler may send another message while this one is still being
    // routed.
    ++xState.m_uRoutingDepth;
    Route(pxMessage);
    --xState.m_uRoutingDepth;

    if (bFree)
        Tevra_Network::FreeMessage(pxMessage);
    // A requested stop waits for the outermost call, so the network isn't torn down under handlers
    // still on the stack. If a handler at depth 1 sends a message, that inner call goes to 2 and
    // back to 1 and leaves the request alone; the outer call reaches 0, frees its message and then
    // stops.
    if (xState.m_uRoutingDepth == 0 && xState.m_bStopRequested)
    {
        // Cleared before stopping, so that a message routed during the stop doesn't start a second
        // one.
        xState.m_bStopRequested = false;
        Tevra_Network::Stop();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Network::SendToClient
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Network::SendToClient(Tevra_Message* pxMessage, Tevra_Guid uPlayer)
{
    if (!TEVRA_VERIFY(g_xNetwork.m_bInitialised, "network not initialised") || !TEVRA_VERIFY(pxMessage, "NULL message ptr"))
        return;
    if (!TEVRA_VERIFY(g_xNetwork.m_bServer, "not server"))
    {
        FreeMessage(pxMessage);
        return;
    }
    // Without a player, To decides the destination. SendToServer stamps and frees the message, so
    // returning at once avoids a second free.
    if (uPlayer == TEVRA_GUID_UNREGISTERED)
    {
        SendToServer(pxMessage, true, true);
        return;
    }
    pxMessage->SetSentTime(Tevra_Timers::GetGlobalTime());
    // With a player named, Route is bypassed and To is not rewritten: the message goes to the one
    // machine holding that player. If none is found it is freed unsent.
    const s32 iMachine = FindMachineOfPlayer(uPlayer, false);
    if (iMachine == 0)
        DeliverToClientEntity(pxMessage);
    else if (iMachine > 0 && g_xNetwork.m_bExternalNetworkActive)
        Tevra_NetworkInternal::SendToMachine(pxMessage, static_cast<u32>(iMachine));
    FreeMessage(pxMessage);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Network::ForwardMessage
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Network::ForwardMessage(const Tevra_Message* pxMessage, Tevra_Guid uTo, Tevra_Guid uFrom, bool bGuaranteed)
{
    if (!TEVRA_VERIFY(pxMessage, "ERROR - message pointer is invalid"))
        return false;
    Tevra_Message* pxCopy = CreateMessage(pxMessage->GetMessageId(), pxMessage->GetDataSize(),
                                          pxMessage->GetClassification(), pxMessage->GetConstData());
    if (!pxCopy)
        return false;
    pxCopy->SetTo(uTo);
    // TEVRA_GUID_UNREGISTERED as uFrom means keep the original sender.
    pxCopy->SetFrom(uFrom != TEVRA_GUID_UNREGISTERED ? uFrom : pxMessage->GetFrom());
    pxCopy->SetSentTime(pxMessage->GetSentTime());
    // Forwarding can add the guarantee but never remove it.
    pxCopy->SetGuaranteed(pxMessage->IsGuaranteed() || bGuaranteed);
    pxCopy->SetForwarded(true);
    SendToServer(pxCopy, true, true);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Internal steps
// ---------------------------------------------------------------------------------------------------------------
void Tevra_NetworkInternal::SendToMachine(Tevra_Message* pxMessage, u32 uMachine)
{
    Tevra_Network_State& xState = g_xNetwork;
    if (!xState.m_bExternalNetworkActive || !xState.m_pxBuffers)
        return;
    // A client talks only to the host, so any index it passes becomes 0. On the host, 0 is the
    // host itself and is refused.
    if (!xState.m_bServer)
        uMachine = 0;
    else if (!TEVRA_VERIFY(uMachine != 0, "server shouldn't send messages to itself over external network"))
        return;
    xState.m_pxBuffers->Add(*pxMessage, uMachine);
}

// Meant for the host, as the callers here ensure: on a client SendToMachine would turn each index
// into 0.
void Tevra_NetworkInternal::SendToAllRemoteMachines(Tevra_Message* pxMessage)
{
    Tevra_Network_State& xState = g_xNetwork;
    if (!xState.m_bExternalNetworkActive)
        return;
    ForEachMachine([&](s32 iMachine) {
        if (iMachine > 0)
            SendToMachine(pxMessage, static_cast<u32>(iMachine));
    });
}

// Appends at the tail, so messages leave in arrival order. The queue links the messages
// themselves, so a message can be in it only once at a time.
void Tevra_NetworkInternal::QueueReceivedMessage(Tevra_Message* pxMessage)
{
    Tevra_Network_State& xState = g_xNetwork;
    TEVRA_ASSERT((xState.m_pxQueueTail == nullptr) == (xState.m_pxQueueHead == nullptr), "last should be 0 iff head is 0");
    Tevra_MessageAccess::SetNext(pxMessage, nullptr);
    const s32 iMachine = pxMessage->GetSourceMachine();
    // The range check guards the array index. A message from outside the range is still queued,
    // just not counted, and PopQueue applies the same test to keep the counts matched.
    if (iMachine >= 0 && static_cast<u32>(iMachine) < xState.m_uMaxNumberOfMachines)
    {
        ++xState.m_puQueuedFromMachine[iMachine];
        ++xState.m_uQueuedFromMachines;
    }
    // Queueing A then B gives head A and tail A, then A linked to B with tail B.
    if (xState.m_pxQueueTail)
        Tevra_MessageAccess::SetNext(xState.m_pxQueueTail, pxMessage);
    else
        xState.m_pxQueueHead = pxMessage;
    xState.m_pxQueueTail = pxMessage;
}

// Returns null on an empty queue; otherwise the caller becomes responsible for the message.
Tevra_Message* Tevra_NetworkInternal::PopQueue()
{
    Tevra_Network_State& xState = g_xNetwork;
    Tevra_Message* pxMessage = xState.m_pxQueueHead;
    if (!pxMessage)
        return nullptr;
    xState.m_pxQueueHead = Tevra_MessageAccess::GetNext(pxMessage);
    // Head and tail must become null together, or the next arrival would be linked behind a
    // message already taken off.
    if (!xState.m_pxQueueHead)
        xState.m_pxQueueTail = nullptr;
    const s32 iMachine = pxMessage->GetSourceMachine();
    // The test for a count above zero keeps both counters from dropping below zero.
    if (iMachine >= 0 && static_cast<u32>(iMachine) < xState.m_uMaxNumberOfMachines &&
        xState.m_puQueuedFromMachine[iMachine] > 0)
    {
        --xState.m_puQueuedFromMachine[iMachine];
        --xState.m_uQueuedFromMachines;
    }
    Tevra_MessageAccess::SetNext(pxMessage, nullptr);
    return pxMessage;
}

bool Tevra_NetworkInternal::IsMainThread()
{
    return std::this_thread::get_id() == g_xNetwork.m_xMainThread;
}

void Tevra_Network::PrintLine(const char16_t* pcLine)
{
    const Tevra_Network_ProjectHooks& xHooks = g_xNetworkSettings.m_xProjectHooks;
    if (xHooks.pfnPrintLine)
    {
        xHooks.pfnPrintLine(pcLine);
        return;
    }
    // Without a console the line goes to the debugger output.
    char acLine[512];
    Tevra_String::WideToUTF8(pcLine, acLine, sizeof(acLine));
    // The line is passed as an argument, not as the format, so a percent sign in it prints as it
    // is.
    Tevra_PlatformLogfile::DebugPrintf("%s\n", acLine);
}
