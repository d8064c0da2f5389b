/*
 * Builds a menu page with no part flags, leaving only its name.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_NamedPage.h"

GLYNT_HUDItem_NamedPage::GLYNT_HUDItem_NamedPage(const char16_t* pwcName, GLYNT_HUDItem* pxParent, s32 iClass)
    : GLYNT_HUDItem_MenuPage(pwcName, pxParent, iClass, 0)
{
}
