#pragma once
// Tevra_Chunk_Hierarchy: the readers of the seven hierarchy chunks, which fill the skin and animation registry.
// The chunks that name a skin or an animation (HSKL, HSBB, HSND, HMPT) must follow the one that made it.
//
// Little-endian; int 32-bit signed, u32 unsigned, f32 IEEE; a string is the chunk string (NUL-terminated, padded
// with zeros to 4 bytes); box = 6 f32 MinX MaxX MinY MaxY MinZ MaxZ; quat = 4 f32 x y z w; matrix = 9 f32 row by
// row. Offsets count from the start of the chunk; every chunk opens with the common header (+0 type, +4 size
// including the header, +8 version, +12 flags).
//
// HSKN skin (versions 4..6)                         HSKL lower level of detail (version 0)
//   +16 int  character sections c                     string  root skin name (already loaded)
//   +20 int  bones n (1..64)                          string  name of this level
//   +24      string  name                             int     character sections c; c x 72 bytes skipped
//            c x 72 bytes, skipped                    f32     distance from which the level is used
//            n x int  parent of each bone (bone 0's is not used; any other lies below its own number)
//            n x {3 f32 position, quat rotation}  rest pose relative to the parent
//   flag 0x1 n x {string (not kept), u32 m, m bytes of collision mesh (none when m is 0)}
//   flag 0x2 box: the model's collision box (version 5 on)
//   flag 0x4 u32 m, m bytes: the model's collision mesh, replacing the box (version 6 on)
//
// HSBB section boxes (versions 0, 1)                HMPT marker points (every version alike)
//   +16 string  skin name                             +16 int  count m
//       int     n, the skin's bone count              +20 string  skin name
//       n x {box in the bone's space, u32 flags}          m x {3 f32 position, matrix rotation,
//            (flag 0x1: the section is active)                 int bone (-1: the model's origin), string name}
//
// HSND sound definitions (versions 0..3)
//   +16 int  count n        flag 0x1: they belong to an animation, else to a skin
//   +20 string  the animation's or skin's name
//       n x {int key, f32 volume (v1 on, else 1), f32 inner and outer radius (v2 on, else 1 and 10),
//            f32 pitch (v3 on, else 1), string sound name (kept as its hash)}, keys ascending
//
// HANM plain animation (versions 0..11)
//   +16 versions 6 on: int bones n, f32 length in seconds, string name
//       before: 256-byte name field, int n, f32 length
//       tracks: n, and one more with flag 0x10 (the motion track), each: int key count k, then
//         versions 0..2:  k x {3 f32 position, quat rotation, f32 time}
//         versions 3 on:  u8 single-position flag; when k > 0: k x {quat rotation, f32 time}, then 1 or k
//                         positions of 3 f32
//       versions 2 on:  f32 movement speed, f32 heading (radians)
//       flag 0x1:       n x f32 bone lengths
//       versions 5 on:  int t, t x {u32 trigger bits, f32 start, f32 end}
//       versions 7 on with flag 0x8: box
//       versions 8 on:  f32 loop start (held to 0..1)
//       versions 9 on:  int s, s x {f32 time, u32 sound key}
//       versions 11 on with flag 0x40: n x 4 bytes and n strings, skipped
//   flag 0x2: the animation is additive
//
// HCAN compressed animation (versions 0..5)
//   +16 int bones n   +20 f32 length   +24 f32 movement speed   +28 f32 heading
//   +32 u32 keys K    +36 u32 positions P   +40 int triggers t
//   +44 string  name
//       tracks (n, and one more with flag 0x10): with flag 0x20 4 x u16, else 4 x u32:
//         key count, first key, position count (1 or the key count), first position
//       K x u32 rotations (Tevra_Quat::Compress32; versions below 5 the older form, converted on reading)
//       K x u16 times (normalised x 65535)
//       P x {3 f32} positions
//       flag 0x1: n x f32 bone lengths;  t x {u32 bits, f32 start, f32 end}
//       versions 1 on with flag 0x8: box;  versions 2 on: f32 loop start;  versions 3 on: int s, s x {f32, u32}
//   flag 0x2: the animation is additive
//
// A chunk is refused (false, the registry as it was, a report) when a count or a size does not fit the chunk,
// when a bone's parent or a marker's bone is out of range, or when a compressed track's keys or positions lie
// outside the chunk's arrays or beyond what 16 bits can name. A skin or animation whose name is loaded already
// keeps the first.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;

// The resource type of the hierarchy data the readers allocate.
constexpr u32 TEVRA_HIERARCHY_RESOURCE_TYPE = 2;

// Each reader comes in two forms: the loader's (the body read from the open file) and one over a body already
// in memory. Both take the header as the loader read it (common part and the type's words).
class Tevra_Chunk_HierarchySkin
{
public:
    static bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
};

class Tevra_Chunk_HierarchySkeleton
{
public:
    static bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
};

class Tevra_Chunk_HierarchySectionBBs
{
public:
    static bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
};

class Tevra_Chunk_HierarchySounds
{
public:
    static bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
};

class Tevra_Chunk_HierarchyAnim
{
public:
    static bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
};

class Tevra_Chunk_HierarchyCompressedAnim
{
public:
    static bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
};

class Tevra_Chunk_HierarchyMarkerPoints
{
public:
    static bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool Process(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
};

// The loader's readers of the seven types, installed while the animation system runs.
class Tevra_Chunk_Hierarchy
{
public:
    static void RegisterChunkReaders();
    static void UnregisterChunkReaders();
};
