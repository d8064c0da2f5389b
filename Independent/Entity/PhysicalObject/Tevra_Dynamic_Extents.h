#pragma once
// Tevra_Dynamic_Extents: the one project function that makes the collision shape of a physical object from its
// extents kind, its shape (0 when animated) and its GUID. The game installs its bounding-box provider at start-up.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_Collision_Object;

class Tevra_Dynamic_Extents
{
public:
    using Handler = Tevra_Collision_Object* (*)(s32 iExtentsKind, u32 uShapeID, Tevra_Guid uGuid);

    static void SetProjectExtentsHandler(Handler pfnHandler);
    static Handler GetProjectExtentsHandler();
    // The handler's shape; without a handler ("No project extents handler has been defined!") or when it makes
    // none, the entity system's default box.
    static Tevra_Collision_Object* CreateCollisionObject(s32 iExtentsKind, u32 uShapeID, Tevra_Guid uGuid);
};
