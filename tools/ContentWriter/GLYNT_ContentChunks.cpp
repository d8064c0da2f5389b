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

bool GLYNT_ContentChunks::WriteGlobalParameters(Tevra_ChunkWriter& rxWriter, const GlobalParameters& rxParameters,
                                                s32 iVersion)
{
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
    if (iVersion >= 2)
    {
        for (f32 fComponent : rxParameters.afUnderwaterColour)
            rxWriter.WriteF32(fComponent);
    }
    bool bTextFits = true;
    if (iVersion >= 6)
        bTextFits = rxWriter.WriteString(rxParameters.pcText ? rxParameters.pcText : "");
    rxWriter.WriteU32(rxParameters.uSwitches);
    rxWriter.EndChunk();
    return bTextFits;
}
