#include "Game/Program/GLYNT_RunReport.h"
#include "Independent/Botanicals/Tevra_BotanicalsPlatform.h"
#include "Independent/Cutscene/Tevra_Cutscene.h"
#include "Independent/Cutscene/Tevra_Cutscene_System.h"

#include "Game/Independent/Startup/GLYNT_Game_Core.h"
#include "Game/Independent/Startup/GLYNT_Game_Firing_World.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Game/Independent/Startup/GLYNT_GameHooks_Intel.h"
#include "Game/Independent/Inventory/GLYNT_BombDisarm_Manager.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerInventory.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerState_Client.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Player/Server/GLYNT_PlayerState_Server.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Projectile.h"
#include "Game/Independent/Vehicle/GLYNT_ServerEntity_Vehicle.h"
#include "Game/Independent/Vehicle/GunTurret/GLYNT_ClientEntity_GunTurret.h"
#include "Game/Independent/Vehicle/GunTurret/GLYNT_ServerEntity_GunTurret.h"
#include "Game/Independent/Sound/GLYNT_SoundLoopTransitionHandler.h"
#include "Game/Independent/Vehicle/Boat/GLYNT_ClientEntity_Boat.h"
#include "Game/Independent/Vehicle/Boat/GLYNT_ServerEntity_Boat.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy_LittleBird.h"
#include "Game/Independent/Rules/GLYNT_Weapon_ControlData.h"
#include "Game/Independent/Vehicle/Helicopter/GLYNT_ClientEntity_Helicopter.h"
#include "Game/Independent/Vehicle/Helicopter/GLYNT_ServerEntity_Helicopter.h"
#include "Game/Independent/Vehicle/WheeledVehicle/GLYNT_ClientEntity_WheeledVehicle.h"
#include "Game/Independent/Vehicle/WheeledVehicle/GLYNT_ServerEntity_WheeledVehicle.h"
#include "Game/Independent/Entity/PhysicalObject/HoverCam/GLYNT_ClientEntity_HoverCam.h"
#include "Game/Independent/Player/Movement/GLYNT_ServerEntity_HoverCam.h"
#include "Game/Independent/Entity/Intangible/GLYNT_Hazard.h"
#include "Game/Independent/FiringEffects/GLYNT_PFX_SmokeTrail.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Armoury/GLYNT_ClientEntity_Armoury.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_ClientEntity_MPFlagBay.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPBombSite.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPHillZone.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPSpawnZone.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_ServerEntity_MPFlagBay.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_ServerEntity_Pickup.h"
#include "Game/Independent/Entity/Objective/GLYNT_ClientEntity_Objective.h"
#include "Game/Independent/Entity/Speech/GLYNT_ClientEntity_Tannoy.h"
#include "Game/Independent/Entity/Speech/GLYNT_ServerEntity_Conversation.h"
#include "Game/Independent/Entity/Objective/GLYNT_Objective_System.h"
#include "Game/Independent/HUD/GLYNT_HUD.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_AwardPage.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_GameDesktop.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_PlayerPauseDesktop.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ScoreBoard.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ScoreboardPanel.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextButton.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDPlayerInputs.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Multiplayer/Awards/GLYNT_Awards_System.h"
#include "Game/Independent/Multiplayer/Score/GLYNT_Score_System.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/SpecialFX/GLYNT_ClientEntity_TimedFragment.h"
#include "Game/Independent/SpecialFX/GLYNT_Weapon_Fire_Effect.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Entity/Light/Tevra_ClientEntity_DestructibleLight.h"
#include "Independent/Entity/ParticleGenerator/Tevra_ClientEntity_PFX_Effect.h"
#include "Independent/Entity/ParticleGenerator/Tevra_ServerEntity_PFX_Effect.h"
#include "Independent/Entity/Tevra_ClientEntity_Ragdoll.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"
#include "Independent/Physics/Tevra_Physics_Ragdoll.h"
#include "Independent/Entity/Spawners/Tevra_StartPositions.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Entity/Sound/Tevra_ClientEntity_SoundController.h"
#include "Independent/Sound/Tevra_MetaMusic_System.h"
#include "Independent/Sound/Tevra_Music.h"
#include "Independent/Sound/Tevra_Phonon.h"
#include "Independent/Sound/Tevra_Sound_System.h"
#include "Independent/Sound/Tevra_StreamingBackgroundSound_System.h"
#include "Game/Independent/AI/BuddyAI/GLYNT_BuddyAI_StateMachine.h"
#include "Game/Independent/AI/BuddyAI/GLYNT_BuddyAI_System.h"
#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Squad.h"
#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Squad_Registry.h"
#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/AI/FreeAI/StateMachine/GLYNT_FreeAI_StateMachine.h"
#include "Game/Independent/AI/Behaviour/GLYNT_AI_Behaviour.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ClientEntity_NPC.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Program/GLYNT_RunNPC.h"
#include "Game/Independent/SpecialFX/GLYNT_ClientEntity_ExplosionDebris.h"
#include "Independent/SpecialFX/Tevra_Shard_System.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
// The server halves of the players, where this machine runs the game's server.
void PrintServerPlayers(u32 uFrame)
{
    for (u32 u = 0;; ++u)
    {
        const Tevra_Guid uGuid = GLYNT_ServerEntity_Player::GetLivePlayer(u);
        if (uGuid == TEVRA_GUID_UNREGISTERED)
            return;
        const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uGuid);
        if (!pxPlayer || !pxPlayer->HasPlayerState())
            continue;
        Tevra_Vector_3 xPosition;
        pxPlayer->GetPosition(xPosition);
        const GLYNT_ServerInventory_System* pxInventory = pxPlayer->GetInventory();
        Tevra_PlatformLogfile::DebugPrintf(
            "Run report %u server %u: at %.2f %.2f %.2f health %.2f state %d spawn error %d weapon %d loaded %u "
            "ammo %u armour %.3f\n",
            uFrame, static_cast<u32>(uGuid), xPosition.x, xPosition.y, xPosition.z, pxPlayer->GetHealth(),
            pxPlayer->GetPlayerStateValue(), pxPlayer->GetPlayerState().GetSpawnError(),
            pxInventory ? static_cast<s32>(pxInventory->GetCurrentWeapon()) : -1,
            pxInventory ? pxInventory->GetLoadedAmmo(true) : 0u, pxInventory ? pxInventory->GetAmmoForCurrentWeapon() : 0u,
            pxPlayer->GetArmour());
    }
}

// The level's own objects that stand on the server (doors, lifts, switches, pickups, panes, props), by GUID: a
// pane that smashed or a pickup that was taken has gone from the list.
void PrintLevelObjects(u32 uFrame)
{
    std::vector<const GLYNT_ServerEntity_PhysicalObject*> xObjects;
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(&GLYNT_ServerEntity_PhysicalObject::GetList());
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerEntity_PhysicalObject* pxObject = xIterator.GetCurrent();
        if (!pxObject->IsDestroyPending() && pxObject->GetGuid() >= TEVRA_GUID_FIRST_ENTITY_FILE &&
            pxObject->GetGuid() <= TEVRA_GUID_LAST_ENTITY_FILE)
            xObjects.push_back(pxObject);
    }
    std::sort(xObjects.begin(), xObjects.end(),
              [](const auto* pxA, const auto* pxB) { return pxA->GetGuid() < pxB->GetGuid(); });
    for (const GLYNT_ServerEntity_PhysicalObject* pxObject : xObjects)
    {
        const Tevra_Vector_3 xPosition = pxObject->Tevra_ServerEntity_PhysicalObject::GetPosition();
        Tevra_PlatformLogfile::DebugPrintf("Run report %u object %u: class %u at %.2f %.2f %.2f health %.2f\n", uFrame,
                                           static_cast<u32>(pxObject->GetGuid()),
                                           static_cast<u32>(pxObject->GetClassification()), xPosition.x, xPosition.y,
                                           xPosition.z, pxObject->GetHealth());
    }
}

// The placed particle effects: each client half here, whether it runs, how far its effect is into its life and the
// age it was last started at (the host's word); on a host each server half, whether it is switched on and how long
// ago it was started.
void PrintPlacedEffects(u32 uFrame)
{
    for (Tevra_HashedList<Tevra_ClientEntity_PFX_Effect>::Iterator xIterator(&Tevra_ClientEntity_PFX_Effect::GetList());
         !xIterator.Done(); xIterator.Next())
    {
        const Tevra_ClientEntity_PFX_Effect* pxEffect = xIterator.GetCurrent();
        Tevra_PlatformLogfile::DebugPrintf("Run report %u pfx %u: running %d age %.2f start %.2f\n", uFrame,
                                           static_cast<u32>(pxEffect->GetGuid()), pxEffect->GetEffectID() != 0 ? 1 : 0,
                                           pxEffect->GetEffectAge(), pxEffect->GetStartAge());
    }
    Tevra_Entity_System::ForEachServerEntity(
        [](Tevra_Entity_Server* pxEntity, void* pUser) {
            const auto* pxEffect = dynamic_cast<const Tevra_ServerEntity_PFX_Effect*>(pxEntity);
            if (pxEffect && !pxEffect->IsDestroyPending())
                Tevra_PlatformLogfile::DebugPrintf("Run report %u pfx %u server: on %d age %.2f\n",
                                                   *static_cast<const u32*>(pUser), static_cast<u32>(pxEffect->GetGuid()),
                                                   pxEffect->IsActive() ? 1 : 0, pxEffect->GetAge());
        },
        &uFrame);
}

// The lamps as this machine shows them: whether each lights the world, and its health.
void PrintLamps(u32 uFrame)
{
    std::vector<Tevra_ClientEntity_DestructibleLight*> xLamps;
    for (Tevra_HashedList<Tevra_ClientEntity_DestructibleLight>::Iterator xIterator(
             &Tevra_ClientEntity_DestructibleLight::GetList());
         !xIterator.Done(); xIterator.Next())
        xLamps.push_back(xIterator.GetCurrent());
    std::sort(xLamps.begin(), xLamps.end(), [](const auto* pxA, const auto* pxB) { return pxA->GetGuid() < pxB->GetGuid(); });
    for (Tevra_ClientEntity_DestructibleLight* pxLamp : xLamps)
    {
        const Tevra_Photon* pxPhoton = pxLamp->GetPhoton();
        const bool bLit = pxPhoton && (pxPhoton->m_uFlags & 1u) && pxPhoton->m_fRange > 0.0f;
        Tevra_PlatformLogfile::DebugPrintf("Run report %u lamp %u: lit %d health %.2f\n", uFrame,
                                           static_cast<u32>(pxLamp->GetGuid()), bLit ? 1 : 0, pxLamp->GetHealth());
    }
}

