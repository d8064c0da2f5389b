/*
 * Draws a client glass entity as one blended quad for the cameras chosen by a bit mask.
 * RenderInCameras reads the pane, colour and texture from the entity, has BuildQuad lay out the
 * vertices once, sets the render states, then repeats the same draw with a different current
 * camera and viewport. InstallHooks connects it to the entity through its hook table, so drawing
 * starts from the entity's side once the hook is set.
 */
#include "PC/Rendering/Tevra_GlassRenderable.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Entity/Glass/Tevra_ClientEntity_Glass.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_Render_States.h"

namespace
{
// Must describe Vertex field for field: 12 bytes of position, 4 of colour and 8 of texture
// coordinates make its 24.
constexpr u32 PANE_FVF = Tevra_D3DFVF::XYZ | Tevra_D3DFVF::DIFFUSE | Tevra_D3DFVF::Tex(1);
constexpr s32 CULL_NONE = 0;
} // namespace

void Tevra_GlassRenderable::BuildQuad(const Tevra_ClientEntity_Glass& rxGlass, Vertex (&axVertices)[4])
{
    Tevra_Vector_3 axCorners[4];
    rxGlass.GetPane().GetCorners(axCorners);
    for (u32 u = 0; u < 4; ++u)
        axVertices[u] = {axCorners[u].x, axCorners[u].y, axCorners[u].z, rxGlass.GetColour(), rxGlass.GetU(u),
                         rxGlass.GetV(u)};
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_GlassRenderable::RenderInCameras
//   The corners' order makes a strip of two triangles over the pane; with culling off both faces show.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_GlassRenderable::RenderInCameras(const Tevra_ClientEntity_Glass& rxGlass, u32 uCameraMask)
{
    // Written as "not greater than zero" so that a NaN width or height is turned away as well.
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    if (!pxDevice || uCameraMask == 0 || !(rxGlass.GetPane().m_fWidth > 0.0f) ||
        !(rxGlass.GetPane().m_fHeight > 0.0f))
        return;
    Vertex axVertices[4];
    BuildQuad(rxGlass, axVertices);

    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestZWriteEnable(false);
    rxStates.RequestCullMode(CULL_NONE);
    rxStates.RequestTextureStageMode(0);
    rxStates.RequestAlphaTest(false, 0);
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_ALPHA);
    rxStates.RequestTextureIndex(0, rxGlass.GetTexture());
    Tevra_Direct3D_Shaders::SetFixedFunction(PANE_FVF);

    const u32 uCurrentCamera = Tevra_Camera::GetCurrentCameraIndex();
    // Bit n of the mask stands for camera n: mask 5 draws in cameras 0 and 2, if they are active.
    for (u32 uCamera = 0; uCamera < Tevra_Camera::GetNumberOfCameras() && uCamera < TEVRA_MAX_NO_OF_CAMERAS; ++uCamera)
    {
        if (!(uCameraMask & (1u << uCamera)) || !Tevra_Camera::GetCamera(uCamera).m_bActive)
            continue;
        Tevra_Camera::SetCurrentCamera(uCamera);
        Tevra_Direct3D::SetCameraViewport();
        pxDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleStrip, 2, axVertices, sizeof(Vertex));
        Tevra_Render::AddPolygons(2, 3, Tevra_Render::POLYGON_COUNTER_MESHES);
    }
    // Skipped when the loop left the same camera current, or when the saved index is out of range.
    if (uCurrentCamera != Tevra_Camera::GetCurrentCameraIndex() && uCurrentCamera < TEVRA_MAX_NO_OF_CAMERAS)
    {
        Tevra_Camera::SetCurrentCamera(uCurrentCamera);
        Tevra_Direct3D::SetCameraViewport();
    }

    // Blending and depth writes are put back; the cull mode, alpha test and texture stay as
    // requested above.
    rxStates.RequestBlendMode(Tevra_Render_States::BLEND_OPAQUE);
    rxStates.RequestZWriteEnable(true);
}

void Tevra_GlassRenderable::InstallHooks()
{
    Tevra_ClientEntity_Glass::Hooks xHooks = Tevra_ClientEntity_Glass::GetHooks();
    xHooks.pfnDrawPane = &RenderInCameras;
    Tevra_ClientEntity_Glass::SetHooks(xHooks);
}
