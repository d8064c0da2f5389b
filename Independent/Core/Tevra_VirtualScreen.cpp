/*
 * Keeps one shared size, centre and offset in file-level values, which start usable before any
 * call to Set.
 */
#include "Independent/Core/Tevra_VirtualScreen.h"

namespace
{
s32 s_iWidth = Tevra_VirtualScreen::DEFAULT_WIDTH;
s32 s_iHeight = Tevra_VirtualScreen::DEFAULT_HEIGHT;
f32 s_fCentreX = Tevra_VirtualScreen::DEFAULT_WIDTH * 0.5f;
f32 s_fCentreY = Tevra_VirtualScreen::DEFAULT_HEIGHT * 0.5f;
f32 s_fOffsetX = 0.0f;
f32 s_fOffsetY = 0.0f;
} // namespace

void Tevra_VirtualScreen::Set(s32 iWidth, s32 iHeight)
{
    s_iWidth = iWidth;
    s_iHeight = iHeight;
    // Halved as integers before the cast, so an odd size drops its half pixel: 1365 gives 682, not
    // 682.5.
    s_fCentreX = static_cast<f32>(iWidth / 2);
    s_fCentreY = static_cast<f32>(iHeight / 2);
}

s32 Tevra_VirtualScreen::GetWidth()
{
    return s_iWidth;
}

s32 Tevra_VirtualScreen::GetHeight()
{
    return s_iHeight;
}

f32 Tevra_VirtualScreen::GetCentreX()
{
    return s_fCentreX;
}

f32 Tevra_VirtualScreen::GetCentreY()
{
    return s_fCentreY;
}

// Replaces the previous offset instead of adding to it; Set leaves it alone, so ending a shift
// takes a call with zeros.
void Tevra_VirtualScreen::SetOffset(f32 fX, f32 fY)
{
    s_fOffsetX = fX;
    s_fOffsetY = fY;
}

f32 Tevra_VirtualScreen::GetOffsetX()
{
    return s_fOffsetX;
}

f32 Tevra_VirtualScreen::GetOffsetY()
{
    return s_fOffsetY;
}
