#pragma once
// The start-up's platform seam: what Independent/Startup asks of the platform beyond the rendering system's seam
// (Independent/Rendering/Tevra_RenderPlatform.h), implemented in PC/. That is the reader of the platform's own
// resources, which start-up installs in the resource file and removes at shut-down; the resources' layout is
// drawn in PC/ChunkSystem/Tevra_Chunk_ResourceFile_PC.h.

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
