#include "Game/Independent/Rules/GLYNT_Core_Data.h"

#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Rendering/Tevra_Render.h"

#include <cstring>
#include <utility>

namespace
{
// The rules records in the order the core data keeps them, with the mode each is built for. Record 1 serves
// co-operative games and is built with the campaign's defaults.
constexpr s32 s_aeRecordModes[GLYNT_Core_Data::NUM_GAME_RULES] = {
    GLYNT_GAME_TYPE_SINGLEPLAYER, GLYNT_GAME_TYPE_COOP, GLYNT_GAME_TYPE_FFA,   GLYNT_GAME_TYPE_DM,
    GLYNT_GAME_TYPE_TDM,          GLYNT_GAME_TYPE_CTF,  GLYNT_GAME_TYPE_TKOTH, GLYNT_GAME_TYPE_SAD,
    GLYNT_GAME_TYPE_AAD,          GLYNT_GAME_TYPE_FB,   GLYNT_GAME_TYPE_TAG,   GLYNT_GAME_TYPE_TTAG,
};

// The record that serves each game type 0..11.
constexpr u32 s_auRecordOfGameType[GLYNT_NUM_PLAYABLE_GAME_TYPES] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 2, 10, 11};

constexpr f32 ASPECT_WIDESCREEN = 16.0f / 9.0f;
constexpr f32 ASPECT_STANDARD = 4.0f / 3.0f;
constexpr s32 MAX_SCREEN_OFFSET = 100;
constexpr u32 MAX_TEXTURE_DETAIL = 3;
constexpr u32 MAX_ANTI_ALIASING = 4;
constexpr f32 MAX_LOOK_SENSITIVITY = 3.0f;
constexpr f32 MAX_BULLET_SHOVE_POWER = 10.0f;

GLYNT_Core_Data::RendererHooks s_xRendererHooks;

GLYNT_Core_Data s_xCoreData;

// Clamps into [fMinimum, fMaximum]; a NaN becomes the minimum.
f32 ClampF32(f32 fValue, f32 fMinimum, f32 fMaximum)
{
    if (!(fValue >= fMinimum))
        return fMinimum;
    return fValue > fMaximum ? fMaximum : fValue;
}

// Copies at most uSize - 1 characters and terminates; the rest of the field is cleared so that the stored
// bytes never depend on what the field held before.
void CopyNarrow(char* pcField, u32 uSize, const char* pcText)
{
    u32 u = 0;
    for (; pcText && pcText[u] != '\0' && u + 1 < uSize; ++u)
        pcField[u] = pcText[u];
    for (; u < uSize; ++u)
        pcField[u] = '\0';
}

// As CopyNarrow from wide text: characters beyond 8 bits become '?'.
void CopyWideToNarrow(char* pcField, u32 uSize, const char16_t* pwcText)
{
    u32 u = 0;
    for (; pwcText && pwcText[u] != u'\0' && u + 1 < uSize; ++u)
        pcField[u] = Tevra_String::NarrowChar(pwcText[u]);
    for (; u < uSize; ++u)
        pcField[u] = '\0';
}

bool NarrowEquals(const char* pcField, u32 uSize, const char* pcText)
{
    char acCopy[256];
    if (uSize > sizeof(acCopy))
        return false;
    CopyNarrow(acCopy, uSize, pcText);
    return std::memcmp(acCopy, pcField, uSize) == 0;
}
} // namespace

GLYNT_Core_Data::GLYNT_Core_Data()
    : m_uNumLocalPlayers(1), m_eGameType(GLYNT_GAME_TYPE_SINGLEPLAYER), m_pxCurrentMission(nullptr),
      m_uMaxPlayers(MAX_PLAYERS), m_bHost(true), m_bNetworkGame(false), m_bStartRequested(false),
      m_bCoreStateFlag(false), m_szJoinAddress(), m_wszJoinAddress(), m_axGameRules(), m_xSaveDataCurrent(),
      m_bSettingsChanged(false), m_bProfileChanged(false), m_bPerPlayerSettings(false), m_axPlayerSettings(),
      m_bGodMode(false), m_bGodFriends(false), m_axLocalPlayers(), m_uCurrentRotationSlot(0), m_uLanguage(6),
      m_uControllerMinIdleTime(120), m_uControllerMaxIdleTime(240), m_bShowPlayerRanks(false),
      m_fBulletShovePower(0.0f), m_bCCTFScoringRule(true), m_fGPSCamperTime(20.0f), m_uServerPlayerGuid(999)
{
    for (u32 u = 0; u < NUM_GAME_RULES; ++u)
        m_axGameRules[u].SetDefaults(s_aeRecordModes[u]);
    m_xSaveDataCurrent.SetDefaults();
    for (GLYNT_PlayerSettings& rxSettings : m_axPlayerSettings)
        rxSettings.SetDefaults();
    for (GLYNT_LocalPlayerSlot& rxSlot : m_axLocalPlayers)
    {
        const char16_t awcPlayer[] = u"Player";
        for (u32 u = 0; u < GLYNT_LocalPlayerSlot::NAME_SIZE; ++u)
            rxSlot.m_wszName[u] = u < sizeof(awcPlayer) / sizeof(awcPlayer[0]) ? awcPlayer[u] : u'\0';
        rxSlot.m_iPrimaryWeapon = 0;
        rxSlot.m_iSidearmWeapon = 0;
        rxSlot.m_iThirdWeapon = 0;
        rxSlot.m_bFlag0 = 1;
        rxSlot.m_bFlag1 = 1;
    }
}

