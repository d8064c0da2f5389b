/*
 * Holds joining players' choices, checks them, and moves them between core data, network records
 * and server players. The records nest: a join block contains player states, and each state ends
 * in a packed player info whose length depends on whether a name is sent. A client fills the
 * shared join block from its local players and packs it into a request; the host unpacks it,
 * checks every player and then creates or updates server players. An acknowledgement is taken in
 * by ReadJoinAck and then StoreJoinAck. GetPackedSize must match what Pack writes, since the
 * request is allocated from it.
 */
#include "Game/Independent/Entity/PhysicalObject/Actor/Human/GLYNT_PlayerInfo.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Game/Independent/Entity/PhysicalObject/Actor/Human/Player/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_NetProtocol.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
constexpr s32 NUM_WEAPON_TYPES = 49;
// Teams 0..5 are real sides, 6 is refused both by SetTeam and by Unpack, and 7 asks for a team to
// be assigned.
constexpr s32 TEAM_AUTOASSIGN = 7;
constexpr s32 LAST_SIDE_TEAM = 5;
constexpr s32 INVALID_TEAM = 6;
constexpr s32 NUM_SKILLS = 4;
constexpr s32 NUM_CLASSES = 2;
constexpr s32 LAST_SPAWN_ZONE = 9;
// Stands for SPAWN_ZONE_NONE in the four-bit zone field; real zones end at 9, so the two cannot
// clash.
constexpr u32 PACKED_ZONE_NONE = 15;
// Must equal the four words GLYNT_PlayerStateInfo::Pack writes ahead of the player info.
constexpr u32 STATE_INFO_HEAD_BYTES = 16;
constexpr u32 JOIN_HEAD_BYTES = 8;

// One block for the whole process: building a request with players, handling one and storing an
// acknowledgement all overwrite it, so its contents last until the next of these.
GLYNT_PlayerJoin s_xJoin;

