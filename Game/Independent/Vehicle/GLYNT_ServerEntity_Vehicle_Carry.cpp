// GLYNT_ServerEntity_Vehicle: the players standing on a vehicle that carries them (a speedboat's deck, a truck's
// bed) and the grenades, satchel charges and claymores lying on it, found before the vehicle moves and moved with
// it after.

#include "Game/Independent/Vehicle/GLYNT_ServerEntity_Vehicle.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Dynamics/GLYNT_Dynamics_System.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Projectile.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"

namespace
{
// The players of the host, one by one (null for a slot without a player in play); false past the last.
template <class Visit> void VehicleCarry_ForEachPlayer(Visit fnVisit)
{
    for (u32 u = 0;; ++u)
    {
        const Tevra_Guid uGuid = GLYNT_ServerEntity_Player::GetLivePlayer(u);
        if (uGuid == TEVRA_GUID_UNREGISTERED)
            return;
        GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uGuid);
        if (pxPlayer && !pxPlayer->IsDestroyPending())
            fnVisit(*pxPlayer);
    }
}

// The thrown and placed charges a vehicle carries along: hand grenades, satchel charges and claymores.
bool VehicleCarry_IsCharge(u16 uClassification)
{
    return uClassification == GLYNTEntityClass_Grenade || uClassification == GLYNTEntityClass_SatchelCharge ||
           uClassification == GLYNTEntityClass_Claymore;
}

template <class Visit> void VehicleCarry_ForEachCharge(Visit fnVisit)
{
    for (Tevra_HashedList<GLYNT_ServerEntity_Projectile>::Iterator xIterator(&GLYNT_ServerEntity_Projectile::GetList(),
                                                                            true);
         !xIterator.Done(); xIterator.Next())
    {
        GLYNT_ServerEntity_Projectile* pxProjectile = xIterator.GetCurrent();
        if (VehicleCarry_IsCharge(pxProjectile->GetClassification()))
            fnVisit(*pxProjectile);
    }
}
} // namespace

