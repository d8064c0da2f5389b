#pragma once
// The aim-assist query: while a local player's aim line runs, the entities it passes ask whether the player cares
// about their team, how near the line their aim point lies, and report how sticky they are and whether they are a
// target. One query runs at a time; outside it the callbacks are reported.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_AimAssist
{
public:
    static constexpr u32 NUM_LEVELS = 3;

    // Starts a query for the player's team with the current weapon's range factor, at an aim-assist level 0..2
    // (another level is reported and uses 0).
    static void BeginQuery(s32 iTeam, f32 fRange, s32 iLevel);
    static void EndQuery();
    static bool IsQueryRunning();

    static bool IsInterestedInTeam(s32 iTeam);
    static f32 GetAimAssistRange();
    // 1 within the inner radius of the line, 0 beyond the outer, falling linearly between.
    static f32 GetStickinessFalloff(f32 fDistanceSquared);
    static bool IsWithinTargetRange(f32 fDistanceSquared);
    static void InformStickiness(f32 fStickiness, f32 fDistance);
    static void InformTarget(u32 uTarget, f32 fDistance);

    // The query's best answers.
    static f32 GetBestStickiness();
    static f32 GetBestStickinessDistance();
    static u32 GetBestTarget();
    static f32 GetBestTargetDistance();
    // The look-speed scale that a stickiness gives.
    static f32 GetLookSpeedScale(f32 fStickiness) { return 1.0f - fStickiness * 0.75f; }
};
