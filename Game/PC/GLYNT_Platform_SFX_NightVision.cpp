/*
 * Draws a night-vision picture in RenderEffect: the scene blurred over itself with a fading
 * weight, a glow from captured entities, and three overlays, one of which scrolls. Targets A and B
 * take the blur's two passes, and B keeps its result for the next blur. C receives the entities
 * drawn between BeginEntityCapture and EndEntityCapture, which must come before RenderEffect in
 * the frame. The ready flag says that the targets exist, the active flag that RenderEffect has run
 * since the last Reset.
 */
#include "Game/Independent/SpecialFX/GLYNT_Platform_SFX_NightVision.h"

#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_RenderTargetManager.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_Render_States.h"
#include "PC/SpecialFX/Tevra_Platform_ScreenPass.h"

namespace
{
constexpr u32 NV_QUAD_VERTEX_SHADER = 23;
constexpr u32 NV_FOUR_TAP_VERTEX_SHADER = 24;
constexpr s32 NV_FOUR_TAP_PIXEL_SHADER = 9;
constexpr s32 NV_SCALE_BIAS_PIXEL_SHADER = 23;
constexpr const char* NV_OVERLAYS[3] = {"\\HUD\\Overlays\\O_NVision4.tga", "\\HUD\\Overlays\\O_NVision5.tga",
                                        "\\HUD\\Overlays\\O_NVision3.tga"};

Tevra_Direct3D_RenderTarget* s_pxTargetA = nullptr;
Tevra_Direct3D_RenderTarget* s_pxTargetB = nullptr;
Tevra_Direct3D_RenderTarget* s_pxTargetC = nullptr;
bool s_bReady = false;
bool s_bActive = false;
f32 s_fBlurFade = 1.0f;
f32 s_fScanOffset = 0.0f;
f32 s_fScanHeight = 0.0f;
Tevra_D3DHandle s_uOldRenderTarget = 0;
Tevra_D3DHandle s_uOldDepthSurface = 0;

Tevra_D3DHandle NightVisionTexture(const Tevra_Direct3D_RenderTarget* pxTarget)
{
    return pxTarget ? pxTarget->uTexture : 0;
}

// Four taps a texel apart (in steps of -2.5, -0.5, 1.5, 3.5) across or down a 256 x 256 target.
void NightVisionSetTaps(bool bVertical)
{
    // Each tap fills one register of four floats, the last two staying zero. Across, the first tap
    // is (-2.5 / 256, 1 / 256), about (-0.0098, 0.0039); down, the two values swap places.
    constexpr f32 SIZE = static_cast<f32>(GLYNT_Platform_SFX_NightVision::BLUR_TARGET_SIZE);
    const f32 afSteps[4] = {-2.5f, -0.5f, 1.5f, 3.5f};
    f32 afOffsets[16] = {};
    for (u32 u = 0; u < 4; ++u)
    {
        afOffsets[u * 4 + 0] = bVertical ? 1.0f / SIZE : afSteps[u] / SIZE;
        afOffsets[u * 4 + 1] = bVertical ? afSteps[u] / SIZE : 1.0f / SIZE;
    }
    Tevra_Direct3D::D3DDevice->SetVertexShaderConstantF(0, afOffsets, 4);
}

// The source blurred across into A, mixed with the last blur (stages 1..3 read B), then down into B.
void NightVisionBlur(Tevra_D3DHandle uSource)
{
    if (!TEVRA_VERIFY(uSource, "Null source texture passed to ExtractGlow"))
        return;
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    // The caller's target and depth surface are put back at the end, but the shaders, textures and
    // constants stay as the blur set them, so a caller must set its own before drawing.
    const Tevra_D3DHandle uOldTarget = pxDevice->GetRenderTarget();
    const Tevra_D3DHandle uOldDepth = pxDevice->GetDepthStencilSurface();
    // Each register weights one stage: 0.1, 0.4, 0.4 and 0.1, which add up to 1. In the first pass
    // stage 0 is the source and the others are B, so a tenth comes from the new picture and nine
    // tenths from the last blur.
    const f32 afWeights[16] = {0.1f, 0.1f, 0.1f, 0.1f, 0.4f, 0.4f, 0.4f, 0.4f,
                               0.4f, 0.4f, 0.4f, 0.4f, 0.1f, 0.1f, 0.1f, 0.1f};
    Tevra_Direct3D_Shaders::SetVertexShader(NV_FOUR_TAP_VERTEX_SHADER, true);
    Tevra_Direct3D_Shaders::SetPixelShader(NV_FOUR_TAP_PIXEL_SHADER);
    pxDevice->SetPixelShaderConstantF(0, afWeights, 4);
    for (u32 uStage = 1; uStage < 4; ++uStage)
        Tevra_Platform_ScreenPass::BindTexture(uStage, s_pxTargetB->uTexture);
    Tevra_Platform_ScreenPass::BindTexture(0, uSource);
    // The small targets draw with a depth surface of their own size (the scene's could be smaller, which would
    // clip them); no depth is tested.
    pxDevice->SetRenderTarget(s_pxTargetA->uTexture);
    pxDevice->SetDepthStencilSurface(s_pxTargetA->uDepthSurface);
    NightVisionSetTaps(false);
    Tevra_Platform_ScreenPass::DrawQuad();
    // The second pass writes B, so stages 1 to 3 must stop reading it first. With A on all four
    // stages the weights average four taps of one picture.
    for (u32 uStage = 0; uStage < 4; ++uStage)
        Tevra_Platform_ScreenPass::BindTexture(uStage, s_pxTargetA->uTexture);
    pxDevice->SetRenderTarget(s_pxTargetB->uTexture);
    pxDevice->SetDepthStencilSurface(s_pxTargetB->uDepthSurface);
    NightVisionSetTaps(true);
    Tevra_Platform_ScreenPass::DrawQuad();
    pxDevice->SetRenderTarget(uOldTarget);
    pxDevice->SetDepthStencilSurface(uOldDepth);
}

// The full-screen passes' states: clamped sampling, no alpha test, blending, culling or depth.
void NightVisionBeginPasses()
{
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    // Taps near the border reach outside the picture; clamping repeats the edge texel there
    // instead of bringing in the opposite side.
    for (u32 uStage = 0; uStage < 4; ++uStage)
        Tevra_Platform_ScreenPass::SetSampler(uStage, eTevra_D3DAddress::Clamp);
    rxStates.RequestAlphaTest(false, Tevra_Render_States::DEFAULT_ALPHA_REFERENCE);
    rxStates.RequestAlphaBlendEnable(false);
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_OPAQUE);
    rxStates.RequestCullMode(0);
    rxStates.RequestZEnable(false);
    rxStates.RequestZWriteEnable(false);
}

