/*
 * Turns the portable sound system's Platform_ calls into calls on the PC back ends: voices and
 * loaded sounds go to Tevra_DirectSound, streams to Tevra_PlatformStreamSound, and dialogue loaded
 * on demand to Tevra_PC_ReplaceableSounds. Handles and indices are mostly range-checked here
 * first, so a bad one is asserted and answered without reaching a back end. Voice volumes and pans
 * leave the portable 0 to 1 scale on the way down. Initialise starts the device before the streams
 * and Shutdown takes them down the other way round. Platform_Update runs the per-frame work and
 * must go on even without a device, because the streams then keep time by it.
 */
#include "Independent/Sound/Tevra_PlatformSound.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Sound/Tevra_Project_Sound.h"
#include "PC/Sound/Tevra_OpenAL.h"
#include "PC/Sound/Tevra_PC_ReplaceableSounds.h"
#include "PC/Sound/Tevra_PlatformStreamSound.h"

#include <cmath>

namespace
{
// Indexed by reverb type. Entry 0 also answers for a type out of range, so it has to stay one that
// suits an unknown type.
constexpr Tevra_PlatformSound::ReverbSetting s_axReverbSettings[NUM_REVERB_TYPES] = {
    {0.001f, 0.0f}, {500.0f, 0.3f}, {750.0f, 0.4f}, {1000.0f, 0.5f}, {500.0f, 0.6f}, {750.0f, 0.6f}, {500.0f, 0.7f},
};

// The last volume given for each category. There is one initialiser per category; a further
// category would start at 0, not at the default, until it gets its own.
f32 s_afMasterVolume[TEVRA_SOUND_NUM_VOLUME_CATEGORIES] = {Tevra_PlatformSound::DEFAULT_MASTER_VOLUME,
                                                           Tevra_PlatformSound::DEFAULT_MASTER_VOLUME};

// The result is used as well as asserted: in the && chains below a false here stops the call
// before the back end indexes a voice.
bool CheckVoice(s32 iVoice)
{
    return TEVRA_VERIFY(iVoice >= 0 && iVoice < Tevra_DirectSound::MAX_VOICES, "invalid playing sound handle");
}

bool CheckIndex(s32 iLoadedSoundIndex)
{
    return TEVRA_VERIFY(iLoadedSoundIndex >= 0 && iLoadedSoundIndex < TEVRA_MAX_NUMBER_OF_LOADED_SOUNDS,
                        "invalid loaded sound index");
}

// The limit is the sound system's own slot count, which is also the movie player's slot number, so
// no handle from the sound system can reach the movie's sound.
bool CheckSlot(s32 iHandle)
{
    return TEVRA_VERIFY(iHandle >= 0 && iHandle < TEVRA_PC_MAX_CONCURRENT_SOUNDSTREAMS, "invalid handle");
}

// The conversion without its range check (the master volume's).
s32 ToDirectSound(f32 fVolume)
{
    // Negated so that NaN also comes out silent, and so that log10 never sees 0 or less, whose
    // result could not be cast to an integer.
    if (!(fVolume > 0.01f))
        return Tevra_DirectSound::VOLUME_MIN;
    // Anything above full volume is held at 0, the top of the scale.
    if (fVolume >= 1.0f)
        return 0;
    // A logarithmic curve: 0.5 gives 3000 * -0.30103 = -903.09, cut to -903. Just above the 0.01
    // threshold it comes down to about -6000, and below that it steps to VOLUME_MIN.
    return static_cast<s32>(std::trunc(3000.0 * std::log10(static_cast<f64>(fVolume))));
}
} // namespace

// Returns how many voices the sound system may use, 0 when there is no device.
s32 Tevra_PlatformSound::Initialise()
{
    // The stream slots come after the device: their sources live in its one context.
    const bool bDevice = Tevra_DirectSound::Initialise();
    // Runs whether or not the device started: a slot without a source still opens its file and
    // follows the frame time.
    Tevra_PlatformStreamSound::Initialise();
    if (bDevice)
        return Tevra_DirectSound::MAX_VOICES;
    // Asked for no output: the game runs silent by choice, which is no failure.
    if (Tevra_DirectSound::GetOutput() == Tevra_DirectSound::OUTPUT_NONE)
        return 0;
    // Only silence nobody asked for is logged and passed to the project layer; the result is 0 in
    // both cases and the game carries on.
    Tevra_PlatformLogfile::DebugPrintf("Sound: no sound device could be started; the game runs without sound.\n");
    Tevra_Project_Sound::SoundDeviceFailed();
    return 0;
}

