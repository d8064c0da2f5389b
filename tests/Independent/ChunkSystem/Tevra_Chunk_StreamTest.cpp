/*
 * Checks chunk streams from both ends: lists built in memory are read back, and values, strings
 * and chunks are written into fixed buffers or save blocks and examined there. A chunk is read in
 * a fixed order: GetNewChunkID for the type, GetNewChunkHeader for the rest of the header, Read
 * for the body, then EndChunkRead, which settles the position for the next chunk. Writing brackets
 * the body with BeginWriteChunk and EndWriteChunk. State persists in the stream, so a failure in
 * one step must still show in later calls. Capture objects collect the reports, and a test creates
 * one before the call expected to report.
 */
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/LoadAndSave/Tevra_Chunk_SaveBlockWriter.h"

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/LoadAndSave/Tevra_SaveBlock.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{
const u32 TYPE_ABCD = Tevra_MakeChunkID("ABCD");

// A chunk list of one ABCD chunk (16-byte header) holding the given body, then the end marker.
std::vector<u8> OneChunk(u32 uBodyBytes)
{
    // With 20 body bytes the result is 52 bytes: 16 of header, 20 of body and 16 of end marker.
    // Tests that cut or join lists rely on the marker being exactly the last 16 bytes.
    Tevra_ChunkWriter xWriter(false);
    xWriter.BeginChunk(TYPE_ABCD, 1);
    for (u32 u = 0; u < uBodyBytes; ++u)
        xWriter.WriteU8(static_cast<u8>(u));
    xWriter.EndChunk();
    xWriter.WriteEndMarker();
    return xWriter.GetData();
}
} // namespace

TEST(Tevra_Chunk_Stream, AListThatBeginsWithAZeroTypeIsEmpty)
{
    // Sixteen zero bytes are an end marker with no chunk before it. The stream must finish in
    // STREAM_END, not STREAM_ERROR, because an empty list is valid input.
    const std::vector<u8> xBytes(16, 0);
    // The pointer type decides what the stream may do: const void* gives a read-only stream, void*
    // a writable one. The casts in these tests keep that choice explicit.
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
    Tevra_Chunk_Header xHeader;
    EXPECT_FALSE(xStream.GetNewChunkID(xHeader));
    EXPECT_EQ(xStream.GetState(), Tevra_Chunk_Stream::STREAM_END);
}

TEST(Tevra_Chunk_Stream, ReadsAChunkListAndSkipsWhatAReaderLeft)
{
    const std::vector<u8> xBytes = OneChunk(20);
    // Both passes must skip the unread bytes in the same way; the flag changes only whether the
    // skip is reported.
    for (bool bWarn : {false, true})
    {
        Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
        Tevra_Chunk_Header xHeader;
        ASSERT_TRUE(xStream.GetNewChunkID(xHeader));
        EXPECT_EQ(xHeader.m_uType, TYPE_ABCD);
        ASSERT_TRUE(xStream.GetNewChunkHeader(xHeader, 16));
        // The stored size includes the header, 16 + 20 = 36, while GetBodyBytes takes the header
        // off again.
        EXPECT_EQ(xHeader.m_iSize, 36);
        EXPECT_EQ(xHeader.m_iVersion, 1);
        EXPECT_EQ(xHeader.GetBodyBytes(), 20u);
        // Reading 14 of the 20 body bytes leaves the 6 that the warning has to name.
        u8 aucBody[14];
        ASSERT_EQ(xStream.Read(14, aucBody), 14u);
        InputRefusalCapture xCapture;
        EXPECT_TRUE(xStream.EndChunkRead(bWarn));
        EXPECT_EQ(xCapture.Count(), bWarn ? 1u : 0u);
        if (bWarn)
        {
            EXPECT_TRUE(xCapture.HasMessage("Unexpected end position for chunk ABCD: didn't read 6 bytes of chunk - "
                                            "skipping extra data"));
        }
        // The reader stopped at 16 + 14 = 30, so EndChunkRead moved it 6 bytes on, to the end
        // marker. Without that move the next type would be taken from leftover body bytes.
        EXPECT_EQ(xStream.Tell(), 36);
        EXPECT_FALSE(xStream.GetNewChunkID(xHeader));
        EXPECT_EQ(xStream.GetState(), Tevra_Chunk_Stream::STREAM_END);
    }
}

