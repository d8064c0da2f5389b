/*
 * Exercises the file access layer against real files in a temporary folder, from opening and word
 * reads through strings, text lines and compressed data to background loading. Each test writes
 * its bytes, opens them through the static Tevra_FileAccess interface, and compares what comes
 * back with what was written. The layer holds shared state, so it is initialised before and shut
 * down after each test, and a successful open is expected to give handle 0. Refused calls are
 * checked through capture objects that collect the messages raised while they are in scope.
 */
#include "Independent/FileAccess/Tevra_FileAccess.h"

#include "Independent/Compression/Tevra_HuffmanReader.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

namespace
{
// The folder is a member, so it is built before SetUp and destroyed after TearDown: the files
// outlive the shutdown of the layer that reads them.
class Tevra_FileAccessTest : public ::testing::Test
{
protected:
    void SetUp() override { Tevra_FileAccess::Initialise(); }
    void TearDown() override { Tevra_FileAccess::Shutdown(); }

    // Returns the full path by value. Callers that pass Write(...).c_str() straight to an open
    // rely on the temporary string lasting until the end of that full expression.
    std::string Write(const std::string& xName, const std::vector<u8>& xBytes)
    {
        m_xFolder.WriteFile(xName, xBytes);
        return m_xFolder / xName;
    }

    TempFolder m_xFolder;
};

// Reads four bytes as a little-endian word. A failed read is recorded without ending the test, and
// the zeroed buffer keeps the returned value defined.
u32 ReadWord(s32 iFileHandle)
{
    u8 aucWord[4] = {};
    EXPECT_TRUE(Tevra_FileAccess::Read(iFileHandle, aucWord, 4));
    return Tevra_ReadLE32(aucWord);
}
} // namespace

TEST_F(Tevra_FileAccessTest, OneFileAtATime)
{
    const std::string xFirst = Write("first.bin", {1, 2, 3, 4});
    const std::string xSecond = Write("second.bin", {5, 6, 7, 8});
    const s32 iFileHandle = Tevra_FileAccess::Open(xFirst.c_str());
    ASSERT_EQ(iFileHandle, 0);
    EXPECT_STREQ(Tevra_FileAccess::GetFileName(iFileHandle), xFirst.c_str());
    {
        // Scoped to this block, so only the refused second open is captured.
        AssertCapture xCapture;
        DebugOutputCapture xOutput;
        EXPECT_EQ(Tevra_FileAccess::Open(xSecond.c_str()), TEVRA_INVALID_HANDLE);
        EXPECT_TRUE(xCapture.HasMessage("Too many files open"));
        EXPECT_NE(xOutput.Text().find("Unable to open file \"" + xSecond + "\" (too many files open.)\n"),
                  std::string::npos);
    }
    // Whether a file exists is answered without a handle, so it works while a resource file is open.
    EXPECT_TRUE(Tevra_PlatformFileAccess::FileExists(xSecond.c_str()));
    // Bytes 1, 2, 3, 4 in little-endian order. Getting the first word also shows that the refused
    // open did not disturb the first file's position.
    EXPECT_EQ(ReadWord(iFileHandle), 0x04030201u);
    Tevra_FileAccess::Close(iFileHandle);

    // A failed open must not use up the only handle; the open after it still gets 0.
    EXPECT_EQ(Tevra_FileAccess::Open((m_xFolder / "missing.bin").c_str()), TEVRA_INVALID_HANDLE);
    const s32 iAgain = Tevra_FileAccess::Open(xSecond.c_str());
    ASSERT_EQ(iAgain, 0);
    Tevra_FileAccess::Close(iAgain);
}

