/*
 * Runs the in-play page by turning stored requests and the current game type into what is visible.
 * The constructor makes the widgets hidden, and which of them exist depends on the game type and
 * the network. The Show methods record a request and act on it at once; UpdateSelf then compares
 * the panels and the wheel with what should show and changes only what differs. Widgets that were
 * not made stay null, so they are tested before use.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_NoPausePage.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_CommandWheel.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ListObjectives.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_StatPanelKinds.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDLayout.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDPlayerInputs.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Network/Tevra_Network.h"

GLYNT_HUDItem_NoPausePage::GLYNT_HUDItem_NoPausePage(GLYNT_HUDItem* pxParent, s32 iClass, bool bCampaign)
    : GLYNT_HUDItem_MenuPage(u"Playing", pxParent, iClass, 0)
{
    SetTitle(u"");
    // A network game's client learns its game type after its pages are made: its page has the panels too.
    if (!bCampaign || Tevra_Network::IsNetworkInitialised())
    {
        // Each index must match its enum value, since GetStatusPanelGameType looks up the game
        // type by the same number. A campaign page made without a network leaves all these entries
        // null.
        m_apxPanels[PANEL_PLAYER_SCORE] = TEVRA_NEW GLYNT_HUDItem_PlayerScorePanel(this, iClass);
        m_apxPanels[PANEL_TOP_SCORE] = TEVRA_NEW GLYNT_HUDItem_TopScorePanel(this, iClass);
        m_apxPanels[PANEL_TEAM_SCORE] = TEVRA_NEW GLYNT_HUDItem_TeamScorePanel(this, iClass);
        m_apxPanels[PANEL_ENEMY_SCORE] = TEVRA_NEW GLYNT_HUDItem_EnemyScorePanel(this, iClass);
        m_apxPanels[PANEL_TEAM_CARRIERS] = TEVRA_NEW GLYNT_HUDItem_TeamCarriersPanel(this, iClass);
        m_apxPanels[PANEL_ENEMY_CARRIERS] = TEVRA_NEW GLYNT_HUDItem_EnemyCarriersPanel(this, iClass);
        m_apxPanels[PANEL_PLAYER_TIME] = TEVRA_NEW GLYNT_HUDItem_PlayerTimePanel(this, iClass);
        m_apxPanels[PANEL_LEADER_TIME] = TEVRA_NEW GLYNT_HUDItem_LeaderTimePanel(this, iClass);
        m_apxPanels[PANEL_TEAM_TIME] = TEVRA_NEW GLYNT_HUDItem_TeamTimePanel(this, iClass);
        m_apxPanels[PANEL_ENEMY_TIME] = TEVRA_NEW GLYNT_HUDItem_EnemyTimePanel(this, iClass);
        m_apxPanels[PANEL_TEAM_HILL] = TEVRA_NEW GLYNT_HUDItem_TeamHillPanel(this, iClass);
        m_apxPanels[PANEL_ENEMY_HILL] = TEVRA_NEW GLYNT_HUDItem_EnemyHillPanel(this, iClass);
        m_apxPanels[PANEL_TEAM_CARRIER] = TEVRA_NEW GLYNT_HUDItem_TeamCarrierPanel(this, iClass);
        m_apxPanels[PANEL_ENEMY_CARRIER] = TEVRA_NEW GLYNT_HUDItem_EnemyCarrierPanel(this, iClass);
        for (s32 i = 0; i < NUM_STATUS_PANELS; ++i)
            if (m_apxPanels[i])
            {
                // Even panels go to rectangle A and odd ones to B: team score is 2 and takes A,
                // enemy score is 3 and takes B. Panels share these places, which works because one
                // game type shows at most one even and one odd panel.
                const s32 eRect = i % 2 == 0 ? GLYNT_HUDLayout::STATUS_PANELS_A : GLYNT_HUDLayout::STATUS_PANELS_B;
                m_apxPanels[i]->MoveTo(GLYNT_HUDLayout::Get(eRect, iClass), true);
                m_apxPanels[i]->SetVisible(false, true);
            }
    }
    // Outside a campaign the objectives and wheel pointers stay null.
    if (!bCampaign)
        return;
    m_pxObjectives = TEVRA_NEW GLYNT_HUDItem_ListObjectives(this, iClass);
    if (m_pxObjectives)
    {
        m_pxObjectives->MoveTo(GLYNT_HUDLayout::Get(GLYNT_HUDLayout::OBJECTIVES_LIST, iClass), true);
        m_pxObjectives->SetVisible(false, true);
    }
    m_pxWheel = TEVRA_NEW GLYNT_HUDItem_CommandWheel(this, iClass);
    if (m_pxWheel)
    {
        m_pxWheel->AddSquadPieces();
        m_pxWheel->SetVisible(false, true);
    }
}

void GLYNT_HUDItem_NoPausePage::Open()
{
    // A wheel request left from the last time the page was open is dropped, so play does not
    // resume with the wheel up. The objectives request is kept.
    m_bWheelShown = false;
    if (m_pxWheel)
        m_pxWheel->SetVisible(false, true);
    GLYNT_HUDItem_MenuPage::Open();
}

void GLYNT_HUDItem_NoPausePage::ShowCommandWheel(bool bShow)
{
    // Recorded even without a wheel, so IsCommandWheelShown answers what was asked for, not what
    // is drawn.
    m_bWheelShown = bShow;
    if (!m_pxWheel)
        return;
    // Taking the focus starts the wheel on its up arm; giving it back sends the selected order, before hiding
    // clears the selection.
    GLYNT_HUDPlayerInputs* pxInputs = GetPlayerInputs();
    if (bShow)
    {
        m_pxWheel->SetVisible(true, true);
        if (pxInputs)
            pxInputs->SetFocus(m_pxWheel);
        return;
    }
    // The focus returns to the page only if the wheel still holds it; an item that took it in the
    // meantime keeps it.
    if (pxInputs && pxInputs->GetFocusedItem() == m_pxWheel)
        pxInputs->SetFocus(this);
    m_pxWheel->SetVisible(false, true);
}

void GLYNT_HUDItem_NoPausePage::ShowObjectives(bool bShow)
{
    // The wheel is left alone here. While this is set UpdateSelf hides it, and afterwards shows it
    // again if its own request still stands.
    m_bObjectivesShown = bShow;
    if (m_pxObjectives)
        m_pxObjectives->SetVisible(bShow, true);
}

s32 GLYNT_HUDItem_NoPausePage::GetStatusPanelGameType(s32 ePanel)
{
    // In the panels' order: player score, top score, the two scores, the two carriers, player time, leader time,
    // the two times, the two hills, the two carrier panels.
    static constexpr s32 GAME_TYPES[NUM_STATUS_PANELS] = {
        GLYNT_GAME_TYPE_FFA,  -1,                   GLYNT_GAME_TYPE_TDM,   GLYNT_GAME_TYPE_TDM,
        GLYNT_GAME_TYPE_CTF,  GLYNT_GAME_TYPE_CTF,  GLYNT_GAME_TYPE_TAG,   -1,
        GLYNT_GAME_TYPE_TTAG, GLYNT_GAME_TYPE_TTAG, GLYNT_GAME_TYPE_TKOTH, GLYNT_GAME_TYPE_TKOTH,
        GLYNT_GAME_TYPE_FB,   GLYNT_GAME_TYPE_FB};
    // Index 7, the leader time, gives -1 from the table, and so does an index outside 0 to 13.
    return ePanel >= 0 && ePanel < NUM_STATUS_PANELS ? GAME_TYPES[ePanel] : -1;
}

GLYNT_HUDItem_StatPanel* GLYNT_HUDItem_NoPausePage::GetStatusPanel(s32 ePanel) const
{
    return ePanel >= 0 && ePanel < NUM_STATUS_PANELS ? m_apxPanels[ePanel] : nullptr;
}

bool GLYNT_HUDItem_NoPausePage::UpdateSelf()
{
    // Read on each update because the game type can become known after the page was made.
    const s32 eGameType = GLYNT_GameContext::GetGameTypeID();
    for (s32 i = 0; i < NUM_STATUS_PANELS; ++i)
    {
        GLYNT_HUDItem_StatPanel* pxPanel = m_apxPanels[i];
        const bool bShown = GetStatusPanelGameType(i) == eGameType;
        if (pxPanel && bShown != pxPanel->IsVisible())
            pxPanel->SetVisible(bShown, true);
    }
    if (m_pxWheel)
    {
        // The objectives win over the wheel. Only visibility changes here; moving the focus is
        // left to ShowCommandWheel.
        const bool bShow = m_bWheelShown && !m_bObjectivesShown;
        if (bShow != m_pxWheel->IsVisible())
            m_pxWheel->SetVisible(bShow, true);
    }
    return GLYNT_HUDItem_MenuPage::UpdateSelf();
}
