// The texture registry and the material table, with image files and resource files made by the content writer in
// a scratch folder (the program's folder, where "graphics" lives). No device: the registry's bookkeeping is the
// subject; the pictures are the decoder's and the drawing tests'.

#include "Independent/Rendering/Tevra_TextureManagement.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Rendering/Tevra_Material_System.h"
#include "PC/Rendering/Tevra_GL.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Support/RecordingDevice.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempCurrentDirectory.h"
#include "tools/ContentWriter/Tevra_RenderContent.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace
{
namespace RC = Tevra_RenderContent;
using TM = Tevra_TextureManagement;
using MS = Tevra_Material_System;

// Every pixel gets the same colour, so tests tell images apart by their size or by the format they
// end up in, not by their picture.
RC::Image Square(u32 uSize, u32 uColour)
{
    return RC::Image{uSize, uSize, std::vector<u32>(uSize * uSize, uColour)};
}

// Runs each test with file access, materials and textures freshly started and a scratch folder of
// its own. The folder is a member, so it is made before SetUp and goes after TearDown, and files
// written by a test are there for as long as the registry may read them.
class Textures : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_FileAccess::Initialise();
        MS::Initialise();
        TM::Initialise();
    }
    void TearDown() override
    {
        // Shuts down in the reverse of the order in SetUp, so file access and the material table
        // outlast the textures.
        TM::Shutdown();
        MS::Shutdown();
        Tevra_FileAccess::Shutdown();
    }

    // Takes a path relative to the scratch folder and makes the folders it needs. The stream is a
    // temporary that closes at the end of its statement, so the whole file is on disk before a
    // loader opens it.
    void Write(const std::string& xPath, const std::vector<u8>& xBytes)
    {
        const std::filesystem::path xFull = m_xFolder.Path() / xPath;
        std::filesystem::create_directories(xFull.parent_path());
        std::ofstream(xFull, std::ios::binary).write(reinterpret_cast<const char*>(xBytes.data()),
                                                     static_cast<std::streamsize>(xBytes.size()));
    }
    // Adds the end marker itself, so the caller hands over a writer with its chunks closed and no
    // marker yet. Each call overwrites the same level.tvx, and the result is the loader's own.
    bool Load(Tevra_ChunkWriter& rxWriter)
    {
        rxWriter.WriteEndMarker();
        Write("level.tvx", rxWriter.GetData());
        return Tevra_Chunk_Loaders::LoadFile("level.tvx");
    }

    TempCurrentDirectory m_xFolder;
};
} // namespace

TEST_F(Textures, NamesDifferingInCaseSlashOrExtensionAreOneTextureAndTheDdsFileWins)
{
    // The two files differ in size, 2 against 4 pixels, so the width checked below shows which one
    // was read.
    Write("graphics/a/wall.bmp", RC::MakeBMP(Square(2, 0xFF102030)));
    Write("graphics/a/wall.dds", RC::MakeDDS(Square(4, 0xFF405060)));
    bool bNew = false;
    // A request in the current load group only registers the name. The file is read by
    // LoadPendingTextures, which is why the state is still "not loaded" until then.
    const s32 iIndex = TM::RequestTexture("\\a\\wall.bmp", TM::GetLoadGroup(), &bNew);
    EXPECT_EQ(iIndex, 0);
    EXPECT_TRUE(bNew);
    // bNew is still true from the first request, so the false checked next must have been written
    // by this call.
    EXPECT_EQ(TM::RequestTexture("\\A\\WALL.dds", TM::GetLoadGroup(), &bNew), iIndex);
    EXPECT_FALSE(bNew);
    EXPECT_EQ(TM::GetLoaded(iIndex), TM::TEVRA_TEXTURE_NOT_LOADED);
    TM::LoadPendingTextures();
    // Once a texture is loaded its state is the number of its load group, so one value answers
    // both whether it is loaded and when it may be released.
    EXPECT_EQ(TM::GetLoaded(iIndex), TM::LOAD_GROUP_AFTER_STARTUP);
    // The request named wall.bmp, which is 2 wide; a width of 4 can only come from wall.dds.
    EXPECT_EQ(Tevra_PlatformTextureManagement::GetWidth(iIndex), 4u);
    // The registry keeps the name as first requested; the later spelling and the file actually
    // read do not change it.
    EXPECT_STREQ(TM::GetTextureName(iIndex)->GetText(), "\\a\\wall.bmp");
    EXPECT_EQ(TM::RequestTexture("", 3), -1);
    EXPECT_EQ(TM::RequestTexture(nullptr, 3), -1);
}

