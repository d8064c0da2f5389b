#pragma once
// The save record: everything the game keeps between runs (display and audio options, eight profiles with
// their player settings and campaign progress, multiplayer options, saved copies of three rules records).
// In memory these are plain structures; on disk the record is 15,304 bytes, written and read field by field,
// little-endian, with every padding byte zero (Write / Read, layout in GLYNT_SaveData.cpp).

#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"

class Tevra_RecordWriter;
class Tevra_RecordReader;

enum : u32
{
    GLYNT_MAX_NUM_PROFILES = 8, // also the current-profile value meaning no profile
    GLYNT_MAX_ROTATION = 16,
    GLYNT_MAX_FRIENDS = 8,
    GLYNT_FRIEND_NAME_SIZE = 32,
    GLYNT_PROFILE_NAME_SIZE = 32,
    GLYNT_NUM_CAMPAIGN_SLOTS = 3, // one per difficulty
    NUM_GLYNT_CAMPAIGN_TYPES = 1,
    GLYNT_NUM_MISSION_RECORDS = 9,
    GLYNT_NUM_MISSION_FLAG_MISSIONS = 10, // two flag bytes per mission
    GLYNT_NUM_ITEMS = 20,
    GLYNT_NUM_CAMPAIGN_STATS = 5,
    GLYNT_POINTS_ITEM = 4,
    GLYNT_MAX_DIFFICULTY = 2,
    GLYNT_NUM_CONTROL_BINDINGS = 49,
    GLYNT_TEXT_FIELD1_SIZE = 31,
    GLYNT_TEXT_FIELD2_SIZE = 51,
    GLYNT_TEXT_FIELD3_SIZE = 31,
    GLYNT_SERVER_NAME_SIZE = 16,
    GLYNT_SERVER_MESSAGE_SIZE = 128,
};

// Stands for no mission where a mission identity is stored (an empty rotation slot, no current mission).
constexpr u32 GLYNT_MISSION_ID_NONE = 0xFFFFFFFFu;

struct GLYNT_DisplayOptions
{
    u8 m_bWidescreen;
    s32 m_iScreenOffsetX; // -100..100
    s32 m_iScreenOffsetY; // -100..100
    u32 m_uWidth;
    u32 m_uHeight;
    u32 m_uRefreshRate; // 0: the device's default
    u32 m_uShaderQuality;
    u32 m_uTextureDetail; // 0..3
    u32 m_uAntiAliasing;  // 0 off, 1..4: 2, 4, 6 or 8 samples
    u32 m_uShadows;
    f32 m_fBrightness; // 0..1
    u8 m_bSync;

    void SetDefaults();
};

struct GLYNT_AudioOptions
{
    u32 m_uSpeakerMode;
    f32 m_fMusicVolume;
    f32 m_fSFXVolume;

    void SetDefaults();
};

// A local player's control bindings: entry 0 the mouse-look flag, 1..4 analogue axes, the rest key slots.
struct GLYNT_ControlBindings
{
    s32 m_aiBindings[GLYNT_NUM_CONTROL_BINDINGS];

    // The keyboard-and-mouse set, or the pad set.
    void SetDefaults(bool bKeyboardAndMouse);
    // Every entry within what it indexes (analogue values for the axes, key slots for the rest).
    bool IsValid() const;
};

struct GLYNT_MPSettings
{
    s32 m_uTeam; // requested team
    s32 m_uPrimaryWeapon;
    s32 m_uSecondaryWeapon;
    s32 m_uEquipment; // third weapon choice
    s32 m_uClass;
    s32 m_uSkill;
    char16_t m_wszTextField1[GLYNT_TEXT_FIELD1_SIZE];
    char16_t m_wszTextField2[GLYNT_TEXT_FIELD2_SIZE];
    char16_t m_wszTextField3[GLYNT_TEXT_FIELD3_SIZE];
    char m_aszFriends[GLYNT_MAX_FRIENDS][GLYNT_FRIEND_NAME_SIZE];
    u32 m_uNumFriends;

    void SetDefaults();
};

