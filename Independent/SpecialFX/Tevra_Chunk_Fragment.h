#pragma once
// The reader of FRAG chunks: one breakable shape's fragment type (Tevra_Fragment_System).
//
// FRAG (16-byte header: type, size with the header, version 0, flags: bit 0 the whole-object flag):
//   16  u32    shape ID (name hash)
//   20  u32    n, the number of entries
//   24  24 x n entries (Tevra_FragmentEntry)
//
// A shape that has a type already keeps it: a second chunk for it is skipped whole without a warning. A chunk of
// another version, one whose entries do not fit its body or hold a position that is not finite, or one more type
// than the table holds, is reported and refused; nothing of it is kept.

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;

constexpr u32 TEVRA_CHUNK_FRAG = Tevra_MakeChunkID("FRAG");
constexpr s32 TEVRA_CHUNK_FRAGMENT_VERSION = 0;
constexpr s32 TEVRA_CHUNK_FRAGMENT_FLAG_WHOLE_OBJECT = 0x1;

class Tevra_Chunk_Fragment
{
public:
    static bool Read(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    // The body as it lies in memory; true when a new type was made from it.
    static bool Parse(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
    static void RegisterChunkReader();
};
