/*
 * Turns plain structs into the byte layouts the game reads, either as whole chunks in the caller's
 * writer or as loose records in a byte vector. The order of the write calls is the format, so
 * moving, adding or dropping one shifts every field behind it. Records nest by appending: an
 * actor's record ends with a game physical object's record, which in turn ends with the engine's.
 * Nothing is kept between calls, so the caller alone decides the order of the chunks.
 */
#include "tools/ContentWriter/GLYNT_ContentChunks.h"

#include "tools/ContentWriter/Tevra_EntityChunks.h"

#include "Game/Independent/AI/FreeAI/Navigation/GLYNT_FreeAI_NavigationData.h"
#include "Game/Independent/Animation/GLYNT_AnimationTemplate.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_HashName.h"

// A name that does not fit does not stop the writing: the remaining fields follow and the chunk is
// closed, and only the result tells the caller.
bool GLYNT_ContentChunks::WriteMissionData(Tevra_ChunkWriter& rxWriter, const MissionData& rxMission, s32 iVersion)
{
    rxWriter.BeginChunk(GLYNT_CHUNK_MISD, iVersion);
    rxWriter.WriteU32(rxMission.uMissionID);
    const bool bNameFits = rxWriter.WriteString(rxMission.pcName);
    rxWriter.WriteU32(rxMission.uCategoryMask);
    rxWriter.WriteU8(rxMission.bUnnumbered ? 1 : 0);
    rxWriter.WriteU32(rxMission.uCampaignOrder);
    // The number of languages is fixed by the array and is not written. Each name is its length in
    // UTF-16 units, then the units with no terminator, so an empty name is a lone zero and a
    // four-letter name takes 4 + 8 = 12 bytes.
    for (const std::u16string& rxName : rxMission.axDisplayNames)
    {
        rxWriter.WriteU32(static_cast<u32>(rxName.size()));
        for (char16_t wc : rxName)
            rxWriter.WriteU16(static_cast<u16>(wc));
    }
    rxWriter.EndChunk();
    return bNameFits;
}

bool GLYNT_ContentChunks::WriteGlobalParameters(Tevra_ChunkWriter& rxWriter, const GlobalParameters& rxParameters,
                                                s32 iVersion)
{
    // Version 0 holds only the sea height and the switches, 8 bytes. The version tests add fields
    // between those two.
    rxWriter.BeginChunk(GLYNT_CHUNK_GLOB, iVersion);
    rxWriter.WriteF32(rxParameters.fSeaHeight);
    if (iVersion >= 1)
        rxWriter.WriteF32(rxParameters.fDirectionOffset);
    if (iVersion >= 3)
        rxWriter.WriteF32(rxParameters.fAIDistanceScale);
    if (iVersion >= 4)
    {
        rxWriter.WriteF32(rxParameters.fMissionVolumeNear);
        rxWriter.WriteF32(rxParameters.fMissionVolumeExtra);
    }
    if (iVersion >= 5)
        rxWriter.WriteF32(rxParameters.fReserved);
    // The colour came with version 2 but stands behind the fields of versions 3 to 5, so these
    // tests must not be sorted by number. Version 2 gives sea height, direction offset, four
    // colour components and switches: 28 bytes.
    if (iVersion >= 2)
    {
        for (f32 fComponent : rxParameters.afUnderwaterColour)
            rxWriter.WriteF32(fComponent);
    }
    bool bTextFits = true;
    // A null text is replaced before the call, unlike the mission's name, which may go to
    // WriteString as null. Below version 6 no text is written and the result stays true.
    if (iVersion >= 6)
        bTextFits = rxWriter.WriteString(rxParameters.pcText ? rxParameters.pcText : "");
    rxWriter.WriteU32(rxParameters.uSwitches);
    rxWriter.EndChunk();
    return bTextFits;
}

std::vector<u8> GLYNT_ContentChunks::GamePhysicalObjectRecord(const GamePhysicalObject& rxObject)
{
    // No chunk is begun here: the writer only lays out the fields, and its bytes are then taken as
    // the start of the record.
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteS32(rxObject.iVersion);
    // The engine's record starts at byte 4 for version 0 and at byte 8 for any other value.
    if (rxObject.iVersion != 0)
        xWriter.WriteS32(rxObject.iResistance);
    std::vector<u8> xRecord = xWriter.GetData();
    Tevra_EntityChunks::AppendPhysicalObjectRecord(xRecord, rxObject.xEngine);
    return xRecord;
}