struct GLYNT_PlayerSettings
{
    static constexpr u32 STORED_SIZE = 724;

    u8 m_bInvertY; // while 0 the controller negates the vertical look input
    u8 m_bAutoReload;
    u8 m_bOptionFlag2;
    f32 m_fLookSensitivity; // 0..3
    GLYNT_ControlBindings m_xControls;
    GLYNT_MPSettings m_xMPSettings;
    u8 m_bSubtitles;
    u8 m_uHUDIntensity; // alpha of the HUD colour
    u32 m_uHUDColour;   // ARGB; the HUD uses the low 24 bits

    void SetDefaults();
    void SetHUDDefaults();
    void Write(Tevra_RecordWriter& rxWriter) const;
    void Read(Tevra_RecordReader& rxReader);
};

struct GLYNT_MissionProgress
{
    s32 m_iValue; // the kept score, readable once the mission is completed
    u8 m_bCompleted;
};

struct GLYNT_ProgressSet
{
    u32 m_auItemPoints[GLYNT_NUM_ITEMS]; // each 0..GLYNT_POINTS_ITEM; an item is available above 3
    u32 m_auStats[GLYNT_NUM_CAMPAIGN_STATS];
    u8 m_abMissionFlags[2 * GLYNT_NUM_MISSION_FLAG_MISSIONS];
};

struct GLYNT_CampaignProgress
{
    GLYNT_MissionProgress m_axMissions[GLYNT_NUM_MISSION_RECORDS];
    GLYNT_ProgressSet m_xWorking;
    GLYNT_ProgressSet m_xSaved;
};

struct GLYNT_Profile
{
    static constexpr u32 STORED_SIZE = 1696;

    GLYNT_PlayerSettings m_xSettings;
    char m_szName[GLYNT_PROFILE_NAME_SIZE];
    GLYNT_CampaignProgress m_axCampaigns[GLYNT_NUM_CAMPAIGN_SLOTS];
    u32 m_uDifficulty; // 0..2, selects the campaign slot

    void SetDefaults();
};

struct GLYNT_MPOptions
{
    s32 m_iOption0;
    u32 m_uMapRotationSize;
    s32 m_iOption8;
    // Rotation slots hold mission identities, so that a stored rotation means the same maps in the next run.
    u32 m_auMapRotation[GLYNT_MAX_ROTATION];
    char m_szText[32];
    char m_szServerName[GLYNT_SERVER_NAME_SIZE];
    char m_szServerMessage[GLYNT_SERVER_MESSAGE_SIZE];
    s32 m_iOption252;
    u8 m_bIsRanked;
    s32 m_uMinRank; // 0..19, shown as 1..20
    s32 m_uMaxRank;

    void SetDefaults();
};

struct GLYNT_SaveData
{
    static constexpr u32 STORED_SIZE = 15304;

    u32 m_auReserved[2]; // kept as read; no operation uses them
    GLYNT_DisplayOptions m_xDisplay;
    GLYNT_AudioOptions m_xAudio;
    GLYNT_Profile m_xProfiles[GLYNT_MAX_NUM_PROFILES];
    u8 m_abProfilesExist[GLYNT_MAX_NUM_PROFILES];
    u32 m_uCurrentProfile; // 0..7, GLYNT_MAX_NUM_PROFILES for none
    u8 m_bSavingEnabled;
    GLYNT_MPOptions m_xMPOptions;
    GLYNT_Core_Data_GameRules m_xSavedCoopRules;
    GLYNT_Core_Data_GameRules m_xSavedDMRules;
    GLYNT_Core_Data_GameRules m_xSavedTDMRules;
    u32 m_uReserved15300; // kept as read

    // A zeroed record; SetDefaults() gives it the values of a new save file.
    GLYNT_SaveData();
    void SetDefaults();

    void Write(Tevra_RecordWriter& rxWriter) const;
    void Read(Tevra_RecordReader& rxReader);
    // A record from a file is used only when every count and index in it is in range and every text ends
    // within its field.
    bool IsValid() const;
};
