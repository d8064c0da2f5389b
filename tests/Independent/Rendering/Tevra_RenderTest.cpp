/*
 * Exercises the render core without a window: the loading bar's frame, the per-frame statistics,
 * the sphere map named by a level file, debug spheres and boxes, and the length of formatted text.
 * Where drawing matters, a recording device takes the place of a real one and the tests count the
 * calls it received. The sphere map cases write a small chunk file and load it through the
 * registered reader, then look at the name the renderer holds. Renderer, loader and camera state
 * is static, so the tests that change it in a lasting way reset it at their end.
 */
#include "Independent/Rendering/Tevra_Render.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/ChunkSystem/Tevra_ProgressBarBase.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_Chunk_RenderSettings.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "PC/Rendering/Tevra_GL.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/RecordingDevice.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_RenderChunks.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{
// A bar that counts its draws instead of drawing. The loader redraws only when SetProgress says
// the bar moved, so the return value decides whether a frame is made.
class Bar : public Tevra_ProgressBarBase
{
public:
    u32 uDrawn = 0;
    void Draw() override { ++uDrawn; }
    bool SetProgress(f32 fProgress) override
    {
        // Compared before the new value is stored; the other way round, no move would ever be
        // reported.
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
    // Drops the calls recorded while the device was created, so the counts below belong to the
    // loading bar.
    xDevice.Clear();

    Bar xBar;
    Tevra_Chunk_Loaders::EnableLoadingBar(&xBar, 1.0f, nullptr);
    // With a total of 100, the two updates of 50 both mean half way: the first moves the bar, the
    // second leaves it where it was.
    Tevra_Chunk_Loaders::SetLoadTotalSize(100);
    Tevra_Chunk_Loaders::UpdateLoadingBar(50);
    Tevra_Chunk_Loaders::UpdateLoadingBar(50); // no move, no picture
    // The loader was given the address of a local bar, so it is disabled before that bar goes out
    // of scope.
    Tevra_Chunk_Loaders::DisableLoadingBar();
    Tevra_Chunk_Loaders::SetLoadTotalSize(0);
    EXPECT_EQ(xBar.uDrawn, 1u);
    EXPECT_EQ(xDevice.Count("BeginScene"), 1u);
    EXPECT_EQ(xDevice.Count("Present"), 1u);
    EXPECT_FALSE(Tevra_Render::IsInFrame());

    // The recording device is a local object too, and must be let go before it is destroyed.
    Tevra_Direct3D::ReleaseDevice();
    Tevra_Platform_Render::Shutdown();
    Tevra_Chunk_Loaders::SetLoadingBarFrameHooks(nullptr, nullptr);
}

TEST(RenderCore, FrameStatisticsStartAtZeroEachFrame)
{
    // Counts are added before the frame begins, so the zeros below show that BeginFrame cleared
    // them.
    Tevra_Render::AddPolygons(10, 3, Tevra_Render::POLYGON_COUNTER_MESHES);
    Tevra_Render::AddAnimationDrawn();
    Tevra_Render::BeginFrame();
    EXPECT_EQ(Tevra_Render::GetPolygonCount(Tevra_Render::POLYGON_COUNTER_MESHES), 0u);
    EXPECT_EQ(Tevra_Render::GetAnimationsDrawn(), 0u);
    Tevra_Render::AddPolygons(10, 3, Tevra_Render::POLYGON_COUNTER_MESHES);
    Tevra_Render::AddPolygons(4, 2, 0);
    Tevra_Render::AddHierarchyDrawn();
    EXPECT_EQ(Tevra_Render::GetPolygonCount(Tevra_Render::POLYGON_COUNTER_MESHES), 10u);
    // The frame total multiplies the two numbers of each call and sums over the counters: 10 * 3 +
    // 4 * 2 = 38. The count of a single counter, checked above, takes the first number only.
    EXPECT_EQ(Tevra_Render::GetFramePolygonTotal(), 38u);
    EXPECT_EQ(Tevra_Render::GetHierarchiesDrawn(), 1u);
    AssertCapture xAsserts;
    // One past the last counter: it must assert and add nothing, or the total would become 39.
    Tevra_Render::AddPolygons(1, 1, Tevra_Render::NUM_POLYGON_COUNTERS);
    EXPECT_EQ(xAsserts.Count(), 1u);
    EXPECT_EQ(Tevra_Render::GetFramePolygonTotal(), 38u);
    Tevra_Render::EndFrame();
}

TEST(RenderCore, TheLevelsRenderSettingsNameItsSphereMap)
{
    Tevra_FileAccess::Initialise();
    Tevra_Chunk_RenderSettings::RegisterChunkReader();
    TempFolder xFolder;
    const std::string xWater = "\\specialfx\\water.bmp";
    struct Case
    {
        const char* pcName;
        // Left empty for a level that has no settings chunk; the loop tests for that before
        // calling it.
        std::function<void(Tevra_ChunkWriter&)> pfnWrite;
        bool bLoads;
        std::string xSphereMap; // after the load
        const char* pcReport;   // the report it gives, if any
    };
    // Three outcomes are told apart: a named map is taken, an absent or empty name falls back to
    // the default, and a chunk that cannot be used leaves the earlier name in place. An unknown
    // version still lets the file load and only reports, while a name without its end makes the
    // load fail.
    const Case axCases[] = {
        {"a name", [&](Tevra_ChunkWriter& rxW) { Tevra_RenderChunks::WriteRenderSettings(rxW, xWater.c_str()); },
         true, xWater, nullptr},
        {"an empty name", [](Tevra_ChunkWriter& rxW) { Tevra_RenderChunks::WriteRenderSettings(rxW, ""); }, true,
         Tevra_Render::DEFAULT_SPHERE_MAP, nullptr},
        {"no name", [](Tevra_ChunkWriter& rxW) { Tevra_RenderChunks::WriteRenderSettings(rxW, nullptr); }, true,
         Tevra_Render::DEFAULT_SPHERE_MAP, nullptr},
        {"no settings at all", nullptr, true, Tevra_Render::DEFAULT_SPHERE_MAP, nullptr},
        {"a later version", [](Tevra_ChunkWriter& rxW) { Tevra_RenderChunks::WriteRenderSettings(rxW, "\\a.bmp", 1); },
         true, "\\before.bmp", "Unknown chunk version 1 for render settings"},
        // A name without its NUL inside the chunk runs on into the end marker: the file is refused.
        {"a name cut short",
         [](Tevra_ChunkWriter& rxW) {
             // Written by hand to leave out the terminator: four bytes of text and then the end of
             // the chunk.
             rxW.BeginChunk(TEVRA_CHUNK_REND, 0);
             rxW.WriteBytes("\\abc", 4);
             rxW.EndChunk();
         },
         false, "\\before.bmp", nullptr},
    };
    for (const Case& rxCase : axCases)
    {
        // An earlier name is set when the file loads.
        Tevra_Render::SetSphereMap("\\before.bmp");
        if (!rxCase.pfnWrite)
            Tevra_Render::Shutdown(); // the next level's reset: it has no settings of its own
        Tevra_ChunkWriter xWriter;
        if (rxCase.pfnWrite)
            rxCase.pfnWrite(xWriter);
        // The marker follows the settings chunk, or stands alone when the case writes none.
        xWriter.WriteEndMarker();
        const std::string xPath = xFolder / "level.tvx";
        ASSERT_TRUE(xWriter.SaveToFile(xPath));
        // Created inside the loop, so the captured asserts and refusals belong to this case only.
        // Bad content is to be reported as a refusal, never as an assert.
        AssertCapture xAsserts;
        InputRefusalCapture xRefusals;
        EXPECT_EQ(Tevra_Chunk_Loaders::LoadFile(xPath.c_str()), rxCase.bLoads) << rxCase.pcName;
        EXPECT_EQ(Tevra_Render::GetSphereMapName(), rxCase.xSphereMap) << rxCase.pcName;
        EXPECT_EQ(xAsserts.Count(), 0u) << rxCase.pcName;
        if (rxCase.pcReport)
        {
            EXPECT_TRUE(xRefusals.HasMessage(rxCase.pcReport)) << rxCase.pcName;
        }
    }
    // Puts the default sphere map back and takes the reader out of the loader's table, so later
    // tests find neither.
    Tevra_Render::Shutdown();
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_REND, nullptr);
    Tevra_FileAccess::Shutdown();
}

