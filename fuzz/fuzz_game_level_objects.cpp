// The game's level objects from outside input: their level records (the body of an ENTI chunk) and the messages a
// host sends their client halves, taken on a client.
//
// Input: byte 0 chooses the mode. 0xFF: the rest is the data of the host's condition message; 0xFD: of the
// progress display's message. Even: byte 1 chooses the kind (static object, glass, switch, door, lift, pickup,
// advanced volume trigger, equipment trigger, damage volume, multi damage volume, explosion entity, minefield,
// mortar field, lamp, advanced lamp, condition, objective, waymarker, mission volume, progress volume, flag bay, hill,
// surveillance camera, hover camera, gun turret, trembler bomb, armoury, loudspeaker, conversation, sound controller,
// music trigger, meta-music trigger, movie trigger, spawn zone, wheeled vehicle, bomb site, helicopter, boat) and the
// rest is its record, built through the kind's maker as the game's factory builds it. Odd: the rest is a list of
// messages (u16 entry of a table of message IDs with their classifications in the low byte and one of four sender
// GUIDs in the high byte, u16 data size, then the data), each delivered From its sender through the entity system
// as the network front delivers it, with the client halves made from their create messages as the game makes them.
// A record or message of the wrong size must be refused without a read past its data; nothing may crash, hang or
// leak.

#include "FuzzClientMessages.h"
#include "FuzzSupport.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_CreateFromRecord.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_DamageVolume.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_EquipmentTrigger.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_Explosion.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_Minefield.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_Mortarfield.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_MissionVolume.h"
#include "Game/Independent/Entity/Intangible/GLYNT_ServerEntity_VolumeTriggerProgressBar.h"
#include "Game/Independent/Entity/Objective/GLYNT_Objective_System.h"
#include "Game/Independent/Entity/Objective/GLYNT_ServerEntity_Condition.h"
#include "Game/Independent/Entity/Objective/GLYNT_ServerEntity_Objective.h"
#include "Game/Independent/Entity/Objective/GLYNT_ServerEntity_WayMarker.h"
#include "Game/Independent/Entity/Speech/GLYNT_ServerEntity_Conversation.h"
#include "Game/Independent/Entity/Speech/GLYNT_ServerEntity_Tannoy.h"
#include "Game/Independent/Entity/PhysicalObject/Door/GLYNT_ServerEntity_Door.h"
#include "Game/Independent/Entity/PhysicalObject/Lift/GLYNT_ServerEntity_Lift.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_ClientEntity_StaticObject.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Glass/GLYNT_ServerEntity_Glass.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Armoury/GLYNT_ServerEntity_Armoury.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Light/GLYNT_ServerEntity_AdvancedLight.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Light/GLYNT_ServerEntity_DestructibleLight.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPBombSite.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPHillZone.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPSpawnZone.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_ServerEntity_MPFlagBay.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_ServerEntity_Pickup.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Switch/GLYNT_ServerEntity_Switch.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/SurveilanceCamera/GLYNT_ServerEntity_SurveilanceCamera.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/TremblerBomb/GLYNT_ServerEntity_TremblerBomb.h"
#include "Game/Independent/Player/Movement/GLYNT_ServerEntity_HoverCam.h"
#include "Game/Independent/Vehicle/GunTurret/GLYNT_ServerEntity_GunTurret.h"
#include "Game/Independent/Vehicle/Boat/GLYNT_ServerEntity_Boat.h"
#include "Game/Independent/Vehicle/Helicopter/GLYNT_ServerEntity_Helicopter.h"
#include "Game/Independent/Vehicle/WheeledVehicle/GLYNT_ServerEntity_WheeledVehicle.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Entity/Sound/Tevra_ServerEntity_FMVTrigger.h"
#include "Independent/Entity/Sound/Tevra_ServerEntity_MusicTriggers.h"
#include "Independent/Entity/Sound/Tevra_ServerEntity_SoundController.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_State.h"

#include <cstring>
#include <vector>

