#include "Independent/SpecialFX/Tevra_Platform_ScreenFX.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/SpecialFX/Tevra_WeatherFX.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_Render_States.h"
#include "PC/SpecialFX/Tevra_Platform_ScreenPass.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace
{
constexpr u32 MAX_LEVELS = 16;
constexpr u32 SUN_DISC_VERTEX_SHADER = 36;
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

// The glare's levels are added over the picture up to four at a time, each read at its own scale and offset
// (pc[n].xy, pc[n].zw) from the screen quad's coordinates: one blend of the picture per group in place of one per
// level.
constexpr u32 MAX_TAPS = 4;
#define TEVRA_GLARE_TAP(n) "texture(s" #n ", vT0.xy * pc[" #n "].xy + pc[" #n "].zw)"
constexpr const char* PS_GLARE_SUMS[MAX_TAPS] = {
    "void main()\n{\n    TevraOutput(" TEVRA_GLARE_TAP(0) ");\n}\n",
    "void main()\n{\n    TevraOutput(" TEVRA_GLARE_TAP(0) " + " TEVRA_GLARE_TAP(1) ");\n}\n",
    "void main()\n{\n    TevraOutput(" TEVRA_GLARE_TAP(0) " + " TEVRA_GLARE_TAP(1) " + " TEVRA_GLARE_TAP(2) ");\n}\n",
    "void main()\n{\n    TevraOutput(" TEVRA_GLARE_TAP(0) " + " TEVRA_GLARE_TAP(1) " + " TEVRA_GLARE_TAP(2) " +\n"
    "                " TEVRA_GLARE_TAP(3) ");\n}\n",
};
#undef TEVRA_GLARE_TAP

// The summing programs, made when first needed and made again on a new device.
struct SumPrograms
{
    Tevra_Direct3D_Device* pxDevice = nullptr;
    Tevra_D3DHandle auShaders[MAX_TAPS] = {};
};
SumPrograms s_xSums;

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

// The summing program of the count of levels (1..MAX_TAPS); 0 when it could not be made.
Tevra_D3DHandle SumProgram(u32 uTaps)
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    if (s_xSums.pxDevice != pxDevice)
    {
        // Programs of a device that is gone went with it.
        s_xSums = SumPrograms();
        s_xSums.pxDevice = pxDevice;
        char acErrors[512] = {};
        for (u32 u = 0; u < MAX_TAPS; ++u)
        {
            s_xSums.auShaders[u] = pxDevice->CreatePixelShader(PS_GLARE_SUMS[u], acErrors, sizeof(acErrors));
            TEVRA_ASSERT_FORMATTED(s_xSums.auShaders[u], ("Glare pixel program: %s", acErrors));
        }
    }
    return uTaps >= 1 && uTaps <= MAX_TAPS ? s_xSums.auShaders[uTaps - 1] : 0;
}