// The armouries as this machine knows them: how many weapon types each no longer offers, and whether the local
// player has it open (used it).
void PrintArmouries(u32 uFrame)
{
    GLYNT_ControllerEntity* pxController = GLYNT_Game_Core::GetLocalPlayer(0);
    for (Tevra_HashedList<GLYNT_ClientEntity_Armoury>::Iterator xIterator(&GLYNT_ClientEntity_Armoury::GetList());
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ClientEntity_Armoury* pxArmoury = xIterator.GetCurrent();
        u32 uWithheld = 0;
        for (s32 i = 0; i < static_cast<s32>(GLYNT_ArmouryTable::NUM_WEAPONS); ++i)
            uWithheld += pxArmoury->GetWeaponFlag(i);
        const bool bOpen = pxController && pxController->GetSelectedEntityGuid() == pxArmoury->GetGuid();
        Tevra_PlatformLogfile::DebugPrintf("Run report %u armoury %u: withheld %u open %d\n", uFrame,
                                           static_cast<u32>(pxArmoury->GetGuid()), uWithheld, bOpen ? 1 : 0);
    }
}

// The vehicles on the host: each with its place, the GUIDs in its seats (999 empty) and, for a gun turret, its gun's
// heading and elevation; then each vehicle's client half on this machine, as it shows it.
void PrintVehicles(u32 uFrame)
{
    std::vector<const GLYNT_ServerEntity_Vehicle*> xVehicles;
    for (Tevra_HashedList<GLYNT_ServerEntity_Vehicle>::Iterator xIt(&GLYNT_ServerEntity_Vehicle::GetList(), true);
         !xIt.Done(); xIt.Next())
        xVehicles.push_back(xIt.GetCurrent());
    std::sort(xVehicles.begin(), xVehicles.end(),
              [](const auto* pxA, const auto* pxB) { return pxA->GetGuid() < pxB->GetGuid(); });
    for (const GLYNT_ServerEntity_Vehicle* pxVehicle : xVehicles)
    {
        const Tevra_Vector_3 xPosition = pxVehicle->Tevra_ServerEntity_PhysicalObject::GetPosition();
        std::string xSeats;
        for (s32 i = 0; i < pxVehicle->GetMaxNumAttachedActors(); ++i)
            xSeats += (i ? "," : "") + std::to_string(pxVehicle->GetAttachedActorGuid(i));
        Tevra_PlatformLogfile::DebugPrintf("Run report %u vehicle %u: class %u at %.2f %.2f %.2f seats %s\n", uFrame,
                                           static_cast<u32>(pxVehicle->GetGuid()),
                                           static_cast<u32>(pxVehicle->GetClassification()), xPosition.x, xPosition.y,
                                           xPosition.z, xSeats.c_str());
        // What a vehicle that pushes has pushed out of its way, and crushed.
        if (pxVehicle->PushesActors())
            Tevra_PlatformLogfile::DebugPrintf(
                "Run report %u vehicle %u pushes: players %u crushed %u wrecks %u npcs %u\n", uFrame,
                static_cast<u32>(pxVehicle->GetGuid()), pxVehicle->GetPlayersPushed(), pxVehicle->GetActorsCrushed(),
                pxVehicle->GetWrecksPushed(), pxVehicle->GetNPCsPushed());
        // The players standing on a vehicle that carries them, and how often it has carried one, and a charge lying
        // on it, along.
        if (pxVehicle->CarriesSemiAttached())
            Tevra_PlatformLogfile::DebugPrintf("Run report %u vehicle %u standing: players %u carried %u charges %u\n",
                                               uFrame, static_cast<u32>(pxVehicle->GetGuid()),
                                               pxVehicle->CountStandingPlayers(), pxVehicle->GetPlayersCarried(),
                                               pxVehicle->GetChargesCarried());
        // Each charge it carries now, and where.
        for (Tevra_HashedList<GLYNT_ServerEntity_Projectile>::Iterator xCharges(&GLYNT_ServerEntity_Projectile::GetList(),
                                                                                true);
             pxVehicle->CarriesSemiAttached() && !xCharges.Done(); xCharges.Next())
        {
            const GLYNT_ServerEntity_Projectile* pxCharge = xCharges.GetCurrent();
            if (pxCharge->GetHolderGuid() != pxVehicle->GetGuid())
                continue;
            const Tevra_Vector_3 xAt = pxCharge->Tevra_ServerEntity_PhysicalObject::GetPosition();
            Tevra_PlatformLogfile::DebugPrintf("Run report %u vehicle %u charge %u: class %u at %.2f %.2f %.2f\n",
                                               uFrame, static_cast<u32>(pxVehicle->GetGuid()),
                                               static_cast<u32>(pxCharge->GetGuid()),
                                               static_cast<u32>(pxCharge->GetClassification()), xAt.x, xAt.y, xAt.z);
        }
        if (const auto* pxTurret = dynamic_cast<const GLYNT_ServerEntity_GunTurret*>(pxVehicle))
            Tevra_PlatformLogfile::DebugPrintf("Run report %u turret %u: type %d heading %.3f elevation %.3f\n", uFrame,
                                               static_cast<u32>(pxTurret->GetGuid()), pxTurret->GetTurretType(),
                                               pxTurret->GetTurretHeading(), pxTurret->GetTurretElevation());
        if (const auto* pxWheeled = dynamic_cast<const GLYNT_ServerEntity_WheeledVehicle*>(pxVehicle))
        {
            // The body's up axis (y points down): (0, -1, 0) on flat ground.
            const Tevra_Matrix& rxOrientation = pxWheeled->GetOrientation();
            Tevra_PlatformLogfile::DebugPrintf(
                "Run report %u wheeled %u: type %d state %u damage %u health %.1f up %.3f %.3f %.3f\n", uFrame,
                static_cast<u32>(pxWheeled->GetGuid()), pxWheeled->GetType(), pxWheeled->GetState(),
                pxWheeled->GetDamageState(), pxWheeled->GetHealth(), -rxOrientation.Get(0, 1),
                -rxOrientation.Get(1, 1), -rxOrientation.Get(2, 1));
        }
    }
    // The gun turrets as this machine shows them: the gun's heading, pan and tilt, the rounds it has shown fired and
    // its animation state.
    std::vector<const GLYNT_ClientEntity_GunTurret*> xTurrets;
    for (Tevra_HashedList<GLYNT_ClientEntity_GunTurret>::Iterator xIt(&GLYNT_ClientEntity_GunTurret::GetList(), true);
         !xIt.Done(); xIt.Next())
        xTurrets.push_back(xIt.GetCurrent());
    std::sort(xTurrets.begin(), xTurrets.end(),
              [](const auto* pxA, const auto* pxB) { return pxA->GetGuid() < pxB->GetGuid(); });
    for (const GLYNT_ClientEntity_GunTurret* pxShown : xTurrets)
        Tevra_PlatformLogfile::DebugPrintf(
            "Run report %u turret %u shown: heading %.3f pan %.3f tilt %.3f shots %u state %d\n", uFrame,
            static_cast<u32>(pxShown->GetGuid()), pxShown->GetTurretHeading(), pxShown->GetPanPosition(),
            pxShown->GetTiltPosition(), pxShown->GetShotsShown(), pxShown->GetAnimState());
    // The wheeled vehicles as this machine shows them.
    std::vector<GLYNT_ClientEntity_WheeledVehicle*> xShown;
    for (Tevra_HashedList<GLYNT_ClientEntity_WheeledVehicle>::Iterator xIt(&GLYNT_ClientEntity_WheeledVehicle::GetList(),
                                                                            true);
         !xIt.Done(); xIt.Next())
        xShown.push_back(xIt.GetCurrent());
    std::sort(xShown.begin(), xShown.end(), [](const auto* pxA, const auto* pxB) { return pxA->GetGuid() < pxB->GetGuid(); });
    for (GLYNT_ClientEntity_WheeledVehicle* pxShown : xShown)
    {
        const Tevra_Vector_3 xAt = pxShown->GetPosition();
        Tevra_PlatformLogfile::DebugPrintf(
            "Run report %u wheeled %u shown: at %.1f %.1f %.1f state %u primary %d gear %u rolling %d steer %.2f\n",
            uFrame, static_cast<u32>(pxShown->GetGuid()), xAt.x, xAt.y, xAt.z, pxShown->GetState(),
            pxShown->GetPrimaryState(), pxShown->GetGear(), pxShown->IsRolling() ? 1 : 0, pxShown->GetSteerPosition());
    }
    // The helicopters: the host's engine flag and shake, and how this machine shows them (flying animation looping,
    // rotor sound's loop, the ground the wash found and whether it raises dust).
    for (Tevra_HashedList<GLYNT_ServerEntity_Helicopter>::Iterator xIt(&GLYNT_ServerEntity_Helicopter::GetList(), true);
         !xIt.Done(); xIt.Next())
    {
        const GLYNT_ServerEntity_Helicopter* pxHelicopter = xIt.GetCurrent();
        const Tevra_Vector_3& rxShake = pxHelicopter->GetShakeOffset();
        Tevra_PlatformLogfile::DebugPrintf("Run report %u helicopter %u: type %d engine %d shake %.2f\n", uFrame,
                                           static_cast<u32>(pxHelicopter->GetGuid()), pxHelicopter->GetType(),
                                           pxHelicopter->IsEngineOn() ? 1 : 0, rxShake.Magnitude());
        // The gun bird's AI: whether it has leave to fire at will, holds its guns' trigger, and where its two guns
        // fire from.
        const GLYNT_AI_System* pxAI = GLYNT_AI_System::Of(*pxHelicopter);
        const GLYNT_WeaponControlData* pxControl = pxHelicopter->GetControlRecord();
        if (const auto* pxStrategy =
                dynamic_cast<const GLYNT_AI_Strategy_LittleBird*>(pxAI ? pxAI->GetStrategy() : nullptr);
            pxStrategy && pxControl)
        {
            const Tevra_Vector_3& rxLeft = pxControl->m_xEyePosition;
            const Tevra_Vector_3& rxRight = pxControl->m_xSecondPosition;
            Tevra_PlatformLogfile::DebugPrintf(
                "Run report %u helicopter %u guns: leave %d trigger %d from %.2f %.2f %.2f and %.2f %.2f %.2f\n",
                uFrame, static_cast<u32>(pxHelicopter->GetGuid()),
                (pxStrategy->GetLittleBirdFlags() & GLYNT_AI_Strategy_LittleBird::FLAG_FIRE_AT_WILL) != 0 ? 1 : 0,
                (pxControl->m_uFlags & GLYNT_WeaponControlData::PRIMARY_HELD) != 0 ? 1 : 0, rxLeft.x, rxLeft.y,
                rxLeft.z, rxRight.x, rxRight.y, rxRight.z);
        }
    }
    std::vector<GLYNT_ClientEntity_Helicopter*> xHelicopters;
    for (Tevra_HashedList<GLYNT_ClientEntity_Helicopter>::Iterator xIt(&GLYNT_ClientEntity_Helicopter::GetList(), true);
         !xIt.Done(); xIt.Next())
        xHelicopters.push_back(xIt.GetCurrent());
    std::sort(xHelicopters.begin(), xHelicopters.end(),
              [](const auto* pxA, const auto* pxB) { return pxA->GetGuid() < pxB->GetGuid(); });
    for (GLYNT_ClientEntity_Helicopter* pxShown : xHelicopters)
    {
        const Tevra_Vector_3 xAt = pxShown->GetPosition();
        const GLYNT_SoundLoopTransitionHandler* pxRotor = pxShown->GetRotorSound();
        Tevra_PlatformLogfile::DebugPrintf(
            "Run report %u helicopter %u shown: at %.1f %.1f %.1f moving %d rotor %d ground %.1f dust %d\n", uFrame,
            static_cast<u32>(pxShown->GetGuid()), xAt.x, xAt.y, xAt.z, pxShown->IsMoving() ? 1 : 0,
            pxRotor ? pxRotor->GetCurrentSoundID() : -1, pxShown->GetGroundDistance(),
            pxShown->GetDustEffect() != 0 ? 1 : 0);
        // The black hawk's ropes (segments hanging and their state) and the gun bird's shots shown at its muzzles.
        if (pxShown->GetType() != 0)
            Tevra_PlatformLogfile::DebugPrintf("Run report %u helicopter %u gear: ropes %d state %d shots %u\n", uFrame,
                                               static_cast<u32>(pxShown->GetGuid()), pxShown->CountRopeSegments(),
                                               pxShown->GetRopeState(), pxShown->GetShotsShown());
    }
    // The boats: the host's type, engine and health, and the animation this machine shows.
    for (Tevra_HashedList<GLYNT_ServerEntity_Boat>::Iterator xIt(&GLYNT_ServerEntity_Boat::GetList(), true); !xIt.Done();
         xIt.Next())
    {
        const GLYNT_ServerEntity_Boat* pxBoat = xIt.GetCurrent();
        Tevra_PlatformLogfile::DebugPrintf("Run report %u boat %u: type %d engine %d health %.1f\n", uFrame,
                                           static_cast<u32>(pxBoat->GetGuid()), pxBoat->GetType(),
                                           pxBoat->IsEngineOn() ? 1 : 0, pxBoat->GetHealth());
    }
    std::vector<GLYNT_ClientEntity_Boat*> xBoats;
    for (Tevra_HashedList<GLYNT_ClientEntity_Boat>::Iterator xIt(&GLYNT_ClientEntity_Boat::GetList(), true); !xIt.Done();
         xIt.Next())
        xBoats.push_back(xIt.GetCurrent());
    std::sort(xBoats.begin(), xBoats.end(), [](const auto* pxA, const auto* pxB) { return pxA->GetGuid() < pxB->GetGuid(); });
    for (GLYNT_ClientEntity_Boat* pxShown : xBoats)
    {
        const Tevra_Vector_3 xAt = pxShown->GetPosition();
        Tevra_PlatformLogfile::DebugPrintf("Run report %u boat %u shown: at %.1f %.1f %.1f moving %d animation %s\n",
                                           uFrame, static_cast<u32>(pxShown->GetGuid()), xAt.x, xAt.y, xAt.z,
                                           pxShown->IsShownMoving() ? 1 : 0, pxShown->GetShownAnimation());
    }
}

