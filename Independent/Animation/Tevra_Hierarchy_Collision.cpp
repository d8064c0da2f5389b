#include "Independent/Animation/Tevra_Hierarchy_Collision.h"

namespace
{
Tevra_Hierarchy_Collision::Hooks s_xHooks;
} // namespace

void Tevra_Hierarchy_Collision::SetHooks(const Hooks& xHooks)
{
    s_xHooks = xHooks;
}

bool Tevra_Hierarchy_Collision::CanCreateMeshes()
{
    return s_xHooks.pfnCreateMesh != nullptr;
}

Tevra_Collision_Object* Tevra_Hierarchy_Collision::CreateBox(const Tevra_BoundingBox& rxBox)
{
    return s_xHooks.pfnCreateBox ? s_xHooks.pfnCreateBox(rxBox) : nullptr;
}

Tevra_Collision_Object* Tevra_Hierarchy_Collision::CreateMesh(const u8* pucData, u32 uBytes)
{
    return s_xHooks.pfnCreateMesh ? s_xHooks.pfnCreateMesh(pucData, uBytes) : nullptr;
}

void Tevra_Hierarchy_Collision::Destroy(Tevra_Collision_Object*& rpxObject)
{
    if (rpxObject && s_xHooks.pfnDestroy)
        s_xHooks.pfnDestroy(rpxObject);
    rpxObject = nullptr;
}
