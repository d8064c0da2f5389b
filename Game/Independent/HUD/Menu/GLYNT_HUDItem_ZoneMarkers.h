#pragma once
// The zone markers of the game page: a round bar split between two teams' colours by a fill (who holds a hill,
// how far a tent's capture has run), with an emblem in front and a rim behind. The page gives each marker the
// GUID of its zone.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_TileRect.h"
#include "Independent/Core/Tevra_Guid.h"

class GLYNT_HUDItem_ZoneMarker : public GLYNT_HUDItem_SplitTileRect
{
public:
    static constexpr u32 BAR_TILE = 0x428C5188;
    static constexpr u32 BADGE_TILE = 0xE848F5A7;
    static constexpr u32 RIM_TILE = 0x06979F7A;
    static constexpr s32 LAYER_EMBLEM = 1001;
    static constexpr s32 LAYER_RIM = -1;
    // The emblem's and the rim's inset on each side, as fractions of the marker's size.
    static constexpr f32 EMBLEM_INSET = 0.33f;
    static constexpr f32 RIM_INSET = 0.29f;

    GLYNT_HUDItem_ZoneMarker(GLYNT_HUDItem* pxParent, s32 iClass);

    bool UpdateSelf() override;
    // The emblem and the rim inside the marker, then the bar.
    bool OnRectChanged() override;

    virtual bool IsShown() const = 0;
    // The two teams of the bar and the share of the first; false when the zone's state is not known.
    virtual bool GetZoneState(s32& riFirstTeam, s32& riSecondTeam, f32& rfFill) const = 0;

    // Lays the marker out again when the zone changes.
    void SetZone(Tevra_Guid uGuid);
    Tevra_Guid GetZone() const { return m_uZone; }
    GLYNT_HUDItem_SimpleTileRect* GetEmblem() const { return m_pxEmblem; }
    GLYNT_HUDItem_SimpleTileRect* GetRim() const { return m_pxRim; }

protected:
    s32 m_iClass;
    Tevra_Guid m_uZone = TEVRA_GUID_UNREGISTERED;
    GLYNT_HUDItem_SimpleTileRect* m_pxEmblem;
    GLYNT_HUDItem_SimpleTileRect* m_pxRim;
};

// A hill of team king of the hill: the bar shows alpha's share of the players on it, the emblem the holding team.
class GLYNT_HUDItem_HillZoneMarker : public GLYNT_HUDItem_ZoneMarker
{
public:
    GLYNT_HUDItem_HillZoneMarker(GLYNT_HUDItem* pxParent, s32 iClass);

    bool UpdateSelf() override;
    bool IsShown() const override;
    bool GetZoneState(s32& riFirstTeam, s32& riSecondTeam, f32& rfFill) const override;
};

// A tent: the bar shows the owner's share against a running capture, the emblem the tent's letter in the owner's
// colour.
class GLYNT_HUDItem_SpawnZoneMarker : public GLYNT_HUDItem_ZoneMarker
{
public:
    static constexpr u32 DEFAULT_TILE = 0xF4ADA4F6;
    static constexpr u32 LETTER_TILES[4] = {0xA9B5E3CF, 0x3DFA52D0, 0xD23EC1D1, 0x668330D2};

    GLYNT_HUDItem_SpawnZoneMarker(GLYNT_HUDItem* pxParent, s32 iClass);

    // The emblem follows the owner as it changes.
    bool UpdateSelf() override;
    bool OnRectChanged() override;
    bool IsShown() const override;
    bool GetZoneState(s32& riFirstTeam, s32& riSecondTeam, f32& rfFill) const override;

private:
    void SetEmblem();
};
