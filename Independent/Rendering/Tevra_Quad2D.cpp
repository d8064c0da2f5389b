/*
 * Fills the corners, texture coordinates and colours of a quad and passes a shifted copy to the
 * platform's batch. Callers set the rectangle, texture rectangle and colours, then call Render,
 * which goes through Draw. Clipping is the one step that depends on order: it reads the texture
 * rectangle already in the quad and overwrites it.
 */
#include "Independent/Rendering/Tevra_Quad2D.h"

#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"

#include <cmath>

void Tevra_Quad2D::SetRectangle(f32 fX, f32 fY, f32 fWidth, f32 fHeight)
{
    m_afX[0] = fX;
    m_afY[0] = fY;
    m_afX[1] = fX + fWidth;
    m_afY[1] = fY;
    m_afX[2] = fX + fWidth;
    m_afY[2] = fY + fHeight;
    m_afX[3] = fX;
    m_afY[3] = fY + fHeight;
    m_bPositionSet = true;
}

void Tevra_Quad2D::SetTextureRectangle(f32 fU, f32 fV, f32 fWidth, f32 fHeight)
{
    m_afU[0] = fU;
    m_afV[0] = fV;
    m_afU[1] = fU + fWidth;
    m_afV[1] = fV;
    m_afU[2] = fU + fWidth;
    m_afV[2] = fV + fHeight;
    m_afU[3] = fU;
    m_afV[3] = fV + fHeight;
}

void Tevra_Quad2D::SetColours(u32 uTopLeft, u32 uTopRight, u32 uBottomLeft, u32 uBottomRight)
{
    m_auColour[0] = uTopLeft;
    m_auColour[1] = uTopRight;
    // The arguments come row by row, while the corners run clockwise, so the last two change
    // places.
    m_auColour[2] = uBottomRight;
    m_auColour[3] = uBottomLeft;
    m_bColoursSet = true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Quad2D::SetClippedRectangle
//   The texture is read as an axis-aligned rectangle (u0..u1 across, v0..v3 down) and cut by the same share as
//   the rectangle.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Quad2D::SetClippedRectangle(f32 fX, f32 fY, f32 fWidth, f32 fHeight, f32 fClipLeft, f32 fClipTop,
                                       f32 fClipRight, f32 fClipBottom)
{
    f32 fNewX = fX;
    f32 fNewY = fY;
    f32 fNewWidth = fWidth;
    f32 fNewHeight = fHeight;
    // Cutting the left or top moves that edge and shortens the size by the same amount. With x 10,
    // width 100 and a clip left of 30, x becomes 30 and the width 80.
    if (fX < fClipLeft)
    {
        fNewWidth = fWidth - (fClipLeft - fX);
        fNewX = fClipLeft;
    }
    if (fY < fClipTop)
    {
        fNewHeight = fHeight - (fClipTop - fY);
        fNewY = fClipTop;
    }
    // Measured from the edge already moved, so a rectangle sticking out on both sides is cut
    // twice. With the example above and a clip right of 90, 30 + 80 = 110 is too far and the width
    // becomes 60.
    if (fNewX + fNewWidth > fClipRight)
        fNewWidth = fClipRight - fNewX;
    if (fNewY + fNewHeight > fClipBottom)
        fNewHeight = fClipBottom - fNewY;

    // The new size is never larger than the given one, so a width or height of 0 or less also ends
    // here and the divisions below have a positive divisor. The texture rectangle is lost and has
    // to be set again before the quad is reused.
    if (fNewWidth <= 0.0f || fNewHeight <= 0.0f)
    {
        for (u32 u = 0; u < 4; ++u)
            m_afX[u] = m_afY[u] = m_afU[u] = m_afV[u] = 0.0f;
        return;
    }

    // Texture units per pixel. A texture range of 0 to 1 over 100 pixels gives 0.01, so the cut
    // from 10..110 to 30..90 leaves 0.2 to 0.8.
    f32 fScaleU = (m_afU[1] - m_afU[0]) / fWidth;
    f32 fScaleV = (m_afV[3] - m_afV[0]) / fHeight;
    // A texture rectangle with no extent gets a tiny slope in place of 0; over 100 pixels it adds
    // up to just 1e-7.
    if (fScaleU == 0.0f)
        fScaleU = 1e-9f;
    if (fScaleV == 0.0f)
        fScaleV = 1e-9f;
    const f32 fLeft = m_afU[0] + (fNewX - fX) * fScaleU;
    const f32 fTop = m_afV[0] + (fNewY - fY) * fScaleV;
    const f32 fRight = fLeft + fScaleU * fNewWidth;
    const f32 fBottom = fTop + fScaleV * fNewHeight;
    // The old coordinates are overwritten here, so clipping the same quad again without a new
    // SetTextureRectangle would cut the part already cut.
    m_afU[0] = fLeft;
    m_afU[1] = fRight;
    m_afU[2] = fRight;
    m_afU[3] = fLeft;
    m_afV[0] = fTop;
    m_afV[1] = fTop;
    m_afV[2] = fBottom;
    m_afV[3] = fBottom;
    SetRectangle(fNewX, fNewY, fNewWidth, fNewHeight);
}

