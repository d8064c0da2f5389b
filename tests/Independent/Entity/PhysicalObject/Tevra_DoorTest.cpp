// Doors: commands, locks and groups, the movement with actors in the way, the state the clients are told, the
// client half and its sounds, and the record.

#include "ObjectTestSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_Door.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Actor.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Door.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include "Support/AssertCapture.h"
#include "tools/ContentWriter/Tevra_DoorLiftSwitchRecords.h"

namespace
{
using Door = Tevra_ServerEntity_Door;
constexpr Tevra_Guid DOOR = 100020;

class DoorTest : public ObjectTest
{
protected:
    // A door whose events each send one message to the server, From the door; its events are read back from them.
    Door* MakeDoor(Tevra_Guid uGuid)
    {
        Door* pxDoor = TEVRA_NEW Door(uGuid);
        for (u16 uEvent = Door::EVENT_OPENING; uEvent <= Door::EVENT_UNLOCKED; ++uEvent)
        {
            Tevra_StaticMessage xMessage;
            xMessage.m_uMessageId = static_cast<u16>(TEST_MSG + uEvent);
            xMessage.m_uTo = TEVRA_GUID_SERVER;
            pxDoor->AddEventMessageBlock(
                uEvent, Tevra_StaticMessage_System::GetCurrentHandler()->AddMessageToBlock(0, 0xFFFF, xMessage));
        }
        pxDoor->SetPositions(Tevra_Vector_3(0.0f, 0.0f, 0.0f), Tevra_Vector_3(4.0f, 0.0f, 0.0f));
        pxDoor->UpdateCollisionObject();
        return pxDoor;
    }
    static std::vector<u16> EventsOf(Tevra_Guid uDoor)
    {
        std::vector<u16> xEvents;
        for (const EntityEvent& xEvent : g_xEntityEvents)
        {
            if (xEvent.xWhat == "server handler" && xEvent.uFrom == uDoor)
                xEvents.push_back(static_cast<u16>(xEvent.uMessageId - TEST_MSG));
        }
        return xEvents;
    }
    static void Command(Door& rxDoor, u16 uMessageId)
    {
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, 0, 0);
        ASSERT_NE(pxMessage, nullptr);
        pxMessage->SetTo(rxDoor.GetGuid());
        pxMessage->SetFrom(TEVRA_GUID_SERVER);
        rxDoor.HandleMessage(pxMessage);
        Tevra_Network::FreeMessage(pxMessage);
        Tevra_Network::Update(); // the forwarded copies
        Tevra_Network::Update(); // the event messages
    }
};
} // namespace

TEST_F(DoorTest, LockedDoorRefusesToOpenAndReportsTheAttemptOnce)
{
    Door* pxDoor = MakeDoor(DOOR);
    Command(*pxDoor, TEVRA_MSG_LOCK);
    g_xEntityEvents.clear();
    Command(*pxDoor, TEVRA_MSG_ACTIVATE);
    EXPECT_TRUE(EventsOf(DOOR).empty());
    EXPECT_EQ(pxDoor->TakeDoorState(), Door::ADS_OPEN_ATTEMPT_LOCKED);
    EXPECT_EQ(pxDoor->TakeDoorState(), Door::ADS_LOCKED);
    EXPECT_FALSE(pxDoor->GetDoorFlags() & Door::DOOR_FLAG_OPEN);

    // Unlocked, it opens; a lock then closes it: locked, then closing.
    Command(*pxDoor, TEVRA_MSG_UNLOCK);
    Command(*pxDoor, TEVRA_MSG_ACTIVATE);
    Command(*pxDoor, TEVRA_MSG_LOCK);
    EXPECT_EQ(EventsOf(DOOR), (std::vector<u16>{Door::EVENT_UNLOCKED, Door::EVENT_OPENING, Door::EVENT_LOCKED,
                                                Door::EVENT_CLOSING}));
    // A close command to a closed door sends nothing.
    g_xEntityEvents.clear();
    pxDoor->SetDoorFlags(0);
    Command(*pxDoor, TEVRA_MSG_DEACTIVATE);
    EXPECT_TRUE(EventsOf(DOOR).empty());
}

TEST_F(DoorTest, AGroupOpensAsOne)
{
    Door* axDoors[3] = {MakeDoor(DOOR), MakeDoor(DOOR + 1), MakeDoor(DOOR + 2)};
    axDoors[1]->SetGroup({DOOR, DOOR + 2});
    Command(*axDoors[1], TEVRA_MSG_ACTIVATE);
    for (u32 u = 0; u < 3; ++u)
    {
        EXPECT_EQ(EventsOf(DOOR + u), (std::vector<u16>{Door::EVENT_OPENING})) << u;
        EXPECT_EQ(axDoors[u]->TakeDoorState(), Door::ADS_OPENING);
    }
}

