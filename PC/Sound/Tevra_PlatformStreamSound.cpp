/*
 * Plays long files by decoding them a buffer at a time and queueing the buffers on an OpenAL
 * source, one source and one ring of buffers per slot. Opening leaves a slot paused; Play and
 * Unpause fill the queue and start the source, and the per-frame update takes back played buffers,
 * refills and restarts a source that ran dry. A slot whose source is 0 decodes nothing and moves a
 * clock by the frame time. Slots, decoders and the scratch buffer are shared statics without a
 * lock, so the calls belong on one thread. The device must start before Initialise and outlive
 * Shutdown.
 */
#include "PC/Sound/Tevra_PlatformStreamSound.h"

#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "PC/Sound/Tevra_OpenAL.h"
#include "PC/Sound/Tevra_StreamDecoder.h"

#include <AL/al.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
using StreamSlots = Tevra_PlatformStreamSound;
constexpr u32 STREAM_RATE = Tevra_StreamDecoder::OUTPUT_RATE;
// A threshold, not an exact length: with 93 ms buffers two hold 186 ms, which is too little, and
// the third brings it to 279 ms and stops the filling. The other buffers leave room for the short
// ones at loop seams.
constexpr u32 STREAM_QUEUE_AHEAD_FRAMES = static_cast<u32>(StreamSlots::QUEUE_AHEAD * STREAM_RATE);
// A longer name is cut short; the stored name serves only the damage report.
constexpr u32 STREAM_NAME_CHARS = 256;
// The sound system's slots and the movie player's own after them.
constexpr s32 STREAM_SLOT_COUNT = StreamSlots::MOVIE_SLOT + 1;

// On a slot with a source each buffer is either in the free list or queued, so uNumFree +
// uQueueCount stays NUM_BUFFERS. The ring arrays hold only start and length: OpenAL gives buffers
// back in the order they were queued, so moving the head by one matches each buffer returned.
struct StreamSlot
{
    bool bOpen = false;
    bool bLooping = false;
    bool bPlaying = false;    // started and not paused
    bool bEnded = false;      // nothing more will be queued
    s32 iCategory = 0;
    f32 fVolume = 1.0f;
    // Kept even without a source, so that GetAppliedVolume has an answer there too.
    f32 fAppliedVolume = 0.0f;
    ALuint uSource = 0;       // 0 without a device
    ALuint auBuffers[StreamSlots::NUM_BUFFERS] = {};
    u32 uNumFree = 0;         // the free buffers are auFree[0 .. uNumFree - 1]
    ALuint auFree[StreamSlots::NUM_BUFFERS] = {};
    // The queued buffers, oldest first: each one's first sample in the stream and its length in frames.
    u64 aulQueuedStart[StreamSlots::NUM_BUFFERS] = {};
    u32 auQueuedFrames[StreamSlots::NUM_BUFFERS] = {};
    u32 uQueueHead = 0;
    u32 uQueueCount = 0;
    u64 ulNextSample = 0;     // the stream position of the next decoded frame
    f64 dClock = 0.0;         // the position without a device
    char acName[STREAM_NAME_CHARS] = {};
};

StreamSlot s_axStreamSlots[STREAM_SLOT_COUNT];
// Decoder i belongs to slot i; the two are opened, rewound and closed together.
Tevra_StreamDecoder s_axDecoders[STREAM_SLOT_COUNT];
f32 s_afStreamMaster[TEVRA_SOUND_NUM_VOLUME_CATEGORIES] = {1.0f, 1.0f};
bool s_bStreamSlotsInitialised = false;
// One for all slots: alBufferData copies the samples before it returns, so the next Read may
// overwrite them.
s16 s_asStreamScratch[StreamSlots::BUFFER_FRAMES * Tevra_StreamDecoder::OUTPUT_CHANNELS];

// Lets MOVIE_SLOT through as well, since the movie player's calls share these methods.
bool CheckStreamSlot(s32 iSlot)
{
    return TEVRA_VERIFY(iSlot >= 0 && iSlot < STREAM_SLOT_COUNT, "invalid handle");
}

