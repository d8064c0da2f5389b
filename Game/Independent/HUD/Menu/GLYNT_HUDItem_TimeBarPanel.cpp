/*
 * Shows a value against its maximum as a bar and as a clock text. SetValues only stores the
 * numbers and raises a flag, so several calls before an update cost one RefreshText; a layout
 * calls RefreshText directly, because the fill's width comes from the background's rectangle. The
 * children are tested for null before use, so the panel still works when one is absent.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TimeBarPanel.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextButton.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TileRect.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Independent/Core/Memory/Tevra_New.h"

namespace
{
constexpr s32 TIME_BAR_BACKGROUND_COLOUR = 11;
constexpr f32 TIME_BAR_BACKGROUND_ALPHA = 0.63f;
constexpr s32 TIME_BAR_COLOUR = 3;
// The lower limit keeps the fill's width above zero for a bar with any width; the shown ratio
// below is the share the fill must exceed to be visible.
constexpr f32 TIME_BAR_MIN_RATIO = 0.0001f;
constexpr f32 TIME_BAR_SHOWN_RATIO = 0.01f;

GLYNT_HUDItem_BufferedTextBox* MakeTimeBarBox(GLYNT_HUDItem* pxParent, u32 uChars, s32 iClass)
{
    GLYNT_HUDItem_BufferedTextBox* pxBox = TEVRA_NEW GLYNT_HUDItem_BufferedTextBox(pxParent, uChars);
    if (pxBox)
    {
        pxBox->TakeClassSettings(iClass);
        pxBox->m_uColour = GLYNT_Font_System::GetColour(TIME_BAR_COLOUR, 1.0f);
        pxBox->SetHAlign(1);
    }
    return pxBox;
}
} // namespace

GLYNT_HUDItem_TimeBarPanel::GLYNT_HUDItem_TimeBarPanel(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem(pxParent), m_iClass(iClass)
{
    m_pxLabel = MakeTimeBarBox(this, LABEL_CHARS, iClass);
    if (m_pxLabel)
        m_pxLabel->SetVisible(false, true);
    m_pxValue = MakeTimeBarBox(this, VALUE_CHARS, iClass);
    m_pxBackground = TEVRA_NEW GLYNT_HUDItem_SimpleTileRect(this);
    if (m_pxBackground)
    {
        // No tile is set on the background or the fill, so both draw as plain quads over their
        // whole rectangle.
        m_pxBackground->SetKeepAspect(false);
        m_pxBackground->SetColour(GLYNT_Font_System::GetColour(TIME_BAR_BACKGROUND_COLOUR, TIME_BAR_BACKGROUND_ALPHA));
    }
    m_pxFill = TEVRA_NEW GLYNT_HUDItem_SimpleTileRect(this);
    if (m_pxFill)
    {
        m_pxFill->SetKeepAspect(false);
        m_pxFill->SetColour(GLYNT_Font_System::GetColour(TIME_BAR_COLOUR, 1.0f));
    }
}

void GLYNT_HUDItem_TimeBarPanel::SetValues(f32 fValue, f32 fMaximum, const char16_t* pwcLabel)
{
    // The label is left out of this test because RefreshText does not use it; its text is set at
    // once below.
    if (fValue != m_fValue || fMaximum != m_fMaximum)
        m_bTextDirty = true;
    m_fValue = fValue;
    m_fMaximum = fMaximum;
    if (m_pxLabel)
        m_pxLabel->SetLiteralText(pwcLabel ? pwcLabel : u"");
}

bool GLYNT_HUDItem_TimeBarPanel::UpdateSelf()
{
    if (m_bTextDirty)
        RefreshText();
    return GLYNT_HUDItem::UpdateSelf();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_TimeBarPanel::OnRectChanged
//   The bar across the top 0.4 of the panel, the time in the lower right 0.4 x 0.6.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDItem_TimeBarPanel::OnRectChanged()
{
    const GLYNT_HUDRect xLocal = GetLocalRect();
    const f32 fW = xLocal.fWidth;
    const f32 fH = xLocal.fHeight;
    // A 10 x 5 panel gets a bar of 10 x 2, a label of 6 x 3 at (0, 2) and a value of 4 x 3 at (6,
    // 2).
    if (m_pxBackground)
        m_pxBackground->MoveTo({0.0f, 0.0f, fW, 0.4f * fH}, true);
    if (m_pxFill)
        m_pxFill->MoveTo({0.0f, 0.0f, fW, 0.4f * fH}, true);
    if (m_pxLabel)
        m_pxLabel->MoveTo({0.0f, 0.4f * fH, 0.6f * fW, 0.6f * fH}, true);
    if (m_pxValue)
        m_pxValue->MoveTo({0.6f * fW, 0.4f * fH, 0.4f * fW, 0.6f * fH}, true);
    // Has to follow the moves above: the fill was just given the full width, and RefreshText
    // shortens it from the background's new rectangle.
    RefreshText();
    return GLYNT_HUDItem::OnRectChanged();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_TimeBarPanel::RefreshText
//   The fill's share of the background; the time within 0..maximum as minutes and seconds (hours dropped).
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_HUDItem_TimeBarPanel::RefreshText()
{
    m_bTextDirty = false;
    if (m_pxFill && m_pxBackground)
    {
        const GLYNT_HUDRect xBar = m_pxBackground->GetRect();
        // Keeps the division below away from zero; it also covers the initial state, where value
        // and maximum are both 0.
        if (m_fMaximum <= 0.0f)
        {
            m_pxFill->MoveTo({xBar.fX, xBar.fY, 0.001f, xBar.fHeight}, true);
            m_pxFill->SetVisible(false, true);
        }
        else
        {
            f32 fRatio = m_fValue / m_fMaximum;
            // A value of 150 out of 100 gives 1, and a negative value gives 0.0001.
            fRatio = fRatio < TIME_BAR_MIN_RATIO ? TIME_BAR_MIN_RATIO : fRatio > 1.0f ? 1.0f : fRatio;
            m_pxFill->MoveTo({xBar.fX, xBar.fY, xBar.fWidth * fRatio, xBar.fHeight}, true);
            // Half a second out of 60 is a ratio of about 0.008, so the fill is hidden although
            // its rectangle is still set.
            m_pxFill->SetVisible(fRatio > TIME_BAR_SHOWN_RATIO, true);
        }
    }
    if (!m_pxValue)
        return;
    // The maximum is applied first and zero last, so a negative maximum also shows 00:00.
    f32 fShown = m_fValue > m_fMaximum ? m_fMaximum : m_fValue;
    fShown = fShown < 0.0f ? 0.0f : fShown;
    // The fraction is cut off, not rounded: 3725.9 becomes 3725, then 125 after the remainder, and
    // shows as 02:05.
    const s32 iSeconds = static_cast<s32>(fShown) % 3600;
    m_pxValue->SetText(u"%02d:%02d", iSeconds / 60, iSeconds % 60);
}
