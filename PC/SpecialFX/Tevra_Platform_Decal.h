#pragma once
// The platform's decals: the list of per-template vertex rings (Tevra_Platform_DecalBuffer), found by template,
// and their drawing after the level: each ring one strip per camera, multiplied onto the surface at twice the
// texel (a mid-grey texel leaves it as it is), pulled slightly towards the camera so that it wins over the wall
// it lies on, depth writes and culling off.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_DecalTemplate;
struct Tevra_DecalVertex;
class Tevra_Platform_DecalBuffer;

class Tevra_Platform_Decal
{
public:
    static constexpr f32 DEPTH_BIAS = -0.0001f;

    // Appends the strip to the template's ring, made (at the list's head) on the template's first decal. A ring
    // that cannot be made drops the decal.
    static void AddDecal(const Tevra_DecalVertex* pxStrip, u32 uCount, const Tevra_DecalTemplate* pxTemplate);
    static void Render();
    // Every ring goes.
    static void DestroyAll();

    static Tevra_Platform_DecalBuffer* GetFirstBuffer();
    static Tevra_Platform_DecalBuffer* FindBuffer(const Tevra_DecalTemplate* pxTemplate);
};