// The flag bays: on a host each server half with its team, whether it takes part in the game, the flags of its own
// team lying in the world, and this machine's client half (-1 none, else whether it is shown); on a client each
// client half with its team and whether it is shown (-1 for what only a host knows).
void PrintFlagBays(u32 uFrame)
{
    std::vector<std::pair<Tevra_Guid, std::array<s32, 4>>> xBays;
    for (Tevra_HashedList<GLYNT_ServerEntity_MPFlagBay>::Iterator xIt(&GLYNT_ServerEntity_MPFlagBay::GetList(), true);
         !xIt.Done(); xIt.Next())
    {
        const GLYNT_ServerEntity_MPFlagBay* pxBay = xIt.GetCurrent();
        s32 iFlags = 0;
        for (Tevra_HashedList<GLYNT_ServerEntity_Pickup>::Iterator xPickup(&GLYNT_ServerEntity_Pickup::GetList(), true);
             !xPickup.Done(); xPickup.Next())
            iFlags += xPickup.GetCurrent()->GetItemType() == pxBay->GetOwnFlag() ? 1 : 0;
        xBays.push_back({pxBay->GetGuid(), {pxBay->GetTeam(), pxBay->IsActive() ? 1 : 0, iFlags, -1}});
    }
    for (Tevra_HashedList<GLYNT_ClientEntity_MPFlagBay>::Iterator xIt(&GLYNT_ClientEntity_MPFlagBay::GetList(), true);
         !xIt.Done(); xIt.Next())
    {
        const GLYNT_ClientEntity_MPFlagBay* pxBay = xIt.GetCurrent();
        auto itBay = std::find_if(xBays.begin(), xBays.end(), [&](const auto& rxBay) { return rxBay.first == pxBay->GetGuid(); });
        if (itBay == xBays.end())
            itBay = xBays.insert(xBays.end(), {pxBay->GetGuid(), {pxBay->GetTeam(), -1, -1, -1}});
        itBay->second[3] = pxBay->IsActive() ? 1 : 0;
    }
    std::sort(xBays.begin(), xBays.end());
    for (const auto& rxBay : xBays)
        Tevra_PlatformLogfile::DebugPrintf("Run report %u flag bay %u: team %d active %d flags %d client %d\n", uFrame,
                                           static_cast<u32>(rxBay.first), rxBay.second[0], rxBay.second[1],
                                           rxBay.second[2], rxBay.second[3]);
}

// The hills: on a host each server half with its index, whether it takes part, the alpha and beta players on it;
// and whether this machine's client half is shown, with the counts it has (-1 where there is none).
void PrintHills(u32 uFrame)
{
    std::vector<std::pair<Tevra_Guid, std::array<s32, 6>>> xHills;
    for (Tevra_HashedList<GLYNT_ServerEntity_MPHillZone>::Iterator xIt(&GLYNT_ServerEntity_MPHillZone::GetList(), true);
         !xIt.Done(); xIt.Next())
    {
        const GLYNT_ServerEntity_MPHillZone* pxHill = xIt.GetCurrent();
        xHills.push_back({pxHill->GetGuid(),
                          {pxHill->GetHillIndex(), pxHill->IsActive() ? 1 : 0, pxHill->GetAlphaCount(),
                           pxHill->GetBetaCount(), -1, -1}});
    }
    for (Tevra_HashedList<GLYNT_ClientEntity_MPHillZone>::Iterator xIt(&GLYNT_ClientEntity_MPHillZone::GetList(), true);
         !xIt.Done(); xIt.Next())
    {
        const GLYNT_ClientEntity_MPHillZone* pxHill = xIt.GetCurrent();
        auto itHill = std::find_if(xHills.begin(), xHills.end(), [&](const auto& rxHill) { return rxHill.first == pxHill->GetGuid(); });
        if (itHill == xHills.end())
            itHill = xHills.insert(xHills.end(), {pxHill->GetGuid(), {pxHill->GetHillIndex(), -1, -1, -1, -1, -1}});
        itHill->second[4] = pxHill->IsActive() ? 1 : 0;
        itHill->second[5] = pxHill->GetAlphaCount() * 100 + pxHill->GetBetaCount();
    }
    std::sort(xHills.begin(), xHills.end());
    for (const auto& rxHill : xHills)
        Tevra_PlatformLogfile::DebugPrintf("Run report %u hill %u: index %d active %d alpha %d beta %d client %d counts %d\n",
                                           uFrame, static_cast<u32>(rxHill.first), rxHill.second[0], rxHill.second[1],
                                           rxHill.second[2], rxHill.second[3], rxHill.second[4], rxHill.second[5]);
}

// The tents: on a host each server half with its index, whether it takes part, its owner, capturer and capture
// progress in hundredths; and whether this machine's client half is shown, with the owner, capturer and progress
// it has (-1 where there is none).
void PrintSpawnZones(u32 uFrame)
{
    std::vector<std::pair<Tevra_Guid, std::array<s32, 9>>> xTents;
    for (Tevra_HashedList<GLYNT_ServerEntity_MPSpawnZone>::Iterator xIt(&GLYNT_ServerEntity_MPSpawnZone::GetList(),
                                                                       true);
         !xIt.Done(); xIt.Next())
    {
        const GLYNT_ServerEntity_MPSpawnZone* pxTent = xIt.GetCurrent();
        xTents.push_back({pxTent->GetGuid(),
                          {pxTent->GetZoneIndex(), pxTent->IsActive() ? 1 : 0, pxTent->GetOwnerTeam(),
                           pxTent->GetCapturingTeam(), static_cast<s32>(pxTent->GetCaptureProgress() * 100.0f), -1, -1,
                           -1, -1}});
    }
    for (Tevra_HashedList<GLYNT_ClientEntity_MPSpawnZone>::Iterator xIt(&GLYNT_ClientEntity_MPSpawnZone::GetList(),
                                                                       true);
         !xIt.Done(); xIt.Next())
    {
        GLYNT_ClientEntity_MPSpawnZone* pxTent = xIt.GetCurrent();
        auto itTent = std::find_if(xTents.begin(), xTents.end(),
                                   [&](const auto& rxTent) { return rxTent.first == pxTent->GetGuid(); });
        if (itTent == xTents.end())
            itTent = xTents.insert(xTents.end(),
                                   {pxTent->GetGuid(), {pxTent->GetZoneIndex(), -1, -1, -1, -1, -1, -1, -1, -1}});
        itTent->second[5] = pxTent->IsActive() ? 1 : 0;
        itTent->second[6] = pxTent->GetOwnerTeam();
        itTent->second[7] = pxTent->GetCapturingTeam();
        itTent->second[8] = static_cast<s32>(pxTent->GetCaptureProgress() * 100.0f);
    }
    std::sort(xTents.begin(), xTents.end());
    for (const auto& rxTent : xTents)
        Tevra_PlatformLogfile::DebugPrintf(
            "Run report %u tent %u: index %d active %d owner %d capturer %d progress %d client %d owner %d capturer "
            "%d progress %d\n",
            uFrame, static_cast<u32>(rxTent.first), rxTent.second[0], rxTent.second[1], rxTent.second[2],
            rxTent.second[3], rxTent.second[4], rxTent.second[5], rxTent.second[6], rxTent.second[7], rxTent.second[8]);
}

// The bomb sites: on a host each server half with its target, whether it takes part, its owner and whether the
// target stands; and whether this machine's client half is shown, with the target it watches (-1 where there is
// none).
void PrintBombSites(u32 uFrame)
{
    std::vector<std::pair<Tevra_Guid, std::array<s32, 6>>> xSites;
    for (Tevra_HashedList<GLYNT_ServerEntity_MPBombSite>::Iterator xIt(&GLYNT_ServerEntity_MPBombSite::GetList(), true);
         !xIt.Done(); xIt.Next())
    {
        const GLYNT_ServerEntity_MPBombSite* pxSite = xIt.GetCurrent();
        xSites.push_back({pxSite->GetGuid(),
                          {static_cast<s32>(pxSite->GetLevelTargetGuid()), pxSite->IsActive() ? 1 : 0,
                           pxSite->GetOwningTeam(), pxSite->HasTarget() && !pxSite->IsTargetDestroyed() ? 1 : 0, -1,
                           -1}});
    }
    for (Tevra_HashedList<GLYNT_ClientEntity_MPBombSite>::Iterator xIt(&GLYNT_ClientEntity_MPBombSite::GetList(), true);
         !xIt.Done(); xIt.Next())
    {
        const GLYNT_ClientEntity_MPBombSite* pxSite = xIt.GetCurrent();
        auto itSite = std::find_if(xSites.begin(), xSites.end(),
                                   [&](const auto& rxSite) { return rxSite.first == pxSite->GetGuid(); });
        if (itSite == xSites.end())
            itSite = xSites.insert(xSites.end(), {pxSite->GetGuid(), {-1, -1, -1, -1, -1, -1}});
        itSite->second[4] = pxSite->IsActive() ? 1 : 0;
        itSite->second[5] = static_cast<s32>(pxSite->GetTargetGuid());
    }
    std::sort(xSites.begin(), xSites.end());
    for (const auto& rxSite : xSites)
        Tevra_PlatformLogfile::DebugPrintf(
            "Run report %u bomb site %u: target %d active %d owner %d intact %d client %d target %d\n", uFrame,
            static_cast<u32>(rxSite.first), rxSite.second[0], rxSite.second[1], rxSite.second[2], rxSite.second[3],
            rxSite.second[4], rxSite.second[5]);
}

