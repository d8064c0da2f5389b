/*
 * Fills, writes, reads and checks the save record. SetDefaults builds a fresh record, Write puts
 * it out field by field, and Read takes it back in the same order; the two share no table, so a
 * field added to one needs its match in the other. Fields carry no tag, which makes the order
 * itself the format: one value too many or too few shifts whatever follows. Read takes values as
 * they come, so IsValid has to be called on the result before its counts, indices and texts are
 * used.
 */
#include "Game/Independent/Rules/GLYNT_SaveData.h"

#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Independent/Core/Tevra_RecordBytes.h"

#include <cstring>

// The save record on disk, 15,304 bytes, little-endian; padding is written as zeros and skipped on reading.
//
//      0  u32 reserved            4  u32 reserved
//      8  display options (48): u8 widescreen, 3 padding, s32 offset X, s32 offset Y, u32 width, u32 height,
//         u32 refresh, u32 shader quality, u32 texture detail, u32 anti-aliasing, u32 shadows, f32 brightness,
//         u8 sync, 3 padding
//     56  audio options (12): u32 speaker mode, f32 music volume, f32 effects volume
//     68  8 profiles of 1,696 bytes:
//           0 player settings (724): u8 invert Y, u8 auto reload, u8 option flag, 1 padding,
//             f32 look sensitivity, 49 x s32 control bindings, multiplayer settings (512: s32 team, primary,
//             secondary, equipment, class, skill; UTF-16 text fields of 31, 51 and 31 units; 8 friends of 32
//             bytes; 2 padding; u32 friend count), u8 subtitles, u8 HUD intensity, 2 padding, u32 HUD colour
//         724 name, 32 bytes, zero-terminated
//         756 3 campaign slots of 312 bytes: 9 missions {s32 value, u8 completed, 3 padding}, then the working
//             and the saved progress set (120 each: 20 x u32 item points, 5 x u32 statistics, 20 flag bytes)
//        1692 u32 difficulty
//  13636  8 bytes: profile exists
//  13644  u32 current profile (8: none)
//  13648  u8 saving enabled, 3 padding
//  13652  multiplayer options (268): s32 option, u32 rotation size, s32 option, 16 x u32 rotation mission
//         identities, char[32] text, char[16] server name, char[128] server message, s32 option, u8 ranked,
//         3 padding, s32 min rank, s32 max rank
//  13920  saved co-operative rules (460)
//  14380  saved deathmatch rules (460)
//  14840  saved team deathmatch rules (460)
//  15300  u32 reserved

