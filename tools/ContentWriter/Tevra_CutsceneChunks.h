#pragma once
// Writers of the cutscene chunks, each matching its reader in every version it reads: CUTS, CTAC, CTTR, CTAT and
// CTEV from the records the readers fill (Independent/Cutscene/Tevra_CutsceneRecords.h), and SUBT. Layouts are
// drawn in Independent/Cutscene/Tevra_CutsceneChunkFormat.h.

#include "Independent/Cutscene/Tevra_CutsceneChunkFormat.h"
#include "Independent/Cutscene/Tevra_CutsceneRecords.h"
#include "Independent/Cutscene/Tevra_FMVSubtitles.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include <string>
#include <vector>

namespace Tevra_CutsceneChunks
{
struct Versions
{
    s32 iCutscene = TEVRA_CHUNK_CUTSCENE_VERSION;
    s32 iActor = TEVRA_CHUNK_ACTOR_VERSION;
    s32 iTrack = TEVRA_CHUNK_CUTSCENETRACK_VERSION;
    s32 iAttachment = TEVRA_CHUNK_CUTSCENEATTACHMENT_VERSION;
    s32 iEvent = TEVRA_CHUNK_CUTSCENEEVENT_VERSION;
};

// CUTS: the header counts are the record's declared counts; a name list is written with its width.
void WriteCutsceneChunk(Tevra_ChunkWriter& rxWriter, const Tevra_CutsceneRecord& rxCutscene, s32 iVersion);
// CTAC: the header's track count is the record's declared count.
void WriteActorChunk(Tevra_ChunkWriter& rxWriter, const Tevra_CutsceneActorRecord& rxActor, s32 iVersion);
// CTTR: hold times when the record has them.
void WriteTrackChunk(Tevra_ChunkWriter& rxWriter, const Tevra_CutsceneTrackRecord& rxTrack, s32 iVersion);
void WriteAttachmentChunk(Tevra_ChunkWriter& rxWriter, const Tevra_CutsceneAttachmentRecord& rxAttachment,
                          s32 iVersion);
// CTEV: an animation event before version 5 names its animation and file instead of an index.
void WriteEventChunk(Tevra_ChunkWriter& rxWriter, const Tevra_CutsceneEventRecord& rxEvent, s32 iVersion,
                     const std::string& xAnimation = std::string(), const std::string& xAnimationFile = std::string());
// The whole cutscene in reading order: CUTS, each actor with its tracks and attachments, then the events (old
// animation events take their names from the cutscene's animation lists).
void WriteCutscene(Tevra_ChunkWriter& rxWriter, const Tevra_CutsceneRecord& rxCutscene, const Versions& rxVersions = {});

// SUBT.
void WriteSubtitles(Tevra_ChunkWriter& rxWriter, const std::vector<Tevra_FMVSubtitles::Entry>& xEntries,
                    s32 iVersion = TEVRA_CHUNK_FMVSUBTITLES_VERSION);
} // namespace Tevra_CutsceneChunks
