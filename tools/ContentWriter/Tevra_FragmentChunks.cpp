/*
 * Serialises one fragment type as a chunk: shape ID, entry count, then each entry packed into a
 * fixed-size record.
 */
#include "tools/ContentWriter/Tevra_FragmentChunks.h"

#include "Independent/Core/Tevra_RecordBytes.h"

void Tevra_FragmentChunks::WriteFragmentType(Tevra_ChunkWriter& rxWriter, const FragmentType& rxType, s32 iVersion,
                                             s32 iCount)
{
    rxWriter.BeginChunk(TEVRA_CHUNK_FRAG, iVersion, rxType.bWholeObject ? TEVRA_CHUNK_FRAGMENT_FLAG_WHOLE_OBJECT : 0);
    rxWriter.WriteU32(rxType.uShapeID);
    // iCount changes this field alone: 5 with two entries stores 5, followed by two records.
    rxWriter.WriteU32(iCount < 0 ? static_cast<u32>(rxType.xEntries.size()) : static_cast<u32>(iCount));
    for (const Tevra_FragmentEntry& rxEntry : rxType.xEntries)
    {
        u8 aucEntry[Tevra_FragmentEntry::SIZE];
        Tevra_RecordWriter xEntry(aucEntry, sizeof(aucEntry));
        rxEntry.Write(xEntry);
        rxWriter.WriteBytes(aucEntry, sizeof(aucEntry));
    }
    rxWriter.EndChunk();
}
