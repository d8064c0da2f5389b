// Where a texture can show (Tevra_AlphaCoverage), and the quad batches drawing a mostly clear overlay as the parts
// over its marked cells only.

#include "RenderTestSupport.h"

#include "Independent/Rendering/Tevra_Quad2D.h"
#include "PC/Rendering/Tevra_AlphaCoverage.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_Render_States.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// A clear texture of the size with the given texels' alpha at 255.
std::vector<u32> ClearTexels(u32 uWidth, u32 uHeight, std::initializer_list<std::pair<u32, u32>> xSeen)
{
    std::vector<u32> xTexels(static_cast<size_t>(uWidth) * uHeight, 0x00FFFFFFu);
    for (const auto& [uX, uY] : xSeen)
        xTexels[uY * uWidth + uX] = 0xFF808080u;
    return xTexels;
}

// The marked cells as rows of '#' and '.'.
std::string Marks(const Tevra_AlphaCoverage& rxCoverage)
{
    std::string xMarks;
    for (u32 uY = 0; uY < rxCoverage.GetCellsY(); ++uY)
    {
        for (u32 uX = 0; uX < rxCoverage.GetCellsX(); ++uX)
            xMarks += rxCoverage.IsMarked(uX, uY) ? '#' : '.';
        xMarks += '\n';
    }
    return xMarks;
}
} // namespace

TEST(AlphaCoverage, ACellIsMarkedWhereFilteringMayReadASeenTexelWrappingRound)
{
    // 8 x 4 texels make 8 x 4 cells of one texel each: a seen texel marks its own cell and its eight neighbours.
    struct Case
    {
        const char* pcWhat;
        std::initializer_list<std::pair<u32, u32>> xSeen;
        const char* pcMarks;
    };
    const Case axCases[] = {
        {"none seen", {}, "........\n........\n........\n........\n"},
        {"inside", {{3, 1}}, "..###...\n..###...\n..###...\n........\n"},
        {"at the corner, wrapping to the far edges", {{0, 0}}, "##.....#\n##.....#\n........\n##.....#\n"},
    };
    for (const Case& rxCase : axCases)
    {
        const std::vector<u32> xTexels = ClearTexels(8, 4, rxCase.xSeen);
        Tevra_AlphaCoverage xCoverage;
        xCoverage.Build(reinterpret_cast<const u8*>(xTexels.data()), 8, 4, 32);
        ASSERT_TRUE(xCoverage.IsKnown()) << rxCase.pcWhat;
        EXPECT_EQ(Marks(xCoverage), rxCase.pcMarks) << rxCase.pcWhat;
    }

    // A large texture shares its cells out (8 x 6 texels each here), and a row shorter than the texture is refused.
    const std::vector<u32> xLarge = ClearTexels(128, 96, {{40, 50}});
    Tevra_AlphaCoverage xCoverage;
    xCoverage.Build(reinterpret_cast<const u8*>(xLarge.data()), 128, 96, 512);
    EXPECT_EQ(xCoverage.GetCellsX(), 16u);
    EXPECT_EQ(xCoverage.GetCellsY(), 16u);
    // Texel 40 starts column 5; a point at the right edge of column 4 reads it too.
    EXPECT_TRUE(xCoverage.IsMarked(5, 8));
    EXPECT_TRUE(xCoverage.IsMarked(4, 8));
    EXPECT_FALSE(xCoverage.IsMarked(3, 8));
    EXPECT_FALSE(xCoverage.IsMarked(5, 7));
    EXPECT_FLOAT_EQ(xCoverage.CellU(5), 40.0f / 128.0f);
    EXPECT_FLOAT_EQ(xCoverage.CellV(16), 1.0f);
    xCoverage.Build(reinterpret_cast<const u8*>(xLarge.data()), 128, 96, 508);
    EXPECT_FALSE(xCoverage.IsKnown());
}

