#pragma once
// GLYNT_PlayerJoin: the block of GLYNT_MSG_JOINGAME_CLIENTREQ and of the server's acknowledgement. Packed: the
// number of players (1..4), the GUID of the first (a machine's players take consecutive GUIDs), then each
// player's packed state info. One block per program: the client fills it from its local players, the server
// reads a request into it and writes it back in the acknowledgement, and each player that passes joins as its
// server player.

#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_RecordReader;
class Tevra_RecordWriter;
class Tevra_Message;

class GLYNT_PlayerJoin
{
public:
    static constexpr u32 MAX_PLAYERS = 4;

    static GLYNT_PlayerJoin& Get();

    void Clear();
    // This machine's local players, each asking to be put on a team by the server.
    void FillFromLocalPlayers();
    void StoreToLocalPlayers() const;

    u32 GetPackedSize() const;
    void Pack(Tevra_RecordWriter& rxWriter) const;
    // Reads a block; false when it is cut short, its count is outside 1..4 or a player's record is refused.
    // The block is changed only by a block read whole.
    bool Unpack(Tevra_RecordReader& rxReader);
    // The same over a buffer: the bytes written or read, 0 when the block does not fit or is refused.
    u32 Pack(u8* pBuffer, u32 uBufferSize) const;
    u32 Unpack(const u8* pData, u32 uSize);

    // Client: the join request for the local players (To the server, From this client's GUID); none when the
    // message cannot be made.
    static Tevra_Message* CreateJoinRequest(bool bGuaranteed, bool bWithPlayers);
    // Server: reads and validates a join request into the block. False with the refusal reason and value.
    static bool HandleJoinRequest(const Tevra_Message& rxMessage, u32& ruReason, u32& ruValue);
    // Client: reads the block of the server's acknowledgement into rxJoin and checks it against the local
    // players; false with the refusal reason (101 otherwise). Nothing is stored.
    static bool ReadJoinAck(Tevra_RecordReader& rxReader, GLYNT_PlayerJoin& rxJoin, u32& ruReason, u32& ruValue);
    // Client: a block that ReadJoinAck passed becomes the program's, and the server's choices go into the local
    // players' settings.
    static void StoreJoinAck(const GLYNT_PlayerJoin& xJoin);

    s32 m_iNumPlayers = 0;
    Tevra_Guid m_uFirstGuid = TEVRA_GUID_UNREGISTERED;
    GLYNT_PlayerStateInfo m_axPlayers[MAX_PLAYERS];
};
