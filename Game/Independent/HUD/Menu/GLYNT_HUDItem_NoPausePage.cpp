#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_NoPausePage.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_CommandWheel.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ListObjectives.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_StatPanel.h"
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
        m_pxTeamScore = TEVRA_NEW GLYNT_HUDItem_TeamScorePanel(this, iClass);
        m_pxTeamScore->MoveTo(GLYNT_HUDLayout::Get(GLYNT_HUDLayout::STATUS_PANELS_A, iClass), true);
        m_pxTeamScore->SetVisible(false, true);
        m_pxEnemyScore = TEVRA_NEW GLYNT_HUDItem_EnemyScorePanel(this, iClass);
        m_pxEnemyScore->MoveTo(GLYNT_HUDLayout::Get(GLYNT_HUDLayout::STATUS_PANELS_B, iClass), true);
        m_pxEnemyScore->SetVisible(false, true);
    }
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
    m_bWheelShown = false;
    if (m_pxWheel)
        m_pxWheel->SetVisible(false, true);
    GLYNT_HUDItem_MenuPage::Open();
}

void GLYNT_HUDItem_NoPausePage::ShowCommandWheel(bool bShow)
{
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
    if (pxInputs && pxInputs->GetFocusedItem() == m_pxWheel)
        pxInputs->SetFocus(this);
    m_pxWheel->SetVisible(false, true);
}

void GLYNT_HUDItem_NoPausePage::ShowObjectives(bool bShow)
{
    m_bObjectivesShown = bShow;
    if (m_pxObjectives)
        m_pxObjectives->SetVisible(bShow, true);
}

bool GLYNT_HUDItem_NoPausePage::UpdateSelf()
{
    if (m_pxTeamScore)
    {
        const bool bTeamScores = GLYNT_GameContext::GetGameTypeID() == GLYNT_GAME_TYPE_TDM;
        if (bTeamScores != m_pxTeamScore->IsVisible())
        {
            m_pxTeamScore->SetVisible(bTeamScores, true);
            m_pxEnemyScore->SetVisible(bTeamScores, true);
        }
    }
    if (m_pxWheel)
    {
        const bool bShow = m_bWheelShown && !m_bObjectivesShown;
        if (bShow != m_pxWheel->IsVisible())
            m_pxWheel->SetVisible(bShow, true);
    }
    return GLYNT_HUDItem_MenuPage::UpdateSelf();
}
