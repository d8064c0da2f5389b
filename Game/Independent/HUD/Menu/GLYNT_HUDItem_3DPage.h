#pragma once
// GLYNT_HUDItem_3DPage: the page beneath every other page of a player's desktop that draws markers over the
// world: up to 32, given every 2 seconds to the entities that answer a marker for the page's player (the client
// players in a campaign game, every client object otherwise). It draws in the desktop's first pass only.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_MenuPage.h"

class GLYNT_HUDItem_EntityMarker;

class GLYNT_HUDItem_3DPage : public GLYNT_HUDItem_MenuPage
{
public:
    static constexpr s32 NUM_MARKERS = 32;
    static constexpr f32 REFRESH_SECONDS = 2.0f;
    static constexpr s32 LAYER_3D = -10;

    GLYNT_HUDItem_3DPage(GLYNT_HUDItem* pxParent, s32 iClass);

    bool Draw() override;
    bool UpdateSelf() override;
    bool DrawsInFirstPass() const override { return true; }
    bool DrawsInSecondPass() const override { return false; }

    // Gives the markers to the entities that answer one now.
    void RefreshMarkers();
    GLYNT_HUDItem_EntityMarker* GetMarker(s32 iIndex) const;
    f32 GetRefreshTimer() const { return m_fRefreshTimer; }

private:
    GLYNT_HUDItem_EntityMarker* m_apxMarkers[NUM_MARKERS] = {};
    f32 m_fRefreshTimer = REFRESH_SECONDS;
};
