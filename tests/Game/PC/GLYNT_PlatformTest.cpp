/*
 * Checks the save-file and level-load halves of GLYNT_Platform against real folders on disk. The
 * save tests redirect the home folder first, then call InitSavePath, which settles the path that
 * GetSavePath returns and that the reads and writes use. A level load runs from PrepareLevelLoad
 * through the load, or its one fallback, to FinishLevelLoad. These functions are called without an
 * object, so the path, the pause setting and the prepared level outlast each call, and every test
 * sets up what it relies on.
 */
#include "Game/Independent/Platform/GLYNT_Platform.h"

#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "Support/AssertCapture.h"
#include "Support/TempFolder.h"
#include "Support/TemporaryHome.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

TEST(GLYNT_Platform, SavePathIsMadeUnderTheDocumentsFolder)
{
    TemporaryHome xHome;
    GLYNT_Platform::InitSavePath();
    const fs::path xExpected = xHome.Path() / "Documents" / "Tolvarent" / "GLYNT" / "GLYNT_SaveFile.dat";
    EXPECT_EQ(fs::path(GLYNT_Platform::GetSavePath()), xExpected);
    EXPECT_TRUE(fs::is_directory(xExpected.parent_path()));

    // Folders that exist already are fine.
    GLYNT_Platform::InitSavePath();
    EXPECT_EQ(fs::path(GLYNT_Platform::GetSavePath()), xExpected);
}

TEST(GLYNT_Platform, XdgDocumentsFolderIsPreferred)
{
    TemporaryHome xHome;
    const fs::path xDocuments = xHome.Path() / "Papers";
    // Set before InitSavePath, because the path is settled there; the final 1 replaces a value
    // already in the environment.
    setenv("XDG_DOCUMENTS_DIR", xDocuments.c_str(), 1);
    GLYNT_Platform::InitSavePath();
    EXPECT_EQ(fs::path(GLYNT_Platform::GetSavePath()), xDocuments / "Tolvarent" / "GLYNT" / "GLYNT_SaveFile.dat");
    // The fallback folder must not be made as well when the preferred one is used.
    EXPECT_FALSE(fs::exists(xHome.Path() / "Documents"));
}

TEST(GLYNT_Platform, WithoutAUsableFolderTheFileStaysInTheCurrentDirectory)
{
    TemporaryHome xHome;
    // A file where the company folder belongs.
    fs::create_directories(xHome.Path() / "Documents");
    // The unnamed stream closes at the end of this statement, so the file is on disk before
    // InitSavePath tries to make a folder of the same name.
    std::ofstream(xHome.Path() / "Documents" / "Tolvarent") << "not a folder";
    GLYNT_Platform::InitSavePath();
    EXPECT_STREQ(GLYNT_Platform::GetSavePath(), "GLYNT_SaveFile.dat");

    unsetenv("HOME");
    GLYNT_Platform::InitSavePath();
    EXPECT_STREQ(GLYNT_Platform::GetSavePath(), "GLYNT_SaveFile.dat");
}

TEST(GLYNT_Platform, WritesThroughATemporaryFileAndReadsWholeFilesOnly)
{
    TemporaryHome xHome;
    GLYNT_Platform::InitSavePath();
    const fs::path xSave = GLYNT_Platform::GetSavePath();

    const std::vector<u8> xFirst(100, 0x11);
    ASSERT_TRUE(GLYNT_Platform::WriteSaveFile(xFirst.data(), static_cast<u32>(xFirst.size())));
    // Shorter than the first write on purpose: writing over the old file in place would leave it
    // 100 bytes long, while a replaced file has 40.
    const std::vector<u8> xSecond(40, 0x22);
    ASSERT_TRUE(GLYNT_Platform::WriteSaveFile(xSecond.data(), static_cast<u32>(xSecond.size())));
    EXPECT_EQ(fs::file_size(xSave), 40u);
    // Counts the folder's entries: one means that only the save file is left and no temporary file
    // beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(xSave.parent_path()), fs::directory_iterator()), 1);

    std::vector<u8> xBuffer(64);
    u32 uSize = 0;
    ASSERT_TRUE(GLYNT_Platform::ReadSaveFile(xBuffer.data(), 64, uSize));
    EXPECT_EQ(uSize, 40u);
    EXPECT_EQ(xBuffer[39], 0x22);
    // A file longer than any save file is refused rather than cut.
    EXPECT_FALSE(GLYNT_Platform::ReadSaveFile(xBuffer.data(), 39, uSize));

    // A write that cannot complete leaves the old file as it was.
    fs::remove(xSave);
    // A folder at the save path makes the last step fail, since a plain file cannot be renamed
    // over a directory.
    fs::create_directory(xSave);
    EXPECT_FALSE(GLYNT_Platform::WriteSaveFile(xFirst.data(), static_cast<u32>(xFirst.size())));
    EXPECT_TRUE(fs::is_directory(xSave));
    // The failed write has to clear away its temporary file too, so the folder is still the only
    // entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(xSave.parent_path()), fs::directory_iterator()), 1);

    fs::remove(xSave);
    EXPECT_FALSE(GLYNT_Platform::ReadSaveFile(xBuffer.data(), 64, uSize));
}

