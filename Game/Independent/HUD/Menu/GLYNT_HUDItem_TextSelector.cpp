/*
 * Drives one settings row from two text boxes and a pair of arrows. Each update calls Adjust with
 * step 0, so the derived kind rewrites its text, and left or right input calls it with -1 or 1; an
 * answer of true flashes the row on an update and the matching arrow on input. The help line
 * reuses the row, starts unselectable and takes its text from the focused item's GetHelpText,
 * which for a selector is its label's text.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextSelector.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_Decorations.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDLayout.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDPlayerInputs.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Interface/GLYNT_HUD_Settings.h"
#include "Independent/Core/Memory/Tevra_New.h"

namespace HS = GLYNT_HUD_Settings;

namespace
{
constexpr s32 SELECTABLE_COLOUR = 4;
constexpr s32 FIXED_COLOUR = 6;
constexpr s32 HELP_COLOUR = 5;
constexpr s32 ARROW_BELOW = 2;
constexpr s32 ARROW_ABOVE = 3;
constexpr s32 ARROW_RIGHT = 0;
constexpr s32 ARROW_LEFT = 1;

GLYNT_HUDItem_BufferedTextBox* MakeSelectorBox(GLYNT_HUDItem* pxSelector, s32 iClass, s32 iAlign)
{
    GLYNT_HUDItem_BufferedTextBox* pxBox =
        TEVRA_NEW GLYNT_HUDItem_BufferedTextBox(pxSelector, GLYNT_HUDItem_TextSelector::BOX_CHARS);
    const GLYNT_HUDPoint xMargin = HS::GetMargin(iClass);
    // Half the class margin on each axis, the vertical one negated: a margin of (0.02, 0.01) gives
    // (0.01, -0.005).
    pxBox->m_xMargins = {xMargin.fX * 0.5f, -xMargin.fY * 0.5f};
    pxBox->m_fTextScale = GLYNT_HUDItem_TextSelector::BOX_SCALE;
    pxBox->m_uColour = GLYNT_Font_System::GetColour(SELECTABLE_COLOUR, 1.0f);
    pxBox->SetHAlign(iAlign);
    return pxBox;
}
} // namespace

GLYNT_HUDItem_TextSelector::GLYNT_HUDItem_TextSelector(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem(pxParent), m_iClass(iClass)
{
    m_pxValue = MakeSelectorBox(this, iClass, 0);
    m_pxLabel = MakeSelectorBox(this, iClass, -1);
    // Parented to the value box, not to the selector, because that box lies outside the selector's
    // own rectangle.
    m_pxArrows = TEVRA_NEW GLYNT_HUDItem_Arrows(m_pxValue, iClass);
    const GLYNT_HUDPoint xSmall = HS::GetSmallUnitSize(iClass);
    m_pxArrows->m_xGap = {xSmall.fX, 0.0f};
    m_pxArrows->m_xArrowSize = xSmall;
    m_pxArrows->SetArrowVisible(ARROW_BELOW, false);
    m_pxArrows->SetArrowVisible(ARROW_ABOVE, false);
    // Placed after the children are made, since OnRectChanged uses both boxes without a null
    // check.
    MoveTo(GLYNT_HUDLayout::Get(GLYNT_HUDLayout::SELECTOR, iClass), true);
}

u32 GLYNT_HUDItem_TextSelector::GetValueColour() const
{
    return GLYNT_Font_System::GetColour(m_bSelectable ? SELECTABLE_COLOUR : FIXED_COLOUR, 1.0f);
}

void GLYNT_HUDItem_TextSelector::SetRowY(f32 fY)
{
    SetPosition({GetRect().fX, fY});
}

const char16_t* GLYNT_HUDItem_TextSelector::GetHelpText() const
{
    return m_pxLabel->GetText();
}

bool GLYNT_HUDItem_TextSelector::CanFocus() const
{
    // A kind whose Adjust finds no choice clears m_bSelectable and so drops out of focus as well.
    return GetParent() && GetParent()->CanFocus() && IsVisible() && m_bSelectable;
}

GLYNT_HUDPoint GLYNT_HUDItem_TextSelector::GetEdgePoint(GLYNT_HUDPoint xDirection) const
{
    // Measured on the label box, so the label's rectangle matters even while it is hidden.
    return m_pxLabel->GetEdgePoint(xDirection);
}

bool GLYNT_HUDItem_TextSelector::OnRectChanged()
{
    m_pxLabel->SetVisible(false, true);
    const GLYNT_HUDRect& rxRect = GetRect();
    // The value box lies beside the selector's own rectangle, one unit high, at the top of the row.
    m_pxValue->MoveTo(GLYNT_HUDRects::Make(rxRect.fWidth, 0.0f, rxRect.fWidth, HS::GetUnitSize(m_iClass).fY), true);
    return GLYNT_HUDItem::OnRectChanged();
}

bool GLYNT_HUDItem_TextSelector::UpdateSelf()
{
    // Step 0 still answers true when the kind had to replace the stored value, and the row then
    // flashes without any input.
    if (Adjust(0))
    {
        Flash();
        m_pxValue->Flash();
        m_pxLabel->Flash();
    }
    m_pxValue->SetFocused(IsFocused());
    // Read after Adjust, which may have changed m_bSelectable; the colour below may likewise
    // depend on a team that Adjust has just stored.
    m_pxArrows->SetVisible(m_bSelectable, true);
    const u32 uColour = GetValueColour();
    m_pxValue->m_uColour = uColour;
    m_pxLabel->m_uColour = uColour;
    return false;
}

GLYNT_HUDInputResult GLYNT_HUDItem_TextSelector::OnLeft()
{
    if (Adjust(-1))
        m_pxArrows->FlashArrow(ARROW_LEFT);
    return {};
}

GLYNT_HUDInputResult GLYNT_HUDItem_TextSelector::OnRight()
{
    if (Adjust(1))
        m_pxArrows->FlashArrow(ARROW_RIGHT);
    return {};
}

// ---- Help line ------------------------------------------------------------------------------------------------

GLYNT_HUDItem_HelpLine::GLYNT_HUDItem_HelpLine(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem_TextSelector(pxParent, iClass)
{
    m_bSelectable = false;
}

u32 GLYNT_HUDItem_HelpLine::GetValueColour() const
{
    return GLYNT_Font_System::GetColour(HELP_COLOUR, 1.0f);
}

bool GLYNT_HUDItem_HelpLine::UpdateSelf()
{
    const GLYNT_HUDPlayerInputs* pxInputs = GetPlayerInputs();
    const GLYNT_HUDItem* pxFocused = pxInputs ? pxInputs->GetFocusedItem() : nullptr;
    const char16_t* pwcHelp = pxFocused ? pxFocused->GetHelpText() : nullptr;
    m_pxValue->SetLiteralText(pwcHelp);
    // The base update calls Adjust(0), which here changes nothing, so the text set above stays and
    // the line does not flash.
    return GLYNT_HUDItem_TextSelector::UpdateSelf();
}
