#pragma once
// Writers of the game's own chunks, each matching its reader: misd (the mission data of a level file).

#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include "Game/Independent/ChunkSystem/GLYNT_ChunkFormat.h"

#include <string>

namespace GLYNT_ContentChunks
{
struct MissionData
{
    u32 uMissionID = 0;
    const char* pcName = nullptr; // the level's base name; null writes the no-string word
    u32 uCategoryMask = 0;        // bit n: playable with game type n
    bool bUnnumbered = false;
    u32 uCampaignOrder = 0;
    std::u16string axDisplayNames[GLYNT_CHUNK_MISD_LANGUAGES]; // per language; empty for none
};

// misd: false when the name does not fit a chunk string.
bool WriteMissionData(Tevra_ChunkWriter& rxWriter, const MissionData& rxMission,
                      s32 iVersion = GLYNT_CHUNK_MISD_VERSION);
} // namespace GLYNT_ContentChunks
