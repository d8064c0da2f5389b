/*
 * Fits a texture tile into an item's rectangle and draws it as a coloured quad. Setters store
 * values and, SetQuadrant apart, mark the item dirty on a change; OnRectChanged then builds the
 * quad from the tile, anchors, flips, cut and quadrant, and DrawSelf reuses it with fresh colours.
 * The split kind keeps two such items as children, gives both its full rectangle and cuts them at
 * the fill fraction, so the two pictures meet there.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TileRect.h"

#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Interface/GLYNT_HUD_Settings.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Rendering/Tevra_TiledTextureManagement.h"

#include <algorithm>
#include <utility>

namespace HS = GLYNT_HUD_Settings;

namespace
{
constexpr u32 TILE_HIGHLIGHT_COLOUR = 5;
constexpr u32 TILE_DEFAULT_COLOUR = 7;

// Places a length inside a span by the anchor: negative at its start, 0 centred, positive at its end.
f32 AnchorSpan(s32 iAnchor, f32 fStart, f32 fSpan, f32 fLength)
{
    // For a span of 6 starting at 1 and a length of 2, the results are 1 at the start, 5 at the
    // end and 1 + (6 - 2) * 0.5 = 3 when centred.
    if (iAnchor < 0)
        return fStart;
    if (iAnchor > 0)
        return fStart + fSpan - fLength;
    return fStart + (fSpan - fLength) * 0.5f;
}
} // namespace

GLYNT_HUDItem_SimpleTileRect::GLYNT_HUDItem_SimpleTileRect(GLYNT_HUDItem* pxParent)
    : GLYNT_HUDItem(pxParent), m_uColour(GLYNT_Font_System::GetColour(TILE_DEFAULT_COLOUR, 1.0f)), m_xQuad()
{
    m_xQuad.m_iTexture = Tevra_Quad2D::TEXTURE_NONE;
    m_xQuad.m_iBlend = 1;
}

void GLYNT_HUDItem_SimpleTileRect::SetTile(u32 uKey)
{
    // The tile is looked up once per key change; setting the same key again does not repeat the
    // search.
    if (uKey == m_uTileKey)
        return;
    // Key 0 means no tile and gives handle -1, which OnRectChanged takes as a plain quad.
    const s32 iHandle = uKey ? Tevra_TiledTextureManagement::FindTile(uKey) : -1;
    // The handle decides, not the key: two keys that lead to the same handle need no new layout.
    if (iHandle != m_iTileHandle)
        MarkDirty();
    m_uTileKey = uKey;
    m_iTileHandle = iHandle;
}

void GLYNT_HUDItem_SimpleTileRect::SetQuadrant(s32 iQuadrant)
{
    if (iQuadrant < 0 || iQuadrant > 3)
    {
        TEVRA_FAIL("Invalid quadrant.");
        // Clamped, not wrapped: 5 becomes 3, not 1.
        iQuadrant = std::clamp(iQuadrant, 0, 3);
    }
    m_iQuadrant = iQuadrant;
}

void GLYNT_HUDItem_SimpleTileRect::SetColour(u32 uColour)
{
    if (uColour != m_uColour)
        MarkDirty();
    m_uColour = uColour;
}

void GLYNT_HUDItem_SimpleTileRect::SetAnchors(s32 iHorizontal, s32 iVertical)
{
    if (iHorizontal != m_iHAnchor || iVertical != m_iVAnchor)
        MarkDirty();
    m_iHAnchor = iHorizontal;
    m_iVAnchor = iVertical;
}

void GLYNT_HUDItem_SimpleTileRect::SetKeepAspect(bool bKeep)
{
    if (bKeep != m_bKeepAspect)
        MarkDirty();
    m_bKeepAspect = bKeep;
}

void GLYNT_HUDItem_SimpleTileRect::SetFlips(bool bFlipX, bool bFlipY)
{
    if (bFlipX != m_bFlipX || bFlipY != m_bFlipY)
        MarkDirty();
    m_bFlipX = bFlipX;
    m_bFlipY = bFlipY;
}

void GLYNT_HUDItem_SimpleTileRect::SetInflation(f32 fX, f32 fY)
{
    if (fX != m_fInflateX || fY != m_fInflateY)
        MarkDirty();
    m_fInflateX = fX;
    m_fInflateY = fY;
}

void GLYNT_HUDItem_SimpleTileRect::SetCut(f32 fLeft, f32 fTop, f32 fRight, f32 fBottom)
{
    const f32 afCut[4] = {fLeft, fTop, fRight, fBottom};
    if (!std::equal(afCut, afCut + 4, m_afCut))
        MarkDirty();
    std::copy(afCut, afCut + 4, m_afCut);
}

bool GLYNT_HUDItem_SimpleTileRect::OnRectChanged()
{
    // Inflated before the fit, so a kept aspect is fitted into the enlarged rectangle.
    GLYNT_HUDRect xRect = GetAbsoluteRect();
    GLYNT_HUDRects::Inflate(xRect, {m_fInflateX, m_fInflateY});
    m_xQuad.SetColours(m_uColour, m_uColour, m_uColour, m_uColour);

    const Tevra_TextureTile* pxTile =
        m_iTileHandle >= 0 ? Tevra_TiledTextureManagement::GetTile(m_iTileHandle) : nullptr;
    f32 fU = 0.0f, fV = 0.0f, fUSize = 1.0f, fVSize = 1.0f;
    if (pxTile)
    {
        const f32 fExtentU = pxTile->m_fU1 - pxTile->m_fU0;
        const f32 fExtentV = pxTile->m_fV1 - pxTile->m_fV0;
        // A flip starts at the far edge and runs backwards: a tile from 0.25 to 0.5 gets start 0.5
        // and size -0.25. The cut below then works on flipped and unflipped tiles with the same
        // formula.
        fU = m_bFlipX ? pxTile->m_fU1 : pxTile->m_fU0;
        fV = m_bFlipY ? pxTile->m_fV1 : pxTile->m_fV0;
        fUSize = m_bFlipX ? -fExtentU : fExtentU;
        fVSize = m_bFlipY ? -fExtentV : fExtentV;
        m_xQuad.m_iTexture = pxTile->m_iTextureIndex;
        // An extent of zero or less skips the fit, which divides by both extents.
        if (m_bKeepAspect && fExtentU > 0.0f && fExtentV > 0.0f)
        {
            const f32 fPixelsU = fExtentU * TILE_PAGE_PIXELS;
            const f32 fPixelsV = fExtentV * TILE_PAGE_PIXELS;
            // The smaller ratio lets the whole tile fit. Extents of 0.25 x 0.125 are 128 x 64
            // pixels; in a 2 x 2 rectangle the ratios are 1/64 and 1/32, so the tile becomes 2 x 1
            // and, centred, moves down by 0.5. The page size cancels out in the result.
            const f32 fScale = std::min(xRect.fWidth / fPixelsU, xRect.fHeight / fPixelsV);
            const f32 fWidth = fScale * fPixelsU;
            const f32 fHeight = fScale * fPixelsV;
            // The whole list is worked out from the old xRect before the assignment, so both
            // anchors still see the full span.
            xRect = {AnchorSpan(m_iHAnchor, xRect.fX, xRect.fWidth, fWidth),
                     AnchorSpan(m_iVAnchor, xRect.fY, xRect.fHeight, fHeight), fWidth, fHeight};
        }
    }
    else
    {
        // Clears the texture that an earlier layout may have left in the quad.
        m_xQuad.m_iTexture = Tevra_Quad2D::TEXTURE_NONE;
    }

    // The drawn share of the fitted rectangle, in screen and texture coordinates alike.
    const GLYNT_HUDRect xCut = {xRect.fX + xRect.fWidth * m_afCut[0], xRect.fY + xRect.fHeight * m_afCut[1],
                                xRect.fWidth * (m_afCut[2] - m_afCut[0]), xRect.fHeight * (m_afCut[3] - m_afCut[1])};
    HS::SetQuadRect(xCut, m_xQuad);
    // Cutting the texture by the same fractions crops the picture instead of squeezing it: a cut
    // from 0 to 0.25 on a width of 8 draws 2 units with the first quarter of the texture.
    m_xQuad.SetTextureRectangle(fU + fUSize * m_afCut[0], fV + fVSize * m_afCut[1], fUSize * (m_afCut[2] - m_afCut[0]),
                                fVSize * (m_afCut[3] - m_afCut[1]));
    // Only the texture coordinates turn, after flip and cut; the screen corners stay where they
    // are.
    if (pxTile && m_iQuadrant > 0)
    {
        // Collected in temporary arrays because shifting in place would overwrite corners still to
        // be read. With quadrant 1, corner 0 takes the coordinates of corner 1 and corner 3 those
        // of corner 0.
        f32 afU[4], afV[4];
        for (s32 i = 0; i < 4; ++i)
        {
            afU[i] = m_xQuad.m_afU[(i + m_iQuadrant) % 4];
            afV[i] = m_xQuad.m_afV[(i + m_iQuadrant) % 4];
        }
        std::copy(afU, afU + 4, m_xQuad.m_afU);
        std::copy(afV, afV + 4, m_xQuad.m_afV);
    }
    return GLYNT_HUDItem::OnRectChanged();
}

bool GLYNT_HUDItem_SimpleTileRect::DrawSelf()
{
    const u32 uHighlight = GLYNT_Font_System::GetColour(TILE_HIGHLIGHT_COLOUR, 1.0f);
    // Starts from m_uColour on each draw and not from the quad's colours, so highlight and fade do
    // not add up from frame to frame.
    u32 uColour = HS::BlendColours(m_uColour, uHighlight, GetHighlight());
    uColour = HS::FadeColour(uColour, GetAlpha());
    // The top byte is the alpha; at zero both the quad and the flush are skipped.
    if (uColour >> 24)
    {
        m_xQuad.SetColours(uColour, uColour, uColour, uColour);
        HS::DrawQuadOutlined(m_xQuad, false);
        Tevra_Platform_Render::FlushPrimitiveBatches();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------

GLYNT_HUDItem_SplitTileRect::GLYNT_HUDItem_SplitTileRect(GLYNT_HUDItem* pxParent, bool bVertical)
    : GLYNT_HUDItem_SimpleTileRect(pxParent), m_apxParts{nullptr, nullptr}, m_bVertical(bVertical)
{
    // With colour 0 the split rectangle's own quad stays out of the picture and the two parts
    // carry it.
    m_uColour = 0;
    for (GLYNT_HUDItem_SimpleTileRect*& rpxPart : m_apxParts)
        rpxPart = TEVRA_NEW GLYNT_HUDItem_SimpleTileRect(this);
}

void GLYNT_HUDItem_SplitTileRect::SetFill(f32 fFill)
{
    if (fFill != m_fFill)
        MarkDirty();
    m_fFill = fFill;
}

void GLYNT_HUDItem_SplitTileRect::SetPartColour(s32 iPart, u32 uColour)
{
    // GetPart takes 0 as the first part and every other index as the second, so no index reaches
    // outside the array.
    GetPart(iPart)->SetColour(uColour);
}

void GLYNT_HUDItem_SplitTileRect::SetPartTile(s32 iPart, u32 uKey)
{
    GetPart(iPart)->SetTile(uKey);
}

bool GLYNT_HUDItem_SplitTileRect::OnRectChanged()
{
    GLYNT_HUDItem_SimpleTileRect::OnRectChanged();
    const GLYNT_HUDRect xLocal = GetLocalRect();
    const f32 fFill = m_fFill;
    for (s32 i = 0; i < 2; ++i)
    {
        GLYNT_HUDItem_SimpleTileRect* pxPart = m_apxParts[i];
        // Inflation, anchors and aspect are copied down at each layout, so values set directly on
        // a part are overwritten. Flips and quadrant are not copied and stay the part's own.
        pxPart->SetInflation(m_fInflateX, m_fInflateY);
        pxPart->SetAnchors(m_iHAnchor, m_iVAnchor);
        pxPart->SetKeepAspect(m_bKeepAspect);
        // With a fill of 0.3 part 0 is cut to 0..0.3 and part 1 to 0.3..1. Both are fitted to the
        // same full rectangle first, so the fill moves the seam and not the pictures.
        const f32 fFrom = i == 0 ? 0.0f : fFill;
        const f32 fTo = i == 0 ? fFill : 1.0f;
        if (m_bVertical)
            pxPart->SetCut(0.0f, fFrom, 1.0f, fTo);
        else
            pxPart->SetCut(fFrom, 0.0f, fTo, 1.0f);
        // The part lays itself out when it is next updated or drawn, from the absolute rectangle the split
        // rectangle has now: a split rectangle that moved without changing size leaves the part's own rectangle
        // as it was, so the part's absolute rectangle must be worked out again too.
        pxPart->MoveTo(xLocal, true);
        pxPart->MarkDirty();
    }
    return true;
}
