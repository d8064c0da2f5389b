/*
 * Runs one aim-assist query at a time and keeps the nearest candidates reported to it. BeginQuery
 * sets the team, range and level; candidates are then tested with IsInterestedInTeam, the falloff
 * and the range check, and reported through InformStickiness and InformTarget. The results must be
 * fetched before EndQuery, which clears them. All of it lives in file-level state, so a second
 * BeginQuery discards the first query.
 */
#include "Game/Independent/Controls/GLYNT_AimAssist.h"

#include "Independent/Debugging/Tevra_Assert.h"

#include <cmath>

namespace
{
constexpr u32 GUID_NONE = 999;
// These starting distances are also upper limits: a candidate must be strictly nearer, so
// stickiness at 50 or more and a target at 100 or more are never taken.
constexpr f32 NO_STICKINESS_DISTANCE = 50.0f;
constexpr f32 NO_TARGET_DISTANCE = 100.0f;

// Per level: outer radius squared (0.55 m), inner radius squared (0.2 m), target radius squared factor.
struct AimAssistRow
{
    f32 fOuterSquared;
    f32 fInnerSquared;
    f32 fTargetFactor;
};
// The target factor 0.4225 is 0.65 squared, so a target counts within 65 percent of the query's
// range.
constexpr AimAssistRow s_axRows[GLYNT_AimAssist::NUM_LEVELS] = {
    {0.3025f, 0.04f, 0.4225f}, {0.3025f, 0.04f, 0.4225f}, {0.3025f, 0.04f, 0.4225f}};

bool s_bInterestedInAimAssistZones = false;
s32 s_iTeam = 0;
s32 s_iLevel = 0;
f32 s_fRange = 1.0f;
f32 s_fBestStickiness = 0.0f;
f32 s_fBestStickinessDistance = NO_STICKINESS_DISTANCE;
u32 s_uBestTarget = GUID_NONE;
f32 s_fBestTargetDistance = NO_TARGET_DISTANCE;

// Teams are hostile when either is 3, or when they differ and neither is 0.
bool AreFriendly(s32 iTeamA, s32 iTeamB)
{
    // Team 3 is tested first, so it is hostile to itself and to team 0 as well, ahead of the rule
    // that makes team 0 friendly to the others.
    if (iTeamA == 3 || iTeamB == 3)
        return false;
    return iTeamA == iTeamB || iTeamA == 0 || iTeamB == 0;
}

void ClearBest()
{
    s_fRange = 1.0f;
    s_fBestStickiness = 0.0f;
    s_fBestStickinessDistance = NO_STICKINESS_DISTANCE;
    s_uBestTarget = GUID_NONE;
    s_fBestTargetDistance = NO_TARGET_DISTANCE;
}
} // namespace

void GLYNT_AimAssist::BeginQuery(s32 iTeam, f32 fRange, s32 iLevel)
{
    // Must come before the assignments below, because ClearBest also sets the range back to 1.
    ClearBest();
    if (!TEVRA_VERIFY(iLevel >= 0 && iLevel < static_cast<s32>(NUM_LEVELS), "Invalid aim-assist level"))
        iLevel = 0;
    s_iLevel = iLevel;
    s_fRange = fRange;
    s_iTeam = iTeam;
    s_bInterestedInAimAssistZones = true;
}

void GLYNT_AimAssist::EndQuery()
{
    ClearBest();
    s_bInterestedInAimAssistZones = false;
    s_iTeam = 0;
}

bool GLYNT_AimAssist::IsQueryRunning()
{
    return s_bInterestedInAimAssistZones;
}

bool GLYNT_AimAssist::IsInterestedInTeam(s32 iTeam)
{
    return s_bInterestedInAimAssistZones && !AreFriendly(iTeam, s_iTeam);
}

f32 GLYNT_AimAssist::GetAimAssistRange()
{
    TEVRA_ASSERT(s_bInterestedInAimAssistZones, "Shouldn't be calling this!");
    return s_fRange;
}

// Full strength inside the inner radius, none from the outer radius on, and a straight line in the
// distance between them. At 0.375 m, passed in as 0.140625, the result is (0.55 - 0.375) / (0.55 -
// 0.2) = 0.5. Square roots are needed only in that band.
f32 GLYNT_AimAssist::GetStickinessFalloff(f32 fDistanceSquared)
{
    const AimAssistRow& rxRow = s_axRows[s_iLevel];
    if (fDistanceSquared < rxRow.fInnerSquared)
        return 1.0f;
    if (fDistanceSquared >= rxRow.fOuterSquared)
        return 0.0f;
    const f32 fStart = std::sqrt(rxRow.fInnerSquared);
    const f32 fEnd = std::sqrt(rxRow.fOuterSquared);
    if (!TEVRA_VERIFY(fEnd > fStart,
                      "This case is not handled properly - divide by zero or negative stickiness is possible"))
        return 0.0f;
    return (fEnd - std::sqrt(fDistanceSquared)) / (fEnd - fStart);
}

bool GLYNT_AimAssist::IsWithinTargetRange(f32 fDistanceSquared)
{
    TEVRA_ASSERT(s_bInterestedInAimAssistZones, "Shouldn't be calling this!");
    // The range is squared to match the squared distance: for a range of 10 the limit is 0.4225 *
    // 100 = 42.25, which is a distance of 6.5.
    return fDistanceSquared < s_axRows[s_iLevel].fTargetFactor * s_fRange * s_fRange;
}

// The nearest report wins, not the strongest: 0.9 at distance 12 followed by 0.3 at 8 leaves 0.3.
// At equal distance the first one stays.
void GLYNT_AimAssist::InformStickiness(f32 fStickiness, f32 fDistance)
{
    if (!TEVRA_VERIFY(fStickiness > 0.0f, "Why inform about no stickiness"))
        return;
    if (fDistance < s_fBestStickinessDistance)
    {
        s_fBestStickiness = fStickiness;
        s_fBestStickinessDistance = fDistance;
    }
}

// Chosen by distance alone and independently of stickiness, so the best target and the best
// stickiness may come from different candidates.
void GLYNT_AimAssist::InformTarget(u32 uTarget, f32 fDistance)
{
    if (!TEVRA_VERIFY(uTarget != GUID_NONE, "No target?"))
        return;
    if (fDistance < s_fBestTargetDistance)
    {
        s_uBestTarget = uTarget;
        s_fBestTargetDistance = fDistance;
    }
}

// Without any accepted report these getters return the cleared values: stickiness 0 at distance
// 50, and target 999 at distance 100. Callers have to compare the target with 999 before using it.
f32 GLYNT_AimAssist::GetBestStickiness() { return s_fBestStickiness; }
f32 GLYNT_AimAssist::GetBestStickinessDistance() { return s_fBestStickinessDistance; }
u32 GLYNT_AimAssist::GetBestTarget() { return s_uBestTarget; }
f32 GLYNT_AimAssist::GetBestTargetDistance() { return s_fBestTargetDistance; }
