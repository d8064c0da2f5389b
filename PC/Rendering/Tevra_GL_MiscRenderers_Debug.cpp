// The debug shapes of lights and objects: light volumes and cones over the effects' unit sphere, swept spheres,
// camera-facing sprites and light coronas, blob shadows, and the effects' textured triangles. Each is drawn at once
// from memory through the current camera's view, sets the few states it needs and leaves blending off and depth
// writes on behind it.

#include "PC/Rendering/Tevra_GL_MiscRenderers.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Light/Tevra_Light.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/SpecialFX/Tevra_SpecialFX_System.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_Render_States.h"

#include <cmath>

namespace
{
// Position, colour, one set of texture coordinates: the sphere, sprite, corona, shadow and triangle vertex.
struct DebugShapeVertex
{
    f32 fX, fY, fZ;
    u32 uColour;
    f32 fU, fV;
};
static_assert(sizeof(DebugShapeVertex) == 24, "the debug shape vertex is packed");
constexpr u32 DEBUG_SHAPE_FVF = Tevra_D3DFVF::XYZ | Tevra_D3DFVF::DIFFUSE | Tevra_D3DFVF::Tex(1);
constexpr s32 DEBUG_TEXTURE_LOAD_GROUP = 1;
constexpr s32 DEBUG_CULL_NONE = 0;
constexpr s32 DEBUG_CULL_CLOCKWISE = 1;
constexpr s32 DEBUG_CULL_COUNTER_CLOCKWISE = 2;
constexpr u32 DEBUG_SPHERE_DRAWN_VERTICES = Tevra_SpecialFX_System::UNIT_SPHERE_TRIANGLES * 3;

// The texture of the name in the debug shapes' load group, loaded at once the first time it is asked for.
s32 DebugTexture(const char* pcName)
{
    bool bNew = false;
    const s32 iTexture = Tevra_TextureManagement::RequestTexture(pcName, DEBUG_TEXTURE_LOAD_GROUP, &bNew);
    if (bNew)
        Tevra_TextureManagement::LoadPendingTextures();
    return iTexture;
}

// The unit sphere's triangles, each vertex placed and coloured by the caller, drawn with the current states.
template <class PlaceVertex>
void DebugDrawSphereTriangles(PlaceVertex&& rxPlace)
{
    Tevra_SpecialFX_System::BuildUnitSphere();
    const Tevra_UnitSphereVertex* pxSphere = Tevra_SpecialFX_System::GetUnitSphereVertices();
    const u16* puIndices = Tevra_SpecialFX_System::GetUnitSphereIndices();
    DebugShapeVertex axPlaced[Tevra_SpecialFX_System::UNIT_SPHERE_VERTICES];
    for (u32 u = 0; u < Tevra_SpecialFX_System::UNIT_SPHERE_VERTICES; ++u)
    {
        const Tevra_Vector_3 xUnit(pxSphere[u].m_fX, pxSphere[u].m_fY, pxSphere[u].m_fZ);
        u32 uColour = 0;
        const Tevra_Vector_3 xPlaced = rxPlace(xUnit, uColour);
        // The fog texture wraps the sphere once round and from pole to pole.
        axPlaced[u] = {xPlaced.x, xPlaced.y, xPlaced.z, uColour, 0.5f + 0.5f * xUnit.x, 0.5f + 0.5f * xUnit.z};
    }
    DebugShapeVertex axDrawn[DEBUG_SPHERE_DRAWN_VERTICES];
    for (u32 u = 0; u < DEBUG_SPHERE_DRAWN_VERTICES; ++u)
        axDrawn[u] = axPlaced[puIndices[u]];
    Tevra_Direct3D::D3DDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleList,
                                               Tevra_SpecialFX_System::UNIT_SPHERE_TRIANGLES, axDrawn,
                                               sizeof(DebugShapeVertex));
}

// The texture stages, with no shader of an earlier pass left bound (passes that bind their own shaders do not tell
// the state cache).
void DebugFixedFunction()
{
    Tevra_Direct3D_Shaders::SetFixedFunction(DEBUG_SHAPE_FVF);
    Tevra_Direct3D_Shaders::SetPixelShader(Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE);
}

// Additive, seen through, both sides, in world space.
void DebugBeginSeeThrough(s32 iTexture)
{
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestTextureIndex(0, iTexture);
    rxStates.RequestTextureStageMode(0);
    rxStates.RequestAlphaBlendEnable(true);
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_ADDITIVE);
    rxStates.RequestCullMode(DEBUG_CULL_NONE);
    rxStates.RequestZWriteEnable(false);
    DebugFixedFunction();
    Tevra_Direct3D::D3DDevice->SetTransform(eTevra_D3DTransform::World, Tevra_D3DMatrix::Identity());
}

