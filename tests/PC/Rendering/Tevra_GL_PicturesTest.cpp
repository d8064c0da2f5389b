// Pictures from the real OpenGL device (SDL's offscreen driver on llvmpipe) at 160 x 120: a frame of 2D quads,
// the screen passes over a copy of the back buffer, and the checks of orientation that a picture shows best
// pixel by pixel (windings, the 3D projection against the camera's own projection, mirroring).

#include "RenderTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "Independent/Rendering/Tevra_Render.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_GL_Shaders.h"
#include "PC/Rendering/Tevra_Render_States.h"
#include "Support/PictureCompare.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace
{
using GLPictures = GLDeviceTest;
using Shaders = Tevra_Direct3D_Shaders;

void DrawQuad(f32 fX, f32 fY, f32 fWidth, f32 fHeight, u32 uTop, u32 uBottom, s32 iBlend, s32 iTexture = -1)
{
    Tevra_Quad2D xQuad = {};
    xQuad.SetRectangle(fX, fY, fWidth, fHeight);
    xQuad.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    xQuad.SetColours(uTop, uTop, uBottom, uBottom);
    xQuad.m_iTexture = iTexture;
    xQuad.m_iBlend = iBlend;
    xQuad.Render(true);
}

// An 8 x 8 checker of two colours, made on the device.
Tevra_D3DHandle MakeChecker(u32 uColourA, u32 uColourB)
{
    u32 auTexels[64];
    for (u32 u = 0; u < 64; ++u)
        auTexels[u] = (((u % 8) / 2 + (u / 8) / 2) % 2) ? uColourA : uColourB;
    const Tevra_D3DHandle uTexture =
        Tevra_Direct3D::D3DDevice->CreateTexture(8, 8, eTevra_D3DFormat::A8R8G8B8, false);
    Tevra_Direct3D::D3DDevice->UpdateTexture(uTexture, reinterpret_cast<const u8*>(auTexels), 32);
    return uTexture;
}

struct Pixel
{
    u32 r, g, b;
};

Pixel PixelAt(const Picture& rxPicture, u32 uX, u32 uY)
{
    const unsigned char* puc = &rxPicture.xRGBA[(uY * rxPicture.uWidth + uX) * 4];
    return Pixel{puc[0], puc[1], puc[2]};
}

// One pre-transformed vertex with a colour.
struct ScreenVertex
{
    f32 fX, fY, fZ, fRhw;
    u32 uColour;
};

// A vertex in world space with a colour.
struct WorldVertex
{
    f32 fX, fY, fZ;
    u32 uColour;
};

// A vertex of the screen passes: clip-space position and texture coordinate.
struct PassVertex
{
    f32 fX, fY, fZ, fU, fV;
};

// Draws the strip of the screen between two columns over the screen's copy, texel for texel: pixel centres lie
// on whole coordinates, so the texture coordinates move by half a texel to meet the texels' centres.
void DrawPassStrip(u32 uLeft, u32 uRight, u32 uWidth, u32 uHeight)
{
    const f32 fLeft = static_cast<f32>(uLeft) / static_cast<f32>(uWidth);
    const f32 fRight = static_cast<f32>(uRight) / static_cast<f32>(uWidth);
    const f32 fHalfU = 0.5f / static_cast<f32>(uWidth);
    const f32 fHalfV = 0.5f / static_cast<f32>(uHeight);
    const PassVertex axStrip[4] = {{fLeft * 2.0f - 1.0f, 1.0f, 0.0f, fLeft + fHalfU, fHalfV},
                                   {fRight * 2.0f - 1.0f, 1.0f, 0.0f, fRight + fHalfU, fHalfV},
                                   {fLeft * 2.0f - 1.0f, -1.0f, 0.0f, fLeft + fHalfU, 1.0f + fHalfV},
                                   {fRight * 2.0f - 1.0f, -1.0f, 0.0f, fRight + fHalfU, 1.0f + fHalfV}};
    Tevra_Direct3D::D3DDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleStrip, 2, axStrip, sizeof(PassVertex));
}
} // namespace

