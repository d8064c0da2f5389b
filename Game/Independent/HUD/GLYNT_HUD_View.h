#pragma once
// The current camera's view as the HUD places things in it: positions and sizes in fractions of the view,
// turned into screen pixels; and the untextured or tiled screen quads every HUD element draws with.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_TextureTile;

struct GLYNT_HUD_View
{
    f32 fScreenWidth;  // W, pixels
    f32 fScreenHeight; // H
    f32 fLeft;         // the viewport, fractions of the screen
    f32 fTop;
    f32 fWidth;
    f32 fHeight;

    static GLYNT_HUD_View Current();

    f32 X(f32 fViewX) const { return (fLeft + fWidth * fViewX) * fScreenWidth; }
    f32 Y(f32 fViewY) const { return (fTop + fHeight * fViewY) * fScreenHeight; }
    f32 Width(f32 fViewWidth) const { return fViewWidth * fWidth * fScreenWidth; }
    f32 Height(f32 fViewHeight) const { return fViewHeight * fHeight * fScreenHeight; }
    // View fractions to screen fractions, for text placed in screen fractions.
    f32 ScreenX(f32 fViewX) const { return fLeft + fWidth * fViewX; }
    f32 ScreenY(f32 fViewY) const { return fTop + fHeight * fViewY; }
};

namespace GLYNT_HUD_Draw
{
// An untextured quad in pixels, one colour or (top-left, top-right, bottom-left, bottom-right) colours.
void Rectangle(f32 fX, f32 fY, f32 fWidth, f32 fHeight, u32 uColour);
void Rectangle(f32 fX, f32 fY, f32 fWidth, f32 fHeight, u32 uTopLeft, u32 uTopRight, u32 uBottomLeft,
               u32 uBottomRight);
// A texture (index) over a rectangle in pixels with the texture rectangle (u, v, width, height).
void Textured(f32 fX, f32 fY, f32 fWidth, f32 fHeight, s32 iTexture, f32 fU, f32 fV, f32 fUWidth, f32 fVHeight,
              u32 uColour);
void Flush();
// The current camera's viewport becomes the one drawn into (each player's part of a split screen); quads waiting
// for another view are drawn first. Nothing for a camera without a part of the screen.
void UseCameraViewport();
} // namespace GLYNT_HUD_Draw
