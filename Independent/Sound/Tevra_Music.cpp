/*
 * Plays music through two slots, so that a new track can fade in while the old one fades out.
 * Starting a track goes through MakeRoom and StopMusic, which hand the playing slot over to its
 * fade and make the other, emptied slot current; Start then opens the stream there, silent. Update
 * must run each frame, since it moves the volumes, ends the fades and closes streams that have
 * finished. Pause and resume act on both slots. A host message drives the same calls after its
 * sender and contents are checked.
 */
#include "Independent/Sound/Tevra_Music.h"

#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/Sound/Tevra_MusicMessages.h"
#include "Independent/Sound/Tevra_Project_Sound.h"
#include "Independent/Sound/Tevra_Sound_System.h"
#include "Independent/Sound/Tevra_StreamingBackgroundSound_System.h"

#include <cstdio>

namespace
{
struct TrackSlot
{
    s32 eState = Tevra_Music::TEVRA_MUSIC_STATE_IDLE;
    s32 m_iTrackIndex = 0;
    s32 m_iStreamingSoundHandle = TEVRA_INVALID_HANDLE;
    bool m_bLooping = false;
    f32 m_fFadeTimeLeft = 0.0f;
    f32 m_fFadeTime = 0.0f;
    u32 m_uNameHash = 0;
    // The full level of the track, which a fade-in ends at and a fade-out starts from;
    // m_fCurrentVolume is the value last set on the way.
    f32 m_fVolume = 1.0f;
    f32 m_fCurrentVolume = 0.0f;
};

TrackSlot s_axSlots[2];
// Flips between 0 and 1 in StopMusic only; the slot it does not name holds the outgoing track, if
// there is one.
s32 s_iCurrentSlot = 0;

TrackSlot& Current()
{
    return s_axSlots[s_iCurrentSlot];
}

TrackSlot& Other()
{
    return s_axSlots[1 - s_iCurrentSlot];
}

// Tells whether a slot holds music. The state alone does not, because pausing and resuming move an
// empty slot through the same states as a full one.
bool HasStream(const TrackSlot& rxSlot)
{
    return rxSlot.m_iStreamingSoundHandle != TEVRA_INVALID_HANDLE;
}

void SetVolume(TrackSlot& rxSlot, f32 fVolume)
{
    rxSlot.m_fCurrentVolume = fVolume;
    if (HasStream(rxSlot))
        Tevra_Sound_System::SetStreamingSoundVolume(rxSlot.m_iStreamingSoundHandle, fVolume);
}

// May be called on a slot that is already closed: the stream calls are skipped and the fields are
// reset again. The fade times and volumes stay as they were, for Start to overwrite.
void CloseSlot(TrackSlot& rxSlot)
{
    if (HasStream(rxSlot))
    {
        Tevra_Sound_System::StopStreamingSound(rxSlot.m_iStreamingSoundHandle);
        Tevra_Sound_System::DestroyStreamingSound(rxSlot.m_iStreamingSoundHandle);
    }
    rxSlot.m_iStreamingSoundHandle = TEVRA_INVALID_HANDLE;
    rxSlot.eState = Tevra_Music::TEVRA_MUSIC_STATE_IDLE;
    rxSlot.m_iTrackIndex = 0;
    rxSlot.m_bLooping = false;
    rxSlot.m_uNameHash = 0;
}

// A slot that is fading out is on its way to being closed, so it is never paused: an immediate
// pause closes it, a soft one only shortens its fade. Other slots stop at once or fade first, and
// UpdateSlot pauses the stream when that fade ends.
void PauseSlot(TrackSlot& rxSlot, bool bImmediately)
{
    switch (rxSlot.eState)
    {
    case Tevra_Music::TEVRA_MUSIC_STATE_PAUSED:
        return;
    case Tevra_Music::TEVRA_MUSIC_STATE_FADING_OUT:
        if (bImmediately)
            CloseSlot(rxSlot);
        else if (rxSlot.m_fFadeTimeLeft > Tevra_Music::PAUSE_FADE_TIME)
        {
            // Keeps the ratio of time left to fade time, which sets the volume, so the sound does
            // not jump. With 3 of 4 seconds left the ratio is 0.75 before and after; only the rest
            // of the fade runs faster.
            rxSlot.m_fFadeTimeLeft = rxSlot.m_fFadeTimeLeft / rxSlot.m_fFadeTime * Tevra_Music::PAUSE_FADE_TIME;
            rxSlot.m_fFadeTime = Tevra_Music::PAUSE_FADE_TIME;
        }
        return;
    default:
        if (bImmediately)
        {
            if (HasStream(rxSlot))
                Tevra_Sound_System::PauseStreamingSound(rxSlot.m_iStreamingSoundHandle);
            rxSlot.eState = Tevra_Music::TEVRA_MUSIC_STATE_PAUSED;
        }
        else if (rxSlot.eState != Tevra_Music::TEVRA_MUSIC_STATE_FADING_TO_PAUSE)
        {
            rxSlot.eState = Tevra_Music::TEVRA_MUSIC_STATE_FADING_TO_PAUSE;
            rxSlot.m_fFadeTimeLeft = Tevra_Music::PAUSE_FADE_TIME;
            rxSlot.m_fFadeTime = Tevra_Music::PAUSE_FADE_TIME;
        }
        return;
    }
}

void ResumeSlot(TrackSlot& rxSlot, bool bImmediately)
{
    if (rxSlot.eState == Tevra_Music::TEVRA_MUSIC_STATE_PLAYING)
        return;
    if (bImmediately)
    {
        SetVolume(rxSlot, rxSlot.m_fVolume);
        if (HasStream(rxSlot))
            Tevra_Sound_System::UnpauseStreamingSound(rxSlot.m_iStreamingSoundHandle);
        rxSlot.eState = Tevra_Music::TEVRA_MUSIC_STATE_PLAYING;
        return;
    }
    // These slots were not paused and their streams still run, so their fades go on undisturbed.
    if (rxSlot.eState == Tevra_Music::TEVRA_MUSIC_STATE_FADING_IN ||
        rxSlot.eState == Tevra_Music::TEVRA_MUSIC_STATE_FADING_OUT)
        return;
    // Silenced before the stream is released: after an immediate pause it still has its playing
    // volume, and would be heard at that level before the fade-in began.
    SetVolume(rxSlot, 0.0f);
    if (HasStream(rxSlot))
        Tevra_Sound_System::UnpauseStreamingSound(rxSlot.m_iStreamingSoundHandle);
    rxSlot.eState = Tevra_Music::TEVRA_MUSIC_STATE_FADING_IN;
    rxSlot.m_fFadeTimeLeft = Tevra_Music::PAUSE_FADE_TIME;
    rxSlot.m_fFadeTime = Tevra_Music::PAUSE_FADE_TIME;
}

// Closes a slot whose stream played to its end (a stream that does not loop).
void CheckFinished(TrackSlot& rxSlot)
{
    if (HasStream(rxSlot) && Tevra_Sound_System::IsStreamingSoundFinished(rxSlot.m_iStreamingSoundHandle))
        CloseSlot(rxSlot);
}

// Counts the fade down; r, the part still to run, or a negative value when it has run out.
f32 CountDown(TrackSlot& rxSlot)
{
    rxSlot.m_fFadeTimeLeft -= Tevra_Timers::GetFrameTime();
    // The second test keeps a fade time of zero out of the division below. Written as a negated
    // comparison, it also catches a NaN, so such a fade ends at once instead of never.
    if (rxSlot.m_fFadeTimeLeft <= 0.0f || !(rxSlot.m_fFadeTime > 0.0f))
        return -1.0f;
    return rxSlot.m_fFadeTimeLeft / rxSlot.m_fFadeTime;
}

void UpdateSlot(TrackSlot& rxSlot)
{
    switch (rxSlot.eState)
    {
    case Tevra_Music::TEVRA_MUSIC_STATE_IDLE:
    case Tevra_Music::TEVRA_MUSIC_STATE_PAUSED:
        return;
    case Tevra_Music::TEVRA_MUSIC_STATE_PLAYING:
        CheckFinished(rxSlot);
        return;
    case Tevra_Music::TEVRA_MUSIC_STATE_FADING_IN:
    {
        CheckFinished(rxSlot);
        const f32 fRatio = CountDown(rxSlot);
        // The ratio runs from 1 to 0, and 1 - r * r rises quickly at first: halfway through, the
        // volume is already 0.75 of full.
        if (fRatio < 0.0f)
        {
            SetVolume(rxSlot, rxSlot.m_fVolume);
            // A slot the finished check closed just now stays closed.
            if (rxSlot.eState == Tevra_Music::TEVRA_MUSIC_STATE_FADING_IN)
                rxSlot.eState = Tevra_Music::TEVRA_MUSIC_STATE_PLAYING;
        }
        else
            SetVolume(rxSlot, rxSlot.m_fVolume * (1.0f - fRatio * fRatio));
        return;
    }
    case Tevra_Music::TEVRA_MUSIC_STATE_FADING_OUT:
    {
        CheckFinished(rxSlot);
        const f32 fRatio = CountDown(rxSlot);
        // The mirror of the fade-in: with half the time left the volume is still 0.75 of full,
        // with a quarter left about 0.44, so a crossfade does not dip in the middle.
        if (fRatio < 0.0f)
            CloseSlot(rxSlot);
        else
            SetVolume(rxSlot, rxSlot.m_fVolume * (1.0f - (1.0f - fRatio) * (1.0f - fRatio)));
        return;
    }
    case Tevra_Music::TEVRA_MUSIC_STATE_FADING_TO_PAUSE:
    {
        CheckFinished(rxSlot);
        const f32 fRatio = CountDown(rxSlot);
        if (fRatio < 0.0f)
        {
            if (HasStream(rxSlot))
                Tevra_Sound_System::PauseStreamingSound(rxSlot.m_iStreamingSoundHandle);
            // CheckFinished may have closed the slot a moment ago; it must then stay idle and not
            // become paused.
            if (rxSlot.eState == Tevra_Music::TEVRA_MUSIC_STATE_FADING_TO_PAUSE)
                rxSlot.eState = Tevra_Music::TEVRA_MUSIC_STATE_PAUSED;
        }
        else
            SetVolume(rxSlot, rxSlot.m_fVolume * (1.0f - (1.0f - fRatio) * (1.0f - fRatio)));
        return;
    }
    default:
        TEVRA_FAIL("unexpected state");
        return;
    }
}

// Steps 1 and 2 of a new track: the old one fades out, or is closed at once when no stream would be left for the
// new one.
void MakeRoom(f32 fFadeTime)
{
    Tevra_StreamingBackgroundSound_System::MakeRoomForMusic(fFadeTime > 0.0f);
    // A crossfade needs a stream for each track. With none free, the old track is closed at once
    // so that its stream can serve the new one.
    if (Tevra_Sound_System::GetMaxStreamingSounds() - Tevra_Sound_System::GetNumberOfStreamingSounds() > 0)
        Tevra_Music::StopMusic(fFadeTime);
    else
        Tevra_Music::StopMusic(0.0f);
}

void Start(const char* pcPath, s32 iTrackIndex, f32 fVolume, bool bLooping, f32 fFadeTime)
{
    TrackSlot& rxSlot = Current();
    if (!TEVRA_VERIFY(!HasStream(rxSlot), "handle leak"))
        CloseSlot(rxSlot);
    rxSlot.m_iStreamingSoundHandle = Tevra_Sound_System::CreateStreamingSound(pcPath, 1);
    if (HasStream(rxSlot))
    {
        Tevra_Sound_System::PlayStreamingSound(rxSlot.m_iStreamingSoundHandle, bLooping, 0.0f);
        SetVolume(rxSlot, 0.0f);
    }
    // A fade time of 0 takes this path too: at the next update CountDown returns -1, and the slot
    // goes to full volume and starts playing.
    rxSlot.eState = Tevra_Music::TEVRA_MUSIC_STATE_FADING_IN;
    rxSlot.m_fFadeTimeLeft = fFadeTime;
    rxSlot.m_fFadeTime = fFadeTime;
    rxSlot.m_iTrackIndex = iTrackIndex;
    rxSlot.m_bLooping = bLooping;
    rxSlot.m_uNameHash = Tevra_HashName(pcPath);
    rxSlot.m_fVolume = fVolume;
}
} // namespace

