#pragma once
// GLYNT_AI_Strategy_LittleBird: the strategy of a little-bird gun helicopter. It fires relentlessly while AI message 8
// has given it leave to fire at will, and idles otherwise.
//
// Saved words: the little-bird flags (4 bytes). The state is not saved: a loaded little bird starts idle, keeps the
// combat behaviour the base's load restored and chooses again at its next think.

#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy.h"

class GLYNT_AI_Strategy_LittleBird : public GLYNT_AI_Strategy
{
public:
    enum eState : u32
    {
        STATE_IDLE = 0,
        STATE_FIRING = 1,
        NUM_STATES = 2,
    };
    enum : u32
    {
        FLAG_FIRE_AT_WILL = 1u << 0,
    };
    static constexpr u32 OWN_SAVE_SIZE = 4;
    static constexpr u32 STATE_BEHAVIOURS[NUM_STATES] = {
        GLYNT_AI_BEHAVIOUR_COMBAT_IDLE,
        GLYNT_AI_BEHAVIOUR_COMBAT_RELENTLESS_FIRE,
    };

    explicit GLYNT_AI_Strategy_LittleBird(GLYNT_AI_System* pxParentSystem);

    void Initialise() override;
    void Think() override;
    void HandleMessage(const GLYNT_AI_Message& xMessage) override;

    u32 GetState() const override { return m_eState; }
    u32 GetLittleBirdFlags() const { return m_uLittleBirdFlags; }

protected:
    void SaveOwn(Tevra_Chunk_Stream& rxCursor) const override;
    u32 GetOwnSaveSize() const override { return OWN_SAVE_SIZE; }
    bool LoadOwn(Tevra_Chunk_Stream& rxCursor) override;

private:
    void EnterState(u32 eState);

    u32 m_eState = STATE_IDLE;
    u32 m_uLittleBirdFlags = 0;
};