namespace
{
// Upper limits for control bindings, exclusive: a key binding may be 0 to 532 and an analogue one
// 0 to 38.
constexpr s32 NUM_KEY_SLOTS = 533;
constexpr s32 NUM_ANALOGUE_VALUES = 39;
// Bindings 1 to 4 name analogue values; binding 0 and those from 5 on name key slots.
constexpr u32 FIRST_KEY_BINDING = 5;

constexpr u32 DEFAULT_HUD_COLOUR = 0xFF04D039u;

// Control bindings, keyboard-and-mouse set and pad set (the hover camera on V).
constexpr s32 s_aiKeyboardBindings[GLYNT_NUM_CONTROL_BINDINGS] = {
    1,   2,   1,   0,   0,   119, 115, 97,  100, 294, 296, 293, 295, 430, 431, 104, 98,
    0,   0,   0,   0,   0,   118, 35,  0,   425, 0,   418, 0,   114, 99,  0,   101, 0,
    0,   0,   0,   0,   426, 27,  9,   9,   100, 97,  115, 119, 0,   8,   0,
};
constexpr s32 s_aiPadBindings[GLYNT_NUM_CONTROL_BINDINGS] = {
    0,   23,  26,  4,   3,   119, 115, 97,  100, 294, 296, 293, 295, 435, 436, 104, 433,
    434, 434, 436, 435, 433, 427, 35,  454, 456, 459, 453, 449, 452, 450, 451, 449, 451,
    450, 452, 449, 458, 455, 460, 459, 457, 436, 435, 434, 433, 116, 8,   96,
};

// Looks no further than the N characters of the field, so a text that fills its field without a
// terminator is refused rather than read past its end. The array reference gives N from the type;
// a plain pointer would not match.
template <u32 N> bool IsTerminated(const char (&acText)[N])
{
    return std::memchr(acText, '\0', N) != nullptr;
}

template <u32 N> bool IsTerminated(const char16_t (&awcText)[N])
{
    for (u32 u = 0; u < N; ++u)
    {
        if (awcText[u] == u'\0')
            return true;
    }
    return false;
}

// Writes 48 bytes: 4 for the first flag and its padding, 8 for the offsets, 28 for seven u32
// values, 4 for the brightness and 4 for the last flag with its padding.
void WriteDisplay(Tevra_RecordWriter& rxWriter, const GLYNT_DisplayOptions& rxDisplay)
{
    rxWriter.WriteU8(rxDisplay.m_bWidescreen);
    rxWriter.WriteZeros(3);
    rxWriter.WriteS32(rxDisplay.m_iScreenOffsetX);
    rxWriter.WriteS32(rxDisplay.m_iScreenOffsetY);
    rxWriter.WriteU32(rxDisplay.m_uWidth);
    rxWriter.WriteU32(rxDisplay.m_uHeight);
    rxWriter.WriteU32(rxDisplay.m_uRefreshRate);
    rxWriter.WriteU32(rxDisplay.m_uShaderQuality);
    rxWriter.WriteU32(rxDisplay.m_uTextureDetail);
    rxWriter.WriteU32(rxDisplay.m_uAntiAliasing);
    rxWriter.WriteU32(rxDisplay.m_uShadows);
    rxWriter.WriteF32(rxDisplay.m_fBrightness);
    rxWriter.WriteU8(rxDisplay.m_bSync);
    rxWriter.WriteZeros(3);
}

// Each Skip(3) has to match a WriteZeros(3); without the first, the screen offset would be read
// from padding.
void ReadDisplay(Tevra_RecordReader& rxReader, GLYNT_DisplayOptions& rxDisplay)
{
    rxDisplay.m_bWidescreen = rxReader.ReadU8();
    rxReader.Skip(3);
    rxDisplay.m_iScreenOffsetX = rxReader.ReadS32();
    rxDisplay.m_iScreenOffsetY = rxReader.ReadS32();
    rxDisplay.m_uWidth = rxReader.ReadU32();
    rxDisplay.m_uHeight = rxReader.ReadU32();
    rxDisplay.m_uRefreshRate = rxReader.ReadU32();
    rxDisplay.m_uShaderQuality = rxReader.ReadU32();
    rxDisplay.m_uTextureDetail = rxReader.ReadU32();
    rxDisplay.m_uAntiAliasing = rxReader.ReadU32();
    rxDisplay.m_uShadows = rxReader.ReadU32();
    rxDisplay.m_fBrightness = rxReader.ReadF32();
    rxDisplay.m_bSync = rxReader.ReadU8();
    rxReader.Skip(3);
}

// One set is 120 bytes: 20 points and 5 statistics of 4 bytes each, then 20 single-byte flags.
void WriteProgressSet(Tevra_RecordWriter& rxWriter, const GLYNT_ProgressSet& rxSet)
{
    for (u32 uPoints : rxSet.m_auItemPoints)
        rxWriter.WriteU32(uPoints);
    for (u32 uStat : rxSet.m_auStats)
        rxWriter.WriteU32(uStat);
    rxWriter.WriteBytes(rxSet.m_abMissionFlags, sizeof(rxSet.m_abMissionFlags));
}

void ReadProgressSet(Tevra_RecordReader& rxReader, GLYNT_ProgressSet& rxSet)
{
    for (u32& ruPoints : rxSet.m_auItemPoints)
        ruPoints = rxReader.ReadU32();
    for (u32& ruStat : rxSet.m_auStats)
        ruStat = rxReader.ReadU32();
    rxReader.ReadBytes(rxSet.m_abMissionFlags, sizeof(rxSet.m_abMissionFlags));
}

// A profile takes 1,696 bytes: 724 of settings, 32 of name, three campaigns of 312 and 4 of
// difficulty. One campaign is nine missions of 8 bytes and two sets of 120, so 72 + 240 = 312.
void WriteProfile(Tevra_RecordWriter& rxWriter, const GLYNT_Profile& rxProfile)
{
    rxProfile.m_xSettings.Write(rxWriter);
    rxWriter.WriteBytes(rxProfile.m_szName, sizeof(rxProfile.m_szName));
    for (const GLYNT_CampaignProgress& rxCampaign : rxProfile.m_axCampaigns)
    {
        for (const GLYNT_MissionProgress& rxMission : rxCampaign.m_axMissions)
        {
            rxWriter.WriteS32(rxMission.m_iValue);
            rxWriter.WriteU8(rxMission.m_bCompleted);
            rxWriter.WriteZeros(3);
        }
        // The working set goes before the saved one. ReadProfile relies on that: the two have the
        // same shape, so a swap would not shift anything and would go unnoticed.
        WriteProgressSet(rxWriter, rxCampaign.m_xWorking);
        WriteProgressSet(rxWriter, rxCampaign.m_xSaved);
    }
    rxWriter.WriteU32(rxProfile.m_uDifficulty);
}

// Overwrites the profile's saved fields but does not judge the values; a difficulty out of range
// or an unterminated name is left for IsValid to catch.
void ReadProfile(Tevra_RecordReader& rxReader, GLYNT_Profile& rxProfile)
{
    rxProfile.m_xSettings.Read(rxReader);
    rxReader.ReadBytes(rxProfile.m_szName, sizeof(rxProfile.m_szName));
    for (GLYNT_CampaignProgress& rxCampaign : rxProfile.m_axCampaigns)
    {
        for (GLYNT_MissionProgress& rxMission : rxCampaign.m_axMissions)
        {
            rxMission.m_iValue = rxReader.ReadS32();
            rxMission.m_bCompleted = rxReader.ReadU8();
            rxReader.Skip(3);
        }
        ReadProgressSet(rxReader, rxCampaign.m_xWorking);
        ReadProgressSet(rxReader, rxCampaign.m_xSaved);
    }
    rxProfile.m_uDifficulty = rxReader.ReadU32();
}

void WriteMPOptions(Tevra_RecordWriter& rxWriter, const GLYNT_MPOptions& rxOptions)
{
    rxWriter.WriteS32(rxOptions.m_iOption0);
    rxWriter.WriteU32(rxOptions.m_uMapRotationSize);
    rxWriter.WriteS32(rxOptions.m_iOption8);
    // The file holds 16 entries whatever the rotation size. With a size of 3, entries 3 to 15 are
    // written as GLYNT_MISSION_ID_NONE, so old entries left in the array do not reach the file.
    for (u32 u = 0; u < GLYNT_MAX_ROTATION; ++u)
        rxWriter.WriteU32(u < rxOptions.m_uMapRotationSize ? rxOptions.m_auMapRotation[u] : GLYNT_MISSION_ID_NONE);
    rxWriter.WriteBytes(rxOptions.m_szText, sizeof(rxOptions.m_szText));
    rxWriter.WriteBytes(rxOptions.m_szServerName, sizeof(rxOptions.m_szServerName));
    rxWriter.WriteBytes(rxOptions.m_szServerMessage, sizeof(rxOptions.m_szServerMessage));
    rxWriter.WriteS32(rxOptions.m_iOption252);
    rxWriter.WriteU8(rxOptions.m_bIsRanked);
    rxWriter.WriteZeros(3);
    rxWriter.WriteS32(rxOptions.m_uMinRank);
    rxWriter.WriteS32(rxOptions.m_uMaxRank);
}

void ReadMPOptions(Tevra_RecordReader& rxReader, GLYNT_MPOptions& rxOptions)
{
    rxOptions.m_iOption0 = rxReader.ReadS32();
    rxOptions.m_uMapRotationSize = rxReader.ReadU32();
    rxOptions.m_iOption8 = rxReader.ReadS32();
    // Reads the full array without regard to the size just read, which may still be out of range
    // at this point; IsValid checks it later.
    for (u32& ruMission : rxOptions.m_auMapRotation)
        ruMission = rxReader.ReadU32();
    rxReader.ReadBytes(rxOptions.m_szText, sizeof(rxOptions.m_szText));
    rxReader.ReadBytes(rxOptions.m_szServerName, sizeof(rxOptions.m_szServerName));
    rxReader.ReadBytes(rxOptions.m_szServerMessage, sizeof(rxOptions.m_szServerMessage));
    rxOptions.m_iOption252 = rxReader.ReadS32();
    rxOptions.m_bIsRanked = rxReader.ReadU8();
    rxReader.Skip(3);
    rxOptions.m_uMinRank = rxReader.ReadS32();
    rxOptions.m_uMaxRank = rxReader.ReadS32();
}
} // namespace

