#include "tools/ContentWriter/GLYNT_ContentChunks.h"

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