TEST_F(Tevra_FileAccessTest, StringsTakeWholeWordsAndKeepTheFileInStep)
{
    Tevra_ChunkWriter xWriter(false);
    struct Case
    {
        const char* pcText; // null: the no-string word
        u32 uWords;
    };
    // The word count covers the text and its NUL, rounded up to four bytes: "abc" takes 4 bytes,
    // so 1 word; "abcd" takes 5, padded to 8, so 2; the 14 characters of the last text take 15,
    // padded to 16, so 4. The empty string still needs a word for its NUL.
    const Case axCases[] = {{nullptr, 1}, {"abc", 1}, {"abcd", 2}, {"", 1}, {"a longer text!", 4}};
    for (const Case& rxCase : axCases)
    {
        xWriter.WriteString(rxCase.pcText);
        // A marker after each string: a read that consumes too few or too many words makes the
        // next ReadWord miss it.
        xWriter.WriteU32(0xC0FFEE);
    }
    // A string longer than the buffer: cut to 512 characters and passed over to its end.
    const std::string xLong(600, 'L');
    xWriter.WriteString(xLong.c_str(), true);
    xWriter.WriteU32(0xC0FFEE);
    const s32 iFileHandle = Tevra_FileAccess::Open(Write("strings.bin", xWriter.GetData()).c_str());
    ASSERT_NE(iFileHandle, TEVRA_INVALID_HANDLE);

    for (const Case& rxCase : axCases)
    {
        // Seeded with a value no case expects, so an output left unwritten shows up.
        u32 uLength = 99;
        u32 uWords = 99;
        const char* pcRead = Tevra_FileAccess::ReadString(iFileHandle, &uLength, &uWords);
        if (rxCase.pcText)
        {
            ASSERT_NE(pcRead, nullptr);
            EXPECT_STREQ(pcRead, rxCase.pcText);
            EXPECT_EQ(uLength, std::strlen(rxCase.pcText));
        }
        else
        {
            EXPECT_EQ(pcRead, nullptr);
            EXPECT_EQ(uLength, 0u);
        }
        EXPECT_EQ(uWords, rxCase.uWords);
        u32 uLastLength = 99;
        u32 uLastWords = 99;
        // Compares the pointers, not the text: the last string is the very buffer ReadString
        // returned, or null after a no-string word.
        EXPECT_EQ(Tevra_FileAccess::GetLastString(&uLastLength, &uLastWords), pcRead);
        EXPECT_EQ(uLastLength, uLength);
        EXPECT_EQ(uLastWords, uWords);
        EXPECT_EQ(ReadWord(iFileHandle), 0xC0FFEEu);
    }
    {
        AssertCapture xNoAssertion;
        InputRefusalCapture xCapture;
        u32 uLength = 0;
        u32 uWords = 0;
        const char* pcRead = Tevra_FileAccess::ReadString(iFileHandle, &uLength, &uWords);
        EXPECT_TRUE(xCapture.HasMessage("String was too long to read into buffer"));
        EXPECT_TRUE(xNoAssertion.Entries().empty()) << "a file's string is refused, never asserted";
        ASSERT_NE(pcRead, nullptr);
        EXPECT_EQ(uLength, 512u);
        // Building the string from the pointer stops at the NUL, so this also proves a terminator
        // follows the 512th character.
        EXPECT_EQ(std::string(pcRead), std::string(512, 'L'));
        EXPECT_EQ(uWords, 151u); // 600 characters and the NUL, padded to 604 bytes
    }
    EXPECT_EQ(ReadWord(iFileHandle), 0xC0FFEEu);
    Tevra_FileAccess::Close(iFileHandle);
}

