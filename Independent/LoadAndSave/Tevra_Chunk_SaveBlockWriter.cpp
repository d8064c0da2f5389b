/*
 * Lets chunk code write into a memory save block: Write appends and counts, Insert overwrites
 * bytes already stored, and Read and Skip are refused. Each failure is recorded through
 * NoteFailure and returns 0.
 */
#include "Independent/LoadAndSave/Tevra_Chunk_SaveBlockWriter.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/LoadAndSave/Tevra_SaveBlock.h"

#include <cstring>

Tevra_Chunk_SaveBlockWriter::Tevra_Chunk_SaveBlockWriter(Tevra_SaveBlock* pxSaveBlock) : m_pxSaveBlock(pxSaveBlock)
{
}

u32 Tevra_Chunk_SaveBlockWriter::Read(u32 uNumBytes, void* pDestination)
{
    TEVRA_FAIL("Reading from saveblock not currently supported");
    NoteFailure();
    return 0;
}

u32 Tevra_Chunk_SaveBlockWriter::Skip(u32 uNumBytes)
{
    // Skipping nothing needs no reading, so it is not a failure.
    if (uNumBytes == 0)
        return 0;
    TEVRA_FAIL("Reading from saveblock not currently supported");
    NoteFailure();
    return 0;
}

u32 Tevra_Chunk_SaveBlockWriter::Insert(u32 uNumBytes, const void* pSource, s32 iPosition)
{
    if (!TEVRA_VERIFY(m_pxSaveBlock, "No save block"))
    {
        NoteFailure();
        return 0;
    }
    // The sum is made in 64 bits so that it cannot wrap. Four bytes at position 8 need at least 12
    // used bytes; Insert never extends the block or the byte count.
    if (!TEVRA_VERIFY(iPosition >= 0 && static_cast<u64>(iPosition) + uNumBytes <= m_pxSaveBlock->GetUsed(),
                      "Cannot insert here as it will over-run the buffer"))
    {
        NoteFailure();
        return 0;
    }
    std::memcpy(m_pxSaveBlock->GetStart() + iPosition, pSource, uNumBytes);
    return uNumBytes;
}

u32 Tevra_Chunk_SaveBlockWriter::Write(u32 uNumBytes, const void* pSource)
{
    if (!TEVRA_VERIFY(m_pxSaveBlock, "No save block"))
    {
        NoteFailure();
        return 0;
    }
    // Only what the block stored is counted: the chunk's size then matches its bytes, and the failure shows.
    if (uNumBytes == 0)
        return 0;
    // The block takes a signed size, and a larger count would turn negative in the cast.
    if (uNumBytes > 0x7FFFFFFFu || !m_pxSaveBlock->Write(pSource, static_cast<s32>(uNumBytes)))
    {
        NoteFailure();
        return 0;
    }
    m_iByteCount += static_cast<s32>(uNumBytes);
    return uNumBytes;
}

// Counted from the same start as Insert's position, so a value noted here can be patched later.
s32 Tevra_Chunk_SaveBlockWriter::Tell()
{
    return m_pxSaveBlock ? static_cast<s32>(m_pxSaveBlock->GetUsed()) : 0;
}