TEST_F(Textures, LoadGroupsDecideWhenFilesAreReadAndWhatALevelResetReleases)
{
    Write("graphics/hud.tga", RC::MakeTGA(Square(2, 0xFFFFFFFF)));
    Write("graphics/level.tga", RC::MakeTGA(Square(2, 0xFFFFFFFF)));
    Write("graphics/late.tga", RC::MakeTGA(Square(2, 0xFFFFFFFF)));
    // Another group than the current one: loaded before the request returns, in its own group.
    const s32 iHud = TM::RequestTexture("\\hud.tga", TM::LOAD_GROUP_PERMANENT);
    EXPECT_EQ(TM::GetLoaded(iHud), TM::LOAD_GROUP_PERMANENT);
    // Group 3 is the current one here, so this request waits, unlike the permanent one before it.
    const s32 iLevel = TM::RequestTexture("\\level.tga", 3);
    EXPECT_EQ(TM::GetLoaded(iLevel), TM::TEVRA_TEXTURE_NOT_LOADED);
    {
        AssertCapture xAsserts;
        // Indices are given out in order: hud 0, level 1, this one 2, and late.tga 3 further down.
        const s32 iMissing = TM::RequestTexture("\\missing.tga", 3);
        // Reads everything that is waiting, so level.tga loads in the same pass in which
        // missing.tga is found to be absent.
        TM::LoadPendingTextures();
        EXPECT_TRUE(xAsserts.HasMessage("Failed to find texture '\\missing.tga'"));
        EXPECT_EQ(TM::GetLoaded(iMissing), TM::TEVRA_TEXTURE_MISSING);
    }
    EXPECT_EQ(TM::GetLoaded(iLevel), 3);
    // Requested after the loading pass and followed by no other, so it is still waiting when the
    // level is reset.
    const s32 iNeverLoaded = TM::RequestTexture("\\late.tga", 3);
    EXPECT_EQ(TM::GetNumTextures(), 4);

    // Releases the loaded group 3 texture and the one still waiting. The permanent texture and the
    // missing entry keep their slots, so four entries become two.
    TM::ReleaseLevelTextures();
    EXPECT_EQ(TM::GetLoaded(iHud), TM::LOAD_GROUP_PERMANENT);
    EXPECT_EQ(TM::GetLoaded(2), TM::TEVRA_TEXTURE_MISSING);
    EXPECT_EQ(TM::GetLoaded(iLevel), TM::TEVRA_TEXTURE_UNUSED);
    EXPECT_EQ(TM::GetLoaded(iNeverLoaded), TM::TEVRA_TEXTURE_UNUSED);
    EXPECT_EQ(TM::GetNumTextures(), 2);
    // The last index released is the next one given out.
    EXPECT_EQ(TM::RequestTexture("\\another.tga", 3), iNeverLoaded);
}

