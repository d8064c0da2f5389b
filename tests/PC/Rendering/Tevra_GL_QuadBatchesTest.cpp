/*
 * Checks how 2D quads are gathered into batches and when those batches reach the device. Quads
 * with the same texture and blend share a batch, which is drawn when it fills, when a new key
 * needs its place, on a flush, or before a viewport change with several cameras. The tests queue
 * quads, trigger one of these, then read the recorded call strings and vertex bytes. Queued quads
 * leave no draw call until then, so most checks come after a flush.
 */
#include "RenderTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_VirtualScreen.h"
#include "Independent/Rendering/Tevra_Quad2D.h"
#include "PC/Rendering/Tevra_GL.h"
#include "PC/Rendering/Tevra_Render_States.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{
using QuadBatches = RecordedDeviceTest;

Tevra_Quad2D MakeQuad(s32 iTexture, s32 iBlend, f32 fX = 10.0f)
{
    Tevra_Quad2D xQuad = {};
    // Position, then width and height: the default corners run from (10, 20) to (40, 60).
    xQuad.SetRectangle(fX, 20.0f, 30.0f, 40.0f);
    xQuad.SetTextureRectangle(0.0f, 0.0f, 1.0f, 1.0f);
    // One colour is enough here: without SetColours, all four corners take the first entry.
    xQuad.m_auColour[0] = 0xFF102030;
    xQuad.m_iTexture = iTexture;
    xQuad.m_iBlend = iBlend;
    return xQuad;
}

// The draws: their vertex counts in order.
std::vector<u32> DrawnVertexCounts(const RecordingDevice& rxDevice)
{
    std::vector<u32> xCounts;
    for (const std::string& rxCall : rxDevice.Matching("DrawIndexedPrimitive"))
    {
        u32 auArguments[6];
        std::sscanf(rxCall.c_str(), "DrawIndexedPrimitive %u %u %u %u %u %u", &auArguments[0], &auArguments[1],
                    &auArguments[2], &auArguments[3], &auArguments[4], &auArguments[5]);
        // The fourth number is the vertex count and the sixth the triangle count. A quad has four
        // vertices, so 1024 vertices must come with 512 triangles.
        EXPECT_EQ(auArguments[5], auArguments[3] / 2) << "two triangles a quad";
        xCounts.push_back(auArguments[3]);
    }
    return xCounts;
}

// Mirrors the bytes of one batched vertex. Member order and sizes must match what the batch
// writes; the size is checked in VertexOf, the order is not.
struct Vertex
{
    f32 fX, fY, fZ, fRhw;
    u32 uColour;
    f32 fU, fV;
};

Vertex VertexOf(const std::vector<u8>& rxVertices, u32 uVertex)
{
    Vertex xVertex;
    static_assert(sizeof(Vertex) == Tevra_Direct3D::QUAD_VERTEX_BYTES);
    // Copied out because a byte buffer can't portably be read through a Vertex pointer. The index
    // counts vertices, not quads: quad n starts at 4 * n.
    std::memcpy(&xVertex, rxVertices.data() + uVertex * sizeof(Vertex), sizeof(Vertex));
    return xVertex;
}
} // namespace

TEST_F(QuadBatches, AFullBatchIsDrawnAtOnceAndTheNextQuadStartsAfresh)
{
    const Tevra_Quad2D xQuad = MakeQuad(-1, 1);
    // 256 quads of four vertices make 1024, so the last add itself causes the draw, with no flush.
    for (u32 uQuad = 0; uQuad < 256; ++uQuad)
        Tevra_Direct3D::AddQuadToBatch(xQuad);
    EXPECT_EQ(DrawnVertexCounts(m_xDevice), std::vector<u32>{1024});
    EXPECT_EQ(Tevra_Direct3D::GetBatchVertexCount(0), 0u);

    Tevra_Direct3D::AddQuadToBatch(xQuad);
    EXPECT_EQ(Tevra_Direct3D::GetBatchVertexCount(0), 4u);
    Tevra_Direct3D::FlushPrimitiveBatches();
    EXPECT_EQ(DrawnVertexCounts(m_xDevice), (std::vector<u32>{1024, 4}));
    // One lock per batch between draws.
    EXPECT_EQ(m_xDevice.Count("LockBuffer"), 2u);
    for (u32 uBatch = 0; uBatch < Tevra_Direct3D::NUM_BATCHES; ++uBatch)
        EXPECT_EQ(Tevra_Direct3D::GetBatchVertexCount(uBatch), 0u);
}

