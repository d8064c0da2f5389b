#include "PC/Rendering/Tevra_AlphaCoverage.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------------------------------------------
// Tevra_AlphaCoverage::Build
//   Each texel with alpha above 0 marks every cell whose grown range (its texels and one more each side, wrapping)
//   holds it: the cells of the texel's neighbours in x and y.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_AlphaCoverage::Build(const u8* pucTexels, u32 uWidth, u32 uHeight, u32 uPitch)
{
    m_bKnown = false;
    if (!pucTexels || uWidth == 0 || uHeight == 0 || uPitch / 4 < uWidth)
        return;
    m_uWidth = uWidth;
    m_uHeight = uHeight;
    m_uCellWidth = (uWidth + MAX_CELLS - 1) / MAX_CELLS;
    m_uCellHeight = (uHeight + MAX_CELLS - 1) / MAX_CELLS;
    m_uCellsX = (uWidth + m_uCellWidth - 1) / m_uCellWidth;
    m_uCellsY = (uHeight + m_uCellHeight - 1) / m_uCellHeight;

    // The columns holding some seen texel, grown by one each side, per row of texels; then the rows grown too.
    u16 auColumnCells[MAX_CELLS] = {}; // per cell row: the cell columns seen in its own texel rows
    for (u32 uY = 0; uY < uHeight; ++uY)
    {
        const u8* pucRow = pucTexels + static_cast<size_t>(uY) * uPitch;
        u16 uCells = 0;
        for (u32 uX = 0; uX < uWidth; ++uX)
        {
            if (pucRow[uX * 4 + 3] == 0)
                continue;
            for (u32 uNeighbour : {uX + uWidth - 1, uX, uX + 1})
                uCells = static_cast<u16>(uCells | (1u << ((uNeighbour % uWidth) / m_uCellWidth)));
        }
        if (uCells == 0)
            continue;
        for (u32 uNeighbour : {uY + uHeight - 1, uY, uY + 1})
        {
            const u32 uCellY = (uNeighbour % uHeight) / m_uCellHeight;
            auColumnCells[uCellY] = static_cast<u16>(auColumnCells[uCellY] | uCells);
        }
    }
    std::memcpy(m_auRows, auColumnCells, sizeof(m_auRows));
    m_bKnown = true;
}

bool Tevra_AlphaCoverage::IsMarked(u32 uCellX, u32 uCellY) const
{
    return m_bKnown && uCellX < m_uCellsX && uCellY < m_uCellsY && (m_auRows[uCellY] >> uCellX) & 1u;
}

f32 Tevra_AlphaCoverage::CellU(u32 uCellX) const
{
    return static_cast<f32>(std::min(uCellX * m_uCellWidth, m_uWidth)) / static_cast<f32>(m_uWidth);
}

f32 Tevra_AlphaCoverage::CellV(u32 uCellY) const
{
    return static_cast<f32>(std::min(uCellY * m_uCellHeight, m_uHeight)) / static_cast<f32>(m_uHeight);
}