// The device goes last, because the stream slots delete their sources and buffers in its context.
void Tevra_PlatformSound::Shutdown()
{
    Tevra_PC_ReplaceableSounds::Shutdown();
    Tevra_PlatformStreamSound::Shutdown();
    Tevra_DirectSound::Shutdown();
    // A later Initialise in the same run then starts from the defaults again.
    for (f32& rfVolume : s_afMasterVolume)
        rfVolume = DEFAULT_MASTER_VOLUME;
}

bool Tevra_PlatformSound::HasDevice()
{
    return Tevra_DirectSound::HasDevice();
}

// The reference is into a static table, so it stays valid for the whole run.
const Tevra_PlatformSound::ReverbSetting& Tevra_PlatformSound::GetReverbSetting(s32 eType)
{
    return s_axReverbSettings[eType >= 0 && eType < NUM_REVERB_TYPES ? eType : 0];
}

// The assertion does not change the value; ToDirectSound still limits it, so 1.5 gives 0 and -1
// gives VOLUME_MIN.
s32 Platform_VolumeToDirectSound(f32 fVolume)
{
    TEVRA_ASSERT(fVolume >= 0.0f && fVolume <= 1.0f, "volume out of range");
    return ToDirectSound(fVolume);
}

// Maps 0 to 1 linearly onto -1200 to 1200 with the centre at 0: 0.25 gives 600 - 1200 = -600.
s32 Platform_PanToDirectSound(f32 fPan)
{
    TEVRA_ASSERT(fPan >= 0.0f && fPan <= 1.0f, "pan out of range");
    const f32 fClamped = fPan < 0.0f ? 0.0f : (fPan > 1.0f ? 1.0f : fPan);
    return static_cast<s32>(2400.0f * fClamped) - 1200;
}

s32 Platform_GetMaxSoundsWithEQ()
{
    // Every voice may take EQ; there are none without a device.
    return Tevra_DirectSound::HasDevice() ? Tevra_DirectSound::MAX_VOICES : 0;
}

// The same with or without a device, and without the movie player's slot.
s32 Platform_GetMaxStreamingSounds()
{
    return TEVRA_PC_MAX_CONCURRENT_SOUNDSTREAMS;
}

s32 Platform_GetMaxActiveReplaceableSounds()
{
    return TEVRA_PC_MAX_ACTIVE_REPLACEABLE_SOUNDS;
}

f32 Platform_GetDefaultMasterVolume(s32)
{
    return Tevra_PlatformSound::DEFAULT_MASTER_VOLUME;
}

bool PlatformCreateSound(s32 iLoadedSoundIndex, s32 iVoice, bool, bool bPositioned)
{
    return CheckIndex(iLoadedSoundIndex) && CheckVoice(iVoice) &&
           Tevra_DirectSound::CreateSound(iLoadedSoundIndex, iVoice, bPositioned);
}

// True even for a bad handle, which is asserted but leaves nothing to release.
bool Platform_DestroyVoice(s32 iVoice)
{
    if (CheckVoice(iVoice))
        Tevra_DirectSound::ReleaseVoice(iVoice);
    return true;
}

bool Platform_PlayVoice(s32 iVoice, bool bLooping)
{
    return CheckVoice(iVoice) && Tevra_DirectSound::Play(iVoice, bLooping);
}

bool Platform_IsVoicePlaying(s32 iVoice)
{
    return CheckVoice(iVoice) && Tevra_DirectSound::IsPlaying(iVoice);
}

bool Platform_SetVoiceVolume(s32 iVoice, f32 fVolume)
{
    return CheckVoice(iVoice) && Tevra_DirectSound::SetVolume(iVoice, Platform_VolumeToDirectSound(fVolume));
}