TEST_F(GLPictures, AFrameOfQuadsMatchesItsReference)
{
    Tevra_Render::BeginFrame();
    // A gradient behind everything, opaque.
    DrawQuad(0, 0, WIDTH, HEIGHT, 0xFF1A2A50, 0xFF050505, 0);
    // Three opaque bars, colour running across each (top-left red, top-right green, bottom blue and white).
    for (u32 uBar = 0; uBar < 3; ++uBar)
    {
        Tevra_Quad2D xBar = {};
        xBar.SetRectangle(8.0f + 24.0f * static_cast<f32>(uBar), 8.0f, 20.0f, 50.0f);
        xBar.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
        xBar.SetColours(0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF);
        xBar.m_iTexture = -1;
        xBar.m_iBlend = 0;
        xBar.Render(true);
    }
    // Half-transparent white across the bars, and an additive orange square over its end.
    DrawQuad(4, 28, 90, 12, 0x80FFFFFF, 0x80FFFFFF, 1);
    DrawQuad(70, 20, 24, 24, 0xFF804000, 0xFF804000, 5);
    // A yellow square turned by 30 degrees, blended; and a quad whose other colours are not set: all cyan.
    Tevra_Quad2D xTurned = {};
    xTurned.SetRectangle(0, 0, 1, 1);
    xTurned.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    xTurned.SetRotatedRectangle(128.0f, 30.0f, 28.0f, 28.0f, 0.5235988f);
    xTurned.SetColours(0xC0FFFF00, 0xC0FFFF00, 0xC0FFFF00, 0xC0FFFF00);
    xTurned.m_iTexture = -1;
    xTurned.m_iBlend = 1;
    xTurned.Render(true);
    Tevra_Quad2D xPlain = {};
    xPlain.SetRectangle(104, 64, 48, 10);
    xPlain.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    xPlain.m_auColour[0] = 0xFF00FFFF;
    xPlain.m_auColour[1] = xPlain.m_auColour[2] = xPlain.m_auColour[3] = 0xFFFF00FF;
    xPlain.m_bColoursSet = false;
    xPlain.m_iTexture = -1;
    xPlain.m_iBlend = 0;
    xPlain.Render(true);
    Tevra_Direct3D::FlushPrimitiveBatches();

    // A texture set on the device by its owner (-2): a checker, whole, and cut by a clip rectangle with its
    // texture repeated twice across.
    const Tevra_D3DHandle uChecker = MakeChecker(0xFFE0E0E0, 0xFF303030);
    Tevra_Direct3D::D3DDevice->SetTexture(0, uChecker);
    Tevra_Quad2D xChecker = {};
    xChecker.SetRectangle(8, 66, 40, 40);
    xChecker.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    xChecker.m_auColour[0] = 0xFFFFFFFF;
    xChecker.m_iTexture = Tevra_Quad2D::TEXTURE_STALE;
    xChecker.m_iBlend = 0;
    xChecker.Render(true);
    Tevra_Quad2D xClipped = {};
    xClipped.SetTextureRectangle(0.0f, 0.0f, 2.0f, 2.0f);
    xClipped.SetClippedRectangle(40, 70, 60, 60, 56, 0, 96, 112);
    xClipped.m_auColour[0] = 0xFFFFC080;
    xClipped.m_iTexture = Tevra_Quad2D::TEXTURE_STALE;
    xClipped.m_iBlend = 0;
    xClipped.Render(true);
    Tevra_Direct3D::FlushPrimitiveBatches();

    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    Tevra_Direct3D::D3DDevice->ReleaseTexture(uChecker);
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "PC/Rendering/Pictures/quads.png"));
}

