/*
 * Lets the client humans start and end physics bodies through three entries of their hook table.
 * CreateRagdoll makes a ragdoll entity and gives out its key, and EndRagdoll finds the entity
 * again by that key, so no pointer has to be kept between the two.
 */
#include "Game/Independent/Startup/GLYNT_GameHooks_Ragdolls.h"

#include "Game/Independent/Dynamics/GLYNT_Dynamics_System.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientEntity_Human.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientEntity_Ragdoll.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientHuman_Hooks.h"
#include "Game/Independent/Animation/GLYNT_HumanPosableAnimation.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Entity/Tevra_Entity_System.h"

namespace
{
// The body of the human with the GUID, from its animation as it stands; its key, or -1 when no physics body
// could be made (the entity then goes again at once).
s32 CreateRagdoll(Tevra_Guid uHuman, const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation,
                  const Tevra_Vector_3& xVelocity, const Tevra_Vector_3& xShove, s32 iBone)
{
    // The cast also turns away an entity that is no client human. The body is checked here because
    // the constructor below dereferences it.
    auto* pxHuman = dynamic_cast<GLYNT_ClientEntity_Human*>(Tevra_Entity_Renderable::FindEntity(uHuman, true));
    if (!pxHuman || !pxHuman->GetBody() || !Tevra_Entity_System::IsInitialised())
        return -1;
    auto* pxBody = TEVRA_NEW GLYNT_ClientEntity_Ragdoll(xPosition, xOrientation, xVelocity, xShove, iBone,
                                                        *pxHuman->GetBody(), uHuman);
    // A constructor can't return a failure, so a negative physics handle is the sign of it; by
    // then the entity exists and has to be destroyed.
    if (pxBody->GetPhysicsHandle() < 0)
    {
        pxBody->Destroy();
        return -1;
    }
    return pxBody->GetKey();
}

// A key that finds no ragdoll is ignored, so ending a body that has already gone changes nothing.
void EndRagdoll(s32 iKey)
{
    if (Tevra_ClientEntity_Ragdoll* pxBody = Tevra_ClientEntity_Ragdoll::FindByKey(iKey))
        pxBody->Destroy();
}
} // namespace

void GLYNT_GameHooks_Ragdolls::Install()
{
    GLYNT_ClientHuman_Hooks xHuman = GLYNT_ClientHuman_Hooks::Get();
    xHuman.pfnRagdollsAllowed = &GLYNT_Dynamics_System::IsRagdollAllowed;
    xHuman.pfnCreateRagdoll = &CreateRagdoll;
    xHuman.pfnEndRagdoll = &EndRagdoll;
    GLYNT_ClientHuman_Hooks::Set(xHuman);
}

void GLYNT_GameHooks_Ragdolls::Remove()
{
    // The table also holds the entries of the player hooks, so only these three are cleared.
    GLYNT_ClientHuman_Hooks xHuman = GLYNT_ClientHuman_Hooks::Get();
    xHuman.pfnRagdollsAllowed = nullptr;
    xHuman.pfnCreateRagdoll = nullptr;
    xHuman.pfnEndRagdoll = nullptr;
    GLYNT_ClientHuman_Hooks::Set(xHuman);
}
