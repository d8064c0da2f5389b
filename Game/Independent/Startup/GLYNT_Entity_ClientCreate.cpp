// The client side of the game's entities: which create message builds which client half, which update layouts the
// game registers, when a client asks the host for a create message, and which early messages it drops. Everything
// here reads messages from the host: refusals get the network's report of remote input.

#include "Game/Independent/Vehicle/GunTurret/GLYNT_ClientEntity_GunTurret.h"
#include "Game/Independent/Vehicle/GunTurret/GLYNT_GunTurretRecords.h"
#include "Game/Independent/Vehicle/Boat/GLYNT_ClientEntity_Boat.h"
#include "Game/Independent/Vehicle/Helicopter/GLYNT_ClientEntity_Helicopter.h"
#include "Game/Independent/Vehicle/Helicopter/GLYNT_HelicopterRecords.h"
#include "Game/Independent/Vehicle/WheeledVehicle/GLYNT_ClientEntity_WheeledVehicle.h"
#include "Game/Independent/Vehicle/WheeledVehicle/GLYNT_WheeledVehicleRecords.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientHuman_Factory.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientUpdateMessage_Human.h"
#include "Game/Independent/Entity/Objective/GLYNT_ClientEntity_Objective.h"
#include "Game/Independent/Entity/Objective/GLYNT_ObjectiveRecords.h"
#include "Game/Independent/Entity/Speech/GLYNT_ClientEntity_Tannoy.h"
#include "Game/Independent/Entity/PhysicalObject/Door/GLYNT_ClientEntity_Door.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ClientUpdateMessage_LevelObjects.h"
#include "Game/Independent/Entity/PhysicalObject/Lift/GLYNT_ClientEntity_Lift.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ClientEntity_Projectile.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ProjectileRecords.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Armoury/GLYNT_ClientEntity_Armoury.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ClientEntity_StaticObject.h"
#include "Game/Independent/Entity/PhysicalObject/HoverCam/GLYNT_ClientEntity_HoverCam.h"
#include "Game/Independent/Entity/PhysicalObject/HoverCam/GLYNT_HoverCamRecords.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/SurveilanceCamera/GLYNT_ClientEntity_SurveilanceCamera.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Glass/GLYNT_ClientEntity_Glass.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Light/GLYNT_ClientEntity_AdvancedLight.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Light/GLYNT_ClientEntity_DestructibleLight.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_ClientEntity_MPFlagBay.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPBombSite.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPHillZone.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPSpawnZone.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_ClientEntity_Pickup.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Switch/GLYNT_ClientEntity_Switch.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/TremblerBomb/GLYNT_ClientEntity_TremblerBomb.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <cstdio>