// An open slot, else the assertion of an operation on a closed one.
StreamSlot* FindOpenStreamSlot(s32 iSlot)
{
    if (!CheckStreamSlot(iSlot))
        return nullptr;
    StreamSlot& rxSlot = s_axStreamSlots[iSlot];
    return TEVRA_VERIFY(rxSlot.bOpen, "false") ? &rxSlot : nullptr;
}

void ApplyStreamVolume(StreamSlot& rxSlot)
{
    // Opening stores the category unchecked, so a bad one is caught here and follows category 0.
    const s32 iCategory = rxSlot.iCategory >= 0 && rxSlot.iCategory < TEVRA_SOUND_NUM_VOLUME_CATEGORIES
                              ? rxSlot.iCategory
                              : 0;
    f32 fGain = s_afStreamMaster[iCategory] * rxSlot.fVolume;
    // Negated so that NaN takes the floor too. With master 0.5 and slot volume 0.5 the gain is
    // 0.25; with either at 0 it is 100/32768, about 0.003.
    if (!(fGain >= StreamSlots::VOLUME_FLOOR))
        fGain = StreamSlots::VOLUME_FLOOR;
    rxSlot.fAppliedVolume = fGain;
    if (rxSlot.uSource)
        alSourcef(rxSlot.uSource, AL_GAIN, fGain);
}

// Returns the buffers the source has finished with to the free list.
void ReclaimStreamBuffers(StreamSlot& rxSlot)
{
    // Asked once: a buffer that finishes during the loop waits for the next call.
    ALint iProcessed = 0;
    alGetSourcei(rxSlot.uSource, AL_BUFFERS_PROCESSED, &iProcessed);
    // The second condition keeps the free list from growing past the buffers this slot has queued.
    while (iProcessed-- > 0 && rxSlot.uQueueCount > 0)
    {
        ALuint uBuffer = 0;
        alSourceUnqueueBuffers(rxSlot.uSource, 1, &uBuffer);
        rxSlot.auFree[rxSlot.uNumFree++] = uBuffer;
        rxSlot.uQueueHead = (rxSlot.uQueueHead + 1) % StreamSlots::NUM_BUFFERS;
        --rxSlot.uQueueCount;
    }
}

// The oldest buffer counts whole even when partly played, so the sound still to come is less than
// the sum by that part.
u32 QueuedStreamFrames(const StreamSlot& rxSlot)
{
    u32 uFrames = 0;
    for (u32 u = 0; u < rxSlot.uQueueCount; ++u)
        uFrames += rxSlot.auQueuedFrames[(rxSlot.uQueueHead + u) % StreamSlots::NUM_BUFFERS];
    return uFrames;
}

void ReportStreamDamage(const StreamSlot& rxSlot)
{
    Tevra_InputRefusal::Report("Streaming sound %s is damaged: it ends where the damage begins.", rxSlot.acName);
}