TEST_F(QuadBatches, ANinthKeyEvictsTheFullestBatchTheFirstOfEquals)
{
    // Keys 0..7 take the eight batches; batches 2 and 5 are the fullest (three quads each).
    for (s32 iKey = 0; iKey < 8; ++iKey)
    {
        // Three quads give 12 vertices, the others have 4, so two batches tie for fullest.
        const u32 uQuads = (iKey == 2 || iKey == 5) ? 3 : 1;
        for (u32 u = 0; u < uQuads; ++u)
            Tevra_Direct3D::AddQuadToBatch(MakeQuad(iKey, 1));
    }
    EXPECT_EQ(m_xDevice.Count("DrawIndexedPrimitive"), 0u);
    // No batch is free for key 8. Batches 2 and 5 tie at 12 vertices and the lower index is drawn
    // and reused.
    Tevra_Direct3D::AddQuadToBatch(MakeQuad(8, 1));
    EXPECT_EQ(DrawnVertexCounts(m_xDevice), std::vector<u32>{12});
    EXPECT_EQ(Tevra_Direct3D::GetBatchVertexCount(2), 4u); // now the ninth key's
    EXPECT_EQ(Tevra_Direct3D::GetBatchVertexCount(5), 12u);

    // A quad of the evicted key is a tenth key now: batch 5 goes.
    Tevra_Direct3D::AddQuadToBatch(MakeQuad(2, 1));
    EXPECT_EQ(DrawnVertexCounts(m_xDevice), (std::vector<u32>{12, 12}));
    // The flush draws the rest in array order.
    m_xDevice.Clear();
    Tevra_Direct3D::FlushPrimitiveBatches();
    // Batch 2 now holds key 8 and batch 5 holds key 2, one quad each like the other six.
    EXPECT_EQ(DrawnVertexCounts(m_xDevice), (std::vector<u32>{4, 4, 4, 4, 4, 4, 4, 4}));
}

TEST_F(QuadBatches, ABatchDrawsWithItsKeyUnculledWithoutDepthWrites)
{
    // Both modes start away from 0, so the draw's return to 0 has to show up as device calls.
    Tevra_Render_States::Get().RequestCullMode(1);
    Tevra_Render_States::Get().RequestTextureStageMode(3);
    m_xDevice.Clear();
    Tevra_Direct3D::AddQuadToBatch(MakeQuad(Tevra_Quad2D::TEXTURE_STALE, 5));
    Tevra_Direct3D::FlushPrimitiveBatches();
    EXPECT_EQ(m_xDevice.Matching("SetCullMode"), std::vector<std::string>{"SetCullMode 0"});
    EXPECT_EQ(m_xDevice.Matching("SetTextureCombiner"), std::vector<std::string>{"SetTextureCombiner 0"});
    EXPECT_EQ(m_xDevice.Matching("SetZWriteEnable"), std::vector<std::string>{"SetZWriteEnable 0"});
    EXPECT_EQ(m_xDevice.Matching("SetFVF"), std::vector<std::string>{"SetFVF " + std::to_string(Tevra_Direct3D::QUAD_FVF)});
    // -2 keeps the device's own texture.
    EXPECT_EQ(m_xDevice.Count("SetTexture"), 0u);
    EXPECT_EQ(Tevra_Render_States::Get().GetTexture(0), Tevra_Render_States::TEXTURE_STALE);
    EXPECT_EQ(Tevra_Render_States::Get().GetBlendMode(), 5);

    // A flush with nothing queued still puts cull and texture stages back.
    Tevra_Render_States::Get().RequestCullMode(2);
    Tevra_Render_States::Get().RequestTextureStageMode(4);
    // Cleared after the requests, so the counts below belong to the flush alone.
    m_xDevice.Clear();
    Tevra_Direct3D::FlushPrimitiveBatches();
    EXPECT_EQ(m_xDevice.Count("SetCullMode"), 1u);
    EXPECT_EQ(m_xDevice.Count("SetTextureCombiner"), 1u);
    EXPECT_EQ(m_xDevice.Count("DrawIndexedPrimitive"), 0u);
}

