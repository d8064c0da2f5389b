#pragma once
// The control record a controller or an AI fills every frame for its inventory: the triggers and weapon keys, the
// eye and aim, a second muzzle (the twin mounted gun), the firer's velocity and, for AI, its target and skill.
//
// Flag bits: 0 primary trigger held, 1 primary pressed this frame, 2 and 3 the same for the secondary trigger,
// 4 reload, 5..10 slot key 0..9 (10 none), 11 next weapon, 12 previous weapon, 14 binoculars, 15..16 mount request
// (1 the fifty cal, 2 the minigun, 3 the twin gun), 17 quick swap, 18..19 zoom (1 held, 2 level up, 3 level down),
// 20 weapon action, 21..24 special attack type, 25 toggle empty hands.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Vector_3.h"

struct GLYNT_WeaponControlData
{
    enum : u32
    {
        PRIMARY_HELD = 1u << 0,
        PRIMARY_PRESSED = 1u << 1,
        SECONDARY_HELD = 1u << 2,
        SECONDARY_PRESSED = 1u << 3,
        TRIGGER_BITS = 0xFu,
        RELOAD = 1u << 4,
        SLOT_SHIFT = 5,
        SLOT_MASK = 0x3Fu << 5,
        NO_SLOT = 10,
        NEXT_WEAPON = 1u << 11,
        PREVIOUS_WEAPON = 1u << 12,
        BINOCULARS = 1u << 14,
        MOUNT_SHIFT = 15,
        MOUNT_MASK = 3u << 15,
        QUICK_SWAP = 1u << 17,
        ZOOM_SHIFT = 18,
        ZOOM_MASK = 3u << 18,
        WEAPON_ACTION = 1u << 20,
        SPECIAL_SHIFT = 21,
        SPECIAL_MASK = 0xFu << 21,
        TOGGLE_EMPTY_HANDS = 1u << 25,
    };
    static constexpr u32 RESET_FLAGS = NO_SLOT << SLOT_SHIFT; // 320

    u32 m_uFlags = RESET_FLAGS;
    s32 m_iWeaponRequested = -1;
    Tevra_Vector_3 m_xEyePosition;
    Tevra_Vector_3 m_xAimDirection{0.0f, 0.0f, 1.0f};
    Tevra_Vector_3 m_xSecondPosition;
    Tevra_Vector_3 m_xSecondDirection{0.0f, 0.0f, 1.0f};
    Tevra_Vector_3 m_xVelocity;
    Tevra_Guid m_uTarget = TEVRA_GUID_UNREGISTERED;
    s32 m_iNPCSkill = 0;
    Tevra_Guid m_uAimedAt = TEVRA_GUID_UNREGISTERED;
    u32 m_uSpare = 0;

    u32 GetSlotKey() const { return (m_uFlags & SLOT_MASK) >> SLOT_SHIFT; }
    u32 GetMount() const { return (m_uFlags & MOUNT_MASK) >> MOUNT_SHIFT; }
    u32 GetZoom() const { return (m_uFlags & ZOOM_MASK) >> ZOOM_SHIFT; }
    s32 GetSpecialAttack() const { return static_cast<s32>((m_uFlags & SPECIAL_MASK) >> SPECIAL_SHIFT); }
    bool Has(u32 uBits) const { return (m_uFlags & uBits) != 0; }
};
