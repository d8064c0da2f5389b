/*
 * Runs the rule states of a game, from Limbo through play to Ending, on one shared record of
 * current state, requested state, timers and flags. Each Update first applies a pending request,
 * then advances the timers and lets the current state run one game frame and decide whether to
 * move on. A change runs the old state's exit action and then the new state's entry action, after
 * which the server tells the clients. Ending drops back to Limbo and leaves a quit or next-map
 * request in the record, to be read through the getters. The join functions bring a new player to
 * the server's state, clock and settings.
 */
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Game/Independent/Entity/Objective/GLYNT_Objective_System.h"

#include "Game/Independent/HUD/MessageBox/GLYNT_MessageBox_System.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_NetworkChunk.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Startup/GLYNT_Game_Core.h"
#include "Game/Independent/Startup/GLYNT_Game_State_Record.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Game/Independent/Rules/GLYNT_NetworkRole.h"
#include "Game/Independent/Startup/GLYNT_Pause_States.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_ServerEntity_MPFlagBay.h"
#include "Game/Independent/Player/Join/GLYNT_PlayerJoin.h"
#include "Game/Independent/Multiplayer/GLYNT_Multiplayer_SpawnSystem.h"
#include "Game/Independent/Multiplayer/Awards/GLYNT_Awards_System.h"
#include "Game/Independent/Multiplayer/Events/GLYNT_Multiplayer_EventSystem.h"
#include "Game/Independent/Multiplayer/Score/GLYNT_Score_System.h"
#include "Game/Independent/Multiplayer/Voice/GLYNT_Multiplayer_Voice_System.h"
#include "Game/Independent/Multiplayer/Voting/GLYNT_Multiplayer_Voting_System.h"
#include "Game/Independent/Network/GLYNT_Client.h"
#include "Game/Independent/Network/GLYNT_Project_Network.h"
#include "Game/Independent/Startup/GLYNT_JoinCreates.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_NetProtocol.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

// The single record of the machine. Reset replaces it whole, so a value that must start again with
// each game belongs here and not in a separate static.
GLYNT_Game_State_Record g_xGameState;

