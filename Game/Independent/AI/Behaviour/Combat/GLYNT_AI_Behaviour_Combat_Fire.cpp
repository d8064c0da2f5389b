/*
 * Turns a target into trigger and reload requests on the owner's control record. Each Update
 * refreshes the record, asks the combat world about the actor, its aim or its weapon, and sets
 * flags; a melee goes out as a message to the AI system instead. Attack_Target has one timer, used
 * as the wait between shots or as the length of the current burst or gap. Reload judges its
 * progress against a count of rounds recorded earlier, and Relentless_Fire also writes where the
 * guns are and where they point.
 */
#include "Game/Independent/AI/Behaviour/Combat/GLYNT_AI_Behaviour_Combat_Fire.h"

#include "Game/Independent/AI/System/GLYNT_AI_Message.h"
#include "Game/Independent/Rules/GLYNT_Weapon_ControlData.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"

#include <bit>

namespace
{
// A single shot's pause, and a rapid one's; r in [0, 1).
f32 SingleShotDelay(f32 fRandom)
{
    // Gives 0.75 s up to just under 1.5 s; a draw of 0.5 waits 1.125 s.
    return 0.75f * (1.0f + fRandom);
}

f32 RapidShotDelay(f32 fRandom)
{
    // Gives 0.1 s up to just under 0.15 s; a draw of 0.5 waits 0.125 s.
    return 0.1f + 0.05f * fRandom;
}
} // namespace

// ---- Reload ------------------------------------------------------------------------------------------------------

GLYNT_AI_Behaviour_Combat_Reload::GLYNT_AI_Behaviour_Combat_Reload(GLYNT_AI_Strategy* pxParentStrategy)
    : GLYNT_AI_Behaviour_Combat(pxParentStrategy)
{
    RecordRounds();
}

void GLYNT_AI_Behaviour_Combat_Reload::OnInitialise()
{
    // Replaces the count taken by the constructor, so Update compares with the rounds loaded at
    // this point.
    RecordRounds();
}

void GLYNT_AI_Behaviour_Combat_Reload::RecordRounds()
{
    u32 uLoaded = 0, uMagazine = 0;
    // Without a parent strategy or a current weapon the count is 0.
    m_iAmmoAtStart = m_pxParentStrategy && World().GetRounds(Strategy(), uLoaded, uMagazine) ? static_cast<s32>(uLoaded)
                                                                                             : 0;
}

void GLYNT_AI_Behaviour_Combat_Reload::Update()
{
    RefreshControls();
    if (!World().IsReadyToAct(Strategy()))
        return;
    // The result is ignored, so a missing target does not hold up the reload. Standing before the
    // finished test, the look goes on after the reload is over.
    LookAtActor(m_uTargetGuid);
    if (IsFinished())
        return;
    u32 uLoaded = 0, uMagazine = 0;
    const bool bHasWeapon = World().GetRounds(Strategy(), uLoaded, uMagazine);
    // Both comparisons are needed: a rise in rounds ends a reload that fills only part of the
    // magazine, and the magazine test ends one that began full. With 5 rounds recorded and a
    // magazine of 30, the request is raised while 5 or fewer are loaded and stops at 6. Losing the
    // weapon also finishes the reload.
    if (bHasWeapon && static_cast<s32>(uLoaded) <= m_iAmmoAtStart && uLoaded < uMagazine)
    {
        if (m_pxControls)
            m_pxControls->m_uFlags |= GLYNT_WeaponControlData::RELOAD;
        return;
    }
    SetFinished(true);
}

bool GLYNT_AI_Behaviour_Combat_Reload::Load(Tevra_Chunk_Stream& rxCursor)
{
    if (!LoadTarget(rxCursor, m_uTargetGuid))
        return false;
    // The reload it was waiting for was not saved with it.
    SetFinished(true);
    return true;
}

// ---- Attack_Target -----------------------------------------------------------------------------------------------

GLYNT_AI_Behaviour_Combat_Attack_Target::GLYNT_AI_Behaviour_Combat_Attack_Target(GLYNT_AI_Strategy* pxParentStrategy)
    : GLYNT_AI_Behaviour_Combat(pxParentStrategy)
{
    // m_bBurstOn starts false, so a burst weapon waits this time out before its first burst. The
    // same wait delays the first single or rapid shot.
    if (m_pxParentStrategy)
        m_fFireTimer = World().GetBurstTime(Strategy(), false, Tevra_Random::GetFloat());
}

