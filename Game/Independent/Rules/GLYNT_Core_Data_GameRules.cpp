/*
 * Holds the rules of one match: mode, limits, flags and the restrictions on weapons and skills.
 * SetDefaults fills a record by calling Reset and then laying a row of the mode table over it; the
 * setters adjust it afterwards, and several of them depend on the multiplayer flag that
 * SetDefaults has set. Write and Read move the record through a fixed byte layout, and IsValid
 * tests what was read. Constant tables translate between weapon types, restriction indices, mode
 * numbers and their names, and their row order is part of the stored format.
 */
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <utility>

// Stored rules record, 460 bytes, little-endian (the save record's copies and the core-data network chunk
// carry it unchanged):
//    0 s32 auto-aim           4 s32 mode              8 s32 game speed       12 s32 time limit
//   16 s32 score limit       20 s32 respawn wave     24..33 u8 flags 24..33 (25 multiplayer rules, 26 spectating,
//   27 god mode allowed, 29 team markers, 30 team game)                      34 2 bytes padding
//   36 s32 message-box capacity                      40 s32 tag score rate   44 u8 friendly fire, 3 padding
//   48 s32 flag pickup delay 52 u8 flag limit with score, 3 padding          56 s32 flag limit
//   60 u8 show campers       61 u8 show flag campers, 2 padding              64 f32 camper radius
//   68 f32 camper timer      72 f32 camper HUD timer
//   76 28 weapon entries and 412 4 skill entries, 12 bytes each: s32 index, u8 restricted, 3 padding, s32 limit

