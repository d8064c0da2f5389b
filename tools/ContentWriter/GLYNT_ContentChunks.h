#pragma once
// Writers of the game's own chunks, each matching its reader: misd (the mission data of a level file) and glob
// (the level's global parameters).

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

// The level's global parameters; a version writes exactly the fields its reader reads.
struct GlobalParameters
{
    f32 fSeaHeight = 0.0f;
    f32 fDirectionOffset = 0.0f;
    f32 fAIDistanceScale = 1.0f;
    f32 fMissionVolumeNear = 40.0f;
    f32 fMissionVolumeExtra = 10.0f;
    f32 fReserved = 5.0f;
    f32 afUnderwaterColour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const char* pcText = ""; // version 6 only
    u32 uSwitches = 0;
};

// glob of versions 0..6 (a later version is written as 6's layout under that number, for tests of the refusal);
// false when the text does not fit a chunk string.
bool WriteGlobalParameters(Tevra_ChunkWriter& rxWriter, const GlobalParameters& rxParameters, s32 iVersion = 6);

// misd: false when the name does not fit a chunk string.
bool WriteMissionData(Tevra_ChunkWriter& rxWriter, const MissionData& rxMission,
                      s32 iVersion = GLYNT_CHUNK_MISD_VERSION);
} // namespace GLYNT_ContentChunks
