// The back buffer as the window's framebuffer, on the real OpenGL device (SDL's offscreen driver on llvmpipe): a
// window of the picture's size is drawn into straight, and whatever reads the back buffer (read-back, the copies
// into textures) sees the same pixels as with a back buffer of the device's own, which a window of another size
// still gets (blends within a level).

#include "RenderTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Device.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_Render_States.h"
#include "PC/Window/Tevra_SDL_Window.h"
#include "Support/PictureCompare.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using WindowBackBuffer = GLDeviceTest;
using Shaders = Tevra_Direct3D_Shaders;

constexpr u32 SQUARE_COPY = 128;

Tevra_GL_Device& GLDevice()
{
    return *static_cast<Tevra_GL_Device*>(Tevra_Direct3D::D3DDevice);
}

struct TransformedVertex
{
    f32 fX, fY, fZ, fRhw;
    u32 uColour;
};

struct SceneVertex
{
    f32 fX, fY, fZ;
    u32 uColour;
};

// What a frame leaves in the back buffer and in the copies made of it.
struct DrawnFrame
{
    Picture xPicture;
    std::vector<u8> aucSameSize; // the whole back buffer copied into a texture of its size
    std::vector<u8> aucSquare;   // a part of it stretched into a square texture (the heat haze's copy)
    std::vector<u8> aucHalf;     // a part of it into a texture of half its size, two rows a texel
    std::vector<u8> aucShrunk;   // the whole of it shrunk, filtered, into a quarter of its size
};

// A magenta square drawn over the whole picture while the scissor holds it to this rectangle.
constexpr u32 SCISSOR_X = 128, SCISSOR_Y = 6, SCISSOR_WIDTH = 21, SCISSOR_HEIGHT = 31;
constexpr u32 SHRINK = 4;

std::vector<u8> ReadCopyTarget(Tevra_D3DHandle uTexture, Tevra_D3DHandle uDepth, u32 uWidth, u32 uHeight)
{
    std::vector<u8> aucTexels(static_cast<size_t>(uWidth) * uHeight * 4);
    EXPECT_TRUE(GLDevice().SetDepthStencilSurface(uDepth));
    EXPECT_TRUE(GLDevice().SetRenderTarget(uTexture));
    EXPECT_TRUE(GLDevice().ReadPixels(0, 0, uWidth, uHeight, aucTexels.data()));
    EXPECT_TRUE(GLDevice().SetDepthStencilSurface(0));
    EXPECT_TRUE(GLDevice().SetRenderTarget(0));
    return aucTexels;
}

