#pragma once
// The strip of button hints at the bottom of a menu page: up to four hints, chosen by a mask of hint bits and
// shown in bit order, over an optional dark background.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextButton.h"

class GLYNT_HUDItem_SimpleTileRect;

// One hint: a pad-button glyph and what it does.
class GLYNT_HUDItem_HintButton : public GLYNT_HUDItem_BufferedTextBox
{
public:
    static constexpr u32 CAPACITY = 48;
    GLYNT_HUDItem_HintButton(GLYNT_HUDItem* pxParent, s32 iClass);

    // A hint bit (one of the footer's); any other value is reported and leaves the text.
    void SetHint(u32 uHint);
    u32 GetHint() const { return m_uHint; }
    s32 GetClass() const { return m_iClass; }

private:
    s32 m_iClass;
    u32 m_uHint = 0;
};

class GLYNT_HUDItem_MenuFooter : public GLYNT_HUDItem
{
public:
    static constexpr u32 NUM_BUTTONS = 4;
    static constexpr u32 NUM_HINT_BITS = 13;
    static constexpr u32 HINT_BACKGROUND = 0x40000000;

    GLYNT_HUDItem_MenuFooter(GLYNT_HUDItem* pxParent, s32 iClass);

    bool OnRectChanged() override;

    void SetHints(u32 uMask);
    void AddHints(u32 uMask) { SetHints(m_uHints | uMask); }
    void RemoveHints(u32 uMask) { SetHints(m_uHints & ~uMask); }
    u32 GetHints() const { return m_uHints; }

    GLYNT_HUDItem_HintButton* GetButton(u32 uButton) const { return m_apxButtons[uButton]; }
    GLYNT_HUDItem_SimpleTileRect* GetBackground() const { return m_pxBackground; }
    s32 GetClass() const { return m_iClass; }

private:
    GLYNT_HUDItem_HintButton* m_apxButtons[NUM_BUTTONS];
    GLYNT_HUDItem_SimpleTileRect* m_pxBackground;
    u32 m_uHints = 0;
    s32 m_iClass;
};