TEST_F(GLPictures, ScreenPassesOverTheBackBufferCopyMatchTheirReference)
{
    Tevra_Render::BeginFrame();
    // Something to work on: coloured bands, a bright band near the top (so a picture upside down shows) and a
    // white diagonal.
    DrawQuad(0, 0, WIDTH, HEIGHT, 0xFF2040A0, 0xFF601010, 0);
    DrawQuad(0, 10, WIDTH, 12, 0xFFFFE060, 0xFFFFE060, 0);
    DrawQuad(0, 60, WIDTH, 20, 0xFF20C040, 0xFF108020, 0);
    Tevra_Quad2D xDiagonal = {};
    xDiagonal.SetRectangle(0, 0, 1, 1);
    xDiagonal.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    xDiagonal.SetRotatedRectangle(80.0f, 60.0f, 200.0f, 6.0f, 0.6435011f);
    xDiagonal.SetColours(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    xDiagonal.m_iTexture = -1;
    xDiagonal.m_iBlend = 0;
    xDiagonal.Render(true);
    Tevra_Direct3D::FlushPrimitiveBatches();

    ASSERT_TRUE(Tevra_Direct3D::CaptureBackBuffer());
    EXPECT_TRUE(Tevra_Direct3D::HasCaptureTexture());
    EXPECT_FALSE(Tevra_Direct3D::IsBackBufferCaptured());
    const Tevra_D3DHandle uCopy = Tevra_Direct3D::GetCaptureTexture();
    for (u32 uStage = 0; uStage < 4; ++uStage)
    {
        Tevra_Direct3D::D3DDevice->SetTexture(uStage, uCopy);
        Tevra_Render_States::Get().MarkTextureStale(uStage);
    }

    // The left quarter stays as drawn. Second quarter: desaturated, tinted sepia.
    const f32 afLuminance[4] = {0.299f, 0.587f, 0.114f, 0.0f};
    const f32 afSepia[4] = {1.0f, 0.85f, 0.6f, 1.0f};
    Shaders::SetVertexShader(23, true);
    Shaders::SetPixelShader(24);
    Tevra_Direct3D::D3DDevice->SetPixelShaderConstantF(0, afLuminance, 1);
    Tevra_Direct3D::D3DDevice->SetPixelShaderConstantF(1, afSepia, 1);
    DrawPassStrip(40, 80, WIDTH, HEIGHT);
    // Third quarter: four taps two pixels apart, averaged (a blur).
    const f32 fDX = 2.0f / WIDTH;
    const f32 fDY = 2.0f / HEIGHT;
    const f32 afTaps[16] = {-fDX, -fDY, 0, 0, fDX, -fDY, 0, 0, -fDX, fDY, 0, 0, fDX, fDY, 0, 0};
    const f32 afQuarter[16] = {0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f,
                               0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f, 0.25f};
    Shaders::SetVertexShader(24, true);
    Shaders::SetPixelShader(9);
    Tevra_Direct3D::D3DDevice->SetVertexShaderConstantF(0, afTaps, 4);
    Tevra_Direct3D::D3DDevice->SetPixelShaderConstantF(0, afQuarter, 4);
    DrawPassStrip(80, 120, WIDTH, HEIGHT);
    // Last quarter: twice (texture x 0.4 + 0.1 red): darker, warmer.
    const f32 afBias[8] = {0.1f, 0.0f, 0.0f, 0.0f, 0.4f, 0.4f, 0.4f, 0.5f};
    Shaders::SetVertexShader(23, true);
    Shaders::SetPixelShader(23);
    Tevra_Direct3D::D3DDevice->SetPixelShaderConstantF(0, afBias, 2);
    DrawPassStrip(120, 160, WIDTH, HEIGHT);
    Shaders::SetPixelShader(Shaders::PIXEL_SHADER_NONE);

    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    EXPECT_TRUE(PictureCompare::MatchesReference(xPicture, "PC/Rendering/Pictures/screen_passes.png"));
}

TEST_F(GLPictures, CullingFollowsTheWindingOnScreen)
{
    // A triangle turning clockwise on screen (right, then down-left), and one turning the other way.
    const ScreenVertex axClockwise[3] = {{20, 20, 0.5f, 1, 0xFFFF0000}, {60, 20, 0.5f, 1, 0xFFFF0000},
                                         {20, 60, 0.5f, 1, 0xFFFF0000}};
    const ScreenVertex axCounter[3] = {{100, 20, 0.5f, 1, 0xFF00FF00}, {100, 60, 0.5f, 1, 0xFF00FF00},
                                       {140, 20, 0.5f, 1, 0xFF00FF00}};
    const struct
    {
        s32 iCullPreset;
        bool bMirrored;
        bool bClockwiseShown;
        bool bCounterShown;
    } axCases[] = {{0, false, true, true}, {1, false, false, true}, {2, false, true, false}, {1, true, true, false}};
    for (const auto& rxCase : axCases)
    {
        Tevra_Render::SetMirror(rxCase.bMirrored);
        Tevra_Render::BeginFrame();
        DrawQuad(0, 0, WIDTH, HEIGHT, 0xFF000000, 0xFF000000, 0);
        Tevra_Direct3D::FlushPrimitiveBatches();
        Shaders::SetFixedFunction(Tevra_D3DFVF::XYZRHW | Tevra_D3DFVF::DIFFUSE);
        Tevra_Render_States::Get().RequestTextureStageMode(17); // the diffuse colour
        Tevra_Render_States::Get().SetCullMode(rxCase.iCullPreset);
        Tevra_Direct3D::D3DDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleList, 1, axClockwise,
                                                   sizeof(ScreenVertex));
        Tevra_Direct3D::D3DDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleList, 1, axCounter,
                                                   sizeof(ScreenVertex));
        const Picture xPicture = PictureCompare::ReadBackBuffer();
        Tevra_Render::EndFrame();
        Tevra_Render::SetMirror(false);
        EXPECT_EQ(PixelAt(xPicture, 30, 30).r == 255, rxCase.bClockwiseShown) << "preset " << rxCase.iCullPreset;
        EXPECT_EQ(PixelAt(xPicture, 110, 30).g == 255, rxCase.bCounterShown) << "preset " << rxCase.iCullPreset;
    }
    Tevra_Render_States::Get().RequestCullMode(0);
}