TEST(Tevra_Chunk_Stream, AReaderThatReadsTooFarFailsTheStream)
{
    std::vector<u8> xBytes = OneChunk(20);
    const std::vector<u8> xSecond = OneChunk(20);
    // Puts the second chunk, without its own marker, in front of the first list's marker, giving
    // 36 + 36 + 16 = 88 bytes. A well-formed chunk therefore follows the overrun, and the stream
    // must still refuse to go on to it.
    xBytes.insert(xBytes.end() - 16, xSecond.begin(), xSecond.end() - 16);
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
    Tevra_Chunk_Header xHeader;
    ASSERT_TRUE(xStream.GetNewChunkID(xHeader));
    ASSERT_TRUE(xStream.GetNewChunkHeader(xHeader, 16));
    u8 aucBody[30];
    // Read is bounded by the stream's data and not by the chunk, so this succeeds and ends at 16 +
    // 30 = 46. Only EndChunkRead compares that with the chunk's end at 36 and finds the 10 extra
    // bytes.
    ASSERT_EQ(xStream.Read(30, aucBody), 30u);
    InputRefusalCapture xCapture;
    EXPECT_FALSE(xStream.EndChunkRead(true));
    EXPECT_TRUE(xCapture.HasMessage("Unexpected end position for chunk ABCD: went 10 bytes past end of chunk.\n"
                                    "Subsequent chunks in file unrecoverable"));
    EXPECT_EQ(xStream.GetState(), Tevra_Chunk_Stream::STREAM_ERROR);
    // A failed stream must not move: the refused GetNewChunkID may not consume even the type.
    const s32 iPosition = xStream.Tell();
    EXPECT_FALSE(xStream.GetNewChunkID(xHeader));
    EXPECT_EQ(xStream.Tell(), iPosition);
}

TEST(Tevra_Chunk_Stream, MalformedListsAreRefused)
{
    struct Case
    {
        const char* pcName;
        std::vector<u8> xBytes;
        // Header size the reader claims to expect, passed to GetNewChunkHeader; a stored size
        // below it is an error.
        u32 uHeaderBytes;
    };
    std::vector<u8> xTooSmall = OneChunk(8);
    Tevra_WriteLE32(xTooSmall.data() + 4, 12); // smaller than its own 20-byte header
    std::vector<u8> xPastEnd = OneChunk(8);
    // Offset 4 is the size field, just after the type. The whole list is only 16 + 8 + 16 = 40
    // bytes long, so 4000 reaches far beyond it.
    Tevra_WriteLE32(xPastEnd.data() + 4, 4000);
    std::vector<u8> xNegative = OneChunk(8);
    // The top bit makes this negative as a signed 32-bit size, though as an unsigned number it
    // would pass a check for being at least 16.
    Tevra_WriteLE32(xNegative.data() + 4, 0x80000010u);
    const std::vector<u8> xFull = OneChunk(8);
    // The last case keeps 10 bytes: the type and size are whole, but the version is cut after two
    // of its four bytes.
    const Case axCases[] = {
        {"size below the header", xTooSmall, 20},
        {"size past the end", xPastEnd, 16},
        {"negative size", xNegative, 16},
        {"header cut short", std::vector<u8>(xFull.begin(), xFull.begin() + 10), 16},
    };
    for (const Case& rxCase : axCases)
    {
        Tevra_Chunk_MemoryStream xStream(static_cast<u32>(rxCase.xBytes.size()),
                                         static_cast<const void*>(rxCase.xBytes.data()));
        // Created anew for each case, so a report from an earlier case can't satisfy the count
        // below.
        InputRefusalCapture xCapture;
        Tevra_Chunk_Header xHeader;
        // The type is intact in each case, so this step succeeds and the refusal has to come from
        // GetNewChunkHeader.
        ASSERT_TRUE(xStream.GetNewChunkID(xHeader)) << rxCase.pcName;
        EXPECT_FALSE(xStream.GetNewChunkHeader(xHeader, rxCase.uHeaderBytes)) << rxCase.pcName;
        EXPECT_EQ(xStream.GetState(), Tevra_Chunk_Stream::STREAM_ERROR) << rxCase.pcName;
        EXPECT_GE(xCapture.Count(), 1u) << rxCase.pcName;
        EXPECT_FALSE(xStream.GetNewChunkID(xHeader)) << rxCase.pcName;
    }

    // A list that stops without its end marker is cut short, not complete.
    const std::vector<u8> xCut(xFull.begin(), xFull.end() - 16);
    // The 24 bytes left are one complete chunk, which reads and closes normally. The failure comes
    // only when the next type is sought and no data remain, where a zero type would have meant
    // STREAM_END.
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xCut.size()), static_cast<const void*>(xCut.data()));
    Tevra_Chunk_Header xHeader;
    ASSERT_TRUE(xStream.GetNewChunkID(xHeader));
    ASSERT_TRUE(xStream.GetNewChunkHeader(xHeader, 16));
    ASSERT_TRUE(xStream.EndChunkRead(false));
    InputRefusalCapture xCapture;
    EXPECT_FALSE(xStream.GetNewChunkID(xHeader));
    EXPECT_EQ(xStream.GetState(), Tevra_Chunk_Stream::STREAM_ERROR);
}

