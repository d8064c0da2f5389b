/*
 * Takes this machine through a game connection as a state machine that is stepped by Update. The
 * usual path is GUID, where the network starts, then LOADING, JOINGAME and JOINED; a map change
 * goes from JOINED through LOADINGMAP and TERMINATED back to LOADING, and other endings go from
 * TERMINATED to IDLE. Every handler spends its first call on entry work and sets m_bEntryDone,
 * which EnterState clears. All of them share the record g_xConnection. A termination asked for
 * while the game rules run is held as a pending reason and applied at the end of Update.
 */
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Startup/GLYNT_Campaign_Continuity_Data.h"

#include "Game/Independent/Multiplayer/Voice/GLYNT_Multiplayer_Voice_System.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Startup/GLYNT_Core_State_Record.h"
#include "Game/Independent/Startup/GLYNT_Game_Core.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Game/Independent/Rules/GLYNT_Input.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Game/Independent/Rules/GLYNT_NetworkRole.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"
#include "Game/Independent/Player/Join/GLYNT_PlayerJoin.h"
#include "Game/Independent/Network/GLYNT_Client.h"
#include "Game/Independent/Network/GLYNT_InternetSimulation.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Input/Tevra_Input.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Independent/Interface/Tevra_LocalisedText.h"
#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"

// The one record that the states and the accessors work on. Shutdown replaces it with a fresh one,
// while the client timeout setting below lives outside it and so outlasts both Shutdown and each
// reset.
GLYNT_Core_State_Record g_xConnection;

