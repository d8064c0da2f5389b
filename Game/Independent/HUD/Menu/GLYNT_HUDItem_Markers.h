#pragma once
// Markers over the world: the entity marker follows an entity's place on the screen and shows the marker its
// entity answers for the marker's player (a tile split between two colours by a fill), and the flag icon shows
// that its player carries an item, in his team's colour.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TileRect.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_HUDItem_FlagIcon : public GLYNT_HUDItem_SimpleTileRect
{
public:
    static constexpr u32 FLAG_TILE = 0xA35C38C3;

    explicit GLYNT_HUDItem_FlagIcon(GLYNT_HUDItem* pxParent);
    bool UpdateSelf() override;
};

class GLYNT_HUDItem_EntityMarker : public GLYNT_HUDItem
{
public:
    // Nearer than this, or further than 60 degrees off the view axis, an entity has no marker.
    static constexpr f32 MIN_DISTANCE = 1.5f;
    static constexpr f32 MIN_AXIS_COSINE = 0.5f;
    static constexpr f32 MIN_SIZE_FACTOR = 0.01f;
    static constexpr f32 MAX_SIZE_FACTOR = 0.5f;
    static constexpr f32 MIN_WIDTH = 16.0f;
    static constexpr f32 MAX_WIDTH = 48.0f;

    explicit GLYNT_HUDItem_EntityMarker(GLYNT_HUDItem* pxParent);

    bool UpdateSelf() override;
    bool OnRectChanged() override;

    // Lays the marker out again when the entity changes.
    void SetEntity(Tevra_Guid uGuid);
    Tevra_Guid GetEntity() const { return m_uEntity; }
    GLYNT_HUDItem_SplitTileRect* GetTile() const { return m_pxTile; }

    // Where a marker of the size for a world point stands through the current camera: a square standing on the
    // point, in virtual units of the camera's view. False when the point has no marker (behind, too near, too far
    // off the view axis or off the screen).
    static bool PlaceOnScreen(const Tevra_Vector_3& xPoint, f32 fSize, GLYNT_HUDRect& rxRect);

private:
    GLYNT_HUDItem_SplitTileRect* m_pxTile;
    Tevra_Guid m_uEntity = TEVRA_GUID_UNREGISTERED;
};