TEST_F(Textures, TheTableHoldsFiveHundredAndABadImageCountsAsMissing)
{
    AssertCapture xAsserts;
    // Group 3 is the current one, so these requests only take slots and look for no files. Each
    // name must differ, or two requests would share an index and the table would not fill.
    for (s32 i = 0; i < TM::TEVRA_MAX_NO_OF_TEXTURES; ++i)
        ASSERT_EQ(TM::RequestTexture(("\\t" + std::to_string(i) + ".tga").c_str(), 3), i);
    EXPECT_EQ(TM::RequestTexture("\\one_more.tga", 3), -1);
    EXPECT_TRUE(xAsserts.HasMessage("Too many textures loaded"));
    // Empties the full table; without this the image requests below would get -1.
    TM::ReleaseAllTextures();

    // Half of the file's bytes are dropped, so the file is found but cannot be decoded. It ends in
    // the same state as an absent file, with a different message.
    std::vector<u8> xCut = RC::MakeTGA(Square(8, 0xFF00FF00));
    xCut.resize(xCut.size() / 2);
    Write("graphics/cut.tga", xCut);
    // An alpha of 0x37 does not fit in 4 bits: the nearest values they can hold are 0x33 and 0x44.
    // This is the kind of alpha the two formats treat differently.
    Write("graphics/fx/exp_ramp.tga", RC::MakeTGA(Square(2, 0x37FFFFFF)));
    Write("graphics/soft.tga", RC::MakeTGA(Square(2, 0x37FFFFFF)));
    xAsserts.Clear();
    // Group 1 is not the current group, so the file is read inside the request and its state can
    // be checked at once, with no loading pass.
    const s32 iCut = TM::RequestTexture("\\cut.tga", 1);
    EXPECT_EQ(TM::GetLoaded(iCut), TM::TEVRA_TEXTURE_MISSING);
    EXPECT_TRUE(xAsserts.HasMessage("not a readable image"));
    // "\exp" textures keep their alpha; the others take the compressed format's 4 bits.
    const s32 iExp = TM::RequestTexture("\\fx\\exp_ramp.tga", 1);
    const s32 iSoft = TM::RequestTexture("\\soft.tga", 1);
    EXPECT_EQ(Tevra_PlatformTextureManagement::GetFormat(iExp), Tevra_PlatformTextureManagement::FORMAT_A8R8G8B8);
    EXPECT_EQ(Tevra_PlatformTextureManagement::GetFormat(iSoft), Tevra_PlatformTextureManagement::FORMAT_DXT3);
}

TEST_F(Textures, ResourceFilesNameTexturesSetFlagsAndMakeMaterials)
{
    // An old TEXT chunk makes a material per name; TXFL version 0 gives the material its bits of 0x5E87.
    Tevra_ChunkWriter xWriter;
    RC::WriteTextureNames(xWriter, {"\\wall.tga", "\\floor.tga"}, 2);
    RC::WriteTextureFlags(xWriter, {0x0008 | 0x0002, 0x0}, 0);
    ASSERT_TRUE(Load(xWriter));
    const s32 iWall = TM::FindTexture(Tevra_HashNameNoExtension("\\wall"));
    ASSERT_NE(iWall, -1);
    EXPECT_EQ(MS::GetTextureIndex(MS::ConvertMaterialIndex(0), 0), iWall);
    // The first flag word is 0x8 | 0x2 = 0xA. 0xA & 0x5E87 is 0x2, which goes to the material, and
    // the remaining 0x8 stays with the texture.
    EXPECT_EQ(MS::GetFlags(MS::ConvertMaterialIndex(0)), 0x2u);
    EXPECT_EQ(TM::GetTextureFlags(iWall), 0x8u);
    EXPECT_EQ(MS::GetNumMaterials(), 2);

    // Version 1 flags all go to the texture; a material number or texture number the file never made is none.
    Tevra_ChunkWriter xNewer;
    // The wall is already registered by the first file, so this file's texture 0 leads to the same
    // index, iWall.
    RC::WriteTextureNames(xNewer, {"\\wall.tga"}, 3);
    RC::WriteTextureFlags(xNewer, {0x0008 | 0x0002}, 1);
    RC::MaterialRecord xMaterial;
    xMaterial.aiTexture[0] = 0;
    // The file names one texture, so number 5 has nothing to convert to. The field becomes -1 and
    // a refusal is reported, but the load as a whole still succeeds.
    xMaterial.aiNormalMap[0] = 5;
    RC::WriteMaterials(xNewer, {xMaterial}, 5);
    InputRefusalCapture xRefusals;
    ASSERT_TRUE(Load(xNewer));
    // The same word 0xA as before, now kept whole: 0x8 | 0x2 all lands on the texture.
    EXPECT_EQ(TM::GetTextureFlags(iWall), 0xAu);
    EXPECT_EQ(MS::GetTextureIndex(MS::ConvertMaterialIndex(0), 0), iWall);
    EXPECT_EQ(MS::GetNormalMapIndex(MS::ConvertMaterialIndex(0), 0), -1);
    EXPECT_TRUE(xRefusals.HasMessage("Invalid texture index passed for conversion."));
}