bool IsServerOverRealNetwork()
{
    return Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsServer() &&
           Tevra_Network::IsExternalNetworkActive();
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_PlayerInfo
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_PlayerInfo::Clear()
{
    *this = GLYNT_PlayerInfo();
}

// The setters refuse a value outside its range and keep the one held: a weapon, team, skill, class or zone
// beyond its table would index past the tables kept per value.
bool GLYNT_PlayerInfo::SetWeapon(u32 uChoice, s32 iWeapon)
{
    if (!TEVRA_VERIFY(uChoice < 3, "Invalid weapon slot.") ||
        !TEVRA_VERIFY(iWeapon >= 0 && iWeapon < NUM_WEAPON_TYPES, "Invalid Weapon."))
        return false;
    m_aiWeapons[uChoice] = iWeapon;
    return true;
}

bool GLYNT_PlayerInfo::SetTeam(s32 iTeam)
{
    if (!TEVRA_VERIFY((iTeam >= 0 && iTeam <= LAST_SIDE_TEAM) || iTeam == TEAM_AUTOASSIGN, "Invalid Team."))
        return false;
    m_iTeam = iTeam;
    return true;
}

bool GLYNT_PlayerInfo::SetSkill(s32 iSkill)
{
    if (!TEVRA_VERIFY(iSkill >= 0 && iSkill < NUM_SKILLS, "Invalid Skill."))
        return false;
    m_iSkill = iSkill;
    return true;
}

bool GLYNT_PlayerInfo::SetClass(s32 iClass)
{
    if (!TEVRA_VERIFY(iClass >= 0 && iClass < NUM_CLASSES, "Invalid Class."))
        return false;
    m_iClass = iClass;
    return true;
}

bool GLYNT_PlayerInfo::SetSpawnZone(s32 iZone)
{
    // A caller may pass the packed form's 15, which becomes SPAWN_ZONE_NONE before the range check
    // would refuse it.
    if (iZone == static_cast<s32>(PACKED_ZONE_NONE))
        iZone = SPAWN_ZONE_NONE;
    if (!TEVRA_VERIFY(iZone >= SPAWN_ZONE_NONE && iZone <= LAST_SPAWN_ZONE, "Invalid spawn zone."))
        return false;
    m_iSpawnZone = iZone;
    return true;
}

bool GLYNT_PlayerInfo::IsPackable() const
{
    // SetWeapon accepts types up to 48, which five bits would cut: 40 would arrive as 8 (40 & 31).
    for (s32 iWeapon : m_aiWeapons)
    {
        if (iWeapon < 0 || iWeapon > static_cast<s32>(MAX_PACKED_WEAPON))
            return false;
    }
    return true;
}

// Copies at most NAME_SIZE - 1 characters and clears the rest, so the name ends in a terminator
// and no part of an older, longer name remains; null gives an empty name.
void GLYNT_PlayerInfo::SetName(const char16_t* pwcName)
{
    u32 u = 0;
    for (; pwcName && pwcName[u] && u < NAME_SIZE - 1; ++u)
        m_awcName[u] = pwcName[u];
    for (; u < NAME_SIZE; ++u)
        m_awcName[u] = u'\0';
    // Makes Pack include the name. Pack does not clear this, so later packs repeat the name until
    // Unpack receives one.
    m_bNameChanged = true;
}

// Length in 16-bit units, 0 when the name is not to be sent. A name of 3 characters gives (3 + 2)
// & ~1 = 4 and one of 4 gives 6; an empty but changed name gives 2, which keeps it apart from 0.
u32 GLYNT_PlayerInfo::GetPackedNameLength() const
{
    if (!m_bNameChanged)
        return 0;
    u32 uLength = 0;
    while (uLength < NAME_SIZE - 1 && m_awcName[uLength])
        ++uLength;
    return (uLength + 1 + 1) & ~1u; // the terminator, rounded up to keep the form 4-byte aligned
}

u32 GLYNT_PlayerInfo::GetPackedSize() const
{
    return 4 + 2 * GetPackedNameLength();
}

void GLYNT_PlayerInfo::Pack(Tevra_RecordWriter& rxWriter) const
{
    // Five bits carry weapon types 0..31: a higher type would arrive as another weapon, so such a record is not
    // written at all.
    if (!TEVRA_VERIFY(IsPackable(), "Weapon type does not fit the packed player info."))
    {
        rxWriter.Fail();
        return;
    }
    const u32 uNameLength = GetPackedNameLength();
    const u32 uZone = m_iSpawnZone == SPAWN_ZONE_NONE ? PACKED_ZONE_NONE : static_cast<u32>(m_iSpawnZone) & 15u;
    // From bit 0 up: three weapons of 5 bits, team 3, skill 2, class 1, zone 4, name length 6,
    // talk 1, which fill all 32. Weapons 3, 17 and 2 give 3 + 544 + 2048 = 2595 in the low 15
    // bits. Unpack uses the same shifts, so a change must be made in both.
    const u32 uWord = (static_cast<u32>(m_aiWeapons[0]) & 31u) | (static_cast<u32>(m_aiWeapons[1]) & 31u) << 5 |
                      (static_cast<u32>(m_aiWeapons[2]) & 31u) << 10 | (static_cast<u32>(m_iTeam) & 7u) << 15 |
                      (static_cast<u32>(m_iSkill) & 3u) << 18 | (static_cast<u32>(m_iClass) & 1u) << 20 |
                      uZone << 21 | (uNameLength & 63u) << 25 | (m_bTalk ? 1u : 0u) << 31;
    rxWriter.WriteU32(uWord);
    // The rounded length can run one past an odd NAME_SIZE, so the index is tested and a zero
    // written instead.
    for (u32 u = 0; u < uNameLength; ++u)
        rxWriter.WriteU16(u < NAME_SIZE ? static_cast<u16>(m_awcName[u]) : 0);
}

// Fields are assigned after all checks have passed, so a refused record leaves the player info as
// it was. Refusing also fails the reader, which the records around this one share.
bool GLYNT_PlayerInfo::Unpack(Tevra_RecordReader& rxReader)
{
    const u32 uWord = rxReader.ReadU32();
    if (rxReader.Failed())
        return false;
    const u32 uNameLength = (uWord >> 25) & 63u;
    // An odd length would leave everything after it misaligned. The record comes from another machine: it is
    // refused with a report.
    if ((uNameLength & 1u) != 0)
    {
        Tevra_NetTransport_System::LogRemote("Unaligned data.");
        rxReader.Fail();
        return false;
    }
    char16_t awcName[64] = {};
    // An even six-bit length reaches 62 at most, so the 64-unit buffer has room and still ends in
    // a zero.
    rxReader.ReadWide(awcName, uNameLength);
    if (rxReader.Failed())
        return false;

    // Three bits hold the team and four the spawn zone: the values they can hold beyond the ranges would index
    // past the tables kept per team and per zone, so such a record is refused whole.
    const s32 iTeam = static_cast<s32>((uWord >> 15) & 7u);
    const u32 uZone = (uWord >> 21) & 15u;
    if (iTeam == INVALID_TEAM || (uZone > static_cast<u32>(LAST_SPAWN_ZONE) && uZone != PACKED_ZONE_NONE))
    {
        Tevra_NetTransport_System::LogRemote("player info refused: team %d, spawn zone %u", static_cast<int>(iTeam),
                                             static_cast<unsigned>(uZone));
        rxReader.Fail();
        return false;
    }

    // Weapon types of five bits, a skill of two and a class of one are always in range.
    m_aiWeapons[0] = static_cast<s32>(uWord & 31u);
    m_aiWeapons[1] = static_cast<s32>((uWord >> 5) & 31u);
    m_aiWeapons[2] = static_cast<s32>((uWord >> 10) & 31u);
    m_iTeam = iTeam;
    m_iSkill = static_cast<s32>((uWord >> 18) & 3u);
    m_iClass = static_cast<s32>((uWord >> 20) & 1u);
    m_iSpawnZone = uZone == PACKED_ZONE_NONE ? SPAWN_ZONE_NONE : static_cast<s32>(uZone);
    m_bTalk = (uWord >> 31) != 0;
    // No name was sent: the one held and its changed flag stay as they are.
    if (uNameLength == 0)
        return true;
    // Over a real network the host keeps the name it holds for the connection.
    if (!IsServerOverRealNetwork())
    {
        u32 u = 0;
        for (; u < NAME_SIZE - 1 && u < uNameLength && awcName[u]; ++u)
            m_awcName[u] = awcName[u];
        for (; u < NAME_SIZE; ++u)
            m_awcName[u] = u'\0';
    }
    // Cleared even where the host ignored the name, so the received record does not cause the name
    // to be packed again.
    m_bNameChanged = false;
    return true;
}

// Goes through the setters, so a stored setting outside its range leaves that field at its
// previous value. A campaign game takes the weapons from the local player's slot, other game types
// from the multiplayer settings.
void GLYNT_PlayerInfo::InitFromPlayerSettings(u32 uLocalPlayer, bool bCopyName)
{
    GLYNT_Core_Data& rxCoreData = GLYNT_Core_Data::Get();
    const GLYNT_MPSettings& rxSettings = rxCoreData.GetPlayerSettings(uLocalPlayer).m_xMPSettings;
    if (GLYNT_IsCampaignGameType(rxCoreData.GetGameType()))
    {
        const GLYNT_LocalPlayerSlot& rxSlot = rxCoreData.GetLocalPlayerSlot(uLocalPlayer);
        SetWeapon(0, rxSlot.m_iPrimaryWeapon);
        SetWeapon(1, rxSlot.m_iSidearmWeapon);
        SetWeapon(2, rxSlot.m_iThirdWeapon);
    }
    else
    {
        SetWeapon(0, static_cast<s32>(rxSettings.m_uPrimaryWeapon));
        SetWeapon(1, static_cast<s32>(rxSettings.m_uSecondaryWeapon));
        SetWeapon(2, static_cast<s32>(rxSettings.m_uEquipment));
    }
    SetTeam(static_cast<s32>(rxSettings.m_uTeam));
    SetSkill(static_cast<s32>(rxSettings.m_uSkill));
    SetClass(static_cast<s32>(rxSettings.m_uClass));
    m_iSpawnZone = 0;
    m_bTalk = false;
    if (bCopyName)
        SetName(rxCoreData.GetLocalPlayerSlot(uLocalPlayer).m_wszName);
}

void GLYNT_PlayerInfo::StoreToPlayerSettings(u32 uLocalPlayer) const
{
    if (!TEVRA_VERIFY(uLocalPlayer < GLYNT_GameContext::GetNumberLocalPlayers(), "Invalid player index."))
        return;
    GLYNT_Core_Data& rxCoreData = GLYNT_Core_Data::Get();
    // Outside multiplayer rules the stored choices stay untouched. The name and the spawn zone are
    // not written back in either case.
    if (!rxCoreData.GetCurrentGameRules().m_bMultiplayerRules)
        return;
    GLYNT_LocalPlayerSlot& rxSlot = rxCoreData.GetLocalPlayerSlot(uLocalPlayer);
    rxSlot.m_iPrimaryWeapon = m_aiWeapons[0];
    rxSlot.m_iSidearmWeapon = m_aiWeapons[1];
    rxSlot.m_iThirdWeapon = m_aiWeapons[2];
    rxCoreData.SetTeam(uLocalPlayer, m_iTeam);
    rxCoreData.SetSkill(uLocalPlayer, m_iSkill);
    rxCoreData.SetClass(uLocalPlayer, m_iClass);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_PlayerStateInfo
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_PlayerStateInfo::Clear()
{
    *this = GLYNT_PlayerStateInfo();
}

u32 GLYNT_PlayerStateInfo::GetPackedSize() const
{
    return STATE_INFO_HEAD_BYTES + m_xPlayerInfo.GetPackedSize();
}

void GLYNT_PlayerStateInfo::Pack(Tevra_RecordWriter& rxWriter) const
{
    // A leading word of 0 that Unpack reads past; it has to stay, as the later fields are found by
    // position.
    rxWriter.WriteU32(0);
    // The mission travels as its ID because a pointer means nothing on another machine; Unpack
    // looks the ID up again.
    rxWriter.WriteU32(m_pxMission ? m_pxMission->m_uMissionID : GLYNT_MISSION_ID_NONE);
    rxWriter.WriteS32(m_iFourth);
    rxWriter.WriteS32(m_iRank);
    m_xPlayerInfo.Pack(rxWriter);
}

bool GLYNT_PlayerStateInfo::Unpack(Tevra_RecordReader& rxReader)
{
    rxReader.ReadU32();
    const u32 uMissionID = rxReader.ReadU32();
    const s32 iFourth = rxReader.ReadS32();
    const s32 iRank = rxReader.ReadS32();
    // The player info lands here only once the whole record has been read.
    GLYNT_PlayerInfo xPlayerInfo = m_xPlayerInfo;
    // The copy starts from the info held, so a record sent without a name keeps the present one.
    if (rxReader.Failed() || !xPlayerInfo.Unpack(rxReader))
        return false;
    m_pxMission = uMissionID == GLYNT_MISSION_ID_NONE ? nullptr : GLYNT_Mission_Table::FindMission(uMissionID);
    m_iFourth = iFourth;
    m_iRank = iRank;
    m_xPlayerInfo = xPlayerInfo;
    return true;
}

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
    Clear();
    GLYNT_Core_Data& rxCoreData = GLYNT_Core_Data::Get();
    const u32 uLocalPlayers = GLYNT_GameContext::GetNumberLocalPlayers();
    m_iNumPlayers = static_cast<s32>(uLocalPlayers < MAX_PLAYERS ? uLocalPlayers : MAX_PLAYERS);
    // The client ID serves as the first player's GUID; HandleJoinRequest derives the others by
    // adding the slot index.
    m_uFirstGuid = Tevra_Network::IsNetworkInitialised() ? Tevra_Network::GetClientID() : TEVRA_GUID_UNREGISTERED;
    for (s32 i = 0; i < m_iNumPlayers; ++i)
    {
        const u32 uPlayer = static_cast<u32>(i);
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
        if (!TEVRA_VERIFY(static_cast<u32>(i) < uLocalPlayers, "Invalid player index."))
            return;
        m_axPlayers[i].m_xPlayerInfo.StoreToPlayerSettings(static_cast<u32>(i));
    }
}

u32 GLYNT_PlayerJoin::GetPackedSize() const
{
    // Walks the same slots as Pack. One player without a name takes 8 + 16 + 4 = 28 bytes, or 40
    // with a name of 4 characters.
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
    // The count comes from another machine and bounds the loop below, so it is checked before any
    // slot is touched; a block of no players is refused too.
    if (iNumPlayers < 1 || iNumPlayers > static_cast<s32>(MAX_PLAYERS))
    {
        Tevra_NetTransport_System::LogRemote("invalid num players (%d)", static_cast<int>(iNumPlayers));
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
    Tevra_RecordWriter xWriter(pBuffer, pBuffer ? uBufferSize : 0);
    Pack(xWriter);
    return xWriter.Failed() ? 0 : xWriter.GetPosition();
}

u32 GLYNT_PlayerJoin::Unpack(const u8* pData, u32 uSize)
{
    Tevra_RecordReader xReader(pData, pData ? uSize : 0);
    // Returns the bytes used, not the bytes given, so the caller can compare the two and notice
    // trailing data.
    return Unpack(xReader) ? xReader.GetPosition() : 0;
}

// Builds the message without sending it; the caller receives it, or null on failure. With
// bWithPlayers the shared block is refilled first, because its packed size decides the allocation;
// otherwise the message has no data.
Tevra_Message* GLYNT_PlayerJoin::CreateJoinRequest(bool bGuaranteed, bool bWithPlayers)
{
    GLYNT_PlayerJoin& rxJoin = Get();
    u32 uSize = 0;
    if (bWithPlayers)
    {
        rxJoin.FillFromLocalPlayers();
        uSize = rxJoin.GetPackedSize();
    }
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_JOINGAME_CLIENTREQ, uSize, 0);
    if (!TEVRA_VERIFY(pxMessage, "Failed to allocate memory for join the game message"))
        return nullptr;
    // Pack gives 0 when a weapon does not fit its five bits, and the partly written request is
    // then freed instead of returned.
    if (uSize > 0 && !TEVRA_VERIFY(rxJoin.Pack(static_cast<u8*>(pxMessage->GetData()), uSize) == uSize,
                                   "Invalid Chunk Buffer."))
    {
        Tevra_Network::FreeMessage(pxMessage);
        return nullptr;
    }
    pxMessage->SetTo(TEVRA_GUID_SERVER);
    pxMessage->SetFrom(Tevra_Network::GetClientID());
    pxMessage->SetGuaranteed(bGuaranteed);
    return pxMessage;
}

// Runs its checks over the whole block before the first server player is created or updated, so a
// refused request joins none of its players. On false, ruReason is there to tell the caller why.
bool GLYNT_PlayerJoin::HandleJoinRequest(const Tevra_Message& rxMessage, u32& ruReason, u32& ruValue)
{
    ruReason = GLYNT_CONNECTION_PROBLEM_NONE;
    ruValue = 0;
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
    // The record must use up the message exactly; both a failed read (0) and leftover bytes end
    // here.
    if (rxJoin.Unpack(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize()) !=
        rxMessage.GetDataSize())
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid message.");
        rxJoin.Clear();
        ruReason = TEVRA_NDR_CHECKSUM;
        return false;
    }
    // Catches the remote requests the earlier test let through, such as those to a dedicated
    // server, once the record has proved well formed.
    if (!bFromThisMachine && bInLimbo)
    {
        ruReason = GLYNT_CONNECTION_PROBLEM_SERVER_BUSY;
        return false;
    }

    // A machine joins only its own players: every GUID of the block must be one the network gave it.
    for (s32 i = 0; i < rxJoin.m_iNumPlayers; ++i)
    {
        // The GUIDs are consecutive: a first GUID of 40 with 2 players checks 40 and 41.
        if (!Tevra_Network_SenderCheck::Check(rxMessage, rxJoin.m_uFirstGuid + static_cast<u32>(i)))
        {
            ruReason = TEVRA_NDR_CHEATING;
            return false;
        }
    }

    for (s32 i = 0; i < rxJoin.m_iNumPlayers; ++i)
    {
        GLYNT_PlayerStateInfo& rxPlayer = rxJoin.m_axPlayers[i];
        const u32 uMissionID = rxPlayer.m_pxMission ? rxPlayer.m_pxMission->m_uMissionID : GLYNT_MISSION_ID_NONE;
        if (!GLYNT_GameContext::CheckJoinMission(rxJoin.m_uFirstGuid + static_cast<u32>(i), uMissionID, ruReason,
                                                ruValue))
            return false;
        // The rank in the request is not used; each player starts at 0.
        rxPlayer.m_iRank = 0;
    }

    // Every player passed: each joins as its server player, or, when it is there already, takes the new record.
    for (s32 i = 0; i < rxJoin.m_iNumPlayers; ++i)
    {
        const Tevra_Guid uPlayer = rxJoin.m_uFirstGuid + static_cast<u32>(i);
        const GLYNT_PlayerStateInfo& rxPlayer = rxJoin.m_axPlayers[i];
        if (GLYNT_ServerEntity_Player* pxExisting = GLYNT_ServerEntity_Player::FindPlayer(uPlayer))
        {
            TEVRA_ASSERT_FORMATTED(false, ("Player[%d] alerady exists?!?", static_cast<int>(uPlayer)));
            Tevra_PlatformLogfile::DebugPrintf("Player[%d] alerady exists?!?\n", static_cast<int>(uPlayer));
            pxExisting->GetPlayerState().SetStateInfo(rxPlayer, uPlayer);
        }
        else
        {
            GLYNT_ServerEntity_Player::CreateFromJoin(uPlayer, rxPlayer);
        }
    }
    return true;
}

// Reads into the caller's block, so the caller decides when StoreJoinAck makes it current. A count
// refused below still leaves rxJoin filled, so use its contents after true alone.
bool GLYNT_PlayerJoin::ReadJoinAck(Tevra_RecordReader& rxReader, GLYNT_PlayerJoin& rxJoin, u32& ruReason,
                                   u32& ruValue)
{
    ruReason = GLYNT_CONNECTION_PROBLEM_NONE;
    ruValue = 0;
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
    rxJoin = xJoin;
    // Reads the shared block just assigned, so the copy must come first. ReadJoinAck's limit on
    // the count keeps this from meeting a slot without a local player.
    rxJoin.StoreToLocalPlayers();
}
