/*
 * Plays a cutscene: it builds actors and events from a loaded record, then runs them against one
 * timer. Start saves the camera view, starts actors, events and soundtrack, and joins the list of
 * playing cutscenes; Update moves the timer and passes the step on; Finish undoes what Start set
 * up. Skipping, looping and jumping in time are built from those three calls, so m_fTimer,
 * m_bPlaying and the soundtrack flags must stay consistent between them. A cutscene with a
 * duration stops exactly on it and finishes in the following Update, while a duration of 0 means
 * it has no end of its own.
 */
#include "Independent/Cutscene/Tevra_Cutscene.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Cutscene/Tevra_Chunk_Cutscene.h"
#include "Independent/Cutscene/Tevra_Cutscene_Actor.h"
#include "Independent/Cutscene/Tevra_Cutscene_Event.h"
#include "Independent/Cutscene/Tevra_Cutscene_System.h"
#include "Independent/Cutscene/Tevra_Cutscene_Track.h"
#include "Independent/Cutscene/Tevra_Project_Cutscene.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Interface/Tevra_HashedLocalisedText.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Rendering/Tevra_Font_System.h"
#include "Independent/Sound/Tevra_MetaMusic_System.h"
#include "Independent/Sound/Tevra_Sound_System.h"
#include "Independent/Sound/Tevra_StreamingBackgroundSound_System.h"

#include <algorithm>
#include <cmath>

// The project's factory is asked first and may supply a class for any type, 0 included. Only type
// 0 falls back to the base class, and another type it does not know gives null.
Tevra_Cutscene* Tevra_Cutscene::Create(s32 iType, const char* pcName)
{
    Tevra_Cutscene* pxCutscene = Tevra_Project_Cutscene::CreateCutscene(iType, pcName);
    if (pxCutscene)
        return pxCutscene;
    if (iType != 0)
    {
        Tevra_InputRefusal::Report("Unknown cutscene type %d", static_cast<int>(iType));
        return nullptr;
    }
    return TEVRA_NEW Tevra_Cutscene(pcName);
}

// Returns the cutscene even when ReadRecord had to leave something out, and null only when the
// type was refused. The record is only read from.
Tevra_Cutscene* Tevra_Cutscene::CreateFromRecord(const Tevra_CutsceneRecord& rxRecord)
{
    Tevra_Cutscene* pxCutscene = Create(rxRecord.m_iType, rxRecord.m_xName.c_str());
    if (pxCutscene)
        pxCutscene->ReadRecord(rxRecord);
    return pxCutscene;
}

// Members are initialised in the order of their declaration, so m_xName has to be declared before
// m_uNameHash, which hashes it. A null name is taken as empty.
Tevra_Cutscene::Tevra_Cutscene(const char* pcName) : m_xName(pcName ? pcName : ""), m_uNameHash(Tevra_HashName(m_xName.c_str()))
{
}

