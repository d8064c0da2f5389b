/*
 * Decides on the host who sits in which vehicle, and moves, carries and pushes what is on or near
 * it. Requests come from messages, from use or from direct calls; seating and leaving first send
 * the news to the client halves and only then change the seat, the actor's link and the player's
 * record, which must agree. Update notes the old transform and what rides on the vehicle, moves
 * it, places the seated actors and then carries and pushes by the difference, so its steps cannot
 * be reordered freely. Seat and exit points are taken from markers in the skin's rest pose. The
 * seats and some of the flags are saved with the level.
 */
#include "Game/Independent/Vehicle/GLYNT_ServerEntity_Vehicle.h"

#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Node.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_SquadManager.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerEntity_Human.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_Weapon_ControlData.h"
#include "Game/Independent/Entity/Actor/GLYNT_ActorHooks.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Dynamics/GLYNT_BoundingBox_System.h"
#include "Game/Independent/Dynamics/GLYNT_Dynamics_System.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <cstdio>

namespace
{
Tevra_EntityKindList<GLYNT_ServerEntity_Vehicle, GLYNT_ServerEntity_Vehicle::LIST_LOG2_BUCKETS> s_xServerVehicles;

// The marker name hashes, index = seat.
struct VehicleMarkers
{
    u32 auSeat[GLYNT_ServerEntity_Vehicle::MAX_SEATS];
    u32 auDetach[GLYNT_ServerEntity_Vehicle::MAX_SEATS];
    // Marker names count from 1 while seats count from 0, so seat 0 has "bloke1" to sit on and
    // "detach1" to leave by.
    VehicleMarkers()
    {
        char acName[16];
        for (s32 i = 0; i < GLYNT_ServerEntity_Vehicle::MAX_SEATS; ++i)
        {
            std::snprintf(acName, sizeof(acName), "bloke%d", i + 1);
            auSeat[i] = Tevra_HashName(acName);
            std::snprintf(acName, sizeof(acName), "detach%d", i + 1);
            auDetach[i] = Tevra_HashName(acName);
        }
    }
};

// Built on the first call, not at program start, so it does not depend on the order in which other
// files' globals are set up.
const VehicleMarkers& ServerVehicle_Markers()
{
    static const VehicleMarkers s_xMarkers;
    return s_xMarkers;
}

// An NPC or a player with health left.
bool ServerVehicle_IsLivingHuman(const GLYNT_ServerEntity_Actor* pxActor)
{
    // Null is allowed and answers false, so callers can pass FindActor's result straight in. A
    // mounted turret with health left is turned away by its class.
    return pxActor && pxActor->GetHealth() > 0.0f &&
           (pxActor->GetClassification() == GLYNTEntityClass_NPC ||
            pxActor->GetClassification() == GLYNTEntityClass_Player);
}

// For a pure rotation the transpose is the inverse, which is how GetMarkerTransform gets a bone's
// rotation back. The argument itself is not changed.
Tevra_Matrix ServerVehicle_Transposed(const Tevra_Matrix& xMatrix)
{
    Tevra_Matrix xResult = xMatrix;
    xResult.Transpose();
    return xResult;
}
} // namespace

GLYNT_ServerEntity_Vehicle::GLYNT_ServerEntity_Vehicle(Tevra_Guid uGuid, u16 uClassification, Tevra_Guid uSquadManager,
                                                       Tevra_Guid uStartPoint)
    : Tevra_Entity_Server(uGuid, uClassification),
      GLYNT_ServerEntity_Actor(uGuid, uClassification, uSquadManager, uStartPoint)
{
    // A GUID already listed (one being destroyed) keeps its entry; this vehicle then stays out of the list.
    if (!s_xServerVehicles.GetList().FindObject(GetGuid(), false))
    {
        s_xServerVehicles.Add(this);
        // Remembered so that the destructor takes out only an entry this vehicle made, never that
        // of another with the same GUID.
        m_bListed = true;
    }
    for (Tevra_Guid& ruSeat : m_auAttachedActors)
        ruSeat = TEVRA_GUID_UNREGISTERED;
    AllocateDynamicsBlock(TEVRA_DYNAMIC_BLOCK_EXTERNAL_CONTROL);
    // A missing block is reported but does not stop construction, so later code tests
    // GetDynamicsBlock before using it.
    if (Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock())
    {
        pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_STEP_UP, false);
        pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_OWN_POLYGONS, true);
    }
    else
    {
        TEVRA_FAIL("Should have a dynamic object by now!");
    }
    SetDamageable(true);
    // ReadChunkBuffer sets this value again if loading leaves the resistance at 0.
    SetResistanceType(VEHICLE_RESISTANCE);
}

// The seats are not emptied here and nobody seated is told; that is the work of the detach paths
// and of the destruct message.
GLYNT_ServerEntity_Vehicle::~GLYNT_ServerEntity_Vehicle()
{
    if (m_bListed)
        s_xServerVehicles.Remove(this);
}

GLYNT_ServerEntity_Vehicle* GLYNT_ServerEntity_Vehicle::FindVehicle(Tevra_Guid uGuid)
{
    return s_xServerVehicles.Find(uGuid);
}

const Tevra_HashedList<GLYNT_ServerEntity_Vehicle>& GLYNT_ServerEntity_Vehicle::GetList()
{
    return s_xServerVehicles.GetList();
}

// Also used by the client half. A seat out of range gives 0, which stands for no marker.
u32 GLYNT_ServerEntity_Vehicle::GetSeatMarker(s32 iSeat)
{
    return iSeat >= 0 && iSeat < MAX_SEATS ? ServerVehicle_Markers().auSeat[iSeat] : 0;
}

u32 GLYNT_ServerEntity_Vehicle::GetDetachMarker(s32 iSeat)
{
    return iSeat >= 0 && iSeat < MAX_SEATS ? ServerVehicle_Markers().auDetach[iSeat] : 0;
}

// The point is lowered by POSITION_RISE. Code here that needs the unlowered point names the
// Tevra_ServerEntity_PhysicalObject version instead.
void GLYNT_ServerEntity_Vehicle::GetPosition(Tevra_Vector_3& rxPosition) const
{
    rxPosition = Tevra_ServerEntity_PhysicalObject::GetPosition();
    rxPosition.y -= POSITION_RISE;
}