namespace
{
// Bounds that SetSkillLimit clamps to, plus the value Reset starts from. One row per skill, in the
// same order as m_axSkills.
struct SkillLimitRow
{
    s32 iMinimum;
    s32 iDefault;
    s32 iMaximum;
};
constexpr SkillLimitRow s_axSkillLimits[GLYNT_NUM_SKILLS] = {{1, 32, 32}, {1, 32, 32}, {1, 32, 32}, {1, 32, 32}};

// Reset gives this limit to every weapon entry. The mask setter for weapons changes only the
// restricted flag and leaves the limit alone.
constexpr s32 WEAPON_ENTRY_LIMIT = 100;
constexpr s32 DEFAULT_TAG_SCORE_RATE = 100;
constexpr s32 MIN_TAG_SCORE_RATE = 10;
constexpr s32 MAX_TAG_SCORE_RATE = 500;

struct RestrictedWeapon
{
    GLYNT_Weapon_Type eType;
    const char* pcName;
    const char* pcConsoleName;
};
// A row's position is the weapon's restriction index: it is stored as m_iIndex and is also the bit
// number in the masks. Reordering rows would change what existing records and masks refer to. Row
// 0 is the placeholder that stands for no match, so real weapons start at 1. The display and
// console names can differ by more than case, as with SHOTGUN and M14_shotgun.
constexpr RestrictedWeapon s_axRestrictedWeapons[GLYNT_NUM_RESTRICTED_WEAPONS] = {
    {GLYNT_WEAPON_EMPTYHANDS, "INVALID", "notaweapon"},
    {GLYNT_WEAPON_M16, "M16", "m16"},
    {GLYNT_WEAPON_M16_M203, "M16_M203", "m16_m203"},
    {GLYNT_WEAPON_CAR15, "CAR15", "car15"},
    {GLYNT_WEAPON_CAR15_M203, "CAR15_M203", "car15_m203"},
    {GLYNT_WEAPON_G3, "G3", "g3"},
    {GLYNT_WEAPON_CAG10, "CAG10", "cag10"},
    {GLYNT_WEAPON_M21, "M21", "m21"},
    {GLYNT_WEAPON_M24, "M24", "m24"},
    {GLYNT_WEAPON_MCRT, "MCRT", "mcrt"},
    {GLYNT_WEAPON_BARRET, "M82", "m82"},
    {GLYNT_WEAPON_PSG1, "PSG1", "psg1"},
    {GLYNT_WEAPON_M249, "M249", "m249"},
    {GLYNT_WEAPON_M60, "M60", "m60"},
    {GLYNT_WEAPON_M240, "M240", "m240"},
    {GLYNT_WEAPON_SHAVOFF7, "SHAVOFF7", "shavoff7"},
    {GLYNT_WEAPON_DASHKOV12, "DASHKOV12", "dashkov12"},
    {GLYNT_WEAPON_COLT45, "COLT45", "colt45"},
    {GLYNT_WEAPON_SHOTGUN, "SHOTGUN", "M14_shotgun"},
    {GLYNT_WEAPON_SATCHEL, "SATCHEL", "satchel"},
    {GLYNT_WEAPON_CLAYMORE, "CLAYMORE", "claymore"},
    {GLYNT_WEAPON_AT4, "AT4", "at4"},
    {GLYNT_WEAPON_FRAG_GRENADE, "FRAGGRENADE", "fraggrenade"},
    {GLYNT_WEAPON_FLASH_GRENADE, "FLASHGRENADE", "flashgrenade"},
    {GLYNT_WEAPON_SMOKE_GRENADE, "SMOKEGRENADE", "smokegrenade"},
    {GLYNT_WEAPON_BINOCULARS, "BINOCULARS", "binoculars"},
    {GLYNT_WEAPON_SYRINGE, "MEDIKIT", "medikit"},
    {GLYNT_WEAPON_MEDIPACK, "MEDIPACK", "medipack"},
};

// A mode's own defaults, applied after the base reset. -1 in the flag columns leaves the field as it was.
struct ModeDefaults
{
    s32 eMode;
    s32 iAutoAim;
    s32 iTimeLimit;
    s32 iScoreLimit;
    s32 iRespawnWave;
    // These columns are unsigned and are always copied; only the four signed columns at the end
    // can hold -1 for keep.
    u8 bMultiplayerRules;
    u8 bSpectatingAllowed;
    u8 bGodModeAllowed;
    u8 bOptionFlag28;
    u8 bTeamGame;
    s32 iMessageBoxCapacity;
    s32 iFlagPickupDelay;       // -1: keep
    s32 iFlagLimitWithScore;    // -1: keep
    s32 iFlagLimit;             // -1: keep
    s32 iShowFlagCampers;       // -1: keep the base value
};
// Rows are found by their mode field, so their order is free, and a mode without a row gets only
// what Reset sets. For TKOTH, TAG and TTAG the score column is an amount of time, as
// IsScoreMeasuredInTime tells, hence 300 or 180 beside 5 for CTF.
constexpr ModeDefaults s_axModeDefaults[] = {
    // mode                   aim time score wave  mp watch god f28 team  box  delay lws limit flagcampers
    {GLYNT_GAME_TYPE_SINGLEPLAYER, 1, 0, 0, 0, 0, 0, 1, 1, 0, 22, -1, -1, -1, -1},
    {GLYNT_GAME_TYPE_FFA, 0, 15, 15, 0, 1, 1, 0, 0, 0, 50, -1, -1, -1, -1},
    {GLYNT_GAME_TYPE_DM, 0, 15, 45, 0, 1, 1, 0, 0, 1, 50, -1, -1, -1, -1},
    {GLYNT_GAME_TYPE_TDM, 0, 15, 45, 0, 1, 1, 0, 0, 1, 50, -1, -1, -1, -1},
    {GLYNT_GAME_TYPE_CTF, 0, 15, 5, 0, 1, 1, 0, 0, 1, 50, 2, 0, 4, 0},
    {GLYNT_GAME_TYPE_TKOTH, 0, 0, 300, 20, 1, 1, 0, 0, 1, 50, -1, -1, -1, -1},
    {GLYNT_GAME_TYPE_SAD, 0, 10, 50, 0, 1, 1, 0, 0, 1, 50, -1, -1, -1, -1},
    {GLYNT_GAME_TYPE_AAD, 0, 10, 50, 0, 1, 1, 0, 0, 1, 50, -1, -1, -1, -1},
    {GLYNT_GAME_TYPE_FB, 0, 10, 3, 20, 1, 1, 0, 0, 1, 50, 3, 1, 4, 1},
    {GLYNT_GAME_TYPE_TAG, 0, 10, 180, 0, 1, 1, 0, 0, 0, 50, 3, 1, 4, 1},
    {GLYNT_GAME_TYPE_TTAG, 0, 20, 300, 0, 1, 1, 0, 0, 1, 50, 3, 1, 4, 1},
};

struct GameTypeNames
{
    const char* pcLongName;
    const char* pcShortName;
};
// Indexed directly by mode number, so the rows must stay in the order of the game type values,
// unlike the defaults table above.
constexpr GameTypeNames s_axGameTypeNames[GLYNT_NUM_GAME_TYPES] = {
    {"Campaign", "SINGLE"},           {"Cooperative", "COOP"},       {"Deathmatch", "DM"},
    {"TeamDeathmatch", "TDM"},        {"CaptureTheFlag", "CTF"},     {"TeamKingOfTheHill", "TKOTH"},
    {"SearchAndDestroy", "SAD"},      {"AttackAndDefend", "AAD"},    {"Flagball", "FB"},
    {"FreeForAll", "FFA"},            {"TagMatch", "TAG"},           {"TeamTagMatch", "TTAG"},
    {"INVALID", "INVALID"},
};

// Folds only A to Z and passes every other character through, so the comparison does not depend on
// the locale.
char16_t ToLowerAscii(char16_t wc)
{
    return (wc >= u'A' && wc <= u'Z') ? static_cast<char16_t>(wc - u'A' + u'a') : wc;
}

bool EqualsIgnoringCase(const char16_t* pwcText, const char* pcName)
{
    u32 u = 0;
    for (; pcName[u] != '\0'; ++u)
    {
        // The end of the text is tested before the characters are compared, so a short text such
        // as "TD" against "TDM" stops at its terminator and is never read beyond it.
        if (pwcText[u] == u'\0' || ToLowerAscii(pwcText[u]) != ToLowerAscii(static_cast<char16_t>(pcName[u])))
            return false;
    }
    // The name has ended here, so the text must end as well; otherwise "TDMX" would match "TDM".
    return pwcText[u] == u'\0';
}

// Emits 12 bytes: 4 for the index, 1 for the flag, 3 of padding and 4 for the limit. ReadEntry
// must consume the same sequence.
void WriteEntry(Tevra_RecordWriter& rxWriter, const GLYNT_RestrictionEntry& rxEntry)
{
    rxWriter.WriteS32(rxEntry.m_iIndex);
    rxWriter.WriteU8(rxEntry.m_bRestricted);
    rxWriter.WriteZeros(3);
    rxWriter.WriteS32(rxEntry.m_iLimit);
}

void ReadEntry(Tevra_RecordReader& rxReader, GLYNT_RestrictionEntry& rxEntry)
{
    rxEntry.m_iIndex = rxReader.ReadS32();
    rxEntry.m_bRestricted = rxReader.ReadU8();
    rxReader.Skip(3);
    rxEntry.m_iLimit = rxReader.ReadS32();
}
} // namespace

