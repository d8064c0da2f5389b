#include "Independent/ChunkSystem/Tevra_Chunk_FileReader.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"

Tevra_Chunk_FileReader::Tevra_Chunk_FileReader(s32 iFileHandle) : m_iFileHandle(iFileHandle)
{
}

u32 Tevra_Chunk_FileReader::Read(u32 uNumBytes, void* pDestination)
{
    if (uNumBytes == 0)
        return 0;
    if (uNumBytes > 0x7FFFFFFFu || !Tevra_FileAccess::Read(m_iFileHandle, pDestination, static_cast<s32>(uNumBytes)))
    {
        NoteFailure();
        return 0;
    }
    m_iByteCount += static_cast<s32>(uNumBytes);
    return uNumBytes;
}

u32 Tevra_Chunk_FileReader::Skip(u32 uNumBytes)
{
    if (uNumBytes == 0)
        return 0;
    if (uNumBytes > 0x7FFFFFFFu || !Tevra_FileAccess::Skip(m_iFileHandle, static_cast<s32>(uNumBytes)))
    {
        NoteFailure();
        return 0;
    }
    m_iByteCount += static_cast<s32>(uNumBytes);
    return uNumBytes;
}

u32 Tevra_Chunk_FileReader::Insert(u32 uNumBytes, const void* pSource, s32 iPosition)
{
    TEVRA_FAIL("Should not try to write to file through this interface");
    NoteFailure();
    return 0;
}

u32 Tevra_Chunk_FileReader::Write(u32 uNumBytes, const void* pSource)
{
    TEVRA_FAIL("Should not try to write to file through this interface");
    NoteFailure();
    return 0;
}

s32 Tevra_Chunk_FileReader::Tell()
{
    return static_cast<s32>(Tevra_FileAccess::GetPosition(m_iFileHandle));
}

s64 Tevra_Chunk_FileReader::GetStreamSize()
{
    return Tevra_FileAccess::GetSize(m_iFileHandle);
}
