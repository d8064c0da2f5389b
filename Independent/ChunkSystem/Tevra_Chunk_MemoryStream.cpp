#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

#include <cstring>

Tevra_Chunk_MemoryStream::Tevra_Chunk_MemoryStream(u32 uSize, void* pBuffer)
    : m_pucBuffer(static_cast<u8*>(pBuffer)), m_uSize(pBuffer ? uSize : 0), m_bReadOnly(false)
{
}

Tevra_Chunk_MemoryStream::Tevra_Chunk_MemoryStream(u32 uSize, const void* pBuffer)
    : m_pucBuffer(static_cast<u8*>(const_cast<void*>(pBuffer))), m_uSize(pBuffer ? uSize : 0), m_bReadOnly(true)
{
}

u32 Tevra_Chunk_MemoryStream::Read(u32 uNumBytes, void* pDestination)
{
    if (uNumBytes == 0)
        return 0;
    if (uNumBytes > m_uSize - m_uPosition)
    {
        Tevra_InputRefusal::Report("Not enough data to be read.");
        NoteFailure();
        return 0;
    }
    std::memcpy(pDestination, m_pucBuffer + m_uPosition, uNumBytes);
    m_uPosition += uNumBytes;
    m_iByteCount += static_cast<s32>(uNumBytes);
    return uNumBytes;
}

u32 Tevra_Chunk_MemoryStream::Skip(u32 uNumBytes)
{
    if (uNumBytes == 0)
        return 0;
    if (uNumBytes > m_uSize - m_uPosition)
    {
        Tevra_InputRefusal::Report("Not enough data to be skipped.");
        NoteFailure();
        return 0;
    }
    m_uPosition += uNumBytes;
    m_iByteCount += static_cast<s32>(uNumBytes);
    return uNumBytes;
}

u32 Tevra_Chunk_MemoryStream::Insert(u32 uNumBytes, const void* pSource, s32 iPosition)
{
    if (!TEVRA_VERIFY(!m_bReadOnly, "Attempting to write to a read-only stream") ||
        !TEVRA_VERIFY(iPosition >= 0 && static_cast<u64>(iPosition) + uNumBytes <= m_uSize,
                      "Not enough room to write data."))
    {
        NoteFailure();
        return 0;
    }
    std::memcpy(m_pucBuffer + iPosition, pSource, uNumBytes);
    return uNumBytes;
}

u32 Tevra_Chunk_MemoryStream::Write(u32 uNumBytes, const void* pSource)
{
    if (!TEVRA_VERIFY(!m_bReadOnly, "Attempting to write to a read-only stream") ||
        !TEVRA_VERIFY(uNumBytes <= m_uSize - m_uPosition, "Not enough room to write data."))
    {
        NoteFailure();
        return 0;
    }
    if (uNumBytes == 0)
        return 0;
    std::memcpy(m_pucBuffer + m_uPosition, pSource, uNumBytes);
    m_uPosition += uNumBytes;
    m_iByteCount += static_cast<s32>(uNumBytes);
    return uNumBytes;
}
