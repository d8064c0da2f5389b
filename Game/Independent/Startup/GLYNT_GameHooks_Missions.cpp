/*
 * Joins the objective system, the actors, the client, the server players and the mission volumes
 * by filling their callback tables with small adapter functions. Kills and failed mission-area
 * timers go into the objective system; a decided outcome comes back out through SendOutcome, which
 * sends it from the host as a network message. On a client HandleConditionMessage gives that
 * message to the objective system, and progress messages to the progress display. The actor and
 * server-player tables are shared with the other game hooks, so they are read, changed in one
 * entry and written back.
 */
#include "Game/Independent/Startup/GLYNT_GameHooks_Missions.h"
#include "Game/Independent/Startup/GLYNT_Campaign_Continuity_Data.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Entity/Actor/GLYNT_ActorHooks.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_MissionVolume.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_VolumeTriggerProgressBar.h"
#include "Game/Independent/Entity/Objective/GLYNT_Objective_System.h"
#include "Game/Independent/HUD/MessageBox/GLYNT_MessageBox_System.h"
#include "Game/Independent/Network/GLYNT_Client.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Player/Server/GLYNT_ServerPlayer_Hooks.h"
#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
// Only finished texts are given this time; ShowMissionMessage passes none.
constexpr f32 OUTCOME_TEXT_SECONDS = 6.0f;

// Addresses the text to each local player by his controller's GUID, so with two local players
// ShowText runs twice. An index without a controller is skipped, and without a message box system
// the text is dropped.
void ShowMissionText(const char16_t* pwcText)
{
    if (!GLYNT_MessageBox_System::Exists())
        return;
    for (u32 u = 0; u < GLYNT_GameContext::GetNumberLocalPlayers(); ++u)
        if (const GLYNT_ControllerEntity* pxPlayer = GLYNT_GameContext::GetLocalPlayer(u))
            GLYNT_MessageBox_System::ShowText(pwcText, GLYNT_MESSAGEBOX_NOTICE, pxPlayer->GetGuid(),
                                              OUTCOME_TEXT_SECONDS);
}

// The same walk over the local players for a message known by its number instead of a finished
// text.
void ShowMissionMessage(u32 uMessageID)
{
    if (!GLYNT_MessageBox_System::Exists())
        return;
    for (u32 u = 0; u < GLYNT_GameContext::GetNumberLocalPlayers(); ++u)
        if (const GLYNT_ControllerEntity* pxPlayer = GLYNT_GameContext::GetLocalPlayer(u))
            GLYNT_MessageBox_System::ShowMessage(uMessageID, 1, pxPlayer->GetGuid());
}

// The host's word to every other machine: the host's own players have seen the text already.
void SendOutcome(bool bSuccess, s32 iTextID)
{
    // Install makes no difference between host and client, so this check is what keeps a client
    // from sending an outcome of its own.
    if (!Tevra_Network::IsServer())
        return;
    GLYNT_ConditionMessage xCondition;
    // The text number travels in 16 bits, so it must lie between 0 and 65535: 70000 would arrive
    // as 4464.
    xCondition.m_uTextID = static_cast<u16>(iTextID);
    xCondition.m_uFlags = bSuccess ? GLYNT_ConditionMessage::FLAG_SUCCESS : GLYNT_ConditionMessage::FLAG_FAILURE;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_OBJECTIVE_CONDITION, GLYNT_ConditionMessage::SIZE, 0);
    if (!pxMessage)
        return;
    Tevra_WriteMessageData(*pxMessage, xCondition);
    pxMessage->SetTo(TEVRA_GUID_ALLCLIENTS);
    pxMessage->SetFrom(TEVRA_GUID_SERVER);
    // The outcome is sent once and not repeated here, so a client that lost it would have no
    // second chance to learn it.
    pxMessage->SetGuaranteed(true);
    Tevra_Network::SendToServer(pxMessage, true, true);
}

// One handler serves two kinds of message. Any number other than GLYNT_MSG_PROGRESS_DISPLAY is
// read as a condition message, so a further kind routed here needs a branch of its own.
bool HandleConditionMessage(Tevra_Message* pxMessage)
{
    // The host decided it itself, and feeds its own display directly: its own copy changes nothing.
    if (Tevra_Network::IsServer())
        return true;
    if (pxMessage->GetMessageId() == GLYNT_MSG_PROGRESS_DISPLAY)
        GLYNT_ProgressDisplay::HandleMessage(*pxMessage);
    else
        GLYNT_Objective_System::OnConditionMessage(*pxMessage);
    return true;
}

