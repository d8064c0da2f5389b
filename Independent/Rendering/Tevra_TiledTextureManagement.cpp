/*
 * Keeps a fixed table of 512 named rectangles on texture pages, filled from TTXT chunks and
 * searched by name hash or slot number. Initialise registers the chunk reader, which hands the
 * records it reads to AddTile. A new tile has no texture index until ReloadTileTextures looks its
 * page up in the texture registry, so that call must follow loading. Releasing goes through
 * ReleaseTile, which gives the page texture back once no tile in use refers to it.
 */
#include "Independent/Rendering/Tevra_TiledTextureManagement.h"

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Rendering/Tevra_RenderChunkBody.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"

namespace
{
constexpr s32 MAX_TILES = Tevra_TiledTextureManagement::TEVRA_MAX_NO_OF_TEXTURE_TILES;
constexpr u32 TTXT_CHUNK = Tevra_MakeChunkID("TTXT");
using Tevra_RenderChunk::NAME_CHARS;
// Six f32 values take 24 bytes and the name string is counted as 4 more, so 28 bytes a record: 100
// tiles need at least 2800.
constexpr u32 TILE_RECORD_MIN_BYTES = 6 * 4 + 4;

Tevra_TextureTile g_axTiles[MAX_TILES];
void (*s_pfnTileProjectHook)() = nullptr;

// The range is tested before the table is read, so -1 from FindTile may be passed. The handle of a
// released tile is refused until AddTile fills the slot again; from then on it names the new tile.
bool IsHandle(s32 iHandle)
{
    return iHandle >= 0 && iHandle < MAX_TILES && g_axTiles[iHandle].m_bInUse;
}
} // namespace

void Tevra_TiledTextureManagement::Initialise()
{
    for (s32 i = 0; i < MAX_TILES; ++i)
        TEVRA_ASSERT_FORMATTED(!g_axTiles[i].m_bInUse, ("Tile %d still in use at initialise", static_cast<int>(i)));
    Tevra_Chunk_Loaders::RegisterChunkReader(TTXT_CHUNK, &ProcessTiledTexture);
    // Runs last, when the TTXT reader is already registered, so tile files loaded by the hook find
    // their reader.
    if (s_pfnTileProjectHook)
        s_pfnTileProjectHook();
}

void Tevra_TiledTextureManagement::SetProjectHook(void (*pfnHook)())
{
    s_pfnTileProjectHook = pfnHook;
}

// Takes the lowest free slot and returns its number as the handle, or -1 when the table is full.
// Key, load group and texture index are set here, not taken from rxTile. A key already in the
// table is not looked for: both tiles stay, and FindTile returns the one in the lower slot.
s32 Tevra_TiledTextureManagement::AddTile(u32 uKey, const Tevra_TextureTile& rxTile)
{
    for (s32 i = 0; i < MAX_TILES; ++i)
    {
        Tevra_TextureTile& rxSlot = g_axTiles[i];
        if (rxSlot.m_bInUse)
            continue;
        rxSlot.m_xName = rxTile.m_xName;
        rxSlot.m_fU0 = rxTile.m_fU0;
        rxSlot.m_fV0 = rxTile.m_fV0;
        rxSlot.m_fU1 = rxTile.m_fU1;
        rxSlot.m_fV1 = rxTile.m_fV1;
        rxSlot.m_fPageWidth = rxTile.m_fPageWidth;
        rxSlot.m_fPageHeight = rxTile.m_fPageHeight;
        rxSlot.m_uKey = uKey;
        rxSlot.m_iLoadGroup = Tevra_TextureManagement::GetLoadGroup();
        rxSlot.m_bInUse = true;
        rxSlot.m_iTextureIndex = -1;
        return i;
    }
    TEVRA_FAIL("No free tile slots. Increase TEVRA_MAX_NO_OF_TEXTURE_TILES.");
    return -1;
}

s32 Tevra_TiledTextureManagement::FindTile(u32 uKey)
{
    for (s32 i = 0; i < MAX_TILES; ++i)
        if (g_axTiles[i].m_bInUse && g_axTiles[i].m_uKey == uKey)
            return i;
    return -1;
}

Tevra_TextureTile* Tevra_TiledTextureManagement::GetTileByKey(u32 uKey)
{
    const s32 iHandle = FindTile(uKey);
    return iHandle < 0 ? nullptr : &g_axTiles[iHandle];
}

Tevra_TextureTile* Tevra_TiledTextureManagement::GetTile(s32 iHandle)
{
    return TEVRA_VERIFY(IsHandle(iHandle), "Invalid handle.") ? &g_axTiles[iHandle] : nullptr;
}

// A slot outside the table gives the nearest end of it.
Tevra_TextureTile* Tevra_TiledTextureManagement::GetTileBySlot(s32 iSlot)
{
    // Unlike GetTile this does not test m_bInUse, so the result may be a free slot. Slot -5 gives
    // 0 and slot 600 gives 511.
    return &g_axTiles[iSlot < 0 ? 0 : (iSlot >= MAX_TILES ? MAX_TILES - 1 : iSlot)];
}

void Tevra_TiledTextureManagement::SetTileGroup(s32 iHandle, s32 iGroup)
{
    if (TEVRA_VERIFY(IsHandle(iHandle), "Invalid handle."))
        g_axTiles[iHandle].m_iLoadGroup = iGroup;
}

