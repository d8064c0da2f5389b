/*
 * Turns a trigger from level logic into music messages for every client handler. Both trigger
 * kinds read their own settings into locals, take them over only once the whole record has passed
 * its checks, and on OnTrigger pack them into a message record that SendMusicRecord wraps,
 * addresses and sends. A trigger keeps no note of what it sent, so triggering it again sends the
 * same messages again. Each WriteChunkBuffer writes the fields in the order its constructor reads
 * them, so the two have to change together.
 */
#include "Independent/Entity/Sound/Tevra_ServerEntity_MusicTriggers.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Sound/Tevra_MusicMessages.h"

#include <cmath>

namespace
{
// A music message To every client handler, this machine's included, From the trigger.
template <class Record> void SendMusicRecord(u16 uMessageId, const Record& rxRecord, Tevra_Guid uFrom)
{
    // The data size is fixed here from the record type, so Record::BYTES has to match what
    // Tevra_WriteMessageData writes; the check below catches a mismatch.
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, Record::BYTES, 0);
    if (!pxMessage)
        return;
    if (!TEVRA_VERIFY(Tevra_WriteMessageData(*pxMessage, rxRecord), "Invalid message size."))
    {
        // Nothing else holds a pointer to an unsent message, so it has to be freed before leaving.
        Tevra_Network::FreeMessage(pxMessage);
        return;
    }
    pxMessage->SetTo(TEVRA_GUID_ALLCLIENTS);
    pxMessage->SetFrom(uFrom);
    pxMessage->SetGuaranteed(true);
    Tevra_Network::SendToServer(pxMessage, true, true);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_MusicTrigger
// ---------------------------------------------------------------------------------------------------------------
Tevra_ServerEntity_MusicTrigger::Tevra_ServerEntity_MusicTrigger()
    : Tevra_Entity_Server(Tevra_Entity_System::NextToolsGuid(), TevraEntityClass_MusicTrigger)
{
}

// Tevra_Entity_Server is a virtual base, so this most derived constructor has to hand it the GUID
// and class itself. The activatable part then takes its header off the stream, which leaves the
// cursor at this trigger's version.
Tevra_ServerEntity_MusicTrigger::Tevra_ServerEntity_MusicTrigger(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_MusicTrigger), Tevra_ServerEntity_Activatable(rxRecord)
{
    s32 iVersion = 0;
    if (!Tevra_EntityRecord::ReadVersion(rxRecord, 0, TEVRA_SERVERENTITY_MUSICTRIGGER_VERSION_NUMBER, iVersion,
                                         "FATAL ERROR: unknown version number for Tevra_ServerEntity_MusicTrigger"))
        return;
    // The locals start at the values an older record leaves out: version 0 holds only track and
    // fade time, so the flag stays 1 and the volume 1.0.
    s32 iTrack = 0;
    f32 fFadeTime = 0.5f;
    s32 iFlag = 1;
    f32 fVolume = 1.0f;
    rxRecord >> iTrack >> fFadeTime;
    if (iVersion >= 1)
        rxRecord >> iFlag;
    if (iVersion >= 2)
        rxRecord >> fVolume;
    // The reads above are not tested one by one; this single test comes before any value reaches a
    // member.
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return;
    // isfinite turns away infinities as well as NaN.
    if (!std::isfinite(fFadeTime) || !std::isfinite(fVolume))
    {
        Tevra_InputRefusal::Report("music trigger %u: its fade time or volume is not a number",
                                   static_cast<unsigned>(uGuid));
        // A constructor returns nothing, so the mark on the stream carries the failure out; the
        // object itself keeps its member defaults.
        Tevra_EntityRecord::Refuse(rxRecord);
        return;
    }
    m_iMusicTrack = iTrack;
    m_fFadeTime = fFadeTime;
    m_iFlag = iFlag;
    m_fVolume = fVolume;
}

// Scales so that 1.0 becomes 128, which leaves room for volumes up to about twice that: 0.5 gives
// 64, and 2.0 gives 256, held to 255.
u8 Tevra_ServerEntity_MusicTrigger::VolumeByte(f32 fVolume)
{
    const f32 fScaled = std::round(fVolume * 128.0f);
    // Written as a negated test so that NaN, which fails every ordering comparison, also gives 0
    // and never reaches the cast.
    if (!(fScaled > 0.0f))
        return 0;
    return fScaled >= 255.0f ? u8{255} : static_cast<u8>(fScaled);
}

// The result of Verify is not used, so a track out of range is still sent. Track 300 goes out as
// 44, and track 256 as 0, which stops the music.
void Tevra_ServerEntity_MusicTrigger::OnTrigger()
{
    // A level's track number beyond a byte is the level's fault: reported, and its low byte sent as it always was.
    Tevra_InputRefusal::Verify(m_iMusicTrack >= 0 && m_iMusicTrack <= 255,
                               "Track index too large to fit in message (music trigger %u, track %d)",
                               static_cast<unsigned>(GetGuid()), static_cast<int>(m_iMusicTrack));
    Tevra_MusicPlayData xData;
    xData.m_fFadeTime = m_fFadeTime;
    xData.m_ucTrack = static_cast<u8>(m_iMusicTrack & 0xFF);
    // Only bit 0 of the flag travels: 3 is sent as 1, and 2 as 0.
    xData.m_ucLoop = static_cast<u8>(m_iFlag & 1);
    xData.m_ucVolume = VolumeByte(m_fVolume);
    SendMusicRecord(TEVRA_MSG_MUSIC_PLAY, xData, GetGuid());
}

// The current version is written whatever version was read, so a version 0 record is saved again
// as version 2 with the defaults filled in. A new field here also needs CHUNK_BUFFER_BYTES raised.
void Tevra_ServerEntity_MusicTrigger::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_ServerEntity_Activatable::WriteChunkBuffer(rxCursor);
    rxCursor << TEVRA_SERVERENTITY_MUSICTRIGGER_VERSION_NUMBER << m_iMusicTrack << m_fFadeTime << m_iFlag << m_fVolume;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_MetaMusicTrigger
// ---------------------------------------------------------------------------------------------------------------
Tevra_ServerEntity_MetaMusicTrigger::Tevra_ServerEntity_MetaMusicTrigger()
    : Tevra_Entity_Server(Tevra_Entity_System::NextToolsGuid(), TevraEntityClass_MetaMusicTrigger)
{
}

// Both version limits are 0, so no other layout gets through. A refused record leaves track and
// flags at 0, and with no flags set OnTrigger sends nothing.
Tevra_ServerEntity_MetaMusicTrigger::Tevra_ServerEntity_MetaMusicTrigger(Tevra_Guid uGuid,
                                                                         Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_MetaMusicTrigger), Tevra_ServerEntity_Activatable(rxRecord)
{
    s32 iVersion = 0;
    if (!Tevra_EntityRecord::ReadVersion(rxRecord, 0, TEVRA_SERVERENTITY_METAMUSICTRIGGER_VERSION_NUMBER, iVersion,
                                         "FATAL ERROR: unknown version number for Tevra_ServerEntity_MetaMusicTrigger"))
        return;
    u32 uTrack = 0;
    u32 uFlags = 0;
    rxRecord >> uTrack >> uFlags;
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return;
    m_uTrack = uTrack;
    m_uFlags = uFlags;
}

// One trigger can send two messages, with START or RESUME ahead of DESTINATION. Flags 0x13 with a
// non-zero track send START with immediate 1, then DESTINATION with state 4 and flag 1.
void Tevra_ServerEntity_MetaMusicTrigger::OnTrigger()
{
    const u8 ucPassed = static_cast<u8>(m_uFlags & FLAG_PASSED);
    if (m_uFlags & FLAG_START)
    {
        Tevra_MetaMusicTrackData xData;
        xData.m_uNameHash = m_uTrack;
        xData.m_ucImmediate = ucPassed;
        SendMusicRecord(TEVRA_MSG_METAMUSIC_START, xData, GetGuid());
        // This return sits inside the START branch, so a track of 0 does not hold back RESUME or
        // DESTINATION when FLAG_START is clear.
        if (m_uTrack == 0)
            return;
    }
    else if (m_uFlags & FLAG_RESUME)
    {
        Tevra_MetaMusicRestartData xData;
        xData.m_ucFlag = ucPassed;
        SendMusicRecord(TEVRA_MSG_METAMUSIC_RESUME, xData, GetGuid());
    }
    if (m_uFlags & (FLAG_AMBIENT | FLAG_TENSION | FLAG_ACTION))
    {
        Tevra_MetaMusicDestinationData xData;
        // The lowest bit wins when several are set: ambient with action gives 4, and tension with
        // action gives 7.
        xData.m_ucState = (m_uFlags & FLAG_AMBIENT) ? 4 : ((m_uFlags & FLAG_TENSION) ? 7 : 10);
        xData.m_ucFlag = ucPassed;
        SendMusicRecord(TEVRA_MSG_METAMUSIC_DESTINATION, xData, GetGuid());
    }
}

void Tevra_ServerEntity_MetaMusicTrigger::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_ServerEntity_Activatable::WriteChunkBuffer(rxCursor);
    rxCursor << TEVRA_SERVERENTITY_METAMUSICTRIGGER_VERSION_NUMBER << m_uTrack << m_uFlags;
}
