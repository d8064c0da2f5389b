#pragma once
// GLYNT_SoundLoopTransitionHandler: one continuous looping sound of a moving object (an engine), changed to
// another loop without a gap: by a direct crossfade, or through a transition sound (spooling up or down) that is
// crossfaded in, plays alone for a set time and is then crossfaded into the new loop. The owner calls Update every
// frame with the object's position; the handler keeps its sounds there, runs the crossfades on the game clock (so
// they stand still while the game does) and applies the owner's pitch.
//
// A crossfade over T seconds at t = time / T (0..1): the incoming sound at min(1.5 t, 1), the outgoing one at
// min(1.5 (1 - t), 1), so both are at full volume for the first and last thirds and at 0.75 halfway; once the
// time in the state exceeds T, the incoming sound takes over alone. A crossfade of no time switches at its first
// update.
//
// States (sounds held):
//   0 NONE                           none
//   1 LOOPING                        main: the loop
//   2 CROSSFADE_TO_TRANSITION        main: the old loop; fading in: the transition sound
//   3 TRANSITION                     main: the transition sound
//   4 CROSSFADE_TO_LOOP              main: the transition sound; fading in: the new loop
//   5 CROSSFADE_LOOP_TO_LOOP         main: the old loop; fading in: the new loop
// Requests are taken in states 0 and 1 only; the handler never goes back to 0 by itself.

#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_SoundLoopTransitionHandler
{
public:
    enum eState : s32
    {
        GLYNT_SOUNDLOOP_STATE_NONE = 0,
        GLYNT_SOUNDLOOP_STATE_LOOPING = 1,
        GLYNT_SOUNDLOOP_STATE_CROSSFADE_TO_TRANSITION = 2,
        GLYNT_SOUNDLOOP_STATE_TRANSITION = 3,
        GLYNT_SOUNDLOOP_STATE_CROSSFADE_TO_LOOP = 4,
        GLYNT_SOUNDLOOP_STATE_CROSSFADE_LOOP_TO_LOOP = 5,
    };

    GLYNT_SoundLoopTransitionHandler(f32 fInnerRadius, f32 fOuterRadius);
    ~GLYNT_SoundLoopTransitionHandler();
    GLYNT_SoundLoopTransitionHandler(const GLYNT_SoundLoopTransitionHandler&) = delete;
    GLYNT_SoundLoopTransitionHandler& operator=(const GLYNT_SoundLoopTransitionHandler&) = delete;

    void StopSounds();
    // Starts a loop, or crossfades directly from the current loop to another over the time given.
    void PlayLoopingSound(const Tevra_Vector_3& xPosition, s32 eSoundID, f32 fCrossfadeTime);
    // Changes to another loop through a transition sound.
    void ChangeLoopingSound(const Tevra_Vector_3& xPosition, s32 eTransitionSoundID, s32 eLoopSoundID,
                            f32 fCrossfadeTimeToTransition, f32 fTransitionTime, f32 fCrossfadeTimeToLoop);
    void Update(const Tevra_Vector_3& xPosition);

    s32 GetState() const { return m_eState; }
    s32 GetCurrentSoundID() const { return m_iCurrentSoundID; }
    s32 GetMainSoundHandle() const { return m_iMainSoundHandle; }
    s32 GetFadingInSoundHandle() const { return m_iFadingInSoundHandle; }

    // Applied to both sounds at every update; the owner writes it (an engine's rev).
    f32 m_fPitch;

private:
    s32 CreateSound(const Tevra_Vector_3& xPosition, s32 eSoundID) const;
    void Crossfade(f32 fTime, s32 eNextState);
    void EnterState(s32 eState);

    s32 m_eState;
    f32 m_fTimeInState;
    s32 m_iMainSoundHandle;
    s32 m_iFadingInSoundHandle;
    s32 m_iCurrentSoundID;
    f32 m_fCrossfadeTimeToLoop;
    f32 m_fTransitionTime;
    f32 m_fCrossfadeTimeToTransition;
    f32 m_fInnerRadius;
    f32 m_fOuterRadius;
};