// The debug primitives as the device sees them: each segment one world line. A box is drawn with the first active
// camera that sees it, which stays current; an empty box, or one that no camera sees, draws nothing.
TEST(RenderCore, DebugSpheresAndBoxesAreDrawnAsLinesOnlyWhereACameraSeesThem)
{
    RecordingDevice xDevice;
    ASSERT_TRUE(Tevra_Direct3D::CreateDeviceOn(&xDevice));
    Tevra_Camera::ResetTable();
    Tevra_Camera::SetNumberOfCameras(2);
    for (u32 u = 0; u < 2; ++u)
    {
        Tevra_Camera::SetCurrentCamera(u);
        Tevra_Camera::ResetCurrentCamera();
        Tevra_Matrix xLook;
        xLook.FromDirection({0.0f, 0.0f, u == 0 ? 1.0f : -1.0f}); // camera 0 looks along +z, camera 1 along -z
        Tevra_Camera::SetOrientation(xLook);
    }
    // The loop leaves camera 1 current; the sphere is to be drawn with camera 0.
    Tevra_Camera::SetCurrentCamera(0);
    // The last number is the vertex size: three floats and a 32-bit colour make 16 bytes.
    const std::string LINE = "DrawPrimitiveUP 1 1 16"; // one line of position and colour
    const std::string BOX_EDGES = "DrawPrimitiveUP 1 12 16"; // a box's twelve edges in one list
    const Tevra_Matrix xIdentity = Tevra_Matrix::Identity;
    const Tevra_BoundingBox xUnit(-0.5f, 0.5f, -0.5f, 0.5f, -0.5f, 0.5f);

    xDevice.Clear();
    Tevra_Render::DrawSphere({0.0f, 0.0f, 5.0f}, 1.0f, 0xFFFFFF00);
    // 112 ring segments and 128 meridian segments, 240 calls of one line each.
    EXPECT_EQ(xDevice.Count(LINE), 7u * 16u + 16u * 8u) << "7 rings between the poles, 16 meridians of 8 segments";

    struct Case
    {
        const char* pcName;
        Tevra_BoundingBox xBox;
        f32 fZ;
        bool bSecondActive;
        // 12 for a drawn box and 0 for none. The camera in the next field is compared only when
        // something was drawn.
        u32 uLines;
        u32 uCameraAfter;
    };
    const Case axCases[] = {
        {"in front of camera 0", xUnit, 5.0f, true, 12, 0},
        {"behind camera 0, in front of camera 1", xUnit, -5.0f, true, 12, 1},
        {"seen only by an inactive camera", xUnit, -5.0f, false, 0, 1},
        {"flat in y", Tevra_BoundingBox(-0.5f, 0.5f, 0.0f, 0.0f, -0.5f, 0.5f), 5.0f, true, 0, 0},
        {"inverted in x", Tevra_BoundingBox(0.5f, -0.5f, -0.5f, 0.5f, -0.5f, 0.5f), 5.0f, true, 0, 0},
    };
    for (const Case& rxCase : axCases)
    {
        // SetActive works on the current camera, so camera 1 is made current for the change and
        // camera 0 again before drawing.
        Tevra_Camera::SetCurrentCamera(1);
        Tevra_Camera::SetActive(rxCase.bSecondActive);
        Tevra_Camera::SetCurrentCamera(0);
        xDevice.Clear();
        Tevra_Render::DrawBox(rxCase.xBox, {0.0f, 0.0f, rxCase.fZ}, xIdentity, 0xFF00FFFF);
        // A box goes out as one call holding twelve lines, so the number of calls is multiplied by
        // 12 to compare lines.
        EXPECT_EQ(xDevice.Count(BOX_EDGES) * 12u, rxCase.uLines) << rxCase.pcName;
        if (rxCase.uLines)
        {
            EXPECT_EQ(Tevra_Camera::GetCurrentCameraIndex(), rxCase.uCameraAfter) << rxCase.pcName;
        }
        // A camera that was not current before has its view set before the lines.
        EXPECT_EQ(xDevice.Count("SetViewport") > 0, rxCase.uLines > 0 && rxCase.uCameraAfter != 0) << rxCase.pcName;
    }

    Tevra_Direct3D::ReleaseDevice();
    Tevra_Camera::ResetTable();
}

TEST(RenderCore, AFormattedLengthCountsItsTerminatorAndStopsAt256)
{
    EXPECT_EQ(Tevra_Render::GetFormattedLength(""), 1u);
    // "x=1234, ab" has 10 characters, and the terminator makes 11.
    EXPECT_EQ(Tevra_Render::GetFormattedLength("x=%d, %s", 1234, "ab"), 11u);
    const std::string xLong(300, 'a');
    // 301 characters and a terminator would be 302, so the limit applies.
    EXPECT_EQ(Tevra_Render::GetFormattedLength("%s%s", xLong.c_str(), "b"), 256u);
}
