#pragma once
// GLYNT_FreeAI_StateMachine: what a free-AI NPC is doing. Idle, it waits and watches its threat; suspicious, it walks
// to where the threat was suspected and searches round it; alerted, it fights, running one of sixteen sub-states
// chosen by weighted chance (attack, reload, chase, take or change cover, charge, flank, hide, dive, crouch, prone);
// a buddy hands the NPC to the buddy state machine. One per NPC, owned by its free-AI system, which calls Update every
// server frame while the NPC's AI runs free AI.
//
// The states read and write the free-AI system's shared data (threat, home area, sub-state timer, flags) and act
// through its movement system and weapon manager. The go-to callbacks here receive only the NPC.
//
// Main thread, server only.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_ServerEntity_NPC;
class GLYNT_FreeAI_System;

enum GLYNT_FreeAI_State : s32
{
    GLYNT_FREEAI_STATE_NONE = -1,
    GLYNT_FREEAI_STATE_IDLE = 0,
    GLYNT_FREEAI_STATE_SUSPICIOUS = 1,
    GLYNT_FREEAI_STATE_ALERTED = 2,
    GLYNT_FREEAI_STATE_BUDDY = 3,
};

enum GLYNT_FreeAI_SuspiciousState : s32
{
    GLYNT_FREEAI_SUSPICIOUS_STATE_NONE = -1,
    GLYNT_FREEAI_SUSPICIOUS_STATE_SEARCHING = 0,
    GLYNT_FREEAI_SUSPICIOUS_STATE_MOVING_TO_SUSPECT = 1,
};

enum GLYNT_FreeAI_AlertedState : s32
{
    GLYNT_FREEAI_ALERTED_STATE_NONE = -1,
    GLYNT_FREEAI_ALERTED_STATE_IDLE = 0,
    GLYNT_FREEAI_ALERTED_STATE_BASIC_ATTACK = 1,
    GLYNT_FREEAI_ALERTED_STATE_RELOAD_WEAPON = 2,
    GLYNT_FREEAI_ALERTED_STATE_CHASE_ENEMY = 3,
    GLYNT_FREEAI_ALERTED_STATE_CLOSER_COVER = 4,
    GLYNT_FREEAI_ALERTED_STATE_CHARGE = 5,
    GLYNT_FREEAI_ALERTED_STATE_FLANK = 6,
    GLYNT_FREEAI_ALERTED_STATE_HEAD_FOR_COVER = 7,
    GLYNT_FREEAI_ALERTED_STATE_HEAD_FOR_HIDING = 8,
    GLYNT_FREEAI_ALERTED_STATE_IN_COVER = 9,
    GLYNT_FREEAI_ALERTED_STATE_INCREASE_COVER = 10,
    GLYNT_FREEAI_ALERTED_STATE_DECREASE_COVER = 11,
    GLYNT_FREEAI_ALERTED_STATE_IN_HIDING = 12,
    GLYNT_FREEAI_ALERTED_STATE_DIVE = 13,
    GLYNT_FREEAI_ALERTED_STATE_CROUCHED = 14,
    GLYNT_FREEAI_ALERTED_STATE_PRONE = 15,
    GLYNT_FREEAI_ALERTED_STATE_NUM = 16,
};

// Why an alerted sub-state is chosen: the first index of the weight table.
enum GLYNT_FreeAI_AlertedChoiceReason : s32
{
    GLYNT_FREEAI_CHOICE_DEFAULT = 0,        // entering alerted; a timed or moving sub-state ended; a spot fails
    GLYNT_FREEAI_CHOICE_IN_COVER = 1,       // reached cover, or a cover timer ended
    GLYNT_FREEAI_CHOICE_IN_HIDING = 2,      // reached a hiding spot, or the hiding timer ended
    GLYNT_FREEAI_CHOICE_AFTER_REACTION = 3, // the NPC's reaction ended
    GLYNT_FREEAI_CHOICE_NUM = 4,
};

