// The core-data network chunk (GLYNT_Core_Data_NetworkChunk.h): the record, and the core data's side of it.

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_NetworkChunk.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Game/Independent/Rules/GLYNT_AccuracyScale.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_NetTransport_System.h"

// The record stamps its own VERSION on what it sends, while GLYNT_Core_Data checks arrivals
// against NETWORK_CHUNK_VERSION and sizes its buffers by NETWORK_CHUNK_SIZE. If either pair
// drifted apart, a client would refuse chunks from a server of the same build, or the buffer check
// would use the wrong length.
static_assert(GLYNT_Core_Data_NetworkChunk::VERSION == GLYNT_Core_Data::NETWORK_CHUNK_VERSION);
static_assert(GLYNT_Core_Data_NetworkChunk::SIZE == GLYNT_Core_Data::NETWORK_CHUNK_SIZE);

// The order of these calls is the wire format, and Read must mirror it. The fields before the
// rules take 44 bytes: five 4-byte values (20), a flag with padding (24), three floats (36), a
// flag with padding (40) and the GUID (44). The rules record adds 460, which gives 504.
void GLYNT_Core_Data_NetworkChunk::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteS32(m_iVersion);
    rxWriter.WriteU32(m_uMissionID);
    rxWriter.WriteS32(m_eGameType);
    rxWriter.WriteS32(m_iMinIdleTime);
    rxWriter.WriteS32(m_iMaxIdleTime);
    rxWriter.WriteU8(m_bShowPlayerRanks);
    // Pads the one-byte flag to four bytes, so the next float starts at offset 24; Read skips the
    // same three.
    rxWriter.WriteZeros(3);
    rxWriter.WriteF32(m_fBulletShovePower);
    rxWriter.WriteF32(m_fAccuracyScale);
    rxWriter.WriteF32(m_fGPSCamperTime);
    rxWriter.WriteU8(m_bCCTFScoringRule);
    rxWriter.WriteZeros(3);
    rxWriter.WriteU32(m_uServerPlayerGuid);
    m_xRules.Write(rxWriter);
}

// Failure is tested once, after the last field, so on false the members may hold partial data and
// must not be used. True says only that enough bytes arrived; the values are judged by
// CheckNetworkChunk.
bool GLYNT_Core_Data_NetworkChunk::Read(Tevra_RecordReader& rxReader)
{
    m_iVersion = rxReader.ReadS32();
    m_uMissionID = rxReader.ReadU32();
    m_eGameType = rxReader.ReadS32();
    m_iMinIdleTime = rxReader.ReadS32();
    m_iMaxIdleTime = rxReader.ReadS32();
    m_bShowPlayerRanks = rxReader.ReadU8();
    rxReader.Skip(3);
    m_fBulletShovePower = rxReader.ReadF32();
    m_fAccuracyScale = rxReader.ReadF32();
    m_fGPSCamperTime = rxReader.ReadF32();
    m_bCCTFScoringRule = rxReader.ReadU8();
    rxReader.Skip(3);
    m_uServerPlayerGuid = rxReader.ReadU32();
    m_xRules.Read(rxReader);
    return !rxReader.Failed();
}

// Gathers the settings into a separate record, leaving the version at its default, VERSION.
GLYNT_Core_Data_NetworkChunk GLYNT_Core_Data::MakeNetworkChunk(u32 uServerPlayerGuid)
{
    GLYNT_Core_Data_NetworkChunk xChunk;
    xChunk.m_uMissionID = m_pxCurrentMission ? m_pxCurrentMission->m_uMissionID : GLYNT_MISSION_ID_NONE;
    xChunk.m_eGameType = m_eGameType;
    xChunk.m_iMinIdleTime = m_uControllerMinIdleTime;
    xChunk.m_iMaxIdleTime = m_uControllerMaxIdleTime;
    xChunk.m_bShowPlayerRanks = m_bShowPlayerRanks ? 1 : 0;
    xChunk.m_fBulletShovePower = m_fBulletShovePower;
    xChunk.m_fAccuracyScale = GLYNT_AccuracyScale::Get();
    xChunk.m_fGPSCamperTime = m_fGPSCamperTime;
    xChunk.m_bCCTFScoringRule = m_bCCTFScoringRule ? 1 : 0;
    xChunk.m_uServerPlayerGuid = uServerPlayerGuid;
    xChunk.m_xRules = GetCurrentGameRules();
    // Changes the chunk's copy of the rules only; the server's own record keeps its stored speed.
    xChunk.m_xRules.m_iGameSpeed = xChunk.m_xRules.GetGameSpeed();
    return xChunk;
}

