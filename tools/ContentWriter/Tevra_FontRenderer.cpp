/*
 * Rasterises characters of an outline font through FreeType into 32-bit texel images that are
 * white throughout, with glyph coverage in the top byte. Render packs glyphs into rows with a
 * moving pen, notes where each one landed, then builds the kerning table and the font record.
 * RenderDebugFontGrid instead derives a fixed cell from the character code and returns only the
 * image. Each call starts and shuts down its own FreeType library, so the two share no state.
 */
#include "tools/ContentWriter/Tevra_FontRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace Tevra_FontRenderer
{
Result Render(const std::string& xFontPath, u32 uPixelHeight, u16 uFirst, u16 uLast, u32 uPageSize,
              const std::string& xFontName, const std::string& xTextureName)
{
    Result xResult;
    FT_Library pxLibrary = nullptr;
    FT_Face pxFace = nullptr;
    if (FT_Init_FreeType(&pxLibrary) != 0)
    {
        xResult.xError = "FreeType did not start";
        return xResult;
    }
    if (FT_New_Face(pxLibrary, xFontPath.c_str(), 0, &pxFace) != 0 || FT_Set_Pixel_Sizes(pxFace, 0, uPixelHeight) != 0)
    {
        xResult.xError = "cannot read " + xFontPath;
        // Also frees the library's faces, which covers a face that opened but refused the size.
        FT_Done_FreeType(pxLibrary);
        return xResult;
    }
    // FreeType metrics are in 1/64 pixel. The line height rounds up: 1000 becomes (1000 + 63) >> 6
    // = 16.
    const s64 iAscender = pxFace->size->metrics.ascender >> 6;
    const u32 uLineHeight = static_cast<u32>((pxFace->size->metrics.height + 63) >> 6);
    xResult.xPage = Tevra_RenderContent::Image{uPageSize, uPageSize, std::vector<u32>(uPageSize * uPageSize, 0x00FFFFFF)};
    Tevra_RenderContent::GlyphPage xPage{xTextureName, uFirst, uLast, uPageSize, uPageSize, {}};
    u32 uPenX = 0;
    u32 uPenY = 0;
    // The counter is wider than u16, so the loop still ends when uLast is 65535.
    for (u32 uCharacter = uFirst; uCharacter <= uLast; ++uCharacter)
    {
        if (FT_Load_Char(pxFace, uCharacter, FT_LOAD_RENDER) != 0)
        {
            xResult.xError = "cannot render a character";
            break;
        }
        const FT_GlyphSlot pxSlot = pxFace->glyph;
        const u32 uAdvance = static_cast<u32>((pxSlot->advance.x + 63) >> 6);
        // Ink can reach past the advance, so the wider one counts. A negative bitmap_left wraps as
        // u32 and the sum wraps back: -1 + 8 gives 7.
        const u32 uCell = std::max(uAdvance, static_cast<u32>(pxSlot->bitmap_left) + pxSlot->bitmap.width);
        // One spare column keeps neighbours apart. On a 256-texel page a 10-wide cell still fits
        // at pen 245, but at 246 it moves to the next row.
        if (uPenX + uCell + 1 > uPageSize)
        {
            uPenX = 0;
            uPenY += uLineHeight + 1;
        }
        // Breaking out instead of returning lets the clean-up below run; xResult then carries a
        // partial page and font beside xError.
        if (uPenY + uLineHeight > uPageSize)
        {
            xResult.xError = "the glyphs do not fit the page";
            break;
        }
        for (u32 uRow = 0; uRow < pxSlot->bitmap.rows; ++uRow)
            for (u32 uColumn = 0; uColumn < pxSlot->bitmap.width; ++uColumn)
            {
                const s64 iX = static_cast<s64>(uPenX) + pxSlot->bitmap_left + uColumn;
                const s64 iY = static_cast<s64>(uPenY) + iAscender - pxSlot->bitmap_top + uRow;
                if (iX < 0 || iY < 0 || iX >= uPageSize || iY >= uPageSize)
                    continue;
                // Rows step by pitch because FreeType may pad them beyond the width.
                const u32 uCoverage = pxSlot->bitmap.buffer[uRow * pxSlot->bitmap.pitch + uColumn];
                xResult.xPage.xTexels[static_cast<u32>(iY) * uPageSize + static_cast<u32>(iX)] =
                    uCoverage << 24 | 0x00FFFFFF;
            }
        xPage.xGlyphs.push_back({static_cast<f32>(uPenX) / static_cast<f32>(uPageSize),
                                 static_cast<f32>(uPenY) / static_cast<f32>(uPageSize), static_cast<f32>(uAdvance),
                                 static_cast<u16>(uCharacter)});
        uPenX += uCell + 1;
    }
    // Kerning pairs, each glyph's list where its index says.
    if (FT_HAS_KERNING(pxFace))
        for (Tevra_RenderContent::Glyph& rxGlyph : xPage.xGlyphs)
        {
            std::vector<u16> xPairs;
            for (u32 uSecond = uFirst; uSecond <= uLast; ++uSecond)
            {
                FT_Vector xKerning;
                // FT_Get_Kerning wants glyph indexes, not character codes. Pairs that come to zero
                // whole pixels are left out.
                if (FT_Get_Kerning(pxFace, FT_Get_Char_Index(pxFace, rxGlyph.uCharacter),
                                   FT_Get_Char_Index(pxFace, uSecond), FT_KERNING_DEFAULT, &xKerning) == 0 &&
                    (xKerning.x >> 6) != 0)
                {
                    xPairs.push_back(static_cast<u16>(uSecond));
                    xPairs.push_back(static_cast<u16>(static_cast<s16>(xKerning.x >> 6)));
                }
            }
            if (xPairs.empty())
                continue;
            // The index points at the list's count word, with (second character, offset) pairs
            // after it. A first list of two pairs fills words 0 to 4, so the next begins at 5.
            rxGlyph.uKerningIndex = static_cast<u16>(xResult.xKerning.size());
            xResult.xKerning.push_back(static_cast<u16>(xPairs.size() / 2));
            xResult.xKerning.insert(xResult.xKerning.end(), xPairs.begin(), xPairs.end());
        }
    // Built after the kerning loop, since that loop still changes the glyphs in xPage.
    xResult.xFont = Tevra_RenderContent::Font{xFontName, static_cast<f32>(uLineHeight), {xPage}};
    FT_Done_Face(pxFace);
    FT_Done_FreeType(pxLibrary);
    return xResult;
}
} // namespace Tevra_FontRenderer

