/*
 * Frames chunks on top of the primitive operations of a concrete stream and turns typed values
 * into little-endian bytes and back. Reading goes through GetNewChunkID, GetNewChunkHeader and
 * EndChunkRead in that order, writing through BeginWriteChunk and EndWriteChunk, and m_eState
 * enforces or asserts the order. Broken framing puts the stream in its error state, while a failed
 * value only sets the failure flags and reads as zero. The typed operators do not look at the
 * chunk's end themselves: a reader that ran past it is caught in EndChunkRead.
 */
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

#include <cstring>

// Extension words are indexed from the end of the common header: offset 24 in a 28-byte header
// gives (24 - 16) / 4 = word 2. The check against m_uHeaderBytes makes offset 28 of that header
// return 0, although the array may have room for it.
u32 Tevra_Chunk_Header::GetWord(u32 uOffset) const
{
    if (uOffset < TEVRA_CHUNK_HEADER_BYTES || uOffset + 4 > m_uHeaderBytes || (uOffset & 3))
        return 0;
    return m_auExtension[(uOffset - TEVRA_CHUNK_HEADER_BYTES) / 4];
}

u32 Tevra_Chunk_Header::GetBodyBytes() const
{
    // The signed comparison also turns a negative size, or one below the header length, into an
    // empty body instead of a huge unsigned number.
    return m_iSize > static_cast<s32>(m_uHeaderBytes) ? static_cast<u32>(m_iSize) - m_uHeaderBytes : 0;
}

Tevra_Chunk_Stream::~Tevra_Chunk_Stream()
{
    // A stream may go away when ready, at its list's end or in the error state; the other states
    // mean that a chunk was opened and not closed.
    TEVRA_ASSERT(m_eState != STREAM_READ_ID && m_eState != STREAM_READ_HEADER, "Didn't finish reading current chunk?");
    TEVRA_ASSERT(m_eState != STREAM_WRITING_CHUNK, "Didn't finish writing current chunk?");
}

bool Tevra_Chunk_Stream::GetNewChunkID(Tevra_Chunk_Header& rxHeader)
{
    if (m_eState == STREAM_ERROR)
        return false;
    // A call out of order is refused but leaves the state as it was. This includes a further call
    // after the list's end, where the state is STREAM_END.
    if (!TEVRA_VERIFY(m_eState == STREAM_READY, "Unexpected state"))
        return false;
    // Clears what a reused header still holds from the chunk before, above all its extension
    // words.
    rxHeader = Tevra_Chunk_Header();
    u8 aucType[4];
    if (Read(4, aucType) != 4)
    {
        // The stream ended without the zero type that closes a chunk list: it was cut short.
        Tevra_InputRefusal::Report("Chunk list ends without its end marker.");
        m_eState = STREAM_ERROR;
        return false;
    }
    rxHeader.m_uType = Tevra_ReadLE32(aucType);
    // Only the type has been read so far, so GetWord answers 0 for every offset until the full
    // header is in.
    rxHeader.m_uHeaderBytes = 4;
    m_uCurrentType = rxHeader.m_uType;
    m_eState = m_uCurrentType ? STREAM_READ_ID : STREAM_END;
    return m_uCurrentType != 0;
}

