#pragma once
// GLYNT_HUDItem_GameDesktop: the one root of the in-game menus. It holds a pause desktop per local player (that
// player's part of the screen and page table), the shared pause desktop, and each player's input router. The game
// core makes it when it sets up the local players, updates and draws it (two passes) each frame and destroys it
// at game end; the player states open pages through it (it is their GLYNT_PauseDesktop).

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_Desktop.h"
#include "Game/Independent/Player/Control/GLYNT_PauseDesktop.h"

class GLYNT_HUDItem_PlayerPauseDesktop;
class GLYNT_HUDItem_SharedPauseDesktop;
class GLYNT_HUDPlayerInputs;

class GLYNT_HUDItem_GameDesktop : public GLYNT_HUDItem_Desktop, public GLYNT_PauseDesktop
{
public:
    static constexpr s32 MAX_PLAYERS = 4;
    static constexpr s32 GAME_DESKTOP_PLAYER = 5;
    static constexpr u32 SOUND_SCOREBOARD = 1121;

    // ---- The global desktop ----
    // Makes the desktop for iPlayerCount local players (limited to 1..4) and installs it for the player states.
    static void Initialise(s32 iPlayerCount);
    static GLYNT_HUDItem_GameDesktop* Get();
    static bool Exists();
    static void Destroy();
    // The per-frame step: update, then the two draw passes.
    static void UpdateDesktop();
    static void DrawFirstPass();
    static void DrawSecondPass();
    // The menu key code of an action for the attached controls (a joystick when one is attached).
    static s32 GetMenuKey(s32 iAction);
    static bool IsJoystickAttached();
    // Told of each announcement posted for a player (-1: every player) (a scripted run prints them).
    using AnnouncementHook = void (*)(s32 iText, s32 iArgument, s32 iPlayer);
    static void SetAnnouncementHook(AnnouncementHook pfnHook);

    explicit GLYNT_HUDItem_GameDesktop(s32 iPlayerCount);
    ~GLYNT_HUDItem_GameDesktop() override;

    // ---- Per player (index 0..count-1; any other index is reported and changes nothing) ----
    void OpenJoinGamePage(s32 iPlayer) override;
    void OpenSpectatePage(s32 iPlayer) override;
    void OpenRespawningPage(s32 iPlayer) override;
    void OpenPlayingPage(s32 iPlayer) override;
    void OpenDyingPage(s32 iPlayer) override;
    void OpenCallMedicPage(s32 iPlayer) override;
    void OpenDeadPage(s32 iPlayer) override;
    void OpenAwardsPage(s32 iPlayer) override;
    void SetSpawnParamsPageOpen(s32 iPlayer, bool bOpen) override;
    void SetScoreboardPageOpen(s32 iPlayer, bool bOpen);
    void SetStateInterruptPageOpen(s32 iPlayer, bool bOpen);
    // The command wheel of the player's in-play page, while that page is open and nothing modal covers it.
    void ShowCommandWheel(s32 iPlayer, bool bShow);
    // The objectives list of the player's in-play page, on the same condition.
    void ShowObjectives(s32 iPlayer, bool bShow);
    bool IsInputRootModal(s32 iPlayer) const;
    GLYNT_HUDItem_MenuPage* GetPlayerInputRoot(s32 iPlayer) const;
    GLYNT_HUDItem* GetPlayerDefaultFocus(s32 iPlayer) const;
    GLYNT_HUDPlayerInputs* GetPlayerInputs(s32 iPlayer) const;
    GLYNT_HUDItem_PlayerPauseDesktop* GetPlayerDesktop(s32 iPlayer) const;
    GLYNT_HUDItem_SharedPauseDesktop* GetSharedDesktop() const { return m_pxSharedDesktop; }
    s32 GetPlayerCount() const { return m_iPlayerCount; }

    // ---- One player or all (-1) ----
    void PostAnnouncement(s32 iText, s32 iArgument, s32 iPlayer) override;
    void RefreshPlayingPage(s32 iPlayer) override;
    void RefreshScoreItem(s32 iPlayer) override;

    // ---- What the player states ask for ----
    // Toggles: open when closed, closed when open.
    void OpenScoreboardPage(s32 iPlayer) override;
    void OpenGamePage(s32 iPlayer) override;
    void OpenStateInterruptPage(s32 iPlayer) override;
    void SetSharedPageOpen(bool bOpen, s32 iPlayer) override;
    bool IsPausePageOpen(s32 iPlayer) override;
    bool HandlesJoining() const override;
    // The scoreboard key: the scoreboard page in a multiplayer game, the in-play page's objectives otherwise.
    void ShowScoreboard(s32 iPlayer, bool bShown) override;

    // ---- Shared pages (nothing when the shared desktop or the page is missing) ----
    void SetConnectionPageOpen(bool bOpen);
    void SetSharedPausePageOpen(bool bOpen);
    void SetChatBoxOpen(bool bOpen, s32 iMode);

    bool UpdateSelf() override;
    bool DrawSelf() override;
    void Open() override;
    s32 GetDesktopPlayer() const override;

private:
    bool CheckPlayer(s32 iPlayer) const;
    void OpenStatePage(s32 iPlayer, s32 iSlot);
    void DrawPass(s32 iPass);

    GLYNT_HUDItem_SharedPauseDesktop* m_pxSharedDesktop = nullptr;
    GLYNT_HUDItem_PlayerPauseDesktop* m_apxPlayerDesktops[MAX_PLAYERS] = {};
    GLYNT_HUDPlayerInputs* m_apxInputs[MAX_PLAYERS] = {};
    s32 m_iPlayerCount = 1;
};