TEST_F(Textures, EachMaterialVersionReadsItsOwnLayout)
{
    // Each texture field names a different one of the file's six textures.
    RC::MaterialRecord xMaterial;
    xMaterial.aiTexture[0] = 0;
    xMaterial.aiNormalMap[0] = 1;
    xMaterial.aiSpecularMap[0] = 2;
    xMaterial.aiTexture[1] = 3;
    xMaterial.aiNormalMap[1] = 4;
    xMaterial.aiSpecularMap[1] = 5;
    xMaterial.uFlags = 0x8002;
    xMaterial.uSurfaceType = 7;
    xMaterial.uTextureAnimation = 0xABCD;
    // What one version should yield from the shared record. A -1 in the texture lists, or a 0 in
    // the last two fields, stands for something that version does not carry.
    struct Case
    {
        s32 iVersion;
        s32 aiTextures[2], aiNormals[2], aiSpeculars[2];
        u32 uSurface, uAnimation;
    };
    // Each version adds to the one before: 1 the surface type, 2 the second layer's texture, 3 the
    // normal maps, 4 the texture animation, 5 the specular maps. As all six textures differ, a
    // field read from the wrong place shows up as a wrong index.
    const Case axCases[] = {
        {0, {0, -1}, {-1, -1}, {-1, -1}, 0, 0},     {1, {0, -1}, {-1, -1}, {-1, -1}, 7, 0},
        {2, {0, 3}, {-1, -1}, {-1, -1}, 7, 0},      {3, {0, 3}, {1, 4}, {-1, -1}, 7, 0},
        {4, {0, 3}, {1, 4}, {-1, -1}, 7, 0xABCD},   {5, {0, 3}, {1, 4}, {2, 5}, 7, 0xABCD},
    };
    for (const Case& rxCase : axCases)
    {
        // Both tables are emptied for each version, so the material gets the first id again and no
        // index is left over from the previous file.
        MS::Reset();
        TM::ReleaseAllTextures();
        Tevra_ChunkWriter xWriter;
        RC::WriteTextureNames(xWriter, {"\\t0", "\\t1", "\\t2", "\\t3", "\\t4", "\\t5"});
        RC::WriteMaterials(xWriter, {xMaterial}, rxCase.iVersion);
        ASSERT_TRUE(Load(xWriter));
        const s32 iId = MS::ConvertMaterialIndex(0);
        EXPECT_EQ(iId, MS::FIRST_ID) << rxCase.iVersion;
        // The table names local texture numbers; the material holds their indices.
        auto Index = [](s32 iLocal) { return iLocal == -1 ? -1 : TM::ConvertTextureIndex(iLocal); };
        for (s32 iLayer = 0; iLayer < 2; ++iLayer)
        {
            EXPECT_EQ(MS::GetTextureIndex(iId, iLayer), Index(rxCase.aiTextures[iLayer])) << rxCase.iVersion;
            EXPECT_EQ(MS::GetNormalMapIndex(iId, iLayer), Index(rxCase.aiNormals[iLayer])) << rxCase.iVersion;
            EXPECT_EQ(MS::GetSpecularMapIndex(iId, iLayer), Index(rxCase.aiSpeculars[iLayer])) << rxCase.iVersion;
        }
        // The flags have no column in the table because every version carries them.
        EXPECT_EQ(MS::GetFlags(iId), 0x8002u);
        EXPECT_EQ(MS::GetMaterial(iId)->m_uSurfaceType, rxCase.uSurface) << rxCase.iVersion;
        EXPECT_EQ(MS::GetMaterial(iId)->m_uTextureAnimation, rxCase.uAnimation) << rxCase.iVersion;
    }
}

