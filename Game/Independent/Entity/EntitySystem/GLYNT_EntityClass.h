#pragma once
// The game's entity classifications, 0x8000 upward (the engine's are below). Level records and update packages
// carry them, so the values never change.

#include "Independent/Entity/Tevra_EntityClass.h"

enum eGLYNT_EntityClass : u16
{
    GLYNTEntityClass_NPC = 0x8000,
    GLYNTEntityClass_Player = 0x8001,
    GLYNTEntityClass_GamesceneStartPoint = 0x8004,
    GLYNTEntityClass_WheeledVehicle = 0x8006,
    GLYNTEntityClass_Helicopter = 0x8007,
    GLYNTEntityClass_GunTurret = 0x8008,
    GLYNTEntityClass_Grenade = 0x8009,
    GLYNTEntityClass_BazookaShell = 0x800D,
    GLYNTEntityClass_SatchelCharge = 0x800F,
    GLYNTEntityClass_Boat = 0x8010,
    GLYNTEntityClass_Pickup = 0x8012,
    GLYNTEntityClass_Claymore = 0x8011,
    GLYNTEntityClass_Conversation = 0x8018,
    GLYNTEntityClass_M203Grenade = 0x8019,
    GLYNTEntityClass_AmmoPack = 0x801C,
    GLYNTEntityClass_Armoury = 0x801D,
    GLYNTEntityClass_EquipmentTrigger = 0x8022,
    GLYNTEntityClass_Medipack = 0x8023,
    GLYNTEntityClass_SurveillanceCamera = 0x8024,
};