GLYNT_Core_Data& GLYNT_Core_Data::Get()
{
    return s_xCoreData;
}

// ---- The save record ----

void GLYNT_Core_Data::ApplySaveData(const GLYNT_SaveData& rxData)
{
    if (!TEVRA_VERIFY(rxData.IsValid(), "Damaged save data"))
        return;
    // Options first, so that each one reaches the system it belongs to, then the stored remainder.
    const GLYNT_DisplayOptions& rxDisplay = rxData.m_xDisplay;
    SetWidescreen(rxDisplay.m_bWidescreen != 0);
    SetScreenOffsetX(rxDisplay.m_iScreenOffsetX < -MAX_SCREEN_OFFSET  ? -MAX_SCREEN_OFFSET
                     : rxDisplay.m_iScreenOffsetX > MAX_SCREEN_OFFSET ? MAX_SCREEN_OFFSET
                                                                       : rxDisplay.m_iScreenOffsetX);
    SetScreenOffsetY(rxDisplay.m_iScreenOffsetY < -MAX_SCREEN_OFFSET  ? -MAX_SCREEN_OFFSET
                     : rxDisplay.m_iScreenOffsetY > MAX_SCREEN_OFFSET ? MAX_SCREEN_OFFSET
                                                                       : rxDisplay.m_iScreenOffsetY);
    SetDisplayMode(rxDisplay.m_uWidth, rxDisplay.m_uHeight, rxDisplay.m_uRefreshRate, rxDisplay.m_bSync != 0,
                   rxDisplay.m_uAntiAliasing <= MAX_ANTI_ALIASING ? rxDisplay.m_uAntiAliasing : 0);
    SetShaderQuality(rxDisplay.m_uShaderQuality != 0);
    SetTextureDetail(rxDisplay.m_uTextureDetail);
    SetShadows(rxDisplay.m_uShadows != 0);
    SetBrightness(rxDisplay.m_fBrightness);
    SetMusicVolume(rxData.m_xAudio.m_fMusicVolume);
    SetSFXVolume(rxData.m_xAudio.m_fSFXVolume);
    SetSpeakerMode(rxData.m_xAudio.m_uSpeakerMode);

    m_xSaveDataCurrent.m_auReserved[0] = rxData.m_auReserved[0];
    m_xSaveDataCurrent.m_auReserved[1] = rxData.m_auReserved[1];
    for (u32 u = 0; u < GLYNT_MAX_NUM_PROFILES; ++u)
    {
        m_xSaveDataCurrent.m_xProfiles[u] = rxData.m_xProfiles[u];
        m_xSaveDataCurrent.m_abProfilesExist[u] = rxData.m_abProfilesExist[u];
    }
    m_xSaveDataCurrent.m_uCurrentProfile = rxData.m_uCurrentProfile;
    m_xSaveDataCurrent.m_bSavingEnabled = rxData.m_bSavingEnabled;
    m_xSaveDataCurrent.m_xMPOptions = rxData.m_xMPOptions;
    m_xSaveDataCurrent.m_xSavedCoopRules = rxData.m_xSavedCoopRules;
    m_xSaveDataCurrent.m_xSavedDMRules = rxData.m_xSavedDMRules;
    m_xSaveDataCurrent.m_xSavedTDMRules = rxData.m_xSavedTDMRules;
    m_xSaveDataCurrent.m_uReserved15300 = rxData.m_uReserved15300;
    DropUnknownRotationMissions();
}

void GLYNT_Core_Data::CopyProfileToPlayers()
{
    if (m_bPerPlayerSettings)
        return;
    const GLYNT_Profile* pxProfile = GetCurrentProfileRecord();
    if (!pxProfile)
        return;
    for (GLYNT_PlayerSettings& rxSettings : m_axPlayerSettings)
        rxSettings = pxProfile->m_xSettings;
}

void GLYNT_Core_Data::SetSavingEnabled(bool bEnabled)
{
    Store<u8>(m_xSaveDataCurrent.m_bSavingEnabled, bEnabled ? 1 : 0);
}

// ---- Profiles ----

