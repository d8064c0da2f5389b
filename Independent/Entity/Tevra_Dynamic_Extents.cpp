/*
 * Passes each shape request to the function pointer installed for its kind; a setter overwrites
 * the pointer, so the last call wins and null uninstalls it.
 */
#include "Independent/Entity/Tevra_Dynamic_Extents.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_Entity_System.h"

namespace
{
Tevra_Dynamic_Extents::Handler s_pfnProjectExtentsHandler = nullptr;
Tevra_Dynamic_Extents::PostureHandler s_pfnPostureHandler = nullptr;
} // namespace

void Tevra_Dynamic_Extents::SetProjectExtentsHandler(Handler pfnHandler)
{
    s_pfnProjectExtentsHandler = pfnHandler;
}

Tevra_Dynamic_Extents::Handler Tevra_Dynamic_Extents::GetProjectExtentsHandler()
{
    return s_pfnProjectExtentsHandler;
}

// An unsigned second argument selects this overload: (0, 2u, guid) is kind 0, shape 2.
Tevra_Collision_Object* Tevra_Dynamic_Extents::CreateCollisionObject(s32 iExtentsKind, u32 uShapeID, Tevra_Guid uGuid)
{
    if (!TEVRA_VERIFY(s_pfnProjectExtentsHandler, "No project extents handler has been defined!"))
        return Tevra_Entity_System::GetDefaultCollisionObject();
    Tevra_Collision_Object* pxObject = s_pfnProjectExtentsHandler(iExtentsKind, uShapeID, uGuid);
    return pxObject ? pxObject : Tevra_Entity_System::GetDefaultCollisionObject();
}

void Tevra_Dynamic_Extents::SetHandler(PostureHandler pfnHandler)
{
    s_pfnPostureHandler = pfnHandler;
}

// The argument order is reversed here: (2, 0, guid) is shape 2, kind 0. Null goes back unreported,
// so callers must check for it.
Tevra_Collision_Object* Tevra_Dynamic_Extents::CreateCollisionObject(s32 iShape, s32 iExtentsKind, Tevra_Guid uGuid)
{
    return s_pfnPostureHandler ? s_pfnPostureHandler(iShape, iExtentsKind, uGuid) : nullptr;
}