// Ends what NightVisionBeginPasses began. The textures are unbound so that a target is not still
// bound for reading when a later pass draws into it.
void NightVisionEndPasses()
{
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    for (u32 uStage = 0; uStage < 4; ++uStage)
    {
        Tevra_Platform_ScreenPass::BindTexture(uStage, 0);
        Tevra_Platform_ScreenPass::RestoreDefaultSampler(uStage);
    }
    // The glow passes set blend factors straight on the device, so the mode that the render states
    // hold is applied again.
    rxStates.SetBlendMode(rxStates.GetBlendMode());
    Tevra_Direct3D_Shaders::SetPixelShader(Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE);
    rxStates.RequestZEnable(true);
    rxStates.RequestZFunc(Tevra_Render_States::DEPTH_LESS_EQUAL);
    rxStates.RequestZWriteEnable(true);
    Tevra_Direct3D::ClearPassState();
    Tevra_Direct3D::SetCameraViewport();
}

// The picture blurred, then drawn over itself as fade x blur + (1 - fade) x picture (the fade held to whole
// 255ths, as a texture factor would be).
void NightVisionSceneBlur()
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    if (!Tevra_Direct3D::CaptureBackBuffer() || Tevra_Direct3D::IsBackBufferCaptured())
        return;
    const Tevra_D3DHandle uCapture = Tevra_Direct3D::GetCaptureTexture();
    NightVisionBeginPasses();
    if (!TEVRA_VERIFY(uCapture, "Capture texture is NULL"))
    {
        NightVisionEndPasses();
        return;
    }
    NightVisionBlur(uCapture);
    Tevra_Direct3D::SetFullScreenViewport();

    // The fade runs from 1 to 0 in BLUR_FADE_TIME and then stays at 0, which leaves just the sharp
    // picture. The blur is still computed, so B stays current. Stopping at zero also keeps the
    // conversion to u8 in range.
    s_fBlurFade -= Tevra_Timers::GetFrameTime() / GLYNT_Platform_SFX_NightVision::BLUR_FADE_TIME;
    if (s_fBlurFade < 0.0f)
        s_fBlurFade = 0.0f;
    // A fade of 0.5 gives 127.5, cut to 127, so the blur weighs 127 / 255, about 0.498, and the
    // picture about 0.502.
    const f32 fFade = static_cast<f32>(static_cast<u8>(s_fBlurFade * 255.0f)) / 255.0f;
    const f32 afWeights[16] = {fFade, fFade, fFade, fFade, 1.0f - fFade, 1.0f - fFade, 1.0f - fFade, 1.0f - fFade};
    // With zero offsets the four taps fall on the same point, so the four-tap shaders mix two
    // pictures without blurring them. Stages 2 and 3 have weight zero.
    const f32 afSame[16] = {};
    Tevra_Platform_ScreenPass::BindTexture(0, s_pxTargetB->uTexture);
    for (u32 uStage = 1; uStage < 4; ++uStage)
        Tevra_Platform_ScreenPass::BindTexture(uStage, uCapture);
    Tevra_Direct3D_Shaders::SetVertexShader(NV_FOUR_TAP_VERTEX_SHADER, true);
    Tevra_Direct3D_Shaders::SetPixelShader(NV_FOUR_TAP_PIXEL_SHADER);
    pxDevice->SetVertexShaderConstantF(0, afSame, 4);
    pxDevice->SetPixelShaderConstantF(0, afWeights, 4);
    Tevra_Platform_ScreenPass::DrawQuad();
    NightVisionEndPasses();
}