TEST(Tevra_Chunk_Stream, WrittenChunksCarryTheirSize)
{
    u8 aucBuffer[64] = {};
    Tevra_Chunk_MemoryStream xStream(sizeof(aucBuffer), static_cast<void*>(aucBuffer));
    xStream.BeginWriteChunk(TYPE_ABCD, 2, 9);
    xStream.WritePadding(20, 0xEE);
    // The total size is known only once the body is written, so the size field is checked after
    // this call: 16 + 20 = 36.
    EXPECT_TRUE(xStream.EndWriteChunk());
    EXPECT_EQ(Tevra_ReadLE32(aucBuffer), TYPE_ABCD);
    EXPECT_EQ(Tevra_ReadLE32(aucBuffer + 4), 36u);
    EXPECT_EQ(Tevra_ReadLE32(aucBuffer + 8), 2u);
    EXPECT_EQ(Tevra_ReadLE32(aucBuffer + 12), 9u);
    EXPECT_EQ(aucBuffer[35], 0xEE);
    // Storing the size at offset 4 must leave the position at the chunk's end, or the next write
    // would land inside this chunk.
    EXPECT_EQ(xStream.Tell(), 36);
}

TEST(Tevra_Chunk_Stream, TypedValuesRoundTrip)
{
    u8 aucBuffer[256] = {};
    Tevra_Chunk_MemoryStream xWriter(sizeof(aucBuffer), static_cast<void*>(aucBuffer));
    const Tevra_Vector_3 xVector(1.0f, -2.5f, 3.25f);
    Tevra_Quat xQuat;
    xQuat.x = 0.5f;
    xQuat.y = -0.5f;
    xQuat.z = 0.25f;
    xQuat.w = 1.0f;
    Tevra_Matrix xMatrix;
    for (u32 u = 0; u < 9; ++u)
        xMatrix.m[u] = static_cast<f32>(u) * 1.5f;
    Tevra_BoundingBox xBox;
    xBox.MinX = -1.0f;
    xBox.MaxX = 1.0f;
    xBox.MinY = -2.0f;
    xBox.MaxY = 2.0f;
    xBox.MinZ = -3.0f;
    xBox.MaxZ = 3.0f;
    // The casts pick the operator for each type and so the number of bytes written; the reader
    // must extract the same types in the same order.
    xWriter << static_cast<s32>(-7) << 0xDEADBEEFu << 2.5f << static_cast<s16>(-3) << static_cast<u16>(65000)
            << u'\u20AC' << 'q' << static_cast<u8>(200) << true << xVector << xQuat << xMatrix << xBox;
    // The values are packed without padding between them, 109 bytes in total; the matrix counts as
    // nine floats and the box as six.
    EXPECT_EQ(xWriter.Tell(), 4 + 4 + 4 + 2 + 2 + 2 + 1 + 1 + 1 + 12 + 16 + 36 + 24);
    EXPECT_FALSE(xWriter.HasFailed());
    // The bool's byte: any nonzero byte reads as true.
    aucBuffer[4 + 4 + 4 + 2 + 2 + 2 + 1 + 1] = 7;

    Tevra_Chunk_MemoryStream xReader(sizeof(aucBuffer), static_cast<const void*>(aucBuffer));
    s32 iValue;
    u32 uValue;
    f32 fValue;
    s16 iShort;
    u16 uShort;
    char16_t wcValue;
    char cValue;
    u8 uByte;
    // Starts false so that a true result can only have come from the stream.
    bool bValue = false;
    Tevra_Vector_3 xReadVector;
    Tevra_Quat xReadQuat;
    Tevra_Matrix xReadMatrix;
    Tevra_BoundingBox xReadBox;
    xReader >> iValue >> uValue >> fValue >> iShort >> uShort >> wcValue >> cValue >> uByte >> bValue >>
        xReadVector >> xReadQuat >> xReadMatrix >> xReadBox;
    EXPECT_EQ(iValue, -7);
    EXPECT_EQ(uValue, 0xDEADBEEFu);
    EXPECT_EQ(fValue, 2.5f);
    EXPECT_EQ(iShort, -3);
    EXPECT_EQ(uShort, 65000);
    EXPECT_EQ(wcValue, u'\u20AC');
    EXPECT_EQ(cValue, 'q');
    EXPECT_EQ(uByte, 200);
    EXPECT_TRUE(bValue);
    // Compares the bytes, so the floats must return bit for bit and not merely nearly equal.
    EXPECT_EQ(0, std::memcmp(&xReadVector, &xVector, sizeof(xVector)));
    EXPECT_EQ(0, std::memcmp(&xReadQuat, &xQuat, sizeof(xQuat)));
    EXPECT_EQ(0, std::memcmp(xReadMatrix.m, xMatrix.m, sizeof(xMatrix.m)));
    EXPECT_EQ(xReadBox.MinY, -2.0f);
    EXPECT_EQ(xReadBox.MaxZ, 3.0f);

    // A read past the end is refused and leaves the value zero.
    InputRefusalCapture xCapture;
    Tevra_Chunk_MemoryStream xShort(2, static_cast<const void*>(aucBuffer));
    // A nonzero start value shows that the failed read itself stores the zero. Only 2 of the 4
    // bytes needed are there.
    uValue = 5;
    xShort >> uValue;
    EXPECT_EQ(uValue, 0u);
    EXPECT_TRUE(xShort.HasFailed());
    EXPECT_TRUE(xCapture.HasMessage("Not enough data to be read."));
}

