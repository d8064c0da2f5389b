#pragma once
// The data of the connection's messages, each a record with Write and Read beside its drawing. Offsets count
// from the first byte of the message's data; every field is little-endian. Read refuses anything but one whole
// record (the reader's failed flag tells).
//
//   GLYNT_MSG_CLIENT_TERMINATED   GLYNT_ClientTerminatedData
//   GLYNT_MSG_NEW_MISSION         GLYNT_NewMissionData
//   GLYNT_MSG_JOINGAME_CLIENTREQ  the join block (GLYNT_PlayerJoin)
//   GLYNT_MSG_JOINGAME_SERVERACK  the core-data network chunk (GLYNT_Core_Data_NetworkChunk), then the join block
//   GLYNT_MSG_JOINGAME_RETRYREQ   GLYNT_JoinRetryData

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Types.h"

// CLIENT_TERMINATED, 4 bytes, or 8 with a value:
//   offset 0  u32 reason
//   offset 4  u32 value: its upper 16 bits a game type for reasons 107 and 113
struct GLYNT_ClientTerminatedData
{
    u32 m_uReason = 0;
    bool m_bHasValue = false;
    u32 m_uValue = 0;

    u32 GetSize() const { return m_bHasValue ? 8u : 4u; }
    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
    bool operator==(const GLYNT_ClientTerminatedData&) const = default;
};

// NEW_MISSION, 6 bytes (or the first 2 alone, from a host that names no mission):
//   offset 0  u8 0
//   offset 1  u8 the next game mode
//   offset 2  u32 the next mission's identifier in the mission table (0: none), so that a client knows where the
//             host goes
struct GLYNT_NewMissionData
{
    static constexpr u32 SIZE = 6;
    static constexpr u32 SIZE_WITHOUT_MISSION = 2;

    u8 m_uUnused = 0;
    u8 m_uGameMode = 0;
    u32 m_uMission = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
    bool operator==(const GLYNT_NewMissionData&) const = default;
};

// JOINGAME_RETRYREQ, 1 byte:
//   offset 0  u8 reason (102, the server is busy)
struct GLYNT_JoinRetryData
{
    static constexpr u32 SIZE = 1;

    u8 m_uReason = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
    bool operator==(const GLYNT_JoinRetryData&) const = default;
};
