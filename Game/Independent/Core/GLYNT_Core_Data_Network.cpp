// The core-data network chunk: what a server tells its clients about the game - the mission, the game type,
// the idle times and server options, and the current rules record. The server sends it in its answer to a
// joining client, when a game restarts and in every settings message.
//
//   s32 version (1), then 500 bytes:
//     0 u32 mission identity (GLYNT_MISSION_ID_NONE for none)   4 s32 game type
//     8 s32 controller min idle time   12 s32 controller max idle time
//    16 u8 show player ranks, 3 padding   20 f32 bullet shove power   24 f32 multiplayer accuracy scale
//    28 f32 GPS camper time   32 u8 CCTF scoring rule, 3 padding   36 u32 GUID of the server's own player
//    40 the current rules record (460 bytes), its game speed replaced by the effective game speed

#include "Game/Independent/Core/GLYNT_Core_Data.h"

#include "Game/Independent/Core/GLYNT_Mission_Table.h"
#include "Game/Independent/Inventory/GLYNT_Weapon_Availability.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"

u32 GLYNT_Core_Data::WriteNetworkChunk(u8* pBuffer, u32 uBufferSize, u32 uServerPlayerGuid)
{
    if (!TEVRA_VERIFY(pBuffer && uBufferSize >= NETWORK_CHUNK_SIZE, "Buffer too small for core data network chunk"))
        return 0;
    Tevra_RecordWriter xWriter(pBuffer, NETWORK_CHUNK_SIZE);
    xWriter.WriteS32(NETWORK_CHUNK_VERSION);
    xWriter.WriteU32(m_pxCurrentMission ? m_pxCurrentMission->m_uMissionID : GLYNT_MISSION_ID_NONE);
    xWriter.WriteS32(m_eGameType);
    xWriter.WriteS32(m_uControllerMinIdleTime);
    xWriter.WriteS32(m_uControllerMaxIdleTime);
    xWriter.WriteU8(m_bShowPlayerRanks ? 1 : 0);
    xWriter.WriteZeros(3);
    xWriter.WriteF32(m_fBulletShovePower);
    xWriter.WriteF32(GLYNT_Weapon_Availability::GetAccuracyScale());
    xWriter.WriteF32(m_fGPSCamperTime);
    xWriter.WriteU8(m_bCCTFScoringRule ? 1 : 0);
    xWriter.WriteZeros(3);
    xWriter.WriteU32(uServerPlayerGuid);
    GLYNT_Core_Data_GameRules xRules = GetCurrentGameRules();
    xRules.m_iGameSpeed = xRules.GetGameSpeed();
    xRules.Write(xWriter);
    return xWriter.Failed() ? 0 : xWriter.GetPosition();
}

u32 GLYNT_Core_Data::ReadNetworkChunk(const u8* pData, u32 uSize)
{
    Tevra_RecordReader xReader(pData, pData ? uSize : 0);
    const s32 iVersion = xReader.ReadS32();
    if (!TEVRA_VERIFY(!xReader.Failed(), "Core data network chunk too short"))
        return 0;
    if (!TEVRA_VERIFY(iVersion == NETWORK_CHUNK_VERSION,
                      "Incompatible version for core data network chunk. Client probably running an old build"))
        return 0;

    const u32 uMissionID = xReader.ReadU32();
    const s32 eGameType = xReader.ReadS32();
    const s32 iMinIdle = xReader.ReadS32();
    const s32 iMaxIdle = xReader.ReadS32();
    const u8 bShowRanks = xReader.ReadU8();
    xReader.Skip(3);
    const f32 fBulletShove = xReader.ReadF32();
    const f32 fAccuracy = xReader.ReadF32();
    const f32 fGPSCamperTime = xReader.ReadF32();
    const u8 bCCTFRule = xReader.ReadU8();
    xReader.Skip(3);
    const u32 uServerPlayerGuid = xReader.ReadU32();
    GLYNT_Core_Data_GameRules xRules;
    xRules.Read(xReader);

    // Nothing is applied unless the whole chunk arrived and the values that select records can be trusted.
    if (!TEVRA_VERIFY(!xReader.Failed(), "Core data network chunk too short"))
        return 0;
    if (!TEVRA_VERIFY(eGameType >= 0 && eGameType < GLYNT_NUM_PLAYABLE_GAME_TYPES && xRules.IsValid(),
                      "Bad core data network chunk"))
        return 0;

    const u32 uCurrentMissionID = m_pxCurrentMission ? m_pxCurrentMission->m_uMissionID : GLYNT_MISSION_ID_NONE;
    TEVRA_ASSERT(uCurrentMissionID == uMissionID, "Server playing different map.");

    m_eGameType = eGameType;
    GetGameRules(eGameType) = xRules;
    m_uControllerMinIdleTime = iMinIdle;
    m_uControllerMaxIdleTime = iMaxIdle;
    m_bShowPlayerRanks = bShowRanks != 0;
    SetBulletShovePower(fBulletShove);
    m_bCCTFScoringRule = bCCTFRule != 0;
    m_fGPSCamperTime = fGPSCamperTime;
    GLYNT_Weapon_Availability::SetAccuracyScale(fAccuracy);
    m_uServerPlayerGuid = uServerPlayerGuid;
    return xReader.GetPosition();
}