// Leaves a record that IsValid rejects, because all weapon entries start out alike and so cannot
// each carry their own position as index. SetDefaults, Reset or Read has to fill it first.
GLYNT_Core_Data_GameRules::GLYNT_Core_Data_GameRules()
    : m_iAutoAim(0), m_eMode(0), m_iGameSpeed(0), m_iTimeLimit(0), m_iScoreLimit(0), m_iRespawnWave(0),
      m_bOptionFlag24(0), m_bMultiplayerRules(0), m_bSpectatingAllowed(0), m_bGodModeAllowed(0), m_bOptionFlag28(0),
      m_bTeamMarkers(0), m_bTeamGame(0), m_bOptionFlag31(0), m_bOptionFlag32(0), m_bOptionFlag33(0),
      m_iMessageBoxCapacity(0), m_iTagScoreRate(0), m_bFriendlyFire(0), m_iFlagPickupDelay(0),
      m_bFlagLimitWithScore(0), m_iFlagLimit(0), m_bShowCampers(0), m_bShowFlagCampers(0), m_fCamperRadius(0.0f),
      m_fCamperTimer(0.0f), m_fCamperHUDTimer(0.0f), m_axWeapons(), m_axSkills()
{
}

// Sets the base that every mode starts from. Option flags 31 to 33, the tag score rate and the
// flag pickup delay and limits are not written here, so they keep their earlier values unless
// SetDefaults replaces them.
void GLYNT_Core_Data_GameRules::Reset(s32 eMode)
{
    m_eMode = eMode;
    m_iAutoAim = 0;
    m_iGameSpeed = 100;
    m_iTimeLimit = 0;
    m_iScoreLimit = 0;
    m_iRespawnWave = 0;
    m_bOptionFlag24 = 1;
    m_bMultiplayerRules = 0;
    m_bSpectatingAllowed = 0;
    m_bGodModeAllowed = 1;
    m_bOptionFlag28 = 1;
    m_bTeamMarkers = 1;
    m_bTeamGame = 0;
    m_iMessageBoxCapacity = 6;
    m_bFriendlyFire = 1;
    m_bShowCampers = 0;
    m_bShowFlagCampers = 0;
    m_fCamperRadius = 12.5f;
    m_fCamperTimer = 5.0f;
    m_fCamperHUDTimer = 5.0f;
    // Each entry stores its own position, which IsValid later compares with the slot it sits in.
    for (s32 i = 0; i < GLYNT_NUM_RESTRICTED_WEAPONS; ++i)
        m_axWeapons[i] = {i, 0, WEAPON_ENTRY_LIMIT};
    for (s32 i = 0; i < GLYNT_NUM_SKILLS; ++i)
        m_axSkills[i] = {i, 0, s_axSkillLimits[i].iDefault};
}

