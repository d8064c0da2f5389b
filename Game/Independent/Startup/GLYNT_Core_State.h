#pragma once
// The game connection: the state machine that starts the network, loads the level, joins the game (a
// single-player game joins its own local server), runs the game while joined, changes maps and ends the
// connection with a reason. The core starts it and runs its update every frame while the front end or a game is
// active. Everything in a level runs inside it, the front end too (the level "FrontEnd").
//
//   0 IDLE        no connection; the core leaves the game when it sees this state
//   1 LOADING     loading the current mission's level (a failure is retried for 2 s, then ends the connection)
//   2 GUID        starting the network and connecting to the server (a client receives its GUID)
//   3 JOINGAME    asking the server to join the game (a busy server is asked again after 0.5 to 1 s)
//   4 JOINED      in the game: the rule states run, and terminations they cause wait until they are done
//   5 LOADINGMAP  changing to the next map (the server tells the clients, and loads after 3 s)
//   6 TERMINATED  the connection ends with a reason
//   7 TOOLS       handing over to level tools (never entered)
//
// Each state's handler runs its entry action on its first frame and its per-frame part afterwards; entering a
// state clears the entry-done flag and the time in state. The time in state grows by the frame time clamped to
// 0..0.2 s, so a long stall (a slow load) cannot time a connection out by itself.
//
// The join handshake (game messages): the client sends GLYNT_MSG_JOINGAME_CLIENTREQ with its players; the server
// answers GLYNT_MSG_JOINGAME_SERVERACK (the core-data network chunk and the players' join block), asks for a
// retry (GLYNT_MSG_JOINGAME_RETRYREQ, busy) when it accepted a join less than 100 ms ago, or refuses with
// GLYNT_MSG_CLIENT_TERMINATED and a reason. The server takes a join only from the machine that holds the player
// GUIDs it names.

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

struct GLYNT_Mission;
class Tevra_Message;

class GLYNT_Core_State
{
public:
    enum eConnectionState : u32
    {
        GLYNT_GAMECONNECTION_IDLE = 0,
        GLYNT_GAMECONNECTION_LOADING = 1,
        GLYNT_GAMECONNECTION_GUID = 2,
        GLYNT_GAMECONNECTION_JOINGAME = 3,
        GLYNT_GAMECONNECTION_JOINED = 4,
        GLYNT_GAMECONNECTION_LOADINGMAP = 5,
        GLYNT_GAMECONNECTION_TERMINATED = 6,
        GLYNT_GAMECONNECTION_TOOLS = 7,
    };

    // Connection-problem reasons, as the game context declares them.
    using eConnectionProblem = GLYNT_ConnectionProblem;
    using enum GLYNT_ConnectionProblem;

    static constexpr f32 MAX_STATE_TIME_STEP = 0.2f;      // seconds added to the time in state per frame at most
    static constexpr f32 LOAD_RETRY_SECONDS = 2.0f;       // a failing load is retried this long
    static constexpr f32 CONNECTING_TIMEOUT = 10.0f;      // the client time-out while connecting
    static constexpr f32 UNLIMITED_TIMEOUT = 30.0f;       // the client time-out when the setting is 0
    static constexpr f32 TIMEOUT_FACTOR = 1.25f;          // GUID and JOINGAME give up after this many time-outs
    static constexpr f32 PROBLEM_LATENCY = 2.0f;          // seconds of latency that show the problem page
    static constexpr f32 NEXT_MAP_SECONDS = 3.0f;         // LOADINGMAP loads the next map after this
    static constexpr f32 MIN_RETRY_SECONDS = 0.5f;        // a busy server is asked again after 0.5 .. 1 s
    static constexpr f32 MAX_RETRY_SECONDS = 1.0f;
    static constexpr u32 JOIN_BUSY_MS = 100;              // the server's rest between two accepted joins
    static constexpr u32 WAITING_PRINT_SECONDS = 3;
    static constexpr s32 DEFAULT_CLIENT_TIMEOUT = 30;     // seconds; 0 switches the transport's time-outs off