// The players' teams: on a host each server player's, and each player this machine shows with the team it shows.
void PrintTeams(u32 uFrame)
{
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIt(&GLYNT_ServerEntity_PhysicalObject::GetList(),
                                                                          true);
         !xIt.Done(); xIt.Next())
    {
        const auto* pxPlayer = dynamic_cast<const GLYNT_ServerEntity_Player*>(xIt.GetCurrent());
        if (pxPlayer && pxPlayer->HasPlayerState())
        {
            Tevra_PlatformLogfile::DebugPrintf("Run report %u team of %u: host %d\n", uFrame,
                                               static_cast<u32>(pxPlayer->GetGuid()), pxPlayer->GetPlayerTeam());
            // Where his last spawn placed him: a spawn zone (tent) by its index, else -1.
            const s32 iTarget = pxPlayer->GetPlayerState().GetLastSpawnTarget();
            const s32 iZone = iTarget >= GLYNT_PlayerState_Server::SPAWN_TARGET_ZONE_BASE
                                  ? iTarget - GLYNT_PlayerState_Server::SPAWN_TARGET_ZONE_BASE
                                  : -1;
            Tevra_PlatformLogfile::DebugPrintf("Run report %u spawn of %u: target %d zone %d\n", uFrame,
                                               static_cast<u32>(pxPlayer->GetGuid()), iTarget, iZone);
        }
    }
    for (Tevra_HashedList<GLYNT_ClientEntity_Player>::Iterator xIt(&GLYNT_ClientEntity_Player::GetList(), true);
         !xIt.Done(); xIt.Next())
        Tevra_PlatformLogfile::DebugPrintf("Run report %u team of %u: shown %d\n", uFrame,
                                           static_cast<u32>(xIt.GetCurrent()->GetGuid()), xIt.GetCurrent()->GetTeam());
}

// The hover cameras this machine hosts: where the host holds each, who flies it, and where this machine's client
// half of it shows it.
void PrintHoverCameras(u32 uFrame)
{
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(&GLYNT_ServerEntity_PhysicalObject::GetList());
         !xIterator.Done(); xIterator.Next())
    {
        const auto* pxCamera = dynamic_cast<const GLYNT_ServerEntity_HoverCam*>(xIterator.GetCurrent());
        if (!pxCamera || pxCamera->IsDestroyPending())
            continue;
        const Tevra_Vector_3 xAt = pxCamera->Tevra_ServerEntity_PhysicalObject::GetPosition();
        Tevra_Vector_3 xShown;
        if (GLYNT_ClientEntity_HoverCam* pxShown = GLYNT_ClientEntity_HoverCam::FindEntity(pxCamera->GetGuid()))
            xShown = pxShown->GetPosition();
        Tevra_PlatformLogfile::DebugPrintf("Run report %u hovercam %u: operator %u at %.2f %.2f %.2f shown %.2f %.2f %.2f\n",
                                           uFrame, static_cast<u32>(pxCamera->GetGuid()),
                                           static_cast<u32>(pxCamera->GetOperator()), xAt.x, xAt.y, xAt.z, xShown.x,
                                           xShown.y, xShown.z);
    }
}

// The sounds that have played: the voices playing each now (they end with the sound, in real time) and the
// voices begun since the start (counted by the game's frames).
void PrintSounds(u32 uFrame)
{
    if (!Tevra_Sound_System::IsInitialised())
        return;
    for (s32 i = 0; i < TEVRA_MAX_NUMBER_OF_LOADED_SOUNDS; ++i)
    {
        const u32 uVoices = Tevra_Sound_System::GetNumActiveInstances(i);
        const u32 uStarted = Tevra_Sound_System::GetNumVoicesStarted(i);
        if (uVoices > 0 || uStarted > 0)
            Tevra_PlatformLogfile::DebugPrintf("Run report %u sound %d: voices %u started %u\n", uFrame,
                                               Tevra_Sound_System::GetLoadedSoundID(i), uVoices, uStarted);
    }
}

// The music as this machine plays it, the phonons the level's sound controllers switch, the loudspeakers and (on
// the host) the conversations.
void PrintSpeech(u32 uFrame)
{
    const Tevra_Music::SlotInfo xSlot = Tevra_Music::GetSlotInfo(Tevra_Music::GetCurrentSlot());
    Tevra_PlatformLogfile::DebugPrintf("Run report %u music: meta track %d state %d stream %08x music state %d\n",
                                       uFrame, Tevra_MetaMusic_System::GetCurrentTrack(),
                                       Tevra_MetaMusic_System::GetCurrentState(), Tevra_Music::GetCurrentTrackNameHash(),
                                       xSlot.eState);
    // The ambience's two slots: the sound each plays (-2 the level's default, -1 free), its stream and volume.
    const Tevra_StreamingBackgroundSound_System::Slot& rxAmbient0 = Tevra_StreamingBackgroundSound_System::GetSlot(0);
    const Tevra_StreamingBackgroundSound_System::Slot& rxAmbient1 = Tevra_StreamingBackgroundSound_System::GetSlot(1);
    Tevra_PlatformLogfile::DebugPrintf("Run report %u ambience: slot 0 sound %d stream %d volume %.2f slot 1 sound %d "
                                       "stream %d volume %.2f\n",
                                       uFrame, rxAmbient0.m_iIndex, rxAmbient0.m_iHandle,
                                       static_cast<f64>(rxAmbient0.m_fVolume), rxAmbient1.m_iIndex,
                                       rxAmbient1.m_iHandle, static_cast<f64>(rxAmbient1.m_fVolume));
    Tevra_ClientEntity_SoundController::VisitAll(
        [](const Tevra_ClientEntity_SoundController& rxController, void* pUser) {
            const Tevra_Phonon* pxPhonon = Tevra_Phonon::Find(rxController.GetPhononID());
            Tevra_PlatformLogfile::DebugPrintf("Run report %u soundcontroller %u: phonon %u enabled %d sounding %d\n",
                                               *static_cast<u32*>(pUser), static_cast<u32>(rxController.GetGuid()),
                                               rxController.GetPhononID(), pxPhonon && pxPhonon->m_bEnabled ? 1 : 0,
                                               pxPhonon && pxPhonon->m_iHandle >= 0 ? 1 : 0);
        },
        &uFrame);
    GLYNT_ClientEntity_Tannoy::VisitAll(
        [](const GLYNT_ClientEntity_Tannoy& rxTannoy, void* pUser) {
            Tevra_PlatformLogfile::DebugPrintf(
                "Run report %u tannoy %u: on %d speaking %d played %d music paused %d\n", *static_cast<u32*>(pUser),
                static_cast<u32>(rxTannoy.GetGuid()), rxTannoy.IsOn() ? 1 : 0, rxTannoy.IsSpeaking() ? 1 : 0,
                rxTannoy.HasPlayed() ? 1 : 0, rxTannoy.HasPausedMusic() ? 1 : 0);
        },
        &uFrame);
    GLYNT_ServerEntity_Conversation::VisitAll(
        [](const GLYNT_ServerEntity_Conversation& rxConversation, void* pUser) {
            Tevra_PlatformLogfile::DebugPrintf("Run report %u conversation %u: step %d timer %.2f finished %d\n",
                                               *static_cast<u32*>(pUser), static_cast<u32>(rxConversation.GetGuid()),
                                               rxConversation.GetCurrentStep(), rxConversation.GetTimer(),
                                               rxConversation.IsFinished() ? 1 : 0);
        },
        &uFrame);
}

// The yaw of an orientation's forward axis.
f32 YawOf(const Tevra_Matrix& rxOrientation)
{
    const Tevra_Vector_3 xForward = rxOrientation.Transform({0.0f, 0.0f, 1.0f});
    return std::atan2(xForward.x, xForward.z);
}