GLYNT_Profile* GLYNT_Core_Data::GetCurrentProfileRecord()
{
    const u32 uProfile = m_xSaveDataCurrent.m_uCurrentProfile;
    return uProfile < GLYNT_MAX_NUM_PROFILES ? &m_xSaveDataCurrent.m_xProfiles[uProfile] : nullptr;
}

const GLYNT_Profile* GLYNT_Core_Data::GetCurrentProfileRecord() const
{
    const u32 uProfile = m_xSaveDataCurrent.m_uCurrentProfile;
    return uProfile < GLYNT_MAX_NUM_PROFILES ? &m_xSaveDataCurrent.m_xProfiles[uProfile] : nullptr;
}

bool GLYNT_Core_Data::SetCurrentProfile(u32 uProfile)
{
    if (!TEVRA_VERIFY(uProfile <= GLYNT_MAX_NUM_PROFILES, "profile out of range"))
        return false;
    if (uProfile < GLYNT_MAX_NUM_PROFILES &&
        !TEVRA_VERIFY(m_xSaveDataCurrent.m_abProfilesExist[uProfile], "profile does not exist"))
        return false;
    if (uProfile != m_xSaveDataCurrent.m_uCurrentProfile)
        m_bSettingsChanged = true;
    CopyProfileToPlayers();
    m_xSaveDataCurrent.m_uCurrentProfile = uProfile;
    return true;
}

bool GLYNT_Core_Data::CreateProfile(u32 uProfile, const char* pcName)
{
    if (!TEVRA_VERIFY(uProfile < GLYNT_MAX_NUM_PROFILES, "profile out of range"))
        return false;
    if (!TEVRA_VERIFY(!m_xSaveDataCurrent.m_abProfilesExist[uProfile], "profile already exists"))
        return false;
    m_xSaveDataCurrent.m_abProfilesExist[uProfile] = 1;
    CopyNarrow(m_xSaveDataCurrent.m_xProfiles[uProfile].m_szName, GLYNT_PROFILE_NAME_SIZE, pcName);
    MarkProfileChanged();
    return true;
}

bool GLYNT_Core_Data::CreateProfile(u32 uProfile, const char16_t* pwcName)
{
    char acName[GLYNT_PROFILE_NAME_SIZE];
    CopyWideToNarrow(acName, GLYNT_PROFILE_NAME_SIZE, pwcName);
    return CreateProfile(uProfile, acName);
}

bool GLYNT_Core_Data::RenameProfile(u32 uProfile, const char* pcName)
{
    if (!TEVRA_VERIFY(uProfile < GLYNT_MAX_NUM_PROFILES, "profile out of range"))
        return false;
    CopyNarrow(m_xSaveDataCurrent.m_xProfiles[uProfile].m_szName, GLYNT_PROFILE_NAME_SIZE, pcName);
    MarkProfileChanged();
    return true;
}

bool GLYNT_Core_Data::RenameProfile(u32 uProfile, const char16_t* pwcName)
{
    char acName[GLYNT_PROFILE_NAME_SIZE];
    CopyWideToNarrow(acName, GLYNT_PROFILE_NAME_SIZE, pwcName);
    return RenameProfile(uProfile, acName);
}

bool GLYNT_Core_Data::DeleteProfile(u32 uProfile)
{
    if (!TEVRA_VERIFY(uProfile < GLYNT_MAX_NUM_PROFILES, "profile out of range"))
        return false;
    m_xSaveDataCurrent.m_abProfilesExist[uProfile] = 0;
    m_xSaveDataCurrent.m_xProfiles[uProfile].SetDefaults();
    MarkProfileChanged();
    return true;
}

bool GLYNT_Core_Data::DoesProfileExist(u32 uProfile) const
{
    if (!TEVRA_VERIFY(uProfile < GLYNT_MAX_NUM_PROFILES, "profile out of range"))
        return false;
    return m_xSaveDataCurrent.m_abProfilesExist[uProfile] != 0;
}

const char* GLYNT_Core_Data::GetProfileName(u32 uProfile) const
{
    if (!TEVRA_VERIFY(uProfile < GLYNT_MAX_NUM_PROFILES, "profile out of range"))
        return "";
    return m_xSaveDataCurrent.m_xProfiles[uProfile].m_szName;
}

u32 GLYNT_Core_Data::GetDifficulty() const
{
    const GLYNT_Profile* pxProfile = GetCurrentProfileRecord();
    return pxProfile ? pxProfile->m_uDifficulty : 1;
}

void GLYNT_Core_Data::SetDifficulty(u32 uDifficulty)
{
    if (!TEVRA_VERIFY(uDifficulty <= GLYNT_MAX_DIFFICULTY, "Difficulty out of range"))
        return;
    GLYNT_Profile* pxProfile = GetCurrentProfileRecord();
    if (!TEVRA_VERIFY(pxProfile, "No current profile"))
        return;
    Store(pxProfile->m_uDifficulty, uDifficulty);
}

// ---- Display and audio options ----

