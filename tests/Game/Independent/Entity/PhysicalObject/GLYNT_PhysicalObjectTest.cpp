// The game physical objects: the damage entry and its events, the messages every object answers and who may send
// them, placing, the record in level files, the list by GUID, and the client half's stamps and create data.

#include "Game/Independent/DamageRules/GLYNT_Damage_System.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ClientEntity_PhysicalObject.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_PhysicalObjectMessages.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_EntityChunkFormat.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/FakeNetworkTransport.h"
#include "tools/ContentWriter/GLYNT_ContentChunks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr u16 OBJECT_CLASS = 0x8030;
constexpr Tevra_Guid OBJECT = 200001;
constexpr Tevra_Guid REMOTE_PLAYER = 1001; // the player of the remote machine of a host
// Each wired event sends one message whose ID names it.
constexpr u16 EVENT_MESSAGE_BASE = 0x8090;

// Filled by RecordEvent, a free function that has no fixture to write into. It outlives a single
// test, so SetUp clears it, and a test clears it again wherever it needs a fresh sequence.
std::vector<u16> s_xEvents;

// Turns a message ID back into the event that sent it, the inverse of the numbering in WireEvents.
// The base ID stands for event 3 and the IDs after it count up from 10000: 0x8091 gives 10000 and
// 0x8095 gives 10004.
bool RecordEvent(Tevra_Message* pxMessage)
{
    const u16 uId = pxMessage->GetMessageId();
    s_xEvents.push_back(uId == EVENT_MESSAGE_BASE ? 3 : static_cast<u16>(10000 + uId - EVENT_MESSAGE_BASE - 1));
    return true;
}

bool IgnoreClientMessage(Tevra_Message*)
{
    return true;
}

// An object that cannot stand where the floor below it is solid: everything at y above the floor's top.
class WalledObject : public GLYNT_ServerEntity_PhysicalObject
{
public:
    // The constructor names Tevra_Entity_Server itself because it is a virtual base, which the
    // most derived class must initialise. The arguments that GLYNT_ServerEntity_PhysicalObject
    // would pass to it are ignored here.
    WalledObject(Tevra_Guid uGuid, f32 fFloorTop)
        : Tevra_Entity_Server(uGuid, OBJECT_CLASS), GLYNT_ServerEntity_PhysicalObject(uGuid, OBJECT_CLASS),
          m_fFloorTop(fFloorTop)
    {
    }
    // With y growing downward, a smaller y is higher up, so the floor's top itself still counts as
    // room: at a top of 0, y = 0 fits and y = 0.05 does not.
    bool CanBePlacedAt(const Tevra_Vector_3& xPosition) const override { return xPosition.y <= m_fFloorTop; }
    f32 m_fFloorTop;
};