// 4 units in 2 s: 2 units a second, snapped to the target on the frame that passes it.
TEST_F(DoorTest, DoorMovesAtItsSpeedAndSnapsToItsTarget)
{
    Door* pxDoor = MakeDoor(DOOR);
    ASSERT_TRUE(pxDoor->SetMovementTime(2.0f));
    Command(*pxDoor, TEVRA_MSG_ACTIVATE);
    for (u32 u = 0; u < 5; ++u)
        Frame(100);
    EXPECT_NEAR(pxDoor->GetPosition().x, 1.0f, 1e-3f);
    for (u32 u = 0; u < 16; ++u)
        Frame(100);
    Tevra_Network::Update();
    EXPECT_EQ(pxDoor->GetPosition().x, 4.0f);
    EXPECT_EQ(pxDoor->TakeDoorState(), Door::ADS_OPEN);
    EXPECT_EQ(EventsOf(DOOR), (std::vector<u16>{Door::EVENT_OPENING, Door::EVENT_OPENED}));

    AssertCapture xCapture;
    EXPECT_FALSE(pxDoor->SetMovementTime(0.0f));
}

// An actor in the way of a closing door springs it back open; the door closes once the actor has gone.
TEST_F(DoorTest, AnActorInTheWaySpringsAClosingDoorOpen)
{
    Door* pxDoor = MakeDoor(DOOR);
    Command(*pxDoor, TEVRA_MSG_ACTIVATE);
    for (u32 u = 0; u < 12; ++u)
        Frame(100);
    ASSERT_EQ(pxDoor->GetPosition().x, 4.0f);

    Tevra_ServerEntity_Actor* pxActor = TEVRA_NEW Tevra_ServerEntity_Actor(DOOR + 10);
    pxActor->SetHealth(100.0f);
    pxActor->SetPosition(Tevra_Vector_3(0.2f, 0.0f, 0.0f)); // where the door closes
    pxActor->UpdateCollisionObject();
    Command(*pxDoor, TEVRA_MSG_DEACTIVATE);
    Frame(100);
    EXPECT_EQ(pxDoor->GetPosition().x, 4.0f);
    EXPECT_EQ(pxDoor->TakeDoorState(), Door::ADS_CLOSING);

    pxActor->SetHealth(0.0f); // the dead do not hold doors
    for (u32 u = 0; u < 12; ++u)
        Frame(100);
    EXPECT_EQ(pxDoor->GetPosition().x, 0.0f);
    EXPECT_EQ(pxDoor->TakeDoorState(), Door::ADS_CLOSED);
}

TEST_F(DoorTest, PathfinderPassageFollowsTheFlags)
{
    struct Case
    {
        u32 uFlags;
        bool bPassable;
    };
    const Case axCases[] = {
        {Door::DOOR_FLAG_PATHFINDERS_WHEN_OPEN | Door::DOOR_FLAG_OPEN, true},
        {Door::DOOR_FLAG_PATHFINDERS_WHEN_OPEN, false},
        {Door::DOOR_FLAG_PATHFINDERS_WHEN_OPEN | Door::DOOR_FLAG_PATHFINDERS_WHEN_CLOSED, true},
        {Door::DOOR_FLAG_PATHFINDERS_WHEN_OPEN | Door::DOOR_FLAG_PATHFINDERS_WHEN_CLOSED | Door::DOOR_FLAG_LOCKED, false},
        {Door::DOOR_FLAG_OPEN, false},
    };
    Door* pxDoor = MakeDoor(DOOR);
    for (const Case& xCase : axCases)
    {
        pxDoor->SetDoorFlags(xCase.uFlags);
        EXPECT_EQ(pxDoor->IsPassableForPathfinders(), xCase.bPassable) << xCase.uFlags;
    }
}