void GLYNT_Core_Data_GameRules::SetDefaults(s32 eMode)
{
    // The co-operative record is built with the campaign's defaults and keeps mode 0.
    const s32 eDefaultsMode = (eMode == GLYNT_GAME_TYPE_COOP) ? GLYNT_GAME_TYPE_SINGLEPLAYER : eMode;
    // Must run before the table lookup, since it would otherwise overwrite the mode's values.
    // Fields without a table column, such as game speed and the camper settings for radius and
    // timers, get their values only here.
    Reset(eDefaultsMode);
    for (const ModeDefaults& rxDefaults : s_axModeDefaults)
    {
        if (rxDefaults.eMode != eDefaultsMode)
            continue;
        m_iAutoAim = rxDefaults.iAutoAim;
        m_iTimeLimit = rxDefaults.iTimeLimit;
        m_iScoreLimit = rxDefaults.iScoreLimit;
        m_iRespawnWave = rxDefaults.iRespawnWave;
        m_bOptionFlag24 = 1;
        m_bMultiplayerRules = rxDefaults.bMultiplayerRules;
        m_bSpectatingAllowed = rxDefaults.bSpectatingAllowed;
        m_bGodModeAllowed = rxDefaults.bGodModeAllowed;
        m_bOptionFlag28 = rxDefaults.bOptionFlag28;
        m_bTeamMarkers = 1;
        m_bTeamGame = rxDefaults.bTeamGame;
        m_bOptionFlag31 = 0;
        m_bOptionFlag32 = 0;
        m_bOptionFlag33 = 1;
        m_iMessageBoxCapacity = rxDefaults.iMessageBoxCapacity;
        m_iTagScoreRate = DEFAULT_TAG_SCORE_RATE;
        m_bFriendlyFire = 1;
        // Reset does not touch the pickup delay or the two flag limit fields, so -1 carries over
        // whatever was there. Defaults for CTF followed by defaults for TDM leave the delay at 2
        // and the limit at 4.
        if (rxDefaults.iFlagPickupDelay >= 0)
            m_iFlagPickupDelay = rxDefaults.iFlagPickupDelay;
        if (rxDefaults.iFlagLimitWithScore >= 0)
            m_bFlagLimitWithScore = static_cast<u8>(rxDefaults.iFlagLimitWithScore);
        if (rxDefaults.iFlagLimit >= 0)
            m_iFlagLimit = rxDefaults.iFlagLimit;
        // Here keeping means the 0 that Reset has just written, not a value from an earlier mode.
        if (rxDefaults.iShowFlagCampers >= 0)
            m_bShowFlagCampers = static_cast<u8>(rxDefaults.iShowFlagCampers);
        return;
    }
}

// Needs m_bMultiplayerRules, so SetDefaults for a multiplayer mode has to come first; without the
// flag the limit is forced to 0. Otherwise a negative limit becomes 0 and a large one becomes
// GLYNT_MAX_SCORE_LIMIT.
void GLYNT_Core_Data_GameRules::SetScoreLimit(s32 iLimit)
{
    if (!TEVRA_VERIFY(m_bMultiplayerRules, "Can't set a score limit for the curernt game type."))
    {
        m_iScoreLimit = 0;
        return;
    }
    m_iScoreLimit = iLimit < 0 ? 0 : (iLimit > GLYNT_MAX_SCORE_LIMIT ? GLYNT_MAX_SCORE_LIMIT : iLimit);
}

// Follows the same pattern as SetScoreLimit, with GLYNT_MAX_TIME_LIMIT as the ceiling.
void GLYNT_Core_Data_GameRules::SetTimeLimit(s32 iLimit)
{
    if (!TEVRA_VERIFY(m_bMultiplayerRules, "Can't set a score limit for the curernt game type."))
    {
        m_iTimeLimit = 0;
        return;
    }
    m_iTimeLimit = iLimit < 0 ? 0 : (iLimit > GLYNT_MAX_TIME_LIMIT ? GLYNT_MAX_TIME_LIMIT : iLimit);
}