void GLYNT_DisplayOptions::SetDefaults()
{
    m_bWidescreen = 0;
    m_iScreenOffsetX = 0;
    m_iScreenOffsetY = 0;
    m_uWidth = 1024;
    m_uHeight = 768;
    m_uRefreshRate = 75;
    m_uShaderQuality = 1;
    m_uTextureDetail = 3;
    m_uAntiAliasing = 0;
    m_uShadows = 1;
    m_fBrightness = 0.5f;
    m_bSync = 0;
}

void GLYNT_AudioOptions::SetDefaults()
{
    m_uSpeakerMode = 1;
    m_fMusicVolume = 1.0f;
    m_fSFXVolume = 1.0f;
}

void GLYNT_ControlBindings::SetDefaults(bool bKeyboardAndMouse)
{
    const s32* piSource = bKeyboardAndMouse ? s_aiKeyboardBindings : s_aiPadBindings;
    for (u32 u = 0; u < GLYNT_NUM_CONTROL_BINDINGS; ++u)
        m_aiBindings[u] = piSource[u];
}

// Checks ranges only, not whether two controls share a binding; the default sets themselves repeat
// values.
bool GLYNT_ControlBindings::IsValid() const
{
    for (u32 u = 0; u < GLYNT_NUM_CONTROL_BINDINGS; ++u)
    {
        // Binding 3 with the value 100 is refused because 100 is not below 39, while binding 8 may
        // hold 100.
        const s32 iLimit = (u >= 1 && u < FIRST_KEY_BINDING) ? NUM_ANALOGUE_VALUES : NUM_KEY_SLOTS;
        if (m_aiBindings[u] < 0 || m_aiBindings[u] >= iLimit)
            return false;
    }
    return true;
}

