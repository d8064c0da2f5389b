#pragma once
// The rules by which a client human picks its animations, apart from the animation instance: the animation-table
// row (weapon state) for the weapon in hand, the per-GUID variations of some animation types, the locomotion type
// for a speed and direction (with hysteresis, so a speed near a bound does not flip between two gaits), the idle
// type, and the head's yaw allowance while the aim is still.
//
// Primary animation types used by name here: 0 stand, 1 walk, 2 walk back, 3 jog, 4 run back, 5 run, 7 crouch,
// 8/9 crouch walk forward/back, 10/11 crouch run forward/back, 12 prone, 13/14 crawl forward/back, 15..20 turning
// in place (standing, crouching, prone), 107 the alternate-gait stand, 134 the alternate-gait run; 108..120 the
// per-GUID variations.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

#include <initializer_list>

namespace GLYNT_HumanAnimRules
{
// The primary types of the gaits, the ones with per-GUID variations.
enum : u32
{
    PRIMARY_STAND = 0,
    PRIMARY_WALK = 1,
    PRIMARY_WALK_BACK = 2,
    PRIMARY_JOG = 3,
    PRIMARY_RUN_BACK = 4,
    PRIMARY_RUN = 5,
    PRIMARY_CROUCH = 7,
    PRIMARY_CROUCH_WALK = 8,
    PRIMARY_CROUCH_WALK_BACK = 9,
    PRIMARY_CROUCH_RUN = 10,
    PRIMARY_CROUCH_RUN_BACK = 11,
};
constexpr u32 PRIMARY_UNSET = 137;
constexpr u32 PRIMARY_DEAD = 138;
constexpr u32 ANIMATION_NOT_APPLICABLE = 3507; // the hash of "NA"
constexpr u32 HUMAN_TABLE_HASH = 99639597;    // the hash of "human"

// Whether an animation type is one of a list of types.
inline bool IsIn(u32 uType, std::initializer_list<u32> xTypes)
{
    for (const u32 uEntry : xTypes)
    {
        if (uEntry == uType)
            return true;
    }
    return false;
}

// The row of the animation table for the weapon held (bRaised: the hand's raised rule). Civilians with empty
// hands take 12 (male) or 14 (female), one more while panicking. bUnhandled is set for a type without a row.
s32 GetWeaponState(s32 iWeaponType, bool bRaised, bool bSoldier, bool bMale, bool bPanicking, bool& rbUnhandled);

// The type a GUID of 99999 or more plays for a type (unchanged for others and for GUID % 10 in 0, 3, 4, 7, 9).
// bUnexpected is set for a type without variations.
u32 Variation(u32 uType, Tevra_Guid uGuid, bool& rbUnexpected);

struct LocomotionInput
{
    f32 fSpeed = 0.0f;
    bool bBackwards = false;
    s32 iPosture = 0;            // 0 standing, 1 crouching, 2 prone
    u32 uCurrentPrimary = PRIMARY_UNSET;
    bool bAlternateGait = false;
    Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED;
};
// The locomotion type wanted, and whether the current primary is in the same table row (the new animation then
// blends with synchronised timers).
u32 ChooseLocomotion(const LocomotionInput& rxInput, bool& rbSameRow);

// The idle for the posture and the body's turn rate this frame.
u32 ChooseIdle(s32 iPosture, f32 fTurnRate, bool bAlternateGait, Tevra_Guid uGuid);

// The head's yaw allowance after the aim yaw has stood still for fStillTime seconds (not locked).
f32 StillAimTolerance(f32 fStillTime);
} // namespace GLYNT_HumanAnimRules