TEST_F(Textures, MaterialIdsSlotsAndTheFullTable)
{
    // An id is the slot number plus 1000, which keeps ids apart from slots: slot 0 is 1000 and
    // slot 1 is 1001.
    EXPECT_EQ(MS::CreateMaterial(), 1000);
    EXPECT_EQ(MS::CreateMaterial(), 1001);
    MS::DestroyMaterial(1000);
    // The freed slot is used again before a new one; otherwise this would be 1002.
    EXPECT_EQ(MS::CreateMaterial(), 1000);
    {
        AssertCapture xAsserts;
        // 1500 - 1000 is slot 500, and the message gives the slot, not the id. An id of -1 means
        // "no material" and returns null without a report.
        EXPECT_EQ(MS::GetMaterial(1500), nullptr);
        EXPECT_TRUE(xAsserts.HasMessage("Invalid material index: 500"));
        xAsserts.Clear();
        EXPECT_EQ(MS::GetMaterial(-1), nullptr);
        EXPECT_EQ(xAsserts.Count(), 0u);
    }

    // The specular map shows only while bit 15 or 16 is set, by the stored word or by the animation's frame.
    Tevra_Material* pxMaterial = MS::GetMaterial(1001);
    // No texture has been requested in this test, so the answer below depends on the stored number
    // and the flags, not on a loaded texture.
    pxMaterial->m_aiSpecularMapIndex[0] = 4;
    pxMaterial->m_uTextureAnimation = 77;
    EXPECT_FALSE(MS::HasSpecularMap(1001));
    // Stands in for the texture animation: for hash 77, the value stored in the material above, it
    // sets 0x8000, which is bit 15. The material's own word stays unchanged.
    MS::SetFrameFlagsHook([](u32 uHash, u32& ruSet, u32& ruClear) {
        ruSet = uHash == 77 ? 0x8000 : 0;
        ruClear = 0;
        return uHash == 77;
    });
    EXPECT_TRUE(MS::HasSpecularMap(1001));
    // The hook belongs to the whole material system, not to one material, so it is taken off once
    // it has been checked.
    MS::SetFrameFlagsHook(nullptr);

    // A full table: an MTRL chunk stops at its first record, and later chunks of the file are still read.
    MS::Reset();
    while (MS::GetNumMaterials() < MS::TEVRA_MAX_NO_OF_MATERIALS)
        ASSERT_NE(MS::CreateMaterial(), -1);
    AssertCapture xAsserts;
    Tevra_ChunkWriter xWriter;
    RC::WriteTextureNames(xWriter, {"\\t0"});
    RC::WriteMaterials(xWriter, {RC::MaterialRecord{}, RC::MaterialRecord{}});
    // Placed after the materials on purpose: finding "\after" at the end shows that the reader
    // moved on to the next chunk although the MTRL chunk was left with records unread.
    RC::WriteTextureNames(xWriter, {"\\after"});
    EXPECT_TRUE(Load(xWriter));
    EXPECT_TRUE(xAsserts.HasMessage("Unable to create another material"));
    // Neither record got a material, so the file's second material number converts to none.
    EXPECT_EQ(MS::ConvertMaterialIndex(1), -1);
    EXPECT_NE(TM::FindTexture(Tevra_HashNameNoExtension("\\after")), -1);
}

