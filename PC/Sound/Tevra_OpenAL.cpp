/*
 * Plays PCM sounds through a fixed table of voices on OpenAL Soft. Loading fills a slot with a
 * format and an AL buffer; creating a sound gives a voice an AL source on that buffer and counts
 * the hold, and releasing the voice drops it. Volume, pan, position and filter settings are stored
 * here and pushed to the sources by the Apply functions, so a change of master volume or filter
 * can be worked out again for the voices in use. Initialise must have opened a device before a
 * voice can be created, whereas sounds can be loaded without one.
 */
#include "PC/Sound/Tevra_OpenAL.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Sound/Tevra_Wav.h"

// OpenAL Soft exports its extension functions (the loopback device's among them).
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
#include <cmath>
#include <cstring>

namespace
{
// bLoaded tells whether the slot is taken; uBuffer cannot, since it is 0 for a sound loaded
// without a device.
struct LoadedSound
{
    bool bLoaded;
    u32 uDataSize;
    Tevra_WaveFormat xFormat;
    f32 fSampleRate;
    ALuint uBuffer; // 0 without a device
    u32 uVoices;    // voices that hold the buffer
};

// bPaused and bHeldByZeroPitch are separate reasons for a source to stand still. Unpause and
// SetPitch each clear their own flag and resume the source only when the other is clear too.
struct Voice
{
    ALuint uSource; // 0 when the voice is free
    // Kept beside the slot index because the slot may be emptied or refilled while the voice still
    // plays; comparing the two buffers shows whether they still belong together.
    ALuint uBuffer;
    s32 iLoadedSoundIndex;
    bool bPaused;
    bool bHeldByZeroPitch;
    // Fixed when the voice is created, while b3DEnabled can be switched later, and only on a voice
    // that has this set.
    bool b3DBuffer;
    bool b3DEnabled;
    s32 iVolume;
    s32 iPan;
    u32 uFrequency;
    f32 fSampleRate; // of its sound: the base of its pitch
    Tevra_Vector_3 xPosition;
    f32 fMinDistance;
    f32 fMaxDistance;
};

// A buffer whose sound was unloaded while voices still held it: deleted when the last of them lets go. Each has
// at least one voice, so there are never more than the voices.
struct OrphanBuffer
{
    ALuint uBuffer;
    u32 uVoices;
};

LoadedSound s_axLoadedSounds[TEVRA_MAX_NUMBER_OF_LOADED_SOUNDS];
Voice s_axVoices[Tevra_DirectSound::MAX_VOICES];
OrphanBuffer s_axOrphans[Tevra_DirectSound::MAX_VOICES];

ALCdevice* s_pxDevice = nullptr;
ALCcontext* s_pxContext = nullptr;
Tevra_DirectSound::eOutput s_eOutput = Tevra_DirectSound::OUTPUT_DEFAULT_DEVICE;
char s_acDeviceName[256] = {};
s32 s_iMasterVolume = 0;
Tevra_DirectSound::ReverbParameters s_xReverb = {0.0f, -96.0f, 0.001f, 0.001f};
bool s_bReverbChanged = false;

// The EQ filters: every voice hears them through one EFX low-pass filter (the filters' gains multiplied). The
// device's EFX functions are looked up when it opens; without them the voices stay unfiltered.
struct EQFilters
{
    s32 aeType[Tevra_DirectSound::MAX_EQ_FILTERS];
    f32 afLevel[Tevra_DirectSound::MAX_EQ_FILTERS];
    LPALGENFILTERS pfnGenFilters;
    LPALDELETEFILTERS pfnDeleteFilters;
    LPALFILTERI pfnFilteri;
    LPALFILTERF pfnFilterf;
    ALuint uFilter; // 0 without EFX
    bool bLackReported;
};
EQFilters s_xEQ = {};

bool IsValidIndex(s32 iLoadedSoundIndex)
{
    return iLoadedSoundIndex >= 0 && iLoadedSoundIndex < TEVRA_MAX_NUMBER_OF_LOADED_SOUNDS;
}

bool IsValidVoice(s32 iVoice)
{
    return iVoice >= 0 && iVoice < Tevra_DirectSound::MAX_VOICES;
}

s32 Clamp(s32 iValue, s32 iMinimum, s32 iMaximum)
{
    return iValue < iMinimum ? iMinimum : (iValue > iMaximum ? iMaximum : iValue);
}

ALint GetState(const Voice& rxVoice)
{
    // A voice without a source reads as stopped.
    ALint iState = AL_STOPPED;
    if (rxVoice.uSource)
        alGetSourcei(rxVoice.uSource, AL_SOURCE_STATE, &iState);
    return iState;
}

// The voice's own volume plus the master offset, as a gain; the bottom of the range is silence.
void ApplyGain(const Voice& rxVoice)
{
    // Volumes count in hundredths of a decibel, so 2000 steps are a factor of ten. Where the range
    // reaches that far, a voice at -600 under a master volume of -1400 adds up to -2000, a gain of
    // 0.1.
    const s32 iVolume = Clamp(rxVoice.iVolume + s_iMasterVolume, Tevra_DirectSound::VOLUME_MIN,
                              Tevra_DirectSound::VOLUME_MAX);
    // The power comes close to zero but does not reach it, so the lowest volume is mapped to 0
    // separately.
    const f32 fGain = iVolume <= Tevra_DirectSound::VOLUME_MIN ? 0.0f : std::pow(10.0f, iVolume / 2000.0f);
    alSourcef(rxVoice.uSource, AL_GAIN, fGain);
}

// A positioned voice with its 3D processing on stands at its world position (z negated). Any other voice plays
// relative to the listener: centred, or moved to the side its pan names, at an angle where an equal-power pan
// gives the far channel the pan's attenuation.
void ApplyPlacement(const Voice& rxVoice)
{
    if (rxVoice.b3DEnabled)
    {
        alSourcei(rxVoice.uSource, AL_SOURCE_RELATIVE, AL_FALSE);
        // UpdateListener negates z in the same way. The two must agree, or a sound in front of the
        // listener would be heard from behind.
        alSource3f(rxVoice.uSource, AL_POSITION, rxVoice.xPosition.x, rxVoice.xPosition.y, -rxVoice.xPosition.z);
        return;
    }
    alSourcei(rxVoice.uSource, AL_SOURCE_RELATIVE, AL_TRUE);
    if (rxVoice.iPan == 0)
    {
        alSource3f(rxVoice.uSource, AL_POSITION, 0.0f, 0.0f, 0.0f);
        return;
    }
    // The ratio of far to near channel, from hundredths of a decibel. A pan of 600 gives 0.501, an
    // angle of about 0.64 and the position (0.60, 0, -0.80): to the right and in front, at a
    // distance of 1. A pan of -600 mirrors x.
    const f32 fFarRatio = std::pow(10.0f, -static_cast<f32>(rxVoice.iPan < 0 ? -rxVoice.iPan : rxVoice.iPan) / 2000.0f);
    const f32 fAngle = (0.78539816f - std::atan(fFarRatio)) * 2.0f; // 0 centre .. pi/2 fully to one side
    const f32 fSide = rxVoice.iPan < 0 ? -1.0f : 1.0f;
    alSource3f(rxVoice.uSource, AL_POSITION, fSide * std::sin(fAngle), 0.0f, -std::cos(fAngle));
}

// The low-pass filter of the EQ filters in force, or none while every level is 0.
void ApplyEQ(const Voice& rxVoice)
{
    // Without a filter object the source is left as it was created, with no direct filter.
    if (!s_xEQ.uFilter)
        return;
    const Tevra_DirectSound::EQGains xGains = Tevra_DirectSound::GetEQGains();
    const bool bFiltered = xGains.fGain < 1.0f || xGains.fHighGain < 1.0f;
    alSourcei(rxVoice.uSource, AL_DIRECT_FILTER, bFiltered ? static_cast<ALint>(s_xEQ.uFilter) : AL_FILTER_NULL);
}

// The device's EFX low-pass filter, when it has EFX; said once a run when it has not.
void OpenEQ()
{
    const bool bEFX = alcIsExtensionPresent(s_pxDevice, "ALC_EXT_EFX") == ALC_TRUE;
    if (bEFX)
    {
        // These functions are fetched by name from the current context, so OpenEQ has to run after
        // OpenDevice. All four must be found before any is used.
        s_xEQ.pfnGenFilters = reinterpret_cast<LPALGENFILTERS>(alGetProcAddress("alGenFilters"));
        s_xEQ.pfnDeleteFilters = reinterpret_cast<LPALDELETEFILTERS>(alGetProcAddress("alDeleteFilters"));
        s_xEQ.pfnFilteri = reinterpret_cast<LPALFILTERI>(alGetProcAddress("alFilteri"));
        s_xEQ.pfnFilterf = reinterpret_cast<LPALFILTERF>(alGetProcAddress("alFilterf"));
    }
    if (bEFX && s_xEQ.pfnGenFilters && s_xEQ.pfnDeleteFilters && s_xEQ.pfnFilteri && s_xEQ.pfnFilterf)
    {
        alGetError();
        s_xEQ.pfnGenFilters(1, &s_xEQ.uFilter);
        if (alGetError() == AL_NO_ERROR)
            s_xEQ.pfnFilteri(s_xEQ.uFilter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
        if (alGetError() == AL_NO_ERROR)
            return;
        if (s_xEQ.uFilter)
            s_xEQ.pfnDeleteFilters(1, &s_xEQ.uFilter);
        s_xEQ.uFilter = 0;
    }
    if (!s_xEQ.bLackReported)
        Tevra_PlatformLogfile::DebugPrintf("Sound: the sound device has no low-pass filter (EFX); underwater and "
                                           "deafened sound are heard unfiltered.\n");
    s_xEQ.bLackReported = true;
}

void CloseEQ()
{
    // The filter belongs to the context, so it is deleted while that still exists; Shutdown calls
    // this before CloseDevice.
    if (s_xEQ.uFilter && s_pxContext)
        s_xEQ.pfnDeleteFilters(1, &s_xEQ.uFilter);
    s_xEQ.uFilter = 0;
}

ALenum GetALFormat(const Tevra_WaveFormat& xFormat)
{
    // Relies on IsPlayableFormat having passed: anything but one channel is taken as stereo, and
    // anything but 8 bits as 16.
    if (xFormat.nChannels == 1)
        return xFormat.wBitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return xFormat.wBitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

// PCM of 8 or 16 bits in one or two channels, at a rate the pitch can work from.
bool IsPlayableFormat(const Tevra_WaveFormat& xFormat)
{
    // The block size must agree with the other fields, for example 2 x 2 = 4 for 16-bit stereo.
    // That also rules out 0, by which LoadSoundFromMemory would otherwise divide when it trims the
    // data. The lower limit on the rate does the same for the division in SetPitch.
    return xFormat.wFormatTag == TEVRA_WAVE_FORMAT_PCM && (xFormat.nChannels == 1 || xFormat.nChannels == 2) &&
           (xFormat.wBitsPerSample == 8 || xFormat.wBitsPerSample == 16) &&
           xFormat.nBlockAlign == xFormat.nChannels * (xFormat.wBitsPerSample / 8) && xFormat.nSamplesPerSec >= 1 &&
           xFormat.nSamplesPerSec <= Tevra_DirectSound::MAX_FREQUENCY;
}

// The voice lets go of its buffer; an orphaned buffer goes with its last voice.
void ReleaseBuffer(Voice& rxVoice)
{
    if (!rxVoice.uBuffer)
        return;
    LoadedSound* pxLoaded = IsValidIndex(rxVoice.iLoadedSoundIndex) ? &s_axLoadedSounds[rxVoice.iLoadedSoundIndex]
                                                                     : nullptr;
    // The buffers are compared because the slot may have been unloaded, or loaded with another
    // sound, since the voice was created. If they differ, the hold was moved to an orphan row by
    // UnloadSound and is counted down there.
    if (pxLoaded && pxLoaded->uBuffer == rxVoice.uBuffer && pxLoaded->uVoices > 0)
    {
        --pxLoaded->uVoices;
    }
    else
    {
        for (OrphanBuffer& rxOrphan : s_axOrphans)
        {
            if (rxOrphan.uBuffer != rxVoice.uBuffer)
                continue;
            if (--rxOrphan.uVoices == 0)
            {
                alDeleteBuffers(1, &rxOrphan.uBuffer);
                rxOrphan.uBuffer = 0;
            }
            // A buffer has one orphan row, which carries the count for all its voices, so the
            // search ends here.
            break;
        }
    }
    rxVoice.uBuffer = 0;
}

void ClearVoice(Voice& rxVoice)
{
    rxVoice = Voice{};
    // Zero would be a valid sound index, so a free voice is marked with -1.
    rxVoice.iLoadedSoundIndex = -1;
}

void ClearLoadedSound(LoadedSound& rxLoaded)
{
    rxLoaded = LoadedSound{};
}

// A failure part-way can leave the device or the context set. Nothing is undone here, because
// Initialise calls CloseDevice after a failed open.
bool OpenDevice()
{
    if (s_eOutput == Tevra_DirectSound::OUTPUT_NONE)
        return false;
    const bool bLoopback = s_eOutput == Tevra_DirectSound::OUTPUT_LOOPBACK;
    if (bLoopback)
    {
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
            return false;
        s_pxDevice = alcLoopbackOpenDeviceSOFT(nullptr);
        // The rate, channel layout and sample type asked about here must match the attributes
        // given to the context below and the stereo float buffer that RenderLoopback fills.
        if (s_pxDevice && !alcIsRenderFormatSupportedSOFT(s_pxDevice, Tevra_DirectSound::OUTPUT_SAMPLE_RATE,
                                                          ALC_STEREO_SOFT, ALC_FLOAT_SOFT))
            return false;
    }
    else
    {
        s_pxDevice = alcOpenDevice(s_eOutput == Tevra_DirectSound::OUTPUT_NAMED_DEVICE ? s_acDeviceName : nullptr);
    }
    if (!s_pxDevice)
        return false;
    // Room for every voice and the stream slots; no head-related filtering, so the pan is plain left and right.
    // The loopback device renders the format it is told; for any other device the list ends before the format.
    const ALCint aiAttributes[] = {
        ALC_FREQUENCY, static_cast<ALCint>(Tevra_DirectSound::OUTPUT_SAMPLE_RATE),
        ALC_MONO_SOURCES, Tevra_DirectSound::MAX_VOICES + TEVRA_PC_MAX_CONCURRENT_SOUNDSTREAMS,
        ALC_STEREO_SOURCES, TEVRA_PC_MAX_CONCURRENT_SOUNDSTREAMS,
        ALC_HRTF_SOFT, ALC_FALSE,
        bLoopback ? ALC_FORMAT_CHANNELS_SOFT : 0, ALC_STEREO_SOFT,
        ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
        0};
    s_pxContext = alcCreateContext(s_pxDevice, aiAttributes);
    // The al calls below act on the current context, so it is made current first.
    if (!s_pxContext || !alcMakeContextCurrent(s_pxContext))
        return false;
    // Distance volume is the sound system's own: OpenAL only places the voices.
    alDistanceModel(AL_NONE);
    alListenerf(AL_GAIN, 1.0f);
    return alGetError() == AL_NO_ERROR;
}

void CloseDevice()
{
    if (s_pxContext)
    {
        // The context is detached before it is destroyed, and destroyed before its device is
        // closed.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s_pxContext);
        s_pxContext = nullptr;
    }
    if (s_pxDevice)
    {
        alcCloseDevice(s_pxDevice);
        s_pxDevice = nullptr;
    }
}

// Statics start as zero, which would give every voice the valid sound index 0; this constructor
// sets them to -1 during static initialisation.
struct StartupState
{
    StartupState()
    {
        for (Voice& rxVoice : s_axVoices)
            ClearVoice(rxVoice);
    }
} s_xStartupState;
} // namespace

void Tevra_DirectSound::SetOutput(eOutput eOutputKind, const char* pcDeviceName)
{
    // The choice is only stored: OpenDevice reads it at the next Initialise, and a device that is
    // already open stays open.
    s_eOutput = eOutputKind;
    s_acDeviceName[0] = '\0';
    if (pcDeviceName)
    {
        std::strncpy(s_acDeviceName, pcDeviceName, sizeof(s_acDeviceName) - 1);
        // strncpy adds no terminator when the name fills the space, so names are cut to 255
        // characters and closed here.
        s_acDeviceName[sizeof(s_acDeviceName) - 1] = '\0';
    }
}

Tevra_DirectSound::eOutput Tevra_DirectSound::GetOutput()
{
    return s_eOutput;
}

bool Tevra_DirectSound::Initialise()
{
    // A second call changes nothing: volume, reverb and filters keep their current values.
    if (HasDevice())
        return true;
    if (!OpenDevice())
    {
        CloseDevice();
        return false;
    }
    s_iMasterVolume = 0;
    SetReverbParameters(REVERB_TIME_MIN, 0.0f);
    OpenEQ();
    // Runs after OpenEQ so that a new filter object receives neutral gains: level 0 leaves both at
    // 1. It also wipes filter settings kept from an earlier device.
    for (s32 iFilter = 0; iFilter < MAX_EQ_FILTERS; ++iFilter)
        SetEQFilter(iFilter, EQ_OFF, 0.0f);
    return true;
}

void Tevra_DirectSound::Shutdown()
{
    // Voices go first, so their holds are gone and UnloadSound can delete the buffers at once
    // instead of orphaning them. The context goes last, since sources, buffers and the filter are
    // deleted through it.
    for (s32 iVoice = 0; iVoice < MAX_VOICES; ++iVoice)
        ReleaseVoice(iVoice);
    for (s32 iIndex = 0; iIndex < TEVRA_MAX_NUMBER_OF_LOADED_SOUNDS; ++iIndex)
        UnloadSound(iIndex);
    for (OrphanBuffer& rxOrphan : s_axOrphans)
    {
        if (rxOrphan.uBuffer && s_pxContext)
            alDeleteBuffers(1, &rxOrphan.uBuffer);
        rxOrphan = OrphanBuffer{};
    }
    CloseEQ();
    CloseDevice();
    s_iMasterVolume = 0;
}

bool Tevra_DirectSound::HasDevice()
{
    // The context is created last and destroyed first, so a device without a context does not
    // count.
    return s_pxContext != nullptr;
}

bool Tevra_DirectSound::LoadSoundFromResource(s32 iFileHandle, u32 uDataSize, s32 iLoadedSoundIndex)
{
    if (!TEVRA_VERIFY(IsValidIndex(iLoadedSoundIndex), ""))
        return false;
    // The size comes from the file: it must not claim more than the file has left, nor nothing at all.
    const u32 uSize = Tevra_FileAccess::GetSize(iFileHandle);
    const u32 uPosition = Tevra_FileAccess::GetPosition(iFileHandle);
    // Written as a subtraction because position plus size could overflow 32 bits. The first test
    // keeps the subtraction from wrapping: at position 40 of 100 bytes, up to 60 may be claimed.
    if (!Tevra_InputRefusal::Verify(uPosition <= uSize && uDataSize <= uSize - uPosition,
                                    "sound data runs past the end of its file"))
        return false;
    if (!Tevra_InputRefusal::Verify(uDataSize > 0, "sound data of 0 bytes"))
        return false;
    u8* pucImage = TEVRA_NEW_ARRAY(u8, uDataSize > 0 ? uDataSize : 1);
    if (!TEVRA_VERIFY(pucImage, "failed to create temp buffer for sound"))
        return false;
    bool bLoaded = false;
    if (Tevra_FileAccess::Read(iFileHandle, pucImage, static_cast<s32>(uDataSize)))
        bLoaded = LoadSoundFromMemory(pucImage, uDataSize, iLoadedSoundIndex);
    else
        Tevra_InputRefusal::Report("failed to load sound file from resource");
    // The image is only needed during the load, since alBufferData takes its own copy of the
    // samples.
    TEVRA_DELETE_ARRAY(pucImage);
    return bLoaded;
}

bool Tevra_DirectSound::LoadSoundFromMemory(const u8* pucImage, u32 uSize, s32 iLoadedSoundIndex)
{
    if (!TEVRA_VERIFY(IsValidIndex(iLoadedSoundIndex), ""))
        return false;
    Tevra_WavReader xReader;
    // The image is a sound file's bytes: one that is not a sound this reader takes is refused.
    if (!Tevra_InputRefusal::Verify(xReader.OpenFromMemory(pucImage, uSize), "failed to load sound file from resource"))
        return false;
    const Tevra_WaveFormat xFormat = *xReader.GetFormat();
    if (!IsPlayableFormat(xFormat))
    {
        Tevra_InputRefusal::Report("Sound %d is not 8 or 16-bit PCM in one or two channels (format %u, %u channels, "
                                   "%u bits, %u Hz).",
                                   static_cast<int>(iLoadedSoundIndex), static_cast<unsigned>(xFormat.wFormatTag),
                                   static_cast<unsigned>(xFormat.nChannels),
                                   static_cast<unsigned>(xFormat.wBitsPerSample),
                                   static_cast<unsigned>(xFormat.nSamplesPerSec));
        return false;
    }

    // The slot is first touched here, after the format checks, so a refused image leaves a sound
    // already loaded in it alone.
    LoadedSound& rxLoaded = s_axLoadedSounds[iLoadedSoundIndex];
    // A second load into a held index would lose the first sound's data: it is let go first.
    if (!TEVRA_VERIFY(!rxLoaded.bLoaded, "memory leak ahoy!"))
        UnloadSound(iLoadedSoundIndex);

    // Only whole sample frames reach the buffer.
    const u32 uDataSize = xReader.GetDataSize() - xReader.GetDataSize() % xFormat.nBlockAlign;
    ALuint uBuffer = 0;
    // Without a device the samples are not read. The slot is still filled in, so IsSoundLoaded and
    // GetNumChannels give the same answers.
    if (HasDevice())
    {
        u8* pucData = TEVRA_NEW_ARRAY(u8, uDataSize > 0 ? uDataSize : 1);
        u32 uRead = 0;
        bool bBuffered = pucData && xReader.Read(uDataSize, pucData, uRead) && uRead == uDataSize;
        if (bBuffered)
        {
            // AL keeps an error until it is read, so one left by an earlier call is cleared before
            // this sequence is judged.
            alGetError();
            alGenBuffers(1, &uBuffer);
            if (alGetError() == AL_NO_ERROR)
                alBufferData(uBuffer, GetALFormat(xFormat), pucData, static_cast<ALsizei>(uDataSize),
                             static_cast<ALsizei>(xFormat.nSamplesPerSec));
            if (alGetError() != AL_NO_ERROR)
            {
                if (uBuffer)
                    alDeleteBuffers(1, &uBuffer);
                uBuffer = 0;
                bBuffered = false;
            }
        }
        TEVRA_DELETE_ARRAY(pucData);
        if (!TEVRA_VERIFY(bBuffered, "failed to create system RAM buffer for sound"))
            return false;
    }
    // The slot is filled only at the end, so the failure return above leaves it empty.
    rxLoaded.bLoaded = true;
    // The size after trimming: 1003 bytes of 16-bit stereo are kept as 1000, since a sample frame
    // has four.
    rxLoaded.uDataSize = uDataSize;
    rxLoaded.xFormat = xFormat;
    rxLoaded.xFormat.cbSize = 0; // the extra bytes are not kept
    rxLoaded.fSampleRate = static_cast<f32>(xFormat.nSamplesPerSec);
    rxLoaded.uBuffer = uBuffer;
    rxLoaded.uVoices = 0;
    return true;
}

bool Tevra_DirectSound::UnloadSound(s32 iLoadedSoundIndex)
{
    if (!TEVRA_VERIFY(IsValidIndex(iLoadedSoundIndex), ""))
        return false;
    LoadedSound& rxLoaded = s_axLoadedSounds[iLoadedSoundIndex];
    // An empty slot, or one loaded without a device, has no buffer to delete and is simply
    // cleared; the call still succeeds.
    if (rxLoaded.uBuffer)
    {
        if (rxLoaded.uVoices == 0)
        {
            alDeleteBuffers(1, &rxLoaded.uBuffer);
        }
        else
        {
            // AL does not delete a buffer that a source still uses, so the buffer and its count of
            // voices move to a free row, where ReleaseBuffer finds them by buffer number.
            for (OrphanBuffer& rxOrphan : s_axOrphans)
            {
                if (rxOrphan.uBuffer == 0)
                {
                    rxOrphan.uBuffer = rxLoaded.uBuffer;
                    rxOrphan.uVoices = rxLoaded.uVoices;
                    break;
                }
            }
        }
    }
    // The slot is free from here on, even while voices play the old sound, and can take a new one
    // at once.
    ClearLoadedSound(rxLoaded);
    return true;
}

bool Tevra_DirectSound::IsSoundLoaded(s32 iLoadedSoundIndex)
{
    return IsValidIndex(iLoadedSoundIndex) && s_axLoadedSounds[iLoadedSoundIndex].bLoaded;
}

u16 Tevra_DirectSound::GetNumChannels(s32 iLoadedSoundIndex)
{
    // An invalid index or an empty slot gives 0 channels.
    return IsSoundLoaded(iLoadedSoundIndex) ? s_axLoadedSounds[iLoadedSoundIndex].xFormat.nChannels : 0;
}

bool Tevra_DirectSound::CreateSound(s32 iLoadedSoundIndex, s32 iVoice, bool bPositioned)
{
    if (!TEVRA_VERIFY(IsValidIndex(iLoadedSoundIndex), "invalid loaded sound index") ||
        !TEVRA_VERIFY(IsValidVoice(iVoice), "invalid sound index"))
        return false;
    // Running without a device is an ordinary case, so this fails without an assertion.
    if (!HasDevice())
        return false;
    const LoadedSound& rxLoaded = s_axLoadedSounds[iLoadedSoundIndex];
    if (!rxLoaded.bLoaded)
    {
        TEVRA_ASSERT_FORMATTED(false, ("Tevra_DirectSound::CreateSound - sound %d is not loaded\n", iLoadedSoundIndex));
        return false;
    }
    Voice& rxVoice = s_axVoices[iVoice];
    // Overwriting a voice in use would lose its source and leave its hold on the buffer counted,
    // so it is released first.
    if (!TEVRA_VERIFY(!rxVoice.uSource, "CreateBuffer: buffer already exists1"))
        ReleaseVoice(iVoice);

    bool b3D = bPositioned;
    // OpenAL places only mono buffers in space by default, so a stereo sound falls back to an
    // unpositioned voice and the call can still succeed.
    if (bPositioned && rxLoaded.xFormat.nChannels == 2)
    {
        TEVRA_ASSERT_FORMATTED(false, ("Tevra_DirectSound::CreateSound - sound %d is stereo, cannot use hardware 3D "
                                       "pan.",
                                       iLoadedSoundIndex));
        b3D = false;
    }

    alGetError();
    ALuint uSource = 0;
    alGenSources(1, &uSource);
    if (alGetError() == AL_NO_ERROR)
        alSourcei(uSource, AL_BUFFER, static_cast<ALint>(rxLoaded.uBuffer));
    if (alGetError() != AL_NO_ERROR)
    {
        if (uSource)
            alDeleteSources(1, &uSource);
        TEVRA_ASSERT_FORMATTED(false, ("Tevra_DirectSound::CreateSound - failed to create sound %d", iLoadedSoundIndex));
        return false;
    }
    // The voice is filled in only after the AL checks, so the failure return above leaves it free.
    ClearVoice(rxVoice);
    rxVoice.uSource = uSource;
    rxVoice.uBuffer = rxLoaded.uBuffer;
    rxVoice.iLoadedSoundIndex = iLoadedSoundIndex;
    rxVoice.b3DBuffer = b3D;
    rxVoice.b3DEnabled = b3D;
    rxVoice.uFrequency = static_cast<u32>(rxLoaded.fSampleRate);
    rxVoice.fSampleRate = rxLoaded.fSampleRate;
    // Every hold added here is taken back once by ReleaseBuffer, from the slot or from the orphan
    // row that replaced it.
    ++s_axLoadedSounds[iLoadedSoundIndex].uVoices;
    alSourcei(uSource, AL_LOOPING, AL_FALSE);
    alSourcef(uSource, AL_PITCH, 1.0f);
    // A cleared voice has volume 0 and pan 0. Applying them now gives the new source the current
    // master volume and filter before its first Play.
    ApplyGain(rxVoice);
    ApplyPlacement(rxVoice);
    ApplyEQ(rxVoice);
    return true;
}

bool Tevra_DirectSound::ReleaseVoice(s32 iVoice)
{
    if (!IsValidVoice(iVoice))
        return false;
    Voice& rxVoice = s_axVoices[iVoice];
    if (rxVoice.uSource)
    {
        // The order matters: the source is stopped and loses its buffer before it is deleted, so
        // that ReleaseBuffer can delete an orphaned buffer that nothing in AL uses any more. A
        // voice that is already free passes through and gives true.
        alSourceStop(rxVoice.uSource);
        alSourcei(rxVoice.uSource, AL_BUFFER, 0);
        alDeleteSources(1, &rxVoice.uSource);
    }
    ReleaseBuffer(rxVoice);
    ClearVoice(rxVoice);
    return true;
}

bool Tevra_DirectSound::Play(s32 iVoice, bool bLooping)
{
    if (!IsValidVoice(iVoice) || !TEVRA_VERIFY(s_axVoices[iVoice].uSource, "null buffer"))
        return false;
    Voice& rxVoice = s_axVoices[iVoice];
    alGetError();
    alSourcei(rxVoice.uSource, AL_LOOPING, bLooping ? AL_TRUE : AL_FALSE);
    alSourcePlay(rxVoice.uSource);
    return TEVRA_VERIFY(alGetError() == AL_NO_ERROR, "failed to play sound");
}

bool Tevra_DirectSound::IsPlaying(s32 iVoice)
{
    if (!IsValidVoice(iVoice) || !s_axVoices[iVoice].uSource)
        return false;
    const Voice& rxVoice = s_axVoices[iVoice];
    // A voice held by pause or zero pitch counts as playing, so that it is not taken for finished
    // while its source stands still.
    return rxVoice.bPaused || rxVoice.bHeldByZeroPitch || GetState(rxVoice) == AL_PLAYING;
}

bool Tevra_DirectSound::Pause(s32 iVoice)
{
    if (!IsValidVoice(iVoice) || !TEVRA_VERIFY(s_axVoices[iVoice].uSource, "null buffer"))
        return false;
    Voice& rxVoice = s_axVoices[iVoice];
    TEVRA_ASSERT(!rxVoice.bPaused, "sound already paused");
    // The flag is set even if the source has already stopped; IsPlaying then gives true until
    // Unpause clears it.
    rxVoice.bPaused = true;
    // A voice that has finished stays finished: only a playing one is held where it is.
    if (GetState(rxVoice) == AL_PLAYING)
        alSourcePause(rxVoice.uSource);
    return TEVRA_VERIFY(alGetError() == AL_NO_ERROR, "failed to pause sound");
}

bool Tevra_DirectSound::Unpause(s32 iVoice)
{
    if (!IsValidVoice(iVoice) || !TEVRA_VERIFY(s_axVoices[iVoice].uSource, "null buffer"))
        return false;
    Voice& rxVoice = s_axVoices[iVoice];
    TEVRA_ASSERT(rxVoice.bPaused, "sound not paused");
    rxVoice.bPaused = false;
    // Only a source in the paused state is resumed: alSourcePlay on a stopped one would start the
    // sound again from the beginning. A voice also held by zero pitch waits for SetPitch.
    if (!rxVoice.bHeldByZeroPitch && GetState(rxVoice) == AL_PAUSED)
        alSourcePlay(rxVoice.uSource);
    return TEVRA_VERIFY(alGetError() == AL_NO_ERROR, "failed to unpause sound");
}

bool Tevra_DirectSound::SetPitch(s32 iVoice, f32 fPitch)
{
    if (!IsValidVoice(iVoice) || !TEVRA_VERIFY(s_axVoices[iVoice].uSource, "null buffer"))
        return false;
    if (!TEVRA_VERIFY(fPitch >= 0.0f, "pitch must be positive"))
        return false;
    Voice& rxVoice = s_axVoices[iVoice];
    if (fPitch == 0.0f)
    {
        // Pitch 0 freezes a voice that is playing or paused and ignores one that has finished. The
        // AL pitch and uFrequency keep their last values.
        if (IsPlaying(iVoice))
        {
            rxVoice.bHeldByZeroPitch = true;
            if (GetState(rxVoice) == AL_PLAYING)
                alSourcePause(rxVoice.uSource);
        }
        return true;
    }
    const f32 fSampleRate = rxVoice.fSampleRate;
    // The pitch is taken to a whole frequency first and then turned back into a ratio. A sound of
    // 11025 Hz at pitch 1.3 gives 14332.5, cut to 14332, and AL receives 14332 / 11025, just under
    // 1.3. The limits apply to the frequency, so the highest possible ratio depends on the sound's
    // own rate.
    f64 fFrequency = std::trunc(static_cast<f64>(fSampleRate) * fPitch);
    fFrequency = fFrequency < MIN_FREQUENCY ? MIN_FREQUENCY : (fFrequency > MAX_FREQUENCY ? MAX_FREQUENCY : fFrequency);
    rxVoice.uFrequency = static_cast<u32>(fFrequency);
    alGetError();
    if (fSampleRate > 0.0f)
        alSourcef(rxVoice.uSource, AL_PITCH, static_cast<f32>(fFrequency / fSampleRate));
    if (!TEVRA_VERIFY(alGetError() == AL_NO_ERROR, "failed to set sound frequency"))
        return false;
    // Any pitch above 0 lifts the hold, and the new ratio is already set when the sound goes on. A
    // voice that was also paused stays silent until Unpause.
    if (rxVoice.bHeldByZeroPitch)
    {
        rxVoice.bHeldByZeroPitch = false;
        if (!rxVoice.bPaused && GetState(rxVoice) == AL_PAUSED)
            alSourcePlay(rxVoice.uSource);
        return alGetError() == AL_NO_ERROR;
    }
    return true;
}

bool Tevra_DirectSound::SetVolume(s32 iVoice, s32 iVolume)
{
    TEVRA_ASSERT(iVolume >= VOLUME_MIN && iVolume <= VOLUME_MAX, "invalid volume for DS");
    if (!IsValidVoice(iVoice) || !TEVRA_VERIFY(s_axVoices[iVoice].uSource, "null buffer"))
        return false;
    Voice& rxVoice = s_axVoices[iVoice];
    // An out-of-range value asserts and is then clamped. The voice's own volume is stored without
    // the master offset, which ApplyGain adds, so the master can change without losing it.
    rxVoice.iVolume = Clamp(iVolume, VOLUME_MIN, VOLUME_MAX);
    alGetError();
    ApplyGain(rxVoice);
    return TEVRA_VERIFY(alGetError() == AL_NO_ERROR, "failed to set sound volume");
}

bool Tevra_DirectSound::SetPan(s32 iVoice, s32 iPan)
{
    TEVRA_ASSERT(iPan >= PAN_LEFT && iPan <= PAN_RIGHT, "invalid pan for DS");
    if (!IsValidVoice(iVoice) || !TEVRA_VERIFY(s_axVoices[iVoice].uSource, "null buffer"))
        return false;
    Voice& rxVoice = s_axVoices[iVoice];
    // Stored for a voice with 3D on as well, but ApplyPlacement uses it only once 3D is switched
    // off.
    rxVoice.iPan = Clamp(iPan, PAN_LEFT, PAN_RIGHT);
    alGetError();
    ApplyPlacement(rxVoice);
    return TEVRA_VERIFY(alGetError() == AL_NO_ERROR, "failed to set sound pan");
}

bool Tevra_DirectSound::Set3DEnabled(s32 iVoice, bool bEnabled)
{
    if (!IsValidVoice(iVoice))
        return false;
    Voice& rxVoice = s_axVoices[iVoice];
    // Having nothing to change counts as success: a free voice, a voice created without
    // positioning, or a setting already in force.
    if (!rxVoice.uSource || !rxVoice.b3DBuffer || rxVoice.b3DEnabled == bEnabled)
        return true;
    rxVoice.b3DEnabled = bEnabled;
    // Switching 3D on returns the voice to its last stored position, since SetPosition refuses new
    // ones while it is off.
    ApplyPlacement(rxVoice);
    return true;
}

bool Tevra_DirectSound::SetPosition(s32 iVoice, const Tevra_Vector_3& xPosition)
{
    if (!IsValidVoice(iVoice))
        return false;
    Voice& rxVoice = s_axVoices[iVoice];
    // False tells the caller that the position was not stored.
    if (!rxVoice.uSource || !rxVoice.b3DEnabled)
        return false;
    rxVoice.xPosition = xPosition;
    ApplyPlacement(rxVoice);
    return true;
}

bool Tevra_DirectSound::SetMinMaxDistance(s32 iVoice, f32 fMinimum, f32 fMaximum)
{
    if (!IsValidVoice(iVoice))
        return false;
    Voice& rxVoice = s_axVoices[iVoice];
    if (!rxVoice.uSource || !rxVoice.b3DEnabled)
        return false;
    // Kept with the voice: the sound system's own volume already falls to silence at the maximum distance.
    rxVoice.fMinDistance = fMinimum;
    rxVoice.fMaxDistance = fMaximum;
    return true;
}

void Tevra_DirectSound::UpdateListener(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation)
{
    if (!TEVRA_VERIFY(HasDevice(), "DirectSound Listener not setup"))
        return;
    // AL wants the forward vector followed by the up vector; they come from the elements with
    // second index 2 and 1. An identity matrix gives forward (0, 0, -1) and up (0, 1, 0), which is
    // AL's own default.
    const f32 afOrientation[6] = {xOrientation.Get(0, 2), xOrientation.Get(1, 2), -xOrientation.Get(2, 2),
                                  xOrientation.Get(0, 1), xOrientation.Get(1, 1), -xOrientation.Get(2, 1)};
    alListener3f(AL_POSITION, xPosition.x, xPosition.y, -xPosition.z);
    alListenerfv(AL_ORIENTATION, afOrientation);
}

void Tevra_DirectSound::SetMasterVolume(s32 iVolume)
{
    TEVRA_ASSERT(iVolume >= VOLUME_MIN && iVolume <= VOLUME_MAX, "invalid volume for DS");
    iVolume = Clamp(iVolume, VOLUME_MIN, VOLUME_MAX);
    if (iVolume == s_iMasterVolume)
        return;
    s_iMasterVolume = iVolume;
    // Each gain is worked out afresh from the voice's stored volume, so repeated changes do not
    // add up rounding errors.
    for (const Voice& rxVoice : s_axVoices)
        if (rxVoice.uSource)
            ApplyGain(rxVoice);
}

s32 Tevra_DirectSound::GetMasterVolume()
{
    return s_iMasterVolume;
}

void Tevra_DirectSound::SetReverbParameters(f32 fReverbTime, f32 fMix)
{
    TEVRA_ASSERT(fReverbTime >= REVERB_TIME_MIN && fReverbTime <= REVERB_TIME_MAX, "invalid reverb delay time");
    TEVRA_ASSERT(fMix >= 0.0f && fMix <= 1.0f, "invalid reverb mix");
    s_xReverb.fInGain = 0.0f;
    // Maps the mix to a range from -96 to 0: a mix of 1 gives 0, and 0.1 gives (1 - 0.5) x 96 - 96
    // = -48. At 0.01 the formula itself reaches -96, so the fixed value below that joins on
    // without a jump and keeps log10 away from 0.
    s_xReverb.fReverbMix = fMix > 0.01f ? (1.0f + 0.5f * std::log10(fMix)) * 96.0f - 96.0f : -96.0f;
    s_xReverb.fReverbTime = fReverbTime;
    s_xReverb.fHighFrequencyRatio = 0.001f;
    // Raised on every call, even with unchanged values, and it stays up until
    // ClearReverbParametersChanged.
    s_bReverbChanged = true;
}

bool Tevra_DirectSound::HaveReverbParametersChanged()
{
    return s_bReverbChanged;
}

void Tevra_DirectSound::ClearReverbParametersChanged()
{
    s_bReverbChanged = false;
}

void Tevra_DirectSound::ApplyReverbToVoice(s32 iVoice)
{
    // Voices are made without a reverb effect: there is nothing to hand the parameters to.
    if (IsValidVoice(iVoice))
        TEVRA_ASSERT(s_axVoices[iVoice].uSource, "null buffer");
}

const Tevra_DirectSound::ReverbParameters& Tevra_DirectSound::GetReverbParameters()
{
    return s_xReverb;
}

Tevra_DirectSound::VoiceInfo Tevra_DirectSound::GetVoiceInfo(s32 iVoice)
{
    VoiceInfo xInfo = {};
    // Index 0 would name a real sound, so an invalid voice reports -1.
    xInfo.iLoadedSoundIndex = -1;
    if (!IsValidVoice(iVoice))
        return xInfo;
    const Voice& rxVoice = s_axVoices[iVoice];
    xInfo.bInUse = rxVoice.uSource != 0;
    xInfo.iLoadedSoundIndex = rxVoice.iLoadedSoundIndex;
    xInfo.uFrequency = rxVoice.uFrequency;
    xInfo.iVolume = rxVoice.iVolume;
    xInfo.iPan = rxVoice.iPan;
    xInfo.b3DBuffer = rxVoice.b3DBuffer;
    xInfo.b3DEnabled = rxVoice.b3DEnabled;
    xInfo.bPaused = rxVoice.bPaused;
    xInfo.bHeldByZeroPitch = rxVoice.bHeldByZeroPitch;
    return xInfo;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_DirectSound::GetEQGains
//   Under water the sound loses most of its highs and a little of its body; deafened by a blast it loses more of
//   both. Each is scaled by its level, and two filters in force take both away.
// ---------------------------------------------------------------------------------------------------------------
Tevra_DirectSound::EQGains Tevra_DirectSound::GetEQGains()
{
    // Starts from no change and multiplies each filter in. Under water at level 1 together with
    // deafened at 0.5 gives a gain of 0.7 x 0.7 = 0.49 and a high gain of 0.03 x 0.55 = 0.0165.
    EQGains xGains = {1.0f, 1.0f};
    for (s32 iFilter = 0; iFilter < MAX_EQ_FILTERS; ++iFilter)
    {
        const f32 fLevel = s_xEQ.afLevel[iFilter];
        switch (s_xEQ.aeType[iFilter])
        {
        case EQ_UNDERWATER:
            xGains.fGain *= 1.0f - 0.3f * fLevel;
            xGains.fHighGain *= 1.0f - 0.97f * fLevel;
            break;
        case EQ_DEAFENED:
            xGains.fGain *= 1.0f - 0.6f * fLevel;
            xGains.fHighGain *= 1.0f - 0.9f * fLevel;
            break;
        default:
            break;
        }
    }
    return xGains;
}

void Tevra_DirectSound::SetEQFilter(s32 iFilter, s32 eType, f32 fLevel)
{
    if (iFilter < 0 || iFilter >= MAX_EQ_FILTERS)
        return;
    // Stored before the check for a filter object, so GetEQGains gives the same answer on a device
    // without EFX.
    s_xEQ.aeType[iFilter] = eType;
    // Levels held to 0..1 keep both gains positive and no higher than 1, the range the low-pass
    // filter accepts.
    s_xEQ.afLevel[iFilter] = fLevel < 0.0f ? 0.0f : (fLevel > 1.0f ? 1.0f : fLevel);
    if (!s_xEQ.uFilter || !HasDevice())
        return;
    // There is one AL filter for all entries, so a change to one of them sets the product of them
    // all.
    const EQGains xGains = GetEQGains();
    s_xEQ.pfnFilterf(s_xEQ.uFilter, AL_LOWPASS_GAIN, xGains.fGain);
    s_xEQ.pfnFilterf(s_xEQ.uFilter, AL_LOWPASS_GAINHF, xGains.fHighGain);
    // A source copies the filter's settings when it is attached, so every voice is attached again.
    for (const Voice& rxVoice : s_axVoices)
        if (rxVoice.uSource)
            ApplyEQ(rxVoice);
}

bool Tevra_DirectSound::HasEQFilter()
{
    return s_xEQ.uFilter != 0;
}

bool Tevra_DirectSound::RenderLoopback(f32* pfStereo, u32 uFrames)
{
    // The render call works only on a loopback device, so the kind of output is checked as well as
    // the device. The caller's buffer must hold two floats per frame: 100 frames need 200.
    if (s_eOutput != OUTPUT_LOOPBACK || !HasDevice() || !pfStereo)
        return false;
    alcRenderSamplesSOFT(s_pxDevice, pfStereo, static_cast<ALCsizei>(uFrames));
    return true;
}