void PrintPlayers(u32 uFrame)
{
    GLYNT_ControllerEntity* pxController = GLYNT_Game_Core::GetLocalPlayer(0);
    GLYNT_HUD* pxHUD = pxController ? pxController->GetHUD() : nullptr;
    GLYNT_HUD_Source* pxSource = pxHUD ? pxHUD->GetSource() : nullptr;
    if (!pxSource)
        return;
    GLYNT_HUD_Player xPlayer;
    pxSource->GetPlayer(xPlayer);
    GLYNT_HUD_Inventory xInventory;
    pxSource->GetInventory(xInventory);
    // The player state as this machine's half of it knows it (-1 when it runs none).
    const GLYNT_PlayerState_Client* pxState = pxController->GetPlayerState();
    const GLYNT_ClientEntity_Player* pxOwn = GLYNT_ClientEntity_Player::FindEntity(pxController->GetPlayerGuid());
    if (xPlayer.bClientFound)
        Tevra_PlatformLogfile::DebugPrintf(
            "Run report %u player: at %.2f %.2f %.2f health %.2f dead %d weapon %d loaded %u spare %d state %d "
            "armour %.3f\n",
            uFrame, xPlayer.xPosition.x, xPlayer.xPosition.y, xPlayer.xPosition.z, xPlayer.fHealth,
            xPlayer.bDead ? 1 : 0, xInventory.iWeaponType, xInventory.uLoaded, xInventory.iSpare,
            pxState ? pxState->GetState() : -1, pxOwn ? pxOwn->GetArmour() : 0.0f);
    // The action prompt the HUD shows him (0 none; 2 take a seat, 3 jump out, ...).
    Tevra_PlatformLogfile::DebugPrintf("Run report %u prompt: kind %d\n", uFrame, pxHUD->GetActionPrompt());

    // The map's entities, gathered by GetPlayer above, name every player this machine knows.
    for (u32 u = 0; u < pxSource->GetNumMapEntities(); ++u)
    {
        const GLYNT_HUD_MapEntity* pxEntity = pxSource->GetMapEntity(u);
        if (!pxEntity || !pxEntity->bIsPlayer || pxEntity->bIsLocalPlayer)
            continue;
        GLYNT_ClientEntity_Player* pxOther = GLYNT_ClientEntity_Player::FindEntity(pxEntity->uGuid);
        // Where his body faces and where he looks, as yaws about the vertical (0 north, pi/2 east).
        const f32 fBodyYaw = pxOther ? YawOf(pxOther->GetBodyAlignment()) : 0.0f;
        const f32 fAimYaw = pxOther ? YawOf(pxOther->GetOrientation()) : 0.0f;
        Tevra_PlatformLogfile::DebugPrintf(
            "Run report %u other %u: at %.2f %.2f %.2f health %.2f armour %.3f state %d body %.3f aim %.3f ping %u\n",
            uFrame, static_cast<u32>(pxEntity->uGuid), pxEntity->xPosition.x, pxEntity->xPosition.y,
            pxEntity->xPosition.z, pxOther ? pxOther->GetHealth() : 0.0f, pxOther ? pxOther->GetArmour() : 0.0f,
            pxOther ? pxOther->GetProperties().m_iState : -1, fBodyYaw, fAimYaw,
            Tevra_Network::IsNetworkInitialised() ? Tevra_Network::GetPing(pxEntity->uGuid) : 0u);
    }
}
// The route between the first two start positions over the level's waypoint graph: which way the doors let it go.
void PrintRoute(u32 uFrame)
{
    Tevra_AI_Navigation_System& rxNavigation = Tevra_AI_Navigation_System::GetCurrentHandler();
    const Tevra_StartPosition* pxFrom = Tevra_StartPositions::GetEnvironmentPosition(0);
    const Tevra_StartPosition* pxTo = Tevra_StartPositions::GetEnvironmentPosition(1);
    if (!rxNavigation.AreWaypointsValid() || !pxFrom || !pxTo)
        return;
    const u16 usFrom = rxNavigation.FindWaypointAtPosition(pxFrom->m_xPosition);
    const u16 usTo = rxNavigation.FindWaypointAtPosition(pxTo->m_xPosition);
    constexpr s32 CAPACITY = 256;
    u16 ausRoute[CAPACITY];
    s32 iLength = 0;
    rxNavigation.SearchToWaypoint(ausRoute, &iLength, CAPACITY, usFrom, usTo, 0);
    std::string xIds;
    for (s32 i = 0; i < iLength; ++i)
        xIds += " " + std::to_string(ausRoute[i]);
    Tevra_PlatformLogfile::DebugPrintf("Run report %u route: from %u to %u waypoints %d:%s\n", uFrame,
                                       static_cast<u32>(usFrom), static_cast<u32>(usTo), iLength, xIds.c_str());
}
// The NPCs the script sent walking: where they stand, whether they still walk or have arrived, their route, and
// their health.
void PrintWalkers(u32 uFrame)
{
    for (const GLYNT_RunNPC::Walker& rxWalker : GLYNT_RunNPC::GetWalkers())
    {
        const GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(rxWalker.uGuid);
        const GLYNT_FreeAI_System* pxFreeAI = pxNPC ? GLYNT_FreeAI_System::Of(*pxNPC) : nullptr;
        const Tevra_Vector_3 xAt = pxNPC ? pxNPC->Tevra_ServerEntity_PhysicalObject::GetPosition() : Tevra_Vector_3();
        std::string xIds;
        for (const u16 usWaypoint : rxWalker.xRoute)
            xIds += " " + std::to_string(usWaypoint);
        Tevra_PlatformLogfile::DebugPrintf(
            "Run report %u npc %u: at %.2f %.2f %.2f started %d walking %d reached %d waypoints %u:%s\n", uFrame,
            static_cast<u32>(rxWalker.uGuid), xAt.x, xAt.y, xAt.z, rxWalker.bStarted ? 1 : 0,
            pxFreeAI && pxFreeAI->IsGoToUnderWay() ? 1 : 0, rxWalker.bReached ? 1 : 0,
            static_cast<u32>(rxWalker.xRoute.size()), xIds.c_str());
        // Its health, which a vehicle that crushed it has taken.
        if (pxNPC)
            Tevra_PlatformLogfile::DebugPrintf("Run report %u npc %u health %.1f\n", uFrame,
                                               static_cast<u32>(rxWalker.uGuid), pxNPC->GetHealth());
    }
}
// The NPCs the level's start points created (under a start point's GUID plus 1): where the server has each, its
// health, whether it runs free AI, and where this machine's client half of it stands, so that a host's and a
// client's views of a patrol compare.
void PrintSoldiers(u32 uFrame)
{
    for (Tevra_Guid uGuid = TEVRA_GUID_FIRST_ENTITY_FILE + 1; uGuid <= TEVRA_GUID_LAST_ENTITY_FILE + 1; ++uGuid)
    {
        const GLYNT_ServerEntity_NPC* pxServer = GLYNT_ServerEntity_NPC::FindEntity(uGuid);
        GLYNT_ClientEntity_NPC* pxClient =
            dynamic_cast<GLYNT_ClientEntity_NPC*>(Tevra_Entity_Renderable::FindEntity(uGuid, true));
        if (!pxServer && !pxClient)
            continue;
        const Tevra_Vector_3 xServer =
            pxServer ? pxServer->Tevra_ServerEntity_PhysicalObject::GetPosition() : Tevra_Vector_3();
        const Tevra_Vector_3 xClient = pxClient ? pxClient->GetPosition() : Tevra_Vector_3();
        const GLYNT_ActorAI* pxAI = pxServer ? pxServer->GetAISystem() : nullptr;
        // What its AI thinks: the top-level state, the strategy's state and combat behaviour, and its target.
        const GLYNT_AI_System* pxSystem = pxServer ? GLYNT_AI_System::Of(*pxServer) : nullptr;
        const GLYNT_AI_Strategy* pxStrategy = pxSystem ? pxSystem->GetStrategy() : nullptr;
        // What its free AI thinks: the state (0 idle, 1 suspicious, 2 alerted), the alerted sub-state, the threat
        // and its type; -1 (the threat 999) where there is none.
        const GLYNT_FreeAI_System* pxFreeAI = pxServer ? GLYNT_FreeAI_System::Of(*pxServer) : nullptr;
        const GLYNT_FreeAI_StateMachine* pxMachine = pxFreeAI ? pxFreeAI->GetStateMachine() : nullptr;
        const GLYNT_FreeAI_Threat* pxThreat = pxFreeAI ? &pxFreeAI->GetThreat() : nullptr;
        const bool bAlerted = pxMachine && pxMachine->GetState() == GLYNT_FREEAI_STATE_ALERTED;
        const bool bSuspicious = pxMachine && pxMachine->GetState() == GLYNT_FREEAI_STATE_SUSPICIOUS;
        // How each half shows the body: the server's posture and action, and what this machine's client half plays
        // (its posture, its action, and the shots it was told of since it was made); -1 for a half this machine lacks.
        // Then its team, as the host or else this machine's half knows it, the dives (or rolls) the client half
        // has started playing since it was made, and how the host has it fight (its alerted profile, -1 here
        // without the server half).
        Tevra_PlatformLogfile::DebugPrintf(
            "Run report %u soldier %u: server %d at %.3f %.3f %.3f health %.2f free %d client %d at %.3f %.3f %.3f "
            "ai %d strategy %d combat %d target %u held %d freeai %d alerted %d threat %u type %d suspicious %d "
            "posture %d action %d cposture %d caction %d cshots %u team %d cdives %u profile %d\n",
            uFrame, static_cast<u32>(uGuid), pxServer ? 1 : 0, xServer.x, xServer.y, xServer.z,
            pxServer ? pxServer->GetHealth() : 0.0f, pxAI && pxAI->IsFreeAI() ? 1 : 0, pxClient ? 1 : 0, xClient.x,
            xClient.y, xClient.z, pxSystem ? static_cast<s32>(pxSystem->GetCurrentState()) : -1,
            pxStrategy ? static_cast<s32>(pxStrategy->GetState()) : -1,
            pxStrategy ? static_cast<s32>(pxStrategy->GetBehaviourID(GLYNT_AI_BEHAVIOUR_TYPE_COMBAT)) : -1,
            static_cast<u32>(pxSystem ? pxSystem->GetTargetGuid() : TEVRA_GUID_UNREGISTERED),
            pxServer && pxServer->GetAIInventory() ? pxServer->GetAIInventory()->GetHeldWeaponType() : -2,
            pxMachine ? static_cast<s32>(pxMachine->GetState()) : -1,
            bAlerted ? static_cast<s32>(pxMachine->GetAlertedState()) : -1,
            static_cast<u32>(pxThreat ? pxThreat->m_uGuid : TEVRA_GUID_UNREGISTERED),
            pxThreat ? static_cast<s32>(pxThreat->m_iType) : -1,
            bSuspicious ? static_cast<s32>(pxMachine->GetSuspiciousState()) : -1,
            pxServer ? static_cast<s32>(pxServer->GetPosture()) : -1,
            pxServer ? static_cast<s32>(pxServer->GetActionState()) : -1, pxClient ? pxClient->GetPosture() : -1,
            pxClient ? static_cast<s32>(pxClient->GetActionState()) : -1, pxClient ? pxClient->GetShotsShown() : 0u,
            pxServer ? pxServer->GetTeam() : (pxClient ? pxClient->GetTeam() : -1),
            pxClient ? pxClient->GetDivesShown() : 0u, pxServer ? pxServer->GetAlertedProfile() : -1);
    }
}
// Each server player's squad: its buddies with where they stand and their slots, the order and the stock.
void PrintSquads(u32 uFrame)
{
    for (u32 uIndex = 0;; ++uIndex)
    {
        const Tevra_Guid uPlayer = GLYNT_ServerEntity_Player::GetLivePlayer(uIndex);
        if (uPlayer == TEVRA_GUID_UNREGISTERED)
            break;
        const GLYNT_Squad* pxSquad = GLYNT_Squad_Registry::Find(uPlayer);
        if (!pxSquad)
            continue;
        const GLYNT_BuddyAI_Command& rxOrder = pxSquad->GetCurrentOrder();
        std::string xMembers;
        char acMember[224];
        for (u32 u = 0; u < pxSquad->GetNumberInSquad(); ++u)
        {
            const Tevra_Guid uMember = pxSquad->GetSquadMemberGuid(static_cast<s32>(u));
            const GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(uMember);
            const Tevra_Vector_3 xAt = pxNPC ? pxNPC->Tevra_ServerEntity_PhysicalObject::GetPosition() : Tevra_Vector_3();
            const Tevra_Vector_3& xSlot = pxSquad->GetTargetPosition(u);
            // What the buddy does: its buddy state (-1 none), its hand-over (-1 none) and whether it walks a go-to.
            const GLYNT_FreeAI_System* pxFreeAI = pxNPC ? GLYNT_FreeAI_System::Of(*pxNPC) : nullptr;
            const GLYNT_BuddyAI_StateMachine* pxMachine = pxFreeAI ? pxFreeAI->GetBuddyStateMachine() : nullptr;
            const GLYNT_BuddyAI_System* pxBuddy = pxFreeAI ? pxFreeAI->GetBuddyAI() : nullptr;
            std::snprintf(acMember, sizeof(acMember), " %u at %.2f %.2f %.2f slot %.2f %.2f %.2f state %d give %d goto %d",
                          static_cast<u32>(uMember), xAt.x, xAt.y, xAt.z, xSlot.x, xSlot.y, xSlot.z,
                          pxMachine ? pxMachine->GetState() : -1, pxBuddy ? pxBuddy->GetGiveState() : -1,
                          pxFreeAI && pxFreeAI->IsGoToUnderWay() ? 1 : 0);
            xMembers += acMember;
        }
        Tevra_PlatformLogfile::DebugPrintf(
            "Run report %u squad %u: buddies %u order %d formation %d rules %d medipacks %u clips %u:%s\n", uFrame,
            static_cast<u32>(uPlayer), pxSquad->GetNumberInSquad(), rxOrder.m_eCommandType, rxOrder.m_eFormation,
            rxOrder.m_eRulesOfEngagement, pxSquad->GetMediPacks(), pxSquad->GetAmmoClips(), xMembers.c_str());
    }
}
// A text narrowed for a report line (anything beyond ASCII as "?").
std::string Narrow(const char16_t* pwcText)
{
    std::string xText;
    for (const char16_t* pwc = pwcText; pwc && *pwc; ++pwc)
        xText += *pwc >= 32 && *pwc < 127 ? static_cast<char>(*pwc) : '?';
    return xText;
}

