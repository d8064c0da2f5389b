/*
 * Keeps a noise and a flash level that rise on demand, hold and then fall, and mixes them with
 * posture and ambient terms into one value. The raising methods write a level and its hold time,
 * which the next Update reads before mixing.
 */
#include "Game/Independent/Inventory/GLYNT_Visibility_Record.h"

#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"

namespace
{
void Raise(f32& rfLevel, f32& rfHoldUntil, f32 fValue, f32 fHold, f32 fNow)
{
    // The value is added, not substituted: 0.5 on a level of 0.2 gives 0.7, while another 0.5
    // leaves 0.7 alone. The hold is renewed either way.
    if (fValue > rfLevel)
        rfLevel += fValue;
    if (rfLevel > 1.0f)
        rfLevel = 1.0f;
    rfHoldUntil = fNow + fHold;
}

void Decay(f32& rfLevel, f32 fHoldUntil, f32 fDecay, f32 fNow, f32 fFrameTime)
{
    if (rfLevel > 0.0001f && fNow >= fHoldUntil)
    {
        // Linear: with a decay of 2 s, a level of 1 takes 2 s to reach 0.
        rfLevel -= fFrameTime / fDecay;
        if (rfLevel < 0.0f)
            rfLevel = 0.0f;
    }
}
} // namespace

void GLYNT_Visibility_Record::Update(f32 fNow, f32 fFrameTime)
{
    Decay(m_fNoise, m_fNoiseHoldUntil, m_fNoiseDecay, fNow, fFrameTime);
    Decay(m_fFlash, m_fFlashHoldUntil, m_fFlashDecay, fNow, fFrameTime);
    m_fDetectability = m_fPostureWeight * m_fPostureFactor + m_fNoiseWeight * m_fNoise +
                       m_fAmbientAndFlashWeight * m_fAmbient + m_fAmbientAndFlashWeight * m_fFlash;
    // The shift leaves 31 bits, so the jitter lies between 0 and 0.01.
    m_fDetectability += static_cast<f32>(Tevra_Random::Next() >> 1) * (1.0f / 2147483648.0f) * 0.01f;
    if (m_fDetectability > 1.0001f)
        m_fDetectability = 1.0f;
}

void GLYNT_Visibility_Record::Update(f32 fFrameTime)
{
    Update(Tevra_Timers::GetGameTime(), fFrameTime);
}

void GLYNT_Visibility_Record::RaiseNoise(f32 fValue, f32 fNow)
{
    Raise(m_fNoise, m_fNoiseHoldUntil, fValue, m_fNoiseHold, fNow);
}

void GLYNT_Visibility_Record::RaiseNoise(f32 fValue)
{
    RaiseNoise(fValue, Tevra_Timers::GetGameTime());
}

void GLYNT_Visibility_Record::RaiseFlash(f32 fValue, f32 fNow)
{
    Raise(m_fFlash, m_fFlashHoldUntil, fValue, m_fFlashHold, fNow);
}

void GLYNT_Visibility_Record::RaiseFlash(f32 fValue)
{
    RaiseFlash(fValue, Tevra_Timers::GetGameTime());
}

void GLYNT_Visibility_Record::SetPostureFactor(f32 fValue)
{
    // NaN is refused: the factor keeps its value.
    if (fValue != fValue)
        return;
    m_fPostureFactor = fValue < 0.0f ? 0.0f : (fValue > 1.0f ? 1.0f : fValue);
}
