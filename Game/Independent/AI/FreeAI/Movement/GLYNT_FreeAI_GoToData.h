#pragma once
// GLYNT_FreeAI_GoToData: one go-to of a free-AI NPC. A caller fills a record with the request (destination, urgency,
// route kind, callbacks, flags) and hands it to GLYNT_FreeAI_MovementSystem::GoTo, which copies the request into the
// NPC's own record and adds the route and the state of walking it.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_ServerEntity_NPC;

enum : s32
{
    GLYNT_FREEAI_GOTO_URGENCY_NONE = 0,
    GLYNT_FREEAI_GOTO_NUM_URGENCIES = 6,
};

enum : s32
{
    GLYNT_FREEAI_ROUTE_STANDARD = 0,
    GLYNT_FREEAI_ROUTE_COVERT = 1,
    GLYNT_FREEAI_ROUTE_FLANKING = 4,
    GLYNT_FREEAI_ROUTE_AWAY = 6,
};

class GLYNT_FreeAI_GoToData
{
public:
    static constexpr u32 MAX_ROUTE = 128;
    static constexpr u16 NO_WAYPOINT = 0xFFFF;
    static constexpr u32 NUM_POSTURES = 3;
    static constexpr f32 PAUSE_FOREVER = 6000.0f; // a pause this long stands until the go-to is cancelled
    static constexpr f32 START_SPEED = 2.0f;
    static constexpr f32 START_PERSONAL_SPACE = 4.0f;

    // Request flags.
    enum : u32
    {
        FLAG_FACE_TARGET = 1u << 0,        // face the face target while moving
        FLAG_GRENADE = 1u << 1,            // running from a grenade: alert, no speed smoothing
        FLAG_REPLAN = 1u << 2,             // stop and start this go-to again
        FLAG_CHECK_FACE_SIDE = 1u << 3,    // mark a face target behind the direction of travel
        FLAG_SMOOTH_SPEED = 1u << 4,       // accelerate and brake; clear: the target speed at once
        FLAG_MATCH_PLAYER_SPEED = 1u << 5, // a buddy walks at the speed of the player it follows
        FLAG_PLAYER_AWARE = 1u << 6,       // team 1: sidestep a player aware of where he looks
        FLAG_ATTRACTOR = 1u << 7,          // to an attractor node: no blocked test at start
        FLAG_STRAIGHT_ON = 1u << 8,        // start on the route, not at the start waypoint's centre
        FLAGS_REQUEST = 0x1FFu,
        FLAGS_AT_RESET = FLAG_CHECK_FACE_SIDE | FLAG_SMOOTH_SPEED | FLAG_STRAIGHT_ON,
    };
    // Execution flags.
    enum : u32
    {
        EXEC_PASSED_POINT = 1u << 0,   // the NPC passed its next point this frame
        EXEC_VEHICLE_DETOUR = 1u << 1, // a vehicle detour owns the next point
        EXEC_FACE_BEHIND = 1u << 2,    // the face target lies behind the direction of travel
        EXEC_SMOOTHED = 1u << 3,       // the current route segment has been smoothed
        EXEC_SMOOTHED_TO_END = 1u << 4,
        EXEC_PUSHED_ONCE = 1u << 6, // a player pushed the NPC against an obstacle once already
        EXEC_FLAGS_ROUTE = 0x7Fu,   // cleared with the route
    };

    // Asked every frame: false cancels the go-to. Called when the NPC arrives.
    using ContinueCheck = bool (*)(GLYNT_ServerEntity_NPC& rxNPC);
    using OnReached = void (*)(GLYNT_ServerEntity_NPC& rxNPC);

    // Speeds in units per second by urgency and the NPC's posture.
    static const f32 s_afGoToSpeeds[GLYNT_FREEAI_GOTO_NUM_URGENCIES][NUM_POSTURES];
    // The table's speed; an urgency or posture outside it is reported and answers the slowest walk (urgency 0).
    static f32 GetSpeed(s32 eUrgency, u32 uPosture);

    GLYNT_FreeAI_GoToData() { Initialise(Tevra_Vector_3(), GLYNT_FREEAI_GOTO_URGENCY_NONE, nullptr, nullptr); }

    // A fresh request: no next point, no route index; "Unexpected Urgency" for an urgency outside 0..5 (which is kept
    // at 0); the request fields reset; then the destination, the urgency and the two callbacks.
    void Initialise(const Tevra_Vector_3& xDestination, s32 eUrgency, ContinueCheck pfnContinueCheck,
                    OnReached pfnOnReached);
    // The request fields to their defaults.
    void Reset();
    // The execution fields to their defaults.
    void ResetRoute();
    // The waypoint the NPC walks to: route[index] for an index inside the route; NO_WAYPOINT otherwise.
    u16 GetCurrentRouteWaypoint() const;
    void SetNextPoint(const Tevra_Vector_3& xPoint, s32 iRouteIndex, bool bIsCentre);

    bool HasFlags(u32 uBits) const { return (m_uFlags & uBits) != 0; }
    void SetFlags(u32 uBits) { m_uFlags |= uBits; }
    void ClearFlags(u32 uBits) { m_uFlags &= ~uBits; }
    bool HasExecFlags(u32 uBits) const { return (m_uExecFlags & uBits) != 0; }
    void SetExecFlags(u32 uBits) { m_uExecFlags |= uBits; }
    void ClearExecFlags(u32 uBits) { m_uExecFlags &= ~uBits; }

    // ---- The request
    // ----------------------------------------------------------------------------------------------
    Tevra_Vector_3 m_xDestination;
    Tevra_Vector_3 m_xPositionB;          // carried with the request for its caller
    Tevra_Vector_3 m_xFaceTargetPosition; // also the threat position of a covert route
    Tevra_Vector_3 m_xPositionD;          // carried with the request for its caller
    ContinueCheck m_pfnContinueCheck = nullptr;
    OnReached m_pfnOnReached = nullptr;
    s32 m_eUrgency = GLYNT_FREEAI_GOTO_URGENCY_NONE;
    s32 m_ePosture = 0;
    s32 m_eRouteKind = GLYNT_FREEAI_ROUTE_STANDARD;
    f32 m_fPauseTime = 0.0f;
    f32 m_fFleeDistance = 0.0f;
    Tevra_Guid m_uFaceTargetGuid = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_uIgnoreGuid = TEVRA_GUID_UNREGISTERED;
    u32 m_uFlags = FLAGS_AT_RESET;

    // ---- Walking it
    // -------------------------------------------------------------------------------------------------
    u16 m_ausRoute[MAX_ROUTE] = {};
    Tevra_Vector_3 m_xNextPoint;
    s32 m_iRouteIndex = -1;
    bool m_bNextPointIsCentre = false;
    Tevra_Vector_3 m_xExpectedPosition;
    Tevra_Vector_3 m_xPushedFromPosition;
    s32 m_eCurrentPosture = 0;
    f32 m_fStuckTime = 0.0f;
    f32 m_fPointTime = 0.0f;
    f32 m_fGoToTime = 0.0f;
    f32 m_fWaypointTime = 0.0f;
    f32 m_fTurnTime = 0.0f;
    f32 m_fSpeed = START_SPEED;
    f32 m_fTargetSpeed = 0.0f;
    f32 m_fRate = 0.0f;
    f32 m_fPersonalSpace = START_PERSONAL_SPACE;
    s32 m_iRouteLength = 0;
    u32 m_uExecFlags = 0;
};