// Brings up the engine systems around each test in single player. A test that needs a remote
// machine calls StartNetwork(true), which replaces the running network and leaves the entity and
// static message systems up.
class GamePhysicalObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_xEvents.clear();
        Tevra_ClassifiedList_System::Initialise();
        StartNetwork(false);
        Tevra_Entity_System::Init();
        Tevra_StaticMessage_System::Initialise();
    }

    void TearDown() override
    {
        Tevra_Entity_System::Shutdown();
        Tevra_StaticMessage_System::Shutdown();
        m_pxTransport.reset();
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        // The permission is static and would outlast the test that granted it. Later tests count
        // on remote placing being refused until they allow it.
        GLYNT_ServerEntity_PhysicalObject::SetRemotePlaceAtAllowed(false);
        Tevra_ClassifiedList_System::Shutdown();
    }

    // Single player, or a host whose remote machine 1 holds player 1001.
    void StartNetwork(bool bHost)
    {
        m_pxTransport.reset();
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        if (!bHost)
        {
            // RecordEvent is the handler for messages that reach the server, so the wired events,
            // addressed to TEVRA_GUID_SERVER, end up in s_xEvents.
            ASSERT_TRUE(Tevra_Network::Start(false, true, RecordEvent, IgnoreClientMessage, 1, 8, 1, nullptr));
            return;
        }
        m_pxTransport = std::make_unique<FakeNetworkTransport>();
        ASSERT_TRUE(Tevra_Network::Start(true, true, RecordEvent, IgnoreClientMessage, 1, 8, 4, nullptr));
        // The remote machine is connected by hand under handle 1, the same machine number
        // SendRemote later passes to FakeReceive. Without the connection there would be no known
        // sender to judge.
        const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
        Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0x7F000001, 4000, nullptr, 0);
    }

    // Wires every damage event and event 3 of the object to a block of its own.
    static void WireEvents(GLYNT_ServerEntity_PhysicalObject& rxObject)
    {
        Tevra_StaticMessage_System* pxMessages = Tevra_StaticMessage_System::GetCurrentHandler();
        // Visits 3, then jumps to 10000 and counts on to 10008: ten events in all. The step to
        // 10009 ends the loop.
        for (u16 uEvent = 3; uEvent <= 10008; uEvent = uEvent == 3 ? 10000 : uEvent + 1)
        {
            Tevra_StaticMessage xMessage;
            // Gives each event its own ID so that RecordEvent can tell them apart. Event 3 takes
            // the base, 0x8090, and event 10004 becomes 0x8090 + 5 = 0x8095. A change to this
            // numbering has to be made in RecordEvent too.
            xMessage.m_uMessageId = static_cast<u16>(EVENT_MESSAGE_BASE + (uEvent == 3 ? 0 : uEvent - 10000 + 1));
            xMessage.m_uTo = TEVRA_GUID_SERVER;
            rxObject.AddEventMessageBlock(uEvent, pxMessages->AddMessageToBlock(0, 0xFFFF, xMessage));
        }
    }

    // Lays a record out through its own Write, in a buffer of exactly Record::SIZE bytes, so the
    // message bodies follow the record's format and not the memory layout of the struct.
    template <class Record> static std::vector<u8> Data(const Record& xRecord)
    {
        std::vector<u8> xBytes(Record::SIZE);
        Tevra_RecordWriter xWriter(xBytes.data(), Record::SIZE);
        xRecord.Write(xWriter);
        return xBytes;
    }

    // The message as this machine sends it.
    static void SendLocal(u16 uMessageId, Tevra_Guid uTo, const std::vector<u8>& xData)
    {
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, static_cast<u32>(xData.size()), 0);
        // An empty vector may return a null data pointer, which memcpy must not be given even for
        // zero bytes.
        if (!xData.empty())
            std::memcpy(pxMessage->GetData(), xData.data(), xData.size());
        pxMessage->SetTo(uTo);
        // No sender is named, which is how scripted messages arrive: the object has to accept them
        // because this machine is the host, not because of who they claim to be from.
        pxMessage->SetFrom(TEVRA_GUID_UNREGISTERED);
        Tevra_Network::SendToServer(pxMessage, true, true);
    }

    // The message as the remote machine sends it.
    static void SendRemote(u16 uMessageId, Tevra_Guid uTo, Tevra_Guid uFrom, const std::vector<u8>& xData)
    {
        FakeReceive(1, uMessageId, uTo, uFrom, xData);
        // FakeReceive puts the message in as arriving from machine 1, and Update then takes it
        // through the network's receiving path. The checks that follow a SendRemote rely on the
        // message having been handled by then.
        Tevra_Network::Update();
    }

    TestClock m_xClock;
    std::unique_ptr<FakeNetworkTransport> m_pxTransport;
};

GLYNT_DamageRecord Damage(f32 fAmount, u32 uType, u32 uSubType = 0)
{
    GLYNT_DamageRecord xRecord;
    xRecord.m_fAmount = fAmount;
    xRecord.m_uDamageType = uType;
    xRecord.m_uSubType = uSubType;
    return xRecord;
}
} // namespace

