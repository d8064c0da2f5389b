#pragma once
// The core data: the one object that holds the game's persistent data and the data of the running game - the
// game type and current mission, one rules record per game mode, the save record (options, profiles, campaign
// progress, multiplayer settings), settings for several local players and the server settings sent to clients.
//
// Setters store a value and mark the settings changed only when the value differs. To mark the profile changed
// is to mark the settings changed as well. Player settings of local player i come from that player's own record
// while per-player settings are on (or while no profile is chosen), else from the current profile; a write to a
// player's own record never marks anything changed.

#include "Game/Independent/Rules/GLYNT_SaveData.h"

struct GLYNT_Mission;

// A local player's campaign loadout and name; never saved.
struct GLYNT_LocalPlayerSlot
{
    static constexpr u32 NAME_SIZE = 32;

    char16_t m_wszName[NAME_SIZE];
    s32 m_iPrimaryWeapon;
    s32 m_iSidearmWeapon;
    s32 m_iThirdWeapon;
    u8 m_bFlag0;
    u8 m_bFlag1;
};

struct GLYNT_Core_Data_NetworkChunk;

class GLYNT_Core_Data
{
public:
    static constexpr u32 MAX_LOCAL_PLAYERS = 4;
    static constexpr u32 NUM_GAME_RULES = 12;
    static constexpr u32 JOIN_ADDRESS_SIZE = 22;
    static constexpr u32 MIN_PLAYERS = 2;
    static constexpr u32 MAX_PLAYERS = 32;
    static constexpr s32 NETWORK_CHUNK_VERSION = 1;
    static constexpr u32 NETWORK_CHUNK_SIZE = 4 + 500;

    GLYNT_Core_Data();

    // The program's one instance.
    static GLYNT_Core_Data& Get();

    // ---- The save record ----
    const GLYNT_SaveData& GetSaveData() const { return m_xSaveDataCurrent; }
    // Takes a loaded record over (rotation entries whose mission is not in the mission table are dropped).
    void ApplySaveData(const GLYNT_SaveData& rxData);
    void CopyProfileToPlayers();
    bool GetSettingsChanged() const { return m_bSettingsChanged; }
    bool GetProfileChanged() const { return m_bProfileChanged; }
    void ClearSettingsChanged() { m_bSettingsChanged = false; }
    void ClearProfileChanged() { m_bProfileChanged = false; }
    void MarkChanged() { m_bSettingsChanged = true; }
    void MarkProfileChanged()
    {
        m_bSettingsChanged = true;
        m_bProfileChanged = true;
    }
    bool GetSavingEnabled() const { return m_xSaveDataCurrent.m_bSavingEnabled != 0; }
    void SetSavingEnabled(bool bEnabled);

    // ---- Profiles ----
    u32 GetCurrentProfile() const { return m_xSaveDataCurrent.m_uCurrentProfile; }
    bool SetCurrentProfile(u32 uProfile);
    bool CreateProfile(u32 uProfile, const char* pcName);
    bool CreateProfile(u32 uProfile, const char16_t* pwcName);
    bool RenameProfile(u32 uProfile, const char* pcName);
    bool RenameProfile(u32 uProfile, const char16_t* pwcName);
    bool DeleteProfile(u32 uProfile);
    bool DoesProfileExist(u32 uProfile) const;
    const char* GetProfileName(u32 uProfile) const;
    u32 GetDifficulty() const;
    void SetDifficulty(u32 uDifficulty);

    // ---- Display and audio options ----
    const GLYNT_DisplayOptions& GetDisplayOptions() const { return m_xSaveDataCurrent.m_xDisplay; }
    const GLYNT_AudioOptions& GetAudioOptions() const { return m_xSaveDataCurrent.m_xAudio; }
    void SetWidescreen(bool bWidescreen);
    f32 GetAspectRatio() const;
    void SetScreenOffsetX(s32 iOffset);
    void SetScreenOffsetY(s32 iOffset);
    // What the renderer does with the display options; each answers what it kept. The program's start-up gives
    // them (none in a run with a size of its own or without a window), and without them the options are only kept.
    struct RendererHooks
    {
        // The picture's size: answers the size the renderer now draws at.
        void (*pfnSetDisplayMode)(u32& ruWidth, u32& ruHeight) = nullptr;
        bool (*pfnSetShadows)(bool bShadows) = nullptr;
        f32 (*pfnSetBrightness)(f32 fBrightness) = nullptr;
    };
    static void SetRendererHooks(const RendererHooks& rxHooks);
    static const RendererHooks& GetRendererHooks();
    void SetDisplayMode(u32 uWidth, u32 uHeight, u32 uRefreshRate, bool bSync, u32 uAntiAliasing);
    void SetShaderQuality(bool bHighQuality);
    void SetTextureDetail(u32 uDetail);
    void SetShadows(bool bShadows);
    void SetBrightness(f32 fBrightness);
    void SetMusicVolume(f32 fVolume);
    void SetSFXVolume(f32 fVolume);
    void SetSpeakerMode(u32 uMode);
    void SetAudioDefaults();
    void SetGraphicsDefaults();

