#pragma once
// Small drawing helpers: a screen line, queued as a one-pixel-wide untextured quad in the 2D quad batches, so it
// is drawn in order with the quads around it at the next flush; and a world line, drawn at once with the current
// camera's view.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Vector_3;

class Tevra_Direct3D_MiscRenderers
{
public:
    // A line between two world points in the ARGB colour (alpha blended, untextured), through the view the
    // device holds (the current camera's, Tevra_Direct3D::SetCameraViewport). Nothing without a device.
    static void DrawLine3D(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo, u32 uColour);
    // A line between two points in back-buffer pixels, both end pixels included, in the ARGB colour (alpha
    // blended). A line of no length draws the one pixel.
    static void DrawLine2D(f32 fStartX, f32 fStartY, f32 fEndX, f32 fEndY, u32 uColour);
};
