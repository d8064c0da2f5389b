#pragma once
// The weapon properties table: one record per weapon type 0..51, compiled into the program and read-only at run
// time. This holds the fields the game core and the spawn choices read: the inventory slot a weapon occupies and
// the player classes that may carry it.

#include "Game/Independent/Inventory/GLYNT_Weapon_Types.h"

struct GLYNT_Weapon_Properties
{
    s32 m_eSlot;       // inventory slot 0..9
    u32 m_uClassMask;  // bit n: player class n (0..5) may carry it; bit 6 or 7 of the low byte: never offered

    // The record of a weapon type 0..51; null for GLYNT_NUM_WEAPONS and for any value outside the table.
    static const GLYNT_Weapon_Properties* GetProperties(GLYNT_Weapon_Type eType);

    // True when the weapon may appear in a weapon list at all (bits 6 and 7 of the class mask's low byte clear).
    bool IsOffered() const { return (m_uClassMask & 0xC0u) == 0; }
};
