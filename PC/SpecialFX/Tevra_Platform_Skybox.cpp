#include "Independent/SpecialFX/Tevra_Platform_Skybox.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Rendering/Tevra_Fog.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/SpecialFX/Tevra_Skybox.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_Render_States.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr u32 SKY_FVF = Tevra_D3DFVF::XYZ | Tevra_D3DFVF::DIFFUSE | Tevra_D3DFVF::SPECULAR | Tevra_D3DFVF::Tex(1);
// The texture-stage presets of the faces: the texture x the tint, or the texture alone under an opaque white tint.
constexpr s32 SKY_STAGES_TINTED = 0;
constexpr s32 SKY_STAGES_PLAIN = 8;
constexpr u32 SKY_OPAQUE_WHITE = 0xFFFFFFFFu;

s32 s_aiTextures[Tevra_Skybox::NUM_SLOTS] = {-1, -1, -1, -1, -1, -1, -1, -1};

u32 Channel(f32 fValue)
{
    const f32 fRounded = std::nearbyint(fValue);
    if (!(fRounded > 0.0f))
        return 0;
    return fRounded >= 255.0f ? 255u : static_cast<u32>(fRounded);
}

void SetStage0Sampler(eTevra_D3DAddress eAddress, eTevra_D3DFilter eMip = eTevra_D3DFilter::Point)
{
    Tevra_Direct3D::D3DDevice->SetSamplerState(
        0, Tevra_D3DSampler{eTevra_D3DFilter::Linear, eTevra_D3DFilter::Linear, eMip, eAddress, eAddress, 1});
}

// The name a face's texture is asked for by: the mirrored faces take their neighbour's.
const char* NameOfSlot(u32 uSlot)
{
    if (uSlot == 2 && Tevra_Skybox::GetMirrorA())
        return Tevra_Skybox::GetLayerName(1);
    if (uSlot == 4 && Tevra_Skybox::GetMirrorB())
        return Tevra_Skybox::GetLayerName(3);
    return Tevra_Skybox::GetLayerName(uSlot);
}

// The largest side of the faces' textures, or 0 when a face's texture is loaded but its size is unknown.
u32 LargestFaceSide()
{
    u32 uLargest = 1;
    for (u32 uFace = 0; uFace < Tevra_Skybox::NUM_FACES; ++uFace)
    {
        const s32 iTexture = s_aiTextures[uFace];
        if (iTexture < 0)
            continue;
        const u32 uSide = std::max(Tevra_PlatformTextureManagement::GetWidth(iTexture),
                                   Tevra_PlatformTextureManagement::GetHeight(iTexture));
        if (uSide == 0)
            return 0;
        uLargest = std::max(uLargest, uSide);
    }
    return uLargest;
}

// The fewest pixels a radian of view covers in the active views: at a view's centre, along its narrower scale
// (further out a flat screen spreads the same angle over more pixels).
f32 FewestPixelsPerRadian()
{
    f32 fFewest = 0.0f;
    bool bAny = false;
    for (u32 uCamera = 0; uCamera < Tevra_Camera::GetNumberOfCameras(); ++uCamera)
    {
        Tevra_Camera::SetCurrentCamera(uCamera);
        if (!Tevra_Camera::IsCameraActive())
            continue;
        const Tevra_D3DViewport xViewport = Tevra_Direct3D::BuildCameraViewport();
        const Tevra_D3DMatrix xProjection = Tevra_Direct3D::BuildProjectionMatrix();
        const f32 fAcross = 0.5f * static_cast<f32>(xViewport.uWidth) * std::fabs(xProjection.m[0][0]);
        const f32 fDown = 0.5f * static_cast<f32>(xViewport.uHeight) * std::fabs(xProjection.m[1][1]);
        const f32 fView = std::min(fAcross, fDown);
        fFewest = bAny ? std::min(fFewest, fView) : fView;
        bAny = true;
    }
    return fFewest;
}
} // namespace

