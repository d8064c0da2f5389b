#include "Independent/Rendering/Tevra_Render.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_ProgressBarBase.h"
#include "PC/Rendering/Tevra_Direct3D.h"
#include "PC/Rendering/Tevra_Platform_Render.h"
#include "Support/AssertCapture.h"
#include "Support/RecordingDevice.h"

#include <gtest/gtest.h>

namespace
{
class Bar : public Tevra_ProgressBarBase
{
public:
    u32 uDrawn = 0;
    void Draw() override { ++uDrawn; }
    bool SetProgress(f32 fProgress) override
    {
        const bool bMoved = fProgress != m_fProgress;
        m_fProgress = fProgress;
        return bMoved;
    }
};
} // namespace

TEST(RenderCore, TheLoadingBarIsRedrawnAsAWholePicture)
{
    // No window here, so no device of its own: the core starts without one, and a recording device stands in.
    EXPECT_TRUE(Tevra_Render::Initialise());
    RecordingDevice xDevice;
    ASSERT_TRUE(Tevra_Direct3D::CreateDeviceOn(&xDevice));
    xDevice.Clear();

    Bar xBar;
    Tevra_Chunk_Loaders::EnableLoadingBar(&xBar, 1.0f, nullptr);
    Tevra_Chunk_Loaders::SetLoadTotalSize(100);
    Tevra_Chunk_Loaders::UpdateLoadingBar(50);
    Tevra_Chunk_Loaders::UpdateLoadingBar(50); // no move, no picture
    Tevra_Chunk_Loaders::DisableLoadingBar();
    Tevra_Chunk_Loaders::SetLoadTotalSize(0);
    EXPECT_EQ(xBar.uDrawn, 1u);
    EXPECT_EQ(xDevice.Count("BeginScene"), 1u);
    EXPECT_EQ(xDevice.Count("Present"), 1u);
    EXPECT_FALSE(Tevra_Render::IsInFrame());

    Tevra_Direct3D::ReleaseDevice();
    Tevra_Platform_Render::Shutdown();
    Tevra_Chunk_Loaders::SetLoadingBarFrameHooks(nullptr, nullptr);
}

TEST(RenderCore, FrameStatisticsStartAtZeroEachFrame)
{
    Tevra_Render::AddPolygons(10, 3, Tevra_Render::POLYGON_COUNTER_MESHES);
    Tevra_Render::AddAnimationDrawn();
    Tevra_Render::BeginFrame();
    EXPECT_EQ(Tevra_Render::GetPolygonCount(Tevra_Render::POLYGON_COUNTER_MESHES), 0u);
    EXPECT_EQ(Tevra_Render::GetAnimationsDrawn(), 0u);
    Tevra_Render::AddPolygons(10, 3, Tevra_Render::POLYGON_COUNTER_MESHES);
    Tevra_Render::AddPolygons(4, 2, 0);
    Tevra_Render::AddHierarchyDrawn();
    EXPECT_EQ(Tevra_Render::GetPolygonCount(Tevra_Render::POLYGON_COUNTER_MESHES), 10u);
    EXPECT_EQ(Tevra_Render::GetFramePolygonTotal(), 38u);
    EXPECT_EQ(Tevra_Render::GetHierarchiesDrawn(), 1u);
    AssertCapture xAsserts;
    Tevra_Render::AddPolygons(1, 1, Tevra_Render::NUM_POLYGON_COUNTERS);
    EXPECT_EQ(xAsserts.Count(), 1u);
    EXPECT_EQ(Tevra_Render::GetFramePolygonTotal(), 38u);
    Tevra_Render::EndFrame();
}
