#pragma once
// How easily a player is noticed, 0..1: the AI's senses and the HUD's stealth meter read it. It weighs the
// posture (0.5 standing, 0.25 crouching, 0 prone), the noise of movement and firing, an ambient term and the
// flash of firing. A raised noise or flash holds for a while and then decays to 0; a little random jitter keeps
// the AI from reading a fixed value.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_Visibility_Record
{
public:
    static constexpr f32 WEIGHT = 0.333f; // as stored: the float nearest 0.333, not one third

    // Once a frame: decay, then the detectability. fNow is the game clock.
    void Update(f32 fNow, f32 fFrameTime);
    void Update(f32 fFrameTime);
    // A level grows by v only when v exceeds it, is limited to 1, and holds from now for its hold time.
    void RaiseNoise(f32 fValue, f32 fNow);
    void RaiseNoise(f32 fValue);
    void RaiseFlash(f32 fValue, f32 fNow);
    void RaiseFlash(f32 fValue);
    // Held to 0..1.
    void SetPostureFactor(f32 fValue);

    f32 GetDetectability() const { return m_fDetectability; }
    f32 GetNoise() const { return m_fNoise; }
    f32 GetFlash() const { return m_fFlash; }
    f32 GetPostureFactor() const { return m_fPostureFactor; }

private:
    f32 m_fDetectability = 1.0f;
    f32 m_fNoise = 0.0f;
    f32 m_fFlash = 0.0f;
    f32 m_fPostureFactor = 0.3f;
    f32 m_fAmbient = 0.2f;
    f32 m_fNoiseWeight = WEIGHT;
    f32 m_fAmbientAndFlashWeight = WEIGHT;
    f32 m_fPostureWeight = WEIGHT;
    f32 m_fNoiseHold = 2.0f;
    f32 m_fNoiseDecay = 2.0f;
    f32 m_fFlashHold = 1.0f;
    f32 m_fFlashDecay = 1.8f;
    f32 m_fNoiseHoldUntil = 0.0f;
    f32 m_fFlashHoldUntil = 0.0f;
};
