/*
 * Steps through what a human's hands show: idle, firing, reloading, changing weapon, throwing or
 * using an item. Advance, meant for each frame, takes the hand action, then moves the state on by
 * its time, then runs the clock and the raised flag. m_iServerType is the weapon to settle on,
 * while m_iShownType may differ from it during a change or an item use until Finish brings them
 * together.
 */
#include "Game/Independent/Entity/Actor/Human/GLYNT_HandItem.h"

void GLYNT_HandItem::Enter(s32 eState)
{
    // Entering the current state again restarts its time.
    m_eState = eState;
    m_fTimeInState = 0.0f;
}

// Throws, item uses and the special item start only from idle, and a repeat restarts their own state.
void GLYNT_HandItem::StartItem(s32 eState, s32 iItem)
{
    if (m_eState != STATE_IDLE && m_eState != eState)
        return;
    m_iItemType = iItem;
    Enter(eState);
}

void GLYNT_HandItem::Finish()
{
    // A weapon change that arrived during the item is taken over here, so idle does not play it as
    // a change.
    m_iShownType = m_iServerType;
    Enter(STATE_IDLE);
}

void GLYNT_HandItem::ShowShot(s32 iType, bool bFire)
{
    // Both types are set together, or idle would see a difference and start a weapon change after
    // the shot.
    m_iShownType = iType;
    m_iServerType = iType;
    Enter(bFire ? STATE_FIRING : STATE_FIRED);
}

bool GLYNT_HandItem::IsRaisedForAnimation() const
{
    if (m_iServerType == WEAPON_KNIFE)
        return false;
    return m_iRaised != 0 || m_iServerType == 28 || m_iServerType == 22;
}

void GLYNT_HandItem::Advance(u32 uHandAction, f32 fFrameTime, bool bChangeAnimPlaying, f32 fChangeAnimTime)
{
    // 1. The hand action.
    switch (uHandAction)
    {
    case HAND_ACTION_RELOAD:
        // While the action repeats, the time is put back to 0 on each call, so the reload lasts
        // until the first call without it. The raise is requested even when another state keeps
        // the reload from starting.
        if (m_eState == STATE_IDLE || m_eState == STATE_RELOAD)
            Enter(STATE_RELOAD);
        m_iRaiseRequest = 1;
        break;
    case HAND_ACTION_FRAG:
        StartItem(STATE_THROW, WEAPON_GRENADE);
        break;
    case HAND_ACTION_ROCK:
        StartItem(STATE_THROW, WEAPON_THROWN_49);
        break;
    case HAND_ACTION_SMOKE:
        StartItem(STATE_USE, 27);
        break;
    case HAND_ACTION_FLASH:
        StartItem(STATE_USE, 26);
        break;
    case HAND_ACTION_AMMO_BAG:
        StartItem(STATE_USE, WEAPON_USED_50);
        break;
    case HAND_ACTION_SYRINGE:
        // Passes the item type back in, so it stays unchanged.
        StartItem(STATE_SPECIAL, m_iItemType);
        break;
    default:
        break;
    }

    // 2. The state's timing.
    const s32 ePrevious = m_eState;
    // Taken before the switch, so a state entered there is first timed on the next call.
    const f32 t = m_fTimeInState;
    switch (m_eState)
    {
    case STATE_IDLE:
        if (m_iShownType != m_iServerType)
            Enter(STATE_CHANGE);
        break;
    case STATE_FIRING:
    case STATE_FIRED:
        m_iRaiseRequest = 1;
        if (t > 0.0f && (m_iShownType != WEAPON_KNIFE || t >= KNIFE_STROKE_SECONDS))
            Enter(STATE_IDLE);
        break;
    case STATE_RELOAD:
        if (t > 0.0f)
            Enter(STATE_IDLE);
        break;
    case STATE_CHANGE:
        // The first call is skipped because the change animation may not be playing yet, and that
        // would look like its end.
        if (t > 0.0f)
        {
            if (!bChangeAnimPlaying)
                Finish();
            else if (fChangeAnimTime > 0.0f)
                m_iShownType = m_iServerType;
        }
        break;
    case STATE_THROW:
        if (m_iItemType == WEAPON_THROWN_49)
        {
            // The latest time is tested first, so a long frame lands in the right phase. For other
            // items, t = 0.9 shows empty hands, having passed 0.8 but not 1.1.
            if (t >= 1.5f)
                Finish();
            else if (t >= 0.5f)
                m_iShownType = WEAPON_THROWN_49;
        }
        else if (t >= 1.1f)
            Finish();
        else if (t >= 0.8f)
            m_iShownType = WEAPON_EMPTY_HANDS;
        else if (t >= 0.3f)
            m_iShownType = m_iItemType;
        break;
    case STATE_USE:
        // The hands are empty between putting the weapon away and taking the item: t = 0.2 shows
        // none, t = 0.5 the item, t = 1.2 none again.
        if (t > 1.5f)
            Finish();
        else if (t > 1.1f)
            m_iShownType = WEAPON_EMPTY_HANDS;
        else if (t > 0.35f)
            m_iShownType = m_iItemType;
        else if (t > 0.175f)
            m_iShownType = WEAPON_EMPTY_HANDS;
        break;
    case STATE_SPECIAL:
        if (t >= 1.45f)
            Finish();
        else if (t >= 0.25f)
            m_iShownType = WEAPON_SPECIAL_51;
        break;
    default:
        Enter(STATE_IDLE);
        break;
    }

    // 3. The clock.
    m_ePreviousState = ePrevious;
    m_fTimeInState += fFrameTime;

    // 4. Raised: at once on request, lowered 3 s after the request drops (slower while reloading, never while
    // throwing).
    if (m_iRaiseRequest != m_iRaised)
    {
        if (m_iRaiseRequest == 1)
        {
            m_iRaised = 1;
            m_fLoweringTime = 0.0f;
        }
        else
        {
            // At half rate the 3 s become 6 s when all of them pass in a reload.
            const f32 fRate = m_eState == STATE_RELOAD ? 0.5f : (m_eState == STATE_THROW ? 0.0f : 1.0f);
            m_fLoweringTime += fFrameTime * fRate;
            if (m_fLoweringTime >= LOWER_AFTER_SECONDS)
            {
                m_fLoweringTime = LOWER_AFTER_SECONDS;
                m_iRaised = 0;
            }
        }
    }
    else
    {
        // A request renewed before the weapon is lowered ends up here, so the next wait starts
        // from zero.
        m_fLoweringTime = 0.0f;
    }
}
