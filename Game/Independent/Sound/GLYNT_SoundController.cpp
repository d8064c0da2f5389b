/*
 * Plays one sound at a time for its owner and keeps the handle, through which the sound is paused,
 * moved, retuned or ended. The public play methods differ only in how they choose the sound ID and
 * whether they give a position; they all end in the one PlaySound that takes a position pointer.
 * That method decides whether a held sound gives way, creates the new one, sets it up and starts
 * it. The random variants draw from the main random stream, so each draw shifts what later users
 * of it get.
 */
#include "Game/Independent/Sound/GLYNT_SoundController.h"

#include "Independent/Core/Tevra_Random.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Sound/Tevra_Sound_System.h"

namespace
{
// The ID set that stands for four sounds: a draw of it is drawn again among them.
constexpr s32 RANDOM_SET_SOUND_ID = 2019;

// A 31-bit draw from the main random stream.
u32 Draw()
{
    return Tevra_Random::Next() >> 1;
}

// Both ends are included. For 10 to 13 the span is 4, and a draw of 7 gives 7 % 4 = 3, so ID 13. A
// reversed range yields the first ID without a draw.
s32 DrawInRange(s32 eFirstSoundID, s32 eLastSoundID)
{
    // Taken in 64 bits, since the difference of two far-apart 32-bit IDs could overflow.
    const s64 iSpan = static_cast<s64>(eLastSoundID) - eFirstSoundID + 1;
    if (iSpan < 1)
        return eFirstSoundID;
    return static_cast<s32>(eFirstSoundID + static_cast<s64>(Draw() % static_cast<u64>(iSpan)));
}

s32 DrawFromBlock(s32 eBaseSoundID, s32 iCount)
{
    // A base of 100 and a count of 3 give 100 to 102. A count below 1 gives the base itself and
    // avoids a remainder by zero.
    return iCount >= 1 ? eBaseSoundID + static_cast<s32>(Draw() % static_cast<u32>(iCount)) : eBaseSoundID;
}
} // namespace

GLYNT_SoundController::GLYNT_SoundController(bool bInterruptible)
    : m_bPreferEQVoice(true), m_fPitchVariation(0.0f), m_iCurrentHandle(TEVRA_INVALID_HANDLE), m_bPaused(false),
      m_bInterruptible(bInterruptible)
{
}

GLYNT_SoundController::~GLYNT_SoundController()
{
    if (m_iCurrentHandle != TEVRA_INVALID_HANDLE)
        Tevra_Sound_System::DestroySound(m_iCurrentHandle);
}

bool GLYNT_SoundController::HasSound() const
{
    return m_iCurrentHandle != TEVRA_INVALID_HANDLE;
}

bool GLYNT_SoundController::IsPlaying() const
{
    return HasSound() && Tevra_Sound_System::IsSoundPlaying(m_iCurrentHandle);
}

// A request without a sound is not remembered, so pausing first and playing afterwards does not
// start a paused sound.
void GLYNT_SoundController::SetPaused(bool bPaused)
{
    if (bPaused == m_bPaused || !HasSound())
        return;
    m_bPaused = bPaused;
    if (bPaused)
        Tevra_Sound_System::PauseSound(m_iCurrentHandle);
    else
        Tevra_Sound_System::UnpauseSound(m_iCurrentHandle);
}

void GLYNT_SoundController::SetPitch(f32 fPitch)
{
    if (HasSound())
        Tevra_Sound_System::SetSoundPitch(m_iCurrentHandle, fPitch);
}

void GLYNT_SoundController::SetVolume(f32 fVolume)
{
    if (HasSound())
        Tevra_Sound_System::SetSoundVolume(m_iCurrentHandle, fVolume);
}

void GLYNT_SoundController::SetPosition(const Tevra_Vector_3& xPosition)
{
    if (HasSound())
        Tevra_Sound_System::SetSoundPosition(m_iCurrentHandle, xPosition, true);
}

// True means the way is clear for another sound, either because none was held or because the held
// one was destroyed.
bool GLYNT_SoundController::StopIfInterruptible()
{
    if (!HasSound())
        return true;
    if (!m_bInterruptible)
        return false;
    Tevra_Sound_System::DestroySound(m_iCurrentHandle);
    return true;
}

// Ends the sound whether or not the controller is interruptible. Calling it with no sound held is
// treated as a caller's mistake.
void GLYNT_SoundController::DestroySound()
{
    if (!HasSound())
    {
        TEVRA_FAIL("Trying to destroy a sound that isn't playing.");
        return;
    }
    Tevra_Sound_System::DestroySound(m_iCurrentHandle);
}

