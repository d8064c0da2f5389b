#pragma once
// GLYNT_AI_Behaviour_Combat_Special_Attack (ID 6): a melee stab, a thrown grenade or an item handed over. It turns
// to the aim point (following its target while that lives), asks the weapon for the special attack, waits out the
// wind-up, releases the item and waits out the follow-through:
//
//   state 0  aiming: once aimed, asks for the attack until the weapon enters its special-attack state (13)
//   state 1  wind-up: after the type's wind-up the item is released
//   state 2  follow-through
//   state 3  done: the behaviour is finished
//
// Saved data (28 bytes): type, aim x, y, z, a state word (3 once past the release, else 0), the target guid, then
// the root's flags word. A behaviour saved past its release is restored finished; one saved before it aims again.

#include "Game/Independent/AI/Behaviour/Combat/GLYNT_AI_Behaviour_Combat.h"

class GLYNT_AI_Behaviour_Combat_Special_Attack : public GLYNT_AI_Behaviour_Combat
{
public:
    static constexpr u32 NUM_SPECIAL_ATTACKS = 10;
    static constexpr u32 SPECIAL_ATTACK_NONE = 0;
    static constexpr u32 SAVE_SIZE = 24 + ROOT_SAVE_SIZE;

    enum eState : u32
    {
        STATE_AIMING = 0,
        STATE_WIND_UP = 1,
        STATE_FOLLOW_THROUGH = 2,
        STATE_DONE = 3,
        NUM_STATES = 4,
    };

    using GLYNT_AI_Behaviour_Combat::GLYNT_AI_Behaviour_Combat;

    // Seconds of the wind-up (state 1) and the follow-through (state 2) of a type; 0 outside 0-9.
    static f32 GetWindUpTime(u32 uType);
    static f32 GetFollowThroughTime(u32 uType);

    void Update() override;
    bool IsActionPermitted(u32 /*uActionID*/) const override { return false; }
    void SetSpecialAttack(u32 uType, const Tevra_Vector_3& xPosition, Tevra_Guid uTarget) override;
    void Save(Tevra_Chunk_Stream& rxCursor) const override;
    u32 GetSaveSize() const override { return SAVE_SIZE; }
    // Refuses a type outside 0-9, an aim point that is not a number or a state word other than 0 and 3.
    bool Load(Tevra_Chunk_Stream& rxCursor) override;

    u32 GetSpecialAttack() const { return m_eSpecialAttack; }
    const Tevra_Vector_3& GetAimPosition() const { return m_xAimPosition; }
    u32 GetState() const { return m_eSpecialAttackState; }
    f32 GetStateTime() const { return m_fStateTime; }
    Tevra_Guid GetTarget() const { return m_uTargetGuid; }

private:
    void EnterState(u32 eState);

    u32 m_eSpecialAttack = SPECIAL_ATTACK_NONE;
    Tevra_Vector_3 m_xAimPosition;
    u32 m_eSpecialAttackState = STATE_AIMING;
    f32 m_fStateTime = 0.0f;
    Tevra_Guid m_uTargetGuid = TEVRA_GUID_UNREGISTERED;
    bool m_bMissingTypeReported = false;
};
