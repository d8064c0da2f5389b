#pragma once
// The registry of textures. Every texture the program draws is known by a texture index 0..499 (-1 none), handed
// out when its name is first asked for. A name is a relative path with backslashes ("\specialfx\corona.bmp");
// names that differ only in letter case, slash kind or extension are one texture (the hash without extension).
//
// Load groups: each texture is stamped with the group in which its file was loaded. Group 1 lives for the whole
// run; level resets release groups 2 and up and textures never loaded. Registering is cheap: files are read when
// the pending textures are flushed (a change of group, LoadPendingTextures, LoadFileInGroup).
//
// Loaded[] per index: -1 free, 0 registered and not loaded, -2 missing (never retried), 1 and up the load group.
//
// Resource files number their textures locally; a TEXT chunk names them and fills the conversion list that
// MTRL, TXFL and the geometry readers convert through. A number outside the list converts to -1 (no texture).
//
// TEXT (header 20 bytes): type, size, version 0..3, flags, count n; then n chunk strings, the names of the file's
//   textures 0..n-1. Below version 3 each name also makes a material whose first texture it is.
// TXFL (header 20 bytes): type, size, version 0..1, flags, count n; then n u32 flag words, one per local texture.
//   In version 0 the bits of 0x5E87 belong to the material of that local number.
//
// The platform half (Tevra_PlatformTextureManagement) reads the image files and keeps the device textures.

#include "Independent/Core/Tevra_Types.h"

class Tevra_String;
struct Tevra_Chunk_Header;

struct Tevra_TextureRecord;

class Tevra_TextureManagement
{
public:
    static constexpr s32 TEVRA_MAX_NO_OF_TEXTURES = 500;
    static constexpr s32 TEVRA_TEXTURE_NONE = -1;
    static constexpr s32 TEVRA_TEXTURE_UNUSED = -1;
    static constexpr s32 TEVRA_TEXTURE_NOT_LOADED = 0;
    static constexpr s32 TEVRA_TEXTURE_MISSING = -2;
    static constexpr s32 LOAD_GROUP_PERMANENT = 1;
    static constexpr s32 LOAD_GROUP_AFTER_STARTUP = 3;
    static constexpr s32 TEVRA_CHUNK_TEXTURENAMES_VERSION = 3;
    static constexpr s32 TEVRA_CHUNK_TEXTUREFLAGS_VERSION = 1;
    static constexpr u32 MATERIAL_FLAG_MASK = 0x5E87; // TXFL version 0: the material's bits

    static void Initialise();
    static void Shutdown();
    static bool IsInitialised();

    // The index of the name, registering it when new (bIsNew says which). Null or empty text: -1. With a group
    // other than the current one the pending textures are loaded before it returns, in that group.
    static s32 RequestTexture(const char* pcName, s32 iLoadGroup, bool* pbIsNew = nullptr);
    static s32 FindTexture(u32 uNameHash);
    static const Tevra_String* GetTextureName(s32 iIndex);
    static u32 GetTextureNameHash(s32 iIndex);
    // Writes each registered texture's name (or null) at its index of a table of 500.
    static void GetTextureNameTable(const char** ppcNames);
    static s32 GetNumTextures();

    static void ReleaseTexture(s32 iIndex);
    static void ReleaseLevelTextures();
    static void ReleaseTexturesOfGroup(s32 iGroup);
    static void ReleaseAllTextures();

    static void SetLoadGroup(s32 iGroup);
    static s32 GetLoadGroup();
    static void LoadPendingTextures();
    static bool LoadFileInGroup(const char* pcPath, s32 iGroup);
    static s32 GetLastTextureLoaded();

    // -1 free, 0 not loaded, -2 missing, 1.. the group; an index outside 0..499 reads -1.
    static s32 GetLoaded(s32 iIndex);
    static void SetLoaded(s32 iIndex, s32 iValue);

    static void CreateConversionList(s32 iCount);
    static s32 RequestConvertedTexture(const char* pcName, s32 iLocalNumber);
    static s32 ConvertTextureIndex(s32 iLocalNumber);
    static s32 GetConversionListSize();

    static u32 GetTextureFlags(s32 iIndex);
    static void SetTextureFlags(s32 iIndex, u32 uFlags);

    // Chunk readers (TEXT, TXFL), registered with the chunk loader by Initialise.
    static bool ProcessTextureNames(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool ProcessTextureFlags(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);

    // The game's texture hook, run at the end of Initialise (it requests the HUD's textures).
    static void SetProjectHook(void (*pfnHook)());
};
