#pragma once
// The platform half of the texture registry: reads image files (DDS, TGA, BMP, decoded by Tevra_ImageDecoder)
// and keeps one device texture per texture index, which the render-state cache binds by index.
//
// A texture's file is looked for under "graphics": first the name with its extension replaced by ".dds", then the
// name as given. Textures whose name holds "\exp" keep 8 bits of alpha; the others are stored with 4-bit alpha,
// the precision of the compressed format they are kept in. An image that does not decode is reported and its
// texture counts as missing, like one whose file is not there.

#include "PC/Rendering/Tevra_RenderDevice.h"

class Tevra_PlatformTextureManagement
{
public:
    enum eFormat : u8
    {
        FORMAT_NONE,
        FORMAT_A8R8G8B8,
        FORMAT_DXT3,
    };

    static void Initialise();
    static void Shutdown();
    static void OnLevelTexturesReleased();

    // Loads the file of a registered texture unless it is loaded or missing already; stamps it with the current
    // group, or marks it missing.
    static void LoadTexture(const char* pcName, s32 iIndex);
    // Reads uBytes bytes of an image file from an open file and makes the texture of the index from them.
    static bool LoadTextureFromFile(s32 iFileHandle, u32 uBytes, s32 iIndex);
    // The same from bytes in memory.
    static bool LoadTextureFromMemory(const u8* pucBytes, u32 uBytes, s32 iIndex, const char* pcName);
    static void ReleaseTexture(s32 iIndex);
    static void ReloadTexture(s32 iIndex);
    // Fills the whole of a device texture of the given size from the image file "graphics" + name, stretched
    // with linear filtering. False (the texture untouched) when the file is missing or not an image.
    static bool LoadSurfaceFromFile(Tevra_D3DHandle uSurface, u32 uWidth, u32 uHeight, const char* pcName);

    // The device texture of an index (0: none, which draws the default white texture).
    static Tevra_D3DHandle GetDeviceTexture(s32 iIndex);
    // Puts another device texture at an index (movie frames); the old one is released.
    static void SetDeviceTexture(s32 iIndex, Tevra_D3DHandle uTexture);
    static eFormat GetFormat(s32 iIndex);
    static u32 GetWidth(s32 iIndex);
    static u32 GetHeight(s32 iIndex);
    static Tevra_D3DHandle GetDefaultTexture();
};
