// The ground cover's blades, generated from a small hand-made mesh: one triangle per polygon, a polygon style
// whose entries are all different, and styles whose density blend shows in the density byte.

#include "PC/Carpet/Tevra_GL_Carpet_Blades.h"

#include "Independent/Core/Tevra_Random.h"
#include "PC/Carpet/Tevra_GL_Carpet_Game_Render.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr u32 NUM_STYLES = 16;

// Two polygons over one triangle; the mesh's tables point into the fixture's vectors.
struct BladeMesh
{
    // Polygon 0 has 20 blades and polygon 1 has 3, so at four vertices a blade they give 80 and 12
    // vertices. Colours, densities and style values start at 0, and a test sets just the ones it
    // looks at. Attach comes last because the vectors must have their final size first.
    BladeMesh()
    {
        xVertices = {Vertex(0.0f, 0.0f, 0.0f), Vertex(4.0f, 0.0f, 0.0f), Vertex(0.0f, 0.0f, 4.0f)};
        xPolygons = {Polygon(20, 1234), Polygon(3, 99)};
        CGRPolygonStyle xPolygonStyle;
        // 5 and 16 have no common factor, so the entries run 0, 5, 10, 15, 4 and so on without
        // repeating within 16. A blade that took the wrong entry would therefore show a different
        // style.
        for (u32 u = 0; u < CGRPolygonStyle::NUM_ENTRIES; ++u)
            xPolygonStyle.m_auStyles[u] = (u * 5) % NUM_STYLES;
        xPolygonStyles = {xPolygonStyle};
        xStyles.resize(NUM_STYLES);
        for (CGRStyle& rxStyle : xStyles)
            std::memset(rxStyle.m_afValues, 0, sizeof(rxStyle.m_afValues));
        Attach();
    }
    static CGRVertex Vertex(f32 fX, f32 fY, f32 fZ)
    {
        CGRVertex xVertex = {};
        xVertex.m_afPosition[0] = fX;
        xVertex.m_afPosition[1] = fY;
        xVertex.m_afPosition[2] = fZ;
        return xVertex;
    }
    // The polygon style index stays 0, which selects the fixture's only polygon style.
    static CGRPolygon Polygon(u32 uBlades, u32 uSeed)
    {
        CGRPolygon xPolygon = {};
        xPolygon.m_uBladeCount = uBlades;
        xPolygon.m_uSeed = uSeed;
        xPolygon.m_auVertices[0] = 0;
        xPolygon.m_auVertices[1] = 1;
        xPolygon.m_auVertices[2] = 2;
        return xPolygon;
    }
    // The mesh does not own its tables: it holds raw pointers into the vectors, and their counts.
    // Call this again after adding to or resizing a vector, or the mesh keeps old pointers and
    // counts. Changing an element in place, as the tests do with a seed or an index, needs no new
    // call.
    void Attach()
    {
        xMesh.m_pxVertices = xVertices.data();
        xMesh.m_uVertexCount = static_cast<u32>(xVertices.size());
        xMesh.m_pxPolygons = xPolygons.data();
        xMesh.m_uPolygonCount = static_cast<u32>(xPolygons.size());
        xMesh.m_pxPolygonStyles = xPolygonStyles.data();
        xMesh.m_uPolygonStyleCount = static_cast<u32>(xPolygonStyles.size());
        xMesh.m_pxStyles = xStyles.data();
        xMesh.m_uStyleCount = static_cast<u32>(xStyles.size());
    }
    // uSpace is the room in vertices, not blades. The result is cut down to the number of vertices
    // the generator reports, so it is empty when the polygon was refused.
    std::vector<CGRBladeVertex> Generate(u32 uPolygon, u32 uSpace = 4096)
    {
        std::vector<CGRBladeVertex> xOut(uSpace);
        xOut.resize(Tevra_Carpet_Blades::GeneratePolygon(xMesh, uPolygon, xOut.data(), uSpace));
        return xOut;
    }

