#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_PageParts.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDLayout.h"
#include "Independent/Core/Memory/Tevra_New.h"

// The parts as bare items in their places: they hold the page's layout until the widgets draw them.

GLYNT_HUDItem* GLYNT_HUDItem_PageParts::CreateFrame(GLYNT_HUDItem* pxPage, u32 /*uColour*/)
{
    return TEVRA_NEW GLYNT_HUDItem(pxPage);
}

GLYNT_HUDItem* GLYNT_HUDItem_PageParts::CreateTitle(GLYNT_HUDItem* pxPage, s32 iClass)
{
    GLYNT_HUDItem* pxTitle = TEVRA_NEW GLYNT_HUDItem(pxPage);
    pxTitle->MoveTo(GLYNT_HUDLayout::Get(GLYNT_HUDLayout::PAGE_TITLE, iClass), true);
    return pxTitle;
}

GLYNT_HUDItem* GLYNT_HUDItem_PageParts::CreateFooter(GLYNT_HUDItem* pxPage, s32 iClass)
{
    GLYNT_HUDItem* pxFooter = TEVRA_NEW GLYNT_HUDItem(pxPage);
    pxFooter->MoveTo(GLYNT_HUDLayout::Get(GLYNT_HUDLayout::FOOTER, iClass), true);
    return pxFooter;
}

void GLYNT_HUDItem_PageParts::SetTitleText(GLYNT_HUDItem* /*pxTitle*/, const char16_t* /*pwcText*/)
{
}

void GLYNT_HUDItem_PageParts::SetFooterBackground(GLYNT_HUDItem* /*pxFooter*/, bool /*bBackground*/)
{
}