// The captured entities added over the picture once as they are, then four times blurred, so that they glow.
void NightVisionEntityGlow()
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    NightVisionBeginPasses();
    const f32 afPass[8] = {0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f};
    // Pass 0 draws C sharp, hence the <=. Each later pass blurs C again on top of what B still
    // holds, so the glow builds up from pass to pass. B is shared with NightVisionSceneBlur, so
    // the first blur here mixes in the scene's when that has just run.
    for (u32 uPass = 0; uPass <= GLYNT_Platform_SFX_NightVision::BLURRED_GLOW_PASSES; ++uPass)
    {
        Tevra_D3DHandle uTexture = s_pxTargetC->uTexture;
        if (uPass > 0)
        {
            // The pass before left additive blending on; inside the blur it would add to the old
            // contents of A and B instead of replacing them.
            Tevra_Render_States::Get().RequestAlphaBlendEnable(false);
            NightVisionBlur(s_pxTargetC->uTexture);
            uTexture = s_pxTargetB->uTexture;
        }
        Tevra_Direct3D::SetFullScreenViewport();
        for (u32 uStage = 1; uStage < 4; ++uStage)
            Tevra_Platform_ScreenPass::BindTexture(uStage, 0);
        Tevra_Platform_ScreenPass::BindTexture(0, uTexture);
        Tevra_Direct3D_Shaders::SetVertexShader(NV_QUAD_VERTEX_SHADER, true);
        Tevra_Direct3D_Shaders::SetPixelShader(NV_SCALE_BIAS_PIXEL_SHADER);
        pxDevice->SetPixelShaderConstantF(0, afPass, 2);
        Tevra_Render_States::Get().RequestAlphaBlendEnable(true);
        // One and One add the texture to the picture, so its black parts change nothing; C is
        // cleared to black for this.
        pxDevice->SetBlendFactors(eTevra_D3DBlend::One, eTevra_D3DBlend::One);
        Tevra_Platform_ScreenPass::DrawQuad();
    }
    NightVisionEndPasses();
}