    std::vector<CGRVertex> xVertices;
    std::vector<CGRPolygon> xPolygons;
    std::vector<CGRPolygonStyle> xPolygonStyles;
    std::vector<CGRStyle> xStyles;
    CGRMesh xMesh;
};

// Compares bytes, so positions must agree to the last bit and not just nearly. The sizes are
// compared first, which keeps memcmp inside both buffers.
bool SameBlades(const std::vector<CGRBladeVertex>& xA, const std::vector<CGRBladeVertex>& xB)
{
    return xA.size() == xB.size() && std::memcmp(xA.data(), xB.data(), xA.size() * sizeof(CGRBladeVertex)) == 0;
}
} // namespace

TEST(CarpetBlades, ASeedGivesTheSameBladesEveryTime)
{
    BladeMesh xFixture;
    // The engine's streams are neither used nor moved.
    Tevra_Random::SetState(11, 22);
    const std::vector<CGRBladeVertex> xFirst = xFixture.Generate(0);
    u32 uX = 0;
    u32 uY = 0;
    Tevra_Random::GetState(uX, uY);
    EXPECT_EQ(uX, 11u);
    EXPECT_EQ(uY, 22u);
    ASSERT_EQ(xFirst.size(), 80u);
    EXPECT_TRUE(SameBlades(xFixture.Generate(0), xFirst));

    // The same generator as the engine's seeded stream: the layout is fixed by its documented step, not by a C
    // library. A blade's weights are the top bytes of two draws.
    Tevra_Random::SeedSecondary(1234);
    for (u32 uBlade = 0; uBlade < 20; ++uBlade)
    {
        f32 afWeight[3];
        // The two draws are separate statements because C++ does not fix the order in which
        // function arguments are evaluated, and the first draw must be A's. Dividing the top byte
        // by 255 gives 0 to 1 with both ends included. Each blade takes exactly two draws; one
        // more or less would put all later blades out of step.
        const f32 fA = static_cast<f32>(Tevra_Random::NextSecondary() >> 24) / 255.0f;
        const f32 fB = static_cast<f32>(Tevra_Random::NextSecondary() >> 24) / 255.0f;
        Tevra_Carpet_Blades::FoldWeights(fA, fB, afWeight[0], afWeight[1], afWeight[2]);
        // Corner A sits at the origin, B along x, C along z.
        EXPECT_FLOAT_EQ(xFirst[uBlade * 4].m_afPosition[0], 4.0f * afWeight[1]) << uBlade;
        EXPECT_FLOAT_EQ(xFirst[uBlade * 4].m_afPosition[2], 4.0f * afWeight[2]) << uBlade;
    }

    // Another seed lays the blades out elsewhere.
    xFixture.xPolygons[0].m_uSeed = 1235;
    EXPECT_FALSE(SameBlades(xFixture.Generate(0), xFirst));
}

TEST(CarpetBlades, EachBladeIsFourCornersOfOnePointWithItsStyleAndVariation)
{
    BladeMesh xFixture;
    const std::vector<CGRBladeVertex> xBlades = xFixture.Generate(0);
    ASSERT_EQ(xBlades.size(), 80u);
    for (u32 uBlade = 0; uBlade < 20; ++uBlade)
    {
        SCOPED_TRACE(uBlade);
        const CGRBladeVertex& rxFirst = xBlades[uBlade * 4];
        // Blade 17 takes entry 1 and variation (17 + 1234) mod 16.
        EXPECT_EQ(rxFirst.m_ucStyle, ((uBlade % 16) * 5) % NUM_STYLES);
        // The seed shifts the variation, so polygons with different seeds need not start alike:
        // 1234 mod 16 is 2, and blade 17 gets 1251 mod 16 = 3.
        EXPECT_EQ(rxFirst.m_ucVariation, (uBlade + 1234) % 16);
        // Inside the triangle.
        EXPECT_GE(rxFirst.m_afPosition[0], 0.0f);
        EXPECT_GE(rxFirst.m_afPosition[2], 0.0f);
        // On the edge between B and C the sum is exactly 4, and rounding may carry it slightly
        // over.
        EXPECT_LE(rxFirst.m_afPosition[0] + rxFirst.m_afPosition[2], 4.0001f);
        for (u8 ucCorner = 0; ucCorner < 4; ++ucCorner)
        {
            // The expected vertex is the blade's first with only the corner number changed.
            // Comparing whole records thus also covers colour and density, and shows that the
            // first vertex has corner 0.
            CGRBladeVertex xExpected = rxFirst;
            xExpected.m_ucCorner = ucCorner;
            EXPECT_EQ(std::memcmp(&xBlades[uBlade * 4 + ucCorner], &xExpected, sizeof(CGRBladeVertex)), 0);
        }
    }
    EXPECT_EQ(xBlades[17 * 4].m_ucStyle, xFixture.xPolygonStyles[0].m_auStyles[1]);
}

