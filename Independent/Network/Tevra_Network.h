#pragma once
// Tevra_Network: the static front through which the whole program sends and receives messages.
//
// Every game runs it. The machine that hosts runs the server side (IsServer), a machine with local players the
// client side (IsClient); a single-player game is a server with one local player and no external network, and
// routes every message inside the process without a socket. With the external network active the front drives
// the transport, packs outgoing messages into per-machine buffers (Tevra_MessageBuffer) and queues what arrives
// until the next Update dispatches it.
//
// It owns the message pool (1000 messages, its free list changed only inside the platform's critical section),
// the machine bookkeeping (which player GUID plays on which machine; machine 0 is this machine on a host and the
// host on a client), the player-GUID allocator with its recycler, and the engine's server and client handlers
// that sit in front of the game's.
//
// What other machines send cannot take the pool from this machine or from each other: received messages that
// wait for dispatch never hold the last 200 messages of the pool, and each machine holds at most its share of
// the rest (that share divided among the other machine slots, at least 32); what is over it is dropped with a
// report. Player GUIDs are handed out within 1000..66533, so that a GUID less 999 fits in 16 bits: every departed
// player's GUID rests 30 s and is then handed out again, and a machine that would need a GUID when none is left
// is refused as a full server would.
//
// Every message goes out through SendToServer, which routes by To (Tevra_Guid.h). On the host, a message that
// arrived from another machine is routed only after the sender check (Tevra_Network_SenderCheck): a client
// speaks only for its own players and what they own.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Network/Tevra_NetProtocol.h"
#include "Independent/Network/Tevra_Network_Hooks.h"

class Tevra_Message;
class Tevra_Network_Transport;

constexpr u32 TEVRA_NETWORK_MESSAGE_POOL_SIZE = 1000;
constexpr u32 TEVRA_NETWORK_HOST_NAME_CHARS = 16;
constexpr u32 TEVRA_NETWORK_RECYCLER_ENTRIES = 32;            // the recycler's first size; it grows as needed
constexpr Tevra_Guid TEVRA_NETWORK_RECYCLE_LIMIT = 1031;     // GUIDs are reused only once the counter is past it
constexpr u32 TEVRA_NETWORK_RECYCLE_DELAY_MS = 30000;        // a GUID rests this long before it is reused
constexpr u32 TEVRA_NETWORK_LOCAL_MESSAGE_RESERVE = 200;      // pool messages received messages never take
constexpr u32 TEVRA_NETWORK_MIN_MACHINE_MESSAGE_SHARE = 32;   // received messages one machine may hold at least
constexpr f32 TEVRA_NETWORK_FLUSH_INTERVAL = 0.09f;          // seconds between bundle flushes
constexpr f32 TEVRA_NETWORK_KICK_CLOSE_SECONDS = 5.0f;       // a kicked machine's connection closes after this
constexpr u32 TEVRA_NETWORK_CLIENTGUID_WAIT_MS = 30000;      // WaitForClientGuids gives up after this
constexpr u32 TEVRA_NETWORK_UNKNOWN_MACHINE_REPORT_MS = 300000;
// Host: what another machine may have passed on. Chat lines: a few in hand, one more per 0.5 s (the rate a player's
// own chat sends them). Cutscene skips: two in hand, one more per second.
constexpr u32 TEVRA_NETWORK_CHAT_LINE_BURST = 4;
constexpr u64 TEVRA_NETWORK_CHAT_LINE_INTERVAL_MS = 500;
constexpr u32 TEVRA_NETWORK_SKIP_CUTSCENES_BURST = 2;
constexpr u64 TEVRA_NETWORK_SKIP_CUTSCENES_INTERVAL_MS = 1000;

class Tevra_Network
{
public:
    // The game's handlers of messages To the server and To the client; true when handled.
    using MessageHandler = bool (*)(Tevra_Message* pxMessage);

