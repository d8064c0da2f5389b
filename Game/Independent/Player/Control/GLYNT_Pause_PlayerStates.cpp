#include "Game/Independent/Player/Control/GLYNT_Pause_PlayerStates.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Control/GLYNT_PauseDesktop.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerStateOwner.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerState_Client.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
GLYNT_PauseDesktop* s_pxDesktop = nullptr;
GLYNT_Pause_PlayerStates::ScoreHooks s_xScoreHooks;

// The announcement of a game mode as the player comes into play.
s32 ModeAnnouncement(s32 eGameType)
{
    switch (eGameType)
    {
    case GLYNT_GAME_TYPE_TDM: return 1291;
    case GLYNT_GAME_TYPE_CTF: return 1292;
    case GLYNT_GAME_TYPE_TKOTH: return 1293;
    case GLYNT_GAME_TYPE_SAD: return 1297;
    case GLYNT_GAME_TYPE_AAD: return 1298;
    case GLYNT_GAME_TYPE_FB: return 1294;
    case GLYNT_GAME_TYPE_FFA: return 1290;
    case GLYNT_GAME_TYPE_TAG: return 1296;
    case GLYNT_GAME_TYPE_TTAG: return 1295;
    default: return 0;
    }
}

bool IsTeamGame()
{
    return GLYNT_Core_Data::Get().GetCurrentGameRules().m_bTeamGame != 0;
}

// A random whole number in 0..iCount - 1.
s32 RandomBelow(s32 iCount)
{
    return static_cast<s32>(Tevra_Random::Next() % static_cast<u32>(iCount));
}
} // namespace

GLYNT_Pause_PlayerStates::GLYNT_Pause_PlayerStates(GLYNT_PlayerState_Client& rxPlayerState)
    : m_rxPlayerState(rxPlayerState), m_bMenuShown(false), m_fMenuHoldTime(0.0f), m_bInHillZone(false),
      m_fTimeInState(0.0f), m_iState(STATE_NONE), m_fStateRequested(0.0f), m_bSpawnParametersSent(false)
{
}

void GLYNT_Pause_PlayerStates::SetDesktop(GLYNT_PauseDesktop* pxDesktop)
{
    s_pxDesktop = pxDesktop;
}

GLYNT_PauseDesktop* GLYNT_Pause_PlayerStates::GetDesktop()
{
    return s_pxDesktop;
}

void GLYNT_Pause_PlayerStates::SetScoreHooks(const ScoreHooks& xHooks)
{
    s_xScoreHooks = xHooks;
}

s32 GLYNT_Pause_PlayerStates::GetPlayerIndex() const
{
    const u32 uLocalPlayers = GLYNT_Core_Data::Get().GetNumLocalPlayers();
    if (uLocalPlayers <= 1)
        return 0;
    if (!TEVRA_VERIFY(uLocalPlayers <= 4, "Invalid number of local players."))
        return 0;
    const s32 iIndex = m_rxPlayerState.GetOwner().GetLocalPlayerIndex();
    return iIndex >= 0 && iIndex < static_cast<s32>(uLocalPlayers) ? iIndex : 0;
}