std::vector<u8> GLYNT_ContentChunks::GameActorRecord(const GameActor& rxActor)
{
    // The head is 4 bytes of vehicle, 16 of sequence, then four words: 36 in all.
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteU32(rxActor.uVehicle);
    for (const f32 fValue : rxActor.afSequence)
        xWriter.WriteF32(fValue);
    xWriter.WriteU32(rxActor.uSequenceID);
    xWriter.WriteF32(rxActor.fSequenceStart);
    xWriter.WriteF32(rxActor.fResendCountdown);
    // The actor's two flags move up one place to leave bit 0 for the inventory, and higher bits
    // are masked off. uActorFlags 1 gives 2 without inventory data and 3 with it; uActorFlags 3
    // without it gives 6.
    xWriter.WriteU32((rxActor.xInventoryData.empty() ? 0u : 1u) | (rxActor.uActorFlags & 3u) << 1);
    std::vector<u8> xRecord = xWriter.GetData();
    // Neither block is preceded by its length, so each must be complete in itself for the data
    // behind it to be found.
    xRecord.insert(xRecord.end(), rxActor.xInventoryData.begin(), rxActor.xInventoryData.end());
    xRecord.insert(xRecord.end(), rxActor.xAIData.begin(), rxActor.xAIData.end());
    const std::vector<u8> xObject = GamePhysicalObjectRecord(rxActor.xPhysicalObject);
    xRecord.insert(xRecord.end(), xObject.begin(), xObject.end());
    return xRecord;
}

void GLYNT_ContentChunks::WriteGamePhysicalObject(Tevra_ChunkWriter& rxWriter, u32 uGuid, u16 uClassification,
                                                  const GamePhysicalObject& rxObject)
{
    Tevra_EntityChunks::WriteEntity(rxWriter, uGuid, uClassification, GamePhysicalObjectRecord(rxObject));
}

void GLYNT_ContentChunks::WriteAnimTemplates(Tevra_ChunkWriter& rxWriter, const std::vector<AnimTemplate>& xTemplates)
{
    rxWriter.BeginChunk(GLYNT_CHUNK_ANTM, 0);
    rxWriter.WriteU32(static_cast<u32>(xTemplates.size()));
    for (const AnimTemplate& rxTemplate : xTemplates)
    {
        // The inner type chooses the fields written below, while the outer word is written as
        // given. When the two differ, the layout follows the inner one.
        const u32 uType = rxTemplate.xInnerType.value_or(rxTemplate.uType);
        rxWriter.WriteU32(rxTemplate.uType);
        rxWriter.WriteU32(0);
        rxWriter.WriteString(rxTemplate.xName.c_str());
        rxWriter.WriteU32(uType);
        rxWriter.WriteU32(rxTemplate.uTemplateID);
        rxWriter.WriteU32(static_cast<u32>(rxTemplate.xEntries.size()));
        for (const AnimTemplateEntry& rxEntry : rxTemplate.xEntries)
        {
            rxWriter.WriteU32(rxEntry.uVersion);
            rxWriter.WriteU32(Tevra_HashName(rxEntry.xAnimation.c_str()));
            rxWriter.WriteU32(rxEntry.uStoredWord);
            rxWriter.WriteU32(rxEntry.uFlags);
            rxWriter.WriteU32(rxEntry.uActionParameter);
            rxWriter.WriteU32(rxEntry.uSecondStoredWord);
            // The test is made per entry, so one template may mix versions; an older entry is
            // simply 4 bytes shorter.
            if (rxEntry.uVersion >= GLYNT_CHUNK_ANTM_RATE_VERSION)
                rxWriter.WriteF32(rxEntry.fRate);
            switch (uType)
            {
            case GLYNT_ATT_STATIC:
                rxWriter.WriteU32(0);
                rxWriter.WriteF32(rxEntry.fLoopValue);
                rxWriter.WriteU32(rxEntry.uFidgetTemplateID);
                break;
            case GLYNT_ATT_LOOPINGMOVEMENT:
                rxWriter.WriteU32(0);
                rxWriter.WriteF32(rxEntry.fLoopValue);
                break;
            case GLYNT_ATT_MOVEMENT:
                // The part's version tells whether an offset and orientation follow, so it must be
                // chosen by the same test that writes them.
                rxWriter.WriteU32(rxEntry.xMovementOffset ? GLYNT_CHUNK_ANTM_MOVEMENT_OFFSET_VERSION : 1u);
                if (rxEntry.xMovementOffset)
                {
                    const auto& [xOffset, xOrientation] = *rxEntry.xMovementOffset;
                    rxWriter.WriteF32(xOffset.x);
                    rxWriter.WriteF32(xOffset.y);
                    rxWriter.WriteF32(xOffset.z);
                    for (f32 fValue : xOrientation.m)
                        rxWriter.WriteF32(fValue);
                }
                break;
            case GLYNT_ATT_FIDGETS:
                rxWriter.WriteU32(0);
                rxWriter.WriteF32(rxEntry.fFidgetWeight);
                break;
            // A template of any other type has no part of its own, and its entries end with the
            // common fields.
            default:
                break;
            }
        }
        rxWriter.WriteU32(0);
        // The total weighting is written as given and not summed from the entries' weights, so a
        // caller who changes a weight must change the total too.
        if (uType == GLYNT_ATT_FIDGETS)
        {
            rxWriter.WriteF32(rxTemplate.fMinInterval);
            rxWriter.WriteF32(rxTemplate.fMaxInterval);
            rxWriter.WriteF32(rxTemplate.fTotalWeighting);
        }
    }
    rxWriter.EndChunk();
}