// Decodes into free buffers until the queue holds enough. A loop's seam ends one buffer and starts the next from
// the first sample, so the position of every buffer is exact.
void FillStream(s32 iSlot)
{
    StreamSlot& rxSlot = s_axStreamSlots[iSlot];
    Tevra_StreamDecoder& rxDecoder = s_axDecoders[iSlot];
    // Callers make sure the slot has a source. Each pass queues one buffer at most and then looks
    // at the total again.
    while (!rxSlot.bEnded && rxSlot.uNumFree > 0 && QueuedStreamFrames(rxSlot) < STREAM_QUEUE_AHEAD_FRAMES)
    {
        const u32 uFrames = rxDecoder.Read(s_asStreamScratch, StreamSlots::BUFFER_FRAMES);
        if (uFrames > 0)
        {
            const ALuint uBuffer = rxSlot.auFree[--rxSlot.uNumFree];
            alBufferData(uBuffer, AL_FORMAT_STEREO16, s_asStreamScratch,
                         static_cast<ALsizei>(uFrames * Tevra_StreamDecoder::OUTPUT_CHANNELS * sizeof(s16)),
                         static_cast<ALsizei>(STREAM_RATE));
            alSourceQueueBuffers(rxSlot.uSource, 1, &uBuffer);
            // The entry just behind the newest: with the head at 6 and 3 queued, (6 + 3) % 8 = 1.
            const u32 uIndex = (rxSlot.uQueueHead + rxSlot.uQueueCount) % StreamSlots::NUM_BUFFERS;
            rxSlot.aulQueuedStart[uIndex] = rxSlot.ulNextSample;
            rxSlot.auQueuedFrames[uIndex] = uFrames;
            ++rxSlot.uQueueCount;
            rxSlot.ulNextSample += uFrames;
        }
        // A full buffer says nothing about the end. When a stream's length is an exact multiple of
        // the buffer size, the next Read returns 0 frames and the end is found then.
        if (uFrames == StreamSlots::BUFFER_FRAMES)
            continue;
        // Tested before the end, so damage does not pass for a normal finish and get looped.
        // Frames decoded ahead of it are already queued and will still be heard.
        if (rxDecoder.HasFailed())
        {
            ReportStreamDamage(rxSlot);
            rxSlot.bEnded = true;
        }
        else if (rxDecoder.IsAtEnd())
        {
            // An empty file loops to nothing: it ends instead of spinning.
            if (rxSlot.bLooping && rxSlot.ulNextSample > 0 && rxDecoder.Rewind())
                rxSlot.ulNextSample = 0;
            else
                rxSlot.bEnded = true;
        }
    }
}

void UnqueueStream(StreamSlot& rxSlot)
{
    if (!rxSlot.uSource)
        return;
    // OpenAL only releases buffers that are processed, and stopping the source makes all of its
    // queued ones so; without this the reclaim would leave some behind.
    alSourceStop(rxSlot.uSource);
    ReclaimStreamBuffers(rxSlot);
    // Detaches whatever is still on the source. The free list is then rebuilt from auBuffers, so
    // it is complete whatever the reclaim returned.
    alSourcei(rxSlot.uSource, AL_BUFFER, 0);
    rxSlot.uNumFree = StreamSlots::NUM_BUFFERS;
    for (u32 u = 0; u < StreamSlots::NUM_BUFFERS; ++u)
        rxSlot.auFree[u] = rxSlot.auBuffers[u];
    rxSlot.uQueueHead = 0;
    rxSlot.uQueueCount = 0;
}

// The slot's stream from its first sample, paused.
void RestartStream(s32 iSlot)
{
    // Loop flag and volume are kept. Nothing is decoded until the next Play or Unpause.
    StreamSlot& rxSlot = s_axStreamSlots[iSlot];
    UnqueueStream(rxSlot);
    rxSlot.bPlaying = false;
    rxSlot.dClock = 0.0;
    rxSlot.ulNextSample = 0;
    // If the decoder cannot go back, the slot is marked ended and FillStream will not read from
    // it.
    rxSlot.bEnded = !s_axDecoders[iSlot].Rewind();
    if (s_axDecoders[iSlot].HasFailed())
        rxSlot.bEnded = true;
}

// The shared last step of the Open methods, called once the decoder of the same index holds the
// stream. The slot volume returns to 1, so the previous stream's volume does not carry over.
bool OpenDecodedStream(s32 iSlot, const char* pcName, s32 iCategory)
{
    StreamSlot& rxSlot = s_axStreamSlots[iSlot];
    rxSlot.bLooping = false;
    rxSlot.bPlaying = false;
    rxSlot.bEnded = false;
    rxSlot.iCategory = iCategory;
    rxSlot.fVolume = 1.0f;
    rxSlot.ulNextSample = 0;
    rxSlot.dClock = 0.0;
    std::snprintf(rxSlot.acName, sizeof(rxSlot.acName), "%s", pcName ? pcName : "");
    rxSlot.bOpen = true;
    UnqueueStream(rxSlot);
    // Master volume changes reach only open slots, so the source may still have an outdated gain
    // from before.
    ApplyStreamVolume(rxSlot);
    return true;
}