// The display of a player whose machine is not the host's: the start and the end guaranteed, the count between.
void SendProgressDisplay(Tevra_Guid uPlayer, const GLYNT_ProgressDisplayMessage& xDisplay)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_PROGRESS_DISPLAY, GLYNT_ProgressDisplayMessage::SIZE, 0);
    if (!pxMessage)
        return;
    Tevra_WriteMessageData(*pxMessage, xDisplay);
    pxMessage->SetTo(TEVRA_GUID_CLIENT);
    pxMessage->SetFrom(TEVRA_GUID_SERVER);
    // A lost count is made good by a later one; a lost start or end has no such successor.
    pxMessage->SetGuaranteed(xDisplay.m_uEvent != GLYNT_ProgressDisplayMessage::EVENT_PROGRESS);
    // SetTo holds only the general client address; uPlayer is what picks the receiving machine.
    Tevra_Network::SendToClient(pxMessage, uPlayer);
}

// The hook names the attacker first and OnActorKilled the victim first. Both are plain GUIDs, so
// the compiler would not notice if they were exchanged.
void CountKill(Tevra_Guid uAttacker, Tevra_Guid uVictim)
{
    GLYNT_Objective_System::OnActorKilled(uVictim, uAttacker);
}

// The failure counts for the mission and not for one player, so the GUID is dropped and bCoop
// alone picks the kind of failure.
void MissionAreaFailed(Tevra_Guid /*uPlayer*/, bool bCoop)
{
    if (bCoop)
        GLYNT_Objective_System::OnCoopTimerFailed();
    else
        GLYNT_Objective_System::OnPlayerTimerFailed();
}

// A GUID without a server player is passed over silently.
void SetMissionAreaState(Tevra_Guid uPlayer, s32 iState)
{
    if (GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer))
        pxPlayer->SetMissionAreaState(iState);
}

// The coop state has a setter of its own, so it does not overwrite the mission area state set
// above.
void SetCoopSeparationState(Tevra_Guid uPlayer, s32 iState)
{
    if (GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer))
        pxPlayer->SetCoopMissionAreaState(iState);
}

// Asked anew at each call, so a changed switch takes effect without installing again.
bool AreMissionVolumesInUse()
{
    return GLYNT_GlobalParameters::IsControllerAndMissionVolumeSwitchSet();
}

void GetCoopDistances(f32& rfWarning, f32& rfExtra)
{
    rfWarning = GLYNT_GlobalParameters::GetMissionVolumeNearDistance();
    rfExtra = GLYNT_GlobalParameters::GetMissionVolumeExtraDistance();
}
} // namespace

void GLYNT_GameHooks_Missions::Install()
{
    // This table and the one of the mission volumes are built fresh and replace the old ones
    // whole; an entry set there earlier by other code does not survive.
    GLYNT_Objective_System::Hooks xHooks;
    xHooks.pfnShowText = &ShowMissionText;
    xHooks.pfnShowMessage = &ShowMissionMessage;
    xHooks.pfnOutcomeDecided = &SendOutcome;
    xHooks.pfnCreditPlayer = &GLYNT_Campaign_Continuity_Data::CreditPlayer;
    GLYNT_Objective_System::SetHooks(xHooks);
    // Starting from Get keeps the inventory, pickup, frag and hit entries that the player and
    // scoring hooks put into the same table.
    GLYNT_ActorHooks xActor = GLYNT_Actor_Hooks::Get();
    xActor.pfnObjectiveKill = &CountKill;
    GLYNT_Actor_Hooks::SetHooks(xActor);
    GLYNT_Client::SetConditionHandler(&HandleConditionMessage);
    GLYNT_ServerPlayerHooks xPlayer = GLYNT_ServerPlayer_Hooks::Get();
    xPlayer.pfnMissionAreaFailed = &MissionAreaFailed;
    GLYNT_ServerPlayer_Hooks::SetHooks(xPlayer);
    GLYNT_ServerEntity_MissionVolume::Hooks xVolumes;
    xVolumes.pfnSetMissionAreaState = &SetMissionAreaState;
    xVolumes.pfnSetCoopSeparationState = &SetCoopSeparationState;
    xVolumes.pfnAreMissionVolumesInUse = &AreMissionVolumesInUse;
    xVolumes.pfnGetCoopDistances = &GetCoopDistances;
    GLYNT_ServerEntity_MissionVolume::SetHooks(xVolumes);
    GLYNT_ServerEntity_VolumeTriggerProgressBar::SetDisplaySender(&SendProgressDisplay);
}

// Clears only its own entries in the two shared tables, so it may run before or after the Remove
// of the other game hooks.
void GLYNT_GameHooks_Missions::Remove()
{
    GLYNT_Objective_System::SetHooks({});
    GLYNT_ActorHooks xActor = GLYNT_Actor_Hooks::Get();
    xActor.pfnObjectiveKill = nullptr;
    GLYNT_Actor_Hooks::SetHooks(xActor);
    GLYNT_Client::SetConditionHandler(nullptr);
    GLYNT_ServerPlayerHooks xPlayer = GLYNT_ServerPlayer_Hooks::Get();
    xPlayer.pfnMissionAreaFailed = nullptr;
    GLYNT_ServerPlayer_Hooks::SetHooks(xPlayer);
    GLYNT_ServerEntity_MissionVolume::SetHooks({});
    GLYNT_ServerEntity_VolumeTriggerProgressBar::SetDisplaySender(nullptr);
}
