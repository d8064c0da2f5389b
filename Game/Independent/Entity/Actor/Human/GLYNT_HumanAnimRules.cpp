/*
 * Pure functions that turn a human's weapon, posture, speed, turn rate and GUID into
 * animation-table rows and primary types. They hold no state: the hysteresis comes from the
 * current primary type that the caller passes in, so the caller must feed back the type really
 * playing, variations included. ChooseLocomotion and ChooseIdle first pick a base type and then
 * pass most of them through Varied, which swaps in the GUID's own variation. The type lists in the
 * locomotion code therefore name base types and variations side by side.
 */
#include "Game/Independent/Entity/Actor/Human/GLYNT_HumanAnimRules.h"

#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"

#include <algorithm>
#include <numbers>

namespace
{
// Speed bounds in pairs: the higher one must be reached to step up a gait, and the speed must drop
// below the lower one to step back down.
constexpr f32 WALK_TO_JOG = 2.1f;
constexpr f32 JOG_TO_WALK = 1.7f;
constexpr f32 JOG_TO_RUN = 4.2f;
constexpr f32 RUN_TO_JOG = 3.8f;
constexpr f32 CROUCH_TO_FAST = 3.0f;
constexpr f32 CROUCH_FAST_TO_SLOW = 2.6f;
// About 0.94 radians, or 54 degrees.
constexpr f32 MAX_HEAD_TOLERANCE = 0.3f * std::numbers::pi_v<f32>;

using GLYNT_HumanAnimRules::IsIn;

// GUID % 10 of the variations: 1 and 6 take the first of a pair, 2, 5 and 8 the second; 0, 3, 4, 7, 9 none.
s32 VariationGroup(Tevra_Guid uGuid)
{
    if (uGuid < 99999)
        return 0;
    switch (uGuid % 10)
    {
    case 1:
    case 6:
        return 1;
    case 2:
    case 5:
    case 8:
        return 2;
    default:
        return 0;
    }
}

// Drops the unexpected flag, which is sound because every type passed to it in this file has a
// case in Variation.
u32 Varied(u32 uType, Tevra_Guid uGuid)
{
    bool bUnexpected = false;
    return GLYNT_HumanAnimRules::Variation(uType, uGuid, bUnexpected);
}
} // namespace

s32 GLYNT_HumanAnimRules::GetWeaponState(s32 iWeaponType, bool bRaised, bool bSoldier, bool bMale, bool bPanicking,
                                         bool& rbUnhandled)
{
    rbUnhandled = false;
    switch (iWeaponType)
    {
    case GLYNT_WEAPON_EMPTYHANDS:
        if (bSoldier)
            return 0;
        // A panicking female civilian gets 14 + 1 = 15. Soldiers have left with row 0 by now, so
        // panic does not change their row.
        return (bMale ? 12 : 14) + (bPanicking ? 1 : 0);
    case GLYNT_WEAPON_M16:
    case GLYNT_WEAPON_M16_M203:
    case GLYNT_WEAPON_CAR15:
    case GLYNT_WEAPON_CAR15_M203:
    case GLYNT_WEAPON_G3:
    case GLYNT_WEAPON_CAG10:
    case GLYNT_WEAPON_M21:
    case GLYNT_WEAPON_M24:
    case GLYNT_WEAPON_MCRT:
    case GLYNT_WEAPON_BARRET:
    case GLYNT_WEAPON_PSG1:
    case GLYNT_WEAPON_SHAVOFF7:
    case GLYNT_WEAPON_NPC_M21:
        return bRaised ? 3 : 2;
    case GLYNT_WEAPON_M249:
    case GLYNT_WEAPON_M60:
    case GLYNT_WEAPON_M240:
        return bRaised ? 8 : 2;
    case GLYNT_WEAPON_DASHKOV12:
    case GLYNT_WEAPON_COLT45:
        return bRaised ? 1 : 0;
    case GLYNT_WEAPON_SHOTGUN:
        return bRaised ? 9 : 2;
    case GLYNT_WEAPON_SATCHEL:
    case GLYNT_WEAPON_CLAYMORE:
    case GLYNT_WEAPON_SYRINGE:
    case GLYNT_WEAPON_MEDIPACK:
        return 18;
    case GLYNT_WEAPON_DETONATOR:
        return 17;
    case GLYNT_WEAPON_AT4:
        return 11;
    case GLYNT_WEAPON_FIFTYCAL:
    case GLYNT_WEAPON_MINIGUN:
    case GLYNT_WEAPON_FRAG_GRENADE:
    case GLYNT_WEAPON_FLASH_GRENADE:
    case GLYNT_WEAPON_SMOKE_GRENADE:
        return 0;
    case GLYNT_WEAPON_BINOCULARS:
        return 10;
    case GLYNT_WEAPON_KNIFE:
        return 16;
    case GLYNT_WEAPON_AK47:
    case GLYNT_WEAPON_NPC_M16:
        return bRaised ? 4 : 5;
    case GLYNT_WEAPON_RPG:
        return bRaised ? 6 : 7;
    case GLYNT_WEAPON_NPC_SHOTGUN:
        return 9;
    case GLYNT_WEAPON_NPC_M249:
        return 8;
    default:
        // Row 0 is also a valid answer, so only the flag tells an unknown weapon from one that
        // really uses row 0.
        rbUnhandled = true;
        return 0;
    }
}

