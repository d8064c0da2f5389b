#include "PC/Rendering/Tevra_GL_MiscRenderers.h"

#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_Render_States.h"

#include <cmath>

namespace
{
// World lines: position and colour.
struct LineVertex
{
    f32 fX, fY, fZ;
    u32 uColour;
};
static_assert(sizeof(LineVertex) == 16, "the world line vertex is packed");
constexpr u32 LINE_FVF = Tevra_D3DFVF::XYZ | Tevra_D3DFVF::DIFFUSE;
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D_MiscRenderers::DrawLine3D
//   The white texture and the plain texture stage leave the vertex colour as it is.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_MiscRenderers::DrawLine3D(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo, u32 uColour)
{
    if (!Tevra_Direct3D::D3DDevice)
        return;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestTextureIndex(0, Tevra_Render_States::TEXTURE_NONE);
    rxStates.RequestTextureStageMode(0);
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_ALPHA);
    Tevra_Direct3D_Shaders::SetFixedFunction(LINE_FVF);
    const LineVertex axVertices[2] = {{xFrom.x, xFrom.y, xFrom.z, uColour}, {xTo.x, xTo.y, xTo.z, uColour}};
    Tevra_Direct3D::D3DDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::LineList, 1, axVertices, sizeof(LineVertex));
}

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