void Tevra_Music::Initialise()
{
    // Overwrites the slots without closing their streams, so no music may be open here; Shutdown
    // closes both slots.
    for (TrackSlot& rxSlot : s_axSlots)
        rxSlot = TrackSlot{};
    s_iCurrentSlot = 0;
    Tevra_Network::SetEngineMessageHandler(TEVRA_MSG_MUSIC_PLAY, &HandleMessage);
}

void Tevra_Music::Shutdown()
{
    StopMusic(0.0f);
    Tevra_Network::SetEngineMessageHandler(TEVRA_MSG_MUSIC_PLAY, nullptr);
}

void Tevra_Music::Update()
{
    UpdateSlot(s_axSlots[0]);
    UpdateSlot(s_axSlots[1]);
}

void Tevra_Music::PlayMusic(s32 iTrackIndex, f32 fVolume, bool bLooping, f32 fFadeTime)
{
    const Tevra_Project_Sound::Hooks& rxHooks = Tevra_Project_Sound::GetHooks();
    const s32 iNumTracks = rxHooks.ppcMusicTracks ? rxHooks.iNumMusicTracks : 0;
    // Checked before MakeRoom, so a wrong index leaves the music that is playing untouched. Index
    // 0 passes even without a table, because it only stops the music.
    if (!TEVRA_VERIFY(iTrackIndex == 0 || (iTrackIndex > 0 && iTrackIndex < iNumTracks), "Invalid music track"))
        return;
    MakeRoom(fFadeTime);
    if (iTrackIndex == 0)
        return;
    char acPath[MAX_PATH_CHARS];
    std::snprintf(acPath, sizeof(acPath), "%s%s", MUSIC_FOLDER, rxHooks.ppcMusicTracks[iTrackIndex]);
    Start(acPath, iTrackIndex, fVolume, bLooping, fFadeTime);
}

