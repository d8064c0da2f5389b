/*
 * Draws light beams as camera-facing ribbons added onto the picture. BeginBeams sets the render
 * states, SetCamera the viewport, DrawBeam builds and submits one beam, and EndBeams closes the
 * pass. They share s_bOpen, which stays false without a device, so the calls in between submit
 * nothing. BuildShape and PackColour only compute from their arguments and touch no device state.
 */
#include "Independent/SpecialFX/Tevra_Platform_SFX.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TiledTextureManagement.h"
#include "Independent/SpecialFX/Tevra_Beam.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_Render_States.h"

#include <cmath>

namespace
{
constexpr u32 BEAM_FVF = Tevra_D3DFVF::XYZ | Tevra_D3DFVF::DIFFUSE | Tevra_D3DFVF::Tex(1);
constexpr f32 END_ON_TOLERANCE = 0.0002f;

Tevra_Vector_3 Normalised(Tevra_Vector_3 xVector)
{
    xVector.Normalise();
    return xVector;
}

Tevra_Platform_Beam::Vertex MakeVertex(const Tevra_Vector_3& xPosition, u32 uColour, f32 fU, f32 fV)
{
    return {xPosition.x, xPosition.y, xPosition.z, uColour, fU, fV};
}

bool s_bOpen = false;
} // namespace

u32 Tevra_Platform_Beam::PackColour(const f32 (&afColour)[4])
{
    const auto Byte = [](f32 f) -> u32 {
        // Written as a negated test so that a NaN also becomes 0. In the rounding below, 0.5 gives
        // 127.5 and so 128.
        if (!(f > 0.0f))
            return 0;
        if (f >= 1.0f)
            return 255;
        return static_cast<u32>(std::lround(f * 255.0f));
    };
    // The input order is red, green, blue, alpha: {1, 0.5, 0, 1} packs to 0xFFFF8000.
    return Byte(afColour[3]) << 24 | Byte(afColour[0]) << 16 | Byte(afColour[1]) << 8 | Byte(afColour[2]);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Platform_Beam::BuildShape
// ---------------------------------------------------------------------------------------------------------------
Tevra_Platform_Beam::Shape Tevra_Platform_Beam::BuildShape(const Tevra_Beam& rxBeam, const Tevra_Vector_3& xCamera,
                                                           const Tevra_Vector_3& xForward,
                                                           const Tevra_TextureTile& rxTile)
{
    const f32 fUA = rxTile.m_fU0;
    const f32 fVA = rxTile.m_fV0;
    const f32 fUB = rxTile.m_fU1;
    const f32 fVB = rxTile.m_fV1;
    const f32 fUM = (fUA + fUB) * 0.5f;
    const f32 fVM = (fVA + fVB) * 0.5f;

    const Tevra_Vector_3& xStart = rxBeam.m_xStart;
    const Tevra_Vector_3 xEnd = rxBeam.GetEndPoint();
    const Tevra_Vector_3 xToCamera = Normalised(xCamera - xStart);
    // Perpendicular to both the beam and the line of sight, so the ribbon's width faces the
    // camera. The cross product vanishes when those two are parallel, which the test below
    // catches.
    Tevra_Vector_3 xSide0 = Normalised(rxBeam.m_xDirection.CrossProduct(xToCamera));
    if (xSide0.MagnitudeSquared() == 0.0f)
    {
        // Pointing exactly at the camera: any axis across the view will do for the squares.
        xSide0 = Normalised(xForward.CrossProduct({0.0f, 1.0f, 0.0f}));
        // Looking straight up or down makes the first axis parallel to the view as well, so a
        // second one is tried.
        if (xSide0.MagnitudeSquared() == 0.0f)
            xSide0 = Normalised(xForward.CrossProduct({1.0f, 0.0f, 0.0f}));
    }
    // Both axes lie in the screen plane. xAlong points backwards, against the beam: looking along
    // +z at a beam running to +x, it is -x. That is why the start's tip adds it and the end's tip
    // subtracts it.
    const Tevra_Vector_3 xAlong = Normalised(xForward.CrossProduct(xSide0));
    const Tevra_Vector_3 xSide = xForward.CrossProduct(xAlong);

    f32 fW0 = 0.0f;
    f32 fW1 = 0.0f;
    rxBeam.GetWidths(fW0, fW1);
    f32 afC0[4];
    f32 afC1[4];
    rxBeam.GetColours(afC0, afC1);
    const u32 uC0 = PackColour(afC0);
    const u32 uC1 = PackColour(afC1);

    // The strip form fills only the first six vertices and leaves the last two unset, so bEndOn
    // has to be checked before reading them.
    Shape xShape;
    Vertex* pxV = xShape.axVertices;
    if (std::fabs(rxBeam.m_xDirection.DotProduct(xToCamera)) <= 1.0f - END_ON_TOLERANCE)
    {
        // Six strip vertices make four triangles: a cap, two for the body, a cap. On a tile
        // spanning 0 to 1 the start tip takes (0, 0), its sides (0, 0.5) and (0.5, 0), the end's
        // sides (0.5, 1) and (1, 0.5), and its tip (1, 1), so the beam follows the tile's
        // diagonal.
        pxV[0] = MakeVertex(xStart + xAlong * fW0, uC0, fUA, fVA);
        pxV[1] = MakeVertex(xStart - xSide * fW0, uC0, fUA, fVM);
        pxV[2] = MakeVertex(xStart + xSide * fW0, uC0, fUM, fVA);
        pxV[3] = MakeVertex(xEnd - xSide * fW1, uC1, fUM, fVB);
        pxV[4] = MakeVertex(xEnd + xSide * fW1, uC1, fUB, fVM);
        pxV[5] = MakeVertex(xEnd - xAlong * fW1, uC1, fUB, fVB);
        return xShape;
    }
    // End on: a square facing the camera at each end; the fourth corner repeats the second's coordinates.
    xShape.bEndOn = true;
    // The corners go round the square in order, as a triangle fan needs; the strip's order would
    // fold it.
    pxV[0] = MakeVertex(xStart - xSide * fW0, uC0, fUA, fVM);
    pxV[1] = MakeVertex(xStart + xAlong * fW0, uC0, fUA, fVA);
    pxV[2] = MakeVertex(xStart + xSide * fW0, uC0, fUM, fVA);
    pxV[3] = MakeVertex(xStart - xAlong * fW0, uC0, fUA, fVA);
    pxV[4] = MakeVertex(xEnd - xSide * fW1, uC1, fUB, fVM);
    pxV[5] = MakeVertex(xEnd + xAlong * fW1, uC1, fUB, fVB);
    pxV[6] = MakeVertex(xEnd + xSide * fW1, uC1, fUM, fVB);
    pxV[7] = MakeVertex(xEnd - xAlong * fW1, uC1, fUB, fVB);
    return xShape;
}

void Tevra_Platform_Beam::BeginBeams(s32 iTexture)
{
    s_bOpen = Tevra_Direct3D::D3DDevice != nullptr;
    if (!s_bOpen)
        return;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    // Beams still test against the scene's depth but leave none of their own, so crossing beams do
    // not cut each other out.
    rxStates.RequestZWriteEnable(false);
    rxStates.RequestTextureStageMode(0);
    rxStates.RequestCullMode(0);
    rxStates.RequestAlphaBlendEnable(true);
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_ADDITIVE);
    rxStates.RequestTextureIndex(0, iTexture);
    Tevra_Direct3D_Shaders::SetFixedFunction(BEAM_FVF);
}