// The record reads back; a movement time of 0 and a group count that does not fit are refused.
TEST_F(DoorTest, RecordReadsBackAndBadRecordsAreRefused)
{
    Door* pxDoor = MakeDoor(DOOR);
    pxDoor->SetGroup({DOOR + 1, DOOR + 2});
    pxDoor->SetSoundID(8, 0x55);
    ASSERT_TRUE(pxDoor->SetMovementTime(3.0f));
    std::vector<u8> xBytes(pxDoor->GetChunkBufferSize());
    Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xBytes.size()), static_cast<void*>(xBytes.data()));
    pxDoor->WriteChunkBuffer(xOut);
    EXPECT_EQ(xBytes.size(), 88u);

    Door* pxCopy = TEVRA_NEW Door(DOOR + 1);
    Tevra_Chunk_MemoryStream xIn(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
    pxCopy->ReadChunkBuffer(xIn);
    EXPECT_FALSE(Tevra_EntityRecord::IsRefused(xIn));
    EXPECT_EQ(pxCopy->GetChunkBufferSize(), 88u);

    for (u32 uOffset : {28u, 72u})
    {
        std::vector<u8> xBad = xBytes;
        xBad[uOffset + 0] = 0, xBad[uOffset + 1] = 0, xBad[uOffset + 2] = 0, xBad[uOffset + 3] = uOffset == 72 ? 0x40 : 0;
        Door* pxRefused = TEVRA_NEW Door(DOOR + 2);
        Tevra_Chunk_MemoryStream xBadIn(static_cast<u32>(xBad.size()), static_cast<const void*>(xBad.data()));
        AssertCapture xCapture;
        pxRefused->ReadChunkBuffer(xBadIn);
        EXPECT_TRUE(Tevra_EntityRecord::IsRefused(xBadIn)) << uOffset;
        EXPECT_EQ(pxRefused->GetChunkBufferSize(), 80u);
        TEVRA_DELETE(pxRefused);
    }

    // A version-5 record from the content writer: passage while closed needs passage while open.
    Tevra_DoorLiftSwitchRecords::Door xOld;
    xOld.iVersion = 5;
    xOld.uFlags = Door::DOOR_FLAG_PATHFINDERS_WHEN_CLOSED;
    xOld.xConnections = {0x00020005};
    const std::vector<u8> xOldBytes = Tevra_DoorLiftSwitchRecords::Write(xOld);
    Tevra_Chunk_MemoryStream xOldIn(static_cast<u32>(xOldBytes.size()), static_cast<const void*>(xOldBytes.data()));
    Door* pxOld = TEVRA_NEW Door(DOOR + 3);
    pxOld->ReadChunkBuffer(xOldIn);
    EXPECT_FALSE(Tevra_EntityRecord::IsRefused(xOldIn));
    EXPECT_EQ(pxOld->GetDoorFlags(), 0u);
    EXPECT_EQ(pxOld->GetChunkBufferSize(), 84u);
}

namespace
{
// The game's part of client creation: a door's create message builds its client half.
bool BuildClientDoor(Tevra_Message* pxMessage)
{
    if (pxMessage->GetMessageId() != TEVRA_MSG_DOOR_CREATE)
        return false;
    TEVRA_NEW Tevra_ClientEntity_Door();
    return Tevra_Entity_System::DeliverMessageToClientEntity(pxMessage);
}
} // namespace

