#include "Independent/Entity/Tevra_Dynamic_Extents.h"

namespace
{
Tevra_Dynamic_Extents::Handler s_pfnHandler = nullptr;
}

void Tevra_Dynamic_Extents::SetHandler(Handler pfnHandler)
{
    s_pfnHandler = pfnHandler;
}

Tevra_Collision_Object* Tevra_Dynamic_Extents::CreateCollisionObject(s32 iShape, s32 iExtentsKind, Tevra_Guid uGuid)
{
    return s_pfnHandler ? s_pfnHandler(iShape, iExtentsKind, uGuid) : nullptr;
}