void GLYNT_MPSettings::SetDefaults()
{
    m_uTeam = 4;
    m_uPrimaryWeapon = GLYNT_WEAPON_M16_M203;
    m_uSecondaryWeapon = GLYNT_WEAPON_DASHKOV12;
    m_uEquipment = GLYNT_WEAPON_SATCHEL;
    m_uClass = 0;
    m_uSkill = 1;
    // Zeroed texts and friends are empty, terminated strings, so these defaults pass the
    // terminator tests in IsValid.
    std::memset(m_wszTextField1, 0, sizeof(m_wszTextField1));
    std::memset(m_wszTextField2, 0, sizeof(m_wszTextField2));
    std::memset(m_wszTextField3, 0, sizeof(m_wszTextField3));
    std::memset(m_aszFriends, 0, sizeof(m_aszFriends));
    m_uNumFriends = 0;
}

void GLYNT_PlayerSettings::SetDefaults()
{
    m_bInvertY = 0;
    m_bAutoReload = 1;
    m_bOptionFlag2 = 1;
    m_fLookSensitivity = 0.5f;
    m_xControls.SetDefaults(true);
    m_xMPSettings.SetDefaults();
    SetHUDDefaults();
}

// Can also be called alone; it then leaves the controls, the look sensitivity and the multiplayer
// settings as they are.
void GLYNT_PlayerSettings::SetHUDDefaults()
{
    m_bSubtitles = 1;
    m_uHUDIntensity = 255;
    m_uHUDColour = DEFAULT_HUD_COLOUR;
}

