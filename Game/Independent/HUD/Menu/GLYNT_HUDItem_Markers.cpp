/*
 * Places two HUD markers: a tile that follows an entity on the screen, and a flag tile tinted by
 * team. On an update the entity marker finds its entity, asks it for tile, colours, fill and
 * position, and hides itself as soon as a step yields nothing to show. PlaceOnScreen turns the
 * world position into a rect from the current camera, so the result belongs to whichever view is
 * current when the update runs. OnRectChanged then hands the marker's rect on to the tile.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_Markers.h"

#include "Game/Independent/Entity/PhysicalObject/GLYNT_ClientEntity_PhysicalObject.h"
#include "Game/Independent/Interface/GLYNT_Font_System.h"
#include "Game/Independent/Player/Client/GLYNT_ClientEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"

#include <algorithm>
#include <cmath>

// ---- Flag icon ------------------------------------------------------------------------------------------------

GLYNT_HUDItem_FlagIcon::GLYNT_HUDItem_FlagIcon(GLYNT_HUDItem* pxParent) : GLYNT_HUDItem_SimpleTileRect(pxParent)
{
    SetAnchors(1, 0);
    SetFocused(false);
    SetColour(0);
    SetPulseWhenFocused(true);
}

bool GLYNT_HUDItem_FlagIcon::UpdateSelf()
{
    SetTile(FLAG_TILE);
    GLYNT_ClientEntity_Player* pxPlayer = GLYNT_ClientEntity_Player::FindEntity(static_cast<Tevra_Guid>(GetPlayer()));
    u32 uColour = 0;
    // A carried item of -1 means none. Without a player or an item the colour stays 0, which also
    // removes the tint left from an item he no longer carries.
    if (pxPlayer && pxPlayer->GetStateInfo().m_iCarriedItem != -1)
    {
        const s32 iTeam = pxPlayer->GetTeam();
        // Colour indices of the font system: 14 for ALPHA, 13 for BETA and 4 for a player in
        // neither team.
        const s32 iIndex = iTeam == GLYNT_TEAM_MP_ALPHA ? 14 : (iTeam == GLYNT_TEAM_MP_BETA ? 13 : 4);
        uColour = GLYNT_Font_System::GetColour(iIndex, 1.0f);
    }
    SetColour(uColour);
    SetFocused(false);
    return false;
}

// ---- Entity marker --------------------------------------------------------------------------------------------

GLYNT_HUDItem_EntityMarker::GLYNT_HUDItem_EntityMarker(GLYNT_HUDItem* pxParent) : GLYNT_HUDItem(pxParent)
{
    m_pxTile = TEVRA_NEW GLYNT_HUDItem_SplitTileRect(this, true);
}

void GLYNT_HUDItem_EntityMarker::SetEntity(Tevra_Guid uGuid)
{
    if (uGuid != m_uEntity)
        MarkDirty();
    m_uEntity = uGuid;
}

bool GLYNT_HUDItem_EntityMarker::OnRectChanged()
{
    if (m_pxTile)
        m_pxTile->MoveTo(GetLocalRect(), true);
    return GLYNT_HUDItem::OnRectChanged();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_HUDItem_EntityMarker::PlaceOnScreen
//   The projection is made for the whole screen's shape: in a view of another shape the height is stretched about
//   the view's middle by its width over its height.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_HUDItem_EntityMarker::PlaceOnScreen(const Tevra_Vector_3& xPoint, f32 fSize, GLYNT_HUDRect& rxRect)
{
    if (Tevra_Camera::GetNumberOfCameras() == 0)
        return false;
    const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCurrent();
    const Tevra_Vector_3 xOffset = xPoint - rxCamera.m_xPosition;
    const f32 fDepth = xOffset.DotProduct(Tevra_Camera::GetForwardVector(false));
    const f32 fDistance = xOffset.Magnitude();
    // The distance test stands before the division, so a point at the camera itself returns here
    // instead of dividing by zero.
    if (fDepth < 0.0f || fDistance < MIN_DISTANCE || fDepth / fDistance < MIN_AXIS_COSINE)
        return false;
    Tevra_Vector_3 xScreen = xPoint;
    Tevra_Camera::ProjectToScreen(xScreen, false);
    const Tevra_Camera::Viewport& rxView = rxCamera.m_xViewport;
    if (rxView.fWidth <= 0.0f || rxView.fHeight <= 0.0f)
        return false;
    const f32 fX = xScreen.x;
    // Equals 0.5 + (width / height) * (y - 0.5). A view of width 1 and height 0.5 moves y = 0.6 to
    // 0.7, while a view of 1 by 1 leaves it at 0.6.
    const f32 fY = (rxView.fWidth / rxView.fHeight - 1.0f) * (xScreen.y - 0.5f) + xScreen.y;
    if (fX < 0.0f || fX > 1.0f || fY < 0.0f || fY > 1.0f)
        return false;
    const f32 fPointX = rxView.fWidth * 1024.0f * fX;
    const f32 fPointY = rxView.fHeight * 768.0f * fY;
    // Size 1 at distance 20 with a cotangent of 1 gives 0.05, so a view of width 1 gets 0.05 * 768
    // = 38.4 units. At distance 100 the factor 0.01 gives 7.68 units, which the next clamp raises
    // to MIN_WIDTH.
    const f32 fFactor =
        std::clamp(fSize / fDistance * rxCamera.m_fCotHalfHorizontal, MIN_SIZE_FACTOR, MAX_SIZE_FACTOR);
    const f32 fWidth = std::clamp(rxView.fWidth * fFactor * 768.0f, MIN_WIDTH, MAX_WIDTH);
    rxRect = {fPointX - fWidth * 0.5f, fPointY - fWidth, fWidth, fWidth};
    return true;
}

bool GLYNT_HUDItem_EntityMarker::UpdateSelf()
{
    // Looked up by guid on each update instead of keeping a pointer, so an entity that is gone is
    // noticed here.
    GLYNT_ClientEntity_PhysicalObject* pxEntity = GLYNT_ClientEntity_PhysicalObject::FindEntity(m_uEntity);
    if (!pxEntity || pxEntity->IsHidden() || !m_pxTile)
    {
        SetVisible(false, true);
        return false;
    }
    Tevra_Vector_3 xPosition;
    u32 uFirst = 0, uSecond = 0;
    f32 fSize = 0.0f, fFill = 0.0f;
    bool bFlag = false;
    // The entity chooses the marker for the viewing player and fills in the other values; a tile
    // of 0 means it has none for him.
    const u32 uTile = static_cast<u32>(pxEntity->GetMarker(static_cast<Tevra_Guid>(GetPlayer()), xPosition, uFirst,
                                                           uSecond, fSize, bFlag, fFill));
    if (uTile == 0)
    {
        SetVisible(false, true);
        return false;
    }
    // Both parts get the same tile and differ in colour alone, so the fill reads as a boundary
    // within one picture.
    m_pxTile->SetTile(uTile);
    m_pxTile->SetPartTile(0, uTile);
    m_pxTile->SetPartTile(1, uTile);
    m_pxTile->SetPartColour(0, uFirst);
    m_pxTile->SetPartColour(1, uSecond);
    m_pxTile->SetFill(fFill);
    GLYNT_HUDRect xRect;
    if (!PlaceOnScreen(xPosition, fSize, xRect))
    {
        SetVisible(false, true);
        return false;
    }
    SetVisible(true, true);
    MoveTo(xRect, true);
    return false;
}