// The client half made by the create message follows its server half; every change after the first plays its
// sound, a reversal stops the sound, and an open attempt on a locked door leaves it locked.
TEST_F(DoorTest, ClientFollowsTheHostAndPlaysTheSoundOfEachChange)
{
    Tevra_Project_Entity::Hooks xHooks;
    xHooks.pfnHandleUntargetedMessage = BuildClientDoor;
    Tevra_Project_Entity::SetHooks(xHooks);
    Door* pxDoor = MakeDoor(DOOR);
    for (u32 u = 0; u < Door::NUM_SOUNDS; ++u)
        pxDoor->SetSoundID(u, FIRST_SOUND_ID + u);
    pxDoor->SendCreateMessage(TEVRA_GUID_UNREGISTERED);
    Tevra_Network::Update();
    Tevra_ClientEntity_Door* pxClient = Tevra_ClientEntity_Door::FindEntity(DOOR);
    ASSERT_NE(pxClient, nullptr);
    EXPECT_EQ(pxClient->GetDoorState(), Door::ADS_CLOSED);
    EXPECT_EQ(pxClient->GetSoundHandle(), -1); // the first state is silent
    EXPECT_EQ(pxClient->GetSoundID(8), u32(FIRST_SOUND_ID + 8));

    Command(*pxDoor, TEVRA_MSG_ACTIVATE);
    pxDoor->SendClientUpdate();
    Tevra_Network::Update();
    EXPECT_EQ(pxClient->GetDoorState(), Door::ADS_OPENING);
    EXPECT_EQ(SoundIndexOf(pxClient->GetSoundHandle()), 0);
    Frame(); // the opening sound has no voice here, so the loop takes over
    EXPECT_EQ(SoundIndexOf(pxClient->GetSoundHandle()), 1);

    struct Step
    {
        Door::eDoorState eReported;
        s32 iSound; // -1: nothing plays
        Door::eDoorState eShown;
    };
    const Step axSteps[] = {
        {Door::ADS_CLOSING, -1, Door::ADS_CLOSING},
        {Door::ADS_OPENING, -1, Door::ADS_OPENING},
        {Door::ADS_OPEN, 2, Door::ADS_OPEN},
        {Door::ADS_CLOSING, 3, Door::ADS_CLOSING},
        {Door::ADS_CLOSED, 5, Door::ADS_CLOSED},
        {Door::ADS_LOCKED, 6, Door::ADS_LOCKED},
        {Door::ADS_OPEN_ATTEMPT_LOCKED, 8, Door::ADS_LOCKED},
        {Door::ADS_CLOSED, 7, Door::ADS_CLOSED},
        {Door::ADS_OPEN, 2, Door::ADS_OPEN},
        {Door::ADS_LOCKED, 5, Door::ADS_LOCKED},
    };
    for (const Step& xStep : axSteps)
    {
        pxClient->SetDoorState(xStep.eReported);
        EXPECT_EQ(SoundIndexOf(pxClient->GetSoundHandle()), xStep.iSound) << xStep.eReported;
        EXPECT_EQ(pxClient->GetDoorState(), xStep.eShown) << xStep.eReported;
    }

    // Records of the wrong size or with no state change nothing.
    std::vector<u8> xUpdate(Door::UPDATE_BYTES);
    pxDoor->FillUpdate(xUpdate.data(), Door::ADS_OPEN);
    {
        AssertCapture xCapture;
        Deliver(*pxClient, TEVRA_MSG_CLIENTUPDATE, std::vector<u8>(xUpdate.begin(), xUpdate.end() - 1), 5.0f);
        for (u8 ucState : {u8(0), u8(Door::NUM_TEVRA_DOOR_STATES)})
        {
            xUpdate[56] = ucState;
            Deliver(*pxClient, TEVRA_MSG_CLIENTUPDATE, xUpdate, 5.0f);
        }
        Deliver(*pxClient, TEVRA_MSG_DOOR_CREATE, xUpdate, 5.0f);
        EXPECT_EQ(xCapture.Count(), 4u);
    }
    EXPECT_EQ(pxClient->GetDoorState(), Door::ADS_LOCKED);
    // Destruct still reaches the physical object.
    Deliver(*pxClient, TEVRA_MSG_DESTRUCT, {});
    EXPECT_TRUE(pxClient->IsDestroyPending());
}

// The navigation graph hears about each connection through the door when its passage may change; a saved door
// hands its shape back to the project and is written at its closed place.
TEST_F(DoorTest, PathfindersAreToldAndTheSavedDoorIsClosed)
{
    static std::vector<std::pair<u32, bool>> s_xNotices;
    s_xNotices.clear();
    Door::SetPathfinderNotice([](u32 uConnection, bool bBlocked) { s_xNotices.emplace_back(uConnection, bBlocked); });
    Door* pxDoor = MakeDoor(DOOR);
    pxDoor->SetPathfinderConnections({0x00030001});
    Command(*pxDoor, TEVRA_MSG_ACTIVATE);
    Command(*pxDoor, TEVRA_MSG_LOCK);
    Command(*pxDoor, TEVRA_MSG_ACTIVATE); // locked: no notice
    Command(*pxDoor, TEVRA_MSG_UNLOCK);
    Door::SetPathfinderNotice(nullptr);
    EXPECT_EQ(s_xNotices, (std::vector<std::pair<u32, bool>>{{0x00030001, false}, {0x00030001, true}, {0x00030001, true}}));

    Command(*pxDoor, TEVRA_MSG_ACTIVATE);
    for (u32 u = 0; u < 12; ++u)
        Frame(100);
    ASSERT_EQ(pxDoor->GetPosition().x, 4.0f);
    std::vector<u8> xBytes(pxDoor->GetChunkBufferSize());
    Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xBytes.size()), static_cast<void*>(xBytes.data()));
    pxDoor->WriteChunkBuffer(xOut);
    EXPECT_EQ(pxDoor->GetExtentsKind(), -1);
    EXPECT_EQ(pxDoor->GetPosition().x, 0.0f);
    Frame(100); // at rest, an open door goes back to its open place
    EXPECT_EQ(pxDoor->GetPosition().x, 4.0f);
}
