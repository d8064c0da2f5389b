// The sorted render queue, drawn into a recording sink: order by material and distance, items per camera,
// batches that fill up, and the camera table left as it was.

#include "Independent/Rendering/Tevra_SortedRender.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Rendering/Tevra_ShapeInstance.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// What a queued shape says about itself; the queue only sees it through its hooks. It is handed over as the
// instance it stands in for, so it keeps that type's alignment.
struct alignas(alignof(Tevra_ShapeInstance)) FakeShape
{
    s32 iId;
    f32 fOpacity;
    bool bMaterialAlpha;
    s32 iTexture;
    Tevra_Vector_3 xPosition;
};

struct SortedDrawn
{
    s32 iId;
    u32 uMask;
    bool operator==(const SortedDrawn&) const = default;
};
std::vector<SortedDrawn> s_xSortedDrawn;

const FakeShape& AsFake(const Tevra_ShapeInstance& rxInstance)
{
    return reinterpret_cast<const FakeShape&>(rxInstance);
}

Tevra_ShapeInstance& AsInstance(FakeShape& rxShape)
{
    return reinterpret_cast<Tevra_ShapeInstance&>(rxShape);
}

FakeShape SeeThrough(s32 iId, f32 fZ)
{
    return {iId, 0.5f, false, -1, {0.0f, 0.0f, fZ}};
}

FakeShape Opaque(s32 iId, s32 iTexture, f32 fZ)
{
    return {iId, 1.0f, false, iTexture, {0.0f, 0.0f, fZ}};
}

class Tevra_SortedRenderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_xSortedDrawn.clear();
        Tevra_SortedRender::Hooks xHooks;
        xHooks.pfnDescribeShape = [](const Tevra_ShapeInstance& rxInstance, Tevra_SortedRender::ShapeSort& rxSort) {
            const FakeShape& rxFake = AsFake(rxInstance);
            rxSort.fOpacity = rxFake.fOpacity;
            rxSort.bMaterialAlpha = rxFake.bMaterialAlpha;
            rxSort.iTexture = rxFake.iTexture;
            rxSort.xPosition = rxFake.xPosition;
        };
        xHooks.pfnDrawShape = [](Tevra_ShapeInstance& rxInstance, u32 uMask) {
            s_xSortedDrawn.push_back({AsFake(rxInstance).iId, uMask});
        };
        Tevra_SortedRender::SetHooks(xHooks);
        Tevra_Camera::ResetTable();
        Tevra_Camera::SetNumberOfCameras(2);
        Tevra_Camera::SetCurrentCamera(1);
        Tevra_Camera::SetPosition({0.0f, 0.0f, 100.0f});
        Tevra_Camera::SetCurrentCamera(0);
    }

    void TearDown() override
    {
        if (Tevra_SortedRender::IsActive())
            Tevra_SortedRender::End();
        Tevra_SortedRender::SetHooks({});
        Tevra_Camera::ResetTable();
    }
};
} // namespace

TEST_F(Tevra_SortedRenderTest, OpaqueItemsDrawFirstThenSeeThroughFarthestFirstPerCamera)
{
    // Camera 0 at the origin, camera 1 at z = 100.
    std::vector<FakeShape> xShapes = {
        SeeThrough(1, 10.0f),                  // near camera 0, far from camera 1
        SeeThrough(2, 20.0f),                  //
        Opaque(3, 7, 1.0f),                    // opaque: one item for both cameras, keyed by texture
        Opaque(4, 2, 50.0f),                   //
        {5, 1.0f, true, 2, {0.0f, 0.0f, 5.0f}}, // opacity 1 but its material uses alpha: sorted by distance
    };
    Tevra_Camera::SetCurrentCamera(1);
    Tevra_SortedRender::Begin();
    for (FakeShape& rxShape : xShapes)
        Tevra_SortedRender::AddShape(AsInstance(rxShape), 3u);
    EXPECT_EQ(Tevra_SortedRender::GetQueueSize(), 2u + 3u * 2u);
    EXPECT_TRUE(Tevra_SortedRender::End());

    // Depth keys of every camera share one range: 95 (shape 5 from camera 1), 90, 80 (camera 1), 20, 10, 5.
    const std::vector<SortedDrawn> xExpected = {{4, 3u}, {3, 3u}, {5, 2u}, {1, 2u}, {2, 2u}, {2, 1u}, {1, 1u}, {5, 1u}};
    EXPECT_EQ(s_xSortedDrawn, xExpected);
    // The keys were taken from each camera's own record: the current camera is still the caller's.
    EXPECT_EQ(Tevra_Camera::GetCurrentCameraIndex(), 1u);
}

TEST_F(Tevra_SortedRenderTest, EqualKeysKeepInsertionOrderAndFarDistancesShareOneKey)
{
    std::vector<FakeShape> xShapes;
    for (s32 i = 0; i < 12; ++i)
        xShapes.push_back(Opaque(i, 4, 0.0f));
    // Beyond two million units every distance is the same.
    xShapes.push_back(SeeThrough(100, 3.0e6f));
    xShapes.push_back(SeeThrough(101, 4.0e6f));
    xShapes.push_back(SeeThrough(102, 2.5e6f));
    Tevra_SortedRender::Begin();
    for (FakeShape& rxShape : xShapes)
        Tevra_SortedRender::AddShape(AsInstance(rxShape), 1u);
    Tevra_SortedRender::End();

    ASSERT_EQ(s_xSortedDrawn.size(), xShapes.size());
    for (std::size_t u = 0; u < xShapes.size(); ++u)
        EXPECT_EQ(s_xSortedDrawn[u].iId, xShapes[u].iId) << "position " << u;
}

