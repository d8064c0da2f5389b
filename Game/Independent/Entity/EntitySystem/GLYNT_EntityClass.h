/*
 * Gives each kind of game entity a fixed 16-bit number, which the entity factory uses to find the
 * slot that builds it.
 */
#pragma once
// The game's entity classifications, 0x8000 upward (the engine's are below). Level records and update packages
// carry them, so the values never change.

#include "Independent/Entity/Tevra_EntityClass.h"

// The unsigned 16-bit base matches the u16 classification that the factory's slots and
// HasGameClientHalf take; 0x8000 and up would not fit a signed 16-bit type.
enum eGLYNT_EntityClass : u16
{
    GLYNTEntityClass_NPC = 0x8000,
    GLYNTEntityClass_Player = 0x8001,
    GLYNTEntityClass_GamesceneNode = 0x8002,
    GLYNTEntityClass_GamesceneNodeLink = 0x8003,
    GLYNTEntityClass_GamesceneStartPoint = 0x8004,
    GLYNTEntityClass_GamesceneSquadManager = 0x8005,
    GLYNTEntityClass_WheeledVehicle = 0x8006,
    GLYNTEntityClass_Helicopter = 0x8007,
    GLYNTEntityClass_GunTurret = 0x8008,
    GLYNTEntityClass_Grenade = 0x8009,
    GLYNTEntityClass_Tannoy = 0x800A,
    GLYNTEntityClass_Objective = 0x800B,
    GLYNTEntityClass_Condition = 0x800C,
    GLYNTEntityClass_BazookaShell = 0x800D,
    GLYNTEntityClass_WayMarker = 0x800E,
    GLYNTEntityClass_SatchelCharge = 0x800F,
    GLYNTEntityClass_Boat = 0x8010,
    GLYNTEntityClass_Claymore = 0x8011,
    GLYNTEntityClass_Pickup = 0x8012,
    GLYNTEntityClass_MPSpawnZone = 0x8013,
    GLYNTEntityClass_MPSabotageZone = 0x8014,
    // The value steps from 0x8014 to 0x8016 on purpose. Left to count by itself, this entry would
    // become 0x8015 and no longer match the number stored in existing records.
    GLYNTEntityClass_MPFlagBay = 0x8016,
    GLYNTEntityClass_MPHillZone = 0x8017,
    GLYNTEntityClass_Conversation = 0x8018,
    GLYNTEntityClass_M203Grenade = 0x8019,
    GLYNTEntityClass_Minefield = 0x801A,
    GLYNTEntityClass_GamesceneAttractor = 0x801B,
    GLYNTEntityClass_AmmoPack = 0x801C,
    GLYNTEntityClass_Armoury = 0x801D,
    GLYNTEntityClass_GamesceneWidget2 = 0x801E,
    GLYNTEntityClass_Mortarfield = 0x801F,
    GLYNTEntityClass_MissionVolume = 0x8020,
    GLYNTEntityClass_Explosion = 0x8021,
    GLYNTEntityClass_EquipmentTrigger = 0x8022,
    GLYNTEntityClass_Medipack = 0x8023,
    GLYNTEntityClass_SurveilanceCamera = 0x8024,
    GLYNTEntityClass_VolumeTriggerProgressBar = 0x8025,
    GLYNTEntityClass_TremblerBomb = 0x8026,
    // This is the highest value in use, so a new kind can take 0x8028 without disturbing the
    // others.
    GLYNTEntityClass_HoverCam = 0x8027,
    // 0x8015 is used by no class.
};
