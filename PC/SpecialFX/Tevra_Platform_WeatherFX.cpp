#include "Independent/SpecialFX/Tevra_Platform_ScreenFX.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/SpecialFX/Tevra_WeatherFX.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_Render_States.h"
#include "PC/SpecialFX/Tevra_Platform_ScreenPass.h"

#include <algorithm>
#include <bit>

namespace
{
constexpr u32 MAX_LEVELS = 16;
constexpr u32 SUN_DISC_VERTEX_SHADER = 36;
constexpr u32 SCALED_QUAD_VERTEX_SHADER = 37;
constexpr u32 QUAD_VERTEX_SHADER = 23;
constexpr s32 TEXTURE_STAGES_DIFFUSE = 17;
constexpr s32 TEXTURE_STAGES_TEXTURE = 8;

// The disc: its centre, then 17 rim points round from (-1, 0), a fan of 16 triangles.
struct DiscVertex
{
    f32 x, y;
    u32 uColour;
};
constexpr DiscVertex DISC[18] = {
    {0, 0, 0xFFFFFFFF},        {-1, 0, 0x00FFFFFF},          {-0.92f, -0.38f, 0x00FFFFFF}, {-0.7f, -0.7f, 0x00FFFFFF},
    {-0.38f, -0.92f, 0x00FFFFFF}, {0, -1, 0x00FFFFFF},       {0.38f, -0.92f, 0x00FFFFFF},  {0.7f, -0.7f, 0x00FFFFFF},
    {0.92f, -0.38f, 0x00FFFFFF},  {1, 0, 0x00FFFFFF},        {0.92f, 0.38f, 0x00FFFFFF},   {0.7f, 0.7f, 0x00FFFFFF},
    {0.38f, 0.92f, 0x00FFFFFF},   {0, 1, 0x00FFFFFF},        {-0.38f, 0.92f, 0x00FFFFFF},  {-0.7f, 0.7f, 0x00FFFFFF},
    {-0.92f, 0.38f, 0x00FFFFFF},  {-1, 0, 0x00FFFFFF},
};

Tevra_D3DHandle s_uSunTarget = 0;
Tevra_D3DHandle s_auLevels[MAX_LEVELS] = {};
u32 s_uNumLevels = 0;
u32 s_uWidth = 0;
u32 s_uHeight = 0;

u32 FloorLog2(u32 uValue)
{
    return uValue ? static_cast<u32>(std::bit_width(uValue)) - 1u : 0u;
}

void ReleaseTargets()
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    if (pxDevice)
    {
        for (u32 u = 0; u < s_uNumLevels; ++u)
            pxDevice->ReleaseTexture(s_auLevels[u]);
        if (s_uSunTarget)
            pxDevice->ReleaseTexture(s_uSunTarget);
    }
    s_uSunTarget = 0;
    s_uNumLevels = 0;
    s_uWidth = s_uHeight = 0;
}

// The sun target and the chain, made for the back buffer's size when it has none or another.
bool EnsureTargets()
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    const u32 uWidth = pxDevice->GetBackBufferWidth();
    const u32 uHeight = pxDevice->GetBackBufferHeight();
    if (s_uSunTarget && uWidth == s_uWidth && uHeight == s_uHeight)
        return s_uNumLevels > 0;
    ReleaseTargets();
    s_uWidth = uWidth;
    s_uHeight = uHeight;
    s_uSunTarget = pxDevice->CreateTexture(uWidth, uHeight, eTevra_D3DFormat::A8R8G8B8, true);
    const u32 uLevels = std::min(MAX_LEVELS, Tevra_Platform_WeatherFX::GetChainLength(uWidth, uHeight));
    for (u32 u = 0; u < uLevels; ++u)
    {
        u32 uLevelWidth = 0;
        u32 uLevelHeight = 0;
        Tevra_Platform_WeatherFX::GetLevelSize(uWidth, uHeight, u, uLevelWidth, uLevelHeight);
        s_auLevels[u] = pxDevice->CreateTexture(uLevelWidth, uLevelHeight, eTevra_D3DFormat::A8R8G8B8, true);
        if (!s_auLevels[u])
            break;
        s_uNumLevels = u + 1;
    }
    return s_uSunTarget && s_uNumLevels > 0;
}

// One level drawn from the one before it (or from the sun target), filtered.
void Reduce(Tevra_D3DHandle uFrom, Tevra_D3DHandle uTo)
{
    Tevra_Direct3D::D3DDevice->SetRenderTarget(uTo);
    Tevra_Platform_ScreenPass::BindTexture(0, uFrom);
    Tevra_Platform_ScreenPass::DrawQuad();
}
} // namespace

u32 Tevra_Platform_WeatherFX::GetChainLength(u32 uWidth, u32 uHeight)
{
    return std::max(FloorLog2(uWidth), FloorLog2(uHeight));
}

