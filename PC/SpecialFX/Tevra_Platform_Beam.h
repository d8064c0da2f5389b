#pragma once
// The platform's beam drawing: additive, depth-tested but not depth-written ribbons from the caller's memory,
// one small strip (or two fans when the beam points at the camera) per beam and camera.
//
// A ribbon lies in the screen plane along the beam with a pointed cap one width beyond each end; its texture is
// the beam's tile: the middle row of the tile runs along the beam, so the tile's left edge is its start.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Beam;
struct Tevra_TextureTile;

class Tevra_Platform_Beam
{
public:
    // Position, ARGB colour, one texture coordinate set (the fixed-function layout of those three).
    struct Vertex
    {
        f32 x, y, z;
        u32 uColour;
        f32 u, v;
    };
    static_assert(sizeof(Vertex) == 24, "a beam vertex is 24 bytes");

    // What one beam becomes for one camera: a strip of six vertices, or two fans of four (the end-on form).
    struct Shape
    {
        Vertex axVertices[8];
        bool bEndOn = false;
    };

    // Depth writes off, texture stages 0, culling off, additive blending, the beam texture on stage 0.
    static void BeginBeams(s32 iTexture);
    // The current camera's viewport and matrices.
    static void SetCamera();
    static void DrawBeam(const Tevra_Beam& rxBeam);
    // Depth writes back on.
    static void EndBeams();

    // The vertices of a beam seen from a camera at the position looking along the forward axis.
    static Shape BuildShape(const Tevra_Beam& rxBeam, const Tevra_Vector_3& xCamera, const Tevra_Vector_3& xForward,
                            const Tevra_TextureTile& rxTile);
    // alpha << 24 | red << 16 | green << 8 | blue from 0..1 values (held to 0..1), rounded.
    static u32 PackColour(const f32 (&afColour)[4]);
};