u32 GLYNT_HumanAnimRules::Variation(u32 uType, Tevra_Guid uGuid, bool& rbUnexpected)
{
    rbUnexpected = false;
    const s32 iGroup = VariationGroup(uGuid);
    if (iGroup == 0)
        return uType;
    switch (uType)
    {
    // Only stand and run have a separate variation for each group; the other gaits give both
    // groups the same one. GUID 100001 ends in 1, so it stands with 110, while 100002 stands with
    // 111.
    case PRIMARY_STAND: return iGroup == 1 ? 110 : 111;
    case PRIMARY_WALK: return 114;
    case PRIMARY_WALK_BACK: return 115;
    case PRIMARY_JOG: return 112;
    case PRIMARY_RUN_BACK: return 113;
    case PRIMARY_RUN: return iGroup == 1 ? 108 : 109;
    case PRIMARY_CROUCH: return 116;
    case PRIMARY_CROUCH_WALK: return 119;
    case PRIMARY_CROUCH_WALK_BACK: return 120;
    case PRIMARY_CROUCH_RUN: return 117;
    case PRIMARY_CROUCH_RUN_BACK: return 118;
    default:
        rbUnexpected = true;
        return uType;
    }
}

u32 GLYNT_HumanAnimRules::ChooseLocomotion(const LocomotionInput& rxInput, bool& rbSameRow)
{
    const u32 uCurrent = rxInput.uCurrentPrimary;
    const f32 s = rxInput.fSpeed;
    const Tevra_Guid uGuid = rxInput.uGuid;
    u32 uWanted = 0;
    if (rxInput.iPosture == 2)
    {
        uWanted = rxInput.bBackwards ? 14 : 13;
        // Crawling ignores speed and has no variations, so direction alone decides.
        rbSameRow = IsIn(uCurrent, {13, 14});
        return uWanted;
    }
    if (rxInput.iPosture == 1)
    {
        if (rxInput.bBackwards)
        {
            // The variation 118 counts as the fast gait too; without it such a human would lose
            // the hysteresis. At speed 2.8 a human already in 11 or 118 stays fast, while one in 9
            // or 120 stays slow.
            const f32 fBound = IsIn(uCurrent, {11, 118}) ? CROUCH_FAST_TO_SLOW : CROUCH_TO_FAST;
            uWanted = Varied(s < fBound ? 9 : 11, uGuid);
            rbSameRow = IsIn(uCurrent, {9, 11, 118, 120});
        }
        else
        {
            const f32 fBound = IsIn(uCurrent, {10, 117}) ? CROUCH_FAST_TO_SLOW : CROUCH_TO_FAST;
            uWanted = Varied(s < fBound ? 8 : 10, uGuid);
            rbSameRow = IsIn(uCurrent, {8, 10, 117, 119});
        }
        return uWanted;
    }
    if (rxInput.bBackwards)
    {
        // Moving backwards upright has a single bound and so no hysteresis, unlike the other
        // upright gaits and the crouch.
        uWanted = Varied(s < WALK_TO_JOG ? 2 : 4, uGuid);
        rbSameRow = IsIn(uCurrent, {2, 4, 113, 115});
        return uWanted;
    }
    const bool bJogging = IsIn(uCurrent, {3, 112});
    const bool bRunning = IsIn(uCurrent, {5, 108, 109, 134});
    rbSameRow = IsIn(uCurrent, {1, 3, 5, 108, 109, 112, 114, 134});
    // At speed 1.9 a jogging human keeps jogging, but a walking one keeps walking. A runner is
    // tested against the higher bound, so one that slows to 2.0 goes straight to the walk.
    if (s < (bJogging ? JOG_TO_WALK : WALK_TO_JOG))
        return Varied(1, uGuid);
    // At speed 4.0 a runner keeps running and a jogger keeps jogging.
    if (s < (bRunning ? RUN_TO_JOG : JOG_TO_RUN))
        return Varied(3, uGuid);
    // A run keeps its animation whatever the gait says, except that the alternate run ends with the gait.
    if (bRunning && (uCurrent != 134 || rxInput.bAlternateGait))
        return uCurrent;
    // Reached when a run starts, or when type 134 is playing and the alternate gait has ended; the
    // latter moves to the GUID's normal run.
    return rxInput.bAlternateGait ? 134 : Varied(5, uGuid);
}

u32 GLYNT_HumanAnimRules::ChooseIdle(s32 iPosture, f32 fTurnRate, bool bAlternateGait, Tevra_Guid uGuid)
{
    // The sign of the turn rate picks the turning type, and exactly zero means no turn. Turning
    // types have no variations, so Varied is applied only to the still poses.
    if (iPosture == 1)
        return fTurnRate > 0.0f ? 18 : (fTurnRate < 0.0f ? 17 : Varied(7, uGuid));
    if (iPosture == 2)
        return fTurnRate > 0.0f ? 20 : (fTurnRate < 0.0f ? 19 : 12);
    if (fTurnRate > 0.0f)
        return 16;
    if (fTurnRate < 0.0f)
        return 15;
    // The alternate gait matters only when standing still; it takes precedence over the GUID's
    // variation.
    return bAlternateGait ? 107 : Varied(0, uGuid);
}

f32 GLYNT_HumanAnimRules::StillAimTolerance(f32 fStillTime)
{
    // The allowance stays at its full 0.94 until about 1.69 seconds, then shrinks by 3 radians a
    // second to its floor of about 0.19 near 1.94 seconds. At 1.8 seconds it is (1.8 - 2) * -3 =
    // 0.6.
    return std::clamp((fStillTime - 2.0f) * -3.0f, 0.2f * MAX_HEAD_TOLERANCE, MAX_HEAD_TOLERANCE);
}
