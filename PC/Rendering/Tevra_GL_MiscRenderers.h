#pragma once
// Small 2D drawing helpers beside the quad batches: a screen line, queued as a one-pixel-wide untextured quad in
// the same batches, so it is drawn in order with the quads around it at the next flush.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Direct3D_MiscRenderers
{
public:
    // A line between two points in back-buffer pixels, both end pixels included, in the ARGB colour (alpha
    // blended). A line of no length draws the one pixel.
    static void DrawLine2D(f32 fStartX, f32 fStartY, f32 fEndX, f32 fEndY, u32 uColour);
};
