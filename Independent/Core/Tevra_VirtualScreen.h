#pragma once
// The virtual screen every 2D layout, the render device and the interface are laid out on: 1024 x 768 with its
// centre at (512, 384), whatever the size of the real screen or window. The program entry sets it before the
// window exists; a change of video mode sets it to the new back buffer's size.
//
// The screen offset is added to every 2D quad's corners and folded into the 3D projection, so that the whole
// picture moves by it; it is zero except while a tiled high-resolution screenshot draws each tile.

#include "Independent/Core/Tevra_Types.h"

class Tevra_VirtualScreen
{
public:
    static constexpr s32 DEFAULT_WIDTH = 1024;
    static constexpr s32 DEFAULT_HEIGHT = 768;

    // Sets the size; the centre is half of it, in whole pixels.
    static void Set(s32 iWidth, s32 iHeight);

    static s32 GetWidth();
    static s32 GetHeight();
    static f32 GetCentreX();
    static f32 GetCentreY();

    static void SetOffset(f32 fX, f32 fY);
    static f32 GetOffsetX();
    static f32 GetOffsetY();
};
