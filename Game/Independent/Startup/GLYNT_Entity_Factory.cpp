/*
 * Turns an entity chunk into a server entity. CreateServerEntity takes the classification from the
 * chunk header, FindSlot looks it up in a constant table, and the matching row's builder makes the
 * entity from the record stream. Three builder templates bring differing constructors and makers
 * to one function signature, so the table can hold them side by side. Two of them share
 * RefuseIfBad, which destroys an entity whose record turned out bad; the third leaves that to the
 * class's own maker. The stream carries the refusal, so it can only be tested once the record has
 * been read.
 */
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_Factory.h"

#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Attractor.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Node.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_NodeLink.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_ShotTarget.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_SquadManager.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_StartPoint.h"
#include "Game/Independent/Vehicle/GunTurret/GLYNT_ServerEntity_GunTurret.h"
#include "Game/Independent/Vehicle/Boat/GLYNT_ServerEntity_Boat.h"
#include "Game/Independent/Vehicle/Helicopter/GLYNT_ServerEntity_Helicopter.h"
#include "Game/Independent/Vehicle/WheeledVehicle/GLYNT_ServerEntity_WheeledVehicle.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_CreateFromRecord.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_AdvancedVolumeTrigger.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_EquipmentTrigger.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_DamageVolume.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_Explosion.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_Minefield.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_MissionVolume.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_VolumeTriggerProgressBar.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_Mortarfield.h"
#include "Game/Independent/Entity/Objective/GLYNT_ServerEntity_Condition.h"
#include "Game/Independent/Entity/Speech/GLYNT_ServerEntity_Conversation.h"
#include "Game/Independent/Entity/Speech/GLYNT_ServerEntity_Tannoy.h"
#include "Game/Independent/Entity/Objective/GLYNT_ServerEntity_Objective.h"
#include "Game/Independent/Entity/Objective/GLYNT_ServerEntity_WayMarker.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Entity/PhysicalObject/Door/GLYNT_ServerEntity_Door.h"
#include "Game/Independent/Entity/PhysicalObject/Lift/GLYNT_ServerEntity_Lift.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_AmmoPack.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_BazookaShell.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Claymore.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Grenade.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_M203Grenade.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Medipack.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_SatchelCharge.h"
#include "Game/Independent/Player/Movement/GLYNT_ServerEntity_HoverCam.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/SurveilanceCamera/GLYNT_ServerEntity_SurveilanceCamera.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Armoury/GLYNT_ServerEntity_Armoury.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ServerEntity_StaticObject.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Glass/GLYNT_ServerEntity_Glass.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Light/GLYNT_ServerEntity_AdvancedLight.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Light/GLYNT_ServerEntity_DestructibleLight.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPBombSite.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPHillZone.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPSpawnZone.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_ServerEntity_MPFlagBay.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_ServerEntity_Pickup.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Switch/GLYNT_ServerEntity_Switch.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/TremblerBomb/GLYNT_ServerEntity_TremblerBomb.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityChunkFormat.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_DamageVolume.h"
#include "Independent/Entity/Triggers/Tevra_ServerEntity_DebugObject.h"

