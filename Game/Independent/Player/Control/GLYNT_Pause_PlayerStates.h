#pragma once
// GLYNT_Pause_PlayerStates: which page of the in-game menu desktop one local player sees (join, spectate, the
// respawn countdown, in play, dying, calling a medic, dead, awards). The client's player state owns one, switches
// it as the player's state changes and runs its update each frame; in play the update posts the hill-zone
// announcements, and with the developer's bot controls a bot joins the game by itself.
//
// The desktop and the score queries belong to the HUD and the score system; each is installed here and every call
// is skipped while it is missing. Without a desktop there is no join or dead page to choose from: in multiplayer
// games the player then asks to play at once, as the dead page does for a player whose choices are stored.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class GLYNT_PauseDesktop;
class GLYNT_PlayerInfo;
class GLYNT_PlayerState_Client;

class GLYNT_Pause_PlayerStates
{
public:
    enum eState : s32
    {
        STATE_NONE = 0,
        STATE_JOINGAME = 1,
        STATE_SPECTATE = 2,
        STATE_RESPAWNING = 3,
        STATE_PLAYING = 4,
        STATE_DYING = 5,
        STATE_CALLMEDIC = 6,
        STATE_DEAD = 7,
        STATE_AWARDS = 8,
    };

    static constexpr f32 MENU_HOLD_SECONDS = 0.3f;
    static constexpr f32 CALL_MEDIC_WAIT_SECONDS = 10.0f;
    // Without a desktop, a request to come into play the host has not acted on is made again after this long.
    static constexpr f32 PAGELESS_REQUEST_SECONDS = 2.0f;
    static constexpr s32 TEXT_TEAM_ALPHA = 1289;
    static constexpr s32 TEXT_TEAM_BETA = 1288;
    static constexpr s32 TEXT_HILL_ENTERED = 1316;
    static constexpr s32 TEXT_HILL_LEFT = 1317;

    // The score system's answers the in-play update needs.
    struct ScoreHooks
    {
        bool (*pfnHasTeamScores)(s32 iTeam, s32 iOtherTeam) = nullptr;
        bool (*pfnHasPlayerScore)(Tevra_Guid uPlayer) = nullptr;
        // Whether the player stands in the first hill zone (team king of the hill).
        bool (*pfnIsPlayerInHillZone)(Tevra_Guid uPlayer) = nullptr;
    };

    // What the player state tells the menu each frame, for the desktop to show.
    struct MenuInputs
    {
        s32 iScoreboard = -1; // 0 the game has ended, 1 the key is held, -1 nothing said
        bool bEntitySelected = false;
        bool bChatOpen = false;
        bool bLagging = false;
        bool bIdleWarning = false;
        char16_t awcIcon[2] = {};
        s32 iWeaponValue = 0;
    };

    explicit GLYNT_Pause_PlayerStates(GLYNT_PlayerState_Client& rxPlayerState);
    virtual ~GLYNT_Pause_PlayerStates() = default;
    GLYNT_Pause_PlayerStates(const GLYNT_Pause_PlayerStates&) = delete;
    GLYNT_Pause_PlayerStates& operator=(const GLYNT_Pause_PlayerStates&) = delete;

    static void SetDesktop(GLYNT_PauseDesktop* pxDesktop);
    static GLYNT_PauseDesktop* GetDesktop();
    static void SetScoreHooks(const ScoreHooks& xHooks);

    // The owning controller's local player index (0..3).
    s32 GetPlayerIndex() const;

    // Opens the page of the state (the same state again: nothing). A state above 8 is reported and ignored.
    void SetState(s32 iState);
    void SetJoinGameState() { SetState(STATE_JOINGAME); }
    void SetSpectateState() { SetState(STATE_SPECTATE); }
    // The same for 3..8, true (and nothing done) when already in the state.
    bool EnterState(s32 iState);
    s32 GetState() const { return m_iState; }
    f32 GetTimeInState() const { return m_fTimeInState; }

    void Update();
    // The menu hold: counts down by the real frame time, held at 0.3 s while the pause page is open. Returns
    // whether the menu counts as shown.
    bool UpdateMenuTimer();
    // True unless the player is in play with no menu shown.
    bool IsMenuShowing() const { return m_iState != STATE_PLAYING || m_bMenuShown; }

    // Forwarders to the desktop for this player.
    void OpenScoreboardPage();
    void OpenGamePage();
    void OpenStateInterruptPage();
    void SetSharedPageOpen(bool bOpen);

    MenuInputs& GetMenuInputs() { return m_xMenuInputs; }
    const MenuInputs& GetMenuInputs() const { return m_xMenuInputs; }
    bool WasBotSpawnRequested() const { return m_bSpawnParametersSent; }
    // Sends the player's spawn choices and asks to come into play once the host has taken them (the dead page's
    // way back for a player who has chosen). False when the request is not valid.
    bool SendSpawnChoices(const GLYNT_PlayerInfo& rxInfo);

private:
    void UpdateInPlay();
    void UpdateBotJoin();
    void UpdateJoinWithoutDesktop();
    // Once the sent spawn choices are taken, asks for the respawn (once).
    void UpdateRespawnAfterChoices();
    // The scoreboard follows its key while the game runs.
    void UpdateScoreboard();
    void UpdateArmoury();
    void OpenPage(s32 iState, s32 iPlayer);

    GLYNT_PlayerState_Client& m_rxPlayerState;
    bool m_bMenuShown;
    f32 m_fMenuHoldTime;
    bool m_bInHillZone;
    f32 m_fTimeInState;
    s32 m_iState;
    f32 m_fStateRequested;
    bool m_bSpawnParametersSent;
    bool m_bScoreboardShown = false;
    bool m_bArmouryShown = false;
    MenuInputs m_xMenuInputs;
};