// A frame with something of everything that depends on the rows' order: clears of viewports away from the middle,
// a band near the top, triangles of both windings with one culled, squares at two depths drawn far one last, and
// a read of a part of the picture.
DrawnFrame DrawOrientedFrame(s32 iWidth, s32 iHeight)
{
    Tevra_Render::BeginFrame();
    Tevra_Quad2D xBand = {};
    xBand.SetRectangle(0, 6, static_cast<f32>(iWidth), 9);
    xBand.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    xBand.SetColours(0xFFFFE060, 0xFFFFE060, 0xFF203040, 0xFF203040);
    xBand.m_iTexture = -1;
    xBand.m_iBlend = 0;
    xBand.Render(true);
    // Half see-through over the band and the clears.
    Tevra_Quad2D xVeil = {};
    xVeil.SetRectangle(2, 3, 140, 40);
    xVeil.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    xVeil.SetColours(0x80FFFFFF, 0x4000C0FF, 0xC0800000, 0x10FFFFFF);
    xVeil.m_iTexture = -1;
    xVeil.m_iBlend = 1;
    xVeil.Render(true);
    Tevra_Direct3D::FlushPrimitiveBatches();
    GLDevice().SetViewport(Tevra_D3DViewport{4, 20, 30, 17, 0.0f, 1.0f});
    GLDevice().Clear(true, false, false, 0xFFC00000, 1.0f, 0);
    GLDevice().SetViewport(Tevra_D3DViewport{111, 93, 41, 23, 0.0f, 1.0f});
    GLDevice().Clear(true, false, false, 0xFF00A040, 1.0f, 0);
    Tevra_Direct3D::SetFullScreenViewport();

    const TransformedVertex axClockwise[3] = {{20, 50, 0.5f, 1, 0xFFFF0000}, {60, 50, 0.5f, 1, 0xFFFF0000},
                                         {20, 90, 0.5f, 1, 0xFF0000FF}};
    const TransformedVertex axCounter[3] = {{70, 50, 0.5f, 1, 0xFF00FF00}, {70, 90, 0.5f, 1, 0xFF00FF00},
                                       {110, 50, 0.5f, 1, 0xFFFFFFFF}};
    Shaders::SetFixedFunction(Tevra_D3DFVF::XYZRHW | Tevra_D3DFVF::DIFFUSE);
    Tevra_Render_States::Get().RequestTextureStageMode(17);
    Tevra_Render_States::Get().SetCullMode(1);
    GLDevice().DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleList, 1, axClockwise, sizeof(TransformedVertex));
    GLDevice().DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleList, 1, axCounter, sizeof(TransformedVertex));
    Tevra_Render_States::Get().RequestCullMode(0);

    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::ResetCurrentCamera();
    Tevra_Camera::SetPosition({0.0f, 0.0f, 0.0f});
    Tevra_Camera::SetOrientation(Tevra_Matrix::Identity);
    Tevra_Direct3D::SetCameraViewport();
    Shaders::SetFixedFunction(Tevra_D3DFVF::XYZ | Tevra_D3DFVF::DIFFUSE);
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestZEnable(true);
    rxStates.RequestZWriteEnable(true);
    rxStates.RequestZFunc(Tevra_Render_States::DEPTH_LESS_EQUAL);
    const auto DrawSquare = [](f32 fX, f32 fY, f32 fZ, f32 fHalf, u32 uColour) {
        const SceneVertex axSquare[4] = {{fX - fHalf, fY - fHalf, fZ, uColour},
                                         {fX + fHalf, fY - fHalf, fZ, uColour},
                                         {fX - fHalf, fY + fHalf, fZ, uColour},
                                         {fX + fHalf, fY + fHalf, fZ, uColour}};
        GLDevice().DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleStrip, 2, axSquare, sizeof(SceneVertex));
    };
    DrawSquare(1.0f, 0.5f, 8.0f, 1.0f, 0xFFE0E0E0);
    DrawSquare(1.5f, 1.0f, 12.0f, 1.5f, 0xFF8040C0);

    // Clears and the copies below ignore the scissor.
    GLDevice().SetScissor(true, SCISSOR_X, SCISSOR_Y, SCISSOR_WIDTH, SCISSOR_HEIGHT);
    rxStates.RequestZEnable(false);
    rxStates.RequestAlphaBlendEnable(false);
    Shaders::SetFixedFunction(Tevra_D3DFVF::XYZRHW | Tevra_D3DFVF::DIFFUSE);
    const f32 fRight = static_cast<f32>(iWidth);
    const f32 fBottom = static_cast<f32>(iHeight);
    const TransformedVertex axWhole[4] = {{0, 0, 0.5f, 1, 0xFFFF00FF},
                                          {fRight, 0, 0.5f, 1, 0xFFFF00FF},
                                          {0, fBottom, 0.5f, 1, 0xFFFF00FF},
                                          {fRight, fBottom, 0.5f, 1, 0xFFFF00FF}};
    GLDevice().DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleStrip, 2, axWhole, sizeof(TransformedVertex));

    DrawnFrame xFrame;
    xFrame.xPicture = PictureCompare::ReadBackBuffer();
    const Tevra_D3DHandle uSameSize = GLDevice().CreateTexture(iWidth, iHeight, eTevra_D3DFormat::X8R8G8B8, true);
    const Tevra_D3DHandle uSameDepth = GLDevice().CreateDepthStencilSurface(iWidth, iHeight, eTevra_D3DFormat::D24S8);
    const Tevra_D3DHandle uSquare =
        GLDevice().CreateTexture(SQUARE_COPY, SQUARE_COPY, eTevra_D3DFormat::X8R8G8B8, true);
    const Tevra_D3DHandle uSquareDepth =
        GLDevice().CreateDepthStencilSurface(SQUARE_COPY, SQUARE_COPY, eTevra_D3DFormat::D24S8);
    const Tevra_D3DHandle uHalf = GLDevice().CreateTexture(iWidth / 2, iHeight / 2, eTevra_D3DFormat::X8R8G8B8, true);
    const Tevra_D3DHandle uHalfDepth =
        GLDevice().CreateDepthStencilSurface(iWidth / 2, iHeight / 2, eTevra_D3DFormat::D24S8);
    const u32 uShrunkWidth = iWidth / SHRINK;
    const u32 uShrunkHeight = iHeight / SHRINK;
    const Tevra_D3DHandle uShrunk = GLDevice().CreateTexture(uShrunkWidth, uShrunkHeight, eTevra_D3DFormat::X8R8G8B8, true);
    const Tevra_D3DHandle uShrunkDepth =
        GLDevice().CreateDepthStencilSurface(uShrunkWidth, uShrunkHeight, eTevra_D3DFormat::D24S8);
    EXPECT_TRUE(uSameSize && uSameDepth && uSquare && uSquareDepth && uHalf && uHalfDepth && uShrunk && uShrunkDepth);
    EXPECT_TRUE(GLDevice().StretchBackBuffer(uSameSize));
    EXPECT_TRUE(GLDevice().StretchBackBufferPart(uSquare, 5, 9, 101, 118));
    EXPECT_TRUE(GLDevice().StretchBackBufferPart(uHalf, 3, 4, 70, 51));
    EXPECT_TRUE(GLDevice().ShrinkBackBuffer(uShrunk));
    // Only a smaller texture is shrunk into.
    EXPECT_FALSE(GLDevice().ShrinkBackBuffer(uSquare)) << "128 rows into a picture of 120";
    GLDevice().SetScissor(false, 0, 0, 0, 0);
    xFrame.aucSameSize = ReadCopyTarget(uSameSize, uSameDepth, iWidth, iHeight);
    xFrame.aucSquare = ReadCopyTarget(uSquare, uSquareDepth, SQUARE_COPY, SQUARE_COPY);
    xFrame.aucHalf = ReadCopyTarget(uHalf, uHalfDepth, iWidth / 2, iHeight / 2);
    xFrame.aucShrunk = ReadCopyTarget(uShrunk, uShrunkDepth, uShrunkWidth, uShrunkHeight);
    // A part read on its own holds the same rows as the whole picture there.
    std::vector<u8> aucPart(13 * 7 * 4);
    EXPECT_TRUE(GLDevice().ReadPixels(100, 90, 13, 7, aucPart.data()));
    for (u32 uRow = 0; uRow < 7; ++uRow)
        for (u32 uByte = 0; uByte < 13 * 4; ++uByte)
            EXPECT_EQ(aucPart[uRow * 13 * 4 + uByte], xFrame.xPicture.xRGBA[((90 + uRow) * iWidth + 100) * 4 + uByte])
                << "row " << uRow;
    Tevra_Render::EndFrame();
    GLDevice().ReleaseTexture(uSameSize);
    GLDevice().ReleaseTexture(uSquare);
    GLDevice().ReleaseDepthStencilSurface(uSameDepth);
    GLDevice().ReleaseDepthStencilSurface(uSquareDepth);
    GLDevice().ReleaseTexture(uHalf);
    GLDevice().ReleaseDepthStencilSurface(uHalfDepth);
    GLDevice().ReleaseTexture(uShrunk);
    GLDevice().ReleaseDepthStencilSurface(uShrunkDepth);
    return xFrame;
}