void GLYNT_AI_Behaviour_Combat_Attack_Target::Update()
{
    // Nothing in this class clears the flag, so after its one melee request this object neither
    // looks nor fires again.
    if (m_bSpecialAttackRequested)
        return;
    RefreshControls();
    Tevra_Vector_3 xTarget;
    bool bAlive = false;
    if (!World().FindActor(m_uTargetGuid, xTarget, bAlive))
        return;
    World().LookAt(Strategy(), xTarget);
    // Tested after the look, so the actor keeps tracking its target while it may not fire. The
    // fire timer is run further down and therefore stands still during that time.
    if (!World().CanFire(Strategy()))
        return;
    const bool bAimed = World().IsAimed(Strategy());

    bool bLow = false;
    // The record must be tested before it is dereferenced for the check. An actor that is not
    // aimed skips the melee check and goes on to the firing code, where the timer runs.
    if (bAimed && m_pxControls && World().CanMeleeTarget(Strategy(), *m_pxControls, xTarget, bLow))
    {
        const u32 uType = (bLow || World().IsCrouched(Strategy())) ? SPECIAL_ATTACK_MELEE_LOW
                                                                    : SPECIAL_ATTACK_MELEE_HIGH;
        // The message carries 32-bit words, so the floats travel as their bit patterns. The point
        // takes x and z from the target but y from the actor's own eye position.
        GLYNT_AI_Message xMessage(GLYNT_AI_MESSAGE_SPECIAL_ATTACK, uType, std::bit_cast<u32>(xTarget.x),
                                  std::bit_cast<u32>(m_pxControls->m_xEyePosition.y), std::bit_cast<u32>(xTarget.z),
                                  m_uTargetGuid);
        // Marked first: the message may come straight back to this behaviour through the strategy.
        m_bSpecialAttackRequested = true;
        World().SendMessage(Strategy(), xMessage);
        return;
    }

    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    switch (World().GetAIFireMode(Strategy()))
    {
    case GLYNT_AI_CombatWorld::FIRE_MODE_SINGLE: FireShots(bAimed, fFrameTime, false); break;
    case GLYNT_AI_CombatWorld::FIRE_MODE_BURSTS: FireBursts(bAimed, fFrameTime); break;
    case GLYNT_AI_CombatWorld::FIRE_MODE_RAPID:
    case GLYNT_AI_CombatWorld::FIRE_MODE_RAPID_2: FireShots(bAimed, fFrameTime, true); break;
    default: break; // no current weapon: nothing to fire
    }
}

void GLYNT_AI_Behaviour_Combat_Attack_Target::FireShots(bool bAimed, f32 fFrameTime, bool bRapid)
{
    // The timer keeps running down while the aim is off, so the shot goes on the first aimed frame.
    m_fFireTimer -= fFrameTime;
    if (m_fFireTimer >= 0.0f || !bAimed)
        return;
    const f32 fRandom = Tevra_Random::GetFloat();
    // The delay replaces the timer instead of being added to it, so time that ran over while the
    // aim was off is not repaid with extra shots.
    m_fFireTimer = bRapid ? RapidShotDelay(fRandom) : SingleShotDelay(fRandom);
    RaiseTrigger(GLYNT_WeaponControlData::PRIMARY_PRESSED, GLYNT_WeaponControlData::PRIMARY_HELD);
}

void GLYNT_AI_Behaviour_Combat_Attack_Target::FireBursts(bool bAimed, f32 fFrameTime)
{
    m_fFireTimer -= fFrameTime;
    // The phase flips first, so the time drawn is that of the phase now starting. Bursts and gaps
    // alternate whether the aim is on or not, so a whole burst can pass without a shot.
    if (m_fFireTimer < 0.0f)
    {
        m_bBurstOn = !m_bBurstOn;
        m_fFireTimer = World().GetBurstTime(Strategy(), m_bBurstOn, Tevra_Random::GetFloat());
    }
    if (m_bBurstOn && bAimed)
        RaiseTrigger(GLYNT_WeaponControlData::PRIMARY_HELD, GLYNT_WeaponControlData::PRIMARY_PRESSED);
}

void GLYNT_AI_Behaviour_Combat_Attack_Target::RaiseTrigger(u32 uRaise, u32 uClear)
{
    if (!m_pxControls)
        return;
    // Sets one trigger flag and clears the other in one write, leaving the other requests in the
    // word alone.
    m_pxControls->m_uFlags = (m_pxControls->m_uFlags | uRaise) & ~uClear;
    m_pxControls->m_uTarget = m_uTargetGuid;
}

// ---- Relentless_Fire ---------------------------------------------------------------------------------------------

void GLYNT_AI_Behaviour_Combat_Relentless_Fire::Update()
{
    RefreshControls();
    if (!m_pxControls)
        return;
    // Done before the markers are looked up, so the trigger is held even when GetGunMarkers fails.
    m_pxControls->m_uFlags = (m_pxControls->m_uFlags | GLYNT_WeaponControlData::PRIMARY_HELD) &
                             ~GLYNT_WeaponControlData::PRIMARY_PRESSED;
    Tevra_Vector_3 axPositions[2];
    Tevra_Matrix axOrientations[2];
    u32 uFound = 0;
    if (!World().GetGunMarkers(Strategy(), axPositions, axOrientations, uFound))
        return;
    // The guns fire along the helicopter's heading: each marker's forward axis.
    const auto Forward = [](const Tevra_Matrix& xOrientation) { return xOrientation.Transform({0.0f, 0.0f, 1.0f}); };
    // Bit 0 stands for the first gun and bit 1 for the second. A gun whose bit is clear has no
    // data in the arrays, so its entries in the record are left as they are.
    if (uFound & 1u)
    {
        m_pxControls->m_xEyePosition = axPositions[0];
        m_pxControls->m_xAimDirection = Forward(axOrientations[0]);
    }
    if (uFound & 2u)
    {
        m_pxControls->m_xSecondPosition = axPositions[1];
        m_pxControls->m_xSecondDirection = Forward(axOrientations[1]);
    }
}