    // ---- Life cycle ---------------------------------------------------------------------------------------
    // Starts the network. A host's local players get GUIDs 1000 .. 1000 + n - 1 on machine 0. With the external
    // network, a host starts hosting and a client connects to pcHostAddress. The server handler is given exactly
    // when bServer. False when it could not start (already running, no transport, hosting or connecting failed):
    // the network is then not running.
    static bool Start(bool bExternalNetwork, bool bServer, MessageHandler pfnServerHandler,
                      MessageHandler pfnClientHandler, u32 uNumberOfLocalPlayers, u32 uMaxNumberOfPlayers,
                      u32 uMaxNumberOfMachines, const char* pcHostAddress);
    // Flushes what is waiting, stops the transport, returns every queued message to the pool and frees it all.
    static void Stop();

    // ---- Messages -----------------------------------------------------------------------------------------
    // A message from the pool with To = From = 999; none when the pool is empty or the network is not running.
    // With pData the data is borrowed; otherwise uDataSize bytes of zeroed data are owned (none for 0).
    static Tevra_Message* CreateMessage(u16 uMessageId, u32 uDataSize, u16 uClassification,
                                        const void* pData = nullptr);
    static void FreeMessage(Tevra_Message* pxMessage);

    // The one routing entry for every destination. bStampTime sets the sent time from the game clock; bFree
    // returns the message to the pool afterwards.
    static void SendToServer(Tevra_Message* pxMessage, bool bFree, bool bStampTime);
    // Host: the message to the machine of one player (999: SendToServer); stamped, then freed.
    static void SendToClient(Tevra_Message* pxMessage, Tevra_Guid uPlayer);
    // A copy with To, From (unless 999) and the forwarded flag (and the guaranteed flag when asked), sent
    // stamped and freed. The copy borrows the original's data.
    static bool ForwardMessage(const Tevra_Message* pxMessage, Tevra_Guid uTo, Tevra_Guid uFrom,
                               bool bGuaranteed);

    // ---- Per frame ----------------------------------------------------------------------------------------
    // Receive: the transport's update, a client's server-time sample, then every queued message dispatched.
    static void Update();
    // Send: client updates of the server entities every frame; packages and bundles every 0.09 s; a socket
    // pass.
    static void Flush();
    // Sends what the outgoing buffers hold now.
    static void FlushPending();
    // A client runs Update until the host's client GUID arrives, the host is lost, or 30 s pass; then
    // unguaranteed messages are accepted. True when the GUID is known.
    static bool WaitForClientGuids();

    // ---- Players and machines -----------------------------------------------------------------------------
    // This machine's first player GUID; 999 on a dedicated host.
    static Tevra_Guid GetClientID();
    static Tevra_Guid GetClientGuid() { return GetClientID(); }
    static Tevra_Guid AllocatePlayerGuid(bool bRemote);
    // Whether uCount more remote players could be given GUIDs now.
    static bool CanAllocatePlayerGuids(u32 uCount);
    // A machine slot for a machine with uPlayers players; -1 when none is free.
    static s32 TakeMachineHandle(u32 uPlayers);
    static void AddPlayerToMachine(Tevra_Guid uPlayer, s32 iMachine);
    // Host: the machine leaves; its players' GUIDs are recycled and TEVRA_MSG_PLAYERDISCONNECTED reaches the
    // server handler for each.
    static bool RemoveMachine(s32 iMachine);
    // The machine that holds the player, -1 when none (with bIncludeGamePlayers, 0 when the game claims it).
    static s32 FindMachineOfPlayer(Tevra_Guid uPlayer, bool bIncludeGamePlayers);
    // Host: the i-th player of the game; 999 beyond the count.
    static Tevra_Guid GetPlayerGuid(u32 uIndex);
    // Host: kicks a remote player (its machine hears the reason, its connection closes 5 s later). A machine is
    // kicked once: while it is leaving, false.
    static bool RemovePlayer(Tevra_Guid uPlayer, u32 uReason);
    // Host: whether the player's machine has been kicked and is leaving.
    static bool IsPlayerLeaving(Tevra_Guid uPlayer);
    static u32 GetNumberOfMachinesInUse();
    static u32 GetMachinePlayerCount(s32 iMachine);
    static Tevra_Guid GetMachinePlayer(s32 iMachine, u32 uIndex);
    // The next GUIDs the allocator would hand out (tests and diagnostics).
    static Tevra_Guid GetNextLocalGuid();
    static Tevra_Guid GetNextRemoteGuid();