void UpdateStreamWithoutDevice(s32 iSlot)
{
    StreamSlot& rxSlot = s_axStreamSlots[iSlot];
    if (!rxSlot.bPlaying || rxSlot.bEnded)
        return;
    const f64 dLength = s_axDecoders[iSlot].GetLength();
    rxSlot.dClock += Tevra_Timers::GetFrameTime();
    // With no known length the clock simply runs on and the stream does not end.
    if (dLength > 0.0 && rxSlot.dClock >= dLength)
    {
        // The part beyond the end is kept: a 10 s loop at 10.02 s goes on from 0.02 s. A stream
        // that does not loop is held at its length, so GetPosition stays there.
        if (rxSlot.bLooping)
            rxSlot.dClock = std::fmod(rxSlot.dClock, dLength);
        else
        {
            rxSlot.dClock = dLength;
            rxSlot.bEnded = true;
            rxSlot.bPlaying = false;
        }
    }
}
} // namespace

void Tevra_PlatformStreamSound::Initialise()
{
    for (s32 i = 0; i < STREAM_SLOT_COUNT; ++i)
    {
        StreamSlot& rxSlot = s_axStreamSlots[i];
        rxSlot = StreamSlot{};
        // A source of 0 is what the other methods test to choose the clock over OpenAL.
        if (!Tevra_DirectSound::HasDevice())
            continue;
        // Clears any earlier error, so the check below sees only those of the two calls that
        // follow.
        alGetError();
        alGenSources(1, &rxSlot.uSource);
        alGenBuffers(static_cast<ALsizei>(NUM_BUFFERS), rxSlot.auBuffers);
        if (alGetError() != AL_NO_ERROR)
        {
            TEVRA_FAIL("Could not make the sources of the stream slots");
            // The slot then runs by its clock, as it would without a device.
            rxSlot.uSource = 0;
            continue;
        }
        // A stream plays from the centre of the listener's head, at its own rate.
        alSourcei(rxSlot.uSource, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(rxSlot.uSource, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(rxSlot.uSource, AL_ROLLOFF_FACTOR, 0.0f);
        rxSlot.uNumFree = NUM_BUFFERS;
        for (u32 u = 0; u < NUM_BUFFERS; ++u)
            rxSlot.auFree[u] = rxSlot.auBuffers[u];
    }
    // Master volumes set before this call are lost and have to be given again.
    for (f32& rfMaster : s_afStreamMaster)
        rfMaster = 1.0f;
    // A damaged stream is reported once by the slot; the decoder's own lines would repeat it for every packet.
    Tevra_StreamDecoder::SilenceLibraryLog();
    s_bStreamSlotsInitialised = true;
}

void Tevra_PlatformStreamSound::Shutdown()
{
    for (s32 i = 0; i < STREAM_SLOT_COUNT; ++i)
    {
        StreamSlot& rxSlot = s_axStreamSlots[i];
        s_axDecoders[i].Close();
        if (rxSlot.uSource)
        {
            // The queue is emptied and the source deleted before the buffers, because OpenAL
            // refuses to delete a buffer still attached to a source.
            UnqueueStream(rxSlot);
            alDeleteSources(1, &rxSlot.uSource);
            alDeleteBuffers(static_cast<ALsizei>(NUM_BUFFERS), rxSlot.auBuffers);
        }
        rxSlot = StreamSlot{};
    }
    s_bStreamSlotsInitialised = false;
}

// A null name gives an empty string, and a result too long for the output is cut to fit,
// terminator included.
void Tevra_PlatformStreamSound::BuildPath(const char* pcName, char* pcOut, u32 uOutSize)
{
    if (!pcOut || uOutSize == 0)
        return;
    pcOut[0] = '\0';
    if (!pcName)
        return;
    // The dot is looked for after the last separator only, so one in a folder name is no
    // extension: both music.v2/theme and music.v2/theme.wav give music.v2/theme.bik.
    const char* pcFile = pcName;
    for (const char* pc = pcName; *pc; ++pc)
        if (*pc == '\\' || *pc == '/' || *pc == ':')
            pcFile = pc + 1;
    const char* pcDot = std::strrchr(pcFile, '.');
    // Counted from the start of the whole name, so the folders are kept in the result.
    const size_t uStem = pcDot ? static_cast<size_t>(pcDot - pcName) : std::strlen(pcName);
    std::snprintf(pcOut, uOutSize, "%.*s.bik", static_cast<int>(uStem), pcName);
}

bool Tevra_PlatformStreamSound::Open(s32 iSlot, const char* pcName, s32 iCategory)
{
    if (!CheckStreamSlot(iSlot) || !TEVRA_VERIFY(s_bStreamSlotsInitialised && !s_axStreamSlots[iSlot].bOpen, "stream slot in use") ||
        !pcName)
        return false;
    char acPath[Tevra_PlatformPath::MAX_PATH_CHARS];
    char acResolved[Tevra_PlatformPath::MAX_PATH_CHARS];
    BuildPath(pcName, acPath, sizeof(acPath));
    // The slot is not touched until both steps succeed, so a missing or refused file leaves it
    // closed and free for another.
    if (!Tevra_PlatformPath::Resolve(acPath, acResolved, sizeof(acResolved)) ||
        !s_axDecoders[iSlot].OpenFile(acResolved))
        return false;
    return OpenDecodedStream(iSlot, pcName, iCategory);
}

bool Tevra_PlatformStreamSound::OpenMemory(s32 iSlot, const u8* pucData, u32 uSize, s32 iCategory)
{
    if (!CheckStreamSlot(iSlot) || !TEVRA_VERIFY(s_bStreamSlotsInitialised && !s_axStreamSlots[iSlot].bOpen, "stream slot in use") ||
        !s_axDecoders[iSlot].OpenMemory(pucData, uSize))
        return false;
    return OpenDecodedStream(iSlot, "(memory)", iCategory);
}

// Plays on from the current position; going back to the first sample is Stop's work.
void Tevra_PlatformStreamSound::Play(s32 iSlot, bool bLooping)
{
    StreamSlot* pxSlot = FindOpenStreamSlot(iSlot);
    if (!pxSlot)
        return;
    pxSlot->bLooping = bLooping;
    pxSlot->bPlaying = true;
    if (pxSlot->uSource)
    {
        // Filling comes first because a source started with an empty queue stops at once.
        FillStream(iSlot);
        if (pxSlot->uQueueCount > 0)
            alSourcePlay(pxSlot->uSource);
    }
}

void Tevra_PlatformStreamSound::Stop(s32 iSlot)
{
    if (FindOpenStreamSlot(iSlot))
        RestartStream(iSlot);
}

void Tevra_PlatformStreamSound::Pause(s32 iSlot)
{
    StreamSlot* pxSlot = FindOpenStreamSlot(iSlot);
    if (!pxSlot)
        return;
    // Besides pausing the source, this keeps UpdateStreamSlot from seeing it as run dry and
    // starting it again.
    pxSlot->bPlaying = false;
    if (pxSlot->uSource)
        alSourcePause(pxSlot->uSource);
}

// OpenAL resumes a paused source at the sample where it halted, so the queue left by Pause is
// played on without a gap.
void Tevra_PlatformStreamSound::Unpause(s32 iSlot)
{
    StreamSlot* pxSlot = FindOpenStreamSlot(iSlot);
    if (!pxSlot)
        return;
    pxSlot->bPlaying = true;
    if (pxSlot->uSource)
    {
        FillStream(iSlot);
        if (pxSlot->uQueueCount > 0)
            alSourcePlay(pxSlot->uSource);
    }
}

// The source and its buffers stay with the slot for the next stream; only Shutdown deletes them.
void Tevra_PlatformStreamSound::Close(s32 iSlot)
{
    StreamSlot* pxSlot = FindOpenStreamSlot(iSlot);
    if (!pxSlot)
        return;
    UnqueueStream(*pxSlot);
    s_axDecoders[iSlot].Close();
    pxSlot->bOpen = false;
    pxSlot->bPlaying = false;
    pxSlot->bEnded = false;
    pxSlot->acName[0] = '\0';
}

bool Tevra_PlatformStreamSound::IsOpen(s32 iSlot)
{
    return CheckStreamSlot(iSlot) && s_axStreamSlots[iSlot].bOpen;
}

bool Tevra_PlatformStreamSound::IsFinished(s32 iSlot)
{
    if (!CheckStreamSlot(iSlot))
        return true;
    const StreamSlot& rxSlot = s_axStreamSlots[iSlot];
    if (!rxSlot.bOpen)
        return true;
    // A looping stream ends only where it is damaged.
    if (!rxSlot.bEnded || (rxSlot.bLooping && !s_axDecoders[iSlot].HasFailed()))
        return false;
    // Without a source, reaching the end of the clock is the whole test; with one, the end flag
    // only says that decoding is done and the queue may still be sounding.
    if (!rxSlot.uSource)
        return true;
    ALint iState = AL_STOPPED;
    alGetSourcei(rxSlot.uSource, AL_SOURCE_STATE, &iState);
    ALint iProcessed = 0;
    alGetSourcei(rxSlot.uSource, AL_BUFFERS_PROCESSED, &iProcessed);
    // Also holds once the update has reclaimed everything, as 0 processed of 0 queued.
    return static_cast<u32>(iProcessed) >= rxSlot.uQueueCount && iState != AL_PLAYING;
}

f32 Tevra_PlatformStreamSound::GetPosition(s32 iSlot)
{
    if (!CheckStreamSlot(iSlot) || !s_axStreamSlots[iSlot].bOpen)
        return 0.0f;
    const StreamSlot& rxSlot = s_axStreamSlots[iSlot];
    if (!rxSlot.uSource)
        return static_cast<f32>(rxSlot.dClock);
    // Nothing is queued, so the next sample to decode is where the stream stands.
    if (rxSlot.uQueueCount == 0)
        return static_cast<f32>(static_cast<f64>(rxSlot.ulNextSample) / STREAM_RATE);
    ALint iOffset = 0;
    alGetSourcei(rxSlot.uSource, AL_SAMPLE_OFFSET, &iOffset);
    // The offset counts from the oldest buffer still queued and may run into the later ones (across a seam).
    u32 uOffset = iOffset > 0 ? static_cast<u32>(iOffset) : 0;
    // Walks from the oldest buffer to the one the offset falls in. With 4096, 1000 (the end of a
    // loop) and 4096 frames queued, offset 5200 leaves 1104, then 104 in the third, whose start is
    // 0: the position is 104 frames into the new round.
    u32 uIndex = rxSlot.uQueueHead;
    for (u32 u = 0; u + 1 < rxSlot.uQueueCount && uOffset >= rxSlot.auQueuedFrames[uIndex]; ++u)
    {
        uOffset -= rxSlot.auQueuedFrames[uIndex];
        uIndex = (uIndex + 1) % NUM_BUFFERS;
    }
    ALint iState = AL_STOPPED;
    alGetSourcei(rxSlot.uSource, AL_SOURCE_STATE, &iState);
    ALint iProcessed = 0;
    alGetSourcei(rxSlot.uSource, AL_BUFFERS_PROCESSED, &iProcessed);
    // A source that played its whole queue stands at the end of its last buffer.
    if (iState == AL_STOPPED && static_cast<u32>(iProcessed) >= rxSlot.uQueueCount)
        uOffset = rxSlot.auQueuedFrames[uIndex];
    return static_cast<f32>(static_cast<f64>(rxSlot.aulQueuedStart[uIndex] + uOffset) / STREAM_RATE);
}

f32 Tevra_PlatformStreamSound::GetLength(s32 iSlot)
{
    if (!CheckStreamSlot(iSlot) || !s_axStreamSlots[iSlot].bOpen)
        return 0.0f;
    return static_cast<f32>(s_axDecoders[iSlot].GetLength());
}

// Opening puts the slot volume back to 1, so a volume meant for a stream has to be set after it is
// opened.
void Tevra_PlatformStreamSound::SetVolume(s32 iSlot, f32 fVolume)
{
    if (!CheckStreamSlot(iSlot))
        return;
    s_axStreamSlots[iSlot].fVolume = fVolume;
    if (s_axStreamSlots[iSlot].bOpen)
        ApplyStreamVolume(s_axStreamSlots[iSlot]);
}

f32 Tevra_PlatformStreamSound::GetAppliedVolume(s32 iSlot)
{
    return CheckStreamSlot(iSlot) && s_axStreamSlots[iSlot].bOpen ? s_axStreamSlots[iSlot].fAppliedVolume : 0.0f;
}

void Tevra_PlatformStreamSound::SetMasterVolume(s32 iCategory, f32 fVolume)
{
    if (iCategory < 0 || iCategory >= TEVRA_SOUND_NUM_VOLUME_CATEGORIES)
        return;
    // Stored first, since ApplyStreamVolume reads it; streams opened later take it from here as
    // well.
    s_afStreamMaster[iCategory] = fVolume;
    for (StreamSlot& rxSlot : s_axStreamSlots)
        if (rxSlot.bOpen)
            ApplyStreamVolume(rxSlot);
}

namespace
{
void UpdateStreamSlot(s32 iSlot)
{
    StreamSlot& rxSlot = s_axStreamSlots[iSlot];
    if (!rxSlot.bOpen)
        return;
    if (!rxSlot.uSource)
    {
        UpdateStreamWithoutDevice(iSlot);
        return;
    }
    // Must precede the refill, which needs free buffers, and the restart below: with the played
    // buffers gone, a dry source begins on fresh sound and does not repeat the old. A paused slot
    // gives its played buffers back too.
    ReclaimStreamBuffers(rxSlot);
    if (!rxSlot.bPlaying)
        return;
    FillStream(iSlot);
    // A source that ran dry before its refill (a long frame) goes on from where it stopped.
    ALint iState = AL_STOPPED;
    alGetSourcei(rxSlot.uSource, AL_SOURCE_STATE, &iState);
    // An ended stream whose queue is empty is left stopped.
    if (iState != AL_PLAYING && rxSlot.uQueueCount > 0)
        alSourcePlay(rxSlot.uSource);
}
} // namespace

void Tevra_PlatformStreamSound::Update()
{
    for (s32 i = 0; i < NUM_SLOTS; ++i)
        UpdateStreamSlot(i);
}

// The path is used as it stands, without BuildPath or Resolve. On failure the slot is closed, and
// any earlier movie sound is already gone.
bool Tevra_PlatformStreamSound::OpenMovieSound(const char* pcPath, s32 iTrack, s32 iCategory)
{
    if (!s_bStreamSlotsInitialised || !pcPath)
        return false;
    if (s_axStreamSlots[MOVIE_SLOT].bOpen)
        Close(MOVIE_SLOT);
    if (!s_axDecoders[MOVIE_SLOT].OpenMovieSound(pcPath, iTrack))
        return false;
    return OpenDecodedStream(MOVIE_SLOT, pcPath, iCategory);
}

// May be called with no movie sound open: UpdateStreamSlot then returns at once.
void Tevra_PlatformStreamSound::UpdateMovieSound()
{
    // Without a device the movie's own clock is its time: there is nothing to follow.
    if (s_axStreamSlots[MOVIE_SLOT].uSource)
        UpdateStreamSlot(MOVIE_SLOT);
}
