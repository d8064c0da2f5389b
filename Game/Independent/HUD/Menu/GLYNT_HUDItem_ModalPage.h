#pragma once
// GLYNT_HUDItem_ModalPage: the base of the pages that cover their owner page and open in front of every other page
// (scoreboard, chat, spawn parameters, state interrupts). Up to two interrupt buttons sit on its bottom edge; once
// either is accepted or backed out of, the page closes itself.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_MenuPage.h"

// A button of a modal page that remembers whether it was last accepted or backed out of.
class GLYNT_HUDItem_InterruptButton : public GLYNT_HUDItem
{
public:
    explicit GLYNT_HUDItem_InterruptButton(GLYNT_HUDItem* pxParent);

    bool CanFocus() const override;
    GLYNT_HUDInputResult OnAccept() override;
    GLYNT_HUDInputResult OnBack() override;

    bool WasAccepted() const { return m_bAccepted; }
    bool WasBacked() const { return m_bBacked; }
    void ClearAnswer();

private:
    bool m_bAccepted = false;
    bool m_bBacked = false;
};

class GLYNT_HUDItem_ModalPage : public GLYNT_HUDItem_MenuPage
{
public:
    GLYNT_HUDItem_ModalPage(const char16_t* pwcName, GLYNT_HUDItem* pxOwner, s32 iClass, u32 uPartFlags);

    bool IsModal() const override;
    bool UpdateSelf() override;
    bool OnRectChanged() override;

    // Either may be null; the page does not own them (they are its children like any other).
    void SetInterruptButtons(GLYNT_HUDItem_InterruptButton* pxFirst, GLYNT_HUDItem_InterruptButton* pxSecond);

private:
    s32 m_iModalClass;
    GLYNT_HUDItem_InterruptButton* m_apxButtons[2] = {nullptr, nullptr};
};