TEST(CarpetBlades, DrawsPastTheTriangleFoldBackIntoIt)
{
    // When A + B is past 1, both are replaced by 1 minus themselves, and C is what remains: 0.8
    // and 0.6 become 0.2 and 0.4, leaving 0.4. A sum of exactly 1 lies on the edge and gives C =
    // 0. Two full draws land on corner C.
    struct Case
    {
        f32 fA, fB, fWeightA, fWeightB, fWeightC;
    };
    for (const Case& rxCase : {Case{0.8f, 0.6f, 0.2f, 0.4f, 0.4f}, Case{0.3f, 0.5f, 0.3f, 0.5f, 0.2f},
                               Case{0.5f, 0.5f, 0.5f, 0.5f, 0.0f}, Case{1.0f, 1.0f, 0.0f, 0.0f, 1.0f}})
    {
        f32 fA = 0.0f, fB = 0.0f, fC = 0.0f;
        Tevra_Carpet_Blades::FoldWeights(rxCase.fA, rxCase.fB, fA, fB, fC);
        EXPECT_NEAR(fA, rxCase.fWeightA, 1e-6f) << rxCase.fA << " " << rxCase.fB;
        EXPECT_NEAR(fB, rxCase.fWeightB, 1e-6f) << rxCase.fA << " " << rxCase.fB;
        EXPECT_NEAR(fC, rxCase.fWeightC, 1e-6f) << rxCase.fA << " " << rxCase.fB;
    }
}

TEST(CarpetBlades, ColourAndDensityBytesAreHeldToTheirRange)
{
    BladeMesh xFixture;
    // Blue, green, red: below 0, a half and past 1; density 0 blended towards 1 by a half.
    for (CGRVertex& rxVertex : xFixture.xVertices)
    {
        rxVertex.m_afColour[0] = -3.0f;
        rxVertex.m_afColour[1] = 0.5f;
        rxVertex.m_afColour[2] = 7.0f;
        rxVertex.m_fDensity = 0.0f;
    }
    // All the styles get the blend, so the result does not depend on which one a blade takes: 0 +
    // (1 - 0) x 0.5 = 0.5.
    for (CGRStyle& rxStyle : xFixture.xStyles)
        rxStyle.m_afValues[Tevra_Carpet_Blades::STYLE_DENSITY_BLEND] = 0.5f;
    // A NaN at one corner spreads to the blue of every blade, since even a weight of 0 times NaN
    // is NaN. Comparisons with NaN are false, so the clamp has to end at 0 in that case too.
    xFixture.xVertices[1].m_afColour[0] = std::nanf("");
    for (const CGRBladeVertex& rxVertex : xFixture.Generate(0))
    {
        // The mask checks three bytes at once: alpha 255, red held to 255 and blue held to 0.
        // Green is left out because 0.5 x 255 = 127.5 may land on either side, so it is checked
        // with a tolerance.
        EXPECT_EQ(rxVertex.m_uColour & 0xFFFF00FFu, 0xFFFF0000u);
        EXPECT_NEAR(static_cast<f32>((rxVertex.m_uColour >> 8) & 0xFF), 127.0f, 1.0f);
        EXPECT_NEAR(rxVertex.m_ucDensity, 127, 1);
    }
}

