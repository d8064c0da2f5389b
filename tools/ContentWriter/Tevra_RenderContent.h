#pragma once
// Writers of the render data the engine reads: the texture, material, tile and font chunks (TEXT, TXFL, MTRL,
// TTXT, FONT, FNTK), and image files (DDS, TGA, BMP) made from pictures built in code.

#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <string>
#include <vector>

namespace Tevra_RenderContent
{
// A picture: ARGB words, rows from the top.
struct Image
{
    u32 uWidth = 0;
    u32 uHeight = 0;
    std::vector<u32> xTexels;
};

// TEXT: the names of the file's textures 0..n-1 (an empty name writes the no-string word).
void WriteTextureNames(Tevra_ChunkWriter& rxWriter, const std::vector<std::string>& xNames, s32 iVersion = 3);
// TXFL: one flag word per texture.
void WriteTextureFlags(Tevra_ChunkWriter& rxWriter, const std::vector<u32>& xFlags, s32 iVersion = 1);

struct MaterialRecord
{
    s32 aiTexture[2] = {-1, -1};
    s32 aiNormalMap[2] = {-1, -1};
    s32 aiSpecularMap[2] = {-1, -1};
    u32 uFlags = 0;
    u32 uSurfaceType = 0;
    u32 uTextureAnimation = 0;
};
// MTRL: the fields each version holds, in its order.
void WriteMaterials(Tevra_ChunkWriter& rxWriter, const std::vector<MaterialRecord>& xMaterials, s32 iVersion = 5);
// MTNM: names the engine skips.
void WriteMaterialNames(Tevra_ChunkWriter& rxWriter, const std::vector<std::string>& xNames);

struct Tile
{
    f32 fU0, fV0, fU1, fV1;
    f32 fPageWidth, fPageHeight;
    std::string xName;
};
// TTXT: one page's tiles.
void WriteTiledTexture(Tevra_ChunkWriter& rxWriter, const std::string& xPageName, const std::vector<Tile>& xTiles,
                       s32 iVersion = 1);

struct Glyph
{
    f32 fU, fV, fWidth;
    u16 uCharacter;
    u16 uKerningIndex = 0xFFFF;
};
struct GlyphPage
{
    std::string xTextureName;
    u16 uFirst = 0;
    u16 uLast = 0;
    u32 uTextureWidth = 0;
    u32 uTextureHeight = 0;
    std::vector<Glyph> xGlyphs;
};
struct Font
{
    std::string xFileName;
    f32 fHeight = 0.0f;
    std::vector<GlyphPage> xPages;
};
// FONT: names are written into their 100-byte fields (cut to 99 characters and a NUL).
void WriteFont(Tevra_ChunkWriter& rxWriter, const Font& rxFont, s32 iVersion = 3);
// FNTK: the kerning table (at a glyph's index: count n, then n pairs of second character and amount).
void WriteFontKerning(Tevra_ChunkWriter& rxWriter, const std::vector<u16>& xTable, s32 iVersion = 0);

// The next smaller mip level: each side halved (at least 1), each texel the average of the 2 x 2 it covers.
Image HalfSize(const Image& rxImage);

// Image files. BMP: 24 or 32 bits, or 16 bits as 565 bit fields; rows bottom first, padded to 4 bytes.
std::vector<u8> MakeBMP(const Image& rxImage, u32 uBitsPerPixel = 24);
// TGA: 24 or 32 bits, bottom first unless bTopFirst; bRunLength codes the rows.
std::vector<u8> MakeTGA(const Image& rxImage, u32 uBitsPerPixel = 32, bool bTopFirst = false, bool bRunLength = false);
// DDS of plain pixels: 32-bit A8R8G8B8, or 16-bit R5G6B5. With bMips the smaller levels follow (box-filtered).
std::vector<u8> MakeDDS(const Image& rxImage, u32 uBitsPerPixel = 32, bool bMips = false);
// DDS of compressed blocks given as they are stored ("DXT1", "DXT3", "DXT5"), one level.
std::vector<u8> MakeDDSBlocks(u32 uWidth, u32 uHeight, const char* pcFourCC, const std::vector<u8>& xBlocks);
} // namespace Tevra_RenderContent
