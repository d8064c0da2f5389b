#include "tools/ContentWriter/GLYNT_ContentChunks.h"

#include "tools/ContentWriter/Tevra_EntityChunks.h"

bool GLYNT_ContentChunks::WriteMissionData(Tevra_ChunkWriter& rxWriter, const MissionData& rxMission, s32 iVersion)
{
    rxWriter.BeginChunk(GLYNT_CHUNK_MISD, iVersion);
    rxWriter.WriteU32(rxMission.uMissionID);
    const bool bNameFits = rxWriter.WriteString(rxMission.pcName);
    rxWriter.WriteU32(rxMission.uCategoryMask);
    rxWriter.WriteU8(rxMission.bUnnumbered ? 1 : 0);
    rxWriter.WriteU32(rxMission.uCampaignOrder);
    for (const std::u16string& rxName : rxMission.axDisplayNames)
    {
        rxWriter.WriteU32(static_cast<u32>(rxName.size()));
        for (char16_t wc : rxName)
            rxWriter.WriteU16(static_cast<u16>(wc));
    }
    rxWriter.EndChunk();
    return bNameFits;
}

std::vector<u8> GLYNT_ContentChunks::GamePhysicalObjectRecord(const GamePhysicalObject& rxObject)
{
    Tevra_ChunkWriter xWriter(false);
    xWriter.WriteS32(rxObject.iVersion);
    if (rxObject.iVersion != 0)
        xWriter.WriteS32(rxObject.iResistance);
    std::vector<u8> xRecord = xWriter.GetData();
    Tevra_EntityChunks::AppendPhysicalObjectRecord(xRecord, rxObject.xEngine);
    return xRecord;
}

void GLYNT_ContentChunks::WriteGamePhysicalObject(Tevra_ChunkWriter& rxWriter, u32 uGuid, u16 uClassification,
                                                  const GamePhysicalObject& rxObject)
{
    Tevra_EntityChunks::WriteEntity(rxWriter, uGuid, uClassification, GamePhysicalObjectRecord(rxObject));
}