namespace
{
// A game class with its own maker, which reads the create message and reports a refused one itself.
template <Tevra_Entity_Client* (*pfnCreate)(Tevra_Message*)> bool CreateClient(Tevra_Message* pxMessage)
{
    // The maker is a template argument, so each one gets a plain function of its own that the
    // tables below can hold as a ClientBuilder. What the maker returns is dropped: true means that
    // the message has been dealt with, not that an entity now exists, so a caller cannot learn of
    // a refusal from it.
    pfnCreate(pxMessage);
    return true;
}

// The engine's create messages: each is for one engine classification only.
struct EngineCreate
{
    // The key of the search in ClientCreate. The first entry with the message's identifier settles
    // the matter, so an identifier must not appear twice.
    u16 uMessageId;
    // The one classification that a message with this identifier may carry; with another it is
    // refused, and no builder runs.
    u16 uClassification;
    // The reason given to the sender check when the classification does not fit.
    const char* pcMismatch;
    // Used only in the text of a refusal, when pfnBuild is null; it plays no part in choosing the
    // builder.
    const char* pcClass;
    // Null is allowed: BuildFromSlot then refuses the message instead of calling through it.
    GLYNT_Entity_System::ClientBuilder pfnBuild;
};
// These classifications are reached by their own message identifiers. Door, lift and switch have
// no entry in s_axClientSlots, so a GLYNT_MSG_CLIENTCREATE message for one of them is refused as
// unhandled. The advanced light does have an entry there, but with a null builder, so the general
// message is refused for it too, with its class name in the reason.
const EngineCreate s_axEngineCreates[] = {
    {TEVRA_MSG_ADVANCEDLIGHT_CREATE, TevraEntityClass_AdvancedLight,
     "An entity that is not an advanced light is using the TEVRA_MSG_ADVANCEDLIGHT_CREATE message!",
     "GLYNT_ClientEntity_AdvancedLight", &CreateClient<&GLYNT_ClientEntity_AdvancedLight::CreateFromMessage>},
    {TEVRA_MSG_DOOR_CREATE, TevraEntityClass_Door, "An entity that is not a door is using the TEVRA_MSG_DOOR_CREATE message!",
     "GLYNT_ClientEntity_Door", &CreateClient<&GLYNT_ClientEntity_Door::CreateFromMessage>},
    {TEVRA_MSG_LIFT_CREATE, TevraEntityClass_Lift, "An entity that is not a lift is using the TEVRA_MSG_LIFT_CREATE message!",
     "GLYNT_ClientEntity_Lift", &CreateClient<&GLYNT_ClientEntity_Lift::CreateFromMessage>},
    {TEVRA_MSG_SWITCH_CREATE, TevraEntityClass_SwitchObject,
     "An entity that is not a switch is using the TEVRA_MSG_SWITCH_CREATE message!", "GLYNT_ClientEntity_Switch",
     &CreateClient<&GLYNT_ClientEntity_Switch::CreateFromMessage>},
};

// The classifications GLYNT_MSG_CLIENTCREATE builds.
const GLYNT_Entity_System::ClientSlot s_axClientSlots[] = {
    {TevraEntityClass_StaticObject, "GLYNT_ClientEntity_StaticObject",
     &CreateClient<&GLYNT_ClientEntity_StaticObject::CreateFromMessage>},
    {TevraEntityClass_DestructibleLight, "GLYNT_ClientEntity_DestructibleLight",
     &CreateClient<&GLYNT_ClientEntity_DestructibleLight::CreateFromMessage>},
    {TevraEntityClass_AdvancedLight, "GLYNT_ClientEntity_AdvancedLight", nullptr},
    {GLYNTEntityClass_NPC, "GLYNT_ClientEntity_NPC", &GLYNT_ClientHuman_Factory::HandleUntargetedMessage},
    {GLYNTEntityClass_Player, "GLYNT_ClientEntity_Player", &GLYNT_ClientHuman_Factory::HandleUntargetedMessage},
    {GLYNTEntityClass_WheeledVehicle, "GLYNT_ClientEntity_WheeledVehicle",
     &CreateClient<&GLYNT_ClientEntity_WheeledVehicle::CreateFromMessage>},
    {GLYNTEntityClass_Helicopter, "GLYNT_ClientEntity_Helicopter",
     &CreateClient<&GLYNT_ClientEntity_Helicopter::CreateFromMessage>},
    {GLYNTEntityClass_GunTurret, "GLYNT_ClientEntity_GunTurret",
     &CreateClient<&GLYNT_ClientEntity_GunTurret::CreateFromMessage>},
    {GLYNTEntityClass_Grenade, "GLYNT_ClientEntity_Grenade",
     &CreateClient<&GLYNT_ClientEntity_Projectile::CreateFromMessage>},
    {GLYNTEntityClass_Tannoy, "GLYNT_ClientEntity_Tannoy", &CreateClient<&GLYNT_ClientEntity_Tannoy::CreateFromMessage>},
    {GLYNTEntityClass_Objective, "GLYNT_ClientEntity_Objective",
     &CreateClient<&GLYNT_ClientEntity_Objective::CreateFromMessage>},
    {GLYNTEntityClass_BazookaShell, "GLYNT_ClientEntity_BazookaShell",
     &CreateClient<&GLYNT_ClientEntity_Projectile::CreateFromMessage>},
    {GLYNTEntityClass_WayMarker, "GLYNT_ClientEntity_WayMarker",
     &CreateClient<&GLYNT_ClientEntity_WayMarker::CreateFromMessage>},
    {GLYNTEntityClass_SatchelCharge, "GLYNT_ClientEntity_SatchelCharge",
     &CreateClient<&GLYNT_ClientEntity_Projectile::CreateFromMessage>},
    {GLYNTEntityClass_Boat, "GLYNT_ClientEntity_Boat", &CreateClient<&GLYNT_ClientEntity_Boat::CreateFromMessage>},
    {GLYNTEntityClass_Claymore, "GLYNT_ClientEntity_Claymore",
     &CreateClient<&GLYNT_ClientEntity_Projectile::CreateFromMessage>},
    {GLYNTEntityClass_Pickup, "GLYNT_ClientEntity_Pickup", &CreateClient<&GLYNT_ClientEntity_Pickup::CreateFromMessage>},
    {GLYNTEntityClass_MPSpawnZone, "GLYNT_ClientEntity_MPSpawnZone",
     &CreateClient<&GLYNT_ClientEntity_MPSpawnZone::CreateFromMessage>},
    {GLYNTEntityClass_MPSabotageZone, "GLYNT_ClientEntity_MPBombSite",
     &CreateClient<&GLYNT_ClientEntity_MPBombSite::CreateFromMessage>},
    {GLYNTEntityClass_MPFlagBay, "GLYNT_ClientEntity_MPFlagBay",
     &CreateClient<&GLYNT_ClientEntity_MPFlagBay::CreateFromMessage>},
    {GLYNTEntityClass_MPHillZone, "GLYNT_ClientEntity_MPHillZone",
     &CreateClient<&GLYNT_ClientEntity_MPHillZone::CreateFromMessage>},
    {GLYNTEntityClass_M203Grenade, "GLYNT_ClientEntity_M203Grenade",
     &CreateClient<&GLYNT_ClientEntity_Projectile::CreateFromMessage>},
    {GLYNTEntityClass_AmmoPack, "GLYNT_ClientEntity_AmmoPack",
     &CreateClient<&GLYNT_ClientEntity_Projectile::CreateFromMessage>},
    {GLYNTEntityClass_Armoury, "GLYNT_ClientEntity_Armoury", &CreateClient<&GLYNT_ClientEntity_Armoury::CreateFromMessage>},
    {GLYNTEntityClass_Medipack, "GLYNT_ClientEntity_Medipack",
     &CreateClient<&GLYNT_ClientEntity_Projectile::CreateFromMessage>},
    {GLYNTEntityClass_SurveilanceCamera, "GLYNT_ClientEntity_SurveilanceCamera",
     &CreateClient<&GLYNT_ClientEntity_SurveilanceCamera::CreateFromMessage>},
    {GLYNTEntityClass_TremblerBomb, "GLYNT_ClientEntity_TremblerBomb",
     &CreateClient<&GLYNT_ClientEntity_TremblerBomb::CreateFromMessage>},
    {GLYNTEntityClass_HoverCam, "GLYNT_ClientEntity_HoverCam", &CreateClient<&GLYNT_ClientEntity_HoverCam::CreateFromMessage>},
};

// The update layouts of TEVRA_MSG_CLIENTUPDATE.
const GLYNT_Entity_System::LayoutSlot s_axLayoutSlots[] = {
    {TevraEntityClass_StaticObject, "GLYNT_ClientUpdateMessage_StaticObject",
     &GLYNT_ClientUpdateMessage_LevelObjects::RegisterUpdateMessage},
    {TevraEntityClass_Door, "GLYNT_ClientUpdateMessage_Door", &GLYNT_ClientUpdateMessage_LevelObjects::RegisterUpdateMessage},
    {TevraEntityClass_Lift, "GLYNT_ClientUpdateMessage_Lift", &GLYNT_ClientUpdateMessage_LevelObjects::RegisterUpdateMessage},
    {TevraEntityClass_SwitchObject, "GLYNT_ClientUpdateMessage_Switch",
     &GLYNT_ClientUpdateMessage_LevelObjects::RegisterUpdateMessage},
    {TevraEntityClass_DestructibleLight, "GLYNT_ClientUpdateMessage_DestructibleLight",
     &GLYNT_ClientUpdateMessage_LevelObjects::RegisterUpdateMessage},
    {TevraEntityClass_AdvancedLight, "GLYNT_ClientUpdateMessage_AdvancedLight",
     &GLYNT_ClientUpdateMessage_LevelObjects::RegisterUpdateMessage},
    {GLYNTEntityClass_NPC, "GLYNT_ClientUpdateMessage_NPC", &GLYNT_ClientUpdateMessage_Human::RegisterUpdateMessage},
    {GLYNTEntityClass_Player, "GLYNT_ClientUpdateMessage_Player", &GLYNT_ClientUpdateMessage_Human::RegisterUpdateMessage},
    {GLYNTEntityClass_WheeledVehicle, "GLYNT_ClientUpdateMessage_WheeledVehicle",
     &GLYNT_WheeledVehicle_UpdateData::RegisterUpdateMessage},
    {GLYNTEntityClass_Helicopter, "GLYNT_ClientUpdateMessage_Helicopter",
     &GLYNT_Helicopter_UpdateData::RegisterUpdateMessage},
    {GLYNTEntityClass_GunTurret, "GLYNT_ClientUpdateMessage_GunTurret", &GLYNT_GunTurret_UpdateData::RegisterUpdateMessage},
    {GLYNTEntityClass_Grenade, "GLYNT_ClientUpdateMessage_Grenade",
     &GLYNT_ClientUpdateMessage_Projectile::RegisterUpdateMessage},
    {GLYNTEntityClass_Tannoy, "GLYNT_ClientUpdateMessage_Tannoy", &GLYNT_ClientUpdateMessage_Tannoy::RegisterUpdateMessage},
    {GLYNTEntityClass_Objective, "GLYNT_ClientUpdateMessage_Objective",
     &GLYNT_ClientUpdateMessage_Objective::RegisterUpdateMessage},
    {GLYNTEntityClass_BazookaShell, "GLYNT_ClientUpdateMessage_BazookaShell",
     &GLYNT_ClientUpdateMessage_Projectile::RegisterUpdateMessage},
    {GLYNTEntityClass_WayMarker, "GLYNT_ClientUpdateMessage_WayMarker",
     &GLYNT_ClientUpdateMessage_Objective::RegisterUpdateMessage},
    {GLYNTEntityClass_SatchelCharge, "GLYNT_ClientUpdateMessage_SatchelCharge",
     &GLYNT_ClientUpdateMessage_Projectile::RegisterUpdateMessage},
    {GLYNTEntityClass_Boat, "GLYNT_ClientUpdateMessage_Boat", &GLYNT_Helicopter_UpdateData::RegisterUpdateMessage},
    {GLYNTEntityClass_Claymore, "GLYNT_ClientUpdateMessage_Claymore",
     &GLYNT_ClientUpdateMessage_Projectile::RegisterUpdateMessage},
    {GLYNTEntityClass_Pickup, "GLYNT_ClientUpdateMessage_Pickup", &GLYNT_ClientUpdateMessage_LevelObjects::RegisterUpdateMessage},
    {GLYNTEntityClass_MPSpawnZone, "GLYNT_ClientUpdateMessage_MPSpawnZone",
     &GLYNT_MPSpawnZone_UpdateData::RegisterUpdateMessage},
    {GLYNTEntityClass_MPHillZone, "GLYNT_ClientUpdateMessage_MPHillZone",
     &GLYNT_MPHillZone_UpdateData::RegisterUpdateMessage},
    {GLYNTEntityClass_M203Grenade, "GLYNT_ClientUpdateMessage_M203Grenade",
     &GLYNT_ClientUpdateMessage_Projectile::RegisterUpdateMessage},
    {GLYNTEntityClass_AmmoPack, "GLYNT_ClientUpdateMessage_AmmoPack",
     &GLYNT_ClientUpdateMessage_Projectile::RegisterUpdateMessage},
    {GLYNTEntityClass_Medipack, "GLYNT_ClientUpdateMessage_Medipack",
     &GLYNT_ClientUpdateMessage_Projectile::RegisterUpdateMessage},
    {GLYNTEntityClass_HoverCam, "GLYNT_ClientUpdateMessage_HoverCam", &GLYNT_HoverCam_UpdateData::RegisterUpdateMessage},
    {GLYNTEntityClass_Armoury, "GLYNT_ClientUpdateMessage_Armoury", &GLYNT_ClientUpdateMessage_LevelObjects::RegisterUpdateMessage},
    {GLYNTEntityClass_SurveilanceCamera, "GLYNT_ClientUpdateMessage_SurveilanceCamera",
     &GLYNT_ClientUpdateMessage_LevelObjects::RegisterUpdateMessage},
    {GLYNTEntityClass_TremblerBomb, "GLYNT_ClientUpdateMessage_TremblerBomb",
     &GLYNT_ClientUpdateMessage_LevelObjects::RegisterUpdateMessage},
};

// Serves both slot tables: the slot type and the number of entries are deduced from the array, so
// a new entry needs no count changed. The search runs from the front and stops at the first match,
// so a second entry for the same classification would have no effect. The result points into the
// static table and stays valid; null means that the table has no such classification.
template <class Slot, size_t N> const Slot* Find(const Slot (&axSlots)[N], u16 uClassification)
{
    for (const Slot& rxSlot : axSlots)
    {
        if (rxSlot.uClassification == uClassification)
            return &rxSlot;
    }
    return nullptr;
}

// The last step for both the engine's create messages and the general one. It separates an entry
// that has no builder, refused here under its class name, from a classification with no entry at
// all, which ClientCreate refuses before it gets here.
bool BuildFromSlot(const char* pcClass, GLYNT_Entity_System::ClientBuilder pfnBuild, Tevra_Message* pxMessage)
{
    if (!pfnBuild)
    {
        // snprintf cuts the text to fit and ends it with a zero, so a long class name shortens the
        // reason rather than overrunning the buffer.
        char acReason[160];
        std::snprintf(acReason, sizeof(acReason), "Unhandled GLYNT_MSG_CLIENTCREATE message: %s is not built yet", pcClass);
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, acReason);
    }
    // The builder's own result is passed on. For makers wrapped in CreateClient that is true in
    // every case; the human factory's function, used for NPCs and players, stands in the table
    // unwrapped and gives its own answer.
    return pfnBuild(pxMessage);
}
} // namespace

