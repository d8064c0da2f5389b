/*
 * Loads a chunk's body in one file read and gives its callers helpers to take strings, fixed text
 * fields and record counts out of it. The constructor fills the buffer and points the record
 * reader at it, so IsRead must be checked before the reader's values mean anything. The reader
 * does not own the bytes: they go with the body object. A refused count or string fails the shared
 * reader, which callers can test afterwards.
 */
#include "Independent/Rendering/Tevra_RenderChunkBody.h"

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Memory/Tevra_ResourceAllocator.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"

namespace
{
// Temporary storage of the chunk readers.
constexpr u32 RESOURCE_TEMPORARY_CHUNK_BUFFER = 23;
} // namespace

Tevra_RenderChunkBody::Tevra_RenderChunkBody(const Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
    : m_uBytes(rxHeader.GetBodyBytes()), m_xReader(nullptr, 0)
{
    // An empty body counts as read, with no allocation and a reader over zero bytes.
    if (m_uBytes == 0)
    {
        m_bRead = true;
        return;
    }
    Tevra_ResourceAllocator::PushResourceType(RESOURCE_TEMPORARY_CHUNK_BUFFER);
    m_pucBytes = TEVRA_NEW_ARRAY(u8, m_uBytes);
    Tevra_ResourceAllocator::PopResourceType();
    // The && keeps the file read from running on a null buffer; after either failure the reader
    // stays empty.
    m_bRead = TEVRA_VERIFY(m_pucBytes, "failed to allocate memory to read a render chunk") &&
              Tevra_FileAccess::Read(iFileHandle, m_pucBytes, static_cast<s32>(m_uBytes));
    if (m_bRead)
        m_xReader = Tevra_RecordReader(m_pucBytes, m_uBytes);
}

Tevra_RenderChunkBody::~Tevra_RenderChunkBody()
{
    TEVRA_DELETE_ARRAY(m_pucBytes);
}

void Tevra_RenderChunk::ReadString(Tevra_RecordReader& rxReader, char* pcText, u32 uCapacity, bool* pbPresent)
{
    u32 uLength = 0;
    if (uCapacity)
        pcText[0] = 0;
    if (pbPresent)
        *pbPresent = false;
    for (u32 uWord = 0;; ++uWord)
    {
        // Tested before each read, so a string without a terminator cannot consume the whole body.
        if (uWord * 4 >= TEVRA_STREAM_MAX_STRING_BYTES)
        {
            rxReader.Fail();
            return;
        }
        u8 aucWord[4];
        rxReader.ReadBytes(aucWord, 4);
        if (rxReader.Failed())
        {
            if (uCapacity)
                pcText[0] = 0;
            return;
        }
        // Must come before the byte loop, which would take the marker's leading zero for a
        // present, empty string.
        if (uWord == 0 && Tevra_ReadLE32(aucWord) == TEVRA_STREAM_NULL_STRING)
            return;
        for (u32 u = 0; u < 4; ++u)
        {
            if (aucWord[u] == 0)
            {
                if (uCapacity)
                    pcText[uLength] = 0;
                if (pbPresent)
                    *pbPresent = true;
                return;
            }
            // Characters beyond the capacity are still consumed: with room for 4, "abcdef" keeps
            // "abc" but takes both its words.
            if (uLength + 1 < uCapacity)
                pcText[uLength++] = static_cast<char>(aucWord[u]);
        }
    }
}

void Tevra_RenderChunk::ReadFixedText(Tevra_RecordReader& rxReader, u32 uBytes, char* pcText, u32 uCapacity)
{
    const u8* pucField = rxReader.ReadSpan(uBytes);
    u32 uLength = 0;
    for (u32 u = 0; pucField && u < uBytes && pucField[u] != 0 && uLength + 1 < uCapacity; ++u)
        pcText[uLength++] = static_cast<char>(pucField[u]);
    if (uCapacity)
        pcText[uLength] = 0;
}

bool Tevra_RenderChunk::CheckCount(Tevra_RecordReader& rxReader, s32 iCount, u32 uRecordBytes, u32 uType,
                                   const char* pcWhat)
{
    // Dividing avoids the overflow that count times size could cause: with 100 bytes left and
    // 24-byte records, 4 pass and 5 are refused.
    if (!rxReader.Failed() && iCount >= 0 &&
        (uRecordBytes == 0 || static_cast<u32>(iCount) <= rxReader.GetRemaining() / uRecordBytes))
        return true;
    Tevra_InputRefusal::Report("Chunk %c%c%c%c: %s (%d) does not fit in the chunk - refusing it.",
                               static_cast<int>(uType & 0xFF), static_cast<int>((uType >> 8) & 0xFF),
                               static_cast<int>((uType >> 16) & 0xFF), static_cast<int>((uType >> 24) & 0xFF), pcWhat,
                               static_cast<int>(iCount));
    rxReader.Fail();
    return false;
}
