#pragma once
// The reader of FSX2 chunks: one post-effect template each (Tevra_FSFX_System).
//
// FSX2 (16-byte header: type, size with the header, version 1, flags). The body, then 0..3 bytes of padding to a
// multiple of 4 from its start:
//   u32     template ID (the hash of its name)
//   string  the name (NUL-terminated, padded to 4 bytes; 00 FF FF 00 for none), read and dropped
//   u32     n, the number of component blocks
//   n blocks (Tevra_FSFX.h)
// A chunk of another version is reported and refused.

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;

constexpr u32 TEVRA_CHUNK_FSX2 = Tevra_MakeChunkID("FSX2");
constexpr s32 TEVRA_CHUNK_FSFX_VERSION = 1;

class Tevra_Chunk_FSFX
{
public:
    static bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    // The body as it lies in memory; true when a template was added.
    static bool Parse(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
    static void RegisterChunkReader();
};
