// Shadow buffers on the real OpenGL device: a caster drawn from its light into a buffer's depth texture, then the
// buffer projected onto the fixture room's floor, which darkens where the caster blocks the light.

#include "EnvironmentTestSupport.h"

#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Light/Tevra_Photon.h"
#include "Independent/Rendering/Tevra_Fog.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_GL_ShadowBuffer.h"
#include "PC/Rendering/Tevra_GL_ShadowBuffer_DepthTexture.h"
#include "PC/Rendering/Tevra_EnvironmentRenderer_HighEnd.h"
#include "PC/Rendering/Tevra_EnvironmentRenderer_Standard.h"
#include "PC/Rendering/Tevra_Render_States.h"
#include "Support/AssertCapture.h"
#include "Support/PictureCompare.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using ShadowBuffer = Tevra_Direct3D_ShadowBuffer;

struct CasterVertex
{
    f32 x, y, z;
    u32 uColour;
};

class ShadowBufferPicture : public EnvironmentTest
{
protected:
    void SetUp() override
    {
        Tevra_VirtualScreen::Set(160, 120);
        ASSERT_TRUE(Tevra_Windows::CreateMainWindow(false));
        ASSERT_TRUE(Tevra_Direct3D::CreateDevice()) << Tevra_Direct3D::GetCreateFailure();
        EnvironmentTest::SetUp();
        Tevra_Fog::Initialise();
        Tevra_Photon::Initialise();
        Tevra_EnvironmentRenderer_HighEnd::Initialise();
        ShadowBuffer::SetStrategyFactory(&Tevra_Direct3D_ShadowBuffer_DepthTexture::Create);
        ShadowBuffer::SetModuleVisibleTest([](s32 iModule) { return Tevra_Module_System::IsCameraInModule(iModule); });
        ShadowBuffer::CreateBuffers();
        AssertCapture xAsserts; // no skin of that name is loaded
        m_pxCaster = std::make_unique<Tevra_Animation>(0x5678u);
    }
    void TearDown() override
    {
        m_pxCaster.reset();
        ShadowBuffer::DestroyBuffers();
        ShadowBuffer::SetStrategyFactory(nullptr);
        ShadowBuffer::SetModuleVisibleTest(nullptr);
        Tevra_EnvironmentRenderer_HighEnd::FreeLevelData();
        Tevra_Photon::Shutdown();
        Tevra_Fog::Shutdown();
        EnvironmentTest::TearDown();
        Tevra_Direct3D::ReleaseDevice();
        Tevra_Windows::DestroyMainWindow();
        Tevra_VirtualScreen::Set(Tevra_VirtualScreen::DEFAULT_WIDTH, Tevra_VirtualScreen::DEFAULT_HEIGHT);
    }

    // A flat cross 1.2 across, level at height y, centred on (x, z): what stands between the light and the floor.
    static void DrawCross(f32 fX, f32 fY, f32 fZ)
    {
        const f32 fL = 0.6f;
        const f32 fW = 0.15f;
        const u32 uWhite = 0xFFFFFFFFu;
        const CasterVertex axVertices[12] = {
            {fX - fL, fY, fZ - fW, uWhite}, {fX + fL, fY, fZ - fW, uWhite}, {fX + fL, fY, fZ + fW, uWhite},
            {fX - fL, fY, fZ - fW, uWhite}, {fX + fL, fY, fZ + fW, uWhite}, {fX - fL, fY, fZ + fW, uWhite},
            {fX - fW, fY, fZ - fL, uWhite}, {fX + fW, fY, fZ - fL, uWhite}, {fX + fW, fY, fZ + fL, uWhite},
            {fX - fW, fY, fZ - fL, uWhite}, {fX + fW, fY, fZ + fL, uWhite}, {fX - fW, fY, fZ + fL, uWhite},
        };
        Tevra_Render_States::Get().RequestCullMode(0);
        Tevra_Direct3D_Shaders::SetFixedFunction(Tevra_D3DFVF::XYZ | Tevra_D3DFVF::DIFFUSE);
        Tevra_Direct3D::D3DDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleList, 4, axVertices,
                                                   sizeof(CasterVertex));
    }

    // A frame begun over the room seen by the fixture's camera (turned round to look along -z when asked), with
    // the cross's shadow collected in its buffer above the room's floor; null (and a failure) when it cannot be.
    ShadowBuffer* BeginFrameWithCross(bool bLookingAway)
    {
        EXPECT_TRUE(LoadFixture(true));
        Tevra_Render::SetHighEndEnvironment(true);
        EnvironmentFixture::PlaceCamera();
        if (bLookingAway)
            Tevra_Camera::SetOrientation(Tevra_Matrix(-1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, -1.0f));
        EXPECT_TRUE(ShadowBuffer::IsAvailable());
        Tevra_Render::BeginFrame();
        ShadowBuffer::BeginFrame();
        Tevra_Direct3D::D3DDevice->Clear(true, true, false, 0xFF000000u, 1.0f, 0);
        EXPECT_TRUE(Tevra_EnvironmentRenderer_HighEnd::Render());
        const Tevra_Vector_3 xCaster(3.0f, 1.2f, 4.5f);
        ShadowBuffer* pxBuffer = ShadowBuffer::GetShadowBufferForAnimation(m_pxCaster.get(), xCaster, 0.6f);
        EXPECT_NE(pxBuffer, nullptr);
        if (!pxBuffer)
            return nullptr;
        // The light reaches the room's floor, not the far module the camera cannot see.
        EXPECT_EQ(pxBuffer->GetNumberOfModules(), 1u);
        EXPECT_EQ(pxBuffer->GetModule(0), 0);
        pxBuffer->BeginCollectingShadows();
        DrawCross(xCaster.x, xCaster.y, xCaster.z);
        pxBuffer->EndCollectingShadows();
        return pxBuffer;
    }

    std::unique_ptr<Tevra_Animation> m_pxCaster;
};
} // namespace

TEST_F(ShadowBufferPicture, ACasterDarkensTheFloorUnderItsLight)
{
    ASSERT_NE(BeginFrameWithCross(false), nullptr);
    ShadowBuffer::RenderShadowsOntoEnvironment();

    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    // The projection leaves the states every later pass expects.
    const Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    EXPECT_EQ(rxStates.GetBlendMode(), 0);
    EXPECT_TRUE(rxStates.GetZWriteEnable());
    EXPECT_EQ(Tevra_Direct3D_Shaders::GetCurrentPixelShader(), Tevra_Direct3D_Shaders::PIXEL_SHADER_CURRENT_NONE);
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "PC/Rendering/Pictures/shadow_buffer.png"));
}

// The projection draws only where its light's pyramid shows: a caster behind the camera, over the floor of the room
// the camera stands in, darkens nothing and draws nothing.
TEST_F(ShadowBufferPicture, AShadowBehindTheCameraDrawsNothing)
{
    ASSERT_NE(BeginFrameWithCross(true), nullptr);
    const u64 uDrawsBefore = Tevra_Direct3D::D3DDevice->GetCounters().uDrawCalls;
    ShadowBuffer::RenderShadowsOntoEnvironment();
    EXPECT_EQ(Tevra_Direct3D::D3DDevice->GetCounters().uDrawCalls, uDrawsBefore);
    Tevra_Render::EndFrame();
}
