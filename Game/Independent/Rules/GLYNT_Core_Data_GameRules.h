#pragma once
// The rules of one game mode: limits, respawn waves, flag, tag and camper settings, friendly fire, and which
// weapons and skills (player classes) may be chosen. The core data keeps one record per mode; the save record
// keeps copies of three of them, and the server sends the current one to its clients. A stored record is 460
// bytes, written and read field by field (Write / Read); the layout is in the .cpp.

#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"

class Tevra_RecordWriter;
class Tevra_RecordReader;

// Restrictions are indexed by restricted-weapon index (0..27) or by skill (0..3).
struct GLYNT_RestrictionEntry
{
    s32 m_iIndex;      // the entry's own index
    u8 m_bRestricted;
    s32 m_iLimit;      // skills: most players of the skill per team; weapons: 100, not used
};

enum : s32
{
    GLYNT_NUM_RESTRICTED_WEAPONS = 28,
    GLYNT_NUM_SKILLS = 4, // 0 medic, 1 assault, 2 gunner, 3 sniper
    GLYNT_MAX_SCORE_LIMIT = 65535,
    GLYNT_MAX_TIME_LIMIT = 65535,
};

class GLYNT_Core_Data_GameRules
{
public:
    static constexpr u32 STORED_SIZE = 460;

    s32 m_iAutoAim;   // 0 "targetting off", 1 "targetting medium", 2 "targetting easy"
    s32 m_eMode;      // game mode index 0..12
    s32 m_iGameSpeed; // percent, 0..250
    s32 m_iTimeLimit; // minutes, 0 = none
    s32 m_iScoreLimit;
    s32 m_iRespawnWave; // seconds between respawn waves, 0 = no waves
    u8 m_bOptionFlag24; // read by the human's hit handling and by bullet hits
    u8 m_bMultiplayerRules;
    u8 m_bSpectatingAllowed;
    u8 m_bGodModeAllowed;
    u8 m_bOptionFlag28;
    u8 m_bTeamMarkers;
    u8 m_bTeamGame;
    u8 m_bOptionFlag31; // read by the server player entity
    u8 m_bOptionFlag32; // read by the server player entity
    u8 m_bOptionFlag33; // the controller and HUD clear a player-state field while it is 0
    s32 m_iMessageBoxCapacity;
    s32 m_iTagScoreRate; // percent, 10..500
    u8 m_bFriendlyFire;
    s32 m_iFlagPickupDelay; // seconds, 0..30
    u8 m_bFlagLimitWithScore;
    s32 m_iFlagLimit; // flags in each team's flag bay, 0..10
    u8 m_bShowCampers;
    u8 m_bShowFlagCampers;
    f32 m_fCamperRadius;   // metres, 1..20
    f32 m_fCamperTimer;    // seconds, 1..60
    f32 m_fCamperHUDTimer; // seconds, 1..60
    GLYNT_RestrictionEntry m_axWeapons[GLYNT_NUM_RESTRICTED_WEAPONS];
    GLYNT_RestrictionEntry m_axSkills[GLYNT_NUM_SKILLS];

    // A zeroed record: the defaults leave a few fields alone, and a new record holds zeros there.
    GLYNT_Core_Data_GameRules();

    // The base defaults with the given mode stored.
    void Reset(s32 eMode);
    // Reset with the mode, then that mode's own defaults. Mode 0 (and the co-operative record) take the
    // campaign defaults; an unknown mode keeps the base defaults.
    void SetDefaults(s32 eMode);

    void SetScoreLimit(s32 iLimit);
    void SetTimeLimit(s32 iLimit);
    void SetTagScoreRate(s32 iRate);
    s32 GetGameSpeed() const;

    bool IsScoreMeasuredInTime() const;
    bool IsScoreCountdownAnnounced() const;
    bool IsMarkerShownForTeam(u32 uTeam) const;

    // Parses a mode name (long or short) and stores it as this record's mode; false on an unknown name.
    bool SetGameTypeByName(const char16_t* pwcName);

    GLYNT_RestrictionEntry& GetWeaponEntry(s32 iRestrictedIndex);
    const GLYNT_RestrictionEntry& GetWeaponEntry(s32 iRestrictedIndex) const;
    GLYNT_RestrictionEntry& GetSkillEntry(s32 iSkill);
    const GLYNT_RestrictionEntry& GetSkillEntry(s32 iSkill) const;
    bool IsWeaponRestricted(s32 iRestrictedIndex) const { return GetWeaponEntry(iRestrictedIndex).m_bRestricted != 0; }
    bool IsSkillRestricted(s32 iSkill) const { return GetSkillEntry(iSkill).m_bRestricted != 0; }
    void SetWeaponRestricted(s32 iRestrictedIndex, bool bRestricted);
    void SetSkillRestricted(s32 iSkill, bool bRestricted);

    // Mask bit i: restricted-weapon index i (or skill i). At least one entry always stays available.
    void SetWeaponsRestricted(u32 uMask, bool bRestricted);
    void SetSkillsRestricted(u32 uMask, bool bRestricted);
    // Limit of every skill in the mask, clamped to the skill's range; -1 changes nothing.
    void SetSkillLimits(u32 uMask, s32 iPlayers);

    // The restricted-weapon table.
    static s32 GetRestrictedIndex(GLYNT_Weapon_Type eType);
    static GLYNT_Weapon_Type GetRestrictedWeaponType(s32 iRestrictedIndex);
    static const char* GetRestrictedWeaponName(s32 iRestrictedIndex);
    static const char* GetRestrictedWeaponConsoleName(s32 iRestrictedIndex);
    static bool IsRestrictable(GLYNT_Weapon_Type eType);

    // The stored form, 460 bytes.
    void Write(Tevra_RecordWriter& rxWriter) const;
    void Read(Tevra_RecordReader& rxReader);
    // A record read from a file or the network is used only when its mode and entries can be trusted.
    bool IsValid() const;

private:
    void SetSkillLimit(GLYNT_RestrictionEntry& rxEntry, s32 iPlayers);
};

// Mode names: the long names ("Campaign", "Deathmatch", ...) and the short names ("SINGLE", "DM", ...).
// A mode outside 0..12 has none (null).
const char* GLYNT_GetGameTypeName(s32 eGameType);
const char* GLYNT_GetGameTypeShortName(s32 eGameType);
// Compares a text without regard to case with the long and the short name of each mode 0..12 in turn and
// returns the first match, GLYNT_NUM_GAME_TYPES (13) when none matches. A campaign mode (0 or 1) is reported,
// since only multiplayer games are chosen by name, and still returned.
s32 GLYNT_ParseGameTypeName(const char16_t* pwcText);
// The rules of the game being played: the core data's record for the current game type.
const GLYNT_Core_Data_GameRules& GLYNT_GetCurrentGameRules();