namespace
{
// A built entity whose record was given up (or read past) is reported and destroyed; the level goes on loading.
void RefuseIfBad(Tevra_Entity_Server* pxEntity, u32 uGuid, Tevra_Chunk_Stream& rxRecord)
{
    // A null entity ends here before the stream is asked anything, so a failed allocation gives no
    // report and no Destroy. With an entity present, the test looks at the state its reading left
    // on rxRecord, which is why both callers finish reading before they call.
    if (!pxEntity || !Tevra_EntityRecord::IsRefused(rxRecord))
        return;
    // The report must come before Destroy, because the classification is fetched from the entity
    // itself. The GUID comes from the caller's argument, so the report names the same GUID the
    // entity was built with.
    Tevra_EntityRecord::ReportBadRecord(pxEntity->GetClassification(), uGuid);
    // Nothing here touches pxEntity after this call, and the builders return void, so no pointer
    // to the destroyed entity travels back to CreateServerEntity.
    pxEntity->Destroy();
}

// A class that takes its GUID and reads its record in its constructor.
template <class T> void BuildFromRecord(u32 uGuid, Tevra_Chunk_Stream& rxRecord)
{
    // The new expression is an argument, so the constructor has run and read its record before the
    // body of RefuseIfBad starts. The stream goes by reference to both, so the check sees the
    // state the constructor left, not a copy from before the read.
    RefuseIfBad(TEVRA_NEW T(uGuid, rxRecord), uGuid, rxRecord);
}

// A class that takes its GUID, then reads its record as a saved entity reads its chunk buffer.
template <class T> void BuildThenRead(u32 uGuid, Tevra_Chunk_Stream& rxRecord)
{
    // The constructor receives only the GUID, so the record is still unread at this point. A class
    // fits this builder only if it has a constructor taking the GUID alone and a ReadChunkBuffer
    // that accepts the stream.
    T* pxEntity = TEVRA_NEW T(uGuid);
    // The null test guards the member call only. RefuseIfBad makes its own null test, so it can be
    // called below in either case.
    if (pxEntity)
        pxEntity->ReadChunkBuffer(rxRecord);
    // This has to follow ReadChunkBuffer: tested any earlier, the stream could not yet show a
    // refusal caused by this entity's own data, and a half-read entity would stay in the level.
    RefuseIfBad(pxEntity, uGuid, rxRecord);
}

// A game class with its own maker, which reports and destroys a refused record itself.
template <Tevra_Entity_Server* (*pfnCreate)(Tevra_Guid, Tevra_Chunk_Stream&)>
void BuildWithMaker(u32 uGuid, Tevra_Chunk_Stream& rxRecord)
{
    // The maker's returned pointer is dropped on purpose and RefuseIfBad is not called, since the
    // maker has already dealt with a refused record and a second pass could report and destroy the
    // same entity twice. The maker is a template argument, not a run-time one, so each maker gets
    // its own function with the plain builder signature: the Glass and Door rows hold different
    // functions of the same type. A maker with any other signature fails to compile.
    pfnCreate(uGuid, rxRecord);
}

// The class that serves each classification. A null builder declines the classification until its class lands.
const GLYNT_Entity_Factory::Slot s_axSlots[] = {
    {TevraEntityClass_Glass, "GLYNT_ServerEntity_Glass", &BuildWithMaker<&GLYNT_ServerEntity_Glass::CreateFromChunk>},
    {TevraEntityClass_StaticObject, "GLYNT_ServerEntity_StaticObject",
     &BuildWithMaker<&GLYNT_ServerEntity_StaticObject::CreateFromChunk>},
    {TevraEntityClass_DestructibleLight, "GLYNT_ServerEntity_DestructibleLight",
     &BuildWithMaker<&GLYNT_ServerEntity_DestructibleLight::CreateFromChunk>},
    {TevraEntityClass_AdvancedLight, "GLYNT_ServerEntity_AdvancedLight",
     &BuildWithMaker<&GLYNT_ServerEntity_AdvancedLight::CreateFromChunk>},
    {TevraEntityClass_Door, "GLYNT_ServerEntity_Door", &BuildWithMaker<&GLYNT_ServerEntity_Door::CreateFromChunk>},
    {TevraEntityClass_AdvancedVolumeTrigger, "GLYNT_ServerEntity_AdvancedVolumeTrigger",
     &BuildWithMaker<&GLYNT_ServerEntity_AdvancedVolumeTrigger::CreateFromChunk>},
    {TevraEntityClass_Lift, "GLYNT_ServerEntity_Lift", &BuildWithMaker<&GLYNT_ServerEntity_Lift::CreateFromChunk>},
    {TevraEntityClass_DamageVolume, "GLYNT_ServerEntity_DamageVolume", &BuildFromRecord<GLYNT_ServerEntity_DamageVolume>},
    {TevraEntityClass_SwitchObject, "GLYNT_ServerEntity_Switch", &BuildWithMaker<&GLYNT_ServerEntity_Switch::CreateFromChunk>},
    {TevraEntityClass_MultiDamageVolume, "GLYNT_ServerEntity_MultiDamageVolume",
     &BuildFromRecord<GLYNT_ServerEntity_MultiDamageVolume>},
    // The level designers' debug line and message sniffer.
    {TevraEntityClass_DebugObject, "Tevra_ServerEntity_DebugObject", &BuildFromRecord<Tevra_ServerEntity_DebugObject>},
    {TevraEntityClass_MessageSniffer, "Tevra_ServerEntity_MessageSniffer",
     &BuildFromRecord<Tevra_ServerEntity_MessageSniffer>},
    // Humans and players.
    {GLYNTEntityClass_NPC, "GLYNT_ServerEntity_NPC", &BuildWithMaker<&GLYNT_ServerEntity_NPC::CreateFromChunk>},
    {GLYNTEntityClass_Player, "GLYNT_ServerEntity_Player",
     &BuildWithMaker<&GLYNT_ServerEntity_Player::CreateFromLevel>},
    // The scripted scenes' widgets.
    {GLYNTEntityClass_GamesceneNode, "GLYNT_Gamescene_Node", &BuildWithMaker<&GLYNT_Gamescene_Node::CreateFromChunk>},
    {GLYNTEntityClass_GamesceneNodeLink, "GLYNT_Gamescene_NodeLink",
     &BuildWithMaker<&GLYNT_Gamescene_NodeLink::CreateFromChunk>},
    {GLYNTEntityClass_GamesceneStartPoint, "GLYNT_Gamescene_StartPoint",
     &BuildWithMaker<&GLYNT_Gamescene_StartPoint::CreateFromChunk>},
    {GLYNTEntityClass_GamesceneSquadManager, "GLYNT_Gamescene_SquadManager",
     &BuildWithMaker<&GLYNT_Gamescene_SquadManager::CreateFromChunk>},
    // Vehicles, projectiles, level objects and mission entities.
    {GLYNTEntityClass_WheeledVehicle, "GLYNT_ServerEntity_WheeledVehicle",
     &BuildWithMaker<&GLYNT_ServerEntity_WheeledVehicle::CreateFromChunk>},
    {GLYNTEntityClass_Helicopter, "GLYNT_ServerEntity_Helicopter",
     &BuildWithMaker<&GLYNT_ServerEntity_Helicopter::CreateFromChunk>},
    {GLYNTEntityClass_GunTurret, "GLYNT_ServerEntity_GunTurret",
     &BuildWithMaker<&GLYNT_ServerEntity_GunTurret::CreateFromChunk>},
    {GLYNTEntityClass_Grenade, "GLYNT_ServerEntity_Grenade",
     &BuildWithMaker<&GLYNT_CreateFromRecord<GLYNT_ServerEntity_Grenade>>},
    {GLYNTEntityClass_Tannoy, "GLYNT_ServerEntity_Tannoy", &BuildWithMaker<&GLYNT_ServerEntity_Tannoy::CreateFromChunk>},
    {GLYNTEntityClass_Objective, "GLYNT_ServerEntity_Objective",
     &BuildWithMaker<&GLYNT_ServerEntity_Objective::CreateFromChunk>},
    {GLYNTEntityClass_Condition, "GLYNT_ServerEntity_Condition",
     &BuildWithMaker<&GLYNT_ServerEntity_Condition::CreateFromChunk>},
    {GLYNTEntityClass_BazookaShell, "GLYNT_ServerEntity_BazookaShell",
     &BuildWithMaker<&GLYNT_CreateFromRecord<GLYNT_ServerEntity_BazookaShell>>},
    {GLYNTEntityClass_WayMarker, "GLYNT_ServerEntity_WayMarker",
     &BuildWithMaker<&GLYNT_ServerEntity_WayMarker::CreateFromChunk>},
    {GLYNTEntityClass_SatchelCharge, "GLYNT_ServerEntity_SatchelCharge",
     &BuildWithMaker<&GLYNT_CreateFromRecord<GLYNT_ServerEntity_SatchelCharge>>},
    {GLYNTEntityClass_Boat, "GLYNT_ServerEntity_Boat", &BuildWithMaker<&GLYNT_ServerEntity_Boat::CreateFromChunk>},
    {GLYNTEntityClass_Claymore, "GLYNT_ServerEntity_Claymore",
     &BuildWithMaker<&GLYNT_CreateFromRecord<GLYNT_ServerEntity_Claymore>>},
    {GLYNTEntityClass_Pickup, "GLYNT_ServerEntity_Pickup", &BuildWithMaker<&GLYNT_ServerEntity_Pickup::CreateFromChunk>},
    {GLYNTEntityClass_MPSpawnZone, "GLYNT_ServerEntity_MPSpawnZone",
     &BuildWithMaker<&GLYNT_ServerEntity_MPSpawnZone::CreateFromChunk>},
    {GLYNTEntityClass_MPSabotageZone, "GLYNT_ServerEntity_MPBombSite",
     &BuildWithMaker<&GLYNT_ServerEntity_MPBombSite::CreateFromChunk>},
    {GLYNTEntityClass_MPFlagBay, "GLYNT_ServerEntity_MPFlagBay",
     &BuildWithMaker<&GLYNT_ServerEntity_MPFlagBay::CreateFromChunk>},
    {GLYNTEntityClass_MPHillZone, "GLYNT_ServerEntity_MPHillZone",
     &BuildWithMaker<&GLYNT_ServerEntity_MPHillZone::CreateFromChunk>},
    {GLYNTEntityClass_Conversation, "GLYNT_ServerEntity_Conversation", &BuildFromRecord<GLYNT_ServerEntity_Conversation>},
    {GLYNTEntityClass_M203Grenade, "GLYNT_ServerEntity_M203Grenade",
     &BuildWithMaker<&GLYNT_CreateFromRecord<GLYNT_ServerEntity_M203Grenade>>},
    {GLYNTEntityClass_Minefield, "GLYNT_ServerEntity_Minefield", &BuildThenRead<GLYNT_ServerEntity_Minefield>},
    {GLYNTEntityClass_GamesceneAttractor, "GLYNT_Gamescene_Attractor",
     &BuildWithMaker<&GLYNT_Gamescene_Attractor::CreateFromChunk>},
    {GLYNTEntityClass_AmmoPack, "GLYNT_ServerEntity_AmmoPack",
     &BuildWithMaker<&GLYNT_CreateFromRecord<GLYNT_ServerEntity_AmmoPack>>},
    {GLYNTEntityClass_Armoury, "GLYNT_ServerEntity_Armoury", &BuildWithMaker<&GLYNT_ServerEntity_Armoury::CreateFromChunk>},
    {GLYNTEntityClass_GamesceneWidget2, "GLYNT_Gamescene_ShotTarget",
     &BuildWithMaker<&GLYNT_Gamescene_ShotTarget::CreateFromChunk>},
    {GLYNTEntityClass_Mortarfield, "GLYNT_ServerEntity_Mortarfield", &BuildThenRead<GLYNT_ServerEntity_Mortarfield>},
    {GLYNTEntityClass_MissionVolume, "GLYNT_ServerEntity_MissionVolume",
     &BuildWithMaker<&GLYNT_ServerEntity_MissionVolume::CreateFromChunk>},
    {GLYNTEntityClass_Explosion, "GLYNT_ServerEntity_Explosion", &BuildFromRecord<GLYNT_ServerEntity_Explosion>},
    {GLYNTEntityClass_EquipmentTrigger, "GLYNT_ServerEntity_EquipmentTrigger",
     &BuildWithMaker<&GLYNT_ServerEntity_EquipmentTrigger::CreateFromChunk>},
    {GLYNTEntityClass_Medipack, "GLYNT_ServerEntity_Medipack",
     &BuildWithMaker<&GLYNT_CreateFromRecord<GLYNT_ServerEntity_Medipack>>},
    {GLYNTEntityClass_SurveilanceCamera, "GLYNT_ServerEntity_SurveilanceCamera",
     &BuildWithMaker<&GLYNT_ServerEntity_SurveilanceCamera::CreateFromChunk>},
    {GLYNTEntityClass_VolumeTriggerProgressBar, "GLYNT_ServerEntity_VolumeTriggerProgressBar",
     &BuildWithMaker<&GLYNT_ServerEntity_VolumeTriggerProgressBar::CreateFromChunk>},
    {GLYNTEntityClass_TremblerBomb, "GLYNT_ServerEntity_TremblerBomb",
     &BuildWithMaker<&GLYNT_ServerEntity_TremblerBomb::CreateFromChunk>},
    {GLYNTEntityClass_HoverCam, "GLYNT_ServerEntity_HoverCam", &BuildWithMaker<&GLYNT_ServerEntity_HoverCam::CreateFromChunk>},
};
} // namespace

