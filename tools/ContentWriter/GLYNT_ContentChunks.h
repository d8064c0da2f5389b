#pragma once
// Writers of the game's own chunks and records, each matching its reader: misd (the mission data of a level file),
// and the game physical object's record in an entity's ENTI chunk.

#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include "Game/Independent/ChunkSystem/GLYNT_ChunkFormat.h"
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectRecord.h"

#include <string>
#include <vector>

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
// The game physical object's record (GLYNT_ServerEntity_PhysicalObject.h): version 0, 1 or 2 (any other value is
// written as given, for tests of its refusal), the resistance from version 1, then the engine's record.
struct GamePhysicalObject
{
    s32 iVersion = 2;
    s32 iResistance = 0;
    Tevra_PhysicalObjectRecord xEngine;
};
std::vector<u8> GamePhysicalObjectRecord(const GamePhysicalObject& rxObject);
// The record as an entity of a level file: an ENTI chunk.
void WriteGamePhysicalObject(Tevra_ChunkWriter& rxWriter, u32 uGuid, u16 uClassification,
                             const GamePhysicalObject& rxObject);
} // namespace GLYNT_ContentChunks
