#include "Independent/SpecialFX/Tevra_Platform_ScreenFX.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_RenderTargetManager.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_Render_States.h"
#include "PC/SpecialFX/Tevra_Platform_ScreenPass.h"

namespace
{
constexpr u32 BLUR_FOUR_TAP_VERTEX_SHADER = 24;
constexpr u32 BLUR_GRID_VERTEX_SHADER = 45;
constexpr s32 BLUR_FOUR_TAP_PIXEL_SHADER = 9;
constexpr s32 BLUR_DEPTH_PRESET_GREATER = 3;
constexpr f32 BLUR_TAP_STEPS[4] = {-0.75f, -0.25f, 0.25f, 0.75f};

Tevra_Direct3D_RenderTarget* s_pxBlurBuffer = nullptr;

// The radial blur's 3 x 3 grid over the screen at depth 1 (clip x, y in -1, 0, 1 from the top left), as the
// eight triangles of its index list.
void BlurBuildGrid(Tevra_Platform_ScreenPass::QuadVertex (&axOut)[24])
{
    Tevra_Platform_ScreenPass::QuadVertex axGrid[9];
    for (u32 uRow = 0; uRow < 3; ++uRow)
        for (u32 uColumn = 0; uColumn < 3; ++uColumn)
            axGrid[uRow * 3 + uColumn] = {static_cast<f32>(uColumn) - 1.0f, 1.0f - static_cast<f32>(uRow), 1.0f,
                                          0.5f * static_cast<f32>(uColumn), 0.5f * static_cast<f32>(uRow)};
    constexpr u16 INDICES[24] = {0, 1, 3, 1, 3, 4, 1, 2, 4, 2, 4, 5, 3, 4, 6, 4, 6, 7, 4, 5, 7, 5, 7, 8};
    for (u32 u = 0; u < 24; ++u)
        axOut[u] = axGrid[INDICES[u]];
}

void BlurDrawGrid()
{
    Tevra_Platform_ScreenPass::QuadVertex axVertices[24];
    BlurBuildGrid(axVertices);
    Tevra_Direct3D::D3DDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleList, 8, axVertices,
                                               sizeof(Tevra_Platform_ScreenPass::QuadVertex));
}

void BlurBindAllStages(Tevra_D3DHandle uTexture)
{
    for (u32 uStage = 0; uStage < 4; ++uStage)
        Tevra_Platform_ScreenPass::BindTexture(uStage, uTexture);
}

// The common start of a two-pass blur: a copy of the picture (made when none is current), opaque drawing with
// no alpha test and no depth writes, clamped sampling on the four stages. False (nothing changed) without a
// device, a blur buffer or a copy.
bool BlurBegin()
{
    if (!Tevra_Direct3D::D3DDevice || !s_pxBlurBuffer || !s_pxBlurBuffer->uTexture)
        return false;
    Tevra_Direct3D::FlushPrimitiveBatches();
    if (!Tevra_Direct3D::HasCaptureTexture())
        Tevra_Direct3D::CaptureBackBuffer();
    if (Tevra_Direct3D::IsBackBufferCaptured() || !Tevra_Direct3D::GetCaptureTexture())
        return false;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestTextureStageMode(8);
    rxStates.RequestAlphaBlendEnable(false);
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_OPAQUE);
    rxStates.RequestAlphaTest(false, Tevra_Render_States::DEFAULT_ALPHA_REFERENCE);
    rxStates.RequestZWriteEnable(false);
    for (u32 uStage = 0; uStage < 4; ++uStage)
        Tevra_Platform_ScreenPass::SetSampler(uStage, eTevra_D3DAddress::Clamp);
    return true;
}

// The end of a two-pass blur: textures and samplers back, depth test on at less-or-equal, no pixel shader, the
// camera's viewport. Depth writes stay off.
void BlurEnd()
{
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    BlurBindAllStages(0);
    for (u32 uStage = 0; uStage < 4; ++uStage)
        Tevra_Platform_ScreenPass::RestoreDefaultSampler(uStage);
    rxStates.RequestZEnable(true);
    rxStates.RequestZFunc(Tevra_Render_States::DEPTH_LESS_EQUAL);
    Tevra_Direct3D_Shaders::SetPixelShader(Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE);
    Tevra_Direct3D::SetCameraViewport();
}

