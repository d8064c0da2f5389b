#pragma once
// What the effects know of each weapon type: how its shots look and sound. Three small records per type, none for
// GLYNT_NUM_WEAPONS (52) and past it:
//   ballistics      the camera shake of an impact near the player, whether its shots draw tracers, whether
//                   bullets passing close make their near-miss effects;
//   sounds          the first sound of the type's firing-sound block and how many it holds;
//   visual effects  the kind of shell case it ejects (0 none), the particle effect at its muzzle in the first-person
//                   view and in the world (template name hashes, 0 none), the controller vibration of a shot (9
//                   none) and the muzzle-flash shape (an index of the weapon fire effects' flash table, 0 none).

#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Independent/Core/Tevra_Types.h"

struct GLYNT_Weapon_BallisticsInfo
{
    f32 m_fImpactShakeFactor;
    bool m_bTracers;
    bool m_bNearMissEffects;
};

struct GLYNT_Weapon_SoundInfo
{
    u32 m_uFireSoundBase;
    u32 m_uFireSoundCount;
};

struct GLYNT_Weapon_VisualEffectsInfo
{
    u32 m_uShellCaseKind;
    u32 m_uFirstPersonMuzzleEffect;
    u32 m_uVibrationKind;
    u32 m_uThirdPersonMuzzleEffect;
    u32 m_uMuzzleFlashShape;
};

struct GLYNT_Weapon_Info
{
    static constexpr u32 SHELL_CASE_NONE = 0;
    static constexpr u32 VIBRATION_NONE = 9;
    // The particle effect every firearm shows at its muzzle (the demo level's "fx_muzzle_puff").
    static constexpr const char* MUZZLE_EFFECT_NAME = "fx_muzzle_puff";

    GLYNT_Weapon_BallisticsInfo m_xBallistics;
    GLYNT_Weapon_SoundInfo m_xSounds;
    GLYNT_Weapon_VisualEffectsInfo m_xVisualEffects;

    // The record of a weapon type 0..51; null for 52 and every other value.
    static const GLYNT_Weapon_Info* Get(GLYNT_Weapon_Type eType);
};
