/*
 * Checks the debug file stream by writing a small file, comparing its raw bytes and reading it
 * back through a second stream. A stream is opened for one direction, and the opposite operation
 * transfers 0 bytes. Misuse, such as opening twice or asking a closed stream for its size, raises
 * an assert and returns a failure value.
 */
#include "Independent/FileAccess/Tevra_DebugFileStream.h"

#include "Support/AssertCapture.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

TEST(Tevra_DebugFileStream, WritesAFileAndReadsItBack)
{
    TempFolder xFolder;
    xFolder.MakeFolder("SShots");
    // Written with another case and a backslash, yet it must reach the SShots folder made above.
    const std::string xPath = xFolder / "sshots\\shot.bmp";
    {
        // The inner scope ends the stream's life before the file is read below, so everything
        // written has reached it by then.
        Tevra_DebugFileStream xStream;
        ASSERT_TRUE(xStream.OpenForWriting(xPath.c_str()));
        EXPECT_TRUE(xStream.IsOpenForWriting());
        EXPECT_TRUE(xStream.WriteString("BM"));
        EXPECT_TRUE(xStream.WriteU32(0x11223344));
        EXPECT_TRUE(xStream.WriteU16(0x5566));
        EXPECT_TRUE(xStream.WriteU8(0x77));
        // 2 + 4 + 2 + 1 bytes: WriteString adds neither a length nor a terminator.
        EXPECT_EQ(xStream.Tell(), 9u);
        u8 ucByte;
        EXPECT_EQ(xStream.Read(1, &ucByte), 0u);
        // The destructor closes the file.
    }
    // Numbers are stored low byte first, so 0x11223344 appears as 44 33 22 11.
    EXPECT_EQ(TempFolder::ReadFile(xFolder / "SShots/shot.bmp"),
              (std::vector<u8>{'B', 'M', 0x44, 0x33, 0x22, 0x11, 0x66, 0x55, 0x77}));

    Tevra_DebugFileStream xStream;
    ASSERT_TRUE(xStream.Open(xPath.c_str(), Tevra_DebugFileStream::OPEN_READ));
    EXPECT_EQ(xStream.GetSize(), 9u);
    EXPECT_EQ(xStream.Skip(2), 2);
    u8 aucRead[8] = {};
    // Asking for 8 with only 9 - 2 = 7 bytes left gives a short read, and the count returned tells
    // the caller so.
    EXPECT_EQ(xStream.Read(8, aucRead), 7u);
    EXPECT_EQ(aucRead[0], 0x44);
    // The position is counted from the start of the file, so 1 is the 'M'.
    EXPECT_TRUE(xStream.SetCurrentPosition(1));
    EXPECT_EQ(xStream.Read(1, aucRead), 1u);
    EXPECT_EQ(aucRead[0], 'M');
    EXPECT_EQ(xStream.Write(1, aucRead), 0u);
    {
        AssertCapture xCapture;
        // Both forms of Open refuse while a file is open, and they leave that file alone: the
        // first Close below still succeeds.
        EXPECT_FALSE(xStream.Open((xFolder / "other").c_str(), Tevra_DebugFileStream::OPEN_WRITE));
        EXPECT_TRUE(xCapture.HasMessage("\" is already open."));
        EXPECT_FALSE(xStream.Open(Tevra_DebugFileStream::OPEN_READ));
        EXPECT_TRUE(xCapture.HasMessage("\" has already been opened."));
    }
    EXPECT_TRUE(xStream.Close());
    EXPECT_FALSE(xStream.Close());
}

TEST(Tevra_DebugFileStream, ClosedOrWronglyOpenedStreamsRefuse)
{
    TempFolder xFolder;
    Tevra_DebugFileStream xStream;
    AssertCapture xCapture;
    // 7 is none of the known open types, so the stream stays closed and the calls below act on an
    // unopened one.
    EXPECT_FALSE(xStream.Open((xFolder / "x.bin").c_str(), 7));
    EXPECT_TRUE(xCapture.HasMessage("Unexpected \"Tevra_DebugFileStream\" open type specified for \""));
    EXPECT_FALSE(xStream.IsOpen());
    EXPECT_EQ(xStream.Tell(), 0u);
    EXPECT_TRUE(xCapture.HasMessage("Cannot get the current position of a file which is not open."));
    EXPECT_EQ(xStream.GetSize(), 0u);
    EXPECT_TRUE(xCapture.HasMessage("Cannot get the size of a file which is not open."));
    EXPECT_EQ(xStream.Skip(4), 0);
    // Opening for writing creates a file but not a missing folder.
    EXPECT_FALSE(xStream.Open((xFolder / "missing/x.bin").c_str(), Tevra_DebugFileStream::OPEN_WRITE));
    EXPECT_FALSE(xStream.Open((xFolder / "missing.bin").c_str(), Tevra_DebugFileStream::OPEN_READ));
}
