#pragma once
// Tevra_DirectSound: the sound device of the PC, over OpenAL Soft. It owns the device and its context, the
// listener, the sample data of every loaded sound and the 100 voices.
//
// Loaded sounds: the PCM data of a loaded index goes into one OpenAL buffer, shared by every voice that plays it.
// A buffer that voices still hold when its sound is unloaded is kept until the last of them lets it go; its index
// is free for another sound at once.
//
// Voices: a voice is an OpenAL source playing one loaded sound. A positioned voice (3D) stands at its world
// position, which the one listener hears panned; any other voice, and a positioned one with its 3D processing off,
// plays from the centre of the listener's head (or the side its pan names). A stereo sound cannot be positioned:
// its voice gets no 3D control and refuses a position. There is no distance attenuation here: the sound system computes
// the volume from distance itself and sends it as the voice volume (so a voice beyond its outer radius is silent).
// Volumes are in hundredths of a decibel (0 full, -10000 silent) with a master offset added to every voice; pitch
// is a frequency of 100..200000 Hz. Pause and a pitch of 0 are two independent holds: a voice plays only while
// neither is in force, and resumes where it stopped.
//
// Axes: the engine's positions and orientations reach the listener and the voices as a left-handed system with x
// right, y up and z forward; OpenAL's is right-handed, so z is negated on the way in.
//
// Without a device (none could be opened) sounds still load and unload, so the game's tables behave the same,
// but every voice is refused.
//
// Main thread only.

#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Sound/Tevra_SoundTypes.h"

class Tevra_DirectSound
{
public:
    static constexpr s32 MAX_VOICES = TEVRA_DIRECTX_MAX_NUMBER_OF_ACTIVE_SOUNDS;
    static constexpr u32 OUTPUT_SAMPLE_RATE = 44100;
    static constexpr u32 MIN_FREQUENCY = 100;
    static constexpr u32 MAX_FREQUENCY = 200000;
    static constexpr s32 VOLUME_MIN = -10000;
    static constexpr s32 VOLUME_MAX = 0;
    static constexpr s32 PAN_LEFT = -10000;
    static constexpr s32 PAN_RIGHT = 10000;
    static constexpr f32 REVERB_TIME_MIN = 0.001f; // milliseconds
    static constexpr f32 REVERB_TIME_MAX = 3000.0f;

    // Where the device sends its output. Chosen before Initialise; the default device unless told otherwise.
    enum eOutput : u32
    {
        OUTPUT_DEFAULT_DEVICE = 0, // the machine's default output (OpenAL Soft's null driver when there is none)
        OUTPUT_LOOPBACK = 1,       // nothing plays by itself: RenderLoopback mixes samples on request (tests)
        OUTPUT_NAMED_DEVICE = 2,   // the device of the given name
        OUTPUT_NONE = 3,           // no device is opened: nothing plays (a dedicated host, which has no one to hear)
    };
    static void SetOutput(eOutput eOutputKind, const char* pcDeviceName = nullptr);
    static eOutput GetOutput();

    static bool Initialise();
    static void Shutdown();
    static bool HasDevice();

    // Reads uDataSize bytes of a RIFF WAVE image from the file and keeps its sample data under the index.
    static bool LoadSoundFromResource(s32 iFileHandle, u32 uDataSize, s32 iLoadedSoundIndex);
    // The same from an image in memory.
    static bool LoadSoundFromMemory(const u8* pucImage, u32 uSize, s32 iLoadedSoundIndex);
    static bool UnloadSound(s32 iLoadedSoundIndex);
    static bool IsSoundLoaded(s32 iLoadedSoundIndex);
    static u16 GetNumChannels(s32 iLoadedSoundIndex);

    static bool CreateSound(s32 iLoadedSoundIndex, s32 iVoice, bool bPositioned);
    static bool ReleaseVoice(s32 iVoice);
    static bool Play(s32 iVoice, bool bLooping);
    static bool IsPlaying(s32 iVoice);
    static bool Pause(s32 iVoice);
    static bool Unpause(s32 iVoice);
    static bool SetPitch(s32 iVoice, f32 fPitch);
    static bool SetVolume(s32 iVoice, s32 iVolume);
    static bool SetPan(s32 iVoice, s32 iPan);
    static bool Set3DEnabled(s32 iVoice, bool bEnabled);
    static bool SetPosition(s32 iVoice, const Tevra_Vector_3& xPosition);
    static bool SetMinMaxDistance(s32 iVoice, f32 fMinimum, f32 fMaximum);

    // The listener: the position and the orientation, whose third column is the front and second the top.
    static void UpdateListener(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation);
    // The offset in hundredths of a decibel added to every voice's own volume.
    static void SetMasterVolume(s32 iVolume);
    static s32 GetMasterVolume();

    // Reverb of a reverb time (ms) and a mix (0..1). No voice carries a reverb effect, so the parameters are kept
    // for the voices that would and are not heard.
    static void SetReverbParameters(f32 fReverbTime, f32 fMix);
    static bool HaveReverbParametersChanged();
    static void ClearReverbParametersChanged();
    static void ApplyReverbToVoice(s32 iVoice);
    struct ReverbParameters
    {
        f32 fInGain;      // decibels
        f32 fReverbMix;   // decibels, -96 for none
        f32 fReverbTime;  // milliseconds
        f32 fHighFrequencyRatio;
    };
    static const ReverbParameters& GetReverbParameters();

    // The sound system's EQ filters (two; kinds: 0 none, 1 underwater, 2 deafened; levels 0..1, others held to
    // it). Every voice hears them through the device's low-pass filter, OpenAL Soft's EFX, looked up when the device
    // opens: without it (said once) the voices are not filtered. The gains of the whole sound and of its highs
    // (at 5 kHz) that the filters in force give, and whether the device filters.
    static constexpr s32 MAX_EQ_FILTERS = TEVRA_SOUND_MAX_NUMBER_OF_EQ_FILTERS;
    static constexpr s32 EQ_OFF = 0;
    static constexpr s32 EQ_UNDERWATER = 1;
    static constexpr s32 EQ_DEAFENED = 2;
    static void SetEQFilter(s32 iFilter, s32 eType, f32 fLevel);
    struct EQGains
    {
        f32 fGain;
        f32 fHighGain;
    };
    static EQGains GetEQGains();
    static bool HasEQFilter();

    // What a voice is doing (diagnostics and tests): whether it has a source, its loaded index, its frequency in
    // Hz, its own volume, pan, 3D control and processing, and its two holds.
    struct VoiceInfo
    {
        bool bInUse;
        s32 iLoadedSoundIndex;
        u32 uFrequency;
        s32 iVolume;
        s32 iPan;
        bool b3DBuffer;
        bool b3DEnabled;
        bool bPaused;
        bool bHeldByZeroPitch;
    };
    static VoiceInfo GetVoiceInfo(s32 iVoice);

    // Loopback output only: mixes the next frames into interleaved stereo floats (left, right). False without a
    // loopback device.
    static bool RenderLoopback(f32* pfStereo, u32 uFrames);
};
