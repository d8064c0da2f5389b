/*
 * Follows replaceable sounds from a written resource file into memory and onto the audio device.
 * Loading the file makes the sound IDs known but brings in no samples; those are read from the
 * same file when a sound is loaded or swapped in. The file therefore has to stay in place after
 * LoadFile, and the tests move, cut or delete it to show when it is read.
 */
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Sound/Tevra_PlatformSound.h"
#include "Independent/Startup/Tevra_StartupPlatform.h"
#include "PC/Sound/Tevra_OpenAL.h"
#include "PC/Sound/Tevra_PC_ReplaceableSounds.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "tests/Independent/Sound/SoundTestSupport.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"
#include "tools/ContentWriter/Tevra_PCResourceChunks.h"
#include "tools/ContentWriter/Tevra_SoundContent.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace
{
// Replaceable sounds read from a resource file made by the content writer, on the loopback device.
class ReplaceableSoundsTest : public SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        Tevra_Chunk_ResourceFile_PC::Initialise();
        Tevra_Chunk_ResourceFile_PC::SoundHooks xHooks;
        xHooks.pfnStart = &Platform_InitialiseReplaceableSounds;
        xHooks.pfnAdd = &Platform_AddReplaceableSound;
        Tevra_Chunk_ResourceFile_PC::SetSoundHooks(xHooks);
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp, so the loader drops its pointers to the platform
        // functions before anything shuts down.
        Tevra_Chunk_ResourceFile_PC::SetSoundHooks({});
        Tevra_Chunk_ResourceFile_PC::Shutdown();
        SoundTest::TearDown();
    }

    // A table of the sound IDs, each a short tone, written plain.
    std::string WriteTable(const std::vector<u32>& xIDs)
    {
        std::vector<Tevra_PCResourceChunks::ReplaceableImage> xSounds;
        for (u32 uID : xIDs)
        {
            Tevra_SoundContent::Synthesis xVoice;
            xVoice.fSeconds = 0.2f;
            // The last digit of the ID picks the pitch: 700 gives 300 Hz, 701 gives 320 Hz, and
            // 710 gives 300 Hz again.
            xVoice.fToneHz = 300.0f + static_cast<f32>(uID % 10) * 20.0f;
            xSounds.push_back({uID, Tevra_SoundContent::MakeSynthesisedWave(xVoice, 22050, 1, 16)});
        }
        Tevra_ChunkWriter xWriter;
        Tevra_PCResourceChunks::WriteReplaceableSounds(xWriter, "dialogue", xSounds);
        xWriter.WriteEndMarker();
        // The counter gives each table its own file, so a second table does not overwrite one
        // whose sounds are still to be read.
        const std::string xPath = m_xFolder / ("dialogue" + std::to_string(m_uFiles++) + ".tvx");
        EXPECT_TRUE(xWriter.SaveToFile(xPath));
        return xPath;
    }

    // The sound system is asked by sound ID, but the in-memory check and the device by loaded
    // index.
    static s32 Index(s32 eSoundID) { return Tevra_Sound_System::GetLoadedSoundIndex(eSoundID); }
    static bool InMemory(s32 eSoundID) { return Tevra_PC_ReplaceableSounds::IsInMemory(Index(eSoundID)); }
};
} // namespace