// The first pass of the Gaussian blur: across the copy of the picture into the blur buffer, four taps weighted
// (a, 0.5 - a, 0.5 - a, a). The buffer's previous render target comes back in ruOldTarget.
void BlurGaussianAcross(f32 fWeight, f32 fSpread, Tevra_D3DHandle& ruOldTarget)
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    const f32 fW = static_cast<f32>(pxDevice->GetBackBufferWidth());
    const f32 fH = static_cast<f32>(pxDevice->GetBackBufferHeight());
    const f32 fA = fWeight * 0.2f;
    const f32 fB = 0.5f - fA;
    const f32 afWeights[16] = {fA, fA, fA, fA, fB, fB, fB, fB, fB, fB, fB, fB, fA, fA, fA, fA};
    f32 afTaps[16] = {};
    for (u32 u = 0; u < 4; ++u)
    {
        afTaps[u * 4 + 0] = (0.5f + BLUR_TAP_STEPS[u] * fSpread) / fW;
        afTaps[u * 4 + 1] = 1.0f / fH;
    }
    Tevra_Render_States::Get().RequestZEnable(false);
    ruOldTarget = pxDevice->GetRenderTarget();
    pxDevice->SetRenderTarget(s_pxBlurBuffer->uTexture);
    BlurBindAllStages(Tevra_Direct3D::GetCaptureTexture());
    Tevra_Direct3D_Shaders::SetVertexShader(BLUR_FOUR_TAP_VERTEX_SHADER, true);
    Tevra_Direct3D_Shaders::SetPixelShader(BLUR_FOUR_TAP_PIXEL_SHADER);
    pxDevice->SetVertexShaderConstantF(0, afTaps, 4);
    pxDevice->SetPixelShaderConstantF(0, afWeights, 4);
    Tevra_Platform_ScreenPass::DrawQuad();
}

// The second pass's set-up: back onto the previous target, sampling the blur buffer with the taps down it.
void BlurGaussianDownSetup(f32 fSpread, Tevra_D3DHandle uOldTarget)
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    const f32 fBW = static_cast<f32>(s_pxBlurBuffer->iWidth);
    const f32 fBH = static_cast<f32>(s_pxBlurBuffer->iHeight);
    f32 afTaps[16] = {};
    for (u32 u = 0; u < 4; ++u)
    {
        afTaps[u * 4 + 0] = 1.0f / (2.0f * fBW);
        afTaps[u * 4 + 1] = (0.5f + BLUR_TAP_STEPS[u] * fSpread) / (2.0f * fBH);
    }
    pxDevice->SetRenderTarget(uOldTarget);
    BlurBindAllStages(s_pxBlurBuffer->uTexture);
    pxDevice->SetVertexShaderConstantF(0, afTaps, 4);
    Tevra_Direct3D::SetFullScreenViewport();
}

// One tap's texture transform for the radial grid: two rows (u, then v) dotted with the position (x, y, 1, 1).
// The axis scaled about its centre by the tap scale, then mapped from clip space to 0..1 with the offsets.
void BlurRadialRows(bool bScaleY, f32 fScale, f32 fCentre, f32 fOffsetU, f32 fOffsetV, f32* pfRows)
{
    const f32 fScaleX = bScaleY ? 1.0f : fScale;
    const f32 fScaleV = bScaleY ? fScale : 1.0f;
    const f32 fShiftX = bScaleY ? 0.0f : fCentre * (1.0f - fScale);
    const f32 fShiftY = bScaleY ? fCentre * (1.0f - fScale) : 0.0f;
    const f32 afRows[8] = {0.5f * fScaleX, 0.0f, 0.0f, 0.5f * fShiftX + 0.5f + fOffsetU,
                           0.0f, 0.5f * fScaleV, 0.0f, 0.5f * fShiftY + 0.5f + fOffsetV};
    for (u32 u = 0; u < 8; ++u)
        pfRows[u] = afRows[u];
}
} // namespace

bool Tevra_Platform_DepthOfField::CreateBlurBuffer()
{
    ReleaseBlurBuffer();
    if (!Tevra_Direct3D::D3DDevice)
        return true; // nothing to draw on, so nothing to make
    s_pxBlurBuffer = Tevra_Direct3D_RenderTargetManager::AllocateRenderTarget(0.5f, 0.5f, eTevra_D3DFormat::A8R8G8B8,
                                                                              eTevra_D3DFormat::Unknown, true);
    return s_pxBlurBuffer != nullptr;
}

void Tevra_Platform_DepthOfField::ReleaseBlurBuffer()
{
    Tevra_Direct3D_RenderTargetManager::ReleaseRenderTarget(s_pxBlurBuffer);
    s_pxBlurBuffer = nullptr;
}

bool Tevra_Platform_DepthOfField::HasBlurBuffer()
{
    return s_pxBlurBuffer && s_pxBlurBuffer->uTexture;
}

