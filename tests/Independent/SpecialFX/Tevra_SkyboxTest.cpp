// The sky box's settings from SKYB chunks read through the chunk loader: which name lands in which slot by
// version, the extra layers and mirror flags, the sky objects, and the refusal of chunks it cannot trust.

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/SpecialFX/Tevra_Skybox.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_ScreenFXChunks.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
const std::vector<std::string> NAMES = {"a", "b", "c", "d", "e", "f", "g", "h"};

class Tevra_SkyboxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Tevra_FileAccess::Initialise();
        Tevra_Skybox::Initialise();
    }
    void TearDown() override
    {
        Tevra_Skybox::Shutdown();
        Tevra_FileAccess::Shutdown();
    }

    void Load(const Tevra_ScreenFXChunks::Sky& rxSky, s32 iVersion)
    {
        Tevra_ChunkWriter xWriter;
        Tevra_ScreenFXChunks::WriteSky(xWriter, rxSky, iVersion);
        xWriter.WriteEndMarker();
        Load(xWriter);
    }
    void Load(const Tevra_ChunkWriter& rxWriter)
    {
        const std::string xPath = m_xFolder / ("sky" + std::to_string(m_uFiles++) + ".tvx");
        ASSERT_TRUE(rxWriter.SaveToFile(xPath));
        Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
    }

    static std::string Slots()
    {
        std::string xSlots;
        for (u32 u = 0; u < Tevra_Skybox::NUM_SLOTS; ++u)
            xSlots += std::string(Tevra_Skybox::GetLayerName(u)) + (u + 1 < Tevra_Skybox::NUM_SLOTS ? "," : "");
        return xSlots;
    }

    static Tevra_ScreenFXChunks::Sky Sky(u32 uNames, u32 uFlags = TEVRA_SKYBOX_FLAG_EXTRA_LAYERS)
    {
        Tevra_ScreenFXChunks::Sky xSky;
        xSky.xNames.assign(NAMES.begin(), NAMES.begin() + uNames);
        xSky.uFlags = uFlags;
        xSky.afColour[0] = 10.0f;
        xSky.afColour[1] = 20.0f;
        xSky.afColour[2] = 30.0f;
        return xSky;
    }

    TempFolder m_xFolder;
    u32 m_uFiles = 0;
};
} // namespace

TEST_F(Tevra_SkyboxTest, NamesLandInTheirSlotsByVersion)
{
    struct Case
    {
        s32 iVersion;
        u32 uNames;
        u32 uFlags;
        const char* pcSlots;
    };
    const Case axCases[] = {
        // Up to version 5 the second and third names change places.
        {5, 8, 1, "a,b,d,c,e,f,g,h"},
        {6, 8, 1, "a,b,c,d,e,f,g,h"},
        {10, 8, 1, "a,b,c,d,e,f,g,h"},
        // Six names in version 2: the layers stay empty.
        {2, 6, 1, "a,b,d,c,e,f,,"},
        {3, 7, 1, "a,b,d,c,e,f,g,"},
        // With the extra-layers word 0 the layers are emptied, though a name was read for slot 6.
        {4, 7, 0, "a,b,d,c,e,f,,"},
        {10, 8, 0, "a,b,c,d,e,f,,"},
    };
    for (const Case& rxCase : axCases)
    {
        Tevra_Skybox::Initialise();
        Load(Sky(rxCase.uNames, rxCase.uFlags), rxCase.iVersion);
        EXPECT_EQ(Slots(), rxCase.pcSlots) << "version " << rxCase.iVersion;
        EXPECT_EQ(Tevra_Skybox::GetSkyColour().z, 30.0f);
        EXPECT_TRUE(Tevra_Skybox::IsDirty());
    }
}

TEST_F(Tevra_SkyboxTest, VersionOneKeepsOnlyTheColour)
{
    Load(Sky(8), 10);
    Load(Sky(0), 1);
    EXPECT_EQ(Slots(), ",,,,,,,");
    EXPECT_EQ(Tevra_Skybox::GetSkyColour().x, 10.0f);
    EXPECT_EQ(Tevra_Skybox::GetRotation(), 0.0f);
}