// The seat array has a fixed length while each kind states its own number of seats. Loops that run
// to GetMaxNumAttachedActors index that array, so they ask this first.
bool GLYNT_ServerEntity_Vehicle::CheckSeatCount() const
{
    return TEVRA_VERIFY(GetMaxNumAttachedActors() <= MAX_SEATS,
                        "GLYNT_VEHICLE_MAX_NUM_ATTACHED_ACTORS is too low for this vehicle type");
}

Tevra_Guid GLYNT_ServerEntity_Vehicle::GetAttachedActorGuid(s32 iSeat) const
{
    // A bad index is reported and then answered like an empty seat, so the caller cannot tell the
    // two apart from the result.
    if (!TEVRA_VERIFY(iSeat >= 0 && iSeat < MAX_SEATS, "Invalid index to vehicle attached actors"))
        return TEVRA_GUID_UNREGISTERED;
    return m_auAttachedActors[iSeat];
}

// Answers -1 when the actor is not seated here. Without the first test an unregistered GUID would
// match the first empty seat and look like an occupant.
s32 GLYNT_ServerEntity_Vehicle::FindSeat(Tevra_Guid uActor) const
{
    if (uActor == TEVRA_GUID_UNREGISTERED)
        return -1;
    for (s32 i = 0; i < MAX_SEATS; ++i)
        if (m_auAttachedActors[i] == uActor)
            return i;
    return -1;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Vehicle::GetMarkerTransform
//   The marker in the skin's rest pose: the bone's rest position plus the bone's rest rotation times the marker's
//   offset; the orientation is the marker's times the bone's. The server never animates a vehicle's skin for this.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_Vehicle::GetMarkerTransform(u32 uMarkerHash, Tevra_Vector_3& rxPosition,
                                                    Tevra_Matrix* pxOrientation) const
{
    const u32 uSkin = GetSkinNameHash();
    if (uSkin == 0)
        return false;
    const Tevra_Hierarchy_Skin* pxSkin = Tevra_Hierarchy_System::FindSkin(uSkin);
    if (!pxSkin)
        return false;
    // The first marker with the hash is used; a second one of the same name is never reached.
    for (s32 i = 0; i < pxSkin->NumberOfMarkerPoints; ++i)
    {
        const Tevra_Hierarchy_MarkerPoint& rxMarker = pxSkin->MarkerPoints[i];
        if (rxMarker.NameHash != uMarkerHash)
            continue;
        const s32 iBone = rxMarker.BoneIndex;
        // A marker with no valid bone, or on a skin without rest data, is taken as already given
        // in the skin's space.
        if (iBone < 0 || iBone >= pxSkin->NumberOfBones || !pxSkin->BoneRestPosition || !pxSkin->BoneRestOrientation)
        {
            rxPosition = rxMarker.Position;
            if (pxOrientation)
                *pxOrientation = rxMarker.Rotation;
            return true;
        }
        // The skin keeps the inverse of each bone's rest rotation.
        const Tevra_Matrix xBone = ServerVehicle_Transposed(pxSkin->BoneRestOrientation[iBone]);
        // With the bone resting unturned at (0, 2, 0) and the marker offset (1, 0, 0), the point
        // is (1, 2, 0) in the skin's space. Callers still have to apply the vehicle's own
        // transform.
        rxPosition = pxSkin->BoneRestPosition[iBone] + xBone.Transform(rxMarker.Position);
        if (pxOrientation)
            rxMarker.Rotation.Multiply(xBone, *pxOrientation);
        return true;
    }
    return false;
}

bool GLYNT_ServerEntity_Vehicle::GetSeatWorldPosition(s32 iSeat, Tevra_Vector_3& rxPosition) const
{
    if (!CheckSeatCount())
        return false;
    // The limit is the number of seats this kind has, which may be lower than the length of the
    // array.
    if (!TEVRA_VERIFY(iSeat >= 0 && iSeat < GetMaxNumAttachedActors(), "Invalid slot number"))
        return false;
    Tevra_Vector_3 xMarker;
    if (!GetMarkerTransform(GetSeatMarker(iSeat), xMarker, nullptr))
        return false;
    // Uses the unlowered position, as PlaceSeatedActors does, so the distance measured in
    // HandleUse is to the place where the actor would really sit.
    rxPosition = Tevra_ServerEntity_PhysicalObject::GetPosition() + GetOrientation().Transform(xMarker);
    return true;
}

// Gives the world position of the seat's exit marker and, as heading, the angle about y of the
// marker's orientation combined with the vehicle's. Without the marker the outputs stay as they
// were.
bool GLYNT_ServerEntity_Vehicle::GetDetachPoint(s32 iSeat, Tevra_Vector_3& rxPosition, f32& rfHeading) const
{
    Tevra_Vector_3 xMarker;
    Tevra_Matrix xMarkerOrientation;
    if (!GetMarkerTransform(GetDetachMarker(iSeat), xMarker, &xMarkerOrientation))
        return false;
    rxPosition = Tevra_ServerEntity_PhysicalObject::GetPosition() + GetOrientation().Transform(xMarker);
    Tevra_Matrix xWorld;
    GetOrientation().Multiply(xMarkerOrientation, xWorld);
    Tevra_Euler_3 xAngles;
    xAngles.SetFromMatrix(xWorld);
    rfHeading = xAngles.y;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Vehicle::SendSeatMessage
//   The seat news for every client half; false when no message can be had (the caller then changes nothing).
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_Vehicle::SendSeatMessage(u16 uMessageId, Tevra_Guid uActor, s32 iSeat)
{
    // The client half checks for these exact sizes: an attach carries actor and seat, a detach
    // only the actor. For a detach iSeat is not sent.
    const bool bAttach = uMessageId == GLYNT_MSG_VEHICLE_ATTACHACTOR;
    const u32 uSize = bAttach ? ATTACH_DATA_BYTES : DETACH_DATA_BYTES;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, uSize, GetClassification());
    if (!pxMessage)
        return false;
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), uSize);
    xWriter.WriteU32(uActor);
    if (bAttach)
        xWriter.WriteU32(static_cast<u32>(iSeat));
    // Nothing here repeats the news later, so a lost message would leave a client half with the
    // wrong occupant.
    pxMessage->SetGuaranteed(true);
    SendToClientEntities(pxMessage);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Vehicle::AttachActor
