#pragma once
// The collision shapes a skin holds (its whole-model box or mesh and its per-bone meshes) belong to the collision
// system. The skin and its chunk reader make, hold and free them only through these hooks, which the start-up
// installs as the collision system starts (Tevra_EngineLinks). With none installed a skin holds no collision shapes: the mesh bytes of a
// skin chunk are passed over and the box is not made.

#include "Independent/Core/Tevra_Types.h"

class Tevra_BoundingBox;
class Tevra_Collision_Object;

class Tevra_Hierarchy_Collision
{
public:
    struct Hooks
    {
        // A box shape of the given extent, or none.
        Tevra_Collision_Object* (*pfnCreateBox)(const Tevra_BoundingBox& rxBox) = nullptr;
        // A mesh from collision-mesh data of exactly uBytes bytes, or none when the data is not a sound mesh.
        Tevra_Collision_Object* (*pfnCreateMesh)(const u8* pucData, u32 uBytes) = nullptr;
        // Frees a shape that the hooks above made.
        void (*pfnDestroy)(Tevra_Collision_Object* pxObject) = nullptr;
    };

    // The hooks are copied.
    static void SetHooks(const Hooks& xHooks);
    static bool CanCreateMeshes();

    static Tevra_Collision_Object* CreateBox(const Tevra_BoundingBox& rxBox);
    static Tevra_Collision_Object* CreateMesh(const u8* pucData, u32 uBytes);
    // Frees the shape and nulls the pointer; null does nothing.
    static void Destroy(Tevra_Collision_Object*& rpxObject);
};
