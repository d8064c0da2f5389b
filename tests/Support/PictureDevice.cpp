#include "PictureDevice.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Entity/Tevra_EntityShape.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Light/Tevra_GI_Solution.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "PC/Core/Tevra_Windows.h"
#include "PC/Rendering/Tevra_Direct3D.h"
#include "PC/Rendering/Tevra_Direct3D_Shaders.h"
#include "PC/Rendering/Tevra_Platform_Render.h"
#include "PC/Rendering/Tevra_Render_States.h"

#include <gtest/gtest.h>

namespace PictureDevice
{
void Open(s32 iWidth, s32 iHeight)
{
    Tevra_VirtualScreen::Set(iWidth, iHeight);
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
}

void StopShapes()
{
    Tevra_EntityShape::ClearHooks();
    Tevra_Entity_System::SetRenderPassHooks(nullptr, nullptr);
    Tevra_Platform_Render::Reset();
    Tevra_Shapes::Shutdown();
    Tevra_GI_Solution::Shutdown();
    Tevra_Photon::Shutdown();
}

void PlaceCamera(const Tevra_Vector_3& rxPosition, const Tevra_Vector_3& rxDirection)
{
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
    if (pxQuery->m_xDirection.y <= 0.0f || pxQuery->m_xStart.y > 0.0f)
        return false;
    const f32 fDistance = -pxQuery->m_xStart.y / pxQuery->m_xDirection.y;
    if (fDistance > pxQuery->m_fMaxDistance || fDistance >= pxResult->m_fDistance)
        return false;
    pxResult->m_fDistance = fDistance;
    pxResult->m_bLevelHit = true;
    return true;
}
} // namespace PictureDevice
