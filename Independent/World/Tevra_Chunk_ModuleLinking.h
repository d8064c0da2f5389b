#pragma once
// MLIN: which modules can be seen from each module of the level. Shared by the reader and the content writer.
//
//   offset  size  field
//   0       16    common chunk header: "MLIN", size (header included), version (1), flags (not read)
//   16      4     module count of the file: must equal the environment's
//   20      ...   per module, in module order: u32 n, then n u32 module numbers (each below the module count)
//
// Version 0 is out of date and any other unknown version is refused: neither reads a list. A module count that
// differs from the environment's is reported and no list is read. A list that runs past the chunk or names a
// module outside the table refuses the whole chunk: every module is left without links.

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"

struct Tevra_Chunk_Header;

constexpr u32 TEVRA_CHUNK_MLIN = Tevra_MakeChunkID("MLIN");
constexpr u32 TEVRA_CHUNK_MLIN_HEADER_BYTES = 20;
constexpr u32 TEVRA_CHUNK_MLIN_COUNT_OFFSET = 16;
constexpr s32 TEVRA_CHUNK_MODULE_LINKING_VERSION = 1;
static_assert(Tevra_GetChunkHeaderBytes(TEVRA_CHUNK_MLIN) == TEVRA_CHUNK_MLIN_HEADER_BYTES, "MLIN header length");

class Tevra_Chunk_ModuleLinking
{
public:
    static bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    // The body already in memory: the link lists into the module store.
    static bool Parse(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
};
