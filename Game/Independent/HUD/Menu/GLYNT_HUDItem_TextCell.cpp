/*
 * Builds a list cell from a tinted tile and one replaceable text item. The private constructor
 * makes the tile, and the public ones delegate to it and then install a localised or buffered box
 * through SetTextItem. The text may be null, so the methods check it, while the tile always
 * exists. Each update passes the cell's focus on to both.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextCell.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TextButton.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TileRect.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Interface/GLYNT_HUD_Settings.h"
#include "Independent/Core/Memory/Tevra_New.h"

#include <cmath>

namespace HS = GLYNT_HUD_Settings;

GLYNT_HUDItem_TextCell::GLYNT_HUDItem_TextCell(GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem_ListCell(pxParent), m_iClass(iClass)
{
    m_pxBackground = TEVRA_NEW GLYNT_HUDItem_SimpleTileRect(this);
    m_pxBackground->SetColour(GLYNT_Font_System::GetColour(11, 0.5f));
    m_pxBackground->SetLayer(-1);
}

GLYNT_HUDItem_TextCell::GLYNT_HUDItem_TextCell(GLYNT_HUDItem* pxParent, s32 iClass, s32 iAlignment)
    : GLYNT_HUDItem_TextCell(pxParent, iClass)
{
    SetTextItem(TEVRA_NEW GLYNT_HUDItem_LocalisedTextBox(this, 0, 0), iAlignment);
}

GLYNT_HUDItem_TextCell::GLYNT_HUDItem_TextCell(GLYNT_HUDItem* pxParent, s32 iClass, u32 uCharacters, s32 iAlignment)
    : GLYNT_HUDItem_TextCell(pxParent, iClass)
{
    SetTextItem(TEVRA_NEW GLYNT_HUDItem_BufferedTextBox(this, uCharacters), iAlignment);
}

void GLYNT_HUDItem_TextCell::SetTextItem(GLYNT_HUDItem_TextButton* pxItem, s32 iAlignment)
{
    // Passing the present item again does not delete it but only resets its look below.
    if (m_pxText && m_pxText != pxItem)
        TEVRA_DELETE(m_pxText);
    m_pxText = pxItem;
    if (!pxItem)
        return;
    // An item that is already a child of this cell is not added a second time.
    if (!IsChild(pxItem))
        AddChild(pxItem);
    pxItem->m_xMargins = {0.0f, 0.0f};
    // The three words differ only in the alignment bit and replace all flags. None contains
    // FLAG_NO_FIT, so a wrapping cell must set that after this call.
    pxItem->m_uFlags = iAlignment < 0 ? 0x22142u : (iAlignment == 0 ? 0x22144u : 0x22148u);
    pxItem->m_uColour = GLYNT_Font_System::GetColour(3, 1.0f);
    pxItem->SetLayer(1);
    pxItem->m_fTextScale = HS::GetTextFactor(0);
}

void GLYNT_HUDItem_TextCell::SetBackgroundColour(u32 uColour)
{
    m_pxBackground->SetColour(uColour);
}

bool GLYNT_HUDItem_TextCell::UpdateSelf()
{
    if (m_pxText)
        m_pxText->SetFocused(IsFocused());
    // The tint is enabled only while the cell has the focus.
    m_pxBackground->SetEnabled(IsFocused());
    m_pxBackground->SetFocused(IsFocused());
    return false;
}

bool GLYNT_HUDItem_TextCell::OnRectChanged()
{
    GLYNT_HUDItem::OnRectChanged();
    const GLYNT_HUDPoint xMargin = HS::GetMargin(m_iClass);
    GLYNT_HUDRect xBackground = GetLocalRect();
    GLYNT_HUDRects::Inflate(xBackground, {-xMargin.fX, -xMargin.fY});
    m_pxBackground->MoveTo(xBackground, true);
    if (m_pxText)
        m_pxText->MoveTo(GetLocalRect(), true);
    return GLYNT_HUDItem::OnRectChanged();
}

f32 GLYNT_HUDItem_TextCell::GetPreferredHeight()
{
    const f32 fUnit = HS::GetUnitSize(m_iClass).fY;
    if (!m_pxText)
        return fUnit;
    // A text that does not wrap keeps the cell's present height.
    if (!(m_pxText->m_uFlags & GLYNT_HUDItem_TextButton::FLAG_NO_FIT))
        return GetRect().fHeight;
    // With a unit of 20, a text 50 high gives floor(2.5) + 1 = 3 units, or 60; one exactly 40 high
    // also gets 60.
    return (std::floor(m_pxText->MeasureTextHeight() / fUnit) + 1.0f) * fUnit;
}
