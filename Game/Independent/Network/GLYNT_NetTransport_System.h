#pragma once
// The game's answers to the UDP transport: protocol version and game identifier, the session record a host
// advertises, the connect data of a joining player and the host's check of it, and what the game does when a
// player's machine connects or goes.
//
// GLYNT_NetworkSession, 12 bytes after the header of an enumeration reply (little-endian):
//   +0  u32 record size, always 12
//   +4  u32 the host's current mission (the mission's identifier)
//   +8  u32 the host's game type
//
// GLYNT_ConnectData, 68 bytes in a connect request:
//   +0  s32 rank; every client writes 0
//   +4  32 UTF-16 characters: the local player's name, zero-terminated (at most 31 characters)
// The host never believes the rank a client writes: it holds rank 0 for every joining player.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Network/Tevra_Network_TransportLink.h"

class Tevra_RecordReader;
class Tevra_RecordWriter;

struct GLYNT_NetworkSession
{
    static constexpr u32 SIZE = 12;
    static constexpr u32 GAME_TYPE_UNKNOWN = 13; // what a record of another size reads as

    u32 m_uSize = SIZE;
    u32 m_uMission = 0;
    u32 m_uGameType = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    void Read(Tevra_RecordReader& rxReader);
    // A record as a host sent it (uSize bytes); one of any other size is kept with that size.
    static GLYNT_NetworkSession FromBytes(const u8* pData, u32 uSize);

    // Mission 0 and game type 13 when the record is not 12 bytes (reported).
    u32 GetMission() const;
    u32 GetGameType() const;
};

struct GLYNT_ConnectData
{
    static constexpr u32 SIZE = 68;
    static constexpr u32 NAME_SIZE = 32; // characters, terminator included

    s32 m_iRank = 0;
    char16_t m_awcName[NAME_SIZE] = {};

    void Write(Tevra_RecordWriter& rxWriter) const;
    // The name ends terminated within its 32 characters whatever the bytes held.
    void Read(Tevra_RecordReader& rxReader);
    // False when the data is not exactly 68 bytes.
    bool FromBytes(const u8* pData, u32 uSize);
};

class GLYNT_NetTransport_System : public Tevra_Network_TransportHooks
{
public:
    static constexpr u16 PROTOCOL_VERSION = 1000;
    // The same in every build that is to play with this one.
    static constexpr u32 GAME_IDENTIFIER = 0x474C594E; // "GLYN"

    static GLYNT_NetTransport_System& GetInstance();
    // Hands the hooks to the network front's transport link (done before the network starts); Remove gives the
    // link its defaults back.
    static void Install();
    static void Remove();

    u16 GetProtocolVersion() override { return PROTOCOL_VERSION; }
    u32 GetGameIdentifier() override { return GAME_IDENTIFIER; }
    u32 GetSessionData(u8* pBuffer, u32 uMaxSize) override;
    u32 GetConnectDataSize() override { return GLYNT_ConnectData::SIZE; }
    void FillConnectData(u8* pData) override;
    // Host: refuses an empty name with reason 5, and on a ranked host a rank outside the limits with 122 or 123.
    bool ValidateConnectData(const u8* pData, u32 uSize, u32* puReason) override;
    void OnTransportUpdate() override {}

    // The session record as it is now (current mission and game type).
    static GLYNT_NetworkSession MakeSessionData();

    // The network front's player hooks: a player of a machine joined, or left.
    static void OnPlayerConnected(u32 uAddress, u16 uPort, Tevra_Guid uPlayer, const u8* pConnectData,
                                  u32 uConnectDataSize);
    static void OnPlayerDisconnected(Tevra_Guid uPlayer);
};
