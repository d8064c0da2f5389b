/*
 * Keeps one handler for the whole program and sends each request for a collision shape through it.
 * The handler has to be installed before the first object asks, or that object gets the default
 * box.
 */
#include "Independent/Entity/PhysicalObject/Tevra_Dynamic_Extents.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_Entity_System.h"

namespace
{
// Null until a handler is set; setting another replaces it, and setting null removes it.
Tevra_Dynamic_Extents::Handler s_pfnHandler = nullptr;
} // namespace

void Tevra_Dynamic_Extents::SetProjectExtentsHandler(Handler pfnHandler)
{
    s_pfnHandler = pfnHandler;
}

Tevra_Dynamic_Extents::Handler Tevra_Dynamic_Extents::GetProjectExtentsHandler()
{
    return s_pfnHandler;
}

Tevra_Collision_Object* Tevra_Dynamic_Extents::CreateCollisionObject(s32 iExtentsKind, u32 uShapeID, Tevra_Guid uGuid)
{
    if (!TEVRA_VERIFY(s_pfnHandler, "No project extents handler has been defined!"))
        return Tevra_Entity_System::GetDefaultCollisionObject();
    Tevra_Collision_Object* pxObject = s_pfnHandler(iExtentsKind, uShapeID, uGuid);
    return pxObject ? pxObject : Tevra_Entity_System::GetDefaultCollisionObject();
}
