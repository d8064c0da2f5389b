/*
 * Draws a quad over the whole render target and sets the textures and samplers it reads with.
 * DrawQuad takes its corners from BuildQuad, and the calls that use the device do nothing while
 * there is none. Sampler settings go straight to the device and last until set again.
 */
#include "PC/SpecialFX/Tevra_Platform_ScreenPass.h"

#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_Render_States.h"

void Tevra_Platform_ScreenPass::BuildQuad(f32 fDepth, QuadVertex (&axOut)[4])
{
    // The v coordinate grows as y falls, so the texture's first row lands at the top.
    axOut[0] = {-1.0f, 1.0f, fDepth, 0.0f, 0.0f};
    axOut[1] = {1.0f, 1.0f, fDepth, 1.0f, 0.0f};
    axOut[2] = {1.0f, -1.0f, fDepth, 1.0f, 1.0f};
    axOut[3] = {-1.0f, -1.0f, fDepth, 0.0f, 1.0f};
}

void Tevra_Platform_ScreenPass::DrawQuad(f32 fDepth)
{
    if (!Tevra_Direct3D::D3DDevice)
        return;
    QuadVertex axQuad[4];
    BuildQuad(fDepth, axQuad);
    Tevra_Direct3D::D3DDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleFan, 2, axQuad, sizeof(QuadVertex));
}

void Tevra_Platform_ScreenPass::SetSampler(u32 uStage, eTevra_D3DAddress eAddress)
{
    if (Tevra_Direct3D::D3DDevice)
        Tevra_Direct3D::D3DDevice->SetSamplerState(uStage, Tevra_D3DSampler{eTevra_D3DFilter::Linear, eTevra_D3DFilter::Linear,
                                                                            eTevra_D3DFilter::None, eAddress, eAddress, 1});
}

void Tevra_Platform_ScreenPass::RestoreDefaultSampler(u32 uStage)
{
    // Stage 0 wraps and the other stages clamp; mip levels are read again, which SetSampler turns
    // off.
    if (Tevra_Direct3D::D3DDevice)
        Tevra_Direct3D::D3DDevice->SetSamplerState(
            uStage, Tevra_D3DSampler{eTevra_D3DFilter::Linear, eTevra_D3DFilter::Linear, eTevra_D3DFilter::Point,
                                     uStage == 0 ? eTevra_D3DAddress::Wrap : eTevra_D3DAddress::Clamp,
                                     uStage == 0 ? eTevra_D3DAddress::Wrap : eTevra_D3DAddress::Clamp, 1});
}

void Tevra_Platform_ScreenPass::BindTexture(u32 uStage, Tevra_D3DHandle uTexture)
{
    if (!Tevra_Direct3D::D3DDevice)
        return;
    Tevra_Direct3D::D3DDevice->SetTexture(uStage, uTexture);
    // Without this the cache could take its old texture as still bound and skip a later request
    // for it.
    Tevra_Render_States::Get().MarkTextureStale(uStage);
}