    // ---- The machine ----
    // A full reset, then reason 101 and state GUID. True.
    static bool StartConnection();
    // False when already terminated. While the rule states run the reason only waits (true); otherwise the
    // connection enters TERMINATED with it (in GUID, a reason of 0 becomes 104).
    static bool TerminateConnection(u32 uReason);
    // The per-frame step. True.
    static bool Update();
    // Idle with a reason other than 116 (the game is over) / idle with 116 (quit the program).
    static bool IsFinished();
    static bool IsQuitToOS();
    // The connection reset between games (full) or maps (keeps the network and the local players).
    static void ResetConnection(bool bFull);
    // The game's shut-down, after a full ResetConnection (no frame follows to run the terminated state): the
    // machine idle with no reason, as before the first start.
    static void Shutdown();

    // ---- Messages ----
    // Engine messages 44 and 45 on the server, and the five connection messages; true when handled.
    static bool HandleMessage(Tevra_Message* pxMessage);
    // Server: tells the player's machine it is terminated, then removes the player.
    static void TerminateClient(Tevra_Guid uPlayer, u32 uReason, u32 uValue, bool bReliable);
    // Server: GLYNT_MSG_CLIENT_TERMINATED to the player's machine, or to every client machine for player 9.
    static bool SendClientTerminated(u32 uReason, u32 uValue, Tevra_Guid uPlayer, bool bReliable);
    // Server: GLYNT_MSG_NEW_MISSION to every client machine.
    static bool SendNewMission();

    // ---- Map changes (server) ----
    static void SetNextGameMode(s32 eGameMode);
    static void SetNextMission(const GLYNT_Mission* pxMission);
    static void ChangeMission(const GLYNT_Mission* pxMission, s32 eGameMode);
    static void SetNextMissionFromFrontEnd();

    // ---- State ----
    static u32 GetState();
    static u32 GetReason();
    static u32 GetPendingReason();
    static u32 GetTerminatedValue();
    static f32 GetTimeInState();
    static bool IsEntryDone();
    static bool IsDeferringTerminations();
    static s32 GetJoinedCount();
    static bool IsGameStarted();
    static bool IsJoinRequestSent();
    static bool IsJoinAccepted();
    static bool IsStartedFromTools();
    static const GLYNT_Mission* GetNextMission();
    static s32 GetPendingGameMode();
    // The time-system millisecond clock when the server last accepted a join.
    static u32 GetLastAcceptedJoinMs();

    // The client time-out setting in seconds (a game variable; 0 switches the transport's time-outs off).
    static void SetClientTimeoutSetting(s32 iSeconds);
    static s32 GetClientTimeoutSetting();

    // ---- Reasons ----
    // "GLYNT_CONNECTION_PROBLEM_SERVER_BUSY" ...; "GLYNT_CONNECTION_UNKNOWNREASON" for any other value.
    static const char16_t* GetReasonName(u32 uReason);
    static const char* GetReasonNameNarrow(u32 uReason);
    // The localised explanation's text ID (value + 762 below 100, + 676 up to 120, + 847 above) and the problem
    // box's title (798 or 797).
    static s32 GetReasonTextID(u32 uReason);
    static s32 GetReasonTitleID(u32 uReason);
    // The explanation when the game's texts are loaded; an empty text otherwise.
    static const char16_t* GetReasonText(u32 uReason);

private:
    static void EnterState(u32 uState);
    static void UpdateLoading();
    static void UpdateGuid();
    static void UpdateJoinGame();
    static void UpdateJoined();
    static void UpdateLoadingMap();
    static void UpdateTerminated();
    static void UpdateTools();
    static bool CheckNetwork();
    static bool CheckCancel();
    static bool CheckConnectTimeout();
    static void ShowWaiting(s32 iTextID);
    static void ApplyClientTimeout();

    static bool HandleJoinRequest(Tevra_Message* pxMessage);
    static bool SendJoinAccept(Tevra_Guid uPlayer);
    static bool HandleJoinAccept(Tevra_Message* pxMessage);
    static bool HandleJoinRetry(Tevra_Message* pxMessage);
    static bool HandleClientTerminated(Tevra_Message* pxMessage);
    static bool HandleNewMission(Tevra_Message* pxMessage);
};
