#include "PC/Rendering/Tevra_GL_MiscRenderers.h"

#include "Independent/Rendering/Tevra_Quad2D.h"

#include <cmath>

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D_MiscRenderers::DrawLine2D
//   Pixel (x, y) covers x..x+1, y..y+1: the line runs between the end pixels' centres and is widened by half a
//   pixel on every side, so a horizontal or vertical line fills exactly the pixels from one end to the other.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_MiscRenderers::DrawLine2D(f32 fStartX, f32 fStartY, f32 fEndX, f32 fEndY, u32 uColour)
{
    const f32 fDX = fEndX - fStartX;
    const f32 fDY = fEndY - fStartY;
    const f32 fLength = std::sqrt(fDX * fDX + fDY * fDY);
    const f32 fAngle = fLength > 0.0f ? std::atan2(fDY, fDX) : 0.0f;
    Tevra_Quad2D xQuad = {};
    xQuad.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    xQuad.SetRotatedRectangle((fStartX + fEndX) * 0.5f + 0.5f, (fStartY + fEndY) * 0.5f + 0.5f, fLength + 1.0f, 1.0f,
                              fAngle);
    xQuad.SetColours(uColour, uColour, uColour, uColour);
    xQuad.m_iTexture = Tevra_Quad2D::TEXTURE_NONE;
    xQuad.m_iBlend = 1;
    xQuad.Render(true);
}
