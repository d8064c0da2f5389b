#pragma once
// The level's vegetation chunks. Every value is little-endian; "string" is the chunk string (NUL-terminated,
// padded to a multiple of 4 bytes, at most 512 bytes; 00 FF FF 00 for none). Templates come before instances:
// an instance finds its template by key when it is read.
//
// BOTT (templates), versions 1 to 3 (a later version is reported and read as 3):
//   u32 template count N, u32 next unique key, then N records:
//     string name, string text 1, string text 2, u32 kind, u32 key,
//     options 0 and 1: u8 each in version 1, u32 each from version 2 (non-zero is true),
//     options 2 and 3: u32 each from version 3 (false before),
//     f32 placement P4, P5, P2, P3, P1, P0, u32 shape id.
// BOTI (instances), versions 2 to 4:
//   u32 instance count N, then N records:
//     0 u32 template key   4 3 x f32 position   16 9 x f32 rotation, row by row   52 f32 scale
//     56 u32 flags, 4 reserved bytes (from version 3; flags 0 before)
//     64 s32 module (version 4; -1 before: the module holding the position is found when first drawn)
//   A record with flag bit 0 (not loaded) or a key no template holds is dropped; the others load.
// BOTD belongs to the editing tools and is refused.
//
// A chunk whose records do not fit in it, or of a version not read, is reported and refused whole: what was
// loaded before it stays, and the level loads on without it.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;

constexpr s32 TEVRA_CHUNK_BOTANICALS_TEMPLATES_CURRENT_VERSION = 3;
constexpr s32 TEVRA_CHUNK_BOTANICALS_INSTANCES_MIN_VERSION = 2;
constexpr s32 TEVRA_CHUNK_BOTANICALS_INSTANCES_CURRENT_VERSION = 4;

class Tevra_Chunk_Botanicals
{
public:
    // Bytes of one instance record in a version (0 for a version not read).
    static u32 GetInstanceRecordBytes(s32 iVersion);

    static bool ReadTemplates(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool ReadInstances(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool ReadDefinition(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);

    // The bodies once read.
    static bool ParseTemplates(s32 iVersion, const u8* pucBody, u32 uBodyBytes);
    static bool ParseInstances(s32 iVersion, const u8* pucBody, u32 uBodyBytes);

    static void RegisterChunkReaders();
    static void UnregisterChunkReaders();
};