TEST_F(Tevra_SkyboxTest, FlagsSetTheMirrorsAndObjectsComeNewestFirst)
{
    Tevra_ScreenFXChunks::Sky xSky = Sky(8, TEVRA_SKYBOX_FLAG_MIRROR_A | TEVRA_SKYBOX_FLAG_MIRROR_B);
    xSky.fRotation = 0.5f;
    Tevra_ScreenFXChunks::SkyObject xObject;
    xObject.uShapeID = 11;
    xSky.xObjects.push_back(xObject);
    xObject.uShapeID = 0; // dropped
    xSky.xObjects.push_back(xObject);
    xObject.uShapeID = 12;
    xObject.uAnimationID = 5;
    xObject.uAnimationWord = 0x77;
    xObject.uFlags = Tevra_Skybox::OBJECT_FLAG_ALTERNATE_RENDER;
    xSky.xObjects.push_back(xObject);
    xSky.afObjectColour[0] = 100.0f;
    Load(xSky, 10);

    EXPECT_TRUE(Tevra_Skybox::GetMirrorA());
    EXPECT_TRUE(Tevra_Skybox::GetMirrorB());
    EXPECT_EQ(Tevra_Skybox::GetRotation(), 0.5f);
    EXPECT_EQ(Tevra_Skybox::GetObjectColour().x, 100.0f);
    const Tevra_Skybox::Object* pxFirst = Tevra_Skybox::GetFirstObject();
    ASSERT_NE(pxFirst, nullptr);
    EXPECT_EQ(pxFirst->m_uShapeID, 12u);
    EXPECT_EQ(pxFirst->m_uAnimationWord, 0x77u);
    EXPECT_EQ(pxFirst->m_uFlags, Tevra_Skybox::OBJECT_FLAG_ALTERNATE_RENDER);
    ASSERT_NE(pxFirst->m_pxNext, nullptr);
    EXPECT_EQ(pxFirst->m_pxNext->m_uShapeID, 11u);
    EXPECT_EQ(pxFirst->m_pxNext->m_pxNext, nullptr);

    // A level reset empties the names and the objects.
    Tevra_Skybox::Reset();
    EXPECT_EQ(Slots(), ",,,,,,,");
    EXPECT_EQ(Tevra_Skybox::GetFirstObject(), nullptr);
}

TEST_F(Tevra_SkyboxTest, ABadChunkIsRefusedAndTheSkyKeepsWhatItHad)
{
    Load(Sky(8), 10);
    InputRefusalCapture xRefusals;
    // A version this build does not know, and one that was never written.
    Load(Sky(8), 11);
    Load(Sky(8), 0);
    // A body cut short: the names end before the flags.
    {
        Tevra_ChunkWriter xWriter;
        Tevra_ScreenFXChunks::WriteSky(xWriter, Sky(8), 10);
        xWriter.GetData().resize(xWriter.GetSize() - 30);
        xWriter.PatchU32(8 + 4, static_cast<u32>(xWriter.GetSize() - 8));
        xWriter.WriteEndMarker();
        Load(xWriter);
    }
    // An object count no body could hold.
    {
        Tevra_ChunkWriter xWriter;
        Tevra_ScreenFXChunks::WriteSky(xWriter, Sky(8), 7);
        xWriter.PatchU32(xWriter.GetSize() - 4, 0x10000000u);
        xWriter.WriteEndMarker();
        Load(xWriter);
    }
    EXPECT_GE(xRefusals.Count(), 4u);
    EXPECT_TRUE(xRefusals.HasMessage("skybox chunk version 11"));
    EXPECT_EQ(Slots(), "a,b,c,d,e,f,g,h");
    EXPECT_EQ(Tevra_Skybox::GetSkyColour().y, 20.0f);
}

TEST(Tevra_Skybox, TheObjectColourByteIsHalfTheColourRoundedToEven)
{
    EXPECT_EQ(Tevra_Skybox::ObjectColourByte(255.0f), 128);
    EXPECT_EQ(Tevra_Skybox::ObjectColourByte(253.0f), 126);
    EXPECT_EQ(Tevra_Skybox::ObjectColourByte(0.0f), 0);
    EXPECT_EQ(Tevra_Skybox::ObjectColourByte(1000.0f), 255);
}
