#pragma once
// GLYNT_HandItem: what a client human's hand shows and which upper-body action it plays. The server sends the
// weapon it holds, whether it aims, and a 3-bit weapon-action code; the hand turns them into a timed state, so that
// a thrown grenade shows in the hand while the throw plays and a weapon change shows the new weapon once the draw
// has begun.
//
// States: 0 idle, 1 and 2 firing (1 held for the knife's stroke), 3 the reload (code 1), 4 weapon change,
// 5 throwing, 6 using an item, 7 the special item. Weapon-action codes: 1 reload, 2 throw a grenade (25), 3 use
// item 27, 4 use item 26, 5 throw pseudo-weapon 49, 6 use pseudo-weapon 50, 7 the special item (shown as 51).

#include "Independent/Core/Tevra_Types.h"

class GLYNT_HandItem
{
public:
    enum eState : s32
    {
        STATE_IDLE = 0,
        STATE_FIRING = 1,
        STATE_FIRED = 2,
        STATE_RELOAD = 3,
        STATE_CHANGE = 4,
        STATE_THROW = 5,
        STATE_USE = 6,
        STATE_SPECIAL = 7,
        NUM_STATES = 8,
    };

    // The server's weapon-action code (3 bits of the human update): a reload, the special attack under way
    // (its type + 1) or the syringe in use.
    enum : u32
    {
        HAND_ACTION_NONE = 0,
        HAND_ACTION_RELOAD = 1,
        HAND_ACTION_FRAG = 2,
        HAND_ACTION_SMOKE = 3,
        HAND_ACTION_FLASH = 4,
        HAND_ACTION_ROCK = 5,
        HAND_ACTION_AMMO_BAG = 6,
        HAND_ACTION_SYRINGE = 7,
    };

    static constexpr s32 WEAPON_EMPTY_HANDS = 0;
    static constexpr s32 WEAPON_GRENADE = 25;
    static constexpr s32 WEAPON_KNIFE = 29;
    static constexpr s32 WEAPON_THROWN_49 = 49;
    static constexpr s32 WEAPON_USED_50 = 50;
    static constexpr s32 WEAPON_SPECIAL_51 = 51;
    static constexpr f32 KNIFE_STROKE_SECONDS = 0.75f;
    static constexpr f32 LOWER_AFTER_SECONDS = 3.0f;

    // One step: the hand action first, then the state's timing, then the raised rule. bChangeAnimPlaying and
    // fChangeAnimTime describe the weapon-change secondary animation (type 4) of the human, when one plays.
    void Advance(u32 uHandAction, f32 fFrameTime, bool bChangeAnimPlaying, f32 fChangeAnimTime);
    // A shot shown by the server's report (the attack message): state 1 with the fire flag, else 2.
    void ShowShot(s32 iType, bool bFire);

    // Raised for the animation: types 22 and 28 always, the knife never.
    bool IsRaisedForAnimation() const;

    s32 m_eState = STATE_IDLE;
    s32 m_iShownType = 0;
    s32 m_iServerType = 0;
    s32 m_iItemType = 0;
    s32 m_iRaised = 0;
    s32 m_iRaiseRequest = 0;
    f32 m_fLoweringTime = 0.0f;
    s32 m_ePreviousState = STATE_IDLE;
    f32 m_fTimeInState = 0.0f;

private:
    void Enter(s32 eState);
    void StartItem(s32 eState, s32 iItem);
    void Finish();
};
