#pragma once
// Writers of the game's own chunks and records, each matching its reader: misd (the mission data of a level file),
// glob (the level's global parameters), weap (the weapon damage multipliers),
// rqts (the sounds a level needs), antm (the animation templates of "Misc\AnimTemp.tvx") and the game physical
// object's record in an entity's ENTI chunk.

#include "tools/ContentWriter/Tevra_ChunkWriter.h"
#include "tools/ContentWriter/Tevra_NavigationChunks.h"

#include "Game/Independent/Rules/GLYNT_ChunkFormat.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Vector_3.h"
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectRecord.h"

#include <array>
#include <optional>
#include <string>
#include <utility>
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
// The game physical object's record (GLYNT_ServerEntity_PhysicalObject.h): version 0, 1 or 2 (any other value is
// written as given, for tests of its refusal), the resistance from version 1, then the engine's record.
struct GamePhysicalObject
{
    s32 iVersion = 2;
    s32 iResistance = 0;
    Tevra_PhysicalObjectRecord xEngine;
};
std::vector<u8> GamePhysicalObjectRecord(const GamePhysicalObject& rxObject);
// An actor's record (GLYNT_ActorRecords.h): the 36-byte head (vehicle GUID, the sequence record, the resend
// countdown, the flags), the server inventory's and the AI's data as given, then the game physical object's record.
// Flag bit 0 is set when inventory data is given.
struct GameActor
{
    u32 uVehicle = 999;
    f32 afSequence[4] = {};      // x, y, z, yaw
    u32 uSequenceID = 0xFFFFFFFFu;
    f32 fSequenceStart = 0.0f;
    f32 fResendCountdown = 0.0f;
    u32 uActorFlags = 1;         // bit 0 active, bit 1 the second flag
    std::vector<u8> xInventoryData;
    std::vector<u8> xAIData;
    GamePhysicalObject xPhysicalObject;
};
std::vector<u8> GameActorRecord(const GameActor& rxActor);
// The record as an entity of a level file: an ENTI chunk.
void WriteGamePhysicalObject(Tevra_ChunkWriter& rxWriter, u32 uGuid, u16 uClassification,
                             const GamePhysicalObject& rxObject);

// An entry of an animation template; the fields of the template's kind are written.
struct AnimTemplateEntry
{
    u32 uVersion = GLYNT_CHUNK_ANTM_RATE_VERSION; // below 2: no rate
    std::string xAnimation;                       // written as its hash
    u32 uFlags = 0;
    u32 uActionParameter = 0;
    u32 uStoredWord = 0;
    u32 uSecondStoredWord = 0;
    f32 fRate = 1.0f;
    f32 fLoopValue = 0.0f;      // static and looping movement
    u32 uFidgetTemplateID = 0;  // static
    f32 fFidgetWeight = 0.0f;   // fidgets
    // Movement: with an offset and orientation the part's version is 2, without them 1.
    std::optional<std::pair<Tevra_Vector_3, Tevra_Matrix>> xMovementOffset;
};

struct AnimTemplate
{
    u32 uType = 0;                // eGLYNT_AnimTemplateType: the type word before the template
    std::optional<u32> xInnerType; // the template's own type word, when it should differ
    std::string xName;
    u32 uTemplateID = 0;
    std::vector<AnimTemplateEntry> xEntries;
    f32 fMinInterval = 0.0f; // fidgets
    f32 fMaxInterval = 0.0f;
    f32 fTotalWeighting = 0.0f;
};

// antm.
void WriteAnimTemplates(Tevra_ChunkWriter& rxWriter, const std::vector<AnimTemplate>& xTemplates);

// weap: the records as given, three multipliers each (the reader takes exactly 49).
void WriteWeaponDamageTable(Tevra_ChunkWriter& rxWriter, const std::vector<std::array<f32, 3>>& xRecords);

// rqts: the two ID lists under the version given (the reader takes version 1).
void WriteRequiredSounds(Tevra_ChunkWriter& rxWriter, const std::vector<u32>& xTannoySounds,
                         const std::vector<u32>& xScriptedSounds, s32 iVersion = GLYNT_CHUNK_RQTS_VERSION);

// navd: the navigation data block of the graph, one record per coverpoint in coverpoint order with the waypoints it
// covers indirectly (the first three of its list). It follows the graph's NAV1 in the level file.
void WriteNavigationData(Tevra_ChunkWriter& rxWriter, const Tevra_NavigationChunks::Graph& rxGraph);
} // namespace GLYNT_ContentChunks
