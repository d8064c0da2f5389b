#pragma once
// RSCF: one resource, and RSFL: a resource list (skipped).
//
// RSCF header (28 bytes): the common 16, then resource type, resource parameter (the platform resource's subtype,
// or the sound loader's parameter) and data size. Body: the resource's name as a chunk string, then the data.
//   type 0  platform resource (rendering data, by its parameter)      type 4  sound property overrides
//   type 1  nothing                                                    type 5  sound aliases
//   type 2  texture (an image file stored in the resource file)        type 6  nested resource file (by name)
//   type 3  sound
// Type 4 data: version (0 or less), count, then count entries of sound ID and four floats (a negative float leaves
// that property alone). Type 5 data: version, count, then count pairs (new sound ID, existing sound ID).
//
// The data size is checked against the chunk before anything is read, and the tables against the data size.
// The systems that own textures, sounds and platform resources install their hooks; a resource without its hook
// is skipped by its data size.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;

class Tevra_Chunk_ResourceFile
{
public:
    static constexpr u32 MAX_NESTED_NAME_CHARS = 200; // a nested file's name, terminator included
    static constexpr u32 TEXTURE_NAME_PREFIX_CHARS = 9; // a texture's stored name starts with its folder prefix

    struct Hooks
    {
        // Type 0: reads the data of a platform resource (the header gives its parameter and data size).
        bool (*pfnProcessPlatformResource)(const Tevra_Chunk_Header& rxHeader, s32 iFileHandle,
                                           const char* pcName) = nullptr;
        // Type 2: registers a texture by name (with the current texture load group); its index or -1.
        s32 (*pfnRequestTexture)(const char* pcName) = nullptr;
        // Whether a registered texture is loaded already (its load group is above 0).
        bool (*pfnIsTextureLoaded)(s32 iTextureIndex) = nullptr;
        // Stamps the texture with the current load group and reads uDataSize bytes of image file into it.
        void (*pfnLoadTexture)(s32 iFileHandle, u32 uDataSize, s32 iTextureIndex) = nullptr;
        // Type 3: registers a sound and reads its wave data.
        bool (*pfnLoadSound)(s32 iFileHandle, u32 uDataSize, u32 uParameter, const char* pcName) = nullptr;
        // Type 4: one entry of a properties table: the sound's four float properties (pitch, volume, inner and
        // outer radius) as stored, a negative value keeping the sound's current one. False for an unknown sound.
        bool (*pfnSetSoundProperties)(u32 uSoundID, const f32* pfValues) = nullptr;
        // Type 5: makes a new sound ID play the loaded sound of an existing one.
        void (*pfnMapSound)(u32 uNewSoundID, u32 uExistingSoundID) = nullptr;
    };

    // Installs the hooks (copied); null removes them all.
    static void SetHooks(const Hooks* pxHooks);
    static const Hooks& GetHooks();

    static bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool ProcessList(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);

    // A texture stored in the resource file: registered by its name without leading blanks and without its
    // nine-character prefix, and loaded unless it is loaded already.
    static bool LoadTexture(s32 iFileHandle, u32 uDataSize, const char* pcName);
    static bool IsTextureLoaded(s32 iTextureIndex);
    static bool ProcessSoundProperties(s32 iFileHandle, u32 uDataSize);
    static bool ProcessSoundAliases(s32 iFileHandle, u32 uDataSize);
};
