#pragma once
// The core-data network chunk: what a server tells its clients about the game - the mission, the game type,
// the idle times and server options, and the current rules record. The server sends it in its answer to a
// joining client, when a game restarts and in every settings message. 504 bytes, little-endian:
//
//   offset 0   s32 version (1)
//   offset 4   u32 mission identity (GLYNT_MISSION_ID_NONE for none)   offset 8   s32 game type
//   offset 12  s32 controller min idle time                            offset 16  s32 controller max idle time
//   offset 20  u8 show player ranks, 3 zero bytes                      offset 24  f32 bullet shove power
//   offset 28  f32 multiplayer accuracy scale                          offset 32  f32 GPS camper time
//   offset 36  u8 CCTF scoring rule, 3 zero bytes                      offset 40  u32 GUID of the server's player
//   offset 44  the current rules record (460 bytes), its game speed the effective game speed
//
// The record reads and writes the bytes; GLYNT_Core_Data makes one from its settings and checks and applies a
// received one (GLYNT_Core_Data::WriteNetworkChunk, ReadNetworkChunk).

#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_RecordReader;
class Tevra_RecordWriter;

struct GLYNT_Core_Data_NetworkChunk
{
    static constexpr s32 VERSION = 1;
    static constexpr u32 SIZE = 4 + 500;

    s32 m_iVersion = VERSION;
    u32 m_uMissionID = 0;
    s32 m_eGameType = 0;
    s32 m_iMinIdleTime = 0;
    s32 m_iMaxIdleTime = 0;
    u8 m_bShowPlayerRanks = 0;
    f32 m_fBulletShovePower = 0.0f;
    f32 m_fAccuracyScale = 0.0f;
    f32 m_fGPSCamperTime = 0.0f;
    u8 m_bCCTFScoringRule = 0;
    u32 m_uServerPlayerGuid = 0;
    GLYNT_Core_Data_GameRules m_xRules;

    void Write(Tevra_RecordWriter& rxWriter) const;
    // Reads the 504 bytes; what follows them is left to the caller.
    bool Read(Tevra_RecordReader& rxReader);
};