bool Tevra_Chunk_Stream::GetNewChunkHeader(Tevra_Chunk_Header& rxHeader, u32 uHeaderBytes)
{
    if (m_eState == STREAM_ERROR)
        return false;
    if (!TEVRA_VERIFY(m_eState == STREAM_READ_ID, "Must call GetNewChunkID before GetNewChunkHeader"))
        return false;
    // These bounds also protect the local buffer and the extension array, both sized for the
    // longest header, and the multiple of 4 lets the extension be read as whole words.
    if (!TEVRA_VERIFY(uHeaderBytes >= TEVRA_CHUNK_HEADER_BYTES && uHeaderBytes <= TEVRA_CHUNK_MAX_HEADER_BYTES &&
                          (uHeaderBytes & 3) == 0,
                      "Invalid chunk header length."))
    {
        m_eState = STREAM_ERROR;
        return false;
    }
    u8 aucHeader[TEVRA_CHUNK_MAX_HEADER_BYTES];
    // The type's 4 bytes were already taken by GetNewChunkID, so a 28-byte header has 24 left to
    // read.
    if (Read(uHeaderBytes - 4, aucHeader) != uHeaderBytes - 4)
    {
        Tevra_InputRefusal::Report("Chunk header cut short.");
        m_eState = STREAM_ERROR;
        return false;
    }
    rxHeader.m_iSize = static_cast<s32>(Tevra_ReadLE32(aucHeader));
    rxHeader.m_iVersion = static_cast<s32>(Tevra_ReadLE32(aucHeader + 4));
    rxHeader.m_iFlags = static_cast<s32>(Tevra_ReadLE32(aucHeader + 8));
    // The buffer begins at header offset 4, so the first extension word, at header offset 16, lies
    // at buffer offset 12.
    for (u32 u = 0; u < (uHeaderBytes - TEVRA_CHUNK_HEADER_BYTES) / 4; ++u)
        rxHeader.m_auExtension[u] = Tevra_ReadLE32(aucHeader + 12 + 4 * u);
    rxHeader.m_uHeaderBytes = uHeaderBytes;

    // The size counts from the chunk's first byte, while the stream already stands behind the
    // header. For a chunk at 100 with a 28-byte header and size 60, the end is 128 + 60 - 28 =
    // 160.
    const s32 iChunkSize = rxHeader.m_iSize;
    // A size that does not even cover the header, or an end beyond what the stream holds, cannot be trusted:
    // every later chunk would be read from the wrong place.
    const s64 iEnd = static_cast<s64>(Tell()) + iChunkSize - static_cast<s64>(uHeaderBytes);
    // A negative answer means that the stream does not know its size, and the check against it is
    // then left out.
    const s64 iStreamSize = GetStreamSize();
    if (iChunkSize < static_cast<s32>(uHeaderBytes) || iEnd > 0x7FFFFFFF || (iStreamSize >= 0 && iEnd > iStreamSize))
    {
        Tevra_InputRefusal::Report("Chunk %c%c%c%c has an invalid size (%i bytes).\nSubsequent chunks in file "
                                   "unrecoverable",
                                   TEVRA_CHUNK_TYPE_CHARS(m_uCurrentType), iChunkSize);
        m_eState = STREAM_ERROR;
        return false;
    }
    // The narrowing loses nothing, as ends above 0x7FFFFFFF were refused above.
    m_iChunkEnd = static_cast<s32>(iEnd);
    m_eState = STREAM_READ_HEADER;
    return true;
}

bool Tevra_Chunk_Stream::EndChunkRead(bool bWarn)
{
    if (m_eState == STREAM_ERROR)
        return false;
    if (!TEVRA_VERIFY(m_eState == STREAM_READ_HEADER, "Must call GetNewChunkHeader before EndChunkRead"))
        return false;
    const s32 iPosition = Tell();
    // A reader that went too far has used bytes of the next chunk, so there is no known place to
    // go on from.
    if (iPosition > m_iChunkEnd)
    {
        Tevra_InputRefusal::Report("Unexpected end position for chunk %c%c%c%c: went %i bytes past end of chunk.\n"
                                   "Subsequent chunks in file unrecoverable",
                                   TEVRA_CHUNK_TYPE_CHARS(m_uCurrentType), iPosition - m_iChunkEnd);
        m_eState = STREAM_ERROR;
        return false;
    }
    if (iPosition < m_iChunkEnd)
    {
        const u32 uRest = static_cast<u32>(m_iChunkEnd - iPosition);
        // Landing exactly on the end matters more than the warning: if the skip falls short, the
        // next type would be read from inside this chunk.
        if (Skip(uRest) != uRest)
        {
            m_eState = STREAM_ERROR;
            return false;
        }
        if (bWarn)
            Tevra_InputRefusal::Report("Unexpected end position for chunk %c%c%c%c: didn't read %i bytes of chunk - "
                                       "skipping extra data",
                                       TEVRA_CHUNK_TYPE_CHARS(m_uCurrentType), static_cast<int>(uRest));
    }
    // Ready again, so that GetNewChunkID can read the next type of the list.
    m_eState = STREAM_READY;
    return true;
}

