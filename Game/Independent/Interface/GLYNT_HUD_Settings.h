#pragma once
// What every menu item uses to turn its virtual-screen rectangle (1024 x 768 units) into pixels and to draw: the
// screen scale, the per-size-class layout values, the highlight pulse, colour helpers, quads, text, and the
// clipping region with its 8-deep stack.
//
// Size classes: 0 full screen (one local player), 1 half screen, 2 quarter screen.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Quad2D;

struct GLYNT_HUDRect
{
    f32 fX;
    f32 fY;
    f32 fWidth;
    f32 fHeight;
};

struct GLYNT_HUDPoint
{
    f32 fX;
    f32 fY;
};

namespace GLYNT_HUD_Settings
{
constexpr f32 VIRTUAL_WIDTH = 1024.0f;
constexpr f32 VIRTUAL_HEIGHT = 768.0f;
constexpr u32 CLIP_STACK_DEPTH = 8;

// Per frame (also while paused): advances the pulse, then takes the render size as the screen scale. A size that
// differs from the last one seen runs the size-change handler once (the game desktop lays itself out again).
void Update(f32 fFrameTime);
void UpdateScale();
void SetSizeChangedHandler(void (*pfnHandler)());
f32 GetScaleX();
f32 GetScaleY();
f32 GetPulse();
// Back to the state at program start (scale 1, pulse at rest, empty clipping stack).
void Reset();

// Per-size-class values; an unknown class is reported and takes class 0's.
f32 GetTextFactor(s32 iClass);
GLYNT_HUDPoint GetMargin(s32 iClass);
GLYNT_HUDPoint GetUnitSize(s32 iClass);
GLYNT_HUDPoint GetSmallUnitSize(s32 iClass);
GLYNT_HUDPoint GetOffset(s32 iClass);
GLYNT_HUDPoint ScaleByUnit(s32 iClass, GLYNT_HUDPoint xPoint);

// Colours (ARGB).
u32 PackColour(u32 uRed, u32 uGreen, u32 uBlue, u32 uAlpha);
u32 PackColour(f32 fRed, f32 fGreen, f32 fBlue, f32 fAlpha);
void UnpackColour(u32 uColour, f32& rfRed, f32& rfGreen, f32& rfBlue, f32& rfAlpha);
void UnpackColour(u32 uColour, u32& ruRed, u32& ruGreen, u32& ruBlue, u32& ruAlpha);
u32 FadeColour(u32 uColour, f32 fFactor);
u32 BlendColours(u32 uFrom, u32 uTo, f32 fT);

// Rectangles and quads.
void ToScreenCorners(const GLYNT_HUDRect& rxRect, f32 afCorners[4]);
void ToNormalisedCorners(const GLYNT_HUDRect& rxRect, f32 afCorners[4]);
void SetQuadRect(const GLYNT_HUDRect& rxRect, Tevra_Quad2D& rxQuad);
f32 ScaleX(f32 fValue);
void DrawQuad(Tevra_Quad2D& rxQuad);
// With the outline, copies moved one step each way in the outline colour go first.
void DrawQuadOutlined(Tevra_Quad2D& rxQuad, bool bOutlined);
// Four lines (top, right, bottom, left) along the rectangle's edges in pixels; the caller flushes before and after.
void DrawRectOutline(const GLYNT_HUDRect& rxRect, u32 uColour);
bool ProjectPoint(const Tevra_Vector_3& rxWorld, Tevra_Vector_3& rxScreen);
f32 FitScale(const GLYNT_HUDRect& rxRect, GLYNT_HUDPoint xSize);

// Text in the current game font; null text gives 0.
f32 GetTextWidth(const char16_t* pwcText, f32 fSize);
f32 DrawTextInRect(const char16_t* pwcText, const GLYNT_HUDRect& rxRect, f32 fSize, u32 uFlags, f32 fDrawFactor,
                   u32 uColour);

// Clipping region in normalised screen units; invalid regions are reported and refused.
bool SetClippingRegion(f32 fWidth, f32 fHeight, f32 fLeft, f32 fTop);
bool PushClippingRegion(const GLYNT_HUDRect& rxRect);
bool PopClippingRegion();
u32 GetClippingDepth();
} // namespace GLYNT_HUD_Settings