void GLYNT_Core_Data_GameRules::SetTagScoreRate(s32 iRate)
{
    if (!TEVRA_VERIFY(m_bMultiplayerRules, "Can't set a tag score time for the curernt game type."))
    {
        m_iTagScoreRate = DEFAULT_TAG_SCORE_RATE;
        return;
    }
    // Zero asks for the default and has to be caught before the minimum test, which would turn it
    // into 10. So 0 gives 100, 5 gives 10 and 900 gives 500.
    if (iRate == 0)
        iRate = DEFAULT_TAG_SCORE_RATE;
    else if (iRate < MIN_TAG_SCORE_RATE)
        iRate = MIN_TAG_SCORE_RATE;
    else if (iRate > MAX_TAG_SCORE_RATE)
        iRate = MAX_TAG_SCORE_RATE;
    m_iTagScoreRate = iRate;
}

s32 GLYNT_Core_Data_GameRules::GetGameSpeed() const
{
    return m_iGameSpeed;
}

// Tells readers of m_iScoreLimit whether the number is a time or a count of points.
bool GLYNT_Core_Data_GameRules::IsScoreMeasuredInTime() const
{
    return m_eMode == GLYNT_GAME_TYPE_TKOTH || m_eMode == GLYNT_GAME_TYPE_TAG || m_eMode == GLYNT_GAME_TYPE_TTAG;
}

bool GLYNT_Core_Data_GameRules::IsScoreCountdownAnnounced() const
{
    switch (m_eMode)
    {
    case GLYNT_GAME_TYPE_TDM:
    case GLYNT_GAME_TYPE_CTF:
    case GLYNT_GAME_TYPE_SAD:
    case GLYNT_GAME_TYPE_AAD:
    case GLYNT_GAME_TYPE_FB:
    case GLYNT_GAME_TYPE_FFA:
        return true;
    // The three modes scored by time land here, along with DM, the campaign and cooperative play.
    default:
        return false;
    }
}

bool GLYNT_Core_Data_GameRules::IsMarkerShownForTeam(u32 uTeam) const
{
    // Accepts teams 0, 1 and 2. The parameter is unsigned, so a -1 passed in becomes a huge number
    // and fails the test.
    return m_bTeamMarkers && uTeam <= 2;
}

bool GLYNT_Core_Data_GameRules::SetGameTypeByName(const char16_t* pwcName)
{
    const s32 eType = GLYNT_ParseGameTypeName(pwcName);
    if (!TEVRA_VERIFY(eType != GLYNT_NUM_GAME_TYPES, "Invalid erquested game type."))
        return false;
    // Changes the mode alone; limits, flags and restrictions stay those of the previous mode until
    // SetDefaults is called. A name that fails to parse leaves the mode as it was.
    m_eMode = eType;
    return true;
}

GLYNT_RestrictionEntry& GLYNT_Core_Data_GameRules::GetWeaponEntry(s32 iRestrictedIndex)
{
    return const_cast<GLYNT_RestrictionEntry&>(std::as_const(*this).GetWeaponEntry(iRestrictedIndex));
}

// Returns a reference and so has no null to report a bad index with; it gives the nearest end
// entry instead. Index -1 yields entry 0 and index 28 yields entry 27.
const GLYNT_RestrictionEntry& GLYNT_Core_Data_GameRules::GetWeaponEntry(s32 iRestrictedIndex) const
{
    if (!TEVRA_VERIFY(iRestrictedIndex >= 0, "Invalid weapon."))
        return m_axWeapons[0];
    if (!TEVRA_VERIFY(iRestrictedIndex < GLYNT_NUM_RESTRICTED_WEAPONS, "Invalid weapon."))
        return m_axWeapons[GLYNT_NUM_RESTRICTED_WEAPONS - 1];
    return m_axWeapons[iRestrictedIndex];
}

GLYNT_RestrictionEntry& GLYNT_Core_Data_GameRules::GetSkillEntry(s32 iSkill)
{
    return const_cast<GLYNT_RestrictionEntry&>(std::as_const(*this).GetSkillEntry(iSkill));
}

// Clamps to the first or last skill in the same way as GetWeaponEntry.
const GLYNT_RestrictionEntry& GLYNT_Core_Data_GameRules::GetSkillEntry(s32 iSkill) const
{
    if (!TEVRA_VERIFY(iSkill >= 0, "Invalid weapon."))
        return m_axSkills[0];
    if (!TEVRA_VERIFY(iSkill < GLYNT_NUM_SKILLS, "Invalid weapon."))
        return m_axSkills[GLYNT_NUM_SKILLS - 1];
    return m_axSkills[iSkill];
}