// Pins which events a hit raises and in what order. 10000 comes for every hit, even one that does
// no harm, then the event of the damage type, then 3 if health reaches 0, then 10004 if health was
// lost, and last the health marks passed, from the highest down.
TEST_F(GamePhysicalObjectTest, DamageRaisesItsEventsInOrder)
{
    const struct
    {
        f32 fHealth;
        GLYNT_DamageRecord xRecord;
        s32 iResistance;
        std::vector<u16> xEvents;
        f32 fHealthAfter;
    } axCases[] = {
        {120.0f, Damage(115.0f, GLYNT_DAMAGE_TYPE_ENVIRONMENT), 0, {10000, 10004, 10008, 10007, 10006, 10005}, 5.0f},
        {100.0f, Damage(10.0f, GLYNT_DAMAGE_TYPE_BULLET), 0, {10000, 10001, 10004}, 90.0f},
        {30.0f, Damage(30.0f, GLYNT_DAMAGE_TYPE_EXPLOSION, 8), 3, {10000, 10002, 3, 10004, 10006, 10005}, 0.0f},
        {50.0f, Damage(5.0f, GLYNT_DAMAGE_TYPE_KNIFE), 1, {10000, 10003}, 50.0f},
        {55.0f, Damage(20.0f, GLYNT_DAMAGE_TYPE_BULLET), 4, {10000, 10001, 10004, 10007}, 46.0f},
        {50.0f, Damage(10.0f, GLYNT_DAMAGE_TYPE_BULLET), 0, {10000, 10001, 10004}, 40.0f}, // marks are strict
        {50.0f, Damage(5.0f, 4), 5, {10000}, 50.0f},
    };
    for (const auto& rxCase : axCases)
    {
        s_xEvents.clear();
        GLYNT_ServerEntity_PhysicalObject* pxObject = TEVRA_NEW GLYNT_ServerEntity_PhysicalObject(OBJECT, OBJECT_CLASS);
        WireEvents(*pxObject);
        // Health is set before the hit, and setting it must raise no events, or they would show up
        // at the front of the recorded list.
        pxObject->SetHealth(rxCase.fHealth);
        pxObject->SetResistanceType(rxCase.iResistance);
        pxObject->ApplyDamage(rxCase.xRecord);
        EXPECT_EQ(s_xEvents, rxCase.xEvents) << rxCase.fHealth << " taking " << rxCase.xRecord.m_fAmount;
        EXPECT_FLOAT_EQ(pxObject->GetHealth(), rxCase.fHealthAfter);
        TEVRA_DELETE(pxObject);
        // Each pass wires new blocks for a new object, so the blocks of the last pass are dropped
        // from set 0 first.
        Tevra_StaticMessage_System::GetCurrentHandler()->ClearSet(0);
    }
}

TEST_F(GamePhysicalObjectTest, TheHostsOwnDamageAndHealthMessages)
{
    GLYNT_ServerEntity_PhysicalObject* pxObject = TEVRA_NEW GLYNT_ServerEntity_PhysicalObject(OBJECT, OBJECT_CLASS);
    WireEvents(*pxObject);

    // Scripted damage has no source: only the resistance-free events.
    SendLocal(GLYNT_MSG_DAMAGE, OBJECT, Data(GLYNT_PhysicalObject_AmountData{30.0f}));
    EXPECT_FLOAT_EQ(pxObject->GetHealth(), 70.0f);
    EXPECT_EQ(s_xEvents, (std::vector<u16>{10000, 10004})); // from 100 exactly: no mark passed

    // An indestructible object ignores damage but not a share of its health.
    SendLocal(GLYNT_MSG_SET_RESISTANCE, OBJECT, Data(GLYNT_PhysicalObject_ResistanceData{5}));
    SendLocal(GLYNT_MSG_DAMAGE, OBJECT, Data(GLYNT_PhysicalObject_AmountData{1000.0f}));
    EXPECT_FLOAT_EQ(pxObject->GetHealth(), 70.0f);
    SendLocal(GLYNT_MSG_SET_HEALTH_PERCENT, OBJECT, Data(GLYNT_PhysicalObject_AmountData{100.0f}));
    EXPECT_FLOAT_EQ(pxObject->GetHealth(), 70.0f);
    // The percentage is of the health the object has now, not of a full 100: half of 70 is 35.
    // That is also why 100 % left it at 70 above.
    SendLocal(GLYNT_MSG_SET_HEALTH_PERCENT, OBJECT, Data(GLYNT_PhysicalObject_AmountData{50.0f}));
    EXPECT_FLOAT_EQ(pxObject->GetHealth(), 35.0f);

    // More than 100 % would heal; it keeps the health instead. A resistance outside 0..6 is refused.
    AssertCapture xCapture;
    SendLocal(GLYNT_MSG_SET_HEALTH_PERCENT, OBJECT, Data(GLYNT_PhysicalObject_AmountData{150.0f}));
    EXPECT_FLOAT_EQ(pxObject->GetHealth(), 35.0f);
    SendLocal(GLYNT_MSG_SET_RESISTANCE, OBJECT, Data(GLYNT_PhysicalObject_ResistanceData{9}));
    EXPECT_EQ(pxObject->GetResistanceType(), 5);
    EXPECT_EQ(xCapture.Count(), 2u);

    // 0 % takes the health to 0, and the object's destroyed wirings run.
    s_xEvents.clear();
    SendLocal(GLYNT_MSG_SET_HEALTH_PERCENT, OBJECT, Data(GLYNT_PhysicalObject_AmountData{0.0f}));
    EXPECT_FLOAT_EQ(pxObject->GetHealth(), 0.0f);
    EXPECT_EQ(s_xEvents, (std::vector<u16>{3}));
    TEVRA_DELETE(pxObject);
}

