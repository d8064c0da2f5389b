/*
 * Fits menu pages to split-screen play: the static functions turn a player count into a viewport
 * type, a rectangle in a 1024 by 768 space and a size class. Drawing is bracketed by BeginViewport
 * and EndViewport, which share m_iSavedCamera and so have to run as a pair, in that order. A
 * desktop made without bUsesViewport draws its pages under whatever camera is current.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_Desktop.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"

GLYNT_HUDItem_Desktop::GLYNT_HUDItem_Desktop(GLYNT_HUDItem* pxParent, s32 iViewport, s32 iClass, bool bUsesViewport)
    : GLYNT_HUDItem_MenuPage(u"Desktop", pxParent, iClass, 0), m_iViewport(iViewport), m_bUsesViewport(bUsesViewport)
{
    // The split gap in this rectangle follows the campaign and network state at the moment of
    // construction.
    MoveTo(GetViewportRect(iViewport), true);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_Desktop::GetViewportRect
//   Split views of a local game keep a 16-unit gap between the top and the bottom row.
// ---------------------------------------------------------------------------------------------------------------
GLYNT_HUDRect GLYNT_HUDItem_Desktop::GetViewportRect(s32 iViewport)
{
    const bool bGap = !GLYNT_GameContext::GetIsCampaign() && !Tevra_Network::IsExternalNetworkActive();
    // The gap is taken from both sides of the middle line at 384. With 16, the top row runs from 0
    // to 368 and the bottom row from 400 to 768, which leaves 32 units between them.
    const f32 fGap = bGap ? SPLIT_GAP : 0.0f;
    const f32 fHalfHeight = 384.0f - fGap;
    const f32 fLowTop = 384.0f + fGap;
    switch (iViewport)
    {
    case VIEWPORT_FULL: return GLYNT_HUDRects::Make(0.0f, 0.0f, 1024.0f, 768.0f);
    case VIEWPORT_TOP: return GLYNT_HUDRects::Make(0.0f, 0.0f, 1024.0f, fHalfHeight);
    case VIEWPORT_BOTTOM: return GLYNT_HUDRects::Make(0.0f, fLowTop, 1024.0f, fHalfHeight);
    case VIEWPORT_TOP_LEFT: return GLYNT_HUDRects::Make(0.0f, 0.0f, 512.0f, fHalfHeight);
    case VIEWPORT_TOP_RIGHT: return GLYNT_HUDRects::Make(512.0f, 0.0f, 512.0f, fHalfHeight);
    case VIEWPORT_BOTTOM_LEFT: return GLYNT_HUDRects::Make(0.0f, fLowTop, 512.0f, fHalfHeight);
    case VIEWPORT_BOTTOM_RIGHT: return GLYNT_HUDRects::Make(512.0f, fLowTop, 512.0f, fHalfHeight);
    // An unknown type gets a small square in the corner rather than an empty rectangle.
    default: return GLYNT_HUDRects::Make(0.0f, 0.0f, 128.0f, 128.0f);
    }
}

s32 GLYNT_HUDItem_Desktop::GetViewportForPlayer(s32 iPlayer, s32 iCount)
{
    if (iCount <= 1)
        return VIEWPORT_FULL;
    if (iCount == 2)
        return iPlayer == 0 ? VIEWPORT_TOP : VIEWPORT_BOTTOM;
    // With three or four players each gets a quarter of the screen; with three, the bottom right
    // quarter stays unassigned.
    if (!TEVRA_VERIFY(iCount <= 4, "Invalid number of local players."))
        return VIEWPORT_FULL;
    switch (iPlayer)
    {
    case 0: return VIEWPORT_TOP_LEFT;
    case 1: return VIEWPORT_TOP_RIGHT;
    case 2: return VIEWPORT_BOTTOM_LEFT;
    default: return VIEWPORT_BOTTOM_RIGHT;
    }
}

s32 GLYNT_HUDItem_Desktop::GetClassForPlayerCount(s32 iCount)
{
    switch (iCount)
    {
    case 1: return 0;
    // A count of 0 shares the class of two players, although GetViewportForPlayer gives it the
    // full screen.
    case 0:
    case 2: return 1;
    case 3:
    case 4: return 2;
    default: TEVRA_FAIL("Invalid number of local players."); return 2;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_Desktop::BeginViewport
//   Draws what is queued, then makes the desktop's player's camera current for its pages; EndViewport puts the
//   camera back.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDItem_Desktop::BeginViewport()
{
    Tevra_Platform_Render::FlushPrimitiveBatches();
    m_iSavedCamera = static_cast<s32>(Tevra_Camera::GetCurrentCameraIndex());
    // Without cameras there is nothing to switch, and the range test in EndViewport then fails as
    // well.
    if (Tevra_Camera::GetNumberOfCameras() == 0)
        return true;
    const GLYNT_ControllerEntity* pxController = GetLocalPlayer();
    const s32 iCamera = pxController ? pxController->GetPlayerIndex() : 0;
    // A player index with no matching camera leaves the current camera in place.
    if (iCamera >= 0 && static_cast<u32>(iCamera) < Tevra_Camera::GetNumberOfCameras())
        Tevra_Camera::SetCurrentCamera(static_cast<u32>(iCamera));
    return true;
}

bool GLYNT_HUDItem_Desktop::EndViewport()
{
    // The pages' queued primitives have to go out while the player's camera is still current.
    Tevra_Platform_Render::FlushPrimitiveBatches();
    // The index is tested again because the number of cameras may have changed while the pages
    // drew.
    if (m_iSavedCamera >= 0 && static_cast<u32>(m_iSavedCamera) < Tevra_Camera::GetNumberOfCameras())
        Tevra_Camera::SetCurrentCamera(static_cast<u32>(m_iSavedCamera));
    return true;
}

s32 GLYNT_HUDItem_Desktop::GetDesktopPlayer() const
{
    return GetPlayer();
}

GLYNT_HUDItem_MenuPage* GLYNT_HUDItem_Desktop::GetInputRoot()
{
    GLYNT_HUDItem_MenuPage* pxPage = this;
    // With no page open the loop ends at once and the desktop itself is the root.
    while (GLYNT_HUDItem_MenuPage* pxFront = pxPage->GetFrontPage())
        pxPage = pxFront;
    return pxPage;
}

GLYNT_HUDItem* GLYNT_HUDItem_Desktop::GetDefaultFocus()
{
    GLYNT_HUDItem_MenuPage* pxRoot = GetInputRoot();
    return pxRoot ? pxRoot->GetFocusTarget() : nullptr;
}

bool GLYNT_HUDItem_Desktop::Draw()
{
    if (!m_bUsesViewport)
        return DrawPage();
    BeginViewport();
    const bool bDrawn = DrawPage();
    EndViewport();
    return bDrawn;
}

bool GLYNT_HUDItem_Desktop::DrawsInFirstPass() const
{
    return true;
}

bool GLYNT_HUDItem_Desktop::DrawsInSecondPass() const
{
    return true;
}