void Tevra_Platform_WeatherFX::GetLevelSize(u32 uWidth, u32 uHeight, u32 uLevel, u32& ruLevelWidth,
                                            u32& ruLevelHeight)
{
    ruLevelWidth = std::max(1u, (1u << FloorLog2(uWidth)) >> std::min(uLevel, 31u));
    ruLevelHeight = std::max(1u, (1u << FloorLog2(uHeight)) >> std::min(uLevel, 31u));
}

u32 Tevra_Platform_WeatherFX::GetNumLevels()
{
    return s_uNumLevels;
}

void Tevra_Platform_WeatherFX::Initialise()
{
    ReleaseTargets();
}

void Tevra_Platform_WeatherFX::Shutdown()
{
    ReleaseTargets();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Platform_WeatherFX::RenderSunGlare
//   The disc is drawn at the far plane into a target that shares the scene's depth, so only the sky lets it
//   through; the target is halved level by level, and the first six levels and the smallest (close to the
//   disc's average over the screen) are added over the picture, each a little larger than the one before.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Platform_WeatherFX::RenderSunGlare()
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    if (!pxDevice || !EnsureTargets())
        return;
    f32 fIntensity = 0.0f;
    f32 fScreenX = 0.0f;
    f32 fScreenY = 0.0f;
    if (!Tevra_WeatherFX::GetSunScreenPosition(fIntensity, fScreenX, fScreenY))
        return;

    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    const Tevra_D3DHandle uOldTarget = pxDevice->GetRenderTarget();
    pxDevice->SetRenderTarget(s_uSunTarget);
    pxDevice->Clear(true, false, false, 0x00000000u, 1.0f, 0);

    const f32 fAspect = static_cast<f32>(s_uWidth) / static_cast<f32>(s_uHeight);
    const Tevra_Vector_3& rxGlare = Tevra_WeatherFX::GetGlareColour();
    const f32 afConstants[12] = {2.0f * fScreenX - 1.0f, 1.0f - 2.0f * fScreenY, 1.0f, fIntensity,
                                 rxGlare.x,              rxGlare.y,              rxGlare.z, 1.0f,
                                 1.0f,                   fAspect,                0.0f,      fIntensity};
    Tevra_Direct3D_Shaders::SetVertexShader(SUN_DISC_VERTEX_SHADER, true);
    Tevra_Direct3D_Shaders::SetPixelShader(Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE);
    pxDevice->SetVertexShaderConstantF(0, afConstants, 3);
    rxStates.RequestTextureStageMode(TEXTURE_STAGES_DIFFUSE);
    rxStates.RequestAlphaBlendEnable(false);
    rxStates.RequestCullMode(0);
    rxStates.RequestZEnable(true);
    rxStates.RequestZFunc(Tevra_Render_States::DEPTH_LESS_EQUAL);
    rxStates.RequestZWriteEnable(false);
    rxStates.RequestAlphaTest(false, Tevra_Render_States::DEFAULT_ALPHA_REFERENCE);
    pxDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleFan, 16, DISC, sizeof(DiscVertex));

    // Halving, level by level.
    rxStates.RequestZEnable(false);
    rxStates.RequestTextureStageMode(TEXTURE_STAGES_TEXTURE);
    Tevra_Direct3D_Shaders::SetVertexShader(QUAD_VERTEX_SHADER, true);
    Tevra_Platform_ScreenPass::SetSampler(0, eTevra_D3DAddress::Clamp);
    Reduce(s_uSunTarget, s_auLevels[0]);
    for (u32 u = 1; u < s_uNumLevels; ++u)
        Reduce(s_auLevels[u - 1], s_auLevels[u]);
    pxDevice->SetRenderTarget(uOldTarget);

    // Added over the picture.
    Tevra_Direct3D_Shaders::SetVertexShader(SCALED_QUAD_VERTEX_SHADER, true);
    rxStates.RequestAlphaBlendEnable(true);
    pxDevice->SetBlendFactors(eTevra_D3DBlend::One, eTevra_D3DBlend::One);
    f32 afScale[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    const u32 uAdded = std::min(MAX_GLARE_LEVELS, s_uNumLevels);
    for (u32 u = 0; u < uAdded; ++u)
    {
        const f32 fLevel = static_cast<f32>(u);
        afScale[0] = afScale[1] = 1.0f - fLevel / 64.0f;
        afScale[2] = afScale[3] = fLevel / 128.0f;
        pxDevice->SetVertexShaderConstantF(0, afScale, 1);
        Tevra_Platform_ScreenPass::BindTexture(0, s_auLevels[u]);
        Tevra_Platform_ScreenPass::DrawQuad(1.0f);
    }
    Tevra_Platform_ScreenPass::BindTexture(0, s_auLevels[s_uNumLevels - 1]);
    Tevra_Platform_ScreenPass::DrawQuad(1.0f);

    rxStates.SetBlendMode(rxStates.GetBlendMode());
    rxStates.RequestZEnable(true);
    Tevra_Platform_ScreenPass::RestoreDefaultSampler(0);
    Tevra_Direct3D::SetCameraViewport();
}
