/*
 * Carries a machine's local players to the host and back as one block: a count, a first GUID and
 * one record per player. The client fills and packs the block into a join request; the host
 * unpacks it, checks every player and only then creates or updates the server players. The host's
 * acknowledgement comes back in the same layout, is checked against the local player count and is
 * written to the player settings. Both directions use the one shared block behind Get, so its
 * contents last only until the next request or acknowledgement.
 */
#include "Game/Independent/Player/Join/GLYNT_PlayerJoin.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"

namespace
{
constexpr s32 TEAM_AUTOASSIGN = 7;
// Four bytes for the player count and four for the first GUID; it must match what Pack writes
// ahead of the records.
constexpr u32 JOIN_HEAD_BYTES = 8;

// Shared by the requesting and the receiving side. On a host, an arriving request overwrites what
// its own request left here.
GLYNT_PlayerJoin s_xJoin;
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_PlayerJoin
// ---------------------------------------------------------------------------------------------------------------
GLYNT_PlayerJoin& GLYNT_PlayerJoin::Get()
{
    return s_xJoin;
}

void GLYNT_PlayerJoin::Clear()
{
    m_iNumPlayers = 0;
    m_uFirstGuid = TEVRA_GUID_UNREGISTERED;
    for (GLYNT_PlayerStateInfo& rxPlayer : m_axPlayers)
        rxPlayer.Clear();
}

void GLYNT_PlayerJoin::FillFromLocalPlayers()
{
    // Empties all slots first, so those beyond the new count hold nothing from an earlier join.
    Clear();
    GLYNT_Core_Data& rxCoreData = GLYNT_Core_Data::Get();
    const u32 uLocalPlayers = GLYNT_GameContext::GetNumberLocalPlayers();
    m_iNumPlayers = static_cast<s32>(uLocalPlayers < MAX_PLAYERS ? uLocalPlayers : MAX_PLAYERS);
    // Only the first GUID is stored; slot i stands for this value plus i. A first GUID of 1000
    // with three players therefore means 1000, 1001 and 1002.
    m_uFirstGuid = Tevra_Network::IsNetworkInitialised() ? Tevra_Network::GetClientID() : TEVRA_GUID_UNREGISTERED;
    for (s32 i = 0; i < m_iNumPlayers; ++i)
    {
        const u32 uPlayer = static_cast<u32>(i);
        // Set before the record is initialised from the player's settings further down.
        rxCoreData.SetTeam(uPlayer, TEAM_AUTOASSIGN);
        GLYNT_PlayerStateInfo& rxSlot = m_axPlayers[uPlayer];
        rxSlot.m_pxMission = rxCoreData.GetCurrentMission();
        rxSlot.m_iFourth = -1;
        rxSlot.m_xPlayerInfo.InitFromPlayerSettings(uPlayer, true);
    }
}

void GLYNT_PlayerJoin::StoreToLocalPlayers() const
{
    const u32 uLocalPlayers = GLYNT_GameContext::GetNumberLocalPlayers();
    for (s32 i = 0; i < m_iNumPlayers && i < static_cast<s32>(MAX_PLAYERS); ++i)
    {
        // Stops at the first slot without a local player. Slots before it have been stored by then
        // and stay stored.
        if (!TEVRA_VERIFY(static_cast<u32>(i) < uLocalPlayers, "Invalid player index."))
            return;
        m_axPlayers[i].m_xPlayerInfo.StoreToPlayerSettings(static_cast<u32>(i));
    }
}

u32 GLYNT_PlayerJoin::GetPackedSize() const
{
    // Must go through the same slots as Pack, because CreateJoinRequest allocates this size and
    // demands that exactly as many bytes are written.
    u32 uSize = JOIN_HEAD_BYTES;
    for (s32 i = 0; i < m_iNumPlayers && i < static_cast<s32>(MAX_PLAYERS); ++i)
        uSize += m_axPlayers[i].GetPackedSize();
    return uSize;
}

void GLYNT_PlayerJoin::Pack(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteS32(m_iNumPlayers);
    rxWriter.WriteU32(m_uFirstGuid);
    for (s32 i = 0; i < m_iNumPlayers && i < static_cast<s32>(MAX_PLAYERS); ++i)
        m_axPlayers[i].Pack(rxWriter);
}

bool GLYNT_PlayerJoin::Unpack(Tevra_RecordReader& rxReader)
{
    const s32 iNumPlayers = rxReader.ReadS32();
    const Tevra_Guid uFirstGuid = rxReader.ReadU32();
    if (rxReader.Failed())
        return false;
    // Checked before the count is used as an index into the fixed array. A block with no players
    // is refused as well.
    if (iNumPlayers < 1 || iNumPlayers > static_cast<s32>(MAX_PLAYERS))
    {
        Tevra_NetTransport_System::LogRemote("invalid num players (%d)", static_cast<int>(iNumPlayers));
        // Marks the reader itself as failed, so a caller that goes on to read from it or test it
        // also learns of the bad count.
        rxReader.Fail();
        return false;
    }
    // Read into a block of its own: this one changes only when the whole block has been read.
    GLYNT_PlayerJoin xRead;
    xRead.m_iNumPlayers = iNumPlayers;
    xRead.m_uFirstGuid = uFirstGuid;
    for (s32 i = 0; i < iNumPlayers; ++i)
    {
        if (!xRead.m_axPlayers[i].Unpack(rxReader))
            return false;
    }
    *this = xRead;
    return true;
}

u32 GLYNT_PlayerJoin::Pack(u8* pBuffer, u32 uBufferSize) const
{
    // A null buffer is treated as one of size 0, so the writer is never given room that does not
    // exist. The result is the number of bytes written, or 0 on failure.
    Tevra_RecordWriter xWriter(pBuffer, pBuffer ? uBufferSize : 0);
    Pack(xWriter);
    return xWriter.Failed() ? 0 : xWriter.GetPosition();
}

u32 GLYNT_PlayerJoin::Unpack(const u8* pData, u32 uSize)
{
    Tevra_RecordReader xReader(pData, pData ? uSize : 0);
    // Returns the bytes used, which may be fewer than uSize. Data left over is not an error here;
    // the caller has to compare the two.
    return Unpack(xReader) ? xReader.GetPosition() : 0;
}

Tevra_Message* GLYNT_PlayerJoin::CreateJoinRequest(bool bGuaranteed, bool bWithPlayers)
{
    GLYNT_PlayerJoin& rxJoin = Get();
    u32 uSize = 0;
    if (bWithPlayers)
    {
        // The shared block is refilled right before its size is taken, so the size belongs to the
        // data packed below.
        rxJoin.FillFromLocalPlayers();
        uSize = rxJoin.GetPackedSize();
    }
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_JOINGAME_CLIENTREQ, uSize, 0);
    if (!TEVRA_VERIFY(pxMessage, "Failed to allocate memory for join the game message"))
        return nullptr;
    if (uSize > 0 && !TEVRA_VERIFY(rxJoin.Pack(static_cast<u8*>(pxMessage->GetData()), uSize) == uSize,
                                   "Invalid Chunk Buffer."))
    {
        // Until it is returned the message belongs to this function, so a failed pack has to free
        // it. On success the caller receives it addressed but not yet sent.
        Tevra_Network::FreeMessage(pxMessage);
        return nullptr;
    }
    pxMessage->SetTo(TEVRA_GUID_SERVER);
    pxMessage->SetFrom(Tevra_Network::GetClientID());
    pxMessage->SetGuaranteed(bGuaranteed);
    return pxMessage;
}