// The volume goes first: if it is refused the pan is left alone, and if the pan is refused the new
// volume stays.
bool Platform_SetVoiceVolumeAndPan(s32 iVoice, f32 fVolume, f32 fPan, f32)
{
    return Platform_SetVoiceVolume(iVoice, fVolume) &&
           Tevra_DirectSound::SetPan(iVoice, Platform_PanToDirectSound(fPan));
}

bool Platform_SetVoicePitch(s32 iVoice, f32 fPitch)
{
    return CheckVoice(iVoice) && Tevra_DirectSound::SetPitch(iVoice, fPitch);
}

bool Platform_SetVoice3DPanning(s32 iVoice, bool bEnabled)
{
    return CheckVoice(iVoice) && Tevra_DirectSound::Set3DEnabled(iVoice, bEnabled);
}

bool Platform_PauseVoice(s32 iVoice)
{
    return CheckVoice(iVoice) && Tevra_DirectSound::Pause(iVoice);
}

bool Platform_UnpauseVoice(s32 iVoice)
{
    return CheckVoice(iVoice) && Tevra_DirectSound::Unpause(iVoice);
}

bool Platform_SetVoicePosition(s32 iVoice, const Tevra_Vector_3& xPosition)
{
    return CheckVoice(iVoice) && Tevra_DirectSound::SetPosition(iVoice, xPosition);
}

bool Platform_SetVoiceRadii(s32 iVoice, f32 fInner, f32 fOuter)
{
    return CheckVoice(iVoice) && Tevra_DirectSound::SetMinMaxDistance(iVoice, fInner, fOuter);
}

// A bad index returns false before the file handle is used, so the sound's data is left unread.
bool Platform_LoadSoundFromResource(s32 iFileHandle, u32 uDataSize, s32 iLoadedSoundIndex)
{
    return CheckIndex(iLoadedSoundIndex) &&
           Tevra_DirectSound::LoadSoundFromResource(iFileHandle, uDataSize, iLoadedSoundIndex);
}

bool Platform_UnloadSound(s32 iLoadedSoundIndex)
{
    return CheckIndex(iLoadedSoundIndex) && Tevra_DirectSound::UnloadSound(iLoadedSoundIndex);
}

bool Platform_LoadReplaceableSound(s32 iLoadedSoundIndex)
{
    return CheckIndex(iLoadedSoundIndex) && Tevra_PC_ReplaceableSounds::Load(iLoadedSoundIndex);
}

// Both indices are checked before either sound is touched, so a bad new index leaves the existing
// one loaded.
bool Platform_SwapReplaceableSound(s32 iExistingSoundLoadedID, s32 iNewSoundLoadedID)
{
    return CheckIndex(iExistingSoundLoadedID) && CheckIndex(iNewSoundLoadedID) &&
           Tevra_PC_ReplaceableSounds::Replace(iExistingSoundLoadedID, iNewSoundLoadedID);
}

// The stream slots: Tevra_PlatformStreamSound, by the streaming-sound handle.
bool Platform_OpenStream(s32 iHandle, const char* pcStreamName, s32 iCategory)
{
    return CheckSlot(iHandle) && Tevra_PlatformStreamSound::Open(iHandle, pcStreamName, iCategory);
}

void Platform_PlayStream(s32 iHandle, bool bLooping)
{
    if (CheckSlot(iHandle))
        Tevra_PlatformStreamSound::Play(iHandle, bLooping);
}

void Platform_StopStream(s32 iHandle)
{
    if (CheckSlot(iHandle))
        Tevra_PlatformStreamSound::Stop(iHandle);
}

void Platform_PauseStream(s32 iHandle)
{
    if (CheckSlot(iHandle))
        Tevra_PlatformStreamSound::Pause(iHandle);
}

void Platform_ResumeStream(s32 iHandle)
{
    if (CheckSlot(iHandle))
        Tevra_PlatformStreamSound::Unpause(iHandle);
}

// Close asserts on a closed slot; asking IsOpen first lets callers close a stream twice without
// that.
void Platform_CloseStream(s32 iHandle)
{
    if (CheckSlot(iHandle) && Tevra_PlatformStreamSound::IsOpen(iHandle))
        Tevra_PlatformStreamSound::Close(iHandle);
}