// The quad covers the whole virtual screen; fV and fHeight choose the rows of the texture
// stretched over it, and 0 and 1 show the whole texture.
void NightVisionOverlay(s32 iTexture, f32 fV, f32 fHeight)
{
    Tevra_Quad2D xQuad = {};
    xQuad.SetRectangle(0.0f, 0.0f, static_cast<f32>(Tevra_VirtualScreen::GetWidth()),
                       static_cast<f32>(Tevra_VirtualScreen::GetHeight()));
    xQuad.SetTextureRectangle(0.0f, fV, 1.0f, fHeight);
    xQuad.SetColours(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
    xQuad.m_iTexture = iTexture;
    xQuad.m_iBlend = 1;
    xQuad.Render(true);
}
} // namespace

// Restarts the effect but keeps its targets: the fade is full again and the scan grows from zero.
// Clearing the active flag keeps an old capture in C out of the next frame's glow.
void GLYNT_Platform_SFX_NightVision::Reset()
{
    s_fBlurFade = 1.0f;
    s_bActive = false;
    s_fScanHeight = 0.0f;
}

void GLYNT_Platform_SFX_NightVision::Release()
{
    Tevra_Direct3D_RenderTargetManager::ReleaseRenderTarget(s_pxTargetA);
    Tevra_Direct3D_RenderTargetManager::ReleaseRenderTarget(s_pxTargetB);
    Tevra_Direct3D_RenderTargetManager::ReleaseRenderTarget(s_pxTargetC);
    s_pxTargetA = s_pxTargetB = s_pxTargetC = nullptr;
    s_bReady = false;
    s_fScanOffset = 0.0f;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Platform_SFX_NightVision::Initialise
//   The two small blur targets and the entity capture of the back buffer's size (which follows it through a
//   change of video mode); any that cannot be made leaves the effect not ready.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Platform_SFX_NightVision::Initialise()
{
    Release();
    if (!Tevra_Direct3D::D3DDevice || !Tevra_Direct3D_Caps::HasPixelShadersAbove10())
        return;
    constexpr f32 SIZE = static_cast<f32>(BLUR_TARGET_SIZE);
    s_pxTargetA = Tevra_Direct3D_RenderTargetManager::AllocateRenderTarget(SIZE, SIZE, eTevra_D3DFormat::A8R8G8B8,
                                                                           eTevra_D3DFormat::D24S8, false);
    s_pxTargetB = Tevra_Direct3D_RenderTargetManager::AllocateRenderTarget(SIZE, SIZE, eTevra_D3DFormat::A8R8G8B8,
                                                                           eTevra_D3DFormat::D24S8, false);
    // C has no depth surface of its own. BeginEntityCapture leaves the current one bound and
    // uncleared, so the entities can be tested against the scene's depth.
    s_pxTargetC = Tevra_Direct3D_RenderTargetManager::AllocateRenderTarget(1.0f, 1.0f, eTevra_D3DFormat::A8R8G8B8,
                                                                           eTevra_D3DFormat::Unknown, true);
    if (!s_pxTargetA || !s_pxTargetB || !s_pxTargetC)
    {
        Release();
        return;
    }
    // The first blur mixes in B's last picture: it starts black.
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    const Tevra_D3DHandle uOldTarget = pxDevice->GetRenderTarget();
    const Tevra_D3DHandle uOldDepth = pxDevice->GetDepthStencilSurface();
    pxDevice->SetRenderTarget(s_pxTargetB->uTexture);
    pxDevice->SetDepthStencilSurface(s_pxTargetB->uDepthSurface);
    pxDevice->Clear(true, false, false, 0x00000000u, 1.0f, 0);
    pxDevice->SetRenderTarget(uOldTarget);
    pxDevice->SetDepthStencilSurface(uOldDepth);
    Tevra_Direct3D::SetCameraViewport();
    s_bReady = true;
}

bool GLYNT_Platform_SFX_NightVision::IsReady()
{
    return s_bReady;
}

bool GLYNT_Platform_SFX_NightVision::IsActive()
{
    return s_bActive;
}

f32 GLYNT_Platform_SFX_NightVision::GetBlurFade()
{
    return s_fBlurFade;
}

f32 GLYNT_Platform_SFX_NightVision::GetScanOffset()
{
    return s_fScanOffset;
}

f32 GLYNT_Platform_SFX_NightVision::GetScanHeight()
{
    return s_fScanHeight;
}

void GLYNT_Platform_SFX_NightVision::BeginEntityCapture()
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    // Nothing is captured before the first RenderEffect. EndEntityCapture tests the same
    // conditions, so Reset, Release and RenderEffect must not run between the two, or the old
    // target might not be put back.
    if (!pxDevice || !s_bActive || !NightVisionTexture(s_pxTargetC))
        return;
    // Batches queued so far belong to the old target and must be drawn before it changes.
    Tevra_Direct3D::FlushPrimitiveBatches();
    s_uOldRenderTarget = pxDevice->GetRenderTarget();
    s_uOldDepthSurface = pxDevice->GetDepthStencilSurface();
    pxDevice->SetRenderTarget(s_pxTargetC->uTexture);
    pxDevice->Clear(true, false, false, 0x00000000u, 1.0f, 0);
    Tevra_Direct3D::SetCameraViewport();
}