// Bots share the player's save folder: two programs writing at once each replace the file whole.
TEST(GLYNT_Platform, WritesAtOnceEachLeaveAWholeFile)
{
    TemporaryHome xHome;
    GLYNT_Platform::InitSavePath();
    const fs::path xSave = GLYNT_Platform::GetSavePath();
    const std::vector<u8> xLong(3000, 0x33);
    const std::vector<u8> xShort(1000, 0x44);
    // Atomic because both threads may clear it; nothing sets it again, so a single failed write
    // out of the 80 still shows after the joins.
    std::atomic<bool> bAllWritten{true};
    auto Write = [&](const std::vector<u8>& rxData) {
        for (int i = 0; i < 40; ++i)
            if (!GLYNT_Platform::WriteSaveFile(rxData.data(), static_cast<u32>(rxData.size())))
                bAllWritten = false;
    };
    // std::thread copies its arguments, so std::cref passes the vector itself; both vectors
    // outlive the threads, which are joined below.
    std::thread xFirst(Write, std::cref(xLong));
    std::thread xSecond(Write, std::cref(xShort));
    xFirst.join();
    xSecond.join();
    EXPECT_TRUE(bAllWritten);

    std::vector<u8> xBuffer(4000);
    u32 uSize = 0;
    ASSERT_TRUE(GLYNT_Platform::ReadSaveFile(xBuffer.data(), 4000, uSize));
    xBuffer.resize(uSize);
    // The two differ in length and fill, so a mixture, such as 1000 bytes of 0x44 followed by 2000
    // of 0x33, equals neither.
    EXPECT_TRUE(xBuffer == xLong || xBuffer == xShort) << uSize;
    EXPECT_EQ(std::distance(fs::directory_iterator(xSave.parent_path()), fs::directory_iterator()), 1);
}

TEST(GLYNT_Platform, LevelLoadFallsBackToTheTvxFileOnce)
{
    // Starts from true so that both the switch to false during the load and the return to true
    // after it can be seen.
    GLYNT_Platform::SetPauseWhenInactive(true);
    ASSERT_TRUE(GLYNT_Platform::PrepareLevelLoad("environments/Dock.pc"));
    EXPECT_FALSE(GLYNT_Platform::GetPauseWhenInactive());
    ASSERT_NE(GLYNT_Platform::GetLevelFallbackPath(), nullptr);
    EXPECT_EQ(GLYNT_Platform::GetLevelFallbackPath(), nullptr); // only once
    EXPECT_TRUE(GLYNT_Platform::FinishLevelLoad());
    EXPECT_TRUE(GLYNT_Platform::GetPauseWhenInactive());

    // The first request used up the fallback, so it takes a new preparation to get a path to
    // compare.
    ASSERT_TRUE(GLYNT_Platform::PrepareLevelLoad("environments/Dock.pc"));
    EXPECT_STREQ(GLYNT_Platform::GetLevelFallbackPath(), "environments\\Dock.tvx");
    GLYNT_Platform::FinishLevelLoad();

    // A level that already names the fallback type has nothing to fall back to, whatever the case
    // of its extension.
    ASSERT_TRUE(GLYNT_Platform::PrepareLevelLoad("Environments/Dock.TVX"));
    EXPECT_EQ(GLYNT_Platform::GetLevelFallbackPath(), nullptr);
    GLYNT_Platform::FinishLevelLoad();
    EXPECT_FALSE(GLYNT_Platform::PrepareLevelLoad(nullptr));

    // The setting ends up the opposite of the argument: true turns pausing off and false turns it
    // on.
    GLYNT_Platform::UpdatePauseWhenInactive(true);
    EXPECT_FALSE(GLYNT_Platform::GetPauseWhenInactive());
    GLYNT_Platform::UpdatePauseWhenInactive(false);
    EXPECT_TRUE(GLYNT_Platform::GetPauseWhenInactive());
}

TEST(GLYNT_Platform, MissionPath)
{
    GLYNT_Mission* pxMission = GLYNT_Mission::Create();
    pxMission->m_strName = "Harbour";
    EXPECT_EQ(GLYNT_Platform::GetMissionPath(pxMission), "environments/Harbour.pc");
    GLYNT_Mission::Destroy(pxMission);

    // Must exist before the null call, whose assert message it collects.
    AssertCapture xCapture;
    EXPECT_EQ(GLYNT_Platform::GetMissionPath(nullptr), "");
    EXPECT_TRUE(xCapture.HasMessage("NULL mission passed"));
}

TEST(GLYNT_Platform, LevelLoadTriesTheTvxFileWhenThePlatformFileFails)
{
    TempFolder xData;
    Tevra_FileAccess::Initialise();
    Tevra_PlatformPath::SetDataRoot(xData.Path().c_str());
    Tevra_ChunkWriter xWriter;
    // An end marker alone is enough for a level file that loads; no Dock.pc is written, so the
    // first LoadLevel below has to fail.
    xWriter.WriteEndMarker();
    xData.MakeFolder("Environments");
    ASSERT_TRUE(xWriter.SaveToFile(xData / "Environments/Dock.tvx"));

    ASSERT_TRUE(GLYNT_Platform::PrepareLevelLoad("environments/Dock.pc"));
    EXPECT_FALSE(GLYNT_Platform::LoadLevel());
    EXPECT_TRUE(GLYNT_Platform::LoadLevelFallback());
    EXPECT_FALSE(GLYNT_Platform::LoadLevelFallback()); // once per preparation
    GLYNT_Platform::FinishLevelLoad();

    // The file on disk is Environments/Dock.tvx, so this also needs a lookup that ignores case in
    // folder, name and extension.
    ASSERT_TRUE(GLYNT_Platform::PrepareLevelLoad("environments/dock.TVX"));
    EXPECT_TRUE(GLYNT_Platform::LoadLevel());
    GLYNT_Platform::FinishLevelLoad();

    // Undoes the setup in reverse order, so the data root does not go on pointing into this test's
    // folder.
    Tevra_PlatformPath::SetDataRoot(nullptr);
    Tevra_FileAccess::Shutdown();
}
