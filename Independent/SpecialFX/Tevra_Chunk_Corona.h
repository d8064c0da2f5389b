#pragma once
// The reader of the level's CRNA chunks: its static coronas (Tevra_StaticCorona_System).
//
// CRNA (20-byte header: type, size with the header, version 0..2, flags, n the number of coronas). The body:
//   version 1 and up   4 bytes skipped
//   n entries, each:
//     version 1 and up 12 bytes skipped
//     colour           3 x f32 red, green, blue (0..1)
//     size             f32     half the sprite's side, metres
//     texture          s32     the file's own texture number (TEXT), -1 for none
//     position         3 x f32
//     direction        3 x f32
//     flags            u32     bit 0 directional, bit 1 no distance limit, bit 2 no near fade
//     version 2        a string (NUL-terminated, padded to 4 bytes), read and dropped
// A version above 2, a count the body cannot hold or a body cut short is reported and refused; entries the
// array cannot make room for are skipped.

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;

constexpr u32 TEVRA_CHUNK_CRNA = Tevra_MakeChunkID("CRNA");
constexpr s32 TEVRA_CHUNK_CORONA_VERSION = 2;
constexpr u32 TEVRA_CHUNK_CORONA_ENTRY_BYTES = 48; // colour to flags

class Tevra_Chunk_Corona
{
public:
    static bool Read(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    // The body as it lies in memory; the number of entries taken, or -1 when refused.
    static s32 Parse(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
    static void RegisterChunkReader();
};
