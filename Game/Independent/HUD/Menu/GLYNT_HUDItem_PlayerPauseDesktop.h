#pragma once
// GLYNT_HUDItem_PlayerPauseDesktop: one local player's part of the screen and the fixed table of that player's
// pages. Its 3D page stays open beneath whatever page the player's state opens.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_Desktop.h"

class GLYNT_HUDItem_PlayerPauseDesktop : public GLYNT_HUDItem_Desktop
{
public:
    enum ePageSlot : s32
    {
        PAGE_JOIN_GAME = 0,
        PAGE_SPECTATE = 1,
        PAGE_RESPAWNING = 2,
        PAGE_PLAYING = 3,
        PAGE_DYING = 4,
        PAGE_CALL_MEDIC = 5,
        PAGE_DEAD = 6,
        PAGE_AWARDS = 7,
        PAGE_3D = 8,
        PAGE_SCOREBOARD = 9,
        PAGE_SPAWN_PARAMS = 10,
        PAGE_STATE_INTERRUPT = 11,
        NUM_PAGES = 12,
    };
    static constexpr s32 LAYER_3D_PAGE = -10;

    // bFullSet: the multiplayer page set (a reduced set otherwise); iPlayerID: the item player of every page.
    GLYNT_HUDItem_PlayerPauseDesktop(GLYNT_HUDItem* pxParent, s32 iViewport, s32 iClass, s32 iPlayerID,
                                     bool bFullSet);

    void Open() override;
    bool UpdateSelf() override;
    bool DrawSelf() override;

    // Null where the set has no page for the slot (or the slot is out of range). A network game's desktop made
    // before the rules were known answers the page of the set the rules now call for.
    GLYNT_HUDItem_MenuPage* GetPage(s32 iSlot) const;

private:
    void MakeCameraCurrent() const;
    GLYNT_HUDItem_MenuPage* MakeStatePage(s32 iSlot, s32 iClass);

    GLYNT_HUDItem_MenuPage* m_apxPages[NUM_PAGES] = {};
    // The named pages a game without multiplayer rules shows in the player-state slots.
    GLYNT_HUDItem_MenuPage* m_apxReducedPages[NUM_PAGES] = {};
};
