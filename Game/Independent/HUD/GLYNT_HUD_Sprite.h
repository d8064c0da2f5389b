#pragma once
// A HUD picture: one texture tile drawn at a point of the view, laid out around its pivot, turned, tinted and
// scaled. A tile's size is given on a 1024 x 768 reference screen (its texture extent x 512 pixels) and shrinks
// with the view, so split-screen views get smaller sprites.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_TextureTile;

struct GLYNT_HUD_SubRect
{
    f32 fU0;
    f32 fV0;
    f32 fU1;
    f32 fV1;
};

class GLYNT_HUD_Sprite
{
public:
    static constexpr u32 OUTLINE = 1;
    static constexpr u32 OUTLINE_COLOUR = 0xFF000000;
    static constexpr GLYNT_HUD_SubRect WHOLE = {0.0f, 0.0f, 1.0f, 1.0f};
    static constexpr GLYNT_HUD_SubRect INSET = {0.01f, 0.01f, 0.99f, 0.99f};

    // A missing tile is reported and leaves the sprite without one (it draws nothing).
    explicit GLYNT_HUD_Sprite(u32 uTileHash);
    virtual ~GLYNT_HUD_Sprite() = default;

    void SetTile(u32 uTileHash);
    s32 GetTileHandle() const { return m_iTileHandle; }
    // The tile record; a handle whose tile has gone is reported and answers null.
    const Tevra_TextureTile* GetTileInfo() const;

    // Draws at the point (view fractions) the sub-rectangle (fractions of the tile), turned by the angle about
    // the point. Colour 0 takes the sprite's colour, scale 0 its scale. With OUTLINE, four black copies one
    // step (2 pixels) to each side go first.
    void Draw(f32 fX, f32 fY, const GLYNT_HUD_SubRect& rxSub, f32 fAngle, u32 uColour, f32 fScale, u32 uFlags) const;

    u32 m_uColour;
    f32 m_fScale;
    f32 m_fStretchX;
    f32 m_fStretchY;
    f32 m_fPivotX;
    f32 m_fPivotY;

private:
    s32 m_iTileHandle;
};
