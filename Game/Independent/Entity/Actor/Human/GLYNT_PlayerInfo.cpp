#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_NetProtocol.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
constexpr s32 NUM_WEAPON_TYPES = 49;
constexpr s32 TEAM_AUTOASSIGN = 7;
constexpr s32 LAST_SIDE_TEAM = 5;
constexpr s32 INVALID_TEAM = 6;
constexpr s32 NUM_SKILLS = 4;
constexpr s32 NUM_CLASSES = 2;
constexpr s32 LAST_SPAWN_ZONE = 9;
constexpr u32 PACKED_ZONE_NONE = 15;
constexpr u32 STATE_INFO_HEAD_BYTES = 16;

constexpr u32 ITEM_CHOICE = 2;
constexpr u32 PACKED_WEAPON_SPAN = GLYNT_PlayerInfo::MAX_PACKED_WEAPON + 1;

// The items beyond the five bits that the third choice still carries: the medic's syringe and medipack, written
// as their low five bits. No other third choice has those bits (they are primary weapons' types), so they read
// back as the item.
bool IsWideItem(s32 eWeapon)
{
    return eWeapon == GLYNT_WEAPON_SYRINGE || eWeapon == GLYNT_WEAPON_MEDIPACK;
}

s32 UnpackChoice(u32 uChoice, u32 uField)
{
    const s32 eWide = static_cast<s32>(uField + PACKED_WEAPON_SPAN);
    return uChoice == ITEM_CHOICE && IsWideItem(eWide) ? eWide : static_cast<s32>(uField);
}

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
    if (iZone == static_cast<s32>(PACKED_ZONE_NONE))
        iZone = SPAWN_ZONE_NONE;
    if (!TEVRA_VERIFY(iZone >= SPAWN_ZONE_NONE && iZone <= LAST_SPAWN_ZONE, "Invalid spawn zone."))
        return false;
    m_iSpawnZone = iZone;
    return true;
}

bool GLYNT_PlayerInfo::IsPackableChoice(u32 uChoice, s32 eWeapon)
{
    if (eWeapon >= 0 && eWeapon <= static_cast<s32>(MAX_PACKED_WEAPON))
        return true;
    return uChoice == ITEM_CHOICE && IsWideItem(eWeapon);
}

bool GLYNT_PlayerInfo::IsPackable() const
{
    for (u32 uChoice = 0; uChoice < 3; ++uChoice)
    {
        if (!IsPackableChoice(uChoice, m_aiWeapons[uChoice]))
            return false;
    }
    return true;
}

void GLYNT_PlayerInfo::SetName(const char16_t* pwcName)
{
    u32 u = 0;
    for (; pwcName && pwcName[u] && u < NAME_SIZE - 1; ++u)
        m_awcName[u] = pwcName[u];
    for (; u < NAME_SIZE; ++u)
        m_awcName[u] = u'\0';
    m_bNameChanged = true;
}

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
    // Five bits carry weapon types 0..31 (and the third choice the medic's items): any other type would arrive as
    // another weapon, so such a record is not written at all.
    if (!TEVRA_VERIFY(IsPackable(), "Weapon type does not fit the packed player info."))
    {
        rxWriter.Fail();
        return;
    }
    const u32 uNameLength = GetPackedNameLength();
    const u32 uZone = m_iSpawnZone == SPAWN_ZONE_NONE ? PACKED_ZONE_NONE : static_cast<u32>(m_iSpawnZone) & 15u;
    const u32 uWord = (static_cast<u32>(m_aiWeapons[0]) & 31u) | (static_cast<u32>(m_aiWeapons[1]) & 31u) << 5 |
                      (static_cast<u32>(m_aiWeapons[2]) & 31u) << 10 | (static_cast<u32>(m_iTeam) & 7u) << 15 |
                      (static_cast<u32>(m_iSkill) & 3u) << 18 | (static_cast<u32>(m_iClass) & 1u) << 20 |
                      uZone << 21 | (uNameLength & 63u) << 25 | (m_bTalk ? 1u : 0u) << 31;
    rxWriter.WriteU32(uWord);
    for (u32 u = 0; u < uNameLength; ++u)
        rxWriter.WriteU16(u < NAME_SIZE ? static_cast<u16>(m_awcName[u]) : 0);
}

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
    for (u32 uChoice = 0; uChoice < 3; ++uChoice)
        m_aiWeapons[uChoice] = UnpackChoice(uChoice, (uWord >> (5 * uChoice)) & 31u);
    m_iTeam = iTeam;
    m_iSkill = static_cast<s32>((uWord >> 18) & 3u);
    m_iClass = static_cast<s32>((uWord >> 20) & 1u);
    m_iSpawnZone = uZone == PACKED_ZONE_NONE ? SPAWN_ZONE_NONE : static_cast<s32>(uZone);
    m_bTalk = (uWord >> 31) != 0;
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
    m_bNameChanged = false;
    return true;
}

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
    rxWriter.WriteU32(0);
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
    if (rxReader.Failed() || !xPlayerInfo.Unpack(rxReader))
        return false;
    m_pxMission = uMissionID == GLYNT_MISSION_ID_NONE ? nullptr : GLYNT_Mission_Table::FindMission(uMissionID);
    m_iFourth = iFourth;
    m_iRank = iRank;
    m_xPlayerInfo = xPlayerInfo;
    return true;
}