void Tevra_TiledTextureManagement::ReloadTileTextures()
{
    // Looks pages up without registering them, so a page's texture must have been requested
    // elsewhere beforehand.
    for (Tevra_TextureTile& rxTile : g_axTiles)
        if (rxTile.m_bInUse)
            rxTile.m_iTextureIndex = FindTileTexture(rxTile.m_xName.GetTextOrEmpty());
}

bool Tevra_TiledTextureManagement::IsTextureUsedByTile(s32 iTextureIndex)
{
    for (const Tevra_TextureTile& rxTile : g_axTiles)
        if (rxTile.m_bInUse && rxTile.m_iTextureIndex == iTextureIndex)
            return true;
    return false;
}

s32 Tevra_TiledTextureManagement::FindTileTexture(const char* pcName)
{
    // Page names are hashed without their extension, tile keys with Tevra_HashName; the two hashes
    // must not be mixed.
    return Tevra_TextureManagement::FindTexture(Tevra_HashNameNoExtension(pcName));
}

void Tevra_TiledTextureManagement::ReleaseTile(s32 iSlot)
{
    if (!TEVRA_VERIFY(iSlot >= 0 && iSlot < MAX_TILES, "Invalid tile slot"))
        return;
    Tevra_TextureTile& rxTile = g_axTiles[iSlot];
    // Cleared before the search below, or the tile would find itself and its page would not be
    // released. With two tiles on texture 7, releasing the first leaves the texture in place and
    // releasing the second gives it back.
    rxTile.m_bInUse = false;
    if (rxTile.m_iTextureIndex != -1 && !IsTextureUsedByTile(rxTile.m_iTextureIndex))
        Tevra_TextureManagement::ReleaseTexture(rxTile.m_iTextureIndex);
    rxTile.m_xName.Clear();
    rxTile.m_iTextureIndex = -1;
}

bool Tevra_TiledTextureManagement::RemoveTileByKey(u32 uKey)
{
    const s32 iHandle = FindTile(uKey);
    if (iHandle < 0)
        return false;
    ReleaseTile(iHandle);
    return true;
}

// Both ends are included. Groups compare as unsigned, so a group of -1 becomes 0xFFFFFFFF and
// falls in the range of ReleaseLevelTiles.
void Tevra_TiledTextureManagement::ReleaseTiles(u32 uLowestGroup, u32 uHighestGroup)
{
    for (s32 i = 0; i < MAX_TILES; ++i)
    {
        const u32 uGroup = static_cast<u32>(g_axTiles[i].m_iLoadGroup);
        if (g_axTiles[i].m_bInUse && uGroup >= uLowestGroup && uGroup <= uHighestGroup)
            ReleaseTile(i);
    }
}

void Tevra_TiledTextureManagement::ReleaseAllTiles()
{
    ReleaseTiles(0, 0xFFFFFFFF);
}

void Tevra_TiledTextureManagement::ReleaseLevelTiles()
{
    ReleaseTiles(2, 0xFFFFFFFF);
}

void Tevra_TiledTextureManagement::ReleaseTilesOfGroup(s32 iGroup)
{
    ReleaseTiles(static_cast<u32>(iGroup), static_cast<u32>(iGroup));
}

s32 Tevra_TiledTextureManagement::GetNumTiles()
{
    s32 iCount = 0;
    for (const Tevra_TextureTile& rxTile : g_axTiles)
        iCount += rxTile.m_bInUse ? 1 : 0;
    return iCount;
}

bool Tevra_TiledTextureManagement::ProcessTiledTexture(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    Tevra_InputRefusal::Verify(rxHeader.m_iVersion == TEVRA_CHUNK_TILEDTEXTURE_VERSION,
                               "Tiled Texture - Unsupported Chunk version!");
    const s32 iCount = static_cast<s32>(rxHeader.GetWord(16));
    Tevra_RenderChunkBody xBody(rxHeader, iFileHandle);
    if (!xBody.IsRead())
        return false;
    Tevra_RecordReader& rxReader = xBody.Reader();
    char acName[NAME_CHARS];
    Tevra_RenderChunk::ReadString(rxReader, acName, NAME_CHARS);
    if (!Tevra_RenderChunk::CheckCount(rxReader, iCount, TILE_RECORD_MIN_BYTES, TTXT_CHUNK, "tile count"))
        return false;
    Tevra_TextureTile xTile;
    // The page name is set once for the whole chunk; the loop overwrites just the six numbers.
    xTile.m_xName = acName;
    for (s32 i = 0; i < iCount; ++i)
    {
        xTile.m_fU0 = rxReader.ReadF32();
        xTile.m_fV0 = rxReader.ReadF32();
        xTile.m_fU1 = rxReader.ReadF32();
        xTile.m_fV1 = rxReader.ReadF32();
        xTile.m_fPageWidth = rxReader.ReadF32();
        xTile.m_fPageHeight = rxReader.ReadF32();
        char acTileName[NAME_CHARS];
        Tevra_RenderChunk::ReadString(rxReader, acTileName, NAME_CHARS);
        // Tested before AddTile, so a half-read record makes no tile. Tiles added from earlier
        // records stay in the table.
        if (rxReader.Failed())
        {
            Tevra_InputRefusal::Report("TTXT chunk ends before its tiles - refusing the rest of it.");
            return false;
        }
        AddTile(Tevra_HashName(acTileName), xTile);
    }
    return true;
}
