/*
 * Starts the device and the renderers that depend on it, brackets each frame, and takes everything
 * down again with the device released last. How start-up went is kept in file statics that
 * Initialise, SetNoDevice, SetDeviceFailureHook and Shutdown share. Running without a device is a
 * normal state: level data is still set up and reset, while BeginFrame, EndFrame and the shadow
 * projection return early. The drawing, viewport and shadow collection calls mainly hand their
 * arguments on unchanged, so a change in behaviour there belongs in the layer they call.
 */
#include "Independent/Rendering/Tevra_RenderPlatform.h"

#include "Independent/Botanicals/Tevra_BotanicalsPlatform.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "Independent/World/Tevra_Module_System.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_MiscRenderers.h"
#include "PC/Rendering/Tevra_GL_ShadowBuffer.h"
#include "PC/Rendering/Tevra_GL_ShadowBuffer_DepthTexture.h"
#include "PC/Rendering/Tevra_EnvironmentGeometry.h"
#include "PC/Rendering/Tevra_EnvironmentRenderer.h"
#include "PC/Rendering/Tevra_EnvironmentRenderer_HighEnd.h"
#include "PC/Rendering/Tevra_GlassRenderable.h"
#include "PC/Rendering/Tevra_PlatformRenderCharacter.h"
#include "PC/Rendering/Tevra_PlatformRenderObject.h"
#include "PC/Rendering/Tevra_Platform_RenderObjectHierarchy.h"
#include "PC/Rendering/Tevra_Render_States.h"

namespace
{
// Null means nobody is listening. It can be installed before or after Initialise, and Shutdown
// leaves it in place.
Tevra_Platform_Render::DeviceFailureHook s_pfnDeviceFailureHook = nullptr;
// Remembers a failed creation after Initialise has returned, so that a hook installed later can
// still be told. The next Initialise works it out afresh.
bool s_bDeviceFailed = false;
// Read only by Initialise, so it has to be set before that call. Shutdown does not clear it.
bool s_bNoDevice = false;

// After a device reset the shadow buffers make their strategies again when next needed.
void RemakeShadowStrategies()
{
}
} // namespace

bool Tevra_Platform_Render::Initialise()
{
    // The order of the test matters: with no device wanted, CreateDevice is not called at all, and
    // the flag stays false, so the hook does not hear of a failure.
    s_bDeviceFailed = !s_bNoDevice && !Tevra_Direct3D::CreateDevice();
    if (s_bDeviceFailed && s_pfnDeviceFailureHook)
        s_pfnDeviceFailureHook(Tevra_Direct3D::GetCreateFailure());
    // From here on the set-up runs with or without a device, except for the shadow buffer block
    // below.
    Tevra_EnvironmentRenderer::Initialise();
    // A shape's line-of-sight mesh is hit as the material its drawable object is drawn with; glass panes are
    // drawn here.
    Tevra_Shapes::SetMaterialLookup([](u32 uShapeID) {
        // An ID that finds no shape gives -1.
        const Tevra_Shape* pxShape = Tevra_Shapes::FindShape(uShapeID);
        return pxShape ? Tevra_PlatformRenderObject::GetFirstMaterial(*pxShape) : -1;
    });
    Tevra_GlassRenderable::InstallHooks();
    // Shadow buffers are set up only when a device was really made; a failed creation and a
    // deliberate absence both skip the whole block.
    if (!s_bDeviceFailed && !s_bNoDevice)
    {
        // Every device of ours compares depths and biases them: shadow buffers are always offered.
        Tevra_Direct3D_ShadowBuffer::SetStrategyFactory(&Tevra_Direct3D_ShadowBuffer_DepthTexture::Create);
        // A module counts as visible only when both tests hold: the camera's module test and the
        // frustum test.
        Tevra_Direct3D_ShadowBuffer::SetModuleVisibleTest([](s32 iModule) {
            return Tevra_Module_System::IsCameraInModule(iModule) && Tevra_Module_System::IsModuleInFrustum(iModule);
        });
        // The factory and the module test are installed first, so that whatever this creates can
        // already use both.
        Tevra_Direct3D_ShadowBuffer::CreateBuffers();
        // Shutdown removes the pair by passing the same two functions, so a change here has to be
        // made there as well.
        Tevra_Direct3D::AddDeviceCallbacks(&Tevra_Direct3D_ShadowBuffer::ReleaseStrategies, &RemakeShadowStrategies);
    }
    // The ground cover, then the trees: both keep their level data on a dedicated host too (it draws nothing).
    Tevra_Platform_Carpet::Initialise();
    Tevra_Platform_Botanicals_InstanceManager::Initialise();
    // This is true even after a failed creation, so the result does not tell a caller whether
    // anything can be drawn; HasDevice does.
    return true;
}

