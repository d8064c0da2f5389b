#pragma once
// The three standing parts every menu page owns: the frame behind it, its title and its footer of hints. The page
// makes and drives them only through these functions, so the page framework does not depend on the widgets'
// classes; the widgets' side implements them (GLYNT_HUDItem_PageParts.cpp).

#include "Independent/Core/Tevra_Types.h"

class GLYNT_HUDItem;

namespace GLYNT_HUDItem_PageParts
{
// A tile rectangle in uColour covering the page (layer 0).
GLYNT_HUDItem* CreateFrame(GLYNT_HUDItem* pxPage, u32 uColour);
// A 64-character text box at the class's title rectangle, centred, scale 2 (at most 2.5), shrinking to fit (layer
// 10).
GLYNT_HUDItem* CreateTitle(GLYNT_HUDItem* pxPage, s32 iClass);
// The class's footer of hint buttons (layer 10).
GLYNT_HUDItem* CreateFooter(GLYNT_HUDItem* pxPage, s32 iClass);
// The text is used as the format.
void SetTitleText(GLYNT_HUDItem* pxTitle, const char16_t* pwcText);
// The footer's own background (its background hint flag).
void SetFooterBackground(GLYNT_HUDItem* pxFooter, bool bBackground);
} // namespace GLYNT_HUDItem_PageParts