void Tevra_Chunk_Stream::BeginWriteChunk(u32 uType, s32 iVersion, s32 iFlags)
{
    TEVRA_ASSERT(m_eState == STREAM_READY, "Unexpected stream state");
    // Nothing in the framing code advances this counter, so a concrete stream's Write has to add
    // what it stores; EndWriteChunk takes the chunk's size from it.
    m_iByteCount = 0;
    m_iChunkStart = Tell();
    // Only the flag for this chunk is cleared; m_bFailed keeps a failure for the life of the
    // stream.
    m_bChunkFailed = false;
    WriteValue(uType, 4);
    // Holds the place of the size, which is known only when the chunk is finished.
    WriteValue(static_cast<u32>(m_iByteCount), 4);
    WriteValue(static_cast<u32>(iVersion), 4);
    WriteValue(static_cast<u32>(iFlags), 4);
    m_eState = STREAM_WRITING_CHUNK;
}

bool Tevra_Chunk_Stream::EndWriteChunk()
{
    TEVRA_ASSERT(m_eState == STREAM_WRITING_CHUNK, "Unexpected stream state");
    u8 aucSize[4];
    Tevra_WriteLE32(aucSize, static_cast<u32>(m_iByteCount));
    // The size field lies 4 bytes after the chunk's start, behind the type. The counter includes
    // the header, so 16 header bytes and 20 body bytes store 36.
    const bool bInserted = Insert(4, aucSize, m_iChunkStart + 4) == 4;
    // The stream becomes ready even after a failure, so the caller learns of it only from the
    // result.
    m_eState = STREAM_READY;
    return bInserted && !m_bChunkFailed;
}

void Tevra_Chunk_Stream::WritePadding(u32 uCount, u8 uValue)
{
    for (u32 u = 0; u < uCount; ++u)
        WriteValue(uValue, 1);
}

u32 Tevra_Chunk_Stream::ReadValue(u32 uBytes)
{
    // Zeroed because all four bytes are combined below even when fewer are read: the two bytes 34
    // 12 must give 0x00001234. Signed types get their sign back from the cast in their operator.
    u8 aucBytes[4] = {};
    if (Read(uBytes, aucBytes) != uBytes)
    {
        NoteFailure();
        return 0;
    }
    return Tevra_ReadLE32(aucBytes);
}

void Tevra_Chunk_Stream::WriteValue(u32 uValue, u32 uBytes)
{
    u8 aucBytes[4];
    // The lowest byte comes first, so writing only the first uBytes bytes keeps the low part:
    // 0x1234 written as 2 bytes gives 34 12.
    Tevra_WriteLE32(aucBytes, uValue);
    if (Write(uBytes, aucBytes) != uBytes)
        NoteFailure();
}

void Tevra_Chunk_Stream::ReadFloats(f32* pfValues, u32 uCount)
{
    for (u32 u = 0; u < uCount; ++u)
    {
        // The float travels as its bit pattern, so it comes back exactly; a failed read gives zero
        // bits, which is 0.0.
        const u32 uBits = ReadValue(4);
        std::memcpy(&pfValues[u], &uBits, 4);
    }
}

