// A glass pane drawn on the real OpenGL device (SDL's offscreen driver on llvmpipe): its tint blended over what lies
// behind it from either side, and only for the cameras asked for.

#include "RenderTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Entity/Glass/Tevra_ClientEntity_Glass.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GlassRenderable.h"
#include "Support/PictureCompare.h"
#include "Support/PictureDevice.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
class GlassRenderableTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        Tevra_ClassifiedList_System::Initialise();
        Tevra_Entity_System::Init();
        // A half see-through red pane 4 wide and 3 high across the view, at z = 2.
        Tevra_GlassRecord xRecord;
        xRecord.m_xPane.m_fWidth = 4.0f;
        xRecord.m_xPane.m_fHeight = 3.0f;
        xRecord.m_xPane.m_xOrigin = Tevra_Vector_3(-2.0f, -3.0f, 2.0f);
        xRecord.m_uColour = 0x80FF0000u;
        m_pxGlass = TEVRA_NEW Tevra_ClientEntity_Glass();
        m_pxGlass->SetRecord(xRecord);
    }
    void TearDown() override
    {
        TEVRA_DELETE(m_pxGlass);
        Tevra_Entity_System::Shutdown();
        Tevra_ClassifiedList_System::Shutdown();
        GLDeviceTest::TearDown();
    }

    // The middle pixel of the picture after the pane is drawn for the mask over black, seen from the place.
    const unsigned char* DrawnMiddle(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xDirection, u32 uMask)
    {
        PictureDevice::PlaceCamera(xFrom, xDirection);
        Tevra_Direct3D::D3DDevice->Clear(true, true, true, 0xFF000000, 1.0f, 0);
        Tevra_GlassRenderable::RenderInCameras(*m_pxGlass, uMask);
        m_xPicture = PictureCompare::ReadBackBuffer();
        return &m_xPicture.xRGBA[((m_xPicture.uHeight / 2) * m_xPicture.uWidth + m_xPicture.uWidth / 2) * 4];
    }

    Tevra_ClientEntity_Glass* m_pxGlass = nullptr;
    Picture m_xPicture;
};
} // namespace

TEST_F(GlassRenderableTest, ThePaneIsBlendedFromEitherSideForTheCamerasAsked)
{
    struct Case
    {
        const char* pcWhat;
        Tevra_Vector_3 xFrom;
        Tevra_Vector_3 xDirection;
        u32 uMask;
        int iRed;
    };
    const Case axCases[] = {
        {"in front", {0.0f, -1.5f, -2.0f}, {0.0f, 0.0f, 1.0f}, 1u, 128},
        {"behind", {0.0f, -1.5f, 6.0f}, {0.0f, 0.0f, -1.0f}, 1u, 128},
        {"for another camera only", {0.0f, -1.5f, -2.0f}, {0.0f, 0.0f, 1.0f}, 2u, 0},
    };
    for (const Case& rxCase : axCases)
    {
        const unsigned char* pucMiddle = DrawnMiddle(rxCase.xFrom, rxCase.xDirection, rxCase.uMask);
        EXPECT_LE(std::abs(pucMiddle[0] - rxCase.iRed), 2) << rxCase.pcWhat;
        EXPECT_EQ(pucMiddle[1], 0) << rxCase.pcWhat;
        EXPECT_EQ(pucMiddle[2], 0) << rxCase.pcWhat;
        EXPECT_EQ(Tevra_Camera::GetCurrentCameraIndex(), 0u) << rxCase.pcWhat;
    }
}
