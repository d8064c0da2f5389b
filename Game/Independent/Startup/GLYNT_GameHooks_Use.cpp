/*
 * Gives GLYNT_Controller_LOSManager a lookup from an actor's GUID to its team and unmanned state,
 * set by Install and cleared by Remove.
 */
#include "Game/Independent/Startup/GLYNT_GameHooks_Use.h"

#include "Game/Independent/Entity/Actor/GLYNT_ClientEntity_Actor.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Player/Control/GLYNT_Controller_LOSManager.h"
#include "Independent/Entity/Tevra_Entity_System.h"

bool GLYNT_UseLinks::LookUpActor(Tevra_Guid uGuid, s32& riTeam, bool& rbUnmannedTurret)
{
    auto* pxActor = dynamic_cast<GLYNT_ClientEntity_Actor*>(Tevra_Entity_System::FindClientEntity(uGuid));
    // The cast gives null for an entity of another class and keeps a null search result null; on
    // false neither output is written.
    if (!pxActor || pxActor->IsDestroyPending())
        return false;
    riTeam = pxActor->GetTeam();
    rbUnmannedTurret = pxActor->GetClassification() == GLYNTEntityClass_GunTurret && riTeam == 0;
    return true;
}

void GLYNT_UseLinks::Install()
{
    GLYNT_Controller_LOSManager::SetActorLookup(&LookUpActor);
}

void GLYNT_UseLinks::Remove()
{
    GLYNT_Controller_LOSManager::SetActorLookup(nullptr);
}