void GLYNT_Core_Data_GameRules::SetWeaponRestricted(s32 iRestrictedIndex, bool bRestricted)
{
    GetWeaponEntry(iRestrictedIndex).m_bRestricted = bRestricted ? 1 : 0;
}

void GLYNT_Core_Data_GameRules::SetSkillRestricted(s32 iSkill, bool bRestricted)
{
    GetSkillEntry(iSkill).m_bRestricted = bRestricted ? 1 : 0;
}

// Bit i of the mask selects entry i, so 0x6 picks entries 1 and 2, the M16 and the M16_M203.
// Entries whose bit is clear keep their state.
void GLYNT_Core_Data_GameRules::SetWeaponsRestricted(u32 uMask, bool bRestricted)
{
    u32 uAvailable = 0;
    for (s32 i = 0; i < GLYNT_NUM_RESTRICTED_WEAPONS; ++i)
    {
        if (uMask & (1u << i))
            m_axWeapons[i].m_bRestricted = bRestricted ? 1 : 0;
        // Counted after the mask has been applied, so the total describes the new state, including
        // entries the mask did not select.
        if (!m_axWeapons[i].m_bRestricted)
            ++uAvailable;
    }
    if (!TEVRA_VERIFY(uAvailable > 0,
                      "All the weapons have been restricted. This can;t be allowed, so re-enabling the m16."))
        m_axWeapons[1].m_bRestricted = 0;
}

// Works like SetWeaponsRestricted, but over the four skills; if none is left available, skill 1 is
// opened again.
void GLYNT_Core_Data_GameRules::SetSkillsRestricted(u32 uMask, bool bRestricted)
{
    u32 uAvailable = 0;
    for (s32 i = 0; i < GLYNT_NUM_SKILLS; ++i)
    {
        if (uMask & (1u << i))
            m_axSkills[i].m_bRestricted = bRestricted ? 1 : 0;
        if (!m_axSkills[i].m_bRestricted)
            ++uAvailable;
    }
    if (!TEVRA_VERIFY(uAvailable > 0,
                      "All the weapons have been restricted. This can;t be allowed, so re-enabling the m16."))
        m_axSkills[1].m_bRestricted = 0;
}

// Gives the same limit to every skill selected by the mask. The restricted flags are not touched.
void GLYNT_Core_Data_GameRules::SetSkillLimits(u32 uMask, s32 iPlayers)
{
    for (s32 i = 0; i < GLYNT_NUM_SKILLS; ++i)
    {
        if (uMask & (1u << i))
            SetSkillLimit(m_axSkills[i], iPlayers);
    }
}

void GLYNT_Core_Data_GameRules::SetSkillLimit(GLYNT_RestrictionEntry& rxEntry, s32 iPlayers)
{
    // -1 means leave the limit alone. Tested before the clamp, which would otherwise raise it to
    // the minimum of 1.
    if (iPlayers == -1)
        return;
    // The skill number is recovered from the entry's address, so rxEntry must be an element of
    // this object's m_axSkills; a copy would give a meaningless row.
    const SkillLimitRow& rxRow = s_axSkillLimits[&rxEntry - m_axSkills];
    // With bounds 1 and 32, a request for 0 gives 1 and a request for 40 gives 32. Closing a skill
    // completely is done with the restricted flag, not with a limit of 0.
    rxEntry.m_iLimit = iPlayers < rxRow.iMinimum ? rxRow.iMinimum : (iPlayers > rxRow.iMaximum ? rxRow.iMaximum : iPlayers);
}

// The search skips row 0 so that 0 can mean not found. Callers must test for it before treating
// the result as a weapon.
s32 GLYNT_Core_Data_GameRules::GetRestrictedIndex(GLYNT_Weapon_Type eType)
{
    for (s32 i = 1; i < GLYNT_NUM_RESTRICTED_WEAPONS; ++i)
    {
        if (s_axRestrictedWeapons[i].eType == eType)
            return i;
    }
    return 0;
}

GLYNT_Weapon_Type GLYNT_Core_Data_GameRules::GetRestrictedWeaponType(s32 iRestrictedIndex)
{
    if (!TEVRA_VERIFY(iRestrictedIndex >= 0 && iRestrictedIndex < GLYNT_NUM_RESTRICTED_WEAPONS,
                      "Invalid restricted weapon type."))
        return GLYNT_WEAPON_EMPTYHANDS;
    return s_axRestrictedWeapons[iRestrictedIndex].eType;
}