// A menu item by name: a page's own name (blanks as "_"), "item" for any other item, "none" for no item.
std::string MenuItemName(GLYNT_HUDItem* pxItem)
{
    if (!pxItem)
        return "none";
    const GLYNT_HUDItem_MenuPage* pxPage = pxItem->AsPage();
    if (!pxPage || !pxPage->GetName())
        return "item";
    std::string xName;
    for (const char16_t* pwc = pxPage->GetName(); *pwc; ++pwc)
        xName += *pwc == u' ' ? '_' : (*pwc < 0x80 ? static_cast<char>(*pwc) : '?');
    return xName;
}

// An open scoreboard's rows, board by board: each row's player, place and score as the board shows them.
void PrintScoreboard(u32 uFrame, s32 iPlayer, const GLYNT_HUDItem_GameDesktop* pxDesktop)
{
    const GLYNT_HUDItem_PlayerPauseDesktop* pxPlayer = pxDesktop->GetPlayerDesktop(iPlayer);
    const auto* pxPage = pxPlayer ? dynamic_cast<const GLYNT_HUDItem_ScoreboardPage*>(
                                        pxPlayer->GetPage(GLYNT_HUDItem_PlayerPauseDesktop::PAGE_SCOREBOARD))
                                  : nullptr;
    if (!pxPage || !pxPage->IsOpen())
        return;
    std::string xRows;
    for (s32 iBoard = 0; iBoard < 3; ++iBoard)
    {
        const GLYNT_HUDItem_ScoreBoard* pxBoard = pxPage->GetBoard(iBoard);
        if (!pxBoard || !pxBoard->IsVisible())
            continue;
        for (s32 r = 0; r < pxBoard->GetRowCount(); ++r)
        {
            const auto* pxRow = static_cast<const GLYNT_HUDItem_ScoreboardRow*>(pxBoard->GetRow(r));
            char acRow[64];
            std::snprintf(acRow, sizeof(acRow), " board %d player %u place %s score %s", static_cast<int>(iBoard),
                          static_cast<u32>(pxRow->GetPlayerGuid()), Narrow(pxRow->GetCellText(1)).c_str(),
                          Narrow(pxRow->GetCellText(4)).c_str());
            xRows += acRow;
        }
    }
    Tevra_PlatformLogfile::DebugPrintf("Run report %u scoreboard %d:%s\n", uFrame, static_cast<int>(iPlayer),
                                       xRows.empty() ? " no rows" : xRows.c_str());
}

// An open awards page: its state, the outcome it shows and whether its scoreboard panel is up.
void PrintAwardsPage(u32 uFrame, s32 iPlayer, const GLYNT_HUDItem_GameDesktop* pxDesktop)
{
    const GLYNT_HUDItem_PlayerPauseDesktop* pxPlayer = pxDesktop->GetPlayerDesktop(iPlayer);
    const auto* pxPage = pxPlayer ? dynamic_cast<const GLYNT_HUDItem_AwardPage*>(
                                        pxPlayer->GetPage(GLYNT_HUDItem_PlayerPauseDesktop::PAGE_AWARDS))
                                  : nullptr;
    if (!pxPage || !pxPage->IsOpen())
        return;
    const GLYNT_HUDItem_BufferedTextBox* pxOutcome = pxPage->GetOutcomeBox();
    const char16_t* pwcOutcome = pxOutcome && pxOutcome->IsVisible() ? pxOutcome->GetText() : nullptr;
    Tevra_PlatformLogfile::DebugPrintf("Run report %u end page %d: state %d outcome \"%s\" panel %d\n", uFrame,
                                       static_cast<int>(iPlayer), static_cast<int>(pxPage->GetState()),
                                       pwcOutcome ? Narrow(pwcOutcome).c_str() : "",
                                       pxPage->GetPanel() && pxPage->GetPanel()->IsVisible() ? 1 : 0);
}

// Each local player's menu input root, focused item, the last action its keys carried out and how many they have.
void PrintMenus(u32 uFrame)
{
    if (!GLYNT_HUDItem_GameDesktop::Exists())
        return;
    const GLYNT_HUDItem_GameDesktop* pxDesktop = GLYNT_HUDItem_GameDesktop::Get();
    for (s32 i = 0; i < pxDesktop->GetPlayerCount(); ++i)
    {
        const GLYNT_HUDPlayerInputs* pxInputs = pxDesktop->GetPlayerInputs(i);
        if (!pxInputs)
            continue;
        Tevra_PlatformLogfile::DebugPrintf("Run report %u menu %d: root %s focus %s action %d actions %u\n", uFrame,
                                           i, MenuItemName(pxInputs->GetInputRoot()).c_str(),
                                           MenuItemName(pxInputs->GetFocusedItem()).c_str(),
                                           pxInputs->GetLastAction(), pxInputs->GetActionCount());
        PrintScoreboard(uFrame, i, pxDesktop);
        PrintAwardsPage(uFrame, i, pxDesktop);
    }
}

void PrintHazards(u32 uFrame)
{
    u32 uCount = 0;
    const GLYNT_Hazard::Fired* pxFired = GLYNT_Hazard::GetFired(uCount);
    for (u32 u = 0; u < uCount; ++u)
        Tevra_PlatformLogfile::DebugPrintf("Run report %u hazard %u: %s fired %u\n", uFrame, pxFired[u].uHazard,
                                           pxFired[u].pcKind, pxFired[u].uCount);
    if (GLYNT_PFX_SmokeTrail::GetTrailsStarted() != 0)
        Tevra_PlatformLogfile::DebugPrintf("Run report %u shells: trails %u impacts %u\n", uFrame,
                                           GLYNT_PFX_SmokeTrail::GetTrailsStarted(),
                                           GLYNT_PFX_SmokeTrail::GetImpactsShown());
}
// The level's cutscenes: whether each plays, its clock, and whether one has the camera.
bool PrintCutscene(u32 /*uKey*/, Tevra_Cutscene* pxCutscene, void* pUser)
{
    Tevra_PlatformLogfile::DebugPrintf("Run report %u cutscene %s: playing %d started %d time %.2f camera %d\n",
                                       *static_cast<const u32*>(pUser), pxCutscene->GetName().c_str(),
                                       pxCutscene->IsPlaying() ? 1 : 0, pxCutscene->HasStarted() ? 1 : 0,
                                       static_cast<double>(pxCutscene->GetTimer()),
                                       Tevra_Cutscene_System::IsCutsceneControllingCamera() ? 1 : 0);
    return true;
}

void PrintCutscenes(u32 uFrame)
{
    Tevra_Cutscene_System::CallCallbackForEach(&PrintCutscene, &uFrame);
}

// The dead bodies: how many, how many still move, and where each one's root lies.
void PrintRagdolls(u32 uFrame)
{
    Tevra_PlatformLogfile::DebugPrintf("Run report %u ragdolls: %u moving %u\n", uFrame,
                                       Tevra_ClientEntity_Ragdoll::GetNumberOfRagdolls(),
                                       Tevra_Physics_Ragdoll::GetNumberOfAwakeRagdolls());
    for (s32 iKey = 0; iKey < 64; ++iKey)
    {
        const Tevra_ClientEntity_Ragdoll* pxBody = Tevra_ClientEntity_Ragdoll::FindByKey(iKey);
        const Tevra_Physics_Ragdoll* pxPhysics =
            pxBody && pxBody->GetPhysicsHandle() >= 0 ? Tevra_Physics_Ragdoll::FindByHandle(pxBody->GetPhysicsHandle())
                                                      : nullptr;
        if (!pxPhysics)
            continue;
        Tevra_Vector_3 xRoot;
        pxPhysics->GetRootNodePosition(xRoot);
        // The height between its highest and lowest nodes: small for a body that lies.
        f32 fTop = xRoot.y;
        f32 fBottom = xRoot.y;
        for (u32 u = 0; u < pxPhysics->GetNumberOfNodes(); ++u)
        {
            Tevra_Vector_3 xNode;
            if (!pxPhysics->GetNodePosition(u, xNode))
                continue;
            fTop = xNode.y < fTop ? xNode.y : fTop;
            fBottom = xNode.y > fBottom ? xNode.y : fBottom;
        }
        Tevra_PlatformLogfile::DebugPrintf(
            "Run report %u ragdoll %d: owner %u root %.3f %.3f %.3f asleep %d spread %.3f\n", uFrame, iKey,
            pxBody->GetOwner(), xRoot.x, xRoot.y, xRoot.z, pxPhysics->IsAsleep() ? 1 : 0, fBottom - fTop);
    }
}

// The score table in GUID order (so that machines compare line by line), the team scores in team games, and the
// awards this machine has received: each award's winners.
void PrintScores(u32 uFrame)
{
    if (!GLYNT_Score_System::IsInitialised())
        return;
    std::vector<const GLYNT_PlayerScore*> xScores;
    for (s32 i = 0; i < GLYNT_Score_System::GetNumPlayerScores(); ++i)
        xScores.push_back(GLYNT_Score_System::GetPlayerScoreByIndex(i));
    std::sort(xScores.begin(), xScores.end(),
              [](const GLYNT_PlayerScore* pxA, const GLYNT_PlayerScore* pxB) { return pxA->m_uPlayerGuid < pxB->m_uPlayerGuid; });
    for (const GLYNT_PlayerScore* pxScore : xScores)
        Tevra_PlatformLogfile::DebugPrintf("Run report %u score %u: score %.0f kills %d deaths %d\n", uFrame,
                                           pxScore->m_uPlayerGuid, static_cast<double>(pxScore->m_fScore),
                                           pxScore->m_iKills, pxScore->m_iDeaths);
    for (s32 iTeam = GLYNT_TEAM_MP_ALPHA; iTeam <= GLYNT_TEAM_MP_BETA; ++iTeam)
        if (const GLYNT_TeamScore* pxTeam = GLYNT_Score_System::GetTeamScore(iTeam))
            Tevra_PlatformLogfile::DebugPrintf("Run report %u team %d: score %.0f\n", uFrame, iTeam,
                                               static_cast<double>(pxTeam->m_fScore));
    if (!GLYNT_Awards_System::IsHeadReceived())
        return;
    Tevra_PlatformLogfile::DebugPrintf("Run report %u result: kind %d\n", uFrame, GLYNT_Awards_System::GetResultKind());
    for (s32 i = 0; i < GLYNT_Awards_System::GetNumResults(); ++i)
    {
        const GLYNT_AwardResult* pxResult = GLYNT_Awards_System::GetResult(i);
        std::string xWinners;
        for (s32 j = 0; j < pxResult->GetNumWinners(); ++j)
            xWinners += " " + std::to_string(pxResult->GetWinnerGuid(j));
        Tevra_PlatformLogfile::DebugPrintf("Run report %u award %d: winners%s\n", uFrame, pxResult->GetAwardType(),
                                           xWinners.c_str());
    }
}

