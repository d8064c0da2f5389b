#pragma once
// GLYNT_FreeAI_System: the container of an NPC's free-roaming combat AI. Every server NPC owns one, made with it. It
// owns the NPC's free-AI state machine, buddy AI, buddy state machine, movement system and weapon manager, and keeps
// the data they share: the current threat (and last frame's copy), the home area no free-AI state leaves, the
// dangerous projectile the NPC runs from, the posture request, the timers and the free-AI flags word, and the NPC's
// place in the line-of-sight queue (GLYNT_FreeAI_LOSManager).
//
// While the NPC's AI system is in its free-AI state it calls Update every frame: the reaction pause, the senses, the
// threat, projectile evasion, then the go-to, the state machine and the avoidance of people. It also takes the two
// attractor messages (pulse and cancel) that the AI system passes on.
//
// Main thread, server only.

#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_Threat.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_NPC_FreeAILink.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

#include <memory>

class GLYNT_ServerEntity_NPC;
class GLYNT_FreeAI_MovementSystem;
class GLYNT_FreeAI_StateMachine;
class GLYNT_FreeAI_WeaponManager;
class GLYNT_BuddyAI_System;
class GLYNT_BuddyAI_StateMachine;
struct GLYNT_AI_Message;
class GLYNT_AI_SenseLink;

class GLYNT_FreeAI_System : public GLYNT_NPCFreeAI
{
public:
    // The free-AI flags word.
    enum : u32
    {
        FLAG_REACTION_PAUSE = 1u << 0, // paused by a reaction
        FLAG_GOTO = 1u << 1,           // a go-to is under way
        FLAG_IN_COVER = 1u << 2,       // a buddy leans out of cover: the NPC stays put
        FLAG_COVER_FIRE_BACK = 1u << 4,
        FLAG_LEAN_SIDE_1 = 1u << 5,
        FLAG_LEAN_SIDE_0 = 1u << 6,
        FLAG_RESET_BIT = 1u << 7, // set at reset
        FLAG_DIVE_A = 1u << 9,
        FLAG_DIVE_B = 1u << 10,
        FLAG_NEAR_TREMBLER = 1u << 13, // near a trembler bomb: go-tos crouch and creep
        FLAGS_DIVING = FLAG_DIVE_A | FLAG_DIVE_B,
        FLAGS_AT_RESET = FLAG_RESET_BIT,
    };
    static constexpr f32 HOME_RADIUS_SQUARED = 2500.0f; // 50 m
    static constexpr f32 POSTURE_DELAY_SECONDS = 2.0f;
    static constexpr f32 NEVER = 1.0e30f;
    static constexpr u32 NO_POSTURE = 3;
    static constexpr u32 STATE_SCRATCH_WORDS = 6; // 24 bytes for the states' dive kind and times

    // Projectile evasion.
    static constexpr f32 PROJECTILE_MIN_AGE = 0.25f;            // a projectile younger than this is not yet seen
    static constexpr f32 PROJECTILE_SLOW_AGE = 1.0f;            // team 1 minds a hand grenade only this old
    static constexpr f32 PROJECTILE_RANGE_SQUARED = 225.0f;     // 15 m
    static constexpr f32 PROJECTILE_SLOW_RANGE_SQUARED = 144.0f; // 12 m: team 1, a thrown grenade
    static constexpr f32 HEAD_HEIGHT = 1.7f;
    static constexpr f32 FLEE_DISTANCE = 20.0f;      // plus up to 5 more at random
    static constexpr f32 FLEE_DISTANCE_RANDOM = 5.0f;
    static constexpr f32 SHELL_FLEE_DISTANCE = 8.0f; // from a bazooka shell or a launched grenade
    static constexpr s32 FLEE_URGENCY = 4;
    static constexpr s32 STAND_URGENCY = 5;
    static constexpr s32 ATTRACTOR_URGENCY = 3;
    static constexpr u32 PULSE_KIND_UNLESS_THREATENED = 2; // a pulse of this kind leaves a threatened NPC alone
    static constexpr f32 GRENADE_LOOK_SECONDS = 2.0f;
    static constexpr u32 LOOK_AT_NEAREST_NPC = 1;

