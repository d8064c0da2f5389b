#pragma once
// GLYNT_HUDItem_NoPausePage: the in-play page ("Playing"), open while the player plays. In a campaign game it holds
// the mission's objectives, shown while the player asks for them, and the squad's command wheel, shown and given the
// menu focus while the player calls it up (and hidden while the objectives are); the event feed keeps to the top of
// the screen above it.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_MenuPage.h"

class GLYNT_HUDItem_CommandWheel;
class GLYNT_HUDItem_ListObjectives;
class GLYNT_HUDItem_StatPanel;

class GLYNT_HUDItem_NoPausePage : public GLYNT_HUDItem_MenuPage
{
public:
    GLYNT_HUDItem_NoPausePage(GLYNT_HUDItem* pxParent, s32 iClass, bool bCampaign);

    bool UpdateSelf() override;
    void Open() override;
    s32 GetMessageBoxPlacement() const override { return 1; }

    // The wheel is shown (and takes the focus) or hidden at once; the choice is kept.
    void ShowCommandWheel(bool bShow);
    void ShowObjectives(bool bShow);
    bool IsCommandWheelShown() const { return m_bWheelShown; }
    GLYNT_HUDItem_CommandWheel* GetCommandWheel() const { return m_pxWheel; }
    GLYNT_HUDItem_ListObjectives* GetObjectivesList() const { return m_pxObjectives; }
    // The status panels of a multiplayer game, each shown in the game mode it is for (top score and leader time in
    // none).
    enum eStatusPanel : s32
    {
        PANEL_PLAYER_SCORE,
        PANEL_TOP_SCORE,
        PANEL_TEAM_SCORE,
        PANEL_ENEMY_SCORE,
        PANEL_TEAM_CARRIERS,
        PANEL_ENEMY_CARRIERS,
        PANEL_PLAYER_TIME,
        PANEL_LEADER_TIME,
        PANEL_TEAM_TIME,
        PANEL_ENEMY_TIME,
        PANEL_TEAM_HILL,
        PANEL_ENEMY_HILL,
        PANEL_TEAM_CARRIER,
        PANEL_ENEMY_CARRIER,
        NUM_STATUS_PANELS
    };
    // The game type a panel shows in; -1 for none.
    static s32 GetStatusPanelGameType(s32 ePanel);
    GLYNT_HUDItem_StatPanel* GetStatusPanel(s32 ePanel) const;
    GLYNT_HUDItem_StatPanel* GetTeamScorePanel() const { return GetStatusPanel(PANEL_TEAM_SCORE); }
    GLYNT_HUDItem_StatPanel* GetEnemyScorePanel() const { return GetStatusPanel(PANEL_ENEMY_SCORE); }
    bool AreObjectivesShown() const { return m_bObjectivesShown; }

private:
    GLYNT_HUDItem_ListObjectives* m_pxObjectives = nullptr;
    GLYNT_HUDItem_CommandWheel* m_pxWheel = nullptr;
    GLYNT_HUDItem_StatPanel* m_apxPanels[NUM_STATUS_PANELS] = {};
    bool m_bWheelShown = false;
    bool m_bObjectivesShown = false;
};
