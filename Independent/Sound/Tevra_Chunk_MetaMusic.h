#pragma once
// MMUS: the level's interactive music tracks. Header: the common 16 bytes, then s32 track count (20 bytes).
// Versions 0 to 6. Strings are NUL-terminated and padded to 4 bytes (at most 512); numbers are 4 bytes. Per track:
//   name; u32 name hash; f32 maximum loop time; f32 ambient BPM, f32 ambient beats per bar;
//   (4 on) tension BPM and beats per bar, action BPM and beats per bar (before: the ambient pair);
//   (1 on) f32 volume (before: 1); (3 on) u32 flags (before: 0); (5 on) s32 default state (before: 4);
//   13 state entries of s32 first file, s32 file count, f32 fade-in, f32 fade-out (before 2: 11 entries, states
//   0, 1 and 4 to 12; states 2 and 3 take state 1's); s32 file count, then per file its path and (1 on) f32 volume.
// Bit 0 of the chunk's flags marks data this reader does not take: the tracks stay, the chunk is refused.
//
// Every state's files are checked against the track's file list, and the default state must be a loop, before
// the tracks are kept: a chunk that fails is refused whole.

#include "Independent/Core/Tevra_Types.h"

#include <vector>

struct Tevra_Chunk_Header;
struct Tevra_MetaMusic_Track;

constexpr s32 TEVRA_CHUNK_METAMUSIC_VERSION = 6;

class Tevra_Chunk_MetaMusic
{
public:
    static constexpr s32 FLAG_ZONE_DATA = 1;

    static bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    // The tracks of a chunk's body; false (after a report) when it is damaged.
    static bool Parse(s32 iVersion, u32 uTrackCount, const u8* pucBody, u32 uBodyBytes,
                      std::vector<Tevra_MetaMusic_Track>& rxTracks);
    static void RegisterChunkReader();
    static void UnregisterChunkReader();
};