    // ---- Player settings (per local player) ----
    bool GetPerPlayerSettings() const { return m_bPerPlayerSettings; }
    void SetPerPlayerSettings(bool bPerPlayer) { m_bPerPlayerSettings = bPerPlayer; }
    const GLYNT_PlayerSettings& GetPlayerSettings(u32 uPlayer) const;
    void SetHUDDefaults(u32 uPlayer);
    void SetInvertMouse(u32 uPlayer, bool bInvert);
    void SetLookSensitivity(u32 uPlayer, f32 fSensitivity);
    void SetSubtitles(u32 uPlayer, bool bSubtitles);
    void SetHUDIntensity(u32 uPlayer, u8 uIntensity);
    void SetHUDColour(u32 uPlayer, u32 uColour);
    void SetTeam(u32 uPlayer, s32 iTeam);
    void SetClass(u32 uPlayer, s32 iClass);
    void SetSkill(u32 uPlayer, s32 iSkill);
    // The multiplayer weapon choice of a spawn slot (1 primary, 2 sidearm, 6 equipment); false for another slot.
    bool SetWeaponChoice(u32 uPlayer, s32 iSlot, s32 iWeapon);
    void ResetControls(u32 uProfile);
    // The current profile's control bindings (the options screens' record); a record with an entry out of range
    // is refused whole. Setting them marks the profile changed.
    const GLYNT_ControlBindings& GetProfileControls() const;
    bool SetProfileControls(const GLYNT_ControlBindings& rxBindings);

    // ---- The current profile's multiplayer texts and friends ----
    void SetTextField1(const char16_t* pwcText);
    void SetTextField2(const char16_t* pwcText);
    void SetTextField3(const char16_t* pwcText);
    bool AddFriend(const char* pcName);
    bool AddFriend(const char16_t* pwcName);
    void RemoveFriend(u32 uIndex);
    const char* GetFriendName(u32 uIndex) const;
    u32 GetNumFriends() const;

    // ---- Map rotation ----
    void AddMapToRotation(const GLYNT_Mission* pxMission, bool bInsertAtCurrent);
    void RemoveFromRotation(u32 uSlot);
    void SwapRotationSlots(u32 uSlot1, u32 uSlot2);
    const GLYNT_Mission* GetRotationSlot(u32 uSlot) const;
    bool GetNextRotationMap(const GLYNT_Mission*& rpxMission, bool bAdvance);
    bool ResetRotation();
    u32 GetCurrentRotationSlot() const;
    void ClearRotation();
    u32 GetRotationSize() const { return m_xSaveDataCurrent.m_xMPOptions.m_uMapRotationSize; }
    u32 GetNextRotationSlot() const { return m_uCurrentRotationSlot; }
    void SetNextRotationSlot(u32 uSlot);

    // ---- Server settings ----
    void SetServerName(const char* pcName);
    void SetServerMessage(const char* pcMessage);
    const char* GetServerName() const;
    const char* GetServerMessage() const;
    bool GetIsRanked() const { return m_xSaveDataCurrent.m_xMPOptions.m_bIsRanked != 0; }
    void SetIsRanked(bool bRanked);
    s32 GetMinRank() const { return m_xSaveDataCurrent.m_xMPOptions.m_uMinRank; }
    s32 GetMaxRank() const { return m_xSaveDataCurrent.m_xMPOptions.m_uMaxRank; }
    void SetMinRank(s32 iRank);
    void SetMaxRank(s32 iRank);
    s32 GetOption0() const { return m_xSaveDataCurrent.m_xMPOptions.m_iOption0; }
    s32 GetOption8() const { return m_xSaveDataCurrent.m_xMPOptions.m_iOption8; }
    s32 GetOption252() const { return m_xSaveDataCurrent.m_xMPOptions.m_iOption252; }
    void SetOption0(s32 iValue);
    void SetOption8(s32 iValue);
    void SetOption252(s32 iValue);

