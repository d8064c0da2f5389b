#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_NoPausePage.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_CommandWheel.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ListObjectives.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDLayout.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDPlayerInputs.h"
#include "Independent/Core/Memory/Tevra_New.h"

GLYNT_HUDItem_NoPausePage::GLYNT_HUDItem_NoPausePage(GLYNT_HUDItem* pxParent, s32 iClass, bool bCampaign)
    : GLYNT_HUDItem_MenuPage(u"Playing", pxParent, iClass, 0)
{
    SetTitle(u"");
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
    if (m_pxWheel)
    {
        const bool bShow = m_bWheelShown && !m_bObjectivesShown;
        if (bShow != m_pxWheel->IsVisible())
            m_pxWheel->SetVisible(bShow, true);
    }
    return GLYNT_HUDItem_MenuPage::UpdateSelf();
}
