// The development pointer drawn on the real OpenGL device at 160 x 120 with the content writer's three images:
// each image's hot spot falls on the pointer's position, wherever on the screen it is.

#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_MousePointer.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "PC/Rendering/Tevra_GL.h"
#include "RenderTestSupport.h"
#include "Support/PictureCompare.h"
#include "Support/TempCurrentDirectory.h"
#include "tools/ContentWriter/GLYNT_HUDContent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
class MousePointerPicture : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        Tevra_FileAccess::Initialise();
        Tevra_Material_System::Initialise();
        Tevra_TextureManagement::Initialise();
        ASSERT_TRUE(GLYNT_HUDContent::WriteFiles(m_xFolder.Path().string(), GLYNT_HUDContent::MakePointerFiles()));
    }
    void TearDown() override
    {
        Tevra_MousePointer::SetPointer(Tevra_MousePointer::POINTER_CROSS);
        Tevra_TextureManagement::Shutdown();
        Tevra_Material_System::Shutdown();
        Tevra_FileAccess::Shutdown();
        GLDeviceTest::TearDown();
    }

    TempCurrentDirectory m_xFolder;
};

// The box round the drawn pointer's light pixels (all three channels above 128); empty when none.
struct MppBox
{
    s32 iLeft = 1 << 20;
    s32 iTop = 1 << 20;
    s32 iRight = -1;
    s32 iBottom = -1;
};

MppBox MppLightBox(const Picture& rxPicture)
{
    MppBox xBox;
    for (unsigned uY = 0; uY < rxPicture.uHeight; ++uY)
    {
        for (unsigned uX = 0; uX < rxPicture.uWidth; ++uX)
        {
            const unsigned char* pucPixel = &rxPicture.xRGBA[(uY * rxPicture.uWidth + uX) * 4];
            if (pucPixel[0] <= 128 || pucPixel[1] <= 128 || pucPixel[2] <= 128)
                continue;
            xBox.iLeft = std::min(xBox.iLeft, static_cast<s32>(uX));
            xBox.iTop = std::min(xBox.iTop, static_cast<s32>(uY));
            xBox.iRight = std::max(xBox.iRight, static_cast<s32>(uX));
            xBox.iBottom = std::max(xBox.iBottom, static_cast<s32>(uY));
        }
    }
    return xBox;
}
} // namespace

TEST_F(MousePointerPicture, EachImagesHotSpotFallsOnThePointersPosition)
{
    Tevra_MousePointer::Init();
    Tevra_TextureManagement::LoadPendingTextures();
    struct Case
    {
        u32 uPointer;
        s32 iX, iY;
        // Where the light pixels lie, from the pointer's position: the cross round it, the arrow and the
        // eyedropper from their tips down and to the right.
        s32 iLeft, iTop, iRight, iBottom;
    };
    const Case axCases[] = {
        {Tevra_MousePointer::POINTER_CROSS, 80, 60, -15, -15, 15, 15},
        {Tevra_MousePointer::POINTER_CROSS, 40, 90, -15, -15, 15, 15},
        {Tevra_MousePointer::POINTER_ARROW, 80, 60, 0, 0, 10, 20},
        {Tevra_MousePointer::POINTER_EYEDROPPER, 70, 50, 0, 0, 15, 16},
    };
    for (const Case& rxCase : axCases)
    {
        Tevra_MousePointer::SetPointer(rxCase.uPointer);
        Tevra_MousePointer::SetPosition(rxCase.iX, rxCase.iY);
        Tevra_Render::BeginFrame();
        Tevra_Direct3D::D3DDevice->Clear(true, true, true, 0xFF102030, 1.0f, 0);
        Tevra_MousePointer::Draw();
        Tevra_Direct3D::FlushPrimitiveBatches();
        const Picture xPicture = PictureCompare::ReadBackBuffer();
        Tevra_Render::EndFrame();
        const MppBox xBox = MppLightBox(xPicture);
        const std::string xWhere = std::to_string(rxCase.uPointer) + " at " + std::to_string(rxCase.iX) + "," +
                                   std::to_string(rxCase.iY);
        EXPECT_NEAR(xBox.iLeft - rxCase.iX, rxCase.iLeft, 1) << xWhere;
        EXPECT_NEAR(xBox.iTop - rxCase.iY, rxCase.iTop, 1) << xWhere;
        EXPECT_NEAR(xBox.iRight - rxCase.iX, rxCase.iRight, 1) << xWhere;
        EXPECT_NEAR(xBox.iBottom - rxCase.iY, rxCase.iBottom, 1) << xWhere;
    }
}
