#include "PictureDevice.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Entity/Tevra_EntityShape.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Light/Tevra_GI_Solution.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Shapes/Tevra_Shapes.h"
#include "PC/Core/Tevra_Windows.h"
#include "PC/Rendering/Tevra_Direct3D.h"
#include "PC/Rendering/Tevra_Platform_Render.h"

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
} // namespace PictureDevice