void Tevra_Platform_Beam::SetCamera()
{
    if (s_bOpen)
        Tevra_Direct3D::SetCameraViewport();
}

void Tevra_Platform_Beam::DrawBeam(const Tevra_Beam& rxBeam)
{
    if (!rxBeam.m_pxTemplate)
        return;
    const Tevra_TextureTile* pxTileInfo = Tevra_TiledTextureManagement::GetTile(rxBeam.m_pxTemplate->iTileHandle);
    if (!TEVRA_VERIFY(pxTileInfo, "pxTileInfo"))
        return;
    const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCurrent();
    const Shape xShape = BuildShape(rxBeam, rxCamera.m_xPosition, Tevra_Camera::GetForwardVector(false), *pxTileInfo);
    if (xShape.bEndOn)
    {
        if (s_bOpen)
        {
            // The squares are separate fans, vertices 0 to 3 and 4 to 7, because one fan would
            // join them through its first vertex.
            Tevra_Direct3D::D3DDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleFan, 2, &xShape.axVertices[0],
                                                       sizeof(Vertex));
            Tevra_Direct3D::D3DDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleFan, 2, &xShape.axVertices[4],
                                                       sizeof(Vertex));
        }
        Tevra_Render::AddPolygons(4, 3, Tevra_Render::POLYGON_COUNTER_MESHES);
        return;
    }
    if (s_bOpen)
        Tevra_Direct3D::D3DDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleStrip, 4, xShape.axVertices,
                                                   sizeof(Vertex));
    // Either form is four triangles, and they are counted even when no device drew them.
    Tevra_Render::AddPolygons(4, 3, Tevra_Render::POLYGON_COUNTER_MESHES);
}

void Tevra_Platform_Beam::EndBeams()
{
    // Only depth writes are restored; blending, culling and the texture stay as BeginBeams set
    // them, so the next drawing must request its own.
    if (s_bOpen)
        Tevra_Render_States::Get().RequestZWriteEnable(true);
    s_bOpen = false;
}
