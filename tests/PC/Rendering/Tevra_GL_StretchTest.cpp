// The back buffer's unfiltered copy into a square texture on the real OpenGL device (SDL's offscreen driver on
// llvmpipe): a part of the copy writes exactly the texels the whole copy writes there, and nothing far outside it.
// The back buffer holds stripes one pixel wide, each its own colour, so a texel that reads its neighbour shows.

#include "Independent/Core/Tevra_Types.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_RenderDevice.h"
#include "Support/PictureDevice.h"

#include <gtest/gtest.h>
#include <numeric>
#include <vector>

namespace
{
constexpr u32 MARKER = 0xFF00FF00;

// A colour of its own for each of the first 4,096 stripes.
u32 StripeColour(u32 uStripe)
{
    return 0xFF000000 | ((uStripe * 37u) & 0xFF) << 16 | ((uStripe >> 3) * 53u & 0xFF) << 8 | (uStripe & 7u) << 5;
}

// Stripes across the back buffer: one per row, or one per column.
void FillStripes(bool bRows)
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    const u32 uWidth = pxDevice->GetBackBufferWidth();
    const u32 uHeight = pxDevice->GetBackBufferHeight();
    for (u32 u = 0; u < (bRows ? uHeight : uWidth); ++u)
    {
        pxDevice->SetViewport(bRows ? Tevra_D3DViewport{0, u, uWidth, 1, 0.0f, 1.0f}
                                    : Tevra_D3DViewport{u, 0, 1, uHeight, 0.0f, 1.0f});
        pxDevice->Clear(true, false, false, StripeColour(u), 1.0f, 0);
    }
}

// The texture as the render target, with a depth surface of its size (the back buffer's may be smaller and would
// cut the target to its own size).
void SetTarget(Tevra_D3DHandle uTexture, Tevra_D3DHandle uDepth)
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    EXPECT_TRUE(pxDevice->SetDepthStencilSurface(uTexture ? uDepth : 0));
    EXPECT_TRUE(pxDevice->SetRenderTarget(uTexture));
}

std::vector<u8> ReadTexture(Tevra_D3DHandle uTexture, Tevra_D3DHandle uDepth, u32 uSize)
{
    std::vector<u8> aucTexels(uSize * uSize * 4);
    SetTarget(uTexture, uDepth);
    EXPECT_TRUE(Tevra_Direct3D::D3DDevice->ReadPixels(0, 0, uSize, uSize, aucTexels.data()));
    SetTarget(0, 0);
    return aucTexels;
}

struct StretchCase
{
    s32 iWidth;
    s32 iHeight;
    u32 uCaptureSize;
};

class StretchBackBufferTest : public ::testing::TestWithParam<StretchCase>
{
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(PictureDevice::Open(GetParam().iWidth, GetParam().iHeight)); }
    void TearDown() override { PictureDevice::Close(); }
};
} // namespace

TEST_P(StretchBackBufferTest, APartHoldsWhatTheWholeCopyWritesThereAndLeavesTheRestAlone)
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    const u32 uSize = GetParam().uCaptureSize;
    const Tevra_D3DHandle uWhole = pxDevice->CreateTexture(uSize, uSize, eTevra_D3DFormat::X8R8G8B8, true);
    const Tevra_D3DHandle uPart = pxDevice->CreateTexture(uSize, uSize, eTevra_D3DFormat::X8R8G8B8, true);
    const Tevra_D3DHandle uDepth = pxDevice->CreateDepthStencilSurface(uSize, uSize, eTevra_D3DFormat::D24S8);
    ASSERT_TRUE(uWhole && uPart && uDepth);
    // Edges on no step of any scale: 7 and 5 texels in from odd places.
    const u32 uX0 = uSize / 5 + 3, uY0 = uSize / 3 + 1, uX1 = uSize - uSize / 4 - 5, uY1 = uSize - 7;
    // The texels after which the scale's mapping repeats along each axis.
    const u32 uStepX = uSize / std::gcd(uSize, static_cast<u32>(GetParam().iWidth));
    const u32 uStepY = uSize / std::gcd(uSize, static_cast<u32>(GetParam().iHeight));
    for (const bool bRows : {true, false})
    {
        SCOPED_TRACE(bRows ? "row stripes" : "column stripes");
        SetTarget(uPart, uDepth);
        pxDevice->Clear(true, false, false, MARKER, 1.0f, 0);
        SetTarget(0, 0);
        FillStripes(bRows);
        ASSERT_TRUE(pxDevice->StretchBackBuffer(uWhole));
        ASSERT_TRUE(pxDevice->StretchBackBufferPart(uPart, uX0, uY0, uX1, uY1));
        const std::vector<u8> aucWhole = ReadTexture(uWhole, uDepth, uSize);
        const std::vector<u8> aucPart = ReadTexture(uPart, uDepth, uSize);
        u32 uWrong = 0, uSpilt = 0;
        for (u32 uY = 0; uY < uSize; ++uY)
            for (u32 uX = 0; uX < uSize; ++uX)
            {
                const u8* pucWhole = &aucWhole[(uY * uSize + uX) * 4];
                const u8* pucPart = &aucPart[(uY * uSize + uX) * 4];
                const bool bSame = pucWhole[0] == pucPart[0] && pucWhole[1] == pucPart[1] && pucWhole[2] == pucPart[2];
                const bool bMarker = pucPart[0] == 0x00 && pucPart[1] == 0xFF && pucPart[2] == 0x00;
                if (uX >= uX0 && uX < uX1 && uY >= uY0 && uY < uY1)
                    uWrong += !bSame;
                // Beyond one step of the scale the part keeps what it held.
                else if (uX + uStepX < uX0 || uX >= uX1 + uStepX || uY + uStepY < uY0 || uY >= uY1 + uStepY)
                    uSpilt += !bMarker;
                else
                    uWrong += !bSame && !bMarker;
            }
        EXPECT_EQ(uWrong, 0u) << "texels that differ from the whole copy";
        EXPECT_EQ(uSpilt, 0u) << "texels written far outside the part";
    }
    pxDevice->ReleaseTexture(uWhole);
    pxDevice->ReleaseTexture(uPart);
    pxDevice->ReleaseDepthStencilSurface(uDepth);
}

// The capture sizes the heat haze uses: the largest power of two within the width.
INSTANTIATE_TEST_SUITE_P(BackBufferSizes, StretchBackBufferTest,
                         ::testing::Values(StretchCase{160, 120, 128}, StretchCase{640, 480, 512},
                                           StretchCase{1024, 768, 1024}, StretchCase{800, 600, 512}));