void Tevra_Chunk_Stream::WriteFloats(const f32* pfValues, u32 uCount)
{
    for (u32 u = 0; u < uCount; ++u)
    {
        u32 uBits;
        std::memcpy(&uBits, &pfValues[u], 4);
        WriteValue(uBits, 4);
    }
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator>>(s32& riValue)
{
    riValue = static_cast<s32>(ReadValue(4));
    return *this;
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator>>(u32& ruValue)
{
    ruValue = ReadValue(4);
    return *this;
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator>>(f32& rfValue)
{
    ReadFloats(&rfValue, 1);
    return *this;
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator>>(s16& riValue)
{
    // The narrowing restores the sign: the stored 0xFFFF arrives as 65535 and becomes -1.
    riValue = static_cast<s16>(ReadValue(2));
    return *this;
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator>>(u16& ruValue)
{
    ruValue = static_cast<u16>(ReadValue(2));
    return *this;
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator>>(char16_t& rwcValue)
{
    rwcValue = static_cast<char16_t>(ReadValue(2));
    return *this;
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator>>(char& rcValue)
{
    rcValue = static_cast<char>(ReadValue(1));
    return *this;
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator>>(u8& ruValue)
{
    ruValue = static_cast<u8>(ReadValue(1));
    return *this;
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator>>(bool& rbValue)
{
    // Any byte other than 0 counts as true, though the writer stores only 0 or 1.
    rbValue = ReadValue(1) != 0;
    return *this;
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator>>(Tevra_Vector_3& rxValue)
{
    f32 afValues[3];
    ReadFloats(afValues, 3);
    rxValue.x = afValues[0];
    rxValue.y = afValues[1];
    rxValue.z = afValues[2];
    return *this;
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator>>(Tevra_Quat& rxValue)
{
    f32 afValues[4];
    ReadFloats(afValues, 4);
    rxValue.x = afValues[0];
    rxValue.y = afValues[1];
    rxValue.z = afValues[2];
    rxValue.w = afValues[3];
    return *this;
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator>>(Tevra_Matrix& rxValue)
{
    // The nine values are read straight into the matrix's array, in the order the writer takes
    // them out.
    ReadFloats(rxValue.m, 9);
    return *this;
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator>>(Tevra_BoundingBox& rxValue)
{
    f32 afValues[6];
    ReadFloats(afValues, 6);
    // The stored order is minimum and maximum axis by axis, not one corner after the other; the
    // writer has to keep to the same order.
    rxValue.MinX = afValues[0];
    rxValue.MaxX = afValues[1];
    rxValue.MinY = afValues[2];
    rxValue.MaxY = afValues[3];
    rxValue.MinZ = afValues[4];
    rxValue.MaxZ = afValues[5];
    return *this;
}

// Reads a string in 4-byte words until one contains the terminator, so the padding is consumed
// with it: "abcd" takes 8 bytes, of which 5 are text with terminator and 3 are padding. A stream
// that ends before the terminator clears the string instead of keeping a part of it.
Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator>>(Tevra_String& rxValue)
{
    char acArea[TEVRA_STREAM_MAX_STRING_BYTES];
    u32 uRead = 0;
    bool bTerminated = false;
    while (uRead < TEVRA_STREAM_MAX_STRING_BYTES)
    {
        if (Read(4, acArea + uRead) != 4)
        {
            NoteFailure();
            rxValue.Clear();
            return *this;
        }
        bTerminated = std::memchr(acArea + uRead, '\0', 4) != nullptr;
        uRead += 4;
        if (bTerminated)
            break;
    }
    if (!bTerminated)
    {
        Tevra_InputRefusal::Report("String was too long to read into buffer");
        // Cutting off the last byte gives the kept part its terminator, which the assignment below
        // relies on.
        acArea[TEVRA_STREAM_MAX_STRING_BYTES - 1] = '\0';
        // The rest of the string is passed over up to its terminating word, so the next value is read in step.
        u8 aucWord[4];
        do
        {
            if (Read(4, aucWord) != 4)
            {
                NoteFailure();
                break;
            }
        } while (!std::memchr(aucWord, '\0', 4));
    }
    // The no-string word is looked for only in a string that ended within its first word, so a
    // longer text that merely starts with the same bytes stays text.
    if (uRead == 4 && Tevra_ReadLE32(reinterpret_cast<const u8*>(acArea)) == TEVRA_STREAM_NULL_STRING)
        rxValue.Clear();
    else
        rxValue = acArea;
    return *this;
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator<<(s32 iValue)
{
    WriteValue(static_cast<u32>(iValue), 4);
    return *this;
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator<<(u32 uValue)
{
    WriteValue(uValue, 4);
    return *this;
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator<<(f32 fValue)
{
    WriteFloats(&fValue, 1);
    return *this;
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator<<(s16 iValue)
{
    // Going through the unsigned type keeps the 16 bits as they are: -1 is stored as FF FF.
    WriteValue(static_cast<u16>(iValue), 2);
    return *this;
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator<<(u16 uValue)
{
    WriteValue(uValue, 2);
    return *this;
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator<<(char16_t wcValue)
{
    WriteValue(static_cast<u16>(wcValue), 2);
    return *this;
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator<<(char cValue)
{
    WriteValue(static_cast<u8>(cValue), 1);
    return *this;
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator<<(u8 uValue)
{
    WriteValue(uValue, 1);
    return *this;
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator<<(bool bValue)
{
    WriteValue(bValue ? 1 : 0, 1);
    return *this;
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator<<(const Tevra_Vector_3& rxValue)
{
    const f32 afValues[3] = {rxValue.x, rxValue.y, rxValue.z};
    WriteFloats(afValues, 3);
    return *this;
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator<<(const Tevra_Quat& rxValue)
{
    const f32 afValues[4] = {rxValue.x, rxValue.y, rxValue.z, rxValue.w};
    WriteFloats(afValues, 4);
    return *this;
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator<<(const Tevra_Matrix& rxValue)
{
    // Must match the reader's count and order, since no length is stored with the values.
    WriteFloats(rxValue.m, 9);
    return *this;
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator<<(const Tevra_BoundingBox& rxValue)
{
    const f32 afValues[6] = {rxValue.MinX, rxValue.MaxX, rxValue.MinY, rxValue.MaxY, rxValue.MinZ, rxValue.MaxZ};
    WriteFloats(afValues, 6);
    return *this;
}

Tevra_Chunk_Stream& Tevra_Chunk_Stream::operator<<(const Tevra_String& rxValue)
{
    // No text and empty text are stored differently, so a reader can tell them apart: the first as
    // the marker word, the second as a zero word.
    if (!rxValue.GetText())
    {
        WriteValue(TEVRA_STREAM_NULL_STRING, 4);
        return *this;
    }
    // A reader keeps at most 511 characters of a string.
    TEVRA_ASSERT(rxValue.GetCapacity() <= TEVRA_STREAM_MAX_STRING_BYTES, "String too long to be read back.");
    // The capacity has to count the terminator, because none is added: a capacity of 8 gets no
    // padding, and the reader would run on into the next value.
    const u32 uCapacity = rxValue.GetCapacity();
    if (uCapacity == 0)
    {
        WriteValue(0, 4);
        return *this;
    }
    if (Write(uCapacity, rxValue.GetText()) != uCapacity)
        NoteFailure();
    // Fills up to a whole word, as the reader takes 4 bytes at a time: capacity 5 gets (4 - 1) % 4
    // = 3 bytes, and the outer remainder turns the 4 that capacity 8 would get into 0.
    WritePadding((4 - uCapacity % 4) % 4, 0);
    return *this;
}

bool Tevra_Chunk_Stream::ReadWords(u32* puWords, u32 uCount)
{
    for (u32 u = 0; u < uCount; ++u)
    {
        u8 aucWord[4];
        if (Read(4, aucWord) != 4)
        {
            NoteFailure();
            // The words read before the failure are kept and the rest are zeroed, so the caller's
            // array holds no leftover values.
            std::memset(puWords + u, 0, (uCount - u) * sizeof(u32));
            return false;
        }
        puWords[u] = Tevra_ReadLE32(aucWord);
    }
    return true;
}

bool Tevra_Chunk_Stream::WriteWords(const u32* puWords, u32 uCount)
{
    for (u32 u = 0; u < uCount; ++u)
    {
        u8 aucWord[4];
        Tevra_WriteLE32(aucWord, puWords[u]);
        // Stops at the first failure, unlike WriteFloats, which tries each value; words already
        // written stay in the stream, and EndWriteChunk reports the chunk as failed.
        if (Write(4, aucWord) != 4)
        {
            NoteFailure();
            return false;
        }
    }
    return true;
}