TEST(CarpetBlades, WritingStopsAtTheEndOfTheSpaceWithoutAnAssertion)
{
    BladeMesh xFixture;
    const std::vector<CGRBladeVertex> xWhole = xFixture.Generate(0);
    // The captures start after the whole polygon has been generated, so they record only the calls
    // that run out of room.
    InputRefusalCapture xRefusals;
    AssertCapture xAsserts;
    // Room for 5 blades and a half: 5 whole blades, the same as the first 5 of the whole polygon.
    const std::vector<CGRBladeVertex> xCut = xFixture.Generate(0, 22);
    ASSERT_EQ(xCut.size(), 20u);
    EXPECT_TRUE(SameBlades(xCut, std::vector<CGRBladeVertex>(xWhole.begin(), xWhole.begin() + 20)));
    EXPECT_TRUE(xRefusals.HasMessage("Too many vertices"));

    // A batch of both polygons into room for the first and one blade of the second.
    CGRBatch xBatch = {};
    xBatch.m_uFirstPolygon = 0;
    xBatch.m_uPolygonCount = 2;
    // The need is counted for the whole batch, 80 + 12, whatever room there is. With 84 vertices
    // of space, the first polygon leaves 4, exactly one blade of the second.
    EXPECT_EQ(Tevra_Carpet_Blades::GetBatchVertexNeed(xFixture.xMesh, xBatch), 92u);
    std::vector<CGRBladeVertex> xBatchOut(84);
    EXPECT_EQ(Tevra_Carpet_Blades::FillBatch(xFixture.xMesh, xBatch, xBatchOut.data(), 84), 84u);
    EXPECT_TRUE(SameBlades(std::vector<CGRBladeVertex>(xBatchOut.begin(), xBatchOut.begin() + 80), xWhole));
    // Blade numbers start again at 0 in each polygon, so this blade's variation comes from the
    // second polygon's seed alone.
    EXPECT_EQ(xBatchOut[80].m_ucVariation, 99 % 16);
    EXPECT_EQ(xAsserts.Count(), 0u);
}

TEST(CarpetBlades, IndicesTheMeshDoesNotHoldWriteNothing)
{
    struct Case
    {
        const char* pcName;
        void (*pfnBreak)(BladeMesh&);
        u32 uPolygon;
        const char* pcReport;
    };
    // Each index is the first one past its table: polygon 2 of 2, polygon style 1 of 1, vertex 3
    // of 3 and style 16 of 16. The bad style sits in entry 0, which the first blade takes, so no
    // blade can be written before it is met.
    const Case axCases[] = {
        {"polygon one past the last", [](BladeMesh&) {}, 2, "Polygon Index not in range"},
        {"polygon style", [](BladeMesh& rxMesh) { rxMesh.xPolygons[0].m_uPolygonStyle = 1; }, 0, "Polygon Style"},
        {"vertex", [](BladeMesh& rxMesh) { rxMesh.xPolygons[0].m_auVertices[2] = 3; }, 0, "vertex index"},
        {"style", [](BladeMesh& rxMesh) { rxMesh.xPolygonStyles[0].m_auStyles[0] = NUM_STYLES; }, 0, "Style index"},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        // A new mesh for each case, so that the damage of one case cannot cause the report
        // expected of the next.
        BladeMesh xFixture;
        rxCase.pfnBreak(xFixture);
        InputRefusalCapture xRefusals;
        AssertCapture xAsserts;
        EXPECT_TRUE(xFixture.Generate(rxCase.uPolygon).empty());
        EXPECT_TRUE(xRefusals.HasMessage(rxCase.pcReport)) << xRefusals.Last();
        EXPECT_EQ(xAsserts.Count(), 0u);
    }
}
