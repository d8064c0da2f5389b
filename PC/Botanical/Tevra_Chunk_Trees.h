#pragma once
// The level's instanced trees: two chunks, the instance sets first, then the tree types (which registers them).
// Every value is little-endian; a string is the chunk string (NUL-terminated, padded to a multiple of 4 bytes,
// 00 FF FF 00 for none). Textures are asked for by name in the level's load group.
//
// TRIS (tree instance sets), version 1:
//   u32 set count, then per set: u32 tree type id (1..4095), u32 instance count N, N packed instances of 36
//   bytes (drawn in PC/Botanical/Tevra_Botanical_TreeData.h).
// TRTY (tree types), version 1:
//   u32 type count, then per type:
//     u32 id (1..4095, each once), f32 imposter blend start, f32 imposter blend range (above 0),
//     u32 instances per draw limit (1..256),
//     u32 geometry levels A, u32 geometry levels B, u32 leaf levels, u32 imposter pages (each at most 16),
//     the levels (A, then B, then the leaves), each:
//        string texture name (the chunk string; none for no texture), f32 near start, near end, far start, far end, minimum fade,
//        u32 vertex count V, u32 index count I (a multiple of 3),
//        V vertices: trunks  3 x f32 position, 3 x f32 normal, u32 colour (ARGB), f32 u, f32 v    (36 bytes)
//                    leaves  3 x f32 card centre, 2 x f32 corner x, y, u32 colour, f32 u, f32 v   (32 bytes)
//        I x u32 indices, each below V,
//     the pages, each: string texture name, f32 near, f32 far (blend units), f32 quad width, f32 quad height,
//        f32 u min, v min, u max, v max.
//
// A chunk that runs past its end or breaks a rule above is reported and refused whole; the level loads without
// it and keeps what the other chunk gave.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;

constexpr s32 TEVRA_CHUNK_TREE_SETS_VERSION = 1;
constexpr s32 TEVRA_CHUNK_TREE_TYPES_VERSION = 1;
constexpr u32 TEVRA_TREE_MAX_LEVELS = 16;

class Tevra_Chunk_Trees
{
public:
    static u32 GetSetsChunkID();
    static u32 GetTypesChunkID();

    static bool ReadInstanceSets(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool ReadTreeTypes(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    // The bodies once read; on success the manager holds what they give.
    static bool ParseInstanceSets(s32 iVersion, const u8* pucBody, u32 uBodyBytes);
    static bool ParseTreeTypes(s32 iVersion, const u8* pucBody, u32 uBodyBytes);

    static void RegisterChunkReaders();
    static void UnregisterChunkReaders();
};
