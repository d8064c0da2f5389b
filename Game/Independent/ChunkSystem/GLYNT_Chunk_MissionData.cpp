/*
 * Fills the mission entry that the mission table is currently loading from a level file's chunk.
 * Process finds that entry, turns away other versions and calls Read, which takes the fixed fields
 * and then one display name per language from the stream. The entry is written in place, field by
 * field, so after a failed Read it holds a mix of new and old values. That is why Process then has
 * the table reject the mission.
 */
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_MissionData.h"

#include "Game/Independent/Rules/GLYNT_ChunkFormat.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"

void GLYNT_Chunk_MissionData::Process(Tevra_Chunk_Stream& rxStream, const Tevra_Chunk_Header& rxHeader)
{
    GLYNT_Mission* pxMissionData = GLYNT_Mission_Table::GetMissionBeingLoaded();
    if (!TEVRA_VERIFY(pxMissionData, "NULL MissionData"))
        return;
    // Another version's layout is not this one: its fields would land in the wrong places, so the level is left
    // out of the table and the chunk's body is passed over unread.
    if (rxHeader.m_iVersion != GLYNT_CHUNK_MISD_VERSION)
    {
        // Worked out in 64 bits and skipped only when positive: Skip takes an unsigned count, and
        // a negative remainder would turn into a huge one.
        const s64 iLeft = static_cast<s64>(rxStream.GetChunkEnd()) - rxStream.Tell();
        if (iLeft > 0)
            rxStream.Skip(static_cast<u32>(iLeft));
        const char* pcFile = GLYNT_Mission_Table::GetFileBeingLoaded();
        Tevra_PlatformLogfile::DebugPrintf("%s: mission data chunk 'misd' of version %d refused (this game reads "
                                           "version %d); the level is left out of the mission list.\n",
                                           pcFile ? pcFile : "level file", static_cast<int>(rxHeader.m_iVersion),
                                           static_cast<int>(GLYNT_CHUNK_MISD_VERSION));
        GLYNT_Mission_Table::RejectMissionBeingLoaded();
        return;
    }
    if (!Read(rxStream, rxHeader, *pxMissionData))
        GLYNT_Mission_Table::RejectMissionBeingLoaded();
}

// Checks the version itself, so that a caller who comes here without Process cannot read a
// different layout into the entry.
bool GLYNT_Chunk_MissionData::Read(Tevra_Chunk_Stream& rxStream, const Tevra_Chunk_Header& rxHeader,
                                   GLYNT_Mission& rxMission)
{
    if (rxHeader.m_iVersion != GLYNT_CHUNK_MISD_VERSION)
        return false;
    // These fields follow the chunk's layout order. A failure among them is first noticed at the
    // check of the first name's length.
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
        // The count is in 16-bit units, so half the remaining bytes is the limit: with 9 bytes
        // left, 4 units pass and 5 are refused. Halving the remainder rather than doubling uCount
        // avoids overflow, as a count of 0x80000000 doubled would wrap to 0 and pass. The sign
        // test has to stand before the cast.
        if (!Tevra_InputRefusal::Verify(!rxStream.HasFailed() && iLeft >= 0 && uCount <= static_cast<u32>(iLeft) / 2,
                                        "Mission display name runs past the end of its chunk"))
            return false;
        // A language without a name is valid; it is set as empty and no array is allocated for it.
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
        // The array holds exactly uCount units with no terminator, so the length must go with it.
        // It is freed on the next line, so the mission entry must not hold on to this pointer.
        rxMission.SetDisplayName(uLanguage, pwcText, uCount);
        TEVRA_DELETE_ARRAY(pwcText);
    }
    // A stream failure inside the last language's text shows up only here, as no further length
    // check follows it.
    return !rxStream.HasFailed();
}
