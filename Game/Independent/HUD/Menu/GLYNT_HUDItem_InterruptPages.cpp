/*
 * Builds two modal pages. The connection page only sets and places its title, while the idle page
 * also has a time bar and a text box that it refills on each update. An update looks up the
 * player's state and passes its idle time to ShowIdleTime, or clears both items through
 * ShowNoPlayer when there is no state. Opening clears them too, so values from an earlier showing
 * do not come back with the page.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_InterruptPages.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_StateRequestPage.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextButton.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TimeBarPanel.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDLayout.h"
#include "Game/Independent/Interface/GLYNT_Text_Enums.h"
#include "Game/Independent/Player/Control/GLYNT_PlayerState_Client.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Independent/Core/Memory/Tevra_New.h"

namespace
{
// The title at the interrupt pages' title rectangle, centred both ways.
void PlaceInterruptTitle(GLYNT_HUDItem_MenuPage& rxPage, s32 iClass, const char16_t* pwcTitle)
{
    // The title item is fetched only after the text is set; when the page has none, nothing is
    // placed.
    rxPage.SetTitle(pwcTitle);
    if (GLYNT_HUDItem* pxTitle = rxPage.GetTitle())
        pxTitle->MoveTo(GLYNT_HUDLayout::Get(GLYNT_HUDLayout::INTERRUPT_TITLE, iClass), true);
}

// Turns a missing text into an empty one, so callers can pass the result on without a null test.
const char16_t* IdleText(s32 iTextID)
{
    const char16_t* pwcText = GLYNT_Text_Enums::GetText(iTextID);
    return pwcText ? pwcText : u"";
}
} // namespace

// ---- Controller idle ------------------------------------------------------------------------------------------

GLYNT_HUDItem_ControllerIdlePage::GLYNT_HUDItem_ControllerIdlePage(GLYNT_HUDItem* pxOwner, s32 iClass)
    : GLYNT_HUDItem_ModalPage(u"Controller Idle", pxOwner, iClass, PAGE_TYPE)
{
    PlaceInterruptTitle(*this, iClass, IdleText(TEXT_TITLE));
    m_pxTimeBar = TEVRA_NEW GLYNT_HUDItem_TimeBarPanel(this, iClass);
    if (m_pxTimeBar)
        m_pxTimeBar->MoveTo(GLYNT_HUDLayout::Get(GLYNT_HUDLayout::IDLE_TIME_BAR, iClass), true);
    m_pxText = TEVRA_NEW GLYNT_HUDItem_BufferedTextBox(this, TEXT_CHARS);
    if (m_pxText)
    {
        m_pxText->SetHAlign(0);
        m_pxText->SetVAlign(0);
        m_pxText->m_fTextScale = 1.3f;
        m_pxText->m_fMaxScale = 2.0f;
        m_pxText->MoveTo(GLYNT_HUDLayout::Get(GLYNT_HUDLayout::IDLE_TEXT_BOX, iClass), true);
    }
}

void GLYNT_HUDItem_ControllerIdlePage::Open()
{
    ShowNoPlayer();
    GLYNT_HUDItem_ModalPage::Open();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_ControllerIdlePage::UpdateSelf
//   The bar counts down from the longest idle time to the removal; the warning shows from the shortest on.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDItem_ControllerIdlePage::UpdateSelf()
{
    // The state is looked up anew on each update rather than kept, so a player who goes away
    // empties the page on the next one.
    if (const GLYNT_PlayerState_Client* pxState = GLYNT_HUDItem_StateRequestPage::GetStateObject(*this))
        ShowIdleTime(pxState->GetIdleTime());
    else
        ShowNoPlayer();
    return GLYNT_HUDItem_ModalPage::UpdateSelf();
}

void GLYNT_HUDItem_ControllerIdlePage::ShowIdleTime(f32 fIdleSeconds)
{
    const f32 fMin = static_cast<f32>(GLYNT_Core_Data::Get().GetControllerMinIdleTime());
    const f32 fMax = static_cast<f32>(GLYNT_Core_Data::Get().GetControllerMaxIdleTime());
    // With a longest time of 90 seconds and 70 idle, the bar gets 20 of 90; it gets 0 once the
    // idle time reaches the longest.
    if (m_pxTimeBar)
        m_pxTimeBar->SetValues(fMax - fIdleSeconds, fMax, u"");
    if (m_pxText)
        m_pxText->SetLiteralText(fIdleSeconds >= fMin ? IdleText(TEXT_WARNING) : u"");
}

void GLYNT_HUDItem_ControllerIdlePage::ShowNoPlayer()
{
    // The full value is 1 rather than 0, which gives an empty bar without a range of zero.
    if (m_pxTimeBar)
        m_pxTimeBar->SetValues(0.0f, 1.0f, u"");
    if (m_pxText)
        m_pxText->SetLiteralText(u"");
}

// ---- Connection problems --------------------------------------------------------------------------------------

GLYNT_HUDItem_ConnectionProblemsPage::GLYNT_HUDItem_ConnectionProblemsPage(GLYNT_HUDItem* pxOwner, s32 iClass)
    : GLYNT_HUDItem_ModalPage(u"Connection Problems", pxOwner, iClass, PAGE_TYPE)
{
    PlaceInterruptTitle(*this, iClass, GLYNT_HUDItem_StateRequestPage::TitleText(TEXT_TITLE));
}
