#pragma once
// GLYNT_WeaponInput: one frame of a local player's weapon controls, built by the controller and handed to the
// player's controlled inventory, which gives the bits their meaning.
//
// Flag bits the controller sets: 0-1 fire (2 newly pressed, 1 held), 2 mode step held, 3 mode step newly pressed,
// 4 reload, 6 and 8 always, 11 weapon key B or a forced change, 12 weapon key A, 14 weapon key D, 15-16 the turret
// weapon request, 18-19 aim mode (1 aiming, 2 and 3 its sub-modes), 20 weapon key E, 21-24 mode selection,
// 25 weapon key C.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Vector_3.h"

struct GLYNT_WeaponInput
{
    static constexpr u32 BASE_FLAGS = 0x140;
    static constexpr u32 FIRE_MASK = 0x3;
    static constexpr u32 FIRE_PRESSED = 2;
    static constexpr u32 FIRE_HELD = 1;
    static constexpr u32 MODE_STEP_HELD = 1u << 2;
    static constexpr u32 MODE_STEP_PRESSED = 1u << 3;
    static constexpr u32 RELOAD = 1u << 4;
    static constexpr u32 WEAPON_KEY_B = 1u << 11;
    static constexpr u32 WEAPON_KEY_A = 1u << 12;
    static constexpr u32 BIT_13 = 1u << 13;
    static constexpr u32 WEAPON_KEY_D = 1u << 14;
    static constexpr u32 TURRET_SHIFT = 15;
    static constexpr u32 AIM_SHIFT = 18;
    static constexpr u32 AIM_MASK = 3u << AIM_SHIFT;
    static constexpr u32 WEAPON_KEY_E = 1u << 20;
    static constexpr u32 MODE_SELECT_SHIFT = 21;
    static constexpr u32 WEAPON_KEY_C = 1u << 25;

    u32 m_uFlags = BASE_FLAGS;
    s32 m_iReserved = -1;
    Tevra_Vector_3 m_xAimOrigin;
    Tevra_Vector_3 m_xAimDirection;
    Tevra_Vector_3 m_xAimOriginCopy;
    Tevra_Vector_3 m_xAimDirectionCopy;
    Tevra_Vector_3 m_xBodyPosition;
    Tevra_Guid m_uReservedGuid = TEVRA_GUID_UNREGISTERED;
    f32 m_fReserved = 0.0f;
    Tevra_Guid m_uAimAssistTarget = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_uVehicle = TEVRA_GUID_UNREGISTERED;
};