// Writes 724 bytes: 4 for flags and padding, 4 for the sensitivity, 196 for 49 bindings, 512 for
// the multiplayer settings and 8 for the subtitle and HUD values with padding.
void GLYNT_PlayerSettings::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU8(m_bInvertY);
    rxWriter.WriteU8(m_bAutoReload);
    rxWriter.WriteU8(m_bOptionFlag2);
    rxWriter.WriteZeros(1);
    rxWriter.WriteF32(m_fLookSensitivity);
    for (s32 iBinding : m_xControls.m_aiBindings)
        rxWriter.WriteS32(iBinding);
    const GLYNT_MPSettings& rxMP = m_xMPSettings;
    rxWriter.WriteS32(rxMP.m_uTeam);
    rxWriter.WriteS32(rxMP.m_uPrimaryWeapon);
    rxWriter.WriteS32(rxMP.m_uSecondaryWeapon);
    rxWriter.WriteS32(rxMP.m_uEquipment);
    rxWriter.WriteS32(rxMP.m_uClass);
    rxWriter.WriteS32(rxMP.m_uSkill);
    rxWriter.WriteWide(rxMP.m_wszTextField1, GLYNT_TEXT_FIELD1_SIZE);
    rxWriter.WriteWide(rxMP.m_wszTextField2, GLYNT_TEXT_FIELD2_SIZE);
    rxWriter.WriteWide(rxMP.m_wszTextField3, GLYNT_TEXT_FIELD3_SIZE);
    rxWriter.WriteBytes(rxMP.m_aszFriends, sizeof(rxMP.m_aszFriends));
    // Six numbers take 24 bytes, the texts (31 + 51 + 31) x 2 = 226 and the friends 8 x 32 = 256,
    // together 506. Two zeros bring the friend count to offset 508 of the multiplayer settings and
    // their size to 512.
    rxWriter.WriteZeros(2);
    rxWriter.WriteU32(rxMP.m_uNumFriends);
    rxWriter.WriteU8(m_bSubtitles);
    rxWriter.WriteU8(m_uHUDIntensity);
    rxWriter.WriteZeros(2);
    rxWriter.WriteU32(m_uHUDColour);
}

void GLYNT_PlayerSettings::Read(Tevra_RecordReader& rxReader)
{
    m_bInvertY = rxReader.ReadU8();
    m_bAutoReload = rxReader.ReadU8();
    m_bOptionFlag2 = rxReader.ReadU8();
    rxReader.Skip(1);
    m_fLookSensitivity = rxReader.ReadF32();
    for (s32& riBinding : m_xControls.m_aiBindings)
        riBinding = rxReader.ReadS32();
    GLYNT_MPSettings& rxMP = m_xMPSettings;
    rxMP.m_uTeam = rxReader.ReadS32();
    rxMP.m_uPrimaryWeapon = rxReader.ReadS32();
    rxMP.m_uSecondaryWeapon = rxReader.ReadS32();
    rxMP.m_uEquipment = rxReader.ReadS32();
    rxMP.m_uClass = rxReader.ReadS32();
    rxMP.m_uSkill = rxReader.ReadS32();
    rxReader.ReadWide(rxMP.m_wszTextField1, GLYNT_TEXT_FIELD1_SIZE);
    rxReader.ReadWide(rxMP.m_wszTextField2, GLYNT_TEXT_FIELD2_SIZE);
    rxReader.ReadWide(rxMP.m_wszTextField3, GLYNT_TEXT_FIELD3_SIZE);
    rxReader.ReadBytes(rxMP.m_aszFriends, sizeof(rxMP.m_aszFriends));
    rxReader.Skip(2);
    rxMP.m_uNumFriends = rxReader.ReadU32();
    m_bSubtitles = rxReader.ReadU8();
    m_uHUDIntensity = rxReader.ReadU8();
    rxReader.Skip(2);
    m_uHUDColour = rxReader.ReadU32();
}

