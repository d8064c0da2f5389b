#pragma once
// A chunk stream that appends to a save block (writing only). A byte that the block could not store is not
// counted, and the chunk it belongs to reports the failure when it ends.

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"

class Tevra_SaveBlock;

class Tevra_Chunk_SaveBlockWriter : public Tevra_Chunk_Stream
{
public:
    // The writer does not own the block.
    explicit Tevra_Chunk_SaveBlockWriter(Tevra_SaveBlock* pxSaveBlock);

    u32 Read(u32 uNumBytes, void* pDestination) override;
    u32 Skip(u32 uNumBytes) override;
    u32 Insert(u32 uNumBytes, const void* pSource, s32 iPosition) override;
    u32 Write(u32 uNumBytes, const void* pSource) override;
    s32 Tell() override;

private:
    Tevra_SaveBlock* m_pxSaveBlock;
};
