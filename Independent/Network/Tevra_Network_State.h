#pragma once
// The network front's state, shared by the files that make up Tevra_Network (life cycle, routing, players and
// machines, the engine handlers, the console commands). Nothing outside the front includes it.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_HandleList.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_NetProtocol.h"
#include "Independent/Network/Tevra_NetRateLimiter.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_Hooks.h"

#include <thread>

class Tevra_MessageBufferManager;

// The limits of what one machine may have passed on, keyed by its first player.
inline Tevra_NetRateLimiter::Settings Tevra_Network_MachineLimits(u32 uBurst, u64 uIntervalMs)
{
    Tevra_NetRateLimiter::Settings xSettings;
    xSettings.m_uBuckets = Tevra_NetRateLimiter::MAX_BUCKETS;
    xSettings.m_uBurst = uBurst;
    xSettings.m_uRefillMs = uIntervalMs;
    return xSettings;
}

// One machine's players.
struct Tevra_Network_Machine
{
    u32 m_uMaxNumberOfPlayers = 0;
    u32 m_uNumberOfPlayers = 0;
    Tevra_Guid m_auPlayers[uTEVRA_MAX_PLAYERS_PER_MACHINE] = {};
    bool m_bLeaving = false; // kicked: its connection closes soon
};

// A GUID resting before it is handed out again.
struct Tevra_Network_RecyclerEntry
{
    Tevra_Guid m_uGuid = TEVRA_GUID_UNREGISTERED;
    u32 m_uTime = 0; // ms
};

struct Tevra_Network_State
{
    bool m_bInitialised = false;
    bool m_bServer = false;
    bool m_bExternalNetworkActive = false;
    bool m_bDedicated = false;
    bool m_bConnecting = false;
    bool m_bConnected = false;
    bool m_bGuidReceived = false;
    bool m_bAcceptUnguaranteed = false;
    u32 m_uDisconnectReason = TEVRA_NDR_NOTDISCONNECTED;

    // The game's players and their limit.
    u32 m_uNumberOfPlayers = 0;
    u32 m_uMaxNumberOfPlayers = 0;
    Tevra_Guid* m_puPlayers = nullptr;

    // The machine slot of every player GUID, plus one (0: none), kept with the machines' player lists so that the
    // routing finds a player's machine in one look-up.
    u16* m_puMachineOfPlayer = nullptr;

    // Machine slots.
    u32 m_uMaxNumberOfMachines = 0;
    Tevra_Network_Machine* m_pxMachines = nullptr;
    Tevra_HandleList* m_pxMachineHandles = nullptr; // the slots in use, walked from the last taken

    // GUID allocator.
    Tevra_Guid m_uInitialClientGuid = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_uNextLocalGuid = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_uNextRemoteGuid = TEVRA_GUID_UNREGISTERED;
    // The GUIDs resting before reuse, oldest first: a ring that grows as needed, up to every player GUID.
    bool m_bRecyclerActive = false;
    Tevra_Network_RecyclerEntry* m_pxRecycler = nullptr;
    u32 m_uRecyclerCapacity = 0;
    u32 m_uRecyclerHead = 0;
    u32 m_uRecyclerCount = 0;

    // Received messages waiting for dispatch, in order of arrival.
    Tevra_Message* m_pxQueueHead = nullptr;
    Tevra_Message* m_pxQueueTail = nullptr;
    // How many of them each machine slot sent, and all other machines together; the share one machine may hold.
    u32* m_puQueuedFromMachine = nullptr;
    u32 m_uQueuedFromMachines = 0;
    u32 m_uMachineMessageShare = 0;

    Tevra_MessageBufferManager* m_pxBuffers = nullptr;

    Tevra_Network::MessageHandler m_pfnServerHandler = nullptr;
    Tevra_Network::MessageHandler m_pfnClientHandler = nullptr;

    f32 m_fFlushAccumulator = 0.0f;
    u32 m_uLastDispatchMs = 0;
    bool m_bUnknownMachineReported = false;
    u32 m_uUnknownMachineReportMs = 0;
    std::thread::id m_xMainThread;
    // Routing calls in progress; a stop asked for inside one waits until the outermost returns.
    u32 m_uRoutingDepth = 0;
    bool m_bStopRequested = false;

    // Host: the chat lines and cutscene skips of other machines that it passes on.
    Tevra_NetRateLimiter m_xChatLimiter{
        Tevra_Network_MachineLimits(TEVRA_NETWORK_CHAT_LINE_BURST, TEVRA_NETWORK_CHAT_LINE_INTERVAL_MS)};
    Tevra_NetRateLimiter m_xSkipCutscenesLimiter{
        Tevra_Network_MachineLimits(TEVRA_NETWORK_SKIP_CUTSCENES_BURST, TEVRA_NETWORK_SKIP_CUTSCENES_INTERVAL_MS)};
};

// Settings and hooks: kept across Start and Stop.
struct Tevra_Network_Settings
{
    Tevra_Network_Settings();
    char16_t m_acHostName[TEVRA_NETWORK_HOST_NAME_CHARS + 1] = {u'h', u'o', u's', u't', 0};
    Tevra_Network_EntityRouting m_xEntityRouting;
    Tevra_Network_ProjectHooks m_xProjectHooks;
    Tevra_Network_UpdatePackageHooks m_xUpdatePackageHooks;
    Tevra_Network_ChatHooks m_xChatHooks;
    Tevra_Network::MessageHandler m_apfnEngineHandlers[TEVRA_MSG_NUM_ENGINE_IDS] = {};
    Tevra_Network_Transport* m_pxTransport; // the UDP transport unless a test puts in its own
};

extern Tevra_Network_State g_xNetwork;
extern Tevra_Network_Settings g_xNetworkSettings;

// The front's access to a message's own bookkeeping.
struct Tevra_MessageAccess
{
    static Tevra_Message* GetNext(const Tevra_Message* pxMessage) { return pxMessage->m_pxNext; }
    static void SetNext(Tevra_Message* pxMessage, Tevra_Message* pxNext) { pxMessage->m_pxNext = pxNext; }
    static void SetSourceMachine(Tevra_Message* pxMessage, s32 iMachine) { pxMessage->m_iSourceMachine = iMachine; }
};

// Internal steps shared between the front's files.
namespace Tevra_NetworkInternal
{
// Calls the function with every machine slot in use, the last taken first.
template <class F> void ForEachMachine(F&& xFunction)
{
    if (g_xNetwork.m_pxMachineHandles)
        g_xNetwork.m_pxMachineHandles->ForEachHandle(xFunction);
}
inline Tevra_Message* NextInQueue(const Tevra_Message* pxMessage)
{
    return Tevra_MessageAccess::GetNext(pxMessage);
}
// Takes the oldest received message off the queue; none when empty.
Tevra_Message* PopQueue();
// Routes a message taken off the received queue by its To, then returns it to the pool.
void DispatchReceivedMessage(Tevra_Message* pxMessage);
// The routing of every send and dispatch: routes the message, returns it to the pool when asked, and runs a stop
// that was asked for while messages were being routed.
void RouteAndRelease(Tevra_Message* pxMessage, bool bFree);
// Sends a message over the external network to one machine slot (packed into its buffer, or alone); on a
// client the slot is 0, the host.
void SendToMachine(Tevra_Message* pxMessage, u32 uMachine);
// To every remote machine (host).
void SendToAllRemoteMachines(Tevra_Message* pxMessage);
// Appends a received message to the dispatch queue.
void QueueReceivedMessage(Tevra_Message* pxMessage);
// Whether the caller runs on the thread that started the network.
bool IsMainThread();
} // namespace Tevra_NetworkInternal
