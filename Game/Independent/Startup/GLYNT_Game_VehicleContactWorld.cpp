/*
 * Answers the vehicle contacts' questions by looking up server vehicles, actors and players at
 * each call. It keeps no state of its own, so an answer holds only as long as the entity it came
 * from. A caller takes a count first, of seats or of players, and then asks for each index below
 * it.
 */
#include "Game/Independent/Startup/GLYNT_Game_VehicleContactWorld.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Vehicle/GLYNT_ServerEntity_Vehicle.h"

s32 GLYNT_Game_VehicleContactWorld::GetNumSeats(Tevra_Guid uVehicle) const
{
    const GLYNT_ServerEntity_Vehicle* pxVehicle = GLYNT_ServerEntity_Vehicle::FindVehicle(uVehicle);
    // A GUID that is no vehicle has no seats, so a loop over its seats does nothing.
    return pxVehicle ? pxVehicle->GetMaxNumAttachedActors() : 0;
}

Tevra_Guid GLYNT_Game_VehicleContactWorld::GetSeatOccupant(Tevra_Guid uVehicle, s32 iSeat) const
{
    const GLYNT_ServerEntity_Vehicle* pxVehicle = GLYNT_ServerEntity_Vehicle::FindVehicle(uVehicle);
    return pxVehicle ? pxVehicle->GetAttachedActorGuid(iSeat) : TEVRA_GUID_UNREGISTERED;
}

bool GLYNT_Game_VehicleContactWorld::IsVehicle(Tevra_Guid uGuid) const
{
    return GLYNT_ServerEntity_Vehicle::FindVehicle(uGuid) != nullptr;
}

const Tevra_Dynamic_Object* GLYNT_Game_VehicleContactWorld::GetBlock(Tevra_Guid uGuid) const
{
    if (const GLYNT_ServerEntity_Vehicle* pxVehicle = GLYNT_ServerEntity_Vehicle::FindVehicle(uGuid))
        return pxVehicle->GetDynamicsBlock();
    const GLYNT_ServerEntity_Actor* pxActor = GLYNT_ServerEntity_Actor::FindActor(uGuid);
    // Only NPCs pass: a player found here gives null, since GetPlayer hands his block over and he
    // would otherwise be met twice.
    if (!pxActor || pxActor->GetClassification() != GLYNTEntityClass_NPC)
        return nullptr;
    return pxActor->GetDynamicsBlock();
}

u32 GLYNT_Game_VehicleContactWorld::GetNumPlayers() const
{
    u32 uCount = 0;
    // The count ends at the first unregistered GUID, so live players must fill the indices from 0
    // without a gap.
    while (GLYNT_ServerEntity_Player::GetLivePlayer(uCount) != TEVRA_GUID_UNREGISTERED)
        ++uCount;
    return uCount;
}

bool GLYNT_Game_VehicleContactWorld::GetPlayer(u32 uIndex, const Tevra_Dynamic_Object*& rpxBlock,
                                               Tevra_Guid& ruVehicle, Tevra_Guid& ruEntering) const
{
    const GLYNT_ServerEntity_Player* pxPlayer =
        GLYNT_ServerEntity_Player::FindPlayer(GLYNT_ServerEntity_Player::GetLivePlayer(uIndex));
    // The three outputs are left untouched when no player is found.
    if (!pxPlayer)
        return false;
    rpxBlock = pxPlayer->GetDynamicsBlock();
    ruVehicle = pxPlayer->GetVehicleAttachedTo();
    // A player is seated at once by the host: none is ever half way in.
    ruEntering = TEVRA_GUID_UNREGISTERED;
    return true;
}