TEST_F(GamePhysicalObjectTest, AClientsClaimsAreJudgedByTheMachineTheyCameFrom)
{
    // SetUp started single player. The network is replaced by a host's before the objects are
    // made, so that messages can come from a second machine.
    StartNetwork(true);
    GLYNT_ServerEntity_PhysicalObject* pxObject = TEVRA_NEW GLYNT_ServerEntity_PhysicalObject(OBJECT, OBJECT_CLASS);
    GLYNT_ServerEntity_PhysicalObject* pxPlayer =
        TEVRA_NEW GLYNT_ServerEntity_PhysicalObject(REMOTE_PLAYER, OBJECT_CLASS);
    const GLYNT_PhysicalObject_PlaceAtData xPlace{{5.0f, -1.0f, 7.0f}, 1.0f};

    AssertCapture xAsserts;
    DebugOutputCapture xOutput;
    // Damage, resistance and health are the host's, whatever the client writes as From: its own player, or the
    // object itself.
    for (Tevra_Guid uTarget : {OBJECT, REMOTE_PLAYER})
    {
        // For the plain object the two senders are the client's player and the object itself. For
        // the player they are the same GUID, so a client speaking for its own player is refused as
        // well. Both targets together receive 16 messages.
        for (Tevra_Guid uFrom : {REMOTE_PLAYER, uTarget})
        {
            SendRemote(GLYNT_MSG_DAMAGE, uTarget, uFrom, Data(GLYNT_PhysicalObject_AmountData{50.0f}));
            SendRemote(GLYNT_MSG_SET_RESISTANCE, uTarget, uFrom, Data(GLYNT_PhysicalObject_ResistanceData{5}));
            SendRemote(GLYNT_MSG_SET_HEALTH_PERCENT, uTarget, uFrom, Data(GLYNT_PhysicalObject_AmountData{0.0f}));
            SendRemote(GLYNT_MSG_PLACE_AT, uTarget, uFrom, Data(xPlace));
        }
    }
    // All values must still be those of a new object: health 100, resistance 0 and the origin as
    // position.
    for (const GLYNT_ServerEntity_PhysicalObject* pxTarget : {pxObject, pxPlayer})
    {
        EXPECT_FLOAT_EQ(pxTarget->GetHealth(), 100.0f);
        EXPECT_EQ(pxTarget->GetResistanceType(), 0);
        EXPECT_EQ(pxTarget->GetPosition(), Tevra_Vector_3());
    }
    // Reported at a limited rate: the first refusals of the second are in the output.
    EXPECT_NE(xOutput.Text().find("damage is the host's to deal"), std::string::npos);
    EXPECT_NE(xOutput.Text().find("health is the host's to set"), std::string::npos);
    EXPECT_NE(xOutput.Text().find("does not allow remote placing"), std::string::npos);

    // With the host's leave a client may place its own player, and nothing else.
    GLYNT_ServerEntity_PhysicalObject::SetRemotePlaceAtAllowed(true);
    // The client names the object as its own sender. The claim does not help, because ownership
    // follows from the machine the message came from, and machine 1 holds player 1001, not this
    // object.
    SendRemote(GLYNT_MSG_PLACE_AT, OBJECT, OBJECT, Data(xPlace));
    EXPECT_EQ(pxObject->GetPosition(), Tevra_Vector_3());
    SendRemote(GLYNT_MSG_PLACE_AT, REMOTE_PLAYER, REMOTE_PLAYER, std::vector<u8>(12));
    EXPECT_EQ(pxPlayer->GetPosition(), Tevra_Vector_3());
    SendRemote(GLYNT_MSG_PLACE_AT, REMOTE_PLAYER, REMOTE_PLAYER, Data(xPlace));
    EXPECT_EQ(pxPlayer->GetPosition(), xPlace.m_xPosition);

    EXPECT_EQ(xAsserts.Count(), 0u); // a peer raises reports, never an assertion
    TEVRA_DELETE(pxObject);
    TEVRA_DELETE(pxPlayer);
}

