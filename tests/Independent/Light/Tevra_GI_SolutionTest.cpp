// The GI samples (GISN, written by the content writer): the blend of the six nearest samples, and the chunks that
// are refused.

#include "LightTestSupport.h"

#include "Independent/Light/Tevra_GI_Solution.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "tools/ContentWriter/Tevra_RenderChunks.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using GISolutionTest = LightingTest;

u8 RedOf(u32 uSample)
{
    return static_cast<u8>((10 + 37 * uSample) % 251);
}

// Samples with a red constant of their own (the coefficient is the byte).
Tevra_RenderChunks::GISolution Solution(const std::vector<Tevra_Vector_3>& xPoints)
{
    Tevra_RenderChunks::GISolution xGI;
    for (f32& rfScale : xGI.afScale)
        rfScale = 1.0f;
    std::vector<Tevra_RenderChunks::GISample> xSamples;
    for (u32 u = 0; u < xPoints.size(); ++u)
    {
        Tevra_RenderChunks::GISample xSample;
        xSample.xPosition = xPoints[u];
        xSample.aucCoefficients[0] = RedOf(u);
        xSample.aucCoefficients[5] = 7;
        xSamples.push_back(xSample);
    }
    xGI.xSamples = Tevra_RenderChunks::BuildGITree(xSamples);
    return xGI;
}

// The blend computed directly over the six nearest samples.
f32 ExpectedRed(const std::vector<Tevra_Vector_3>& xPoints, const Tevra_Vector_3& xAt)
{
    std::vector<std::pair<f32, f32>> xByDistance;
    for (u32 u = 0; u < xPoints.size(); ++u)
        xByDistance.push_back({(xPoints[u] - xAt).MagnitudeSquared(), static_cast<f32>(RedOf(u))});
    std::sort(xByDistance.begin(), xByDistance.end());
    xByDistance.resize(std::min<std::size_t>(6, xByDistance.size()));
    f32 fSum = 0.0f, fWeights = 0.0f;
    for (const auto& [fS, fValue] : xByDistance)
    {
        fSum += fValue / (fS + 0.001f);
        fWeights += 1.0f / (fS + 0.001f);
    }
    return fSum / fWeights;
}
} // namespace

TEST_F(GISolutionTest, TheSixNearestSamplesAreBlendedWhateverTheTreeShape)
{
    // Sample counts that leave a last sample at an even index (count 3, 5, ...) as well as odd ones.
    for (u32 uSamples : {1u, 2u, 3u, 4u, 9u, 40u})
    {
        SCOPED_TRACE(uSamples);
        // Scattered points, so that no two candidates tie for the sixth place.
        std::vector<Tevra_Vector_3> xPoints;
        u32 uSeed = 12345;
        auto fnNext = [&]() {
            uSeed = uSeed * 1664525u + 1013904223u;
            return static_cast<f32>(uSeed >> 8) / static_cast<f32>(1u << 24) * 10.0f;
        };
        for (u32 u = 0; u < uSamples; ++u)
        {
            const f32 fX = fnNext();
            const f32 fY = fnNext();
            xPoints.push_back(Tevra_Vector_3(fX, fY, fnNext() * 0.5f));
        }
        Tevra_ChunkWriter xWriter(false);
        Tevra_RenderChunks::WriteGISamples(xWriter, Solution(xPoints));
        AssertCapture xAsserts;
        ASSERT_TRUE(LoadChunks(xWriter));
        for (const Tevra_Vector_3& xAt : {Tevra_Vector_3(0.5f, 0.5f, 0.5f), Tevra_Vector_3(9.0f, 4.0f, 3.0f),
                                          Tevra_Vector_3(-3.0f, 2.0f, 8.0f), xPoints.back()})
        {
            const Tevra_LightingCoefficients xC = Tevra_GI_Solution::GetCoefficients(xAt);
            EXPECT_NEAR(xC.Constant(0), ExpectedRed(xPoints, xAt), 1e-3f);
            EXPECT_NEAR(xC.m_afValues[5], 7.0f, 1e-4f);
        }
        // A point on a sample weighs 1000 against the others (the last point checked above lies on one).
        if (uSamples == 1)
        {
            EXPECT_FLOAT_EQ(Tevra_GI_Solution::GetCoefficients(Tevra_Vector_3(5, 5, 5)).Constant(0), 10.0f);
        }
    }
}

TEST_F(GISolutionTest, RefusedChunksLeaveTheSamplesAsTheyWere)
{
    const std::vector<Tevra_Vector_3> xPoints = {Tevra_Vector_3(), Tevra_Vector_3(4, 0, 0)};
    Tevra_ChunkWriter xWriter(false);
    Tevra_RenderChunks::WriteGISamples(xWriter, Solution(xPoints));
    ASSERT_TRUE(LoadChunks(xWriter));
    ASSERT_EQ(Tevra_GI_Solution::GetNumberOfSamples(), 3u);

    const struct
    {
        const char* pcName;
        s32 iVersion;
        s32 iCount;
        const char* pcMessage;
    } axCases[] = {
        {"version 4", 4, -1, "too new"},
        {"no samples", 3, 0, nullptr},
        {"count past the chunk", 2, 500, "runs past"},
    };
    for (const auto& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        Tevra_ChunkWriter xBad(false);
        Tevra_RenderChunks::WriteGISamples(xBad, Solution({Tevra_Vector_3(9, 9, 9)}), rxCase.iVersion, rxCase.iCount);
        AssertCapture xAsserts;
        InputRefusalCapture xRefusals;
        LoadChunks(xBad);
        EXPECT_EQ(xAsserts.Count(), 0u);
        if (rxCase.pcMessage)
        {
            EXPECT_TRUE(xRefusals.HasMessage(rxCase.pcMessage));
        }
        EXPECT_EQ(Tevra_GI_Solution::GetNumberOfSamples(), 3u);
    }

    // Without samples the lighting is reported and its y terms are -1.
    Tevra_GI_Solution::Reset();
    InputRefusalCapture xRefusals;
    const Tevra_LightingCoefficients xNone = Tevra_GI_Solution::GetCoefficients(Tevra_Vector_3());
    EXPECT_TRUE(xRefusals.HasMessage("There are no GI samples"));
    EXPECT_FLOAT_EQ(xNone.Direction(1).y, -1.0f);
    EXPECT_FLOAT_EQ(xNone.Constant(1), 0.0f);
}