void DebugEndSeeThrough()
{
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_OPAQUE);
    rxStates.RequestZWriteEnable(true);
}

u32 DebugColourChannel(f32 fValue)
{
    if (!(fValue > 0.0f))
        return 0;
    return fValue >= 255.0f ? 255u : static_cast<u32>(fValue);
}

// A square facing the current camera round the centre, r and u its half sides, corners bottom-left, bottom-right,
// top-right, top-left.
void DebugFillFacingSquare(const Tevra_Vector_3& xCentre, const Tevra_Vector_3& xRight, const Tevra_Vector_3& xUp,
                      u32 uColour, DebugShapeVertex (&axOut)[4])
{
    const Tevra_Vector_3 axCorners[4] = {xCentre - xRight - xUp, xCentre + xRight - xUp, xCentre + xRight + xUp,
                                         xCentre - xRight + xUp};
    constexpr f32 UV[4][2] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    for (u32 u = 0; u < 4; ++u)
        axOut[u] = {axCorners[u].x, axCorners[u].y, axCorners[u].z, uColour, UV[u][0], UV[u][1]};
}

// One corona of the marker pass: a fifth of the size across, larger with distance beyond 10 units, brought one
// unit towards the camera so that the light's own fitting does not hide it.
void DrawMarkerCorona(const Tevra_Vector_3& xLight, f32 fSize, u32 uColour)
{
    const Tevra_Vector_3 xCamera = Tevra_Camera::GetCurrent().m_xPosition;
    Tevra_Vector_3 xToCamera = xCamera - xLight;
    const f32 fDistance = xToCamera.Magnitude();
    if (!(fDistance > 0.0f))
        return;
    xToCamera = xToCamera * (1.0f / fDistance);
    f32 fScaled = fSize * 0.2f;
    if (fDistance > 10.0f)
        fScaled *= 1.0f + (fDistance - 10.0f) * 0.05f;
    DebugShapeVertex axSquare[4];
    DebugFillFacingSquare(xLight + xToCamera, Tevra_Camera::GetRightVector(false) * fScaled,
                     Tevra_Camera::GetUpVector() * fScaled, uColour, axSquare);
    Tevra_Direct3D::D3DDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleFan, 2, axSquare, sizeof(DebugShapeVertex));
}

void BeginMarkerCoronas()
{
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestAlphaTest(false, Tevra_Render_States::DEFAULT_ALPHA_REFERENCE);
    DebugBeginSeeThrough(DebugTexture(Tevra_Direct3D_MiscRenderers::CORONA_TEXTURE));
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D_MiscRenderers::DrawLightVolume
//   Inside a cone, d = dot(vertex, direction) - cos(angle / 2) is positive: the vertex is white with alpha
//   min(256 d, 63), so the cone's edge fades in.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_MiscRenderers::DrawLightVolume(const Tevra_Vector_3& xPosition, f32 fRadius,
                                                   const Tevra_Vector_3* pxDirection, f32 fConeAngle, u32 uColour)
{
    if (!Tevra_Direct3D::D3DDevice)
        return;
    DebugBeginSeeThrough(DebugTexture(LIGHT_VOLUME_TEXTURE));
    const bool bCone = pxDirection && fConeAngle != 360.0f;
    const f32 fCosHalf = std::cos(fConeAngle * 0.5f * Tevra_Maths::PI / 180.0f);
    DebugDrawSphereTriangles([&](const Tevra_Vector_3& xUnit, u32& ruColour) {
        ruColour = uColour;
        if (bCone)
        {
            const f32 fInside = xUnit.DotProduct(*pxDirection) - fCosHalf;
            const s32 iAlpha = fInside > 0.0f ? static_cast<s32>(256.0f * fInside) : 0;
            ruColour = fInside > 0.0f ? static_cast<u32>(iAlpha < 63 ? iAlpha : 63) << 24 | 0x00FFFFFFu
                                      : LIGHT_CONE_OUTSIDE_COLOUR;
        }
        return xPosition + xUnit * fRadius;
    });
    DebugEndSeeThrough();
}

