/*
 * Collects a save in one contiguous memory buffer and can write it to a file, compressed or not.
 * The write methods ask the derived class's Allocate for room and then fill it; Allocate checks or
 * makes the room and lets Take advance the cursor. The fixed block refuses what does not fit,
 * while the growing one moves to a larger buffer, so a pointer into it holds only until the next
 * Allocate.
 */
#include "Independent/LoadAndSave/Tevra_SaveBlock.h"

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Compression/Tevra_HuffmanCompressor.h"
#include "Independent/Core/Memory/Tevra_MemoryManagement.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"

#include <cstdio>
#include <cstring>

bool Tevra_SaveBlock::Write(const void* pSource, s32 iSize)
{
    if (!TEVRA_VERIFY(iSize > 0, "Invalid data size."))
        return false;
    u8* pucTarget = Allocate(iSize);
    if (!pucTarget)
        return false;
    std::memcpy(pucTarget, pSource, static_cast<u32>(iSize));
    return true;
}

bool Tevra_SaveBlock::WriteEndMarker()
{
    u8* pucTarget = Allocate(TEVRA_CHUNK_END_MARKER_BYTES);
    if (!pucTarget)
        return false;
    std::memset(pucTarget, 0, TEVRA_CHUNK_END_MARKER_BYTES);
    return true;
}

bool Tevra_SaveBlock::WriteMagic()
{
    u8* pucTarget = Allocate(TEVRA_CHUNK_MAGIC_BYTES);
    if (!pucTarget)
        return false;
    std::memcpy(pucTarget, TEVRA_CHUNK_MAGIC, TEVRA_CHUNK_MAGIC_BYTES);
    return true;
}

// Keeps the memory and its capacity, so a block can be refilled without allocating; old bytes stay
// until overwritten.
void Tevra_SaveBlock::Rewind(bool bWriteMagic)
{
    m_pcCurrent = m_pcStart;
    m_uFreeSpace = m_uCapacity;
    m_uSpaceUsed = 0;
    if (bWriteMagic)
        WriteMagic();
}

// Does no check itself: the caller must have made sure of the room, or m_uFreeSpace would wrap to
// a huge value and later checks would pass. Used plus free stays equal to the capacity.
u8* Tevra_SaveBlock::Take(u32 uNumBytes)
{
    u8* pucResult = m_pcCurrent;
    m_pcCurrent += uNumBytes;
    m_uSpaceUsed += uNumBytes;
    m_uFreeSpace -= uNumBytes;
    return pucResult;
}

bool Tevra_SaveBlock::WriteToFile(const char* pcPath, bool bCompress) const
{
    if (!m_pcStart || !pcPath)
        return false;
    char acPath[Tevra_PlatformPath::MAX_PATH_CHARS];
    // Resolved before compressing, so a bad path returns with nothing to free.
    if (!Tevra_PlatformPath::Resolve(pcPath, acPath, sizeof(acPath)))
        return false;

    const u8* pucData = m_pcStart;
    u32 uSize = m_uSpaceUsed;
    u8* pucCompressed = nullptr;
    if (bCompress)
    {
        if (!Tevra_HuffmanCompressor::Compress(m_pcStart, m_uSpaceUsed, false, &pucCompressed, &uSize))
            return false;
        pucData = pucCompressed;
    }

    bool bWritten = false;
    if (FILE* pxFile = std::fopen(acPath, "wb"))
    {
        bWritten = std::fwrite(pucData, 1, uSize, pxFile) == uSize;
        // Buffered data may fail only on closing, so the result of fclose counts too. It stands
        // first in the condition so that the file is closed even after a short write.
        bWritten = std::fclose(pxFile) == 0 && bWritten;
    }
    if (pucCompressed)
        Tevra_MemoryManagement::Free(pucCompressed, Tevra_MemoryManagement::KIND_DEALLOCATE);
    return bWritten;
}

