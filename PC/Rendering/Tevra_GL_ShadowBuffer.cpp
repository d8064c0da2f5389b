#include "PC/Rendering/Tevra_GL_ShadowBuffer.h"

#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_Fog.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_EnvironmentRenderer_HighEnd.h"
#include "PC/Rendering/Tevra_EnvironmentRenderer_Standard.h"
#include "PC/Rendering/Tevra_MeshConstants.h"

#include <cmath>
#include <initializer_list>

Tevra_Direct3D_ShadowBuffer* Tevra_Direct3D_ShadowBuffer::s_pxCurrentShadowBuffer = nullptr;

namespace
{
Tevra_Direct3D_ShadowBuffer* s_apxBuffers[Tevra_Direct3D_ShadowBuffer::NUM_BUFFERS] = {};
bool s_bShadowBufferCreated = false;
Tevra_Direct3D_ShadowBuffer::StrategyFactory s_pfnStrategyFactory = nullptr;
Tevra_Direct3D_ShadowBuffer::ModuleVisibleTest s_pfnModuleVisible = nullptr;

// The light stands this far above the top of the object it lights.
constexpr f32 LIGHT_CLEARANCE = 5.0f;
// A projected shadow is whole up to this distance from the camera and gone FADE_LENGTH further on.
constexpr f32 FADE_START = 20.0f;
constexpr f32 FADE_LENGTH = 5.0f;

// The current camera's viewport, view and projection, as drawing through it expects them.
void RestoreCameraView()
{
    if (Tevra_Direct3D::D3DDevice && Tevra_Camera::GetNumberOfCameras() != 0)
        Tevra_Direct3D::SetCameraViewport();
}

// ---------------------------------------------------------------------------------------------------------------
// PyramidOnScreen
//   The projection drops every pixel outside the light's pyramid, so the pixels it can darken lie where the
//   pyramid shows between its near plane and the depth fFar: the screen rectangle of its eight corners, a few
//   pixels wider; false when none of the pyramid is in front of the camera or the rectangle is empty.
// ---------------------------------------------------------------------------------------------------------------
bool PyramidOnScreen(const Tevra_Vector_3& xLight, f32 fNear, f32 fFar, f32 fSpread, Tevra_D3DViewport& rxRectangle)
{
    constexpr f32 MARGIN_PIXELS = 2.0f;
    // Corner bit 0 picks the side along x, bit 1 along z, bit 2 the far end.
    f32 aafCorners[8][3];
    for (u32 uCorner = 0; uCorner < 8; ++uCorner)
    {
        const f32 fDepth = (uCorner & 4) ? fFar : fNear;
        const f32 fHalf = fDepth * fSpread;
        aafCorners[uCorner][0] = xLight.x + ((uCorner & 1) ? fHalf : -fHalf);
        aafCorners[uCorner][1] = xLight.y + fDepth;
        aafCorners[uCorner][2] = xLight.z + ((uCorner & 2) ? fHalf : -fHalf);
    }
    return Tevra_Direct3D::FindScreenRectangle(aafCorners, MARGIN_PIXELS, rxRectangle);
}
} // namespace

void Tevra_Direct3D_ShadowBuffer::SetStrategyFactory(StrategyFactory pfnFactory)
{
    s_pfnStrategyFactory = pfnFactory;
}

void Tevra_Direct3D_ShadowBuffer::SetModuleVisibleTest(ModuleVisibleTest pfnTest)
{
    s_pfnModuleVisible = pfnTest;
}

bool Tevra_Direct3D_ShadowBuffer::IsAvailable()
{
    return s_bShadowBufferCreated && s_pfnStrategyFactory;
}

void Tevra_Direct3D_ShadowBuffer::CreateBuffers()
{
    if (s_bShadowBufferCreated || !s_pfnStrategyFactory)
        return;
    for (Tevra_Direct3D_ShadowBuffer*& rpxBuffer : s_apxBuffers)
        rpxBuffer = new Tevra_Direct3D_ShadowBuffer;
    s_bShadowBufferCreated = true;
}

void Tevra_Direct3D_ShadowBuffer::DestroyBuffers()
{
    ReleaseStrategies();
    for (Tevra_Direct3D_ShadowBuffer*& rpxBuffer : s_apxBuffers)
    {
        delete rpxBuffer;
        rpxBuffer = nullptr;
    }
    s_bShadowBufferCreated = false;
    s_pxCurrentShadowBuffer = nullptr;
}

