#pragma once
// Operations on the menu rectangles (x, y of the top-left corner, width, height, in virtual units). A size never
// falls below MIN_SIZE: every operation that sets a size clamps each part to at least that.

#include "Game/Independent/Interface/GLYNT_HUD_Settings.h"

namespace GLYNT_HUDRects
{
constexpr f32 MIN_SIZE = 0.0001f;
// Two rectangles whose positions, and then sizes, lie closer than this (squared) are the same.
constexpr f32 SAME_SQUARED = 1.0000001e-6f;

GLYNT_HUDRect Make(f32 fX, f32 fY, f32 fWidth, f32 fHeight);
GLYNT_HUDRect FromCorners(GLYNT_HUDPoint xTopLeft, GLYNT_HUDPoint xBottomRight);
GLYNT_HUDRect FromCentre(GLYNT_HUDPoint xCentre, GLYNT_HUDPoint xHalfSize);
void ClampSize(GLYNT_HUDRect& rxRect);
void SetPosition(GLYNT_HUDRect& rxRect, GLYNT_HUDPoint xPosition);
void SetSize(GLYNT_HUDRect& rxRect, GLYNT_HUDPoint xSize);
void SetWidth(GLYNT_HUDRect& rxRect, f32 fWidth);
void SetHeight(GLYNT_HUDRect& rxRect, f32 fHeight);
void Offset(GLYNT_HUDRect& rxRect, GLYNT_HUDPoint xBy);
GLYNT_HUDPoint GetPosition(const GLYNT_HUDRect& rxRect);
GLYNT_HUDPoint GetSize(const GLYNT_HUDRect& rxRect);
GLYNT_HUDPoint GetCentre(const GLYNT_HUDRect& rxRect);
GLYNT_HUDPoint GetHalfSize(const GLYNT_HUDRect& rxRect);
GLYNT_HUDPoint GetBottomRight(const GLYNT_HUDRect& rxRect);
// Keeps the centre and grows each half-size by the margin (a negative margin shrinks it).
void Inflate(GLYNT_HUDRect& rxRect, GLYNT_HUDPoint xMargin);
// The position at least the other's, the size at most the other's.
void Limit(GLYNT_HUDRect& rxRect, const GLYNT_HUDRect& rxOther);
bool Differs(const GLYNT_HUDRect& rxA, const GLYNT_HUDRect& rxB);
} // namespace GLYNT_HUDRects
