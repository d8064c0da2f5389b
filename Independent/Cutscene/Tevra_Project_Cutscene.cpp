/*
 * Forwards each question of the cutscene system to a function pointer in one static Hooks copy,
 * and falls back to a fixed answer where the pointer is null.
 */
#include "Independent/Cutscene/Tevra_Project_Cutscene.h"

#include "Independent/Cutscene/Tevra_Cutscene_Actor.h"

namespace
{
Tevra_Project_Cutscene::Hooks s_xCutsceneHooks;
} // namespace

// Replaces the whole set: a hook left null in the new one returns to its default, even if it was
// installed before.
void Tevra_Project_Cutscene::SetHooks(const Hooks& xHooks)
{
    s_xCutsceneHooks = xHooks;
}

const Tevra_Project_Cutscene::Hooks& Tevra_Project_Cutscene::GetHooks()
{
    return s_xCutsceneHooks;
}

// A null result means either that no hook is installed or that the hook made nothing.
Tevra_Cutscene* Tevra_Project_Cutscene::CreateCutscene(s32 iType, const char* pcName)
{
    return s_xCutsceneHooks.pfnCreateCutscene ? s_xCutsceneHooks.pfnCreateCutscene(iType, pcName) : nullptr;
}

Tevra_Cutscene_Actor* Tevra_Project_Cutscene::CreateActor(s32 iType, Tevra_Cutscene* pxCutscene)
{
    return s_xCutsceneHooks.pfnCreateActor ? s_xCutsceneHooks.pfnCreateActor(iType, pxCutscene) : nullptr;
}

Tevra_Cutscene_Attachment* Tevra_Project_Cutscene::CreateAttachment(Tevra_Cutscene_CharacterActor* pxActor, s32 iKind)
{
    return s_xCutsceneHooks.pfnCreateAttachment ? s_xCutsceneHooks.pfnCreateAttachment(pxActor, iKind) : nullptr;
}

Tevra_Cutscene_Event* Tevra_Project_Cutscene::CreateEvent(s32 iKind, Tevra_Cutscene* pxCutscene)
{
    return s_xCutsceneHooks.pfnCreateEvent ? s_xCutsceneHooks.pfnCreateEvent(iKind, pxCutscene) : nullptr;
}

f32 Tevra_Project_Cutscene::GetDefaultFieldOfView()
{
    return s_xCutsceneHooks.pfnGetDefaultFieldOfView ? s_xCutsceneHooks.pfnGetDefaultFieldOfView()
                                                     : Tevra_Cutscene_Actor::DEFAULT_FIELD_OF_VIEW;
}

bool Tevra_Project_Cutscene::MayStartWithLevel()
{
    // The null test comes first, so a missing hook gives true without a call.
    return !s_xCutsceneHooks.pfnMayStartWithLevel || s_xCutsceneHooks.pfnMayStartWithLevel();
}