// Opening finishes before Platform_OpenStream returns, so there is no loading state to wait for. A
// valid handle is enough, even with its slot closed.
bool Platform_IsStreamReady(s32 iHandle)
{
    return CheckSlot(iHandle);
}

// A bad handle counts as finished, so that code waiting for the end does not wait for ever.
bool Platform_IsStreamFinished(s32 iHandle)
{
    return !CheckSlot(iHandle) || Tevra_PlatformStreamSound::IsFinished(iHandle);
}

f32 Platform_GetStreamPosition(s32 iHandle)
{
    return CheckSlot(iHandle) ? Tevra_PlatformStreamSound::GetPosition(iHandle) : 0.0f;
}

f32 Platform_GetStreamLength(s32 iHandle)
{
    return CheckSlot(iHandle) ? Tevra_PlatformStreamSound::GetLength(iHandle) : 0.0f;
}

// Unlike a voice volume, a value out of range is refused, not limited, and the stream keeps the
// volume it had.
void Platform_SetStreamVolume(s32 iHandle, f32 fVolume)
{
    if (!CheckSlot(iHandle) || !TEVRA_VERIFY(fVolume >= 0.0f && fVolume <= 1.0f, "invalid volume"))
        return;
    Tevra_PlatformStreamSound::SetVolume(iHandle, fVolume);
}

// Stopped streams stay open, rewound to their first sample; they still need closing before their
// slots can be opened again.
void Platform_StopAllStreams()
{
    for (s32 iHandle = 0; iHandle < TEVRA_PC_MAX_CONCURRENT_SOUNDSTREAMS; ++iHandle)
        if (Tevra_PlatformStreamSound::IsOpen(iHandle))
            Tevra_PlatformStreamSound::Stop(iHandle);
}

void Platform_Reset()
{
    Tevra_PC_ReplaceableSounds::UnloadAll();
}

void Platform_SetMasterVolume(s32 iCategory, f32 fVolume)
{
    if (!TEVRA_VERIFY(iCategory >= 0 && iCategory < TEVRA_SOUND_NUM_VOLUME_CATEGORIES, "invalid volume category"))
        return;
    // Voices follow category 0 alone, while a stream follows the category it was opened with, so
    // both categories go on to the stream slots.
    if (iCategory == 0)
        Tevra_DirectSound::SetMasterVolume(ToDirectSound(fVolume));
    s_afMasterVolume[iCategory] = fVolume;
    Tevra_PlatformStreamSound::SetMasterVolume(iCategory, fVolume);
}

// This hands over the parameters; Platform_Update applies them to the voices in use once the back
// end reports a change.
void Platform_SetReverbType(s32 eType)
{
    const Tevra_PlatformSound::ReverbSetting& rxSetting = Tevra_PlatformSound::GetReverbSetting(eType);
    Tevra_DirectSound::SetReverbParameters(rxSetting.fReverbTime, rxSetting.fMix);
}

void Platform_SetEQFilter(s32 iHandle, s32 eType, f32 fLevel)
{
    Tevra_DirectSound::SetEQFilter(iHandle, eType, fLevel);
}

void Platform_SetResetPoint()
{
}

void Platform_Update(s32 iNumListeners, const Tevra_Vector_3* pxPositions, const Tevra_Matrix* pxOrientations)
{
    TEVRA_ASSERT(iNumListeners <= 1, "split-screen not allowed on PC");
    // Comes before the device check, since slots without a source move their clocks on here.
    Tevra_PlatformStreamSound::Update();
    if (!Tevra_DirectSound::HasDevice())
        return;
    // With no listener this frame the device keeps the last one it was given.
    if (iNumListeners > 0 && pxPositions && pxOrientations)
        Tevra_DirectSound::UpdateListener(pxPositions[0], pxOrientations[0]);
    if (Tevra_DirectSound::HaveReverbParametersChanged())
    {
        for (s32 iVoice = 0; iVoice < Tevra_DirectSound::MAX_VOICES; ++iVoice)
            if (Tevra_DirectSound::GetVoiceInfo(iVoice).bInUse)
                Tevra_DirectSound::ApplyReverbToVoice(iVoice);
        // Cleared only after the loop, so that each voice in use has had the new reverb before the
        // change is forgotten.
        Tevra_DirectSound::ClearReverbParametersChanged();
    }
}