void GLYNT_Pause_PlayerStates::OpenPage(s32 iState, s32 iPlayer)
{
    if (!s_pxDesktop)
        return;
    switch (iState)
    {
    case STATE_JOINGAME: s_pxDesktop->OpenJoinGamePage(iPlayer); break;
    case STATE_SPECTATE: s_pxDesktop->OpenSpectatePage(iPlayer); break;
    case STATE_RESPAWNING: s_pxDesktop->OpenRespawningPage(iPlayer); break;
    case STATE_PLAYING: s_pxDesktop->OpenPlayingPage(iPlayer); break;
    case STATE_DYING: s_pxDesktop->OpenDyingPage(iPlayer); break;
    case STATE_CALLMEDIC: s_pxDesktop->OpenCallMedicPage(iPlayer); break;
    case STATE_DEAD: s_pxDesktop->OpenDeadPage(iPlayer); break;
    case STATE_AWARDS: s_pxDesktop->OpenAwardsPage(iPlayer); break;
    default: return;
    }
    s_pxDesktop->RefreshPlayingPage(iPlayer);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Pause_PlayerStates::SetState
//   Entering play announces the game mode, and in team games the player's team.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Pause_PlayerStates::SetState(s32 iState)
{
    if (iState == m_iState)
        return;
    if (!TEVRA_VERIFY(iState > STATE_NONE && iState <= STATE_AWARDS, "invalid player state."))
        return;
    m_bInHillZone = false;
    m_fTimeInState = 0.0f;
    m_fStateRequested = 0.0f;
    m_bSpawnParametersSent = false;
    m_iState = iState;
    const s32 iPlayer = GetPlayerIndex();
    OpenPage(iState, iPlayer);
    if (iState != STATE_PLAYING || !s_pxDesktop)
        return;
    s_pxDesktop->PostAnnouncement(ModeAnnouncement(GLYNT_GameContext::GetGameTypeID()), 0, iPlayer);
    if (IsTeamGame())
    {
        const s32 iTeam = m_rxPlayerState.GetOwner().GetTeam();
        s_pxDesktop->PostAnnouncement(iTeam == GLYNT_TEAM_MP_ALPHA ? TEXT_TEAM_ALPHA
                                      : iTeam == GLYNT_TEAM_MP_BETA ? TEXT_TEAM_BETA
                                                                    : 0,
                                      0, iPlayer);
    }
}

bool GLYNT_Pause_PlayerStates::EnterState(s32 iState)
{
    if (iState == m_iState)
        return true;
    if (!TEVRA_VERIFY(iState >= STATE_RESPAWNING && iState <= STATE_AWARDS, "invalid player state."))
        return false;
    SetState(iState);
    return true;
}

bool GLYNT_Pause_PlayerStates::UpdateMenuTimer()
{
    m_fMenuHoldTime -= Tevra_Timers::GetFrameTime();
    if (m_fMenuHoldTime < 0.0f)
        m_fMenuHoldTime = 0.0f;
    if (s_pxDesktop && s_pxDesktop->IsPausePageOpen(GetPlayerIndex()))
        m_fMenuHoldTime = MENU_HOLD_SECONDS;
    m_bMenuShown = m_fMenuHoldTime > 0.0f;
    return m_bMenuShown;
}

void GLYNT_Pause_PlayerStates::Update()
{
    UpdateMenuTimer();
    UpdateScoreboard();
    UpdateArmoury();
    if (m_iState == STATE_NONE)
        SetState(GLYNT_Core_Data::Get().GetCurrentGameRules().m_bMultiplayerRules ? STATE_JOINGAME : STATE_PLAYING);
    m_fTimeInState += Tevra_Timers::GetFrameTime();
    switch (m_iState)
    {
    case STATE_JOINGAME:
    case STATE_SPECTATE:
    case STATE_DEAD:
        UpdateRespawnAfterChoices();
        UpdateBotJoin();
        UpdateJoinWithoutDesktop();
        break;
    case STATE_PLAYING:
        UpdateInPlay();
        break;
    case STATE_CALLMEDIC:
        UpdateRespawnAfterChoices();
        if (m_fTimeInState > CALL_MEDIC_WAIT_SECONDS && !m_rxPlayerState.GetOwner().HasMedic())
            UpdateBotJoin();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Pause_PlayerStates::UpdateInPlay
//   Nothing in campaign games, nor before the scores exist; in team king of the hill the hill zone's
//   announcements as the player steps in or out.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Pause_PlayerStates::UpdateInPlay()
{
    const GLYNT_PlayerStateOwner& rxOwner = m_rxPlayerState.GetOwner();
    if (GLYNT_GameContext::GetIsCampaign() || !s_pxDesktop || !rxOwner.HasClientPlayer())
        return;
    const s32 iPlayer = GetPlayerIndex();
    if (IsTeamGame())
    {
        const s32 iTeam = rxOwner.GetTeam();
        const s32 iOther = iTeam == GLYNT_TEAM_MP_ALPHA  ? GLYNT_TEAM_MP_BETA
                           : iTeam == GLYNT_TEAM_MP_BETA ? GLYNT_TEAM_MP_ALPHA
                                                         : GLYNT_TEAM_DEATHMATCH;
        if (!s_xScoreHooks.pfnHasTeamScores || !s_xScoreHooks.pfnHasTeamScores(iTeam, iOther))
            return;
        if (GLYNT_GameContext::GetGameTypeID() == GLYNT_GAME_TYPE_TKOTH && s_xScoreHooks.pfnIsPlayerInHillZone)
        {
            const bool bInHill = s_xScoreHooks.pfnIsPlayerInHillZone(rxOwner.GetPlayerGuid());
            if (bInHill && !m_bInHillZone)
                s_pxDesktop->PostAnnouncement(TEXT_HILL_ENTERED, 0, iPlayer);
            else if (!bInHill && m_bInHillZone)
                s_pxDesktop->PostAnnouncement(TEXT_HILL_LEFT, 0, iPlayer);
            m_bInHillZone = bInHill;
        }
    }
    else if (!s_xScoreHooks.pfnHasPlayerScore || !s_xScoreHooks.pfnHasPlayerScore(rxOwner.GetPlayerGuid()))
        return;
    s_pxDesktop->RefreshScoreItem(iPlayer);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Pause_PlayerStates::UpdateBotJoin
//   With the developer's bot controls a bot chooses random spawn parameters, then asks to respawn once the host
//   has accepted them.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Pause_PlayerStates::UpdateBotJoin()
{
    const bool* pbBots = GLYNT_ControllerEntity::GetUseBotControlsVariable();
    if (!pbBots || !*pbBots)
        return;
    if (m_bSpawnParametersSent)
        return;
    GLYNT_PlayerInfo xInfo;
    xInfo.Clear();
    xInfo.SetSkill(RandomBelow(4));
    xInfo.SetClass(RandomBelow(2));
    xInfo.SetTeam(GLYNT_TEAM_MP_AUTOASSIGN);
    xInfo.SetWeapon(0, 1 + RandomBelow(15));
    xInfo.SetWeapon(1, 16 + RandomBelow(3));
    xInfo.SetWeapon(2, 19 + RandomBelow(4));
    xInfo.SetSpawnZone(RandomBelow(11) - 1);
    m_bSpawnParametersSent = m_rxPlayerState.RequestSpawnParams(xInfo);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Pause_PlayerStates::UpdateJoinWithoutDesktop
//   No desktop pages to join from or to respawn from: a multiplayer player asks to come into play each time he
//   is waiting to join or dead, and asks again when the host has not acted on it after a while (the bots have
//   their own way in; a spectator stays one).
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Pause_PlayerStates::UpdateJoinWithoutDesktop()
{
    const bool* pbBots = GLYNT_ControllerEntity::GetUseBotControlsVariable();
    if ((s_pxDesktop && s_pxDesktop->HandlesJoining()) || (pbBots && *pbBots) ||
        (m_iState != STATE_JOINGAME && m_iState != STATE_DEAD) ||
        !GLYNT_Core_Data::Get().GetCurrentGameRules().m_bMultiplayerRules)
        return;
    if (m_fStateRequested > 0.0f && m_fTimeInState < m_fStateRequested + PAGELESS_REQUEST_SECONDS)
        return;
    if (m_rxPlayerState.RequestState(GLYNT_PLAYERSTATE_RESPAWNING, 0))
        m_fStateRequested = m_fTimeInState > 0.0f ? m_fTimeInState : 0.001f;
}

void GLYNT_Pause_PlayerStates::UpdateScoreboard()
{
    const s32 iAsked = m_xMenuInputs.iScoreboard;
    if (!s_pxDesktop || iAsked == 0 || (iAsked == 1) == m_bScoreboardShown)
        return;
    m_bScoreboardShown = iAsked == 1;
    s_pxDesktop->ShowScoreboard(GetPlayerIndex(), m_bScoreboardShown);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Pause_PlayerStates::UpdateArmoury
//   In a campaign the kit page is the armoury's: it opens when the player uses one and closes when he leaves it
//   (the page's own close lets the armoury go).
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Pause_PlayerStates::UpdateArmoury()
{
    const bool bSelected = GLYNT_GameContext::GetIsCampaign() && m_xMenuInputs.bEntitySelected;
    if (!s_pxDesktop || bSelected == m_bArmouryShown)
        return;
    m_bArmouryShown = bSelected;
    s_pxDesktop->SetSpawnParamsPageOpen(GetPlayerIndex(), bSelected);
}

bool GLYNT_Pause_PlayerStates::SendSpawnChoices(const GLYNT_PlayerInfo& rxInfo)
{
    m_fStateRequested = 0.0f;
    m_bSpawnParametersSent = m_rxPlayerState.RequestSpawnParams(rxInfo);
    return m_bSpawnParametersSent;
}

void GLYNT_Pause_PlayerStates::UpdateRespawnAfterChoices()
{
    if (m_bSpawnParametersSent && m_rxPlayerState.AreSpawnParametersAccepted() && m_fStateRequested == 0.0f)
        m_fStateRequested = m_rxPlayerState.RequestState(GLYNT_PLAYERSTATE_RESPAWNING, 0) ? 1.0f : 0.0f;
}

void GLYNT_Pause_PlayerStates::OpenScoreboardPage()
{
    if (s_pxDesktop)
        s_pxDesktop->OpenScoreboardPage(GetPlayerIndex());
}

void GLYNT_Pause_PlayerStates::OpenGamePage()
{
    if (s_pxDesktop)
        s_pxDesktop->OpenGamePage(GetPlayerIndex());
}

void GLYNT_Pause_PlayerStates::OpenStateInterruptPage()
{
    if (s_pxDesktop)
        s_pxDesktop->OpenStateInterruptPage(GetPlayerIndex());
}

void GLYNT_Pause_PlayerStates::SetSharedPageOpen(bool bOpen)
{
    if (s_pxDesktop)
        s_pxDesktop->SetSharedPageOpen(bOpen, GetPlayerIndex());
}