TEST_F(GLPictures, TheWorldIsDrawnWhereTheCameraProjectsItAndMirroredTurnsRound)
{
    // The camera at the origin looking down +z; the world's y runs down, so y = -1.5 is above the middle.
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::ResetCurrentCamera();
    Tevra_Camera::SetPosition({0.0f, 0.0f, 0.0f});
    Tevra_Camera::SetOrientation(Tevra_Matrix::Identity);
    const Tevra_Vector_3 xCentre(2.0f, -1.5f, 10.0f);
    const f32 fHalf = 0.3f;
    const WorldVertex axSquare[4] = {{xCentre.x - fHalf, xCentre.y - fHalf, xCentre.z, 0xFFFFFFFF},
                                     {xCentre.x + fHalf, xCentre.y - fHalf, xCentre.z, 0xFFFFFFFF},
                                     {xCentre.x - fHalf, xCentre.y + fHalf, xCentre.z, 0xFFFFFFFF},
                                     {xCentre.x + fHalf, xCentre.y + fHalf, xCentre.z, 0xFFFFFFFF}};
    for (const bool bMirrored : {false, true})
    {
        Tevra_Render::SetMirror(bMirrored);
        Tevra_Vector_3 xExpected = xCentre;
        ASSERT_TRUE(Tevra_Camera::ProjectToScreen(xExpected, true));
        Tevra_Render::BeginFrame();
        DrawQuad(0, 0, WIDTH, HEIGHT, 0xFF000000, 0xFF000000, 0);
        Tevra_Direct3D::FlushPrimitiveBatches();
        Tevra_Direct3D::SetCameraViewport();
        Shaders::SetFixedFunction(Tevra_D3DFVF::XYZ | Tevra_D3DFVF::DIFFUSE);
        Tevra_Render_States::Get().RequestTextureStageMode(17);
        Tevra_Direct3D::D3DDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleStrip, 2, axSquare,
                                                   sizeof(WorldVertex));
        const Picture xPicture = PictureCompare::ReadBackBuffer();
        Tevra_Render::EndFrame();
        Tevra_Render::SetMirror(false);

        const u32 uX = static_cast<u32>(xExpected.x);
        const u32 uY = static_cast<u32>(xExpected.y);
        EXPECT_EQ(PixelAt(xPicture, uX, uY).r, 255u) << (bMirrored ? "mirrored " : "") << uX << ", " << uY;
        // Right of the middle and above it when not mirrored; left of it when mirrored.
        EXPECT_EQ(uX > WIDTH / 2, !bMirrored);
        EXPECT_LT(uY, static_cast<u32>(HEIGHT / 2));
        // Nothing at the point mirrored through the middle.
        EXPECT_EQ(PixelAt(xPicture, WIDTH - 1 - uX, uY).r, 0u);
        EXPECT_EQ(PixelAt(xPicture, uX, HEIGHT - 1 - uY).r, 0u);
    }
}