// Returns the number of bytes written, 504 for a whole chunk, or 0 when the buffer is null or too
// small or the writer failed.
u32 GLYNT_Core_Data::WriteNetworkChunk(u8* pBuffer, u32 uBufferSize, u32 uServerPlayerGuid)
{
    if (!TEVRA_VERIFY(pBuffer && uBufferSize >= NETWORK_CHUNK_SIZE, "Buffer too small for core data network chunk"))
        return 0;
    Tevra_RecordWriter xWriter(pBuffer, NETWORK_CHUNK_SIZE);
    MakeNetworkChunk(uServerPlayerGuid).Write(xWriter);
    return xWriter.Failed() ? 0 : xWriter.GetPosition();
}

// The chunk comes from the host, another machine: what is wrong with it is reported (rate-limited), never
// asserted.
bool GLYNT_Core_Data::CheckNetworkChunk(const GLYNT_Core_Data_NetworkChunk& xChunk) const
{
    // Tested first, because the other fields have their expected meaning only in this version.
    // ReadNetworkChunk gets here after a full read, so a shorter chunk of another version is
    // reported as too short instead.
    if (xChunk.m_iVersion != NETWORK_CHUNK_VERSION)
    {
        Tevra_NetTransport_System::LogRemote(
            "Incompatible version for core data network chunk. Client probably running an old build");
        return false;
    }
    // The values that select records must be trusted before anything is applied.
    if (xChunk.m_eGameType < 0 || xChunk.m_eGameType >= GLYNT_NUM_PLAYABLE_GAME_TYPES || !xChunk.m_xRules.IsValid())
    {
        // Playable types are 0 to 11, so a chunk naming 12 (GLYNT_GAME_TYPE_INVALID) is refused
        // here.
        Tevra_NetTransport_System::LogRemote("Bad core data network chunk");
        return false;
    }
    return true;
}

// Checks nothing itself: CheckNetworkChunk must have accepted the chunk, since its game type picks
// the rules record that is overwritten.
void GLYNT_Core_Data::ApplyNetworkChunk(const GLYNT_Core_Data_NetworkChunk& xChunk)
{
    const u32 uCurrentMissionID = m_pxCurrentMission ? m_pxCurrentMission->m_uMissionID : GLYNT_MISSION_ID_NONE;
    // A different mission is only logged; the settings below are still applied.
    if (uCurrentMissionID != xChunk.m_uMissionID)
        Tevra_NetTransport_System::LogRemote("Server playing different map.");

    m_eGameType = xChunk.m_eGameType;
    // Replaces the client's record for this mode as a whole, including the effective game speed
    // that MakeNetworkChunk put in.
    GetGameRules(xChunk.m_eGameType) = xChunk.m_xRules;
    m_uControllerMinIdleTime = xChunk.m_iMinIdleTime;
    m_uControllerMaxIdleTime = xChunk.m_iMaxIdleTime;
    m_bShowPlayerRanks = xChunk.m_bShowPlayerRanks != 0;
    SetBulletShovePower(xChunk.m_fBulletShovePower);
    m_bCCTFScoringRule = xChunk.m_bCCTFScoringRule != 0;
    m_fGPSCamperTime = xChunk.m_fGPSCamperTime;
    GLYNT_AccuracyScale::Set(xChunk.m_fAccuracyScale);
    m_uServerPlayerGuid = xChunk.m_uServerPlayerGuid;
}

u32 GLYNT_Core_Data::ReadNetworkChunk(const u8* pData, u32 uSize)
{
    // A null pointer is treated as zero bytes of input, whatever size was passed.
    Tevra_RecordReader xReader(pData, pData ? uSize : 0);
    GLYNT_Core_Data_NetworkChunk xChunk;
    // Nothing is applied unless the whole chunk arrived and the values that select records can be trusted.
    if (!xChunk.Read(xReader))
    {
        Tevra_NetTransport_System::LogRemote("Core data network chunk too short");
        return 0;
    }
    if (!CheckNetworkChunk(xChunk))
        return 0;
    ApplyNetworkChunk(xChunk);
    // Tells the caller how many bytes were used, so it can go on with what follows the chunk; 0
    // means that nothing was applied.
    return xReader.GetPosition();
}
