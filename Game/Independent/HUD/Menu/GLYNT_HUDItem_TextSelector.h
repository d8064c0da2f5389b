#pragma once
// One line of a settings page that steps a value left and right: a centred value box between a left and a right
// arrow, and a hidden label whose text is the help line's while the selector has the focus. Kinds step their
// own value in Adjust and answer whether it changed; step 0 only refreshes the text.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextButton.h"

class GLYNT_HUDItem_Arrows;

class GLYNT_HUDItem_TextSelector : public GLYNT_HUDItem
{
public:
    static constexpr u32 BOX_CHARS = 32;
    static constexpr f32 BOX_SCALE = 1.5f;

    GLYNT_HUDItem_TextSelector(GLYNT_HUDItem* pxParent, s32 iClass);

    bool UpdateSelf() override;
    bool OnRectChanged() override;
    const char16_t* GetHelpText() const override;
    bool CanFocus() const override;
    GLYNT_HUDPoint GetEdgePoint(GLYNT_HUDPoint xDirection) const override;
    bool Reset() override { return false; }
    GLYNT_HUDInputResult OnLeft() override;
    GLYNT_HUDInputResult OnRight() override;

    virtual u32 GetValueColour() const;
    virtual void SetSelectable(bool bSelectable) { m_bSelectable = bSelectable; }
    virtual bool IsSelectable() const { return m_bSelectable; }
    // Moves the selector to (its x, y).
    virtual void SetRowY(f32 fY);

    GLYNT_HUDItem_BufferedTextBox* GetValueBox() const { return m_pxValue; }
    GLYNT_HUDItem_BufferedTextBox* GetLabelBox() const { return m_pxLabel; }
    GLYNT_HUDItem_Arrows* GetArrows() const { return m_pxArrows; }

protected:
    s32 m_iClass;
    bool m_bSelectable = true;
    GLYNT_HUDItem_BufferedTextBox* m_pxValue;
    GLYNT_HUDItem_BufferedTextBox* m_pxLabel;
    GLYNT_HUDItem_Arrows* m_pxArrows;
};

// Shows the help text of the item that has its player's menu focus.
class GLYNT_HUDItem_HelpLine : public GLYNT_HUDItem_TextSelector
{
public:
    GLYNT_HUDItem_HelpLine(GLYNT_HUDItem* pxParent, s32 iClass);
    bool UpdateSelf() override;
    bool Adjust(s32) override { return false; }
    u32 GetValueColour() const override;
};
