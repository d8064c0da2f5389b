// The network front's players and machines: the GUID allocator and its recycler, machine slots and their player
// lists, the game's player list and the kick.

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessagePool.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_NetworkMessages.h"
#include "Independent/Network/Tevra_Network_State.h"
#include "Independent/Network/Tevra_Network_Transport.h"

namespace
{
bool IsMachineInUse(s32 iMachine)
{
    return g_xNetwork.m_bInitialised && iMachine >= 0 && static_cast<u32>(iMachine) < g_xNetwork.m_uMaxNumberOfMachines &&
           g_xNetwork.m_pxMachineHandles->IsHandleInUse(iMachine);
}

// ---------------------------------------------------------------------------------------------------------------
// The recycler: GUIDs of players who left rest 30 s before they are handed out again, so that a late message to
// the old player never reaches the new one. Every departed GUID comes back: machines that connect and leave over
// and over use the same GUIDs again instead of walking the counter out of the players' range. The ring starts
// small and doubles when full, up to one entry per player GUID, so no GUID is ever dropped.
// ---------------------------------------------------------------------------------------------------------------
constexpr u32 RECYCLER_MAX_ENTRIES = TEVRA_GUID_LAST_ISSUED_PLAYER - TEVRA_GUID_FIRST_PLAYER + 1;

// Whether a GUID is one this machine may hand out to a player: the lower part of the players' range only.
bool IsIssuableGuid(Tevra_Guid uGuid)
{
    return uGuid >= TEVRA_GUID_FIRST_PLAYER && uGuid <= TEVRA_GUID_LAST_ISSUED_PLAYER;
}

Tevra_Network_RecyclerEntry& RecyclerEntry(u32 uIndex)
{
    Tevra_Network_State& xState = g_xNetwork;
    return xState.m_pxRecycler[(xState.m_uRecyclerHead + uIndex) % xState.m_uRecyclerCapacity];
}

bool GrowRecycler()
{
    Tevra_Network_State& xState = g_xNetwork;
    if (xState.m_uRecyclerCapacity >= RECYCLER_MAX_ENTRIES)
        return false;
    u32 uCapacity = xState.m_uRecyclerCapacity ? xState.m_uRecyclerCapacity * 2 : TEVRA_NETWORK_RECYCLER_ENTRIES;
    if (uCapacity > RECYCLER_MAX_ENTRIES)
        uCapacity = RECYCLER_MAX_ENTRIES;
    Tevra_Network_RecyclerEntry* pxEntries = TEVRA_NEW_ARRAY(Tevra_Network_RecyclerEntry, uCapacity);
    if (!pxEntries)
        return false;
    for (u32 u = 0; u < xState.m_uRecyclerCount; ++u)
        pxEntries[u] = RecyclerEntry(u);
    TEVRA_DELETE_ARRAY(xState.m_pxRecycler);
    xState.m_pxRecycler = pxEntries;
    xState.m_uRecyclerCapacity = uCapacity;
    xState.m_uRecyclerHead = 0;
    return true;
}

void RecyclerPut(Tevra_Guid uGuid)
{
    Tevra_Network_State& xState = g_xNetwork;
    if (!xState.m_bRecyclerActive || !Tevra_IsPlayerGuid(uGuid))
        return;
    for (u32 u = 0; u < xState.m_uRecyclerCount; ++u)
    {
        if (!TEVRA_VERIFY(RecyclerEntry(u).m_uGuid != uGuid, "duplicate guid in recycler"))
            return;
    }
    if (xState.m_uRecyclerCount == xState.m_uRecyclerCapacity &&
        !TEVRA_VERIFY(GrowRecycler(), "not enough storage to recycle guid"))
        return;
    Tevra_Network_RecyclerEntry& xEntry = RecyclerEntry(xState.m_uRecyclerCount++);
    xEntry.m_uGuid = uGuid;
    xEntry.m_uTime = Tevra_Timers::GetMSecsSinceStart();
}

// Whether the entry has rested long enough; false, after a report, for a clock that went backwards.
bool HasRested(const Tevra_Network_RecyclerEntry& xEntry, u32 uNow)
{
    // The millisecond clock wraps after 49 days: an entry "from the future" is a clock that went backwards.
    const u32 uAge = uNow - xEntry.m_uTime;
    if (!TEVRA_VERIFY(uAge <= 0x80000000u, "time went backwards?"))
        return false;
    return uAge >= TEVRA_NETWORK_RECYCLE_DELAY_MS;
}

Tevra_Guid RecyclerTake()
{
    Tevra_Network_State& xState = g_xNetwork;
    if (!xState.m_bRecyclerActive || xState.m_uRecyclerCount == 0)
        return TEVRA_GUID_UNREGISTERED;
    const Tevra_Network_RecyclerEntry& xOldest = RecyclerEntry(0);
    if (!HasRested(xOldest, Tevra_Timers::GetMSecsSinceStart()))
        return TEVRA_GUID_UNREGISTERED;
    const Tevra_Guid uGuid = xOldest.m_uGuid;
    xState.m_uRecyclerHead = (xState.m_uRecyclerHead + 1) % xState.m_uRecyclerCapacity;
    --xState.m_uRecyclerCount;
    return uGuid;
}

// GUIDs that have rested, up to uEnough of them.
u32 CountRestedGuids(u32 uEnough)
{
    Tevra_Network_State& xState = g_xNetwork;
    if (!xState.m_bRecyclerActive)
        return 0;
    const u32 uNow = Tevra_Timers::GetMSecsSinceStart();
    u32 uRested = 0;
    while (uRested < uEnough && uRested < xState.m_uRecyclerCount && HasRested(RecyclerEntry(uRested), uNow))
        ++uRested;
    return uRested;
}

// The entry of a player GUID in the table of machines by player; none for a GUID outside the players' range.
u16* MachineOfPlayerEntry(Tevra_Guid uPlayer)
{
    u16* puTable = g_xNetwork.m_puMachineOfPlayer;
    if (!puTable || !Tevra_IsPlayerGuid(uPlayer))
        return nullptr;
    return &puTable[uPlayer - TEVRA_GUID_FIRST_PLAYER];
}

bool RemoveFromPlayerList(Tevra_Guid uPlayer)
{
    Tevra_Network_State& xState = g_xNetwork;
    for (u32 u = 0; u < xState.m_uNumberOfPlayers; ++u)
    {
        if (xState.m_puPlayers[u] != uPlayer)
            continue;
        xState.m_puPlayers[u] = xState.m_puPlayers[xState.m_uNumberOfPlayers - 1];
        xState.m_puPlayers[--xState.m_uNumberOfPlayers] = TEVRA_GUID_UNREGISTERED;
        return true;
    }
    return false;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Network::GetClientID
// ---------------------------------------------------------------------------------------------------------------
Tevra_Guid Tevra_Network::GetClientID()
{
    const Tevra_Network_State& xState = g_xNetwork;
    if (!TEVRA_VERIFY(xState.m_bInitialised, "network not initialised"))
        return TEVRA_GUID_UNREGISTERED;
    if (xState.m_bDedicated)
        return TEVRA_GUID_UNREGISTERED;
    if (!TEVRA_VERIFY(IsClient(), "no client") || !TEVRA_VERIFY(!IsWaitingForClientGuid(), "client guid not yet received"))
        return TEVRA_GUID_UNREGISTERED;
    TEVRA_ASSERT(Tevra_IsPlayerGuid(xState.m_uInitialClientGuid), "invalid client guid");
    return xState.m_uInitialClientGuid;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Network::AllocatePlayerGuid
//   Local players take the next local GUID; a host hands joining machines the next remote one. Both counters
//   climb past every GUID handed out, so the two never give the same GUID twice. Once more than 32 players have
//   come, the GUIDs of those who left are offered first.
// ---------------------------------------------------------------------------------------------------------------
Tevra_Guid Tevra_Network::AllocatePlayerGuid(bool bRemote)
{
    Tevra_Network_State& xState = g_xNetwork;
    if (!TEVRA_VERIFY(xState.m_bInitialised, "network not initialised"))
        return TEVRA_GUID_UNREGISTERED;
    if (bRemote && !TEVRA_VERIFY(xState.m_bServer, "Can't add players to other machines if we're not a server"))
        return TEVRA_GUID_UNREGISTERED;

    if (xState.m_bServer && xState.m_uNextRemoteGuid > TEVRA_NETWORK_RECYCLE_LIMIT)
    {
        const Tevra_Guid uRecycled = RecyclerTake();
        if (uRecycled != TEVRA_GUID_UNREGISTERED)
            return uRecycled;
    }
    if (bRemote)
    {
        const Tevra_Guid uGuid = xState.m_uNextRemoteGuid;
        // Past the last player GUID the counter stops: only GUIDs that have rested are handed out.
        if (!IsIssuableGuid(uGuid))
            return TEVRA_GUID_UNREGISTERED;
        xState.m_uNextRemoteGuid = uGuid + 1;
        if (xState.m_uNextLocalGuid <= uGuid)
            xState.m_uNextLocalGuid = uGuid + 1;
        return uGuid;
    }
    // A client knows its first GUID only once the host has sent it.
    if (!IsIssuableGuid(xState.m_uNextLocalGuid))
        return TEVRA_GUID_UNREGISTERED;
    const Tevra_Guid uGuid = xState.m_uNextLocalGuid++;
    if (xState.m_bServer && xState.m_uNextRemoteGuid <= uGuid)
        xState.m_uNextRemoteGuid = uGuid + 1;
    return uGuid;
}

bool Tevra_Network::CanAllocatePlayerGuids(u32 uCount)
{
    const Tevra_Network_State& xState = g_xNetwork;
    if (!xState.m_bInitialised || !xState.m_bServer)
        return false;
    const u32 uFresh = IsIssuableGuid(xState.m_uNextRemoteGuid)
                           ? TEVRA_GUID_LAST_ISSUED_PLAYER - xState.m_uNextRemoteGuid + 1
                           : 0;
    if (uFresh >= uCount)
        return true;
    // Rested GUIDs are handed out only once the counter is past the recycling limit, which it is here.
    return uFresh + CountRestedGuids(uCount - uFresh) >= uCount;
}

Tevra_Guid Tevra_Network::GetNextLocalGuid()
{
    return g_xNetwork.m_uNextLocalGuid;
}

Tevra_Guid Tevra_Network::GetNextRemoteGuid()
{
    return g_xNetwork.m_uNextRemoteGuid;
}

// ---------------------------------------------------------------------------------------------------------------
// Machines
// ---------------------------------------------------------------------------------------------------------------
s32 Tevra_Network::TakeMachineHandle(u32 uPlayers)
{
    Tevra_Network_State& xState = g_xNetwork;
    if (!TEVRA_VERIFY(xState.m_bInitialised, "network not initialised"))
        return TEVRA_INVALID_HANDLE;
    if (!TEVRA_VERIFY(uPlayers <= uTEVRA_MAX_PLAYERS_PER_MACHINE, "max players too big"))
        return TEVRA_INVALID_HANDLE;
    s32 iMachine = TEVRA_INVALID_HANDLE;
    if (!xState.m_pxMachineHandles->AllocateHandle(iMachine))
        return TEVRA_INVALID_HANDLE;
    Tevra_Network_Machine& xMachine = xState.m_pxMachines[iMachine];
    xMachine = Tevra_Network_Machine{};
    xMachine.m_uMaxNumberOfPlayers = uPlayers;
    for (Tevra_Guid& uPlayer : xMachine.m_auPlayers)
        uPlayer = TEVRA_GUID_UNREGISTERED;
    return iMachine;
}

void Tevra_Network::AddPlayerToMachine(Tevra_Guid uPlayer, s32 iMachine)
{
    Tevra_Network_State& xState = g_xNetwork;
    if (!TEVRA_VERIFY(xState.m_bInitialised, "network not initialised") || !TEVRA_VERIFY(xState.m_bServer, "not server"))
        return;
    if (!TEVRA_VERIFY(iMachine >= 0 && static_cast<u32>(iMachine) < xState.m_uMaxNumberOfMachines, "Machine number too high"))
        return;
    if (uPlayer != TEVRA_GUID_UNREGISTERED &&
        !TEVRA_VERIFY(xState.m_uNumberOfPlayers < xState.m_uMaxNumberOfPlayers, "Too many players"))
        return;
    Tevra_Network_Machine& xMachine = xState.m_pxMachines[iMachine];
    if (!TEVRA_VERIFY(xMachine.m_uNumberOfPlayers < xMachine.m_uMaxNumberOfPlayers, "too many players"))
    {
        Tevra_PlatformLogfile::DebugPrintf(" ERROR: cannot add player %d to machine: too many players (%d) \n",
                                           static_cast<int>(uPlayer), static_cast<int>(xMachine.m_uNumberOfPlayers));
        return;
    }
    xMachine.m_auPlayers[xMachine.m_uNumberOfPlayers++] = uPlayer;
    if (u16* puEntry = MachineOfPlayerEntry(uPlayer))
        *puEntry = static_cast<u16>(iMachine + 1);
    if (uPlayer != TEVRA_GUID_UNREGISTERED)
        xState.m_puPlayers[xState.m_uNumberOfPlayers++] = uPlayer;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Network::RemoveMachine
//   The server handler hears of every player that left with one disconnect message, sent once per player.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Network::RemoveMachine(s32 iMachine)
{
    Tevra_Network_State& xState = g_xNetwork;
    if (!TEVRA_VERIFY(xState.m_bInitialised, "network not initialised") || !TEVRA_VERIFY(xState.m_bServer, "not server"))
        return false;
    if (!TEVRA_VERIFY(IsMachineInUse(iMachine), "invalid machine"))
        return false;
    Tevra_Network_Machine& xMachine = xState.m_pxMachines[iMachine];
    Tevra_Message* pxMessage = xMachine.m_uNumberOfPlayers > 0
                                   ? CreateMessage(TEVRA_MSG_PLAYERDISCONNECTED,
                                                   Tevra_Network_PlayerDisconnectedData::SIZE, 0)
                                   : nullptr;
    for (u32 u = 0; u < xMachine.m_uNumberOfPlayers; ++u)
    {
        const Tevra_Guid uPlayer = xMachine.m_auPlayers[u];
        TEVRA_ASSERT(RemoveFromPlayerList(uPlayer), "failed to find player to remove");
        u16* puEntry = MachineOfPlayerEntry(uPlayer);
        if (puEntry && *puEntry == static_cast<u16>(iMachine + 1))
            *puEntry = 0;
        RecyclerPut(uPlayer);
        Tevra_Network_PlayerDisconnectedData xLeft;
        xLeft.m_uPlayer = uPlayer;
        xLeft.m_uReason = TEVRA_NDR_UNKNOWN;
        if (pxMessage && Tevra_WriteMessageData(*pxMessage, xLeft))
        {
            pxMessage->SetTo(TEVRA_GUID_SERVER);
            pxMessage->SetFrom(TEVRA_GUID_UNREGISTERED);
            SendToServer(pxMessage, u + 1 == xMachine.m_uNumberOfPlayers, true);
            if (!xState.m_bInitialised)
                return true;
        }
    }
    xMachine = Tevra_Network_Machine{};
    xState.m_pxMachineHandles->FreeHandle(iMachine);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Network::FindMachineOfPlayer
//   A player GUID is looked up in the table kept with the machines' player lists; anything else a machine was
//   given as a player is searched for in the lists.
// ---------------------------------------------------------------------------------------------------------------
s32 Tevra_Network::FindMachineOfPlayer(Tevra_Guid uPlayer, bool bIncludeGamePlayers)
{
    const Tevra_Network_State& xState = g_xNetwork;
    if (!xState.m_bInitialised || !xState.m_bServer || !Tevra_MessagePool::Exists())
        return TEVRA_INVALID_HANDLE;
    s32 iFound = TEVRA_INVALID_HANDLE;
    if (const u16* puEntry = MachineOfPlayerEntry(uPlayer))
        iFound = static_cast<s32>(*puEntry) - 1;
    else if (uPlayer != TEVRA_GUID_UNREGISTERED)
    {
        Tevra_NetworkInternal::ForEachMachine([&](s32 iMachine) {
            const Tevra_Network_Machine& xMachine = xState.m_pxMachines[iMachine];
            for (u32 p = 0; iFound == TEVRA_INVALID_HANDLE && p < xMachine.m_uNumberOfPlayers; ++p)
            {
                if (xMachine.m_auPlayers[p] == uPlayer)
                    iFound = iMachine;
            }
        });
    }
    if (iFound != TEVRA_INVALID_HANDLE)
        return iFound;
    const Tevra_Network_ProjectHooks& xHooks = g_xNetworkSettings.m_xProjectHooks;
    if (bIncludeGamePlayers && xHooks.pfnIsLocalPlayerGuid && xHooks.pfnIsLocalPlayerGuid(uPlayer))
        return 0;
    return TEVRA_INVALID_HANDLE;
}

Tevra_Guid Tevra_Network::GetPlayerGuid(u32 uIndex)
{
    const Tevra_Network_State& xState = g_xNetwork;
    if (!TEVRA_VERIFY(xState.m_bInitialised, "network not initialised") ||
        !TEVRA_VERIFY(xState.m_bServer, "Shouldn't be called on a client machine"))
        return TEVRA_GUID_UNREGISTERED;
    return uIndex < xState.m_uNumberOfPlayers ? xState.m_puPlayers[uIndex] : TEVRA_GUID_UNREGISTERED;
}

u32 Tevra_Network::GetNumberOfMachinesInUse()
{
    return g_xNetwork.m_bInitialised ? g_xNetwork.m_pxMachineHandles->GetCount() : 0;
}

u32 Tevra_Network::GetMachinePlayerCount(s32 iMachine)
{
    return IsMachineInUse(iMachine) ? g_xNetwork.m_pxMachines[iMachine].m_uNumberOfPlayers : 0;
}

Tevra_Guid Tevra_Network::GetMachinePlayer(s32 iMachine, u32 uIndex)
{
    if (!IsMachineInUse(iMachine) || uIndex >= g_xNetwork.m_pxMachines[iMachine].m_uNumberOfPlayers)
        return TEVRA_GUID_UNREGISTERED;
    return g_xNetwork.m_pxMachines[iMachine].m_auPlayers[uIndex];
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Network::RemovePlayer
//   The kicked machine hears why before its connection closes: the disconnect message goes to its client
//   handler, guaranteed, and the close follows 5 s later. The server handler hears of it at once.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Network::RemovePlayer(Tevra_Guid uPlayer, u32 uReason)
{
    Tevra_Network_State& xState = g_xNetwork;
    if (!TEVRA_VERIFY(xState.m_bInitialised, "network not initialised") ||
        !TEVRA_VERIFY(xState.m_bServer, "can only remove players from the server"))
        return false;
    const s32 iMachine = FindMachineOfPlayer(uPlayer, false);
    if (iMachine < 0)
    {
        const Tevra_Network_ProjectHooks& xHooks = g_xNetworkSettings.m_xProjectHooks;
        return xHooks.pfnOnPlayerRemoved ? xHooks.pfnOnPlayerRemoved(uPlayer) : false;
    }
    if (!TEVRA_VERIFY(iMachine != 0, "can't kick human from server with this call"))
        return false;
    // A machine already told to leave is not told again: its connection is closing.
    if (xState.m_pxMachines[iMachine].m_bLeaving)
        return false;

    Tevra_Message* pxMessage =
        CreateMessage(TEVRA_MSG_PLAYERDISCONNECTED, Tevra_Network_PlayerDisconnectedData::SIZE, 0);
    Tevra_Network_PlayerDisconnectedData xKick;
    xKick.m_uPlayer = uPlayer;
    xKick.m_uReason = uReason;
    if (!pxMessage)
        return false;
    xState.m_pxMachines[iMachine].m_bLeaving = true;
    Tevra_WriteMessageData(*pxMessage, xKick);
    pxMessage->SetTo(TEVRA_GUID_PLAYERCLIENT);
    pxMessage->SetFrom(uPlayer);
    pxMessage->SetGuaranteed(true);
    SendToServer(pxMessage, false, true);
    if (!xState.m_bInitialised)
        return true;
    pxMessage->SetTo(TEVRA_GUID_SERVER);
    pxMessage->SetFrom(TEVRA_GUID_SERVER);
    SendToServer(pxMessage, true, true);
    if (xState.m_bInitialised && xState.m_bExternalNetworkActive)
        g_xNetworkSettings.m_pxTransport->CloseMachine(static_cast<u32>(iMachine), TEVRA_NETWORK_KICK_CLOSE_SECONDS);
    return true;
}

bool Tevra_Network::IsPlayerLeaving(Tevra_Guid uPlayer)
{
    const s32 iMachine = FindMachineOfPlayer(uPlayer, false);
    return iMachine > 0 && g_xNetwork.m_pxMachines[iMachine].m_bLeaving;
}
