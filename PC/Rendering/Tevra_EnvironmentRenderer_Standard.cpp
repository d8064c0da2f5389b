#include "PC/Rendering/Tevra_EnvironmentRenderer_Standard.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/Rendering/Tevra_Fog.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Core/Tevra_Timers.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "PC/Rendering/Tevra_EnvironmentGeometry.h"
#include "PC/Rendering/Tevra_EnvironmentShading.h"
#include "PC/Rendering/Tevra_MeshConstants.h"
#include "PC/Rendering/Tevra_Render_States.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <vector>

using Standard = Tevra_EnvironmentRenderer_Standard;
using Materials = Tevra_Material_System;

namespace
{
using Tevra_Maths::TWO_PI;

// The vertex-shader rows of the passes.
constexpr u32 VS_AMBIENT = 26;
constexpr u32 VS_DYNAMIC = 25;
constexpr u32 VS_TEXTURED = 27;
constexpr u32 VS_DETAIL = 28;
constexpr u32 VS_REFLECTIVE = 29;
constexpr u32 VS_FLOWING_WATER = 22;
constexpr u32 VS_FOG_LINEAR = 31;
constexpr u32 VS_FOG_CURVE = 32;
constexpr u32 VS_TEXTURED_PHOTONS = 62;
constexpr u32 VS_TEXTURED_PHOTONS_LEVEL = 63;
constexpr s32 PS_SPHERE_MAP_ROW = 7;
constexpr s32 PS_LIT_TEXTURE_ROW = 17;
constexpr s32 PS_LIT_TWO_TEXTURES_ROW = 18;
// The rows that add one, two or three photons' light to the pre-lit colour: alone, then x the base texture, then x
// the two blended base textures.
constexpr s32 PS_PHOTONS_AMBIENT_ROW = 35;
constexpr s32 PS_PHOTONS_TEXTURE_ROW = 38;
constexpr s32 PS_PHOTONS_TWO_TEXTURES_ROW = 41;
// The same nine for a level strip, which reads the attenuation map's height part once a vertex.
constexpr s32 PS_LEVEL_PHOTONS_ROWS = 9;
// The first of the vertex rows that hold the photons added in the ambient pass, and how many each takes.
constexpr u32 PHOTON_REGISTERS = 40;
constexpr u32 REGISTERS_PER_PHOTON = 6;
// The texture-stage preset of the diffuse colour alone.
constexpr s32 DIFFUSE_ONLY_PRESET = 17;

Tevra_EnvironmentWaterAnimation s_xStandardWater;
u32 s_auStandardStripsDrawn[Standard::NUM_PASSES] = {};
bool s_bTexturesRequested = false;
s32 s_iStandardAttenuationTexture = -1;
s32 s_iDetailTexture = -1;
s32 s_iSplashTexture = -1;
u32 s_uStandardBoundBuffer = 0xFFFFFFFF;

// The photons the current camera's modules find this frame (none on a module it does not see), by mesh.
struct ModulePhotons
{
    u32 uCount = 0;
    Tevra_Photon* apxPhotons[Tevra_Photon::MAX_FOUND_PHOTONS] = {};
};
std::vector<ModulePhotons> s_axModulePhotons;
// The current camera's view of each strip.
std::vector<Tevra_EnvironmentShading::StripView> s_axStandardStripViews;
// The photons whose light the ambient pass adds to a strip as it draws it (FoldsLight), those whose light it adds
// inside their light's rectangle alone (CutsLight), and whether some other photon's light falls on it, which the
// dynamic-light pass adds.
constexpr u32 MAX_FOLDED_PHOTONS = 3;
constexpr u32 MAX_CUT_PHOTONS = 2;
struct StripPhotons
{
    u32 uFolded = 0;
    const Tevra_Photon* apxFolded[MAX_FOLDED_PHOTONS] = {};
    u32 uCut = 0;
    const Tevra_Photon* apxCut[MAX_CUT_PHOTONS] = {};
    u32 aauCut[MAX_CUT_PHOTONS][4] = {};
    bool bOthers = false;
};
std::vector<StripPhotons> s_axStandardStripPhotons;

Tevra_EnvironmentGeometry& StandardStore()
{
    return Tevra_EnvironmentGeometry::Standard();
}

bool IsFlowingOrAdditive(s32 iMaterial)
{
    return Materials::IsFlowingWater(iMaterial) || Materials::IsAdditive(iMaterial);
}

bool HasTexture0(s32 iMaterial)
{
    return Materials::GetTextureIndex(iMaterial, 0) != -1;
}

// The texture offset of a strip's material: its texture animation's, else the second scroll for a scrolling
// material, else none.
void MaterialOffset(s32 iMaterial, f32& rfU, f32& rfV)
{
    rfU = rfV = 0.0f;
    if (Materials::GetAnimationFrameOffset(iMaterial, rfU, rfV))
        return;
    if (Materials::IsScrolling(iMaterial))
    {
        rfU = s_xStandardWater.m_fScrollU;
        rfV = s_xStandardWater.m_fScrollV;
    }
}

// Binds the strip's buffers when its buffer pair is not the bound one; false when the pair has none.
bool BindStripBuffers(const Tevra_EnvironmentStrip& rxStrip)
{
    const Tevra_EnvironmentBuffer& rxBuffer = StandardStore().GetBuffer(rxStrip.m_uBufferIndex);
    if (!rxBuffer.m_uVertexBuffer || !rxBuffer.m_uIndexBuffer)
        return false;
    if (rxStrip.m_uBufferIndex != s_uStandardBoundBuffer)
    {
        Tevra_Direct3D::D3DDevice->SetStreamSource(rxBuffer.m_uVertexBuffer, Tevra_EnvironmentGeometry::STANDARD_VERTEX_BYTES);
        Tevra_Direct3D::D3DDevice->SetIndices(rxBuffer.m_uIndexBuffer);
        s_uStandardBoundBuffer = rxStrip.m_uBufferIndex;
    }
    return true;
}

// One draw of a strip; a strip drawn in parts counts once in its pass.
void DrawStripPart(const Tevra_EnvironmentStrip& rxStrip)
{
    if (!BindStripBuffers(rxStrip))
        return;
    const eTevra_D3DPrimitive ePrimitive =
        StandardStore().DrawsTriangleStrips() ? eTevra_D3DPrimitive::TriangleStrip : eTevra_D3DPrimitive::TriangleList;
    Tevra_Direct3D::D3DDevice->DrawIndexedPrimitive(ePrimitive, 0, rxStrip.m_uLowestVertexUsed,
                                                    rxStrip.m_uNumberOfVertices, rxStrip.m_uStartIndex,
                                                    rxStrip.m_uNumberOfTriangles);
    Tevra_Render::AddPolygons(rxStrip.m_uNumberOfTriangles, 3, Tevra_Render::POLYGON_COUNTER_MESHES);
}

void DrawStrip(const Tevra_EnvironmentStrip& rxStrip, Standard::ePass ePassNumber)
{
    DrawStripPart(rxStrip);
    ++s_auStandardStripsDrawn[ePassNumber];
}

// Cuts the strip's rectangle (auStrip) along the edges of the cut lights' rectangles into bands and, along each band,
// into runs that the same lights' rectangles hold, and calls xDraw(mask of those lights) with the scissor on each
// run. The scissor is off after.
template <class F> void ForEachCutPart(const u32 auStrip[4], const StripPhotons& rxPhotons, F&& xDraw)
{
    constexpr u32 MAX_EDGES = 2 + 2 * MAX_CUT_PHOTONS;
    u32 auX[MAX_EDGES] = {auStrip[0], auStrip[2]};
    u32 auY[MAX_EDGES] = {auStrip[1], auStrip[3]};
    u32 uEdges = 2;
    for (u32 u = 0; u < rxPhotons.uCut; ++u, uEdges += 2)
        for (u32 uSide = 0; uSide < 2; ++uSide)
        {
            auX[uEdges + uSide] = std::clamp(rxPhotons.aauCut[u][uSide * 2], auStrip[0], auStrip[2]);
            auY[uEdges + uSide] = std::clamp(rxPhotons.aauCut[u][uSide * 2 + 1], auStrip[1], auStrip[3]);
        }
    std::sort(auX, auX + uEdges);
    std::sort(auY, auY + uEdges);
    const auto Holds = [&rxPhotons](u32 uX, u32 uY) {
        u32 uMask = 0;
        for (u32 u = 0; u < rxPhotons.uCut; ++u)
        {
            const u32* auLight = rxPhotons.aauCut[u];
            if (uX >= auLight[0] && uX < auLight[2] && uY >= auLight[1] && uY < auLight[3])
                uMask |= 1u << u;
        }
        return uMask;
    };
    for (u32 uBand = 0; uBand + 1 < uEdges; ++uBand)
    {
        const u32 uTop = auY[uBand];
        const u32 uBottom = auY[uBand + 1];
        if (uBottom <= uTop)
            continue;
        for (u32 uFirst = 0; uFirst + 1 < uEdges;)
        {
            if (auX[uFirst + 1] <= auX[uFirst])
            {
                ++uFirst;
                continue;
            }
            // The run goes on while the next cell has width and the same lights hold it.
            const u32 uMask = Holds(auX[uFirst], uTop);
            u32 uEnd = uFirst + 1;
            while (uEnd + 1 < uEdges && (auX[uEnd + 1] <= auX[uEnd] || Holds(auX[uEnd], uTop) == uMask))
                ++uEnd;
            Tevra_Direct3D::D3DDevice->SetScissor(true, auX[uFirst], uTop, auX[uEnd] - auX[uFirst], uBottom - uTop);
            xDraw(uMask);
            uFirst = uEnd;
        }
    }
    Tevra_EnvironmentShading::EndLightRectangles();
}

// Calls xFunction(strip) for every strip the current camera sees whose material the pass takes, in file order;
// xFunction(index, strip) where it takes the strip's index too.
template <class F> void ForEachPassStrip(Standard::ePass ePassNumber, F&& xFunction)
{
    const Tevra_EnvironmentGeometry& rxStore = StandardStore();
    for (u32 u = 0; u < rxStore.GetNumberOfStrips(); ++u)
    {
        const Tevra_EnvironmentStrip& rxStrip = rxStore.GetStrip(u);
        if (!s_axStandardStripViews[u].m_bSeen)
            continue;
        if (!Standard::PassTakes(ePassNumber, rxStrip.m_iMaterial))
            continue;
        if constexpr (std::is_invocable_v<F, u32, const Tevra_EnvironmentStrip&>)
            xFunction(u, rxStrip);
        else
            xFunction(rxStrip);
    }
}

void SetTextureMatrix(u32 uRegister, f32 fScaleU, f32 fScaleV, f32 fOffsetU, f32 fOffsetV)
{
    Tevra_EnvironmentShading::SetConstant(uRegister, fScaleU, 0.0f, 0.0f, fOffsetU);
    Tevra_EnvironmentShading::SetConstant(uRegister + 1, 0.0f, fScaleV, 0.0f, fOffsetV);
    Tevra_EnvironmentShading::SetConstant(uRegister + 2, 0.0f, 0.0f, 1.0f, 0.0f);
    Tevra_EnvironmentShading::SetConstant(uRegister + 3, 0.0f, 0.0f, 0.0f, 1.0f);
}

// The strip index after which the ambient pass draws no strip that blends (an alpha material whose texture has
// an alpha channel): a strip drawn before one that blends over it must leave its ambient colour alone until the
// base-texture pass, as the blend mixes with that colour and its own depth keeps the covered strip's base texture
// off there.
u32 s_uStripsAfterLastBlend = 0;

void FindLastBlendingStrip()
{
    s_uStripsAfterLastBlend = 0;
    const Tevra_EnvironmentGeometry& rxStore = StandardStore();
    for (u32 u = 0; u < rxStore.GetNumberOfStrips(); ++u)
    {
        const Tevra_EnvironmentStrip& rxStrip = rxStore.GetStrip(u);
        if (s_axStandardStripViews[u].m_bSeen && Standard::PassTakes(Standard::PASS_AMBIENT, rxStrip.m_iMaterial) &&
            Standard::GetAmbientState(rxStrip.m_iMaterial).m_iBlend != 0)
            s_uStripsAfterLastBlend = u + 1;
    }
}

// Whether a photon whose light shows inside auLight (its screen rectangle) adds its light to a strip this frame.
bool TakesLight(u32 uStrip, const Tevra_EnvironmentStrip& rxStrip, const Tevra_Photon& rxPhoton, const u32 auLight[4])
{
    return Standard::PassTakes(Standard::PASS_DYNAMIC_LIGHTS, rxStrip.m_iMaterial) &&
           Tevra_EnvironmentShading::LightFallsOn(s_axStandardStripViews[uStrip], rxStrip, rxPhoton, auLight);
}

// Whether the ambient pass can draw a strip's lights with its colour: the strip's pre-lit colour is plain (no alpha
// material) and no blending strip is drawn after it (the blend must meet the ambient colour alone).
bool HasPlainAmbient(u32 uStrip, const Tevra_EnvironmentStrip& rxStrip)
{
    return uStrip >= s_uStripsAfterLastBlend && !(Materials::GetFlags(rxStrip.m_iMaterial) & Materials::FLAG_ALPHA);
}

// Whether the ambient pass can draw a strip lit and textured in one: plain (HasPlainAmbient), with a base texture.
bool CanDrawLitTexture(u32 uStrip, const Tevra_EnvironmentStrip& rxStrip)
{
    return HasPlainAmbient(uStrip, rxStrip) && Standard::PassTakes(Standard::PASS_BASIC_TEXTURES, rxStrip.m_iMaterial);
}

// Whether the ambient pass adds a photon's light (shown inside auLight) to a strip as it draws it: the strip is
// plain (HasPlainAmbient), the light's rectangle holds the strip's (so the dynamic-light pass's cut would leave none
// of it out), and the strip has room for one more. The sum is the one the dynamic-light pass leaves in the back
// buffer, without the rounding to 8 bits between the photons.
bool FoldsLight(u32 uStrip, const Tevra_EnvironmentStrip& rxStrip, const u32 auLight[4])
{
    const u32* auStrip = s_axStandardStripViews[uStrip].m_auRectangle;
    return HasPlainAmbient(uStrip, rxStrip) && s_axStandardStripPhotons[uStrip].uFolded < MAX_FOLDED_PHOTONS &&
           auLight[0] <= auStrip[0] && auLight[1] <= auStrip[1] && auLight[2] >= auStrip[2] &&
           auLight[3] >= auStrip[3];
}

// Whether the ambient pass adds a photon's light to a strip inside the light's rectangle alone, as the
// dynamic-light pass's cut would, when the light's rectangle cuts the strip's: the strip is drawn lit and textured
// (DrawsLitTexture, once no other photon's light falls on it) and has room for one more. The strip's rectangle is
// then drawn in parts, each with the lights whose rectangles hold it (ForEachCutPart), so that every pixel takes
// the light the cut gives it.
bool CutsLight(u32 uStrip, const Tevra_EnvironmentStrip& rxStrip)
{
    const StripPhotons& rxPhotons = s_axStandardStripPhotons[uStrip];
    return CanDrawLitTexture(uStrip, rxStrip) && rxPhotons.uCut < MAX_CUT_PHOTONS && !rxPhotons.bOthers;
}

// The cut photons are added in the ambient pass while no other photon's light needs the dynamic-light pass.
bool AddsCutLight(const StripPhotons& rxPhotons)
{
    return rxPhotons.uCut && !rxPhotons.bOthers;
}

bool IsFolded(u32 uStrip, const Tevra_Photon& rxPhoton)
{
    const StripPhotons& rxPhotons = s_axStandardStripPhotons[uStrip];
    for (u32 u = 0; u < rxPhotons.uFolded; ++u)
        if (rxPhotons.apxFolded[u] == &rxPhoton)
            return true;
    if (AddsCutLight(rxPhotons))
        for (u32 u = 0; u < rxPhotons.uCut; ++u)
            if (rxPhotons.apxCut[u] == &rxPhoton)
                return true;
    return false;
}

// The current camera's view of every strip, and the photons around each module it sees: those the ambient pass
// adds to a strip and the others.
void PrepareStrips()
{
    const Tevra_EnvironmentGeometry& rxStore = StandardStore();
    s_axStandardStripViews.resize(rxStore.GetNumberOfStrips());
    Tevra_EnvironmentShading::FindStripViews(rxStore, s_axStandardStripViews.data());
    FindLastBlendingStrip();
    s_axStandardStripPhotons.assign(rxStore.GetNumberOfStrips(), StripPhotons{});
    s_axModulePhotons.resize(rxStore.GetNumberOfMeshes());
    for (u32 uMesh = 0; uMesh < rxStore.GetNumberOfMeshes(); ++uMesh)
    {
        ModulePhotons& rxFound = s_axModulePhotons[uMesh];
        rxFound.uCount = Tevra_Module_System::IsCameraInModule(static_cast<s32>(uMesh))
                             ? Tevra_EnvironmentShading::FindModulePhotons(uMesh, rxFound.apxPhotons)
                             : 0;
        const Tevra_EnvironmentMesh& rxMesh = rxStore.GetMesh(uMesh);
        for (u32 uPhoton = 0; uPhoton < rxFound.uCount; ++uPhoton)
        {
            u32 auLight[4];
            if (!Tevra_EnvironmentShading::FindLightRectangle(*rxFound.apxPhotons[uPhoton], auLight))
                continue;
            for (u32 u = 0; u < rxMesh.m_uNumberOfStrips; ++u)
            {
                const u32 uStrip = rxMesh.m_uFirstStrip + u;
                const Tevra_EnvironmentStrip& rxStrip = rxStore.GetStrip(uStrip);
                if (!TakesLight(uStrip, rxStrip, *rxFound.apxPhotons[uPhoton], auLight))
                    continue;
                StripPhotons& rxPhotons = s_axStandardStripPhotons[uStrip];
                if (FoldsLight(uStrip, rxStrip, auLight))
                    rxPhotons.apxFolded[rxPhotons.uFolded++] = rxFound.apxPhotons[uPhoton];
                else if (CutsLight(uStrip, rxStrip))
                {
                    std::copy(auLight, auLight + 4, rxPhotons.aauCut[rxPhotons.uCut]);
                    rxPhotons.apxCut[rxPhotons.uCut++] = rxFound.apxPhotons[uPhoton];
                }
                else
                    rxPhotons.bOthers = true;
            }
        }
    }
    // Where their rectangles meet, the cut photons need room beside the folded ones.
    for (StripPhotons& rxPhotons : s_axStandardStripPhotons)
        if (rxPhotons.uCut && rxPhotons.uFolded + rxPhotons.uCut > MAX_FOLDED_PHOTONS)
            rxPhotons.bOthers = true;
}

// A strip whose ambient colour is plain (no alpha material) and which has a base texture, on which no dynamic light
// falls this frame but those the ambient pass adds, and with no blending strip drawn after it, is drawn once, lit
// and textured: what the base-texture pass's double multiply makes of the ambient pass's colour, without the colour
// rounded to the back buffer's 8 bits in between (a level or two).
bool DrawsLitTexture(u32 uStrip, const Tevra_EnvironmentStrip& rxStrip)
{
    return CanDrawLitTexture(uStrip, rxStrip) && !s_axStandardStripPhotons[uStrip].bOthers;
}

// A photon's vertex rows: its position, half its colour (times the light multiplier where it takes it), and its
// attenuation rows for the two coordinate sets.
void SetPhotonRows(u32 uPosition, u32 uColour, u32 uFirstSet, u32 uSecondSet, const Tevra_Photon& rxPhoton)
{
    const f32 fMultiplier =
        (rxPhoton.m_uFlags & Tevra_Photon::FLAG_MULTIPLIED) ? Tevra_Photon::s_fLightMultiplier : 1.0f;
    Tevra_EnvironmentShading::SetConstant(uPosition, rxPhoton.m_xPos.x, rxPhoton.m_xPos.y, rxPhoton.m_xPos.z, 1.0f);
    Tevra_EnvironmentShading::SetConstant(uColour, rxPhoton.m_fRed * 0.5f * fMultiplier,
                                          rxPhoton.m_fGreen * 0.5f * fMultiplier, rxPhoton.m_fBlue * 0.5f * fMultiplier,
                                          1.0f);
    Tevra_EnvironmentShading::SetAttenuation(uFirstSet, uSecondSet, rxPhoton);
}

// The vertex rows of the photons the ambient pass adds to a strip.
void SetFoldedPhotons(const StripPhotons& rxPhotons)
{
    for (u32 u = 0; u < rxPhotons.uFolded; ++u)
    {
        const u32 uRegister = PHOTON_REGISTERS + u * REGISTERS_PER_PHOTON;
        SetPhotonRows(uRegister, uRegister + 1, uRegister + 2, uRegister + 4, *rxPhotons.apxFolded[u]);
    }
}

// Depth test on with the preset, writes as given; blend preset; no alpha test.
void SetDepthAndBlend(bool bWrite, s32 iDepthPreset, s32 iBlend)
{
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestZEnable(true);
    rxStates.RequestZWriteEnable(bWrite);
    rxStates.RequestZFunc(iDepthPreset);
    rxStates.RequestAlphaBlendEnable(iBlend != 0);
    rxStates.RequestBlendMode(iBlend);
}

// ---------------------------------------------------------------------------------------------------------------
// The passes
// ---------------------------------------------------------------------------------------------------------------
// The base texture's matrix (its animation's or scroll's offset) and textures for the strip, as the base-texture
// pass sets them.
void SetBaseTextures(const Tevra_EnvironmentStrip& rxStrip)
{
    f32 fU = 0.0f;
    f32 fV = 0.0f;
    MaterialOffset(rxStrip.m_iMaterial, fU, fV);
    SetTextureMatrix(8, 1.0f, 1.0f, fU, fV);
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestTextureIndex(0, Materials::GetTextureIndex(rxStrip.m_iMaterial, 0));
    if (Materials::HasSecondTexture(rxStrip.m_iMaterial))
        rxStates.RequestTextureIndex(1, Materials::GetTextureIndex(rxStrip.m_iMaterial, 1));
}

// The ambient pass draws each strip's pre-lit colour (and cuts out alpha materials), with the light of the photons
// it adds to the strip (FoldsLight), and inside their rectangles that of those whose rectangles cut the strip's
// (CutsLight); strips that DrawsLitTexture takes are drawn lit and textured in their place, so that the depth test
// meets the strips in the same order.
void AmbientPass()
{
    Tevra_EnvironmentShading::BeginMarker("Ambient pass");
    Tevra_Direct3D_Shaders::SetVertexShader(VS_AMBIENT, true);
    SetDepthAndBlend(true, Tevra_Render_States::DEPTH_LESS_EQUAL, 0);
    Tevra_EnvironmentShading::SetStage(0, eTevra_D3DAddress::Wrap, false);
    SetTextureMatrix(12, 1.0f, 1.0f, 0.0f, 0.0f);
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    // The attenuation map of the added photons, read as the dynamic-light pass reads it.
    const Tevra_D3DSampler xStage2 = Tevra_Direct3D::D3DDevice->GetSamplerState(2);
    rxStates.RequestTextureIndex(2, s_iStandardAttenuationTexture);
    Tevra_EnvironmentShading::SetStage(2, eTevra_D3DAddress::Clamp, true);
    // The vertex row bound: the plain ambient one with the stages' combiner, else a textured one with a pixel row.
    u32 uVertexRow = VS_AMBIENT;
    ForEachPassStrip(Standard::PASS_AMBIENT, [&](u32 uStrip, const Tevra_EnvironmentStrip& rxStrip) {
        const StripPhotons& rxPhotons = s_axStandardStripPhotons[uStrip];
        const bool bLitTexture = DrawsLitTexture(uStrip, rxStrip);
        if (bLitTexture || rxPhotons.uFolded)
        {
            // A strip whose vertices share their height is level: the vertex row reads the map's height part.
            const bool bLevel = rxStrip.m_bBounded && rxStrip.m_afLow[1] == rxStrip.m_afHigh[1];
            const bool bTwo = bLitTexture && Materials::HasSecondTexture(rxStrip.m_iMaterial);
            if (bLitTexture)
                SetBaseTextures(rxStrip);
            // Each part of the strip (or the whole) with the photons added there.
            const auto DrawLit = [&](const StripPhotons& rxDrawn) {
                const u32 uRow = !rxDrawn.uFolded ? VS_TEXTURED
                                 : bLevel        ? VS_TEXTURED_PHOTONS_LEVEL
                                                 : VS_TEXTURED_PHOTONS;
                if (uVertexRow == VS_AMBIENT)
                {
                    rxStates.RequestAlphaBlendEnable(false);
                    rxStates.RequestBlendMode(0);
                    rxStates.RequestAlphaTest(false, Tevra_Render_States::DEFAULT_ALPHA_REFERENCE);
                }
                if (uRow != uVertexRow)
                    Tevra_Direct3D_Shaders::SetVertexShader(uRow, true);
                uVertexRow = uRow;
                SetFoldedPhotons(rxDrawn);
                const s32 iPhotons = static_cast<s32>(rxDrawn.uFolded) - 1 + (bLevel ? PS_LEVEL_PHOTONS_ROWS : 0);
                if (!bLitTexture)
                    Tevra_Direct3D_Shaders::SetPixelShader(PS_PHOTONS_AMBIENT_ROW + iPhotons);
                else if (rxDrawn.uFolded)
                    Tevra_Direct3D_Shaders::SetPixelShader(
                        (bTwo ? PS_PHOTONS_TWO_TEXTURES_ROW : PS_PHOTONS_TEXTURE_ROW) + iPhotons);
                else
                    Tevra_Direct3D_Shaders::SetPixelShader(bTwo ? PS_LIT_TWO_TEXTURES_ROW : PS_LIT_TEXTURE_ROW);
                DrawStripPart(rxStrip);
            };
            if (!AddsCutLight(rxPhotons))
                DrawLit(rxPhotons);
            else
                ForEachCutPart(s_axStandardStripViews[uStrip].m_auRectangle, rxPhotons, [&](u32 uMask) {
                    StripPhotons xPart = rxPhotons;
                    for (u32 u = 0; u < rxPhotons.uCut; ++u)
                        if (uMask & (1u << u))
                            xPart.apxFolded[xPart.uFolded++] = rxPhotons.apxCut[u];
                    DrawLit(xPart);
                });
            if (bLitTexture)
                ++s_auStandardStripsDrawn[Standard::PASS_BASIC_TEXTURES];
            ++s_auStandardStripsDrawn[Standard::PASS_AMBIENT];
            return;
        }
        if (uVertexRow != VS_AMBIENT)
        {
            Tevra_Direct3D_Shaders::SetVertexShader(VS_AMBIENT, true);
            Tevra_Direct3D_Shaders::SetPixelShader(Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE);
            uVertexRow = VS_AMBIENT;
        }
        const Standard::AmbientState xState = Standard::GetAmbientState(rxStrip.m_iMaterial);
        rxStates.RequestTextureIndex(0, xState.m_iTexture);
        // Texture x diffuse over the default texture, which is white, is the diffuse colour alone: the preset
        // that reads no texture draws the same.
        const bool bUntextured = xState.m_iTexture == Tevra_Render_States::TEXTURE_NONE && xState.m_iStagePreset == 0;
        rxStates.RequestTextureStageMode(bUntextured ? DIFFUSE_ONLY_PRESET : xState.m_iStagePreset);
        rxStates.RequestAlphaBlendEnable(xState.m_iBlend != 0);
        rxStates.RequestBlendMode(xState.m_iBlend);
        rxStates.RequestAlphaTest(xState.m_bAlphaTest, xState.m_iAlphaReference);
        f32 fU = 0.0f;
        f32 fV = 0.0f;
        if (xState.m_iTexture != -1)
            MaterialOffset(rxStrip.m_iMaterial, fU, fV);
        Tevra_EnvironmentShading::SetConstant(4, fU, fV, 0.0f, 0.0f);
        DrawStrip(rxStrip, Standard::PASS_AMBIENT);
    });
    if (uVertexRow != VS_AMBIENT)
        Tevra_Direct3D_Shaders::SetPixelShader(Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE);
    Tevra_Direct3D::D3DDevice->SetSamplerState(2, xStage2);
    rxStates.RequestAlphaTest(false, Tevra_Render_States::DEFAULT_ALPHA_REFERENCE);
    Tevra_EnvironmentShading::EndPass();
}

// Each photon adds its light to the strips of the modules it reaches that its light can fall on (TakesLight),
// inside the rectangle of the screen its light can reach.
void DynamicLightsPass()
{
    Tevra_EnvironmentShading::BeginMarker("Dynamic Lights");
    Tevra_Direct3D_Shaders::SetVertexShader(VS_DYNAMIC, true);
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestAlphaTest(false, Tevra_Render_States::DEFAULT_ALPHA_REFERENCE);
    SetDepthAndBlend(false, Tevra_Render_States::DEPTH_EQUAL, 5);
    rxStates.RequestTextureIndex(0, s_iStandardAttenuationTexture);
    rxStates.RequestTextureIndex(1, s_iStandardAttenuationTexture);
    Tevra_EnvironmentShading::SetStage(0, eTevra_D3DAddress::Clamp, true);
    Tevra_EnvironmentShading::SetStage(1, eTevra_D3DAddress::Clamp, true);
    rxStates.RequestTextureStageMode(9);
    Tevra_EnvironmentShading::SetConstant(18, 0.0f, 0.0f, 0.0f, 0.0f);

    const Tevra_EnvironmentGeometry& rxStore = StandardStore();
    for (u32 uMesh = 0; uMesh < rxStore.GetNumberOfMeshes(); ++uMesh)
    {
        if (uMesh >= s_axModulePhotons.size())
            break;
        const u32 uPhotons = s_axModulePhotons[uMesh].uCount;
        Tevra_Photon* const* apxPhotons = s_axModulePhotons[uMesh].apxPhotons;
        const Tevra_EnvironmentMesh& rxMesh = rxStore.GetMesh(uMesh);
        for (u32 uPhoton = 0; uPhoton < uPhotons; ++uPhoton)
        {
            const Tevra_Photon& rxPhoton = *apxPhotons[uPhoton];
            u32 auLight[4];
            if (!Tevra_EnvironmentShading::CutToLight(rxPhoton, auLight))
                continue;
            SetPhotonRows(16, 17, 8, 12, rxPhoton);
            for (u32 u = 0; u < rxMesh.m_uNumberOfStrips; ++u)
            {
                const u32 uStrip = rxMesh.m_uFirstStrip + u;
                const Tevra_EnvironmentStrip& rxStrip = rxStore.GetStrip(uStrip);
                if (TakesLight(uStrip, rxStrip, rxPhoton, auLight) && !IsFolded(uStrip, rxPhoton))
                    DrawStrip(rxStrip, Standard::PASS_DYNAMIC_LIGHTS);
            }
        }
    }
    Tevra_EnvironmentShading::EndLightRectangles();
    Tevra_EnvironmentShading::SetStage(0, eTevra_D3DAddress::Wrap, false);
    Tevra_EnvironmentShading::SetStage(1, eTevra_D3DAddress::Wrap, false);
    Tevra_EnvironmentShading::EndPass();
}

void BasicTexturesPass()
{
    Tevra_EnvironmentShading::BeginMarker("Basic Textures");
    Tevra_Direct3D_Shaders::SetVertexShader(VS_TEXTURED, true);
    SetDepthAndBlend(false, Tevra_Render_States::DEPTH_EQUAL, 4);
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestAlphaTest(false, Tevra_Render_States::DEFAULT_ALPHA_REFERENCE);
    SetTextureMatrix(12, 1.0f, 1.0f, 0.0f, 0.0f);
    ForEachPassStrip(Standard::PASS_BASIC_TEXTURES, [&](u32 uStrip, const Tevra_EnvironmentStrip& rxStrip) {
        if (DrawsLitTexture(uStrip, rxStrip))
            return;
        SetBaseTextures(rxStrip);
        rxStates.RequestTextureStageMode(Materials::HasSecondTexture(rxStrip.m_iMaterial) ? 15 : 8);
        DrawStrip(rxStrip, Standard::PASS_BASIC_TEXTURES);
    });
    Tevra_EnvironmentShading::EndPass();
}

void DetailPass()
{
    Tevra_EnvironmentShading::BeginMarker("Rain splashes and detail maps");
    Tevra_Direct3D_Shaders::SetVertexShader(VS_DETAIL, true);
    SetDepthAndBlend(false, Tevra_Render_States::DEPTH_EQUAL, 4);
    SetTextureMatrix(8, 1.0f, 1.0f, 0.0f, 0.0f);
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    ForEachPassStrip(Standard::PASS_DETAIL, [&](const Tevra_EnvironmentStrip& rxStrip) {
        rxStates.RequestTextureIndex(0, Materials::GetTextureIndex(rxStrip.m_iMaterial, 0));
        if (Materials::HasDetailMap(rxStrip.m_iMaterial))
        {
            rxStates.RequestTextureIndex(1, s_iDetailTexture);
            SetTextureMatrix(12, Standard::DETAIL_SCALE, Standard::DETAIL_SCALE, 0.0f, 0.0f);
            rxStates.RequestTextureStageMode(10);
        }
        else
            rxStates.RequestTextureStageMode(8);
        DrawStrip(rxStrip, Standard::PASS_DETAIL);
    });
    Tevra_EnvironmentShading::EndPass();
}

void SelfIlluminatingPass()
{
    Tevra_EnvironmentShading::BeginMarker("Self Illuminating pass");
    Tevra_Direct3D_Shaders::SetVertexShader(VS_TEXTURED, true);
    SetDepthAndBlend(false, Tevra_Render_States::DEPTH_EQUAL, 5);
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestTextureStageMode(8);
    SetTextureMatrix(8, 1.0f, 1.0f, 0.0f, 0.0f);
    SetTextureMatrix(12, 1.0f, 1.0f, 0.0f, 0.0f);
    ForEachPassStrip(Standard::PASS_SELF_ILLUMINATING, [&](const Tevra_EnvironmentStrip& rxStrip) {
        rxStates.RequestTextureIndex(0, Materials::GetTextureIndex(rxStrip.m_iMaterial, 0));
        DrawStrip(rxStrip, Standard::PASS_SELF_ILLUMINATING);
    });
    Tevra_EnvironmentShading::EndPass();
}

void ReflectivePass()
{
    Tevra_EnvironmentShading::BeginMarker("Reflective pass");
    Tevra_Direct3D_Shaders::SetVertexShader(VS_REFLECTIVE, true);
    Tevra_Direct3D_Shaders::SetPixelShader(PS_SPHERE_MAP_ROW);
    SetDepthAndBlend(false, Tevra_Render_States::DEPTH_EQUAL, 5);
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestTextureIndex(1, Tevra_EnvironmentShading::GetSphereMapTexture());
    Tevra_EnvironmentShading::SetViewConstants(4);
    Tevra_EnvironmentShading::SetSphereMapConstants(9);
    Tevra_EnvironmentShading::SetConstant(8, 2.0f, 1.0f, 0.0f, 0.0f);
    ForEachPassStrip(Standard::PASS_REFLECTIVE, [&](const Tevra_EnvironmentStrip& rxStrip) {
        f32 fU = 0.0f;
        f32 fV = 0.0f;
        MaterialOffset(rxStrip.m_iMaterial, fU, fV);
        SetTextureMatrix(14, 1.0f, 1.0f, fU, fV);
        rxStates.RequestTextureIndex(0, Materials::GetTextureIndex(rxStrip.m_iMaterial, 0));
        DrawStrip(rxStrip, Standard::PASS_REFLECTIVE);
    });
    Tevra_Direct3D_Shaders::SetPixelShader(Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE);
    Tevra_EnvironmentShading::EndPass();
}

void FlowingWaterPass()
{
    Tevra_EnvironmentShading::BeginMarker("Flowing water");
    Tevra_Direct3D_Shaders::SetVertexShader(VS_FLOWING_WATER, true);
    Tevra_EnvironmentShading::SetConstant(4, s_xStandardWater.m_fOffsetU, s_xStandardWater.m_fOffsetV, 0.0f, 0.0f);
    Tevra_EnvironmentShading::SetWaveConstants(7, s_xStandardWater);
    Tevra_EnvironmentShading::SetStage(0, eTevra_D3DAddress::Wrap, false);
    SetDepthAndBlend(false, Tevra_Render_States::DEPTH_LESS_EQUAL, 1);
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestTextureStageMode(8);
    ForEachPassStrip(Standard::PASS_FLOWING_WATER, [&](const Tevra_EnvironmentStrip& rxStrip) {
        rxStates.RequestTextureIndex(0, Materials::GetTextureIndex(rxStrip.m_iMaterial, 0));
        DrawStrip(rxStrip, Standard::PASS_FLOWING_WATER);
    });
    Tevra_EnvironmentShading::EndPass();
}

void AdditivePass()
{
    Tevra_EnvironmentShading::BeginMarker("Additive Alpha");
    Tevra_Direct3D_Shaders::SetVertexShader(VS_TEXTURED, true);
    SetDepthAndBlend(false, Tevra_Render_States::DEPTH_LESS_EQUAL, 5);
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestTextureStageMode(1);
    SetTextureMatrix(12, 1.0f, 1.0f, 0.0f, 0.0f);
    ForEachPassStrip(Standard::PASS_ADDITIVE, [&](const Tevra_EnvironmentStrip& rxStrip) {
        f32 fU = 0.0f;
        f32 fV = 0.0f;
        MaterialOffset(rxStrip.m_iMaterial, fU, fV);
        SetTextureMatrix(8, 1.0f, 1.0f, fU, fV);
        rxStates.RequestTextureIndex(0, Materials::GetTextureIndex(rxStrip.m_iMaterial, 0));
        DrawStrip(rxStrip, Standard::PASS_ADDITIVE);
    });
    Tevra_EnvironmentShading::EndPass();
}

void FogPass()
{
    Tevra_EnvironmentShading::BeginMarker("Fog pass");
    const bool bCurve = Tevra_Fog::IsUsingFogGraph() && Tevra_Fog::HasFogGraph();
    Tevra_Direct3D_Shaders::SetVertexShader(bCurve ? VS_FOG_CURVE : VS_FOG_LINEAR, true);
    SetDepthAndBlend(false, Tevra_Render_States::DEPTH_EQUAL, 1);
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestTextureIndex(0, Tevra_Render_States::TEXTURE_NONE);
    rxStates.RequestTextureStageMode(14);
    Tevra_Direct3D::D3DDevice->SetTextureFactor(Tevra_Fog::GetFogColourARGB() | 0xFF000000u);
    Tevra_EnvironmentShading::SetConstant(4, 1.0f, 1.0f, 1.0f, 1.0f);
    Tevra_EnvironmentShading::SetFogConstants(5, bCurve);
    ForEachPassStrip(Standard::PASS_FOG, [&](const Tevra_EnvironmentStrip& rxStrip) { DrawStrip(rxStrip, Standard::PASS_FOG); });
    Tevra_EnvironmentShading::EndPass();
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_EnvironmentWaterAnimation::Advance
// ---------------------------------------------------------------------------------------------------------------
void Tevra_EnvironmentWaterAnimation::Advance(f32 fFrameTime)
{
    const auto Wrap = [](f32 f, f32 fRange) { return f - fRange * std::floor(f / fRange); };
    m_fOffsetU = Wrap(m_fOffsetU + 0.1525f * fFrameTime, 1.0f);
    m_fOffsetV = Wrap(m_fOffsetV, 1.0f);
    m_fPhase1 = Wrap(m_fPhase1 + 1.2f * fFrameTime, TWO_PI);
    m_fPhase2 = Wrap(m_fPhase2 + 3.0f * fFrameTime, TWO_PI);
    m_fScrollU = Wrap(m_fScrollU + 0.3f * fFrameTime, 1.0f);
    m_fScrollV = Wrap(m_fScrollV, 1.0f);
}

// ---------------------------------------------------------------------------------------------------------------
// Pass membership
// ---------------------------------------------------------------------------------------------------------------
bool Standard::PassTakes(ePass ePassNumber, s32 iMaterial)
{
    if (Materials::IsHiddenFromEnvironment(iMaterial))
        return false;
    switch (ePassNumber)
    {
    case PASS_AMBIENT:
    case PASS_DYNAMIC_LIGHTS:
        return !IsFlowingOrAdditive(iMaterial);
    case PASS_BASIC_TEXTURES:
        return !IsFlowingOrAdditive(iMaterial) && !Materials::HasDetailMap(iMaterial) && HasTexture0(iMaterial);
    case PASS_DETAIL:
        return !IsFlowingOrAdditive(iMaterial) &&
               (Materials::HasDetailMap(iMaterial) || Materials::HasRainSplashes(iMaterial)) && HasTexture0(iMaterial);
    case PASS_SELF_ILLUMINATING:
        return Materials::IsSelfIlluminated(iMaterial) && HasTexture0(iMaterial);
    case PASS_REFLECTIVE:
        return Materials::IsReflective(iMaterial) && HasTexture0(iMaterial);
    case PASS_FLOWING_WATER:
        return Materials::IsFlowingWater(iMaterial);
    case PASS_ADDITIVE:
        return Materials::IsAdditive(iMaterial);
    case PASS_FOG:
        return true;
    default:
        return false;
    }
}

Standard::AmbientState Standard::GetAmbientState(s32 iMaterial)
{
    if (!(Materials::GetFlags(iMaterial) & Materials::FLAG_ALPHA))
        return AmbientState{Tevra_Render_States::TEXTURE_NONE, 0, 0, false, Tevra_Render_States::DEFAULT_ALPHA_REFERENCE};
    // An alpha material: its texture's alpha cuts the surface out; a texture with an alpha channel also blends.
    const s32 iTexture = Materials::GetTextureIndex(iMaterial, 0);
    const bool bTextureAlpha = iTexture != -1 && (Tevra_TextureManagement::GetTextureFlags(iTexture) & 0x8u) != 0;
    return bTextureAlpha ? AmbientState{iTexture, 13, 1, true, 10} : AmbientState{iTexture, 13, 0, true, 128};
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_EnvironmentRenderer_Standard::Render
// ---------------------------------------------------------------------------------------------------------------
void Standard::Render()
{
    for (u32& ruCount : s_auStandardStripsDrawn)
        ruCount = 0;
    if (!StandardStore().IsLoaded() || StandardStore().GetNumberOfBuffers() == 0 || !Tevra_Direct3D::D3DDevice)
        return;
    Tevra_EnvironmentShading::BeginMarker("Environment");
    if (!s_bTexturesRequested)
    {
        s_bTexturesRequested = true;
        s_iStandardAttenuationTexture =
            Tevra_TextureManagement::RequestTexture(ATTENUATION_TEXTURE, Tevra_TextureManagement::GetLoadGroup());
        s_iDetailTexture = Tevra_TextureManagement::RequestTexture(DETAIL_TEXTURE, Tevra_TextureManagement::GetLoadGroup());
        s_iSplashTexture = Tevra_TextureManagement::RequestTexture(SPLASH_TEXTURE, Tevra_TextureManagement::GetLoadGroup());
        Tevra_EnvironmentShading::GetSphereMapTexture();
        Tevra_TextureManagement::LoadPendingTextures();
    }
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestCullMode(1);
    Tevra_EnvironmentShading::SetConstant(94, 2.0f, -1.0f, 0.0f, 1.0f);
    Tevra_EnvironmentShading::SetTextureCoordinateConstant(95);
    Tevra_EnvironmentShading::SetStage(0, eTevra_D3DAddress::Wrap, false);
    Tevra_EnvironmentShading::SetStage(1, eTevra_D3DAddress::Wrap, false);
    Tevra_Direct3D::D3DDevice->SetFogEnable(false);

    const u32 uPreviousCamera = Tevra_Camera::GetCurrentCameraIndex();
    for (u32 uCamera = 0; uCamera < Tevra_Camera::GetNumberOfCameras(); ++uCamera)
    {
        if (!Tevra_Camera::GetCamera(uCamera).m_bActive)
            continue;
        Tevra_Camera::SetCurrentCamera(uCamera);
        Tevra_Direct3D::SetCameraViewport();
        Tevra_EnvironmentShading::SetCameraConstants();
        s_uStandardBoundBuffer = 0xFFFFFFFF;
        PrepareStrips();
        AmbientPass();
        DynamicLightsPass();
        BasicTexturesPass();
        DetailPass();
        SelfIlluminatingPass();
        ReflectivePass();
        FlowingWaterPass();
        AdditivePass();
        if (Tevra_Fog::IsFogEnabled())
            FogPass();
    }
    if (uPreviousCamera < Tevra_Camera::GetNumberOfCameras())
        Tevra_Camera::SetCurrentCamera(uPreviousCamera);
    rxStates.RequestZEnable(true);
    rxStates.RequestZWriteEnable(true);
    rxStates.RequestZFunc(Tevra_Render_States::DEPTH_LESS_EQUAL);
    s_xStandardWater.Advance(Tevra_Timers::GetFrameTime());
    Tevra_EnvironmentShading::EndMarker();
}

void Standard::DrawModuleMesh(u32 uModule)
{
    const Tevra_EnvironmentGeometry& rxStore = StandardStore();
    if (!TEVRA_VERIFY(uModule < rxStore.GetNumberOfMeshes(), "Module number is out of bounds") ||
        !Tevra_Direct3D::D3DDevice)
        return;
    s_uStandardBoundBuffer = 0xFFFFFFFF;
    const Tevra_EnvironmentMesh& rxMesh = rxStore.GetMesh(uModule);
    for (u32 u = 0; u < rxMesh.m_uNumberOfStrips; ++u)
    {
        const Tevra_EnvironmentStrip& rxStrip = rxStore.GetStrip(rxMesh.m_uFirstStrip + u);
        if (!Materials::IsHiddenFromEnvironment(rxStrip.m_iMaterial))
            DrawStrip(rxStrip, PASS_AMBIENT);
    }
    s_uStandardBoundBuffer = 0xFFFFFFFF;
}

// Only faces whose normal points up towards the light (y below -0.1) take the shadow.
void Standard::SetShadowConstants(const Tevra_D3DMatrix& rxShadowMatrix, f32 fHeight, f32 fFalloff, f32 fDarkness)
{
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    if (!pxDevice)
        return;
    Tevra_Direct3D_Shaders::SetVertexShader(SHADOW_VERTEX_SHADER, true);
    Tevra_MeshConstants::LoadViewProjection();
    f32 afColumns[16];
    for (u32 uColumn = 0; uColumn < 4; ++uColumn)
        for (u32 uRow = 0; uRow < 4; ++uRow)
            afColumns[uColumn * 4 + uRow] = rxShadowMatrix.m[uRow][uColumn];
    pxDevice->SetVertexShaderConstantF(4, afColumns, 4);
    const f32 afShadow[8] = {-fFalloff, fHeight * fFalloff + 1.0f, -0.1f, fDarkness, 1.0f, 0.0f, 0.0f, 0.0f};
    pxDevice->SetVertexShaderConstantF(8, afShadow, 2);
}

void Standard::FreeLevelData()
{
    StandardStore().Free();
    s_axModulePhotons = {};
    s_axStandardStripViews = {};
    s_xStandardWater = Tevra_EnvironmentWaterAnimation();
    s_bTexturesRequested = false;
    s_uStandardBoundBuffer = 0xFFFFFFFF;
}

u32 Standard::GetStripsDrawn(ePass ePassNumber)
{
    return ePassNumber < NUM_PASSES ? s_auStandardStripsDrawn[ePassNumber] : 0;
}

const Tevra_EnvironmentWaterAnimation& Standard::GetWaterAnimation()
{
    return s_xStandardWater;
}
