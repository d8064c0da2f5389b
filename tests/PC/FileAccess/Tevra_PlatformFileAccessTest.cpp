/*
 * Checks file access through numbered handles, using handle 0 for the files themselves. Open maps
 * a file through a window and lets it be read at once, while PlatformFileAccess_LoadAsync has
 * another thread read it in pieces, and Read is refused until GetAsyncStatus reports it loaded. A
 * hook called for every piece lets the tests hold or slow that thread, which makes the timing
 * predictable. The fixture initialises the system before each test, then checks that handle 0 is
 * closed and shuts the system down.
 */
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"

#include "Support/AssertCapture.h"
#include "Support/TempFolder.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace
{
// Adding u >> 8 keeps the bytes from repeating every 256: byte 1 is 7 and byte 257 is 8. A read
// that is off by a whole block therefore shows up.
std::vector<u8> Pattern(std::size_t uSize)
{
    std::vector<u8> xBytes(uSize);
    for (std::size_t u = 0; u < uSize; ++u)
        xBytes[u] = static_cast<u8>(u * 7 + (u >> 8));
    return xBytes;
}

class Tevra_PlatformFileAccessTest : public ::testing::Test
{
protected:
    void SetUp() override { Tevra_PlatformFileAccess::Initialise(); }
    void TearDown() override
    {
        Tevra_PlatformFileAccess::SetReadPieceHook(nullptr);
        // Asked before Shutdown, which closes a file left open and would hide that the test forgot
        // to.
        EXPECT_FALSE(Tevra_PlatformFileAccess::IsOpen(0));
        Tevra_PlatformFileAccess::Shutdown();
    }

    // Polls up to 5000 times with 1 ms pauses, so a stuck load ends after some five seconds with
    // ASYNC_LOADING returned, and the caller's check fails instead of hanging. A failed load ends
    // the loop at once.
    s32 WaitForLoad(s32 iHandle)
    {
        s32 iStatus = Tevra_PlatformFileAccess::ASYNC_LOADING;
        for (int i = 0; i < 5000 && iStatus == Tevra_PlatformFileAccess::ASYNC_LOADING; ++i)
        {
            iStatus = Tevra_PlatformFileAccess::GetAsyncStatus(iHandle);
            if (iStatus == Tevra_PlatformFileAccess::ASYNC_LOADING)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return iStatus;
    }

    TempFolder m_xFolder;
};

// Atomic because the hooks run on the reader's thread while the test sets or reads these from its
// own.
std::atomic<bool> s_bReleaseReader{false};
std::atomic<u32> s_uPiecesRead{0};

// Blocks the reader on piece 0 until the test sets the release flag, so the load cannot finish
// early. Later pieces pass straight through.
void HoldFirstPiece(u32 uPiece)
{
    ++s_uPiecesRead;
    while (uPiece == 0 && !s_bReleaseReader.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void SlowPieces(u32)
{
    ++s_uPiecesRead;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
} // namespace

TEST_F(Tevra_PlatformFileAccessTest, MappedReadsDeliverTheFileAndRefuseToPassItsEnd)
{
    const std::vector<u8> xBytes = Pattern(1000);
    m_xFolder.WriteFile("data.bin", xBytes);
    // The name differs in case from the file on disk, so the lookup has to ignore case.
    ASSERT_TRUE(Tevra_PlatformFileAccess::Open(0, (m_xFolder / "DATA.BIN").c_str()));
    EXPECT_EQ(Tevra_PlatformFileAccess::GetFileSize(0), 1000u);

    u8 aucRead[600];
    ASSERT_TRUE(Tevra_PlatformFileAccess::Read(0, aucRead, 10));
    EXPECT_EQ(0, std::memcmp(aucRead, xBytes.data(), 10));
    // 10 bytes read and 389 skipped put the position at 399; the next 600 bring it to 999 of 1000.
    EXPECT_TRUE(Tevra_PlatformFileAccess::Skip(0, 389));
    ASSERT_TRUE(Tevra_PlatformFileAccess::Read(0, aucRead, 600));
    EXPECT_EQ(0, std::memcmp(aucRead, xBytes.data() + 399, 600));
    // One byte is left: two cannot be read, and the position stays where it was.
    EXPECT_FALSE(Tevra_PlatformFileAccess::Read(0, aucRead, 2));
    EXPECT_EQ(Tevra_PlatformFileAccess::GetReadPosition(0), 999u);
    ASSERT_TRUE(Tevra_PlatformFileAccess::Read(0, aucRead, 1));
    EXPECT_EQ(aucRead[0], xBytes[999]);
    // A skip past the end is accepted; the read after it fails.
    EXPECT_TRUE(Tevra_PlatformFileAccess::Skip(0, 5000));
    EXPECT_FALSE(Tevra_PlatformFileAccess::Read(0, aucRead, 1));
    EXPECT_TRUE(Tevra_PlatformFileAccess::Close(0));
    EXPECT_FALSE(Tevra_PlatformFileAccess::Close(0));
}

TEST_F(Tevra_PlatformFileAccessTest, AReadAcrossTheWindowBoundaryIsContiguous)
{
    // A sparse file just over one window long, with marked bytes on both sides of the boundary.
    const std::string xPath = m_xFolder / "large.bin";
    FILE* pxFile = std::fopen(xPath.c_str(), "wb");
    ASSERT_TRUE(pxFile);
    const long iBoundary = Tevra_PlatformFileAccess::WINDOW_BYTES;
    const u8 aucMarks[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Seeking past the end before writing leaves a hole that reads back as zeros, so the large
    // file needs little disk space or time.
    std::fseek(pxFile, iBoundary - 4, SEEK_SET);
    std::fwrite(aucMarks, 1, 8, pxFile);
    std::fseek(pxFile, iBoundary + 100, SEEK_SET);
    std::fputc(9, pxFile);
    std::fclose(pxFile);

    ASSERT_TRUE(Tevra_PlatformFileAccess::Open(0, xPath.c_str()));
    // Starting 6 bytes before the boundary, the 12 bytes read are two zeros, the eight marks and
    // two zeros, with the window change falling between marks 4 and 5.
    ASSERT_TRUE(Tevra_PlatformFileAccess::Skip(0, iBoundary - 6));
    u8 aucRead[12] = {};
    ASSERT_TRUE(Tevra_PlatformFileAccess::Read(0, aucRead, 12));
    const u8 aucExpected[12] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0};
    EXPECT_EQ(0, std::memcmp(aucRead, aucExpected, 12));
    // The read ended at the boundary + 6, so 94 more lead to the single 9 at + 100.
    ASSERT_TRUE(Tevra_PlatformFileAccess::Skip(0, 94));
    ASSERT_TRUE(Tevra_PlatformFileAccess::Read(0, aucRead, 1));
    EXPECT_EQ(aucRead[0], 9);
    EXPECT_TRUE(Tevra_PlatformFileAccess::Close(0));
}

TEST_F(Tevra_PlatformFileAccessTest, EmptyOrMissingFilesCannotBeMapped)
{
    m_xFolder.WriteFile("empty.bin", std::vector<u8>());
    EXPECT_FALSE(Tevra_PlatformFileAccess::Open(0, (m_xFolder / "empty.bin").c_str()));
    EXPECT_FALSE(Tevra_PlatformFileAccess::Open(0, (m_xFolder / "missing.bin").c_str()));
    // A folder is refused just as a missing file is.
    EXPECT_FALSE(Tevra_PlatformFileAccess::Open(0, m_xFolder.Path().c_str()));
    EXPECT_FALSE(Tevra_PlatformFileAccess::OpenFromMemory(0, "abc", 3));
    EXPECT_FALSE(Tevra_PlatformFileAccess::IsOpen(0));

    // The same empty file loads asynchronously at once.
    ASSERT_TRUE(PlatformFileAccess_LoadAsync(0, (m_xFolder / "empty.bin").c_str()));
    EXPECT_EQ(Tevra_PlatformFileAccess::GetAsyncStatus(0), Tevra_PlatformFileAccess::ASYNC_LOADED);
    EXPECT_TRUE(Tevra_PlatformFileAccess::Close(0));
}

TEST_F(Tevra_PlatformFileAccessTest, AsynchronousReadsWaitForTheLoad)
{
    // The 17 extra bytes make the last piece a short one, and they are what is compared after the
    // load.
    const std::vector<u8> xBytes = Pattern(3 * Tevra_PlatformFileAccess::ASYNC_PIECE_BYTES + 17);
    m_xFolder.WriteFile("async.bin", xBytes);
    // The flag is static and the hook reads it on the other thread, so it is cleared, and the hook
    // set, before the load starts.
    s_bReleaseReader = false;
    Tevra_PlatformFileAccess::SetReadPieceHook(&HoldFirstPiece);
    ASSERT_TRUE(PlatformFileAccess_LoadAsync(0, (m_xFolder / "async.bin").c_str()));
    EXPECT_EQ(Tevra_PlatformFileAccess::GetAsyncStatus(0), Tevra_PlatformFileAccess::ASYNC_LOADING);
    u8 aucRead[32];
    {
        AssertCapture xCapture;
        // The reader is still held at piece 0, so this refusal doesn't depend on timing.
        EXPECT_FALSE(Tevra_PlatformFileAccess::Read(0, aucRead, 4));
        EXPECT_TRUE(xCapture.HasMessage("Asyncronous loading hasn't finished yet"));
    }
    s_bReleaseReader = true;
    ASSERT_EQ(WaitForLoad(0), Tevra_PlatformFileAccess::ASYNC_LOADED);
    ASSERT_TRUE(Tevra_PlatformFileAccess::Skip(0, 3 * Tevra_PlatformFileAccess::ASYNC_PIECE_BYTES));
    ASSERT_TRUE(Tevra_PlatformFileAccess::Read(0, aucRead, 17));
    EXPECT_EQ(0, std::memcmp(aucRead, xBytes.data() + 3 * Tevra_PlatformFileAccess::ASYNC_PIECE_BYTES, 17));
    EXPECT_FALSE(Tevra_PlatformFileAccess::Read(0, aucRead, 1));
    EXPECT_TRUE(Tevra_PlatformFileAccess::Close(0));
}

TEST_F(Tevra_PlatformFileAccessTest, ClosingALoadInFlightStopsItsReader)
{
    // 256 pieces at a millisecond each: the close comes long before the reader could finish.
    m_xFolder.WriteFile("slow.bin", Pattern(256 * Tevra_PlatformFileAccess::ASYNC_PIECE_BYTES));
    // The counter is static and has to start from zero for the limit below to mean anything.
    s_uPiecesRead = 0;
    Tevra_PlatformFileAccess::SetReadPieceHook(&SlowPieces);
    ASSERT_TRUE(PlatformFileAccess_LoadAsync(0, (m_xFolder / "slow.bin").c_str()));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(Tevra_PlatformFileAccess::Close(0));
    // About five pieces fit into the 5 ms wait. A Close that let the load run to its end would
    // bring the count to 256, so staying under 200 shows the reader was stopped, with ample room
    // for a slow machine.
    EXPECT_LT(s_uPiecesRead.load(), 200u);
    EXPECT_FALSE(Tevra_PlatformFileAccess::IsOpen(0));
}

TEST_F(Tevra_PlatformFileAccessTest, ShutdownReportsAndClosesAFileLeftOpen)
{
    m_xFolder.WriteFile("left.bin", Pattern(100));
    ASSERT_TRUE(PlatformFileAccess_LoadAsync(0, (m_xFolder / "left.bin").c_str()));
    AssertCapture xCapture;
    // The load isn't waited for, so its reader may still be running here. TearDown calls Shutdown
    // a second time, which must cope with nothing being open.
    Tevra_PlatformFileAccess::Shutdown();
    EXPECT_TRUE(xCapture.HasMessage("File with handle 0 wasn't closed."));
    EXPECT_FALSE(Tevra_PlatformFileAccess::IsOpen(0));
}

TEST_F(Tevra_PlatformFileAccessTest, FileExistsNeedsNoHandle)
{
    m_xFolder.WriteFile("Sub/Here.txt", "x");
    m_xFolder.WriteFile("open.bin", Pattern(10));
    // Keeps handle 0 occupied, so the lookups below have to work without it.
    ASSERT_TRUE(Tevra_PlatformFileAccess::Open(0, (m_xFolder / "open.bin").c_str()));
    EXPECT_TRUE(Tevra_PlatformFileAccess::FileExists((m_xFolder / "sub\\here.TXT").c_str()));
    EXPECT_FALSE(Tevra_PlatformFileAccess::FileExists((m_xFolder / "sub\\gone.txt").c_str()));
    // A folder does not count as a file, even when its name matches.
    EXPECT_FALSE(Tevra_PlatformFileAccess::FileExists((m_xFolder / "Sub").c_str()));
    EXPECT_TRUE(Tevra_PlatformFileAccess::Close(0));
}

TEST_F(Tevra_PlatformFileAccessTest, InvalidHandlesAreReportedAndRefused)
{
    AssertCapture xCapture;
    u8 ucByte;
    EXPECT_FALSE(Tevra_PlatformFileAccess::Read(1, &ucByte, 1));
    EXPECT_FALSE(Tevra_PlatformFileAccess::Skip(-1, 1));
    // The number of handles is itself the first value past the valid range, as -1 is the last one
    // before it.
    EXPECT_FALSE(Tevra_PlatformFileAccess::Close(TEVRA_MAX_OPEN_FILES));
    EXPECT_EQ(xCapture.Count(), 3u);
    // Emptied so that the message checked below can only come from the next call.
    xCapture.Clear();
    // Handle 0 is in range but has no file, which gives a message and ASYNC_FAILED, so a caller
    // that polls doesn't wait for ever.
    EXPECT_EQ(Tevra_PlatformFileAccess::GetAsyncStatus(0), Tevra_PlatformFileAccess::ASYNC_FAILED);
    EXPECT_TRUE(xCapture.HasMessage("No file open with specified handle."));
}
