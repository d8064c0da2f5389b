/*
 * Makes a page's frame, title and footer and hands them back as plain items. The setters cast
 * those pointers back to the concrete class without a check, so each must be given only what the
 * matching Create function returned.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_PageParts.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_MenuFooter.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TileRect.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDLayout.h"
#include "Independent/Core/Memory/Tevra_New.h"

namespace
{
constexpr u32 TITLE_CHARS = 64;
// Puts the title and the footer above the frame, which is given no layer of its own.
constexpr s32 PARTS_LAYER = 10;
} // namespace

GLYNT_HUDItem* GLYNT_HUDItem_PageParts::CreateFrame(GLYNT_HUDItem* pxPage, u32 uColour)
{
    GLYNT_HUDItem_SimpleTileRect* pxFrame = TEVRA_NEW GLYNT_HUDItem_SimpleTileRect(pxPage);
    pxFrame->SetColour(uColour);
    // The frame has to fill the page whatever its shape, so the tile may stretch.
    pxFrame->SetKeepAspect(false);
    // Without a page the frame covers the square from 0, 0 to 1, 1.
    pxFrame->MoveTo(pxPage ? pxPage->GetLocalRect() : GLYNT_HUDRect{0.0f, 0.0f, 1.0f, 1.0f}, true);
    return pxFrame;
}

GLYNT_HUDItem* GLYNT_HUDItem_PageParts::CreateTitle(GLYNT_HUDItem* pxPage, s32 iClass)
{
    GLYNT_HUDItem_BufferedTextBox* pxTitle = TEVRA_NEW GLYNT_HUDItem_BufferedTextBox(pxPage, TITLE_CHARS);
    pxTitle->SetHAlign(0);
    pxTitle->SetVAlign(0);
    pxTitle->m_fTextScale = 2.0f;
    pxTitle->m_fMaxScale = 2.5f;
    pxTitle->m_uFlags |= GLYNT_HUDItem_TextButton::FLAG_SHRINK;
    pxTitle->SetLayer(PARTS_LAYER);
    pxTitle->MoveTo(GLYNT_HUDLayout::Get(GLYNT_HUDLayout::PAGE_TITLE, iClass), true);
    return pxTitle;
}

GLYNT_HUDItem* GLYNT_HUDItem_PageParts::CreateFooter(GLYNT_HUDItem* pxPage, s32 iClass)
{
    GLYNT_HUDItem_MenuFooter* pxFooter = TEVRA_NEW GLYNT_HUDItem_MenuFooter(pxPage, iClass);
    pxFooter->SetLayer(PARTS_LAYER);
    return pxFooter;
}

void GLYNT_HUDItem_PageParts::SetTitleText(GLYNT_HUDItem* pxTitle, const char16_t* pwcText)
{
    // A page without a title may pass null; nothing happens then.
    if (pxTitle)
        static_cast<GLYNT_HUDItem_BufferedTextBox*>(pxTitle)->SetLiteralText(pwcText);
}

void GLYNT_HUDItem_PageParts::SetFooterBackground(GLYNT_HUDItem* pxFooter, bool bBackground)
{
    if (!pxFooter)
        return;
    GLYNT_HUDItem_MenuFooter* pxMenuFooter = static_cast<GLYNT_HUDItem_MenuFooter*>(pxFooter);
    // Only the background bit is added or removed, so the button hints stay as they are.
    if (bBackground)
        pxMenuFooter->AddHints(GLYNT_HUDItem_MenuFooter::HINT_BACKGROUND);
    else
        pxMenuFooter->RemoveHints(GLYNT_HUDItem_MenuFooter::HINT_BACKGROUND);
}
