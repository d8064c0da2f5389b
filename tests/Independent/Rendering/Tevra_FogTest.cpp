// The world's fog: the amount at a distance (linear ramp or density curve), the setters' checks, and the "FOG "
// chunk written by the content writer and loaded through the chunk loader.

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_Vector_2.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_Fog.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/FogSettingsGuard.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_RenderChunks.h"

#include <gtest/gtest.h>

namespace
{
// Checks the fog amount, the setters' handling of bad values and the loading of fog chunks, all
// against one static fog state. The fixture starts each test from a ramp of 10 to 20 with a
// maximum of 0.8, so expected amounts can be worked out by hand. Chunk tests fill a writer and
// pass it to Load, which goes through a real file in a temporary folder, then read the result back
// through the getters.
class FogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_FileAccess::Initialise();
        Tevra_Fog::Initialise();
        Tevra_Fog::SetFogEnabled(true);
        Tevra_Fog::SetUseFogGraph(false);
        Tevra_Fog::SetFogGraphPoint(Tevra_Vector_2(0.5f, 0.5f));
        Tevra_Fog::SetFogStart(10.0f);
        Tevra_Fog::SetFogEnd(20.0f);
        Tevra_Fog::SetFogMaximum(0.8f);
    }
    void TearDown() override
    {
        Tevra_Fog::Shutdown();
        // Shutdown destroys the curve but leaves its flag set, so the flag is cleared separately
        // or it would carry over into the next test.
        Tevra_Fog::SetUseFogGraph(false);
        Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_FOG, nullptr);
        Tevra_FileAccess::Shutdown();
    }

    // Closes the writer's chunks with the end marker, so each writer serves for one call. The file
    // is read only if it was saved; false means that either step failed.
    bool Load(Tevra_ChunkWriter& rxWriter)
    {
        rxWriter.WriteEndMarker();
        const std::string xPath = m_xFolder / "fog.pc";
        return rxWriter.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
    }

    // Constructed before SetUp and destroyed after TearDown, so its lifetime encloses every fog
    // change the fixture and the test make.
    FogSettingsGuard m_xFog;
    TempFolder m_xFolder;
};
} // namespace

TEST_F(FogTest, TheLinearRampRunsFromStartToEnd)
{
    const struct
    {
        f32 fDistance;
        // At 15 the ramp is half way: (15 - 10) / (20 - 10) * 0.8 = 0.4. Nearer than the start
        // gives 0, and beyond the end the maximum holds.
        f32 fAmount;
    } axCases[] = {{5.0f, 0.0f}, {10.0f, 0.0f}, {15.0f, 0.4f}, {20.0f, 0.8f}, {25.0f, 0.8f}};
    for (const auto& rxCase : axCases)
        EXPECT_FLOAT_EQ(Tevra_Fog::GetFogAmount(rxCase.fDistance), rxCase.fAmount) << rxCase.fDistance;

    // End equal to start leaves a range of 0, which has no reciprocal; 1 is used instead, so the
    // amount at the start is still 0.
    Tevra_Fog::SetFogEnd(10.0f);
    EXPECT_FLOAT_EQ(Tevra_Fog::GetFogRangeReciprocal(), 1.0f);
    EXPECT_FLOAT_EQ(Tevra_Fog::GetFogAmount(10.0f), 0.0f);

    Tevra_Fog::SetFogEnabled(false);
    EXPECT_FLOAT_EQ(Tevra_Fog::GetFogAmount(25.0f), 0.0f);
}

TEST_F(FogTest, TheCurveIsBuiltOnceAndAMissingCurveFallsBackToTheRamp)
{
    // With a maximum of 1 the curve's y is the fog amount itself.
    Tevra_Fog::SetFogMaximum(1.0f);
    Tevra_Fog::SetUseFogGraph(true);
    ASSERT_TRUE(Tevra_Fog::HasFogGraph());
    EXPECT_FLOAT_EQ(Tevra_Fog::GetFogAmount(15.0f), 0.5f);
    // At 15 the ramp and a curve through (0.5, 0.5) both give 0.5; moving the point to 0.9 tells
    // them apart and shows that a live curve follows its point at once.
    Tevra_Fog::SetFogGraphPoint(Tevra_Vector_2(0.5f, 0.9f));
    EXPECT_FLOAT_EQ(Tevra_Fog::GetFogAmount(15.0f), 0.9f);
    Tevra_Fog::SetUseFogGraph(true);
    EXPECT_FLOAT_EQ(Tevra_Fog::GetFogAmount(15.0f), 0.9f);

    // The effects reset destroys the curve while its flag stays: fog keeps its ramp inside the range.
    Tevra_Fog::Shutdown();
    EXPECT_TRUE(Tevra_Fog::IsUsingFogGraph());
    EXPECT_FLOAT_EQ(Tevra_Fog::GetFogAmount(15.0f), 0.5f);
    Tevra_Fog::SetUseFogGraph(false);
    EXPECT_FALSE(Tevra_Fog::HasFogGraph());
}

