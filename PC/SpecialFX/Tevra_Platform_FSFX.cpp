/*
 * Runs one pixel shader over the whole screen, reading a copy of the picture and writing the
 * result back over it. The copy is dropped after the pass, so passes called in a row each work on
 * the result of the one before.
 */
#include "Independent/SpecialFX/Tevra_Platform_ScreenFX.h"

#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_Render_States.h"
#include "PC/SpecialFX/Tevra_Platform_ScreenPass.h"

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Platform_FSFX::DrawFullScreenPass
//   Opaque, over the copy of the picture, which is made when none is current and marked stale after.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Platform_FSFX::DrawFullScreenPass(u32 uVertexShader, s32 iPixelShader, u32 uNumConstants,
                                             const f32* pfConstants)
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    if (!pxDevice)
        return;
    // Batched primitives have to reach the picture before it is copied, or the pass would miss
    // them.
    Tevra_Direct3D::FlushPrimitiveBatches();
    if (!Tevra_Direct3D::HasCaptureTexture())
        Tevra_Direct3D::CaptureBackBuffer();
    // Leaving here is still free of clean-up, as the render states are first touched below.
    if (Tevra_Direct3D::IsBackBufferCaptured() || !Tevra_Direct3D::GetCaptureTexture())
        return;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestTextureStageMode(8);
    rxStates.RequestAlphaBlendEnable(false);
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_OPAQUE);
    rxStates.RequestAlphaTest(false, Tevra_Render_States::DEFAULT_ALPHA_REFERENCE);
    rxStates.RequestZWriteEnable(false);
    rxStates.RequestZEnable(false);
    // Clamped, so that samples beyond an edge repeat the border texels instead of wrapping to the
    // opposite side.
    Tevra_Platform_ScreenPass::SetSampler(0, eTevra_D3DAddress::Clamp);
    Tevra_Direct3D_Shaders::SetVertexShader(uVertexShader, true);
    Tevra_Direct3D_Shaders::SetPixelShader(iPixelShader);
    // The count is in registers of four floats: a count of 3 reads 12 floats from pfConstants.
    pxDevice->SetPixelShaderConstantF(0, pfConstants, uNumConstants);
    Tevra_Platform_ScreenPass::BindTexture(0, Tevra_Direct3D::GetCaptureTexture());
    Tevra_Direct3D::SetFullScreenViewport();
    Tevra_Platform_ScreenPass::DrawQuad();

    Tevra_Platform_ScreenPass::BindTexture(0, 0);
    Tevra_Platform_ScreenPass::RestoreDefaultSampler(0);
    Tevra_Direct3D_Shaders::SetPixelShader(Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE);
    rxStates.RequestZEnable(true);
    rxStates.RequestZWriteEnable(true);
    Tevra_Direct3D::ClearPassState();
    // The quad needed the full-screen viewport; later drawing expects the current camera's.
    Tevra_Direct3D::SetCameraViewport();
}

// For callers that have changed the picture since it was copied: the next pass then takes a new
// copy.
void Tevra_Platform_FSFX::MarkCaptureStale()
{
    Tevra_Direct3D::ClearPassState();
}
