#pragma once
// GLYNT_HUDItem_Desktop: a page that covers one part of the screen (its viewport type) and is the root of a set of
// pages. Its input root is the deepest page reached by following the front of each open-page list.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_MenuPage.h"

class GLYNT_HUDItem_Desktop : public GLYNT_HUDItem_MenuPage
{
public:
    enum eViewport : s32
    {
        VIEWPORT_FULL = 0,
        VIEWPORT_TOP = 1,
        VIEWPORT_BOTTOM = 2,
        VIEWPORT_TOP_LEFT = 3,
        VIEWPORT_TOP_RIGHT = 4,
        VIEWPORT_BOTTOM_LEFT = 5,
        VIEWPORT_BOTTOM_RIGHT = 6,
    };
    // The gap between split views in a local game (neither campaign nor external network).
    static constexpr f32 SPLIT_GAP = 16.0f;

    GLYNT_HUDItem_Desktop(GLYNT_HUDItem* pxParent, s32 iViewport, s32 iClass, bool bUsesViewport);

    // The rectangle of a viewport type in virtual units.
    static GLYNT_HUDRect GetViewportRect(s32 iViewport);
    // The viewport type of player iPlayer of iCount local players.
    static s32 GetViewportForPlayer(s32 iPlayer, s32 iCount);
    // The screen-size class of iCount local players.
    static s32 GetClassForPlayerCount(s32 iCount);

    virtual bool BeginViewport();
    virtual bool EndViewport();
    virtual s32 GetDesktopPlayer() const;
    virtual GLYNT_HUDItem_MenuPage* GetInputRoot();
    virtual GLYNT_HUDItem* GetDefaultFocus();

    bool Draw() override;
    bool DrawsInFirstPass() const override;
    bool DrawsInSecondPass() const override;

    s32 GetViewport() const { return m_iViewport; }
    bool UsesViewport() const { return m_bUsesViewport; }

private:
    s32 m_iViewport;
    s32 m_iSavedCamera = -1;
    bool m_bUsesViewport;
};