TEST_F(Tevra_SortedRenderTest, AFullBatchOfMixedKeysDrawsGroupedAndInQueueOrderWithinEachKey)
{
    // Three textures and three distances, interleaved, filling a whole batch: every key is shared by many items
    // queued far apart.
    std::vector<FakeShape> xShapes;
    for (s32 i = 0; static_cast<u32>(xShapes.size()) < Tevra_SortedRender::QUEUESIZE; ++i)
    {
        if (i % 4 == 3)
            xShapes.push_back(SeeThrough(i, static_cast<f32>(10 * (1 + i % 3))));
        else
            xShapes.push_back(Opaque(i, (i * 5) % 3, 0.0f));
    }
    Tevra_SortedRender::Begin();
    for (FakeShape& rxShape : xShapes)
        Tevra_SortedRender::AddShape(AsInstance(rxShape), 1u);
    Tevra_SortedRender::End();

    // Opaque by texture, then see-through farthest first; each group in the order it was queued.
    std::vector<s32> xExpected;
    for (s32 iTexture = 0; iTexture < 3; ++iTexture)
        for (const FakeShape& rxShape : xShapes)
            if (rxShape.fOpacity == 1.0f && rxShape.iTexture == iTexture)
                xExpected.push_back(rxShape.iId);
    for (f32 fDistance : {30.0f, 20.0f, 10.0f})
        for (const FakeShape& rxShape : xShapes)
            if (rxShape.fOpacity != 1.0f && rxShape.xPosition.z == fDistance)
                xExpected.push_back(rxShape.iId);
    std::vector<s32> xDrawn;
    for (const SortedDrawn& rxDrawn : s_xSortedDrawn)
        xDrawn.push_back(rxDrawn.iId);
    EXPECT_EQ(xDrawn, xExpected);
}

TEST_F(Tevra_SortedRenderTest, TheItemPastAFullBatchDrawsTheBatchAndStartsAnother)
{
    AssertCapture xAsserts;
    std::vector<FakeShape> xShapes;
    for (s32 i = 0; i < static_cast<s32>(Tevra_SortedRender::QUEUESIZE) + 1; ++i)
        xShapes.push_back(SeeThrough(i, static_cast<f32>(i)));
    Tevra_SortedRender::Begin();
    for (u32 u = 0; u < Tevra_SortedRender::QUEUESIZE; ++u)
        Tevra_SortedRender::AddShape(AsInstance(xShapes[u]), 1u);
    EXPECT_TRUE(s_xSortedDrawn.empty());
    EXPECT_EQ(xAsserts.Count(), 0u);

    Tevra_SortedRender::AddShape(AsInstance(xShapes.back()), 1u);
    EXPECT_TRUE(xAsserts.HasMessage("Too many items to sort this frame"));
    ASSERT_EQ(s_xSortedDrawn.size(), Tevra_SortedRender::QUEUESIZE);
    EXPECT_EQ(s_xSortedDrawn.front().iId, 319); // the batch was sorted: farthest first
    EXPECT_EQ(s_xSortedDrawn.back().iId, 0);
    EXPECT_TRUE(Tevra_SortedRender::IsActive());
    EXPECT_EQ(Tevra_SortedRender::GetQueueSize(), 1u);

    Tevra_SortedRender::End();
    ASSERT_EQ(s_xSortedDrawn.size(), Tevra_SortedRender::QUEUESIZE + 1);
    EXPECT_EQ(s_xSortedDrawn.back().iId, 320);
}

TEST_F(Tevra_SortedRenderTest, MisuseIsReportedAndDrawsNothing)
{
    AssertCapture xAsserts;
    FakeShape xShape = Opaque(1, 0, 0.0f);
    EXPECT_FALSE(Tevra_SortedRender::End());
    EXPECT_TRUE(xAsserts.HasMessage("m_bActive"));
    Tevra_SortedRender::AddShape(AsInstance(xShape), 1u);
    EXPECT_EQ(Tevra_SortedRender::GetQueueSize(), 0u);

    xAsserts.Clear();
    Tevra_SortedRender::Begin();
    EXPECT_EQ(Tevra_SortedRender::AllocateItem(4), nullptr);
    EXPECT_EQ(Tevra_SortedRender::AllocateItem(Tevra_SortedRender::STORAGESIZE), nullptr);
    EXPECT_EQ(xAsserts.Count(), 2u);
    // A texture below "none" is reported and keyed as none.
    xShape.iTexture = -5;
    Tevra_SortedRender::AddShape(AsInstance(xShape), 1u);
    EXPECT_EQ(xAsserts.Count(), 3u);
    EXPECT_TRUE(Tevra_SortedRender::End());
    EXPECT_EQ(s_xSortedDrawn, (std::vector<SortedDrawn>{{1, 1u}}));
}