void GLYNT_Core_Data::SetWidescreen(bool bWidescreen)
{
    Store<u8>(m_xSaveDataCurrent.m_xDisplay.m_bWidescreen, bWidescreen ? 1 : 0);
}

f32 GLYNT_Core_Data::GetAspectRatio() const
{
    return m_xSaveDataCurrent.m_xDisplay.m_bWidescreen ? ASPECT_WIDESCREEN : ASPECT_STANDARD;
}

void GLYNT_Core_Data::SetScreenOffsetX(s32 iScreenOffsetX)
{
    if (!TEVRA_VERIFY(iScreenOffsetX <= 100 && iScreenOffsetX >= -100, "Screenoffset out of range"))
        iScreenOffsetX = iScreenOffsetX > MAX_SCREEN_OFFSET ? MAX_SCREEN_OFFSET : -MAX_SCREEN_OFFSET;
    Store(m_xSaveDataCurrent.m_xDisplay.m_iScreenOffsetX, iScreenOffsetX);
}

void GLYNT_Core_Data::SetScreenOffsetY(s32 iScreenOffsetY)
{
    if (!TEVRA_VERIFY(iScreenOffsetY <= 100 && iScreenOffsetY >= -100, "Screenoffset out of range"))
        iScreenOffsetY = iScreenOffsetY > MAX_SCREEN_OFFSET ? MAX_SCREEN_OFFSET : -MAX_SCREEN_OFFSET;
    Store(m_xSaveDataCurrent.m_xDisplay.m_iScreenOffsetY, iScreenOffsetY);
}

void GLYNT_Core_Data::SetRendererHooks(const RendererHooks& rxHooks)
{
    s_xRendererHooks = rxHooks;
}

const GLYNT_Core_Data::RendererHooks& GLYNT_Core_Data::GetRendererHooks()
{
    return s_xRendererHooks;
}

void GLYNT_Core_Data::SetDisplayMode(u32 uWidth, u32 uHeight, u32 uRefreshRate, bool bSync, u32 uAntiAliasing)
{
    GLYNT_DisplayOptions& rxDisplay = m_xSaveDataCurrent.m_xDisplay;
    const u8 bSyncByte = bSync ? 1 : 0;
    if (rxDisplay.m_uWidth == uWidth && rxDisplay.m_uHeight == uHeight && rxDisplay.m_uRefreshRate == uRefreshRate &&
        rxDisplay.m_bSync == bSyncByte && rxDisplay.m_uAntiAliasing == uAntiAliasing)
        return;
    m_bSettingsChanged = true;
    // The renderer may not take the size asked for (it falls back to a mode it has): the size it draws at is kept.
    if (s_xRendererHooks.pfnSetDisplayMode)
        s_xRendererHooks.pfnSetDisplayMode(uWidth, uHeight);
    rxDisplay.m_uWidth = uWidth;
    rxDisplay.m_uHeight = uHeight;
    rxDisplay.m_uRefreshRate = uRefreshRate;
    rxDisplay.m_bSync = bSyncByte;
    if (uAntiAliasing <= MAX_ANTI_ALIASING)
        rxDisplay.m_uAntiAliasing = uAntiAliasing;
}

void GLYNT_Core_Data::SetShaderQuality(bool bHighQuality)
{
    Store<u32>(m_xSaveDataCurrent.m_xDisplay.m_uShaderQuality, bHighQuality ? 1 : 0);
}

void GLYNT_Core_Data::SetTextureDetail(u32 uDetail)
{
    // The renderer keeps what it can take; that is what the profile stores.
    Store(m_xSaveDataCurrent.m_xDisplay.m_uTextureDetail,
          Tevra_Render::SetTextureQuality(uDetail > MAX_TEXTURE_DETAIL ? MAX_TEXTURE_DETAIL : uDetail));
}

void GLYNT_Core_Data::SetShadows(bool bShadows)
{
    if (s_xRendererHooks.pfnSetShadows)
        bShadows = s_xRendererHooks.pfnSetShadows(bShadows);
    Store<u32>(m_xSaveDataCurrent.m_xDisplay.m_uShadows, bShadows ? 1 : 0);
}

void GLYNT_Core_Data::SetBrightness(f32 fBrightness)
{
    fBrightness = ClampF32(fBrightness, 0.0f, 1.0f);
    if (s_xRendererHooks.pfnSetBrightness)
        fBrightness = s_xRendererHooks.pfnSetBrightness(fBrightness);
    Store(m_xSaveDataCurrent.m_xDisplay.m_fBrightness, fBrightness);
}

void GLYNT_Core_Data::SetMusicVolume(f32 fVolume)
{
    Store(m_xSaveDataCurrent.m_xAudio.m_fMusicVolume, ClampF32(fVolume, 0.0f, 1.0f));
}

void GLYNT_Core_Data::SetSFXVolume(f32 fVolume)
{
    Store(m_xSaveDataCurrent.m_xAudio.m_fSFXVolume, ClampF32(fVolume, 0.0f, 1.0f));
}

