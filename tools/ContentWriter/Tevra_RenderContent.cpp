/*
 * Turns descriptions of textures, materials, tiles and fonts into chunks through the caller's
 * Tevra_ChunkWriter, and ARGB pictures into complete DDS, TGA and BMP files held in byte vectors.
 * A chunk function opens one chunk, writes its fields in stored order and closes it, so the order
 * of the write calls is the file layout. The image functions build a header with PutU16 and PutU32
 * and then send texels through PutPixel, which fixes the byte order for all three formats. MakeDDS
 * also feeds each level through HalfSize to get the next one. No state is kept between calls.
 */
#include "tools/ContentWriter/Tevra_RenderContent.h"

#include <algorithm>
#include <cstring>

namespace Tevra_RenderContent
{
namespace
{
constexpr u32 NAME_FIELD_BYTES = 100;

// The zeroed buffer supplies both the terminator and the padding: a 3-character name gives 3 bytes
// and 97 zeros, a 150-character name its first 99 bytes and one zero. Copying NAME_FIELD_BYTES
// instead of one less would leave long names without a NUL.
void WriteNameField(Tevra_ChunkWriter& rxWriter, const std::string& xName)
{
    char acField[NAME_FIELD_BYTES] = {};
    std::memcpy(acField, xName.c_str(), std::min<std::size_t>(xName.size(), NAME_FIELD_BYTES - 1));
    rxWriter.WriteBytes(acField, NAME_FIELD_BYTES);
}

// Low byte first, whatever the byte order of the host. Bits above the sixteenth are dropped
// without notice, so 65537 is written as 1.
void PutU16(std::vector<u8>& rxOut, u32 uValue)
{
    rxOut.push_back(static_cast<u8>(uValue));
    rxOut.push_back(static_cast<u8>(uValue >> 8));
}

void PutU32(std::vector<u8>& rxOut, u32 uValue)
{
    PutU16(rxOut, uValue & 0xFFFF);
    PutU16(rxOut, uValue >> 16);
}

// Keeps the top 5, 6 and 5 bits of red, green and blue and drops alpha. For 0xFFFF8040 red gives
// 31, green 128 / 4 = 32 and blue 64 / 8 = 8, which pack to 0xFC08.
u32 To565(u32 uARGB)
{
    return ((uARGB >> 19) & 0x1F) << 11 | ((uARGB >> 10) & 0x3F) << 5 | ((uARGB >> 3) & 0x1F);
}

// Bytes go out as blue, green, red and, at 32 bits, alpha. A depth that is neither 16 nor 32 gets
// three bytes, so callers must pass 16, 24 or 32 for the pixels to match the depth in their
// header.
void PutPixel(std::vector<u8>& rxOut, u32 uARGB, u32 uBitsPerPixel)
{
    if (uBitsPerPixel == 16)
    {
        PutU16(rxOut, To565(uARGB));
        return;
    }
    rxOut.push_back(static_cast<u8>(uARGB));
    rxOut.push_back(static_cast<u8>(uARGB >> 8));
    rxOut.push_back(static_cast<u8>(uARGB >> 16));
    if (uBitsPerPixel == 32)
        rxOut.push_back(static_cast<u8>(uARGB >> 24));
}


// Produces the 4-byte signature and the 124-byte header, so pixel data starts at offset 128. A
// nonzero uFourCC means compressed blocks; zero means plain pixels described by uBits and the
// masks. Height comes before width in this format.
std::vector<u8> DDSHeader(u32 uWidth, u32 uHeight, u32 uMipCount, u32 uFormatFlags, u32 uFourCC, u32 uBits,
                          const u32 auMasks[4])
{
    std::vector<u8> xOut = {'D', 'D', 'S', ' '};
    PutU32(xOut, 124);
    // The extra bits here and in the word written after the masks announce a mip chain, so both
    // depend on the same test and must change together.
    PutU32(xOut, 0x1007 | (uMipCount > 1 ? 0x20000u : 0u));
    PutU32(xOut, uHeight);
    PutU32(xOut, uWidth);
    // Bytes in one row of plain pixels, for example 64 * 32 / 8 = 256. Compressed data has no such
    // rows, so the field is zero.
    PutU32(xOut, uFourCC ? 0 : uWidth * uBits / 8);
    PutU32(xOut, 0);
    PutU32(xOut, uMipCount);
    for (u32 u = 0; u < 11; ++u)
        PutU32(xOut, 0);
    PutU32(xOut, 32);
    PutU32(xOut, uFormatFlags);
    PutU32(xOut, uFourCC);
    PutU32(xOut, uBits);
    for (u32 u = 0; u < 4; ++u)
        PutU32(xOut, auMasks[u]);
    PutU32(xOut, 0x1000 | (uMipCount > 1 ? 0x400008u : 0u));
    for (u32 u = 0; u < 4; ++u)
        PutU32(xOut, 0);
    return xOut;
}
} // namespace

// Both sides must be at least 1, since the result is never smaller than 1 x 1 and its texel has to
// be read from somewhere. With an odd side above 1 the last row or column is not sampled: a width
// of 5 gives 2, taken from columns 0 to 3.
Image HalfSize(const Image& rxImage)
{
    Image xHalf;
    xHalf.uWidth = std::max(1u, rxImage.uWidth / 2);
    xHalf.uHeight = std::max(1u, rxImage.uHeight / 2);
    for (u32 uY = 0; uY < xHalf.uHeight; ++uY)
        for (u32 uX = 0; uX < xHalf.uWidth; ++uX)
        {
            u32 auSum[4] = {};
            for (u32 u = 0; u < 4; ++u)
            {
                // u counts through the 2 x 2 square, its low bit choosing the column and its high
                // bit the row. The clamp matters when a side is 1: the same texel is then read
                // twice instead of one past the edge.
                const u32 uSX = std::min(rxImage.uWidth - 1, uX * 2 + u % 2);
                const u32 uSY = std::min(rxImage.uHeight - 1, uY * 2 + u / 2);
                const u32 uTexel = rxImage.xTexels[uSY * rxImage.uWidth + uSX];
                for (u32 uC = 0; uC < 4; ++uC)
                    auSum[uC] += (uTexel >> (8 * uC)) & 0xFF;
            }
            u32 uTexel = 0;
            // Channels are summed apart so that none carries into its neighbour. The division
            // rounds down: 255, 255, 255 and 254 give 1019 / 4 = 254.
            for (u32 uC = 0; uC < 4; ++uC)
                uTexel |= (auSum[uC] / 4) << (8 * uC);
            xHalf.xTexels.push_back(uTexel);
        }
    return xHalf;
}

// An empty name still takes its place in the list, so the names after it keep their index. The
// count is handed to BeginChunk and not repeated in the body.
void WriteTextureNames(Tevra_ChunkWriter& rxWriter, const std::vector<std::string>& xNames, s32 iVersion)
{
    rxWriter.BeginChunk(Tevra_MakeChunkID("TEXT"), iVersion, 0, {static_cast<u32>(xNames.size())});
    for (const std::string& xName : xNames)
        rxWriter.WriteString(xName.empty() ? nullptr : xName.c_str());
    rxWriter.EndChunk();
}

void WriteTextureFlags(Tevra_ChunkWriter& rxWriter, const std::vector<u32>& xFlags, s32 iVersion)
{
    rxWriter.BeginChunk(Tevra_MakeChunkID("TXFL"), iVersion, 0, {static_cast<u32>(xFlags.size())});
    for (u32 uFlags : xFlags)
        rxWriter.WriteU32(uFlags);
    rxWriter.EndChunk();
}

// Record length depends on the version: version 0 holds one texture and the flags, 8 bytes, while
// version 5 holds 36. The maps are grouped by layer, so layer 0's texture, normal and specular
// indices all come before layer 1's. Below version 2 the second layer's values are silently left
// out.
void WriteMaterials(Tevra_ChunkWriter& rxWriter, const std::vector<MaterialRecord>& xMaterials, s32 iVersion)
{
    rxWriter.BeginChunk(Tevra_MakeChunkID("MTRL"), iVersion, 0, {static_cast<u32>(xMaterials.size())});
    for (const MaterialRecord& rxMaterial : xMaterials)
    {
        for (u32 uLayer = 0; uLayer < (iVersion >= 2 ? 2u : 1u); ++uLayer)
        {
            rxWriter.WriteS32(rxMaterial.aiTexture[uLayer]);
            if (iVersion >= 3)
                rxWriter.WriteS32(rxMaterial.aiNormalMap[uLayer]);
            if (iVersion >= 5)
                rxWriter.WriteS32(rxMaterial.aiSpecularMap[uLayer]);
        }
        rxWriter.WriteU32(rxMaterial.uFlags);
        if (iVersion >= 1)
            rxWriter.WriteU32(rxMaterial.uSurfaceType);
        if (iVersion >= 4)
            rxWriter.WriteU32(rxMaterial.uTextureAnimation);
    }
    rxWriter.EndChunk();
}

void WriteMaterialNames(Tevra_ChunkWriter& rxWriter, const std::vector<std::string>& xNames)
{
    rxWriter.BeginChunk(Tevra_MakeChunkID("MTNM"), 0, 0, {static_cast<u32>(xNames.size())});
    for (const std::string& xName : xNames)
        rxWriter.WriteString(xName.c_str());
    rxWriter.EndChunk();
}

// The page name is written once, ahead of the tiles. iVersion goes into the chunk header only and
// changes none of the fields here.
void WriteTiledTexture(Tevra_ChunkWriter& rxWriter, const std::string& xPageName, const std::vector<Tile>& xTiles,
                       s32 iVersion)
{
    rxWriter.BeginChunk(Tevra_MakeChunkID("TTXT"), iVersion, 0, {static_cast<u32>(xTiles.size())});
    rxWriter.WriteString(xPageName.c_str());
    for (const Tile& rxTile : xTiles)
    {
        for (f32 fValue : {rxTile.fU0, rxTile.fV0, rxTile.fU1, rxTile.fV1, rxTile.fPageWidth, rxTile.fPageHeight})
            rxWriter.WriteF32(fValue);
        rxWriter.WriteString(rxTile.xName.c_str());
    }
    rxWriter.EndChunk();
}

// Unlike the chunks above, the page and glyph counts are written in the body, each directly before
// or within the record it governs. iVersion does not alter the layout.
void WriteFont(Tevra_ChunkWriter& rxWriter, const Font& rxFont, s32 iVersion)
{
    rxWriter.BeginChunk(Tevra_MakeChunkID("FONT"), iVersion, 0);
    WriteNameField(rxWriter, rxFont.xFileName);
    rxWriter.WriteF32(rxFont.fHeight);
    rxWriter.WriteU32(static_cast<u32>(rxFont.xPages.size()));
    for (const GlyphPage& rxPage : rxFont.xPages)
    {
        WriteNameField(rxWriter, rxPage.xTextureName);
        rxWriter.WriteU32(0);
        rxWriter.WriteU32(0);
        // The character range is written as given. It is not derived from xGlyphs, whose size is
        // stored separately, so the caller keeps the two in agreement.
        rxWriter.WriteU16(rxPage.uFirst);
        rxWriter.WriteU16(rxPage.uLast);
        rxWriter.WriteU32(rxPage.uTextureWidth);
        rxWriter.WriteU32(rxPage.uTextureHeight);
        rxWriter.WriteU32(static_cast<u32>(rxPage.xGlyphs.size()));
        for (const Glyph& rxGlyph : rxPage.xGlyphs)
        {
            rxWriter.WriteF32(rxGlyph.fU);
            rxWriter.WriteF32(rxGlyph.fV);
            rxWriter.WriteF32(rxGlyph.fWidth);
            rxWriter.WriteU16(rxGlyph.uCharacter);
            rxWriter.WriteU16(rxGlyph.uKerningIndex);
        }
    }
    rxWriter.EndChunk();
}

// The count is of 16-bit values, not of glyphs or pairs: a glyph with two kerning pairs takes five
// of them, its own count and two values a pair.
void WriteFontKerning(Tevra_ChunkWriter& rxWriter, const std::vector<u16>& xTable, s32 iVersion)
{
    rxWriter.BeginChunk(Tevra_MakeChunkID("FNTK"), iVersion, 0);
    rxWriter.WriteU32(static_cast<u32>(xTable.size()));
    for (u16 uValue : xTable)
        rxWriter.WriteU16(uValue);
    rxWriter.EndChunk();
}

std::vector<u8> MakeBMP(const Image& rxImage, u32 uBitsPerPixel)
{
    const bool bFields = uBitsPerPixel == 16;
    // Rounds the row up to whole 32-bit words: 3 texels at 24 bits are 72 bits, (72 + 31) / 32 = 3
    // words, so 12 bytes with 3 of padding.
    const u32 uRowBytes = ((rxImage.uWidth * uBitsPerPixel + 31) / 32) * 4;
    // The two headers take 14 + 40 bytes; the three channel masks add 12 more and push the pixels
    // back to 66.
    const u32 uDataOffset = 54 + (bFields ? 12 : 0);
    std::vector<u8> xOut = {'B', 'M'};
    PutU32(xOut, uDataOffset + uRowBytes * rxImage.uHeight);
    PutU32(xOut, 0);
    PutU32(xOut, uDataOffset);
    PutU32(xOut, 40);
    PutU32(xOut, rxImage.uWidth);
    PutU32(xOut, rxImage.uHeight);
    PutU16(xOut, 1);
    PutU16(xOut, uBitsPerPixel);
    PutU32(xOut, bFields ? 3 : 0);
    PutU32(xOut, uRowBytes * rxImage.uHeight);
    for (u32 u = 0; u < 4; ++u)
        PutU32(xOut, 0);
    // A 16-bit BMP without masks is read as 5-5-5, so the 5-6-5 values from To565 need these.
    if (bFields)
        for (u32 uMask : {0xF800u, 0x07E0u, 0x001Fu})
            PutU32(xOut, uMask);
    for (u32 uRow = 0; uRow < rxImage.uHeight; ++uRow)
    {
        const std::size_t uStart = xOut.size();
        const u32 uY = rxImage.uHeight - 1 - uRow;
        for (u32 uX = 0; uX < rxImage.uWidth; ++uX)
            PutPixel(xOut, rxImage.xTexels[uY * rxImage.uWidth + uX], uBitsPerPixel);
        // Fills the row with zeros up to uRowBytes, measured from uStart because the header length
        // need not be a multiple of 4.
        xOut.resize(uStart + uRowBytes, 0);
    }
    return xOut;
}

// The sides are stored in 16 bits each, so neither may exceed 65535. Texels are first put in file
// order in one list, which lets the run-length coder ignore rows; a packet may therefore span the
// end of a row.
std::vector<u8> MakeTGA(const Image& rxImage, u32 uBitsPerPixel, bool bTopFirst, bool bRunLength)
{
    std::vector<u8> xOut = {0, 0, static_cast<u8>(bRunLength ? 10 : 2), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    PutU16(xOut, rxImage.uWidth);
    PutU16(xOut, rxImage.uHeight);
    xOut.push_back(static_cast<u8>(uBitsPerPixel));
    xOut.push_back(static_cast<u8>((uBitsPerPixel == 32 ? 8 : 0) | (bTopFirst ? 0x20 : 0)));
    std::vector<u32> xOrdered;
    for (u32 uRow = 0; uRow < rxImage.uHeight; ++uRow)
    {
        const u32 uY = bTopFirst ? uRow : rxImage.uHeight - 1 - uRow;
        for (u32 uX = 0; uX < rxImage.uWidth; ++uX)
            xOrdered.push_back(rxImage.xTexels[uY * rxImage.uWidth + uX]);
    }
    if (!bRunLength)
    {
        for (u32 uTexel : xOrdered)
            PutPixel(xOut, uTexel, uBitsPerPixel);
        return xOut;
    }
    // Runs of equal texels become run packets; the rest go in raw packets of up to 128.
    for (std::size_t u = 0; u < xOrdered.size();)
    {
        std::size_t uRun = 1;
        // Whole ARGB words are compared, so at 24 bits two texels that differ only in alpha still
        // break a run.
        while (u + uRun < xOrdered.size() && uRun < 128 && xOrdered[u + uRun] == xOrdered[u])
            ++uRun;
        if (uRun > 1)
        {
            // The top bit marks a run and the low seven hold its length less one, hence the limit
            // of 128. The texels A A B C C become 0x81 A, 0x00 B, 0x81 C.
            xOut.push_back(static_cast<u8>(0x80 | (uRun - 1)));
            PutPixel(xOut, xOrdered[u], uBitsPerPixel);
            u += uRun;
            continue;
        }
        std::size_t uRaw = 1;
        // Stops before a texel that equals its successor, leaving that pair to start a run packet.
        // The last texel has no successor, so the size test admits it and also keeps the
        // comparison inside the list.
        while (u + uRaw < xOrdered.size() && uRaw < 128 &&
               (u + uRaw + 1 >= xOrdered.size() || xOrdered[u + uRaw] != xOrdered[u + uRaw + 1]))
            ++uRaw;
        xOut.push_back(static_cast<u8>(uRaw - 1));
        for (std::size_t uR = 0; uR < uRaw; ++uR)
            PutPixel(xOut, xOrdered[u + uR], uBitsPerPixel);
        u += uRaw;
    }
    return xOut;
}

std::vector<u8> MakeDDS(const Image& rxImage, u32 uBitsPerPixel, bool bMips)
{
    // Red, green, blue, alpha. These must agree with the byte order of PutPixel and the packing of
    // To565.
    const u32 auMasks32[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    const u32 auMasks16[4] = {0xF800, 0x07E0, 0x001F, 0};
    u32 uLevels = 1;
    // Counts halvings of the longer side down to 1, rounding down as HalfSize does: 8 x 2 gives 4
    // levels, 8 x 2, 4 x 1, 2 x 1 and 1 x 1.
    if (bMips)
        for (u32 uSize = std::max(rxImage.uWidth, rxImage.uHeight); uSize > 1; uSize /= 2)
            ++uLevels;
    std::vector<u8> xOut = DDSHeader(rxImage.uWidth, rxImage.uHeight, uLevels, uBitsPerPixel == 32 ? 0x41 : 0x40, 0,
                                     uBitsPerPixel, uBitsPerPixel == 32 ? auMasks32 : auMasks16);
    Image xLevel = rxImage;
    for (u32 uLevel = 0; uLevel < uLevels; ++uLevel)
    {
        for (u32 uTexel : xLevel.xTexels)
            PutPixel(xOut, uTexel, uBitsPerPixel);
        xLevel = HalfSize(xLevel);
    }
    return xOut;
}

// The blocks are appended unchecked, so their size must suit the dimensions and format: an 8 x 8
// DXT1 picture needs four 8-byte blocks. pcFourCC must have four readable characters.
std::vector<u8> MakeDDSBlocks(u32 uWidth, u32 uHeight, const char* pcFourCC, const std::vector<u8>& xBlocks)
{
    const u32 auMasks[4] = {0, 0, 0, 0};
    // The first character lands in the lowest byte, so PutU32 writes the text in reading order.
    // Going through u8 first stops a negative char from spreading its sign over the other bytes.
    const u32 uFourCC = static_cast<u32>(static_cast<u8>(pcFourCC[0])) |
                        static_cast<u32>(static_cast<u8>(pcFourCC[1])) << 8 |
                        static_cast<u32>(static_cast<u8>(pcFourCC[2])) << 16 |
                        static_cast<u32>(static_cast<u8>(pcFourCC[3])) << 24;
    std::vector<u8> xOut = DDSHeader(uWidth, uHeight, 1, 0x4, uFourCC, 0, auMasks);
    xOut.insert(xOut.end(), xBlocks.begin(), xBlocks.end());
    return xOut;
}
} // namespace Tevra_RenderContent
