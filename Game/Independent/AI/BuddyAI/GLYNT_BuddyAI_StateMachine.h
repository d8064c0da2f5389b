#pragma once
// GLYNT_BuddyAI_StateMachine: how a buddy fights once it holds at its order target, or while it is in cover. Every
// NPC's free-AI system owns one. It guards its spot, advances until it sees the threat, heads for cover, and fights
// from cover by leaning out to a side, firing and leaning back; or it ducks and hides when it cannot see the threat
// from low down. The free-AI state machine calls Update every frame while it runs in its buddy state.
//
// Sight: a ray from 1.8 m (high) or 1.0 m (low) above the buddy's feet to 1.7 m above the threat's, a metre longer
// than the distance, sees the threat when it hits it or runs its whole length.
//
// Main thread, server only.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_ServerEntity_NPC;
class GLYNT_FreeAI_System;

enum : s32
{
    GLYNT_BUDDYAI_STATE_GUARD = 0,
    GLYNT_BUDDYAI_STATE_HEAD_FOR_COVER = 1,
    GLYNT_BUDDYAI_STATE_ADVANCE = 2,
    GLYNT_BUDDYAI_STATE_IN_COVER = 3,
    GLYNT_BUDDYAI_STATE_LEAN_OUT = 4,
    GLYNT_BUDDYAI_STATE_FIRE_FROM_COVER = 5,
    GLYNT_BUDDYAI_STATE_LEAN_BACK = 6,
    GLYNT_BUDDYAI_DUCK_AND_HIDE = 7,
};

class GLYNT_BuddyAI_StateMachine
{
public:
    enum : u32
    {
        FLAG_HOLD_FIRE = 1u << 0, // the leader's order in force holds fire
    };
    static constexpr f32 HIGH_SIGHT = 1.8f;
    static constexpr f32 LOW_SIGHT = 1.0f;
    static constexpr f32 THREAT_SIGHT = 1.7f;
    static constexpr f32 SIDE_OFFSET = 0.8f;
    static constexpr f32 LEAN_SECONDS = 0.8f;
    static constexpr f32 LEAN_SPEED = 1.0f;
    static constexpr f32 LEAN_BACK_SETTLE = 0.5f;
    static constexpr f32 TURN_RATE = 3.0f;
    static constexpr f32 CLOSE_WALL = 4.0f;          // a low ray stopped this near means the buddy stands at cover
    static constexpr f32 ADVANCE_GIVE_UP_SECONDS = 3.0f;
    static constexpr f32 COVER_MIN_RADIUS = 6.0f;    // the cover search reaches the player's distance, within these
    static constexpr f32 COVER_MAX_RADIUS = 12.0f;
    static constexpr f32 COVER_MAX_CLIMB = 2.0f;
    static constexpr f32 COVER_CLEARANCE = 2.0f;     // from the threat, other NPCs and players
    static constexpr f32 FAR_REFERENCE = 100.0f;     // a threat this far is searched from 40 m towards it
    static constexpr f32 FAR_REFERENCE_STEP = 40.0f;
    static constexpr f32 SIDE_STEP_SPEED = 2.0f;
    static constexpr u32 ACTION_LEAN_OUT_SIDE_1 = 31;
    static constexpr u32 ACTION_LEAN_OUT_SIDE_0 = 32;
    static constexpr u32 ACTION_LEAN_BACK_SIDE_1 = 34;
    static constexpr u32 ACTION_LEAN_BACK_SIDE_0 = 35;

    // "Expecting owner" without one.
    explicit GLYNT_BuddyAI_StateMachine(GLYNT_ServerEntity_NPC* pxOwner);

    // The frame's step, while the buddy holds at its order target or is in cover.
    void Update();

    void EnterGuard(bool bNoDelay);
    void EnterHeadForCover();
    void EnterAdvance();
    void EnterInCover(bool bNoDelay);
    void EnterLeanOut();
    void EnterFireFromCover();
    void EnterLeanBack();
    void EnterDuckAndHide();

    s32 GetState() const { return m_eCurrentState; }
    f32 GetStateTime() const { return m_fStateTime; }
    f32 GetStateTimeLimit() const { return m_fStateTimeLimit; }
    u32 GetStateFlags() const { return m_uStateFlags; }
    bool IsHoldingFire() const { return (m_uStateFlags & FLAG_HOLD_FIRE) != 0; }
    f32 GetLeanTime() const { return m_fLeanTime; }
    const Tevra_Vector_3& GetCoverPosition() const { return m_xCoverPosition; }

    // Sight of the threat from this high above the buddy's feet; the distance the ray ran is given back.
    bool CanSeeThreat(f32 fHeight, f32* pfHitDistance = nullptr) const;
    // The cover spot the buddy would head for now; false when none qualifies.
    bool FindCoverForBuddy(Tevra_Vector_3& rxSpot) const;

    // The go-tos' continue checks and arrival callbacks.
    static bool AdvanceCheck(GLYNT_ServerEntity_NPC& rxNPC);
    static void OnAdvanceReached(GLYNT_ServerEntity_NPC& rxNPC);
    static bool CoverFaceCheck(GLYNT_ServerEntity_NPC& rxNPC);
    static void OnCoverReached(GLYNT_ServerEntity_NPC& rxNPC);

private:
    static GLYNT_BuddyAI_StateMachine* Of(GLYNT_ServerEntity_NPC& rxNPC);
    GLYNT_FreeAI_System* FreeAI() const;
    void RefreshHoldFire();
    void UpdateGuard();
    void UpdateHeadForCover();
    void UpdateAdvance();
    void UpdateInCover();
    void UpdateLeanOut();
    void UpdateFireFromCover();
    void UpdateLeanBack();
    void UpdateDuckAndHide();
    // Turns towards the threat as guard and fire-from-cover aim; true once facing it.
    bool TurnToThreat();
    // Turns towards the threat record's position from the buddy's feet, flat or not.
    bool TurnToThreatRecord(bool bFlat);
    // The buddy's horizontal right axis, reversed for side 1.
    Tevra_Vector_3 LeanSide() const;
    // Whether the side the flags name (side 1 when bSide) sees the threat.
    bool CanSeeThreatFromSide(bool bSide) const;
    void Crouch();
    bool IsThreatSeenType() const;

    s32 m_eCurrentState = GLYNT_BUDDYAI_STATE_GUARD;
    GLYNT_ServerEntity_NPC* m_pxOwner = nullptr;
    f32 m_fStateTimeLimit = 0.0f;
    f32 m_fStateTime = 0.0f;
    u32 m_uStateFlags = 0;
    f32 m_fLeanTime = 0.0f;          // how far out of cover the lean has gone, in seconds of leaning
    Tevra_Vector_3 m_xCoverPosition; // where the buddy stood when it leaned out
};
