#pragma once
// The reader of the level's WTHR chunk: the weather (Tevra_WeatherFX) and the level's glow (Tevra_Glow_System).
//
// WTHR (16-byte header: type, size with the header, version 9 or 10, flags). The body:
//   old block      only in version 9: 24 bytes, the first u32 of which is N, then N x 36 bytes; all skipped
//   flags          u32     weather flags (bit 0 sun glare)
//   sun position   3 x f32
//   glare colour   3 x f32 red, green, blue
//   glow colour    u32     0xAARRGGBB
//   glow intensity f32
//   two values     2 x f32 read and not used
// The weather's fog curves are freed at the start of every chunk. Another version, a body cut short or an old
// block that runs past it is reported and refused: the weather keeps what it had.

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;

constexpr u32 TEVRA_CHUNK_WTHR = Tevra_MakeChunkID("WTHR");
constexpr s32 TEVRA_CHUNK_WEATHER_VERSION = 10;
constexpr s32 TEVRA_CHUNK_WEATHER_OLDEST_VERSION = 9;
constexpr u32 TEVRA_CHUNK_WEATHER_OLD_BLOCK_BYTES = 24;
constexpr u32 TEVRA_CHUNK_WEATHER_OLD_ENTRY_BYTES = 36;

class Tevra_Chunk_WeatherSystem
{
public:
    static bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    // The body as it lies in memory; true when the weather took it.
    static bool Parse(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
    static void RegisterChunkReader();
};