namespace
{
// What the level's resource files loaded, with its buffers; the environment renderers also forget what they
// built from theirs.
void FreeLevelData()
{
    // Reset and Shutdown share this list, so a renderer that gains level data needs its reset
    // added only here.
    Tevra_PlatformRenderCharacter::Reset();
    Tevra_PlatformRenderObject::Reset();
    Tevra_Platform_RenderObjectHierarchy::Reset();
    Tevra_EnvironmentRenderer::Reset();
    Tevra_Platform_Carpet::Reset();
    Tevra_Platform_Botanicals_InstanceManager::Reset();
}
} // namespace

// The level's render data goes; the device, its textures and its own buffers stay.
void Tevra_Platform_Render::Reset()
{
    FreeLevelData();
}

void Tevra_Platform_Render::BeginShutdown()
{
}

void Tevra_Platform_Render::Shutdown()
{
    // The renderers let go of their data while the device still exists; ReleaseDevice therefore
    // has to stay behind all of them.
    Tevra_Platform_Botanicals_InstanceManager::Shutdown();
    Tevra_Platform_Carpet::Shutdown();
    FreeLevelData();
    Tevra_EnvironmentRenderer::Shutdown();
    // The callbacks come off before the buffers are destroyed, so that a device reset or release
    // cannot call into buffers that are gone.
    Tevra_Direct3D::RemoveDeviceCallbacks(&Tevra_Direct3D_ShadowBuffer::ReleaseStrategies, &RemakeShadowStrategies);
    Tevra_Direct3D_ShadowBuffer::DestroyBuffers();
    Tevra_Direct3D_ShadowBuffer::SetStrategyFactory(nullptr);
    // The lookup reads the render objects' materials, which FreeLevelData has just dropped.
    Tevra_Shapes::SetMaterialLookup(nullptr);
    Tevra_Direct3D::ReleaseDevice();
    // Without this, a hook installed after shut-down would be told of a failure from the earlier
    // start-up.
    s_bDeviceFailed = false;
}

void Tevra_Platform_Render::BeginFrame()
{
    if (!Tevra_Direct3D::D3DDevice)
        return;
    // The last frame may have ended with other blend or depth settings, so the defaults are
    // requested again before the scene starts.
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestBlendMode(0);
    rxStates.RequestZFunc(0);
    rxStates.RequestZWriteEnable(true);
    Tevra_Direct3D_ShadowBuffer::BeginFrame();
    Tevra_Direct3D::BeginScene();
}

u32 Tevra_Platform_Render::SetTextureQuality(u32 uQuality)
{
    // The maximum itself is accepted. Anything above it changes nothing, and the caller gets back
    // the quality already in force.
    if (uQuality <= Tevra_Direct3D_UserOptions::MAX_TEXTURE_QUALITY)
    {
        Tevra_Direct3D_UserOptions::SetTextureQuality(uQuality);
        Tevra_Direct3D_UserOptions::ApplyTextureQuality();
    }
    return Tevra_Direct3D_UserOptions::GetTextureQuality();
}

void Tevra_Platform_Render::RenderShadowsOntoEnvironment()
{
    if (Tevra_Direct3D::D3DDevice)
        Tevra_Direct3D_ShadowBuffer::RenderShadowsOntoEnvironment();
}

void Tevra_Platform_Render::EndFrame()
{
    if (!Tevra_Direct3D::D3DDevice)
        return;
    // Queued quads have to be flushed before EndScene, because drawing belongs between the scene's
    // start and its end.
    Tevra_Direct3D::FlushPrimitiveBatches();
    Tevra_Direct3D::EndScene();
}

void Tevra_Platform_Render::ClearBuffers()
{
    Tevra_Direct3D::ClearBuffers();
}

void Tevra_Platform_Render::FlushPrimitiveBatches()
{
    Tevra_Direct3D::FlushPrimitiveBatches();
}

bool Tevra_Platform_Render::HasDevice()
{
    // Looks at the device pointer itself and not at the start-up flags, so the answer follows the
    // device as it is now.
    return Tevra_Direct3D::D3DDevice != nullptr;
}

void Tevra_Platform_Render::SetFullScreenViewport()
{
    Tevra_Direct3D::SetFullScreenViewport();
}

void Tevra_Platform_Render::SetCameraViewport()
{
    Tevra_Direct3D::SetCameraViewport();
}

void Tevra_Platform_Render::SetWireframeView(bool bOn)
{
    Tevra_Direct3D::SetWireframeView(bOn);
}

void Tevra_Platform_Render::SetWireframeFill(bool bWireframe)
{
    // The render state cache is touched only when there is a device to take the fill mode.
    if (HasDevice())
        Tevra_Render_States::Get().RequestFillMode(bWireframe);
}

void Tevra_Platform_Render::SetZPass(bool bOn)
{
    Tevra_EnvironmentRenderer_HighEnd::SetZPass(bOn);
}

bool Tevra_Platform_Render::GetZPass()
{
    return Tevra_EnvironmentRenderer_HighEnd::GetZPass();
}

void Tevra_Platform_Render::SetSpecularMaps(bool bOn)
{
    Tevra_EnvironmentRenderer_HighEnd::SetPerPixelSpecular(bOn);
}