    // Stores the owner ("Expecting valid NPC pointer to create AI system" without one), resets, then makes the state
    // machine, the buddy AI, the buddy state machine, the movement system, the weapon manager and the two threat
    // records.
    explicit GLYNT_FreeAI_System(GLYNT_ServerEntity_NPC* pxOwner);
    ~GLYNT_FreeAI_System() override;
    GLYNT_FreeAI_System(const GLYNT_FreeAI_System&) = delete;
    GLYNT_FreeAI_System& operator=(const GLYNT_FreeAI_System&) = delete;

    // Home at the owner's position with radius 50, no dangerous projectile, timers cleared, no line-of-sight ticket,
    // never damaged, flags 0x80.
    void Reset();
    // The per-frame step while the AI system runs free AI.
    void Update() override;
    // The time since the NPC was last damaged starts again and the attacker's position is kept.
    void OnDamaged(const Tevra_Vector_3& xAttackerPosition) override;
    // The attractor pulse (4) and cancel (5) messages; others are the caller's mistake ("Unhandled message.").
    void HandleMessage(const GLYNT_AI_Message& rxMessage);

    // The maker the NPCs use (installed at the game's start-up), and the free AI of an NPC (none without).
    static GLYNT_NPCFreeAI* Create(GLYNT_ServerEntity_NPC& rxOwner);
    static GLYNT_FreeAI_System* Of(const GLYNT_ServerEntity_NPC& rxNPC);

    GLYNT_ServerEntity_NPC* GetOwner() const { return m_pxOwner; }
    GLYNT_FreeAI_StateMachine* GetStateMachine() const { return m_pxStateMachine.get(); }
    GLYNT_BuddyAI_System* GetBuddyAI() const { return m_pxBuddyAI.get(); }
    GLYNT_BuddyAI_StateMachine* GetBuddyStateMachine() const { return m_pxBuddyStateMachine.get(); }
    GLYNT_FreeAI_MovementSystem* GetMovementSystem() const { return m_pxMovementSystem.get(); }
    GLYNT_FreeAI_WeaponManager* GetWeaponManager() const { return m_pxWeaponManager.get(); }

    // ---- Flags ----------------------------------------------------------------------------------------------------
    u32 GetFlags() const { return m_uFreeAIFlags; }
    bool HasFlags(u32 uBits) const { return (m_uFreeAIFlags & uBits) != 0; }
    void SetFlags(u32 uBits) { m_uFreeAIFlags |= uBits; }
    void ClearFlags(u32 uBits) { m_uFreeAIFlags &= ~uBits; }
    bool IsGoToUnderWay() const { return HasFlags(FLAG_GOTO); }
    bool IsDiving() const { return HasFlags(FLAGS_DIVING); }

    // ---- Threat ---------------------------------------------------------------------------------------------------
    GLYNT_FreeAI_Threat& GetThreat() { return *m_pxThreat; }
    const GLYNT_FreeAI_Threat& GetThreat() const { return *m_pxThreat; }
    const GLYNT_FreeAI_Threat& GetPreviousThreat() const { return *m_pxPreviousThreat; }
    // Last frame's record becomes the previous one; the squad's best target becomes the current one.
    void UpdateThreat();
    // The target the squad's knowledge gives the NPC now (what the next UpdateThreat takes); none without one.
    const GLYNT_AI_SenseLink* FindSquadTarget() const;

    // ---- Dangerous projectiles ------------------------------------------------------------------------------------
    // Whether a new dangerous projectile was found (it becomes the one the NPC runs from).
    bool DetectDangerousProjectile();
    Tevra_Guid GetDangerousProjectile() const { return m_uDangerousProjectileGuid; }

    // ---- Home area ------------------------------------------------------------------------------------------------
    const Tevra_Vector_3& GetHomePosition() const { return m_vHomePosition; }
    void SetHomePosition(const Tevra_Vector_3& xPosition) { m_vHomePosition = xPosition; }
    f32 GetHomeRadiusSquared() const { return m_fHomeRadiusSquared; }
    void SetHomeRadiusSquared(f32 fRadiusSquared) { m_fHomeRadiusSquared = fRadiusSquared; }
    // The squared distance from the home centre is not above the home radius squared.
    bool IsInsideHome(const Tevra_Vector_3& xPosition) const;

