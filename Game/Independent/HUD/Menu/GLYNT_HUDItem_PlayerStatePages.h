#pragma once
// The pages of the player states a player passes through between joining and playing again, one per slot of his
// pause desktop: joining (come in or watch), spectating, waiting to respawn (the wave countdown), calling for a
// medic, dead (the spawn choices) and the join page that wraps the dead page. Each button press opens a request
// page that asks the host; a flag stops a second request until the page opens again.

#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_MenuPage.h"

class GLYNT_HUDItem_BufferedTextBox;
class GLYNT_HUDItem_HelpLine;
class GLYNT_HUDItem_MenuFooter;
class GLYNT_HUDItem_SkillSelector;
class GLYNT_HUDItem_SpawnZoneSelector;
class GLYNT_HUDItem_SpectateTargetSelector;
class GLYNT_HUDItem_TeamSelector;
class GLYNT_HUDItem_TextSelector;
class GLYNT_HUDItem_WeaponSlotSelector;
class GLYNT_HUDItem_SpawnParamsRequestPage;
class GLYNT_HUDItem_StateRequestPage;

namespace GLYNT_PlayerStatePageText
{
// The wave countdown's text: n = whole seconds to the next wave + 1; text 505 when n is 5 or less, else 504,
// formatted with n into the buffer. Answers the text ID.
s32 FormatWaveCountdown(f32 fSecondsToWave, char16_t* pwcOut, u32 uCapacity);
s32 WaveCountdownSeconds(f32 fSecondsToWave);
// A page's footer with its hints (0 hides it).
void SetFooter(GLYNT_HUDItem_MenuPage& rxPage, u32 uHints);
} // namespace GLYNT_PlayerStatePageText

class GLYNT_HUDItem_JoinGamePage : public GLYNT_HUDItem_MenuPage
{
public:
    static constexpr s32 TEXT_TITLE = 1059;
    static constexpr u32 HINTS = 0x40000011;

    GLYNT_HUDItem_JoinGamePage(GLYNT_HUDItem* pxParent, s32 iClass);

    bool UpdateSelf() override;
    GLYNT_HUDInputResult OnAccept() override;
    GLYNT_HUDInputResult OnAlternate() override;
    void Open() override;

    bool IsAccepted() const { return m_bAccepted; }
    bool IsSpectating() const { return m_bSpectating; }

private:
    GLYNT_HUDItem_StateRequestPage* m_pxJoinRequest;
    GLYNT_HUDItem_StateRequestPage* m_pxSpectateRequest;
    bool m_bAccepted = false;
    bool m_bSpectating = false;
};

class GLYNT_HUDItem_SpectatorPage : public GLYNT_HUDItem_MenuPage
{
public:
    static constexpr s32 TEXT_TITLE = 1060;
    static constexpr u32 HINTS = 0x40000001;

    GLYNT_HUDItem_SpectatorPage(GLYNT_HUDItem* pxParent, s32 iClass);

    bool UpdateSelf() override;
    GLYNT_HUDInputResult OnAccept() override;
    s32 GetMessageBoxPlacement() const override { return 1; }
    void Open() override;

    bool IsRequested() const { return m_bRequested; }

    GLYNT_HUDItem_SpectateTargetSelector* GetTargetSelector() const { return m_pxTarget; }

private:
    GLYNT_HUDItem_SpectateTargetSelector* m_pxTarget;
    GLYNT_HUDItem_StateRequestPage* m_pxJoinRequest;
    bool m_bRequested = false;
};

class GLYNT_HUDItem_RespawningPage : public GLYNT_HUDItem_MenuPage
{
public:
    static constexpr s32 TEXT_CANNOT_SPAWN = 503;

    GLYNT_HUDItem_RespawningPage(GLYNT_HUDItem* pxParent, s32 iClass);

    bool UpdateSelf() override;
    // The title for a spawn error (0 none: hidden; 2, 4, 5 cannot spawn; 3 the wave countdown) and the seconds to
    // the next wave; any other error is reported and hides the title.
    void ShowSpawnError(s32 iSpawnError, f32 fSecondsToWave);

    GLYNT_HUDItem_SpectateTargetSelector* GetTargetSelector() const { return m_pxTarget; }

private:
    GLYNT_HUDItem_SpectateTargetSelector* m_pxTarget;
    char16_t m_awcTitle[64] = {};
};

class GLYNT_HUDItem_CallMedicPage : public GLYNT_HUDItem_MenuPage
{
public:
    static constexpr s32 TEXT_TITLE = 1061;
    static constexpr f32 FOOTER_AFTER_SECONDS = 2.0f;
    static constexpr u32 HINTS_MEDIC_COMING = 0x40000010;
    static constexpr u32 HINTS_NO_MEDIC = 0x40000012;