TEST(Tevra_Chunk_Stream, StringsArePaddedAndMissingOnesAreMarked)
{
    struct Case
    {
        const char* pcText; // null: a string without text
        // Bytes the string takes in the stream: text plus terminator, rounded up to a multiple of
        // 4. "abcd" needs 5 and takes 8; "eleven char" needs exactly 12. A null string takes one
        // marker word.
        u32 uBytes;
    };
    const Case axCases[] = {{"abc", 4}, {"abcd", 8}, {"", 4}, {nullptr, 4}, {"eleven char", 12}};
    for (const Case& rxCase : axCases)
    {
        u8 aucBuffer[32];
        // Fills the buffer with nonzero bytes, so a terminator that was never written can't be
        // mistaken for one that was.
        std::memset(aucBuffer, 0xAA, sizeof(aucBuffer));
        Tevra_Chunk_MemoryStream xWriter(sizeof(aucBuffer), static_cast<void*>(aucBuffer));
        const Tevra_String xText(rxCase.pcText);
        // The number after the string is a guard: if writer and reader disagree about the padding,
        // it comes back wrong.
        xWriter << xText << 0x12345678u;
        EXPECT_EQ(xWriter.Tell(), static_cast<s32>(rxCase.uBytes + 4)) << (rxCase.pcText ? rxCase.pcText : "(null)");
        if (!rxCase.pcText)
        {
            EXPECT_EQ(Tevra_ReadLE32(aucBuffer), TEVRA_STREAM_NULL_STRING);
        }

        Tevra_Chunk_MemoryStream xReader(sizeof(aucBuffer), static_cast<const void*>(aucBuffer));
        // Old contents must be replaced, and for a null string dropped altogether, leaving neither
        // text nor capacity.
        Tevra_String xRead("old text");
        u32 uAfter = 0;
        xReader >> xRead >> uAfter;
        EXPECT_EQ(uAfter, 0x12345678u);
        if (rxCase.pcText)
        {
            ASSERT_NE(xRead.GetText(), nullptr);
            EXPECT_STREQ(xRead.GetText(), rxCase.pcText);
        }
        else
        {
            EXPECT_EQ(xRead.GetText(), nullptr);
            EXPECT_EQ(xRead.GetCapacity(), 0u);
        }
    }
}

TEST(Tevra_Chunk_Stream, AStringTooLongForTheBufferIsCutAndPassedOver)
{
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteString(std::string(700, 'z').c_str(), true);
    xWriter.WriteU32(0xABCDEF01u);
    const std::vector<u8>& rxBytes = xWriter.GetData();
    Tevra_Chunk_MemoryStream xReader(static_cast<u32>(rxBytes.size()), static_cast<const void*>(rxBytes.data()));
    InputRefusalCapture xCapture;
    Tevra_String xRead;
    u32 uAfter = 0;
    xReader >> xRead >> uAfter;
    EXPECT_TRUE(xCapture.HasMessage("String was too long to read into buffer"));
    // Of the 700 characters 511 are kept. The other 189, with the terminator and padding, must
    // still be consumed, or the number that follows would be read from the middle of the text.
    EXPECT_EQ(xRead.GetLength(), 511u);
    EXPECT_EQ(uAfter, 0xABCDEF01u);
}