// Pixels that differ by more than a level in some colour channel: llvmpipe rounds a blend into the window's
// format (its channels in another order) a level apart from the device's own now and then.
u32 CountDifferingPixels(const std::vector<u8>& raucA, const std::vector<u8>& raucB)
{
    EXPECT_EQ(raucA.size(), raucB.size());
    u32 uDiffering = 0;
    for (size_t u = 0; u + 3 < raucA.size() && u + 3 < raucB.size(); u += 4)
    {
        bool bDiffers = false;
        for (size_t uChannel = u; uChannel < u + 3; ++uChannel)
            bDiffers = bDiffers || std::abs(static_cast<int>(raucA[uChannel]) - static_cast<int>(raucB[uChannel])) > 1;
        uDiffering += bDiffers;
    }
    return uDiffering;
}
// The scissored square shows in its rectangle alone, and the copies hold the whole picture; each texel of the
// shrunk copy is the picture read bilinearly at its centre: SHRINK pixels a texel, so the mean of the middle two
// rows and columns of its block (to a level).
void ExpectScissorAndShrink(const DrawnFrame& rxFrame, const char* pcWhere)
{
    SCOPED_TRACE(pcWhere);
    const u32 WIDTH = rxFrame.xPicture.uWidth;
    const u32 HEIGHT = rxFrame.xPicture.uHeight;
    const std::vector<u8>& raucPicture = rxFrame.xPicture.xRGBA;
    const auto IsMagenta = [&](u32 uX, u32 uY) {
        const u8* pucPixel = &raucPicture[(uY * WIDTH + uX) * 4];
        return pucPixel[0] == 0xFF && pucPixel[1] == 0x00 && pucPixel[2] == 0xFF;
    };
    for (u32 uY = 0; uY < HEIGHT; ++uY)
        for (u32 uX = 0; uX < WIDTH; ++uX)
        {
            const bool bInside = uX >= SCISSOR_X && uX < SCISSOR_X + SCISSOR_WIDTH && uY >= SCISSOR_Y &&
                                 uY < SCISSOR_Y + SCISSOR_HEIGHT;
            ASSERT_EQ(IsMagenta(uX, uY), bInside) << "pixel " << uX << ", " << uY;
        }
    EXPECT_EQ(CountDifferingPixels(raucPicture, rxFrame.aucSameSize), 0u) << "the same-size copy, scissored";
    const u32 uShrunkWidth = WIDTH / SHRINK;
    u32 uWrong = 0;
    for (u32 uY = 0; uY < HEIGHT / SHRINK; ++uY)
        for (u32 uX = 0; uX < uShrunkWidth; ++uX)
            for (u32 uChannel = 0; uChannel < 3; ++uChannel)
            {
                u32 uSum = 0;
                for (u32 uRow = uY * SHRINK + SHRINK / 2 - 1; uRow <= uY * SHRINK + SHRINK / 2; ++uRow)
                    for (u32 uColumn = uX * SHRINK + SHRINK / 2 - 1; uColumn <= uX * SHRINK + SHRINK / 2; ++uColumn)
                        uSum += raucPicture[(uRow * WIDTH + uColumn) * 4 + uChannel];
                const int iTexel = rxFrame.aucShrunk[(uY * uShrunkWidth + uX) * 4 + uChannel];
                uWrong += std::abs(iTexel * 4 - static_cast<int>(uSum)) > 4 + 2;
            }
    EXPECT_EQ(uWrong, 0u) << "channels of the shrunk copy away from the picture's samples";
}
} // namespace

