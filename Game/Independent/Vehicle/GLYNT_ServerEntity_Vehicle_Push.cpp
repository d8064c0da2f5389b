// GLYNT_ServerEntity_Vehicle: pushing the players, NPCs and wrecks in a vehicle's way, and crushing those it cannot
// push.

#include "Game/Independent/Vehicle/GLYNT_ServerEntity_Vehicle.h"

#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementSystem.h"
#include "Game/Independent/DamageRules/GLYNT_DamageRecord.h"
#include "Game/Independent/Dynamics/GLYNT_Dynamics_System.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"

#include <cmath>

namespace
{
constexpr f32 VEHICLEPUSH_STILL_DISTANCE = 1e-5f;
constexpr f32 VEHICLEPUSH_STILL_TURN = 0.999999f;

// Where the actor's body fits at the point or up to 2 m above it, in steps of 0.1, as a placement that is not forced
// looks: clear of the level and of the vehicle that pushed it; false when nowhere is.
bool VehiclePush_FindFreePlace(const Tevra_Dynamic_Object& rxBlock, const Tevra_Dynamic_Object& rxVehicle,
                               const Tevra_Vector_3& xPoint, Tevra_Vector_3& rxPlace)
{
    rxPlace = xPoint;
    if (!Tevra_Dynamics_System::FindFreeHeightForShape(rxPlace, GLYNT_ServerEntity_PhysicalObject::PLACE_AT_MAX_RISE,
                                                       rxBlock.GetCollisionObject()))
        return false;
    GLYNT_Dynamics_System::GatherVehiclePolygons(&rxVehicle, TEVRA_GUID_UNREGISTERED, rxBlock.GetID());
    Tevra_BoundingBox xBox = rxBlock.GetCollisionObject()->GetBox();
    xBox.Translate(rxPlace);
    return GLYNT_Dynamics_System::FirstTouchingPolygon(xBox) == nullptr;
}
} // namespace

