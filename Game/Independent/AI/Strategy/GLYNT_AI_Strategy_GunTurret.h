#pragma once
// GLYNT_AI_Strategy_GunTurret: the strategy of a gun turret. While an AI gunner that counts sits in its seat it scans,
// attacks what its squad sees and looks at what the squad only heard of.
//
// Saved words: state, target guid (8 bytes).

#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy.h"

class GLYNT_AI_Strategy_GunTurret : public GLYNT_AI_Strategy
{
public:
    enum eState : u32
    {
        STATE_IDLE = 0,
        STATE_SCANNING = 1,
        STATE_ATTACK = 2,
        STATE_LOOK_AT = 3,
        NUM_STATES = 4,
    };
    static constexpr u32 OWN_SAVE_SIZE = 8;
    static constexpr u32 STATE_BEHAVIOURS[NUM_STATES] = {
        GLYNT_AI_BEHAVIOUR_COMBAT_IDLE,
        GLYNT_AI_BEHAVIOUR_COMBAT_TURRET_SCAN,
        GLYNT_AI_BEHAVIOUR_COMBAT_ATTACK_TARGET,
        GLYNT_AI_BEHAVIOUR_COMBAT_LOOK_AT,
    };

    explicit GLYNT_AI_Strategy_GunTurret(GLYNT_AI_System* pxParentSystem);

    void Initialise() override;
    void Think() override;

    u32 GetState() const override { return m_eState; }
    Tevra_Guid GetTargetGuid() const override { return m_uTargetGuid; }

protected:
    void SaveOwn(Tevra_Chunk_Stream& rxCursor) const override;
    u32 GetOwnSaveSize() const override { return OWN_SAVE_SIZE; }
    bool LoadOwn(Tevra_Chunk_Stream& rxCursor) override;

private:
    void EnterState(u32 eState);
    bool ThinkOnce();

    u32 m_eState = STATE_IDLE;
    Tevra_Guid m_uTargetGuid = TEVRA_GUID_UNREGISTERED;
};