namespace
{
using CoveredQuads = RecordedDeviceTest;

struct Vertex
{
    f32 fX, fY, fZ, fRhw;
    u32 uColour;
    f32 fU, fV;
};

// The quads of the recorded draws, each as its top-left and bottom-right corners (x, y, u, v).
std::vector<std::vector<f32>> DrawnQuads(const RecordingDevice& rxDevice)
{
    std::vector<std::vector<f32>> xQuads;
    for (const std::vector<u8>& rxVertices : rxDevice.xDrawnVertices)
        for (size_t uAt = 0; uAt + 4 * sizeof(Vertex) <= rxVertices.size(); uAt += 4 * sizeof(Vertex))
        {
            Vertex axCorners[4];
            std::memcpy(axCorners, rxVertices.data() + uAt, sizeof(axCorners));
            xQuads.push_back({axCorners[0].fX, axCorners[0].fY, axCorners[0].fU, axCorners[0].fV, axCorners[2].fX,
                              axCorners[2].fY, axCorners[2].fU, axCorners[2].fV});
        }
    return xQuads;
}
} // namespace

TEST_F(CoveredQuads, AMagnifiedAlphaBlendedOverlayIsDrawnOverItsMarkedCellsOnly)
{
    // 32 x 32 texels, cells of 2 x 2: the texel (2, 2) marks cells 0 and 1 (texels 1..3 round it) in x and y.
    const std::vector<u32> xTexels = ClearTexels(32, 32, {{2, 2}});
    Tevra_AlphaCoverage xCoverage;
    xCoverage.Build(reinterpret_cast<const u8*>(xTexels.data()), 32, 32, 128);
    m_xDevice.pxCoverage = &xCoverage;

    // Each draws one quad: the part over cells 0..1 (texels 0..4 of 32) when split, else the quad itself.
    struct Case
    {
        const char* pcWhat;
        f32 fSize; // the quad's side in pixels, from (0, 0)
        s32 iBlend;
        s32 iPreset;
        bool bOneColour;
        bool bSplit;
    };
    const Case axCases[] = {
        {"a magnified overlay", 320.0f, Tevra_Render_States::BLEND_ALPHA, 0, true, true},
        {"an additive one blends its clear texels too", 320.0f, Tevra_Render_States::BLEND_ADDITIVE, 0, true, false},
        {"a minified one reads smaller levels", 16.0f, Tevra_Render_States::BLEND_ALPHA, 0, true, false},
        {"corners of different colours", 320.0f, Tevra_Render_States::BLEND_ALPHA, 0, false, false},
        {"a preset whose alpha is not the texture's", 320.0f, Tevra_Render_States::BLEND_ALPHA, 11, true, false},
    };
    for (const Case& rxCase : axCases)
    {
        m_xDevice.Clear();
        Tevra_Render_States::Get().RequestTextureStageMode(rxCase.iPreset);
        Tevra_Quad2D xQuad = {};
        xQuad.SetRectangle(0.0f, 0.0f, rxCase.fSize, rxCase.fSize);
        xQuad.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
        xQuad.SetColours(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, rxCase.bOneColour ? 0xFFFFFFFF : 0xFF000000);
        xQuad.m_iTexture = 3;
        xQuad.m_iBlend = rxCase.iBlend;
        xQuad.Render(true);
        Tevra_Direct3D::FlushPrimitiveBatches();
        const std::vector<std::vector<f32>> xQuads = DrawnQuads(m_xDevice);
        ASSERT_EQ(xQuads.size(), 1u) << rxCase.pcWhat;
        const f32 fEnd = rxCase.bSplit ? 4.0f / 32.0f : 1.0f;
        const f32 fSide = rxCase.fSize * fEnd;
        const std::vector<f32> xExpected = {0.0f, 0.0f, 0.0f, 0.0f, fSide, fSide, fEnd, fEnd};
        for (size_t u = 0; u < xExpected.size(); ++u)
            EXPECT_FLOAT_EQ(xQuads[0][u], xExpected[u]) << rxCase.pcWhat << ", value " << u;
    }
    Tevra_Render_States::Get().RequestTextureStageMode(0);
    m_xDevice.pxCoverage = nullptr;
}
