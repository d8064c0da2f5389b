#pragma once
// Texture tiles: named rectangles on shared texture pages (icon sheets, HUD pieces, beam strips, the icons fonts
// draw inside text). A tile is found by the hash of its own name (extension included) and used by handle, the
// slot 0..511 (-1 none). Its page is an ordinary texture; the tile learns its index at ReloadTileTextures, which
// runs after every tile file is loaded. Tiles carry the texture load group current when they were added, are
// released by group, and the last tile on a page releases the page texture.
//
// TTXT (header 20 bytes): type, size, version 1, flags, count n; then the page texture's name as a chunk string,
// then n records: f32 left u, top v, right u, bottom v, page width and page height in pixels, chunk string name.

#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;

struct Tevra_TextureTile
{
    Tevra_String m_xName; // the page texture's name
    s32 m_iTextureIndex = -1;
    f32 m_fU0 = 0.0f;
    f32 m_fV0 = 0.0f;
    f32 m_fU1 = 0.0f;
    f32 m_fV1 = 0.0f;
    f32 m_fPageWidth = 0.0f;
    f32 m_fPageHeight = 0.0f;
    u32 m_uKey = 0;
    s32 m_iLoadGroup = 0;
    bool m_bInUse = false;
};

class Tevra_TiledTextureManagement
{
public:
    static constexpr s32 TEVRA_MAX_NO_OF_TEXTURE_TILES = 512;
    static constexpr s32 TEVRA_CHUNK_TILEDTEXTURE_VERSION = 1;

    // Reports tiles still in use, registers the TTXT reader and runs the game's tile hook.
    static void Initialise();
    static void SetProjectHook(void (*pfnHook)());

    static s32 AddTile(u32 uKey, const Tevra_TextureTile& rxTile);
    static s32 FindTile(u32 uKey);
    static Tevra_TextureTile* GetTileByKey(u32 uKey);
    static Tevra_TextureTile* GetTile(s32 iHandle);
    static Tevra_TextureTile* GetTileBySlot(s32 iSlot);
    static void SetTileGroup(s32 iHandle, s32 iGroup);
    static void ReloadTileTextures();
    static bool IsTextureUsedByTile(s32 iTextureIndex);
    static s32 FindTileTexture(const char* pcName);
    static void ReleaseTile(s32 iSlot);
    static bool RemoveTileByKey(u32 uKey);
    static void ReleaseTiles(u32 uLowestGroup, u32 uHighestGroup);
    static void ReleaseAllTiles();
    static void ReleaseLevelTiles();
    static void ReleaseTilesOfGroup(s32 iGroup);
    static s32 GetNumTiles();

    static bool ProcessTiledTexture(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
};
