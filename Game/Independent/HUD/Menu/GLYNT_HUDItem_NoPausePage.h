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
    // The status panels of a multiplayer game: the two sides' scores (shown in team deathmatch).
    GLYNT_HUDItem_StatPanel* GetTeamScorePanel() const { return m_pxTeamScore; }
    GLYNT_HUDItem_StatPanel* GetEnemyScorePanel() const { return m_pxEnemyScore; }
    bool AreObjectivesShown() const { return m_bObjectivesShown; }

private:
    GLYNT_HUDItem_ListObjectives* m_pxObjectives = nullptr;
    GLYNT_HUDItem_CommandWheel* m_pxWheel = nullptr;
    GLYNT_HUDItem_StatPanel* m_pxTeamScore = nullptr;
    GLYNT_HUDItem_StatPanel* m_pxEnemyScore = nullptr;
    bool m_bWheelShown = false;
    bool m_bObjectivesShown = false;
};
