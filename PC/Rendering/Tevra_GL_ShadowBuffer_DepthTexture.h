#pragma once
// The shadow buffers' depth-texture work: each buffer owns a 256 x 256 depth texture that the caster is drawn
// into from its light (with a colour target of the same size that nothing looks at), and that is later read,
// comparing depths, while the level under it is drawn again darkened where the light is blocked.

#include "PC/Rendering/Tevra_GL_ShadowBuffer.h"

class Tevra_Direct3D_ShadowBuffer_DepthTexture final : public Tevra_Direct3D_ShadowBuffer_Strategy
{
public:
    // The stage the depth texture is read from while projecting.
    static constexpr u32 SHADOW_STAGE = 2;
    static constexpr s32 PROJECTION_PIXEL_SHADER = 12;

    ~Tevra_Direct3D_ShadowBuffer_DepthTexture() override;
    bool CreateResources() override;
    void ReleaseResources() override;
    void Clear() override;
    void BeginRender() override;
    void EndRender() override;
    void BeginProjection() override;
    void EndProjection() override;

    Tevra_D3DHandle GetDepthTexture() const { return m_uDepthTexture; }

    // The factory the buffers are given where the device can compare depths.
    static Tevra_Direct3D_ShadowBuffer_Strategy* Create();

private:
    Tevra_D3DHandle m_uDepthTexture = 0;
    Tevra_D3DHandle m_uDepthSurface = 0;
    Tevra_D3DHandle m_uDummyColourTarget = 0;
    Tevra_D3DHandle m_uOldTarget = 0;
    Tevra_D3DHandle m_uOldDepthSurface = 0;
    s32 m_iOldStageTexture = -1;
};
