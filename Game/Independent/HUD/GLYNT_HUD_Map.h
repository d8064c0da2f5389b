#pragma once
// The HUD's radar: a circular view of the 70 x 70 world units around the player, turned with the view, in the
// lower left of the viewport. Each frame it gathers icons for the player, friendly humans, vehicles, turrets,
// armouries, claymores, pickups, the multiplayer zones and the current objective into a budget of 48 and draws
// them with blips where shots were heard or from where the player was hit, a line to the objective, an
// above-or-below arrow and a compass needle.
//
// Map coordinates (u, v) run 0..1 across the square: the player at (0.5, 0.5), ahead towards v = 0. The view is
// the circle of radius 0.4 (28 units); things outside it are either left out or pinned to its edge by kind.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_HUD;
class GLYNT_HUD_Sprite;
struct GLYNT_HUD_MapEntity;

class GLYNT_HUD_Map
{
public:
    static constexpr u32 MAX_BLIPS = 32;
    static constexpr u32 MAX_SPRITES_TO_RENDER = 48;
    static constexpr u32 NUM_ICONS = 40;
    static constexpr f32 VIEW_RADIUS = 0.4f;
    static constexpr f32 FREE_BLIP = -10.0f;
    static constexpr s32 ICON_PLAYER = 0;
    static constexpr s32 ICON_OTHER_PLAYER = 1;
    static constexpr s32 ICON_CLAYMORE = 5;
    static constexpr s32 ICON_CARRIED = 19;
    static constexpr s32 ICON_HILL = 21;
    static constexpr s32 ICON_POINTER = 35;
    static constexpr s32 ICON_BLIP = 36;
    static constexpr s32 ICON_NEEDLE = 38;
    static constexpr s32 ICON_TARGET = 39;

    struct Item
    {
        u32 uColour; // 0: the icon's own
        s32 iIcon;   // negative: none
        f32 fU;
        f32 fV;
        f32 fAngle;
        f32 afSub[4];
        f32 fScale;  // 0: the icon's own
    };

    explicit GLYNT_HUD_Map(GLYNT_HUD* pxHUD);
    virtual ~GLYNT_HUD_Map();
    GLYNT_HUD_Map(const GLYNT_HUD_Map&) = delete;
    GLYNT_HUD_Map& operator=(const GLYNT_HUD_Map&) = delete;

    // A blip 17.5 units from the player against the vector's direction (ground plane), for a second of real time;
    // only while the map is shown and a record is free.
    void AddBlip(const Tevra_Vector_3& xVector, bool bHeardShot);
    void SetObjectiveTarget(const Tevra_Vector_3& xPosition, u32 uColour);
    void Update();
    void Draw() const;
    void ReleaseTexture() {}
    void ResetExtent();

    // The map point of a world point under this frame's geometry.
    void WorldToMap(const Tevra_Vector_3& xPosition, f32& rfU, f32& rfV) const;
    // Inside the circular view with the margin; otherwise the point is moved onto the circle.
    static bool ClipToView(f32& rfU, f32& rfV, f32 fMargin);
    // A map point's place in the viewport (fractions).
    void MapToView(f32 fU, f32 fV, f32& rfX, f32& rfY) const;

    u32 GetNumItems() const { return m_uNumItems; }
    const Item& GetItem(u32 uIndex) const { return m_axItems[uIndex]; }
    u32 GetNumLiveBlips() const;
    bool IsTargetSet() const { return m_bTargetSet; }
    u32 GetArrowColour() const { return m_uArrowColour; }
    bool IsTargetLower() const { return m_bTargetLower; }

private:
    bool IsShown() const;
    // False when the budget is spent (reported once a frame).
    bool AddItem(s32 iIcon, f32 fU, f32 fV, u32 uColour, f32 fAngle, f32 fScale = 0.0f);
    // Adds the icon at the point unless it is clipped and skipped; pinned icons go to the edge.
    void AddClipped(s32 iIcon, const Tevra_Vector_3& xPosition, f32 fMargin, bool bPin, u32 uColour, f32 fAngle);
    void AddEntity(const GLYNT_HUD_MapEntity& rxEntity, f32 fYaw0, s32 iTeam0);
    void AddHuman(const GLYNT_HUD_MapEntity& rxEntity, f32 fYaw0, s32 iTeam0);
    void ChooseObjective();
    void ChooseMultiplayerObjective();

    struct Blip
    {
        f32 fX;
        f32 fZ;
        bool bHeardShot;
        f32 fTimeLeft;
    };

    Blip* m_pxBlips;
    f32 m_fExtentLeft;
    f32 m_fExtentTop;
    f32 m_fExtentRight;
    f32 m_fExtentBottom;
    s32 m_iPlayerUnitsX;
    s32 m_iPlayerUnitsZ;
    f32 m_afAxisA[2];
    f32 m_afAxisB[2];
    f32 m_afOrigin[2];
    Tevra_Vector_3 m_xPlayerPosition;
    GLYNT_HUD* m_pxHUD;
    GLYNT_HUD_Sprite* m_apxIcons[NUM_ICONS];
    Item* m_axItems;
    u32 m_uTargetColour;
    f32 m_fTargetU;
    f32 m_fTargetV;
    bool m_bTargetSet;
    u32 m_uNumItems;
    bool m_bTargetLower;
    u32 m_uArrowColour;
    bool m_bBudgetReported;
    f32 m_fTop; // the map's top in the view, set at construction by the view split
};
