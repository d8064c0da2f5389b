/*
 * Turns a tile hash into a textured quad on the HUD. SetTile resolves the hash to a handle, and
 * Draw fetches the tile record through that handle each time, so no pointer to a record is kept
 * between frames. Draw sizes the quad from the tile's texture extent and the current view, turns
 * its corners about the drawing point and renders it, after the outline copies if they are asked
 * for. Callers adjust the public colour, scale, stretch and pivot fields between draws.
 */
#include "Game/Independent/HUD/GLYNT_HUD_Sprite.h"

#include "Game/Independent/HUD/GLYNT_HUD_View.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_TiledTextureManagement.h"

#include <cmath>

GLYNT_HUD_Sprite::GLYNT_HUD_Sprite(u32 uTileHash)
    : m_uColour(0xFFFFFFFF), m_fScale(1.0f), m_fStretchX(1.0f), m_fStretchY(1.0f), m_fPivotX(0.5f), m_fPivotY(0.5f),
      m_iTileHandle(-1)
{
    SetTile(uTileHash);
}

void GLYNT_HUD_Sprite::SetTile(u32 uTileHash)
{
    // The handle is overwritten even when the lookup fails, so a failed change also drops the
    // earlier tile, and Draw then returns early on -1.
    m_iTileHandle = Tevra_TiledTextureManagement::FindTile(uTileHash);
    TEVRA_ASSERT(m_iTileHandle != -1, "Couldn't find tiled texture");
}

const Tevra_TextureTile* GLYNT_HUD_Sprite::GetTileInfo() const
{
    const Tevra_TextureTile* pxTile = m_iTileHandle >= 0 ? Tevra_TiledTextureManagement::GetTile(m_iTileHandle) : nullptr;
    TEVRA_ASSERT(pxTile, "Can't find my tile info");
    return pxTile;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUD_Sprite::Draw
//   The outline copies each sit one step off the sprite's own place (left, up, right, down), so the black edge is
//   even on all four sides.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUD_Sprite::Draw(f32 fX, f32 fY, const GLYNT_HUD_SubRect& rxSub, f32 fAngle, u32 uColour, f32 fScale,
                            u32 uFlags) const
{
    if (m_iTileHandle == -1)
        return;
    const Tevra_TextureTile* pxTile = GetTileInfo();
    if (!pxTile)
        return;
    GLYNT_HUD_Draw::Flush();
    if (uColour == 0)
        uColour = m_uColour;
    if (fScale == 0.0f)
        fScale = m_fScale;

    const GLYNT_HUD_View xView = GLYNT_HUD_View::Current();
    const f32 fTileU = pxTile->m_fU1 - pxTile->m_fU0;
    const f32 fTileV = pxTile->m_fV1 - pxTile->m_fV0;
    // A tile spanning 0.125 of its texture is 64 reference pixels wide at scale and stretch 1: on
    // a 1024-pixel screen that is 64 pixels in a full-width view and 32 in a half-width one.
    const f32 fWidth = fTileU * 512.0f * fScale * m_fStretchX * xView.fScreenWidth * xView.fWidth / 1024.0f;
    const f32 fHeight = fTileV * 512.0f * fScale * m_fStretchY * xView.fScreenHeight * xView.fHeight / 768.0f;

    Tevra_Quad2D xQuad = {};
    // Corners run top left, top right, bottom right, bottom left, measured from the pivot. With a
    // pivot of (0.5, 1) y runs from -fHeight to 0, so the sprite stands on its drawing point.
    const f32 afLocalX[4] = {-m_fPivotX * fWidth, (1.0f - m_fPivotX) * fWidth, (1.0f - m_fPivotX) * fWidth,
                             -m_fPivotX * fWidth};
    const f32 afLocalY[4] = {-m_fPivotY * fHeight, -m_fPivotY * fHeight, (1.0f - m_fPivotY) * fHeight,
                             (1.0f - m_fPivotY) * fHeight};
    const f32 fCos = std::cos(fAngle);
    const f32 fSin = std::sin(fAngle);
    const f32 fCentreX = xView.X(fX);
    const f32 fCentreY = xView.Y(fY);
    for (u32 u = 0; u < 4; ++u)
    {
        xQuad.m_afX[u] = fCentreX + afLocalX[u] * fCos - afLocalY[u] * fSin;
        xQuad.m_afY[u] = fCentreY + afLocalY[u] * fCos + afLocalX[u] * fSin;
    }
    xQuad.SetTextureRectangle(pxTile->m_fU0 + fTileU * rxSub.fU0, pxTile->m_fV0 + fTileV * rxSub.fV0,
                              fTileU * (rxSub.fU1 - rxSub.fU0), fTileV * (rxSub.fV1 - rxSub.fV0));
    xQuad.m_iTexture = pxTile->m_iTextureIndex;
    xQuad.m_iBlend = 1;

    if (uFlags & OUTLINE)
    {
        static constexpr f32 OFFSETS[4][2] = {{-2.0f, 0.0f}, {0.0f, -2.0f}, {2.0f, 0.0f}, {0.0f, 2.0f}};
        for (const auto& rafOffset : OFFSETS)
        {
            // Each copy starts from the finished quad, so it shares its rotation and texture.
            Tevra_Quad2D xCopy = xQuad;
            for (u32 u = 0; u < 4; ++u)
            {
                xCopy.m_afX[u] += rafOffset[0];
                xCopy.m_afY[u] += rafOffset[1];
            }
            xCopy.SetColours(OUTLINE_COLOUR, OUTLINE_COLOUR, OUTLINE_COLOUR, OUTLINE_COLOUR);
            xCopy.Render(true);
        }
    }
    xQuad.SetColours(uColour, uColour, uColour, uColour);
    xQuad.Render(true);
}
