#pragma once
// Flat decals on the static level: bullet holes, blood splashes, footprints. A decal is made once, at the moment
// of the hit, by cutting the level's triangles inside an oriented box around the point and giving the pieces
// texture coordinates from a template. The pieces go as triangle strips into one ring of vertices per template
// (Tevra_Platform_Decal), which overwrites its oldest decals when it runs full. Nothing ages; a level reset clears
// every decal.
//
// The game supplies the templates through its hooks (GLYNT_Decal_System).

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

struct Tevra_CollisionPolygon;
struct Tevra_DecalTemplate;
class Tevra_BoundingBox;

class Tevra_Decal_System
{
public:
    static constexpr u32 MAX_CLIPPED_VERTICES = 9; // a triangle cut by six planes
    static constexpr f32 FACING_LIMIT = 0.02f;

    struct ProjectHooks
    {
        void (*pfnInitialise)() = nullptr;
        // The template of an ID as callers pass them; null for none.
        const Tevra_DecalTemplate* (*pfnGetDecalTemplate)(u32 uTemplateID) = nullptr;
    };
    static void SetProjectHooks(const ProjectHooks& rxHooks);

    // Where the level's triangles come from: the dynamics system's decal gathering unless a source is given
    // (tools and tests); null goes back to it. It answers the triangles in the box and their count.
    using PolygonSource = u32 (*)(const Tevra_BoundingBox& xBox, const Tevra_CollisionPolygon** ppxPolygons);
    static void SetPolygonSource(PolygonSource pfnSource);

    static void Initialise();
    static void Shutdown();
    static void ResetLevel();

    // The normal is unit length with the sense of the level's face normals; the scale multiplies the template's
    // sizes; the angle (radians) turns the decal about the normal unless the template turns it at random.
    static void CreateDecal(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xNormal, u32 uTemplateID, f32 fScale,
                            f32 fAngle);
    static void Render();

    // Keeps the part of the polygon where dot(p, N) + d >= 0; the count written (0 when nothing is left).
    static u32 ClipPolygonToPlane(const Tevra_Vector_3* pxPolygon, u32 uCount, Tevra_Vector_3* pxOut,
                                  const Tevra_Vector_3& xNormal, f32 fOffset);
};