TEST_F(GLPictures, MakingAndFillingTexturesLeavesTheStagesTheirTextures)
{
    const Tevra_D3DHandle uRed = MakeChecker(0xFFFF0000, 0xFFFF0000);
    Tevra_Render::BeginFrame();
    Tevra_Direct3D::D3DDevice->SetTexture(0, uRed);
    // Another texture made and filled, and the back buffer copied into a texture of its own, meanwhile.
    const Tevra_D3DHandle uOther = MakeChecker(0xFF00FF00, 0xFF0000FF);
    ASSERT_TRUE(Tevra_Direct3D::CaptureBackBuffer());
    DrawQuad(0, 0, WIDTH, HEIGHT, 0xFFFFFFFF, 0xFFFFFFFF, 0, Tevra_Quad2D::TEXTURE_STALE);
    Tevra_Direct3D::FlushPrimitiveBatches();
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    Tevra_Direct3D::D3DDevice->ReleaseTexture(uOther);
    Tevra_Direct3D::D3DDevice->ReleaseTexture(uRed);
    const Pixel xCentre = PixelAt(xPicture, WIDTH / 2, HEIGHT / 2);
    EXPECT_EQ(xCentre.r, 255u);
    EXPECT_EQ(xCentre.g, 0u);
}

TEST_F(GLPictures, SmallerLevelsGivenToATextureAreSampledWhenItIsDrawnSmall)
{
    // Level 0 red, 1 green, 2 blue, 3 white: drawn at a quarter of its size the texture shows level 2.
    const u32 auColours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    const Tevra_D3DHandle uTexture = pxDevice->CreateTexture(8, 8, eTevra_D3DFormat::A8R8G8B8, false);
    std::vector<u32> xTexels(64, auColours[0]);
    ASSERT_TRUE(pxDevice->UpdateTexture(uTexture, reinterpret_cast<const u8*>(xTexels.data()), 32));
    for (u32 uLevel = 1; uLevel < 4; ++uLevel)
    {
        const u32 uSide = 8u >> uLevel;
        xTexels.assign(uSide * uSide, auColours[uLevel]);
        ASSERT_TRUE(pxDevice->UpdateTextureLevel(uTexture, uLevel, reinterpret_cast<const u8*>(xTexels.data()),
                                                 uSide * 4));
    }
    EXPECT_FALSE(pxDevice->UpdateTextureLevel(uTexture, 4, reinterpret_cast<const u8*>(xTexels.data()), 4))
        << "an 8 x 8 texture has four levels";

    Tevra_Render::BeginFrame();
    DrawQuad(0, 0, WIDTH, HEIGHT, 0xFF000000, 0xFF000000, 0);
    pxDevice->SetTexture(0, uTexture);
    DrawQuad(10, 10, 8, 8, 0xFFFFFFFF, 0xFFFFFFFF, 0, Tevra_Quad2D::TEXTURE_STALE);
    DrawQuad(40, 10, 2, 2, 0xFFFFFFFF, 0xFFFFFFFF, 0, Tevra_Quad2D::TEXTURE_STALE);
    Tevra_Direct3D::FlushPrimitiveBatches();
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    pxDevice->ReleaseTexture(uTexture);

    const Pixel xWhole = PixelAt(xPicture, 14, 14);
    EXPECT_EQ(xWhole.r, 255u);
    EXPECT_EQ(xWhole.b, 0u);
    const Pixel xQuarter = PixelAt(xPicture, 40, 10);
    EXPECT_EQ(xQuarter.r, 0u) << "level 0 was sampled";
    EXPECT_GT(xQuarter.b, 128u);
}

