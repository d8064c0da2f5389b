// Texture tiles read from TTXT chunks written by the content writer, their keys, groups and page textures.

#include "Independent/Rendering/Tevra_TiledTextureManagement.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "Independent/Rendering/Tevra_TextureManagement.h"
#include "Support/AssertCapture.h"
#include "Support/TempCurrentDirectory.h"
#include "tools/ContentWriter/Tevra_RenderContent.h"

#include <gtest/gtest.h>

namespace
{
namespace RC = Tevra_RenderContent;
using TT = Tevra_TiledTextureManagement;
using TM = Tevra_TextureManagement;

// Runs each test with an empty tile table on top of a started texture registry, since every tile
// refers to a page texture held there.
class Tiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_FileAccess::Initialise();
        Tevra_Material_System::Initialise();
        TM::Initialise();
        TT::Initialise();
    }
    void TearDown() override
    {
        // Tiles go first: releasing the last tile of a page releases the page texture too, which
        // needs the texture registry still running.
        TT::ReleaseAllTiles();
        TM::Shutdown();
        Tevra_Material_System::Shutdown();
        Tevra_FileAccess::Shutdown();
    }

    // A tile file: the page's TEXT chunk and its TTXT, loaded in the group given.
    bool LoadPage(const std::string& xPage, const std::vector<std::string>& xTiles, s32 iGroup)
    {
        Tevra_ChunkWriter xWriter;
        RC::WriteTextureNames(xWriter, {xPage});
        std::vector<RC::Tile> xRecords;
        // All tiles get the same rectangle and page size; only the names differ, because the tests
        // are about keys and slots.
        for (const std::string& xName : xTiles)
            xRecords.push_back({0.25f, 0.5f, 0.75f, 1.0f, 64.0f, 32.0f, xName});
        RC::WriteTiledTexture(xWriter, xPage, xRecords);
        xWriter.WriteEndMarker();
        xWriter.SaveToFile((m_xFolder.Path() / "tiles.tvx").string());
        // The result is kept while the tile textures are reloaded, so the caller still learns
        // whether the file itself loaded.
        const bool bLoaded = TM::LoadFileInGroup("tiles.tvx", iGroup);
        TT::ReloadTileTextures();
        return bLoaded;
    }

    TempCurrentDirectory m_xFolder;
};
} // namespace

TEST_F(Tiles, TilesAreFoundByKeyAndShareTheirPageTexture)
{
    AssertCapture xAsserts; // the pages' image files are not there
    // Three tiles fill slots 0, 1 and 2. Unlike texture names, tile keys include the extension, so
    // arrow.dds is a tile of its own while the two arrow.tga share a key.
    ASSERT_TRUE(LoadPage("\\hud\\icons.tga", {"arrow.tga", "arrow.dds", "arrow.tga"}, 1));
    const s32 iFirst = TT::FindTile(Tevra_HashName("arrow.tga"));
    EXPECT_EQ(iFirst, 0);
    EXPECT_EQ(TT::FindTile(Tevra_HashName("ARROW.dds")), 1);
    const Tevra_TextureTile* pxTile = TT::GetTile(iFirst);
    ASSERT_NE(pxTile, nullptr);
    const s32 iPage = pxTile->m_iTextureIndex;
    EXPECT_EQ(iPage, TM::FindTexture(Tevra_HashNameNoExtension("\\HUD\\ICONS.dds")));
    // (0.75 - 0.25) * 64 = 32 pixels: the coordinates are fractions of the page, and the page
    // width turns them into pixels.
    EXPECT_FLOAT_EQ((pxTile->m_fU1 - pxTile->m_fU0) * pxTile->m_fPageWidth, 32.0f);
    EXPECT_EQ(pxTile->m_iLoadGroup, 1);

    // The same key twice: the lower slot answers until it goes.
    TT::ReleaseTile(iFirst);
    EXPECT_EQ(TT::FindTile(Tevra_HashName("arrow.tga")), 2);
    // Slots 1 and 2 still use the page, so releasing slot 0 must leave it alone.
    EXPECT_NE(TM::GetLoaded(iPage), TM::TEVRA_TEXTURE_UNUSED);
    TT::RemoveTileByKey(Tevra_HashName("arrow.tga"));
    TT::RemoveTileByKey(Tevra_HashName("arrow.dds"));
    EXPECT_EQ(TM::GetLoaded(iPage), TM::TEVRA_TEXTURE_UNUSED) << "the last tile takes its page with it";
    // Asking for a released slot gives null and raises the "Invalid handle." report checked next.
    EXPECT_EQ(TT::GetTile(0), nullptr);
    EXPECT_TRUE(xAsserts.HasMessage("Invalid handle."));
}

TEST_F(Tiles, LevelResetsKeepPermanentTilesAndAFullTableDropsTheRest)
{
    AssertCapture xAsserts;
    // Group 1 survives a level reset and group 3 does not, so one tile of each shows the
    // difference.
    ASSERT_TRUE(LoadPage("\\hud\\a.tga", {"keep"}, 1));
    ASSERT_TRUE(LoadPage("\\level\\b.tga", {"go"}, 3));
    TT::ReleaseLevelTiles();
    EXPECT_NE(TT::FindTile(Tevra_HashName("keep")), -1);
    EXPECT_EQ(TT::FindTile(Tevra_HashName("go")), -1);

    std::vector<std::string> xMany;
    // "keep" still holds one slot, so three of these names find no room. With a limit of 512, t0
    // to t510 fit and t511 is the first left out.
    for (s32 i = 0; i < TT::TEVRA_MAX_NO_OF_TEXTURE_TILES + 2; ++i)
        xMany.push_back(std::string("t").append(std::to_string(i)));
    xAsserts.Clear();
    // A full table does not fail the load: the file is read, the tiles that fit stay, and the rest
    // are reported.
    ASSERT_TRUE(LoadPage("\\level\\c.tga", xMany, 3));
    EXPECT_EQ(TT::GetNumTiles(), TT::TEVRA_MAX_NO_OF_TEXTURE_TILES);
    EXPECT_TRUE(xAsserts.HasMessage("No free tile slots. Increase TEVRA_MAX_NO_OF_TEXTURE_TILES."));
    EXPECT_EQ(TT::FindTile(Tevra_HashName("t511")), -1);
    // Unlike the level reset, this also drops the permanent tile, so the count reaches 0.
    TT::ReleaseAllTiles();
    EXPECT_EQ(TT::GetNumTiles(), 0);
}
