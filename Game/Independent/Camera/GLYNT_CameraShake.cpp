/*
 * Runs the fade envelope and the motions built on it. FadeIn and FadeOut set the state, timer and
 * rate, and the base Update moves the weight by them. The derived updates call the base first, so
 * they act on this frame's state, then work out their motion. Offsets are left unscaled in the
 * fields: whoever sums them must multiply by weight and scale.
 */
#include "Game/Independent/Camera/GLYNT_CameraShake.h"

#include "Independent/Core/Tevra_Maths.h"

#include <cmath>

namespace
{
using Tevra_Maths::TWO_PI;
// Goes up by one for each shake constructed, so ids stay distinct until the counter wraps.
u32 s_uNextShakeID = 0;
} // namespace

GLYNT_CameraShake::GLYNT_CameraShake()
    : m_uID(s_uNextShakeID++), m_bPersistent(false), m_bViewRelative(false), m_xPositionOffset(0.0f, 0.0f, 0.0f),
      m_xRotationOffset(), m_fScale(1.0f), m_fWeight(0.0f), m_fTimer(0.0f), m_fRate(0.0f), m_eState(STATE_IDLE),
      m_uLevel(0), m_bDeafens(false)
{
}

void GLYNT_CameraShake::FadeIn(f32 fSeconds)
{
    m_eState = STATE_FADING_IN;
    m_fTimer = fSeconds;
    // The fade starts from the present weight, so interrupting another fade causes no jump: from
    // 0.4 over 2 seconds the rate is 0.3 a second. With zero seconds the next update of positive
    // length goes straight to full.
    m_fRate = fSeconds == 0.0f ? 0.0f : (1.0f - m_fWeight) / fSeconds;
}

void GLYNT_CameraShake::FadeOut(f32 fSeconds)
{
    // A shake that has no weight yet is faded out from full, otherwise there would be nothing to
    // fade.
    if (m_fWeight == 0.0f)
        m_fWeight = 1.0f;
    m_eState = STATE_FADING_OUT;
    m_fTimer = fSeconds;
    m_fRate = fSeconds == 0.0f ? 0.0f : m_fWeight / fSeconds;
}

void GLYNT_CameraShake::Update(f32 fDeltaTime)
{
    switch (m_eState)
    {
    case STATE_FADING_IN:
        m_fTimer -= fDeltaTime;
        if (m_fTimer < 0.0f)
        {
            m_eState = STATE_FULL;
            m_fTimer = 0.0f;
            // Set outright, because the summed steps need not land exactly on 1.
            m_fWeight = 1.0f;
        }
        else
        {
            m_fWeight += m_fRate * fDeltaTime;
        }
        break;
    case STATE_FULL:
        // At full the timer counts up instead of down; the rumble compares it with its duration.
        m_fTimer += fDeltaTime;
        break;
    case STATE_FADING_OUT:
        m_fTimer -= fDeltaTime;
        if (m_fTimer < 0.0f)
        {
            m_eState = STATE_DONE;
            m_fWeight = 0.0f;
            m_fTimer = 0.0f;
        }
        else
        {
            m_fWeight -= m_fRate * fDeltaTime;
        }
        break;
    default:
        break;
    }
}

GLYNT_CameraShake_Bob::GLYNT_CameraShake_Bob()
    : m_bMayFinish(false), m_bNoVerticalBob(false), m_iKind(0), m_fPhase(0.0f), m_fIntensity(0.0f)
{
}

void GLYNT_CameraShake_Bob::SetKind(s32 iKind)
{
    m_iKind = iKind;
    if (iKind == BOB_VEHICLE)
        m_eState = STATE_FULL;
}