namespace
{
// Indexed by the state's value, so the order must follow the enumeration. A name too few would
// still compile and leave a null pointer at the end of the table.
const char16_t* const s_apwcStateNames[GLYNT_Game_State::GLYNT_NUM_GAME_RULE_STATES] = {
    u"Limbo", u"Starting", u"Restarting", u"Playing", u"Cutscene",
    u"Debriefing", u"Failed", u"Awards", u"Scoreboard", u"Ending"};
const char* const s_apcStateNames[GLYNT_Game_State::GLYNT_NUM_GAME_RULE_STATES] = {
    "Limbo", "Starting", "Restarting", "Playing", "Cutscene", "Debriefing", "Failed", "Awards", "Scoreboard", "Ending"};

using GLYNT_NetworkRole::IsNetworkRunning;
using GLYNT_NetworkRole::IsServer;
using GLYNT_NetworkRole::IsExternalNetworkActive;

bool IsMultiplayerRules()
{
    return GLYNT_Core_Data::Get().GetCurrentGameRules().m_bMultiplayerRules != 0;
}

// These three states move on by themselves: Starting and Ending after a time, Restarting at the
// next update. An ordinary change request would cut them short.
bool IsHeldState(u32 uState)
{
    return uState == GLYNT_Game_State::GLYNT_GAME_RULE_STATE_STARTING ||
           uState == GLYNT_Game_State::GLYNT_GAME_RULE_STATE_RESTARTING ||
           uState == GLYNT_Game_State::GLYNT_GAME_RULE_STATE_ENDING;
}

// The timeouts of the transport, when they are on.
bool AreTimeoutsActive()
{
    // A timeout of zero counts as switched off; otherwise any latency above zero would already
    // exceed it.
    return Tevra_NetTransport_System::GetTimeoutsEnabled() && GLYNT_Client::HasConnectionTimeout() &&
           GLYNT_Client::GetConnectionTimeout() > 0.0f;
}

// Steps 4 to 8 of a change: the timers restart, the old state's exit action, the new state's entry action, and
// the server tells the clients (not of Ending, which every machine reaches by itself).
void GoTo(u32 uState)
{
    // The request is set along with the state, or the next Update would see a difference between
    // the two and change back to the old request.
    g_xGameState.m_eRequestedState = uState;
    g_xGameState.m_fTimeInState = 0.0f;
    g_xGameState.m_fGameTimeInState = 0.0f;
    // ExitState acts on the current state, so it has to run before that is overwritten. The new
    // state is then in place before its entry action, so that code called from there already reads
    // the new one.
    GLYNT_Game_State_Internal::ExitState();
    g_xGameState.m_eCurrentState = uState;
    GLYNT_Game_State_Internal::EnterState(uState);
    if (IsServer() && uState != GLYNT_Game_State::GLYNT_GAME_RULE_STATE_ENDING)
        GLYNT_Game_State::SendState(TEVRA_GUID_ALLCLIENTS, true);
}

// Limbo without its entry action.
void DropToLimbo(bool bTellClients)
{
    // Setting both fields keeps an old request from pulling the machine out of Limbo at the next
    // Update. The exit action is not run either; a caller that needs it calls ExitState first, as
    // Stop does.
    g_xGameState.m_eCurrentState = GLYNT_Game_State::GLYNT_GAME_RULE_STATE_LIMBO;
    g_xGameState.m_eRequestedState = GLYNT_Game_State::GLYNT_GAME_RULE_STATE_LIMBO;
    if (bTellClients && IsServer())
        GLYNT_Game_State::SendState(TEVRA_GUID_ALLCLIENTS, true);
}

// The host sends the awards again this often while the game shows them.
f32 s_fAwardsResendTimer = 0.0f;

// A start or restart of play outside campaign games: scores, statistics and received awards start again.
void StartScoring()
{
    // Campaign games keep their scores, events and awards through a start or restart.
    if (GLYNT_IsCampaignGameType(GLYNT_Core_Data::Get().GetGameType()))
        return;
    GLYNT_Score_System::Reset();
    GLYNT_Multiplayer_EventSystem::Reset();
    // Only the server clears the statistics, while every machine forgets the awards it has
    // received.
    if (IsServer())
        GLYNT_Awards_System::ClearStatistics();
    GLYNT_Awards_System::ClearReceived();
}

void Print(const char* pcLine)
{
    // The line goes through a fixed format, so a percent sign in it is printed as it stands.
    Tevra_PlatformLogfile::DebugPrintf("%s\n", pcLine);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Entry and exit actions
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Game_State_Internal::ExitState()
{
    // Works on the state in the record, not on an argument, and so must be called while the old
    // state is still current.
    switch (g_xGameState.m_eCurrentState)
    {
    case GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING:
        // Leaving Playing for any state clears the spawn system, and entering Playing starts it
        // again.
        GLYNT_Multiplayer_SpawnSystem::Reset();
        break;
    case GLYNT_Game_State::GLYNT_GAME_RULE_STATE_CUTSCENE:
        Print("Leaving cutscene");
        break;
    default:
        TEVRA_ASSERT(g_xGameState.m_eCurrentState < GLYNT_Game_State::GLYNT_NUM_GAME_RULE_STATES,
                     "Invalid game rule state.");
        break;
    }
}

void GLYNT_Game_State_Internal::EnterState(u32 uState)
{
    switch (uState)
    {
    // Listed although they have no entry action, so that the default case catches only invalid
    // values.
    case GLYNT_Game_State::GLYNT_GAME_RULE_STATE_LIMBO:
    case GLYNT_Game_State::GLYNT_GAME_RULE_STATE_DEBRIEFING:
    case GLYNT_Game_State::GLYNT_GAME_RULE_STATE_FAILED:
        break;
    case GLYNT_Game_State::GLYNT_GAME_RULE_STATE_STARTING:
        Print("Starting the game");
        StartScoring();
        // A vote begun in the round before does not carry over into the new one.
        GLYNT_Multiplayer_Voting_System::Reset();
        break;
    case GLYNT_Game_State::GLYNT_GAME_RULE_STATE_RESTARTING:
    {
        // A client has nothing to prepare here; the new settings come to it from the server.
        if (!IsServer())
            break;
        GLYNT_Core_Data& rxCoreData = GLYNT_Core_Data::Get();
        // A pending change of game mode takes effect at the restart. It comes before the spawn
        // system starts and the messages go out, so that none of these steps runs under the old
        // game type.
        if (GLYNT_Core_State::GetPendingGameMode() != rxCoreData.GetGameType())
            rxCoreData.SetGameType(GLYNT_Core_State::GetPendingGameMode());
        GLYNT_Multiplayer_SpawnSystem::Start();
        GLYNT_Game_State::SendRestart(TEVRA_GUID_ALLCLIENTS, true);
        GLYNT_Game_State::SendSettings(TEVRA_GUID_ALLCLIENTS, true);
        break;
    }
    case GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING:
        Print("Playing the game");
        GLYNT_Multiplayer_SpawnSystem::Start();
        // The clock starts again with each entry into Playing, but only on the server.
        if (IsServer())
            GLYNT_Game_State::ResetGameClock();
        break;
    case GLYNT_Game_State::GLYNT_GAME_RULE_STATE_CUTSCENE:
        Print("Entering cutscene");
        break;
    case GLYNT_Game_State::GLYNT_GAME_RULE_STATE_AWARDS:
        Print("Entering the award screen");
        // The host sends every score record once more, and the result with its awards.
        if (IsServer() && GLYNT_Score_System::IsInitialised())
        {
            GLYNT_Score_System::MarkAllChanged();
            GLYNT_Awards_System::StartSending(false);
            GLYNT_Awards_System::StartSending(true);
            // The timer lies outside the state record and Reset does not touch it. Clearing it
            // here makes the first repeat wait a full interval after this send.
            s_fAwardsResendTimer = 0.0f;
        }
        break;
    case GLYNT_Game_State::GLYNT_GAME_RULE_STATE_SCOREBOARD:
        Print("Entering the scoreboard screen");
        break;
    case GLYNT_Game_State::GLYNT_GAME_RULE_STATE_ENDING:
        // Requests left from an earlier ending are dropped, so that what is read afterwards comes
        // from this one.
        g_xGameState.m_bQuitToFrontEndRequest = false;
        g_xGameState.m_bNextMapRequest = false;
        Print("Ending the game");
        break;
    default:
        TEVRA_FAIL("Invalid game rule state.");
        break;
    }
}

// Gives code outside this source access to the file-local function of the same name. The leading
// :: is essential: without it the call would find this function itself and recurse without end.
void GLYNT_Game_State_Internal::GoTo(u32 uState)
{
    ::GoTo(uState);
}

// ---------------------------------------------------------------------------------------------------------------
// The machine
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Game_State::Reset(bool bStartPlaying)
{
    // A game started again without its end first leaves its state as the end would: the spawn positions of the
    // level that played are not the next one's.
    GLYNT_Game_State_Internal::ExitState();
    // The exit action above needs the old state, so the record is replaced only after it;
    // m_bStartPlaying is set after that because the replacement clears it too.
    g_xGameState = GLYNT_Game_State_Record();
    g_xGameState.m_bStartPlaying = bStartPlaying;
    GLYNT_JoinCreates::Reset();
}

// Changes state at once, or with bRequestOnly just notes the wish for the next Update. A request
// for Awards made during Playing, for example, leaves Playing current until Update finds the two
// fields different and makes the change.
void GLYNT_Game_State::ChangeState(u32 uState, bool bRequestOnly, bool bForce)
{
    const u32 uCurrent = g_xGameState.m_eCurrentState;
    // Only a forced call enters the current state again. An unforced call for the current state
    // returns before the request is touched, so it does not cancel a different one still pending.
    if (uState == uCurrent && !bForce)
        return;
    // Other machines are told of these states; a change out of them is held until forced.
    if (IsExternalNetworkActive() && !bForce && IsHeldState(uCurrent))
        return;
    g_xGameState.m_eRequestedState = uState;
    if (bRequestOnly)
        return;
    ::GoTo(uState);
}

void GLYNT_Game_State::Update()
{
    // The host's votes run out or pass before the rule state moves on.
    GLYNT_Multiplayer_Voting_System::Update(Tevra_Timers::GetFrameTime());
    if (GLYNT_Core::GetShouldUseVoiceChat())
        GLYNT_Multiplayer_Voice_System::Update();
    // The change is forced because the held-state test was for the moment of the request. It comes
    // before the timers advance, so the new state's time already includes this frame.
    if (g_xGameState.m_eRequestedState != g_xGameState.m_eCurrentState)
        ChangeState(g_xGameState.m_eRequestedState, false, true);

    if (IsServer())
    {
        // Besides the send at each change, the server repeats its state at intervals, so that
        // clients are brought back into line. The repeat passes false where a change passes true.
        g_xGameState.m_fStateBroadcastTimer += Tevra_Timers::GetFrameTime();
        if (g_xGameState.m_fStateBroadcastTimer > STATE_BROADCAST_SECONDS)
            SendState(TEVRA_GUID_ALLCLIENTS, false);
        GLYNT_JoinCreates::Update();
    }

    // Two times are kept side by side: the wait in Failed is measured in game time, the waits of
    // the other states in frame time.
    g_xGameState.m_fTimeInState += Tevra_Timers::GetFrameTime();
    g_xGameState.m_fGameTimeInState += Tevra_Timers::GetGameFrameTime();

    UpdateState();
    UpdateConnectionNotice();
    UpdatePlayerTimeouts();
}

void GLYNT_Game_State::UpdateState()
{
    // Each state except Restarting runs exactly one game frame per pass, and a false result means
    // that the game is to be left. The else-if chains below allow one change per pass, so a state
    // just entered is not also judged by the old state's conditions.
    GLYNT_Game_State_Record& rxState = g_xGameState;
    switch (rxState.m_eCurrentState)
    {
    case GLYNT_GAME_RULE_STATE_LIMBO:
        if (!GLYNT_Game_Core::Update())
            ::GoTo(GLYNT_GAME_RULE_STATE_ENDING);
        break;
    case GLYNT_GAME_RULE_STATE_STARTING:
        if (!GLYNT_Game_Core::Update())
            ::GoTo(GLYNT_GAME_RULE_STATE_ENDING);
        else if (rxState.m_fTimeInState > STARTING_SECONDS)
            ::GoTo(GLYNT_GAME_RULE_STATE_PLAYING);
        break;
    // Lasts only until the next pass and draws no frame. Its work is done in the entry action, and
    // Starting then resets the scores.
    case GLYNT_GAME_RULE_STATE_RESTARTING:
        ::GoTo(GLYNT_GAME_RULE_STATE_STARTING);
        break;
    case GLYNT_GAME_RULE_STATE_PLAYING:
    {
        if (!GLYNT_Game_Core::Update())
        {
            ::GoTo(GLYNT_GAME_RULE_STATE_ENDING);
            break;
        }
        // A client keeps its clock running for itself but leaves the end of play to the server.
        if (!IsServer())
        {
            UpdateGameClock();
            break;
        }
        // Multiplayer rules end play by time or score and lead to the awards. Campaign rules look
        // at the mission instead, failure first, so a mission that is both failed and fulfilled
        // counts as failed; success goes straight to Ending.
        if (IsMultiplayerRules())
        {
            const bool bTimeLeft = UpdateGameClock();
            // Time running out ends play only after a minimum stay in Playing, and not while
            // another change is already requested, since that one is applied at the next Update.
            // The score limit below has neither condition.
            if (!bTimeLeft && rxState.m_eRequestedState == GLYNT_GAME_RULE_STATE_PLAYING &&
                rxState.m_fTimeInState > MIN_PLAYING_SECONDS)
                ::GoTo(GLYNT_GAME_RULE_STATE_AWARDS);
            // A score limit reached ends the play at once.
            else if (GLYNT_Multiplayer_EventSystem::IsScoreLimitReached())
                ::GoTo(GLYNT_GAME_RULE_STATE_AWARDS);
        }
        // Under campaign rules the mission's outcome ends the playing.
        else if (GLYNT_Objective_System::IsMissionFailed())
            EnterFailed();
        else if (GLYNT_Objective_System::HasSucceeded())
            EndGame(false);
        break;
    }
    // A cutscene has no time limit here; it lasts until another state is asked for or the game is
    // left.
    case GLYNT_GAME_RULE_STATE_CUTSCENE:
        if (!GLYNT_Game_Core::Update())
            ::GoTo(GLYNT_GAME_RULE_STATE_ENDING);
        break;
    case GLYNT_GAME_RULE_STATE_DEBRIEFING:
        if (!GLYNT_Game_Core::Update())
            ::GoTo(GLYNT_GAME_RULE_STATE_ENDING);
        else if (IsServer() && rxState.m_fTimeInState > DEBRIEFING_SECONDS)
            ::GoTo(GLYNT_GAME_RULE_STATE_ENDING);
        break;
    case GLYNT_GAME_RULE_STATE_FAILED:
        // The pause is entered only while no pause state is active, so it is not started again
        // each frame. As the time stays above the limit, a pause that is left here comes back at
        // the next pass.
        if (GLYNT_Pause_States::GetPauseState() == GLYNT_Pause_States::GLYNT_PAUSE_STATE_NO_PAUSE &&
            rxState.m_fGameTimeInState > FAILED_GAME_SECONDS)
            GLYNT_Pause_States::EnterFailurePause();
        if (!GLYNT_Game_Core::Update())
            ::GoTo(GLYNT_GAME_RULE_STATE_ENDING);
        break;
    case GLYNT_GAME_RULE_STATE_AWARDS:
        // The game frame is the first operand, so it runs even when m_bStartPlaying is set. That
        // flag then skips the awards and goes on to Ending.
        if (!GLYNT_Game_Core::Update() || rxState.m_bStartPlaying)
            ::GoTo(GLYNT_GAME_RULE_STATE_ENDING);
        else if (IsServer() && rxState.m_fTimeInState > AWARDS_SECONDS)
            ::GoTo(GLYNT_GAME_RULE_STATE_SCOREBOARD);
        else if (IsServer() && GLYNT_Score_System::IsInitialised())
        {
            s_fAwardsResendTimer += Tevra_Timers::GetFrameTime();
            // A new round of sending waits for the last one to finish. The timer keeps running
            // meanwhile, so a late finish is followed by the next round at once.
            if (s_fAwardsResendTimer >= GLYNT_Awards_System::RESEND_SECONDS && !GLYNT_Awards_System::IsSending())
            {
                s_fAwardsResendTimer = 0.0f;
                GLYNT_Awards_System::StartSending(true);
            }
        }
        break;
    case GLYNT_GAME_RULE_STATE_SCOREBOARD:
        if (!GLYNT_Game_Core::Update() || rxState.m_bStartPlaying)
            ::GoTo(GLYNT_GAME_RULE_STATE_ENDING);
        else if (IsServer() && rxState.m_fTimeInState > SCOREBOARD_SECONDS)
            ::GoTo(GLYNT_GAME_RULE_STATE_ENDING);
        break;
    case GLYNT_GAME_RULE_STATE_ENDING:
        if (!GLYNT_Game_Core::Update())
        {
            // The flag survives the drop to Limbo, where the state alone would no longer tell why
            // the game ended. It stays set until Ending is entered again or the record is reset.
            rxState.m_bQuitToFrontEndRequest = true;
            DropToLimbo(true);
        }
        // Only the server decides on the next map. A game that starts straight into play does not
        // wait out the ending time.
        if (IsServer() && (rxState.m_fTimeInState > ENDING_SECONDS || rxState.m_bStartPlaying))
        {
            rxState.m_bNextMapRequest = true;
            DropToLimbo(true);
        }
        break;
    default:
        TEVRA_FAIL("Invalid game rule state.");
        break;
    }
}

// A client far behind the server is told so, every 7 whole seconds of latency.
void GLYNT_Game_State::UpdateConnectionNotice()
{
    if (!AreTimeoutsActive())
        return;
    // Whole seconds are divided as integers: with a step of 7, a latency of 6.9 gives 0, 7 gives 1
    // and 20.9 gives 2.
    const s32 iCount =
        static_cast<s32>(GLYNT_Client::GetLatencyToServer()) / static_cast<s32>(CONNECTION_PROBLEM_STEP_SECONDS);
    // Only a change of the count goes on, so a steady latency is reported once and not every
    // frame.
    if (iCount == g_xGameState.m_iConnectionProblemCount)
        return;
    if (iCount != 0)
        Tevra_PlatformLogfile::DebugPrintf("CONNECTION : problems (%d)...\n", static_cast<int>(iCount));
    // A return to 0 is stored without a line in the log, so that a later problem is reported
    // afresh.
    g_xGameState.m_iConnectionProblemCount = iCount;
}

void GLYNT_Game_State::UpdatePlayerTimeouts()
{
    if (!IsServer() || !AreTimeoutsActive())
        return;
    // The fraction is cut off, so a timeout of 30.9 seconds acts as 30. The check above guarantees
    // a positive value, which the conversion to unsigned needs.
    const f32 fTimeout = static_cast<f32>(static_cast<u32>(GLYNT_Client::GetConnectionTimeout()));
    // Counting down keeps the indices still to be visited valid if terminating a client takes it
    // off the list. With 3 players it visits 2, 1 and 0, and with none the body does not run.
    for (u32 u = Tevra_Network::GetNumberOfPlayers(); u-- > 0;)
    {
        const Tevra_Guid uPlayer = Tevra_Network::GetPlayerGuid(u);
        // A player timed out already is leaving: it is timed out and reported once.
        if (uPlayer == TEVRA_GUID_UNREGISTERED || Tevra_Network::IsPlayerLeaving(uPlayer) ||
            GLYNT_Client::GetPlayerLatency(uPlayer) <= fTimeout)
            continue;
        char acName[64];
        const char16_t* pwcName = Tevra_Network::GetPlayerName(uPlayer);
        // A player without a name is logged with an empty one, and the buffer size bounds a long
        // one.
        Tevra_String::WideToUTF8(pwcName ? pwcName : u"", acName, sizeof(acName));
        Tevra_PlatformLogfile::DebugPrintf("Player [%d-%s] timed out.\n", static_cast<int>(uPlayer), acName);
        GLYNT_Core_State::TerminateClient(uPlayer, TEVRA_NDR_TIMEOUT, 0, true);
    }
}

void GLYNT_Game_State::Stop(bool bKeepPlayers)
{
    // The order matters: the exit action needs the old state, and Limbo must be set before Reset,
    // which runs ExitState again and then finds nothing to do. The clients are not told. With
    // bKeepPlayers the local players' controllers outlive the level.
    GLYNT_Game_State_Internal::ExitState();
    DropToLimbo(false);
    GLYNT_Game_Core::EndGame();
    if (!bKeepPlayers)
        GLYNT_Game_Core::Shutdown();
    Reset(false);
}

bool GLYNT_Game_State::Restart()
{
    if (!IsServer())
        return false;
    const u32 uCurrent = g_xGameState.m_eCurrentState;
    // There is nothing to restart in Limbo, a game in Ending is already on its way out, and a map
    // still loading has no game to restart. Other states, Starting included, may be restarted.
    if (uCurrent == GLYNT_GAME_RULE_STATE_LIMBO || uCurrent == GLYNT_GAME_RULE_STATE_ENDING ||
        GLYNT_Core_State::GetState() == GLYNT_Core_State::GLYNT_GAMECONNECTION_LOADINGMAP)
        return false;
    ::GoTo(GLYNT_GAME_RULE_STATE_RESTARTING);
    return true;
}

bool GLYNT_Game_State::EndGame(bool bImmediately)
{
    if (g_xGameState.m_eCurrentState == GLYNT_GAME_RULE_STATE_LIMBO)
        return false;
    // Needed for the immediate end, which bypasses GoTo and would otherwise keep the old times.
    g_xGameState.m_fTimeInState = 0.0f;
    g_xGameState.m_fGameTimeInState = 0.0f;
    if (bImmediately)
    {
        // The immediate end skips the Ending state, so the next-map request that Ending would make
        // on the server is made here, on whichever machine calls.
        g_xGameState.m_bNextMapRequest = true;
        DropToLimbo(false);
    }
    else
    {
        ::GoTo(GLYNT_GAME_RULE_STATE_ENDING);
    }
    return true;
}

// Calling this while already in Failed enters the state again and restarts its timers, which puts
// off the failure pause.
bool GLYNT_Game_State::EnterFailed()
{
    if (g_xGameState.m_eCurrentState == GLYNT_GAME_RULE_STATE_LIMBO)
        return false;
    ::GoTo(GLYNT_GAME_RULE_STATE_FAILED);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The join
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Game_State::CheckJoinRequest(const Tevra_Message& rxMessage, u32& ruReason, u32& ruValue)
{
    if (!GLYNT_PlayerJoin::HandleJoinRequest(rxMessage, ruReason, ruValue))
        return false;
    const Tevra_Guid uPlayer = rxMessage.GetFrom();
    // The new player gets these at once and alone, so that it need not wait for the next broadcast
    // to all clients.
    SendState(uPlayer, true);
    SendClock(uPlayer, true);
    SendSettings(uPlayer, true);
    // The flag bays send no state, so nothing else would make the player's machine ask for them.
    GLYNT_ServerEntity_MPFlagBay::SendCreateMessages(uPlayer);
    // Nor do the objects at rest (pickups, crates, doors): another machine's player gets their halves made now.
    // This machine's own made them as the level loaded.
    if (!GLYNT_Project_Network::IsLocalPlayerGuid(uPlayer))
        GLYNT_JoinCreates::Begin(uPlayer);
    return true;
}

bool GLYNT_Game_State::CheckJoinMission(Tevra_Guid uPlayer, u32 uMissionID, u32& ruReason, u32& ruValue)
{
    const GLYNT_Core_Data& rxCoreData = GLYNT_Core_Data::Get();
    const GLYNT_Mission* pxCurrent = rxCoreData.GetCurrentMission();
    // With no current mission the ID for none is compared, so a player who also has none is
    // accepted.
    const u32 uCurrentID = pxCurrent ? pxCurrent->m_uMissionID : GLYNT_MISSION_ID_NONE;
    if (uMissionID != uCurrentID)
    {
        Tevra_PlatformLogfile::DebugPrintf("Player [%d] is playing the wrong mission.\n", static_cast<int>(uPlayer));
        ruReason = GLYNT_Core_State::GLYNT_CONNECTION_PROBLEM_SERVER_WRONG_GAME_MAP;
        // The game type travels in the upper 16 bits with the lower half zero: type 3 becomes
        // 196608.
        ruValue = static_cast<u32>(rxCoreData.GetGameType()) << 16;
        return false;
    }
    ruReason = GLYNT_Core_State::GLYNT_CONNECTION_PROBLEM_NONE;
    ruValue = 0;
    return true;
}

// Everything is read into local records and checked first, so a refused message changes neither
// the core data nor the stored join. Once accepted, a server goes on to Starting, or with
// m_bStartPlaying straight to Playing, which passes over the score reset that entering Starting
// does.
bool GLYNT_Game_State::ApplyJoinAccept(const Tevra_Message& rxMessage, u32& ruReason, u32& ruValue)
{
    ruReason = GLYNT_Core_State::GLYNT_CONNECTION_PROBLEM_NONE;
    ruValue = 0;
    // The acknowledgement is the host's, another machine's input: a fault in it is refused with a report.
    if (IsServer() && Tevra_Network::IsDedicatedServer())
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Can't run on dedicated server.");
    const u32 uSize = rxMessage.GetDataSize();
    const u8* pData = static_cast<const u8*>(rxMessage.GetConstData());
    if (uSize == 0 || !pData)
    {
        ruReason = TEVRA_NDR_CHECKSUM;
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Empty message.");
    }
    // The core-data network chunk, then the join block: both are read and checked before either is taken.
    GLYNT_Core_Data& rxCoreData = GLYNT_Core_Data::Get();
    // One reader walks through both blocks, so they must be read in the order in which they were
    // written; the join block begins where the chunk ended.
    Tevra_RecordReader xReader(pData, uSize);
    GLYNT_Core_Data_NetworkChunk xChunk;
    if (!xChunk.Read(xReader))
    {
        ruReason = TEVRA_NDR_CHECKSUM;
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Core data network chunk too short");
    }
    if (!rxCoreData.CheckNetworkChunk(xChunk))
    {
        ruReason = TEVRA_NDR_CHECKSUM;
        return false;
    }
    GLYNT_PlayerJoin xJoin;
    if (!GLYNT_PlayerJoin::ReadJoinAck(xReader, xJoin, ruReason, ruValue))
        return false;
    // Bytes left over mean that the two machines disagree on the layout, so even values that
    // passed their checks are not taken.
    if (!xReader.IsAtEnd())
    {
        ruReason = TEVRA_NDR_CHECKSUM;
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid chunk buffer size.");
    }
    // Nothing below can refuse the message any more. The chunk is applied first because the
    // message box mask is then read from the current rules.
    rxCoreData.ApplyNetworkChunk(xChunk);
    // The host's rules say which message boxes its game shows.
    GLYNT_MessageBox_System::FollowKindMask(static_cast<u32>(rxCoreData.GetCurrentGameRules().m_iMessageBoxCapacity));
    GLYNT_PlayerJoin::StoreJoinAck(xJoin);
    // The host's own players start the game; other machines follow the state the host sends.
    if (IsServer())
        ::GoTo(g_xGameState.m_bStartPlaying ? GLYNT_GAME_RULE_STATE_PLAYING : GLYNT_GAME_RULE_STATE_STARTING);
    Print("Join the game accepted.");
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_Game_State::GetState()
{
    return g_xGameState.m_eCurrentState;
}

u32 GLYNT_Game_State::GetRequestedState()
{
    return g_xGameState.m_eRequestedState;
}

f32 GLYNT_Game_State::GetTimeInState()
{
    return g_xGameState.m_fTimeInState;
}

f32 GLYNT_Game_State::GetGameTimeInState()
{
    return g_xGameState.m_fGameTimeInState;
}

bool GLYNT_Game_State::HasGameStarted()
{
    // Relies on the numeric order of the states, as do the two range tests below: Limbo, Starting
    // and Restarting lie before Playing. A restart therefore makes this false again.
    return g_xGameState.m_eCurrentState >= GLYNT_GAME_RULE_STATE_PLAYING;
}

bool GLYNT_Game_State::HasGameEnded()
{
    // Failed, Awards, Scoreboard and Ending follow Debriefing and count as ended too; Cutscene
    // lies before it and does not.
    return g_xGameState.m_eCurrentState >= GLYNT_GAME_RULE_STATE_DEBRIEFING;
}

// Ending still counts as running here, unlike in IsGameRunningOnServer.
bool GLYNT_Game_State::IsRunning()
{
    return g_xGameState.m_eCurrentState != GLYNT_GAME_RULE_STATE_LIMBO;
}

bool GLYNT_Game_State::IsDebriefing()
{
    return g_xGameState.m_eCurrentState == GLYNT_GAME_RULE_STATE_DEBRIEFING;
}

bool GLYNT_Game_State::IsInPlay()
{
    // Debriefing, Failed and the awards screens count as in play, though HasGameEnded is true for
    // them as well; only Ending is shut out at the upper end.
    return g_xGameState.m_eCurrentState >= GLYNT_GAME_RULE_STATE_PLAYING &&
           g_xGameState.m_eCurrentState <= GLYNT_GAME_RULE_STATE_SCOREBOARD;
}

bool GLYNT_Game_State::IsGameRunningOnServer()
{
    // These are the same conditions under which Restart accepts a call.
    const u32 uCurrent = g_xGameState.m_eCurrentState;
    return uCurrent != GLYNT_GAME_RULE_STATE_LIMBO && uCurrent != GLYNT_GAME_RULE_STATE_ENDING &&
           GLYNT_Core_State::GetState() != GLYNT_Core_State::GLYNT_GAMECONNECTION_LOADINGMAP && IsServer();
}

bool GLYNT_Game_State::GetQuitToFrontEndRequest()
{
    // Reading does not clear the request, so it may be asked for more than once.
    return g_xGameState.m_bQuitToFrontEndRequest;
}

bool GLYNT_Game_State::GetNextMapRequest()
{
    return g_xGameState.m_bNextMapRequest;
}

bool GLYNT_Game_State::GetStartPlaying()
{
    return g_xGameState.m_bStartPlaying;
}

s32 GLYNT_Game_State::GetLastSentGameSpeed()
{
    return g_xGameState.m_iLastSentGameSpeed;
}

const char16_t* GLYNT_Game_State::GetStateName(u32 uState)
{
    // The bound is checked because the value may come from outside the state machine; anything
    // past the table gets a fixed name.
    return uState < GLYNT_NUM_GAME_RULE_STATES ? s_apwcStateNames[uState] : u"Unknown";
}

const char* GLYNT_Game_State::GetStateNameNarrow(u32 uState)
{
    return uState < GLYNT_NUM_GAME_RULE_STATES ? s_apcStateNames[uState] : "Unknown";
}
