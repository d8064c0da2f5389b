/*
 * Runs a small state machine around two sound handles. A request creates a sound, notes the target
 * loop and the fade times, and enters a state; the rest happens in Update, which moves the sounds,
 * runs the step of the current state, adds the frame time and applies the pitch. Crossfade ends a
 * fade by moving the fading-in handle into the main one, so a finished step leaves a single sound
 * in the main handle. The current sound ID names the loop being headed for, even while another
 * sound is still heard.
 */
#include "Game/Independent/Sound/GLYNT_SoundLoopTransitionHandler.h"

#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Sound/Tevra_Sound_System.h"

namespace
{
constexpr const char* BUSY_MESSAGE = "Ignoring request to play or change looping sound. Already in a transition.";

f32 Min(f32 fA, f32 fB)
{
    return fA < fB ? fA : fB;
}
} // namespace

GLYNT_SoundLoopTransitionHandler::GLYNT_SoundLoopTransitionHandler(f32 fInnerRadius, f32 fOuterRadius)
    : m_fPitch(1.0f), m_eState(GLYNT_SOUNDLOOP_STATE_NONE), m_fTimeInState(0.0f),
      m_iMainSoundHandle(TEVRA_INVALID_HANDLE), m_iFadingInSoundHandle(TEVRA_INVALID_HANDLE), m_iCurrentSoundID(0),
      m_fCrossfadeTimeToLoop(0.0f), m_fTransitionTime(0.0f), m_fCrossfadeTimeToTransition(0.0f),
      m_fInnerRadius(fInnerRadius), m_fOuterRadius(fOuterRadius)
{
}

GLYNT_SoundLoopTransitionHandler::~GLYNT_SoundLoopTransitionHandler()
{
    StopSounds();
}

// Neither handle is tested first, although in state NONE both are TEVRA_INVALID_HANDLE and in
// LOOPING the fading-in one is.
void GLYNT_SoundLoopTransitionHandler::StopSounds()
{
    Tevra_Sound_System::DestroySound(m_iMainSoundHandle);
    Tevra_Sound_System::DestroySound(m_iFadingInSoundHandle);
}

s32 GLYNT_SoundLoopTransitionHandler::CreateSound(const Tevra_Vector_3& xPosition, s32 eSoundID) const
{
    // The sound system takes the outer radius before the inner one, the reverse of this class's
    // constructor.
    return Tevra_Sound_System::CreateSound3D(eSoundID, &xPosition, m_fOuterRadius, m_fInnerRadius);
}

// State and time change together so that fades and waits count from zero. Setting m_eState alone
// would carry the old state's time into the new one and could end a fade at its first step.
void GLYNT_SoundLoopTransitionHandler::EnterState(s32 eState)
{
    m_eState = eState;
    m_fTimeInState = 0.0f;
}

void GLYNT_SoundLoopTransitionHandler::PlayLoopingSound(const Tevra_Vector_3& xPosition, s32 eSoundID,
                                                        f32 fCrossfadeTime)
{
    // During a transition the current ID is already the target's, so repeating the request is
    // ignored quietly here instead of reaching the busy message. The ID starts at 0, so a request
    // for sound 0 is ignored on a new handler.
    if (eSoundID == m_iCurrentSoundID)
        return;
    switch (m_eState)
    {
    case GLYNT_SOUNDLOOP_STATE_NONE:
        m_iMainSoundHandle = CreateSound(xPosition, eSoundID);
        if (!TEVRA_VERIFY(m_iMainSoundHandle != TEVRA_INVALID_HANDLE, "Failed to create sound"))
            return;
        // Written only once the sound exists: after a failed creation the state and ID are
        // unchanged, and the same request can be made again.
        m_iCurrentSoundID = eSoundID;
        Tevra_Sound_System::PlaySound(m_iMainSoundHandle, true);
        EnterState(GLYNT_SOUNDLOOP_STATE_LOOPING);
        break;
    case GLYNT_SOUNDLOOP_STATE_LOOPING:
        m_iFadingInSoundHandle = CreateSound(xPosition, eSoundID);
        if (!TEVRA_VERIFY(m_iFadingInSoundHandle != TEVRA_INVALID_HANDLE, "Failed to create sound"))
            return;
        m_iCurrentSoundID = eSoundID;
        m_fCrossfadeTimeToLoop = fCrossfadeTime;
        // Silenced before it starts, since the first fade step comes only with the next Update and
        // the sound would be heard at its default volume until then.
        Tevra_Sound_System::SetSoundVolume(m_iFadingInSoundHandle, 0.0f);
        Tevra_Sound_System::PlaySound(m_iFadingInSoundHandle, true);
        EnterState(GLYNT_SOUNDLOOP_STATE_CROSSFADE_LOOP_TO_LOOP);
        break;
    default:
        // A request for another loop in mid-transition is dropped, not queued; the caller has to
        // ask again.
        TEVRA_FAIL(BUSY_MESSAGE);
        break;
    }
}

