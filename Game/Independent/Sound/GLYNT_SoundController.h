#pragma once
// GLYNT_SoundController: the owner of one sound of a game object (a vehicle's engine, a turret's spin, a HUD
// beep). It holds at most one handle, replaces or keeps that sound when asked to play another one, spreads the
// pitch at random, and hands every sound that does not loop over to the sound system as fire-and-forget, so that
// the owner never has to release it. The controller destroys a sound it still holds when it goes itself.
//
// A controller holds a handle only for a looping sound (or, inside PlaySound, a one-shot between its creation
// and its start).

#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_SoundController
{
public:
    explicit GLYNT_SoundController(bool bInterruptible);
    virtual ~GLYNT_SoundController();
    GLYNT_SoundController(const GLYNT_SoundController&) = delete;
    GLYNT_SoundController& operator=(const GLYNT_SoundController&) = delete;

    bool HasSound() const;
    bool IsPlaying() const;
    // Pauses or resumes the held sound; nothing without one or when it is so already.
    void SetPaused(bool bPaused);
    void SetPitch(f32 fPitch);
    void SetVolume(f32 fVolume);
    void SetPosition(const Tevra_Vector_3& xPosition);
    // True when nothing is held (any more); false when a sound is held and may not be interrupted.
    bool StopIfInterruptible();
    void DestroySound();

    // Plays a sound: a held sound stays when the controller is not interruptible (the request is dropped), else it
    // is replaced. With a position the sound is positioned with the radii (-1 for the sound's own). A volume above
    // 0 replaces the sound's default volume.
    void PlaySound(s32 eSoundID, f32 fVolume, bool bLooping, const Tevra_Vector_3* pxPosition, f32 fInnerRadius,
                   f32 fOuterRadius);
    void PlaySound(s32 eSoundID, bool bLooping, f32 fVolume);
    void PlaySound3D(s32 eSoundID, const Tevra_Vector_3& xPosition, bool bLooping, f32 fInnerRadius, f32 fOuterRadius,
                     f32 fVolume);
    // One-shots of an ID drawn from first..last, or from base .. base + count - 1.
    void PlayRandomSound(s32 eFirstSoundID, s32 eLastSoundID, f32 fVolume);
    void PlayRandomSound3D(s32 eFirstSoundID, s32 eLastSoundID, const Tevra_Vector_3& xPosition, f32 fVolume);
    void PlayRandomSoundFromBlock(s32 eBaseSoundID, s32 iCount, f32 fVolume);
    void PlayRandomSoundFromBlock3D(s32 eBaseSoundID, s32 iCount, const Tevra_Vector_3& xPosition, f32 fVolume);

    s32 GetHandle() const { return m_iCurrentHandle; }

    // Set by owners after construction: the sounds prefer a voice with EQ; a random pitch spread (0.05 gives a
    // pitch in [0.95, 1.05)).
    bool m_bPreferEQVoice;
    f32 m_fPitchVariation;

private:
    s32 m_iCurrentHandle;
    bool m_bPaused;
    bool m_bInterruptible;
};