void Tevra_Platform_Skybox::LoadTextures()
{
    const s32 iGroup = Tevra_TextureManagement::GetLoadGroup();
    for (u32 uSlot = 0; uSlot < Tevra_Skybox::NUM_SLOTS; ++uSlot)
        s_aiTextures[uSlot] = Tevra_TextureManagement::RequestTexture(NameOfSlot(uSlot), iGroup);
    Tevra_TextureManagement::LoadPendingTextures();
    for (s32& riTexture : s_aiTextures)
    {
        if (riTexture < 0)
        {
            riTexture = -1;
            continue;
        }
        if (Tevra_TextureManagement::GetLoaded(riTexture) < 1)
        {
            Tevra_TextureManagement::ReleaseTexture(riTexture);
            riTexture = -1;
        }
    }
}

void Tevra_Platform_Skybox::Release()
{
    for (s32& riTexture : s_aiTextures)
        riTexture = -1;
}

s32 Tevra_Platform_Skybox::GetTextureIndex(u32 uSlot)
{
    return uSlot < Tevra_Skybox::NUM_SLOTS ? s_aiTextures[uSlot] : -1;
}

void Tevra_Platform_Skybox::BuildColours(u32& ruDiffuse, u32& ruSpecular)
{
    const f32 fBlend = Tevra_Fog::IsFogEnabled() ? Tevra_Fog::GetBlendFactor() : 0.0f;
    const Tevra_Vector_3 xSky = Tevra_Skybox::GetSkyColour();
    const f32 fKeep = 1.0f - fBlend;
    ruDiffuse = 0xFF000000u | Channel(xSky.x * fKeep) << 16 | Channel(xSky.y * fKeep) << 8 | Channel(xSky.z * fKeep);
    const Tevra_ColourRGBA xFog = Tevra_Fog::GetFogColour();
    const f32 fScale = fBlend * 255.0f;
    ruSpecular = Channel(xFog.a * fScale) << 24 | Channel(xFog.r * fScale) << 16 | Channel(xFog.g * fScale) << 8 |
                 Channel(xFog.b * fScale);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Platform_Skybox::BuildFace
//   Each corner turns about y: x' = x cos + z sin, z' = z cos - x sin. A mirrored face exchanges its vertices'
//   heights (vertex 0 takes vertex 1's, vertices 1 and 2 vertex 0's, vertex 3 vertex 1's), so its texture shows
//   upside down.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Platform_Skybox::BuildFace(u32 uFace, f32 fRotation, bool bMirror, u32 uDiffuse, u32 uSpecular,
                                      Vertex (&axOut)[4])
{
    const f32 fCos = std::cos(fRotation);
    const f32 fSin = std::sin(fRotation);
    for (u32 u = 0; u < 4; ++u)
    {
        const f32* pfCorner = Tevra_Skybox::CORNERS[Tevra_Skybox::FACE_CORNERS[uFace % Tevra_Skybox::NUM_FACES][u]];
        const f32 fX = pfCorner[0] * HALF_SIZE;
        const f32 fY = pfCorner[1] * HALF_SIZE;
        const f32 fZ = pfCorner[2] * HALF_SIZE;
        axOut[u] = Vertex{fX * fCos + fZ * fSin, fY, fZ * fCos - fX * fSin, uDiffuse, uSpecular, Tevra_Skybox::FACE_UV[u][0],
                          Tevra_Skybox::FACE_UV[u][1]};
    }
    if (bMirror)
    {
        const f32 fY0 = axOut[0].y;
        const f32 fY1 = axOut[1].y;
        axOut[0].y = fY1;
        axOut[1].y = fY0;
        axOut[2].y = fY0;
        axOut[3].y = fY1;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Platform_Skybox::IsAlwaysMagnified
//   Seen from the centre, a face is most edge-on at the cube's corners: there, along the face's diagonal, a world
//   unit subtends 1 / (3 x half-size) radians, so a texel (2 x half-size / side) subtends 2 / (3 x side) radians.
//   A view spreads each radian over at least its centre's pixels per radian, so every texel covers at least a
//   pixel once that scale reaches 1.5 x side.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Platform_Skybox::IsAlwaysMagnified(f32 fPixelsPerRadian, u32 uTextureSide)
{
    return uTextureSide > 0 && fPixelsPerRadian >= 1.5f * static_cast<f32>(uTextureSide);
}

void Tevra_Platform_Skybox::RenderBox(bool bOnFarPlane)
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    if (!pxDevice || rxStates.GetFillMode())
        return;
    u32 uDiffuse = 0;
    u32 uSpecular = 0;
    BuildColours(uDiffuse, uSpecular);

    rxStates.RequestCullMode(0);
    rxStates.RequestZWriteEnable(false);
    // On the far plane the box passes only where the depth buffer still holds its clear value; the depth test the
    // level was drawn with is put back after.
    const bool bZEnable = rxStates.GetZEnable();
    const Tevra_D3DSampler xStage0 = pxDevice->GetSamplerState(0);
    const s32 iZFunc = rxStates.GetZFunc();
    if (bOnFarPlane)
    {
        rxStates.RequestZEnable(true);
        rxStates.RequestZFunc(Tevra_Render_States::DEPTH_LESS_EQUAL);
    }
    rxStates.RequestAlphaBlendEnable(false);
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_OPAQUE);
    // The box covers every pixel of sky, so what each of them costs counts: an untinted sky is its texture alone,
    // a sky with no fog in it adds nothing, and a texture never shrunk on screen is read from its full-size level
    // without working out which level each pixel needs (the level chosen would be that one anyway).
    rxStates.RequestTextureStageMode(uDiffuse == SKY_OPAQUE_WHITE ? SKY_STAGES_PLAIN : SKY_STAGES_TINTED);
    Tevra_Direct3D_Shaders::SetFixedFunction(SKY_FVF);
    const u32 uPreviousCamera = Tevra_Camera::GetCurrentCameraIndex();
    const bool bMagnified = IsAlwaysMagnified(FewestPixelsPerRadian(), LargestFaceSide());
    SetStage0Sampler(eTevra_D3DAddress::Clamp, bMagnified ? eTevra_D3DFilter::None : eTevra_D3DFilter::Point);
    pxDevice->SetSpecularEnable((uSpecular & 0x00FFFFFFu) != 0);

    for (u32 uFace = 0; uFace < Tevra_Skybox::NUM_FACES; ++uFace)
    {
        const bool bMirror = (uFace == 2 && Tevra_Skybox::GetMirrorA()) || (uFace == 4 && Tevra_Skybox::GetMirrorB());
        Vertex axFace[4];
        BuildFace(uFace, Tevra_Skybox::GetRotation(), bMirror, uDiffuse, uSpecular, axFace);
        rxStates.RequestTextureIndex(0, s_aiTextures[uFace]);
        for (u32 uCamera = 0; uCamera < Tevra_Camera::GetNumberOfCameras(); ++uCamera)
        {
            Tevra_Camera::SetCurrentCamera(uCamera);
            if (!Tevra_Camera::IsCameraActive())
                continue;
            if (bOnFarPlane)
                Tevra_Direct3D::SetCameraViewport(1.0f, 1.0f);
            else
                Tevra_Direct3D::SetCameraViewport();
            Tevra_D3DMatrix xWorld = Tevra_D3DMatrix::Identity();
            const Tevra_Vector_3& rxPosition = Tevra_Camera::GetCurrent().m_xPosition;
            xWorld.m[3][0] = rxPosition.x;
            xWorld.m[3][1] = rxPosition.y;
            xWorld.m[3][2] = rxPosition.z;
            pxDevice->SetTransform(eTevra_D3DTransform::World, xWorld);
            pxDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleFan, 2, axFace, sizeof(Vertex));
        }
    }
    if (uPreviousCamera < TEVRA_MAX_NO_OF_CAMERAS && Tevra_Camera::GetCurrentCameraIndex() != uPreviousCamera)
        Tevra_Camera::SetCurrentCamera(uPreviousCamera);

    SetStage0Sampler(eTevra_D3DAddress::Wrap);
    if (bOnFarPlane)
    {
        Tevra_Direct3D::SetCameraViewport();
        rxStates.RequestZEnable(bZEnable);
        rxStates.RequestZFunc(iZFunc);
        pxDevice->SetSamplerState(0, xStage0);
    }
    pxDevice->SetTransform(eTevra_D3DTransform::World, Tevra_D3DMatrix::Identity());
    rxStates.RequestZWriteEnable(true);
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_ALPHA);
    pxDevice->SetSpecularEnable(false);
}
