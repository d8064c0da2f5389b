#pragma once
// GLYNT_FreeAI_MovementSystem: how a free-AI NPC walks. It keeps the NPC's go-to record, a cache of the waypoint the
// NPC stands in and the small timers of walking. GoTo (GLYNT_FreeAI_MovementSystem_GoTo.cpp) finds the route of a
// request; each server frame the owner refreshes the waypoint cache and, while a go-to is under way, Update walks the
// route: the next point (corner cutting, path smoothing), the speed (urgency table, slow-downs, acceleration and
// braking), the turn, the steps round vehicles and people (GLYNT_FreeAI_Avoidance.cpp), arrival, being stuck and
// slowness, and the request's callbacks.
//
// Main thread, server only.

#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_GoToData.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

#include <memory>

class GLYNT_ServerEntity_NPC;
class GLYNT_FreeAI_System;

class GLYNT_FreeAI_MovementSystem
{
public:
    // Movement flags.
    enum : u32
    {
        FLAG_INSIDE_WAYPOINT = 1u << 0,    // the NPC lies inside the cached waypoint
        FLAG_AVOID_HALT_OUTSIDE = 1u << 1, // the people step stopped the NPC outside its cached waypoint
        FLAG_AVOID_HALT_INSIDE = 1u << 2,  // ... inside it
        FLAG_STUCK = 1u << 3,              // stuck against an obstacle
        FLAG_WALKING = 1u << 4,            // walking normally (clear: yielding to another NPC)
        FLAGS_AT_START = FLAG_WALKING,
    };

    static constexpr f32 SLOW_DOWN_SECONDS = 0.75f;
    static constexpr f32 SLOW_DOWN_FACTOR = 0.75f;
    static constexpr f32 STUCK_SECONDS = 0.5f;
    static constexpr f32 SLOW_WAYPOINT_SECONDS = 30.0f;
    static constexpr f32 NOISE_SECONDS = 1.5f;
    static constexpr f32 NOISE_RANGE_SQUARED = 225.0f;
    static constexpr f32 FACE_BEHIND_SECONDS = 3.0f;
    static constexpr f32 TURN_RATE = 3.0f;
    static constexpr f32 SLOW_TURN_RATE = 1.5f; // at most, during a go-to of urgency 0
    static constexpr f32 MIN_WALK_SPEED = 2.0f;
    static constexpr f32 MIN_BRAKE_SPEED = 3.0f;
    static constexpr f32 RIM_INSET = 0.5f;    // a waypoint's rim is walked this far inside its radius
    static constexpr f32 CORNER_INSET = 0.4f; // corner cutting keeps this far inside a waypoint's radius
    static constexpr f32 FAR_FROM_THREAT_SQUARED = 1600.0f;
    static constexpr f32 NEAR_THREAT_SQUARED = 900.0f;

    // Needs its NPC ("AI Error: Expecting valid owner" without) and the NPC's free-AI system.
    GLYNT_FreeAI_MovementSystem(GLYNT_ServerEntity_NPC* pxOwner, GLYNT_FreeAI_System* pxFreeAI);
    ~GLYNT_FreeAI_MovementSystem();
    GLYNT_FreeAI_MovementSystem(const GLYNT_FreeAI_MovementSystem&) = delete;
    GLYNT_FreeAI_MovementSystem& operator=(const GLYNT_FreeAI_MovementSystem&) = delete;

    // ---- Go-tos
    // -----------------------------------------------------------------------------------------------------
    // Starts a go-to from a request; true when it is under way.
    bool GoTo(const GLYNT_FreeAI_GoToData& rxRequest);
    // Ends the current go-to.
    void Stop();
    // Walks the go-to one frame.
    void Update();
    // Has the go-to stop and start again next frame.
    void RequestReplan();
    // Whether living actors stand on the destination (the NPC itself and the request's ignored entity aside).
    bool IsDestinationBlocked(const Tevra_Vector_3& xDestination) const;

    // ---- Where the NPC stands
    // -------------------------------------------------------------------------------------
    // Follows the NPC from waypoint to neighbour while it lies inside the cached one.
    void UpdateWaypointCache();
    // The cached waypoint, looked up when none is cached; -1 none.
    s32 GetCurrentWaypoint();
    // Whether the point lies in or next to the current waypoint (false while the NPC may not move).
    bool CanStepTo(const Tevra_Vector_3& xPoint);
    // False while the buddy leans from cover, dives or plays an action state that pins it.
    bool CanMove() const;
    // The human action states 13..22 and 24..30 hold the NPC where it is.
    bool IsPinnedByActionState() const;
    // The home-area test of the NPC's free AI.
    bool IsInsideHome(const Tevra_Vector_3& xPosition) const;
    // The area radius of a covert route's threat for the threat's distance from the NPC: 50 to 100.
    static f32 GetCovertAreaRadius(f32 fThreatDistance);

