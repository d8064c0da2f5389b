/*
 * Keeps a table with one slot per texture index and fills it from image files. LoadTexture finds a
 * file by name and LoadTextureFromFile reads from an open one; both pass the bytes to
 * LoadTextureFromMemory, which decodes them, replaces the slot and uploads the texels. Slots are
 * emptied through ReleaseTexture, which gives the device texture back and tells the observer.
 * Initialise hands GetDeviceTexture to the render states, so binding by index reads this table.
 * Shutdown has to run while the device exists, or the handles are dropped without being released.
 */
#include "Independent/Rendering/Tevra_RenderPlatform.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_ImageDecoder.h"
#include "PC/Rendering/Tevra_Render_States.h"

#include <cstring>
#include <initializer_list>

namespace
{
constexpr s32 MAX = Tevra_TextureManagement::TEVRA_MAX_NO_OF_TEXTURES;
constexpr char TEXTURE_FOLDER[] = "graphics";
constexpr u32 PATH_CHARS = 600;
// Image files larger than this are refused before they are read.
constexpr u32 MAX_IMAGE_FILE_BYTES = 64u << 20;

// What is held for one texture index. eFormat is the format reported for the image, not that of
// the device texture, which LoadTextureFromMemory creates as A8R8G8B8 either way. uTexture can be
// 0 while the sizes are set, when no device texture was made.
struct Slot
{
    Tevra_D3DHandle uTexture = 0;
    Tevra_PlatformTextureManagement::eFormat eFormat = Tevra_PlatformTextureManagement::FORMAT_NONE;
    u32 uWidth = 0;
    u32 uHeight = 0;
};
Slot s_axSlots[MAX];
Tevra_PlatformTextureManagement::TexelObserver s_pfnTexelObserver = nullptr;

bool IsIndex(s32 iIndex)
{
    return iIndex >= 0 && iIndex < MAX;
}

// Names with "\exp" (lookup tables such as attenuation ramps) keep full alpha.
bool WantsFullAlpha(const char* pcName)
{
    return pcName && std::strstr(pcName, "\\exp") != nullptr;
}

// The bytes of a whole file, or null.
u8* ReadWholeFile(const char* pcPath, u32& ruBytes)
{
    // ruBytes is written only once the file is open. The caller owns the returned array and frees
    // it with TEVRA_DELETE_ARRAY. An empty file gives null, as does one over the limit, which also
    // keeps the size within s32 for Read.
    const s32 iFile = Tevra_FileAccess::Open(pcPath);
    if (iFile < 0)
        return nullptr;
    ruBytes = Tevra_FileAccess::GetSize(iFile);
    u8* pucBytes = ruBytes > 0 && ruBytes <= MAX_IMAGE_FILE_BYTES ? TEVRA_NEW_ARRAY(u8, ruBytes) : nullptr;
    if (pucBytes && !Tevra_FileAccess::Read(iFile, pucBytes, static_cast<s32>(ruBytes)))
    {
        TEVRA_DELETE_ARRAY(pucBytes);
        pucBytes = nullptr;
    }
    Tevra_FileAccess::Close(iFile);
    return pucBytes;
}

// Lets the loaders tell a file that is not there from one that cannot be used, since ReadWholeFile
// answers null for both.
bool FileOpens(const char* pcPath)
{
    const s32 iFile = Tevra_FileAccess::Open(pcPath);
    if (iFile < 0)
        return false;
    Tevra_FileAccess::Close(iFile);
    return true;
}
} // namespace

void Tevra_PlatformTextureManagement::Initialise()
{
    Tevra_Render_States::SetTextureLookup(&GetDeviceTexture);
}

void Tevra_PlatformTextureManagement::Shutdown()
{
    for (s32 i = 0; i < MAX; ++i)
        ReleaseTexture(i);
    Tevra_Render_States::SetTextureLookup(nullptr);
}

