/*
 * Brings the screen, camera table and device to a known state around a render test, and works out
 * which shader rows a recorded draw used. Both fixtures reset the screen first and again last, so
 * one test's size or cameras do not reach the next. The recording fixture also drops the calls
 * made while its device was created, so a test sees its own calls alone.
 */
#include "RenderTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_EnvironmentShading.h"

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
    // The level's sphere map, requested by a reflective material drawn here, goes with the test's textures.
    Tevra_EnvironmentShading::ForgetTextures();
    Tevra_Direct3D::ReleaseDevice();
    RestoreScreen();
}

void GLDeviceTest::SetUp()
{
    RestoreScreen();
    // Comes after the reset, which would put the default size back, and before the window and
    // device are made.
    Tevra_VirtualScreen::Set(WIDTH, HEIGHT);
    ASSERT_TRUE(Tevra_Windows::CreateMainWindow(false));
    ASSERT_TRUE(Tevra_Direct3D::CreateDevice()) << Tevra_Direct3D::GetCreateFailure();
}

void GLDeviceTest::TearDown()
{
    // Textures are let go while their device still exists, and the device before its window.
    Tevra_EnvironmentShading::ForgetTextures();
    Tevra_Direct3D::ReleaseDevice();
    Tevra_Windows::DestroyMainWindow();
    RestoreScreen();
}

std::vector<RowsAtDraw> ShaderRowsAtDraws(const std::vector<std::string>& xCalls)
{
    // Turns the handle after the call's first space into a table row: "SetPixelShader 0" gives -1
    // for no shader, and a handle found in neither row of its table gives -2, so an unknown shader
    // is not mistaken for none.
    auto fnRowOf = [](const std::string& rxCall, bool bVertex) {
        const Tevra_D3DHandle uHandle = static_cast<Tevra_D3DHandle>(std::stoul(rxCall.substr(rxCall.find(' ') + 1)));
        if (uHandle == 0)
            return -1;
        const u32 uRows = bVertex ? Tevra_Direct3D_Shaders::NUM_VERTEX_SHADERS : Tevra_Direct3D_Shaders::NUM_PIXEL_SHADERS;
        for (u32 uRow = 0; uRow < uRows; ++uRow)
            if ((bVertex ? Tevra_Direct3D_Shaders::GetVertexShaderHandle(uRow)
                         : Tevra_Direct3D_Shaders::GetPixelShaderHandle(uRow)) == uHandle)
                return static_cast<s32>(uRow);
        return -2;
    };
    std::vector<RowsAtDraw> xRows;
    // Bindings carry over from draw to draw, as on the device: two draws after one SetVertexShader
    // both report its row.
    RowsAtDraw xCurrent{-1, -1};
    for (const std::string& rxCall : xCalls)
    {
        if (rxCall.rfind("SetVertexShader ", 0) == 0)
            xCurrent.iVertexRow = fnRowOf(rxCall, true);
        else if (rxCall.rfind("SetPixelShader ", 0) == 0)
            xCurrent.iPixelRow = fnRowOf(rxCall, false);
        else if (rxCall.rfind("DrawIndexedPrimitive", 0) == 0)
            xRows.push_back(xCurrent);
    }
    return xRows;
}

void PrintTo(const RowsAtDraw& rxRows, std::ostream* pxOut)
{
    *pxOut << "{vertex " << rxRows.iVertexRow << ", pixel " << rxRows.iPixelRow << "}";
}