// A bad index yields the name of the placeholder row, so the result is never null, unlike the game
// type names below.
const char* GLYNT_Core_Data_GameRules::GetRestrictedWeaponName(s32 iRestrictedIndex)
{
    if (!TEVRA_VERIFY(iRestrictedIndex >= 0 && iRestrictedIndex < GLYNT_NUM_RESTRICTED_WEAPONS,
                      "Invalid restricted weapon type."))
        return s_axRestrictedWeapons[0].pcName;
    return s_axRestrictedWeapons[iRestrictedIndex].pcName;
}

const char* GLYNT_Core_Data_GameRules::GetRestrictedWeaponConsoleName(s32 iRestrictedIndex)
{
    if (!TEVRA_VERIFY(iRestrictedIndex >= 0 && iRestrictedIndex < GLYNT_NUM_RESTRICTED_WEAPONS,
                      "Invalid restricted weapon type."))
        return s_axRestrictedWeapons[0].pcConsoleName;
    return s_axRestrictedWeapons[iRestrictedIndex].pcConsoleName;
}

// The four exempt types return before the table check, so asking about them does not trip it. Any
// other type has to have a row in the weapon table.
bool GLYNT_Core_Data_GameRules::IsRestrictable(GLYNT_Weapon_Type eType)
{
    // The detonator, the mounted guns and the knife come with other choices and are never restricted.
    if (eType == GLYNT_WEAPON_DETONATOR || eType == GLYNT_WEAPON_FIFTYCAL || eType == GLYNT_WEAPON_MINIGUN ||
        eType == GLYNT_WEAPON_KNIFE)
        return false;
    if (!TEVRA_VERIFY(GetRestrictedIndex(eType) != 0, "Invalid weapon."))
        return false;
    return true;
}

// The order and widths here are the stored format, so a change must be mirrored in Read and in the
// layout above. The parts add up as 76 bytes of fields, 28 weapon entries of 12 bytes (336) and 4
// skill entries (48), 460 in all.
void GLYNT_Core_Data_GameRules::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteS32(m_iAutoAim);
    rxWriter.WriteS32(m_eMode);
    rxWriter.WriteS32(m_iGameSpeed);
    rxWriter.WriteS32(m_iTimeLimit);
    rxWriter.WriteS32(m_iScoreLimit);
    rxWriter.WriteS32(m_iRespawnWave);
    rxWriter.WriteU8(m_bOptionFlag24);
    rxWriter.WriteU8(m_bMultiplayerRules);
    rxWriter.WriteU8(m_bSpectatingAllowed);
    rxWriter.WriteU8(m_bGodModeAllowed);
    rxWriter.WriteU8(m_bOptionFlag28);
    rxWriter.WriteU8(m_bTeamMarkers);
    rxWriter.WriteU8(m_bTeamGame);
    rxWriter.WriteU8(m_bOptionFlag31);
    rxWriter.WriteU8(m_bOptionFlag32);
    rxWriter.WriteU8(m_bOptionFlag33);
    // Ten flag bytes end at offset 34, so two zeros bring the next s32 to offset 36.
    rxWriter.WriteZeros(2);
    rxWriter.WriteS32(m_iMessageBoxCapacity);
    rxWriter.WriteS32(m_iTagScoreRate);
    rxWriter.WriteU8(m_bFriendlyFire);
    rxWriter.WriteZeros(3);
    rxWriter.WriteS32(m_iFlagPickupDelay);
    rxWriter.WriteU8(m_bFlagLimitWithScore);
    rxWriter.WriteZeros(3);
    rxWriter.WriteS32(m_iFlagLimit);
    rxWriter.WriteU8(m_bShowCampers);
    rxWriter.WriteU8(m_bShowFlagCampers);
    rxWriter.WriteZeros(2);
    rxWriter.WriteF32(m_fCamperRadius);
    rxWriter.WriteF32(m_fCamperTimer);
    rxWriter.WriteF32(m_fCamperHUDTimer);
    for (const GLYNT_RestrictionEntry& rxEntry : m_axWeapons)
        WriteEntry(rxWriter, rxEntry);
    for (const GLYNT_RestrictionEntry& rxEntry : m_axSkills)
        WriteEntry(rxWriter, rxEntry);
}