TEST_F(QuadBatches, QuadsAreWrittenCornerByCornerWithTheirColours)
{
    Tevra_Quad2D xQuad = MakeQuad(-1, 1);
    xQuad.SetColours(0xFF0000AA, 0xFF0000BB, 0xFF0000CC, 0xFF0000DD);
    Tevra_Quad2D xPlain = MakeQuad(-1, 1, 100.0f);
    xPlain.m_auColour[1] = xPlain.m_auColour[2] = xPlain.m_auColour[3] = 0xFFFFFFFF; // ignored
    xPlain.m_bColoursSet = false;
    Tevra_Direct3D::AddQuadToBatch(xQuad);
    Tevra_Direct3D::AddQuadToBatch(xPlain);
    Tevra_Direct3D::FlushPrimitiveBatches();
    // Both quads have the same key, so they share one draw of eight vertices, the second quad
    // starting at vertex 4.
    ASSERT_EQ(m_xDevice.xDrawnVertices.size(), 1u);
    const std::vector<u8>& rxVertices = m_xDevice.xDrawnVertices[0];

    // Top-left, top-right, bottom-right, bottom-left: SetColours' third colour is the bottom-left corner.
    const u32 auExpectedColours[8] = {0xFF0000AA, 0xFF0000BB, 0xFF0000DD, 0xFF0000CC,
                                      0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030};
    const f32 afExpectedX[4] = {10.0f, 40.0f, 40.0f, 10.0f};
    const f32 afExpectedY[4] = {20.0f, 20.0f, 60.0f, 60.0f};
    for (u32 uVertex = 0; uVertex < 8; ++uVertex)
    {
        const Vertex xVertex = VertexOf(rxVertices, uVertex);
        EXPECT_EQ(xVertex.uColour, auExpectedColours[uVertex]) << uVertex;
        EXPECT_EQ(xVertex.fZ, 0.0f);
        EXPECT_EQ(xVertex.fRhw, 1000.0f);
        // Positions are compared for the first quad only; the second starts at x = 100.
        if (uVertex < 4)
        {
            EXPECT_EQ(xVertex.fX, afExpectedX[uVertex]);
            EXPECT_EQ(xVertex.fY, afExpectedY[uVertex]);
        }
    }
    // Vertex 2 is the bottom-right corner, where the texture rectangle ends at (1, 1).
    EXPECT_EQ(VertexOf(rxVertices, 2).fU, 1.0f);
    EXPECT_EQ(VertexOf(rxVertices, 2).fV, 1.0f);
}

TEST_F(QuadBatches, TheScreenOffsetMovesEachDrawOnceAndLeavesTheQuadAsItWas)
{
    Tevra_Quad2D xQuad = MakeQuad(-1, 1);
    Tevra_VirtualScreen::SetOffset(5.0f, -3.0f);
    xQuad.Render(false);
    // Drawing the same quad again would show an offset stored in it: the second copy would start
    // at (20, 14) instead of (15, 17).
    xQuad.Render(true);
    // The offset is back to zero before the flush, so the moved positions prove it is applied when
    // the quad is queued, not when the batch is drawn.
    Tevra_VirtualScreen::SetOffset(0.0f, 0.0f);
    Tevra_Direct3D::FlushPrimitiveBatches();
    ASSERT_EQ(m_xDevice.xDrawnVertices.size(), 1u);
    for (u32 uDraw = 0; uDraw < 2; ++uDraw)
    {
        const Vertex xTopLeft = VertexOf(m_xDevice.xDrawnVertices[0], uDraw * 4);
        EXPECT_EQ(xTopLeft.fX, 15.0f) << uDraw;
        EXPECT_EQ(xTopLeft.fY, 17.0f) << uDraw;
    }
    EXPECT_EQ(xQuad.m_afX[0], 10.0f);
    EXPECT_FALSE(xQuad.m_bPositionSet);
    EXPECT_FALSE(xQuad.m_bColoursSet);
}

TEST_F(QuadBatches, SeveralViewsDrawTheirQuadsBeforeTheNextViewport)
{
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::ResetCurrentCamera();
    Tevra_Direct3D::AddQuadToBatch(MakeQuad(-1, 1));
    Tevra_Direct3D::SetCameraViewport();
    // The camera count has not been raised yet, and the viewport change leaves the quad queued.
    EXPECT_EQ(m_xDevice.Count("DrawIndexedPrimitive"), 0u);

    Tevra_Camera::SetNumberOfCameras(2);
    Tevra_Direct3D::SetCameraViewport();
    ASSERT_EQ(m_xDevice.Count("DrawIndexedPrimitive"), 1u);
    const auto xCalls = m_xDevice.xCalls;
    const auto xDraw = std::find_if(xCalls.begin(), xCalls.end(),
                                    [](const std::string& x) { return x.rfind("DrawIndexedPrimitive", 0) == 0; });
    // Searched from the back to find the last such viewport call, since the earlier
    // SetCameraViewport may have recorded the same text.
    const auto xViewport = std::find(xCalls.rbegin(), xCalls.rend(), "SetViewport 0 0 1024 768");
    ASSERT_NE(xViewport, xCalls.rend());
    // Turns the reverse iterator into a forward index: in a list of 10 calls, a match on the last
    // gives 10 - 0 - 1 = 9. The draw must have the smaller index.
    EXPECT_LT(xDraw - xCalls.begin(), xCalls.rend() - xViewport - 1);
}
