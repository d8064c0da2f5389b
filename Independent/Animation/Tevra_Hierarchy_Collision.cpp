/*
 * Passes requests for collision shapes on to one static set of function pointers, answering null
 * or false where a hook is missing.
 */
#include "Independent/Animation/Tevra_Hierarchy_Collision.h"

namespace
{
Tevra_Hierarchy_Collision::Hooks s_xCollisionHooks;
} // namespace

void Tevra_Hierarchy_Collision::SetHooks(const Hooks& xHooks)
{
    s_xCollisionHooks = xHooks;
}

bool Tevra_Hierarchy_Collision::CanCreateMeshes()
{
    return s_xCollisionHooks.pfnCreateMesh != nullptr;
}

Tevra_Collision_Object* Tevra_Hierarchy_Collision::CreateBox(const Tevra_BoundingBox& rxBox)
{
    return s_xCollisionHooks.pfnCreateBox ? s_xCollisionHooks.pfnCreateBox(rxBox) : nullptr;
}

Tevra_Collision_Object* Tevra_Hierarchy_Collision::CreateMesh(const u8* pucData, u32 uBytes)
{
    return s_xCollisionHooks.pfnCreateMesh ? s_xCollisionHooks.pfnCreateMesh(pucData, uBytes) : nullptr;
}

void Tevra_Hierarchy_Collision::Destroy(Tevra_Collision_Object*& rpxObject)
{
    if (rpxObject && s_xCollisionHooks.pfnDestroy)
        s_xCollisionHooks.pfnDestroy(rpxObject);
    // Cleared even when no destroy hook is installed, so a second call on the same pointer does
    // nothing.
    rpxObject = nullptr;
}