// Covers room at the asked point, room found by rising, no room within reach, and forced placing.
TEST_F(GamePhysicalObjectTest, PlacingRisesUpToTwoMetresOutOfAWall)
{
    // y grows downward: the floor's top is at y = 0, so a point 1.9 below it (y = 1.9) finds room and 1.95 does not.
    const struct
    {
        f32 fDepth;
        bool bForce;
        bool bPlaced;
        // The two close depths fix the reach of the search: from 1.9 the object rises to y = 0,
        // from 1.95 it is refused. With bForce the same 1.95 succeeds, and the object stays at the
        // depth asked for without rising.
        f32 fY;
    } axCases[] = {{0.0f, false, true, 0.0f}, {1.9f, false, true, 0.0f}, {1.95f, false, false, 0.0f},
                   {1.95f, true, true, 1.95f}};
    for (const auto& rxCase : axCases)
    {
        WalledObject* pxObject = TEVRA_NEW WalledObject(OBJECT, 0.0f);
        // A starting position unlike any target shows that a refused placing leaves the object
        // where it was.
        pxObject->SetPosition({9.0f, -5.0f, 9.0f});
        const bool bPlaced = pxObject->PlaceAt({1.0f, rxCase.fDepth, 2.0f}, 1.5707964f, true, rxCase.bForce);
        EXPECT_EQ(bPlaced, rxCase.bPlaced) << rxCase.fDepth;
        if (bPlaced)
        {
            EXPECT_NEAR(pxObject->GetPosition().y, rxCase.fY, 1e-5f);
            // Facing the heading: its forward axis turned a quarter turn about the vertical.
            const Tevra_Matrix& rxOrientation = pxObject->GetOrientation();
            // Entry (0, 2) of a turn about the vertical is the sine of the heading. For 1.5707964,
            // a quarter turn, it is 1, so the forward axis has moved from z onto x.
            EXPECT_NEAR(rxOrientation.Get(0, 2), 1.0f, 1e-5f);
        }
        else
        {
            EXPECT_EQ(pxObject->GetPosition(), Tevra_Vector_3(9.0f, -5.0f, 9.0f));
        }
        TEVRA_DELETE(pxObject);
    }
}