void GLYNT_Platform_SFX_NightVision::EndEntityCapture()
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    if (!pxDevice || !s_bActive || !NightVisionTexture(s_pxTargetC))
        return;
    Tevra_Direct3D::FlushPrimitiveBatches();
    pxDevice->SetRenderTarget(s_uOldRenderTarget);
    pxDevice->SetDepthStencilSurface(s_uOldDepthSurface);
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestZEnable(true);
    rxStates.RequestZWriteEnable(true);
    Tevra_Direct3D::SetCameraViewport();
}

void GLYNT_Platform_SFX_NightVision::StepScan(f32 fFrameTime)
{
    s_fScanOffset += SCAN_SPEED * fFrameTime;
    // An offset below zero is brought back up by the scan height as it was before this step's
    // growth: at height 0.25, -0.02 becomes 0.23.
    if (s_fScanOffset < 0.0f)
        s_fScanOffset += s_fScanHeight;
    s_fScanHeight += SCAN_GROWTH * fFrameTime;
    if (s_fScanHeight > SCAN_MAX_HEIGHT)
        s_fScanHeight = SCAN_MAX_HEIGHT;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Platform_SFX_NightVision::RenderEffect
//   The first frame with goggles makes the targets; from the next the picture is blurred and the entities glow.
//   The overlays are drawn in every frame.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Platform_SFX_NightVision::RenderEffect()
{
    if (Tevra_Direct3D::D3DDevice)
    {
        Tevra_Direct3D::FlushPrimitiveBatches();
        if (s_bReady)
            NightVisionSceneBlur();
        // The active flag still has its value from earlier frames here. In the first frame it is
        // false and no entities were captured, so C is not drawn.
        if (s_bReady && s_bActive)
            NightVisionEntityGlow();
    }
    s_bActive = true;
    // This comes after the blur and glow, so new targets are first used in the next frame. While
    // Initialise fails, it is tried again in each frame.
    if (!s_bReady)
        Initialise();

    bool bNew = false;
    s32 aiTextures[3];
    for (u32 u = 0; u < 3; ++u)
    {
        bool bThisNew = false;
        aiTextures[u] = Tevra_TextureManagement::RequestTexture(NV_OVERLAYS[u], Tevra_TextureManagement::GetLoadGroup(),
                                                               &bThisNew);
        bNew = bNew || bThisNew;
    }
    // The textures are requested in each frame, but one load serves all three and runs just when a
    // request was new.
    if (bNew)
        Tevra_TextureManagement::LoadPendingTextures();
    NightVisionOverlay(aiTextures[0], 0.0f, 1.0f);
    StepScan(Tevra_Timers::GetFrameTime());
    NightVisionOverlay(aiTextures[1], s_fScanOffset, s_fScanHeight);
    NightVisionOverlay(aiTextures[2], 0.0f, 1.0f);
    Tevra_Direct3D::FlushPrimitiveBatches();
}