namespace
{
// A pre-transformed vertex with diffuse and specular colours.
struct LitScreenVertex
{
    f32 fX, fY, fZ, fRhw;
    u32 uDiffuse;
    u32 uSpecular;
};

// The whole back buffer cleared black, then one quad of the colours with the alpha test and the specular sum as
// given; the centre pixel.
Pixel DrawTested(u32 uWidth, u32 uHeight, bool bAlphaTest, eTevra_D3DCompare eFunction, u32 uReference,
                 u32 uDiffuse, bool bSpecular, u32 uSpecular)
{
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    Tevra_Render::BeginFrame();
    pxDevice->Clear(true, true, false, 0xFF000000, 1.0f, 0);
    Tevra_Render_States& rxStates = Tevra_Render_States::Get();
    rxStates.RequestZEnable(false);
    rxStates.RequestAlphaBlendEnable(false);
    rxStates.RequestCullMode(0);
    rxStates.RequestTextureStageMode(17);
    Shaders::SetFixedFunction(Tevra_D3DFVF::XYZRHW | Tevra_D3DFVF::DIFFUSE | Tevra_D3DFVF::SPECULAR);
    pxDevice->SetAlphaTestEnable(bAlphaTest);
    pxDevice->SetAlphaFunc(eFunction);
    pxDevice->SetAlphaRef(uReference);
    pxDevice->SetSpecularEnable(bSpecular);
    const f32 fW = static_cast<f32>(uWidth);
    const f32 fH = static_cast<f32>(uHeight);
    const LitScreenVertex axQuad[4] = {{0.0f, 0.0f, 0.5f, 1.0f, uDiffuse, uSpecular},
                                       {fW, 0.0f, 0.5f, 1.0f, uDiffuse, uSpecular},
                                       {0.0f, fH, 0.5f, 1.0f, uDiffuse, uSpecular},
                                       {fW, fH, 0.5f, 1.0f, uDiffuse, uSpecular}};
    pxDevice->DrawPrimitiveUP(eTevra_D3DPrimitive::TriangleStrip, 2, axQuad, sizeof(LitScreenVertex));
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    pxDevice->SetSpecularEnable(false);
    rxStates.Reset();
    return PixelAt(xPicture, uWidth / 2, uHeight / 2);
}
} // namespace

TEST_F(GLPictures, TheAlphaTestAndTheSpecularSumDrawAsTheStatesSayWhicheverProgramServesThem)
{
    // Red with alpha 0x40; green specular.
    struct Case
    {
        const char* pcWhat;
        bool bAlphaTest;
        eTevra_D3DCompare eFunction;
        u32 uReference;
        bool bSpecular;
        Pixel xExpected;
    };
    const Case axCases[] = {
        {"no test", false, eTevra_D3DCompare::Greater, 0x80, false, {255, 0, 0}},
        {"greater than a higher reference", true, eTevra_D3DCompare::Greater, 0x80, false, {0, 0, 0}},
        {"greater than a lower reference", true, eTevra_D3DCompare::Greater, 0x20, false, {255, 0, 0}},
        {"equal to its own alpha", true, eTevra_D3DCompare::Equal, 0x40, false, {255, 0, 0}},
        {"less than its own alpha", true, eTevra_D3DCompare::Less, 0x40, false, {0, 0, 0}},
        {"always", true, eTevra_D3DCompare::Always, 0xFF, false, {255, 0, 0}},
        {"never", true, eTevra_D3DCompare::Never, 0x00, false, {0, 0, 0}},
        {"the specular sum", false, eTevra_D3DCompare::Always, 0, true, {255, 255, 0}},
        {"the specular sum under a passed test", true, eTevra_D3DCompare::Greater, 0x20, true, {255, 255, 0}},
    };
    for (const Case& rxCase : axCases)
    {
        const Pixel xPixel = DrawTested(WIDTH, HEIGHT, rxCase.bAlphaTest, rxCase.eFunction, rxCase.uReference,
                                        0x40FF0000, rxCase.bSpecular, 0xFF00FF00);
        EXPECT_EQ(xPixel.r, rxCase.xExpected.r) << rxCase.pcWhat;
        EXPECT_EQ(xPixel.g, rxCase.xExpected.g) << rxCase.pcWhat;
        EXPECT_EQ(xPixel.b, rxCase.xExpected.b) << rxCase.pcWhat;
    }
}

