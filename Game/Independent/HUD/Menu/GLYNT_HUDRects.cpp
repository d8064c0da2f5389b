/*
 * Builds, moves, resizes and compares menu rectangles without keeping any state. Each function
 * that sets a width or height directly passes it through one clamp, and the corner and centre
 * builders reach it by way of Make. Inflate goes through the centre form so that growth is even on
 * both sides, while Limit copies bounds from another rectangle and relies on that one already
 * having a valid size.
 */
#include "Game/Independent/HUD/Menu/GLYNT_HUDRects.h"

namespace
{
f32 AtLeastMin(f32 fValue)
{
    return fValue < GLYNT_HUDRects::MIN_SIZE ? GLYNT_HUDRects::MIN_SIZE : fValue;
}
} // namespace

GLYNT_HUDRect GLYNT_HUDRects::Make(f32 fX, f32 fY, f32 fWidth, f32 fHeight)
{
    return GLYNT_HUDRect{fX, fY, AtLeastMin(fWidth), AtLeastMin(fHeight)};
}

// Corners given in the wrong order are not swapped: from (10, 0) to (4, 5) the width would be -6,
// so the result is a sliver of MIN_SIZE width at x 10.
GLYNT_HUDRect GLYNT_HUDRects::FromCorners(GLYNT_HUDPoint xTopLeft, GLYNT_HUDPoint xBottomRight)
{
    return Make(xTopLeft.fX, xTopLeft.fY, xBottomRight.fX - xTopLeft.fX, xBottomRight.fY - xTopLeft.fY);
}

GLYNT_HUDRect GLYNT_HUDRects::FromCentre(GLYNT_HUDPoint xCentre, GLYNT_HUDPoint xHalfSize)
{
    return Make(xCentre.fX - xHalfSize.fX, xCentre.fY - xHalfSize.fY, 2.0f * xHalfSize.fX, 2.0f * xHalfSize.fY);
}

void GLYNT_HUDRects::ClampSize(GLYNT_HUDRect& rxRect)
{
    rxRect.fWidth = AtLeastMin(rxRect.fWidth);
    rxRect.fHeight = AtLeastMin(rxRect.fHeight);
}

void GLYNT_HUDRects::SetPosition(GLYNT_HUDRect& rxRect, GLYNT_HUDPoint xPosition)
{
    rxRect.fX = xPosition.fX;
    rxRect.fY = xPosition.fY;
}

void GLYNT_HUDRects::SetSize(GLYNT_HUDRect& rxRect, GLYNT_HUDPoint xSize)
{
    rxRect.fWidth = AtLeastMin(xSize.fX);
    rxRect.fHeight = AtLeastMin(xSize.fY);
}

void GLYNT_HUDRects::SetWidth(GLYNT_HUDRect& rxRect, f32 fWidth)
{
    rxRect.fWidth = AtLeastMin(fWidth);
}

void GLYNT_HUDRects::SetHeight(GLYNT_HUDRect& rxRect, f32 fHeight)
{
    rxRect.fHeight = AtLeastMin(fHeight);
}

void GLYNT_HUDRects::Offset(GLYNT_HUDRect& rxRect, GLYNT_HUDPoint xBy)
{
    rxRect.fX += xBy.fX;
    rxRect.fY += xBy.fY;
}

GLYNT_HUDPoint GLYNT_HUDRects::GetPosition(const GLYNT_HUDRect& rxRect)
{
    return GLYNT_HUDPoint{rxRect.fX, rxRect.fY};
}

GLYNT_HUDPoint GLYNT_HUDRects::GetSize(const GLYNT_HUDRect& rxRect)
{
    return GLYNT_HUDPoint{rxRect.fWidth, rxRect.fHeight};
}

GLYNT_HUDPoint GLYNT_HUDRects::GetCentre(const GLYNT_HUDRect& rxRect)
{
    return GLYNT_HUDPoint{rxRect.fX + rxRect.fWidth * 0.5f, rxRect.fY + rxRect.fHeight * 0.5f};
}

GLYNT_HUDPoint GLYNT_HUDRects::GetHalfSize(const GLYNT_HUDRect& rxRect)
{
    return GLYNT_HUDPoint{rxRect.fWidth * 0.5f, rxRect.fHeight * 0.5f};
}

GLYNT_HUDPoint GLYNT_HUDRects::GetBottomRight(const GLYNT_HUDRect& rxRect)
{
    return GLYNT_HUDPoint{rxRect.fX + rxRect.fWidth, rxRect.fY + rxRect.fHeight};
}

void GLYNT_HUDRects::Inflate(GLYNT_HUDRect& rxRect, GLYNT_HUDPoint xMargin)
{
    const GLYNT_HUDPoint xCentre = GetCentre(rxRect);
    // For width 10 and margin -6 the half-width is -1. Passed on like that, FromCentre would put
    // the left edge 1 unit right of the centre, so it is first raised to a tiny positive value.
    GLYNT_HUDPoint xHalf{rxRect.fWidth * 0.5f + xMargin.fX, rxRect.fHeight * 0.5f + xMargin.fY};
    // A margin that would turn the rectangle inside out leaves it a sliver at its centre.
    if (xHalf.fX < MIN_SIZE)
        xHalf.fX = 0.00001f;
    if (xHalf.fY < MIN_SIZE)
        xHalf.fY = 0.00001f;
    rxRect = FromCentre(xCentre, xHalf);
}

// Position and size are limited independently: x 5, width 10 against x 0, width 10 stays unchanged
// and reaches to 15.
void GLYNT_HUDRects::Limit(GLYNT_HUDRect& rxRect, const GLYNT_HUDRect& rxOther)
{
    if (rxRect.fX < rxOther.fX)
        rxRect.fX = rxOther.fX;
    if (rxRect.fY < rxOther.fY)
        rxRect.fY = rxOther.fY;
    if (rxRect.fWidth > rxOther.fWidth)
        rxRect.fWidth = rxOther.fWidth;
    if (rxRect.fHeight > rxOther.fHeight)
        rxRect.fHeight = rxOther.fHeight;
}

// The threshold is a distance of about 0.001 units. Position and size are tested separately, so
// 0.0008 in x plus 0.0008 in width still counts as the same, while 0.0008 in both x and y
// (0.00000128 squared) differs.
bool GLYNT_HUDRects::Differs(const GLYNT_HUDRect& rxA, const GLYNT_HUDRect& rxB)
{
    const f32 fDX = rxA.fX - rxB.fX;
    const f32 fDY = rxA.fY - rxB.fY;
    if (fDX * fDX + fDY * fDY > SAME_SQUARED)
        return true;
    const f32 fDW = rxA.fWidth - rxB.fWidth;
    const f32 fDH = rxA.fHeight - rxB.fHeight;
    return fDW * fDW + fDH * fDH > SAME_SQUARED;
}
