#pragma once
// Renders a bitmap font for the engine from an outline font file (for example Debian's DejaVu fonts) through
// FreeType: one page texture of white glyphs whose alpha is the coverage, laid out in rows, and the font record
// that names its glyphs, with kerning pairs from the font's own kerning table.

#include "tools/ContentWriter/Tevra_RenderContent.h"

#include <string>
#include <vector>

namespace Tevra_FontRenderer
{
struct Result
{
    Tevra_RenderContent::Font xFont;
    Tevra_RenderContent::Image xPage; // the page texture
    std::vector<u16> xKerning;        // the FNTK table
    std::string xError;
};

// Characters uFirst..uLast (a dense page) at uPixelHeight pixels per line on a page of uPageSize x uPageSize.
// The font's file name and its page's texture name are given. False in xError when the font file cannot be read
// or the glyphs do not fit the page.
Result Render(const std::string& xFontPath, u32 uPixelHeight, u16 uFirst, u16 uLast, u32 uPageSize,
              const std::string& xFontName, const std::string& xTextureName);
} // namespace Tevra_FontRenderer

namespace Tevra_FontRenderer
{
// The debug text's font page ("\tools\font.dds"): 256 x 256 texels, a 16 x 16 grid of 16-texel cells in
// character order, each glyph drawn white (alpha its coverage) into the 10 x 14 texels from texel (1, 1) of its
// cell. Characters 32..126 are drawn; empty when the font file cannot be read.
Tevra_RenderContent::Image RenderDebugFontGrid(const std::string& xFontPath);
} // namespace Tevra_FontRenderer