TEST_F(GamePhysicalObjectTest, RecordsOfEachVersionLoadAndUnknownOnesAreRefused)
{
    Tevra_PhysicalObjectRecord xEngine;
    xEngine.m_xPosition = {1.0f, 2.0f, 3.0f};
    xEngine.m_fHealth = 60.0f;
    // Differs from the forced value on purpose: versions 0 and 1 must come out damageable in spite
    // of it, while version 2 keeps it.
    xEngine.m_bDamageable = false;
    xEngine.m_xEvents = {{10004, 7}};
    const struct
    {
        s32 iVersion;
        // What the writer is given. A version 0 record has no place for it, so the 4 in that case
        // never reaches the object.
        s32 iResistance;
        bool bRead;
        s32 iResistanceAfter;
        bool bDamageable;
    } axCases[] = {
        {0, 4, true, 0, true},  // no resistance word; damageable forced
        {1, 4, true, 4, true},
        {2, 4, true, 4, false}, // the engine record decides
        {2, 9, true, 0, false}, // reported, taken as 0
        {3, 4, false, 2, true}, // refused whole: the object stays as it was
        {-1, 4, false, 2, true},
    };
    for (const auto& rxCase : axCases)
    {
        Tevra_ChunkWriter xWriter(false);
        GLYNT_ContentChunks::WriteGamePhysicalObject(xWriter, OBJECT, OBJECT_CLASS,
                                                     {rxCase.iVersion, rxCase.iResistance, xEngine});
        const std::vector<u8>& rxChunk = xWriter.GetData();
        // Must hold before the subtraction below, which is unsigned and would wrap to a huge size
        // for a chunk no longer than its header.
        ASSERT_EQ(rxChunk.size() > TEVRA_CHUNK_ENTI_HEADER_BYTES, true);
        // ReadChunkBuffer expects to start at the object's own record, so the stream begins just
        // past the ENTI header.
        Tevra_Chunk_MemoryStream xRecord(static_cast<u32>(rxChunk.size() - TEVRA_CHUNK_ENTI_HEADER_BYTES),
                                         static_cast<const void*>(rxChunk.data() + TEVRA_CHUNK_ENTI_HEADER_BYTES));

        GLYNT_ServerEntity_PhysicalObject* pxObject = TEVRA_NEW GLYNT_ServerEntity_PhysicalObject(OBJECT, OBJECT_CLASS);
        // A value that no accepted record yields. Afterwards 0 means the read set it and 2 means
        // the read left the object alone.
        pxObject->SetResistanceType(2);
        InputRefusalCapture xCapture;
        pxObject->ReadChunkBuffer(xRecord);
        EXPECT_EQ(!Tevra_EntityRecord::IsRefused(xRecord), rxCase.bRead) << "version " << rxCase.iVersion;
        // One report is expected in two situations: a version that is refused, and version 2 with
        // resistance 9, which is read all the same. Clean records report nothing.
        EXPECT_EQ(xCapture.Count(), rxCase.bRead && rxCase.iResistance == 4 ? 0u : 1u) << "version " << rxCase.iVersion;
        EXPECT_EQ(pxObject->GetResistanceType(), rxCase.iResistanceAfter);
        EXPECT_EQ(pxObject->IsDamageable(), rxCase.bDamageable);
        EXPECT_FLOAT_EQ(pxObject->GetHealth(), rxCase.bRead ? 60.0f : 100.0f);
        EXPECT_EQ(pxObject->GetPosition(), rxCase.bRead ? xEngine.m_xPosition : Tevra_Vector_3());

        if (rxCase.bRead)
        {
            // Saved again it is a version-2 record of the announced size that reads back the same.
            std::vector<u8> xSaved(pxObject->GetChunkBufferSize());
            Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xSaved.size()), static_cast<void*>(xSaved.data()));
            pxObject->WriteChunkBuffer(xOut);
            EXPECT_EQ(static_cast<u32>(xOut.Tell()), xSaved.size());
            // The expected bytes are built from the values after loading, not from those in the
            // file: a version 0 record is saved with resistance 0 and damageable true. The
            // comparison also covers the wired event, which must survive the round trip.
            const std::vector<u8> xExpected = GLYNT_ContentChunks::GamePhysicalObjectRecord(
                {2, rxCase.iResistanceAfter, [&] {
                     Tevra_PhysicalObjectRecord xSame = xEngine;
                     xSame.m_bDamageable = rxCase.bDamageable;
                     return xSame;
                 }()});
            EXPECT_EQ(xSaved, xExpected) << "version " << rxCase.iVersion;
        }
        TEVRA_DELETE(pxObject);
    }
}

TEST_F(GamePhysicalObjectTest, ASecondObjectOfAGuidLeavesTheFirstListed)
{
    GLYNT_ServerEntity_PhysicalObject* pxFirst = TEVRA_NEW GLYNT_ServerEntity_PhysicalObject(OBJECT, OBJECT_CLASS);
    GLYNT_ServerEntity_PhysicalObject* pxSecond = nullptr;
    {
        AssertCapture xCapture;
        pxSecond = TEVRA_NEW GLYNT_ServerEntity_PhysicalObject(OBJECT, OBJECT_CLASS);
        EXPECT_TRUE(xCapture.HasMessage("object already exists in list"));
    }
    // Both lookups, the game's and the engine's, must return the first object, so neither list may
    // be overwritten by the second constructor.
    EXPECT_EQ(GLYNT_ServerEntity_PhysicalObject::FindEntity(OBJECT), pxFirst);
    EXPECT_EQ(Tevra_ServerEntity_PhysicalObject::FindEntity(OBJECT), pxFirst);
    {
        AssertCapture xCapture; // the entity registry reports the duplicate as it leaves
        TEVRA_DELETE(pxSecond);
    }
    // The second object shares the GUID but was not listed. Its destructor must therefore not
    // remove the entry by GUID alone, or the first object could no longer be found.
    EXPECT_EQ(GLYNT_ServerEntity_PhysicalObject::FindEntity(OBJECT), pxFirst);
    EXPECT_EQ(GLYNT_ServerEntity_PhysicalObject::FindEntity(TEVRA_GUID_UNREGISTERED), nullptr);
    TEVRA_DELETE(pxFirst);
    EXPECT_EQ(GLYNT_ServerEntity_PhysicalObject::FindEntity(OBJECT), nullptr);
}

