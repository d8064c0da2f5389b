#include "RenderTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "PC/Core/Tevra_Windows.h"
#include "PC/Rendering/Tevra_Direct3D.h"

namespace
{
void RestoreScreen()
{
    Tevra_VirtualScreen::Set(Tevra_VirtualScreen::DEFAULT_WIDTH, Tevra_VirtualScreen::DEFAULT_HEIGHT);
    Tevra_VirtualScreen::SetOffset(0.0f, 0.0f);
    Tevra_Camera::ResetTable();
}
} // namespace

void RecordedDeviceTest::SetUp()
{
    RestoreScreen();
    ASSERT_TRUE(Tevra_Direct3D::CreateDeviceOn(&m_xDevice));
    m_xDevice.Clear();
}

void RecordedDeviceTest::TearDown()
{
    Tevra_Direct3D::ReleaseDevice();
    RestoreScreen();
}

void GLDeviceTest::SetUp()
{
    RestoreScreen();
    Tevra_VirtualScreen::Set(WIDTH, HEIGHT);
    ASSERT_TRUE(Tevra_Windows::CreateMainWindow(false));
    ASSERT_TRUE(Tevra_Direct3D::CreateDevice()) << Tevra_Direct3D::GetCreateFailure();
}

void GLDeviceTest::TearDown()
{
    Tevra_Direct3D::ReleaseDevice();
    Tevra_Windows::DestroyMainWindow();
    RestoreScreen();
}
