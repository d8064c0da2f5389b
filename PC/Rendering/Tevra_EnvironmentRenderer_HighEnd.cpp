/*
 * Draws the environment in up to eight passes for each active camera. BuildShadedStrips files
 * every strip under the passes its material calls for, and gives each module the positions of its
 * strips in those pass arrays. For each camera, PrepareFrame then picks the visible strips and the
 * photons, and the passes run in a fixed order between BeginPass and EndPass. File-level state
 * remembers the current pass, shader type and buffer pair to avoid needless binding, so it has to
 * be forgotten wherever other code may have changed the device.
 */
#include "PC/Rendering/Tevra_EnvironmentRenderer_HighEnd.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/Rendering/Tevra_Fog.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "PC/Rendering/Tevra_GL.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_EnvironmentGeometry.h"
#include "PC/Rendering/Tevra_EnvironmentRenderer_Standard.h"
#include "PC/Rendering/Tevra_EnvironmentShading.h"
#include "PC/Rendering/Tevra_Render_States.h"

#include <algorithm>
#include <cmath>
#include <vector>

using HighEnd = Tevra_EnvironmentRenderer_HighEnd;
using Materials = Tevra_Material_System;

namespace
{
// No shaded strip carries this value, since Classify hands out types 1 to 32. Setting the current
// type to it therefore forces the next SetShader to bind.
constexpr u32 TYPE_NONE = 0;
constexpr u32 TEXTURE_ALPHA_FLAG = 0x8;
// Indexed by pass number, so the order must follow that of the pass constants.
constexpr const char* const PASS_NAMES[HighEnd::NUM_PASSES] = {
    "Z Pass",           "Ambient Pass", "Dynamic Pass", "Reflective Pass", "Flowing Water Pass", "Additive Alpha Pass",
    "Ambient Alpha Blend Pass", "Dynamic Alpha Blend Pass"};

// Per module: the indices (into each pass's array) of its shaded strips, and this frame's distance and photons.
struct ModuleRecord
{
    std::vector<u32> axPassStrips[HighEnd::NUM_PASSES];
    f32 m_fDistanceSquared = 0.0f;
    // Refreshed by PrepareFrame just for modules the current camera is in. Other records keep old
    // pointers, so read these through s_xModulesWithPhotons.
    Tevra_Photon* m_apxPhotons[Tevra_Photon::MAX_FOUND_PHOTONS] = {};
    u32 m_uNumberOfPhotons = 0;
};

bool s_bZPass = false;
bool s_bPerPixelSpecular = true;
bool s_bSpecularAllowed = true;
bool s_bColourWriteMask = true;
bool s_bBuilt = false;
// Tells the later passes that depth is already laid down, so that they leave depth writing off.
bool s_bDepthPassRun = false;
bool s_bAttenuationRequested = false;
s32 s_iAttenuationTexture = -1;
std::vector<HighEnd::ShadedStrip> s_axShaded[HighEnd::NUM_PASSES];
std::vector<ModuleRecord> s_axModules;
std::vector<u32> s_axVisible[HighEnd::NUM_PASSES];
std::vector<u32> s_xVisibleModules;
std::vector<u32> s_xModulesWithPhotons;
std::vector<Tevra_EnvironmentShading::StripView> s_axStripViews; // the current camera's, by strip
// Summed over all cameras of one Render. A strip lit by two photons counts twice in its dynamic
// pass.
u32 s_auStripsDrawn[HighEnd::NUM_PASSES] = {};
Tevra_EnvironmentWaterAnimation s_xWater;

u32 s_uCurrentPass = HighEnd::PASS_NONE;
u32 s_uCurrentType = TYPE_NONE;
// This value stands for no known pair, so the next strip binds its buffers whatever the device
// holds.
u32 s_uBoundBuffer = 0xFFFFFFFF;

Tevra_EnvironmentGeometry& Store()
{
    return Tevra_EnvironmentGeometry::HighEnd();
}

// The fog variant of a group: 0 off, 1 linear, 2 the curve.
u32 FogVariant()
{
    if (!Tevra_Fog::IsFogEnabled())
        return 0;
    // The curve needs both the setting and a graph to read. With the setting on but no graph, fog
    // falls back to linear.
    return Tevra_Fog::IsUsingFogGraph() && Tevra_Fog::HasFogGraph() ? 2 : 1;
}

bool IsAlphaMaterial(s32 iMaterial)
{
    // Two things must hold: the material's alpha flag, and the alpha bit on at least one of its
    // two textures. A flagged material with opaque textures goes through the opaque passes, though
    // SetStripMaterial still alpha-tests it, because that looks at the material flag alone.
    if (!(Materials::GetFlags(iMaterial) & Materials::FLAG_ALPHA))
        return false;
    for (s32 iLayer = 0; iLayer < 2; ++iLayer)
    {
        const s32 iTexture = Materials::GetTextureIndex(iMaterial, iLayer);
        if (iTexture != -1 && (Tevra_TextureManagement::GetTextureFlags(iTexture) & TEXTURE_ALPHA_FLAG))
            return true;
    }
    return false;
}

// The ambient type of an ordinary strip. A second specular map is only used with a second texture to carry it;
// without one the strip is drawn with its first specular map alone.
u32 AmbientType(s32 iMaterial, u32 uFog)
{
    // With linear fog (uFog 1) a plain material gives 4, one with a second texture 7, one with a
    // specular map 10, one with both 13, and one with two specular maps and a second texture 16.
    const bool bSecondTexture = Materials::HasSecondTexture(iMaterial);
    if (s_bPerPixelSpecular && Materials::HasSpecularMap(iMaterial))
    {
        if (Materials::HasSecondSpecularMap(iMaterial) && bSecondTexture)
            return 15 + uFog;
        return (bSecondTexture ? 12 : 9) + uFog;
    }
    return (bSecondTexture ? 6 : 3) + uFog;
}

// Calls xFunction(pass, type, alpha) for each shaded strip a strip's material gives.
template <class F> void Classify(s32 iMaterial, F&& xFunction)
{
    // The fog mode is read while the lists are built and becomes part of each type number. The
    // depth types 1 and 2 have no fog variants.
    const u32 uFog = FogVariant();
    TEVRA_ASSERT(!Materials::HasDetailMap(iMaterial), "Detail maps not implemented yet!");
    TEVRA_ASSERT(!Materials::HasRainSplashes(iMaterial), "Rain splashes not implemented yet!");
    // Flowing water is tested first, so a material that is also additive counts as water. Neither
    // kind gets ambient, dynamic or depth entries.
    if (Materials::IsFlowingWater(iMaterial))
        xFunction(HighEnd::PASS_FLOWING_WATER, 27 + uFog, false);
    else if (Materials::IsAdditive(iMaterial))
        xFunction(HighEnd::PASS_ADDITIVE_ALPHA, 30 + uFog, false);
    else
    {
        // An ordinary strip yields two entries, an ambient and a dynamic one, plus a depth entry
        // while the depth pass is on. Both colour entries go to the same side, opaque or alpha, so
        // that a photon's light lands on a strip that its matching ambient pass has drawn.
        const bool bAlpha = IsAlphaMaterial(iMaterial);
        xFunction(bAlpha ? HighEnd::PASS_AMBIENT_ALPHA : HighEnd::PASS_AMBIENT, AmbientType(iMaterial, uFog), bAlpha);
        xFunction(bAlpha ? HighEnd::PASS_DYNAMIC_ALPHA : HighEnd::PASS_DYNAMIC,
                  (Materials::HasSecondTexture(iMaterial) ? 21 : 18) + uFog, bAlpha);
        // Type 2 has a pixel shader and a texture for the alpha test to work on; type 1 lays down
        // depth without either. The choice rests on the material flag alone, not on bAlpha.
        if (s_bZPass)
            xFunction(HighEnd::PASS_DEPTH, (Materials::GetFlags(iMaterial) & Materials::FLAG_ALPHA) ? 2u : 1u, bAlpha);
    }
    // Stands outside the chain above, so a reflective strip is drawn here in addition to its other
    // passes.
    if (Materials::IsReflective(iMaterial))
        xFunction(HighEnd::PASS_REFLECTIVE, 24 + uFog, false);
}

// ---------------------------------------------------------------------------------------------------------------
// Shader types
// ---------------------------------------------------------------------------------------------------------------
struct TypeShaders
{
    u32 uVertexShader;
    s32 iPixelShader;
};

bool ShadersOfType(u32 uType, TypeShaders& rxShaders)
{
    // Both depth types share a vertex shader and differ in whether a pixel shader runs.
    if (uType == 1 || uType == 2)
    {
        rxShaders = {58, uType == 1 ? Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE : 34};
        return true;
    }
    if (uType < 3 || uType > 32)
        return false;
    // From type 3 on, each group holds three consecutive types, one for each fog variant. Type 16
    // gives group 4 and fog 1, hence vertex shader 49 + 1 = 50 and pixel shader 30. Fog moves the
    // vertex shader number and leaves the pixel shader alone. The range check above keeps the
    // group within 0 to 9, the size of the table.
    const u32 uGroup = (uType - 3) / 3;
    const u32 uFog = (uType - 3) % 3;
    static const TypeShaders s_axGroups[10] = {{46, 26}, {46, 27}, {49, 28}, {49, 29}, {49, 30},
                                               {52, 31}, {52, 32}, {55, 7},  {59, 34}, {46, 33}};
    rxShaders = {s_axGroups[uGroup].uVertexShader + uFog, s_axGroups[uGroup].iPixelShader};
    return true;
}

bool SetShader(u32 uType)
{
    if (uType == s_uCurrentType)
        return true;
    TypeShaders xShaders;
    // On an unknown type nothing is bound and s_uCurrentType keeps its value; DrawShadedStrip then
    // skips the strip.
    if (!TEVRA_VERIFY(ShadersOfType(uType, xShaders), "Unknown shader requested!"))
        return false;
    Tevra_Direct3D_Shaders::SetVertexShader(xShaders.uVertexShader, true);
    Tevra_Direct3D_Shaders::SetPixelShader(xShaders.iPixelShader);
    s_uCurrentType = uType;
    return true;
}

bool SetStripBuffers(u32 uStrip)
{
    if (!TEVRA_VERIFY(uStrip < Store().GetNumberOfStrips(), "Invalid strip index"))
        return false;
    const Tevra_EnvironmentStrip& rxStrip = Store().GetStrip(uStrip);
    const Tevra_EnvironmentBuffer& rxBuffer = Store().GetBuffer(rxStrip.m_uBufferIndex);
    // A pair without buffers is a normal case, not an error, so the strip is passed over without
    // an assertion.
    if (!rxBuffer.m_uVertexBuffer || !rxBuffer.m_uIndexBuffer)
        return false;
    // Strips that share a pair and follow one another bind it once. This holds as long as nothing
    // else changes the stream source or indices without resetting s_uBoundBuffer.
    if (rxStrip.m_uBufferIndex != s_uBoundBuffer)
    {
        Tevra_Direct3D::D3DDevice->SetStreamSource(rxBuffer.m_uVertexBuffer, Tevra_EnvironmentGeometry::HIGHEND_VERTEX_BYTES);
        Tevra_Direct3D::D3DDevice->SetIndices(rxBuffer.m_uIndexBuffer);
        s_uBoundBuffer = rxStrip.m_uBufferIndex;
    }
    return true;
}

// Textures, constants and the alpha test of a shaded strip; false when it cannot be drawn.
bool SetStripMaterial(const HighEnd::ShadedStrip& rxShaded)
{
    if (!SetStripBuffers(rxShaded.m_uStrip))
        return false;
    const s32 iMaterial = Store().GetStrip(rxShaded.m_uStrip).m_iMaterial;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    // In the flowing water pass constant 8 holds the water offset that BeginPass set for the whole
    // pass, and a write per strip would destroy it.
    if (s_uCurrentPass != HighEnd::PASS_FLOWING_WATER)
    {
        f32 fU = 0.0f;
        f32 fV = 0.0f;
        // An animation frame's offset takes precedence over scrolling. All scrolling materials
        // share one scroll position, so they move in step.
        if (!Materials::GetAnimationFrameOffset(iMaterial, fU, fV) && Materials::IsScrolling(iMaterial))
        {
            fU = s_xWater.m_fScrollU;
            fV = s_xWater.m_fScrollV;
        }
        Tevra_EnvironmentShading::SetConstant(8, fU, fV, 0.0f, 0.0f);
    }
    const s32 iTexture0 = Materials::GetTextureIndex(iMaterial, 0);
    const s32 iTexture1 = Materials::GetTextureIndex(iMaterial, 1);
    const f32 fSelfLit = Materials::IsSelfIlluminated(iMaterial) ? 1.0f : 0.0f;
    const u32 uType = rxShaded.m_uShaderType;
    // The last component carries self-illumination. The first stays 0 for types 3 to 8 and is
    // filled in for the specular types 9 to 17.
    f32 afPixel[4] = {0.0f, 0.0f, 0.0f, fSelfLit};
    // The branches follow the numbering of Classify and AmbientType, so a change there has to be
    // made here too. Type 1 matches no branch, as it needs no texture.
    if (uType == 2)
        rxStates.RequestTextureIndex(0, iTexture0);
    else if (uType >= 3 && uType <= 8)
    {
        rxStates.RequestTextureIndex(0, iTexture0);
        if (uType >= 6)
            rxStates.RequestTextureIndex(1, iTexture1);
        Tevra_Direct3D::D3DDevice->SetPixelShaderConstantF(0, afPixel, 1);
    }
    else if (uType >= 9 && uType <= 17)
    {
        // The stages fill up as the type grows. Type 13 takes the first texture in stage 0, the
        // first specular map in stage 1 and the second texture in stage 2; from type 15 on the
        // second specular map joins in stage 3.
        rxStates.RequestTextureIndex(0, iTexture0);
        rxStates.RequestTextureIndex(1, Materials::GetSpecularMapIndex(iMaterial, 0));
        if (uType >= 12)
            rxStates.RequestTextureIndex(2, iTexture1);
        if (uType >= 15)
            rxStates.RequestTextureIndex(3, Materials::GetSpecularMapIndex(iMaterial, 1));
        const Tevra_Vector_3& rxEye = Tevra_Camera::GetCurrent().m_xPosition;
        Tevra_EnvironmentShading::SetConstant(15, rxEye.x, rxEye.y, rxEye.z, 1.0f);
        afPixel[0] = Materials::IsAnimatedFlagBit16Set(iMaterial) ? 32.0f : 16.0f;
        Tevra_Direct3D::D3DDevice->SetPixelShaderConstantF(0, afPixel, 1);
    }
    else if (uType >= 18 && uType <= 23)
    {
        rxStates.RequestTextureIndex(0, iTexture0);
        if (uType >= 21)
            rxStates.RequestTextureIndex(1, iTexture1);
        // BeginPass has switched these two stages to clamping for the dynamic passes.
        rxStates.RequestTextureIndex(2, s_iAttenuationTexture);
        rxStates.RequestTextureIndex(3, s_iAttenuationTexture);
    }
    else if (uType >= 24)
    {
        // Reflective, water and additive strips are dropped when they have no first texture. Of
        // these, just the reflective types 24 to 26 use the sphere map.
        if (iTexture0 == -1)
            return false;
        rxStates.RequestTextureIndex(0, iTexture0);
        if (uType <= 26)
            rxStates.RequestTextureIndex(1, Tevra_EnvironmentShading::GetSphereMapTexture());
    }
    // The higher reference in the depth pass, 200 against 10, keeps faint pixels from laying down
    // depth that would hide what lies behind them. The other branch switches the test off, so that
    // the setting of the strip before does not carry over.
    if (Materials::GetFlags(iMaterial) & Materials::FLAG_ALPHA)
        rxStates.RequestAlphaTest(true, s_uCurrentPass == HighEnd::PASS_DEPTH ? 200 : 10);
    else
        rxStates.RequestAlphaTest(false, Tevra_Render_States::DEFAULT_ALPHA_REFERENCE);
    return true;
}

void DrawShadedStrip(const HighEnd::ShadedStrip& rxShaded)
{
    // Either step can refuse the strip, in which case it is neither drawn nor counted.
    if (!SetShader(rxShaded.m_uShaderType) || !SetStripMaterial(rxShaded))
        return;
    const Tevra_EnvironmentStrip& rxStrip = Store().GetStrip(rxShaded.m_uStrip);
    const eTevra_D3DPrimitive ePrimitive =
        Store().DrawsTriangleStrips() ? eTevra_D3DPrimitive::TriangleStrip : eTevra_D3DPrimitive::TriangleList;
    // The base vertex is 0, so the indices count from the start of the pair's vertex buffer. The
    // lowest vertex and the vertex count tell the device the range they reach and do not shift
    // them.
    Tevra_Direct3D::D3DDevice->DrawIndexedPrimitive(ePrimitive, 0, rxStrip.m_uLowestVertexUsed,
                                                    rxStrip.m_uNumberOfVertices, rxStrip.m_uStartIndex,
                                                    rxStrip.m_uNumberOfTriangles);
    Tevra_Render::AddPolygons(rxStrip.m_uNumberOfTriangles, 3, Tevra_Render::POLYGON_COUNTER_MESHES);
    ++s_auStripsDrawn[s_uCurrentPass];
}

void SetStages23(eTevra_D3DAddress eAddress, bool bNoMip)
{
    Tevra_EnvironmentShading::SetStage(2, eAddress, bNoMip);
    Tevra_EnvironmentShading::SetStage(3, eAddress, bNoMip);
}

// ---------------------------------------------------------------------------------------------------------------
// Passes
// ---------------------------------------------------------------------------------------------------------------
bool BeginPass(u32 uPass)
{
    // Returns false, with no state touched, when the pass has nothing to draw. The caller must
    // then leave out EndPass, which would undo settings that were not made.
    if (uPass == s_uCurrentPass)
        return true;
    const bool bDynamic = uPass == HighEnd::PASS_DYNAMIC || uPass == HighEnd::PASS_DYNAMIC_ALPHA;
    // PrepareFrame fills no visible list for the two dynamic passes, so the modules with photons
    // decide for them.
    if (bDynamic ? s_xModulesWithPhotons.empty() : s_axVisible[uPass].empty())
        return false;
    Tevra_EnvironmentShading::BeginMarker(PASS_NAMES[uPass]);
    // Whatever was bound before the pass is treated as unknown, so its first strip binds buffers
    // and shaders afresh.
    s_uBoundBuffer = 0xFFFFFFFF;
    Tevra_Direct3D_Shaders::ForgetCurrent();
    s_uCurrentType = TYPE_NONE;
    s_uCurrentPass = uPass;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    rxStates.RequestZEnable(true);
    switch (uPass)
    {
    case HighEnd::PASS_DEPTH:
        rxStates.RequestZWriteEnable(true);
        rxStates.RequestZFunc(Tevra_Render_States::DEPTH_LESS_EQUAL);
        if (s_bColourWriteMask)
        {
            rxStates.RequestAlphaBlendEnable(false);
            pxDevice->SetColourWriteEnable(false);
        }
        else
        {
            rxStates.RequestAlphaBlendEnable(true);
            rxStates.RequestBlendMode(1);
            // Without a write mask, both factors at zero make the pass write black, whatever the
            // shader puts out. The later passes draw their colour over that.
            pxDevice->SetBlendFactors(eTevra_D3DBlend::Zero, eTevra_D3DBlend::Zero);
        }
        break;
    case HighEnd::PASS_AMBIENT:
    case HighEnd::PASS_AMBIENT_ALPHA:
    case HighEnd::PASS_DYNAMIC_ALPHA:
        // After a depth pass the depths are already stored and need just the test. Without one,
        // the ambient pass must write them itself, because the opaque dynamic and reflective
        // passes compare against them for equality.
        rxStates.RequestZWriteEnable(!s_bDepthPassRun);
        rxStates.RequestZFunc(Tevra_Render_States::DEPTH_LESS_EQUAL);
        rxStates.RequestAlphaBlendEnable(uPass != HighEnd::PASS_AMBIENT);
        rxStates.RequestBlendMode(uPass == HighEnd::PASS_AMBIENT ? 0 : 1);
        if (uPass == HighEnd::PASS_DYNAMIC_ALPHA)
        {
            // A photon's light is added to the see-through strip already drawn, weighted by its alpha; blending
            // it over would put the light alone in place of the strip's own lit colour. As in the opaque dynamic
            // pass the added light takes no fog (the strip under it has had its own).
            pxDevice->SetBlendFactors(eTevra_D3DBlend::SourceAlpha, eTevra_D3DBlend::One);
            SetStages23(eTevra_D3DAddress::Clamp, true);
            pxDevice->SetFogEnable(false);
        }
        break;
    case HighEnd::PASS_DYNAMIC:
        rxStates.RequestZWriteEnable(false);
        // Equal depth confines the light to the surface the ambient pass left visible. The vertex
        // shaders of both passes must therefore arrive at the same depth for the same strip.
        rxStates.RequestZFunc(Tevra_Render_States::DEPTH_EQUAL);
        rxStates.RequestAlphaBlendEnable(true);
        rxStates.RequestBlendMode(1);
        // With both factors at one, each photon's light is added to what is there, so several
        // photons add up in any order.
        pxDevice->SetBlendFactors(eTevra_D3DBlend::One, eTevra_D3DBlend::One);
        // Clamping holds the edge value of the attenuation texture beyond its border, where
        // wrapping would repeat the light.
        SetStages23(eTevra_D3DAddress::Clamp, true);
        pxDevice->SetFogEnable(false);
        break;
    case HighEnd::PASS_REFLECTIVE:
        rxStates.RequestZWriteEnable(false);
        rxStates.RequestZFunc(Tevra_Render_States::DEPTH_EQUAL);
        rxStates.RequestAlphaBlendEnable(true);
        rxStates.RequestBlendMode(5);
        Tevra_EnvironmentShading::SetSphereMapConstants(16);
        break;
    case HighEnd::PASS_FLOWING_WATER:
        rxStates.RequestZWriteEnable(false);
        rxStates.RequestZFunc(Tevra_Render_States::DEPTH_LESS_EQUAL);
        rxStates.RequestAlphaBlendEnable(true);
        rxStates.RequestBlendMode(1);
        Tevra_EnvironmentShading::SetConstant(8, s_xWater.m_fOffsetU, s_xWater.m_fOffsetV, 0.0f, 0.0f);
        // Constants from 16 on are shared between passes: waves here, the sphere map in the
        // reflective pass, the photon in the dynamic ones. Each pass has to write its own before
        // it draws.
        Tevra_EnvironmentShading::SetWaveConstants(16, s_xWater);
        break;
    case HighEnd::PASS_ADDITIVE_ALPHA:
        rxStates.RequestZWriteEnable(false);
        rxStates.RequestZFunc(Tevra_Render_States::DEPTH_LESS_EQUAL);
        rxStates.RequestAlphaBlendEnable(true);
        rxStates.RequestBlendMode(5);
        break;
    default:
        break;
    }
    return true;
}

void EndPass(u32 uPass)
{
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    if (uPass == HighEnd::PASS_DEPTH)
    {
        s_bDepthPassRun = true;
        if (s_bColourWriteMask)
            pxDevice->SetColourWriteEnable(true);
        else
            rxStates.SetBlendMode(1); // the preset's own factors again
    }
    if (uPass == HighEnd::PASS_DYNAMIC || uPass == HighEnd::PASS_DYNAMIC_ALPHA)
    {
        rxStates.SetBlendMode(1); // the preset's own factors again
        if (Tevra_Fog::IsFogEnabled())
            pxDevice->SetFogEnable(true);
        // The specular types use stages 2 and 3 for ordinary textures, and the ambient alpha pass
        // comes after the opaque dynamic one, so wrapping has to be back by then.
        SetStages23(eTevra_D3DAddress::Wrap, false);
    }
    // The last strip may have left the alpha test on, which would cut holes into whatever is drawn
    // next.
    rxStates.RequestAlphaTest(false, Tevra_Render_States::DEFAULT_ALPHA_REFERENCE);
    s_uCurrentPass = HighEnd::PASS_NONE;
    Tevra_EnvironmentShading::EndPass();
}

void RenderPass(u32 uPass)
{
    if (!BeginPass(uPass))
        return;
    // The list holds positions in the pass's shaded array: by module distance for the depth pass,
    // by shader type for the others.
    for (u32 uIndex : s_axVisible[uPass])
    {
        DrawShadedStrip(s_axShaded[uPass][uIndex]);
        // Makes the next strip set its shaders again, even when its type is the same.
        s_uCurrentType = TYPE_NONE;
    }
    EndPass(uPass);
}

void RenderDynamicLights(u32 uPass)
{
    if (!BeginPass(uPass))
        return;
    // Each strip is drawn once for every photon of its module that reaches it: three photons can
    // mean three draws, each adding its light.
    for (u32 uModule : s_xModulesWithPhotons)
    {
        const ModuleRecord& rxRecord = s_axModules[uModule];
        for (u32 uPhoton = 0; uPhoton < rxRecord.m_uNumberOfPhotons; ++uPhoton)
        {
            const Tevra_Photon& rxPhoton = *rxRecord.m_apxPhotons[uPhoton];
            u32 auLight[4];
            // A photon that is refused costs no constants and no draws. For the others auLight is
            // passed on to the test of each strip.
            if (!Tevra_EnvironmentShading::CutToLight(rxPhoton, auLight))
                continue;
            // The photon's constants are set once and serve all strips of the module, so nothing
            // in DrawShadedStrip may write to 16 or the constants set after it.
            Tevra_EnvironmentShading::SetConstant(16, rxPhoton.m_xPos.x, rxPhoton.m_xPos.y, rxPhoton.m_xPos.z, 1.0f);
            Tevra_EnvironmentShading::SetConstant(17, rxPhoton.m_fRed * 0.5f, rxPhoton.m_fGreen * 0.5f,
                                                  rxPhoton.m_fBlue * 0.5f, 1.0f);
            Tevra_EnvironmentShading::SetAttenuation(18, 20, rxPhoton);
            // Runs over all of the module's strips for this pass, seen or not. LightFallsOn gets
            // the strip's view along with the photon and does the choosing.
            for (u32 uIndex : rxRecord.axPassStrips[uPass])
            {
                const u32 uStrip = s_axShaded[uPass][uIndex].m_uStrip;
                if (!Tevra_EnvironmentShading::LightFallsOn(s_axStripViews[uStrip], Store().GetStrip(uStrip), rxPhoton,
                                                            auLight))
                    continue;
                DrawShadedStrip(s_axShaded[uPass][uIndex]);
                s_uCurrentType = TYPE_NONE;
            }
        }
    }
    // Comes after the last photon of the last module, so it also runs when no strip was lit.
    Tevra_EnvironmentShading::EndLightRectangles();
    EndPass(uPass);
}

// ---------------------------------------------------------------------------------------------------------------
// PrepareFrame: the modules the current camera is in, their distances and photons, and each pass's visible list
// (the strips of those modules whose boxes lie in the view).
// ---------------------------------------------------------------------------------------------------------------
void PrepareFrame()
{
    for (std::vector<u32>& rxList : s_axVisible)
        rxList.clear();
    s_xVisibleModules.clear();
    s_xModulesWithPhotons.clear();
    // The views must be sized and filled before the module loop, which reads m_bSeen by strip
    // number. They belong to one camera and are worked out again for the next.
    s_axStripViews.resize(Store().GetNumberOfStrips());
    Tevra_EnvironmentShading::FindStripViews(Store(), s_axStripViews.data());
    const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCurrent();
    // The third column of the orientation serves as the view direction.
    const Tevra_Vector_3 xForward(rxCamera.m_xOrientation.Get(0, 2), rxCamera.m_xOrientation.Get(1, 2),
                                  rxCamera.m_xOrientation.Get(2, 2));
    for (u32 uModule = 0; uModule < s_axModules.size(); ++uModule)
    {
        if (!Tevra_Module_System::IsCameraInModule(static_cast<s32>(uModule)))
            continue;
        ModuleRecord& rxRecord = s_axModules[uModule];
        s_xVisibleModules.push_back(uModule);
        Tevra_BoundingBox xBox;
        // A module without world bounds keeps distance 0 and so sorts to the front.
        rxRecord.m_fDistanceSquared = 0.0f;
        if (Tevra_Module_System::GetModuleWorldBounds(static_cast<s32>(uModule), xBox))
        {
            // Picks the box corner that lies least far along the view direction. With forward
            // (0.6, 0, -0.8) and a box from (10, -2, -30) to (20, 4, -20) that is (10, 4, -20);
            // note that a zero component takes the maximum. Seen from the origin, the squared
            // distance is 100 + 16 + 400 = 516.
            const Tevra_Vector_3 xCorner(xForward.x > 0.0f ? xBox.MinX : xBox.MaxX,
                                         xForward.y > 0.0f ? xBox.MinY : xBox.MaxY,
                                         xForward.z > 0.0f ? xBox.MinZ : xBox.MaxZ);
            const Tevra_Vector_3 xD = xCorner - rxCamera.m_xPosition;
            rxRecord.m_fDistanceSquared = xD.x * xD.x + xD.y * xD.y + xD.z * xD.z;
        }
        rxRecord.m_uNumberOfPhotons = Tevra_EnvironmentShading::FindModulePhotons(uModule, rxRecord.m_apxPhotons);
        if (rxRecord.m_uNumberOfPhotons != 0)
            s_xModulesWithPhotons.push_back(uModule);
        for (u32 uPass = 0; uPass < HighEnd::NUM_PASSES; ++uPass)
            if (uPass != HighEnd::PASS_DYNAMIC && uPass != HighEnd::PASS_DYNAMIC_ALPHA)
                for (u32 uIndex : rxRecord.axPassStrips[uPass])
                    if (s_axStripViews[s_axShaded[uPass][uIndex].m_uStrip].m_bSeen)
                        s_axVisible[uPass].push_back(uIndex);
    }
    // Near modules go first, so that their depths can reject more of what follows. The distance
    // belongs to the module, so its strips tie, and the stable sort keeps them in their order.
    if (s_bZPass)
        std::stable_sort(s_axVisible[HighEnd::PASS_DEPTH].begin(), s_axVisible[HighEnd::PASS_DEPTH].end(),
                         [](u32 uA, u32 uB) {
                             const auto Distance = [](u32 uIndex) {
                                 const u32 uStrip = s_axShaded[HighEnd::PASS_DEPTH][uIndex].m_uStrip;
                                 return s_axModules[Store().GetStrip(uStrip).m_uModuleIndex].m_fDistanceSquared;
                             };
                             return Distance(uA) < Distance(uB);
                         });
    // The lists were filled module by module. Since each shaded array is sorted by type, ordering
    // the positions brings strips of one shader type together across modules. The depth list is
    // left out because it goes by distance, the dynamic ones because they stay empty.
    for (u32 uPass : {1u, 3u, 4u, 5u, 6u})
        std::sort(s_axVisible[uPass].begin(), s_axVisible[uPass].end());
}

void SetFogConstants()
{
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    if (!Tevra_Fog::IsFogEnabled())
    {
        pxDevice->SetFogEnable(false);
        return;
    }
    pxDevice->SetFogColour(Tevra_Fog::GetFogColourARGB());
    pxDevice->SetFogEnable(true);
    if (FogVariant() == 2)
        Tevra_EnvironmentShading::SetFogConstants(9, true);
    else
    {
        // The second component is the fog end times the first, so y - x * depth reaches 0 exactly
        // at the fog end. With a reciprocal of 0.01 and an end of 150 the pair is 0.01 and 1.5,
        // which gives 1 at depth 50 and 0 at 150.
        const f32 fRange = Tevra_Fog::GetFogRangeReciprocal();
        Tevra_EnvironmentShading::SetConstant(9, fRange, Tevra_Fog::GetFogEnd() * fRange, 1.0f,
                                              1.0f - Tevra_Fog::GetFogMaximum());
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Start, level end, settings
// ---------------------------------------------------------------------------------------------------------------
bool HighEnd::IsSupported()
{
    // More than a query: on a device below shader version 1.1 it switches high-end rendering off,
    // and below pixel shader 2.0 it switches per-pixel specular off. It does not switch either on,
    // so a setting made earlier survives on a capable device.
    const bool bSupported =
        Tevra_Direct3D_Caps::GetVertexShaderVersion() >= 1.1f && Tevra_Direct3D_Caps::GetPixelShaderVersion() >= 1.1f;
    s_bSpecularAllowed = Tevra_Direct3D_Caps::GetPixelShaderVersion() >= 2.0f;
    if (!s_bSpecularAllowed)
        s_bPerPixelSpecular = false;
    if (!bSupported)
        Tevra_Render::SetHighEndEnvironment(false);
    return bSupported;
}

void HighEnd::Initialise()
{
    FreeShadedStrips();
    s_uCurrentPass = PASS_NONE;
    s_uCurrentType = TYPE_NONE;
    s_uBoundBuffer = 0xFFFFFFFF;
    s_bColourWriteMask = true; // every GL device masks colour writes
    IsSupported();
}

void HighEnd::Reset()
{
    FreeLevelData();
    Initialise();
}

void HighEnd::FreeLevelData()
{
    FreeShadedStrips();
    Store().Free();
    s_xWater = Tevra_EnvironmentWaterAnimation();
    // Makes the next Render request the attenuation texture again, under the load group of that
    // time.
    s_bAttenuationRequested = false;
}

void HighEnd::BuildShadedStrips()
{
    FreeShadedStrips();
    const Tevra_EnvironmentGeometry& rxStore = Store();
    // Mesh i belongs to module i, so there is one record for each mesh.
    s_axModules.resize(rxStore.GetNumberOfMeshes());
    for (u32 uStrip = 0; uStrip < rxStore.GetNumberOfStrips(); ++uStrip)
        Classify(rxStore.GetStrip(uStrip).m_iMaterial, [&](u32 uPass, u32 uType, bool bAlpha) {
            s_axShaded[uPass].push_back(ShadedStrip{uStrip, uType, bAlpha});
        });
    // Has to be finished before the loop below, which stores positions in these arrays; sorting
    // afterwards would make them point at other strips. The first pass, depth, is left in strip
    // order because PrepareFrame sorts it by distance.
    for (u32 uPass = 1; uPass < NUM_PASSES; ++uPass)
        std::stable_sort(s_axShaded[uPass].begin(), s_axShaded[uPass].end(),
                         [](const ShadedStrip& rxA, const ShadedStrip& rxB) { return rxA.m_uShaderType < rxB.m_uShaderType; });
    for (u32 uPass = 0; uPass < NUM_PASSES; ++uPass)
        for (u32 u = 0; u < s_axShaded[uPass].size(); ++u)
        {
            const u32 uModule = rxStore.GetStrip(s_axShaded[uPass][u].m_uStrip).m_uModuleIndex;
            if (uModule < s_axModules.size())
                s_axModules[uModule].axPassStrips[uPass].push_back(u);
        }
    s_bBuilt = true;
}

void HighEnd::FreeShadedStrips()
{
    // The lists refer to each other by position, so they are emptied together. A leftover visible
    // list would index into an empty shaded array. With s_bBuilt cleared, the next Render builds
    // them anew.
    for (std::vector<ShadedStrip>& rxPass : s_axShaded)
        rxPass = {};
    for (std::vector<u32>& rxList : s_axVisible)
        rxList = {};
    s_axModules = {};
    s_xVisibleModules = {};
    s_xModulesWithPhotons = {};
    s_axStripViews = {};
    s_bBuilt = false;
}

bool HighEnd::AreShadedStripsBuilt()
{
    return s_bBuilt;
}

u32 HighEnd::GetShadedStripCount(u32 uPass)
{
    return uPass < NUM_PASSES ? static_cast<u32>(s_axShaded[uPass].size()) : 0;
}

const HighEnd::ShadedStrip& HighEnd::GetShadedStrip(u32 uPass, u32 uIndex)
{
    // Neither index is checked here, so uIndex must be below GetShadedStripCount for the same
    // pass.
    return s_axShaded[uPass][uIndex];
}

void HighEnd::SetZPass(bool bOn)
{
    if (bOn == s_bZPass)
        return;
    s_bZPass = bOn;
    // Depth entries exist only if the flag was set during the build, so lists already built have
    // to be made again. If none are built yet, Render does it later with the new setting.
    if (s_bBuilt)
        BuildShadedStrips();
}

bool HighEnd::GetZPass()
{
    return s_bZPass;
}

void HighEnd::SetPerPixelSpecular(bool bOn)
{
    // A request to switch specular on has no effect where IsSupported ruled it out. The ambient
    // type depends on this flag, hence the rebuild.
    s_bPerPixelSpecular = bOn && s_bSpecularAllowed;
    if (s_bBuilt)
        BuildShadedStrips();
}

bool HighEnd::GetPerPixelSpecular()
{
    return s_bPerPixelSpecular;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_EnvironmentRenderer_HighEnd::Render
// ---------------------------------------------------------------------------------------------------------------
bool HighEnd::Render()
{
    // Cleared ahead of the early return, so a frame that draws nothing reports 0 and not the
    // counts of the frame before.
    for (u32& ruCount : s_auStripsDrawn)
        ruCount = 0;
    if (!Store().IsLoaded() || Store().GetNumberOfBuffers() == 0 || !Tevra_Direct3D::D3DDevice)
        return false;
    if (!s_bBuilt)
        BuildShadedStrips();
    Tevra_EnvironmentShading::BeginMarker("Environment");
    if (!s_bAttenuationRequested)
    {
        // Set before the request, so a texture that could not be had is not asked for again on
        // every frame of the level.
        s_bAttenuationRequested = true;
        s_iAttenuationTexture = Tevra_TextureManagement::RequestTexture(
            Tevra_EnvironmentRenderer_Standard::ATTENUATION_TEXTURE, Tevra_TextureManagement::GetLoadGroup());
        Tevra_EnvironmentShading::GetSphereMapTexture();
        Tevra_TextureManagement::LoadPendingTextures();
    }
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestCullMode(1);
    Tevra_EnvironmentShading::SetConstant(93, 0.5f, 0.5f, 0.5f, 0.5f);
    Tevra_EnvironmentShading::SetConstant(94, 2.0f, -1.0f, 0.0f, 1.0f);
    Tevra_EnvironmentShading::SetTextureCoordinateConstant(95);
    // The same stage settings that EndPass restores on stages 2 and 3 after a dynamic pass.
    for (u32 uStage = 0; uStage < 4; ++uStage)
        Tevra_EnvironmentShading::SetStage(uStage, eTevra_D3DAddress::Wrap, false);
    SetFogConstants();
    s_uCurrentPass = PASS_NONE;
    s_uCurrentType = TYPE_NONE;
    s_bDepthPassRun = false;

    const u32 uPreviousCamera = Tevra_Camera::GetCurrentCameraIndex();
    for (u32 uCamera = 0; uCamera < Tevra_Camera::GetNumberOfCameras(); ++uCamera)
    {
        if (!Tevra_Camera::GetCamera(uCamera).m_bActive)
            continue;
        // Must come first: the camera constants, the strip views and the eye position for specular
        // strips are all taken from the current camera.
        Tevra_Camera::SetCurrentCamera(uCamera);
        Tevra_EnvironmentShading::BeginMarker("Camera");
        Tevra_Direct3D::SetCameraViewport();
        Tevra_EnvironmentShading::SetCameraConstants();
        PrepareFrame();
        if (s_bZPass)
            RenderPass(PASS_DEPTH);
        // Opaque strips go first, as light and reflections are blended onto their stored depth.
        // Water, additive and alpha strips follow, and the photons for alpha strips come last
        // because they add to strips already drawn.
        RenderPass(PASS_AMBIENT);
        RenderDynamicLights(PASS_DYNAMIC);
        RenderPass(PASS_REFLECTIVE);
        RenderPass(PASS_FLOWING_WATER);
        RenderPass(PASS_ADDITIVE_ALPHA);
        RenderPass(PASS_AMBIENT_ALPHA);
        RenderDynamicLights(PASS_DYNAMIC_ALPHA);
        Tevra_EnvironmentShading::EndMarker();
    }
    // The earlier index may not name a valid camera, in which case the last one drawn stays
    // current.
    if (uPreviousCamera < Tevra_Camera::GetNumberOfCameras())
        Tevra_Camera::SetCurrentCamera(uPreviousCamera);

    // EndRender
    Tevra_Direct3D::D3DDevice->SetFogEnable(false);
    // Passes such as water leave depth writing off, so the usual depth state is put back for
    // whatever draws next.
    rxStates.RequestZEnable(true);
    rxStates.RequestZWriteEnable(true);
    rxStates.RequestZFunc(Tevra_Render_States::DEPTH_LESS_EQUAL);
    // Runs once per frame after the camera loop, so all cameras show the water at the same moment.
    s_xWater.Advance(Tevra_Timers::GetFrameTime());
    Tevra_Direct3D_Shaders::ForgetCurrent();
    Tevra_EnvironmentShading::EndMarker();
    return true;
}

void HighEnd::DrawModuleMesh(u32 uModule)
{
    const Tevra_EnvironmentGeometry& rxStore = Store();
    if (!TEVRA_VERIFY(uModule < rxStore.GetNumberOfMeshes(), "Invalid module index") || !Tevra_Direct3D::D3DDevice)
        return;
    // Draws bare geometry: shaders, textures and constants are the caller's to set. The caller may
    // also have bound other buffers, so the remembered pair cannot be relied on here, nor after
    // the loop.
    s_uBoundBuffer = 0xFFFFFFFF;
    const Tevra_EnvironmentMesh& rxMesh = rxStore.GetMesh(uModule);
    const eTevra_D3DPrimitive ePrimitive =
        rxStore.DrawsTriangleStrips() ? eTevra_D3DPrimitive::TriangleStrip : eTevra_D3DPrimitive::TriangleList;
    for (u32 u = 0; u < rxMesh.m_uNumberOfStrips; ++u)
    {
        const u32 uStrip = rxMesh.m_uFirstStrip + u;
        // Strips of an empty pair are skipped, and the rest of the mesh is still drawn.
        if (!SetStripBuffers(uStrip))
            continue;
        const Tevra_EnvironmentStrip& rxStrip = rxStore.GetStrip(uStrip);
        Tevra_Direct3D::D3DDevice->DrawIndexedPrimitive(ePrimitive, 0, rxStrip.m_uLowestVertexUsed,
                                                        rxStrip.m_uNumberOfVertices, rxStrip.m_uStartIndex,
                                                        rxStrip.m_uNumberOfTriangles);
    }
    s_uBoundBuffer = 0xFFFFFFFF;
}

u32 HighEnd::GetStripsDrawn(u32 uPass)
{
    return uPass < NUM_PASSES ? s_auStripsDrawn[uPass] : 0;
}
