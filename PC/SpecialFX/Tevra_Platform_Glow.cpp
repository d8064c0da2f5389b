#include "Independent/SpecialFX/Tevra_Platform_ScreenFX.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/SpecialFX/Tevra_Glow_System.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_Render_States.h"
#include "PC/SpecialFX/Tevra_Platform_ScreenPass.h"

namespace
{
constexpr u32 QUAD_VERTEX_SHADER = 23;
constexpr u32 FOUR_TAP_VERTEX_SHADER = 24;
constexpr s32 LUMINANCE_PIXEL_SHADER = 8;
constexpr s32 FOUR_TAP_PIXEL_SHADER = 9;
constexpr s32 GLOW_TEXTURE_STAGES = 8; // the texture alone

Tevra_D3DHandle s_uTargetA = 0;
Tevra_D3DHandle s_uTargetB = 0;
bool s_bReady = false;

// The taps of the blur across (then down) the small targets, and their weights.
void SetTaps(bool bVertical)
{
    constexpr f32 SIZE = static_cast<f32>(Tevra_Platform_Glow_System::TARGET_SIZE);
    const f32 afSteps[4] = {-2.5f, -0.5f, 1.5f, 3.5f};
    f32 afOffsets[16] = {};
    for (u32 u = 0; u < 4; ++u)
    {
        afOffsets[u * 4 + 0] = bVertical ? 1.0f / SIZE : afSteps[u] / SIZE;
        afOffsets[u * 4 + 1] = bVertical ? afSteps[u] / SIZE : 1.0f / SIZE;
    }
    Tevra_Direct3D::D3DDevice->SetVertexShaderConstantF(0, afOffsets, 4);
}

void BlurInto(Tevra_D3DHandle uTarget, Tevra_D3DHandle uSource, bool bVertical)
{
    Tevra_Direct3D::D3DDevice->SetRenderTarget(uTarget);
    for (u32 uStage = 0; uStage < 4; ++uStage)
        Tevra_Platform_ScreenPass::BindTexture(uStage, uSource);
    SetTaps(bVertical);
    Tevra_Platform_ScreenPass::DrawQuad();
}
} // namespace

void Tevra_Platform_Glow_System::Initialise()
{
    Release();
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    if (!pxDevice)
        return;
    s_uTargetA = pxDevice->CreateTexture(TARGET_SIZE, TARGET_SIZE, eTevra_D3DFormat::A8R8G8B8, true);
    s_uTargetB = pxDevice->CreateTexture(TARGET_SIZE, TARGET_SIZE, eTevra_D3DFormat::A8R8G8B8, true);
    s_bReady = s_uTargetA && s_uTargetB;
}

void Tevra_Platform_Glow_System::Release()
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    if (pxDevice)
    {
        if (s_uTargetA)
            pxDevice->ReleaseTexture(s_uTargetA);
        if (s_uTargetB)
            pxDevice->ReleaseTexture(s_uTargetB);
    }
    s_uTargetA = s_uTargetB = 0;
    s_bReady = false;
}

void Tevra_Platform_Glow_System::Restore()
{
    Initialise();
}

void Tevra_Platform_Glow_System::Shutdown()
{
    Release();
}