    GLYNT_HUDItem_CallMedicPage(GLYNT_HUDItem* pxParent, s32 iClass);

    bool UpdateSelf() override;
    GLYNT_HUDInputResult OnAccept() override;
    GLYNT_HUDInputResult OnAlternate() override;
    void Close() override;
    void Open() override;

    // The footer's hints for the time the page has been open and whether a medic is coming; 0 while a request
    // is pending.
    u32 FooterHints(f32 fTimeOpen, bool bMedic) const;
    f32 GetTimeOpen() const { return m_fTimeOpen; }

private:
    GLYNT_HUDItem_StateRequestPage* m_pxGiveUpRequest;
    GLYNT_HUDItem_StateRequestPage* m_pxSpectateRequest;
    GLYNT_HUDItem_BufferedTextBox* m_pxReinforcements;
    f32 m_fTimeOpen = 0.0f;
    bool m_bAccepted = false;
    bool m_bSpectating = false;
};

class GLYNT_HUDItem_DeadPage : public GLYNT_HUDItem_MenuPage
{
public:
    static constexpr s32 TEXT_TITLE = 1063;
    static constexpr u32 HINTS_RESPAWN = 0x40000000;
    static constexpr u32 HINTS_JOIN = 0x40000011;
    static constexpr s32 NUM_ROWS = 7;
    static constexpr s32 NUM_WEAPON_SLOTS = 3;

    GLYNT_HUDItem_DeadPage(GLYNT_HUDItem* pxParent, s32 iClass, bool bRespawnMode);

    bool IsModal() const override { return true; }
    bool UpdateSelf() override;
    bool Reset() override;
    // The spawn zone while it is offered, else the primary weapon.
    GLYNT_HUDItem* GetFocusTarget() override;
    GLYNT_HUDInputResult OnAccept() override;
    GLYNT_HUDInputResult OnAlternate() override;
    GLYNT_HUDInputResult OnBack() override;
    void Close() override;
    void Open() override;

    bool IsRespawnMode() const { return m_bRespawnMode; }
    bool IsAccepted() const { return m_bAccepted; }
    GLYNT_HUDItem_SpawnParamsRequestPage* GetSpawnRequestPage() const { return m_pxSpawnRequest; }
    GLYNT_HUDItem_HelpLine* GetHelpLine() const { return m_pxHelpLine; }
    GLYNT_HUDItem_SpawnZoneSelector* GetSpawnZoneSelector() const { return m_pxSpawnZone; }
    GLYNT_HUDItem_TeamSelector* GetTeamSelector() const { return m_pxTeam; }
    GLYNT_HUDItem_SkillSelector* GetSkillSelector() const { return m_pxSkill; }
    // Slots 1, 2 and 6 in that order.
    GLYNT_HUDItem_WeaponSlotSelector* GetWeaponSelector(s32 iIndex) const
    {
        return iIndex >= 0 && iIndex < NUM_WEAPON_SLOTS ? m_apxWeapons[iIndex] : nullptr;
    }

private:
    // Sends the choices of a respawning player; true when there was a local player to send them for.
    bool SendChoices();
    void RefreshInfo();
    void StoreInfo() const;
    // The rows, and which selectors this game and mode offer.
    void LayOutRows();
    void ShowOfferedSelectors();

    GLYNT_PlayerInfo m_xInfo;
    GLYNT_HUDItem_HelpLine* m_pxHelpLine;
    GLYNT_HUDItem_SpawnZoneSelector* m_pxSpawnZone;
    GLYNT_HUDItem_TeamSelector* m_pxTeam;
    GLYNT_HUDItem_SkillSelector* m_pxSkill;
    GLYNT_HUDItem_WeaponSlotSelector* m_apxWeapons[NUM_WEAPON_SLOTS];
    GLYNT_HUDItem_StateRequestPage* m_pxSpectateRequest;
    GLYNT_HUDItem_SpawnParamsRequestPage* m_pxSpawnRequest = nullptr;
    bool m_bRespawnMode;
    bool m_bAccepted = false;
    bool m_bBacked = false;
};

class GLYNT_HUDItem_JoinPage : public GLYNT_HUDItem_MenuPage
{
public:
    GLYNT_HUDItem_JoinPage(GLYNT_HUDItem* pxParent, s32 iClass);
    void Open() override;
    GLYNT_HUDItem_DeadPage* GetDeadPage() const { return m_pxDeadPage; }

private:
    GLYNT_HUDItem_DeadPage* m_pxDeadPage;
};
