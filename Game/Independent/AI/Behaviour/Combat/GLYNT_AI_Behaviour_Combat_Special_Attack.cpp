/*
 * Carries one special attack from aiming through release to recovery, as a state machine stepped
 * by Update. The request is repeated in the control record until the weapon reports its
 * special-attack state; from then on m_fStateTime decides when to move on. SetSpecialAttack has to
 * come before the first Update, or the behaviour finishes without acting. A save keeps only
 * whether the release has happened, so a loaded attack either starts again from aiming or is
 * already over.
 */
#include "Game/Independent/AI/Behaviour/Combat/GLYNT_AI_Behaviour_Combat_Special_Attack.h"

#include "Game/Independent/Rules/GLYNT_Weapon_ControlData.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <bit>
#include <cmath>

namespace
{
// Seconds, by special-attack type 0-9.
constexpr f32 s_afWindUp[GLYNT_AI_Behaviour_Combat_Special_Attack::NUM_SPECIAL_ATTACKS] = {
    0.25f, 0.25f, 1.1f, 1.1f, 1.5f, 0.25f, 0.25f, 0.25f, 0.4f, 0.4f};
// Indexed by type like the wind-ups. Types 8 and 9, the melee types Attack_Target asks for, need a
// little over 0.4 + 1.25 = 1.65 s from wind-up to done.
constexpr f32 s_afFollowThrough[GLYNT_AI_Behaviour_Combat_Special_Attack::NUM_SPECIAL_ATTACKS] = {
    0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 1.25f, 1.25f};
// The state word saved for a behaviour past its release.
constexpr u32 SAVED_STATE_DONE = GLYNT_AI_Behaviour_Combat_Special_Attack::STATE_DONE;
} // namespace

f32 GLYNT_AI_Behaviour_Combat_Special_Attack::GetWindUpTime(u32 uType)
{
    return uType < NUM_SPECIAL_ATTACKS ? s_afWindUp[uType] : 0.0f;
}

f32 GLYNT_AI_Behaviour_Combat_Special_Attack::GetFollowThroughTime(u32 uType)
{
    return uType < NUM_SPECIAL_ATTACKS ? s_afFollowThrough[uType] : 0.0f;
}

void GLYNT_AI_Behaviour_Combat_Special_Attack::SetSpecialAttack(u32 uType, const Tevra_Vector_3& xPosition,
                                                                Tevra_Guid uTarget)
{
    // A type out of range becomes SPECIAL_ATTACK_NONE, which Update treats as an attack that was
    // not set.
    m_eSpecialAttack = uType < NUM_SPECIAL_ATTACKS ? uType : SPECIAL_ATTACK_NONE;
    m_xAimPosition = xPosition;
    m_uTargetGuid = uTarget;
}

void GLYNT_AI_Behaviour_Combat_Special_Attack::EnterState(u32 eState)
{
    m_eSpecialAttackState = eState;
    // Update adds the frame time after its switch, so a state entered there begins its next frame
    // with one frame already counted.
    m_fStateTime = 0.0f;
}