TEST(Tevra_Chunk_Stream, StreamsRefuseWhatTheyCannotDo)
{
    // Writing where a stream cannot is the program's own fault (an assertion); reading past the data is the
    // input's (a refusal).
    AssertCapture xCapture;
    InputRefusalCapture xRefusals;
    u8 aucBuffer[8] = {};
    u8 aucOut[8];

    Tevra_Chunk_MemoryStream xReadOnly(sizeof(aucBuffer), static_cast<const void*>(aucBuffer));
    EXPECT_EQ(xReadOnly.Write(4, aucOut), 0u);
    // The last argument of Insert is the position to write at.
    EXPECT_EQ(xReadOnly.Insert(4, aucOut, 0), 0u);
    EXPECT_TRUE(xCapture.HasMessage("Attempting to write to a read-only stream"));

    Tevra_Chunk_MemoryStream xWritable(sizeof(aucBuffer), static_cast<void*>(aucBuffer));
    EXPECT_EQ(xWritable.Write(6, aucOut), 6u);
    // Only 2 of the 8 bytes are free. A write that doesn't fit is refused whole and returns 0, not
    // the 2 bytes that would fit.
    EXPECT_EQ(xWritable.Write(4, aucOut), 0u);
    // Inserting 4 bytes at 6 would end at 10, past the 8-byte buffer.
    EXPECT_EQ(xWritable.Insert(4, aucOut, 6), 0u);
    EXPECT_TRUE(xCapture.HasMessage("Not enough room to write data."));
    EXPECT_EQ(xWritable.Skip(4), 0u);
    EXPECT_TRUE(xRefusals.HasMessage("Not enough data to be skipped."));

    Tevra_FixedSaveBlock xBlock(64);
    Tevra_Chunk_SaveBlockWriter xBlockWriter(&xBlock);
    EXPECT_EQ(xBlockWriter.Read(4, aucOut), 0u);
    EXPECT_EQ(xBlockWriter.Skip(4), 0u);
    EXPECT_TRUE(xCapture.HasMessage("Reading from saveblock not currently supported"));
    // The block has room for 64 bytes but only 8 are in use, and an insert may only overwrite used
    // bytes; 6 + 4 = 10 goes past them.
    EXPECT_EQ(xBlockWriter.Insert(4, aucOut, 6), 0u);
    EXPECT_TRUE(xCapture.HasMessage("Cannot insert here as it will over-run the buffer"));
    // These 8 bytes are in use before anything is written, and the refused insert adds none.
    EXPECT_EQ(xBlock.GetUsed(), 8u);

    // A writer can be constructed without a block; the fault is reported when it is used.
    Tevra_Chunk_SaveBlockWriter xNoBlock(nullptr);
    EXPECT_EQ(xNoBlock.Write(4, aucOut), 0u);
    EXPECT_TRUE(xCapture.HasMessage("No save block"));
}

TEST(Tevra_Chunk_Stream, ASaveBlockChunkThatDoesNotFitIsNotCountedAsWritten)
{
    // Room for the 8 bytes the block uses itself, a 16-byte header and two 4-byte values, with
    // nothing to spare.
    Tevra_FixedSaveBlock xBlock(8 + 16 + 8);
    Tevra_Chunk_SaveBlockWriter xWriter(&xBlock);
    xWriter.BeginWriteChunk(TYPE_ABCD, 0, 0);
    xWriter << 1u << 2u;
    EXPECT_TRUE(xWriter.EndWriteChunk());
    // The chunk starts at offset 8, so its size field is at 8 + 4 = 12 and holds 16 + 8 = 24.
    EXPECT_EQ(Tevra_ReadLE32(xBlock.GetStart() + 12), 24u);

    xBlock.Rewind(true);
    AssertCapture xCapture;
    xWriter.BeginWriteChunk(TYPE_ABCD, 0, 0);
    // The first two values fill the block and the third is refused. EndWriteChunk must then return
    // false and store 24, not the 28 that three values would have made.
    xWriter << 1u << 2u << 3u;
    EXPECT_FALSE(xWriter.EndWriteChunk());
    EXPECT_TRUE(xCapture.HasMessage("No more free space in save block!"));
    // The size field holds what the block really holds.
    EXPECT_EQ(Tevra_ReadLE32(xBlock.GetStart() + 12), 24u);
    EXPECT_EQ(xBlock.GetUsed(), 32u);
    EXPECT_TRUE(xWriter.HasFailed());
}
