#pragma once
// Tevra_GlassRenderable: the drawing of a glass pane on the PC. The pane is one quad over its four corners, tinted
// by the glass's colour (its alpha included) and textured with its texture and corner coordinates (white without
// one), blended over what lies behind it, seen from both sides, and written to no depth, so that what the sorted
// queue draws after it still shows through. Each camera of the mask is made current in turn, with its viewport;
// the camera current before is current again afterwards.

#include "Independent/Core/Tevra_Types.h"

class Tevra_ClientEntity_Glass;

class Tevra_GlassRenderable
{
public:
    struct Vertex
    {
        f32 x, y, z;
        u32 uColour;
        f32 u, v;
    };
    static_assert(sizeof(Vertex) == 24, "a pane vertex is 24 bytes");

    // The pane as a strip of four vertices: origin, along the width, along the height, the opposite corner.
    static void BuildQuad(const Tevra_ClientEntity_Glass& rxGlass, Vertex (&axVertices)[4]);
    static void RenderInCameras(const Tevra_ClientEntity_Glass& rxGlass, u32 uCameraMask);
    // Makes the client glass draw through RenderInCameras; its other hooks stay as they are.
    static void InstallHooks();
};
