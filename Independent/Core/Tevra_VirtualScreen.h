#pragma once
// The virtual screen every 2D layout, the render device and the interface are laid out on: 1024 x 768 with its
// centre at (512, 384), whatever the size of the real screen or window. The program entry sets it before the
// window exists.

#include "Independent/Core/Tevra_Types.h"

class Tevra_VirtualScreen
{
public:
    static constexpr s32 DEFAULT_WIDTH = 1024;
    static constexpr s32 DEFAULT_HEIGHT = 768;

    // Sets the size; the centre is half of it.
    static void Set(s32 iWidth, s32 iHeight);

    static s32 GetWidth();
    static s32 GetHeight();
    static f32 GetCentreX();
    static f32 GetCentreY();
};