TEST_F(Tevra_FileAccessTest, CountsAndHandlesAreChecked)
{
    const s32 iFileHandle = Tevra_FileAccess::Open(Write("data.bin", std::vector<u8>(64, 7)).c_str());
    ASSERT_EQ(iFileHandle, 0);
    u8 aucBuffer[8];
    AssertCapture xCapture;
    EXPECT_FALSE(Tevra_FileAccess::Read(iFileHandle, aucBuffer, 0));
    EXPECT_FALSE(Tevra_FileAccess::Read(iFileHandle, aucBuffer, -3));
    EXPECT_TRUE(xCapture.HasMessage("Invalid number of bytes requested."));
    xCapture.Clear();
    // Unlike a read of 0 bytes, a skip of 0 succeeds, though it still asserts; the position stays
    // at 0.
    EXPECT_TRUE(Tevra_FileAccess::Skip(iFileHandle, 0));
    EXPECT_TRUE(xCapture.HasMessage("Invalid number of bytes specified."));
    EXPECT_EQ(Tevra_FileAccess::GetPosition(iFileHandle), 0u);

    xCapture.Clear();
    // One handle below the range, the first one past the only valid handle 0, and one further out.
    for (s32 iBad : {-1, 1, 7})
    {
        EXPECT_FALSE(Tevra_FileAccess::Read(iBad, aucBuffer, 4));
        EXPECT_FALSE(Tevra_FileAccess::Skip(iBad, 4));
        EXPECT_EQ(Tevra_FileAccess::ReadString(iBad), nullptr);
        EXPECT_EQ(Tevra_FileAccess::GetPosition(iBad), 0u);
        Tevra_FileAccess::Close(iBad);
    }
    // Three bad handles times five calls, one assertion each. The Clear before the loop is needed
    // for this count to hold.
    EXPECT_EQ(xCapture.Count(), 15u);
    EXPECT_TRUE(xCapture.HasMessage("Invalid file handle."));

    // A short read fails and leaves the position; a skip past the end is taken, the read after it fails.
    ASSERT_TRUE(Tevra_FileAccess::Skip(iFileHandle, 60));
    // The file has 64 bytes, so only 4 remain at position 60.
    EXPECT_FALSE(Tevra_FileAccess::Read(iFileHandle, aucBuffer, 8));
    EXPECT_EQ(Tevra_FileAccess::GetPosition(iFileHandle), 60u);
    Tevra_FileAccess::SetPosition(iFileHandle, 5);
    EXPECT_EQ(Tevra_FileAccess::GetPosition(iFileHandle), 5u);
    Tevra_FileAccess::Close(iFileHandle);

    xCapture.Clear();
    // The file is closed first, so the refusal can't come from the handle being in use.
    EXPECT_EQ(Tevra_FileAccess::OpenFromMemory(aucBuffer, sizeof(aucBuffer)), TEVRA_INVALID_HANDLE);
    EXPECT_TRUE(xCapture.HasMessage("platform can't open from memory"));
}

TEST_F(Tevra_FileAccessTest, LinesEndAtLineFeedsAndFitTheBuffer)
{
    const char acText[] = "one\r\ntwo\nthree and more\0rest";
    // The length drops only the literal's own terminator; the NUL inside the text is written to
    // the file.
    const s32 iFileHandle =
        Tevra_FileAccess::Open(Write("lines.txt", std::vector<u8>(acText, acText + sizeof(acText) - 1)).c_str());
    ASSERT_EQ(iFileHandle, 0);
    // Room for five characters and the NUL, so "three and more" comes back as "three".
    char acLine[6];
    // The carriage return is neither counted nor stored, and the line feed is consumed, so the
    // next call starts at "two".
    EXPECT_EQ(Tevra_FileAccess::ReadLine(iFileHandle, acLine, sizeof(acLine)), 3u);
    EXPECT_STREQ(acLine, "one");
    EXPECT_EQ(Tevra_FileAccess::ReadLine(iFileHandle, acLine, sizeof(acLine)), 3u);
    EXPECT_STREQ(acLine, "two");
    EXPECT_EQ(Tevra_FileAccess::ReadLine(iFileHandle, acLine, sizeof(acLine)), 5u);
    EXPECT_STREQ(acLine, "three");
    AssertCapture xCapture;
    EXPECT_EQ(Tevra_FileAccess::ReadLine(iFileHandle, acLine, 0), 0u);
    EXPECT_TRUE(xCapture.HasMessage("uBfrSize"));
    Tevra_FileAccess::Close(iFileHandle);
}

