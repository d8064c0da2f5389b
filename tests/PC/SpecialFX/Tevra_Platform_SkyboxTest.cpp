// The sky box's faces and tint: the vertices of each face, turned and mirrored, the colours with fog off and on,
// and when a face texture never shows smaller than a pixel a texel.

#include "Independent/Rendering/Tevra_Fog.h"
#include "Independent/SpecialFX/Tevra_Platform_Skybox.h"
#include "Independent/SpecialFX/Tevra_Skybox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
using Vertex = Tevra_Platform_Skybox::Vertex;

class Tevra_Platform_SkyboxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_Fog::Initialise();
        Tevra_Skybox::Initialise();
    }
    void TearDown() override
    {
        Tevra_Skybox::Shutdown();
        Tevra_Fog::Shutdown();
        Tevra_Fog::SetFogEnabled(false);
        Tevra_Fog::SetBlendFactor(0.0f);
        Tevra_Fog::SetFogColour(0.0f, 0.0f, 0.0f);
    }
};
} // namespace

TEST_F(Tevra_Platform_SkyboxTest, EachFaceLiesOnItsSideOfTheCubeFacingInwards)
{
    // The face's plane: axis and side.
    const struct
    {
        u32 uAxis;
        f32 fSide;
    } axPlanes[Tevra_Skybox::NUM_FACES] = {{1, 1}, {2, -1}, {2, 1}, {0, 1}, {0, -1}, {1, -1}};
    for (u32 uFace = 0; uFace < Tevra_Skybox::NUM_FACES; ++uFace)
    {
        Vertex axFace[4];
        Tevra_Platform_Skybox::BuildFace(uFace, 0.0f, false, 1, 2, axFace);
        for (const Vertex& rxV : axFace)
        {
            const f32 afPosition[3] = {rxV.x, rxV.y, rxV.z};
            EXPECT_EQ(afPosition[axPlanes[uFace].uAxis], axPlanes[uFace].fSide * Tevra_Platform_Skybox::HALF_SIZE)
                << "face " << uFace;
            EXPECT_EQ(rxV.uDiffuse, 1u);
            EXPECT_EQ(rxV.uSpecular, 2u);
        }
        EXPECT_EQ(axFace[0].u, 1.0f);
        EXPECT_EQ(axFace[0].v, 1.0f);
        EXPECT_EQ(axFace[2].u, 0.0f);
        EXPECT_EQ(axFace[2].v, 0.0f);
    }
    // A quarter turn takes the north face (+z) to the east (+x): x' = x cos + z sin.
    Vertex axTurned[4];
    Tevra_Platform_Skybox::BuildFace(2, 1.5707964f, false, 0, 0, axTurned);
    for (const Vertex& rxV : axTurned)
        EXPECT_NEAR(rxV.x, Tevra_Platform_Skybox::HALF_SIZE, 0.01f);
}

TEST_F(Tevra_Platform_SkyboxTest, AMirroredFaceShowsItsTextureUpsideDown)
{
    Vertex axPlain[4];
    Vertex axMirrored[4];
    Tevra_Platform_Skybox::BuildFace(2, 0.0f, false, 0, 0, axPlain);
    Tevra_Platform_Skybox::BuildFace(2, 0.0f, true, 0, 0, axMirrored);
    // Vertex 0 takes vertex 1's height, 1 and 2 vertex 0's, 3 vertex 1's; across and along nothing moves, so
    // the texture's top row now lies at the bottom.
    EXPECT_EQ(axMirrored[0].y, axPlain[1].y);
    EXPECT_EQ(axMirrored[1].y, axPlain[0].y);
    EXPECT_EQ(axMirrored[2].y, axPlain[0].y);
    EXPECT_EQ(axMirrored[3].y, axPlain[1].y);
    for (u32 u = 0; u < 4; ++u)
    {
        EXPECT_EQ(axMirrored[u].x, axPlain[u].x);
        EXPECT_EQ(axMirrored[u].v, axPlain[u].v);
    }
    EXPECT_GT(axMirrored[1].y, 0.0f) << "v = 0 at the bottom (y points down)";
}

TEST_F(Tevra_Platform_SkyboxTest, FogOffGivesThePlainSkyColourAndFogBlendsTowardsIt)
{
    Tevra_Skybox::SetSkyColour(200.0f, 100.0f, 50.0f);
    Tevra_Fog::SetFogColour(1.0f, 0.5f, 0.0f);
    Tevra_Fog::SetBlendFactor(0.5f);
    u32 uDiffuse = 0;
    u32 uSpecular = 0;
    Tevra_Fog::SetFogEnabled(false);
    Tevra_Platform_Skybox::BuildColours(uDiffuse, uSpecular);
    EXPECT_EQ(uDiffuse, 0xFFC86432u);
    EXPECT_EQ(uSpecular, 0u);

    Tevra_Fog::SetFogEnabled(true);
    Tevra_Platform_Skybox::BuildColours(uDiffuse, uSpecular);
    EXPECT_EQ(uDiffuse, 0xFF643219u);
    // The fog colour x 0.5 x 255: red 127.5 rounds to even, green 63.75 to 64.
    EXPECT_EQ(uSpecular & 0x00FFFFFFu, 0x00804000u);
}

