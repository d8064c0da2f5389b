#pragma once
// Writers of the entity chunks, each matching its reader (Tevra_Chunk_Entity): ENTI (one entity record), SMSG
// (one set of editor-wired message blocks, in every format version) and SMGM (the delayed messages of a saved
// game). The layouts are in Independent/Entity/Tevra_EntityChunkFormat.h.

#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectRecord.h"
#include "Independent/Entity/Tevra_EntityChunkFormat.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <vector>

namespace Tevra_EntityChunks
{
// ENTI: the header words and the body as given (the extension's data, when flagged, then the kind's record).
void WriteEntity(Tevra_ChunkWriter& rxWriter, u32 uGuid, u16 uClassification, const std::vector<u8>& xRecord,
                 bool bExtensionData = false, s32 iVersion = TEVRA_CHUNK_ENTITY_VERSION);

struct StaticMessage
{
    u16 uMessageId = 0;
    u32 uTo = 0;
    f32 fDelay = 0.0f;      // written from format 3
    std::vector<u8> xData;  // written from format 1, padded to 4
};

// SMSG of one set: blocks[i] holds the messages of block i (empty: an empty block). Format 0..4; bPadCounts pads
// the count table to 4 bytes (the version's high half); bReservedWords adds the reserved word of format 4 (flag 0).
void WriteStaticMessages(Tevra_ChunkWriter& rxWriter, u32 uSet, const std::vector<std::vector<StaticMessage>>& xBlocks,
                         u32 uFormat = TEVRA_CHUNK_STATICMESSAGES_VERSION, bool bPadCounts = true,
                         bool bReservedWords = false);

struct DelayedMessage
{
    u16 uBlockId = 0;
    u16 uMessageIndex = 0;
    f32 fSecondsLeft = 0.0f;
    u32 uSender = 0;
};

// SMGM; uCount other than the entries' number writes that count (for tests of the reader's limit).
void WriteStaticMessageState(Tevra_ChunkWriter& rxWriter, const std::vector<DelayedMessage>& xMessages,
                             s32 iVersion = TEVRA_CHUNK_STATICMESSAGESTATE_VERSION, s64 iCount = -1);
// The engine part of a physical object's record (Tevra_PhysicalObjectRecord.h), appended to rxRecord, in the layout
// of the version: 11 adds 12 zero bytes before the count, 9 and 10 write the orientation as Euler angles and a zero
// word, 9 writes the object flags in its narrow form (bits 16 and up move down by 8; bits 8 to 15 must be clear).
// Another version writes that version word before the fields of 12 (for tests of the reader's refusal).
void AppendPhysicalObjectRecord(std::vector<u8>& rxRecord, const Tevra_PhysicalObjectRecord& xObject,
                                s32 iVersion = TEVRA_PHYSICALOBJECT_RECORD_VERSION);
} // namespace Tevra_EntityChunks