TEST_F(GLPictures, ATextureMadeAfterAReleasedOneIsDrawnWithItsOwnTexels)
{
    // The stage held the released texture; GL may give its name to the next one, which must still be bound.
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    const Tevra_D3DHandle uRed = MakeChecker(0xFFFF0000, 0xFFFF0000);
    pxDevice->SetTexture(0, uRed);
    pxDevice->ReleaseTexture(uRed);
    const Tevra_D3DHandle uGreen = MakeChecker(0xFF00FF00, 0xFF00FF00);
    Tevra_Render::BeginFrame();
    pxDevice->SetTexture(0, uGreen);
    DrawQuad(0, 0, WIDTH, HEIGHT, 0xFFFFFFFF, 0xFFFFFFFF, 0, Tevra_Quad2D::TEXTURE_STALE);
    Tevra_Direct3D::FlushPrimitiveBatches();
    const Picture xPicture = PictureCompare::ReadBackBuffer();
    Tevra_Render::EndFrame();
    pxDevice->ReleaseTexture(uGreen);
    const Pixel xCentre = PixelAt(xPicture, WIDTH / 2, HEIGHT / 2);
    EXPECT_EQ(xCentre.r, 0u);
    EXPECT_EQ(xCentre.g, 255u);
}

namespace
{
Tevra_D3DHandle s_uOverlay = 0;
Tevra_D3DHandle OverlayLookup(s32 iIndex)
{
    return iIndex == 0 ? s_uOverlay : 0;
}
} // namespace

TEST_F(GLPictures, AMostlyClearOverlayLooksAsItWouldDrawnWhole)
{
    // 16 x 16 texels, clear but for two marks of alpha 200 and a faint one, over a checker, magnified 10 x 7.5.
    std::vector<u32> xTexels(256, 0x00FFFFFFu);
    xTexels[2 * 16 + 2] = 0xC8FFFF00u;
    xTexels[12 * 16 + 13] = 0xC800FFFFu;
    xTexels[15 * 16 + 0] = 0x10FFFFFFu;
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    s_uOverlay = pxDevice->CreateTexture(16, 16, eTevra_D3DFormat::A8R8G8B8, false);
    ASSERT_TRUE(pxDevice->UpdateTexture(s_uOverlay, reinterpret_cast<const u8*>(xTexels.data()), 64));
    const Tevra_D3DHandle uChecker = MakeChecker(0xFF204080, 0xFFC08040);
    const Tevra_Render_States::TextureLookup pfnLookup = Tevra_Render_States::GetTextureLookup();
    Tevra_Render_States::SetTextureLookup(&OverlayLookup);

    // Drawn by its texture index (in parts), then bound by hand (whole).
    Picture axPictures[2];
    for (u32 uWay = 0; uWay < 2; ++uWay)
    {
        Tevra_Render::BeginFrame();
        pxDevice->SetTexture(0, uChecker);
        DrawQuad(0, 0, WIDTH, HEIGHT, 0xFFFFFFFF, 0xFFFFFFFF, 0, Tevra_Quad2D::TEXTURE_STALE);
        Tevra_Direct3D::FlushPrimitiveBatches();
        Tevra_Render_States::Get().RequestTextureStageMode(0);
        if (uWay == 1)
            pxDevice->SetTexture(0, s_uOverlay);
        DrawQuad(0, 0, WIDTH, HEIGHT, 0xFFFFFFFF, 0xFFFFFFFF, Tevra_Render_States::BLEND_ALPHA,
                 uWay == 0 ? 0 : Tevra_Quad2D::TEXTURE_STALE);
        Tevra_Direct3D::FlushPrimitiveBatches();
        axPictures[uWay] = PictureCompare::ReadBackBuffer();
        Tevra_Render::EndFrame();
    }
    Tevra_Render_States::SetTextureLookup(pfnLookup);
    pxDevice->ReleaseTexture(uChecker);
    pxDevice->ReleaseTexture(s_uOverlay);
    s_uOverlay = 0;

    ASSERT_EQ(axPictures[0].xRGBA.size(), axPictures[1].xRGBA.size());
    u32 uLargest = 0;
    for (size_t u = 0; u < axPictures[0].xRGBA.size(); ++u)
        uLargest = std::max<u32>(uLargest, static_cast<u32>(std::abs(axPictures[0].xRGBA[u] - axPictures[1].xRGBA[u])));
    EXPECT_LE(uLargest, 1u);
    // The marks show (yellow over the checker near texel (2, 2)).
    const Pixel xMark = PixelAt(axPictures[0], 25, 19);
    EXPECT_GT(xMark.r, 150u);
    EXPECT_GT(xMark.g, 150u);
}