bool GLYNT_PlayerJoin::HandleJoinRequest(const Tevra_Message& rxMessage, u32& ruReason, u32& ruValue)
{
    ruReason = GLYNT_CONNECTION_PROBLEM_NONE;
    ruValue = 0;
    // Each refusal sets a reason and returns before the last loop, so a join that fails for one
    // player creates none of the others.
    if (!TEVRA_VERIFY(Tevra_Network::IsServer(), "Can't run on remote clients.") ||
        !TEVRA_VERIFY(rxMessage.GetMessageId() == GLYNT_MSG_JOINGAME_CLIENTREQ, "Invalid message ID."))
    {
        ruReason = TEVRA_NDR_UNKNOWN;
        return false;
    }

    const bool bInLimbo = GLYNT_GameContext::GetRuleState() == GLYNT_GAME_RULE_STATE_LIMBO;
    const bool bFromThisMachine = !rxMessage.IsFromRemoteMachine();
    // Until the host's own players have joined, a remote machine waits and asks again.
    if (Tevra_Network::IsExternalNetworkActive() && !Tevra_Network::IsDedicatedServer() && !bFromThisMachine &&
        bInLimbo)
    {
        ruReason = GLYNT_CONNECTION_PROBLEM_SERVER_BUSY;
        return false;
    }

    GLYNT_PlayerJoin& rxJoin = Get();
    if (rxMessage.GetDataSize() == 0)
    {
        ruReason = TEVRA_NDR_CHECKSUM;
        return false;
    }
    // The block must fill the message exactly: 200 bytes of which the block uses 196 are refused.
    // Unpack may already have replaced the shared block by then, hence the Clear.
    if (rxJoin.Unpack(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize()) !=
        rxMessage.GetDataSize())
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid message.");
        rxJoin.Clear();
        ruReason = TEVRA_NDR_CHECKSUM;
        return false;
    }
    // Catches remote machines the earlier test lets through during limbo, such as those joining a
    // dedicated server.
    if (!bFromThisMachine && bInLimbo)
    {
        ruReason = GLYNT_CONNECTION_PROBLEM_SERVER_BUSY;
        return false;
    }

    // A machine joins only its own players: every GUID of the block must be one the network gave it as a player,
    // neither 999 nor anything its players own.
    for (s32 i = 0; i < rxJoin.m_iNumPlayers; ++i)
    {
        if (!Tevra_Network_SenderCheck::IsSenderPlayer(rxMessage, rxJoin.m_uFirstGuid + static_cast<u32>(i)))
        {
            Tevra_Network_SenderCheck::Refuse(rxMessage, "join block names a player that is not the sender's");
            ruReason = TEVRA_NDR_CHEATING;
            return false;
        }
    }

    for (s32 i = 0; i < rxJoin.m_iNumPlayers; ++i)
    {
        GLYNT_PlayerStateInfo& rxPlayer = rxJoin.m_axPlayers[i];
        // A record without a mission is checked as GLYNT_MISSION_ID_NONE, which avoids following a
        // null pointer.
        const u32 uMissionID = rxPlayer.m_pxMission ? rxPlayer.m_pxMission->m_uMissionID : GLYNT_MISSION_ID_NONE;
        // Reason and value are passed on by reference, so a refusal here can report its own cause
        // to the caller.
        if (!GLYNT_GameContext::CheckJoinMission(rxJoin.m_uFirstGuid + static_cast<u32>(i), uMissionID, ruReason,
                                                ruValue))
            return false;
        // The kit the player joins with is the one he respawns with: it keeps to the rules like any he chooses.
        if (!GLYNT_GameContext::ValidateSpawnParams(rxJoin.m_uFirstGuid + static_cast<u32>(i), rxPlayer.m_xPlayerInfo))
            Tevra_PlatformLogfile::DebugPrintf("Player [%d] joined with choices the rules do not allow: made valid.\n",
                                               static_cast<int>(rxJoin.m_uFirstGuid + static_cast<u32>(i)));
        // The rank in the request is the sender's own claim, so it is dropped before the record
        // reaches a server player.
        rxPlayer.m_iRank = 0;
    }

    // Every player passed: each joins as its server player, or, when it is there already, takes the new record.
    for (s32 i = 0; i < rxJoin.m_iNumPlayers; ++i)
    {
        const Tevra_Guid uPlayer = rxJoin.m_uFirstGuid + static_cast<u32>(i);
        const GLYNT_PlayerStateInfo& rxPlayer = rxJoin.m_axPlayers[i];
        if (GLYNT_ServerEntity_Player* pxExisting = GLYNT_ServerEntity_Player::FindPlayer(uPlayer))
        {
            // A machine's second join for a player it has: its input, so a report rather than an assertion.
            if (rxMessage.IsFromRemoteMachine())
                Tevra_NetTransport_System::LogRemote("Player[%d] already exists", static_cast<int>(uPlayer));
            else
                TEVRA_ASSERT_FORMATTED(false, ("Player[%d] alerady exists?!?", static_cast<int>(uPlayer)));
            Tevra_PlatformLogfile::DebugPrintf("Player[%d] alerady exists?!?\n", static_cast<int>(uPlayer));
            // The player's existing entity stays and only its record is replaced, so a repeated
            // join does not make a second one for the same GUID.
            pxExisting->GetPlayerState().SetStateInfo(rxPlayer, uPlayer);
        }
        else
        {
            GLYNT_ServerEntity_Player::CreateFromJoin(uPlayer, rxPlayer);
        }
    }
    return true;
}