// The mission as this machine's client halves show it (the HUD's list and route), and its outcome.
void PrintMission(u32 uFrame)
{
    const GLYNT_SortedGuidList& rxObjectives = GLYNT_Objective_System::GetObjectives();
    for (u32 u = 0; u < GLYNT_SortedGuidList::uSIZE; ++u)
    {
        const Tevra_Guid uGuid = rxObjectives.Get(u);
        if (uGuid == TEVRA_GUID_UNREGISTERED)
            break;
        if (const GLYNT_ClientEntity_Objective* pxObjective = GLYNT_ClientEntity_Objective::FindEntity(uGuid))
            Tevra_PlatformLogfile::DebugPrintf("Run report %u objective %u: sort %u text %d active %d completed %d\n",
                                               uFrame, static_cast<unsigned>(uGuid), pxObjective->GetSortIndex(),
                                               static_cast<int>(pxObjective->GetDescriptionText()),
                                               pxObjective->IsActive() ? 1 : 0, pxObjective->IsCompleted() ? 1 : 0);
    }
    const GLYNT_ClientEntity_WayMarker* pxMarker = GLYNT_ClientEntity_WayMarker::GetCurrent();
    if (pxMarker)
        Tevra_PlatformLogfile::DebugPrintf("Run report %u waymarker %u: at %.2f %.2f %.2f\n", uFrame,
                                           static_cast<unsigned>(pxMarker->GetGuid()), pxMarker->GetPosition().x,
                                           pxMarker->GetPosition().y, pxMarker->GetPosition().z);
    else
        Tevra_PlatformLogfile::DebugPrintf("Run report %u waymarker none\n", uFrame);
    const char* pcOutcome = "none";
    if (GLYNT_Objective_System::HasSucceeded())
        pcOutcome = "success";
    else if (GLYNT_Objective_System::HasFailed())
        pcOutcome = "failure";
    else if (GLYNT_Objective_System::WasPlayerKilled())
        pcOutcome = "player killed";
    else if (GLYNT_Objective_System::HasPlayerTimerFailed())
        pcOutcome = "left the mission area";
    else if (GLYNT_Objective_System::HasCoopTimerFailed())
        pcOutcome = "players separated";
    Tevra_PlatformLogfile::DebugPrintf("Run report %u outcome: %s text %d\n", uFrame, pcOutcome,
                                       static_cast<int>(GLYNT_Objective_System::GetOutcomeTextID()));
}
// The host's players' intelligence and the timed work they do (a leach, a scan, a disarm), and what each local
// player's weapon of hold-to-use shows.
void PrintIntel(u32 uFrame)
{
    for (u32 u = 0;; ++u)
    {
        const Tevra_Guid uGuid = GLYNT_ServerEntity_Player::GetLivePlayer(u);
        if (uGuid == TEVRA_GUID_UNREGISTERED)
            break;
        const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uGuid);
        if (!pxPlayer)
            continue;
        const GLYNT_PlayerTasks xTasks = pxPlayer->GetTasks();
        const GLYNT_BombDisarm_Manager* pxDisarm = GLYNT_GameHooks_Intel::GetBombDisarm(uGuid);
        Tevra_PlatformLogfile::DebugPrintf(
            "Run report %u intel %u: points %u leaching %d scanning %d progress %.2f disarming %d progress %.2f "
            "disarmed %u\n",
            uFrame, static_cast<unsigned>(uGuid), xTasks.m_uIntelPoints, xTasks.m_bLeaching ? 1 : 0,
            xTasks.m_bScanning ? 1 : 0, xTasks.m_fIntelProgress, xTasks.m_bDisarming ? 1 : 0,
            xTasks.m_fDisarmProgress, pxDisarm ? pxDisarm->GetDisarmedCount() : 0u);
    }
    for (u32 u = 0; u < GLYNT_GameContext::GetNumberLocalPlayers(); ++u)
    {
        GLYNT_ControllerEntity* pxController = GLYNT_GameContext::GetLocalPlayer(u);
        const GLYNT_ControllerInventory* pxInventory = pxController ? pxController->GetInventory() : nullptr;
        // The intelligence and bars as this machine's HUD shows them, from the player's server half on the host
        // and from the host's word elsewhere.
        GLYNT_HUD* pxHUD = pxController ? pxController->GetHUD() : nullptr;
        if (GLYNT_HUD_Source* pxSource = pxHUD ? pxHUD->GetSource() : nullptr)
        {
            GLYNT_HUD_Player xShown;
            pxSource->GetPlayer(xShown);
            Tevra_PlatformLogfile::DebugPrintf(
                "Run report %u shown intel %u: points %u leaching %d progress %.2f disarming %d progress %.2f\n", uFrame,
                static_cast<unsigned>(pxController->GetPlayerGuid()), xShown.uIntel, xShown.bLeaching ? 1 : 0,
                static_cast<double>(xShown.fLeachProgress), xShown.bDisarming ? 1 : 0,
                static_cast<double>(xShown.fDisarmProgress));
        }
        f32 fProgress = 0.0f;
        if (pxInventory && pxInventory->GetProgressUse(fProgress))
            Tevra_PlatformLogfile::DebugPrintf("Run report %u use %u: weapon %d progress %.2f\n", uFrame,
                                               static_cast<unsigned>(pxController->GetGuid()),
                                               pxInventory->GetCurrentWeaponType(), fProgress);
    }
}
} // namespace

void GLYNT_RunReport::Print(u32 uFrame)
{
    const Tevra_Camera::Record& rxView = Tevra_Camera::GetCamera(0);
    Tevra_PlatformLogfile::DebugPrintf(
        "Run report %u: state %s camera %.2f %.2f %.2f angles %.3f %.3f %.3f\n", uFrame,
        GLYNT_Game_State::GetStateNameNarrow(GLYNT_Game_State::GetState()), rxView.m_xPosition.x,
        rxView.m_xPosition.y, rxView.m_xPosition.z, rxView.m_xAngles.x, rxView.m_xAngles.y, rxView.m_xAngles.z);
    // The same view to a tenth of a millimetre, with the local player's body it stands on (while he has one):
    // whether the view holds still is read from these.
    GLYNT_ControllerEntity* pxController = GLYNT_Game_Core::GetLocalPlayer(0);
    if (Tevra_Entity_Renderable* pxBody =
            pxController ? Tevra_Entity_Renderable::FindEntity(pxController->GetGuid(), true) : nullptr)
    {
        const Tevra_Vector_3& xBody = pxBody->GetPosition();
        Tevra_PlatformLogfile::DebugPrintf("Run report %u view: camera %.4f %.4f %.4f body %.4f %.4f %.4f\n", uFrame,
                                           rxView.m_xPosition.x, rxView.m_xPosition.y, rxView.m_xPosition.z, xBody.x,
                                           xBody.y, xBody.z);
    }
    PrintPlayers(uFrame);
    PrintServerPlayers(uFrame);
    PrintLevelObjects(uFrame);
    PrintVehicles(uFrame);
    PrintFlagBays(uFrame);
    PrintHills(uFrame);
    PrintSpawnZones(uFrame);
    PrintBombSites(uFrame);
    PrintTeams(uFrame);
    PrintHoverCameras(uFrame);
    PrintPlacedEffects(uFrame);
    PrintLamps(uFrame);
    PrintArmouries(uFrame);
    PrintSounds(uFrame);
    PrintSpeech(uFrame);
    Tevra_PlatformLogfile::DebugPrintf("Run report %u shots: flashes %u tracers %u\n", uFrame,
                                       GLYNT_Weapon_Fire_Effect::GetActorShotsShown(),
                                       GLYNT_Game_Firing_World::GetTracersMade());
    // The local debris of blasts and the shards of smashed glass alive now, and the debris clatters so far; the
    // objects broken whole that lie where they stood, now and since the start.
    Tevra_PlatformLogfile::DebugPrintf(
        "Run report %u debris: pieces %u clatters %u shards %d effects %u fragments %u made %u\n", uFrame,
        GLYNT_ClientEntity_ExplosionDebris::GetNumPieces(), GLYNT_ClientEntity_ExplosionDebris::GetNumClatters(),
        Tevra_Shard_System::GetNumActiveShards(), Tevra_Shard_System::GetNumEffects(),
        GLYNT_ClientEntity_TimedFragment::GetNumAlive(), GLYNT_ClientEntity_TimedFragment::GetNumMade());
    // What the vegetation has drawn since the start: copies of tree levels and their batches, imposter draws,
    // grass blades generated and the ground cover's draws.
    u64 uTrees = 0, uBatches = 0, uImposters = 0, uBlades = 0, uGrassDraws = 0;
    Tevra_Platform_Botanicals_InstanceManager::GetDrawCounts(uTrees, uBatches, uImposters);
    Tevra_Platform_Carpet::GetDrawCounts(uBlades, uGrassDraws);
    Tevra_PlatformLogfile::DebugPrintf("Run report %u vegetation: trees %llu batches %llu imposters %llu blades %llu "
                                       "grass draws %llu\n",
                                       uFrame, static_cast<unsigned long long>(uTrees),
                                       static_cast<unsigned long long>(uBatches),
                                       static_cast<unsigned long long>(uImposters),
                                       static_cast<unsigned long long>(uBlades),
                                       static_cast<unsigned long long>(uGrassDraws));
    PrintRoute(uFrame);
    PrintWalkers(uFrame);
    PrintSoldiers(uFrame);
    PrintSquads(uFrame);
    PrintMenus(uFrame);
    PrintHazards(uFrame);
    PrintRagdolls(uFrame);
    PrintCutscenes(uFrame);
    PrintScores(uFrame);
    PrintMission(uFrame);
    PrintIntel(uFrame);
}