f32 Tevra_Platform_DepthOfField::GetProjectedDepth(f32 fDistance)
{
    const Tevra_D3DMatrix xProjection = Tevra_Direct3D::BuildProjectionMatrix();
    const f32 afIn[4] = {0.0f, 0.0f, fDistance, 1.0f};
    f32 afOut[4];
    xProjection.Transform(afIn, afOut);
    return afOut[3] != 0.0f ? afOut[2] / afOut[3] : 0.0f;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Platform_DepthOfField::Render
//   The blur's second pass is drawn as quads lying at the planes' projected depths, tested against the scene's
//   depth: at or behind the far plane (less-or-equal) and in front of the near plane (greater). The copy of the
//   picture stays marked current.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Platform_DepthOfField::Render(f32 fNearPlane, f32 fFarPlane, f32 fStrength, f32 fSpread)
{
    const f32 fFarDepth = GetProjectedDepth(fFarPlane);
    const f32 fNearDepth = GetProjectedDepth(fNearPlane);
    if (!BlurBegin())
        return;
    Tevra_D3DHandle uOldTarget = 0;
    BlurGaussianAcross(fStrength, fSpread, uOldTarget);
    BlurGaussianDownSetup(fSpread, uOldTarget);
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestZEnable(true);
    rxStates.RequestZWriteEnable(false);
    if (fFarPlane > 0.0f)
    {
        rxStates.RequestZFunc(Tevra_Render_States::DEPTH_LESS_EQUAL);
        Tevra_Platform_ScreenPass::DrawQuad(fFarDepth);
    }
    if (fNearPlane > 0.0f)
    {
        rxStates.RequestZFunc(BLUR_DEPTH_PRESET_GREATER);
        Tevra_Platform_ScreenPass::DrawQuad(fNearDepth);
    }
    BlurEnd();
}

bool Tevra_Platform_FSFX::DrawGaussianBlur(f32 fStrength, f32 fSpread)
{
    if (!BlurBegin())
        return false;
    Tevra_D3DHandle uOldTarget = 0;
    BlurGaussianAcross(fStrength, fSpread, uOldTarget);
    BlurGaussianDownSetup(fSpread, uOldTarget);
    Tevra_Render_States::Get().RequestZEnable(true);
    Tevra_Platform_ScreenPass::DrawQuad();
    BlurEnd();
    Tevra_Direct3D::ClearPassState();
    return true;
}

void Tevra_Platform_FSFX::GetRadialWeights(f32 fStrength, f32 (&afWeights)[4])
{
    afWeights[0] = 1.0f - 0.0075f * fStrength;
    afWeights[1] = 0.0028125f * fStrength;
    afWeights[2] = 0.0028125f * fStrength;
    afWeights[3] = 0.001875f * fStrength;
}

void Tevra_Platform_FSFX::GetRadialScales(f32 fLength, f32 fBufferHeight, f32 (&afScales)[4])
{
    const f32 fL = fLength * 0.25f;
    afScales[0] = 1.0f;
    afScales[1] = 1.0f - fL / fBufferHeight;
    afScales[2] = 1.0f - 3.0f * fL / fBufferHeight;
    afScales[3] = 1.0f - 5.0f * fL / fBufferHeight;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Platform_FSFX::DrawRadialBlur
//   Four copies of the picture scaled towards the centre, across in the first pass and down in the second, each
//   pass mapping y the same (flipped) way so that the two together leave the picture upright.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Platform_FSFX::DrawRadialBlur(f32 fStrength, f32 fLength, f32 fCentreX, f32 fCentreY)
{
    if (!BlurBegin())
        return false;
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    const f32 fW = static_cast<f32>(pxDevice->GetBackBufferWidth());
    const f32 fH = static_cast<f32>(pxDevice->GetBackBufferHeight());
    const f32 fBW = static_cast<f32>(s_pxBlurBuffer->iWidth);
    const f32 fBH = static_cast<f32>(s_pxBlurBuffer->iHeight);
    f32 afWeights[4];
    GetRadialWeights(fStrength, afWeights);
    f32 afScales[4];
    GetRadialScales(fLength, fBH, afScales);
    f32 afPixel[16];
    for (u32 u = 0; u < 16; ++u)
        afPixel[u] = afWeights[u / 4];

    Tevra_Render_States::Get().RequestZEnable(false);
    const Tevra_D3DHandle uOldTarget = pxDevice->GetRenderTarget();
    f32 afRows[32];
    for (u32 u = 0; u < 4; ++u)
        BlurRadialRows(false, afScales[u], fCentreX, 0.5f / fW, 0.5f / fH, &afRows[u * 8]);
    pxDevice->SetRenderTarget(s_pxBlurBuffer->uTexture);
    BlurBindAllStages(Tevra_Direct3D::GetCaptureTexture());
    Tevra_Direct3D_Shaders::SetVertexShader(BLUR_GRID_VERTEX_SHADER, true);
    Tevra_Direct3D_Shaders::SetPixelShader(BLUR_FOUR_TAP_PIXEL_SHADER);
    pxDevice->SetVertexShaderConstantF(0, afRows, 8);
    pxDevice->SetPixelShaderConstantF(0, afPixel, 4);
    BlurDrawGrid();

    for (u32 u = 0; u < 4; ++u)
        BlurRadialRows(true, afScales[u], fCentreY, 0.5f / fBW, 0.5f / fBH, &afRows[u * 8]);
    pxDevice->SetRenderTarget(uOldTarget);
    BlurBindAllStages(s_pxBlurBuffer->uTexture);
    pxDevice->SetVertexShaderConstantF(0, afRows, 8);
    Tevra_Direct3D::SetFullScreenViewport();
    BlurDrawGrid();
    BlurEnd();
    Tevra_Direct3D::ClearPassState();
    return true;
}