TEST_F(FogTest, SettersReportAndHoldBadValues)
{
    AssertCapture xAsserts;
    // A blend factor outside 0..1 is reported and clamped, one report for each call.
    Tevra_Fog::SetBlendFactor(1.5f);
    EXPECT_FLOAT_EQ(Tevra_Fog::GetBlendFactor(), 1.0f);
    Tevra_Fog::SetBlendFactor(-0.2f);
    EXPECT_FLOAT_EQ(Tevra_Fog::GetBlendFactor(), 0.0f);
    EXPECT_EQ(xAsserts.Count(), 2u);
    // Unlike the blend factor, a bad colour is reported but stored as given.
    Tevra_Fog::SetFogColour(1.5f, 0.5f, 0.0f);
    EXPECT_TRUE(xAsserts.HasMessage("Invalid colour value"));
    EXPECT_FLOAT_EQ(Tevra_Fog::GetFogColour().r, 1.5f);
    Tevra_Fog::SetFogColour(1.0f, 0.5f, 0.0f);
    // 0.5 * 255 = 127.5 becomes 0x80, and the alpha byte is 0.
    EXPECT_EQ(Tevra_Fog::GetFogColourARGB(), 0x00FF8000u);
    // Here the conversion clamps: 2 becomes FF, and the alpha of -1 becomes 00.
    EXPECT_EQ(Tevra_ColourRGBA(2.0f, 0.0f, 1.0f, -1.0f).ToARGB32(true), 0x00FF00FFu);
}

TEST_F(FogTest, TheChunkSetsTheFogAndAnUnknownVersionOnlyItsFlags)
{
    Tevra_RenderChunks::Fog xFog;
    xFog.afColour[0] = 0.2f;
    xFog.fStart = 5.0f;
    xFog.fEnd = 25.0f;
    xFog.fMaximum = 1.0f;
    xFog.fBlendFactor = 0.3f;
    xFog.fGraphX = 0.5f;
    xFog.fGraphY = 0.75f;
    Tevra_ChunkWriter xWriter;
    Tevra_RenderChunks::WriteFog(xWriter, xFog, TEVRA_CHUNK_FOG_FLAG_ENABLED | TEVRA_CHUNK_FOG_FLAG_USE_GRAPH);
    ASSERT_TRUE(Load(xWriter));
    EXPECT_TRUE(Tevra_Fog::IsFogEnabled());
    EXPECT_FLOAT_EQ(Tevra_Fog::GetFogStart(), 5.0f);
    EXPECT_FLOAT_EQ(Tevra_Fog::GetBlendFactor(), 0.3f);
    // Red is 0.2 * 255 = 51 = 0x33; green and blue keep the chunk struct's initial values.
    EXPECT_EQ(Tevra_Fog::GetFogColourARGB(), 0x00338080u);
    // The curve was rebuilt with the chunk's maximum and point.
    EXPECT_FLOAT_EQ(Tevra_Fog::GetFogAmount(15.0f), 0.75f);

    InputRefusalCapture xRefusals;
    Tevra_ChunkWriter xNewer;
    xFog.fStart = 99.0f;
    // Flags 0 with version 2: the flags are applied and switch the fog off, but the start of 99 is
    // not taken. The file as a whole still loads.
    Tevra_RenderChunks::WriteFog(xNewer, xFog, 0, 2);
    EXPECT_TRUE(Load(xNewer));
    EXPECT_TRUE(xRefusals.HasMessage("Unsupported version number"));
    EXPECT_FALSE(Tevra_Fog::IsFogEnabled());
    EXPECT_FLOAT_EQ(Tevra_Fog::GetFogStart(), 5.0f);

    // A colour or blend factor outside 0..1 in the file is refused with a report: the fog stays as it was.
    for (const f32 fBad : {1.5f, -0.25f})
    {
        AssertCapture xAsserts;
        Tevra_RenderChunks::Fog xBad = xFog;
        // 77 is a marker: if any part of a refused chunk were applied, the start would no longer
        // read 5.
        xBad.fStart = 77.0f;
        xBad.afColour[1] = fBad;
        Tevra_ChunkWriter xBadWriter;
        Tevra_RenderChunks::WriteFog(xBadWriter, xBad, TEVRA_CHUNK_FOG_FLAG_ENABLED);
        EXPECT_TRUE(Load(xBadWriter));
        // The colour is made valid again, so only the blend factor can cause the second refusal.
        xBad.afColour[1] = 0.0f;
        xBad.fBlendFactor = fBad;
        Tevra_ChunkWriter xBadBlend;
        Tevra_RenderChunks::WriteFog(xBadBlend, xBad, TEVRA_CHUNK_FOG_FLAG_ENABLED);
        EXPECT_TRUE(Load(xBadBlend));
        // Bad file data is reported as an input refusal and raises no assertion, unlike a bad
        // value passed to a setter.
        EXPECT_EQ(xAsserts.Count(), 0u) << fBad;
        EXPECT_TRUE(xRefusals.HasMessage("colour or blend factor lies outside 0..1")) << fBad;
        EXPECT_FLOAT_EQ(Tevra_Fog::GetFogStart(), 5.0f) << fBad;
        EXPECT_FLOAT_EQ(Tevra_Fog::GetBlendFactor(), 0.3f) << fBad;
    }
}
