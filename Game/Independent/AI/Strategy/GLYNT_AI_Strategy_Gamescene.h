#pragma once
// GLYNT_AI_Strategy_Gamescene: the strategy of an NPC led by scripted scenes. It attacks what its squad sees, looks at
// what the squad only heard of, scans when it has stood still a while, reloads, uses a gun turret it sits at and
// carries out the special attack (a grenade, a melee blow) that AI message 7 asks for.
//
// Saved words: target guid, state, pending special-attack type, pending position x, y, z, pending guid (28 bytes).

#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_AI_Strategy_Gamescene : public GLYNT_AI_Strategy
{
public:
    enum eState : u32
    {
        STATE_IDLE = 0,
        STATE_SCANNING = 1,
        STATE_RELOAD = 2,
        STATE_ATTACK = 3,
        STATE_LOOK_AT = 4,
        STATE_USING_GUNTURRET = 5,
        STATE_SPECIAL_ATTACK = 6,
        NUM_STATES = 7,
    };
    static constexpr u32 OWN_SAVE_SIZE = 28;
    static constexpr u32 SPECIAL_ATTACK_NONE = 0;
    static constexpr u32 NUM_SPECIAL_ATTACK_TYPES = 10; // the special-attack types run 0 (none) to 9
    // Standing still longer than this turns idling into scanning.
    static constexpr f32 SCAN_AFTER_STILL = 2.0f;
    // The combat behaviour of each state.
    static constexpr u32 STATE_BEHAVIOURS[NUM_STATES] = {
        GLYNT_AI_BEHAVIOUR_COMBAT_IDLE,          GLYNT_AI_BEHAVIOUR_COMBAT_HUMAN_SCAN,
        GLYNT_AI_BEHAVIOUR_COMBAT_RELOAD,        GLYNT_AI_BEHAVIOUR_COMBAT_ATTACK_TARGET,
        GLYNT_AI_BEHAVIOUR_COMBAT_LOOK_AT,       GLYNT_AI_BEHAVIOUR_COMBAT_USING_GUNTURRET,
        GLYNT_AI_BEHAVIOUR_COMBAT_SPECIAL_ATTACK,
    };

    explicit GLYNT_AI_Strategy_Gamescene(GLYNT_AI_System* pxParentSystem);

    void Initialise() override;
    void Think() override;
    void HandleMessage(const GLYNT_AI_Message& xMessage) override;

    u32 GetState() const override { return m_eState; }
    Tevra_Guid GetTargetGuid() const override { return m_uTargetGuid; }
    u32 GetPendingSpecialAttack() const { return m_ePendingSpecialAttack; }
    const Tevra_Vector_3& GetPendingPosition() const { return m_xPendingPosition; }
    Tevra_Guid GetPendingGuid() const { return m_uPendingGuid; }

protected:
    void SaveOwn(Tevra_Chunk_Stream& rxCursor) const override;
    u32 GetOwnSaveSize() const override { return OWN_SAVE_SIZE; }
    bool LoadOwn(Tevra_Chunk_Stream& rxCursor) override;

private:
    void EnterState(u32 eState);
    void ClearPendingSpecialAttack();
    // Steps shared by the states that leave for the gun turret or the special attack; true when the state changed
    // (rbThinkAgain when the new state thinks at once).
    bool CheckTurretAndSpecialAttack(bool& rbThinkAgain);
    // One think; true when the strategy thinks again at once.
    bool ThinkOnce();

    u32 m_eState = STATE_IDLE;
    Tevra_Guid m_uTargetGuid = TEVRA_GUID_UNREGISTERED;
    u32 m_ePendingSpecialAttack = SPECIAL_ATTACK_NONE;
    Tevra_Vector_3 m_xPendingPosition;
    Tevra_Guid m_uPendingGuid = TEVRA_GUID_UNREGISTERED;
};
