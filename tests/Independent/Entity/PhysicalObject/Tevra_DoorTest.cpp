// Doors: commands, locks and groups, the movement with actors in the way, the state the clients are told, and the
// record.

#include "../EntityTestSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/PhysicalObject/Tevra_Dynamic_Extents.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Actor.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Door.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include "Support/AssertCapture.h"

namespace
{
using Door = Tevra_ServerEntity_Door;
constexpr Tevra_Guid DOOR = 100020;

class DoorTest : public EntityTest
{
protected:
    void SetUp() override
    {
        EntityTest::SetUp();
        Tevra_Dynamics_System::Init();
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(
            [](s32, u32, Tevra_Guid) { return Tevra_Entity_System::GetDefaultCollisionObject(); });
    }
    void TearDown() override
    {
        EntityTest::TearDown();
        Tevra_Dynamics_System::Shutdown();
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(nullptr);
    }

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
}