bool Tevra_Platform_Glow_System::IsReady()
{
    return s_bReady;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Platform_Glow_System::Render
//   The bright parts of the picture (luminance l: (2 (0.6675 l - 0.1675))^3, nothing below about 0.251) into a
//   128 x 128 target, blurred across and down, then added over the picture as 2 x intensity x glow,
//   screened (source x (1 - destination) + destination) so that white stays white. The luminance's alpha is 0,
//   and stays 0 through the blur.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Platform_Glow_System::Render()
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    if (!pxDevice)
        return;
    if (!s_bReady)
        Initialise();
    if (!s_bReady)
        return;
    // The bright parts are read at the small target's texel centres: a copy of the picture made earlier in the
    // frame serves as it is; without one the picture is shrunk straight into B, which then holds those very
    // samples, and no full-size copy is made.
    Tevra_D3DHandle uSource = 0;
    if (Tevra_Direct3D::HasCaptureTexture())
        uSource = Tevra_Direct3D::GetCaptureTexture();
    else if (pxDevice->ShrinkBackBuffer(s_uTargetB))
        uSource = s_uTargetB;
    else if (Tevra_Direct3D::CaptureBackBuffer())
        uSource = Tevra_Direct3D::GetCaptureTexture();
    if (!uSource)
        return;

    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    for (u32 uStage = 0; uStage < 4; ++uStage)
        Tevra_Platform_ScreenPass::SetSampler(uStage, eTevra_D3DAddress::Clamp);
    rxStates.RequestAlphaTest(false, Tevra_Render_States::DEFAULT_ALPHA_REFERENCE);
    rxStates.RequestAlphaBlendEnable(false);
    rxStates.RequestCullMode(0);
    rxStates.RequestZEnable(false);
    rxStates.RequestZWriteEnable(false);
    const Tevra_D3DHandle uOldTarget = pxDevice->GetRenderTarget();

    // The bright parts.
    pxDevice->SetRenderTarget(s_uTargetA);
    Tevra_Platform_ScreenPass::BindTexture(0, uSource);
    Tevra_Direct3D_Shaders::SetVertexShader(QUAD_VERTEX_SHADER, true);
    Tevra_Direct3D_Shaders::SetPixelShader(LUMINANCE_PIXEL_SHADER);
    const f32 afExtract[12] = {0.296875f, 0.59375f, 0.109375f, 0.0f, 0.6675393f, 0.6675393f, 0.6675393f, 0.0f,
                               -0.16753928f, -0.16753928f, -0.16753928f, 0.0f};
    pxDevice->SetPixelShaderConstantF(0, afExtract, 3);
    Tevra_Platform_ScreenPass::DrawQuad();

    // Blurred across into B, then down back into A; the second pass also scales the glow by 2 x the intensity
    // (held to whole 255ths, as a texture factor would be), so that A holds what is added over the picture.
    Tevra_Direct3D_Shaders::SetVertexShader(FOUR_TAP_VERTEX_SHADER, true);
    Tevra_Direct3D_Shaders::SetPixelShader(FOUR_TAP_PIXEL_SHADER);
    const f32 afWeights[4] = {0.1f, 0.4f, 0.4f, 0.1f};
    f32 afConstants[16] = {};
    const auto SetWeights = [pxDevice, &afWeights, &afConstants](f32 fScale) {
        for (u32 u = 0; u < 16; ++u)
            afConstants[u] = afWeights[u / 4] * fScale;
        pxDevice->SetPixelShaderConstantF(0, afConstants, 4);
    };
    SetWeights(1.0f);
    BlurInto(s_uTargetB, s_uTargetA, false);
    const f32 fFactor = static_cast<f32>(static_cast<u8>(Tevra_Glow_System::GetGlowIntensity() * 255.0f)) / 255.0f;
    SetWeights(2.0f * fFactor);
    BlurInto(s_uTargetA, s_uTargetB, true);
    pxDevice->SetRenderTarget(uOldTarget);
    for (u32 uStage = 1; uStage < 4; ++uStage)
        Tevra_Platform_ScreenPass::BindTexture(uStage, 0);

    // Over the picture, screened: g x (1 - picture) + picture, drawn as g + picture x (1 - g), which is the same
    // sum; the glow's alpha is 0, so the picture's alpha stays. The plain texture program is the cheapest full-
    // screen pass there is.
    Tevra_Direct3D_Shaders::SetVertexShader(QUAD_VERTEX_SHADER, true);
    Tevra_Direct3D_Shaders::SetPixelShader(Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE);
    rxStates.RequestTextureStageMode(GLOW_TEXTURE_STAGES);
    Tevra_Platform_ScreenPass::BindTexture(0, s_uTargetA);
    rxStates.RequestAlphaBlendEnable(true);
    pxDevice->SetBlendFactors(eTevra_D3DBlend::One, eTevra_D3DBlend::InverseSourceColour);
    Tevra_Platform_ScreenPass::DrawQuad();

    // The blend the states hold, enable and factors both, is put back as it was before the composite.
    rxStates.SetBlendMode(rxStates.GetBlendMode());
    Tevra_Direct3D_Shaders::SetPixelShader(Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE);
    for (u32 uStage = 0; uStage < 4; ++uStage)
        Tevra_Platform_ScreenPass::RestoreDefaultSampler(uStage);
    rxStates.RequestZEnable(true);
    rxStates.RequestZFunc(Tevra_Render_States::DEPTH_LESS_EQUAL);
    rxStates.RequestZWriteEnable(true);
    Tevra_Direct3D::ClearPassState();
    Tevra_Direct3D::SetCameraViewport();
}