void GLYNT_SoundController::PlaySound(s32 eSoundID, f32 fVolume, bool bLooping, const Tevra_Vector_3* pxPosition,
                                      f32 fInnerRadius, f32 fOuterRadius)
{
    if (HasSound())
    {
        // A controller that is not interruptible drops the new request and keeps the sound it
        // holds.
        if (!m_bInterruptible)
            return;
        // The old sound goes before the new one is created, so if creation then fails the
        // controller is left with neither.
        Tevra_Sound_System::DestroySound(m_iCurrentHandle);
    }
    // Without a position the radii are ignored. CreateSound3D takes the outer radius before the
    // inner, the reverse of this method's order.
    m_iCurrentHandle = pxPosition ? Tevra_Sound_System::CreateSound3D(eSoundID, pxPosition, fOuterRadius, fInnerRadius)
                                  : Tevra_Sound_System::CreateSound(eSoundID);
    if (m_iCurrentHandle == TEVRA_INVALID_HANDLE)
    {
        // Every sound handle in use (a busy battle, a burst of explosions) or no sound system running is an
        // ordinary event: the sound is skipped. An ID the loaded sounds do not hold is the caller's mistake.
        TEVRA_ASSERT(!Tevra_Sound_System::IsInitialised() || Tevra_Sound_System::IsSoundLoaded(eSoundID),
                     "Couldn't create sound");
        return;
    }
    // A new sound starts unpaused, whatever the one before it was.
    m_bPaused = false;
    // Pitch, volume and voice choice are set before the start, so the sound is never heard without
    // them. With a variation of 0.1 the range is 0.9 to 1.1, and a draw of 0.25 gives 0.95.
    if (m_fPitchVariation != 0.0f)
    {
        const f32 fLow = 1.0f - m_fPitchVariation;
        const f32 fHigh = 1.0f + m_fPitchVariation;
        const f32 fDraw = Tevra_Random::ToUnitFloat(Tevra_Random::Next());
        Tevra_Sound_System::SetSoundPitch(m_iCurrentHandle, fLow + fDraw * (fHigh - fLow));
    }
    // A volume of 0 or less leaves the volume the sound was created with, so passing 0 does not
    // mute it.
    if (fVolume > 0.0f)
        Tevra_Sound_System::SetSoundVolume(m_iCurrentHandle, fVolume);
    Tevra_Sound_System::SetSoundUseEQVoice(m_iCurrentHandle, m_bPreferEQVoice);
    Tevra_Sound_System::PlaySound(m_iCurrentHandle, bLooping);
    // A looping sound has no end of its own, so it is kept for a later stop or destroy.
    if (!bLooping)
        Tevra_Sound_System::FinishedWithSound(m_iCurrentHandle);
}

void GLYNT_SoundController::PlaySound(s32 eSoundID, bool bLooping, f32 fVolume)
{
    PlaySound(eSoundID, fVolume, bLooping, nullptr, -1.0f, -1.0f);
}

void GLYNT_SoundController::PlaySound3D(s32 eSoundID, const Tevra_Vector_3& xPosition, bool bLooping, f32 fInnerRadius,
                                        f32 fOuterRadius, f32 fVolume)
{
    PlaySound(eSoundID, fVolume, bLooping, &xPosition, fInnerRadius, fOuterRadius);
}

void GLYNT_SoundController::PlayRandomSound(s32 eFirstSoundID, s32 eLastSoundID, f32 fVolume)
{
    PlaySound(DrawInRange(eFirstSoundID, eLastSoundID), fVolume, false, nullptr, -1.0f, -1.0f);
}

void GLYNT_SoundController::PlayRandomSound3D(s32 eFirstSoundID, s32 eLastSoundID, const Tevra_Vector_3& xPosition,
                                              f32 fVolume)
{
    s32 eSoundID = DrawInRange(eFirstSoundID, eLastSoundID);
    // The second draw adds 0 to 3, so the set becomes one of 2019 to 2022, 2019 itself included.
    if (eSoundID == RANDOM_SET_SOUND_ID)
        eSoundID = RANDOM_SET_SOUND_ID + static_cast<s32>(Draw() & 3);
    PlaySound(eSoundID, fVolume, false, &xPosition, -1.0f, -1.0f);
}

void GLYNT_SoundController::PlayRandomSoundFromBlock(s32 eBaseSoundID, s32 iCount, f32 fVolume)
{
    PlaySound(DrawFromBlock(eBaseSoundID, iCount), fVolume, false, nullptr, -1.0f, -1.0f);
}

void GLYNT_SoundController::PlayRandomSoundFromBlock3D(s32 eBaseSoundID, s32 iCount, const Tevra_Vector_3& xPosition,
                                                       f32 fVolume)
{
    PlaySound(DrawFromBlock(eBaseSoundID, iCount), fVolume, false, &xPosition, -1.0f, -1.0f);
}