    // ---- Turning and speed
    // ---------------------------------------------------------------------------------------
    // Turns the NPC about the vertical towards the direction at the rate (radians per second); true when it faces it.
    bool TurnTowards(const Tevra_Vector_3& xDirection, f32 fRate);
    // 0.7 walking away from the next point, 0.8 to the side behind, 0.9 to the side ahead, else 1.0.
    f32 GetFacingSpeedFactor() const;
    // 0.7 below a quarter of full health, 0.85 below half, else 1.0.
    f32 GetHealthSpeedFactor() const;

    // ---- The threat
    // ----------------------------------------------------------------------------------------------
    bool IsFarFromThreat() const;
    bool IsNearThreat() const;
    // A neighbouring waypoint towards (far from the threat) or away from (near it) the threat; false: rxPoint = the
    // wanted point.
    bool FindAdvanceOrRetreatPoint(const Tevra_Vector_3& xWanted, Tevra_Vector_3& rxPoint);
    // Whether a friend stands nearer to the threat on the same side (and a diving free-AI friend is startled).
    bool IsFriendCloserToThreat() const;

    // ---- Avoidance of vehicles and people (GLYNT_FreeAI_Avoidance.cpp)
    // ------------------------------------------- Moves the next point round a
    // vehicle the NPC stands against; true while a detour is active.
    bool AvoidVehicles();
    // Pushes the NPC from people near it, yields to walking NPCs, steps round people on its path; true when it took
    // over the NPC's movement this frame.
    bool AvoidHumans();
    // Moves the next point out of a 2.1 circle round the human standing on the path.
    void StepAroundHuman(Tevra_Guid uHuman);
    // The ray from the origin along the unit direction against the sphere; the near and far distances and whether the
    // origin lies inside (each output may be none). False when it misses.
    static bool RaySphereIntersect(const Tevra_Vector_3& xOrigin, const Tevra_Vector_3& xDirection,
                                   const Tevra_Vector_3& xCentre, f32 fRadius, f32* pfNear, f32* pfFar, bool* pbInside);

    // ---- State
    // ---------------------------------------------------------------------------------------------------------
    GLYNT_FreeAI_GoToData& GetGoToData() { return *m_pxGoToData; }
    const GLYNT_FreeAI_GoToData& GetGoToData() const { return *m_pxGoToData; }
    GLYNT_ServerEntity_NPC* GetOwner() const { return m_pxOwner; }
    GLYNT_FreeAI_System* GetFreeAI() const { return m_pxFreeAI; }
    u32 GetFlags() const { return m_uFlags; }
    bool HasFlags(u32 uBits) const { return (m_uFlags & uBits) != 0; }
    s32 GetLastValidWaypoint() const { return m_iLastValidWaypoint; }
    f32 GetNoiseTime() const { return m_fNoiseTime; }
    f32 GetPushTime() const { return m_fPushTime; }
    f32 GetSlowTime() const { return m_fSlowTime; }

private:
    // GoTo's parts (GLYNT_FreeAI_MovementSystem_GoTo.cpp).
    bool ChooseCurrentWaypoint();
    bool FindRoute(s32 iStart, s32 iDestination);
    bool FindCovertRoute(s32 iStart, s32 iDestination);
    bool FindFlankingRoute(s32 iStart, s32 iDestination);
    void SetFirstPoint(s32 iStart);

    // Update's parts.
    f32 GetTargetSpeed();
    void PauseStep();
    void SquadSpacingStep();
    void SmoothStep();
    bool ArrivalStep();
    bool NextPointStep();
    void SpeedStep(const Tevra_Vector_3& xToNext);
    void PassingStep(const Tevra_Vector_3& xDirection);
    void FacingStep(const Tevra_Vector_3& xDirection);
    void StuckStep();
    void NoiseStep();

    // The cache: the waypoint with the inside bit as the NPC's position decides.
    void CacheWaypoint(s32 iWaypoint);
    bool IsInsideWaypoint(const Tevra_Vector_3& xPoint, s32 iWaypoint) const;
    Tevra_Vector_3 GetOwnerPosition() const;
    void SetOwnerVelocity(const Tevra_Vector_3& xVelocity) const;

    std::unique_ptr<GLYNT_FreeAI_GoToData> m_pxGoToData;
    GLYNT_ServerEntity_NPC* m_pxOwner = nullptr;
    GLYNT_FreeAI_System* m_pxFreeAI = nullptr;
    f32 m_fNoiseTime = 0.0f;
    f32 m_fPushTime = 0.0f;
    f32 m_fSlowTime = 0.0f;
    s32 m_iLastValidWaypoint = -1;
    u32 m_uFlags = FLAGS_AT_START;
    // Where the NPC stood in the last walked frame (the stuck step's measure of progress).
    Tevra_Vector_3 m_xLastPosition;
};