namespace
{
// The input action that backs out of a menu, and so out of a connection attempt: Escape.
constexpr u32 MENU_BACK_ACTION = 27;
// Localised texts of the waiting display.
constexpr s32 TEXT_CONNECTING = 799;
constexpr s32 TEXT_JOINING = 800;
constexpr s32 TEXT_SERVER_BUSY = 801;
constexpr s32 TEXT_WAITING_TO_JOIN = 802;

// In seconds and not negative, as the setter raises lower values to 0; 0 turns timeouts off. It is
// read when GUID, JOINGAME or JOINED is entered, so a change in the middle of a state waits for
// the next entry.
s32 s_iClientTimeoutSetting = GLYNT_Core_State::DEFAULT_CLIENT_TIMEOUT;

// One reason's number with its name in both character widths, so that neither kind of caller has
// to convert.
struct ReasonName
{
    u32 uReason;
    const char* pcName;
    const char16_t* pwcName;
};

// GLYNT_REASON(8, TEVRA_NDR_SERVERFULL) becomes {8, "TEVRA_NDR_SERVERFULL",
// u"TEVRA_NDR_SERVERFULL"}. The number is typed by hand and the lookup goes by it, so it has to
// equal the constant of that name.
#define GLYNT_REASON(value, name) {value, #name, u## #name}
// The numbers have gaps, at 7 and from 15 to 99, so the table is searched by value and must not be
// indexed by reason.
const ReasonName s_axReasonNames[] = {
    GLYNT_REASON(0, TEVRA_NDR_NOTDISCONNECTED),
    GLYNT_REASON(1, TEVRA_NDR_UNKNOWN),
    GLYNT_REASON(2, TEVRA_NDR_SERVERQUIT),
    GLYNT_REASON(3, TEVRA_NDR_SERVERKICK),
    GLYNT_REASON(4, TEVRA_NDR_VOTED),
    GLYNT_REASON(5, TEVRA_NDR_CHECKSUM),
    GLYNT_REASON(6, TEVRA_NDR_CHEATING),
    GLYNT_REASON(8, TEVRA_NDR_SERVERFULL),
    GLYNT_REASON(9, TEVRA_NDR_PASSWORD),
    GLYNT_REASON(10, TEVRA_NDR_VERSION),
    GLYNT_REASON(11, TEVRA_NDR_TIMEOUT),
    GLYNT_REASON(12, TEVRA_NDR_NETWORKING_ERROR),
    GLYNT_REASON(13, TEVRA_NDR_SERVER_RESET),
    GLYNT_REASON(14, TEVRA_NDR_WRONG_CHALLENGE_RESPONSE),
    GLYNT_REASON(100, GLYNT_CONNECTION_PROBLEM_ENGINE),
    GLYNT_REASON(101, GLYNT_CONNECTION_PROBLEM_NONE),
    GLYNT_REASON(102, GLYNT_CONNECTION_PROBLEM_SERVER_BUSY),
    GLYNT_REASON(103, GLYNT_CONNECTION_PROBLEM_SERVER_MESSAGE_INCOMPLETE),
    GLYNT_REASON(104, GLYNT_CONNECTION_PROBLEM_SERVER_LOST),
    GLYNT_REASON(105, GLYNT_CONNECTION_PROBLEM_SERVER_NEXTMAP),
    GLYNT_REASON(106, GLYNT_CONNECTION_PROBLEM_SERVER_NO_MORE_MAPS),
    GLYNT_REASON(107, GLYNT_CONNECTION_PROBLEM_SERVER_WRONG_GAME_MAP),
    GLYNT_REASON(108, GLYNT_CONNECTION_PROBLEM_SERVER_WRONG_GAME_SESSION),
    GLYNT_REASON(109, GLYNT_CONNECTION_PROBLEM_SERVER_WRONG_GAME_MODE),
    GLYNT_REASON(110, GLYNT_CONNECTION_PROBLEM_SERVER_WRONG_TEAM),
    GLYNT_REASON(111, GLYNT_CONNECTION_PROBLEM_SERVER_IN_TOOLS),
    GLYNT_REASON(112, GLYNT_CONNECTION_PROBLEM_CLIENT_NOT_JOINED),
    GLYNT_REASON(113, GLYNT_CONNECTION_PROBLEM_CLIENT_WRONG_MAP),
    GLYNT_REASON(114, GLYNT_CONNECTION_PROBLEM_CONNECTION_ABORTED),
    GLYNT_REASON(115, GLYNT_CONNECTION_PROBLEM_QUIT_TO_FRONTEND),
    GLYNT_REASON(116, GLYNT_CONNECTION_PROBLEM_QUIT_TO_OS),
    GLYNT_REASON(117, GLYNT_CONNECTION_PROBLEM_QUIT_TO_GAME),
    GLYNT_REASON(118, GLYNT_CONNECTION_PROBLEM_FAILED_TO_LOAD),
    GLYNT_REASON(119, GLYNT_CONNECTION_PROBLEM_UNKNOWN),
    GLYNT_REASON(120, GLYNT_CONNECTION_PROBLEM_PROFILE_ID_BANNED),
    GLYNT_REASON(121, GLYNT_CONNECTION_PROBLEM_START_OF_GROUP2),
    GLYNT_REASON(122, GLYNT_CONNECTION_PROBLEM_RANK_TOO_LOW),
    GLYNT_REASON(123, GLYNT_CONNECTION_PROBLEM_RANK_TOO_HIGH),
    GLYNT_REASON(124, GLYNT_CONNECTION_PROBLEM_PLAYER_INACTIVITY),
};
#undef GLYNT_REASON

// Returns null for a number the table does not list, such as 7. Both name getters turn that into
// their fallback name.
const ReasonName* FindReason(u32 uReason)
{
    for (const ReasonName& rxName : s_axReasonNames)
    {
        if (rxName.uReason == uReason)
            return &rxName;
    }
    return nullptr;
}

using GLYNT_NetworkRole::IsNetworkRunning;
using GLYNT_NetworkRole::IsServer;

// Keeps the time in a state from running backwards, and caps what a single frame can add. One very
// long frame, as after a slow load, then counts as MAX_STATE_TIME_STEP and cannot use up a state's
// timeout by itself.
f32 ClampedFrameTime()
{
    const f32 fFrameTime = Tevra_Timers::GetFrameTime();
    if (fFrameTime < 0.0f)
        return 0.0f;
    return fFrameTime > GLYNT_Core_State::MAX_STATE_TIME_STEP ? GLYNT_Core_State::MAX_STATE_TIME_STEP : fFrameTime;
}

void ReadInput()
{
    if (Tevra_Input::IsInitialised())
        Tevra_Input::UpdateKeyStates();
}

// The format must hold exactly two %s, the first for the reason's name and the second for its
// localised text. The text is converted into a buffer of 256 bytes, whose size is passed along as
// the limit.
void PrintReason(const char* pcFormat, u32 uReason)
{
    char acText[256];
    Tevra_String::WideToUTF8(GLYNT_Core_State::GetReasonText(uReason), acText, sizeof(acText));
    Tevra_PlatformLogfile::DebugPrintf(pcFormat, GLYNT_Core_State::GetReasonNameNarrow(uReason), acText);
}

// Gives an empty text for a null mission, so the result can go straight to %s.
const char* MissionName(const GLYNT_Mission* pxMission)
{
    return pxMission ? pxMission->m_strName.GetTextOrEmpty() : "";
}

const char* ModeName(s32 eMode)
{
    const char* pcName = GLYNT_GetGameTypeName(eMode);
    return pcName ? pcName : "*UNKNOWN";
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The machine
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Core_State::StartConnection()
{
    // The full reset ends whatever game, local players and network an earlier connection left, so
    // a new connection may be started from any state.
    ResetConnection(true);
    // ResetConnection leaves both reasons alone, because UpdateTerminated still needs its reason
    // after the reset. Without these two lines an old pending reason would end the new connection
    // the first time it got to JOINED, and an old SERVER_BUSY would send UpdateJoinGame into its
    // retry branch.
    g_xConnection.m_uReason = GLYNT_CONNECTION_PROBLEM_NONE;
    g_xConnection.m_uPendingReason = GLYNT_CONNECTION_PROBLEM_NONE;
    EnterState(GLYNT_GAMECONNECTION_GUID);
    return true;
}

// Returns false if the connection is already terminated, so the first reason to arrive is the one
// that is kept and reported. True means that the reason was either applied or noted for later; the
// caller cannot tell which from the result. The clean-up itself is left to UpdateTerminated.
bool GLYNT_Core_State::TerminateConnection(u32 uReason)
{
    GLYNT_Core_State_Record& rxConnection = g_xConnection;
    if (rxConnection.m_eState == GLYNT_GAMECONNECTION_TERMINATED)
        return false;
    if (rxConnection.m_bDeferTerminations)
    {
        // A second request during the same deferral replaces the first, so the last one is
        // applied.
        rxConnection.m_uPendingReason = uReason;
        return true;
    }
    rxConnection.m_uPendingReason = GLYNT_CONNECTION_PROBLEM_NONE;
    // In GUID a reason of 0, TEVRA_NDR_NOTDISCONNECTED, says nothing about why the connection
    // ended, so it is stored as 104, SERVER_LOST. A reason of 3 is stored as 3, and in the other
    // states 0 stays 0.
    rxConnection.m_uReason = rxConnection.m_eState == GLYNT_GAMECONNECTION_GUID && uReason == TEVRA_NDR_NOTDISCONNECTED
                                 ? static_cast<u32>(GLYNT_CONNECTION_PROBLEM_SERVER_LOST)
                                 : uReason;
    EnterState(GLYNT_GAMECONNECTION_TERMINATED);
    return true;
}

// Does no work of the new state. When a handler calls it, the new state's entry work waits for the
// next Update, because the switch on the state has already been passed. The retry delay is not
// touched here; ResetConnection and the retry itself set it back.
void GLYNT_Core_State::EnterState(u32 uState)
{
    g_xConnection.m_eState = uState;
    g_xConnection.m_bEntryDone = false;
    g_xConnection.m_fTimeInState = 0.0f;
    g_xConnection.m_iWaitingCount = 0;
}

// Time is added before the handler runs, so a handler sees the current frame already counted in
// m_fTimeInState. The result is true on every path; whether the connection is over is asked of
// IsFinished and IsQuitToOS.
bool GLYNT_Core_State::Update()
{
    GLYNT_Core_State_Record& rxConnection = g_xConnection;

    // Time, input and receive.
    switch (rxConnection.m_eState)
    {
    case GLYNT_GAMECONNECTION_IDLE:
        Tevra_Timers::UpdateFrameTime();
        ReadInput();
        break;
    // Neither input nor messages are taken in while a level loads, so the back key cannot cancel a
    // load and the network is not updated from here until JOINGAME.
    case GLYNT_GAMECONNECTION_LOADING:
        Tevra_Timers::UpdateFrameTime();
        rxConnection.m_fTimeInState += ClampedFrameTime();
        break;
    case GLYNT_GAMECONNECTION_GUID:
    case GLYNT_GAMECONNECTION_JOINGAME:
    case GLYNT_GAMECONNECTION_LOADINGMAP:
        Tevra_Timers::UpdateFrameTime();
        ReadInput();
        rxConnection.m_fTimeInState += ClampedFrameTime();
        if (IsNetworkRunning())
            Tevra_Network::Update();
        break;
    case GLYNT_GAMECONNECTION_JOINED:
    case GLYNT_GAMECONNECTION_TOOLS:
        // The game frame measures the frame and reads the input itself.
        rxConnection.m_fTimeInState += ClampedFrameTime();
        break;
    case GLYNT_GAMECONNECTION_TERMINATED:
        Tevra_Timers::UpdateFrameTime();
        ReadInput();
        rxConnection.m_fTimeInState += ClampedFrameTime();
        break;
    default:
        TEVRA_FAIL("Invalid State");
        break;
    }

    // The state is read afresh, so a change made while the messages above were received already
    // picks the handler of this call.
    switch (rxConnection.m_eState)
    {
    case GLYNT_GAMECONNECTION_IDLE:
        break;
    case GLYNT_GAMECONNECTION_LOADING:
        UpdateLoading();
        break;
    case GLYNT_GAMECONNECTION_GUID:
        UpdateGuid();
        break;
    case GLYNT_GAMECONNECTION_JOINGAME:
        UpdateJoinGame();
        break;
    case GLYNT_GAMECONNECTION_JOINED:
        UpdateJoined();
        break;
    case GLYNT_GAMECONNECTION_LOADINGMAP:
        UpdateLoadingMap();
        break;
    case GLYNT_GAMECONNECTION_TERMINATED:
        UpdateTerminated();
        break;
    case GLYNT_GAMECONNECTION_TOOLS:
        UpdateTools();
        break;
    default:
        TEVRA_FAIL("Invalid connection state");
        break;
    }

    // A termination the rule states asked for is applied now that they are done.
    if (rxConnection.m_eState == GLYNT_GAMECONNECTION_JOINED &&
        rxConnection.m_uPendingReason != GLYNT_CONNECTION_PROBLEM_NONE)
        TerminateConnection(rxConnection.m_uPendingReason);
    // Goes by the state after the handler has run: a join request sent in this call is flushed in
    // this call, whereas a connection that has just gone on to JOINED is left out.
    if ((rxConnection.m_eState == GLYNT_GAMECONNECTION_GUID || rxConnection.m_eState == GLYNT_GAMECONNECTION_JOINGAME ||
         rxConnection.m_eState == GLYNT_GAMECONNECTION_LOADINGMAP) &&
        IsNetworkRunning() && GLYNT_Game_Core::AreLocalPlayersCreated())
        Tevra_Network::Flush();
    return true;
}

// IDLE is split between this and IsQuitToOS by the reason, so at most one of them is true, and in
// every other state both are false.
bool GLYNT_Core_State::IsFinished()
{
    return g_xConnection.m_eState == GLYNT_GAMECONNECTION_IDLE &&
           g_xConnection.m_uReason != GLYNT_CONNECTION_PROBLEM_QUIT_TO_OS;
}

// Works because UpdateTerminated goes to IDLE on a quit without clearing m_uReason.
bool GLYNT_Core_State::IsQuitToOS()
{
    return g_xConnection.m_eState == GLYNT_GAMECONNECTION_IDLE &&
           g_xConnection.m_uReason == GLYNT_CONNECTION_PROBLEM_QUIT_TO_OS;
}

// A full reset also removes the local players and stops the network; a partial one keeps both for
// the next map. The order runs from the top down: the game first, then the level, the players and
// the network under them. The state, both reasons, the terminated value and the client GUID are
// left as they are, since UpdateTerminated goes on to use some of them.
void GLYNT_Core_State::ResetConnection(bool bFull)
{
    GLYNT_Core_State_Record& rxConnection = g_xConnection;
    if (rxConnection.m_bGameStarted)
    {
        rxConnection.m_bGameStarted = false;
        // The flag is cleared and tested around each stop, so a game that UpdateLoadingMap or
        // UpdateTools has already stopped is not stopped twice. A partial reset passes true, as
        // those two do.
        GLYNT_Game_State::Stop(!bFull);
    }
    GLYNT_Core::ResetLevelState();
    if (bFull)
    {
        if (GLYNT_Game_Core::AreLocalPlayersCreated())
            GLYNT_Game_Core::Shutdown();
        GLYNT_Core::StopNetwork();
        // The server's rest between joins belongs to the network session that has just ended.
        rxConnection.m_uLastAcceptedJoinMs = 0;
    }
    rxConnection.m_pxNextMission = nullptr;
    rxConnection.m_iWaitingCount = 0;
    rxConnection.m_iJoinedCount = 0;
    rxConnection.m_bJoinRequestSent = false;
    rxConnection.m_bJoinAccepted = false;
    rxConnection.m_bNewMissionSent = false;
    rxConnection.m_bDeferTerminations = false;
    rxConnection.m_bEntryDone = false;
    // Starts from the type now in play, so a map change for which nobody picks a mode keeps it. It
    // also means that a mode set before a reset does not survive it.
    rxConnection.m_iPendingGameMode = GLYNT_Core::GetGameTypeID();
    rxConnection.m_bStartedFromTools = GLYNT_Core::GetEnvironmentPathOverride();
    for (f32& rfStamp : rxConnection.m_afMessageStamps)
        rfStamp = 0.0f;
    rxConnection.m_fTimeInState = 0.0f;
    // A negative value means that no delay has been drawn yet; UpdateJoinGame draws one at the
    // next busy answer.
    rxConnection.m_fRetryDelay = -1.0f;
    // Every machine joins the next level anew.
    for (GLYNT_Core_State_JoinRecord& rxJoin : rxConnection.m_axJoins)
        rxJoin = GLYNT_Core_State_JoinRecord{};
}

// Wipes the record and nothing more. A running game or network is ended by ResetConnection(true),
// which has to come first, as m_bGameStarted is lost here.
void GLYNT_Core_State::Shutdown()
{
    g_xConnection = GLYNT_Core_State_Record{};
}

// ---------------------------------------------------------------------------------------------------------------
// Shared steps of the handlers
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Core_State::ShowWaiting(s32 /*iTextID*/)
{
    // Both values are cut to whole seconds before the division, so WAITING_PRINT_SECONDS must be
    // at least 1. With a period of 2, for example, 3.9 seconds give 3 / 2 = 1. The count starts at
    // 0 on entry, so nothing is printed until a full period has passed, and then one line for each
    // new count.
    const s32 iCount = static_cast<s32>(g_xConnection.m_fTimeInState) / static_cast<s32>(WAITING_PRINT_SECONDS);
    if (iCount == g_xConnection.m_iWaitingCount)
        return;
    g_xConnection.m_iWaitingCount = iCount;
    Tevra_PlatformLogfile::DebugPrintf("CONNECTION : waiting(%d)...\n", static_cast<int>(iCount));
}

// On false the connection has already been terminated with a fitting reason, so callers just
// return. The tests run from the most to the least basic: no network at all, a reason given by the
// network, then a client that is neither connected nor connecting.
bool GLYNT_Core_State::CheckNetwork()
{
    if (!IsNetworkRunning())
    {
        if (g_xConnection.m_eState != GLYNT_GAMECONNECTION_TERMINATED)
            TerminateConnection(GLYNT_CONNECTION_PROBLEM_UNKNOWN);
        return false;
    }
    // Asked before the test for a lost host, so that a kick, for instance, is reported as 3 and
    // not as the vaguer SERVER_LOST.
    const u32 uReason = Tevra_Network::GetDisconnectReason();
    if (uReason != TEVRA_NDR_NOTDISCONNECTED)
    {
        TerminateConnection(uReason);
        return false;
    }
    // A client whose host has gone without a word has lost its server all the same.
    if (!Tevra_Network::IsServer() && !Tevra_Network::IsConnected() && !Tevra_Network::IsConnecting())
    {
        TerminateConnection(GLYNT_CONNECTION_PROBLEM_SERVER_LOST);
        return false;
    }
    return true;
}

// Called while waiting in GUID and JOINGAME, both of which have read the input earlier in the same
// Update. JOINED does not call it, so the back key does not drop a running game.
bool GLYNT_Core_State::CheckCancel()
{
    if (!GLYNT_Input::WasActionPressed(MENU_BACK_ACTION, GLYNT_Input::ALL_BITS))
        return false;
    TerminateConnection(GLYNT_CONNECTION_PROBLEM_CONNECTION_ABORTED);
    return true;
}

// A timeout of 0.1 seconds or less, or none set, means waiting without limit. Otherwise the limit
// is TIMEOUT_FACTOR times the client's timeout, so 10 seconds allow 10 * TIMEOUT_FACTOR in the
// state. The time is that of the present state, and a join retry starts it again from 0.
bool GLYNT_Core_State::CheckConnectTimeout()
{
    const f32 fTimeout = GLYNT_Client::HasConnectionTimeout() ? GLYNT_Client::GetConnectionTimeout() : 0.0f;
    if (fTimeout <= 0.1f || g_xConnection.m_fTimeInState <= TIMEOUT_FACTOR * fTimeout)
        return false;
    TerminateConnection(GLYNT_CONNECTION_PROBLEM_SERVER_LOST);
    return true;
}

// A setting of 30 gives the client 30.0 seconds and turns the transport's timeouts on; 0 gives
// UNLIMITED_TIMEOUT and turns them off. Both sides must be set together, or one could still drop a
// connection that the other is meant to keep.
void GLYNT_Core_State::ApplyClientTimeout()
{
    const bool bTimeouts = s_iClientTimeoutSetting != 0;
    GLYNT_Client::SetConnectionTimeout(bTimeouts ? static_cast<f32>(s_iClientTimeoutSetting) : UNLIMITED_TIMEOUT);
    Tevra_NetTransport_System::SetTimeoutsEnabled(bTimeouts);
}

// ---------------------------------------------------------------------------------------------------------------
// The states
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Core_State::UpdateLoading()
{
    GLYNT_Core_State_Record& rxConnection = g_xConnection;
    if (!rxConnection.m_bEntryDone)
    {
        // Whatever the last level's end left for the next stage has been had by now.
        GLYNT_Campaign_Continuity_Data::FinishedWithData();
        Tevra_PlatformLogfile::DebugPrintf(
            "Loading %s...\n", GLYNT_Core::GetCurrentMission() ? MissionName(GLYNT_Core::GetCurrentMission())
                                                                : GLYNT_Core::GetEnvironmentPath().c_str());
        // The entry call returns before it loads anything, so the line above is printed ahead of a
        // load that may block for long.
        rxConnection.m_bEntryDone = true;
        return;
    }
    // Called again on each Update until it succeeds or the state has lasted longer than
    // LOAD_RETRY_SECONDS. As the frame time is capped, a slow failed attempt counts for little,
    // which leaves room for further tries.
    if (GLYNT_Core::LoadEnvironment(GLYNT_Core::GetLevelPath()))
    {
        // A clock that restarted makes every earlier stamp meaningless.
        if (Tevra_Timers::GetGlobalTime() < 60.0f)
        {
            for (f32& rfStamp : rxConnection.m_afMessageStamps)
                rfStamp = 0.0f;
        }
        EnterState(GLYNT_GAMECONNECTION_JOINGAME);
    }
    else if (rxConnection.m_fTimeInState > LOAD_RETRY_SECONDS)
    {
        TerminateConnection(GLYNT_CONNECTION_PROBLEM_FAILED_TO_LOAD);
    }
}

// Starts the network on entry, then waits through two stages: until the transport is no longer
// connecting, and until the host has named this client's GUID. Only then does the level load.
void GLYNT_Core_State::UpdateGuid()
{
    GLYNT_Core_State_Record& rxConnection = g_xConnection;
    if (!rxConnection.m_bEntryDone)
    {
        // The result is not looked at here. If no network came up, the next call finds none
        // running and ends the connection below.
        GLYNT_Core::StartNetwork();
        // Holds for the connecting phase; ApplyClientTimeout replaces it with the player's setting
        // as JOINGAME is entered.
        GLYNT_Client::SetConnectionTimeout(CONNECTING_TIMEOUT);
        Tevra_NetTransport_System::SetTimeoutsEnabled(s_iClientTimeoutSetting != 0);
        // A network host joins its own game: the address it is reached at is the one it listens on.
        const GLYNT_Core_Data& rxCoreData = GLYNT_Core_Data::Get();
        const bool bNetworkHost =
            Tevra_Network::IsServer() && rxCoreData.GetNetworkGame() && Tevra_NetTransport_System::IsStarted();
        const Tevra_NetAddressText xHostAddress =
            bNetworkHost ? Tevra_NetAddress::Format(Tevra_NetTransport_System::GetBindAddress(),
                                                    Tevra_NetTransport_System::GetPort())
                         : Tevra_NetAddressText{};
        Tevra_PlatformLogfile::DebugPrintf("Connecting to server %s\n",
                                           bNetworkHost ? xHostAddress.c_str() : rxCoreData.GetJoinAddressText());
        rxConnection.m_bEntryDone = true;
        return;
    }
    // Tested ahead of both waits below, so either of them can be cancelled or run out of time.
    if (CheckCancel() || CheckConnectTimeout())
        return;
    if (IsNetworkRunning() && Tevra_Network::IsConnecting())
    {
        ShowWaiting(TEXT_CONNECTING);
        return;
    }
    // A server passes without being connected to anyone; a client has to be connected by now, as
    // it is no longer connecting.
    if (!IsNetworkRunning() || (!Tevra_Network::IsServer() && !Tevra_Network::IsConnected()))
    {
        // With no network left to ask, the reason passed is 0, which TerminateConnection turns
        // into SERVER_LOST in this state.
        TerminateConnection(IsNetworkRunning() ? Tevra_Network::GetDisconnectReason() : TEVRA_NDR_NOTDISCONNECTED);
        return;
    }
    // A client speaks for its players only once the host has told it their GUIDs.
    if (Tevra_Network::IsWaitingForClientGuid())
    {
        ShowWaiting(TEXT_CONNECTING);
        return;
    }
    // A host does not wait to be told its id and takes it from the network directly. A dedicated
    // server has no player of its own and stays unregistered.
    if (Tevra_Network::IsServer())
        rxConnection.m_uLocalClientGuid =
            Tevra_Network::IsDedicatedServer() ? TEVRA_GUID_UNREGISTERED : Tevra_Network::GetClientID();
    Tevra_Network::WaitForClientGuids();
    EnterState(GLYNT_GAMECONNECTION_LOADING);
}

// Starts the game if it is not running, asks the server for a place and waits for the answer. The
// answer is read from the record: m_bJoinAccepted leads on to JOINED, and the reason SERVER_BUSY
// leads to a new request after a delay. Entered after a load and also from TOOLS.
void GLYNT_Core_State::UpdateJoinGame()
{
    GLYNT_Core_State_Record& rxConnection = g_xConnection;
    if (!rxConnection.m_bEntryDone)
    {
        ApplyClientTimeout();
        // On a return from TOOLS these may still be set from the earlier join. The old acceptance
        // would then carry the machine into JOINED without a new request.
        rxConnection.m_bJoinRequestSent = false;
        rxConnection.m_bJoinAccepted = false;
        // Keeps StartGame from running twice on one game. Each place that stops the game clears
        // the flag, so a stopped game is started again here.
        if (!rxConnection.m_bGameStarted)
        {
            rxConnection.m_bGameStarted = true;
            GLYNT_Game_Core::StartGame(rxConnection.m_bStartedFromTools);
        }
        Tevra_PlatformLogfile::DebugPrintf("Joining the game...\n");
        rxConnection.m_bEntryDone = true;
        return;
    }
    // A server without players of its own has nobody to join.
    if (IsServer() && Tevra_Network::IsDedicatedServer())
    {
        // This path sends no join request, so the rules are put into their starting state directly
        // and the network, cancel and timeout checks are skipped.
        GLYNT_Game_State::ChangeState(GLYNT_Game_State::GLYNT_GAME_RULE_STATE_STARTING, false, true);
        EnterState(GLYNT_GAMECONNECTION_JOINED);
        return;
    }
    // The first test that ends the connection stops the others, so exactly one reason is given.
    // All three have already changed the state when they lead to this return.
    if (!CheckNetwork() || CheckCancel() || CheckConnectTimeout())
        return;

    if (!rxConnection.m_bJoinRequestSent)
    {
        ShowWaiting(TEXT_JOINING);
        TEVRA_ASSERT(GLYNT_Game_Core::GetNumberLocalPlayers() > 0, "No local player.");
        Tevra_Message* pxRequest = GLYNT_PlayerJoin::CreateJoinRequest(true, true);
        Tevra_PlatformLogfile::DebugPrintf("Sending join the game message.\n");
        if (pxRequest)
            Tevra_Network::SendToServer(pxRequest, true, true);
        // If no request could be made, the flag stays false and the next Update tries again.
        rxConnection.m_bJoinRequestSent = pxRequest != nullptr;
    }
    else if (rxConnection.m_bJoinAccepted)
    {
        EnterState(GLYNT_GAMECONNECTION_JOINED);
    }
    else if (rxConnection.m_uReason == GLYNT_CONNECTION_PROBLEM_SERVER_BUSY)
    {
        ShowWaiting(TEXT_SERVER_BUSY);
        // One delay for each busy answer, so that machines turned away together come back apart.
        if (rxConnection.m_fRetryDelay < 0.0f)
            rxConnection.m_fRetryDelay = Tevra_Random::GetFloatInRange(MIN_RETRY_SECONDS, MAX_RETRY_SECONDS);
        // The time runs from the entry of the state or the last retry, not from the busy answer.
        // If 4 seconds were drawn and the answer took 6 to arrive, the retry is made at once.
        if (rxConnection.m_fTimeInState > rxConnection.m_fRetryDelay)
        {
            rxConnection.m_uReason = GLYNT_CONNECTION_PROBLEM_NONE;
            rxConnection.m_bJoinRequestSent = false;
            rxConnection.m_bJoinAccepted = false;
            // Starts the connect timeout over as well, so a server that keeps answering busy does
            // not run the client out of time; each attempt gets the full limit.
            rxConnection.m_fTimeInState = 0.0f;
            rxConnection.m_fRetryDelay = -1.0f;
            Tevra_PlatformLogfile::DebugPrintf("Retrying to join the game.\n");
        }
    }
    else
    {
        ShowWaiting(TEXT_WAITING_TO_JOIN);
    }
}

// On entry sets up voice and network conditions for this machine; after that, each call checks the
// network, runs the game rules once and acts on what they asked for. It is left by a termination
// or for LOADINGMAP.
void GLYNT_Core_State::UpdateJoined()
{
    GLYNT_Core_State_Record& rxConnection = g_xConnection;
    if (!rxConnection.m_bEntryDone)
    {
        ApplyClientTimeout();
        Tevra_PlatformLogfile::DebugPrintf("Game joined.\n");
        ++rxConnection.m_iJoinedCount;
        rxConnection.m_bEntryDone = true;
        // Voice chat knows this machine's player: the host registers its own, and every machine tells the host
        // whom its player has muted.
        if (IsNetworkRunning() && GLYNT_Core::GetShouldUseVoiceChat())
        {
            // A client learns the game type as it joins: its half starts now.
            if (!GLYNT_Multiplayer_Voice_System::IsServerReady() && !GLYNT_Multiplayer_Voice_System::IsClientReady())
                GLYNT_Multiplayer_Voice_System::Initialise(static_cast<s32>(Tevra_Network::GetMaxNumberOfPlayers()));
            const Tevra_Guid uClient = Tevra_Network::GetClientID();
            // A dedicated server or a machine without a GUID yet has no player to register, and
            // without the server half of voice there is nowhere to register one.
            if (IsServer() && uClient != TEVRA_GUID_UNREGISTERED && GLYNT_Multiplayer_Voice_System::IsServerReady())
                GLYNT_Multiplayer_Voice_System::AddPlayer(uClient);
            GLYNT_Multiplayer_Voice_System::SetLocalPlayer(uClient);
            if (uClient != TEVRA_GUID_UNREGISTERED)
                GLYNT_Multiplayer_Voice_System::SendLocalMuteList();
        }
        // A client takes the host's network conditions; the host announces them afresh.
        if (IsNetworkRunning() && Tevra_Network::IsExternalNetworkActive())
        {
            if (Tevra_Network::IsServer())
                GLYNT_InternetSimulation::Reset();
            else
                GLYNT_InternetSimulation::RequestSettings(true);
        }
        return;
    }
    if (!CheckNetwork())
        return;
    if (IsNetworkRunning() && Tevra_Network::IsExternalNetworkActive())
        GLYNT_InternetSimulation::Update(Tevra_Timers::GetFrameTime());

    // While this is set, TerminateConnection just notes the reason, so the state stays JOINED
    // under the rules for their whole update. It has to be cleared right after: in the other
    // states Update does not apply a pending reason, and a termination there would be noted and
    // then left waiting.
    rxConnection.m_bDeferTerminations = true;
    GLYNT_Game_State::Update();
    rxConnection.m_bDeferTerminations = false;

    // If the rules' update moved the connection to another state, that choice stands and the
    // requests below are not looked at.
    if (rxConnection.m_eState != GLYNT_GAMECONNECTION_JOINED)
        return;
    // Wins over a next map asked for in the same frame, and over a termination deferred just
    // above: ending the connection here clears the pending reason, and Update then no longer finds
    // JOINED.
    if (GLYNT_Game_State::GetQuitToFrontEndRequest())
    {
        TerminateConnection(GLYNT_CONNECTION_PROBLEM_QUIT_TO_FRONTEND);
    }
    else if (GLYNT_Game_State::GetNextMapRequest())
    {
        // On an external network the mission may still be unknown, as the server can take one from
        // the rotation in LOADINGMAP. Elsewhere there has to be a mission already, and without one
        // the game goes back to the front end.
        if ((IsNetworkRunning() && Tevra_Network::IsExternalNetworkActive()) || rxConnection.m_pxNextMission)
            EnterState(GLYNT_GAMECONNECTION_LOADINGMAP);
        else
            TerminateConnection(GLYNT_CONNECTION_PROBLEM_QUIT_TO_FRONTEND);
    }
}

// Stops the game on entry, has the server choose and announce the next mission, waits, and then
// makes that mission current. It does not load anything: it terminates with SERVER_NEXTMAP, and
// UpdateTerminated goes on to LOADING.
void GLYNT_Core_State::UpdateLoadingMap()
{
    GLYNT_Core_State_Record& rxConnection = g_xConnection;
    if (!rxConnection.m_bEntryDone)
    {
        if (rxConnection.m_bGameStarted)
        {
            rxConnection.m_bGameStarted = false;
            GLYNT_Game_State::Stop(true);
        }
        // The type is read back after it is set, so the record holds the one the core has, even if
        // that differs from the one asked for.
        GLYNT_Core::SetGameTypeID(rxConnection.m_iPendingGameMode);
        rxConnection.m_iPendingGameMode = GLYNT_Core::GetGameTypeID();
        rxConnection.m_bNewMissionSent = false;
        for (GLYNT_Core_State_JoinRecord& rxJoin : rxConnection.m_axJoins)
            rxJoin = GLYNT_Core_State_JoinRecord{};
        rxConnection.m_bEntryDone = true;
        return;
    }
    if (IsServer())
    {
        GLYNT_Core_Data& rxCoreData = GLYNT_Core_Data::Get();
        // The rotation is asked only when nothing has been picked, so a mission set by
        // SetNextMission comes before it.
        if (!rxConnection.m_pxNextMission && rxCoreData.GetRotationSize() > 0)
        {
            const GLYNT_Mission* pxNext = nullptr;
            if (rxCoreData.GetNextRotationMap(pxNext, true))
                rxConnection.m_pxNextMission = pxNext;
        }
        if (!rxConnection.m_bNewMissionSent)
        {
            // Tried on each Update until it reports success. Until then the server gets no further
            // than the return below, and the change of map cannot begin before the announcement
            // has been made.
            rxConnection.m_bNewMissionSent = SendNewMission();
            return;
        }
    }
    // Reached by a server whose rotation gave nothing, and by a client that has no mission set by
    // its second call in this state.
    if (!rxConnection.m_pxNextMission)
    {
        TerminateConnection(GLYNT_CONNECTION_PROBLEM_SERVER_NO_MORE_MAPS);
        return;
    }
    // Counted from the entry of the state, not from the announcement, so time spent on getting the
    // message out shortens the wait that follows it.
    if (rxConnection.m_fTimeInState > NEXT_MAP_SECONDS)
    {
        GLYNT_Core::SetCurrentMission(rxConnection.m_pxNextMission);
        // Applied a second time because the pending mode may have been changed since the entry
        // call, for example by SetNextGameMode.
        GLYNT_Core::SetGameTypeID(rxConnection.m_iPendingGameMode);
        rxConnection.m_pxNextMission = nullptr;
        rxConnection.m_iPendingGameMode = GLYNT_Core::GetGameTypeID();
        Tevra_PlatformLogfile::DebugPrintf("Loading map \"%s\" gametype : \"%s\"\n",
                                           MissionName(GLYNT_Core::GetCurrentMission()),
                                           ModeName(GLYNT_Core::GetGameTypeID()));
        // Here a termination is the ordinary way on. This reason gets the partial reset, which
        // keeps the network and the local players, and no line in the log.
        TerminateConnection(GLYNT_CONNECTION_PROBLEM_SERVER_NEXTMAP);
    }
}

// The first call reports the reason and resets; the second chooses the next state by that reason.
// The three reasons about maps go back to LOADING, and the rest end in IDLE with m_uReason kept,
// so that IsFinished and IsQuitToOS can still read it.
void GLYNT_Core_State::UpdateTerminated()
{
    GLYNT_Core_State_Record& rxConnection = g_xConnection;
    const u32 uReason = rxConnection.m_uReason;
    if (!rxConnection.m_bEntryDone)
    {
        if (uReason != GLYNT_CONNECTION_PROBLEM_SERVER_NEXTMAP)
            PrintReason("Terminated. (%s, \"%s\")\n", uReason);
        // A map change keeps the network and the local players.
        ResetConnection(uReason != GLYNT_CONNECTION_PROBLEM_SERVER_NEXTMAP &&
                        uReason != GLYNT_CONNECTION_PROBLEM_SERVER_WRONG_GAME_MAP &&
                        uReason != GLYNT_CONNECTION_PROBLEM_CLIENT_WRONG_MAP);
        // Has to follow ResetConnection, which clears this flag. Set before it, the flag would be
        // lost, and every call would reset again without reaching the switch below.
        rxConnection.m_bEntryDone = true;
        return;
    }
    switch (uReason)
    {
    case GLYNT_CONNECTION_PROBLEM_SERVER_BUSY:
        TEVRA_FAIL("We should not enter terminate connection when server only asks to retry a connection.");
        EnterState(GLYNT_GAMECONNECTION_IDLE);
        break;
    case GLYNT_CONNECTION_PROBLEM_SERVER_NO_MORE_MAPS:
    case GLYNT_CONNECTION_PROBLEM_CONNECTION_ABORTED:
    case GLYNT_CONNECTION_PROBLEM_QUIT_TO_FRONTEND:
    case GLYNT_CONNECTION_PROBLEM_QUIT_TO_OS:
        EnterState(GLYNT_GAMECONNECTION_IDLE);
        break;
    case GLYNT_CONNECTION_PROBLEM_SERVER_NEXTMAP:
        // The connection goes on, so the reason of the past termination must not be taken for one
        // of the new round.
        rxConnection.m_uReason = GLYNT_CONNECTION_PROBLEM_NONE;
        EnterState(GLYNT_GAMECONNECTION_LOADING);
        break;
    case GLYNT_CONNECTION_PROBLEM_SERVER_WRONG_GAME_MAP:
    case GLYNT_CONNECTION_PROBLEM_CLIENT_WRONG_MAP:
    {
        rxConnection.m_uReason = GLYNT_CONNECTION_PROBLEM_NONE;
        // The mission held here was the wrong one. With none set, UpdateLoading names the
        // environment path in its log instead of a mission.
        GLYNT_Core::SetCurrentMission(nullptr);
        // The server names its game type; a value that names none is not taken.
        const s32 eGameType = static_cast<s32>(rxConnection.m_uTerminatedValue >> 16);
        // The type sits in the upper 16 bits: 0x00030000 gives 3. A number at or above
        // GLYNT_NUM_PLAYABLE_GAME_TYPES fails the check, and the present type is kept while
        // loading goes on all the same.
        if (TEVRA_VERIFY(eGameType < GLYNT_NUM_PLAYABLE_GAME_TYPES, "Invalid game type."))
            GLYNT_Core::SetGameTypeID(eGameType);
        EnterState(GLYNT_GAMECONNECTION_LOADING);
        break;
    }
    default:
        // The reason has been reported; with no problem box to dismiss the connection ends at once.
        EnterState(GLYNT_GAMECONNECTION_IDLE);
        break;
    }
}

// Tells the remote clients that the server is in its tools, stops the game, and on the next call
// returns to JOINGAME. As m_bGameStarted is then false, the game is started anew there, this time
// with the mark that it came from the tools.
void GLYNT_Core_State::UpdateTools()
{
    GLYNT_Core_State_Record& rxConnection = g_xConnection;
    if (!rxConnection.m_bEntryDone)
    {
        Tevra_PlatformLogfile::DebugPrintf("Starting Tools.\n");
        rxConnection.m_bStartedFromTools = true;
        ++rxConnection.m_iJoinedCount;
        SendClientTerminated(GLYNT_CONNECTION_PROBLEM_SERVER_IN_TOOLS, 0, TEVRA_GUID_ALLREMOTECLIENTS, true);
        if (rxConnection.m_bGameStarted)
        {
            rxConnection.m_bGameStarted = false;
            GLYNT_Game_State::Stop(true);
        }
        rxConnection.m_bEntryDone = true;
        return;
    }
    // There are no level tools in this program: they always hand back to the game.
    EnterState(GLYNT_GAMECONNECTION_JOINGAME);
}

// ---------------------------------------------------------------------------------------------------------------
// Map changes
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Core_State::SetNextGameMode(s32 eGameMode)
{
    if (!TEVRA_VERIFY(IsServer(), "Can't run on clients."))
        return;
    // A game that is running is restarted at once. Otherwise the mode waits in the record until
    // LOADINGMAP applies it, unless a reset puts the present type back first.
    g_xConnection.m_iPendingGameMode = eGameMode;
    if (GLYNT_Game_State::IsGameRunningOnServer())
    {
        GLYNT_Core::SetCurrentMission(GLYNT_Core::GetCurrentMission());
        GLYNT_Game_State::Restart();
    }
}

// The mission already in play is restarted without a map change. Another one is stored before the
// game is ended, so it is there by the time UpdateJoined sees the request for a next map. A null
// stored this way leaves the choice to the rotation.
void GLYNT_Core_State::SetNextMission(const GLYNT_Mission* pxMission)
{
    if (!TEVRA_VERIFY(IsServer(), "Can't run on clients."))
        return;
    if (pxMission == GLYNT_Core::GetCurrentMission())
    {
        GLYNT_Game_State::Restart();
        return;
    }
    g_xConnection.m_pxNextMission = pxMission;
    GLYNT_Game_State::EndGame(false);
}

// If the mission stays the same, this is a change of mode alone. If not, the mode is stored first,
// since SetNextMission ends the game, and as the missions differ it cannot take its restart
// branch.
void GLYNT_Core_State::ChangeMission(const GLYNT_Mission* pxMission, s32 eGameMode)
{
    if (!TEVRA_VERIFY(IsServer(), "Can't run on clients."))
        return;
    if (pxMission == GLYNT_Core::GetCurrentMission())
    {
        SetNextGameMode(eGameMode);
        return;
    }
    g_xConnection.m_iPendingGameMode = eGameMode;
    SetNextMission(pxMission);
}

// Here the mission already set as current is the one to go to, so it is stored without the
// comparison that makes SetNextMission restart. The path override is cleared as well; the next
// reset reads it to decide whether the game was started from the tools.
void GLYNT_Core_State::SetNextMissionFromFrontEnd()
{
    GLYNT_Core::SetEnvironmentPathOverride(false);
    g_xConnection.m_pxNextMission = GLYNT_Core::GetCurrentMission();
    GLYNT_Game_State::EndGame(false);
}

// ---------------------------------------------------------------------------------------------------------------
// State and settings
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_Core_State::GetState()
{
    return g_xConnection.m_eState;
}

u32 GLYNT_Core_State::GetReason()
{
    return g_xConnection.m_uReason;
}

// After StartConnection, nothing pending is shown by GLYNT_CONNECTION_PROBLEM_NONE, which is 101
// and not 0.
u32 GLYNT_Core_State::GetPendingReason()
{
    return g_xConnection.m_uPendingReason;
}

u32 GLYNT_Core_State::GetTerminatedValue()
{
    return g_xConnection.m_uTerminatedValue;
}

// Can lag behind real time, since each frame adds at most MAX_STATE_TIME_STEP. It stands still in
// IDLE and goes back to 0 at each join retry.
f32 GLYNT_Core_State::GetTimeInState()
{
    return g_xConnection.m_fTimeInState;
}

bool GLYNT_Core_State::IsEntryDone()
{
    return g_xConnection.m_bEntryDone;
}

bool GLYNT_Core_State::IsDeferringTerminations()
{
    return g_xConnection.m_bDeferTerminations;
}

// Goes up on each entry to JOINED or TOOLS and back to 0 at every reset, a map change included. It
// therefore counts entries within the present level.
s32 GLYNT_Core_State::GetJoinedCount()
{
    return g_xConnection.m_iJoinedCount;
}

bool GLYNT_Core_State::IsGameStarted()
{
    return g_xConnection.m_bGameStarted;
}

bool GLYNT_Core_State::IsJoinRequestSent()
{
    return g_xConnection.m_bJoinRequestSent;
}

bool GLYNT_Core_State::IsJoinAccepted()
{
    return g_xConnection.m_bJoinAccepted;
}

bool GLYNT_Core_State::IsStartedFromTools()
{
    return g_xConnection.m_bStartedFromTools;
}

const GLYNT_Mission* GLYNT_Core_State::GetNextMission()
{
    return g_xConnection.m_pxNextMission;
}

s32 GLYNT_Core_State::GetPendingGameMode()
{
    return g_xConnection.m_iPendingGameMode;
}

// Kept through a map change; a full reset sets it to 0 together with the end of the network
// session.
u32 GLYNT_Core_State::GetLastAcceptedJoinMs()
{
    return g_xConnection.m_uLastAcceptedJoinMs;
}

// A negative value is taken as 0, which means no timeouts: -5 is stored as 0. The running state
// keeps its present timeout, as nothing is applied from here.
void GLYNT_Core_State::SetClientTimeoutSetting(s32 iSeconds)
{
    s_iClientTimeoutSetting = iSeconds < 0 ? 0 : iSeconds;
}

s32 GLYNT_Core_State::GetClientTimeoutSetting()
{
    return s_iClientTimeoutSetting;
}

// ---------------------------------------------------------------------------------------------------------------
// Reasons
// ---------------------------------------------------------------------------------------------------------------
const char16_t* GLYNT_Core_State::GetReasonName(u32 uReason)
{
    // The result points to a literal, so it is not null, stays valid for the whole run and must
    // not be freed. The same holds for the narrow form below.
    const ReasonName* pxName = FindReason(uReason);
    return pxName ? pxName->pwcName : u"GLYNT_CONNECTION_UNKNOWNREASON";
}

const char* GLYNT_Core_State::GetReasonNameNarrow(u32 uReason)
{
    const ReasonName* pxName = FindReason(uReason);
    return pxName ? pxName->pcName : "GLYNT_CONNECTION_UNKNOWNREASON";
}

// The texts lie in three runs, each with its own offset: 8 gives 770, 104 gives 780 and 122 gives
// 969. The reason is not looked up first, so an unlisted number gets an id too. A new reason has
// to fall into the run where its text lies.
s32 GLYNT_Core_State::GetReasonTextID(u32 uReason)
{
    if (uReason < GLYNT_CONNECTION_PROBLEM_ENGINE)
        return static_cast<s32>(uReason) + 762;
    if (uReason <= GLYNT_CONNECTION_PROBLEM_PROFILE_ID_BANNED)
        return static_cast<s32>(uReason) + 676;
    return static_cast<s32>(uReason) + 847;
}

// There are just two titles. A reason added to the table gets 797 unless it is also listed here.
s32 GLYNT_Core_State::GetReasonTitleID(u32 uReason)
{
    switch (uReason)
    {
    case TEVRA_NDR_CHECKSUM:
    case TEVRA_NDR_SERVERFULL:
    case TEVRA_NDR_PASSWORD:
    case TEVRA_NDR_VERSION:
    case GLYNT_CONNECTION_PROBLEM_SERVER_BUSY:
    case GLYNT_CONNECTION_PROBLEM_SERVER_LOST:
    case GLYNT_CONNECTION_PROBLEM_SERVER_WRONG_GAME_MAP:
    case GLYNT_CONNECTION_PROBLEM_SERVER_IN_TOOLS:
    case GLYNT_CONNECTION_PROBLEM_CLIENT_NOT_JOINED:
    case GLYNT_CONNECTION_PROBLEM_CLIENT_WRONG_MAP:
    case GLYNT_CONNECTION_PROBLEM_CONNECTION_ABORTED:
    case GLYNT_CONNECTION_PROBLEM_FAILED_TO_LOAD:
    case GLYNT_CONNECTION_PROBLEM_PROFILE_ID_BANNED:
    case GLYNT_CONNECTION_PROBLEM_RANK_TOO_LOW:
    case GLYNT_CONNECTION_PROBLEM_RANK_TOO_HIGH:
        return 798;
    default:
        return 797;
    }
}

// Returns an empty text, not null, when the localised texts are not running or have no entry, so
// PrintReason can convert the result without a check.
const char16_t* GLYNT_Core_State::GetReasonText(u32 uReason)
{
    if (!Tevra_LocalisedText::IsOperational())
        return u"";
    const char16_t* pwcText = GLYNT_Text_Enums::GetText(static_cast<s32>(GetReasonTextID(uReason)));
    return pwcText ? pwcText : u"";
}