void GLYNT_Core_Data::SetSpeakerMode(u32 uMode)
{
    Store(m_xSaveDataCurrent.m_xAudio.m_uSpeakerMode, uMode);
}

void GLYNT_Core_Data::SetAudioDefaults()
{
    SetSpeakerMode(1);
    SetMusicVolume(1.0f);
    SetSFXVolume(1.0f);
}

void GLYNT_Core_Data::SetGraphicsDefaults()
{
    SetDisplayMode(1024, 768, 0, false, 0);
    SetShadows(true);
    SetBrightness(0.5f);
}

// ---- Player settings ----

const GLYNT_PlayerSettings& GLYNT_Core_Data::GetPlayerSettings(u32 uPlayer) const
{
    if (!TEVRA_VERIFY(uPlayer < MAX_LOCAL_PLAYERS, "Invalid player index"))
        uPlayer = 0;
    const GLYNT_Profile* pxProfile = GetCurrentProfileRecord();
    if (m_bPerPlayerSettings || !pxProfile)
        return m_axPlayerSettings[uPlayer];
    return pxProfile->m_xSettings;
}

GLYNT_PlayerSettings* GLYNT_Core_Data::GetWritablePlayerSettings(u32 uPlayer, bool& rbInProfile)
{
    rbInProfile = false;
    if (!TEVRA_VERIFY(uPlayer < MAX_LOCAL_PLAYERS, "Invalid player index"))
        return nullptr;
    GLYNT_Profile* pxProfile = GetCurrentProfileRecord();
    // Without a profile there is nothing to save a player's settings in: they stay with the player.
    if (m_bPerPlayerSettings || !pxProfile)
        return &m_axPlayerSettings[uPlayer];
    rbInProfile = true;
    return &pxProfile->m_xSettings;
}

void GLYNT_Core_Data::SetHUDDefaults(u32 uPlayer)
{
    SetSubtitles(uPlayer, true);
    SetHUDIntensity(uPlayer, 255);
    SetHUDColour(uPlayer, 0xFF04D039u);
}

#define GLYNT_STORE_PLAYER_SETTING(field, value, marks)                                                        \
    do                                                                                                         \
    {                                                                                                          \
        bool bInProfile;                                                                                       \
        GLYNT_PlayerSettings* pxSettings = GetWritablePlayerSettings(uPlayer, bInProfile);                     \
        if (!pxSettings)                                                                                       \
            return;                                                                                            \
        const auto xValue = (value);                                                                           \
        if (pxSettings->field == xValue)                                                                       \
            return;                                                                                            \
        pxSettings->field = xValue;                                                                            \
        if (bInProfile && (marks))                                                                             \
            m_bSettingsChanged = true;                                                                         \
    } while (0)

void GLYNT_Core_Data::SetInvertMouse(u32 uPlayer, bool bInvert)
{
    GLYNT_STORE_PLAYER_SETTING(m_bInvertY, static_cast<u8>(bInvert ? 1 : 0), true);
}

void GLYNT_Core_Data::SetLookSensitivity(u32 uPlayer, f32 fSensitivity)
{
    GLYNT_STORE_PLAYER_SETTING(m_fLookSensitivity, ClampF32(fSensitivity, 0.0f, MAX_LOOK_SENSITIVITY), true);
}

void GLYNT_Core_Data::SetSubtitles(u32 uPlayer, bool bSubtitles)
{
    GLYNT_STORE_PLAYER_SETTING(m_bSubtitles, static_cast<u8>(bSubtitles ? 1 : 0), true);
}

void GLYNT_Core_Data::SetHUDIntensity(u32 uPlayer, u8 uIntensity)
{
    GLYNT_STORE_PLAYER_SETTING(m_uHUDIntensity, uIntensity, true);
}

void GLYNT_Core_Data::SetHUDColour(u32 uPlayer, u32 uColour)
{
    GLYNT_STORE_PLAYER_SETTING(m_uHUDColour, uColour, true);
}

void GLYNT_Core_Data::SetTeam(u32 uPlayer, s32 iTeam)
{
    GLYNT_STORE_PLAYER_SETTING(m_xMPSettings.m_uTeam, iTeam, false);
}

void GLYNT_Core_Data::SetClass(u32 uPlayer, s32 iClass)
{
    GLYNT_STORE_PLAYER_SETTING(m_xMPSettings.m_uClass, iClass, false);
}

void GLYNT_Core_Data::SetSkill(u32 uPlayer, s32 iSkill)
{
    GLYNT_STORE_PLAYER_SETTING(m_xMPSettings.m_uSkill, iSkill, false);
}