f32 GLYNT_ServerEntity_Vehicle::GetBoardingTolerance() const
{
    return GetClassification() == GLYNTEntityClass_Helicopter && GetVehicleKind() == 1 ? BOARDING_TOLERANCE_HELICOPTER
                                                                                       : BOARDING_TOLERANCE;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Vehicle::CollectCarried
//   A seated player stands on nothing. One already standing here stays until he is more than 1.1 away from the
//   vehicle; one standing on nothing steps on when he comes within 0.08 (1.0 for the big helicopter). Each player
//   standing here is recorded with his place in the vehicle's frame.
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_ServerEntity_Vehicle::CollectCarried(CarriedRecord (&raxCarried)[MAX_CARRIED]) const
{
    u32 uCount = 0;
    const Tevra_Dynamic_Object* pxOwnBlock = GetDynamicsBlock();
    if (!pxOwnBlock)
        return 0;
    VehicleCarry_ForEachPlayer([&](GLYNT_ServerEntity_Player& rxPlayer) {
        const Tevra_Dynamic_Object* pxBlock = rxPlayer.GetDynamicsBlock();
        if (rxPlayer.GetVehicleAttachedTo() != TEVRA_GUID_UNREGISTERED)
        {
            rxPlayer.SetSemiAttachedVehicle(TEVRA_GUID_UNREGISTERED);
            return;
        }
        if (!pxBlock)
            return;
        if (rxPlayer.GetSemiAttachedVehicle() == GetGuid())
        {
            if (!GLYNT_Dynamics_System::ActorTouchesVehicle(pxBlock, pxOwnBlock, GetGuid(), STAYING_TOLERANCE))
                rxPlayer.SetSemiAttachedVehicle(TEVRA_GUID_UNREGISTERED);
        }
        else if (!FindVehicle(rxPlayer.GetSemiAttachedVehicle()) &&
                 GLYNT_Dynamics_System::ActorTouchesVehicle(pxBlock, pxOwnBlock, GetGuid(), GetBoardingTolerance()))
        {
            rxPlayer.SetSemiAttachedVehicle(GetGuid());
        }
        if (rxPlayer.GetSemiAttachedVehicle() == GetGuid())
            RecordCarried(raxCarried, uCount, rxPlayer.GetGuid(), false,
                          rxPlayer.Tevra_ServerEntity_PhysicalObject::GetPosition());
    });
    return CollectCarriedCharges(raxCarried, uCount);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Vehicle::CollectCarriedCharges
//   A charge this vehicle carries that lies still (its body out of collision) stays carried without a test;
//   otherwise it is carried while it lies within 0.08 of the vehicle, and let go when it is not. A charge another
//   vehicle carries is that vehicle's; one whose carrier no longer exists is free for any.
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_ServerEntity_Vehicle::CollectCarriedCharges(CarriedRecord (&raxCarried)[MAX_CARRIED], u32 uCount) const
{
    const Tevra_Dynamic_Object* pxOwnBlock = GetDynamicsBlock();
    VehicleCarry_ForEachCharge([&](GLYNT_ServerEntity_Projectile& rxCharge) {
        const Tevra_Dynamic_Object* pxBlock = rxCharge.GetDynamicsBlock();
        const Tevra_Guid uCarrier = rxCharge.GetHolderGuid();
        if (!pxBlock || (uCarrier != GetGuid() && uCarrier != TEVRA_GUID_UNREGISTERED && FindVehicle(uCarrier)))
            return;
        bool bOn = uCarrier == GetGuid() && pxBlock->IsExcluded();
        if (!bOn)
        {
            bOn = GLYNT_Dynamics_System::ActorTouchesVehicle(pxBlock, pxOwnBlock, GetGuid(), BOARDING_TOLERANCE);
            rxCharge.SetHolderGuid(bOn ? GetGuid() : TEVRA_GUID_UNREGISTERED);
        }
        if (bOn)
            RecordCarried(raxCarried, uCount, rxCharge.GetGuid(), true,
                          rxCharge.Tevra_ServerEntity_PhysicalObject::GetPosition());
    });
    return uCount;
}

// One more carried record, with the object's place in the vehicle's frame; a record beyond the last is dropped.
void GLYNT_ServerEntity_Vehicle::RecordCarried(CarriedRecord (&raxCarried)[MAX_CARRIED], u32& ruCount,
                                               Tevra_Guid uObject, bool bCharge, const Tevra_Vector_3& xPosition) const
{
    if (ruCount >= MAX_CARRIED)
    {
        Tevra_PlatformLogfile::DebugPrintf("Increase uGLYNT_VEHICLE_MAX_NUM_SEMI_ATTACHED! (vehicle %u)\n",
                                           static_cast<unsigned>(GetGuid()));
        return;
    }
    raxCarried[ruCount].uObject = uObject;
    raxCarried[ruCount].bCharge = bCharge;
    raxCarried[ruCount].xOffset =
        GetOrientation().TransformTransposed(xPosition - Tevra_ServerEntity_PhysicalObject::GetPosition());
    ++ruCount;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Vehicle::MoveCarried
//   Each carried player goes to his place in the vehicle's new frame, raised clear when he does not fit there; where
//   he fits nowhere, the vehicle's empty seats are tried in turn, and failing them he stays where he is. A carried
//   charge goes to its place whatever lies there, turned as the vehicle turned.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Vehicle::MoveCarried(const CarriedRecord* pxCarried, u32 uCount,
                                             const Tevra_Matrix& xOldOrientation)
{
    const Tevra_Vector_3 xHere = Tevra_ServerEntity_PhysicalObject::GetPosition();
    const Tevra_Matrix& rxOrientation = GetOrientation();
    Tevra_Matrix xOldInverse = xOldOrientation;
    xOldInverse.Transpose();
    Tevra_Matrix xTurn;
    rxOrientation.Multiply(xOldInverse, xTurn);
    for (u32 u = 0; u < uCount; ++u)
    {
        if (pxCarried[u].bCharge)
        {
            GLYNT_ServerEntity_Projectile* pxCharge = GLYNT_ServerEntity_Projectile::FindProjectile(pxCarried[u].uObject);
            if (!pxCharge || pxCharge->IsDestroyPending())
                continue;
            pxCharge->MoveWithCarrier(xHere + rxOrientation.Transform(pxCarried[u].xOffset), xTurn);
            ++m_uChargesCarried;
            continue;
        }
        GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(pxCarried[u].uObject);
        if (!pxPlayer)
            continue;
        bool bPlaced = pxPlayer->PlaceAt(xHere + rxOrientation.Transform(pxCarried[u].xOffset), 0.0f, false, false);
        for (s32 iSeat = 0; !bPlaced && iSeat < GetMaxNumAttachedActors(); ++iSeat)
        {
            Tevra_Vector_3 xSeat;
            if (GetAttachedActorGuid(iSeat) == TEVRA_GUID_UNREGISTERED && GetSeatWorldPosition(iSeat, xSeat))
                bPlaced = pxPlayer->PlaceAt(xSeat, 0.0f, false, false);
        }
        if (bPlaced)
            ++m_uPlayersCarried;
        else
            Tevra_PlatformLogfile::DebugPrintf("Failed to find valid player position! (vehicle %u, player %u)\n",
                                        static_cast<unsigned>(GetGuid()), static_cast<unsigned>(pxCarried[u].uObject));
    }
}

u32 GLYNT_ServerEntity_Vehicle::CountStandingPlayers() const
{
    u32 uCount = 0;
    VehicleCarry_ForEachPlayer([&](GLYNT_ServerEntity_Player& rxPlayer) {
        if (rxPlayer.GetSemiAttachedVehicle() == GetGuid())
            ++uCount;
    });
    return uCount;
}

void GLYNT_ServerEntity_Vehicle::ReleaseStandingPlayers()
{
    VehicleCarry_ForEachPlayer([&](GLYNT_ServerEntity_Player& rxPlayer) {
        if (rxPlayer.GetSemiAttachedVehicle() == GetGuid())
            rxPlayer.SetSemiAttachedVehicle(TEVRA_GUID_UNREGISTERED);
    });
    // A charge left held by a wreck would hang wherever the wreck is pushed; let go, it falls onto it.
    VehicleCarry_ForEachCharge([&](GLYNT_ServerEntity_Projectile& rxCharge) {
        if (rxCharge.GetHolderGuid() == GetGuid())
            rxCharge.SetHolderGuid(TEVRA_GUID_UNREGISTERED);
    });
}

// Players standing on a vehicle make it occupied; such vehicles belong to single player and co-operative games.
bool GLYNT_ServerEntity_Vehicle::HasStandingPlayers() const
{
    const s32 iGameType = GLYNT_GameContext::GetGameTypeID();
    Tevra_InputRefusal::Verify(iGameType == GLYNT_GAME_TYPE_SINGLEPLAYER || iGameType == GLYNT_GAME_TYPE_COOP,
                               "Not expecting this type of vehicle in muliplayer. (vehicle %u)",
                               static_cast<unsigned>(GetGuid()));
    return CountStandingPlayers() != 0;
}
