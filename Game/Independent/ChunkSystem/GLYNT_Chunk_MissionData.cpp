#include "Game/Independent/ChunkSystem/GLYNT_Chunk_MissionData.h"

#include "Game/Independent/Rules/GLYNT_ChunkFormat.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"

void GLYNT_Chunk_MissionData::Process(Tevra_Chunk_Stream& rxStream, const Tevra_Chunk_Header& rxHeader)
{
    GLYNT_Mission* pxMissionData = GLYNT_Mission_Table::GetMissionBeingLoaded();
    if (!TEVRA_VERIFY(pxMissionData, "NULL MissionData"))
        return;
    if (!Read(rxStream, rxHeader, *pxMissionData))
        GLYNT_Mission_Table::RejectMissionBeingLoaded();
}

bool GLYNT_Chunk_MissionData::Read(Tevra_Chunk_Stream& rxStream, const Tevra_Chunk_Header& rxHeader,
                                   GLYNT_Mission& rxMission)
{
    const s32 Version = rxHeader.m_iVersion;
    const s32 CURRENT_VERSION = GLYNT_CHUNK_MISD_VERSION;
    TEVRA_ASSERT(Version == CURRENT_VERSION, "Need to write version handler");

    rxStream >> rxMission.m_uMissionID;
    rxStream >> rxMission.m_strName;
    rxStream >> rxMission.m_uCategoryMask;
    rxStream >> rxMission.m_bUnnumbered;
    rxStream >> rxMission.m_uCampaignOrder;
    for (u32 uLanguage = 0; uLanguage < GLYNT_CHUNK_MISD_LANGUAGES; ++uLanguage)
    {
        u32 uCount = 0;
        rxStream >> uCount;
        // The length comes from the file: it must fit what is left of the chunk.
        const s32 iLeft = rxStream.GetChunkEnd() - rxStream.Tell();
        if (!TEVRA_VERIFY(!rxStream.HasFailed() && iLeft >= 0 && uCount <= static_cast<u32>(iLeft) / 2,
                          "Mission display name runs past the end of its chunk"))
            return false;
        if (uCount == 0)
        {
            rxMission.SetDisplayName(uLanguage, nullptr, 0);
            continue;
        }
        char16_t* pwcText = TEVRA_NEW_ARRAY(char16_t, uCount);
        if (!pwcText)
            return false;
        for (u32 u = 0; u < uCount; ++u)
            rxStream >> pwcText[u];
        rxMission.SetDisplayName(uLanguage, pwcText, uCount);
        TEVRA_DELETE_ARRAY(pwcText);
    }
    return !rxStream.HasFailed();
}