namespace
{
// Looking straight at each point of a face (a view shows the fewest pixels a radian at its centre), the smallest
// stretch on screen of a texel step there, in pixels: across the face and out to its corners, where it is seen
// most edge-on.
f32 SmallestTexelOnScreen(f32 fPixelsPerRadian, u32 uTextureSide)
{
    const f32 fHalf = Tevra_Platform_Skybox::HALF_SIZE;
    const f64 dTexel = 2.0 * fHalf / uTextureSide;
    f64 dSmallest = 1e30;
    constexpr s32 STEPS = 20;
    for (s32 iA = 0; iA <= STEPS; ++iA)
        for (s32 iB = 0; iB <= STEPS; ++iB)
        {
            const f64 adPoint[3] = {fHalf * (2.0 * iA / STEPS - 1.0), fHalf * (2.0 * iB / STEPS - 1.0), fHalf};
            const f64 dLength = std::sqrt(adPoint[0] * adPoint[0] + adPoint[1] * adPoint[1] + adPoint[2] * adPoint[2]);
            const f64 adForward[3] = {adPoint[0] / dLength, adPoint[1] / dLength, adPoint[2] / dLength};
            // Right: across the forward axis in the x-z plane (or x itself at the face's centre line); up: their cross.
            f64 adRight[3] = {adForward[2], 0.0, -adForward[0]};
            const f64 dRight = std::sqrt(adRight[0] * adRight[0] + adRight[2] * adRight[2]);
            adRight[0] /= dRight;
            adRight[2] /= dRight;
            const f64 adUp[3] = {adForward[1] * adRight[2] - adForward[2] * adRight[1],
                                 adForward[2] * adRight[0] - adForward[0] * adRight[2],
                                 adForward[0] * adRight[1] - adForward[1] * adRight[0]};
            const auto Screen = [&](const f64(&adQ)[3], f64& rdX, f64& rdY) {
                const f64 dDepth = adQ[0] * adForward[0] + adQ[1] * adForward[1] + adQ[2] * adForward[2];
                rdX = fPixelsPerRadian * (adQ[0] * adRight[0] + adQ[1] * adRight[1] + adQ[2] * adRight[2]) / dDepth;
                rdY = fPixelsPerRadian * (adQ[0] * adUp[0] + adQ[1] * adUp[1] + adQ[2] * adUp[2]) / dDepth;
            };
            // The screen's stretch of a texel step along the face's two axes, then its smallest singular value.
            constexpr f64 EPSILON = 1e-4;
            f64 adJ[2][2];
            for (u32 uAxis = 0; uAxis < 2; ++uAxis)
            {
                f64 adStep[3] = {adPoint[0], adPoint[1], adPoint[2]};
                adStep[uAxis] += EPSILON * dTexel;
                f64 dX0, dY0, dX1, dY1;
                Screen(adPoint, dX0, dY0);
                Screen(adStep, dX1, dY1);
                adJ[0][uAxis] = (dX1 - dX0) / EPSILON;
                adJ[1][uAxis] = (dY1 - dY0) / EPSILON;
            }
            const f64 dA = adJ[0][0] * adJ[0][0] + adJ[1][0] * adJ[1][0];
            const f64 dB = adJ[0][0] * adJ[0][1] + adJ[1][0] * adJ[1][1];
            const f64 dC = adJ[0][1] * adJ[0][1] + adJ[1][1] * adJ[1][1];
            const f64 dLeast = 0.5 * (dA + dC) - std::sqrt(0.25 * (dA - dC) * (dA - dC) + dB * dB);
            dSmallest = std::min(dSmallest, std::sqrt(std::max(dLeast, 0.0)));
        }
    return static_cast<f32>(dSmallest);
}
} // namespace

TEST_F(Tevra_Platform_SkyboxTest, ATextureCountsAsMagnifiedOnlyWhereNoTexelShowsSmallerThanAPixel)
{
    const struct
    {
        f32 fPixelsPerRadian;
        u32 uSide;
        bool bMagnified;
    } axCases[] = {
        {192.0f, 128, true},   // just enough: the corners' texels span a pixel
        {180.0f, 128, false},  // the corners' texels shrink below a pixel
        {554.0f, 128, true},   // 1024 x 768 at the default field of view
        {554.0f, 512, false},  // a large texture there
        {554.0f, 0, false},    // a texture of unknown size
    };
    for (const auto& rxCase : axCases)
    {
        EXPECT_EQ(Tevra_Platform_Skybox::IsAlwaysMagnified(rxCase.fPixelsPerRadian, rxCase.uSide), rxCase.bMagnified)
            << rxCase.fPixelsPerRadian << " pixels a radian, side " << rxCase.uSide;
        if (rxCase.uSide == 0)
            continue;
        const f32 fSmallest = SmallestTexelOnScreen(rxCase.fPixelsPerRadian, rxCase.uSide);
        if (rxCase.bMagnified)
            EXPECT_GE(fSmallest, 0.999f) << rxCase.fPixelsPerRadian << " pixels a radian, side " << rxCase.uSide;
        else
            EXPECT_LT(fSmallest, 1.0f) << rxCase.fPixelsPerRadian << " pixels a radian, side " << rxCase.uSide;
    }
}