void GLYNT_ContentChunks::WriteWeaponDamageTable(Tevra_ChunkWriter& rxWriter,
                                                 const std::vector<std::array<f32, 3>>& xRecords)
{
    rxWriter.BeginChunk(GLYNT_CHUNK_WEAP, 0);
    // No count is written; the number of records shows only in the chunk's length. 49 records of
    // three floats make 588 bytes.
    for (const std::array<f32, 3>& rxRecord : xRecords)
    {
        for (f32 fFactor : rxRecord)
            rxWriter.WriteF32(fFactor);
    }
    rxWriter.EndChunk();
}

void GLYNT_ContentChunks::WriteRequiredSounds(Tevra_ChunkWriter& rxWriter, const std::vector<u32>& xTannoySounds,
                                              const std::vector<u32>& xScriptedSounds, s32 iVersion)
{
    rxWriter.BeginChunk(GLYNT_CHUNK_RQTS, iVersion);
    // The tannoy list must come first, as nothing but position tells the lists apart. An empty
    // list still writes its zero count, which keeps the second one in its place.
    for (const std::vector<u32>* pxList : {&xTannoySounds, &xScriptedSounds})
    {
        rxWriter.WriteU32(static_cast<u32>(pxList->size()));
        for (u32 uSoundID : *pxList)
            rxWriter.WriteU32(uSoundID);
    }
    rxWriter.EndChunk();
}

void GLYNT_ContentChunks::WriteNavigationData(Tevra_ChunkWriter& rxWriter, const Tevra_NavigationChunks::Graph& rxGraph)
{
    // Records are matched to coverpoints by index alone. The filling below counts up from the
    // value a new record starts with.
    std::vector<GLYNT_AI_Navigation_IndirectCover> xCover(rxGraph.xCoverpoints.size());
    for (std::size_t u = 0; u < xCover.size(); ++u)
    {
        const std::vector<u16>& rxIndirect = rxGraph.xCoverpoints[u].xIndirect;
        for (const u16 usWaypoint : rxIndirect)
        {
            // Tested before the store, so a full record is never overrun. A list of 4, 9, 2, 7
            // leaves 4, 9, 2 and a count of 3.
            if (xCover[u].m_usNumWaypoints == GLYNT_AI_Navigation_IndirectCover::MAX_WAYPOINTS)
                break;
            xCover[u].m_ausWaypoints[xCover[u].m_usNumWaypoints++] = usWaypoint;
        }
    }
    // The block is sized before the record writer is given its address, and the same count goes to
    // both calls, so that size and contents agree. xBlock must not be resized while xBlockWriter
    // is in use.
    std::vector<u8> xBlock(GLYNT_AI_Navigation_DataSize(static_cast<u32>(xCover.size())));
    Tevra_RecordWriter xBlockWriter(xBlock.data(), static_cast<u32>(xBlock.size()));
    GLYNT_AI_Navigation_WriteDataBlock(xBlockWriter, xCover.data(), static_cast<u32>(xCover.size()));
    rxWriter.BeginChunk(GLYNT_CHUNK_NAVD, GLYNT_CHUNK_NAVD_VERSION);
    rxWriter.WriteBytes(xBlock.data(), xBlock.size());
    rxWriter.EndChunk();
}