bool Tevra_Platform_Render::GetSpecularMaps()
{
    return Tevra_EnvironmentRenderer_HighEnd::GetPerPixelSpecular();
}

void Tevra_Platform_Render::DrawLine3D(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo, u32 uColour)
{
    Tevra_Direct3D_MiscRenderers::DrawLine3D(xFrom, xTo, uColour);
}

void Tevra_Platform_Render::DrawLine2D(f32 fFromX, f32 fFromY, f32 fToX, f32 fToY, u32 uColour)
{
    Tevra_Direct3D_MiscRenderers::DrawLine2D(fFromX, fFromY, fToX, fToY, uColour);
}

void Tevra_Platform_Render::DrawPolygon(const Tevra_Vector_3* pxPoints, s32 iNumPoints, const u32* puColours,
                                        bool bOutline)
{
    Tevra_Direct3D_MiscRenderers::DrawPolygonColoured(pxPoints, iNumPoints, puColours, bOutline);
}

void Tevra_Platform_Render::DrawDebugBox(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xPosition,
                                         const Tevra_Matrix& xMatrix, u32 uColour, bool bOutline, s32 iFace,
                                         u32 uFaceColour)
{
    Tevra_Direct3D_MiscRenderers::DrawDebugBox(xBox, xPosition, xMatrix, uColour, bOutline, iFace, uFaceColour);
}

void Tevra_Platform_Render::DrawWorldQuad(f32 fWidth, f32 fHeight, const Tevra_Matrix& xOrientation,
                                          const Tevra_Vector_3& xCentre, u32 uColour, s32 iTexture, const f32* pfUs,
                                          const f32* pfVs, bool bDoubleSided)
{
    Tevra_Direct3D_MiscRenderers::DrawWorldQuad(fWidth, fHeight, xOrientation, xCentre, uColour, iTexture, pfUs, pfVs,
                                                bDoubleSided);
}

void Tevra_Platform_Render::DrawLightVolume(const Tevra_Vector_3& xPosition, f32 fRadius,
                                            const Tevra_Vector_3* pxDirection, f32 fConeAngle, u32 uColour)
{
    Tevra_Direct3D_MiscRenderers::DrawLightVolume(xPosition, fRadius, pxDirection, fConeAngle, uColour);
}

void Tevra_Platform_Render::DrawSweptSphere(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo, f32 fRadius,
                                            u32 uColour)
{
    Tevra_Direct3D_MiscRenderers::DrawSweptSphere(xFrom, xTo, fRadius, uColour);
}

void Tevra_Platform_Render::DrawSprite(const Tevra_Vector_3& xPosition, s32 iTexture, f32 fSize, u32 uColour)
{
    Tevra_Direct3D_MiscRenderers::DrawSprite(xPosition, iTexture, fSize, uColour);
}

void Tevra_Platform_Render::DrawBlobShadow(const Tevra_BoundingBox& xBox, const Tevra_Vector_3& xPosition)
{
    Tevra_Direct3D_MiscRenderers::DrawBlobShadow(xBox, xPosition);
}

void Tevra_Platform_Render::RenderLightMarkers()
{
    Tevra_Direct3D_MiscRenderers::RenderCoronas();
}

void Tevra_Platform_Render::AddQuadToBatch(const Tevra_Quad2D& rxQuad)
{
    Tevra_Direct3D::AddQuadToBatch(rxQuad);
}

Tevra_Direct3D_ShadowBuffer* Tevra_Platform_Render::GetShadowBufferForAnimation(Tevra_Animation* pxAnim,
                                                                             const Tevra_Vector_3& xPosition,
                                                                             f32 fRadius)
{
    return Tevra_Direct3D_ShadowBuffer::GetShadowBufferForAnimation(pxAnim, xPosition, fRadius);
}

const Tevra_Vector_3& Tevra_Platform_Render::GetShadowLightPosition(const Tevra_Direct3D_ShadowBuffer& rxBuffer)
{
    return rxBuffer.GetLightPosition();
}

void Tevra_Platform_Render::BeginCollectingShadows(Tevra_Direct3D_ShadowBuffer& rxBuffer)
{
    rxBuffer.BeginCollectingShadows();
}

void Tevra_Platform_Render::EndCollectingShadows(Tevra_Direct3D_ShadowBuffer& rxBuffer)
{
    rxBuffer.EndCollectingShadows();
}

void Tevra_Platform_Render::SetNoDevice(bool bNoDevice)
{
    // Only records the choice. A device that already exists is not released; the next Initialise
    // acts on the flag.
    s_bNoDevice = bNoDevice;
}

void Tevra_Platform_Render::SetDeviceFailureHook(DeviceFailureHook pfnHook)
{
    s_pfnDeviceFailureHook = pfnHook;
    // Each hook installed while the failure stands is called: if one heard of it during Initialise
    // and a second replaces it, the second hears the same reason. Passing null just removes the
    // hook.
    if (s_bDeviceFailed && pfnHook)
        pfnHook(Tevra_Direct3D::GetCreateFailure());
}