bool GLYNT_PlayerJoin::ReadJoinAck(Tevra_RecordReader& rxReader, GLYNT_PlayerJoin& rxJoin, u32& ruReason,
                                   u32& ruValue)
{
    ruReason = GLYNT_CONNECTION_PROBLEM_NONE;
    ruValue = 0;
    // Works on the caller's block, not the shared one, which stays unchanged until StoreJoinAck.
    if (!rxJoin.Unpack(rxReader))
    {
        ruReason = TEVRA_NDR_CHECKSUM;
        return false;
    }
    // The host's acknowledgement names at most this machine's players.
    if (rxJoin.m_iNumPlayers > static_cast<s32>(GLYNT_GameContext::GetNumberLocalPlayers()))
    {
        Tevra_NetTransport_System::LogRemote("Invalid number of players (%d)", static_cast<int>(rxJoin.m_iNumPlayers));
        ruReason = TEVRA_NDR_CHECKSUM;
        return false;
    }
    return true;
}

void GLYNT_PlayerJoin::StoreJoinAck(const GLYNT_PlayerJoin& xJoin)
{
    GLYNT_PlayerJoin& rxJoin = Get();
    // Expects a block that ReadJoinAck accepted. The host's version replaces the one that was sent
    // before the settings are written from it.
    rxJoin = xJoin;
    rxJoin.StoreToLocalPlayers();
}