class GLYNT_FreeAI_StateMachine
{
public:
    static constexpr u32 NUM_PROFILES = 4;
    static constexpr u32 CHOICE_TRIES = 4;
    static constexpr u32 COVERPOINT_COVER = 0;
    static constexpr u32 COVERPOINT_HIDING = 1;
    static constexpr f32 STANDING_ON_SPOT_SQUARED = 1.0f; // a coverpoint this close is the one the NPC stands on
    // Dive kinds: a crouched roll, or a dive from standing.
    static constexpr u32 DIVE_KIND_ROLL = 0;
    static constexpr u32 DIVE_KIND_STANDING = 1;

    // "Expecting valid NPC pointer to create AI system" without an owner. All three states none.
    explicit GLYNT_FreeAI_StateMachine(GLYNT_ServerEntity_NPC* pxOwner);

    // The frame's step of the current state; a state outside the table is reported and the NPC goes idle.
    void Update();
    void EnterIdle();
    void EnterSuspicious();
    bool EnterAlerted();
    void EnterBuddyState();
    // The NPC's reaction ended: an idle or suspicious NPC becomes alerted, an alerted one chooses again.
    void ResumeAfterReaction();
    // Picks and enters the next alerted sub-state by weighted chance; always ends in one.
    bool ChooseAlertedState(GLYNT_FreeAI_AlertedChoiceReason eReason);

    GLYNT_FreeAI_State GetState() const { return m_eFreeAIState; }
    GLYNT_FreeAI_SuspiciousState GetSuspiciousState() const { return m_eFreeAISuspiciousState; }
    GLYNT_FreeAI_AlertedState GetAlertedState() const { return m_eFreeAIAlertedState; }
    GLYNT_ServerEntity_NPC* GetOwner() const { return m_pxOwner; }

    // The weight of a sub-state in a row of the table.
    static f32 GetAlertedStateWeight(GLYNT_FreeAI_AlertedChoiceReason eReason, bool bThreatSeen, u32 uProfile,
                                     GLYNT_FreeAI_AlertedState eState);

    // ---- Coverpoints ----------------------------------------------------------------------------------------------
    // Whether a coverpoint of the type listed at the threat's waypoint lies strictly within fRadius of xPoint.
    static bool IsCoverpointNear(const Tevra_Vector_3& xPoint, const Tevra_Vector_3& xThreatPosition,
                                 u32 uCoverpointType, f32 fRadius);
    // The coverpoint of the type listed at the threat's waypoint nearest the NPC but more than 1 m from it.
    static bool FindCoverpointFrom(const Tevra_Vector_3& xNPCPosition, const Tevra_Vector_3& xThreatPosition,
                                   u32 uCoverpointType, Tevra_Vector_3& rxCoverpoint);

    // ---- Suspicion ------------------------------------------------------------------------------------------------
    void EnterMovingToSuspect();
    void EnterSearching();
    // The continue check of every suspicious go-to: true while the threat stays put and unseen.
    static bool SuspicionCheck(GLYNT_ServerEntity_NPC& rxNPC);
    static void ReachedSuspectCallback(GLYNT_ServerEntity_NPC& rxNPC);
    static void ReachedSearchPointCallback(GLYNT_ServerEntity_NPC& rxNPC);

    // ---- Go-to callbacks of the alerted sub-states ----------------------------------------------------------------
    static void ChooseAfterMoveCallback(GLYNT_ServerEntity_NPC& rxNPC);
    static void CrouchAndChooseCallback(GLYNT_ServerEntity_NPC& rxNPC);
    static void ChooseAfterHidingCallback(GLYNT_ServerEntity_NPC& rxNPC);
    static void EnterSuspiciousCallback(GLYNT_ServerEntity_NPC& rxNPC);

    // ---- Go-to callbacks of a pulsing attractor -------------------------------------------------------------------
    // Faces a known threat on the way; always goes on.
    static bool PulsingAttractorCheck(GLYNT_ServerEntity_NPC& rxNPC);
    // The NPC goes back to its scripted scene and leaves every free-AI state.
    static void ReachedPulsingAttractor(GLYNT_ServerEntity_NPC& rxNPC);