void GLYNT_SoundLoopTransitionHandler::ChangeLoopingSound(const Tevra_Vector_3& xPosition, s32 eTransitionSoundID,
                                                          s32 eLoopSoundID, f32 fCrossfadeTimeToTransition,
                                                          f32 fTransitionTime, f32 fCrossfadeTimeToLoop)
{
    if (eLoopSoundID == m_iCurrentSoundID)
        return;
    switch (m_eState)
    {
    case GLYNT_SOUNDLOOP_STATE_NONE:
        // With no old loop to leave, the transition sound and the three times are not used.
        PlayLoopingSound(xPosition, eLoopSoundID, 0.0f);
        break;
    case GLYNT_SOUNDLOOP_STATE_LOOPING:
        m_iFadingInSoundHandle = CreateSound(xPosition, eTransitionSoundID);
        // On failure the state is still LOOPING and the current ID still the old one, so
        // PlayLoopingSound accepts the new loop and switches to it at the next Update.
        if (!TEVRA_VERIFY(m_iFadingInSoundHandle != TEVRA_INVALID_HANDLE, "Failed to create sound"))
        {
            // Without the transition sound the new loop takes over directly.
            PlayLoopingSound(xPosition, eLoopSoundID, 0.0f);
            return;
        }
        m_fCrossfadeTimeToTransition = fCrossfadeTimeToTransition;
        m_fTransitionTime = fTransitionTime;
        m_fCrossfadeTimeToLoop = fCrossfadeTimeToLoop;
        // Has to follow the fallback above, which would otherwise take the new loop for a repeat
        // and return. The loop itself is not created yet; Update does that from this ID when the
        // transition time is over.
        m_iCurrentSoundID = eLoopSoundID;
        Tevra_Sound_System::SetSoundVolume(m_iFadingInSoundHandle, 0.0f);
        Tevra_Sound_System::PlaySound(m_iFadingInSoundHandle, true);
        EnterState(GLYNT_SOUNDLOOP_STATE_CROSSFADE_TO_TRANSITION);
        break;
    default:
        TEVRA_FAIL(BUSY_MESSAGE);
        break;
    }
}

// One step of a crossfade over fTime seconds, from the time in the state before this update's time is added.
void GLYNT_SoundLoopTransitionHandler::Crossfade(f32 fTime, s32 eNextState)
{
    // A time of zero gives 2, a value past the end, and avoids the division. In a fade of 2 s, 0.5
    // s gives a ratio of 0.25: the incoming sound is at 0.375 and the outgoing one, at 1.125
    // before the limit, at 1.
    const f32 fRatio = fTime > 0.0f ? m_fTimeInState / fTime : 2.0f;
    if (fRatio > 1.0f)
    {
        Tevra_Sound_System::SetSoundVolume(m_iFadingInSoundHandle, 1.0f);
        // The old sound goes before its handle is overwritten, or nothing could release it. The
        // fading-in handle is then cleared, so that one sound is not held under both members and
        // destroyed twice.
        Tevra_Sound_System::DestroySound(m_iMainSoundHandle);
        m_iMainSoundHandle = m_iFadingInSoundHandle;
        m_iFadingInSoundHandle = TEVRA_INVALID_HANDLE;
        EnterState(eNextState);
        return;
    }
    Tevra_Sound_System::SetSoundVolume(m_iFadingInSoundHandle, Min(1.5f * fRatio, 1.0f));
    Tevra_Sound_System::SetSoundVolume(m_iMainSoundHandle, Min(1.5f * (1.0f - fRatio), 1.0f));
}