// Takes the values as they come, without clamping or range checks, so IsValid is the test to run
// on the result. Padding is skipped in the same places where Write puts zeros.
void GLYNT_Core_Data_GameRules::Read(Tevra_RecordReader& rxReader)
{
    m_iAutoAim = rxReader.ReadS32();
    m_eMode = rxReader.ReadS32();
    m_iGameSpeed = rxReader.ReadS32();
    m_iTimeLimit = rxReader.ReadS32();
    m_iScoreLimit = rxReader.ReadS32();
    m_iRespawnWave = rxReader.ReadS32();
    m_bOptionFlag24 = rxReader.ReadU8();
    m_bMultiplayerRules = rxReader.ReadU8();
    m_bSpectatingAllowed = rxReader.ReadU8();
    m_bGodModeAllowed = rxReader.ReadU8();
    m_bOptionFlag28 = rxReader.ReadU8();
    m_bTeamMarkers = rxReader.ReadU8();
    m_bTeamGame = rxReader.ReadU8();
    m_bOptionFlag31 = rxReader.ReadU8();
    m_bOptionFlag32 = rxReader.ReadU8();
    m_bOptionFlag33 = rxReader.ReadU8();
    rxReader.Skip(2);
    m_iMessageBoxCapacity = rxReader.ReadS32();
    m_iTagScoreRate = rxReader.ReadS32();
    m_bFriendlyFire = rxReader.ReadU8();
    rxReader.Skip(3);
    m_iFlagPickupDelay = rxReader.ReadS32();
    m_bFlagLimitWithScore = rxReader.ReadU8();
    rxReader.Skip(3);
    m_iFlagLimit = rxReader.ReadS32();
    m_bShowCampers = rxReader.ReadU8();
    m_bShowFlagCampers = rxReader.ReadU8();
    rxReader.Skip(2);
    m_fCamperRadius = rxReader.ReadF32();
    m_fCamperTimer = rxReader.ReadF32();
    m_fCamperHUDTimer = rxReader.ReadF32();
    for (GLYNT_RestrictionEntry& rxEntry : m_axWeapons)
        ReadEntry(rxReader, rxEntry);
    for (GLYNT_RestrictionEntry& rxEntry : m_axSkills)
        ReadEntry(rxReader, rxEntry);
}

// Checks the mode, which is later used to index the name table, and that each entry's index equals
// its position, which fails when a record is shifted or blank. Limits, flags and timers are not
// examined.
bool GLYNT_Core_Data_GameRules::IsValid() const
{
    if (m_eMode < 0 || m_eMode >= GLYNT_NUM_GAME_TYPES)
        return false;
    for (s32 i = 0; i < GLYNT_NUM_RESTRICTED_WEAPONS; ++i)
    {
        if (m_axWeapons[i].m_iIndex != i)
            return false;
    }
    for (s32 i = 0; i < GLYNT_NUM_SKILLS; ++i)
    {
        if (m_axSkills[i].m_iIndex != i)
            return false;
    }
    return true;
}

// Returns null for a mode outside the table, so callers must check before printing.
const char* GLYNT_GetGameTypeName(s32 eGameType)
{
    if (eGameType < 0 || eGameType >= GLYNT_NUM_GAME_TYPES)
        return nullptr;
    return s_axGameTypeNames[eGameType].pcLongName;
}

const char* GLYNT_GetGameTypeShortName(s32 eGameType)
{
    if (eGameType < 0 || eGameType >= GLYNT_NUM_GAME_TYPES)
        return nullptr;
    return s_axGameTypeNames[eGameType].pcShortName;
}

// Accepts the long or the short name in any case, so "ctf" and "CaptureTheFlag" give the same
// mode. Null or unknown text returns GLYNT_NUM_GAME_TYPES, which is not a usable index.
s32 GLYNT_ParseGameTypeName(const char16_t* pwcText)
{
    if (!pwcText)
        return GLYNT_NUM_GAME_TYPES;
    for (s32 eType = 0; eType < GLYNT_NUM_GAME_TYPES; ++eType)
    {
        if (EqualsIgnoringCase(pwcText, s_axGameTypeNames[eType].pcLongName) ||
            EqualsIgnoringCase(pwcText, s_axGameTypeNames[eType].pcShortName))
        {
            // The campaign and cooperative names are in the table as well, but a caller parsing a
            // name is expected to want a multiplayer mode.
            TEVRA_ASSERT((eType != GLYNT_GAME_TYPE_SINGLEPLAYER && eType != GLYNT_GAME_TYPE_COOP),
                         "Not a multipalyer game.");
            return eType;
        }
    }
    return GLYNT_NUM_GAME_TYPES;
}

// Shortcut to the core data's current rules, returned by const reference so that callers can read
// but not change them.
const GLYNT_Core_Data_GameRules& GLYNT_GetCurrentGameRules()
{
    return GLYNT_Core_Data::Get().GetCurrentGameRules();
}
