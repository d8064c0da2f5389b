/*
 * Reads a chunk's body from the open file into temporary storage and gives the chunk readers a
 * bounded stream over it. The file body holds the bytes for as long as it lives, and the stream
 * only looks into them, so the body must outlive the stream. Readers check each count before they
 * allocate and call Finish last.
 */
#include "Independent/Animation/Tevra_Chunk_HierarchyBody.h"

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

Tevra_Chunk_HierarchyFileBody::Tevra_Chunk_HierarchyFileBody(const Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
    : m_uBytes(rxHeader.GetBodyBytes())
{
    // An empty body counts as read, with a null pointer and size 0.
    if (m_uBytes == 0)
    {
        m_bRead = true;
        return;
    }
    Tevra_ResourceAllocator::PushResourceType(RESOURCE_TEMPORARY_CHUNK_BUFFER);
    m_pucBytes = TEVRA_NEW_ARRAY(u8, m_uBytes);
    Tevra_ResourceAllocator::PopResourceType();
    // The file is not touched when the allocation failed.
    m_bRead = TEVRA_VERIFY(m_pucBytes, "failed to allocate memory to read hierarchy chunk") &&
              Tevra_FileAccess::Read(iFileHandle, m_pucBytes, static_cast<s32>(m_uBytes));
}

Tevra_Chunk_HierarchyFileBody::~Tevra_Chunk_HierarchyFileBody()
{
    TEVRA_DELETE_ARRAY(m_pucBytes);
}

Tevra_Chunk_HierarchyReader::Tevra_Chunk_HierarchyReader(u32 uType, const u8* pucBody, u32 uBodyBytes)
    : Tevra_Chunk_MemoryStream(uBodyBytes, static_cast<const void*>(pucBody)), m_uType(uType), m_uBodyBytes(uBodyBytes)
{
}

bool Tevra_Chunk_HierarchyReader::CheckCount(s32 iCount, u32 uRecordBytes, const char* pcWhat)
{
    // The sign is tested before the cast, which would turn -1 into 4294967295.
    if (iCount >= 0 && !HasFailed() && Fits(static_cast<u32>(iCount), uRecordBytes))
        return true;
    Tevra_InputRefusal::Report("Chunk %c%c%c%c: %s (%d) does not fit in the chunk - refusing it.",
                               TEVRA_CHUNK_TYPE_CHARS(m_uType), pcWhat, static_cast<int>(iCount));
    return false;
}

void Tevra_Chunk_HierarchyReader::ReportCutShort()
{
    Tevra_InputRefusal::Report("Chunk %c%c%c%c ends before its data - refusing it.", TEVRA_CHUNK_TYPE_CHARS(m_uType));
}

bool Tevra_Chunk_HierarchyReader::Finish()
{
    if (HasFailed())
    {
        ReportCutShort();
        return false;
    }
    // Leftover bytes are reported but do not refuse the chunk.
    const u32 uLeft = Left();
    Tevra_InputRefusal::Verify(uLeft == 0,
                               "Unexpected end position for chunk %c%c%c%c: didn't read %i bytes of chunk - "
                               "skipping extra data",
                               TEVRA_CHUNK_TYPE_CHARS(m_uType), static_cast<int>(uLeft));
    return true;
}
