#pragma once
// SBSN: a level's ambience (Tevra_StreamingBackgroundSound_System). Header, 28 bytes:
//   offset 0   "SBSN"
//   offset 4   s32 size, header included
//   offset 8   s32 version, 0..3
//   offset 12  s32 flags
//   offset 16  s32 box sound count n
//   offset 20  u32 ambient flags (version 3 on; 0 before): bit 0, the ambience gives way to music
//   offset 24  f32 default volume
// Body: the default sound's name (NUL-terminated, padded to 4 bytes; empty for none); n box sounds, each
//   (version 0 only: 4 bytes skipped) f32 volume, inner box and outer box (6 x f32 each: MinX, MaxX, MinY, MaxY,
//   MinZ, MaxZ), (version 2 on: rotation, 4 x f32 x, y, z, w; before: the identity), name (padded string);
// then, when n is not 0, the box tree's raw form (Tevra_AABB_Tree: a 24-byte root box and n - 1 12-byte nodes).
//
// A chunk is refused whole when it is damaged: a count beyond its body, a value that is not finite, an inner box
// that does not lie in its outer box, or a tree that does not load.

#include "Independent/Core/Tevra_Types.h"

#include <string>
#include <vector>

struct Tevra_Chunk_Header;
struct Tevra_StreamingBackgroundSound;
class Tevra_AABB_Tree;

constexpr s32 TEVRA_CHUNK_STREAMINGBACKGROUNDSOUND_VERSION = 3;

class Tevra_Chunk_StreamingBackgroundSound
{
public:
    struct Contents
    {
        std::string xDefaultName;
        std::vector<Tevra_StreamingBackgroundSound> xSounds;
        Tevra_AABB_Tree* pxTree = nullptr; // the caller's to keep or delete
    };

    static bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    // A body's contents; false (after a report, nothing allocated) when it is damaged.
    static bool Parse(s32 iVersion, u32 uSoundCount, const u8* pucBody, u32 uBodyBytes, Contents& rxContents);
};