TEST_F(Textures, ChunksWhoseCountsDoNotFitAreRefused)
{
    InputRefusalCapture xRefusals;
    for (const char* pcType : {"TEXT", "TXFL", "MTRL"})
    {
        Tevra_ChunkWriter xWriter;
        // The chunk claims 0x10000000 entries, but a single 32-bit word follows.
        xWriter.BeginChunk(Tevra_MakeChunkID({pcType[0], pcType[1], pcType[2], pcType[3], 0}), 1, 0, {0x10000000u});
        xWriter.WriteU32(0);
        xWriter.EndChunk();
        // The result is not checked; what counts is the refusal and that both tables stay empty.
        Load(xWriter);
        EXPECT_TRUE(xRefusals.HasMessage("does not fit in the chunk")) << pcType;
        // Cleared so that each chunk type has to raise its own refusal and cannot pass on the
        // previous one's.
        xRefusals.Clear();
    }
    EXPECT_EQ(TM::GetNumTextures(), 0);
    EXPECT_EQ(MS::GetNumMaterials(), 0);
}

TEST_F(Textures, ADdsFileGivesTheDeviceItsOwnSmallerLevelsAndOtherImagesHaveThemMade)
{
    RecordingDevice xDevice;
    Tevra_Direct3D_Device* pxPrevious = Tevra_Direct3D::D3DDevice;
    // The device pointer is global and xDevice is local to the test, so the old pointer must be
    // put back before the test returns.
    Tevra_Direct3D::D3DDevice = &xDevice;
    Write("graphics/mipped.dds", RC::MakeDDS(Square(4, 0xFF405060), 32, true));
    Write("graphics/plain.tga", RC::MakeTGA(Square(4, 0xFF405060)));
    TM::RequestTexture("\\mipped.dds", TM::GetLoadGroup());
    TM::LoadPendingTextures();
    EXPECT_EQ(xDevice.Count("UpdateTextureLevel"), 2u) << "4 x 4 has levels 1 and 2 after the first";
    EXPECT_EQ(xDevice.Count("GenerateMipLevels"), 0u);
    // From here the counts belong to the second image alone.
    xDevice.Clear();
    TM::RequestTexture("\\plain.tga", TM::GetLoadGroup());
    TM::LoadPendingTextures();
    EXPECT_EQ(xDevice.Count("UpdateTextureLevel"), 0u);
    EXPECT_EQ(xDevice.Count("GenerateMipLevels"), 1u);
    // TearDown runs after xDevice is gone, so it would be too late for this. The Initialise that
    // follows gives TearDown's own Shutdown a started registry to close.
    TM::Shutdown(); // releases the device textures while the device is here
    TM::Initialise();
    Tevra_Direct3D::D3DDevice = pxPrevious;
}

TEST_F(Textures, ASurfaceIsFilledFromAnImageFileUnderGraphicsOrLeftAlone)
{
    RecordingDevice xDevice;
    Tevra_Direct3D_Device* pxPrevious = Tevra_Direct3D::D3DDevice;
    Tevra_Direct3D::D3DDevice = &xDevice;
    Write("graphics/menu/back.tga", RC::MakeTGA(Square(2, 0xFF405060)));
    // Forty equal bytes make a file that exists but holds no image, which is reported, unlike a
    // path with no file.
    Write("graphics/menu/broken.tga", std::vector<u8>(40, 0xEE));
    using PTM = Tevra_PlatformTextureManagement;
    // The image is 2 x 2 and the surface 64 x 32: the sizes need not match, and the surface is
    // still filled with one update.
    EXPECT_TRUE(PTM::LoadSurfaceFromFile(7, 64, 32, "\\menu\\back.tga"));
    EXPECT_EQ(xDevice.Matching("UpdateTexture"), std::vector<std::string>{"UpdateTexture 7"});
    xDevice.Clear();
    EXPECT_FALSE(PTM::LoadSurfaceFromFile(7, 64, 32, "\\menu\\missing.tga"));
    {
        AssertCapture xAsserts;
        EXPECT_FALSE(PTM::LoadSurfaceFromFile(7, 64, 32, "\\menu\\broken.tga"));
        EXPECT_TRUE(xAsserts.HasMessage("not a readable image"));
    }
    // The image itself is good here; the zero width alone makes the call fail.
    EXPECT_FALSE(PTM::LoadSurfaceFromFile(7, 0, 32, "\\menu\\back.tga"));
    // The record was cleared after the successful call, so this covers all three failures: a
    // missing file, an unreadable one and an empty surface.
    EXPECT_EQ(xDevice.Count("UpdateTexture"), 0u);
    // No registry texture was made on this device, so putting the pointer back is enough here.
    Tevra_Direct3D::D3DDevice = pxPrevious;
}