TEST_F(GamePhysicalObjectTest, TheClientHalfStampsUpdatesAndReadsItsCreateData)
{
    // The client constructor takes no arguments and picks its GUID up from this pending value. It
    // is cleared straight after, so that another client entity cannot take the same one.
    Tevra_Entity_System::SetPendingClientGuid(OBJECT);
    GLYNT_ClientEntity_PhysicalObject* pxClient = TEVRA_NEW GLYNT_ClientEntity_PhysicalObject();
    Tevra_Entity_System::SetPendingClientGuid(TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(GLYNT_ClientEntity_PhysicalObject::FindEntity(OBJECT), pxClient);

    EXPECT_NE(pxClient->GetMessageTimeStamp(TEVRA_MSG_CLIENTUPDATE), nullptr);
    // The casts give all entries one type, without which the type of the braced list could not be
    // deduced.
    for (u16 uId : {u16(TEVRA_MSG_DESTRUCT), u16(8), u16(57), u16(GLYNT_MSG_CLIENTCREATE)})
        EXPECT_EQ(pxClient->GetMessageTimeStamp(uId), nullptr) << uId;
    {
        // Another kind carries no stamp: the host may send it, so it raises no assertion.
        AssertCapture xCapture;
        EXPECT_EQ(pxClient->GetMessageTimeStamp(GLYNT_MSG_DAMAGE), nullptr);
        EXPECT_EQ(xCapture.Count(), 0u);
    }

    // Create data: the game's version 0, then the engine's version 12 and its 72 bytes.
    std::vector<u8> xData(4 + Tevra_ClientEntity_PhysicalObject::CREATE_DATA_BYTES);
    Tevra_RecordWriter xWriter(xData.data(), static_cast<u32>(xData.size()));
    xWriter.WriteS32(0);
    xWriter.WriteS32(12);
    for (f32 fValue : {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f, 55.0f})
        xWriter.WriteF32(fValue);
    xWriter.WriteU32(0x1234); // shape
    const struct
    {
        std::vector<u8> xBytes;
        bool bRead;
    } axCases[] = {
        {std::vector<u8>(xData.begin(), xData.end() - 1), false}, // cut short
        {[&] {
             std::vector<u8> xOther = xData;
             // Changes the game's version, which is written first, and leaves the rest intact, so
             // the refusal can come from the version alone.
             xOther[0] = 1; // another game version
             return xOther;
         }(),
         false},
        {xData, true},
    };
    // One client goes through all cases, with the good data last. While the earlier ones run its
    // health is still 0, which shows that refused data was not partly applied, and the checks
    // after the loop use what the last case loaded.
    for (const auto& rxCase : axCases)
    {
        Tevra_RecordReader xReader(rxCase.xBytes.data(), static_cast<u32>(rxCase.xBytes.size()));
        EXPECT_EQ(pxClient->ReadCreateData(xReader), rxCase.bRead);
        EXPECT_FLOAT_EQ(pxClient->GetHealth(), rxCase.bRead ? 55.0f : 0.0f);
    }
    EXPECT_EQ(pxClient->GetShapeID(), 0x1234u);
    EXPECT_EQ(pxClient->GetLastReportedPosition(), Tevra_Vector_3(1.0f, 2.0f, 3.0f));

    // An older health report never undoes a newer one.
    pxClient->SetHealthAt(40.0f, 5.0f);
    pxClient->SetHealthAt(90.0f, 4.0f);
    EXPECT_FLOAT_EQ(pxClient->GetHealth(), 40.0f);
    TEVRA_DELETE(pxClient);
}
