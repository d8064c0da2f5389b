/*
 * Keeps a page over its owner and closes it once one of up to two buttons is answered. A button
 * only records the answer in two flags; the page's next UpdateSelf finds a set flag, clears both
 * buttons and closes. SetInterruptButtons stores the pointers and marks the page dirty, and
 * OnRectChanged decides which buttons show and where they stand.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_ModalPage.h"

GLYNT_HUDItem_InterruptButton::GLYNT_HUDItem_InterruptButton(GLYNT_HUDItem* pxParent) : GLYNT_HUDItem(pxParent)
{
}

bool GLYNT_HUDItem_InterruptButton::CanFocus() const
{
    // A hidden button never takes the focus, and a visible one still needs its parent's consent;
    // without a parent, visibility alone decides.
    return IsVisible() && (!GetParent() || GetParent()->CanFocus());
}

GLYNT_HUDInputResult GLYNT_HUDItem_InterruptButton::OnAccept()
{
    // The flags exclude each other: each answer sets one and clears the other, so the later of two
    // presses before the next page update stands.
    m_bAccepted = true;
    m_bBacked = false;
    return GLYNT_HUDInputResult{GLYNT_HUDInputResult::OPERATION_NONE, nullptr, GLYNT_HUDInputResult::SOUND_ACCEPT};
}

GLYNT_HUDInputResult GLYNT_HUDItem_InterruptButton::OnBack()
{
    m_bAccepted = false;
    m_bBacked = true;
    return GLYNT_HUDInputResult{GLYNT_HUDInputResult::OPERATION_NONE, nullptr, GLYNT_HUDInputResult::SOUND_BACK};
}

void GLYNT_HUDItem_InterruptButton::ClearAnswer()
{
    m_bAccepted = false;
    m_bBacked = false;
}

GLYNT_HUDItem_ModalPage::GLYNT_HUDItem_ModalPage(const char16_t* pwcName, GLYNT_HUDItem* pxOwner, s32 iClass,
                                                 u32 uPartFlags)
    : GLYNT_HUDItem_MenuPage(pwcName, pxOwner, iClass, uPartFlags), m_iModalClass(iClass)
{
    if (pxOwner)
        MoveTo(pxOwner->GetLocalRect(), true);
}

bool GLYNT_HUDItem_ModalPage::IsModal() const
{
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_ModalPage::UpdateSelf
//   An answered interrupt button closes the page; the answer is spent with it.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDItem_ModalPage::UpdateSelf()
{
    for (GLYNT_HUDItem_InterruptButton* pxButton : m_apxButtons)
    {
        if (pxButton && (pxButton->WasAccepted() || pxButton->WasBacked()))
        {
            // Both buttons are cleared, not just the answered one, so that a page opened again
            // does not find an old answer and close on its first update.
            for (GLYNT_HUDItem_InterruptButton* pxClear : m_apxButtons)
            {
                if (pxClear)
                    pxClear->ClearAnswer();
            }
            Close();
            return false;
        }
    }
    return GLYNT_HUDItem_MenuPage::UpdateSelf();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_ModalPage::OnRectChanged
//   Covers the owner; two buttons stand in the bottom corners half a unit in from the sides, one button stands
//   centred half its height above the bottom edge.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDItem_ModalPage::OnRectChanged()
{
    if (GetParent())
        MoveTo(GetParent()->GetLocalRect(), true);
    // Everything is hidden first; a button shows again only where a branch below places it.
    for (GLYNT_HUDItem_InterruptButton* pxButton : m_apxButtons)
    {
        if (pxButton)
            pxButton->SetVisible(false, true);
    }
    const GLYNT_HUDRect xPage = GetLocalRect();
    GLYNT_HUDItem_InterruptButton* pxFirst = m_apxButtons[0];
    GLYNT_HUDItem_InterruptButton* pxSecond = m_apxButtons[1];
    if (pxFirst && pxSecond)
    {
        // With a unit 20 wide, a page 640 wide and a second button 100 wide, the first stands at x
        // 10 and the second at 640 - 10 - 100 = 530.
        const f32 fHalfUnit = GLYNT_HUD_Settings::GetUnitSize(m_iModalClass).fX * 0.5f;
        pxFirst->SetVisible(true, true);
        pxSecond->SetVisible(true, true);
        const GLYNT_HUDRect xA = pxFirst->GetRect();
        const GLYNT_HUDRect xB = pxSecond->GetRect();
        pxFirst->SetPosition(GLYNT_HUDPoint{fHalfUnit, xPage.fHeight - xA.fHeight});
        pxSecond->SetPosition(GLYNT_HUDPoint{xPage.fWidth - fHalfUnit - xB.fWidth, xPage.fHeight - xB.fHeight});
    }
    else if (GLYNT_HUDItem_InterruptButton* pxOnly = pxFirst ? pxFirst : pxSecond)
    {
        // A single button works from either slot. On a page 400 high with a button 40 high, y is
        // 400 - 40 - 20 = 340, which puts its middle at 360.
        pxOnly->SetVisible(true, true);
        const GLYNT_HUDRect xRect = pxOnly->GetRect();
        // The centre at (page width / 2, page height - button height).
        pxOnly->SetPosition(GLYNT_HUDPoint{(xPage.fWidth - xRect.fWidth) * 0.5f,
                                           xPage.fHeight - xRect.fHeight - xRect.fHeight * 0.5f});
    }
    return GLYNT_HUDItem_MenuPage::OnRectChanged();
}

void GLYNT_HUDItem_ModalPage::SetInterruptButtons(GLYNT_HUDItem_InterruptButton* pxFirst,
                                                  GLYNT_HUDItem_InterruptButton* pxSecond)
{
    // A button replaced here is neither hidden nor deleted; the page just stops placing it and
    // watching its answer.
    m_apxButtons[0] = pxFirst;
    m_apxButtons[1] = pxSecond;
    MarkDirty();
}