bool GLYNT_ServerEntity_Vehicle::HasMovedSince(const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation) const
{
    const Tevra_Vector_3 xNow = Tevra_ServerEntity_PhysicalObject::GetPosition();
    if (std::fabs(xNow.x - xPosition.x) > VEHICLEPUSH_STILL_DISTANCE ||
        std::fabs(xNow.y - xPosition.y) > VEHICLEPUSH_STILL_DISTANCE ||
        std::fabs(xNow.z - xPosition.z) > VEHICLEPUSH_STILL_DISTANCE)
        return true;
    Tevra_Quat xBefore, xAfter;
    xBefore.FromMatrix(xOrientation);
    xAfter.FromMatrix(GetOrientation());
    return std::fabs(xBefore.Dot(xAfter)) < VEHICLEPUSH_STILL_TURN;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Vehicle::PushActor
//   An actor the vehicle overlaps goes to the point outside it that the dynamics layer finds; one whose body fits
//   nowhere there is crushed: damage of his health and one more, from no one.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_Vehicle::PushActor(GLYNT_ServerEntity_Actor& rxActor)
{
    Tevra_Dynamic_Object* pxBlock = rxActor.GetDynamicsBlock();
    Tevra_Vector_3 xPoint;
    if (!pxBlock || !GetDynamicsBlock() ||
        !GLYNT_Dynamics_System::PushActorOutOfVehicle(xPoint, pxBlock, GetDynamicsBlock(),
                                                      Tevra_Timers::GetGameFrameTime()))
        return false;
    Tevra_Vector_3 xPlace;
    if (VehiclePush_FindFreePlace(*pxBlock, *GetDynamicsBlock(), xPoint, xPlace))
    {
        rxActor.PlaceAt(xPlace, 0.0f, false, true);
        return true;
    }
    CrushActor(rxActor);
    return false;
}

// Damage of his health and one more, from no one.
void GLYNT_ServerEntity_Vehicle::CrushActor(GLYNT_ServerEntity_Actor& rxActor)
{
    GLYNT_DamageRecord xCrush;
    xCrush.m_fAmount = rxActor.GetHealth() + 1.0f;
    xCrush.m_iHitLocation = GLYNT_HIT_LOCATION_NONE;
    xCrush.m_iHitDetail = -1;
    xCrush.m_xOrigin = rxActor.Tevra_ServerEntity_PhysicalObject::GetPosition();
    xCrush.m_uAttacker = TEVRA_GUID_UNREGISTERED;
    xCrush.m_uDamageType = GLYNT_DAMAGE_TYPE_IMPACT;
    xCrush.m_uSubType = 0;
    xCrush.m_uWeaponType = GLYNT_NUM_WEAPONS;
    rxActor.ApplyDamage(xCrush);
    ++m_uActorsCrushed;
}

void GLYNT_ServerEntity_Vehicle::PushPlayers()
{
    for (u32 u = 0;; ++u)
    {
        const Tevra_Guid uGuid = GLYNT_ServerEntity_Player::GetLivePlayer(u);
        if (uGuid == TEVRA_GUID_UNREGISTERED)
            return;
        GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uGuid);
        // The dead are neither pushed nor crushed again.
        if (!pxPlayer || pxPlayer->GetVehicleAttachedTo() != TEVRA_GUID_UNREGISTERED || pxPlayer->GetHealth() <= 0.0f)
            continue;
        // One standing on a vehicle rides it rather than being pushed.
        if (FindVehicle(pxPlayer->GetSemiAttachedVehicle()))
            continue;
        const Tevra_Dynamic_Object* pxBlock = pxPlayer->GetDynamicsBlock();
        if (!pxBlock || pxBlock->IsExcluded())
            continue;
        if (PushActor(*pxPlayer))
            ++m_uPlayersPushed;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Vehicle::PushNPCs
//   Only wheeled vehicles and boats push NPCs, and only those the free AI walks: an NPC of a scripted scene keeps to
//   its script. One the vehicle overlaps goes to the point outside it where his body fits, and must be able to walk
//   on from there as his navigation knows the level (in or beside the waypoint he stands in); where his body fits
//   nowhere, or his navigation has no footing there, he is crushed. An NPC whom no waypoint holds (a level without
//   a graph) is judged by his body alone.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Vehicle::PushNPCs()
{
    const u16 uClass = GetClassification();
    const Tevra_Dynamic_Object* pxOwnBlock = GetDynamicsBlock();
    if ((uClass != GLYNTEntityClass_WheeledVehicle && uClass != GLYNTEntityClass_Boat) || !pxOwnBlock)
        return;
    for (Tevra_HashedList<GLYNT_ServerEntity_Human>::Iterator xIt(&GLYNT_ServerEntity_Human::GetList(), true);
         !xIt.Done();)
    {
        GLYNT_ServerEntity_Human* pxHuman = xIt.GetCurrent();
        // A crushed NPC may leave the list: the walk goes on from the next one.
        xIt.Next();
        if (pxHuman->GetClassification() != GLYNTEntityClass_NPC || pxHuman->GetHealth() <= 0.0f ||
            pxHuman->GetVehicleAttachedTo() != TEVRA_GUID_UNREGISTERED || !pxHuman->GetAISystem() ||
            !pxHuman->GetAISystem()->IsFreeAI())
            continue;
        Tevra_Dynamic_Object* pxBlock = pxHuman->GetDynamicsBlock();
        Tevra_Vector_3 xPoint;
        if (!pxBlock || pxBlock->IsExcluded() ||
            !GLYNT_Dynamics_System::PushActorOutOfVehicle(xPoint, pxBlock, pxOwnBlock,
                                                          Tevra_Timers::GetGameFrameTime()))
            continue;
        Tevra_Vector_3 xPlace;
        bool bPushed = VehiclePush_FindFreePlace(*pxBlock, *pxOwnBlock, xPoint, xPlace) &&
                       pxHuman->PlaceAt(xPlace, 0.0f, false, true);
        if (bPushed)
        {
            const GLYNT_FreeAI_System* pxFreeAI =
                GLYNT_FreeAI_System::Of(static_cast<const GLYNT_ServerEntity_NPC&>(*pxHuman));
            GLYNT_FreeAI_MovementSystem* pxMovement = pxFreeAI ? pxFreeAI->GetMovementSystem() : nullptr;
            // An NPC off every waypoint gets no say from his navigation: the place his body fits is his.
            bPushed = !pxMovement || pxMovement->GetCurrentWaypoint() < 0 || pxMovement->CanStepTo(xPlace);
        }
        if (bPushed)
            ++m_uNPCsPushed;
        else
            CrushActor(*pxHuman);
    }
}

void GLYNT_ServerEntity_Vehicle::PushWrecks()
{
    const Tevra_Dynamic_Object* pxOwnBlock = GetDynamicsBlock();
    if (!pxOwnBlock || pxOwnBlock->IsExcluded())
        return;
    for (Tevra_HashedList<GLYNT_ServerEntity_Vehicle>::Iterator xIt(&GetList(), true); !xIt.Done(); xIt.Next())
    {
        GLYNT_ServerEntity_Vehicle* pxWreck = xIt.GetCurrent();
        if (pxWreck == this || pxWreck->GetHealth() > 0.0f || pxWreck->GetClassification() == GLYNTEntityClass_GunTurret ||
            pxWreck->GetVehicleAttachedTo() != TEVRA_GUID_UNREGISTERED)
            continue;
        const Tevra_Dynamic_Object* pxBlock = pxWreck->GetDynamicsBlock();
        Tevra_Vector_3 xPoint;
        if (!pxBlock || pxBlock->IsExcluded() ||
            !GLYNT_Dynamics_System::PushBodyFromVehicle(xPoint, pxBlock, pxOwnBlock, Tevra_Timers::GetGameFrameTime()))
            continue;
        pxWreck->SetPosition(xPoint);
        pxWreck->KeepPushedPlace();
        ++m_uWrecksPushed;
        pxWreck->PushPlayers();
        pxWreck->PushNPCs();
    }
}
