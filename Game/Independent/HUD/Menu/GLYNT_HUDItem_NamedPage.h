#pragma once
// GLYNT_HUDItem_NamedPage: a page with a name and nothing else on it (frame, title and footer hidden); it stands
// in a page slot where a game has no page of its own for that state. The event feed keeps to the top of the
// screen above it.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_MenuPage.h"

class GLYNT_HUDItem_NamedPage : public GLYNT_HUDItem_MenuPage
{
public:
    GLYNT_HUDItem_NamedPage(const char16_t* pwcName, GLYNT_HUDItem* pxParent, s32 iClass);

    s32 GetMessageBoxPlacement() const override { return 1; }
};