namespace Tevra_FontRenderer
{
Tevra_RenderContent::Image RenderDebugFontGrid(const std::string& xFontPath)
{
    constexpr u32 SIZE = 256;
    constexpr u32 CELL = 16;
    constexpr u32 GLYPH_WIDTH = 10;
    constexpr u32 GLYPH_HEIGHT = 14;
    Tevra_RenderContent::Image xImage;
    FT_Library pxLibrary = nullptr;
    FT_Face pxFace = nullptr;
    if (FT_Init_FreeType(&pxLibrary) != 0)
        return xImage;
    if (FT_New_Face(pxLibrary, xFontPath.c_str(), 0, &pxFace) != 0 || FT_Set_Pixel_Sizes(pxFace, 0, 12) != 0)
    {
        FT_Done_FreeType(pxLibrary);
        return xImage;
    }
    xImage = Tevra_RenderContent::Image{SIZE, SIZE, std::vector<u32>(SIZE * SIZE, 0x00FFFFFF)};
    const s64 iAscender = pxFace->size->metrics.ascender >> 6;
    for (u32 uCharacter = 32; uCharacter < 127; ++uCharacter)
    {
        // Unlike in Render, a failed character just leaves its cell blank.
        if (FT_Load_Char(pxFace, uCharacter, FT_LOAD_RENDER) != 0)
            continue;
        const FT_GlyphSlot pxSlot = pxFace->glyph;
        // 'A' is 65, so column 1 and row 4 give texel (17, 65).
        const u32 uCellX = (uCharacter % 16) * CELL + 1;
        const u32 uCellY = (uCharacter / 16) * CELL + 1;
        for (u32 uRow = 0; uRow < pxSlot->bitmap.rows; ++uRow)
            for (u32 uColumn = 0; uColumn < pxSlot->bitmap.width; ++uColumn)
            {
                const s64 iX = static_cast<s64>(pxSlot->bitmap_left) + uColumn + 1;
                const s64 iY = iAscender - pxSlot->bitmap_top + uRow;
                // Clipping to the glyph area keeps ink out of the neighbouring cells.
                if (iX < 0 || iY < 0 || iX >= GLYPH_WIDTH || iY >= GLYPH_HEIGHT)
                    continue;
                const u32 uCoverage = pxSlot->bitmap.buffer[uRow * pxSlot->bitmap.pitch + uColumn];
                xImage.xTexels[(uCellY + static_cast<u32>(iY)) * SIZE + uCellX + static_cast<u32>(iX)] =
                    uCoverage << 24 | 0x00FFFFFF;
            }
    }
    FT_Done_Face(pxFace);
    FT_Done_FreeType(pxLibrary);
    return xImage;
}
} // namespace Tevra_FontRenderer
