/*
 * Draws a shadow caster's depth, as seen from its light, into a private texture, then binds that
 * texture for a later pass that darkens whatever the light does not reach. The usual path is
 * Clear, BeginRender, the caster's draws, EndRender, then BeginProjection, the level's draws and
 * EndProjection. Each Begin keeps the state it displaces in members for its End to put back, so a
 * pair must be closed before it is opened again. Resources are made on demand by Clear and
 * BeginRender, which lets them be released and rebuilt later.
 */
#include "PC/Rendering/Tevra_GL_ShadowBuffer_DepthTexture.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_Render_States.h"

namespace
{
// The caster is pulled towards its light so that it never shadows the ground it stands on where they meet.
constexpr f32 CASTER_DEPTH_BIAS = -0.01f;
constexpr f32 CASTER_SLOPE_BIAS = -0.005f;

using Tevra_Direct3D_Current::Device;
} // namespace

Tevra_Direct3D_ShadowBuffer_Strategy* Tevra_Direct3D_ShadowBuffer_DepthTexture::Create()
{
    return new Tevra_Direct3D_ShadowBuffer_DepthTexture; // the buffers delete their strategies
}

Tevra_Direct3D_ShadowBuffer_DepthTexture::~Tevra_Direct3D_ShadowBuffer_DepthTexture()
{
    ReleaseResources();
}

bool Tevra_Direct3D_ShadowBuffer_DepthTexture::CreateResources()
{
    // Handles from an earlier call go first; overwriting them would leak their textures.
    ReleaseResources();
    if (!Device())
        return false;
    const u32 uSize = Tevra_Direct3D_ShadowBuffer::SIZE;
    if (!TEVRA_VERIFY(Device()->CreateDepthTexture(uSize, uSize, eTevra_D3DFormat::D24S8, m_uDepthTexture,
                                                   m_uDepthSurface),
                      "Could not create depth texture"))
        return false;
    // Matches the depth texture's size because the two are bound together; at 16 bits a texel, 256
    // x 256 costs 128 KB.
    m_uDummyColourTarget = Device()->CreateTexture(uSize, uSize, eTevra_D3DFormat::R5G6B5, true);
    if (!TEVRA_VERIFY(m_uDummyColourTarget != 0, "Could not create dummy colour RT"))
    {
        // Gives up the depth texture too, so that a non-zero depth handle means both resources
        // exist, which is all Clear and BeginRender test.
        ReleaseResources();
        return false;
    }
    return true;
}

void Tevra_Direct3D_ShadowBuffer_DepthTexture::ReleaseResources()
{
    if (Device())
    {
        if (m_uDepthTexture)
            Device()->ReleaseTexture(m_uDepthTexture); // its surface with it
        if (m_uDummyColourTarget)
            Device()->ReleaseTexture(m_uDummyColourTarget);
    }
    // Forgotten even without a device. Zero handles make a second release harmless and tell the
    // next Clear or BeginRender to create again.
    m_uDepthTexture = 0;
    m_uDepthSurface = 0;
    m_uDummyColourTarget = 0;
}

// The whole buffer at the far depth: nothing blocks the light yet.
void Tevra_Direct3D_ShadowBuffer_DepthTexture::Clear()
{
    if (!m_uDepthTexture && !CreateResources())
        return;
    const Tevra_D3DHandle uOldTarget = Device()->GetRenderTarget();
    const Tevra_D3DHandle uOldDepth = Device()->GetDepthStencilSurface();
    Device()->SetDepthStencilSurface(m_uDepthSurface);
    Device()->SetRenderTarget(m_uDummyColourTarget);
    // Clears depth alone, to 1.0, so the first caster surface drawn at any nearer depth passes the
    // less-or-equal test.
    Device()->Clear(false, true, false, 0, 1.0f, 0);
    Device()->SetDepthStencilSurface(uOldDepth);
    Device()->SetRenderTarget(uOldTarget);
}

void Tevra_Direct3D_ShadowBuffer_DepthTexture::BeginRender()
{
    if (!m_uDepthTexture && !CreateResources())
        return;
    // Held in members rather than locals because the caster is drawn between this call and
    // EndRender.
    m_uOldTarget = Device()->GetRenderTarget();
    m_uOldDepthSurface = Device()->GetDepthStencilSurface();
    Device()->SetDepthStencilSurface(m_uDepthSurface);
    Device()->SetRenderTarget(m_uDummyColourTarget);
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestZEnable(true);
    rxStates.RequestZWriteEnable(true);
    rxStates.RequestZFunc(Tevra_Render_States::DEPTH_LESS_EQUAL);
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_DEPTH_ONLY);
    Device()->SetDepthBias(CASTER_DEPTH_BIAS, CASTER_SLOPE_BIAS);
}

void Tevra_Direct3D_ShadowBuffer_DepthTexture::EndRender()
{
    if (!Device())
        return;
    // Left in place, the bias would shift the depth of everything drawn afterwards.
    Device()->SetDepthBias(0.0f, 0.0f);
    Device()->SetDepthStencilSurface(m_uOldDepthSurface);
    Device()->SetRenderTarget(m_uOldTarget);
    m_uOldTarget = 0;
    m_uOldDepthSurface = 0;
}

void Tevra_Direct3D_ShadowBuffer_DepthTexture::BeginProjection()
{
    // Nothing is created here: a new texture would hold no caster to project.
    if (!Device() || !m_uDepthTexture)
        return;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    m_iOldStageTexture = rxStates.GetTexture(SHADOW_STAGE);
    Device()->SetTexture(SHADOW_STAGE, m_uDepthTexture);
    // Clamping stops lookups beyond the edge from wrapping round and repeating the shadow.
    Device()->SetSamplerState(SHADOW_STAGE,
                              Tevra_D3DSampler{eTevra_D3DFilter::Linear, eTevra_D3DFilter::Linear,
                                               eTevra_D3DFilter::None, eTevra_D3DAddress::Clamp,
                                               eTevra_D3DAddress::Clamp, 1});
    Tevra_Direct3D_Shaders::SetPixelShader(PROJECTION_PIXEL_SHADER);
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_DARKEN);
    rxStates.RequestAlphaTest(false, Tevra_Render_States::DEFAULT_ALPHA_REFERENCE);
    rxStates.RequestZEnable(true);
    rxStates.RequestZWriteEnable(false);
    // The level is drawn a second time over its own depth, so equal depths must pass; a strict
    // less-than would reject the surfaces being darkened.
    rxStates.RequestZFunc(Tevra_Render_States::DEPTH_LESS_EQUAL);
}

void Tevra_Direct3D_ShadowBuffer_DepthTexture::EndProjection()
{
    if (!Device())
        return;
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestZFunc(Tevra_Render_States::DEPTH_LESS_EQUAL);
    rxStates.RequestZWriteEnable(true);
    rxStates.RequestBlendMode(0);
    Tevra_Direct3D_Shaders::SetPixelShader(Tevra_Direct3D_Shaders::PIXEL_SHADER_NONE);
    // The stage's own texture again, as the render-state cache holds it.
    rxStates.SetTexture(SHADOW_STAGE, m_iOldStageTexture);
    m_iOldStageTexture = -1;
}