    // ---- The dive ---------------------------------------------------------------------------------------------------
    u32 GetDiveKind() const { return m_uDiveKind; }
    f32 GetDiveTime() const { return m_fDiveTime; }

private:
    friend struct GLYNT_FreeAI_StateMachine_TestAccess;

    GLYNT_FreeAI_System& FreeAI() const;
    // A random index below the count (the states' picks among options and candidates).
    static u32 RandomIndex(u32 uCount);
    // The state machine of an NPC's free AI (none without one).
    static GLYNT_FreeAI_StateMachine* Of(GLYNT_ServerEntity_NPC& rxNPC);

    // Idle and suspicious.
    void UpdateIdle();
    void UpdateSuspicious();
    bool UpdateMovingToSuspect();
    bool UpdateSearching();
    // Whether the go-to under way is one of the suspicious state's.
    bool IsSuspiciousGoTo() const;
    // A suspicious go-to; when it is refused the NPC waits where it stands for 5 to 10 s instead.
    bool GoToSuspiciousPoint(const Tevra_Vector_3& xDestination, s32 eUrgency, bool bCrouched, f32 fPauseTime,
                             const Tevra_Vector_3& xFace, void (*pfnOnReached)(GLYNT_ServerEntity_NPC&));

    // Alerted.
    void UpdateAlerted();
    bool EnterAlertedSubState(GLYNT_FreeAI_AlertedState eState);
    void UpdateAlertedSubState(GLYNT_FreeAI_AlertedState eState);
    // Fires at a seen threat unless a friend stands in the way.
    void FireAtThreat();
    // A flight from a grenade is under way.
    bool IsFleeing() const;
    // The sub-states that last as long as the walk they start.
    static bool IsMovingSubState(GLYNT_FreeAI_AlertedState eState);
    // The state machine of an NPC in the alerted state (none otherwise).
    static GLYNT_FreeAI_StateMachine* AlertedOf(GLYNT_ServerEntity_NPC& rxNPC);

    // The sixteen sub-states.
    bool EnterAlertedIdle();
    bool EnterBasicAttack();
    bool EnterReloadWeapon();
    bool EnterChaseEnemy();
    bool EnterCloserCover();
    bool EnterCharge();
    bool EnterFlank();
    bool EnterHeadForCover();
    bool EnterHeadForHiding();
    bool EnterInCover();
    bool EnterStepInCover(bool bIncrease);
    bool EnterInHiding();
    bool EnterDive();
    bool EnterCrouched();
    bool EnterProne();
    void UpdateAlertedIdle();
    void UpdateBasicAttack();
    void UpdateReloadWeapon();
    void UpdateChaseEnemy();
    void UpdateHeadForSpot(u32 uCoverpointType);
    void UpdateFlank();
    void UpdateInCover();
    void UpdateStepInCover();
    void UpdateInHiding();
    void UpdateDive();
    void UpdateTimedPosture();
    // Helpers of the sub-states.
    bool HeadForSpot(u32 uCoverpointType, s32 eUrgency, void (*pfnOnReached)(GLYNT_ServerEntity_NPC&),
                     GLYNT_FreeAI_AlertedState eState);
    bool GoToFacingThreat(const Tevra_Vector_3& xDestination, s32 eUrgency,
                          void (*pfnOnReached)(GLYNT_ServerEntity_NPC&), u32 uExtraFlags, s32 eRouteKind);
    void AimAtThreat();
    // The timer runs down by the frame's step; true when it has dropped below 0.
    bool CountDown();

    GLYNT_FreeAI_State m_eFreeAIState = GLYNT_FREEAI_STATE_NONE;
    GLYNT_FreeAI_SuspiciousState m_eFreeAISuspiciousState = GLYNT_FREEAI_SUSPICIOUS_STATE_NONE;
    GLYNT_FreeAI_AlertedState m_eFreeAIAlertedState = GLYNT_FREEAI_ALERTED_STATE_NONE;
    GLYNT_ServerEntity_NPC* m_pxOwner = nullptr;
    u32 m_uDiveKind = DIVE_KIND_ROLL;
    f32 m_fDiveTime = 0.0f;
};