    // ---- Campaign progress of the current profile (slot: campaign + difficulty) ----
    bool IsMissionCompleted(u32 uCampaign, u32 uMission) const;
    s32 GetMissionScore(u32 uCampaign, u32 uMission) const;
    void SetMissionCompleted(u32 uCampaign, u32 uMission);
    void SetMissionScore(u32 uCampaign, u32 uMission, s32 iScore);
    bool GetMissionFlag(u32 uCampaign, u32 uMission, u32 uByte, bool bWorking) const;
    void SetMissionFlag(u32 uCampaign, u32 uMission, u32 uByte);
    bool IsItemAvailable(u32 uCampaign, u32 uItemIndex, bool bWorking) const;
    u32 GetItemPoints(u32 uCampaign, u32 uItemIndex, bool bWorking) const;
    void SetItemPoints(u32 uCampaign, u32 uItemIndex, u32 uPoints);
    u32 GetCampaignStat(u32 uCampaign, u32 uStatIndex, bool bWorking) const;
    void SetCampaignStat(u32 uCampaign, u32 uStatIndex, u32 uValue);
    void CommitCampaignProgress(u32 uCampaign);
    void RevertCampaignProgress(u32 uCampaign);

    // ---- Game type and rules ----
    s32 GetGameType() const { return m_eGameType; }
    void SetGameType(s32 eGameType);
    GLYNT_Core_Data_GameRules& GetCurrentGameRules();
    GLYNT_Core_Data_GameRules& GetGameRules(s32 eGameType);
    // The record index that serves a game type: 0 campaign, 1 co-operative, then one record per mode.
    static u32 GetGameRulesIndex(s32 eGameType);
    GLYNT_Core_Data_GameRules& GetGameRulesRecord(u32 uRecord);
    static s32 ParseGameType(const char16_t* pwcText);
    const char* GetModeName() const;
    // Bit n of the game-type mask: game type n. Applied to every multiplayer mode whose bit is set.
    void SetWeaponsRestricted(u32 uGameTypeMask, u32 uWeaponMask, bool bRestricted);
    void SetSkillsRestricted(u32 uGameTypeMask, u32 uSkillMask, bool bRestricted);
    void SetSkillLimits(u32 uGameTypeMask, u32 uSkillMask, s32 iPlayers);

    // ---- Game set-up ----
    const GLYNT_Mission* GetCurrentMission() const { return m_pxCurrentMission; }
    void SetCurrentMission(const GLYNT_Mission* pxMission) { m_pxCurrentMission = pxMission; }
    // The game keeps up to four players on one machine, but this machine draws one view and hears through one
    // listener: a game started here has at most this many.
    static constexpr u32 MAX_DRAWN_LOCAL_PLAYERS = 1;
    u32 GetNumLocalPlayers() const { return m_uNumLocalPlayers; }
    void SetNumLocalPlayers(u32 uCount) { m_uNumLocalPlayers = uCount; }
    u32 GetPlayerLimit() const;
    u32 GetMaxPlayers() const { return m_uMaxPlayers; }
    void SetMaxPlayers(u32 uCount);
    bool GetHost() const { return m_bHost; }
    void SetHost(bool bHost) { m_bHost = bHost; }
    bool GetNetworkGame() const { return m_bNetworkGame; }
    void SetNetworkGame(bool bNetworkGame) { m_bNetworkGame = bNetworkGame; }
    bool GetStartRequested() const { return m_bStartRequested; }
    void ClearStartRequested() { m_bStartRequested = false; }
    bool GetCoreStateFlag() const { return m_bCoreStateFlag; }
    void SetCoreStateFlag(bool bFlag) { m_bCoreStateFlag = bFlag; }
    void SetJoinAddress(const char16_t* pwcAddress);
    void SetJoinAddressForNetworkGame(const char16_t* pwcAddress);
    const char16_t* GetJoinAddress();
    const char* GetJoinAddressText() const { return m_szJoinAddress; }
    void RequestHost();
    void RequestJoin(const char* pcAddress);

