#pragma once
// The data of the network front's own engine messages, each a record with Write and Read beside its drawing.
// Offsets count from the first byte of the message's data; every field is little-endian. Read refuses anything
// but one whole record (the reader's failed flag tells).

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Types.h"

// TEVRA_MSG_CLIENTGUID (43), host to a joining machine, 4 bytes:
//   offset 0  u32 the first player GUID of the receiving machine
// TEVRA_MSG_PLAYERCONNECTED (44), a machine to the host, 4 bytes:
//   offset 0  u32 the player GUID
struct Tevra_Network_PlayerGuidData
{
    static constexpr u32 SIZE = 4;

    Tevra_Guid m_uPlayer = TEVRA_GUID_UNREGISTERED;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
    bool operator==(const Tevra_Network_PlayerGuidData&) const = default;
};

// TEVRA_MSG_PLAYERDISCONNECTED (45), 8 bytes:
//   offset 0  u32 the player GUID
//   offset 4  u32 why it left (TEVRA_NDR_*)
struct Tevra_Network_PlayerDisconnectedData
{
    static constexpr u32 SIZE = 8;

    Tevra_Guid m_uPlayer = TEVRA_GUID_UNREGISTERED;
    u32 m_uReason = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
    bool operator==(const Tevra_Network_PlayerDisconnectedData&) const = default;
};