void Tevra_Music::PlayMusicFile(const char* pcPath, f32 fVolume, bool bLooping, f32 fFadeTime)
{
    MakeRoom(fFadeTime);
    if (!pcPath)
        return;
    // Files are played under track index 0, so GetCurrentTrack cannot tell them from silence; the
    // name hash can.
    Start(pcPath, 0, fVolume, bLooping, fFadeTime);
}

void Tevra_Music::StopMusic(f32 fFadeTime)
{
    TrackSlot& rxCurrent = Current();
    if (fFadeTime != 0.0f)
    {
        rxCurrent.eState = TEVRA_MUSIC_STATE_FADING_OUT;
        rxCurrent.m_fFadeTimeLeft = fFadeTime;
        rxCurrent.m_fFadeTime = fFadeTime;
    }
    else
        CloseSlot(rxCurrent);
    // The slot about to become current must be empty. A track still fading out there from an
    // earlier change is cut off, which keeps the music to two streams at most.
    CloseSlot(Other());
    // If slot 0 was playing, it now fades out as the other slot, and slot 1 is current and ready
    // for Start.
    s_iCurrentSlot = 1 - s_iCurrentSlot;
}

void Tevra_Music::PauseMusic(bool bImmediately)
{
    PauseSlot(s_axSlots[0], bImmediately);
    PauseSlot(s_axSlots[1], bImmediately);
}

