// The vegetation on the real OpenGL device (SDL's offscreen driver on llvmpipe), with the demo's code-made tree and
// grass textures loaded as a level loads them: a field of 1,000 trees receding from the camera (the detailed trunk
// and leaf cards near, the plainer trunk further, the imposters far away, each dissolving into the next), and a
// field of grass whose blades dissolve towards their fade distance and are gone past it. Without the trees or the
// grass the pictures lose far more pixels than they allow.

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "PC/Botanical/Tevra_Chunk_Trees.h"
#include "PC/Botanical/Tevra_Direct3D_Botanicals_Game_Render_Manager.h"
#include "PC/Carpet/Tevra_GL_Carpet_Game_Render.h"
#include "PC/ChunkSystem/Tevra_PC_ResourceLoaders.h"
#include "PC/Rendering/Tevra_GL.h"
#include "Support/PictureCompare.h"
#include "Support/PictureDevice.h"
#include "Support/TempCurrentDirectory.h"
#include "tools/ContentWriter/GLYNT_HUDContent.h"
#include "tools/ContentWriter/GLYNT_LevelContent.h"
#include "tools/ContentWriter/Tevra_TreeContent.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
namespace TC = Tevra_TreeContent;
constexpr s32 PICTURE_WIDTH = 256;
constexpr s32 PICTURE_HEIGHT = 160;

class VegetationPicturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PictureDevice::Open(PICTURE_WIDTH, PICTURE_HEIGHT));
        ASSERT_TRUE(GLYNT_HUDContent::WriteFiles(m_xFolder.Path().string(), GLYNT_LevelContent::MakeFiles()));
        Tevra_FileAccess::Initialise();
        Tevra_Material_System::Initialise();
        Tevra_TextureManagement::Initialise();
        Tevra_Chunk_Trees::RegisterChunkReaders();
        Tevra_Camera::ResetTable();
    }
    void TearDown() override
    {
        Tevra_Direct3D_Botanicals_Game_Render_Manager::GetInstance().ReleaseAll();
        Tevra_Direct3D_Carpet_Game_Render::DestroyMeshes();
        Tevra_Chunk_Trees::UnregisterChunkReaders();
        Tevra_TextureManagement::Shutdown();
        Tevra_Material_System::Shutdown();
        Tevra_FileAccess::Shutdown();
        PictureDevice::Close();
    }
    bool Load(const std::function<void(Tevra_ChunkWriter&)>& fnWrite)
    {
        Tevra_ChunkWriter xFile;
        fnWrite(xFile);
        xFile.WriteEndMarker();
        const std::string xPath = (m_xFolder.Path() / "trees.pc").string();
        const bool bLoaded = xFile.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
        Tevra_TextureManagement::LoadPendingTextures();
        return bLoaded;
    }
    static void BeginPicture()
    {
        Tevra_Direct3D::BeginScene();
        Tevra_Direct3D::SetCameraViewport();
        Tevra_Direct3D::D3DDevice->Clear(true, true, true, 0xFF8CA6C8, 1.0f, 0);
        PictureDevice::DrawFloor();
    }

    TempCurrentDirectory m_xFolder;
};

TEST_F(VegetationPicturesTest, AFieldOfTreesShowsEachLevelOverDistance)
{
    ASSERT_TRUE(Load([](Tevra_ChunkWriter& rxFile) {
        TC::InstanceSet xSet;
        for (u32 uRow = 0; uRow < 50; ++uRow)
            for (u32 uColumn = 0; uColumn < 20; ++uColumn)
            {
                const f32 fX = -57.0f + 6.0f * static_cast<f32>(uColumn) + (uRow % 2 ? 3.0f : 0.0f);
                const f32 fZ = 3.0f + 4.0f * static_cast<f32>(uRow);
                xSet.xInstances.push_back(TC::MakeInstance(fX, 0.0f, fZ, 1.0f + 0.05f * static_cast<f32>(uColumn % 4),
                                                           0.9f * static_cast<f32>(uRow * 20 + uColumn)));
            }
        TC::WriteInstanceSets(rxFile, {xSet});
        TC::WriteTreeTypes(rxFile, {TC::MakeDemoTree(1, 6.0f, 60.0f)});
    }));
    Tevra_Direct3D_Botanicals_Game_Render_Manager& rxManager =
        Tevra_Direct3D_Botanicals_Game_Render_Manager::GetInstance();
    ASSERT_TRUE(rxManager.HasInstanceSets());
    PictureDevice::PlaceCamera({0.0f, -7.0f, -6.0f}, {0.0f, 0.16f, 1.0f});
    BeginPicture();
    const u64 uBatchesBefore = rxManager.GetCounters().uBatches;
    rxManager.Render();
    EXPECT_NE(rxManager.GetImposterBuffers().m_pxVertexBuffer, 0u) << "made by the first frame that draws";
    EXPECT_GT(rxManager.GetCounters().uBatches, uBatchesBefore);
    EXPECT_GT(rxManager.GetCounters().uImposterDraws, 0u);
    EXPECT_TRUE(PictureCompare::MatchesReference(PictureCompare::ReadBackBuffer(), "PC/Botanical/Pictures/trees.png"));
    Tevra_Direct3D::EndScene();
}

TEST_F(VegetationPicturesTest, GrassDissolvesTowardsItsFadeDistance)
{
    // The grass texture is asked for the way a level's texture names ask for it, so the mesh finds it by hash.
    Tevra_TextureManagement::RequestTexture("\\depot\\grass.tga", Tevra_TextureManagement::GetLoadGroup());
    Tevra_TextureManagement::LoadPendingTextures();
    const std::vector<u8> xData = Tevra_PCResourceChunks::MakeCarpetData(
        {TC::MakeGroundCover(-8.0f, 0.0f, 8.0f, 30.0f, 0.0f, 40, 11, 12.0f, "\\depot\\grass.tga")});
    Tevra_RecordReader xReader(xData.data(), static_cast<u32>(xData.size()));
    ASSERT_TRUE(Tevra_PC_ResourceLoaders::ReadCarpet(xReader));
    ASSERT_EQ(Tevra_Direct3D_Carpet_Game_Render::s_uMeshesCount, 1u);
    ASSERT_GE(Tevra_Direct3D_Carpet_Game_Render::s_pxMeshes[0].m_iTexture, 0);
    PictureDevice::PlaceCamera({0.0f, -1.2f, -2.0f}, {0.0f, 0.25f, 1.0f});
    BeginPicture();
    const u64 uBladesBefore = Tevra_Direct3D_Carpet_Game_Render::GetBladesGenerated();
    Tevra_Direct3D_Carpet_Game_Render::Render();
    EXPECT_GT(Tevra_Direct3D_Carpet_Game_Render::GetBladesGenerated(), uBladesBefore);
    EXPECT_TRUE(PictureCompare::MatchesReference(PictureCompare::ReadBackBuffer(), "PC/Botanical/Pictures/grass.png"));
    Tevra_Direct3D::EndScene();
}
} // namespace