// Turns the corners about the origin and then moves them to the centre. As y grows downwards, a
// positive angle turns clockwise on the screen: in a 40 x 20 quad turned by a quarter, the
// top-left corner (-20, -10) goes to (10, -20).
void Tevra_Quad2D::SetRotatedRectangle(f32 fCentreX, f32 fCentreY, f32 fWidth, f32 fHeight, f32 fAngle)
{
    const f32 fHalfWidth = fWidth * 0.5f;
    const f32 fHalfHeight = fHeight * 0.5f;
    const f32 afCornerX[4] = {-fHalfWidth, fHalfWidth, fHalfWidth, -fHalfWidth};
    const f32 afCornerY[4] = {-fHalfHeight, -fHalfHeight, fHalfHeight, fHalfHeight};
    const f32 fCos = std::cos(fAngle);
    const f32 fSin = std::sin(fAngle);
    for (u32 u = 0; u < 4; ++u)
    {
        m_afX[u] = afCornerX[u] * fCos - afCornerY[u] * fSin + fCentreX;
        m_afY[u] = afCornerY[u] * fCos + afCornerX[u] * fSin + fCentreY;
    }
    m_bPositionSet = false;
}

void Tevra_Quad2D::Render(bool bReset)
{
    // The queued copy is made here with the flags still set; clearing them afterwards affects this
    // quad alone.
    Draw();
    if (bReset)
    {
        m_bColoursSet = false;
        m_bPositionSet = false;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Quad2D::Draw
//   The queued copy takes the offset; the quad keeps its corners, so one kept from frame to frame lands in the
//   same place in every tile of a tiled screenshot.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Quad2D::Draw()
{
    Tevra_Quad2D xShifted = *this;
    const f32 fOffsetX = Tevra_VirtualScreen::GetOffsetX();
    const f32 fOffsetY = Tevra_VirtualScreen::GetOffsetY();
    for (u32 u = 0; u < 4; ++u)
    {
        xShifted.m_afX[u] += fOffsetX;
        xShifted.m_afY[u] += fOffsetY;
    }
    Tevra_Platform_Render::AddQuadToBatch(xShifted);
}

// The size is read on each call, so the quad follows a change of screen size. The top byte of the
// colour is its alpha: 0x80000000 darkens what lies beneath by about half.
void Tevra_Quad2D::FillScreen(u32 uColour)
{
    Tevra_Quad2D xQuad = {};
    xQuad.SetRectangle(0.0f, 0.0f, static_cast<f32>(Tevra_Render::GetScreenWidth()),
                       static_cast<f32>(Tevra_Render::GetScreenHeight()));
    xQuad.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    xQuad.SetColours(uColour, uColour, uColour, uColour);
    xQuad.m_iTexture = TEXTURE_NONE;
    xQuad.m_iBlend = 1;
    xQuad.Render(true);
}