// Null does not mean that the classification lacks a client half: a door gives null here, because
// it is built from TEVRA_MSG_DOOR_CREATE and the other table.
const GLYNT_Entity_System::ClientSlot* GLYNT_Entity_System::FindClientSlot(u16 uClassification)
{
    return Find(s_axClientSlots, uClassification);
}

// This table does not match the create tables entry for entry. Door, lift and switch are found
// here but not by FindClientSlot, while the flag bay and the sabotage zone can be created yet have
// no update layout here, so RegisterUpdateMessage answers false for them.
const GLYNT_Entity_System::LayoutSlot* GLYNT_Entity_System::FindLayoutSlot(u16 uClassification)
{
    return Find(s_axLayoutSlots, uClassification);
}

bool GLYNT_Entity_System::RegisterUpdateMessage(u16 uMessageId, u16 uClassification)
{
    // The layouts belong to this one message, so another identifier is turned down before the
    // table is searched.
    if (uMessageId != TEVRA_MSG_CLIENTUPDATE)
        return false;
    const LayoutSlot* pxSlot = FindLayoutSlot(uClassification);
    // The tests run from left to right, so neither a missing slot nor a null function is called
    // through. The classification is passed on because one function serves many entries: the level
    // objects' function, for example, is registered for doors, lifts, switches and pickups alike.
    return pxSlot && pxSlot->pfnRegister && pxSlot->pfnRegister(uMessageId, uClassification);
}