void GLYNT_SoundLoopTransitionHandler::Update(const Tevra_Vector_3& xPosition)
{
    // A stopped game skips the whole update, so positions and pitch stand still along with the
    // fades.
    if (Tevra_Timers::GetGameTimeScale() == 0.0f)
        return;
    // Positions are set before the switch, so the transition sound has already been moved in this
    // update when the TRANSITION case reads its position back.
    if (m_iMainSoundHandle != TEVRA_INVALID_HANDLE)
        Tevra_Sound_System::SetSoundPosition(m_iMainSoundHandle, xPosition, true);
    if (m_iFadingInSoundHandle != TEVRA_INVALID_HANDLE)
        Tevra_Sound_System::SetSoundPosition(m_iFadingInSoundHandle, xPosition, true);

    switch (m_eState)
    {
    case GLYNT_SOUNDLOOP_STATE_NONE:
        break;
    case GLYNT_SOUNDLOOP_STATE_LOOPING:
        Tevra_Sound_System::SetSoundVolume(m_iMainSoundHandle, 1.0f);
        break;
    case GLYNT_SOUNDLOOP_STATE_CROSSFADE_TO_TRANSITION:
        Crossfade(m_fCrossfadeTimeToTransition, GLYNT_SOUNDLOOP_STATE_TRANSITION);
        break;
    case GLYNT_SOUNDLOOP_STATE_TRANSITION:
        Tevra_Sound_System::SetSoundVolume(m_iMainSoundHandle, 1.0f);
        // Counted from the end of the fade-in: with a fade of 0.5 s and a transition time of 2 s,
        // the new loop starts to come in about 2.5 s after the request.
        if (m_fTimeInState > m_fTransitionTime)
        {
            // The loop starts where the transition sound was last placed.
            const Tevra_Vector_3 xWhere = Tevra_Sound_System::GetSoundPosition(m_iMainSoundHandle);
            m_iFadingInSoundHandle = CreateSound(xWhere, m_iCurrentSoundID);
            // Leaving the switch here keeps the state and lets its time grow, so the next update
            // tries again while the transition sound stays in the main handle.
            if (!TEVRA_VERIFY(m_iFadingInSoundHandle != TEVRA_INVALID_HANDLE,
                              "Failed to play looping sound after transition. Will just keep trying!"))
                break;
            Tevra_Sound_System::SetSoundVolume(m_iFadingInSoundHandle, 0.0f);
            Tevra_Sound_System::PlaySound(m_iFadingInSoundHandle, true);
            EnterState(GLYNT_SOUNDLOOP_STATE_CROSSFADE_TO_LOOP);
        }
        break;
    case GLYNT_SOUNDLOOP_STATE_CROSSFADE_TO_LOOP:
    case GLYNT_SOUNDLOOP_STATE_CROSSFADE_LOOP_TO_LOOP:
        Crossfade(m_fCrossfadeTimeToLoop, GLYNT_SOUNDLOOP_STATE_LOOPING);
        break;
    default:
        TEVRA_FAIL("Unhandled state");
        break;
    }

    // Added after the switch, so a state entered during this update already has one frame behind
    // it at the next one, while a state entered by a request starts its first update at zero.
    m_fTimeInState += Tevra_Timers::GetGameFrameTime();
    // Done last, so a loop created in the switch above gets the owner's pitch in the same update.
    if (m_iMainSoundHandle != TEVRA_INVALID_HANDLE)
        Tevra_Sound_System::SetSoundPitch(m_iMainSoundHandle, m_fPitch);
    if (m_iFadingInSoundHandle != TEVRA_INVALID_HANDLE)
        Tevra_Sound_System::SetSoundPitch(m_iFadingInSoundHandle, m_fPitch);
}
