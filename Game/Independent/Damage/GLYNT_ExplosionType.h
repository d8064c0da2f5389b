#pragma once
// GLYNT_ExplosionType: what one kind of explosion does, on the host (damage, shock, what the AI hears) and on every
// client (effect, sound, debris, surface effects, shakes and flash). The types 0..19 are one fixed table; type 0 is
// no explosion. The wire and the level data carry a type as its index in the table, so every index from outside is
// checked with IsValidExplosionType before it is looked up.
//
// Types the game's own sources use: 1 frag grenade and trembler bomb, 2 bazooka shell, 5 launched grenade (campaign)
// and 18 (multiplayer), 6 flash grenade, 7 smoke grenade, 8 satchel charge, 9 claymore, 10 destroyed wheeled vehicle,
// 11 minefield (effects only), 12 mortar field, 16 a directional explosion entity. The others are chosen by levels.

#include "Independent/Core/Tevra_Types.h"

struct GLYNT_ExplosionType
{
    u32 m_uEffect;           // the particle-effect template's name hash, 0 for none
    f32 m_fPower;            // damage at full strength
    f32 m_fInnerRadius;      // full strength within it
    f32 m_fOuterRadius;      // no effect beyond it
    u32 m_uSound;            // sound ID, 0 for none
    u32 m_uSoundChoices;     // above 1: one of that many consecutive IDs at random
    f32 m_fSoundVolume;      // 0..1
    f32 m_fAISoundRadius;    // the AI hears it within this
    f32 m_fShakeStrength;
    f32 m_fShakeInnerRadius;
    f32 m_fShakeOuterRadius;
    f32 m_fSurfaceRadius;    // half-size of the box searched for surface effects; 0 for none
    u32 m_uDebrisKind;       // 0..4
    u8 m_ucKickShake;        // 0 or 1
    u8 m_ucCameraShake;
    u8 m_ucFlash;
    u8 m_ucSurfaceSet;
};

constexpr u32 GLYNT_NUM_EXPLOSION_TYPES = 20;
constexpr u32 GLYNT_EXPLOSION_NONE = 0;
constexpr u32 GLYNT_EXPLOSION_FRAG_GRENADE = 1;
constexpr u32 GLYNT_EXPLOSION_BAZOOKA_SHELL = 2;
constexpr u32 GLYNT_EXPLOSION_LAUNCHED_GRENADE = 5;
constexpr u32 GLYNT_EXPLOSION_FLASH_GRENADE = 6;
constexpr u32 GLYNT_EXPLOSION_SMOKE_GRENADE = 7;
constexpr u32 GLYNT_EXPLOSION_SATCHEL_CHARGE = 8;
constexpr u32 GLYNT_EXPLOSION_CLAYMORE = 9;
constexpr u32 GLYNT_EXPLOSION_WHEELED_VEHICLE = 10;
constexpr u32 GLYNT_EXPLOSION_MINEFIELD = 11;
constexpr u32 GLYNT_EXPLOSION_MORTAR_FIELD = 12;
constexpr u32 GLYNT_EXPLOSION_DIRECTIONAL = 16;
constexpr u32 GLYNT_EXPLOSION_LAUNCHED_GRENADE_MP = 18;

inline bool IsValidExplosionType(s64 iType)
{
    return iType >= 0 && iType < static_cast<s64>(GLYNT_NUM_EXPLOSION_TYPES);
}

// The row of a type; a type outside the table is reported and answers row 0 (no explosion).
const GLYNT_ExplosionType& GLYNT_GetExplosionType(u32 uType);