TEST_F(WindowBackBuffer, AFrameDrawnIntoTheWindowReadsAndCopiesAsInTheDevicesOwnBackBuffer)
{
    // The window takes the picture's size when the device is made, and is then drawn into.
    ASSERT_TRUE(GLDevice().DrawsIntoWindow());
    const DrawnFrame xWindow = DrawOrientedFrame(WIDTH, HEIGHT);
    ASSERT_EQ(xWindow.xPicture.uWidth, static_cast<u32>(WIDTH));
    // Right way up: the clear near the top-left corner is there, the green one near the bottom right.
    const auto Red = [&](u32 uX, u32 uY) { return xWindow.xPicture.xRGBA[(uY * WIDTH + uX) * 4]; };
    EXPECT_EQ(Red(10, 25), 0xC0);
    EXPECT_EQ(Red(120, 100), 0x00);
    EXPECT_EQ(xWindow.xPicture.xRGBA[(100 * WIDTH + 120) * 4 + 1], 0xA0);
    ExpectScissorAndShrink(xWindow, "drawn into the window");

    // A window of another size: the next frame goes to the device's own back buffer and is scaled into it.
    Tevra_Windows::SetClientSize(WIDTH + 40, HEIGHT + 30);
    GLDevice().Present();
    ASSERT_FALSE(GLDevice().DrawsIntoWindow());
    const DrawnFrame xOwn = DrawOrientedFrame(WIDTH, HEIGHT);
    EXPECT_EQ(CountDifferingPixels(xWindow.xPicture.xRGBA, xOwn.xPicture.xRGBA), 0u) << "pixels of the picture";
    EXPECT_EQ(CountDifferingPixels(xWindow.aucSameSize, xOwn.aucSameSize), 0u) << "texels of the same-size copy";
    EXPECT_EQ(CountDifferingPixels(xWindow.aucSquare, xOwn.aucSquare), 0u) << "texels of the stretched copy";
    EXPECT_EQ(CountDifferingPixels(xWindow.aucHalf, xOwn.aucHalf), 0u) << "texels of the half-size copy";
    ExpectScissorAndShrink(xOwn, "drawn into the device's own back buffer");

    // The window back at the picture's size: drawn into again.
    Tevra_Windows::SetClientSize(WIDTH, HEIGHT);
    GLDevice().Present();
    EXPECT_TRUE(GLDevice().DrawsIntoWindow());
    const DrawnFrame xAgain = DrawOrientedFrame(WIDTH, HEIGHT);
    EXPECT_EQ(CountDifferingPixels(xWindow.xPicture.xRGBA, xAgain.xPicture.xRGBA), 0u);
}
