#pragma once
// Where a texture can show at all: a grid of up to 16 x 16 cells over its first level, a cell marked where some
// texel that filtering may read for a point inside the cell has alpha above 0 - the cell's texels and one more
// all round (bilinear filtering reads the texel beyond the point's own), wrapping round the edges as a repeating
// texture does. Drawn with alpha blending, a part of the texture outside the marked cells leaves the picture as it
// was, so a large, mostly clear overlay needs to be drawn only over its marked cells.

#include "Independent/Core/Tevra_Types.h"

class Tevra_AlphaCoverage
{
public:
    static constexpr u32 MAX_CELLS = 16;

    // From 32-bit ARGB texels (bytes B, G, R, A), rows uPitch bytes apart. A texture without texels, or with
    // uPitch shorter than a row, is not known.
    void Build(const u8* pucTexels, u32 uWidth, u32 uHeight, u32 uPitch);
    void Forget() { m_bKnown = false; }

    bool IsKnown() const { return m_bKnown; }
    u32 GetCellsX() const { return m_uCellsX; }
    u32 GetCellsY() const { return m_uCellsY; }
    u32 GetWidth() const { return m_uWidth; }
    u32 GetHeight() const { return m_uHeight; }
    bool IsMarked(u32 uCellX, u32 uCellY) const;
    // The edges of cells in texture coordinates: the left edge of column uCellX (GetCellsX() gives the right edge
    // of the last), the top edge of row uCellY.
    f32 CellU(u32 uCellX) const;
    f32 CellV(u32 uCellY) const;

private:
    bool m_bKnown = false;
    u32 m_uWidth = 0;
    u32 m_uHeight = 0;
    u32 m_uCellsX = 0;
    u32 m_uCellsY = 0;
    u32 m_uCellWidth = 0; // texels
    u32 m_uCellHeight = 0;
    u16 m_auRows[MAX_CELLS] = {}; // bit x of row y: cell (x, y) is marked
};