// Searches the table from the top and returns the first row whose classification matches, or null
// when none does. If two rows shared a classification, the later one would never be reached, so
// each value should appear once. The returned pointer refers to the static table itself: it stays
// valid for the whole run and must not be freed.
const GLYNT_Entity_Factory::Slot* GLYNT_Entity_Factory::FindSlot(u16 uClassification)
{
    // The loop variable has to be a reference. Its address is returned below, and the address of a
    // by-value copy would dangle as soon as the function ended.
    for (const Slot& rxSlot : s_axSlots)
    {
        // Only the classification is compared. A row with a null builder is still found, and it is
        // left to the caller to test pfnBuild before calling it.
        if (rxSlot.uClassification == uClassification)
            return &rxSlot;
    }
    // Null means that no row names this classification, which is a different answer from a row
    // whose builder is null, though CreateServerEntity treats the two alike.
    return nullptr;
}

// Gives read-only access to the whole table, for code that needs to walk every row instead of
// looking one up. Rows come in table order, and a row with a null builder would be included, so a
// walker has to check pfnBuild before using it.
const GLYNT_Entity_Factory::Slot* GLYNT_Entity_Factory::GetSlots(u32& ruCount)
{
    // The count follows the table by itself when rows are added or removed: 51 rows give 51. The
    // division works only because s_axSlots is a true array here; on a pointer it would divide the
    // pointer's size instead.
    ruCount = static_cast<u32>(sizeof(s_axSlots) / sizeof(s_axSlots[0]));
    // The array decays to a pointer to its first row, so valid indices run from 0 to ruCount - 1.
    return s_axSlots;
}