u32 GLYNT_RunReport::CountLivePlayers()
{
    u32 uLive = 0;
    for (Tevra_HashedList<GLYNT_ClientEntity_Player>::Iterator xIterator(&GLYNT_ClientEntity_Player::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        GLYNT_ClientEntity_Player* pxPlayer = xIterator.GetCurrent();
        if (pxPlayer && pxPlayer->IsAlive())
            ++uLive;
    }
    return uLive;
}

namespace
{
// The side of this machine's first player in a team game (alpha or beta), else -1: in a team game the other
// player a script follows is one of the other side.
s32 RunReport_OwnSide()
{
    const GLYNT_ControllerEntity* pxController = GLYNT_Game_Core::GetLocalPlayer(0);
    GLYNT_ClientEntity_Player* pxOwn =
        pxController ? GLYNT_ClientEntity_Player::FindEntity(pxController->GetPlayerGuid()) : nullptr;
    const s32 iTeam = pxOwn ? pxOwn->GetTeam() : -1;
    return iTeam == GLYNT_TEAM_MP_ALPHA || iTeam == GLYNT_TEAM_MP_BETA ? iTeam : -1;
}

// The first other player (not one of this machine's) who is alive, of the other side when this machine's player
// has one and someone of it is alive.
GLYNT_ClientEntity_Player* RunReport_FirstLiveOther()
{
    const s32 iOwnSide = RunReport_OwnSide();
    GLYNT_ClientEntity_Player* pxFirst = nullptr;
    for (Tevra_HashedList<GLYNT_ClientEntity_Player>::Iterator xIterator(&GLYNT_ClientEntity_Player::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        GLYNT_ClientEntity_Player* pxPlayer = xIterator.GetCurrent();
        if (!pxPlayer || !pxPlayer->IsAlive() || GLYNT_Game_Core::IsLocalPlayerEntity(pxPlayer->GetGuid()))
            continue;
        if (iOwnSide < 0 || pxPlayer->GetTeam() != iOwnSide)
            return pxPlayer;
        if (!pxFirst)
            pxFirst = pxPlayer;
    }
    return pxFirst;
}
} // namespace

bool GLYNT_RunReport::AimAtOther(s32& riDx, s32& riDy)
{
    riDx = 0;
    riDy = 0;
    GLYNT_ClientEntity_Player* pxOther = RunReport_FirstLiveOther();
    if (!pxOther)
        return false;
    AimAt(pxOther->GetPosition(), OTHER_AIM_SLACK, riDx, riDy);
    return true;
}

bool GLYNT_RunReport::GetOwnHealth(f32& rfHealth, f32& rfArmour)
{
    rfHealth = 0.0f;
    rfArmour = 0.0f;
    GLYNT_ControllerEntity* pxController = GLYNT_Game_Core::GetLocalPlayer(0);
    GLYNT_HUD* pxHUD = pxController ? pxController->GetHUD() : nullptr;
    GLYNT_HUD_Source* pxSource = pxHUD ? pxHUD->GetSource() : nullptr;
    if (!pxSource)
        return false;
    GLYNT_HUD_Player xPlayer;
    pxSource->GetPlayer(xPlayer);
    if (!xPlayer.bClientFound)
        return false;
    rfHealth = xPlayer.fHealth;
    const GLYNT_ClientEntity_Player* pxOwn = GLYNT_ClientEntity_Player::FindEntity(pxController->GetPlayerGuid());
    rfArmour = pxOwn ? pxOwn->GetArmour() : 0.0f;
    return true;
}

bool GLYNT_RunReport::AimAtSoldier(Tevra_Guid uSoldier, s32& riDx, s32& riDy)
{
    riDx = 0;
    riDy = 0;
    // The nearest living soldier this machine shows, among those the level's start points made; not one of the
    // player's own side (his squad).
    const Tevra_Vector_3& xEye = Tevra_Camera::GetCamera(0).m_xPosition;
    GLYNT_ControllerEntity* pxController = GLYNT_Game_Core::GetLocalPlayer(0);
    GLYNT_ClientEntity_Player* pxOwn =
        pxController ? GLYNT_ClientEntity_Player::FindEntity(pxController->GetPlayerGuid()) : nullptr;
    const s32 iOwnTeam = pxOwn ? pxOwn->GetTeam() : -1;
    GLYNT_ClientEntity_NPC* pxNearest = nullptr;
    f32 fNearest = 0.0f;
    for (Tevra_Guid uGuid = TEVRA_GUID_FIRST_ENTITY_FILE + 1; uGuid <= TEVRA_GUID_LAST_ENTITY_FILE + 1; ++uGuid)
    {
        GLYNT_ClientEntity_NPC* pxSoldier =
            dynamic_cast<GLYNT_ClientEntity_NPC*>(Tevra_Entity_Renderable::FindEntity(uGuid, true));
        if (!pxSoldier || !(pxSoldier->GetHealth() > 0.0f) || (iOwnTeam >= 0 && pxSoldier->GetTeam() == iOwnTeam) ||
            (uSoldier != TEVRA_GUID_UNREGISTERED && uGuid != uSoldier))
            continue;
        const f32 fDistance = (pxSoldier->GetPosition() - xEye).MagnitudeSquared();
        if (!pxNearest || fDistance < fNearest)
        {
            pxNearest = pxSoldier;
            fNearest = fDistance;
        }
    }
    if (!pxNearest)
        return false;
    AimAt(pxNearest->GetPosition(), 0.0f, riDx, riDy);
    return true;
}

u32 GLYNT_RunReport::CountDivesShown()
{
    u32 uDives = 0;
    for (Tevra_Guid uGuid = TEVRA_GUID_FIRST_ENTITY_FILE + 1; uGuid <= TEVRA_GUID_LAST_ENTITY_FILE + 1; ++uGuid)
        if (const GLYNT_ClientEntity_NPC* pxSoldier =
                dynamic_cast<GLYNT_ClientEntity_NPC*>(Tevra_Entity_Renderable::FindEntity(uGuid, true)))
            uDives += pxSoldier->GetDivesShown();
    return uDives;
}

void GLYNT_RunReport::AimAt(const Tevra_Vector_3& xTarget, f32 fSlack, s32& riDx, s32& riDy)
{
    // The mouse turns the view by about 1/500 radian a count: right raises the yaw, down lowers the pitch. The
    // yaw points along (sin, cos) in x and z; y points down, and the chest is 1.2 m above the feet. The view takes
    // a move a few frames late, so each step goes a quarter of the way: a whole step would overshoot and swing.
    constexpr f32 COUNTS_PER_RADIAN = 500.0f;
    static constexpr f32 STEP_SHARE = 0.25f;
    constexpr f32 CHEST_HEIGHT = 1.2f;
    static constexpr f32 MOST_COUNTS = 300.0f;
    const Tevra_Camera::Record& rxView = Tevra_Camera::GetCamera(0);
    const f32 fDx = xTarget.x - rxView.m_xPosition.x;
    const f32 fDz = xTarget.z - rxView.m_xPosition.z;
    const f32 fBelow = xTarget.y - CHEST_HEIGHT - rxView.m_xPosition.y;
    const f32 fAcross = std::sqrt(fDx * fDx + fDz * fDz);
    using Tevra_Maths::PI;
    f32 fYaw = std::atan2(fDx, fDz) - rxView.m_xAngles.y;
    while (fYaw > PI)
        fYaw -= 2.0f * PI;
    while (fYaw < -PI)
        fYaw += 2.0f * PI;
    const f32 fPitch = -std::atan2(fBelow, fAcross) - rxView.m_xAngles.x;
    // Near enough: the angle between the view and the chest (a turn of the yaw counts for less the steeper the
    // view looks) is within what the slack subtends at his range. A walking player's eye bobs by centimetres, and
    // close by that alone shifts the chest by more than two counts a frame: an aim held to two counts never ends.
    const f32 fRange = std::sqrt(fAcross * fAcross + fBelow * fBelow);
    if (fSlack > 0.0f && fRange > 0.0f &&
        std::hypot(fYaw * (fAcross / fRange), fPitch) < std::atan2(fSlack, fRange))
    {
        riDx = 0;
        riDy = 0;
        return;
    }
    // A step of at least a count while two or more are left: the aim ends within two counts (a closer aim would
    // swing round it by a count for ever, as the view takes each move late).
    const auto Step = [](f32 fCounts) {
        if (std::fabs(fCounts) < 2.0f)
            return 0;
        const f32 fStep = std::clamp(fCounts * STEP_SHARE, -MOST_COUNTS, MOST_COUNTS);
        return std::fabs(fStep) < 1.0f ? (fStep < 0.0f ? -1 : 1) : static_cast<s32>(fStep);
    };
    riDx = Step(fYaw * COUNTS_PER_RADIAN);
    riDy = Step(-fPitch * COUNTS_PER_RADIAN);
}

namespace
{
// The first living player this machine knows that is not one of its own; with none alive, the first of the others
// (players who joined and never entered the game are passed over while another plays).
GLYNT_ClientEntity_Player* FindOther()
{
    if (GLYNT_ClientEntity_Player* pxLive = RunReport_FirstLiveOther())
        return pxLive;
    GLYNT_ClientEntity_Player* pxFirst = nullptr;
    for (Tevra_HashedList<GLYNT_ClientEntity_Player>::Iterator xIterator(&GLYNT_ClientEntity_Player::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        GLYNT_ClientEntity_Player* pxPlayer = xIterator.GetCurrent();
        if (!pxPlayer || GLYNT_Game_Core::IsLocalPlayerEntity(pxPlayer->GetGuid()))
            continue;
        if (pxPlayer->IsAlive())
            return pxPlayer;
        if (!pxFirst)
            pxFirst = pxPlayer;
    }
    return pxFirst;
}
} // namespace

s32 GLYNT_RunReport::GetPlayerState(bool bOther, Tevra_Guid& ruPlayer)
{
    ruPlayer = TEVRA_GUID_UNREGISTERED;
    GLYNT_ControllerEntity* pxController = GLYNT_Game_Core::GetLocalPlayer(0);
    const GLYNT_ClientEntity_Player* pxOther = nullptr;
    if (bOther)
    {
        pxOther = FindOther();
        if (!pxOther)
            return -1;
        ruPlayer = pxOther->GetGuid();
    }
    else
    {
        if (!pxController)
            return -1;
        ruPlayer = pxController->GetPlayerGuid();
    }
    // Where this machine hosts, its server half says.
    if (const GLYNT_ServerEntity_Player* pxServer = GLYNT_ServerEntity_Player::FindPlayer(ruPlayer))
        if (pxServer->HasPlayerState())
            return pxServer->GetPlayerStateValue();
    if (pxOther)
        return pxOther->GetProperties().m_iState;
    const GLYNT_PlayerState_Client* pxState = pxController->GetPlayerState();
    return pxState ? pxState->GetState() : -1;
}

bool GLYNT_RunReport::GetOtherPosition(f32& rfX, f32& rfZ, bool& rbAlive, Tevra_Guid& ruPlayer)
{
    GLYNT_ClientEntity_Player* pxOther = FindOther();
    ruPlayer = pxOther ? pxOther->GetGuid() : TEVRA_GUID_UNREGISTERED;
    if (!pxOther)
        return false;
    const Tevra_Vector_3 xAt = pxOther->GetPosition();
    rfX = xAt.x;
    rfZ = xAt.z;
    rbAlive = pxOther->IsAlive();
    return true;
}

bool GLYNT_RunReport::GetOtherRange(f32& rfMetres)
{
    rfMetres = 0.0f;
    GLYNT_ClientEntity_Player* pxOther = FindOther();
    if (!pxOther || !GLYNT_Game_Core::GetLocalPlayer(0))
        return false;
    // The local player stands where his view is, as the aim takes it.
    const Tevra_Vector_3& xOwn = Tevra_Camera::GetCamera(0).m_xPosition;
    const Tevra_Vector_3 xOther = pxOther->GetPosition();
    rfMetres = std::hypot(xOther.x - xOwn.x, xOther.z - xOwn.z);
    return true;
}
