#pragma once
// The combat behaviours that pull the trigger: Attack_Target (aims at a target and fires by the weapon's AI fire
// mode, or asks for a melee special attack when the target is within reach), Reload (keeps looking at its target
// while it reloads) and Relentless_Fire (a gun helicopter's guns, fired along its heading).

#include "Game/Independent/AI/Behaviour/Combat/GLYNT_AI_Behaviour_Combat.h"

// ID 2.
class GLYNT_AI_Behaviour_Combat_Reload : public GLYNT_AI_Behaviour_Combat
{
public:
    // Records the loaded rounds.
    explicit GLYNT_AI_Behaviour_Combat_Reload(GLYNT_AI_Strategy* pxParentStrategy);

    void OnInitialise() override;
    // While the actor may act: looks at its target, and raises the reload request until the rounds have risen
    // above those recorded or the magazine is full; then it is finished.
    void Update() override;
    bool IsActionPermitted(u32 /*uActionID*/) const override { return false; }
    void SetTarget(Tevra_Guid uTarget) override { m_uTargetGuid = uTarget; }
    // A loaded reload is finished.
    void Save(Tevra_Chunk_Stream& rxCursor) const override { SaveTarget(rxCursor, m_uTargetGuid); }
    u32 GetSaveSize() const override { return TARGET_SAVE_SIZE; }
    bool Load(Tevra_Chunk_Stream& rxCursor) override;

    Tevra_Guid GetTarget() const { return m_uTargetGuid; }
    s32 GetAmmoAtStart() const { return m_iAmmoAtStart; }

private:
    void RecordRounds();

    s32 m_iAmmoAtStart = 0;
    Tevra_Guid m_uTargetGuid = TEVRA_GUID_UNREGISTERED;
};

// ID 3.
class GLYNT_AI_Behaviour_Combat_Attack_Target : public GLYNT_AI_Behaviour_Combat
{
public:
    static constexpr u32 SPECIAL_ATTACK_MELEE_LOW = 8;
    static constexpr u32 SPECIAL_ATTACK_MELEE_HIGH = 9;

    // The fire timer starts with the length of a pause between bursts.
    explicit GLYNT_AI_Behaviour_Combat_Attack_Target(GLYNT_AI_Strategy* pxParentStrategy);

    // Looks at the target; once the actor may fire, either asks its AI once for a melee special attack (AI
    // message 7) or fires by the weapon's AI fire mode. A shot is never raised before the movement is aimed: the
    // timer runs down regardless and the shot goes on the first aimed frame after it ran out.
    void Update() override;
    bool IsActionPermitted(u32 /*uActionID*/) const override { return false; }
    void SetTarget(Tevra_Guid uTarget) override { m_uTargetGuid = uTarget; }
    void Save(Tevra_Chunk_Stream& rxCursor) const override { SaveTarget(rxCursor, m_uTargetGuid); }
    u32 GetSaveSize() const override { return TARGET_SAVE_SIZE; }
    bool Load(Tevra_Chunk_Stream& rxCursor) override { return LoadTarget(rxCursor, m_uTargetGuid); }

    Tevra_Guid GetTarget() const { return m_uTargetGuid; }
    f32 GetFireTimer() const { return m_fFireTimer; }
    bool IsBurstOn() const { return m_bBurstOn; }
    bool IsSpecialAttackRequested() const { return m_bSpecialAttackRequested; }

private:
    // Single and rapid shots: one press once the timer ran out and the aim is on the target.
    void FireShots(bool bAimed, f32 fFrameTime, bool bRapid);
    void FireBursts(bool bAimed, f32 fFrameTime);
    void RaiseTrigger(u32 uRaise, u32 uClear);

    Tevra_Guid m_uTargetGuid = TEVRA_GUID_UNREGISTERED;
    f32 m_fFireTimer = 0.0f;
    bool m_bBurstOn = false;
    bool m_bSpecialAttackRequested = false;
};

// ID 9: a little-bird helicopter's guns (the little-bird strategy decides when it runs).
class GLYNT_AI_Behaviour_Combat_Relentless_Fire : public GLYNT_AI_Behaviour_Combat
{
public:
    using GLYNT_AI_Behaviour_Combat::GLYNT_AI_Behaviour_Combat;
    // Holds the trigger and writes each gun marker's position and orientation into the record's two gun entries.
    void Update() override;
};