void Tevra_Music::ResumeMusic(bool bImmediately)
{
    ResumeSlot(s_axSlots[0], bImmediately);
    ResumeSlot(s_axSlots[1], bImmediately);
}

// Cuts the outgoing track's fade short to release its stream; returns true only if there was one
// to release.
bool Tevra_Music::StopPreviousTrack()
{
    if (!HasStream(Other()))
        return false;
    CloseSlot(Other());
    return true;
}

s32 Tevra_Music::GetCurrentTrack()
{
    return Current().m_iTrackIndex;
}

void Tevra_Music::GetCurrentTrackInfo(s32& riTrackIndex, bool& rbLooping)
{
    riTrackIndex = Current().m_iTrackIndex;
    rbLooping = Current().m_bLooping;
}

u32 Tevra_Music::GetCurrentTrackNameHash()
{
    return HasStream(Current()) ? Current().m_uNameHash : 0;
}

f32 Tevra_Music::GetCurrentTrackPosition()
{
    return Tevra_Sound_System::GetStreamingSoundPosition(Current().m_iStreamingSoundHandle);
}

f32 Tevra_Music::GetCurrentTrackLength()
{
    return Tevra_Sound_System::GetStreamingSoundLength(Current().m_iStreamingSoundHandle);
}

bool Tevra_Music::IsCurrentTrackFading()
{
    const TrackSlot& rxSlot = Current();
    return HasStream(rxSlot) &&
           (rxSlot.eState == TEVRA_MUSIC_STATE_FADING_IN || rxSlot.eState == TEVRA_MUSIC_STATE_FADING_OUT ||
            rxSlot.eState == TEVRA_MUSIC_STATE_FADING_TO_PAUSE);
}