// Tries the message in a fixed order: a copied glass pane, then the engine's create messages by
// identifier, then the general create message by classification. False from the test of the
// identifier means that this is no create message known here; every later failure goes through the
// sender check's refusal and returns what that returns.
bool GLYNT_Entity_System::ClientCreate(Tevra_Message* pxMessage)
{
    const u16 uMessageId = pxMessage->GetMessageId();
    // A pane's copy on this machine is made from the level's own pane.
    if (GLYNT_ClientEntity_Glass::CreateFromCopyMessage(pxMessage))
        return true;
    for (const EngineCreate& rxCreate : s_axEngineCreates)
    {
        if (rxCreate.uMessageId != uMessageId)
            continue;
        // Once the identifier matches, the search does not go on. A TEVRA_MSG_DOOR_CREATE message
        // that carries the lift's classification is refused with the door's text; it is not tried
        // as a lift.
        if (pxMessage->GetClassification() != rxCreate.uClassification)
            return Tevra_Network_SenderCheck::Refuse(*pxMessage, rxCreate.pcMismatch);
        return BuildFromSlot(rxCreate.pcClass, rxCreate.pfnBuild, pxMessage);
    }
    // Must follow the loop above, since the engine's messages have other identifiers and would be
    // turned away here.
    if (uMessageId != GLYNT_MSG_CLIENTCREATE)
        return false;
    // From here the classification alone chooses the maker. Several classifications may share one:
    // grenades, bazooka shells, satchel charges, claymores, M203 grenades, ammo packs and
    // medipacks all go to GLYNT_ClientEntity_Projectile, which gets the whole message.
    const ClientSlot* pxSlot = FindClientSlot(pxMessage->GetClassification());
    if (!pxSlot)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "Unhandled GLYNT_MSG_CLIENTCREATE message");
    return BuildFromSlot(pxSlot->pcClass, pxSlot->pfnBuild, pxMessage);
}

