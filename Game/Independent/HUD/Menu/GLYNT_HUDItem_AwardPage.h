#pragma once
// GLYNT_HUDItem_AwardPage: the page a player sees when a multiplayer game ends. It waits for the awards' results
// (state 0), shows the player's outcome ("You won", ...) for up to 5 s (state 1), then the scoreboard panel
// (state 2) until the page closes; without results it goes on to the scoreboard after 10 s. Accepting on the
// scoreboard asks once per opening for a restart when this machine runs the game.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_MenuPage.h"

class GLYNT_HUDItem_BufferedTextBox;
class GLYNT_HUDItem_ScoreboardPanel;

class GLYNT_HUDItem_AwardPage : public GLYNT_HUDItem_MenuPage
{
public:
    enum eState : s32
    {
        STATE_WAITING = 0,
        STATE_OUTCOME = 1,
        STATE_SCOREBOARD = 2,
    };
    static constexpr s32 TEXT_TITLE = 1057;
    static constexpr f32 WAIT_SECONDS = 10.0f;
    static constexpr f32 OUTCOME_SECONDS = 5.0f;
    static constexpr s32 SOUND_OUTCOME = 1117;
    static constexpr s32 SOUND_SCOREBOARD = 1121;
    static constexpr u32 HINTS_ON_SERVER = 0x40000008u;
    static constexpr u32 HINTS = 0x40000000u;
    static constexpr u32 OUTCOME_CAPACITY = 100;

    // What the page asks of the game above the menus; installed by the game's start-up. Without them this machine
    // runs no game and no restart is asked for.
    struct Hooks
    {
        bool (*pfnIsGameRunningOnServer)() = nullptr;
        bool (*pfnRequestRestart)() = nullptr;
    };
    static void SetHooks(const Hooks& rxHooks);

    GLYNT_HUDItem_AwardPage(GLYNT_HUDItem* pxParent, s32 iClass);

    bool UpdateSelf() override;
    GLYNT_HUDItem* GetFocusTarget() override;
    GLYNT_HUDInputResult OnAccept() override;
    void Open() override;

    // Unless forced, going to the current state does nothing; otherwise the state's entry work runs again.
    void GoToState(s32 iState, bool bForce = false);

    s32 GetState() const { return m_iState; }
    bool IsRestartRequested() const { return m_bRestartRequested; }
    GLYNT_HUDItem_BufferedTextBox* GetOutcomeBox() const { return m_pxOutcome; }
    GLYNT_HUDItem_ScoreboardPanel* GetPanel() const { return m_pxPanel; }

    // The player's end-of-game text into the buffer; false when there is none yet.
    static bool GetOutcomeText(s32 iPlayer, char16_t* pwcOut, u32 uCapacity);

private:
    void UpdateWaiting();
    void UpdateOutcome();
    void UpdateScoreboard();
    void SetFooterHints(u32 uHints, bool bShown);
    void SetOutcomeScale();

    s32 m_iState = STATE_WAITING;
    bool m_bEntered = false;
    f32 m_fTimeInState = 0.0f;
    bool m_bRestartRequested = false;
    GLYNT_HUDItem_BufferedTextBox* m_pxOutcome = nullptr;
    GLYNT_HUDItem_ScoreboardPanel* m_pxPanel = nullptr;
    s32 m_iClass;
};
