#pragma once
// GLYNT_AI_Strategy_Civilian: the strategy of a civilian NPC. Every 10 to 30 seconds a calm civilian looks for a
// player near it that its squad has confirmed; it then calls out and throws at him (the special attack) until the
// throw is done.
//
// Saved words: thinks until the next scan, state, target guid (12 bytes).

#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_AI_Strategy_Civilian : public GLYNT_AI_Strategy
{
public:
    enum eState : u32
    {
        STATE_IDLE = 0,
        STATE_THROW = 1,
        NUM_STATES = 2,
    };
    static constexpr u32 OWN_SAVE_SIZE = 12;
    static constexpr u32 STATE_BEHAVIOURS[NUM_STATES] = {
        GLYNT_AI_BEHAVIOUR_COMBAT_IDLE,
        GLYNT_AI_BEHAVIOUR_COMBAT_SPECIAL_ATTACK,
    };
    static constexpr f32 SCAN_RANGE_SQUARED = 225.0f; // 15 m
    static constexpr s32 SCAN_THINKS_BASE = 100;      // the thinks to the next scan: 100 + a draw in 0..200
    static constexpr u32 SCAN_THINKS_DRAW_RANGE = 201;
    static constexpr f32 THROW_SPEED = 30.0f;
    static constexpr u32 THROW_SPECIAL_ATTACK = 4;
    static constexpr u32 SPOTTED_DIALOGUE_TYPE = 2;
    static constexpr u32 MAX_SCANNED_PLAYERS = 8;
    static constexpr f32 MAX_THROW_ELEVATION = 0.785398163f; // pi/4
    // The most thinks a saved count may hold: the longest wait drawn.
    static constexpr s32 MAX_THINKS_UNTIL_SCAN = SCAN_THINKS_BASE + static_cast<s32>(SCAN_THINKS_DRAW_RANGE) - 1;

    explicit GLYNT_AI_Strategy_Civilian(GLYNT_AI_System* pxParentSystem);

    void Initialise() override;
    void Think() override;

    u32 GetState() const override { return m_eState; }
    Tevra_Guid GetTargetGuid() const override { return m_uTargetGuid; }
    s32 GetThinksUntilScan() const { return m_iThinksUntilScan; }

    // The elevation of a throw at fSpeed over a horizontal distance fDistance to a point fHeight above the
    // thrower, held to [0, pi/4]; pi/4 when no throw at that speed reaches it.
    static f32 GetThrowElevation(f32 fDistance, f32 fHeight, f32 fSpeed);
    // The point to aim at so that the throw at that elevation lands on the target.
    static Tevra_Vector_3 GetThrowAimPoint(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTarget);

protected:
    void SaveOwn(Tevra_Chunk_Stream& rxCursor) const override;
    u32 GetOwnSaveSize() const override { return OWN_SAVE_SIZE; }
    bool LoadOwn(Tevra_Chunk_Stream& rxCursor) override;

private:
    void EnterState(u32 eState);
    bool ThinkOnce();

    u32 m_eState = STATE_IDLE;
    Tevra_Guid m_uTargetGuid = TEVRA_GUID_UNREGISTERED;
    s32 m_iThinksUntilScan = 0;
};
