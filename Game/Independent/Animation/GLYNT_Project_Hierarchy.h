#pragma once
// The game's hierarchy hooks (Tevra_Project_Hierarchy): the skins the chunks make are the engine's own, and animated
// objects are drawn by the renderer's character and object-hierarchy renderers. The HUD's first-person weapon model
// (owner GUID 1) is drawn with a field of view of its own, 55 degrees, whatever the cameras show; every camera's view
// is put back after it.

#include "Independent/Animation/Tevra_Project_Hierarchy.h"
#include "Independent/Core/Tevra_Guid.h"

class GLYNT_Project_Hierarchy
{
public:
    static constexpr Tevra_Guid FIRST_PERSON_MODEL_GUID = 1;
    static constexpr f32 FIRST_PERSON_FOV = 0.9599311f; // 55 degrees, horizontal

    static void FillHooks(Tevra_Project_Hierarchy::Hooks& rxHooks);

    static void RenderCharacter(Tevra_Animation& rxAnimation, u32 uCameraMask, u32 uRenderFlags,
                                const Tevra_Vector_3& rxCentre, f32 fRadius);
    static void RenderObjectHierarchy(Tevra_Animation& rxAnimation, u32 uCameraMask, u32 uRenderFlags,
                                      const Tevra_Vector_3& rxCentre, f32 fRadius);
};