bool GLYNT_Core_Data::SetWeaponChoice(u32 uPlayer, s32 iSlot, s32 iWeapon)
{
    const auto Store = [this, uPlayer](s32 GLYNT_MPSettings::*pField, s32 iValue) {
        GLYNT_STORE_PLAYER_SETTING(m_xMPSettings.*pField, iValue, false);
    };
    switch (iSlot)
    {
    case 1: Store(&GLYNT_MPSettings::m_uPrimaryWeapon, iWeapon); return true;
    case 2: Store(&GLYNT_MPSettings::m_uSecondaryWeapon, iWeapon); return true;
    case 6: Store(&GLYNT_MPSettings::m_uEquipment, iWeapon); return true;
    default: return false;
    }
}

#undef GLYNT_STORE_PLAYER_SETTING

void GLYNT_Core_Data::ResetControls(u32 uProfile)
{
    if (!TEVRA_VERIFY(uProfile < GLYNT_MAX_NUM_PROFILES, "profile out of range"))
        return;
    m_xSaveDataCurrent.m_xProfiles[uProfile].m_xSettings.m_xControls.SetDefaults(true);
    if (!m_bPerPlayerSettings)
        m_bSettingsChanged = true;
}

const GLYNT_ControlBindings& GLYNT_Core_Data::GetProfileControls() const
{
    static const GLYNT_ControlBindings s_xDefaults = [] {
        GLYNT_ControlBindings xDefaults;
        xDefaults.SetDefaults(true);
        return xDefaults;
    }();
    const GLYNT_Profile* pxProfile = GetCurrentProfileRecord();
    return pxProfile ? pxProfile->m_xSettings.m_xControls : s_xDefaults;
}

bool GLYNT_Core_Data::SetProfileControls(const GLYNT_ControlBindings& rxBindings)
{
    GLYNT_Profile* pxProfile = GetCurrentProfileRecord();
    if (!TEVRA_VERIFY(pxProfile && rxBindings.IsValid(), "control bindings out of range"))
        return false;
    pxProfile->m_xSettings.m_xControls = rxBindings;
    MarkProfileChanged();
    return true;
}

// ---- Multiplayer texts and friends of the current profile ----

void GLYNT_Core_Data::SetTextField(char16_t* pwcField, u32 uSize, const char16_t* pwcText)
{
    char16_t awcCopy[GLYNT_TEXT_FIELD2_SIZE];
    u32 u = 0;
    for (; pwcText && pwcText[u] != u'\0' && u + 1 < uSize; ++u)
        awcCopy[u] = pwcText[u];
    for (; u < uSize; ++u)
        awcCopy[u] = u'\0';
    if (std::memcmp(awcCopy, pwcField, uSize * sizeof(char16_t)) == 0)
        return;
    std::memcpy(pwcField, awcCopy, uSize * sizeof(char16_t));
    MarkProfileChanged();
}

GLYNT_MPSettings* GLYNT_Core_Data::GetCurrentMPSettings()
{
    return const_cast<GLYNT_MPSettings*>(std::as_const(*this).GetCurrentMPSettings());
}

const GLYNT_MPSettings* GLYNT_Core_Data::GetCurrentMPSettings() const
{
    const GLYNT_Profile* pxProfile = GetCurrentProfileRecord();
    if (!TEVRA_VERIFY(pxProfile, "No current profile"))
        return nullptr;
    return &pxProfile->m_xSettings.m_xMPSettings;
}

void GLYNT_Core_Data::SetTextField1(const char16_t* pwcText)
{
    if (GLYNT_MPSettings* pxMP = GetCurrentMPSettings())
        SetTextField(pxMP->m_wszTextField1, GLYNT_TEXT_FIELD1_SIZE, pwcText);
}

void GLYNT_Core_Data::SetTextField2(const char16_t* pwcText)
{
    if (GLYNT_MPSettings* pxMP = GetCurrentMPSettings())
        SetTextField(pxMP->m_wszTextField2, GLYNT_TEXT_FIELD2_SIZE, pwcText);
}

void GLYNT_Core_Data::SetTextField3(const char16_t* pwcText)
{
    if (GLYNT_MPSettings* pxMP = GetCurrentMPSettings())
        SetTextField(pxMP->m_wszTextField3, GLYNT_TEXT_FIELD3_SIZE, pwcText);
}

bool GLYNT_Core_Data::AddFriend(const char* pcName)
{
    GLYNT_MPSettings* pxMP = GetCurrentMPSettings();
    if (!pxMP)
        return false;
    GLYNT_MPSettings& rxMP = *pxMP;
    if (rxMP.m_uNumFriends >= GLYNT_MAX_FRIENDS)
        return false;
    CopyNarrow(rxMP.m_aszFriends[rxMP.m_uNumFriends], GLYNT_FRIEND_NAME_SIZE, pcName);
    ++rxMP.m_uNumFriends;
    MarkProfileChanged();
    return true;
}

bool GLYNT_Core_Data::AddFriend(const char16_t* pwcName)
{
    char acName[GLYNT_FRIEND_NAME_SIZE];
    CopyWideToNarrow(acName, GLYNT_FRIEND_NAME_SIZE, pwcName);
    return AddFriend(acName);
}

