#pragma once
// The first-person weapon's data per weapon type (0..48): its gun and scope-lens skins, the animations of gun,
// left arm and right arm for each of the 17 actions, and how it handles: kick, kick return, sway, aim offsets and
// the durations of its timed actions. A type whose right-arm table is empty has no first-person arms.
//
// The skins and animations are those of the demo's first-person content: the arms "left_arm" and "right_arm",
// the rifle "fp_rifle", animations named "fp_<gun|larm|rarm>_<action>". Every firearm shows the rifle; the
// items a weapon throws, places or stabs with at its animation's attack flag (grenades, satchel charge, knife,
// medipack) are the arms alone, and their attacks play the arms' "throw", whose right arm carries that flag.

#include "Independent/Core/Tevra_Types.h"

struct GLYNT_HUD_WeaponTiming
{
    bool m_bPresent;
    f32 m_afValues[2];
};

struct GLYNT_HUD_WeaponRow
{
    static constexpr u32 NUM_ACTIONS = 17;

    u32 m_uGunSkin;
    u32 m_uLensSkin;
    u32 m_uLensAnimation;
    u32 m_auGun[NUM_ACTIONS];
    u32 m_auLeftArm[NUM_ACTIONS];
    u32 m_auRightArm[NUM_ACTIONS];
    f32 m_fKick;
    f32 m_fKickReturn;
    f32 m_fSwayFactor;
    bool m_bHasAimValues;
    f32 m_afAim[5]; // x, y, z offsets and the two angles while aimed
    // Durations: actions 7 and 8; actions 6 and 5; action 4 and the fire of type 21.
    GLYNT_HUD_WeaponTiming m_axTiming[3];

    bool HasArms() const { return m_auRightArm[0] != 0 || m_auLeftArm[0] != 0; }
};

class GLYNT_HUD_Weapon_Tables
{
public:
    static constexpr const char* LEFT_ARM_SKIN = "left_arm";
    static constexpr const char* RIGHT_ARM_SKIN = "right_arm";
    static constexpr const char* RIFLE_SKIN = "fp_rifle";
    // The animation names of each action for the demo's rifle, "" for none: fp_gun_<name>, fp_larm_<name>,
    // fp_rarm_<name>.
    static const char* GetActionName(u32 uAction);
    // The arms' attack of the items above (primary and secondary) and the equipment throws: the right arm's
    // animation raises ATTACK_FLAG once, ATTACK_FLAG_TIME through it.
    static constexpr const char* THROW_ACTION = "throw";
    static constexpr u32 ATTACK_FLAG = 0x10;
    static constexpr f32 ATTACK_FLAG_TIME = 0.3f;
    // Whether an action's animations carry the attack flag: the equipment throws of every weapon.
    static bool IsAttackAction(u32 uAction);

    // The row of a weapon type 0..48; null for any other.
    static const GLYNT_HUD_WeaponRow* GetRow(s32 iWeaponType);
};