void Tevra_Direct3D_MiscRenderers::DrawLightCone(const Tevra_Vector_3& xPosition, f32 fRadius,
                                                 const Tevra_Vector_3& xDirection, f32 fConeAngle)
{
    DrawLightVolume(xPosition, fRadius, &xDirection, fConeAngle, LIGHT_CONE_COLOUR);
}

void Tevra_Direct3D_MiscRenderers::DrawLightSphere(const Tevra_Vector_3& xPosition, f32 fRadius, u32 uColour)
{
    DrawLightVolume(xPosition, fRadius, nullptr, 360.0f, uColour);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D_MiscRenderers::DrawSweptSphere
//   The unit vertices on the side facing the second point move by (second - first) / radius before the sphere is
//   scaled, which carries them the whole way.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_MiscRenderers::DrawSweptSphere(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo, f32 fRadius,
                                                   u32 uColour)
{
    if (!Tevra_Direct3D::D3DDevice || !(fRadius > 0.0f))
        return;
    DebugBeginSeeThrough(Tevra_Render_States::TEXTURE_NONE);
    const Tevra_Vector_3 xSweep = (xTo - xFrom) * (1.0f / fRadius);
    DebugDrawSphereTriangles([&](const Tevra_Vector_3& xUnit, u32& ruColour) {
        ruColour = uColour;
        const Tevra_Vector_3 xMoved = xUnit.DotProduct(xSweep) > 0.0f ? xUnit + xSweep : xUnit;
        return xFrom + xMoved * fRadius;
    });
    DebugEndSeeThrough();
    Tevra_Render_States::Get().RequestCullMode(DEBUG_CULL_CLOCKWISE);
}

void Tevra_Direct3D_MiscRenderers::DrawSprite(const Tevra_Vector_3& xPosition, s32 iTexture, f32 fSize, u32 uColour)
{
    if (!Tevra_Direct3D::D3DDevice)
        return;
    const f32 fDistance = (Tevra_Camera::GetCurrent().m_xPosition - xPosition).Magnitude();
    const f32 fScaled = fDistance > 20.0f ? fSize * fDistance / 20.0f : fSize;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    if (iTexture == Tevra_Render_States::TEXTURE_STALE)
        rxStates.MarkTextureStale(0);
    else
        rxStates.RequestTextureIndex(0, iTexture);
    rxStates.RequestTextureStageMode(0);
    rxStates.RequestAlphaBlendEnable(true);
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_ALPHA);
    rxStates.RequestCullMode(DEBUG_CULL_COUNTER_CLOCKWISE);
    DebugFixedFunction();
    Tevra_Direct3D::D3DDevice->SetTransform(eTevra_D3DTransform::World, Tevra_D3DMatrix::Identity());
    DebugShapeVertex axSquare[4];
    DebugFillFacingSquare(xPosition, Tevra_Camera::GetRightVector(false) * fScaled, Tevra_Camera::GetUpVector() * fScaled,
                     uColour, axSquare);
    // Both windings: the cull preset may face either way with a mirrored view.
    const DebugShapeVertex axBoth[12] = {axSquare[0], axSquare[1], axSquare[2], axSquare[0], axSquare[2], axSquare[3],
                                         axSquare[0], axSquare[2], axSquare[1], axSquare[0], axSquare[3], axSquare[2]};
    Tevra_Direct3D::D3DDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleList, 4, axBoth, sizeof(DebugShapeVertex));
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_OPAQUE);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D_MiscRenderers::DrawBlobShadow
//   y points down: the base of the box is its maximum y, and the patch lies 0.01 above it (below it, it would lie
//   under the ground it stands on and never show).
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_MiscRenderers::DrawBlobShadow(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xPosition)
{
    if (!Tevra_Direct3D::D3DDevice)
        return;
    const f32 fCentreX = xPosition.x + (xBox.MinX + xBox.MaxX) * 0.5f;
    const f32 fCentreZ = xPosition.z + (xBox.MinZ + xBox.MaxZ) * 0.5f;
    const f32 fHalfX = (xBox.MaxX - xBox.MinX) * 0.5f * 1.4f + 0.4f;
    const f32 fHalfZ = (xBox.MaxZ - xBox.MinZ) * 0.5f * 1.4f + 0.4f;
    const f32 fY = xPosition.y + xBox.MaxY - 0.01f;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestTextureIndex(0, DebugTexture(BLOB_SHADOW_TEXTURE));
    rxStates.RequestTextureStageMode(0);
    rxStates.RequestAlphaBlendEnable(true);
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_DARKEN);
    rxStates.RequestCullMode(DEBUG_CULL_NONE);
    rxStates.RequestZWriteEnable(false);
    DebugFixedFunction();
    Tevra_Direct3D::D3DDevice->SetTransform(eTevra_D3DTransform::World, Tevra_D3DMatrix::Identity());
    const DebugShapeVertex axQuad[4] = {
        {fCentreX - fHalfX, fY, fCentreZ - fHalfZ, BLOB_SHADOW_COLOUR, 0.0f, 0.0f},
        {fCentreX + fHalfX, fY, fCentreZ - fHalfZ, BLOB_SHADOW_COLOUR, 1.0f, 0.0f},
        {fCentreX + fHalfX, fY, fCentreZ + fHalfZ, BLOB_SHADOW_COLOUR, 1.0f, 1.0f},
        {fCentreX - fHalfX, fY, fCentreZ + fHalfZ, BLOB_SHADOW_COLOUR, 0.0f, 1.0f}};
    Tevra_Direct3D::D3DDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleFan, 2, axQuad, sizeof(DebugShapeVertex));
    DebugEndSeeThrough();
}

