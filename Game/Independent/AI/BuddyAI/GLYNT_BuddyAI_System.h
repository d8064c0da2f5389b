#pragma once
// GLYNT_BuddyAI_System: what makes an NPC of the player's side a squad mate once it has joined a player's squad.
// Every NPC's free-AI system owns one; it is used only while the NPC is a buddy. It joins the NPC to a squad and
// takes it out again, and every frame, while no order target holds it, it faces and fires at threats under the
// squad's rules of engagement, copies the player's posture, sets how urgently it keeps up with the player, steps
// out of the player's line of fire, and runs the hand-over of clips and medipacks to the player.
//
// Main thread, server only.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_ServerEntity_NPC;
class GLYNT_ServerEntity_Player;
class GLYNT_Squad;
class GLYNT_FreeAI_System;

class GLYNT_BuddyAI_System
{
public:
    // Give states: 0..3 a clip, 4..7 a medipack for the player, 8..11 a medipack for the squad.
    enum : s32
    {
        GIVE_NONE = -1,
        GIVE_CLIP = 0,
        GIVE_HEAL_PLAYER = 4,
        GIVE_HEAL_SQUAD = 8,
        GIVE_LAST = 11,
    };
    // Buddy flags.
    enum : u32
    {
        FLAG_AT_FRONT = 1u << 2,
        FLAG_AT_FRONT_LAST = 1u << 3,
        FLAG_AT_BACK = 1u << 4,
        FLAG_AT_BACK_LAST = 1u << 5,
        FLAG_MOVING = 1u << 6,
        FLAG_MOVING_LAST = 1u << 7,
        FLAG_HOLDING = 1u << 9, // at its order target: the buddy state machine drives it
        FLAG_LOOK_COVER = 1u << 10,
        FLAG_LOOK_BACK = 1u << 11,
        FLAG_PLAYER_STANDS = 1u << 12,
        FLAGS_THIS_FRAME = FLAG_AT_FRONT | FLAG_AT_BACK | FLAG_MOVING,
    };
    static constexpr f32 NEVER = 1.0e30f;
    static constexpr f32 AIM_STRAIGHT = 0.99f;
    static constexpr f32 AIM_NEAR = 0.95f;
    static constexpr f32 AIM_RANGE_SQUARED = 900.0f; // 30 m
    static constexpr f32 RECENT_FIRE_SECONDS = 0.1f;
    static constexpr f32 LOOK_RECENT_FIRE_SECONDS = 3.0f;
    static constexpr f32 LOOK_NEAR_SQUARED = 900.0f; // 30 m
    static constexpr f32 LOOK_HIT_SECONDS = 10.0f;
    static constexpr f32 LOOK_UP_MOST = -0.25f; // y points down: a buddy looks up by this much at most
    static constexpr f32 LOOK_DOWN_MOST = 0.1f;

    explicit GLYNT_BuddyAI_System(GLYNT_ServerEntity_NPC* pxOwner);

    // Joins the squad of the NPC's commanding player while he lives, else the living player with the smallest
    // squad (the first in list order); none while every living player has four.
    void JoinSquad(GLYNT_ServerEntity_NPC* pxNPC);
    void LeaveSquad(GLYNT_ServerEntity_NPC* pxNPC);
    void Update();

    // What the free-AI system asks: the give interaction holds the buddy where it stands.
    bool HasCommand() const { return m_eGiveState != GIVE_NONE; }
    bool HasSquadLeader() const { return m_uSquadLeader != TEVRA_GUID_UNREGISTERED; }
    // The free-AI system's step while the buddy has a leader: the time since the player aimed at it runs on.
    void UpdateSquadLeader();
    Tevra_Guid GetFollowedPlayer() const { return m_uSquadLeader; }
    Tevra_Guid GetSquadLeader() const { return m_uSquadLeader; }
    // The step-aside, also taken when the movement's avoidance halts the buddy.
    void UpdateFollow() { StepAside(); }

    // ---- Parts the state machine and the squad call -------------------------------------------------------------
    void UpdatePosture();
    // Where the buddy looks while it has no threat: along its route, back, at cover, at the player or where a hit
    // came from.
    void UpdateLook();
    void StepAside();
    bool IsPlayerAimingAt(f32 fTolerance) const;
    void StartGive(s32 eState);
    s32 GetGiveState() const { return m_eGiveState; }

    u32 GetFlags() const { return m_uBuddyFlags; }
    bool HasFlags(u32 uBits) const { return (m_uBuddyFlags & uBits) != 0; }
    void SetFlags(u32 uBits) { m_uBuddyFlags |= uBits; }
    void ClearFlags(u32 uBits) { m_uBuddyFlags &= ~uBits; }

    // What this buddy has brought to squads, so that it brings its quota once and takes it back when it leaves.
    u32 GetMediPacksGivenToPlayer() const { return m_uMediPacksGiven; }
    void SetMediPacksGivenToPlayer(u32 uCount) { m_uMediPacksGiven = uCount; }
    u32 GetAmmoClipsGivenToPlayer() const { return m_uAmmoClipsGiven; }
    void SetAmmoClipsGivenToPlayer(u32 uCount) { m_uAmmoClipsGiven = uCount; }

    f32 GetPostureTime() const { return m_fPostureTime; }
    f32 GetTimeSinceAimedAt() const { return m_fTimeSinceAimedAt; }
    f32 GetGiveTime() const { return m_fGiveTime; }

    const Tevra_Vector_3& GetLookDirection() const { return m_xLookDirection; }
    f32 GetLookTime() const { return m_fLookTime; }

    // The squad of a living leader (none without).
    GLYNT_Squad* GetSquad() const;
    GLYNT_ServerEntity_Player* GetLeader() const;

private:
    void StartTimers();
    void UpdateGive(GLYNT_Squad& rxSquad);
    void ApplyHeal(GLYNT_Squad& rxSquad, bool bSquad);
    void UpdateThreat(GLYNT_Squad& rxSquad);
    void UpdateFollowUrgency(const GLYNT_Squad& rxSquad);
    // A type-0 coverpoint of the buddy's place to look at: the first from a random start, in front of its route
    // while it moves.
    bool FindLookCoverpoint(bool bMoving, const Tevra_Vector_3& xRoute, Tevra_Vector_3& rxCoverpoint) const;
    GLYNT_FreeAI_System* FreeAI() const;

    GLYNT_ServerEntity_NPC* m_pxOwner = nullptr;
    s32 m_eGiveState = GIVE_NONE;
    Tevra_Vector_3 m_xLookDirection;
    f32 m_fGiveTime = 0.0f;
    f32 m_fLookTime = 0.0f;
    f32 m_fPostureTime = 0.0f;
    f32 m_fTimeSinceAimedAt = NEVER;
    f32 m_fGlanceTime = 0.0f;
    Tevra_Guid m_uLastTargetGuid = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_uSquadLeader = TEVRA_GUID_UNREGISTERED;
    u32 m_uBuddyFlags = 0;
    u32 m_uMediPacksGiven = 0;
    u32 m_uAmmoClipsGiven = 0;
    bool m_bHealApplied = false;
};
