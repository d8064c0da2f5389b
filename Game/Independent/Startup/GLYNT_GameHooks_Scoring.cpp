/*
 * Gives the score, award, event, award-page and pause-state systems their answers about players,
 * and passes kills, hits and carried-item events to the multiplayer event system. Lines,
 * announcements and sounds come back from the event system and go to the message boxes, the game
 * desktop and the HUD sounds. InstallScoringHooks both installs and removes: six tables are built
 * fresh and replaced whole, while the shared server-player and actor tables change only in their
 * scoring entries. The ScoreLimit command is registered apart from the hooks, and Remove leaves it
 * in the console.
 */
#include "Game/Independent/Startup/GLYNT_GameHooks_Scoring.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Entity/Actor/GLYNT_ActorHooks.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPBombSite.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPHillZone.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPSpawnZone.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_AwardPage.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_GameDesktop.h"
#include "Game/Independent/HUD/MessageBox/GLYNT_MessageBox_System.h"
#include "Game/Independent/Interface/GLYNT_HUD_Sounds.h"
#include "Game/Independent/Multiplayer/Awards/GLYNT_Awards_System.h"
#include "Game/Independent/Multiplayer/Events/GLYNT_Multiplayer_EventSystem.h"
#include "Game/Independent/Multiplayer/Score/GLYNT_Score_System.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Control/GLYNT_Pause_PlayerStates.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Player/Server/GLYNT_ServerPlayer_Hooks.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
// ---- Players ----
Tevra_Guid GetScoringClientPlayer(u32 uIndex)
{
    for (Tevra_HashedList<GLYNT_ClientEntity_Player>::Iterator xIterator(&GLYNT_ClientEntity_Player::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        // Counts the index down along the list. For index 2 the first two players take it to 1 and
        // then 0, and the third finds 0 and is returned.
        if (uIndex-- == 0)
            return xIterator.GetCurrent()->GetGuid();
    }
    // An index past the last player ends here, so a caller can count up from 0 until it gets this
    // GUID. The index is a place in the list and no lasting number of a player.
    return TEVRA_GUID_UNREGISTERED;
}

// The network is asked for first, so IsServer is not called before it is up. Without a network the
// answer is false, and GetScoringPlayerTeam then looks among the client players.
bool IsScoringHost()
{
    return Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsServer();
}

// The host reads the server's live players, another machine its client players. An unknown player
// gives 0, which a caller can't tell from a team numbered 0.
s32 GetScoringPlayerTeam(Tevra_Guid uPlayer)
{
    s32 iTeam = 0;
    // The call in the condition is complete before iTeam is read, so the value it wrote is the one
    // returned.
    if (IsScoringHost())
        return GLYNT_ServerEntity_Player::GetLivePlayerTeam(uPlayer, iTeam) ? iTeam : 0;
    GLYNT_ClientEntity_Player* pxPlayer = GLYNT_ClientEntity_Player::FindEntity(uPlayer);
    return pxPlayer ? pxPlayer->GetTeam() : 0;
}

// -1 means that there is no client player with this GUID.
s32 GetClientPlayerState(Tevra_Guid uPlayer)
{
    const GLYNT_ClientEntity_Player* pxPlayer = GLYNT_ClientEntity_Player::FindEntity(uPlayer);
    return pxPlayer ? pxPlayer->GetProperties().m_iState : -1;
}

bool HasClientPlayer(Tevra_Guid uPlayer)
{
    return GLYNT_ClientEntity_Player::FindEntity(uPlayer) != nullptr;
}

// A player's team when he is one, else the team of the server actor (an NPC that killed).
bool GetScoringActorTeam(Tevra_Guid uActor, s32& riTeam)
{
    if (GLYNT_ServerEntity_Player::GetLivePlayerTeam(uActor, riTeam))
        return true;
    const GLYNT_ServerEntity_Actor* pxActor = GLYNT_ServerEntity_Actor::FindActor(uActor);
    // The team is written on failure too, as 0. Unlike in GetScoringPlayerTeam, the returned bool
    // tells a real 0 from an unknown actor.
    riTeam = pxActor ? pxActor->GetTeam() : 0;
    return pxActor != nullptr;
}

void GetScoringPlayerName(Tevra_Guid uPlayer, char16_t* pwcName, u32 uCapacity)
{
    // Without a network, or without a name for the GUID, the pointer is null and the caller gets
    // an empty text.
    const char16_t* pwcNetwork = Tevra_Network::IsNetworkInitialised() ? Tevra_Network::GetPlayerName(uPlayer) : nullptr;
    // The name is an argument and not the format, so a percent sign in it is printed as it stands.
    Tevra_String::PrintfWide(pwcName, u"%ls", uCapacity, true, pwcNetwork ? pwcNetwork : u"");
}

// ---- The host's events ----
void OnFragEvent(Tevra_Guid uAttacker, Tevra_Guid uVictim, u32 uRegion, u32 uDamageType, u32 uWeapon)
{
    // Only players keep score: an NPC's death is no multiplayer kill.
    if (GLYNT_ServerEntity_Player::IsLivePlayer(uVictim))
        GLYNT_Multiplayer_EventSystem::OnPlayerKilled(uAttacker, uVictim, uRegion, uDamageType, uWeapon);
}

// Unlike OnFragEvent, this does not ask whether the victim is a player; a hit on an NPC is passed
// on as well.
void OnHitEvent(Tevra_Guid uAttacker, Tevra_Guid uVictim, u32 uRegion, u32 uDamageType, u32 uWeapon, f32 fAmount)
{
    GLYNT_Multiplayer_EventSystem::RecordDamageStats(uAttacker, uVictim, uRegion, uDamageType, uWeapon, fAmount);
}

void BroadcastText(u32 uTextID, u32 uParameter)
{
    GLYNT_MessageBox_System::BroadcastMessage(uTextID, uParameter, true);
}

void SendText(Tevra_Guid uPlayer, u32 uTextID, u32 uParameter)
{
    GLYNT_MessageBox_System::SendMessage(uPlayer, uTextID, uParameter, true);
}

// The server player's events: a carried item taken or brought home goes out as its flag event.
void OnPlayerEvent(Tevra_Guid uPlayer, eGLYNT_PlayerEvent eEvent)
{
    // These numbers go to the event system as they stand, so they have to agree with the item
    // numbers it uses.
    constexpr s32 CARRIED_FLAG = 2;
    constexpr s32 CARRIED_BALL = 4;
    constexpr s32 CARRIED_TAG = 5;
    switch (eEvent)
    {
    case GLYNT_PLAYER_EVENT_FLAG_TAKEN:
        GLYNT_Multiplayer_EventSystem::SendCarriedItemTaken(uPlayer, CARRIED_FLAG);
        break;
    // Only the flag has a return to report here; the ball and the tag are reported when taken.
    case GLYNT_PLAYER_EVENT_FLAG_RETURNED:
        GLYNT_Multiplayer_EventSystem::SendCarriedItemReturned(uPlayer, CARRIED_FLAG);
        break;
    case GLYNT_PLAYER_EVENT_BALL_TAKEN:
        GLYNT_Multiplayer_EventSystem::SendCarriedItemTaken(uPlayer, CARRIED_BALL);
        break;
    case GLYNT_PLAYER_EVENT_TAG_TAKEN:
        GLYNT_Multiplayer_EventSystem::SendCarriedItemTaken(uPlayer, CARRIED_TAG);
        break;
    // Other player events concern no carried item and end here.
    default:
        break;
    }
}

// ---- A client's lines, announcements and sounds ----
s32 GetKillBoxFreeLines()
{
    // -1 says that there is no message box system at all, which differs from a box with 0 lines
    // left.
    return GLYNT_MessageBox_System::Exists() ? GLYNT_MessageBox_System::GetLineSpace(GLYNT_MESSAGEBOX_EVENTFEED, TEVRA_GUID_CLIENT)
                                             : -1;
}

// Writes to the same box and GUID that GetKillBoxFreeLines measures. If one of them moves to
// another box, the other has to follow, or the free lines counted are not the ones filled.
void ShowKillLine(const char16_t* pwcLine)
{
    if (GLYNT_MessageBox_System::Exists())
        GLYNT_MessageBox_System::ShowText(pwcLine, GLYNT_MESSAGEBOX_EVENTFEED, TEVRA_GUID_CLIENT, 0.0f);
}

// Without a game desktop the announcement is dropped and not kept for later.
void ScoringAnnounce(s32 iTextID, u32 uParameter)
{
    if (GLYNT_HUDItem_GameDesktop::Exists())
        GLYNT_HUDItem_GameDesktop::Get()->PostAnnouncement(iTextID, static_cast<s32>(uParameter), -1);
}

void PlayScoringSound(u32 uSoundID)
{
    GLYNT_HUD_Sounds::PlayOneShot(static_cast<s32>(uSoundID), 1.0f);
}

// Only local player 0 is meant, however many play on this machine. The GUID is that of his player,
// not the controller's own GUID.
Tevra_Guid GetScoringLocalPlayer()
{
    const GLYNT_ControllerEntity* pxPlayer = GLYNT_GameContext::GetLocalPlayer(0);
    return pxPlayer ? pxPlayer->GetPlayerGuid() : TEVRA_GUID_UNREGISTERED;
}

// Gives the team GetScoringPlayerTeam finds for the first local player. Without one, the
// unregistered GUID goes through the same lookup.
s32 GetLocalRequestedTeam()
{
    return GetScoringPlayerTeam(GetScoringLocalPlayer());
}

// The score limit: set on the current rules (the clients are told), and checked again at once.
bool ScoreLimitCommand(s32 iValue, bool bNoParam, bool bHelp)
{
    if (bHelp)
    {
        Tevra_PlatformLogfile::DebugPrintf("Set the score limit to which the game ends\n");
        return true;
    }
    // bNoParam decides and not the value, because 0 is a value too: a bare ScoreLimit prints the
    // current limit, while ScoreLimit 0 sets it to 0.
    if (!bNoParam)
    {
        // A game without multiplayer rules has no score limit: a line (perhaps from afar) is told so.
        if (!GLYNT_Core_Data::Get().GetCurrentGameRules().m_bMultiplayerRules)
        {
            Tevra_CommandConsole::Printf(u"Can't set a score limit for the current game type.");
            return false;
        }
        // The limit has to be set before the check. If it drops from 20 to 5 while a side has 10,
        // the check then compares with 5 at once instead of at the next score.
        GLYNT_Core::SetScoreLimit(iValue);
        GLYNT_Multiplayer_EventSystem::CheckScoreLimit();
        return true;
    }
    Tevra_PlatformLogfile::DebugPrintf("Score limit set to %d points\n",
                                       static_cast<int>(GLYNT_Core_Data::Get().GetCurrentGameRules().m_iScoreLimit));
    return true;
}

// The player state's in-play update asks whether the scores it shows exist yet.
bool HasTeamScores(s32 iTeam, s32 iOtherTeam)
{
    return GLYNT_Score_System::GetTeamScore(iTeam) && GLYNT_Score_System::GetTeamScore(iOtherTeam);
}

bool HasPlayerScore(Tevra_Guid uPlayer)
{
    return GLYNT_Score_System::FindPlayerScore(uPlayer) != nullptr;
}

// With bInstall false the six local tables stay as constructed, and setting them takes the hooks
// out. A hook added inside the block is thus removed without further code, but one in the two
// shared tables needs its own nullptr case.
void InstallScoringHooks(bool bInstall)
{
    GLYNT_Pause_PlayerStates::ScoreHooks xPlayerStates;
    GLYNT_ScoreHooks xScore;
    GLYNT_AwardHooks xAward;
    GLYNT_AwardsHooks xAwards;
    GLYNT_EventHooks xEvents;
    GLYNT_HUDItem_AwardPage::Hooks xAwardPage;
    if (bInstall)
    {
        xAwardPage.pfnIsGameRunningOnServer = &GLYNT_Game_State::IsGameRunningOnServer;
        xAwardPage.pfnRequestRestart = &GLYNT_Game_State::Restart;
        xScore.pfnGetServerPlayer = &GLYNT_ServerEntity_Player::GetLivePlayer;
        xScore.pfnGetClientPlayer = &GetScoringClientPlayer;
        xScore.pfnGetPlayerTeam = &GetScoringPlayerTeam;
        xScore.pfnGetClientPlayerState = &GetClientPlayerState;
        xScore.pfnCheckMessageTimeStamp = &GLYNT_Entity_System::CheckMessageTimeStamp;
        xAward.pfnGetPlayerTeam = &GetScoringPlayerTeam;
        xAward.pfnIsPlayerInHillZone = &GLYNT_ServerEntity_MPHillZone::IsPlayerInHillZone;
        xAward.pfnIsPlayerInSpawnZone = &GLYNT_ServerEntity_MPSpawnZone::IsPlayerInSpawnZone;
        xPlayerStates.pfnHasTeamScores = &HasTeamScores;
        xPlayerStates.pfnHasPlayerScore = &HasPlayerScore;
        // The player states ask the client's hill zone, while the awards above ask the server's.
        xPlayerStates.pfnIsPlayerInHillZone = &GLYNT_ClientEntity_MPHillZone::IsPlayerInHillZone;
        // The awards system gets the server's lookup directly, with its bool for a player not
        // found; GetScoringPlayerTeam would turn that case into 0.
        xAwards.pfnGetServerPlayerTeam = &GLYNT_ServerEntity_Player::GetLivePlayerTeam;
        xAwards.pfnGetPlayerName = &GetScoringPlayerName;
        xAwards.pfnHasClientPlayer = &HasClientPlayer;
        xEvents.pfnGetActorTeam = &GetScoringActorTeam;
        xEvents.pfnIsServerPlayer = &GLYNT_ServerEntity_Player::IsLivePlayer;
        xEvents.pfnBroadcastText = &BroadcastText;
        xEvents.pfnGetBombSitesLeft = &GLYNT_ServerEntity_MPBombSite::CountIntactTargets;
        xEvents.pfnSendText = &SendText;
        xEvents.pfnGetKillBoxFreeLines = &GetKillBoxFreeLines;
        xEvents.pfnShowKillLine = &ShowKillLine;
        xEvents.pfnAnnounce = &ScoringAnnounce;
        xEvents.pfnPlaySound = &PlayScoringSound;
        xEvents.pfnGetLocalPlayer = &GetScoringLocalPlayer;
        xEvents.pfnGetLocalRequestedTeam = &GetLocalRequestedTeam;
    }
    GLYNT_Score_System::SetHooks(xScore);
    GLYNT_Award::SetHooks(xAward);
    GLYNT_Pause_PlayerStates::SetScoreHooks(xPlayerStates);
    GLYNT_Awards_System::SetHooks(xAwards);
    GLYNT_Multiplayer_EventSystem::SetHooks(xEvents);
    GLYNT_HUDItem_AwardPage::SetHooks(xAwardPage);

    // The mission hooks keep pfnMissionAreaFailed in this table, so it is read first and written
    // back with one entry changed.
    GLYNT_ServerPlayerHooks xPlayer = GLYNT_ServerPlayer_Hooks::Get();
    xPlayer.pfnPlayerEvent = bInstall ? &OnPlayerEvent : nullptr;
    GLYNT_ServerPlayer_Hooks::SetHooks(xPlayer);

    // This table also carries the objective kill, inventory and pickup entries of the mission and
    // player hooks.
    GLYNT_ActorHooks xActor = GLYNT_Actor_Hooks::Get();
    xActor.pfnFragEvent = bInstall ? &OnFragEvent : nullptr;
    xActor.pfnHitEvent = bInstall ? &OnHitEvent : nullptr;
    GLYNT_Actor_Hooks::SetHooks(xActor);
}
} // namespace

void GLYNT_GameHooks_Scoring::Install()
{
    InstallScoringHooks(true);
}

void GLYNT_GameHooks_Scoring::RegisterCommands()
{
    // The command stays registered after Remove, so this check keeps a second call from adding it
    // again.
    if (!Tevra_CommandConsole::CmdExists(u"ScoreLimit"))
        Tevra_CommandConsole::AddCmdInt(u"ScoreLimit", &ScoreLimitCommand, 0, 18);
}

void GLYNT_GameHooks_Scoring::Remove()
{
    InstallScoringHooks(false);
}
