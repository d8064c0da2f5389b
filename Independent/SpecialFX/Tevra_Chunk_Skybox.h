#pragma once
// The reader of the level's SKYB chunk: the sky box's settings (Tevra_Skybox).
//
// SKYB (28-byte header: type, size with the header, version 1..10, flags, then the sky colour red, green, blue
// as f32 on a 0..255 scale). The body, by version:
//   rotation           2..10   f32, radians about y
//   texture names      2..10   strings (NUL-terminated, padded to 4 bytes): 6 in version 2, 7 in 3 and 4, 8 from
//                              5; name i goes to slot i, except that up to version 5 names 2 and 3 go to slots 3
//                              and 2
//   flags              6..10   u32: bit 0 extra layers, bit 1 mirror A, bit 2 mirror B
//   extra layers       4, 5    u32: non-zero on, zero off
//   object count       7..10   u32, then per object:
//     offset                   3 x f32
//     orientation              9 x f32
//     shape or skin ID         u32 (0 drops the object)
//     animation ID             u32
//     animation word           u32, only when the animation ID is not 0
//     flags            9, 10   u32
//   object colour      8..10   3 x f32 (255, 255, 255 before version 8)
//   one string         10      read and dropped
// Slots for which no name was read are emptied; with the extra-layers flag off, slots 6 and 7 are emptied.
//
// A version outside 1..10, a body cut short or an object count that cannot fit is reported and refused: the sky
// keeps what it had.

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;

constexpr u32 TEVRA_CHUNK_SKYB = Tevra_MakeChunkID("SKYB");
constexpr s32 TEVRA_CHUNK_SKYBOX_VERSION = 10;
constexpr u32 TEVRA_CHUNK_SKYB_HEADER_BYTES = 28;
constexpr u32 TEVRA_SKYBOX_FLAG_EXTRA_LAYERS = 0x1;
constexpr u32 TEVRA_SKYBOX_FLAG_MIRROR_A = 0x2;
constexpr u32 TEVRA_SKYBOX_FLAG_MIRROR_B = 0x4;

class Tevra_Chunk_Skybox
{
public:
    static bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    // The body as it lies in memory; true when the sky took it.
    static bool Parse(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
    static void RegisterChunkReader();
};