//   A seat holding an empty mounted gun turret seats the actor in the turret. An actor is in one seat of one
//   vehicle at most. Without a message for the client halves nobody is seated and the answer is false.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_Vehicle::AttachActor(Tevra_Guid uActor, s32 iSeat)
{
    // All checks come before the message and the first change, so a refusal at any point leaves
    // the seats as they were.
    if (!CheckSeatCount())
        return false;
    // Seat requests come from a level's wiring and the AI as well as from players: a bad one is reported, never
    // raised.
    if (!Tevra_InputRefusal::Verify(iSeat >= 0 && iSeat < GetMaxNumAttachedActors(),
                                    "Cannot attach actor - this vehicle doesn't handle that many positions"))
        return false;
    // A vehicle in its own seat would make PlaceSeatedActors call itself without end.
    if (!Tevra_InputRefusal::Verify(uActor != GetGuid(), "Vehicle #%d is trying to attach to itself!",
                                    static_cast<s32>(GetGuid())))
        return false;
    const Tevra_Guid uOccupant = m_auAttachedActors[iSeat];
    if (uOccupant != TEVRA_GUID_UNREGISTERED)
    {
        // If seat 2 holds a turret whose seat 0 is empty, the actor is passed on to that seat 0.
        // The turret runs every check again, and the actor's vehicle is then the turret, not this
        // one.
        GLYNT_ServerEntity_Vehicle* pxTurret = FindVehicle(uOccupant);
        if (pxTurret && pxTurret->GetClassification() == GLYNTEntityClass_GunTurret &&
            pxTurret->m_auAttachedActors[0] == TEVRA_GUID_UNREGISTERED)
            return pxTurret->AttachActor(uActor, 0);
        // Reached when the occupant is a person, a vehicle other than a gun turret, or a turret
        // that is already manned.
        Tevra_InputRefusal::Report("Cannot attach actor(%d) to vehicle(%d) - already an actor(%d) in position %d.",
                                   static_cast<s32>(uActor), static_cast<s32>(GetGuid()), static_cast<s32>(uOccupant),
                                   iSeat);
        return false;
    }
    GLYNT_ServerEntity_Actor* pxActor = FindActor(uActor);
    if (!pxActor)
    {
        // In a single-player game the partner may simply not be there, so his absence alone is not
        // reported.
        const bool bSilent = uActor == SINGLE_PLAYER_PARTNER && GLYNT_GameContext::GetGameTypeID() == GLYNT_GAME_TYPE_SINGLEPLAYER;
        if (!bSilent)
            Tevra_InputRefusal::Report("Cannot attach actor(%d) to vehicle(%d) - could not find actor",
                                       static_cast<s32>(uActor), static_cast<s32>(GetGuid()));
        return false;
    }
    // Changing vehicles takes two steps: the actor must be detached from the old one first, as
    // nothing here moves him over.
    if (pxActor->GetVehicleAttachedTo() != TEVRA_GUID_UNREGISTERED)
    {
        Tevra_InputRefusal::Report("Cannot attach actor(%d) to vehicle(%d) - actor already attached to vehicle(%d)",
                                   static_cast<s32>(uActor), static_cast<s32>(GetGuid()),
                                   static_cast<s32>(pxActor->GetVehicleAttachedTo()));
        return false;
    }
    if (!SendSeatMessage(GLYNT_MSG_VEHICLE_ATTACHACTOR, uActor, iSeat))
    {
        TEVRA_FAIL("Failed to create important, guarenteed message");
        return false;
    }
    // The actor's link and the seat entry describe one fact from two sides and must change
    // together; CompleteDetach undoes both.
    pxActor->SetVehicleAttachedTo(GetGuid());
    m_auAttachedActors[iSeat] = uActor;
    // A player keeps a record of his vehicle besides the actor's link. OnPlayerSeated is called
    // last, so an override already finds the seat filled.
    if (GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uActor))
    {
        pxPlayer->SetAttachedVehicle(GetGuid());
        OnPlayerSeated(*pxPlayer, true);
    }
    if (GetClassification() == GLYNTEntityClass_GunTurret && pxActor->GetClassification() == GLYNTEntityClass_NPC)
        ShareGunnerKnowledge(uActor);
    return true;
}

// A gun an NPC mans knows the enemies its gunner knows: the gun's own knowledge is emptied, then his passed on.
void GLYNT_ServerEntity_Vehicle::ShareGunnerKnowledge(Tevra_Guid uGunner)
{
    // The squad manager asked is that of the gun's own AI system, not the gunner's. Without an AI
    // system or a squad nothing is shared.
    const GLYNT_AI_System* pxAI = GLYNT_AI_System::Of(*this);
    GLYNT_Gamescene_SquadManager* pxSquad =
        pxAI ? GLYNT_Gamescene_SquadManager::FindEntity(pxAI->GetSquadManagerGuid()) : nullptr;
    if (!pxSquad)
        return;
    pxSquad->ClearMemberKnowledge(GetGuid());
    pxSquad->PassKnowledge(uGunner, GetGuid());
}

// May be called again: the inventory and the control record are made only while missing, but the
// server inventory is copied to the AI each time. Without the creation hook the AI inventory stays
// null.
void GLYNT_ServerEntity_Vehicle::ArmForAI(GLYNT_Inventory_Owner* pxOwner)
{
    // The actor frees both with delete.
    const auto pfnCreateAI = GLYNT_Actor_Hooks::Get().pfnCreateAIInventory;
    if (!GetAIInventory())
        SetAIInventory(pfnCreateAI ? pfnCreateAI(GetGuid(), pxOwner) : nullptr);
    if (!GetControlRecord())
        SetControlRecord(new GLYNT_WeaponControlData());
    CopyServerInventoryToAI();
}

// The second half of DetachActor, DetachOnRequest and OnLevelRestart, run once the seat message
// has been sent. iSeat must be the seat uActor holds. pxActor may be null, and the seat is still
// freed then.
void GLYNT_ServerEntity_Vehicle::CompleteDetach(GLYNT_ServerEntity_Actor* pxActor, Tevra_Guid uActor, s32 iSeat)
{
    if (pxActor)
        pxActor->SetVehicleAttachedTo(TEVRA_GUID_UNREGISTERED);
    m_auAttachedActors[iSeat] = TEVRA_GUID_UNREGISTERED;
    // Looked up by GUID and not through pxActor, so the player's record is cleared even when no
    // actor was passed. The seat is already empty when OnPlayerSeated runs.
    if (GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uActor))
    {
        pxPlayer->SetAttachedVehicle(TEVRA_GUID_UNREGISTERED);
        OnPlayerSeated(*pxPlayer, false);
    }
}