    // ---- Names and statistics -----------------------------------------------------------------------------
    static void SetHostName(const char16_t* pcName);
    static const char16_t* GetHostName();
    static Tevra_Guid GetPlayerGuidByName(const char16_t* pcName, bool bFlag);
    static const char16_t* GetPlayerName(Tevra_Guid uPlayer);
    // Host with the external network: the ping of the player's machine in ms; 0 otherwise.
    static u32 GetPing(Tevra_Guid uPlayer);
    // This machine's ping in seconds: the host's on a client, 0 on a host.
    static f32 GetPingSeconds();
    // Milliseconds since this machine last received anything from the machine (on a client, machine 0 is the
    // host); 0 when the network is not running or there is no such connection.
    static u64 GetTimeSinceLastReceived(s32 iMachine);
    static u32 GetBytesPerSecondSent();
    static u32 GetBytesPerSecondReceived();
    static u32 GetMaxBytesPerSecondSent();
    static u32 GetMaxBytesPerSecondReceived();
    // Seconds since a received message was last dispatched.
    static f32 GetTimeSinceLastDispatch();

    // ---- State --------------------------------------------------------------------------------------------
    static bool IsNetworkInitialised();
    static bool IsServer();
    static bool IsClient();
    static bool IsDedicatedServer();
    static bool IsExternalNetworkActive();
    static bool IsConnecting();
    static bool IsConnected();
    static u32 GetDisconnectReason();
    static bool IsWaitingForClientGuid();
    static u32 GetNumberOfPlayers();
    static u32 GetMaxNumberOfPlayers();
    static u32 GetMaxNumberOfMachines();
    static u32 GetNumberOfFreeMessages();

    // ---- Console commands ---------------------------------------------------------------------------------
    // "ListPlayers" and "RemovePlayer", in the console's command forms; the game registers them with its
    // developer commands. Their lines go to the project's print hook.
    static bool ListPlayersCommand(bool bHelp);
    static bool RemovePlayerCommand(const char16_t* pcArgument, bool bNoParam, bool bHelp);
    // One console line through the project's print hook (the debugger output without one).
    static void PrintLine(const char16_t* pcLine);

    // ---- The systems around the front --------------------------------------------------------------------
    // The hooks are copied; members left null take the defaults.
    static void SetEntityRouting(const Tevra_Network_EntityRouting& xRouting);
    static void SetProjectHooks(const Tevra_Network_ProjectHooks& xHooks);
    static const Tevra_Network_ProjectHooks& GetProjectHooks();
    static void SetUpdatePackageHooks(const Tevra_Network_UpdatePackageHooks& xHooks);
    static void SetChatHooks(const Tevra_Network_ChatHooks& xHooks);
    // Engine systems that handle their own engine messages (IDs below 84) from the engine's server and client
    // handlers: full-screen effects, beams, music, the remote console, texture animation, cutscenes.
    static void SetEngineMessageHandler(u16 uMessageId, MessageHandler pfnHandler);
    // The transport the external network runs on: the UDP transport (Tevra_Network_TransportLink) unless one is
    // given here; null restores it.
    static void SetTransport(Tevra_Network_Transport* pxTransport);
    static Tevra_Network_Transport* GetTransport();

    // ---- Transport entry points ---------------------------------------------------------------------------
    // A message arrived from a machine (on a client, 0 is the host). xMessage describes its header and data;
    // the data is copied. A bundle is unpacked into the messages it holds. False when the machine is over its
    // share of the pool and the message was dropped.
    static bool ReceiveMessage(u32 uMachine, const Tevra_Message& xMessage);
    // Host: a joining machine was accepted on a slot from TakeMachineHandle; its players get GUIDs.
    static void OnMachineConnected(u32 uMachine, u32 uPlayers, u32 uAddress, u16 uPort, const u8* pConnectData,
                                   u32 uConnectDataSize);
    // Host: a machine's connection closed.
    static void OnMachineLost(u32 uMachine);
    // Client: the handshake's outcome and the loss of the host.
    static void OnConnectAccepted();
    static void OnConnectRejected(u32 uDisconnectReason);
    static void OnConnectFailed();
    static void OnHostLost(u32 uDisconnectReason);

    // The engine's own handlers of messages To the server (host) and To the client.
    static bool HandleServerMessage(Tevra_Message* pxMessage);
    static bool HandleClientMessage(Tevra_Message* pxMessage);
};
