#pragma once
// The PC resource file: RSCF resources of type 0, whose parameter (header offset 20) is the subtype, whose flags
// (header offset 12) and version (offset 8) qualify the data, and whose data size (offset 24) follows the name.
// Each subtype fills the store of the renderer that draws it and makes its static device buffers:
//   0  standard environment      (Tevra_EnvironmentGeometry::Standard, 28-byte vertices)
//   7  high-end environment      (Tevra_EnvironmentGeometry::HighEnd with 32-byte vertices when the high-end
//                                 renderer is selected, else the standard store with each vertex cut to 28 bytes)
//   1  character strips, 2 object levels of detail, 5 object hierarchies, 6 ground-cover meshes
//   3  the replaceable-sound table (handed to the sound system's hooks)
//   4  nothing (skipped)
//
// Environment data (subtypes 0 and 7; the flags must carry bit 0, the dual-texture export):
//   u32 mesh count M, u32 strip count S, u32 buffer count B
//   M x 12  mesh: strip count, first strip, buffer index
//   S x 20  strip: triangle count, start index, material number (file-local), lowest vertex used, vertex count
//   B x     buffer: u32 vertex count V, u32 index count I, V vertices (28 or 32 bytes), I x u16 indices
// Replaceable sounds (subtype 3):
//   u32 version (0), u32 count n (below 3072), n x 12: sound ID, byte offset of the data in this file, byte size
//
// The whole data is read first and every count, index and range is checked against what it refers to before
// anything is made; a resource that fails is reported and refused whole (the store keeps nothing of it). The
// stream is always left after the resource's data.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;

class Tevra_Chunk_ResourceFile_PC
{
public:
    enum eSubtype : u32
    {
        SUBTYPE_ENVIRONMENT = 0,
        SUBTYPE_CHARACTER = 1,
        SUBTYPE_OBJECT = 2,
        SUBTYPE_REPLACEABLE_SOUNDS = 3,
        SUBTYPE_UNUSED = 4,
        SUBTYPE_OBJECT_HIERARCHY = 5,
        SUBTYPE_CARPET = 6,
        SUBTYPE_ENVIRONMENT_HIGHEND = 7,
    };
    static constexpr s32 ENV_FLAG_DUALTEXTURE = 1;
    static constexpr u32 REPLACEABLE_SOUNDS_VERSION = 0;
    static constexpr u32 MAX_REPLACEABLE_SOUNDS = 3072;
    static constexpr u32 ENVIRONMENT_RESOURCE_TYPE = 5; // the allocations of environment geometry

    // The sound system's side of the replaceable-sound table: Start takes the entry count and the resource file's
    // name; Add takes one entry and answers false when it refuses it. Without hooks the table is read and checked
    // only.
    struct SoundHooks
    {
        void (*pfnStart)(u32 uCount, const char* pcFileName) = nullptr;
        bool (*pfnAdd)(u32 uSoundID, u32 uOffset, u32 uSize) = nullptr;
    };
    static void SetSoundHooks(const SoundHooks& xHooks);

    // Makes this the resource file's reader of type-0 resources (Tevra_Chunk_ResourceFile's platform hook).
    static void Initialise();
    static void Shutdown();

    // One type-0 resource whose name has been read: true for the subtypes with a loader (0 to 3, 5 to 7), whether
    // or not their data was taken; subtype 4 and unknown subtypes are skipped by their data size and give false.
    static bool Process(const Tevra_Chunk_Header& rxHeader, s32 iFileHandle, const char* pcName);

    // Frees what the loaders filled: every store and its buffers (the platform renderers' level reset).
    static void FreeLevelData();
};

// The allocator of the entity chunk reader's storage: tracked, 4-byte aligned.
class Tevra_Platform_Chunk_Loaders
{
public:
    static void* Allocate(u32 uSize);
    static void Free(void* pMemory);
};
