#pragma once

#include "Independent/Core/Tevra_Random.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"

// What the files of the local player's controller share. Each file of the controller holds one of its sections.
namespace GLYNT_Controller_Parts
{
inline f32 Random01()
{
    return static_cast<f32>(Tevra_Random::NextSecondary() >> 8) * (1.0f / 16777216.0f);
}

inline Tevra_Entity_Renderable* FindRenderable(Tevra_Guid uGuid)
{
    if (uGuid == TEVRA_GUID_UNREGISTERED || uGuid == 0)
        return nullptr;
    return Tevra_Entity_Renderable::FindEntity(uGuid, true);
}
} // namespace GLYNT_Controller_Parts