    // ---- Posture and timers ---------------------------------------------------------------------------------------
    // A posture other than the NPC's, asked while no delay runs, is taken and starts the 2 s delay.
    void SetPosture(u32 uPosture);
    f32 GetPostureDelay() const { return m_fPostureDelay; }
    f32 GetSubStateTimer() const { return m_fSubStateTimer; }
    void SetSubStateTimer(f32 fSeconds) { m_fSubStateTimer = fSeconds; }
    // Seconds since the NPC was last damaged (1.0e30 never), and where the attack came from.
    f32 GetTimeSinceDamaged() const { return m_fTimeSinceDamaged; }
    const Tevra_Vector_3& GetAttackerPosition() const { return m_vAttackerPosition; }
    f32 GetTimeSinceEngaged() const { return m_fTimeSinceEngaged; }
    void SetTimeSinceEngaged(f32 fSeconds) { m_fTimeSinceEngaged = fSeconds; }

    // ---- The line-of-sight queue ----------------------------------------------------------------------------------
    s32 GetLOSTicket() const { return m_iLOSTicket; }
    void SetLOSTicket(s32 iTicket) { m_iLOSTicket = iTicket; }

    // ---- What the movement asks ----------------------------------------------------------------------------------
    // Whether the NPC's AI runs free AI now (an NPC without an AI system is always in free AI).
    bool IsInFreeAI() const;
    // The attractor node the NPC's AI system heads for; 999 none.
    Tevra_Guid GetAttractorNode() const;
    // Whether the NPC's squad manager marks the player's own squad.
    bool IsInPlayersSquad() const;
    // The player the NPC follows as a buddy; 999 none.
    Tevra_Guid GetFollowedPlayer() const;
    // The buddy AI's per-frame step for an NPC of team 1, and its follow step when avoidance halts the NPC.
    void RunBuddyStep();
    void RunBuddyFollowStep();
    // The weapon manager's busy answer.
    bool IsWeaponBusy() const;

    // The reached callback of an attractor go-to started by a pulse: the NPC goes back to its scripted scene.
    static void OnReachedPulsingAttractor(GLYNT_ServerEntity_NPC& rxNPC);

private:
    void UpdateReactionPause();
    void UpdateMovementObject();
    void EvadeProjectiles(bool bFoundNew);
    void HandleAttractorPulse(const GLYNT_AI_Message& rxMessage);
    void HandleAttractorCancel();
    void StopGoTo();
    // The go-to under way carries the request flag.
    bool IsGoToWithFlags(u32 uRequestFlags) const;

    GLYNT_ServerEntity_NPC* m_pxOwner = nullptr;
    std::unique_ptr<GLYNT_FreeAI_StateMachine> m_pxStateMachine;
    std::unique_ptr<GLYNT_BuddyAI_System> m_pxBuddyAI;
    std::unique_ptr<GLYNT_BuddyAI_StateMachine> m_pxBuddyStateMachine;
    std::unique_ptr<GLYNT_FreeAI_MovementSystem> m_pxMovementSystem;
    std::unique_ptr<GLYNT_FreeAI_WeaponManager> m_pxWeaponManager;
    std::unique_ptr<GLYNT_FreeAI_Threat> m_pxThreat;
    std::unique_ptr<GLYNT_FreeAI_Threat> m_pxPreviousThreat;
    u32 m_uCounter = 0;
    Tevra_Guid m_uDangerousProjectileGuid = TEVRA_GUID_UNREGISTERED;
    Tevra_Vector_3 m_vHomePosition;
    Tevra_Vector_3 m_vStateVectorA; // the states' (0 at reset)
    Tevra_Vector_3 m_vStateVectorB;
    f32 m_fHomeRadiusSquared = HOME_RADIUS_SQUARED;
    u32 m_auStateScratch[STATE_SCRATCH_WORDS] = {};
    f32 m_fSubStateTimer = 0.0f;
    u32 m_uStateWordA = 0;
    f32 m_fPostureDelay = 0.0f;
    u32 m_uStateWordB = 0;
    f32 m_fTimeSinceEngaged = NEVER;
    s32 m_iLOSTicket = -1;
    f32 m_fTimeSinceDamaged = NEVER;
    Tevra_Vector_3 m_vAttackerPosition;
    u32 m_uFreeAIFlags = FLAGS_AT_RESET;
    bool m_bEntered = false; // the home area has been placed on the NPC
};
