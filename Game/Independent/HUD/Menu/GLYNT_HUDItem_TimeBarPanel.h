#pragma once
// GLYNT_HUDItem_TimeBarPanel: a bar that shows a time left against its whole, with the time as minutes and seconds
// beside it: a dark background across the top, the fill as long as value / maximum of it, and the time below on
// the right. A hidden label box carries the caller's label.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem.h"

class GLYNT_HUDItem_BufferedTextBox;
class GLYNT_HUDItem_SimpleTileRect;

class GLYNT_HUDItem_TimeBarPanel : public GLYNT_HUDItem
{
public:
    static constexpr u32 LABEL_CHARS = 32;
    static constexpr u32 VALUE_CHARS = 16;

    GLYNT_HUDItem_TimeBarPanel(GLYNT_HUDItem* pxParent, s32 iClass);

    // The bar and its text follow at the next update when the value or the maximum changed.
    void SetValues(f32 fValue, f32 fMaximum, const char16_t* pwcLabel);
    bool IsShown() const { return true; }

    bool UpdateSelf() override;
    bool OnRectChanged() override;

    f32 GetValue() const { return m_fValue; }
    f32 GetMaximum() const { return m_fMaximum; }
    s32 GetScreenClass() const { return m_iClass; }
    const GLYNT_HUDItem_BufferedTextBox* GetValueBox() const { return m_pxValue; }
    const GLYNT_HUDItem_BufferedTextBox* GetLabelBox() const { return m_pxLabel; }
    const GLYNT_HUDItem_SimpleTileRect* GetBarFill() const { return m_pxFill; }
    const GLYNT_HUDItem_SimpleTileRect* GetBarBackground() const { return m_pxBackground; }

private:
    void RefreshText();

    f32 m_fValue = 0.0f;
    f32 m_fMaximum = 0.0f;
    s32 m_iClass;
    bool m_bTextDirty = true;
    GLYNT_HUDItem_BufferedTextBox* m_pxLabel;
    GLYNT_HUDItem_BufferedTextBox* m_pxValue;
    GLYNT_HUDItem_SimpleTileRect* m_pxBackground;
    GLYNT_HUDItem_SimpleTileRect* m_pxFill;
};