void Tevra_Direct3D_ShadowBuffer::ReleaseStrategies()
{
    for (Tevra_Direct3D_ShadowBuffer* pxBuffer : s_apxBuffers)
    {
        if (!pxBuffer || !pxBuffer->m_pxStrategy)
            continue;
        pxBuffer->m_pxStrategy->ReleaseResources();
        delete pxBuffer->m_pxStrategy;
        pxBuffer->m_pxStrategy = nullptr;
    }
}

void Tevra_Direct3D_ShadowBuffer::BeginFrame()
{
    for (Tevra_Direct3D_ShadowBuffer* pxBuffer : s_apxBuffers)
        if (pxBuffer)
        {
            pxBuffer->m_eState = STATE_FREE;
            pxBuffer->m_pxOwner = nullptr;
        }
}

Tevra_Direct3D_ShadowBuffer* Tevra_Direct3D_ShadowBuffer::GetBuffer(u32 uIndex)
{
    return uIndex < NUM_BUFFERS ? s_apxBuffers[uIndex] : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D_ShadowBuffer::GetShadowBufferForAnimation
//   Every part of one object (its attachments up to the root) shares the root's buffer, so an object casts one
//   shadow however many parts draw into it.
// ---------------------------------------------------------------------------------------------------------------
Tevra_Direct3D_ShadowBuffer* Tevra_Direct3D_ShadowBuffer::GetShadowBufferForAnimation(Tevra_Animation* pxAnim,
                                                                                    const Tevra_Vector_3& xPosition,
                                                                                    f32 fRadius)
{
    if (!TEVRA_VERIFY(pxAnim, "Tried to get shadow buffer for a null anim."))
        return nullptr;
    if (!IsAvailable())
        return nullptr;
    Tevra_Animation* pxRoot = pxAnim;
    while (pxRoot->m_pxParentAnimation)
        pxRoot = pxRoot->m_pxParentAnimation;

    for (Tevra_Direct3D_ShadowBuffer* pxBuffer : s_apxBuffers)
        if (pxBuffer->m_eState != STATE_FREE && pxBuffer->m_pxOwner == pxRoot)
            return pxBuffer;

    for (Tevra_Direct3D_ShadowBuffer* pxBuffer : s_apxBuffers)
    {
        if (pxBuffer->m_eState != STATE_FREE)
            continue;
        if (!pxBuffer->m_pxStrategy)
            pxBuffer->m_pxStrategy = s_pfnStrategyFactory();
        if (!TEVRA_VERIFY(pxBuffer->m_pxStrategy, "No available shadowbuffer strategy"))
            return nullptr;
        pxBuffer->m_pxStrategy->Clear();
        RestoreCameraView(); // clearing the buffer made it the render target for a moment
        pxBuffer->SetUp(pxRoot, xPosition, fRadius);
        pxBuffer->FillModuleList();
        return pxBuffer;
    }
    return nullptr;
}

// The light looks straight down (+y) from above the object; its frustum just holds the object's sphere.
void Tevra_Direct3D_ShadowBuffer::SetUp(Tevra_Animation* pxRoot, const Tevra_Vector_3& xPosition, f32 fRadius)
{
    m_eState = STATE_TAKEN;
    m_pxOwner = pxRoot;
    m_xLightPosition = {xPosition.x, xPosition.y - fRadius - LIGHT_CLEARANCE, xPosition.z};
    m_fShadowHeight = xPosition.y + fRadius;

    const Tevra_Vector_3& xL = m_xLightPosition;
    m_xLightView = {{{1.0f, 0.0f, 0.0f, 0.0f},
                     {0.0f, 0.0f, 1.0f, 0.0f},
                     {0.0f, 1.0f, 0.0f, 0.0f},
                     {-xL.x, -xL.z, -xL.y, 1.0f}}};

    const f32 fDistance = fRadius + LIGHT_CLEARANCE;
    const f32 fNear = fDistance - fRadius;
    const f32 fFar = 2.0f * fRadius + 8.0f;
    const f32 fCot = 1.0f / std::tan(std::atan2(fRadius, fDistance));
    const f32 fQ = fFar / (fFar - fNear);
    m_xLightProjection = {{{fCot, 0.0f, 0.0f, 0.0f},
                           {0.0f, fCot, 0.0f, 0.0f},
                           {0.0f, 0.0f, fQ, 1.0f},
                           {0.0f, 0.0f, -fNear * fQ, 0.0f}}};

    const f32 fSize = static_cast<f32>(SIZE);
    m_xTextureMatrix = {{{0.5f, 0.0f, 0.0f, 0.0f},
                         {0.0f, -0.5f, 0.0f, 0.0f},
                         {0.0f, 0.0f, 1.0f, 0.0f},
                         {0.5f + 0.5f / fSize, 0.5f + 0.5f / fSize, 0.0f, 1.0f}}};

    // The light frustum's corners: view depth n and f, half-widths n / cot and f / cot, back into the world
    // (view x is world x, view y is world z, view depth is world y).
    m_xBounds = Tevra_BoundingBox();
    for (const f32 fDepth : {fNear, fFar})
    {
        const f32 fHalf = fDepth / fCot;
        for (const f32 fSX : {-1.0f, 1.0f})
            for (const f32 fSY : {-1.0f, 1.0f})
                m_xBounds.AddPoint({xL.x + fSX * fHalf, xL.y + fDepth, xL.z + fSY * fHalf});
    }
    m_bMatricesDirty = true;
}

void Tevra_Direct3D_ShadowBuffer::UpdateMatrices()
{
    if (!m_bMatricesDirty)
        return;
    m_xLightViewProjection = m_xLightView.Multiply(m_xLightProjection);
    m_xShadowMatrix = m_xLightViewProjection.Multiply(m_xTextureMatrix);
    m_bMatricesDirty = false;
}

const Tevra_D3DMatrix& Tevra_Direct3D_ShadowBuffer::GetShadowMatrix()
{
    UpdateMatrices();
    return m_xShadowMatrix;
}

const Tevra_BoundingBox& Tevra_Direct3D_ShadowBuffer::GetBounds()
{
    UpdateMatrices();
    return m_xBounds;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D_ShadowBuffer::FillModuleList
//   The modules under the light that the current camera can see, up to 16; further ones are dropped.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_ShadowBuffer::FillModuleList()
{
    m_uNumModules = 0;
    if (!TEVRA_VERIFY(s_pxCurrentShadowBuffer == nullptr, "Something else is in the middle of testing still!"))
        return;
    s_pxCurrentShadowBuffer = this;
    Tevra_Module_System::ForEachModuleInBox(m_xBounds, [](s32 iModule) { AddModule(iModule); });
    s_pxCurrentShadowBuffer = nullptr;
}

void Tevra_Direct3D_ShadowBuffer::AddModule(s32 iModule)
{
    Tevra_Direct3D_ShadowBuffer* pxBuffer = s_pxCurrentShadowBuffer;
    if (!TEVRA_VERIFY(pxBuffer, "Testing with no current shadow buffer set!"))
        return;
    if (s_pfnModuleVisible && !s_pfnModuleVisible(iModule))
        return;
    if (pxBuffer->m_uNumModules < MAX_MODULES)
        pxBuffer->m_aiModules[pxBuffer->m_uNumModules++] = iModule;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D_ShadowBuffer::BeginCollectingShadows, EndCollectingShadows
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_ShadowBuffer::BeginCollectingShadows()
{
    UpdateMatrices();
    if (!TEVRA_VERIFY(m_pxStrategy, "No strategy - should not happen"))
        return;
    m_pxStrategy->BeginRender();
    if (Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice)
    {
        pxDevice->SetViewport(Tevra_D3DViewport{0, 0, SIZE, SIZE, 0.0f, 1.0f});
        pxDevice->SetTransform(eTevra_D3DTransform::View, m_xLightView);
        pxDevice->SetTransform(eTevra_D3DTransform::Projection, m_xLightProjection);
        pxDevice->SetTransform(eTevra_D3DTransform::World, Tevra_D3DMatrix::Identity());
    }
    Tevra_MeshConstants::SetViewProjectionOverride(&m_xLightViewProjection);
    m_bIsCurrentlyRenderingToBuffer = true;
    m_eState = STATE_COLLECTED;
}

void Tevra_Direct3D_ShadowBuffer::EndCollectingShadows()
{
    if (!TEVRA_VERIFY(m_bIsCurrentlyRenderingToBuffer, "Forgot to call BeginCollectingShadows"))
        return;
    m_bIsCurrentlyRenderingToBuffer = false;
    Tevra_MeshConstants::SetViewProjectionOverride(nullptr);
    if (!TEVRA_VERIFY(m_pxStrategy, "No strategy - should not happen"))
        return;
    m_pxStrategy->EndRender();
    RestoreCameraView();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Direct3D_ShadowBuffer::ProjectOntoEnvironment
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_ShadowBuffer::ProjectOntoEnvironment(f32 fStrength)
{
    if (!TEVRA_VERIFY(m_pxStrategy, "No strategy - did you collect shadows?"))
        return;
    UpdateMatrices();
    m_pxStrategy->BeginProjection();
    const Tevra_Vector_3 xCentre = m_xBounds.GetCentre();
    const bool bHighEnd = Tevra_Render::IsHighEndEnvironment();
    const u32 uPreviousCamera = Tevra_Camera::GetCurrentCameraIndex();
    Tevra_Direct3D_Device* const pxDevice = Tevra_Direct3D::D3DDevice;
    // The pyramid's sides spread by the buffer's projection, a little wider for its half-texel shift. Its foot: the
    // lowest of the modules' boxes (their drawn geometry lies in them, as their culling takes it), and at least
    // the depth where the height term has faded the shadow out, a unit further.
    const f32 fSpread = (1.0f + 2.0f / static_cast<f32>(SIZE)) / m_xLightProjection.m[0][0];
    f32 fLowest = m_fShadowHeight + 1.0f / HEIGHT_FALLOFF;
    for (u32 uModule = 0; uModule < m_uNumModules; ++uModule)
    {
        Tevra_BoundingBox xModuleBounds;
        if (Tevra_Module_System::GetModuleWorldBounds(m_aiModules[uModule], xModuleBounds))
            fLowest = std::fmax(fLowest, xModuleBounds.GetMax(1));
    }
    const f32 fFoot = fLowest + 1.0f - m_xLightPosition.y;
    for (u32 uCamera = 0; uCamera < Tevra_Camera::GetNumberOfCameras(); ++uCamera)
    {
        if (!Tevra_Camera::GetCamera(uCamera).m_bActive)
            continue;
        Tevra_Camera::SetCurrentCamera(uCamera);
        Tevra_Direct3D::SetCameraViewport();
        const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCurrent();
        const f32 fDistance = (rxCamera.m_xPosition - xCentre).Magnitude();
        f32 fFade = 1.0f - (fDistance * rxCamera.m_fLODScale - FADE_START) / FADE_LENGTH;
        fFade = fFade < 0.0f ? 0.0f : (fFade > 1.0f ? 1.0f : fFade);
        const f32 fDarkness = (1.0f - Tevra_Fog::GetFogAmount(fDistance)) * fFade * fStrength;
        // A shadow faded out (or fogged away) darkens nothing; one whose light's pyramid is off the view neither.
        Tevra_D3DViewport xRectangle = {};
        if (!(fDarkness > 0.0f) || !PyramidOnScreen(m_xLightPosition, LIGHT_CLEARANCE, fFoot, fSpread, xRectangle))
            continue;
        if (pxDevice)
            pxDevice->SetScissor(true, xRectangle.uX, xRectangle.uY, xRectangle.uWidth, xRectangle.uHeight);
        Tevra_EnvironmentRenderer_Standard::SetShadowConstants(m_xShadowMatrix, m_fShadowHeight, HEIGHT_FALLOFF,
                                                               fDarkness);
        for (u32 uModule = 0; uModule < m_uNumModules; ++uModule)
        {
            const s32 iModule = m_aiModules[uModule];
            if (!Tevra_Module_System::IsCameraInModule(iModule))
                continue;
            if (bHighEnd)
                Tevra_EnvironmentRenderer_HighEnd::DrawModuleMesh(static_cast<u32>(iModule));
            else
                Tevra_EnvironmentRenderer_Standard::DrawModuleMesh(static_cast<u32>(iModule));
        }
    }
    if (pxDevice)
        pxDevice->SetScissor(false, 0, 0, 0, 0);
    if (uPreviousCamera < Tevra_Camera::GetNumberOfCameras())
    {
        Tevra_Camera::SetCurrentCamera(uPreviousCamera);
        RestoreCameraView();
    }
    m_pxStrategy->EndProjection();
}

void Tevra_Direct3D_ShadowBuffer::RenderShadowsOntoEnvironment()
{
    if (!IsAvailable())
        return;
    for (Tevra_Direct3D_ShadowBuffer* pxBuffer : s_apxBuffers)
        if (pxBuffer && pxBuffer->m_eState == STATE_COLLECTED)
            pxBuffer->ProjectOntoEnvironment(PROJECTION_STRENGTH);
}
