#pragma once
// Tevra_PlatformStreamSound: the PC's four stream slots (music, ambience, streamed speech). A slot holds one
// streamed file, decoded by Tevra_StreamDecoder, playing through a streaming source of the sound device's one
// context. No thread of its own: Update, once a frame from the sound update, keeps about 250 ms of sound queued
// ahead of each playing source, which covers a frame of up to 0.2 s. A looping stream goes on from its first
// sample straight after its last, queued like any other sound, so a loop has no silent seam.
//
// Paths: the name's extension becomes ".bik" (the music track "sounds\\music\\BE_M01.wav" opens
// sounds\\music\\BE_M01.bik); the container inside is whatever the file holds.
//
// Times: seconds of sound played, from the first sample; a looping stream's position starts again from 0 when
// it wraps. Volume: the master volume of the slot's category times the slot volume, never below 100/32768, so a
// stream is never fully silent.
//
// Without a device a slot still opens its file (so a missing or damaged one is refused the same way) and its
// position follows the frame time; nothing is decoded or heard. A stream damaged part way ends where the damage
// begins, with one report, and counts as finished, looping or not.
//
// Operations on a closed slot are refused with an assertion and do nothing; queries answer as for no stream.
//
// One more slot, MOVIE_SLOT, is the full-screen movie player's: it holds a movie's sound track while the movie
// plays (the player's loop keeps it fed through UpdateMovieSound; the sound system's Update leaves it alone).

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Sound/Tevra_SoundTypes.h"

class Tevra_PlatformStreamSound
{
public:
    static constexpr s32 NUM_SLOTS = TEVRA_PC_MAX_CONCURRENT_SOUNDSTREAMS;
    static constexpr s32 MOVIE_SLOT = NUM_SLOTS;
    static constexpr u32 BUFFER_FRAMES = 4096;  // stereo frames per queued buffer (93 ms)
    static constexpr u32 NUM_BUFFERS = 8;       // per slot
    static constexpr f32 QUEUE_AHEAD = 0.25f;   // seconds kept queued
    static constexpr f32 VOLUME_FLOOR = 100.0f / 32768.0f;

    // After the device, so that the slots' sources live in its context.
    static void Initialise();
    // Before the device stops.
    static void Shutdown();

    static bool Open(s32 iSlot, const char* pcName, s32 iCategory);
    // The same from bytes in memory, which the caller keeps until the slot closes (tests, fuzzing).
    static bool OpenMemory(s32 iSlot, const u8* pucData, u32 uSize, s32 iCategory);
    static void Play(s32 iSlot, bool bLooping);
    static void Stop(s32 iSlot);
    static void Pause(s32 iSlot);
    static void Unpause(s32 iSlot);
    static void Close(s32 iSlot);
    static bool IsOpen(s32 iSlot);
    static bool IsFinished(s32 iSlot);
    static f32 GetPosition(s32 iSlot);
    static f32 GetLength(s32 iSlot);
    static void SetVolume(s32 iSlot, f32 fVolume);
    // The source's gain as it now stands (tests).
    static f32 GetAppliedVolume(s32 iSlot);
    // A master volume changed.
    static void SetMasterVolume(s32 iCategory, f32 fVolume);
    static void Update();

    // The sound track iTrack (0 the first) of a movie file (a resolved path) into MOVIE_SLOT, paused; false when
    // the movie has no such track (or the slots are not initialised). A movie sound still open is closed first.
    static bool OpenMovieSound(const char* pcPath, s32 iTrack, s32 iCategory);
    // Keeps the movie's sound queued: once each time round the player's loop.
    static void UpdateMovieSound();

    // The path a name opens: its extension replaced by ".bik".
    static void BuildPath(const char* pcName, char* pcOut, u32 uOutSize);
};
