#include "Game/Independent/Startup/GLYNT_GameLinks.h"

#include "Game/Independent/AI/Gamescene/GLYNT_DeltaSquad_ChatManager.h"
#include "Game/Independent/Sound/Dialogue/GLYNT_Sound_DialogueController.h"
#include "Game/Independent/Sound/Dialogue/GLYNT_Sound_DialogueText.h"
#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Squad.h"
#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Squad_Registry.h"
#include "Game/Independent/Player/Control/GLYNT_Controller_LOSManager.h"
#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_ShotTarget.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_StartPoint.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Projectile.h"
#include "Game/Independent/AI/Behaviour/Combat/GLYNT_AI_Behaviour_Combat.h"
#include "Game/Independent/AI/Behaviour/Movement/GLYNT_AI_Behaviour_Movement.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_SquadManager.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SensesWorld_Game.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_StrategyWorld_Game.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"

#include "Game/Independent/Player/Control/GLYNT_ControllerInventory.h"
#include "Game/Independent/Startup/GLYNT_Game_Firing_World.h"
#include "Game/Independent/Startup/GLYNT_Game_VehicleContactWorld.h"
#include "Game/Independent/Dynamics/GLYNT_Dynamics_System.h"
#include "Game/Independent/Rules/GLYNT_InternetPlay.h"
#include "Game/Independent/Dynamics/GLYNT_BoundingBox_System.h"
#include "Game/Independent/AIDebug/GLYNT_AIDebug_Manager.h"
#include "Game/Independent/Player/Control/GLYNT_Controller_HUDSource.h"
#include "Game/Independent/Player/Control/GLYNT_LocalPlayer_Weapon.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerInventory.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_AdvancedVolumeTrigger.h"
#include "Game/Independent/Entity/Actor/GLYNT_ActorHooks.h"
#include "Game/Independent/Entity/Speech/GLYNT_ServerEntity_Conversation.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientHuman_Hooks.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/HUD/MessageBox/GLYNT_MessageBox_System.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Startup/GLYNT_Game_Core.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_Corpse_Management.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Multiplayer/GLYNT_Multiplayer_SpawnSystem.h"
#include "Game/Independent/SpecialFX/GLYNT_Material_System.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Vehicle/GLYNT_ClientEntity_Vehicle.h"
#include "Game/Independent/Vehicle/GunTurret/GLYNT_ClientEntity_GunTurret.h"
#include "Game/Independent/Vehicle/Helicopter/GLYNT_ClientEntity_Helicopter.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Sound/Tevra_ServerEntity_FMVTrigger.h"
#include "Independent/Input/Tevra_Input.h"
#include "Independent/Rendering/Tevra_MoviePlayer.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/SpecialFX/Tevra_Decal_System.h"

#include <string>

namespace
{
GLYNT_Game_Firing_World s_xFiringWorld;
GLYNT_Game_VehicleContactWorld s_xVehicleContactWorld;

bool IsPlayerPlaced(Tevra_Guid uPlayer)
{
    const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer);
    return pxPlayer && pxPlayer->IsPlaced();
}

u32 GetSatchelCount(Tevra_Guid uPlayer)
{
    const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer);
    const GLYNT_ServerInventory_System* pxInventory = pxPlayer ? pxPlayer->GetInventory() : nullptr;
    return pxInventory ? pxInventory->GetCount(GLYNT_INVENTORY_WEAPON, GLYNT_WEAPON_SATCHEL) : 0;
}

// A human's footstep: the sound, print and dust of the surface under the foot. A step taken backwards is quiet;
// the step a player's own weapon view reports is heard without position (it is the listener's own).
s32 Footstep(const Tevra_Vector_3& xFoot, bool bLeft, f32 fHeading, u32 uCountdown, bool bBackwards, bool bReport)
{
    return static_cast<s32>(
        GLYNT_Material_System::CreateFootstepParticles(xFoot, bLeft, fHeading, uCountdown, bBackwards, bReport));
}

void BodyFall(const Tevra_Vector_3& xPosition)
{
    GLYNT_Material_System::CreateBodyFallParticles(xPosition);
}

