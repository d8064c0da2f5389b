#pragma once
// A chunk stream over a memory buffer: writable, or read-only when made on constant data. Save blocks are read
// back through a read-only memory stream over their bytes.

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"

class Tevra_Chunk_MemoryStream : public Tevra_Chunk_Stream
{
public:
    // A writable stream over the buffer.
    Tevra_Chunk_MemoryStream(u32 uSize, void* pBuffer);
    // A read-only stream over constant data.
    Tevra_Chunk_MemoryStream(u32 uSize, const void* pBuffer);

    u32 Read(u32 uNumBytes, void* pDestination) override;
    u32 Skip(u32 uNumBytes) override;
    u32 Insert(u32 uNumBytes, const void* pSource, s32 iPosition) override;
    u32 Write(u32 uNumBytes, const void* pSource) override;
    s32 Tell() override { return static_cast<s32>(m_uPosition); }
    s64 GetStreamSize() override { return m_uSize; }
    const u8* GetCurrentPointer() const override { return m_pucBuffer + m_uPosition; }

private:
    u8* m_pucBuffer;
    u32 m_uPosition = 0;
    u32 m_uSize;
    bool m_bReadOnly;
};
