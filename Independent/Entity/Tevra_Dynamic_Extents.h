#pragma once
// Tevra_Dynamic_Extents: the collision shapes the project makes, asked through the handlers the game installs at
// start-up. Two kinds of request come here:
//   - a physical object's shape, from its extents kind, its shape (0 when animated) and its GUID: the project
//     extents handler, which must be installed ("No project extents handler has been defined!"); when it makes
//     none, the entity system's default box;
//   - the shape of a body that depends on what it is doing (a human standing, crouched or prone: shapes 0, 1, 2;
//     extents kind 0): the posture handler; without one, or when it has no shape for the request, there is none
//     and the body keeps the shape it has. The shape belongs to the handler and outlives the bodies that use it.
// The two requests are told apart by the type of the shape: the object's shape ID is unsigned, the posture's
// shape number signed.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_Collision_Object;

class Tevra_Dynamic_Extents
{
public:
    // ---- Physical objects ----------------------------------------------------------------------------------------
    using Handler = Tevra_Collision_Object* (*)(s32 iExtentsKind, u32 uShapeID, Tevra_Guid uGuid);

    static void SetProjectExtentsHandler(Handler pfnHandler);
    static Handler GetProjectExtentsHandler();
    static Tevra_Collision_Object* CreateCollisionObject(s32 iExtentsKind, u32 uShapeID, Tevra_Guid uGuid);

    // ---- Postures ------------------------------------------------------------------------------------------------
    using PostureHandler = Tevra_Collision_Object* (*)(s32 iShape, s32 iExtentsKind, Tevra_Guid uGuid);

    static void SetHandler(PostureHandler pfnHandler);
    static Tevra_Collision_Object* CreateCollisionObject(s32 iShape, s32 iExtentsKind, Tevra_Guid uGuid);
};
