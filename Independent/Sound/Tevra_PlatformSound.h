#pragma once
// Tevra_PlatformSound: what the sound system asks of the platform, declared here and implemented by the platform
// layer (PC/Sound). Tevra_Sound_System calls these functions for everything that touches the machine; each
// checks its voice, index or slot, converts the engine's units into the device's and forwards to the device
// layer (Tevra_DirectSound) or to the stream slots.
//
// Units: volume and pan 0..1 become hundredths of a decibel; a volume above 0.01 is 3000 x log10(volume)
// truncated towards zero (0.5 gives -903), 0.01 and below silence (-10000); a pan p gives int(2400 p) - 1200
// (0 left -1200, 0.5 centre 0, 1 right 1200). Pitch is a factor of the sound's own rate.
//
// A call with a voice, index or slot out of range is reported and refused: nothing is forwarded. Without a
// device the platform answers no voices at all, so nothing is ever heard and the game runs on in silence.
//
// Streams play in the platform's four stream slots (slot = streaming-sound handle). Replaceable sounds keep their
// data in the resource file that lists them until they are loaded; a sound loaded whole answers for itself.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Sound/Tevra_SoundTypes.h"

class Tevra_PlatformSound
{
public:
    static constexpr f32 DEFAULT_MASTER_VOLUME = 1.0f;

    // Starts the device and the stream slots; the number of voices the sound system may use: 100, or 0 when no
    // device could be started (reported once, and told to the game through its device-failed hook).
    static s32 Initialise();
    static void Shutdown();
    static bool HasDevice();

    // The reverb time (ms) and mix of each reverb type.
    struct ReverbSetting
    {
        f32 fReverbTime;
        f32 fMix;
    };
    static const ReverbSetting& GetReverbSetting(s32 eType);
};

// ---- Conversions ---------------------------------------------------------------------------------------------
s32 Platform_VolumeToDirectSound(f32 fVolume);
s32 Platform_PanToDirectSound(f32 fPan);

// ---- Limits --------------------------------------------------------------------------------------------------
s32 Platform_GetMaxSoundsWithEQ();
s32 Platform_GetMaxStreamingSounds();
s32 Platform_GetMaxActiveReplaceableSounds();
f32 Platform_GetDefaultMasterVolume(s32 iCategory);

// ---- Voices --------------------------------------------------------------------------------------------------
// Creates the voice for the data of a loaded index (the EQ preference is not used on the PC).
bool PlatformCreateSound(s32 iLoadedSoundIndex, s32 iVoice, bool bUseEQVoice, bool bPositioned);
bool Platform_DestroyVoice(s32 iVoice);
bool Platform_PlayVoice(s32 iVoice, bool bLooping);
// Playing, paused or held by a pitch of 0.
bool Platform_IsVoicePlaying(s32 iVoice);
bool Platform_SetVoiceVolume(s32 iVoice, f32 fVolume);
// The pan is set only when the volume was; the third value is not used on the PC.
bool Platform_SetVoiceVolumeAndPan(s32 iVoice, f32 fVolume, f32 fPan, f32 fThird);
bool Platform_SetVoicePitch(s32 iVoice, f32 fPitch);
bool Platform_SetVoice3DPanning(s32 iVoice, bool bEnabled);
bool Platform_PauseVoice(s32 iVoice);
bool Platform_UnpauseVoice(s32 iVoice);
bool Platform_SetVoicePosition(s32 iVoice, const Tevra_Vector_3& xPosition);
// The inner radius becomes the voice's minimum distance, the outer its maximum.
bool Platform_SetVoiceRadii(s32 iVoice, f32 fInner, f32 fOuter);

// ---- Loaded sounds -------------------------------------------------------------------------------------------
bool Platform_LoadSoundFromResource(s32 iFileHandle, u32 uDataSize, s32 iLoadedSoundIndex);
bool Platform_UnloadSound(s32 iLoadedSoundIndex);
bool Platform_LoadReplaceableSound(s32 iLoadedSoundIndex);
bool Platform_SwapReplaceableSound(s32 iExistingSoundLoadedID, s32 iNewSoundLoadedID);
// The resource reader's replaceable-sound table: its entry count and file, then each entry (false when refused).
void Platform_InitialiseReplaceableSounds(u32 uCount, const char* pcFileName);
bool Platform_AddReplaceableSound(u32 uSoundID, u32 uByteOffset, u32 uSize);

// ---- Stream slots (0..3) -------------------------------------------------------------------------------------
bool Platform_OpenStream(s32 iHandle, const char* pcStreamName, s32 iCategory);
void Platform_PlayStream(s32 iHandle, bool bLooping);
void Platform_StopStream(s32 iHandle);
void Platform_PauseStream(s32 iHandle);
void Platform_ResumeStream(s32 iHandle);
void Platform_CloseStream(s32 iHandle);
bool Platform_IsStreamReady(s32 iHandle);
bool Platform_IsStreamFinished(s32 iHandle);
f32 Platform_GetStreamPosition(s32 iHandle);
f32 Platform_GetStreamLength(s32 iHandle);
void Platform_SetStreamVolume(s32 iHandle, f32 fVolume);
void Platform_StopAllStreams();

// ---- The whole system ----------------------------------------------------------------------------------------
// Between levels: the replaceable sounds in memory are let go.
void Platform_Reset();
// Category 0 sets the device's master volume; both categories are kept for the streams.
void Platform_SetMasterVolume(s32 iCategory, f32 fVolume);
void Platform_SetReverbType(s32 eType);
// The EQ filter of the handle: its kind (0 none, 1 underwater, 2 deafened) and level, heard by every voice. The
// reset point has nothing to do on the PC.
void Platform_SetEQFilter(s32 iHandle, s32 eType, f32 fLevel);
void Platform_SetResetPoint();
// Once a frame, last in the sound update: the listener follows listener 0 (the PC has exactly one), changed
// reverb reaches the voices, and the stream slots run.
void Platform_Update(s32 iNumListeners, const Tevra_Vector_3* pxPositions, const Tevra_Matrix* pxOrientations);