TEST_F(ReplaceableSoundsTest, SoundsLoadOnDemandSwapAndGoAtEachLevelReset)
{
    const std::string xPath = WriteTable({700, 701, 702});
    ASSERT_TRUE(Tevra_Chunk_Loaders::LoadFile(xPath.c_str()));
    for (s32 eID : {700, 701, 702})
    {
        EXPECT_TRUE(Tevra_Sound_System::IsSoundLoaded(eID));
        EXPECT_FALSE(InMemory(eID));
        EXPECT_FALSE(Tevra_DirectSound::IsSoundLoaded(Index(eID)));
    }

    ASSERT_TRUE(Tevra_Sound_System::LoadReplaceableSound(700));
    EXPECT_TRUE(InMemory(700));
    EXPECT_TRUE(Tevra_DirectSound::IsSoundLoaded(Index(700)));
    // A line that is in memory plays.
    const s32 iHandle = Tevra_Sound_System::CreateSound(700);
    EXPECT_TRUE(Tevra_Sound_System::PlaySound(iHandle, false));
    EXPECT_GT(Render(1024).Total(), 0.01f);
    s32 iDestroy = iHandle;
    Tevra_Sound_System::DestroySound(iDestroy);

    // Loading it again reads nothing: the file may even be gone.
    const std::string xMoved = xPath + ".away";
    // With the file out of reach, a load that tried to read it would fail. It is moved back
    // afterwards because the swap to 701 needs it.
    std::filesystem::rename(xPath, xMoved);
    EXPECT_TRUE(Tevra_Sound_System::LoadReplaceableSound(700));
    std::filesystem::rename(xMoved, xPath);

    // The played take gives its place to the next.
    EXPECT_TRUE(Tevra_Sound_System::SwapReplaceableSound(700, 701));
    EXPECT_FALSE(InMemory(700));
    EXPECT_FALSE(Tevra_DirectSound::IsSoundLoaded(Index(700)));
    EXPECT_TRUE(InMemory(701));
    EXPECT_TRUE(Tevra_Sound_System::SwapReplaceableSound(701, 701));

    // A level reset lets every one go; the next load reads the file again.
    Tevra_Sound_System::Reset();
    EXPECT_FALSE(InMemory(701));
    EXPECT_FALSE(Tevra_DirectSound::IsSoundLoaded(Index(701)));
    // LoadFile is not called again, so the table has to outlive the reset although the samples do
    // not.
    EXPECT_TRUE(Tevra_Sound_System::LoadReplaceableSound(701));
    EXPECT_TRUE(InMemory(701));
}

TEST_F(ReplaceableSoundsTest, SoundsLoadedWholeAnswerForThemselvesAndMissingDataIsRefused)
{
    ASSERT_TRUE(LoadSounds({{600, 1, 0.2f, "whole"}, {601, 1, 0.2f, "whole2"}}));
    const std::string xPath = WriteTable({700, 701});
    ASSERT_TRUE(Tevra_Chunk_Loaders::LoadFile(xPath.c_str()));
    InputRefusalCapture xRefusals;
    EXPECT_TRUE(Tevra_Sound_System::LoadReplaceableSound(600));
    EXPECT_TRUE(Tevra_Sound_System::SwapReplaceableSound(600, 601));
    EXPECT_EQ(xRefusals.Count(), 0u);

    // The file was cut after its table was read: the sound is refused, the program goes on.
    std::filesystem::resize_file(xPath, std::filesystem::file_size(xPath) - 300);
    // The sounds are handed to the writer in ID order, so the cut falls on 701. Its samples take
    // 0.2 x 22050 x 2 = 8820 bytes, far more than the 300 removed.
    EXPECT_FALSE(Tevra_Sound_System::LoadReplaceableSound(701));
    EXPECT_FALSE(InMemory(701));
    EXPECT_TRUE(xRefusals.HasMessage("is damaged"));
    std::filesystem::remove(xPath);
    // 700 was never loaded, so this load has to open the file and fails there, with a different
    // message from the damaged one.
    EXPECT_FALSE(Tevra_Sound_System::LoadReplaceableSound(700));
    EXPECT_TRUE(xRefusals.HasMessage("Failed to open file for replaceable sound."));
}

TEST_F(ReplaceableSoundsTest, ASecondTableInOneRunIsReported)
{
    ASSERT_TRUE(Tevra_Chunk_Loaders::LoadFile(WriteTable({700}).c_str()));
    AssertCapture xAsserts;
    // The path is a temporary string that is gone once LoadFile returns, so the later load of 710
    // cannot rely on the pointer passed here.
    ASSERT_TRUE(Tevra_Chunk_Loaders::LoadFile(WriteTable({710}).c_str()));
    EXPECT_TRUE(xAsserts.HasMessage("Replaceable sounds loaded twice?"));
    // The second table's file holds its sounds.
    EXPECT_TRUE(Tevra_Sound_System::LoadReplaceableSound(710));
}