void GLYNT_Profile::SetDefaults()
{
    m_xSettings.SetDefaults();
    std::memset(m_szName, 0, sizeof(m_szName));
    // Clears the missions and both progress sets of the three slots at once, which works only
    // while these structures stay plain data.
    std::memset(m_axCampaigns, 0, sizeof(m_axCampaigns));
    m_uDifficulty = 1;
}

void GLYNT_MPOptions::SetDefaults()
{
    m_iOption0 = 0;
    // Size 0 with an array of GLYNT_MISSION_ID_NONE agrees with what WriteMPOptions writes for an
    // empty rotation, so the rotation comes back unchanged after a write and a read.
    m_uMapRotationSize = 0;
    m_iOption8 = 2;
    for (u32& ruMission : m_auMapRotation)
        ruMission = GLYNT_MISSION_ID_NONE;
    std::memset(m_szText, 0, sizeof(m_szText));
    std::memset(m_szServerName, 0, sizeof(m_szServerName));
    std::memset(m_szServerMessage, 0, sizeof(m_szServerMessage));
    m_iOption252 = 32;
    m_bIsRanked = 1;
    m_uMinRank = 0;
    m_uMaxRank = 19;
}

GLYNT_SaveData::GLYNT_SaveData()
{
    // Plain structures without constructors of their own: start from zero so that no field is ever undefined.
    m_auReserved[0] = m_auReserved[1] = 0;
    // memset suits these members only as long as they hold plain data; a member with its own
    // constructor or virtual functions would be overwritten. The three saved rule sets are not set
    // in this body. Saving starts off here, while SetDefaults turns it on.
    std::memset(&m_xDisplay, 0, sizeof(m_xDisplay));
    std::memset(&m_xAudio, 0, sizeof(m_xAudio));
    std::memset(m_xProfiles, 0, sizeof(m_xProfiles));
    std::memset(m_abProfilesExist, 0, sizeof(m_abProfilesExist));
    m_uCurrentProfile = 0;
    m_bSavingEnabled = 0;
    std::memset(&m_xMPOptions, 0, sizeof(m_xMPOptions));
    m_uReserved15300 = 0;
}

// Starts from a fresh object, so values from an earlier record do not survive, then lays the
// defaults over it. The exist bytes stay zero: profile 0 is selected, yet no profile is marked as
// existing.
void GLYNT_SaveData::SetDefaults()
{
    // A new save file holds zeros in the reserved words and wherever no default is given.
    *this = GLYNT_SaveData();
    m_xDisplay.SetDefaults();
    m_xAudio.SetDefaults();
    for (GLYNT_Profile& rxProfile : m_xProfiles)
        rxProfile.SetDefaults();
    m_uCurrentProfile = 0;
    m_bSavingEnabled = 1;
    m_xMPOptions.SetDefaults();
    m_xSavedCoopRules.SetDefaults(GLYNT_GAME_TYPE_COOP);
    m_xSavedDMRules.SetDefaults(GLYNT_GAME_TYPE_DM);
    m_xSavedTDMRules.SetDefaults(GLYNT_GAME_TYPE_TDM);
}

// The order gives the offsets: 8 reserved bytes, 48 of display and 12 of audio put the profiles at
// 68, and eight of 1,696 end at 13,636. The exist bytes, current profile and saving flag take 16
// more, the options 268, and three rule sets of 460 end at 15,300, where the last word completes
// 15,304.
void GLYNT_SaveData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(m_auReserved[0]);
    rxWriter.WriteU32(m_auReserved[1]);
    WriteDisplay(rxWriter, m_xDisplay);
    rxWriter.WriteU32(m_xAudio.m_uSpeakerMode);
    rxWriter.WriteF32(m_xAudio.m_fMusicVolume);
    rxWriter.WriteF32(m_xAudio.m_fSFXVolume);
    for (const GLYNT_Profile& rxProfile : m_xProfiles)
        WriteProfile(rxWriter, rxProfile);
    rxWriter.WriteBytes(m_abProfilesExist, sizeof(m_abProfilesExist));
    rxWriter.WriteU32(m_uCurrentProfile);
    rxWriter.WriteU8(m_bSavingEnabled);
    rxWriter.WriteZeros(3);
    WriteMPOptions(rxWriter, m_xMPOptions);
    m_xSavedCoopRules.Write(rxWriter);
    m_xSavedDMRules.Write(rxWriter);
    m_xSavedTDMRules.Write(rxWriter);
    rxWriter.WriteU32(m_uReserved15300);
}

