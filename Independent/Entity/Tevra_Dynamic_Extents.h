#pragma once
// Tevra_Dynamic_Extents: the collision shapes of bodies whose shape depends on what they are doing (a human
// standing, crouched or prone). The project answers through its extents handler; without one, or when it has no
// shape for the request, there is none and the body keeps the shape it has.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_Collision_Object;

class Tevra_Dynamic_Extents
{
public:
    // Human shapes: 0 standing, 1 crouched, 2 prone; extents kind 0.
    using Handler = Tevra_Collision_Object* (*)(s32 iShape, s32 iExtentsKind, Tevra_Guid uGuid);

    static void SetHandler(Handler pfnHandler);
    // The handler's shape, or none. The shape belongs to the handler and outlives the bodies that use it.
    static Tevra_Collision_Object* CreateCollisionObject(s32 iShape, s32 iExtentsKind, Tevra_Guid uGuid);
};