namespace
{
using Maker = Tevra_Entity_Server* (*)(Tevra_Guid, Tevra_Chunk_Stream&);

// A kind that reads its record in its constructor, refused as the factory refuses it.
template <class T> Tevra_Entity_Server* MakeFromRecord(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    T* pxEntity = TEVRA_NEW T(uGuid, rxRecord);
    if (pxEntity && Tevra_EntityRecord::IsRefused(rxRecord))
    {
        pxEntity->Destroy();
        return nullptr;
    }
    return pxEntity;
}
constexpr Maker MAKERS[] = {
    GLYNT_ServerEntity_StaticObject::CreateFromChunk, GLYNT_ServerEntity_Glass::CreateFromChunk,
    GLYNT_ServerEntity_Switch::CreateFromChunk,       GLYNT_ServerEntity_Door::CreateFromChunk,
    GLYNT_ServerEntity_Lift::CreateFromChunk,         GLYNT_ServerEntity_Pickup::CreateFromChunk,
    GLYNT_ServerEntity_AdvancedVolumeTrigger::CreateFromChunk, GLYNT_ServerEntity_EquipmentTrigger::CreateFromChunk,
    MakeFromRecord<GLYNT_ServerEntity_DamageVolume>,          MakeFromRecord<GLYNT_ServerEntity_MultiDamageVolume>,
    MakeFromRecord<GLYNT_ServerEntity_Explosion>,             GLYNT_CreateFromRecord<GLYNT_ServerEntity_Minefield>,
    GLYNT_CreateFromRecord<GLYNT_ServerEntity_Mortarfield>,
    GLYNT_ServerEntity_DestructibleLight::CreateFromChunk, GLYNT_ServerEntity_AdvancedLight::CreateFromChunk,
    GLYNT_ServerEntity_Condition::CreateFromChunk,    GLYNT_ServerEntity_Objective::CreateFromChunk,
    GLYNT_ServerEntity_WayMarker::CreateFromChunk,    GLYNT_ServerEntity_MissionVolume::CreateFromChunk,
    GLYNT_ServerEntity_VolumeTriggerProgressBar::CreateFromChunk,
    GLYNT_ServerEntity_MPFlagBay::CreateFromChunk,
    GLYNT_ServerEntity_MPHillZone::CreateFromChunk,
    GLYNT_ServerEntity_SurveilanceCamera::CreateFromChunk, GLYNT_ServerEntity_HoverCam::CreateFromChunk,
    GLYNT_ServerEntity_GunTurret::CreateFromChunk,
    GLYNT_ServerEntity_TremblerBomb::CreateFromChunk,
    GLYNT_ServerEntity_Armoury::CreateFromChunk,
    GLYNT_ServerEntity_Tannoy::CreateFromChunk,
    MakeFromRecord<GLYNT_ServerEntity_Conversation>,
    MakeFromRecord<Tevra_ServerEntity_SoundController>,
    MakeFromRecord<Tevra_ServerEntity_MusicTrigger>,
    MakeFromRecord<Tevra_ServerEntity_MetaMusicTrigger>,
    MakeFromRecord<Tevra_ServerEntity_FMVTrigger>,
    GLYNT_ServerEntity_MPSpawnZone::CreateFromChunk,
    GLYNT_ServerEntity_WheeledVehicle::CreateFromChunk,
    GLYNT_ServerEntity_MPBombSite::CreateFromChunk,
    GLYNT_ServerEntity_Helicopter::CreateFromChunk,
    GLYNT_ServerEntity_Boat::CreateFromChunk,
};

struct Entry
{
    u16 uId;
    u16 uClassification;
};
constexpr Entry MESSAGES[] = {
    {GLYNT_MSG_CLIENTCREATE, TevraEntityClass_StaticObject},
    {GLYNT_MSG_CLIENTCREATE, GLYNTEntityClass_Pickup},
    {TEVRA_MSG_DOOR_CREATE, TevraEntityClass_Door},
    {TEVRA_MSG_LIFT_CREATE, TevraEntityClass_Lift},
    {TEVRA_MSG_SWITCH_CREATE, TevraEntityClass_SwitchObject},
    {TEVRA_MSG_DOOR_CREATE, TevraEntityClass_Lift},
    {TEVRA_MSG_CLIENTUPDATE, 0},
    {GLYNT_MSG_TARGETASSIST_ON, 0},
    {GLYNT_MSG_TARGETASSIST_OFF, 0},
    {GLYNT_MSG_DESTROY_STATICOBJECT, 0},
    {GLYNT_MSG_REPLACE_STATICOBJECT, 0},
    {GLYNT_MSG_PICKUP_DISABLEUSE, 0},
    {GLYNT_MSG_PICKUP_SWAPPED, 0},
    {TEVRA_MSG_PICKUP_COLLECT, 0},
    {TEVRA_MSG_GLASS_SMASH, 0},
    {TEVRA_MSG_GLASS_BREAKWITHIMPULSE, 0},
    {TEVRA_MSG_GLASS_COPYFROMSERVER, 0},
    {TEVRA_MSG_DESTRUCT, 0},
    {TEVRA_MSG_HIDDENSTATE, 0},
    {GLYNT_MSG_CLIENTCREATE, TevraEntityClass_DestructibleLight},
    {TEVRA_MSG_ADVANCEDLIGHT_CREATE, TevraEntityClass_AdvancedLight},
    {TEVRA_MSG_ADVANCEDLIGHT_CREATE, TevraEntityClass_DestructibleLight},
    {GLYNT_MSG_CLIENTCREATE, GLYNTEntityClass_Objective},
    {GLYNT_MSG_CLIENTCREATE, GLYNTEntityClass_WayMarker},
    {GLYNT_MSG_CLIENTCREATE, GLYNTEntityClass_MPFlagBay},
    {GLYNT_MSG_CLIENTCREATE, GLYNTEntityClass_MPHillZone},
    {GLYNT_MSG_CLIENTCREATE, GLYNTEntityClass_SurveilanceCamera},
    {GLYNT_MSG_CLIENTCREATE, GLYNTEntityClass_HoverCam},
    {GLYNT_MSG_CLIENTCREATE, GLYNTEntityClass_GunTurret},
    {GLYNT_MSG_VEHICLE_ATTACHACTOR, 0},
    {GLYNT_MSG_VEHICLE_DETACHACTOR, 0},
    {GLYNT_MSG_CLIENTCREATE, GLYNTEntityClass_TremblerBomb},
    {GLYNT_MSG_CLIENTCREATE, GLYNTEntityClass_Armoury},
    {GLYNT_MSG_ARMOURY_TAKEWEAPONS, 0},
    {GLYNT_MSG_CLIENTCREATE, GLYNTEntityClass_Tannoy},
    {GLYNT_MSG_DIALOGUE_STATUS, 0},
    {TEVRA_MSG_ACTIVATE, 0},
    {TEVRA_MSG_DEACTIVATE, 0},
    {TEVRA_MSG_TRIGGER, 0},
    {GLYNT_MSG_CLIENTCREATE, GLYNTEntityClass_MPSpawnZone},
    {TEVRA_MSG_CLIENTUPDATE, GLYNTEntityClass_MPSpawnZone},
    {GLYNT_MSG_CLIENTCREATE, GLYNTEntityClass_WheeledVehicle},
    {GLYNT_MSG_CLIENTCREATE, GLYNTEntityClass_MPSabotageZone},
    {TEVRA_MSG_CLIENTUPDATE, GLYNTEntityClass_MPSabotageZone},
    {GLYNT_MSG_CLIENTCREATE, GLYNTEntityClass_Helicopter},
    {TEVRA_MSG_CLIENTUPDATE, GLYNTEntityClass_Helicopter},
    {GLYNT_MSG_ACTOR_CLIENT_VALUE, 0},
    {GLYNT_MSG_CLIENTCREATE, GLYNTEntityClass_Boat},
    {TEVRA_MSG_CLIENTUPDATE, GLYNTEntityClass_Boat},
};
constexpr Tevra_Guid SENDERS[] = {100001, 100002, 100003, 100004};

// The game's creation of client halves from their create messages; the level objects' messages that need no half
// are taken too.
bool BuildClientHalf(Tevra_Message* pxMessage)
{
    return GLYNT_Entity_System::ClientCreate(pxMessage) ||
           GLYNT_ClientEntity_StaticObject::IsDroppedWithoutClientHalf(pxMessage->GetMessageId()) ||
           pxMessage->GetMessageId() != TEVRA_MSG_DESTRUCT;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    FuzzSupport::StartClientHalves(BuildClientHalf, GLYNT_Entity_System::RegisterUpdateMessage);
    // The messages are the host's: from here on an assertion is a finding.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pucData, size_t uSize)
{
    if (uSize < 2 || uSize > 0x10000)
        return 0;
    if (pucData[0] == 0xFF || pucData[0] == 0xFD)
    {
        // The host's words to a client: the mission decided (0xFF), the progress display (0xFD).
        const bool bCondition = pucData[0] == 0xFF;
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(
            bCondition ? GLYNT_MSG_OBJECTIVE_CONDITION : GLYNT_MSG_PROGRESS_DISPLAY, static_cast<u32>(uSize - 1), 0);
        if (!pxMessage)
            return 0;
        std::memcpy(pxMessage->GetData(), pucData + 1, uSize - 1);
        Tevra_MessageAccess::SetSourceMachine(pxMessage, 1);
        if (bCondition)
            GLYNT_Objective_System::OnConditionMessage(*pxMessage);
        else
            GLYNT_ProgressDisplay::HandleMessage(*pxMessage);
        GLYNT_ProgressDisplay::SwitchOff();
        Tevra_Network::FreeMessage(pxMessage);
        GLYNT_Objective_System::Reset();
        return 0;
    }
    if ((pucData[0] & 1) == 0)
    {
        // The record is a level file's: its readers' reports are the file readers' to mend, so here they are
        // passed over and only the messages below end the run on an assertion.
        const FuzzSupport::Trusted xLevelFile;
        // The record in a buffer of its exact size, so that a read past it is seen.
        std::vector<u8> xRecord(pucData + 2, pucData + uSize);
        Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xRecord.size()),
                                         static_cast<const void*>(xRecord.empty() ? nullptr : xRecord.data()));
        MAKERS[pucData[1] % (sizeof(MAKERS) / sizeof(MAKERS[0]))](SENDERS[0], xStream);
        Tevra_Entity_System::Reset();
        return 0;
    }
    FuzzSupport::FeedClientMessages(pucData + 1, uSize - 1, [](u16 uChoice, u32) {
        const Entry& rxEntry = MESSAGES[(uChoice & 0xFF) % (sizeof(MESSAGES) / sizeof(MESSAGES[0]))];
        return FuzzSupport::ClientMessage{rxEntry.uId, rxEntry.uClassification,
                                          SENDERS[(uChoice >> 8) % (sizeof(SENDERS) / sizeof(SENDERS[0]))]};
    });
    return 0;
}