// What the corpse table's players see from: the dynamics block of each server player that has one, in the order
// of the players' list; false past the last.
bool GetPlayerBlock(u32 uIndex, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation)
{
    u32 uWithBlock = 0;
    for (u32 u = 0;; ++u)
    {
        const Tevra_Guid uGuid = GLYNT_ServerEntity_Player::GetLivePlayer(u);
        if (uGuid == TEVRA_GUID_UNREGISTERED)
            return false;
        const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uGuid);
        const Tevra_Dynamic_Object* pxBlock = pxPlayer ? pxPlayer->GetDynamicsBlock() : nullptr;
        if (!pxBlock || uWithBlock++ != uIndex)
            continue;
        rxPosition = pxBlock->GetPosition();
        rxOrientation = pxBlock->GetOrientation();
        return true;
    }
}

// What a player of this machine has under his crosshair, for his squad: the friend it rests on, else the foe; none
// for a player of another machine.
Tevra_Guid SquadCrosshairTarget(Tevra_Guid uPlayer)
{
    GLYNT_ControllerEntity* pxController = GLYNT_GameContext::GetLocalPlayerForEntity(uPlayer);
    const GLYNT_Controller_LOSManager* pxAim = pxController ? pxController->GetLOSManager() : nullptr;
    if (!pxAim)
        return TEVRA_GUID_UNREGISTERED;
    return pxAim->GetFriendlyTarget() != TEVRA_GUID_UNREGISTERED ? pxAim->GetFriendlyTarget()
                                                                  : pxAim->GetHostileTarget();
}

// A subtitle's section as it shows: in the local player's box of its kind, or in the log where no box takes it
// (a machine that draws no boxes).
void ShowSubtitle(const char16_t* pwcText, s32 iKind, u32 uLocalPlayer, f32 fDuration)
{
    const GLYNT_ControllerEntity* pxController = GLYNT_Game_Core::GetLocalPlayer(uLocalPlayer);
    if (pxController && GLYNT_MessageBox_System::ShowText(pwcText, iKind, pxController->GetPlayerGuid(), fDuration))
        return;
    char acText[GLYNT_Sound_DialogueText::MAX_CHARS_PER_STRING];
    u32 u = 0;
    for (; u + 1 < sizeof(acText) && pwcText[u] != 0; ++u)
        acText[u] = pwcText[u] < 0x80 ? static_cast<char>(pwcText[u]) : '?';
    acText[u] = 0;
    Tevra_PlatformLogfile::DebugPrintf("Subtitle for player %u (%.2f s): %s\n", uLocalPlayer, fDuration, acText);
}
// The seat of a player in a client vehicle, for his camera.
bool GameLinks_GetSeatTransform(Tevra_Guid uVehicle, Tevra_Guid uActor, Tevra_Vector_3& rxPosition,
                                Tevra_Matrix& rxOrientation, bool bVehicleBase)
{
    GLYNT_ClientEntity_Vehicle* pxVehicle = GLYNT_ClientEntity_Vehicle::FindEntity(uVehicle);
    if (!pxVehicle || (bVehicleBase && !GLYNT_ClientEntity_GunTurret::FindEntity(uVehicle)))
        return false;
    return pxVehicle->GetSeatTransform(uActor, rxPosition, rxOrientation, bVehicleBase);
}

// A helicopter shows its riders for a few seconds that they may now get off.
bool GameLinks_IsExitPromptShown(Tevra_Guid uVehicle)
{
    const GLYNT_ClientEntity_Helicopter* pxHelicopter = GLYNT_ClientEntity_Helicopter::FindEntity(uVehicle);
    return pxHelicopter && pxHelicopter->IsExitPromptShown();
}

bool GameLinks_KeepsPlayersCrouched(Tevra_Guid uVehicle)
{
    const GLYNT_ClientEntity_Vehicle* pxVehicle = GLYNT_ClientEntity_Vehicle::FindEntity(uVehicle);
    return pxVehicle && pxVehicle->KeepsPlayersCrouched();
}

s32 GameLinks_GetHelicopterType(Tevra_Guid uHelicopter)
{
    const GLYNT_ClientEntity_Helicopter* pxHelicopter = GLYNT_ClientEntity_Helicopter::FindEntity(uHelicopter);
    return pxHelicopter ? pxHelicopter->GetType() : -1;
}