// Returns true when a builder was run, not when an entity survived. A known class with a bad
// record is built, reported and destroyed, and the answer is still true. False means the
// classification was declined: nothing was built and rxRecord was not read.
bool GLYNT_Entity_Factory::CreateServerEntity(const Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream& rxRecord)
{
    // Only the low 16 bits of the header word are the classification. A word of 0x00030012 gives
    // 0x0012, so headers that differ only in the upper half pick the same row. Without the mask,
    // the narrowing to u16 would drop those bits silently.
    const u16 uClassification = static_cast<u16>(rxHeader.GetWord(TEVRA_CHUNK_ENTI_CLASS_OFFSET) & 0xFFFFu);
    const Slot* pxSlot = FindSlot(uClassification);
    // The order matters: pxSlot is tested first, so pfnBuild is never read through a null pointer.
    // An unlisted classification and a row with no builder both leave here.
    if (!pxSlot || !pxSlot->pfnBuild)
        return false;
    // The GUID comes from the header, not from the record, so the builder gets the stream exactly
    // as it was passed in. Unlike the classification, this word is used whole, without a mask.
    pxSlot->pfnBuild(rxHeader.GetWord(TEVRA_CHUNK_ENTI_GUID_OFFSET), rxRecord);
    // The builders return nothing, so a refused record or a failed allocation cannot change this
    // result.
    return true;
}