// Fields are overwritten as they are read, so the old content is gone even when IsValid then
// refuses the result; a caller that must keep it has to read into a second object.
void GLYNT_SaveData::Read(Tevra_RecordReader& rxReader)
{
    m_auReserved[0] = rxReader.ReadU32();
    m_auReserved[1] = rxReader.ReadU32();
    ReadDisplay(rxReader, m_xDisplay);
    m_xAudio.m_uSpeakerMode = rxReader.ReadU32();
    m_xAudio.m_fMusicVolume = rxReader.ReadF32();
    m_xAudio.m_fSFXVolume = rxReader.ReadF32();
    for (GLYNT_Profile& rxProfile : m_xProfiles)
        ReadProfile(rxReader, rxProfile);
    rxReader.ReadBytes(m_abProfilesExist, sizeof(m_abProfilesExist));
    m_uCurrentProfile = rxReader.ReadU32();
    m_bSavingEnabled = rxReader.ReadU8();
    rxReader.Skip(3);
    ReadMPOptions(rxReader, m_xMPOptions);
    m_xSavedCoopRules.Read(rxReader);
    m_xSavedDMRules.Read(rxReader);
    m_xSavedTDMRules.Read(rxReader);
    m_uReserved15300 = rxReader.ReadU32();
}

bool GLYNT_SaveData::IsValid() const
{
    // The value 8 is allowed, as it stands for no current profile; code that uses it as an index
    // has to exclude it first.
    if (m_uCurrentProfile > GLYNT_MAX_NUM_PROFILES)
        return false;
    // Checks all the profile slots, including those not marked in m_abProfilesExist, so a bad
    // value in an unused slot refuses the whole record.
    for (const GLYNT_Profile& rxProfile : m_xProfiles)
    {
        const GLYNT_PlayerSettings& rxSettings = rxProfile.m_xSettings;
        const GLYNT_MPSettings& rxMP = rxSettings.m_xMPSettings;
        // Equality is accepted: 8 friends fill the list, and 9 would run past it.
        if (rxProfile.m_uDifficulty > GLYNT_MAX_DIFFICULTY || rxMP.m_uNumFriends > GLYNT_MAX_FRIENDS)
            return false;
        if (!rxSettings.m_xControls.IsValid())
            return false;
        if (!IsTerminated(rxProfile.m_szName) || !IsTerminated(rxMP.m_wszTextField1) ||
            !IsTerminated(rxMP.m_wszTextField2) || !IsTerminated(rxMP.m_wszTextField3))
            return false;
        for (const char(&acFriend)[GLYNT_FRIEND_NAME_SIZE] : rxMP.m_aszFriends)
        {
            if (!IsTerminated(acFriend))
                return false;
        }
    }
    const GLYNT_MPOptions& rxOptions = m_xMPOptions;
    // A size of 16 is a full rotation; a larger one would lead a loop over it out of the array.
    if (rxOptions.m_uMapRotationSize > GLYNT_MAX_ROTATION)
        return false;
    if (!IsTerminated(rxOptions.m_szText) || !IsTerminated(rxOptions.m_szServerName) ||
        !IsTerminated(rxOptions.m_szServerMessage))
        return false;
    return m_xSavedCoopRules.IsValid() && m_xSavedDMRules.IsValid() && m_xSavedTDMRules.IsValid();
}
