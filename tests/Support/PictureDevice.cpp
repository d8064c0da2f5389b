/*
 * Builds the environment a picture test draws in, and draws simple scene parts into it. Open makes
 * the window and the device, StartShapes adds the shape systems and their hooks, and StopShapes
 * and Close undo the two in the opposite order. The atlas, bar and floor functions work on the one
 * global device, so they belong between Open and Close. FloorLineTest needs no device: it answers
 * line queries by arithmetic for the same plane that DrawFloor shows.
 */
#include "PictureDevice.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Entity/Tevra_EntityShape.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Light/Tevra_GI_Solution.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "Independent/Startup/Tevra_EngineLinks.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "PC/Rendering/Tevra_Render_States.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace PictureDevice
{
void Open(s32 iWidth, s32 iHeight)
{
    Tevra_VirtualScreen::Set(iWidth, iHeight);
    // A failed ASSERT returns from Open at once, so no device is created without a window.
    ASSERT_TRUE(Tevra_Windows::CreateMainWindow(false));
    ASSERT_TRUE(Tevra_Direct3D::CreateDevice()) << Tevra_Direct3D::GetCreateFailure();
}

void Close()
{
    Tevra_Direct3D::ReleaseDevice();
    Tevra_Windows::DestroyMainWindow();
    Tevra_VirtualScreen::Set(Tevra_VirtualScreen::DEFAULT_WIDTH, Tevra_VirtualScreen::DEFAULT_HEIGHT);
    Tevra_Camera::ResetTable();
}

void StartShapes()
{
    Tevra_Photon::Initialise();
    Tevra_GI_Solution::Initialise();
    Tevra_Shapes::Initialise();
    Tevra_Render::InstallRendererHooks();
    Tevra_EngineLinks::InstallRenderLinks();
}

void StopShapes()
{
    // The hooks go before the systems they lead to; the systems then stop in the reverse of their
    // starting order.
    Tevra_EntityShape::ClearHooks();
    Tevra_Entity_System::SetRenderPassHooks(nullptr, nullptr);
    Tevra_Platform_Render::Reset();
    Tevra_Shapes::Shutdown();
    Tevra_GI_Solution::Shutdown();
    Tevra_Photon::Shutdown();
}

u32 MakeDiscAtlas()
{
    // Zero texels are fully transparent, so the three cells the loop does not reach stay
    // invisible.
    std::vector<u32> xTexels(64 * 64, 0);
    for (u32 uY = 0; uY < 32; ++uY)
        for (u32 uX = 0; uX < 32; ++uX)
        {
            // Measured from the texel's centre, in radii of 16 texels: texel (15, 15) gives
            // -0.03125 on both axes, a falloff of about 0.956 and an alpha of 243.
            const f32 fDX = (static_cast<f32>(uX) + 0.5f - 16.0f) / 16.0f;
            const f32 fDY = (static_cast<f32>(uY) + 0.5f - 16.0f) / 16.0f;
            const f32 fFalloff = 1.0f - std::sqrt(fDX * fDX + fDY * fDY);
            // The cell's corners lie beyond the radius and have a negative falloff, which must not
            // be cast to an unsigned number.
            const u32 uAlpha = fFalloff > 0.0f ? static_cast<u32>(255.0f * fFalloff) : 0u;
            xTexels[uY * 64 + uX] = uAlpha << 24 | 0x00FFFFFF;
        }
    const Tevra_D3DHandle uTexture =
        Tevra_Direct3D::D3DDevice->CreateTexture(64, 64, eTevra_D3DFormat::A8R8G8B8, false);
    Tevra_Direct3D::D3DDevice->UpdateTexture(uTexture, reinterpret_cast<const u8*>(xTexels.data()), 64 * 4);
    return uTexture;
}

void DrawBar(f32 fX, f32 fWidth, u32 uColour)
{
    Tevra_Quad2D xQuad = {};
    xQuad.SetRectangle(fX, 0.0f, fWidth, static_cast<f32>(Tevra_VirtualScreen::GetHeight()));
    xQuad.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    xQuad.SetColours(uColour, uColour, uColour, uColour);
    xQuad.m_iTexture = Tevra_Quad2D::TEXTURE_NONE;
    xQuad.m_iBlend = 0;
    xQuad.Render(true);
}

void PlaceCamera(const Tevra_Vector_3& rxPosition, const Tevra_Vector_3& rxDirection)
{
    // The calls below name no camera and act on the current one, so it is chosen first.
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::ResetCurrentCamera();
    Tevra_Camera::SetPosition(rxPosition);
    Tevra_Matrix xLook;
    xLook.FromDirection(rxDirection);
    Tevra_Camera::SetOrientation(xLook);
}

void DrawFloor(f32 fNearZ)
{
    struct Vertex
    {
        // Three floats and a packed colour, in the order the XYZ | DIFFUSE format below declares.
        f32 fX, fY, fZ;
        u32 uColour;
    };
    const Vertex axFloor[4] = {{-30, 0, fNearZ, 0xFF9A9A8A}, {30, 0, fNearZ, 0xFF9A9A8A}, {-30, 0, 60, 0xFF606058},
                               {30, 0, 60, 0xFF606058}};
    Tevra_Direct3D::SetCameraViewport();
    Tevra_Direct3D_Shaders::SetFixedFunction(Tevra_D3DFVF::XYZ | Tevra_D3DFVF::DIFFUSE);
    Tevra_Render_States::Get().RequestTextureStageMode(17);
    Tevra_Render_States::Get().RequestCullMode(0);
    Tevra_Direct3D::D3DDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleStrip, 2, axFloor, sizeof(Vertex));
}

bool FloorLineTest(const Tevra_LOS_Query* pxQuery, Tevra_LOS_Result* pxResult)
{
    // With y pointing down, a start above the floor has a negative y. A level or rising line
    // cannot reach it, and leaving here also avoids dividing by zero.
    if (pxQuery->m_xDirection.y <= 0.0f || pxQuery->m_xStart.y > 0.0f)
        return false;
    // From y = -2.5 with a direction y of 0.5 the distance is 5.
    const f32 fDistance = -pxQuery->m_xStart.y / pxQuery->m_xDirection.y;
    // The result's distance is also an input: only a strictly nearer hit replaces it, so the
    // caller must set it beforehand.
    if (fDistance > pxQuery->m_fMaxDistance || fDistance >= pxResult->m_fDistance)
        return false;
    pxResult->m_fDistance = fDistance;
    pxResult->m_bLevelHit = true;
    return true;
}
} // namespace PictureDevice
