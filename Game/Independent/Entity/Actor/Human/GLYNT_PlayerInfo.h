#pragma once
// How a multiplayer participant chooses to play (the join block a machine sends for its local players is
// GLYNT_PlayerJoin, Game/Independent/Player/Join).
//
// GLYNT_PlayerInfo: three weapon choices, team, skill, class, spawn zone and name. Packed form (little-endian,
// 4-byte aligned): one 32-bit word, then, when its name length L is not 0, L UTF-16 characters:
//   bits 0-4, 5-9, 10-14  weapon choices 1, 2, 3 (weapon types 0..31 survive; the third choice also carries the
//                         medic's syringe and medipack as their low five bits, which no other item has)
//   bits 15-17 team, 18-19 skill, 20 class, 21-24 spawn zone (-1 written as 15)
//   bits 25-30 L: the name's length plus its terminator rounded up to even, 0 when the name is not sent
//   bit 31 the talk flag
// The name travels only when it was set on this machine (the name-changed flag).
//
// GLYNT_PlayerStateInfo wraps it with the mission the player has loaded and its rank. Packed: four 32-bit words
// (0, the mission's identity, the fourth field, the rank), then the packed player info.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

struct GLYNT_Mission;
class Tevra_RecordReader;
class Tevra_RecordWriter;
class Tevra_Message;

class GLYNT_PlayerInfo
{
public:
    static constexpr u32 NAME_SIZE = 32;  // characters, terminator included
    static constexpr s32 SPAWN_ZONE_NONE = -1;

    static constexpr u32 MAX_PACKED_WEAPON = 31; // the packed form's weapon fields are 5 bits wide

    void Clear();
    // Each refuses (false, the value held kept) a value outside its range: weapon types 0..48, teams 0..5 and
    // 7, skills 0..3, classes 0..1, spawn zones -1..9.
    bool SetWeapon(u32 uChoice, s32 iWeapon); // choice 0..2
    bool SetTeam(s32 iTeam);
    bool SetSkill(s32 iSkill);
    bool SetClass(s32 iClass);
    bool SetSpawnZone(s32 iZone); // a packed 15 is -1
    // Whether every weapon choice fits the packed form (Pack fails the writer otherwise).
    bool IsPackable() const;
    // Whether the weapon fits the packed form as that choice (0..2).
    static bool IsPackableChoice(u32 uChoice, s32 eWeapon);
    // At most 31 characters; marks the name as set here.
    void SetName(const char16_t* pwcName);

    s32 GetWeapon(u32 uChoice) const { return uChoice < 3 ? m_aiWeapons[uChoice] : 0; }
    s32 GetTeam() const { return m_iTeam; }
    s32 GetSkill() const { return m_iSkill; }
    s32 GetClass() const { return m_iClass; }
    s32 GetSpawnZone() const { return m_iSpawnZone; }
    const char16_t* GetName() const { return m_awcName; }
    bool GetNameChanged() const { return m_bNameChanged; }
    bool GetTalk() const { return m_bTalk; }
    void SetTalk(bool bTalk) { m_bTalk = bTalk; }
    // Whether the name counts as set on this machine (a record from another machine says so itself).
    void SetNameChanged(bool bChanged) { m_bNameChanged = bChanged; }

    u32 GetPackedSize() const;
    void Pack(Tevra_RecordWriter& rxWriter) const;
    // False, and nothing stored, when the data is cut short, or holds team 6 or a spawn zone of 10 to 14 (such a
    // record from another machine is refused with a report, not taken as it is).
    bool Unpack(Tevra_RecordReader& rxReader);

    // From local player i's settings: campaign loadout or multiplayer choices, team, skill and class; with
    // bCopyName the player's name too.
    void InitFromPlayerSettings(u32 uLocalPlayer, bool bCopyName);
    // Back into local player i's settings (multiplayer rules only).
    void StoreToPlayerSettings(u32 uLocalPlayer) const;

private:
    u32 GetPackedNameLength() const;

    s32 m_aiWeapons[3] = {};
    s32 m_iTeam = 0;
    s32 m_iSkill = 1;
    s32 m_iClass = 0;
    s32 m_iSpawnZone = 0;
    char16_t m_awcName[NAME_SIZE] = {};
    bool m_bNameChanged = false;
    bool m_bTalk = false;
};

class GLYNT_PlayerStateInfo
{
public:
    void Clear();

    u32 GetPackedSize() const;
    void Pack(Tevra_RecordWriter& rxWriter) const;
    // False, and nothing stored, when the record is cut short or its player info is refused.
    bool Unpack(Tevra_RecordReader& rxReader);

    const GLYNT_Mission* m_pxMission = nullptr;
    s32 m_iReserved = 0;
    s32 m_iCarriedItem = -1;
    f32 m_fCarryTime = 0.0f;
    f32 m_fFlagPickupDelay = 0.0f;
    s32 m_iFourth = -1;
    s32 m_iRank = 0;
    GLYNT_PlayerInfo m_xPlayerInfo;
};
