#pragma once
// The one 2D drawing primitive: a screen-space quadrilateral with texture coordinates and a colour per corner.
// The HUD, menus, fonts, progress bars and debug text fill quads and hand them to Render. Quads are not drawn at
// once: the device layer collects them in batches by texture and blend preset (Tevra_Direct3D::AddQuadToBatch),
// so quads of different pairs are drawn in batch order, not in the order they came; a caller that needs its
// quads over earlier ones of another pair flushes first (Tevra_Platform_Render::FlushPrimitiveBatches).
//
// A plain record: its owner keeps it and may write the fields directly. Corners run top-left, top-right,
// bottom-right, bottom-left, in pixels of the screen; colours are ARGB.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Quad2D
{
public:
    static constexpr s32 TEXTURE_NONE = -1;  // the default white texture
    static constexpr s32 TEXTURE_STALE = -2; // keep the texture the caller set on stage 0 of the device itself

    f32 m_afX[4];
    f32 m_afY[4];
    f32 m_afU[4];
    f32 m_afV[4];
    u32 m_auColour[4];
    s32 m_iTexture;
    s32 m_iBlend;          // blend preset of the render-state cache; the interface uses 1 (alpha)
    bool m_bColoursSet;    // false: the first colour is every corner's
    bool m_bPositionSet;

    // Corners (x, y), (x + w, y), (x + w, y + h), (x, y + h); position set.
    void SetRectangle(f32 fX, f32 fY, f32 fWidth, f32 fHeight);
    // Texture corners in the same pattern; the flags stay.
    void SetTextureRectangle(f32 fU, f32 fV, f32 fWidth, f32 fHeight);
    // The colours of the top-left, top-right, bottom-left and bottom-right corners (stored in corner order).
    void SetColours(u32 uTopLeft, u32 uTopRight, u32 uBottomLeft, u32 uBottomRight);
    // The rectangle cut to the clip rectangle (left, top, right, bottom), with its texture rectangle (set before)
    // cut to match. Nothing left of it makes every corner and texture coordinate 0, flags unchanged.
    void SetClippedRectangle(f32 fX, f32 fY, f32 fWidth, f32 fHeight, f32 fClipLeft, f32 fClipTop, f32 fClipRight,
                             f32 fClipBottom);
    // The rectangle centred on the point, turned by the angle (radians); position set is cleared.
    void SetRotatedRectangle(f32 fCentreX, f32 fCentreY, f32 fWidth, f32 fHeight, f32 fAngle);

    // Draws the quad; with bReset the colours-set and position-set flags are cleared afterwards.
    void Render(bool bReset);
    // Queues the quad moved by the screen offset (Tevra_VirtualScreen); the quad itself keeps its corners.
    void Draw();

    // Draws an untextured, alpha-blended quad over the whole screen in the colour (ARGB): fades and plain
    // backgrounds. The caller flushes around it where it must cover what came before.
    static void FillScreen(u32 uColour);
};
