/*
 * Looks up a player's server link by GUID; a GUID outside the player range, or an entity of
 * another type, gives null.
 */
#include "Game/Independent/Entity/PhysicalObject/Actor/Human/GLYNT_ServerPlayerLink.h"

#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"

GLYNT_ServerPlayerLink* GLYNT_ServerPlayerLink::Find(Tevra_Guid uGuid)
{
    if (uGuid < TEVRA_GUID_FIRST_PLAYER || uGuid > TEVRA_GUID_LAST_PLAYER)
        return nullptr;
    return dynamic_cast<GLYNT_ServerPlayerLink*>(GLYNT_ServerEntity_PhysicalObject::FindEntity(uGuid, true));
}