void GLYNT_ServerEntity_Vehicle::PlacePlayerAtDetachPoint(GLYNT_ServerEntity_Actor& rxPlayer, s32 iSeat)
{
    // A turret in another vehicle's seat first takes its place there, so that the point is where it stands now.
    if (GetVehicleAttachedTo() != TEVRA_GUID_UNREGISTERED)
        if (GLYNT_ServerEntity_Vehicle* pxCarrier = FindVehicle(GetVehicleAttachedTo()))
            pxCarrier->PlaceSeatedActors();
    Tevra_Vector_3 xPoint;
    f32 fHeading = 0.0f;
    if (!GetDetachPoint(iSeat, xPoint, fHeading))
    {
        // A vehicle's skin without its detach markers is the content's fault; the player leaves where he sits.
        Tevra_InputRefusal::Report("Missing detach marker! (vehicle %u, seat %d)", static_cast<unsigned>(GetGuid()),
                                   iSeat);
        return;
    }
    // The point is moved clear of the vehicle, of what sits on it and of the vehicle it is mounted on; where no
    // clear place is found the point serves as it is.
    Tevra_Dynamic_Object* pxPlayerBlock = rxPlayer.GetDynamicsBlock();
    // If either body has no dynamics block, nothing can be tested against and the marker's point
    // is used unchanged.
    if (pxPlayerBlock && GetDynamicsBlock())
    {
        // The polygons are gathered for this vehicle and its carrier, with the player's block
        // named, before the search for a clear place.
        GLYNT_Dynamics_System::GatherVehicleContactPolygons(GetDynamicsBlock(), GetVehicleAttachedTo(),
                                                            pxPlayerBlock->GetID());
        if (!GLYNT_Dynamics_System::FreeActorFromVehicle(xPoint, pxPlayerBlock, GetDynamicsBlock(),
                                                         GetVehicleAttachedTo()))
            Tevra_PlatformLogfile::DebugPrintf("Failed to find valid position for player %u leaving vehicle %u\n",
                                               static_cast<unsigned>(rxPlayer.GetGuid()),
                                               static_cast<unsigned>(GetGuid()));
    }
    // The first call can refuse the point. The second repeats it with the last argument true, and
    // its answer is not checked because there is no further place to try.
    if (!rxPlayer.PlaceAt(xPoint, fHeading, true, false))
        rxPlayer.PlaceAt(xPoint, fHeading, true, true);
    // Leaves nothing from these placement tests for whoever reads the collision result next.
    GLYNT_Dynamics_System::ClearCollisionResult();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Vehicle::PlacePlayerWhereHeSits
//   The player, just out of his seat, is moved from where he is to the nearest place clear of the vehicle and what
//   rides on it, keeping the way he faces, and stands on the vehicle there. False when no such place takes him: he
//   then goes to the seat's detach point.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_Vehicle::PlacePlayerWhereHeSits(GLYNT_ServerEntity_Actor& rxPlayer)
{
    Tevra_Dynamic_Object* pxPlayerBlock = rxPlayer.GetDynamicsBlock();
    GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(rxPlayer.GetGuid());
    // The search needs both dynamics blocks and the last step needs the player himself. Any of
    // them missing sends him to the detach point instead.
    if (!pxPlayerBlock || !GetDynamicsBlock() || !pxPlayer)
        return false;
    // A working copy of where he sits now; the search below may shift it, and he himself is moved
    // only by PlaceAt.
    Tevra_Vector_3 xPoint = rxPlayer.Tevra_ServerEntity_PhysicalObject::GetPosition();
    Tevra_Euler_3 xAngles;
    // Only the angle about y is passed on to PlaceAt, so he keeps his heading but not any lean the
    // seat gave him.
    xAngles.SetFromMatrix(rxPlayer.GetOrientation());
    GLYNT_Dynamics_System::ClearCollisionResult();
    // PlaceAt is tried only when a clear place was found. Its last argument is false, so it may
    // still refuse, and that counts as failure too.
    if (!GLYNT_Dynamics_System::FreeActorFromVehicle(xPoint, pxPlayerBlock, GetDynamicsBlock(), GetGuid()) ||
        !rxPlayer.PlaceAt(xPoint, xAngles.y, true, false))
    {
        Tevra_PlatformLogfile::DebugPrintf("Couldn't find valid position for player, using detach point instead! "
                                           "(vehicle %u, player %u)\n",
                                           static_cast<unsigned>(GetGuid()), static_cast<unsigned>(rxPlayer.GetGuid()));
        return false;
    }
    // Set only after he has really been placed, so a failed attempt does not leave him marked as
    // standing on the vehicle.
    pxPlayer->SetSemiAttachedVehicle(GetGuid());
    return true;
}

// A missing node gets class 0, which is none of the three accepted classes. DetachActor makes the
// same test before it frees the seat, so coming from there a false answer is not expected.
bool GLYNT_ServerEntity_Vehicle::PlaceAtNode(GLYNT_ServerEntity_Actor& rxActor, Tevra_Guid uNode)
{
    GLYNT_Gamescene_Node* pxNode = uNode == TEVRA_GUID_UNREGISTERED ? nullptr : GLYNT_Gamescene_Node::FindEntity(uNode);
    const u16 uClass = pxNode ? pxNode->GetClassification() : 0;
    if (!pxNode || (uClass != GLYNTEntityClass_GamesceneNode && uClass != GLYNTEntityClass_GamesceneStartPoint &&
                    uClass != GLYNTEntityClass_GamesceneAttractor))
        return false;
    // The node's angle about y becomes the actor's heading.
    rxActor.PlaceAt(pxNode->GetPosition(), pxNode->GetOrientation().y, true, true);
    if (GLYNT_ActorAI* pxAI = rxActor.GetAISystem())
        pxAI->PostMessage(1, uNode); // free AI from the node
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Vehicle::DetachActor
//   Dead actors stay seated until they are deleted; a player leaves only while exit is allowed. Without a message
//   for the client halves the actor stays where he is and the answer is false.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_Vehicle::DetachActor(Tevra_Guid uActor, Tevra_Guid uNode)
{
    // An actor who does not sit here is turned away quietly, unlike in DetachOnRequest, which
    // reports it.
    const s32 iSeat = FindSeat(uActor);
    if (iSeat < 0)
        return false;
    GLYNT_ServerEntity_Actor* pxActor = FindActor(uActor);
    if (!TEVRA_VERIFY(pxActor, "Cannot detach actor - could not find actor"))
        return false;
    if (pxActor->GetHealth() <= 0.0f)
        return false;
    TEVRA_ASSERT(pxActor->GetVehicleAttachedTo() == GetGuid(), "Actor to detach thinks he's attached to a different vehicle!");
    const bool bPlayer = pxActor->GetClassification() == GLYNTEntityClass_Player;
    // The exit flag holds back players only; an AI actor may leave at any time if he has a node to
    // go to.
    if (bPlayer && (m_uVehicleFlags & FLAG_EXIT_ALLOWED) == 0)
        return false;
    if (!bPlayer)
    {
        // An AI actor is put down at a scripted-scene node the request names (a level's or the AI's).
        GLYNT_Gamescene_Node* pxNode =
            uNode == TEVRA_GUID_UNREGISTERED ? nullptr : GLYNT_Gamescene_Node::FindEntity(uNode);
        const u16 uClass = pxNode ? pxNode->GetClassification() : 0;
        if (!Tevra_InputRefusal::Verify(uClass == GLYNTEntityClass_GamesceneNode ||
                                            uClass == GLYNTEntityClass_GamesceneStartPoint ||
                                            uClass == GLYNTEntityClass_GamesceneAttractor,
                                        "Cannot detach actor - don't have a valid node to attach to"))
            return false;
    }
    // The node was checked before this point on purpose: once the message is out, the client
    // halves treat the actor as gone and the host must follow.
    if (!SendSeatMessage(GLYNT_MSG_VEHICLE_DETACHACTOR, uActor, iSeat))
        return false;
    // The seat is left first, so that placing the actor is not held back by his own vehicle.
    CompleteDetach(pxActor, uActor, iSeat);
    // The two cases end differently: a player is set down beside or on the vehicle, an AI actor at
    // his node.
    if (bPlayer)
    {
        // A player leaving a seat of a vehicle that carries standing passengers gets up where he sits, aboard.
        if (!CarriesSemiAttached() || !PlacePlayerWhereHeSits(*pxActor))
            PlacePlayerAtDetachPoint(*pxActor, iSeat);
    }
    else
        PlaceAtNode(*pxActor, uNode);
    return true;
}

// Frees the seat without asking for health, the exit flag or a node, and does not move the actor.
// Whoever calls it has to place him.
bool GLYNT_ServerEntity_Vehicle::DetachOnRequest(Tevra_Guid uActor)
{
    const s32 iSeat = FindSeat(uActor);
    if (!TEVRA_VERIFY(iSeat >= 0, "Cannot detach actor - he is not attached"))
        return false;
    GLYNT_ServerEntity_Actor* pxActor = FindActor(uActor);
    if (!TEVRA_VERIFY(pxActor, "Cannot detach actor - could not find actor"))
        return false;
    if (!TEVRA_VERIFY(SendSeatMessage(GLYNT_MSG_VEHICLE_DETACHACTOR, uActor, iSeat), "Cannot create message!"))
        return false;
    CompleteDetach(pxActor, uActor, iSeat);
    return true;
}

// For an actor who is himself being deleted. Only the seat is cleared: no message is sent, and
// neither his link nor a player's record is touched.
void GLYNT_ServerEntity_Vehicle::DetachDeletedActor(Tevra_Guid uActor)
{
    const s32 iSeat = FindSeat(uActor);
    if (iSeat < 0)
    {
        TEVRA_ASSERT_FORMATTED(false, ("Cannot detach deleted actor(%d) from vehicle(%d) - he is not attached.",
                                       static_cast<s32>(uActor), static_cast<s32>(GetGuid())));
        return;
    }
    m_auAttachedActors[iSeat] = TEVRA_GUID_UNREGISTERED;
}

// Empties the seats whatever the exit flag or the occupant's health says, and moves nobody. The
// answer is true even if a seat had to be skipped.
bool GLYNT_ServerEntity_Vehicle::OnLevelRestart()
{
    for (s32 i = 0; i < MAX_SEATS; ++i)
    {
        const Tevra_Guid uActor = m_auAttachedActors[i];
        // Without a message the seat stays filled, so the host still agrees with what the client
        // halves show.
        if (uActor == TEVRA_GUID_UNREGISTERED || !SendSeatMessage(GLYNT_MSG_VEHICLE_DETACHACTOR, uActor, i))
            continue;
        CompleteDetach(FindActor(uActor), uActor, i);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Vehicle::HandleUse
//   A seated user asks to leave. Otherwise only a gun turret or the little bird (helicopter kind 0) can be entered
//   by use, while entry is allowed: the nearest empty seat within 7 m of the user's chest.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Vehicle::HandleUse(Tevra_Guid uUser)
{
    GLYNT_ServerEntity_Actor* pxUser = FindActor(uUser);
    if (!pxUser)
        return;
    // No node is given, which is enough for a player; DetachActor refuses any other actor without
    // one.
    if (FindSeat(uUser) >= 0)
    {
        DetachActor(uUser, TEVRA_GUID_UNREGISTERED);
        return;
    }
    if ((m_uVehicleFlags & FLAG_ENTRY_ALLOWED) == 0)
        return;
    const bool bTurret = GetClassification() == GLYNTEntityClass_GunTurret;
    const bool bLittleBird = GetClassification() == GLYNTEntityClass_Helicopter && GetVehicleKind() == 0;
    if (!bTurret && !bLittleBird)
        return;
    if (!CheckSeatCount())
        return;
    Tevra_Vector_3 xReference = pxUser->Tevra_ServerEntity_PhysicalObject::GetPosition();
    // The same lowering as in GetPosition, applied here to the user.
    xReference.y -= POSITION_RISE;
    s32 iBest = -1;
    // Starting from the reach makes it the limit as well: a seat at exactly USE_REACH is not
    // taken. With empty seats at 3 m and 2 m the first sets the best to 3, and the second then
    // beats it.
    f32 fBest = USE_REACH;
    for (s32 i = 0; i < GetMaxNumAttachedActors(); ++i)
    {
        // A seat holding a turret counts as taken even when the gun is free, so use of the carrier
        // never leads into its turret; the user has to use the turret itself.
        if (m_auAttachedActors[i] != TEVRA_GUID_UNREGISTERED)
            continue;
        Tevra_Vector_3 xSeat;
        // A seat whose marker is missing from the skin cannot be measured and so cannot be entered
        // by use.
        if (!GetSeatWorldPosition(i, xSeat))
            continue;
        const f32 fDistance = (xSeat - xReference).Magnitude();
        if (fDistance < fBest)
        {
            fBest = fDistance;
            iBest = i;
        }
    }
    if (iBest >= 0)
        AttachActor(uUser, iBest);
}

// The user is the message's sender field; nothing is read from its data.
void GLYNT_ServerEntity_Vehicle::HandleUseRequest(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return;
    // Another machine uses the vehicle only as one of its own players.
    if (!Tevra_Network_SenderCheck::IsTrustedSource(*pxMessage) &&
        !Tevra_Network_SenderCheck::IsSenderPlayer(*pxMessage, pxMessage->GetFrom()))
    {
        Tevra_Network_SenderCheck::Refuse(*pxMessage, "a client uses a vehicle only as its own player");
        return;
    }
    HandleUse(pxMessage->GetFrom());
}

u32 GLYNT_ServerEntity_Vehicle::CountAttachedActors(s32 iPlayersOnly, s32 iPlayersAndSquadMembersOnly) const
{
    // At most one of the two filters may be set; with both the count is 0.
    if (!TEVRA_VERIFY(!(iPlayersAndSquadMembersOnly && iPlayersOnly), "These parameters are mutually exclusive"))
        return 0;
    u32 uCount = 0;
    for (const Tevra_Guid uActor : m_auAttachedActors)
    {
        // Must come before the next test: the empty value 999 is itself below 99999 and would be
        // counted.
        if (uActor == TEVRA_GUID_UNREGISTERED)
            continue;
        // GUIDs below 99999 are counted without a lookup, whatever the filters say.
        if (uActor < 99999)
        {
            ++uCount;
            continue;
        }
        const GLYNT_ServerEntity_Actor* pxActor = FindActor(uActor);
        if (!pxActor)
            continue;
        if (pxActor->GetClassification() == GLYNTEntityClass_NPC)
        {
            // Counted unless only players are wanted; the squad filter makes no difference here.
            if (!iPlayersOnly)
                ++uCount;
            continue;
        }
        // Any other actor, such as a mounted turret, adds its own occupants and not itself. Take
        // player 3 and an NPC in two seats and a turret manned by an NPC in a third: without
        // filters that makes 3, with iPlayersOnly it makes 1.
        uCount += pxActor->CountAttachedActors(iPlayersOnly, iPlayersAndSquadMembersOnly);
    }
    // Players standing on the vehicle hold no seat, so the loop above has missed them.
    if (CarriesSemiAttached())
        uCount += CountStandingPlayers();
    return uCount;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Vehicle::PlaceSeatedActors
//   A mounted vehicle first follows its carrier's seat; then each seated actor goes to his seat marker. A living
//   human in a seat (or in the seat of a turret mounted here) makes the vehicle occupied.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Vehicle::PlaceSeatedActors()
{
    // Done before anything else because the seats below are placed from this vehicle's own
    // position. If the carrier does not list it in a seat, or the marker is missing, it stays
    // where it is.
    if (GetVehicleAttachedTo() != TEVRA_GUID_UNREGISTERED)
    {
        if (const GLYNT_ServerEntity_Vehicle* pxCarrier = FindVehicle(GetVehicleAttachedTo()))
        {
            const s32 iSeat = pxCarrier->FindSeat(GetGuid());
            Tevra_Vector_3 xMarker;
            if (iSeat >= 0 && pxCarrier->GetMarkerTransform(GetSeatMarker(iSeat), xMarker, nullptr))
            {
                // Takes the carrier's orientation as it is; the marker gives only the place.
                SetOrientation(pxCarrier->GetOrientation());
                SetPosition(pxCarrier->Tevra_ServerEntity_PhysicalObject::GetPosition() +
                            pxCarrier->GetOrientation().Transform(xMarker));
            }
        }
    }
    // The occupied bit moves to the was-occupied bit and is then worked out anew below. Each call
    // shifts once, so the second bit tells of the last pass, which need not be the last frame, as
    // PlacePlayerAtDetachPoint can run an extra pass on the carrier.
    m_uVehicleFlags = (m_uVehicleFlags & ~(FLAG_OCCUPIED | FLAG_WAS_OCCUPIED)) |
                      ((m_uVehicleFlags & FLAG_OCCUPIED) ? FLAG_WAS_OCCUPIED : 0u);
    const Tevra_Vector_3 xPosition = Tevra_ServerEntity_PhysicalObject::GetPosition();
    const Tevra_Matrix& rxOrientation = GetOrientation();
    for (s32 i = 0; i < MAX_SEATS; ++i)
    {
        const Tevra_Guid uActor = m_auAttachedActors[i];
        if (uActor == TEVRA_GUID_UNREGISTERED)
            continue;
        GLYNT_ServerEntity_Actor* pxActor = FindActor(uActor);
        if (!TEVRA_VERIFY(pxActor, "Failed to find attached actor"))
            continue;
        Tevra_Vector_3 xMarker;
        // Without a marker the actor is not moved, but he still counts for the occupied flag
        // below.
        if (GetMarkerTransform(GetSeatMarker(i), xMarker, nullptr))
        {
            const Tevra_Vector_3 xSeat = xPosition + rxOrientation.Transform(xMarker);
            pxActor->PlaceAt(xSeat, 0.0f, false, !PlacesSeatedActorsGently());
        }
        if (GLYNT_ServerEntity_Vehicle* pxMounted = FindVehicle(uActor))
        {
            // The mounted vehicle has just been moved with its seat, so its own occupants are
            // placed next. Only its seat 0 decides whether it makes this vehicle occupied.
            pxMounted->PlaceSeatedActors();
            if (ServerVehicle_IsLivingHuman(FindActor(pxMounted->m_auAttachedActors[0])))
                m_uVehicleFlags |= FLAG_OCCUPIED;
        }
        else if (ServerVehicle_IsLivingHuman(pxActor))
        {
            m_uVehicleFlags |= FLAG_OCCUPIED;
        }
    }
    // Someone standing on board also makes the vehicle occupied, even with every seat empty.
    if (CarriesSemiAttached() && HasStandingPlayers())
        m_uVehicleFlags |= FLAG_OCCUPIED;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Vehicle::UpdateCollisionShape
//   The vehicle's body collides as the predefined box of its type, else as its skin's collision data, else as the
//   default box.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Vehicle::UpdateCollisionShape()
{
    Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock();
    if (!pxBlock)
        return;
    Tevra_Collision_Object* pxShape = nullptr;
    // The skin is looked up only when the type names no predefined box (below 0) and there is a
    // skin at all; otherwise pxSkin stays null and the box table is used.
    const Tevra_Hierarchy_Skin* pxSkin =
        GetBoundingBoxType() < 0 && GetSkinNameHash() ? Tevra_Hierarchy_System::FindSkin(GetSkinNameHash()) : nullptr;
    if (pxSkin && pxSkin->GetBoundingBox())
        pxShape = pxSkin->GetBoundingBox();
    else
        pxShape = GLYNT_BoundingBox_System::GetBoundingBoxForObject(GetBoundingBoxType(), 0, GetGuid());
    // Set only when it differs, since this runs on every active update. If no shape was found, the
    // block keeps the one it has.
    if (pxShape && pxBlock->GetCollisionObject() != pxShape)
        pxBlock->SetCollisionObject(pxShape);
}

void GLYNT_ServerEntity_Vehicle::Update()
{
    // An inactive vehicle gets the base update only: it does not place its seats, carry or push.
    if (!IsActive())
    {
        GLYNT_ServerEntity_Actor::Update();
        return;
    }
    UpdateCollisionShape();
    // Both are copies, because the updates below change the originals. They decide whether the
    // vehicle moved and by how much its riders must follow.
    const Tevra_Vector_3 xOldPosition = Tevra_ServerEntity_PhysicalObject::GetPosition();
    const Tevra_Matrix xOldOrientation = GetOrientation();
    GLYNT_Dynamics_System::ClearCollisionResult();
    // The players standing on it and the charges lying on it, found where they are before it moves; a wreck carries
    // nothing.
    const bool bCarrying = CarriesSemiAttached() && GetHealth() > 0.0f;
    CarriedRecord axCarried[MAX_CARRIED];
    // Only the first uCarried entries are filled; with 0 MoveCarried has nothing to move and the
    // rest of the array is not to be read.
    const u32 uCarried = bCarrying ? CollectCarried(axCarried) : 0;
    // A vehicle that has been destroyed lets its standing players go before it moves, so they are
    // not dragged along.
    if (CarriesSemiAttached() && !bCarrying)
        ReleaseStandingPlayers();
    // Both steps can move the vehicle, so the seats are placed after them; otherwise the actors
    // would trail one frame behind.
    GLYNT_ServerEntity_Actor::Update();
    UpdateMotion();
    // A turret mounted on a carrier is placed by its carrier's own pass.
    if (GetVehicleAttachedTo() == TEVRA_GUID_UNREGISTERED)
        PlaceSeatedActors();
    // The riders are moved before anyone is pushed.
    if (HasMovedSince(xOldPosition, xOldOrientation))
    {
        GLYNT_Dynamics_System::ClearCollisionResult();
        MoveCarried(axCarried, uCarried, xOldOrientation);
        if (PushesActors())
        {
            PushPlayers();
            PushNPCs();
            PushWrecks();
        }
    }
    else if (Tevra_Timers::GetGameTimeScale() > 0.0f &&
             Tevra_Timers::GetFrameCount() % STILL_PUSH_FRAMES == GetGuid() % STILL_PUSH_FRAMES)
    {
        // A vehicle standing still only pushes away those who walk into it, and only one frame in 30, spread
        // over the vehicles by GUID.
        GLYNT_Dynamics_System::ClearCollisionResult();
        // With GUID 1225 and 30 frames the remainder is 25, so this runs on frames 25, 55, 85 and
        // so on. NPCs and wrecks are pushed only by a vehicle that has moved.
        MoveCarried(axCarried, uCarried, xOldOrientation);
        if (PushesActors())
            PushPlayers();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_Vehicle::HandleSeatRequest(const Tevra_Message& rxMessage)
{
    // Decides three things below: whether an empty message is let through, whether the sender's
    // rights are tested, and whether the node word of a detach is used.
    const bool bTrusted = Tevra_Network_SenderCheck::IsTrustedSource(rxMessage);
    const u16 uId = rxMessage.GetMessageId();
    const u32 uWanted = uId == GLYNT_MSG_ATTACH_TO_VEHICLE ? ATTACH_REQUEST_BYTES : DETACH_REQUEST_BYTES;
    if (rxMessage.GetDataSize() == 0 && bTrusted)
        return true; // a level's message without its words asks nothing
    // The comma operator makes the answer true whatever Refuse returns: a refused request counts
    // as handled. The refusals below do the same.
    if (rxMessage.GetDataSize() != uWanted)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "seat message of the wrong size"), true;
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
    const Tevra_Guid uActor = xReader.ReadU32();
    // For an attach this is the seat, for a detach the node to be put down at.
    const u32 uSecond = xReader.ReadU32();
    if (!bTrusted)
    {
        // A client speaks for its own players only, and names a seat the vehicle has.
        if (!Tevra_Network_SenderCheck::IsSenderPlayer(rxMessage, uActor))
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "a client seats only its own player"), true;
        // Compared unsigned, so a negative seat arrives as a huge number and is refused. Leave to
        // exit is not tested here, since DetachActor does that for every player.
        if (uId == GLYNT_MSG_ATTACH_TO_VEHICLE &&
            (uSecond >= static_cast<u32>(GetMaxNumAttachedActors()) || (m_uVehicleFlags & FLAG_ENTRY_ALLOWED) == 0))
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "seat out of range or entry not allowed"), true;
    }
    // The result is not passed back: the request counts as handled either way. A client's node
    // word is replaced by the unregistered GUID, so DetachActor will let only a player out that
    // way.
    if (uId == GLYNT_MSG_ATTACH_TO_VEHICLE)
        AttachActor(uActor, static_cast<s32>(uSecond));
    else
        DetachActor(uActor, bTrusted ? uSecond : TEVRA_GUID_UNREGISTERED);
    return true;
}

bool GLYNT_ServerEntity_Vehicle::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "pxMessage"))
        return false;
    const Tevra_Message& rxMessage = *pxMessage;
    switch (rxMessage.GetMessageId())
    {
    case TEVRA_MSG_DESTRUCT:
        // Those seated get the same destruct message before the vehicle handles its own. Each seat
        // is read afresh, so one emptied along the way is skipped.
        for (s32 i = 0; i < MAX_SEATS; ++i)
        {
            const Tevra_Guid uActor = m_auAttachedActors[i];
            if (uActor == TEVRA_GUID_UNREGISTERED)
                continue;
            // Players are not destroyed with the vehicle. One still seated now is reported and
            // left alone, so he has to be detached beforehand.
            if (uActor <= TEVRA_GUID_LAST_PLAYER)
            {
                TEVRA_FAIL("We are destroying a vehicle that a player is attached to. This is a serious error!");
                continue;
            }
            if (GLYNT_ServerEntity_Actor* pxActor = FindActor(uActor))
                pxActor->HandleMessage(pxMessage);
            else
                TEVRA_FAIL("Failed to find attached actor");
        }
        return GLYNT_ServerEntity_Actor::HandleMessage(pxMessage);
    case GLYNT_MSG_ATTACH_TO_VEHICLE:
    case GLYNT_MSG_DETACH_FROM_VEHICLE:
        return HandleSeatRequest(rxMessage);
    case GLYNT_MSG_VEHICLE_ALLOWEXIT:
    case GLYNT_MSG_VEHICLE_DISALLOWEXIT:
    case GLYNT_MSG_VEHICLE_ALLOWENTRY:
    case GLYNT_MSG_VEHICLE_DISALLOWENTRY:
    {
        // From anyone but the host the message is dropped, yet answered as handled so that nothing
        // else takes it up.
        if (!Tevra_Network_SenderCheck::IsHostsOwn(rxMessage))
            return true;
        const u16 uId = rxMessage.GetMessageId();
        // The four messages come down to a bit and a direction: DISALLOWEXIT picks the exit bit
        // and clears it, leaving entry as it was.
        const u32 uBit = (uId == GLYNT_MSG_VEHICLE_ALLOWEXIT || uId == GLYNT_MSG_VEHICLE_DISALLOWEXIT)
                             ? FLAG_EXIT_ALLOWED
                             : FLAG_ENTRY_ALLOWED;
        const bool bSet = uId == GLYNT_MSG_VEHICLE_ALLOWEXIT || uId == GLYNT_MSG_VEHICLE_ALLOWENTRY;
        m_uVehicleFlags = bSet ? (m_uVehicleFlags | uBit) : (m_uVehicleFlags & ~uBit);
        return true;
    }
    default:
        return GLYNT_ServerEntity_Actor::HandleMessage(pxMessage);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Saved state
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_ServerEntity_Vehicle::GetChunkBufferSize() const
{
    // SAVE_BYTES has to match what WriteChunkBuffer puts before the actor's part: one word for
    // each seat and one for the flags.
    return SAVE_BYTES + GLYNT_ServerEntity_Actor::GetChunkBufferSize();
}

void GLYNT_ServerEntity_Vehicle::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    // ReadChunkBuffer depends on this order: the seats, the flags, then the actor's own part.
    for (const Tevra_Guid uActor : m_auAttachedActors)
        rxCursor << static_cast<u32>(uActor);
    // Bits outside SAVED_FLAGS are left out; whether the vehicle is occupied is worked out again
    // by PlaceSeatedActors.
    rxCursor << (m_uVehicleFlags & SAVED_FLAGS);
    GLYNT_ServerEntity_Actor::WriteChunkBuffer(rxCursor);
}

// The words are read into a local array, checked, and taken over only after the actor's part has
// been accepted too, so a refused record changes neither seats nor flags.
void GLYNT_ServerEntity_Vehicle::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    u32 auWords[SAVE_WORDS] = {};
    for (u32& ruWord : auWords)
        rxCursor >> ruWord;
    // Asked once after the loop, so a stream that ends at any of the words refuses the record.
    if (rxCursor.HasFailed())
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    // A seat naming this vehicle would send PlaceSeatedActors round without end, as in
    // AttachActor.
    for (u32 u = 0; u < static_cast<u32>(MAX_SEATS); ++u)
        if (!Tevra_InputRefusal::Verify(auWords[u] != GetGuid(), "Vehicle %u: a seat names the vehicle itself",
                                        static_cast<unsigned>(GetGuid())))
        {
            Tevra_EntityRecord::Refuse(rxCursor);
            return;
        }
    // The two occupied bits are tolerated in a record, though they are masked off below. Any other
    // bit outside SAVED_FLAGS refuses it.
    if (!Tevra_InputRefusal::Verify((auWords[MAX_SEATS] & ~(SAVED_FLAGS | FLAG_OCCUPIED | FLAG_WAS_OCCUPIED)) == 0,
                                    "Vehicle %u: unknown vehicle flags 0x%x", static_cast<unsigned>(GetGuid()),
                                    auWords[MAX_SEATS]))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    // The actor's part follows in the stream, so it can be read only now. It may refuse the record
    // itself, which is why that is asked before the seats are set.
    GLYNT_ServerEntity_Actor::ReadChunkBuffer(rxCursor);
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    // The GUIDs are stored without looking the actors up; PlaceSeatedActors finds them on each
    // pass.
    for (u32 u = 0; u < static_cast<u32>(MAX_SEATS); ++u)
        m_auAttachedActors[u] = auWords[u];
    m_uVehicleFlags = auWords[MAX_SEATS] & SAVED_FLAGS;
    // Loading the actor's part may leave the resistance at 0; the vehicle then gets back the type
    // its constructor gave it.
    if (GetResistanceType() == 0)
        SetResistanceType(VEHICLE_RESISTANCE);
}