bool Tevra_Music::IsCurrentTrackLooping()
{
    return HasStream(Current()) && Current().m_bLooping;
}

s32 Tevra_Music::GetNumberOfOpenTracks()
{
    return (HasStream(s_axSlots[0]) ? 1 : 0) + (HasStream(s_axSlots[1]) ? 1 : 0);
}

Tevra_Music::SlotInfo Tevra_Music::GetSlotInfo(s32 iSlot)
{
    // Any index other than 1 reads slot 0, so the array is not overrun.
    const TrackSlot& rxSlot = s_axSlots[iSlot == 1 ? 1 : 0];
    return SlotInfo{rxSlot.eState,         rxSlot.m_iTrackIndex, rxSlot.m_iStreamingSoundHandle,
                    rxSlot.m_bLooping,     rxSlot.m_fFadeTimeLeft, rxSlot.m_fFadeTime,
                    rxSlot.m_uNameHash,    rxSlot.m_fVolume,     rxSlot.m_fCurrentVolume};
}

s32 Tevra_Music::GetCurrentSlot()
{
    return s_iCurrentSlot;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Music::HandleMessage
//   Only the host sends it. The track byte is checked against the table before it names a track; a track already
//   playing is left alone; 0 stops the music with the fade.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Music::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage || pxMessage->GetMessageId() != TEVRA_MSG_MUSIC_PLAY)
        return false;
    if (!Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
        return false;
    Tevra_MusicPlayData xData;
    if (!Tevra_ReadMessageData(*pxMessage, xData))
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Invalid message size.");
    const Tevra_Project_Sound::Hooks& rxHooks = Tevra_Project_Sound::GetHooks();
    const s32 iNumTracks = rxHooks.ppcMusicTracks ? rxHooks.iNumMusicTracks : 0;
    const s32 iTrack = xData.m_ucTrack;
    if (iTrack != 0 && iTrack >= iNumTracks)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "music track outside the track table");
    // Track 0 is excluded because the current index is also 0 while a file from PlayMusicFile
    // plays; a stop message would otherwise be ignored then.
    if (iTrack == GetCurrentTrack() && iTrack != 0)
        return true;
    if (iTrack == 0)
    {
        StopMusic(xData.m_fFadeTime);
        return true;
    }
    // A volume byte above 128 asks for more than full volume: the stream plays at full.
    const f32 fVolume = xData.m_ucVolume >= 128 ? 1.0f : static_cast<f32>(xData.m_ucVolume) / 128.0f;
    // A volume byte of 64 arrives here as 0.5. Only the lowest bit of the loop byte counts.
    PlayMusic(iTrack, fVolume, (xData.m_ucLoop & 1) != 0, xData.m_fFadeTime);
    return true;
}