// RequestCreateMessage asks this before it turns an update into a request, so for a classification
// that gives false here, an update never leads to a request for the entity. The answer comes from
// the classification alone: the slot tables are not consulted, and a change to them does not
// change it.
bool GLYNT_Entity_System::HasClientHalf(u16 uClassification)
{
    switch (uClassification)
    {
    case TevraEntityClass_StaticObject:
    case TevraEntityClass_DestructibleLight:
    case TevraEntityClass_AdvancedLight:
    case TevraEntityClass_Door:
    case TevraEntityClass_Lift:
    case TevraEntityClass_SwitchObject:
    case GLYNTEntityClass_NPC:
    case GLYNTEntityClass_Player:
    case GLYNTEntityClass_MPFlagBay:
    case GLYNTEntityClass_MPHillZone:
    case GLYNTEntityClass_M203Grenade:
    case GLYNTEntityClass_AmmoPack:
    case GLYNTEntityClass_Armoury:
    case GLYNTEntityClass_Medipack:
    case GLYNTEntityClass_SurveilanceCamera:
    case GLYNTEntityClass_TremblerBomb:
        return true;
    // Both ends of each range count, so the result rests on the order of the classification
    // values: 0x8007 lies within 0x8006 to 0x800B and gives true, whereas 0x800C lies between the
    // ranges and gives true only if a case above names it. A classification given a new value
    // inside a range is accepted without an edit here.
    default:
        // 0x8006 .. 0x800B and 0x800D .. 0x8014.
        return (uClassification >= GLYNTEntityClass_WheeledVehicle && uClassification <= GLYNTEntityClass_Objective) ||
               (uClassification >= GLYNTEntityClass_BazookaShell && uClassification <= GLYNTEntityClass_MPSabotageZone);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Entity_System::RequestCreateMessage
//   The wanted entity is the update's sender when the update went to every client half, else its addressee.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Entity_System::RequestCreateMessage(Tevra_Message* pxMessage)
{
    // The result says whether the message was of a kind that calls for a create message, not
    // whether a request went out: the failures further down return true as well.
    const u16 uMessageId = pxMessage->GetMessageId();
    // The classification matters only for an update. A GLYNT_MSG_REPLACE_STATICOBJECT message goes
    // on whatever classification it carries.
    const bool bUpdate = uMessageId == TEVRA_MSG_CLIENTUPDATE && HasClientHalf(pxMessage->GetClassification());
    if (!bUpdate && uMessageId != GLYNT_MSG_REPLACE_STATICOBJECT)
        return false;
    // An update sent to TEVRA_GUID_CLIENTENTITIES names no single entity in its address, so only
    // its sender tells which one is missing. The same choice is made for the replace message.
    const Tevra_Guid uWanted =
        pxMessage->GetTo() == TEVRA_GUID_CLIENTENTITIES ? pxMessage->GetFrom() : pxMessage->GetTo();
    // A GUID below the first player's cannot be asked for. The check stands before the message is
    // created, so nothing is left over when it fails.
    if (!TEVRA_VERIFY(uWanted >= TEVRA_GUID_FIRST_PLAYER, "GLYNT_Entity_System::RequestCreateMessage sending to an invalid guid."))
        return true;
    Tevra_Message* pxRequest = Tevra_Network::CreateMessage(TEVRA_MSG_REQUESTCREATE, 0, 0);
    // Without a message the request is dropped. Nothing is remembered between calls, so the next
    // update handed to this method for the same entity tries again.
    if (!pxRequest)
        return true;
    // The wanted entity is named by the address itself, although the message is handed to
    // SendToServer; the sender's GUID tells which client is asking.
    pxRequest->SetTo(uWanted);
    pxRequest->SetFrom(Tevra_Network::GetClientGuid());
    Tevra_Network::SendToServer(pxRequest, true, true);
    return true;
}

// Decides by the message identifier alone, without looking at the addressee or the data. True
// means that the message is to be dropped, and false leaves it to the caller. The result of Refuse
// is not used, so a message is dropped in the same way whether or not it was reported.
bool GLYNT_Entity_System::FilterEarlyMessage(Tevra_Message* pxMessage)
{
    switch (pxMessage->GetMessageId())
    {
    // These inventory messages are not expected at this point, so their loss is reported as a
    // refusal.
    case GLYNT_MSG_INVENTORY_COLLECT_ITEM:
    case GLYNT_MSG_INVENTORY_COLLECT_WEAPON:
    case GLYNT_MSG_INVENTORY_PICKUP_WEAPON:
        Tevra_Network_SenderCheck::Refuse(*pxMessage, "unexpected inventory message");
        return true;
    // Dropped without a report, unlike the groups above and below.
    case GLYNT_MSG_VEHICLE_8041:
    case GLYNT_MSG_VEHICLE_8042:
    case GLYNT_MSG_PLAYER_ATTACH_VEHICLE:
    case GLYNT_MSG_ACTOR_ANIMATION_SEQUENCE:
        return true;
    // The lost signal is not kept for later, so its dialogue does not play once the entity exists;
    // the report gives the remedy to whoever set up the trigger.
    case GLYNT_MSG_HUMAN_SIGNAL:
        Tevra_Network_SenderCheck::Refuse(*pxMessage, "Dialogue message lost because client entity doesn't exist yet. "
                                                      "Delaying the dialogue trigger for a split second will probably "
                                                      "fix it.");
        return true;
    // A message not named above is kept, so a new message type is not dropped here until a case is
    // added for it.
    default:
        return false;
    }
}