void GLYNT_Core_Data::RemoveFriend(u32 uIndex)
{
    GLYNT_MPSettings* pxMP = GetCurrentMPSettings();
    if (!pxMP)
        return;
    GLYNT_MPSettings& rxMP = *pxMP;
    if (!TEVRA_VERIFY(uIndex < rxMP.m_uNumFriends, "Friend number too high"))
        return;
    for (u32 u = uIndex; u + 1 < rxMP.m_uNumFriends; ++u)
        std::memcpy(rxMP.m_aszFriends[u], rxMP.m_aszFriends[u + 1], GLYNT_FRIEND_NAME_SIZE);
    --rxMP.m_uNumFriends;
    std::memset(rxMP.m_aszFriends[rxMP.m_uNumFriends], 0, GLYNT_FRIEND_NAME_SIZE);
    MarkProfileChanged();
}

const char* GLYNT_Core_Data::GetFriendName(u32 uIndex) const
{
    const GLYNT_MPSettings* pxMP = GetCurrentMPSettings();
    if (!pxMP || !TEVRA_VERIFY(uIndex < pxMP->m_uNumFriends, "Friend number too high"))
        return "";
    return pxMP->m_aszFriends[uIndex];
}

u32 GLYNT_Core_Data::GetNumFriends() const
{
    const GLYNT_Profile* pxProfile = GetCurrentProfileRecord();
    return pxProfile ? pxProfile->m_xSettings.m_xMPSettings.m_uNumFriends : 0;
}

// ---- Server settings ----

void GLYNT_Core_Data::SetServerName(const char* pcName)
{
    GLYNT_MPOptions& rxOptions = m_xSaveDataCurrent.m_xMPOptions;
    if (NarrowEquals(rxOptions.m_szServerName, GLYNT_SERVER_NAME_SIZE, pcName))
        return;
    CopyNarrow(rxOptions.m_szServerName, GLYNT_SERVER_NAME_SIZE, pcName);
    m_bSettingsChanged = true;
}

void GLYNT_Core_Data::SetServerMessage(const char* pcMessage)
{
    GLYNT_MPOptions& rxOptions = m_xSaveDataCurrent.m_xMPOptions;
    if (NarrowEquals(rxOptions.m_szServerMessage, GLYNT_SERVER_MESSAGE_SIZE, pcMessage))
        return;
    CopyNarrow(rxOptions.m_szServerMessage, GLYNT_SERVER_MESSAGE_SIZE, pcMessage);
    m_bSettingsChanged = true;
}

const char* GLYNT_Core_Data::GetServerName() const
{
    return m_xSaveDataCurrent.m_xMPOptions.m_szServerName;
}

const char* GLYNT_Core_Data::GetServerMessage() const
{
    return m_xSaveDataCurrent.m_xMPOptions.m_szServerMessage;
}

void GLYNT_Core_Data::SetIsRanked(bool bRanked)
{
    Store<u8>(m_xSaveDataCurrent.m_xMPOptions.m_bIsRanked, bRanked ? 1 : 0);
}

void GLYNT_Core_Data::SetMinRank(s32 iRank)
{
    Store(m_xSaveDataCurrent.m_xMPOptions.m_uMinRank, iRank);
}

void GLYNT_Core_Data::SetMaxRank(s32 iRank)
{
    Store(m_xSaveDataCurrent.m_xMPOptions.m_uMaxRank, iRank);
}

void GLYNT_Core_Data::SetOption0(s32 iValue)
{
    Store(m_xSaveDataCurrent.m_xMPOptions.m_iOption0, iValue);
}

void GLYNT_Core_Data::SetOption8(s32 iValue)
{
    Store(m_xSaveDataCurrent.m_xMPOptions.m_iOption8, iValue);
}

void GLYNT_Core_Data::SetOption252(s32 iValue)
{
    Store(m_xSaveDataCurrent.m_xMPOptions.m_iOption252, iValue);
}

// ---- Game type and rules ----

void GLYNT_Core_Data::SetGameType(s32 eGameType)
{
    if (!TEVRA_VERIFY(eGameType >= 0 && eGameType < GLYNT_NUM_GAME_TYPES, "Invalid Game Type."))
        return;
    m_eGameType = eGameType;
}

u32 GLYNT_Core_Data::GetGameRulesIndex(s32 eGameType)
{
    if (!TEVRA_VERIFY(eGameType >= 0 && eGameType < GLYNT_NUM_PLAYABLE_GAME_TYPES, "Invalid Game Type."))
        return 0;
    return s_auRecordOfGameType[eGameType];
}

GLYNT_Core_Data_GameRules& GLYNT_Core_Data::GetCurrentGameRules()
{
    return GetGameRules(m_eGameType);
}