Tevra_FixedSaveBlock::Tevra_FixedSaveBlock(u32 uSize)
{
    m_pcStart = static_cast<u8*>(Tevra_MemoryManagement::Alloc(uSize, Tevra_MemoryManagement::KIND_NEW_ALIGNED, 16,
                                                               __FILE__, __LINE__, 0));
    if (m_pcStart)
    {
        m_uCapacity = uSize;
        m_uFreeSpace = uSize;
    }
    m_pcCurrent = m_pcStart;
    m_uSpaceUsed = 0;
    // Needs the fields above, as it goes through Allocate. In this constructor the call already
    // reaches this class's own version.
    WriteMagic();
}

Tevra_FixedSaveBlock::~Tevra_FixedSaveBlock()
{
    Tevra_MemoryManagement::Free(m_pcStart, Tevra_MemoryManagement::KIND_DELETE_ALIGNED);
}

u8* Tevra_FixedSaveBlock::Allocate(s32 iNumBytesRequired)
{
    if (!TEVRA_VERIFY(iNumBytesRequired > 0, "Invalid data size."))
        return nullptr;
    const u32 uNumBytes = static_cast<u32>(iNumBytesRequired);
    // Alignment is only checked, never padded: with 6 bytes used, a 2-byte request passes and a
    // 4-byte one asserts. Requests of 1 or 3 bytes are not checked.
    if (uNumBytes == 2)
        TEVRA_ASSERT((0 == (m_uSpaceUsed & 1)), "2 byte block requests should be 2-byte aligned within the save block.");
    else if (uNumBytes >= 4)
        TEVRA_ASSERT((0 == (m_uSpaceUsed & 3)), "Large block requests should be 4-byte aligned within the save block.");
    if (!TEVRA_VERIFY(m_pcStart && m_uFreeSpace >= uNumBytes, "No more free space in save block!"))
        return nullptr;
    return Take(uNumBytes);
}

Tevra_GrowingSaveBlock::Tevra_GrowingSaveBlock()
{
    // There is no buffer yet; this first request makes Allocate obtain one.
    WriteMagic();
}

Tevra_GrowingSaveBlock::~Tevra_GrowingSaveBlock()
{
    Tevra_MemoryManagement::Free(m_pcStart, Tevra_MemoryManagement::KIND_DELETE_ARRAY);
}

u8* Tevra_GrowingSaveBlock::Allocate(s32 iNumBytesRequired)
{
    if (!TEVRA_VERIFY(iNumBytesRequired > 0, "Invalid data size."))
        return nullptr;
    const u32 uNumBytes = static_cast<u32>(iNumBytesRequired);
    if (m_uFreeSpace < uNumBytes)
    {
        const u64 uNeeded = static_cast<u64>(m_uSpaceUsed) + uNumBytes;
        // Rounds up to a multiple of the step strictly above the need: were the step 1000, both
        // 2000 and 2500 would give 3000. The 64-bit sum lets the next test catch overflow.
        const u64 uNewCapacity = uNeeded / GROWTH_STEP * GROWTH_STEP + GROWTH_STEP;
        if (!TEVRA_VERIFY(uNewCapacity <= 0xFFFFFFFFu, "No more free space in save block!"))
            return nullptr;
        u8* pucNew = static_cast<u8*>(Tevra_MemoryManagement::Alloc(static_cast<u32>(uNewCapacity),
                                                                    Tevra_MemoryManagement::KIND_NEW_ARRAY, 0,
                                                                    __FILE__, __LINE__, 0));
        // The old buffer is untouched so far, so a failed growth loses no saved data.
        if (!pucNew)
            return nullptr;
        if (m_pcStart)
        {
            std::memcpy(pucNew, m_pcStart, m_uSpaceUsed);
            Tevra_MemoryManagement::Free(m_pcStart, Tevra_MemoryManagement::KIND_DELETE_ARRAY);
        }
        // The gain is new minus old capacity, so this must run before m_uCapacity is replaced.
        m_uFreeSpace += static_cast<u32>(uNewCapacity) - m_uCapacity;
        m_uCapacity = static_cast<u32>(uNewCapacity);
        m_pcStart = pucNew;
        // The cursor still points into the freed buffer and has to be placed anew.
        m_pcCurrent = pucNew + m_uSpaceUsed;
    }
    return Take(uNumBytes);
}