    // ---- Plain values ----
    s32 GetControllerMinIdleTime() const { return m_uControllerMinIdleTime; }
    s32 GetControllerMaxIdleTime() const { return m_uControllerMaxIdleTime; }
    void SetControllerMinIdleTime(s32 iSeconds) { m_uControllerMinIdleTime = iSeconds; }
    void SetControllerMaxIdleTime(s32 iSeconds) { m_uControllerMaxIdleTime = iSeconds; }
    bool GetGodMode() const { return m_bGodMode; }
    bool GetGodFriends() const { return m_bGodFriends; }
    void SetGodMode(bool bOn) { m_bGodMode = bOn; }
    void SetGodFriends(bool bOn) { m_bGodFriends = bOn; }
    GLYNT_LocalPlayerSlot& GetLocalPlayerSlot(u32 uPlayer);
    u32 GetLanguage() const { return m_uLanguage; }
    void SetLanguage(u32 uLanguage) { m_uLanguage = uLanguage; }
    bool GetShowPlayerRanks() const { return m_bShowPlayerRanks; }
    void SetShowPlayerRanks(bool bShow) { m_bShowPlayerRanks = bShow; }
    f32 GetBulletShovePower() const { return m_fBulletShovePower; }
    void SetBulletShovePower(f32 fPower);
    bool GetCCTFScoringRule() const { return m_bCCTFScoringRule; }
    void SetCCTFScoringRule(bool bOn) { m_bCCTFScoringRule = bOn; }
    f32 GetGPSCamperTime() const { return m_fGPSCamperTime; }
    void SetGPSCamperTime(f32 fSeconds) { m_fGPSCamperTime = fSeconds; }
    u32 GetServerPlayerGuid() const { return m_uServerPlayerGuid; }

    // ---- The core-data network chunk (GLYNT_Core_Data_NetworkChunk.h): s32 version 1, then 500 bytes ----
    // The chunk for a joining client or a settings message.
    GLYNT_Core_Data_NetworkChunk MakeNetworkChunk(u32 uServerPlayerGuid);
    // Writes the chunk; returns the bytes written (0 when the buffer is too small).
    u32 WriteNetworkChunk(u8* pBuffer, u32 uBufferSize, u32 uServerPlayerGuid);
    // Whether a chunk from the server may be applied: false, after a report, for another version or a game type
    // or rules record that cannot be right.
    bool CheckNetworkChunk(const GLYNT_Core_Data_NetworkChunk& xChunk) const;
    // Takes a checked chunk's settings.
    void ApplyNetworkChunk(const GLYNT_Core_Data_NetworkChunk& xChunk);
    // Reads, checks and applies a chunk from the server; refused (0, nothing applied) when it is short or fails
    // its check. Returns the bytes consumed.
    u32 ReadNetworkChunk(const u8* pData, u32 uSize);

private:
    GLYNT_PlayerSettings* GetWritablePlayerSettings(u32 uPlayer, bool& rbInProfile);
    GLYNT_Profile* GetCurrentProfileRecord();
    const GLYNT_Profile* GetCurrentProfileRecord() const;
    GLYNT_CampaignProgress* GetCampaignSlot(u32 uCampaign);
    const GLYNT_CampaignProgress* GetCampaignSlot(u32 uCampaign) const;
    template <class T> void Store(T& rxField, T xValue)
    {
        if (rxField == xValue)
            return;
        rxField = xValue;
        m_bSettingsChanged = true;
    }
    // Values that only rise: stored, and the settings marked changed, only when higher.
    template <class T> void Raise(T& rxField, T xValue)
    {
        if (xValue <= rxField)
            return;
        rxField = xValue;
        m_bSettingsChanged = true;
    }
    GLYNT_MPSettings* GetCurrentMPSettings();
    const GLYNT_MPSettings* GetCurrentMPSettings() const;
    void SetTextField(char16_t* pwcField, u32 uSize, const char16_t* pwcText);
    void DropUnknownRotationMissions();

    u32 m_uNumLocalPlayers;
    s32 m_eGameType;
    const GLYNT_Mission* m_pxCurrentMission;
    u32 m_uMaxPlayers;
    bool m_bHost;
    bool m_bNetworkGame;
    bool m_bStartRequested;
    bool m_bCoreStateFlag;
    char m_szJoinAddress[JOIN_ADDRESS_SIZE];
    char16_t m_wszJoinAddress[JOIN_ADDRESS_SIZE];
    GLYNT_Core_Data_GameRules m_axGameRules[NUM_GAME_RULES];
    GLYNT_SaveData m_xSaveDataCurrent;
    bool m_bSettingsChanged;
    bool m_bProfileChanged;
    bool m_bPerPlayerSettings;
    GLYNT_PlayerSettings m_axPlayerSettings[MAX_LOCAL_PLAYERS];
    bool m_bGodMode;
    bool m_bGodFriends;
    GLYNT_LocalPlayerSlot m_axLocalPlayers[MAX_LOCAL_PLAYERS];
    u32 m_uCurrentRotationSlot;
    u32 m_uLanguage;
    s32 m_uControllerMinIdleTime;
    s32 m_uControllerMaxIdleTime;
    bool m_bShowPlayerRanks;
    f32 m_fBulletShovePower;
    bool m_bCCTFScoringRule;
    f32 m_fGPSCamperTime;
    u32 m_uServerPlayerGuid;
};