void GLYNT_AI_Behaviour_Combat_Special_Attack::Update()
{
    if (m_eSpecialAttack == SPECIAL_ATTACK_NONE)
    {
        // The strategy sets the attack before the first frame; without one there is nothing to do.
        if (!m_bMissingTypeReported)
            TEVRA_ASSERT(m_eSpecialAttack != SPECIAL_ATTACK_NONE, "Should have data set by now!");
        // Limits the report to one for each object, however often Update runs.
        m_bMissingTypeReported = true;
        SetFinished(true);
        return;
    }

    RefreshControls();
    Tevra_Vector_3 xTarget;
    bool bAlive = false;
    // Only a living target moves the aim point; if it dies or disappears, the attack carries on at
    // the last point.
    if (World().FindActor(m_uTargetGuid, xTarget, bAlive) && bAlive)
        m_xAimPosition = xTarget;
    World().LookAt(Strategy(), m_xAimPosition);

    switch (m_eSpecialAttackState)
    {
    case STATE_AIMING:
        if (!World().IsAimed(Strategy()))
            break;
        // The weapon's state is read first, so the request stops once the weapon has taken it up.
        // The old type is masked out before the new one is shifted in, because OR-ing 8 over a
        // leftover 1 would ask for 9.
        if (World().GetCurrentWeaponState(Strategy()) == GLYNT_WEAPONSTATE_SPECIAL_ATTACK)
            EnterState(STATE_WIND_UP);
        else if (m_pxControls)
            m_pxControls->m_uFlags = (m_pxControls->m_uFlags & ~GLYNT_WeaponControlData::SPECIAL_MASK) |
                                     (m_eSpecialAttack << GLYNT_WeaponControlData::SPECIAL_SHIFT);
        break;
    case STATE_WIND_UP:
        // Releases on the first frame past the wind-up. With 0.1 s frames and a wind-up of 0.25 s,
        // the times seen are 0.1, 0.2 and 0.3, so the third frame releases.
        if (m_fStateTime > GetWindUpTime(m_eSpecialAttack))
        {
            // The state changes in the same step, so the release is asked for once per attack.
            World().ReleaseCurrentItem(Strategy());
            EnterState(STATE_FOLLOW_THROUGH);
        }
        break;
    case STATE_FOLLOW_THROUGH:
        if (m_fStateTime > GetFollowThroughTime(m_eSpecialAttack))
            EnterState(STATE_DONE);
        break;
    case STATE_DONE: SetFinished(true); break;
    default: TEVRA_FAIL("Unhandled state"); break;
    }
    m_fStateTime += Tevra_Timers::GetGameFrameTime();
}

void GLYNT_AI_Behaviour_Combat_Special_Attack::Save(Tevra_Chunk_Stream& rxCursor) const
{
    const bool bReleased =
        m_eSpecialAttackState == STATE_FOLLOW_THROUGH || m_eSpecialAttackState == STATE_DONE;
    // The order of these words must match the indices used in Load.
    rxCursor << m_eSpecialAttack << m_xAimPosition.x << m_xAimPosition.y << m_xAimPosition.z
             << (bReleased ? SAVED_STATE_DONE : static_cast<u32>(STATE_AIMING)) << m_uTargetGuid;
    GLYNT_AI_Behaviour::Save(rxCursor);
}

bool GLYNT_AI_Behaviour_Combat_Special_Attack::Load(Tevra_Chunk_Stream& rxCursor)
{
    // Type, aim x, y, z, state word, target.
    u32 auWords[6] = {};
    if (!ReadSavedWords(rxCursor, auWords, 6))
        return false;
    const u32 uType = auWords[0];
    const Tevra_Vector_3 xAim(std::bit_cast<f32>(auWords[1]), std::bit_cast<f32>(auWords[2]),
                              std::bit_cast<f32>(auWords[3]));
    const u32 uState = auWords[4];
    const Tevra_Guid uTarget = auWords[5];
    // Checked before any attack member is written, so a refused record leaves them as they were.
    // The two middle states are refused because Save does not write them.
    if (uType >= NUM_SPECIAL_ATTACKS || !std::isfinite(xAim.x) || !std::isfinite(xAim.y) || !std::isfinite(xAim.z) ||
        (uState != STATE_AIMING && uState != SAVED_STATE_DONE))
        return false;
    if (!GLYNT_AI_Behaviour::Load(rxCursor))
        return false;
    m_eSpecialAttack = uType;
    m_xAimPosition = xAim;
    m_uTargetGuid = uTarget;
    EnterState(uState);
    // Past its release the attack is over: it comes back finished rather than throwing a second time.
    if (uState == SAVED_STATE_DONE)
        SetFinished(true);
    // Saved before the strategy named its attack: nothing to do, and nothing to report about a saved game.
    if (uType == SPECIAL_ATTACK_NONE)
    {
        m_bMissingTypeReported = true;
        SetFinished(true);
    }
    return true;
}