void ReleaseSumPrograms()
{
    if (s_xSums.pxDevice && s_xSums.pxDevice == Tevra_Direct3D::D3DDevice)
        for (Tevra_D3DHandle uShader : s_xSums.auShaders)
            if (uShader)
                s_xSums.pxDevice->ReleasePixelShader(uShader);
    s_xSums = SumPrograms();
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

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Platform_WeatherFX::GetAddedRectangle
//   Areas are held in texture coordinates, as the span of the texel centres that may be non-zero. The disc's
//   box widens by two pixels (the half-pixel shift and the rasteriser's rounding); each halving reads within one
//   source texel of its destination texel's centre, which itself lies within a destination texel of the sample
//   (two, for the shift); adding the level reads within one of its texels of (screen x scale + offset).
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Platform_WeatherFX::GetAddedRectangle(f32 fScreenX, f32 fScreenY, f32 fRadius, u32 uWidth, u32 uHeight,
                                                 u32 uLevel, f32 fScale, f32 fOffset, Rectangle& rxOut)
{
    rxOut = Rectangle{0, 0, 0, 0};
    if (!uWidth || !uHeight || !(fScale > 0.0f) || !std::isfinite(fScreenX) || !std::isfinite(fScreenY) ||
        !std::isfinite(fRadius) || !std::isfinite(fOffset))
        return false;
    const f32 fWidth = static_cast<f32>(uWidth);
    const f32 fHeight = static_cast<f32>(uHeight);
    const f32 fHalfAcross = 0.5f * std::fabs(fRadius);
    const f32 fHalfDown = fHalfAcross * fWidth / fHeight;
    f32 afArea[4] = {fScreenX - fHalfAcross - 2.0f / fWidth, fScreenY - fHalfDown - 2.0f / fHeight,
                     fScreenX + fHalfAcross + 2.0f / fWidth, fScreenY + fHalfDown + 2.0f / fHeight};
    const auto Widen = [&afArea](f32 fAcross, f32 fDown) {
        afArea[0] = std::max(0.0f, afArea[0] - fAcross);
        afArea[1] = std::max(0.0f, afArea[1] - fDown);
        afArea[2] = std::min(1.0f, afArea[2] + fAcross);
        afArea[3] = std::min(1.0f, afArea[3] + fDown);
        return afArea[0] <= afArea[2] && afArea[1] <= afArea[3]; // false for an area off the screen
    };
    if (!Widen(0.0f, 0.0f))
        return false;
    f32 fSourceWidth = fWidth;
    f32 fSourceHeight = fHeight;
    for (u32 u = 0; u <= uLevel; ++u)
    {
        u32 uLevelWidth = 0;
        u32 uLevelHeight = 0;
        GetLevelSize(uWidth, uHeight, u, uLevelWidth, uLevelHeight);
        const f32 fLevelWidth = static_cast<f32>(uLevelWidth);
        const f32 fLevelHeight = static_cast<f32>(uLevelHeight);
        Widen(1.0f / fSourceWidth + 2.0f / fLevelWidth, 1.0f / fSourceHeight + 2.0f / fLevelHeight);
        fSourceWidth = fLevelWidth;
        fSourceHeight = fLevelHeight;
    }
    const f32 fU0 = (afArea[0] - 1.0f / fSourceWidth - fOffset) / fScale;
    const f32 fV0 = (afArea[1] - 1.0f / fSourceHeight - fOffset) / fScale;
    const f32 fU1 = (afArea[2] + 1.0f / fSourceWidth - fOffset) / fScale;
    const f32 fV1 = (afArea[3] + 1.0f / fSourceHeight - fOffset) / fScale;
    const auto Pixel = [](f32 fPixel, f32 fSize) { return static_cast<u32>(std::clamp(fPixel, 0.0f, fSize)); };
    rxOut = Rectangle{Pixel(std::floor(fU0 * fWidth) - 2.0f, fWidth), Pixel(std::floor(fV0 * fHeight) - 2.0f, fHeight),
                      Pixel(std::ceil(fU1 * fWidth) + 2.0f, fWidth), Pixel(std::ceil(fV1 * fHeight) + 2.0f, fHeight)};
    return rxOut.uX0 < rxOut.uX1 && rxOut.uY0 < rxOut.uY1;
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
    ReleaseSumPrograms();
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
    // A disc off the screen leaves every level black.
    Rectangle xDisc{};
    if (!GetAddedRectangle(fScreenX, fScreenY, fIntensity, s_uWidth, s_uHeight, 0, 1.0f, 0.0f, xDisc))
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

    // Added over the picture: the first six levels, each read a little larger than the one before, then the
    // smallest read as the sixth. They are summed up to four at a time, each group only over the pixels its
    // levels can change.
    struct Added
    {
        Tevra_D3DHandle uTexture;
        u32 uLevel;
        f32 fScale;
        f32 fOffset;
    };
    Added axAdded[MAX_GLARE_LEVELS + 1] = {};
    const u32 uAdded = std::min(MAX_GLARE_LEVELS, s_uNumLevels);
    for (u32 u = 0; u < uAdded; ++u)
        axAdded[u] = Added{s_auLevels[u], u, 1.0f - static_cast<f32>(u) / 64.0f, static_cast<f32>(u) / 128.0f};
    axAdded[uAdded] = Added{s_auLevels[s_uNumLevels - 1], s_uNumLevels - 1, axAdded[uAdded - 1].fScale,
                            axAdded[uAdded - 1].fOffset};
    Tevra_Direct3D_Shaders::SetVertexShader(QUAD_VERTEX_SHADER, true);
    rxStates.RequestAlphaBlendEnable(true);
    pxDevice->SetBlendFactors(eTevra_D3DBlend::One, eTevra_D3DBlend::One);
    for (u32 uStage = 1; uStage < MAX_TAPS; ++uStage)
        Tevra_Platform_ScreenPass::SetSampler(uStage, eTevra_D3DAddress::Clamp);
    for (u32 uFirst = 0; uFirst <= uAdded; uFirst += MAX_TAPS)
    {
        const u32 uTaps = std::min(MAX_TAPS, uAdded + 1 - uFirst);
        Rectangle xUnion = {s_uWidth, s_uHeight, 0, 0};
        f32 afReads[MAX_TAPS * 4] = {};
        for (u32 u = 0; u < uTaps; ++u)
        {
            const Added& rxAdded = axAdded[uFirst + u];
            Rectangle xReach{};
            if (GetAddedRectangle(fScreenX, fScreenY, fIntensity, s_uWidth, s_uHeight, rxAdded.uLevel, rxAdded.fScale,
                                  rxAdded.fOffset, xReach))
                xUnion = Rectangle{std::min(xUnion.uX0, xReach.uX0), std::min(xUnion.uY0, xReach.uY0),
                                   std::max(xUnion.uX1, xReach.uX1), std::max(xUnion.uY1, xReach.uY1)};
            afReads[u * 4 + 0] = afReads[u * 4 + 1] = rxAdded.fScale;
            afReads[u * 4 + 2] = afReads[u * 4 + 3] = rxAdded.fOffset;
            Tevra_Platform_ScreenPass::BindTexture(u, rxAdded.uTexture);
        }
        const Tevra_D3DHandle uProgram = SumProgram(uTaps);
        if (!uProgram || xUnion.uX0 >= xUnion.uX1 || xUnion.uY0 >= xUnion.uY1)
            continue;
        pxDevice->SetPixelShader(uProgram);
        Tevra_Direct3D_Shaders::ForgetCurrent();
        pxDevice->SetPixelShaderConstantF(0, afReads, uTaps);
        pxDevice->SetScissor(true, xUnion.uX0, xUnion.uY0, xUnion.uX1 - xUnion.uX0, xUnion.uY1 - xUnion.uY0);
        Tevra_Platform_ScreenPass::DrawQuad(1.0f);
    }
    pxDevice->SetScissor(false, 0, 0, 0, 0);
    Tevra_Direct3D_Shaders::SetPixelShader(Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE);
    for (u32 uStage = 1; uStage < MAX_TAPS; ++uStage)
    {
        Tevra_Platform_ScreenPass::BindTexture(uStage, 0);
        Tevra_Platform_ScreenPass::RestoreDefaultSampler(uStage);
    }

    rxStates.SetBlendMode(rxStates.GetBlendMode());
    rxStates.RequestZEnable(true);
    Tevra_Platform_ScreenPass::RestoreDefaultSampler(0);
    Tevra_Direct3D::SetCameraViewport();
}