GLYNT_Core_Data_GameRules& GLYNT_Core_Data::GetGameRules(s32 eGameType)
{
    return m_axGameRules[GetGameRulesIndex(eGameType)];
}

GLYNT_Core_Data_GameRules& GLYNT_Core_Data::GetGameRulesRecord(u32 uRecord)
{
    if (!TEVRA_VERIFY(uRecord < NUM_GAME_RULES, "Invalid Game Type."))
        uRecord = 0;
    return m_axGameRules[uRecord];
}

s32 GLYNT_Core_Data::ParseGameType(const char16_t* pwcText)
{
    return GLYNT_ParseGameTypeName(pwcText);
}

const char* GLYNT_Core_Data::GetModeName() const
{
    return GLYNT_GetGameTypeName(m_eGameType);
}

void GLYNT_Core_Data::SetWeaponsRestricted(u32 uGameTypeMask, u32 uWeaponMask, bool bRestricted)
{
    for (s32 eType = GLYNT_GAME_TYPE_DM; eType < GLYNT_NUM_PLAYABLE_GAME_TYPES; ++eType)
    {
        if (uGameTypeMask & (1u << eType))
            GetGameRules(eType).SetWeaponsRestricted(uWeaponMask, bRestricted);
    }
}

void GLYNT_Core_Data::SetSkillsRestricted(u32 uGameTypeMask, u32 uSkillMask, bool bRestricted)
{
    for (s32 eType = GLYNT_GAME_TYPE_DM; eType < GLYNT_NUM_PLAYABLE_GAME_TYPES; ++eType)
    {
        if (uGameTypeMask & (1u << eType))
            GetGameRules(eType).SetSkillsRestricted(uSkillMask, bRestricted);
    }
}

void GLYNT_Core_Data::SetSkillLimits(u32 uGameTypeMask, u32 uSkillMask, s32 iPlayers)
{
    for (s32 eType = GLYNT_GAME_TYPE_DM; eType < GLYNT_NUM_PLAYABLE_GAME_TYPES; ++eType)
    {
        if (uGameTypeMask & (1u << eType))
            GetGameRules(eType).SetSkillLimits(uSkillMask, iPlayers);
    }
}

// ---- Game set-up ----

u32 GLYNT_Core_Data::GetPlayerLimit() const
{
    return m_uMaxPlayers;
}

void GLYNT_Core_Data::SetMaxPlayers(u32 uCount)
{
    m_uMaxPlayers = uCount < MIN_PLAYERS ? MIN_PLAYERS : (uCount > MAX_PLAYERS ? MAX_PLAYERS : uCount);
}

void GLYNT_Core_Data::SetJoinAddress(const char16_t* pwcAddress)
{
    CopyWideToNarrow(m_szJoinAddress, JOIN_ADDRESS_SIZE, pwcAddress);
}

void GLYNT_Core_Data::SetJoinAddressForNetworkGame(const char16_t* pwcAddress)
{
    SetJoinAddress(pwcAddress);
    m_bHost = false;
    m_bNetworkGame = true;
    if (m_uNumLocalPlayers < 1)
        m_uNumLocalPlayers = 1;
}

const char16_t* GLYNT_Core_Data::GetJoinAddress()
{
    for (u32 u = 0; u < JOIN_ADDRESS_SIZE; ++u)
        m_wszJoinAddress[u] = Tevra_String::WidenChar(m_szJoinAddress[u]);
    m_wszJoinAddress[JOIN_ADDRESS_SIZE - 1] = u'\0';
    return m_wszJoinAddress;
}

void GLYNT_Core_Data::RequestHost()
{
    m_bNetworkGame = true;
    m_bHost = true;
    if (m_eGameType == GLYNT_GAME_TYPE_SINGLEPLAYER)
        m_eGameType = GLYNT_GAME_TYPE_DM;
    m_bStartRequested = true;
    if (GetRotationSize() > 0)
    {
        ResetRotation();
        m_pxCurrentMission = GetRotationSlot(0);
    }
}

void GLYNT_Core_Data::RequestJoin(const char* pcAddress)
{
    m_bNetworkGame = true;
    m_bHost = false;
    CopyNarrow(m_szJoinAddress, JOIN_ADDRESS_SIZE, pcAddress);
    if (m_uNumLocalPlayers < 1)
        m_uNumLocalPlayers = 1;
    m_bStartRequested = true;
}

// ---- Plain values ----

GLYNT_LocalPlayerSlot& GLYNT_Core_Data::GetLocalPlayerSlot(u32 uPlayer)
{
    if (!TEVRA_VERIFY(uPlayer < MAX_LOCAL_PLAYERS, "Invalid player index"))
        uPlayer = 0;
    return m_axLocalPlayers[uPlayer];
}

void GLYNT_Core_Data::SetBulletShovePower(f32 fPower)
{
    m_fBulletShovePower = ClampF32(fPower, 0.0f, MAX_BULLET_SHOVE_POWER);
}