TEST_F(Textures, TextureQualityLeavesLevelTexturesTheirSmallestLevelsAndOthersAll)
{
    RecordingDevice xDevice;
    Tevra_Direct3D_Device* pxPrevious = Tevra_Direct3D::D3DDevice;
    Tevra_Direct3D::D3DDevice = &xDevice;
    // 1024 wide: eleven levels.
    const RC::Image xWide{1024, 4, std::vector<u32>(1024 * 4, 0xFF405060)};
    Write("graphics/environments/wall.tga", RC::MakeTGA(xWide));
    Write("graphics/interface/panel.tga", RC::MakeTGA(xWide));
    const s32 iWall = TM::RequestTexture("\\environments\\wall.tga", TM::GetLoadGroup());
    const s32 iPanel = TM::RequestTexture("\\interface\\panel.tga", TM::GetLoadGroup());
    TM::LoadPendingTextures();
    const Tevra_D3DHandle uWall = Tevra_PlatformTextureManagement::GetDeviceTexture(iWall);
    ASSERT_NE(uWall, 0u);
    // The panel does have a device texture, so its absence from the SetTextureLOD calls below
    // comes from its folder, not from having nothing to set.
    ASSERT_NE(Tevra_PlatformTextureManagement::GetDeviceTexture(iPanel), 0u);
    // The first level used is 3 minus the quality. At quality 0 the three largest levels are left
    // out, so the 1024-wide wall starts at 1024 / 8 = 128; at quality 3 it keeps its full width.
    const struct
    {
        u32 uQuality;
        u32 uFirstLevel;
    } axCases[] = {{0, 3}, {1, 2}, {2, 1}, {3, 0}};
    for (const auto& rxCase : axCases)
    {
        xDevice.Clear();
        Tevra_Direct3D_UserOptions::SetTextureQuality(rxCase.uQuality);
        Tevra_Direct3D_UserOptions::ApplyTextureQuality();
        // The whole list is compared, so a second call, for the panel or for the wall again, would
        // fail the test.
        EXPECT_EQ(xDevice.Matching("SetTextureLOD"),
                  std::vector<std::string>{"SetTextureLOD " + std::to_string(uWall) + " " +
                                           std::to_string(rxCase.uFirstLevel)})
            << "quality " << rxCase.uQuality;
    }
    // A level texture that loads later takes the quality in force as it is made; others keep every level.
    xDevice.Clear();
    // Set without Apply: the setting is only stored and nothing is sent for the wall already
    // loaded. That is why the crate's call is the only one expected below.
    Tevra_Direct3D_UserOptions::SetTextureQuality(0);
    Write("graphics/objects/crate.tga", RC::MakeTGA(xWide));
    Write("graphics/interface/icon.tga", RC::MakeTGA(xWide));
    const s32 iCrate = TM::RequestTexture("\\objects\\crate.tga", TM::GetLoadGroup());
    TM::RequestTexture("\\interface\\icon.tga", TM::GetLoadGroup());
    TM::LoadPendingTextures();
    EXPECT_EQ(xDevice.Matching("SetTextureLOD"),
              std::vector<std::string>{"SetTextureLOD " +
                                       std::to_string(Tevra_PlatformTextureManagement::GetDeviceTexture(iCrate)) +
                                       " 3"});
    // The option outlives the test, so it is put back to 3, where textures keep every level.
    Tevra_Direct3D_UserOptions::SetTextureQuality(3);
    TM::Shutdown();
    TM::Initialise();
    Tevra_Direct3D::D3DDevice = pxPrevious;
}
