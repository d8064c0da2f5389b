#pragma once
// The menu's pictures: one texture tile drawn as a coloured quad fitted into the item's rectangle, and the split
// kind that shares one rectangle between two tiles along a fill fraction (bars, zone markers).
//
// A tile that is not loaded draws the rectangle as a plain quad of the colour, so a missing picture still shows
// where it belongs; colour 0 draws nothing.

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem.h"
#include "Independent/Rendering/Tevra_Quad2D.h"

class GLYNT_HUDItem_SimpleTileRect : public GLYNT_HUDItem
{
public:
    explicit GLYNT_HUDItem_SimpleTileRect(GLYNT_HUDItem* pxParent);

    bool DrawSelf() override;
    bool OnRectChanged() override;

    // Nothing when the key is unchanged; the item is laid out again when the tile it names changed.
    void SetTile(u32 uKey);
    u32 GetTileKey() const { return m_uTileKey; }
    s32 GetTileHandle() const { return m_iTileHandle; }
    // Quarter turns of the texture, 0..3; outside that is reported and cut. Takes effect at the next layout.
    void SetQuadrant(s32 iQuadrant);
    s32 GetQuadrant() const { return m_iQuadrant; }

    // Setters that lay the item out again when the value changes.
    void SetColour(u32 uColour);
    void SetAnchors(s32 iHorizontal, s32 iVertical);
    void SetKeepAspect(bool bKeep);
    void SetFlips(bool bFlipX, bool bFlipY);
    void SetInflation(f32 fX, f32 fY);

    u32 GetColour() const { return m_uColour; }
    bool GetKeepAspect() const { return m_bKeepAspect; }
    bool GetFlipX() const { return m_bFlipX; }
    bool GetFlipY() const { return m_bFlipY; }
    const Tevra_Quad2D& GetQuad() const { return m_xQuad; }

    // The part of the fitted quad that is drawn, as fractions of it (0, 0)-(1, 1); screen corners and texture
    // coordinates are cut alike. Split rectangles give each part its share this way.
    void SetCut(f32 fLeft, f32 fTop, f32 fRight, f32 fBottom);

protected:
    // The size of a tile's texture page the tile sizes are measured in.
    static constexpr f32 TILE_PAGE_PIXELS = 512.0f;

    u32 m_uTileKey = 0;
    s32 m_iTileHandle = -1;
    u32 m_uColour;
    s32 m_iHAnchor = 0; // negative: start, 0: centre, positive: end
    s32 m_iVAnchor = 0;
    bool m_bKeepAspect = true;
    bool m_bFlipX = false;
    bool m_bFlipY = false;
    s32 m_iQuadrant = 0;
    f32 m_fInflateX = 0.0f;
    f32 m_fInflateY = 0.0f;
    f32 m_afCut[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    Tevra_Quad2D m_xQuad;
};

class GLYNT_HUDItem_SplitTileRect : public GLYNT_HUDItem_SimpleTileRect
{
public:
    GLYNT_HUDItem_SplitTileRect(GLYNT_HUDItem* pxParent, bool bVertical);

    bool OnRectChanged() override;

    // Part 0 covers the fraction f from the start (top or left), part 1 the rest.
    void SetFill(f32 fFill);
    void SetPartColour(s32 iPart, u32 uColour);
    void SetPartTile(s32 iPart, u32 uKey);
    f32 GetFill() const { return m_fFill; }
    GLYNT_HUDItem_SimpleTileRect* GetPart(s32 iPart) const { return m_apxParts[iPart == 0 ? 0 : 1]; }

private:
    GLYNT_HUDItem_SimpleTileRect* m_apxParts[2];
    bool m_bVertical;
    f32 m_fFill = 0.0f;
};
