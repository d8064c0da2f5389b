#pragma once
// What the coronas ask of the platform: one pass named "Coronas" (additive, no depth writes, the depth test on)
// in which each corona is drawn as a camera-facing square for each camera of its mask. Declarations only: the
// platform layer (PC/SpecialFX) implements them.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

struct Tevra_Corona;

class Tevra_Platform_Corona
{
public:
    // Position, diffuse, one texture coordinate set.
    struct Vertex
    {
        f32 x, y, z;
        u32 uColour;
        f32 u, v;
    };
    static_assert(sizeof(Vertex) == 24, "a corona vertex is 24 bytes");

    static void BeginCoronas();
    static void DrawCorona(const Tevra_Corona& rxCorona, u32 uCameraMask);
    static void EndCoronas();

    // The square seen from a camera with these axes, in the colour x the brightness (opaque), a fan of two
    // triangles from (-right, -up).
    static void BuildSprite(const Tevra_Corona& rxCorona, f32 fBrightness, const Tevra_Vector_3& xRight,
                            const Tevra_Vector_3& xUp, Vertex (&axOut)[4]);
};