Tevra_Cutscene::~Tevra_Cutscene()
{
    // Must come before the deletes, since Finish still calls the events and actors and reads the
    // profile.
    if (m_bPlaying)
        Finish();
    TEVRA_DELETE(m_pxProfile);
    for (Tevra_Cutscene_Actor* pxActor : m_xActors)
        TEVRA_DELETE(pxActor);
    for (Tevra_Cutscene_Event* pxEvent : m_xEvents)
        TEVRA_DELETE(pxEvent);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Cutscene::ReadRecord
//   The record's indices were checked by its reader; an actor or event kind the factories refuse is left out with
//   a report and the rest is kept.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Cutscene::ReadRecord(const Tevra_CutsceneRecord& rxRecord)
{
    m_xFolderName = rxRecord.m_xFolderName;
    SetSoundTrack(rxRecord.m_xSoundTrackName);
    // Times from the file: a negative or non-finite one cannot be played to and is taken as 0.
    auto FileTime = [&](f32 fTime, const char* pcWhat) {
        if (std::isfinite(fTime) && fTime >= 0.0f)
            return fTime;
        Tevra_InputRefusal::Report("Cutscene '%s': %s refused", m_xName.c_str(), pcWhat);
        return 0.0f;
    };
    m_fDuration = FileTime(rxRecord.m_fDuration, "duration");
    for (u32 u = 0; u < Tevra_CutsceneRecord::NUMBER_OF_NAME_LISTS; ++u)
        m_axNameLists[u] = rxRecord.m_axNameLists[u];
    m_uFlags = rxRecord.m_uFlags;
    m_uStaticMessageBlock = rxRecord.m_uStaticMessageBlock;
    // Unlike the times, a volume that is not finite falls back to 1, not 0, so the soundtrack
    // stays audible.
    m_fVolume = std::isfinite(rxRecord.m_fVolume) ? rxRecord.m_fVolume : 1.0f;
    m_fStartTime = FileTime(rxRecord.m_fStartTime, "start time");
    std::copy(std::begin(rxRecord.m_auHeaderWords), std::end(rxRecord.m_auHeaderWords), m_auHeaderWords);

    bool bAll = true;
    for (const Tevra_CutsceneActorRecord& rxActor : rxRecord.m_xActors)
    {
        Tevra_Cutscene_Actor* pxActor = Tevra_Cutscene_Actor::Create(rxActor.m_iType, this);
        if (!pxActor)
        {
            bAll = false;
            continue;
        }
        // ReadRecord stands on the left so that it runs even when bAll is already false. An actor
        // that reports false here is still added.
        bAll = pxActor->ReadRecord(rxActor) && bAll;
        AddActor(pxActor);
    }
    // Events name actors by their place in the record: an actor left out above shifts none of them, as every
    // kind the record holds was checked by its reader.
    for (const Tevra_CutsceneEventRecord& rxEvent : rxRecord.m_xEvents)
    {
        Tevra_Cutscene_Event* pxEvent = Tevra_Cutscene_Event::Create(rxEvent.m_iType, this);
        if (!pxEvent)
        {
            bAll = false;
            continue;
        }
        pxEvent->ReadRecord(rxEvent);
        AddEvent(pxEvent);
    }
    return bAll;
}

void Tevra_Cutscene::SetSoundTrack(const std::string& xName)
{
    m_xSoundTrackName = xName;
    m_bHasSoundTrack = !xName.empty();
}

// Takes ownership: the destructor deletes the actor. The camera count is set to -1, meaning
// unknown, so that it is counted again.
void Tevra_Cutscene::AddActor(Tevra_Cutscene_Actor* pxActor)
{
    if (pxActor)
        m_xActors.push_back(pxActor);
    m_iCameraActorCount = -1;
}

void Tevra_Cutscene::AddEvent(Tevra_Cutscene_Event* pxEvent)
{
    if (pxEvent)
        m_xEvents.push_back(pxEvent);
}

bool Tevra_Cutscene::HasCameraActors() const
{
    return GetNumberOfCameraActors() > 0;
}

// Counts on the first call after an AddActor and keeps the result. -1 is the mark for not yet
// counted.
u32 Tevra_Cutscene::GetNumberOfCameraActors() const
{
    if (m_iCameraActorCount < 0)
        m_iCameraActorCount = static_cast<s32>(std::count_if(m_xActors.begin(), m_xActors.end(),
                                                             [](const Tevra_Cutscene_Actor* pxActor) { return pxActor->IsCamera(); }));
    return static_cast<u32>(m_iCameraActorCount);
}

Tevra_Cutscene_Actor* Tevra_Cutscene::GetCameraActor(u32 uIndex) const
{
    // The index drops only at cameras, because && skips the decrement for other actors. For index
    // 1 in marker, camera A, camera B, A lowers it to 0 and B is returned.
    for (Tevra_Cutscene_Actor* pxActor : m_xActors)
        if (pxActor->IsCamera() && uIndex-- == 0)
            return pxActor;
    return nullptr;
}

// The checks run in order, so a null actor is turned away before IsCamera is called on it. The
// choice lasts until the next Start, which clears it.
bool Tevra_Cutscene::SetCameraActor(Tevra_Cutscene_Actor* pxActor)
{
    if (!TEVRA_VERIFY(pxActor, "Not expecting to remove camera control using this") ||
        !TEVRA_VERIFY(pxActor->IsCamera(), "Not a camera actor") ||
        !TEVRA_VERIFY(IsPlaying(), "Can't set camera while not playing"))
        return false;
    m_pxCurrentCameraActor = pxActor;
    return true;
}

Tevra_Cutscene_Actor* Tevra_Cutscene::FindActor(const char* pcName) const
{
    if (!pcName)
        return nullptr;
    for (Tevra_Cutscene_Actor* pxActor : m_xActors)
        if (pxActor->GetName() == pcName)
            return pxActor;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Cutscene::Start
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Cutscene::Start()
{
    // Starting a playing cutscene first ends the old run, which gives back its view, its
    // soundtrack and its place among the playing cutscenes.
    if (m_bPlaying)
        Finish();
    m_fTimer = 0.0f;
    m_bPlaying = true;
    m_bStarted = true;
    m_bUpdatedSinceStart = false;
    m_uSubtitleHash = 0;
    m_fSubtitleEnd = 0.0f;
    m_pxCurrentCameraActor = nullptr;
    // Saved before the actors start, so that it is the view from before the cutscene touched the
    // camera.
    if (HasCameraActors())
        SaveView();
    for (Tevra_Cutscene_Actor* pxActor : m_xActors)
        pxActor->Start();
    // A second pass, so that every actor has been started before the first PostStart runs.
    for (Tevra_Cutscene_Actor* pxActor : m_xActors)
        pxActor->PostStart();
    if (HasCameraActors())
        Tevra_Cutscene_System::SetCameraCutscenePlaying(true);
    // Replaces the duration from the file by the length of the longest actor: lengths of 4, 9 and
    // 6 give 9. It starts from 0 so that an earlier run does not count.
    if (m_uFlags & FLAG_DURATION_FROM_TRACKS)
    {
        m_fDuration = 0.0f;
        for (const Tevra_Cutscene_Actor* pxActor : m_xActors)
            m_fDuration = std::max(m_fDuration, pxActor->GetLength());
    }
    for (Tevra_Cutscene_Event* pxEvent : m_xEvents)
        pxEvent->Start();
    if (HasSoundTrack())
        StartSoundTrack();
    // The timer is 0 here, so this is one Update with the whole start time as its step.
    if (m_fStartTime != 0.0f)
        AdvanceToTime(m_fStartTime);
    Tevra_Cutscene_System::AddPlayingCutscene(this);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Cutscene::StartSoundTrack
//   The music pauses while the soundtrack plays. With every stream slot taken the music's stream is let go; the
//   pause pushed here is popped once, at the finish, whatever became of the stream.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Cutscene::StartSoundTrack()
{
    Tevra_MetaMusic_System::PushMusicPause(false);
    // Remembers that a pause is owed a pop, which StopSoundTrack uses to pop exactly once for this
    // push.
    m_bMusicPausePushed = true;
    // The level's ambience gives its streams up when the cutscene asks for it.
    if (StopsBackgroundStreams())
        Tevra_StreamingBackgroundSound_System::CloseAll();
    // Frees a stream slot in two steps: the music goes first, and the other streams are stopped
    // only if that did not help.
    if (Tevra_Sound_System::GetNumberOfStreamingSounds() >= Tevra_Sound_System::GetMaxStreamingSounds())
    {
        Tevra_MetaMusic_System::StopTrack(true);
        if (Tevra_Sound_System::GetNumberOfStreamingSounds() >= Tevra_Sound_System::GetMaxStreamingSounds())
            Tevra_Sound_System::StopAllStreamingSounds();
    }
    TEVRA_ASSERT(!Tevra_Cutscene_System::IsPlayingSoundTrack(), "Cutscene already playing that uses a soundtrack?");
    // Set before the returns below, so a cutscene that ends up silent still holds the mark until
    // StopSoundTrack clears it.
    Tevra_Cutscene_System::SetPlayingSoundTrack(true);
    std::string xPath;
    if (!BuildSoundTrackPath(m_xSoundTrackName, xPath) || !Tevra_Sound_System::IsInitialised() ||
        Tevra_Sound_System::GetNumberOfStreamingSounds() >= Tevra_Sound_System::GetMaxStreamingSounds())
        return;
    m_iSoundTrackStream = Tevra_Sound_System::CreateStreamingSound(xPath.c_str(), 0);
    if (m_iSoundTrackStream < 0)
        return;
    Tevra_Sound_System::PlayStreamingSound(m_iSoundTrackStream, false, 0.0f);
    Tevra_Sound_System::SetStreamingSoundVolume(m_iSoundTrackStream, GetVolumeScale() * m_fVolume);
    // The stream is left paused at its start until Update finds it ready. The flag is set only
    // when a stream exists, so a silent cutscene is not held up waiting for one.
    m_bSoundTrackPending = true;
    Tevra_Sound_System::PauseStreamingSound(m_iSoundTrackStream);
}

// Copes with a soundtrack that never got a stream: the index is then negative and only the flags
// and the music pause are undone.
void Tevra_Cutscene::StopSoundTrack()
{
    Tevra_Cutscene_System::SetPlayingSoundTrack(false);
    if (m_iSoundTrackStream >= 0)
    {
        Tevra_Sound_System::StopStreamingSound(m_iSoundTrackStream);
        Tevra_Sound_System::DestroyStreamingSound(m_iSoundTrackStream);
        m_iSoundTrackStream = -1;
    }
    m_bSoundTrackPending = false;
    if (m_bMusicPausePushed)
    {
        m_bMusicPausePushed = false;
        Tevra_MetaMusic_System::PopMusicPause();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Cutscene::BuildSoundTrackPath
//   The name comes from the level's file: one that would leave the soundtrack folder, or that does not fit the
//   stream layer's path, is refused and the cutscene plays silent.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Cutscene::BuildSoundTrackPath(const std::string& xName, std::string& rxPath) const
{
    // A refused name leaves rxPath untouched. The size must be below the limit, not equal to it,
    // which leaves room for a terminating zero.
    if (!Tevra_InputRefusal::Verify(Tevra_Chunk_Cutscene::IsSoundTrackNameInsideFolder(xName) &&
                                        xName.size() < SOUNDTRACK_PATH_BYTES,
                                    "Cutscene '%s': soundtrack name refused", m_xName.c_str()))
        return false;
    rxPath = xName;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Cutscene::Finish
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Cutscene::Finish()
{
    if (!m_bPlaying)
        return;
    // Cleared before the calls below, so that a Finish made from one of them returns at once.
    m_bPlaying = false;
    for (Tevra_Cutscene_Event* pxEvent : m_xEvents)
        pxEvent->Finish();
    for (Tevra_Cutscene_Actor* pxActor : m_xActors)
        pxActor->Finish();
    if (HasSoundTrack())
        StopSoundTrack();
    if (HasCameraActors())
    {
        RestoreView();
        Tevra_Cutscene_System::SetCameraCutscenePlaying(false);
    }
    Tevra_Cutscene_System::RemovePlayingCutscene(this);
    if (m_pxProfile && m_pxProfile->m_bActive)
    {
        const Profile& rxProfile = *m_pxProfile;
        // A cutscene finished before its first profiled frame has 0 frames. Both averages guard
        // their division against that, this one by giving 0 and the next by dividing by 1.
        const f32 fAverage = rxProfile.m_uFrames ? rxProfile.m_fFrameRateSum / static_cast<f32>(rxProfile.m_uFrames) : 0.0f;
        const u32 uFrames = rxProfile.m_uFrames ? rxProfile.m_uFrames : 1;
        Tevra_CommandConsole::PrintfNarrow("Cutscene '%s' finished. Average FPS: %.1f. Min FPS: %.1f. Max tris: %u. Avg tris: %u.",
                                           m_xName.c_str(), fAverage, rxProfile.m_fLowestFrameRate,
                                           rxProfile.m_uMostTriangles, rxProfile.m_uTotalTriangles / uFrames);
        m_pxProfile->m_bActive = false;
    }
}

void Tevra_Cutscene::SaveView()
{
    m_xSavedView.m_bSaved = Tevra_Camera::GetCurrentCameraIndex() != Tevra_Camera::NO_CURRENT_CAMERA;
    if (!m_xSavedView.m_bSaved)
        return;
    const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCurrent();
    m_xSavedView.m_uCamera = Tevra_Camera::GetCurrentCameraIndex();
    m_xSavedView.m_xPosition = rxCamera.m_xPosition;
    m_xSavedView.m_xOrientation = rxCamera.m_xOrientation;
    // The camera keeps half the angle while SetProjectionVertical is given the whole one, so a
    // half angle of 0.5 is saved as 1.0.
    m_xSavedView.m_fVerticalFOV = 2.0f * rxCamera.m_fHalfVerticalAngle;
    // The zoom is the camera's aspect relative to the current one: 2.0 against 1.6 gives 1.25. A
    // zoom of 0 tells RestoreView to leave the projection alone.
    const f32 fAspect = Tevra_Camera::GetAspectRatio();
    // A camera never given a projection keeps none.
    m_xSavedView.m_fZoom = fAspect > 0.0f && rxCamera.m_fAspect > 0.0f ? rxCamera.m_fAspect / fAspect : 0.0f;
}

void Tevra_Cutscene::RestoreView()
{
    // Puts nothing back when another camera has become current in the meantime, as the saved
    // values belong to the old one.
    if (!m_xSavedView.m_bSaved || Tevra_Camera::GetCurrentCameraIndex() != m_xSavedView.m_uCamera)
        return;
    m_xSavedView.m_bSaved = false;
    Tevra_Camera::SetPosition(m_xSavedView.m_xPosition);
    Tevra_Camera::SetOrientation(m_xSavedView.m_xOrientation);
    if (m_xSavedView.m_fZoom > 0.0f && m_xSavedView.m_fVerticalFOV > 0.0f)
        Tevra_Camera::SetProjectionVertical(m_xSavedView.m_fVerticalFOV, m_xSavedView.m_fZoom);
}

void Tevra_Cutscene::Skip()
{
    if (!m_bPlaying)
        return;
    if (m_fDuration != 0.0f && !(m_uFlags & FLAG_LOOP))
    {
        // Aiming past the end makes Update clamp to the duration: with 10, a target of 11 stops at
        // 10. The next Update then sees the timer on the duration and ends the cutscene through
        // Finish and OnEnd. If the timer was already there, the first call has done so, hence the
        // test of m_bPlaying.
        AdvanceToTime(m_fDuration + 1.0f);
        if (m_bPlaying)
            Update(-1.0f);
    }
    else
        Finish();
}

// Sends the closing message block, on the server only. Finish does not call this, so a cutscene
// that is merely stopped sends nothing.
void Tevra_Cutscene::OnEnd()
{
    if (m_uStaticMessageBlock == NO_MESSAGE_BLOCK || !Tevra_Network::IsServer())
        return;
    if (Tevra_StaticMessage_System* pxMessages = Tevra_StaticMessage_System::GetCurrentHandler())
        pxMessages->SendMessageBlock(m_uStaticMessageBlock, 999);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Cutscene::Update
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Cutscene::Update(f32 fStep)
{
    // While the soundtrack is loading, the step is forced to 0 so that picture and sound begin
    // together. It is released only after one complete Update since the start. A jump in time
    // passes by this, or it would not move at all.
    if (m_bSoundTrackPending && !m_bAdvancing)
    {
        if (Tevra_Sound_System::IsStreamingSoundReady(m_iSoundTrackStream) && m_bUpdatedSinceStart)
        {
            Tevra_Sound_System::UnpauseStreamingSound(m_iSoundTrackStream);
            m_bSoundTrackPending = false;
        }
        fStep = 0.0f;
    }
    TEVRA_ASSERT(m_bPlaying, "Playing");
    // Reached one Update after the timer was clamped, so the events and actors get a turn at
    // exactly the end. The exact comparison works because the clamp assigns m_fDuration itself.
    if (m_fDuration != 0.0f && m_fTimer == m_fDuration)
    {
        Finish();
        OnEnd();
        return;
    }
    // A negative step asks for the game's own frame time, while 0 is a real step that leaves the
    // timer where it is.
    if (fStep < 0.0f)
        fStep = Tevra_Timers::GetGameFrameTime();
    m_fTimer += fStep;
    if (m_fDuration != 0.0f && m_fTimer >= m_fDuration)
    {
        if (m_uFlags & FLAG_LOOP)
        {
            // Whole durations off at once: a step of many loops must not take many turns.
            f32 fWrapped = std::fmod(m_fTimer, m_fDuration);
            // Written as a negated range so that a NaN is caught too. In the plain case a duration
            // of 10 and a timer of 23.5 wrap to 3.5.
            if (!(fWrapped >= 0.0f && fWrapped < m_fDuration))
                fWrapped = 0.0f;
            const f32 fStartTime = m_fStartTime;
            // Set to 0 for the restart, as Start would otherwise jump to the start time with an
            // Update inside this one. It is put back straight after, and the timer Start has reset
            // is then set to the wrapped time.
            m_fStartTime = 0.0f;
            Finish();
            Start();
            m_fStartTime = fStartTime;
            m_fTimer = fWrapped;
            fStep = fWrapped;
        }
        else
        {
            // Actors get only the part of the step up to the end: with duration 10, timer 9.75 and
            // step 0.5, the timer reaches 10.25, so the step becomes 0.25 and the timer 10.
            fStep = std::max(0.0f, fStep - (m_fTimer - m_fDuration));
            m_fTimer = m_fDuration;
        }
    }
    // Events go before actors, so what an event changes on an actor is in place for the same step.
    for (Tevra_Cutscene_Event* pxEvent : m_xEvents)
        pxEvent->Process(this);
    for (Tevra_Cutscene_Actor* pxActor : m_xActors)
        pxActor->Update(fStep);
    if (m_pxProfile && m_pxProfile->m_bActive)
    {
        const f32 fRate = Tevra_Timers::GetFrameRate();
        m_pxProfile->m_fLowestFrameRate = std::min(m_pxProfile->m_fLowestFrameRate, fRate);
        m_pxProfile->m_fFrameRateSum += fRate;
        ++m_pxProfile->m_uFrames;
    }
    m_bUpdatedSinceStart = true;
}

void Tevra_Cutscene::AdvanceToTime(f32 fTime)
{
    if (!TEVRA_VERIFY(m_bPlaying, "cannot advance to time in cutscene that's not playing."))
        return;
    TEVRA_ASSERT(fTime >= 0.0f, "time>=0");
    // Time only runs forwards in Update, so going back means starting over and advancing from
    // there.
    if (fTime < m_fTimer)
    {
        Finish();
        Start();
    }
    // Lets Update move on while the soundtrack is still pending, and is set only for this one
    // call.
    m_bAdvancing = true;
    Update(fTime - m_fTimer);
    m_bAdvancing = false;
}

bool Tevra_Cutscene::IsBeforeEnd(f32 fTime) const
{
    return m_fDuration == 0.0f || (m_uFlags & FLAG_LOOP) || fTime < m_fDuration;
}

void Tevra_Cutscene::PrepareRender()
{
    // Makes sure that events and actors have been processed once before the first render, without
    // moving the timer.
    if (!m_bUpdatedSinceStart)
        Update(0.0f);
    for (Tevra_Cutscene_Actor* pxActor : m_xActors)
        pxActor->PrepareRender();
}

void Tevra_Cutscene::SetProfiling(bool bOn)
{
    if (!bOn)
    {
        if (m_pxProfile)
            m_pxProfile->m_bActive = false;
        return;
    }
    if (!TEVRA_VERIFY(Tevra_Network::IsClient(), "Shouldn't be activating cutscene profiling on server-only machines."))
        return;
    // The profile is made on first use and then kept until the destructor. Switching on again
    // resets its figures, so each measurement starts fresh.
    if (!m_pxProfile)
        m_pxProfile = TEVRA_NEW Profile();
    *m_pxProfile = Profile();
    m_pxProfile->m_bActive = true;
}

// Fires the message events and the closing block directly, whatever the timer says. Events flagged
// not to run while advancing are left out.
void Tevra_Cutscene::FireEndEvents()
{
    for (Tevra_Cutscene_Event* pxEvent : m_xEvents)
        if (pxEvent->GetType() == TCET_SendMessages && !(pxEvent->GetFlags() & Tevra_Cutscene_Event::FLAG_NOT_WHILE_ADVANCING))
            pxEvent->Fire(this);
    OnEnd();
}

// ---------------------------------------------------------------------------------------------------------------
// Subtitles: fading in over the first quarter second and out over the last.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Cutscene::ShowSubtitle(u32 uTextHash, f32 fEndTime)
{
    m_uSubtitleHash = uTextHash;
    m_fSubtitleShownAt = m_fTimer;
    m_fSubtitleEnd = fEndTime;
}

// Gives 0 when there is no subtitle or its end has passed, with rfFade then 0 as well.
u32 Tevra_Cutscene::GetCurrentSubtitle(f32& rfFade) const
{
    rfFade = 0.0f;
    if (m_uSubtitleHash == 0 || m_fTimer > m_fSubtitleEnd)
        return 0;
    // The nearer of the two ends decides. An eighth of a second in, the fade is 0.5. A subtitle
    // only 0.4 seconds long never gets more than 0.2 seconds from both ends and peaks at 0.8.
    rfFade = std::min(1.0f, SUBTITLE_FADE_RATE * std::min(m_fSubtitleEnd - m_fTimer, m_fTimer - m_fSubtitleShownAt));
    return m_uSubtitleHash;
}

void Tevra_Cutscene::DrawCurrentSubtitle()
{
    f32 fFade = 0.0f;
    const u32 uHash = GetCurrentSubtitle(fFade);
    if (uHash == 0 || !Tevra_HashedLocalisedText::IsInitialised())
        return;
    const char16_t* pwcText = Tevra_HashedLocalisedText::GetText(uHash);
    if (pwcText)
        DrawSubtitle(pwcText, fFade);
}

void Tevra_Cutscene::DrawSubtitle(const char16_t* pwcText, f32 fFade)
{
    if (!Tevra_Font_System::IsInitialised())
        return;
    Tevra_Font_System::SelectFont(Tevra_Cutscene_System::GetSubtitleFont());
    const f32 fBar = Tevra_Cutscene_Event::GetLetterboxFraction();
    // The text starts at the lower letterbox bar but no lower than 0.875: a bar of 0.2 puts the
    // top at 0.8, a bar of 0.1 leaves it at 0.875.
    const f32 afRectangle[4] = {0.06f, std::min(1.0f - fBar, 0.875f), 0.94f, 1.0f};
    // The clamp keeps alpha within 0 to 255, so the shift fits the top byte. A fade of 0.5 gives
    // 127.5, rounded to 128, and the colour 0x80FFFFFF.
    const u32 uAlpha = static_cast<u32>(std::lround(std::clamp(fFade, 0.0f, 1.0f) * 255.0f));
    Tevra_Font_System::RenderText(pwcText, afRectangle, 0.0f, 0.0f, 0.75f, 0.9f, (uAlpha << 24) | 0x00FFFFFFu, 0xC5);
}
