#pragma once
// GLYNT_FreeAI_WeaponManager: a free-AI NPC fires in rhythm: spells of 0.5 to 0.75 s of fire at its threat, pauses
// of 1.25 to 2 s between them, and a reload when the magazine runs dry. It answers the weapon questions of the free-AI
// states and of the movement system (empty, full, busy, may it reload, would a shot hit a friend) and acts through the
// NPC's control record and its AI movement object. One per NPC, owned by its free-AI system.
//
// Main thread, server only.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class GLYNT_ServerEntity_NPC;
struct GLYNT_WeaponControlData;

class GLYNT_FreeAI_WeaponManager
{
public:
    static constexpr f32 MIN_FIRE_SECONDS = 0.5f;
    static constexpr f32 MAX_FIRE_SECONDS = 0.75f;
    static constexpr f32 MIN_PAUSE_SECONDS = 1.25f;
    static constexpr f32 MAX_PAUSE_SECONDS = 2.0f;
    static constexpr s32 AI_FIRE_MODE_HELD = 2; // the trigger is held through a spell
    static constexpr f32 FRIEND_ANGLE = 0.1745f;  // 10 degrees either side of the line of fire
    static constexpr f32 FRIEND_HEIGHT_DIFFERENCE = 2.0f;

    // "Expecting valid owner" without one. The timers start with new durations.
    explicit GLYNT_FreeAI_WeaponManager(GLYNT_ServerEntity_NPC* pxOwner);

    // Both timers to 0 with new durations, the first-pause flag clear.
    void RestartFireTimers();
    // The spell counts as over: the next UpdateFiring starts a pause (of fPauseDuration when above 0).
    void ForceFireReady(f32 fPauseDuration);

    // The inventory asks for a reload (an empty magazine, or a low one).
    bool WantsReload() const;
    // The current weapon's loaded rounds are 0 (so too without a weapon).
    bool IsMagazineEmpty() const;
    // The loaded rounds equal the current weapon's magazine size.
    bool IsFullyLoaded() const;
    // The NPC's current action has time left.
    bool IsBusy() const;

    // Fully loaded: the fire timers restart, true. Busy: false. Otherwise the reload is asked for and the fire
    // released, false.
    bool UpdateReload();
    // The frame's step of the rhythm: fire, pause, or (with an empty magazine) a reload.
    void UpdateFiring();
    // Whether a friend stands in the line of fire towards the target (an unknown target: false).
    bool IsFriendInLineOfFire(Tevra_Guid uTarget) const;

    f32 GetFireTime() const { return m_fFireTime; }
    f32 GetFireDuration() const { return m_fFireDuration; }
    f32 GetPauseTime() const { return m_fPauseTime; }
    f32 GetPauseDuration() const { return m_fPauseDuration; }
    bool IsFirstPauseFrame() const { return m_bFirstPauseFrame; }

private:
    // The NPC's control record (one is given to an NPC that has none yet).
    GLYNT_WeaponControlData* GetControls() const;
    void RequestReload() const;
    void Fire() const;

    GLYNT_ServerEntity_NPC* m_pxOwner = nullptr;
    f32 m_fFireTime = 0.0f;
    f32 m_fFireDuration = MIN_FIRE_SECONDS;
    f32 m_fPauseTime = 0.0f;
    f32 m_fPauseDuration = MIN_PAUSE_SECONDS;
    bool m_bFirstPauseFrame = false;
};