void Tevra_Direct3D_MiscRenderers::RenderCorona(const Tevra_Light& rxLight)
{
    if (!Tevra_Direct3D::D3DDevice)
        return;
    BeginMarkerCoronas();
    const Tevra_Light::Record& rxRecord = rxLight.m_xRecord;
    DrawMarkerCorona(rxRecord.m_xPos, rxRecord.m_fRange,
                     0xFF000000u | DebugColourChannel(rxRecord.m_fRed) << 16 | DebugColourChannel(rxRecord.m_fGreen) << 8 |
                         DebugColourChannel(rxRecord.m_fBlue));
    DebugEndSeeThrough();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D_MiscRenderers::RenderCoronas
//   A photon's colour is its light's scaled by half over 255: the marker shows it at the light's own brightness.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_MiscRenderers::RenderCoronas()
{
    if (!Tevra_Direct3D::D3DDevice)
        return;
    for (u32 u = 0; u < Tevra_Light::GetNumberOfLights(); ++u)
    {
        const Tevra_Light* pxLight = Tevra_Light::GetLight(u);
        if (pxLight && (pxLight->m_xRecord.m_uFlags & Tevra_Light::FLAG_MARKER))
            RenderCorona(*pxLight);
    }
    BeginMarkerCoronas();
    Tevra_Photon::ForEachPhoton(
        [](Tevra_Photon& rxPhoton, void*) {
            if (!(rxPhoton.m_uFlags & Tevra_Photon::FLAG_ACTIVE) || !(rxPhoton.m_fRange > 0.0f))
                return;
            DrawMarkerCorona(rxPhoton.m_xPos, rxPhoton.m_fRange,
                             0xFF000000u | DebugColourChannel(rxPhoton.m_fRed * 510.0f) << 16 |
                                 DebugColourChannel(rxPhoton.m_fGreen * 510.0f) << 8 | DebugColourChannel(rxPhoton.m_fBlue * 510.0f));
        },
        nullptr, false, true);
    DebugEndSeeThrough();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D_MiscRenderers::DrawTexturedTriangle
//   Drawn in both windings, so that it shows from either side whatever the cull preset.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_MiscRenderers::DrawTexturedTriangle(const Tevra_TexturedTriangle& rxTriangle, s32 iTexture,
                                                        u32 uColour)
{
    if (!Tevra_Direct3D::D3DDevice)
        return;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    if (iTexture == Tevra_Render_States::TEXTURE_STALE)
        rxStates.MarkTextureStale(0);
    else
        rxStates.RequestTextureIndex(0, iTexture);
    rxStates.RequestAlphaBlendEnable(true);
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_ALPHA);
    DebugFixedFunction();
    DebugShapeVertex axCorners[3];
    for (u32 u = 0; u < 3; ++u)
        axCorners[u] = {rxTriangle.afPositions[u * 3], rxTriangle.afPositions[u * 3 + 1],
                        rxTriangle.afPositions[u * 3 + 2], uColour, rxTriangle.afU[u], rxTriangle.afV[u]};
    const DebugShapeVertex axBoth[6] = {axCorners[0], axCorners[1], axCorners[2],
                                        axCorners[0], axCorners[2], axCorners[1]};
    Tevra_Direct3D::D3DDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleList, 2, axBoth, sizeof(DebugShapeVertex));
    Tevra_Render::AddPolygons(2, 1, Tevra_Render::POLYGON_COUNTER_MESHES);
}