s32 GameLinks_GetTurretKind(Tevra_Guid uTurret)
{
    const GLYNT_ClientEntity_GunTurret* pxTurret = GLYNT_ClientEntity_GunTurret::FindEntity(uTurret);
    return pxTurret ? pxTurret->GetTurretType() : -1;
}
// A movie trigger plays its movie ("FMV\\<name>.bik") over the whole screen; Escape skips it after a second.
void PlayTriggerMovie(const char* pcMovieName, s32)
{
    if (!pcMovieName || pcMovieName[0] == '\0')
        return;
    const std::string xPath = std::string("FMV\\") + pcMovieName + ".bik";
    Tevra_Platform_MoviePlayer::Play(xPath.c_str(), 1.0f, nullptr,
                                     [] { return Tevra_Input::IsKeyNewlyPressed(Tevra_Input::KEY_ESCAPE); }, 0);
}
} // namespace

void GLYNT_GameLinks::Install()
{
    GLYNT_Firing_World::Set(&s_xFiringWorld);
    // Vehicles that put actors down or drive into them ask who sits and rides on them.
    GLYNT_Dynamics_System::SetVehicleContactWorld(&s_xVehicleContactWorld);

    // A seated player's camera sits in his vehicle's seat.
    GLYNT_ControllerEntity::SeatHooks xSeats;
    xSeats.pfnGetSeatTransform = &GameLinks_GetSeatTransform;
    xSeats.pfnGetTurretKind = &GameLinks_GetTurretKind;
    xSeats.pfnIsExitPromptShown = &GameLinks_IsExitPromptShown;
    xSeats.pfnKeepsPlayersCrouched = &GameLinks_KeepsPlayersCrouched;
    xSeats.pfnGetHelicopterType = &GameLinks_GetHelicopterType;
    GLYNT_ControllerEntity::SetSeatHooks(xSeats);

    // Flat bullet holes and footprints are cut into the level by the decal system.
    GLYNT_Material_System::Hooks xMaterial = GLYNT_Material_System::GetHooks();
    xMaterial.pfnCreateDecal = &Tevra_Decal_System::CreateDecal;
    GLYNT_Material_System::SetHooks(xMaterial);

    GLYNT_ActorHooks xActor = GLYNT_Actor_Hooks::Get();
    // The AI debug display counts the actors whose AI updates each frame.
    xActor.pfnCountAIActor = &GLYNT_AIDebug_Manager::CountUpdating;
    xActor.pfnAddCorpse = &GLYNT_Corpse_Management::AddCorpse;
    xActor.pfnCreateAIInventory = &GLYNT_AIInventory_System::Create;
    xActor.pfnMarkSpawnDanger = &GLYNT_Multiplayer_SpawnSystem::MarkDangerNear;
    // Actors of guid 100000 and up get their AI system (server actors only: the AI runs on the host).
    xActor.pfnCreateAI = &GLYNT_AI_System::Create;
    // Scripted-scene start points: what their actors read of them, and the death of their actors.
    xActor.pfnGetStartPoint = &GLYNT_Gamescene_StartPoint::GetStartPointInfo;
    xActor.pfnGetSpecifiedShot = &GLYNT_Gamescene_StartPoint::GetSpecifiedShotOf;
    xActor.pfnStartPointActorDied = &GLYNT_Gamescene_StartPoint::OnStartPointActorDied;
    // A running conversation keeps the speakers of its remaining lines alive.
    xActor.pfnIsInConversation = &GLYNT_ServerEntity_Conversation::IsSpeakerInConversation;
    GLYNT_Actor_Hooks::SetHooks(xActor);
    // A scripted bazooka shot that is to miss flies at its start point's shot target.
    GLYNT_ServerEntity_Projectile::Hooks xProjectile = GLYNT_ServerEntity_Projectile::GetHooks();
    xProjectile.pfnGetScriptedShotTarget = &GLYNT_Gamescene_StartPoint::GetScriptedShotTarget;
    xProjectile.pfnGetShotTargetPosition = &GLYNT_Gamescene_ShotTarget::GetTargetPosition;
    GLYNT_ServerEntity_Projectile::SetHooks(xProjectile);
    // Once a level's entities or a restored save are in, the scripted-scene widgets finish their set-up.
    GLYNT_Entity_System::SetAfterLoadStep(&GLYNT_Gamescene_Widget::PostLoadInitialiseAll);
    // Every server NPC owns its free-roaming AI.
    GLYNT_NPCFreeAI::SetMaker(&GLYNT_FreeAI_System::Create);
    // The AI's senses look at and listen to the server's actors.
    GLYNT_AI_SensesWorld_Game::InstallGameWorld();
    GLYNT_Corpse_Management::Hooks xCorpses = GLYNT_Corpse_Management::GetHooks();
    xCorpses.pfnGetPlayerBlock = &GetPlayerBlock;
    GLYNT_Corpse_Management::SetHooks(xCorpses);

    GLYNT_ClientHuman_Hooks xHuman = GLYNT_ClientHuman_Hooks::Get();
    xHuman.pfnFootstep = &Footstep;
    xHuman.pfnBodyFall = &BodyFall;
    // Over the network a player's own machine places his body by its prediction; the host's updates of it only
    // correct the prediction and never go into the body's samples (mixed in, the two made the view shake).
    xHuman.pfnIsNetworkGame = &IsInternetPlay;
    GLYNT_ClientHuman_Hooks::Set(xHuman);

    // A player's predicted body and his body as another machine shows it take the boxes his server body has in
    // each posture: with any other shape the prediction stopped short of a wall the host's body touched, and the
    // host corrected it for as long as he pushed.
    Tevra_Dynamic_Extents::SetHandler(&GLYNT_BoundingBox_System::GetPostureBox);

    GLYNT_ControllerInventory::SetFactory(&GLYNT_PlayerInventory::Create);
    GLYNT_Controller_HUDSource::SetWeaponSourceFactory(&GLYNT_LocalPlayer_Weapon::Create);

    GLYNT_ServerEntity_AdvancedVolumeTrigger::Hooks xTrigger = GLYNT_ServerEntity_AdvancedVolumeTrigger::GetHooks();
    xTrigger.pfnIsPlayerPlaced = &IsPlayerPlaced;
    xTrigger.pfnGetSatchelCount = &GetSatchelCount;
    GLYNT_ServerEntity_AdvancedVolumeTrigger::SetHooks(xTrigger);

    // The AI's strategies read the actor and the players through the game's world.
    GLYNT_AI_StrategyWorld::SetWorld(&GLYNT_AI_StrategyWorld_Game::Instance());

    // The strategies build their combat behaviours through the behaviour factory.
    GLYNT_AI_Behaviour_Combat::InstallConstructors();
    // ... and their scripted-scene movement behaviour.
    GLYNT_AI_Behaviour_Movement::InstallConstructors();

    // An actor's AI finds its squad manager by GUID; every squad forgets an actor that goes.
    GLYNT_AI_SquadManagerLink::SetFinder(&GLYNT_Gamescene_SquadManager::FindSquadManagerLink);
    GLYNT_ActorHooks xSquads = GLYNT_Actor_Hooks::Get();
    xSquads.pfnForgetActor = &GLYNT_Gamescene_SquadManager::ForgetActor;
    GLYNT_Actor_Hooks::SetHooks(xSquads);

    // Each server player leads his squad of buddies: his orders and his frame reach it.
    GLYNT_Squad_Registry::InstallHooks();
    GLYNT_Squad::SetCrosshairFinder(&SquadCrosshairTarget);
    // The player's squad remarks on shots, hits and kills round the player.
    GLYNT_ActorHooks xChat = GLYNT_Actor_Hooks::Get();
    xChat.pfnChatEvent = &GLYNT_DeltaSquad_ChatManager::HandleEvent;
    GLYNT_Actor_Hooks::SetHooks(xChat);
    // The humans speak through the dialogue controller.
    GLYNT_ClientHuman_Hooks xSpeech = GLYNT_ClientHuman_Hooks::Get();
    xSpeech.pfnStartSpeech = &GLYNT_Sound_DialogueController::StartSpeech;
    xSpeech.pfnIsSpeechPlaying = &GLYNT_Sound_DialogueController::IsSpeechPlaying;
    xSpeech.pfnStopSpeech = &GLYNT_Sound_DialogueController::StopSpeech;
    xSpeech.pfnLoadDialogueForSkin = &GLYNT_Sound_DialogueController::LoadDialogueForSkin;
    GLYNT_ClientHuman_Hooks::Set(xSpeech);
    Tevra_ServerEntity_FMVTrigger::SetMovieHook(&PlayTriggerMovie);
    // Subtitles: each section goes to the player's subtitle box as it shows.
    GLYNT_Sound_DialogueText::Hooks xSubtitles;
    xSubtitles.pfnGetNumberLocalPlayers = &GLYNT_GameContext::GetNumberLocalPlayers;
    xSubtitles.pfnShowText = &ShowSubtitle;
    GLYNT_Sound_DialogueText::SetHooks(xSubtitles);
}