void GLYNT_CameraShake_Bob::Update(f32 fDeltaTime)
{
    GLYNT_CameraShake::Update(fDeltaTime);
    // The shake system erases a shake that is done. Back in idle, with weight 0, the bob stays in
    // the list and can fade in again.
    if (m_eState == STATE_DONE && !m_bMayFinish)
        m_eState = STATE_IDLE;

    const f32 fS = TWO_PI * m_fPhase;
    switch (m_iKind)
    {
    case BOB_WALKING:
        m_bViewRelative = true;
        // Intensity builds up while the scale is above 0.5 and drains below it. At scale 1 it
        // gains 1/6 a second: 6 seconds to reach 1, where the sideways sway begins, and 12 to
        // reach the limit of 2.
        m_fIntensity += (m_fScale - 0.5f) * fDeltaTime / 3.0f;
        if (m_fIntensity < 0.0f || m_fScale < 0.1f)
            m_fIntensity = 0.0f;
        if (m_fIntensity > 2.0f)
            m_fIntensity = 2.0f;
        m_xPositionOffset.x = m_fIntensity > 1.0f ? std::sin(fS) * (m_fIntensity - 1.0f) * 0.15f : 0.0f;
        // The absolute value gives two dips in one phase cycle, against one sway from side to
        // side.
        m_xPositionOffset.y = m_bNoVerticalBob ? 0.0f : -0.1f * std::fabs(std::sin(fS));
        m_xPositionOffset.z = 0.01f * std::sin(2.0f * fS);
        m_xRotationOffset.z = -0.001f * std::sin(fS);
        m_uLevel = 0;
        break;
    case BOB_CRAWLING:
        m_bViewRelative = true;
        m_xPositionOffset.x = 0.03f * std::sin(fS);
        m_xPositionOffset.y = 0.0f;
        m_xPositionOffset.z = 0.07f * std::sin(2.0f * fS);
        m_xRotationOffset.z = -0.005f * std::sin(fS);
        m_uLevel = 0;
        break;
    case BOB_VEHICLE:
        m_uLevel = 30;
        // Written after the envelope has run, so a fade does not change the vehicle's weight.
        m_fWeight = 1.0f;
        m_bViewRelative = false;
        break;
    case BOB_SWIMMING:
        m_bViewRelative = false;
        m_xPositionOffset.x = 0.0f;
        m_xRotationOffset.z = 0.0f;
        m_xPositionOffset.y = 0.05f * std::sin(fS);
        m_xPositionOffset.z = 0.05f * std::cos(fS);
        m_uLevel = 0;
        break;
    default:
        break;
    }
}

GLYNT_CameraShake_Rumble::GLYNT_CameraShake_Rumble(f32 fDurationAtFull) : m_fDurationAtFull(fDurationAtFull)
{
}

void GLYNT_CameraShake_Rumble::Update(f32 fDeltaTime)
{
    GLYNT_CameraShake::Update(fDeltaTime);
    // With a duration of 0.5 the rumble holds for half a second, then fades for another half.
    if (m_eState == STATE_FULL && m_fTimer >= m_fDurationAtFull)
    {
        m_fTimer = 0.0f;
        FadeOut(m_fDurationAtFull);
    }
    // While fading out the timer runs back from the duration to 0.
    const f32 fU = TWO_PI * m_fTimer;
    // The axes run at slightly different frequencies, so they drift out of step and the shudder
    // does not follow one line.
    m_xPositionOffset = Tevra_Vector_3(0.01f * std::sin(5.3f * fU + 0.3f), 0.015f * std::sin(5.0f * fU),
                                       0.01f * std::sin(4.7f * fU + 0.7f));
    m_xRotationOffset = Tevra_Euler_3(0.0075f * std::sin(5.3f * fU + 0.3f), 0.005f * std::sin(5.0f * fU),
                                      0.005f * std::sin(4.7f * fU + 0.7f));
}

GLYNT_CameraShake_Kick::GLYNT_CameraShake_Kick() : m_fSpeed(0.0f), m_fReturnSpeed(0.0f), m_fDeceleration(0.0f)
{
}

void GLYNT_CameraShake_Kick::Start(f32 fA, f32 fB, f32 fC, f32 fD, f32 fE, f32 fF, f32 fSpeed, f32 fDeceleration,
                                   f32 fReturnSpeed, f32 fShakeFactor)
{
    // The offsets set below stay fixed; Update moves only this scale, out from 0 and back.
    m_fScale = 0.0f;
    m_fDeceleration = fDeceleration;
    m_fSpeed = fSpeed;
    m_fReturnSpeed = fReturnSpeed;
    m_eState = STATE_FULL;
    m_fWeight = 1.0f;
    m_xPositionOffset = Tevra_Vector_3(fA * fShakeFactor, fB * fShakeFactor, fC * fShakeFactor);
    m_xRotationOffset = Tevra_Euler_3(fD * fShakeFactor, fE * fShakeFactor, fF * fShakeFactor);
}

void GLYNT_CameraShake_Kick::Update(f32 fDeltaTime)
{
    GLYNT_CameraShake::Update(fDeltaTime);
    m_fScale += m_fSpeed * fDeltaTime;
    // With speed 4, deceleration 20 and no return speed, the scale peaks near 0.4 after 0.2
    // seconds and is back at 0 after about 0.4.
    m_fSpeed -= m_fDeceleration * fDeltaTime;
    // Reset on each update of the way back, which keeps the return at a constant speed despite the
    // deceleration above.
    if (m_fReturnSpeed > 0.0f && m_fSpeed < 0.0f)
        m_fSpeed = -m_fReturnSpeed;
    if (m_fScale < 0.0f)
    {
        m_eState = STATE_DONE;
        m_fScale = 0.0f;
    }
}