void Tevra_PlatformTextureManagement::OnLevelTexturesReleased()
{
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PlatformTextureManagement::LoadTexture
//   "graphics" + the name with ".dds" in place of its extension wins over the name as given.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_PlatformTextureManagement::LoadTexture(const char* pcName, s32 iIndex)
{
    const s32 iLoaded = Tevra_TextureManagement::GetLoaded(iIndex);
    // A state of 1 or more counts as loaded. A missing texture is not looked for again until
    // ReloadTexture resets its state.
    if (!IsIndex(iIndex) || !pcName || iLoaded >= 1 || iLoaded == Tevra_TextureManagement::TEVRA_TEXTURE_MISSING)
        return;
    Tevra_TextureManagement::SetLoaded(iIndex, Tevra_TextureManagement::GetLoadGroup());

    char acPaths[2][PATH_CHARS];
    Tevra_String::Printf(acPaths[1], "%s%s", PATH_CHARS, true, TEXTURE_FOLDER, pcName);
    std::strcpy(acPaths[0], acPaths[1]);
    char* pcDot = std::strrchr(acPaths[0], '.');
    const char* pcLastSlash = std::strrchr(acPaths[0], '\\');
    // The dot counts as an extension only after the last backslash: "\maps.v2\stone" has none, so
    // both paths stay the same. The 5 is ".dds" with its terminator, which may be longer than the
    // extension it replaces.
    if (pcDot && (!pcLastSlash || pcDot > pcLastSlash) && (pcDot - acPaths[0]) + 5 < static_cast<s32>(PATH_CHARS))
        std::strcpy(pcDot, ".dds");
    for (const char* pcPath : {acPaths[0], acPaths[1]})
    {
        // Only a file that does not open moves the search on. A .dds that opens but does not
        // decode marks the texture missing, and the name as given is not tried.
        if (!FileOpens(pcPath))
            continue;
        u32 uBytes = 0;
        u8* pucBytes = ReadWholeFile(pcPath, uBytes);
        const bool bMade = pucBytes && LoadTextureFromMemory(pucBytes, uBytes, iIndex, pcName);
        TEVRA_DELETE_ARRAY(pucBytes);
        if (!bMade)
            Tevra_TextureManagement::SetLoaded(iIndex, Tevra_TextureManagement::TEVRA_TEXTURE_MISSING);
        return;
    }
    TEVRA_ASSERT_FORMATTED(false, ("Failed to find texture '%s'", pcName));
    Tevra_TextureManagement::SetLoaded(iIndex, Tevra_TextureManagement::TEVRA_TEXTURE_MISSING);
}

bool Tevra_PlatformTextureManagement::LoadTextureFromFile(s32 iFileHandle, u32 uBytes, s32 iIndex)
{
    if (!IsIndex(iIndex) || uBytes == 0 || uBytes > MAX_IMAGE_FILE_BYTES)
    {
        // Moves past the refused image, so that the caller's next read starts behind it.
        Tevra_FileAccess::Skip(iFileHandle, static_cast<s32>(uBytes));
        return false;
    }
    u8* pucBytes = TEVRA_NEW_ARRAY(u8, uBytes);
    bool bMade = false;
    if (pucBytes && Tevra_FileAccess::Read(iFileHandle, pucBytes, static_cast<s32>(uBytes)))
    {
        const Tevra_String* pxName = Tevra_TextureManagement::GetTextureName(iIndex);
        bMade = LoadTextureFromMemory(pucBytes, uBytes, iIndex, pxName ? pxName->GetTextOrEmpty() : "");
    }
    TEVRA_DELETE_ARRAY(pucBytes);
    // A failed read or decode marks the index missing. On success the load state is left as it
    // was, unlike in LoadTexture, which stamps the group.
    if (!bMade)
        Tevra_TextureManagement::SetLoaded(iIndex, Tevra_TextureManagement::TEVRA_TEXTURE_MISSING);
    return bMade;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PlatformTextureManagement::LoadTextureFromMemory
//   Decodes the image and makes the device texture. Without a device the image is still checked, so a bad file
//   is refused the same way everywhere.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_PlatformTextureManagement::LoadTextureFromMemory(const u8* pucBytes, u32 uBytes, s32 iIndex,
                                                            const char* pcName)
{
    // True means the image decoded and the slot was filled, not that a device texture exists.
    // Decoding comes before ReleaseTexture, so a bad image leaves the slot's earlier texture in
    // place.
    if (!IsIndex(iIndex))
        return false;
    Tevra_ImageDecoder xImage;
    if (!xImage.Decode(pucBytes, uBytes))
    {
        TEVRA_ASSERT_FORMATTED(false, ("Texture '%s' is not a readable image (%s)", pcName ? pcName : "",
                                       xImage.GetError()));
        return false;
    }
    const bool bFullAlpha = WantsFullAlpha(pcName);
    if (!bFullAlpha)
    {
        u32* puTexels = xImage.GetTexels();
        // Keeps the top 4 bits of alpha and spreads them over 8 again: 0x9C gives 9, and 9 * 17 is
        // 0x99. With 17 as the factor, 15 becomes 255 and 0 stays 0, so opaque and clear texels
        // keep their full values.
        for (u64 u = 0; u < xImage.GetTotalTexels(); ++u)
            puTexels[u] = (puTexels[u] & 0x00FFFFFF) | ((puTexels[u] >> 28) * 17) << 24;
    }
    // Must come before the slot is written, because it resets every field.
    ReleaseTexture(iIndex);
    Slot& rxSlot = s_axSlots[iIndex];
    rxSlot.eFormat = bFullAlpha ? FORMAT_A8R8G8B8 : FORMAT_DXT3;
    rxSlot.uWidth = xImage.GetWidth();
    rxSlot.uHeight = xImage.GetHeight();
    if (Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice)
    {
        rxSlot.uTexture = pxDevice->CreateTexture(xImage.GetWidth(), xImage.GetHeight(), eTevra_D3DFormat::A8R8G8B8,
                                                  false);
        if (rxSlot.uTexture)
        {
            pxDevice->UpdateTexture(rxSlot.uTexture, reinterpret_cast<const u8*>(xImage.GetTexels()),
                                    xImage.GetWidth() * 4);
            // A DDS file brings its own smaller levels (as many as it holds); other images get the whole chain.
            if (xImage.GetFileType() != Tevra_ImageDecoder::FILE_DDS)
                pxDevice->GenerateMipLevels(rxSlot.uTexture);
            // Level 0 is already uploaded, so this starts at 1. The row pitch comes from the
            // level's own width, not the image's.
            for (u32 uLevel = 1; uLevel < xImage.GetMipLevels(); ++uLevel)
                pxDevice->UpdateTextureLevel(rxSlot.uTexture, uLevel,
                                             reinterpret_cast<const u8*>(xImage.GetLevelTexels(uLevel)),
                                             Tevra_ImageDecoder::LevelSide(xImage.GetWidth(), uLevel) * 4);
            Tevra_Direct3D_UserOptions::ApplyTextureQualityTo(rxSlot.uTexture, pcName);
        }
    }
    // The observer is told even without a device. The texels belong to xImage and are gone once
    // this method returns, so an observer that needs them later has to copy them.
    if (s_pfnTexelObserver)
        s_pfnTexelObserver(iIndex, xImage.GetTexels(), xImage.GetWidth(), xImage.GetHeight());
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PlatformTextureManagement::LoadSurfaceFromFile
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_PlatformTextureManagement::LoadSurfaceFromFile(Tevra_D3DHandle uSurface, u32 uWidth, u32 uHeight,
                                                          const char* pcName)
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    if (!pxDevice || !uSurface || !pcName || uWidth == 0 || uHeight == 0 ||
        uWidth > Tevra_ImageDecoder::MAX_DIMENSION || uHeight > Tevra_ImageDecoder::MAX_DIMENSION)
        return false;
    char acPath[PATH_CHARS];
    Tevra_String::Printf(acPath, "%s%s", PATH_CHARS, true, TEXTURE_FOLDER, pcName);
    // The name is used as given here, without trying a ".dds" first. Each failure up to the upload
    // returns before the surface is touched.
    if (!FileOpens(acPath))
        return false;
    u32 uBytes = 0;
    u8* pucBytes = ReadWholeFile(acPath, uBytes);
    Tevra_ImageDecoder xImage;
    const bool bDecoded = pucBytes && xImage.Decode(pucBytes, uBytes);
    TEVRA_DELETE_ARRAY(pucBytes);
    if (!bDecoded)
    {
        TEVRA_ASSERT_FORMATTED(false, ("Surface image '%s' is not a readable image (%s)", pcName, xImage.GetError()));
        return false;
    }
    u32* puTexels = TEVRA_NEW_ARRAY(u32, static_cast<std::size_t>(uWidth) * uHeight);
    if (!puTexels)
        return false;
    Tevra_ImageDecoder::StretchLinear(xImage.GetTexels(), xImage.GetWidth(), xImage.GetHeight(), puTexels, uWidth, uHeight);
    const bool bFilled = pxDevice->UpdateTexture(uSurface, reinterpret_cast<const u8*>(puTexels), uWidth * 4);
    TEVRA_DELETE_ARRAY(puTexels);
    return bFilled;
}

void Tevra_PlatformTextureManagement::ReleaseTexture(s32 iIndex)
{
    if (!IsIndex(iIndex))
        return;
    Slot& rxSlot = s_axSlots[iIndex];
    if (rxSlot.uTexture && Tevra_Direct3D::D3DDevice)
        Tevra_Direct3D::D3DDevice->ReleaseTexture(rxSlot.uTexture);
    // Cleared with or without a device, so a second release of the index finds handle 0 and does
    // not call the device again.
    rxSlot = Slot{};
    if (s_pfnTexelObserver)
        s_pfnTexelObserver(iIndex, nullptr, 0, 0);
}

void Tevra_PlatformTextureManagement::SetTexelObserver(TexelObserver pfnObserver)
{
    s_pfnTexelObserver = pfnObserver;
}

void Tevra_PlatformTextureManagement::ReloadTexture(s32 iIndex)
{
    ReleaseTexture(iIndex);
    // LoadTexture returns at once for an index that is loaded or missing, so the state is reset
    // first. An index without a name stays empty and not loaded.
    Tevra_TextureManagement::SetLoaded(iIndex, Tevra_TextureManagement::TEVRA_TEXTURE_NOT_LOADED);
    if (const Tevra_String* pxName = Tevra_TextureManagement::GetTextureName(iIndex))
        LoadTexture(pxName->GetTextOrEmpty(), iIndex);
}

Tevra_D3DHandle Tevra_PlatformTextureManagement::GetDeviceTexture(s32 iIndex)
{
    return IsIndex(iIndex) ? s_axSlots[iIndex].uTexture : 0;
}

void Tevra_PlatformTextureManagement::SetDeviceTexture(s32 iIndex, Tevra_D3DHandle uTexture)
{
    if (!IsIndex(iIndex))
        return;
    // The old texture goes before the new handle is stored, so uTexture must not be the one
    // already in the slot. From here on the slot owns it, and a later release gives it back.
    // Format and sizes stay at none and 0.
    ReleaseTexture(iIndex);
    s_axSlots[iIndex].uTexture = uTexture;
}

Tevra_PlatformTextureManagement::eFormat Tevra_PlatformTextureManagement::GetFormat(s32 iIndex)
{
    return IsIndex(iIndex) ? s_axSlots[iIndex].eFormat : FORMAT_NONE;
}

u32 Tevra_PlatformTextureManagement::GetWidth(s32 iIndex)
{
    return IsIndex(iIndex) ? s_axSlots[iIndex].uWidth : 0;
}

u32 Tevra_PlatformTextureManagement::GetHeight(s32 iIndex)
{
    return IsIndex(iIndex) ? s_axSlots[iIndex].uHeight : 0;
}

Tevra_D3DHandle Tevra_PlatformTextureManagement::GetDefaultTexture()
{
    return Tevra_Direct3D::GetDefaultTexture();
}