void GLYNT_GameLinks::Remove()
{
    GLYNT_Squad_Registry::RemoveHooks();
    GLYNT_Squad::SetCrosshairFinder(nullptr);
    GLYNT_Sound_DialogueText::SetHooks({});
    GLYNT_ActorHooks xChat = GLYNT_Actor_Hooks::Get();
    xChat.pfnChatEvent = nullptr;
    GLYNT_Actor_Hooks::SetHooks(xChat);
    GLYNT_ClientHuman_Hooks xSpeech = GLYNT_ClientHuman_Hooks::Get();
    xSpeech.pfnStartSpeech = nullptr;
    xSpeech.pfnIsSpeechPlaying = nullptr;
    xSpeech.pfnStopSpeech = nullptr;
    xSpeech.pfnLoadDialogueForSkin = nullptr;
    GLYNT_ClientHuman_Hooks::Set(xSpeech);
    Tevra_ServerEntity_FMVTrigger::SetMovieHook(nullptr);
    GLYNT_AI_SquadManagerLink::SetFinder(nullptr);
    GLYNT_ActorHooks xSquads = GLYNT_Actor_Hooks::Get();
    xSquads.pfnForgetActor = nullptr;
    GLYNT_Actor_Hooks::SetHooks(xSquads);
    GLYNT_AI_StrategyWorld::SetWorld(nullptr);
    GLYNT_Firing_World::Set(nullptr);
    GLYNT_Dynamics_System::SetVehicleContactWorld(nullptr);
    GLYNT_ControllerEntity::SetSeatHooks({});
    GLYNT_Material_System::Hooks xMaterial = GLYNT_Material_System::GetHooks();
    xMaterial.pfnCreateDecal = nullptr;
    GLYNT_Material_System::SetHooks(xMaterial);
    GLYNT_ActorHooks xActor = GLYNT_Actor_Hooks::Get();
    xActor.pfnCountAIActor = nullptr;
    xActor.pfnAddCorpse = nullptr;
    xActor.pfnCreateAIInventory = nullptr;
    xActor.pfnMarkSpawnDanger = nullptr;
    xActor.pfnCreateAI = nullptr;
    xActor.pfnGetStartPoint = nullptr;
    xActor.pfnGetSpecifiedShot = nullptr;
    xActor.pfnStartPointActorDied = nullptr;
    xActor.pfnIsInConversation = nullptr;
    GLYNT_Actor_Hooks::SetHooks(xActor);
    GLYNT_ServerEntity_Projectile::Hooks xProjectile = GLYNT_ServerEntity_Projectile::GetHooks();
    xProjectile.pfnGetScriptedShotTarget = nullptr;
    xProjectile.pfnGetShotTargetPosition = nullptr;
    GLYNT_ServerEntity_Projectile::SetHooks(xProjectile);
    GLYNT_Entity_System::SetAfterLoadStep(nullptr);
    GLYNT_NPCFreeAI::SetMaker(nullptr);
    GLYNT_AI_SensesWorld_Game::RemoveGameWorld();
    GLYNT_Corpse_Management::Hooks xCorpses = GLYNT_Corpse_Management::GetHooks();
    xCorpses.pfnGetPlayerBlock = nullptr;
    GLYNT_Corpse_Management::SetHooks(xCorpses);
    GLYNT_ClientHuman_Hooks xHuman = GLYNT_ClientHuman_Hooks::Get();
    xHuman.pfnFootstep = nullptr;
    xHuman.pfnBodyFall = nullptr;
    xHuman.pfnIsNetworkGame = nullptr;
    GLYNT_ClientHuman_Hooks::Set(xHuman);
    Tevra_Dynamic_Extents::SetHandler(nullptr);
    GLYNT_ControllerInventory::SetFactory(nullptr);
    GLYNT_Controller_HUDSource::SetWeaponSourceFactory(nullptr);
    GLYNT_ServerEntity_AdvancedVolumeTrigger::Hooks xTrigger = GLYNT_ServerEntity_AdvancedVolumeTrigger::GetHooks();
    xTrigger.pfnIsPlayerPlaced = nullptr;
    xTrigger.pfnGetSatchelCount = nullptr;
    GLYNT_ServerEntity_AdvancedVolumeTrigger::SetHooks(xTrigger);
    GLYNT_AI_Behaviour_Combat::RemoveConstructors();
    GLYNT_AI_Behaviour_Movement::RemoveConstructors();
}