TEST_F(Tevra_FileAccessTest, CompressedFilesReadAsTheirPlainBytes)
{
    std::vector<u8> xPlain = {'T', 'e', 'v', 'r', 'a', ' ', ' ', ' '};
    // A period of 251 doesn't line up with power-of-two block sizes, so data taken from the wrong
    // block doesn't match by chance.
    for (u32 u = 0; u < 5000; ++u)
        xPlain.push_back(static_cast<u8>(u % 251));
    const std::vector<u8> xPacked = Tevra_CompressChunkImage(xPlain);
    const s32 iFileHandle = Tevra_FileAccess::Open(Write("packed.bin", xPacked).c_str());
    ASSERT_EQ(iFileHandle, 0);
    u8 aucMagic[8];
    // The outer magic is read as plain bytes before decoding is switched on, which leaves the
    // position at 8.
    ASSERT_TRUE(Tevra_FileAccess::Read(iFileHandle, aucMagic, 8));
    Tevra_HuffmanReader* pxDecoder = Tevra_FileAccess::SetCompressed(iFileHandle);
    ASSERT_NE(pxDecoder, nullptr);
    EXPECT_TRUE(Tevra_FileAccess::IsCompressed(iFileHandle));
    EXPECT_EQ(Tevra_FileAccess::GetSize(iFileHandle), xPlain.size());
    // The inner magic comes from the decoder itself, so the position still counts from the outer one.
    ASSERT_EQ(pxDecoder->Read(aucMagic, 8), 8u);
    EXPECT_EQ(Tevra_FileAccess::GetPosition(iFileHandle), 8u);

    u8 aucRead[100];
    ASSERT_TRUE(Tevra_FileAccess::Read(iFileHandle, aucRead, 100));
    EXPECT_EQ(0, std::memcmp(aucRead, xPlain.data() + 8, 100));
    // 2500 bytes are skipped in decoded pieces.
    ASSERT_TRUE(Tevra_FileAccess::Skip(iFileHandle, 2500));
    // 8 for the magic, 100 read and 2500 skipped.
    EXPECT_EQ(Tevra_FileAccess::GetPosition(iFileHandle), 2608u);
    ASSERT_TRUE(Tevra_FileAccess::Read(iFileHandle, aucRead, 10));
    EXPECT_EQ(0, std::memcmp(aucRead, xPlain.data() + 2608, 10));
    // Reading past the decoded size fails; the bytes that were there are counted.
    EXPECT_FALSE(Tevra_FileAccess::Skip(iFileHandle, 5000));
    EXPECT_EQ(Tevra_FileAccess::GetPosition(iFileHandle), xPlain.size());

    AssertCapture xCapture;
    EXPECT_EQ(Tevra_FileAccess::SetCompressed(iFileHandle), nullptr);
    EXPECT_TRUE(xCapture.HasMessage("You've already called SetCompressed() for this file."));
    Tevra_FileAccess::Close(iFileHandle);
}

TEST_F(Tevra_FileAccessTest, AsynchronousOpenLoadsInTheBackground)
{
    std::vector<u8> xBytes(20000);
    for (std::size_t u = 0; u < xBytes.size(); ++u)
        xBytes[u] = static_cast<u8>(u);
    const s32 iFileHandle = Tevra_FileAccess::OpenAsync(Write("async.bin", xBytes).c_str());
    ASSERT_EQ(iFileHandle, 0);
    s32 iStatus = Tevra_FileAccess::GetAsyncStatus(iFileHandle);
    // Status 1 means still loading. The loop is bounded, so a load that never ends fails the check
    // below instead of hanging the test.
    for (int i = 0; i < 5000 && iStatus == 1; ++i)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        iStatus = Tevra_FileAccess::GetAsyncStatus(iFileHandle);
    }
    ASSERT_EQ(iStatus, 2);
    // Leaves exactly the last ten bytes, whose values run from 22 to 31 because 19990 modulo 256
    // is 22.
    ASSERT_TRUE(Tevra_FileAccess::Skip(iFileHandle, 19990));
    u8 aucRead[10];
    ASSERT_TRUE(Tevra_FileAccess::Read(iFileHandle, aucRead, 10));
    EXPECT_EQ(0, std::memcmp(aucRead, xBytes.data() + 19990, 10));
    Tevra_FileAccess::Close(iFileHandle);
}
