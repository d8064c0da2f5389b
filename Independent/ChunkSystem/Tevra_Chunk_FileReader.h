#pragma once
// A chunk stream over an open resource file (reading only). Reads and skips go through the file layer, which
// decodes on the fly when the file is compressed; the position is the file layer's count of bytes delivered.

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"

class Tevra_Chunk_FileReader : public Tevra_Chunk_Stream
{
public:
    // The reader does not own the file.
    explicit Tevra_Chunk_FileReader(s32 iFileHandle);

    u32 Read(u32 uNumBytes, void* pDestination) override;
    u32 Skip(u32 uNumBytes) override;
    u32 Insert(u32 uNumBytes, const void* pSource, s32 iPosition) override;
    u32 Write(u32 uNumBytes, const void* pSource) override;
    s32 Tell() override;
    s64 GetStreamSize() override;

    s32 GetFileHandle() const { return m_iFileHandle; }

private:
    s32 m_iFileHandle;
};