TEST_F(GLPictures, AWhiteTextureDrawsAsWhiteUntilTexelsOfAnotherColourAreGivenIt)
{
    // A texture whose texels are all white is read as white without being sampled; one with a single other texel,
    // or given other texels later, is sampled again.
    Tevra_Direct3D_Device* pxDevice = Tevra_Direct3D::D3DDevice;
    constexpr u32 DIFFUSE = 0xFF804020;
    const auto xDraw = [&](Tevra_D3DHandle uTexture) {
        Tevra_Render::BeginFrame();
        pxDevice->SetTexture(0, uTexture);
        DrawQuad(0, 0, WIDTH, HEIGHT, DIFFUSE, DIFFUSE, 0, Tevra_Quad2D::TEXTURE_STALE);
        Tevra_Direct3D::FlushPrimitiveBatches();
        const Picture xPicture = PictureCompare::ReadBackBuffer();
        Tevra_Render::EndFrame();
        return xPicture;
    };
    const auto xCount = [](const Picture& rxPicture, u32 uR, u32 uG, u32 uB) {
        u32 uCount = 0;
        for (u32 uY = 0; uY < rxPicture.uHeight; ++uY)
            for (u32 uX = 0; uX < rxPicture.uWidth; ++uX)
            {
                const Pixel xPixel = PixelAt(rxPicture, uX, uY);
                uCount += xPixel.r == uR && xPixel.g == uG && xPixel.b == uB ? 1u : 0u;
            }
        return uCount;
    };
    const u32 uPixels = static_cast<u32>(WIDTH * HEIGHT);

    const Tevra_D3DHandle uWhite = MakeChecker(0xFFFFFFFF, 0xFFFFFFFF);
    EXPECT_EQ(xCount(xDraw(uWhite), 0x80, 0x40, 0x20), uPixels);
    // Green texels given to the same texture: green x the diffuse colour.
    u32 auGreen[64];
    std::fill(std::begin(auGreen), std::end(auGreen), 0xFF00FF00u);
    pxDevice->UpdateTexture(uWhite, reinterpret_cast<const u8*>(auGreen), 32);
    EXPECT_EQ(xCount(xDraw(uWhite), 0x00, 0x40, 0x00), uPixels);
    pxDevice->ReleaseTexture(uWhite);

    // White and red squares: the red ones show.
    const Tevra_D3DHandle uMostlyWhite = MakeChecker(0xFFFFFFFF, 0xFFFF0000);
    const Picture xChecker = xDraw(uMostlyWhite);
    EXPECT_GT(xCount(xChecker, 0x80, 0x00, 0x00), uPixels / 8);
    EXPECT_GT(xCount(xChecker, 0x80, 0x40, 0x20), uPixels / 8);
    pxDevice->ReleaseTexture(uMostlyWhite);
}
