// The sky box's faces and tint: the vertices of each face, turned and mirrored, and the colours with fog off
// and on.

#include "Independent/Rendering/Tevra_Fog.h"
#include "Independent/SpecialFX/Tevra_Platform_Skybox.h"
#include "Independent/SpecialFX/Tevra_Skybox.h"

#include <gtest/gtest.h>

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
