#pragma once
// Projected shadows of animated objects onto the level. An object that casts one takes one of 16 buffers for the
// frame; it is drawn from a light placed above it into the buffer's depth texture, and once the level is drawn
// each collected buffer is projected onto the level modules its light can reach.
//
// The depth texture's work (clearing it, drawing into it, projecting it) is a strategy's; the buffers themselves
// only choose who casts, where the light stands and which modules are reached. The device layer installs the
// strategy it can offer; without one there are no buffers and objects fall back to planar shadows.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "PC/Rendering/Tevra_RenderDevice.h"

class Tevra_Animation;

class Tevra_Direct3D_ShadowBuffer_Strategy
{
public:
    virtual ~Tevra_Direct3D_ShadowBuffer_Strategy() = default;
    virtual bool CreateResources() = 0;
    virtual void ReleaseResources() = 0;
    virtual void Clear() = 0;
    virtual void BeginRender() = 0;
    virtual void EndRender() = 0;
    virtual void BeginProjection() = 0;
    virtual void EndProjection() = 0;
};

class Tevra_Direct3D_ShadowBuffer
{
public:
    static constexpr u32 NUM_BUFFERS = 16;
    static constexpr u32 SIZE = 256;
    static constexpr u32 MAX_MODULES = 16;

    enum eState : u32
    {
        STATE_FREE = 0,
        STATE_TAKEN = 1,
        STATE_COLLECTED = 2,
    };

    using StrategyFactory = Tevra_Direct3D_ShadowBuffer_Strategy* (*)();
    // Whether the current camera can see the module (it stands in it or the module is in its frustum); the level's
    // render data answers. Default: every module.
    using ModuleVisibleTest = bool (*)(s32 iModule);

    static void SetStrategyFactory(StrategyFactory pfnFactory);
    static void SetModuleVisibleTest(ModuleVisibleTest pfnTest);

    static bool IsAvailable();
    static void CreateBuffers();
    static void DestroyBuffers();
    // Before a device reset: every strategy goes and is made again when next needed.
    static void ReleaseStrategies();
    // Every buffer becomes free.
    static void BeginFrame();

    // The buffer the object's root already holds this frame, else the first free one set up above the object; null
    // when none is available or free.
    static Tevra_Direct3D_ShadowBuffer* GetShadowBufferForAnimation(Tevra_Animation* pxAnim,
                                                                    const Tevra_Vector_3& xPosition, f32 fRadius);
    static Tevra_Direct3D_ShadowBuffer* GetBuffer(u32 uIndex);

    // Between these the caster is drawn from the buffer's light into its depth (viewport, view and projection
    // are the light's; the mesh renderers' clip transform too); the end puts the current camera's back.
    void BeginCollectingShadows();
    void EndCollectingShadows();
    bool IsCollecting() const { return m_bIsCurrentlyRenderingToBuffer; }

    // Darkens the listed modules where this buffer's caster blocks its light, for every active camera that
    // sees them, fading out between 20 and 25 units from the camera and into the fog.
    void ProjectOntoEnvironment(f32 fStrength);
    // Every buffer collected this frame, at half strength; once the level is drawn.
    static void RenderShadowsOntoEnvironment();
    static constexpr f32 PROJECTION_STRENGTH = 0.5f;
    static constexpr f32 HEIGHT_FALLOFF = 0.2f;

    eState GetState() const { return m_eState; }
    const Tevra_Animation* GetOwner() const { return m_pxOwner; }
    const Tevra_Vector_3& GetLightPosition() const { return m_xLightPosition; }
    f32 GetShadowHeight() const { return m_fShadowHeight; }
    const Tevra_D3DMatrix& GetShadowMatrix();
    const Tevra_BoundingBox& GetBounds();
    u32 GetNumberOfModules() const { return m_uNumModules; }
    s32 GetModule(u32 uIndex) const { return uIndex < m_uNumModules ? m_aiModules[uIndex] : -1; }
    const Tevra_D3DMatrix& GetLightView() const { return m_xLightView; }
    const Tevra_D3DMatrix& GetLightProjection() const { return m_xLightProjection; }
    Tevra_Direct3D_ShadowBuffer_Strategy* GetStrategy() const { return m_pxStrategy; }

private:
    void SetUp(Tevra_Animation* pxRoot, const Tevra_Vector_3& xPosition, f32 fRadius);
    void UpdateMatrices();
    void FillModuleList();
    static void AddModule(s32 iModule);

    Tevra_Direct3D_ShadowBuffer_Strategy* m_pxStrategy = nullptr;
    eState m_eState = STATE_FREE;
    bool m_bMatricesDirty = true;
    bool m_bIsCurrentlyRenderingToBuffer = false;
    Tevra_D3DMatrix m_xLightView = Tevra_D3DMatrix::Identity();
    Tevra_D3DMatrix m_xLightProjection = Tevra_D3DMatrix::Identity();
    Tevra_D3DMatrix m_xTextureMatrix = Tevra_D3DMatrix::Identity();
    Tevra_D3DMatrix m_xShadowMatrix = Tevra_D3DMatrix::Identity();
    Tevra_D3DMatrix m_xLightViewProjection = Tevra_D3DMatrix::Identity();
    Tevra_BoundingBox m_xBounds;
    Tevra_Vector_3 m_xLightPosition;
    f32 m_fShadowHeight = 0.0f;
    Tevra_Animation* m_pxOwner = nullptr;
    s32 m_aiModules[MAX_MODULES] = {};
    u32 m_uNumModules = 0;

    static Tevra_Direct3D_ShadowBuffer* s_pxCurrentShadowBuffer;
};
