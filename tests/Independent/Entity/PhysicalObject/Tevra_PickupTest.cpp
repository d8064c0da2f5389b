// Pickups: collecting with and without a collect animation, the collect record the clients always get, the record
// versions, the update layout and the client's time-stamped value.

#include "../EntityTestSupport.h"

#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Hierarchy_Animation.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_PickupObject.h"
#include "Independent/Entity/PhysicalObject/Tevra_PickupRecords.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PickupObject.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Startup/Tevra_EngineLinks.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "tools/ContentWriter/Tevra_PickupGlassRecords.h"

namespace
{
using Pickup = Tevra_ServerEntity_PickupObject;
// The server pickup and the recording client half are made with this same GUID, which is how what
// the pickup sends ends up in the recorder. Tests that build a second pickup must first get rid of
// the one before it.
constexpr Tevra_Guid PICKUP = 100030;
constexpr Tevra_Guid COLLECTOR = 1000;
constexpr u32 COLLECT_ANIM = 0xC011EC7;
constexpr u32 IDLE_ANIM = 0x1D1E;

class TestPickup : public Pickup
{
public:
    // Tevra_Entity_Server is a virtual base, so this most derived class has to construct it
    // itself; the GUID that Pickup would pass on to it is ignored here.
    explicit TestPickup(Tevra_Guid uGuid) : Tevra_Entity_Server(uGuid), Pickup(uGuid) {}
    // Replaces the pickup's own available update with a count, so a test can tell in which frame
    // the available state ran.
    void UpdateAvailable() override { ++m_uAvailableUpdates; }
    u32 m_uAvailableUpdates = 0;
};

// What the pickup's client half receives, in order.
class PickupClientRecorder : public TestClientEntity
{
public:
    explicit PickupClientRecorder(Tevra_Guid uGuid) : TestClientEntity(uGuid) {}
    bool HandleMessage(Tevra_Message* pxMessage) override
    {
        const u8* puData = static_cast<const u8*>(pxMessage->GetConstData());
        // The bytes are copied out, so an entry does not depend on how long the message lives. A
        // message with no data is stored as an empty vector instead of a range built on a null
        // pointer.
        s_xReceived.push_back({pxMessage->GetMessageId(), puData ? std::vector<u8>(puData, puData + pxMessage->GetDataSize())
                                                                 : std::vector<u8>()});
        return true;
    }
    // Static, so tests read it without holding a recorder. It outlives each test, which is why
    // SetUp clears it.
    static inline std::vector<std::pair<u16, std::vector<u8>>> s_xReceived;
};

class PickupTest : public EntityTest
{
protected:
    void SetUp() override
    {
        EntityTest::SetUp();
        Tevra_Dynamics_System::Init();
        Tevra_EngineLinks::InstallDynamicsLinks();
        // The handler ignores its three arguments and answers each request with the default
        // collision object, so the tests need no extents of their own.
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(
            [](s32, u32, Tevra_Guid) { return Tevra_Entity_System::GetDefaultCollisionObject(); });
        PickupClientRecorder::s_xReceived.clear();
    }
    void TearDown() override
    {
        // The base teardown runs first, while the dynamics system, its links and the extents
        // handler that SetUp installed are still in place.
        EntityTest::TearDown();
        // Drops what AddAnimation registered. Were it left, a later test that needs COLLECT_ANIM
        // to be missing could find it.
        Tevra_Animation_System::FreeRegistry();
        Tevra_NetMsg::DestroyAll();
        Tevra_Dynamics_System::Shutdown();
        Tevra_EngineLinks::RemoveDynamicsLinks();
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(nullptr);
    }
    static void AddAnimation(u32 uNameHash, f32 fLength)
    {
        Tevra_Hierarchy_Animation* pxAnim = TEVRA_NEW Tevra_Hierarchy_Animation();
        pxAnim->NameHash = uNameHash;
        pxAnim->NaturalLength = fLength;
        // A failed assertion here returns from this helper only; the calling test is marked as
        // failed but carries on.
        ASSERT_TRUE(Tevra_Animation_System::AddAnimation(pxAnim));
    }
    static std::vector<u16> ReceivedIds()
    {
        std::vector<u16> xIds;
        for (const auto& rxEntry : PickupClientRecorder::s_xReceived)
            xIds.push_back(rxEntry.first);
        return xIds;
    }
    // Decodes each collect message in turn into the same record, so the last one wins. If none
    // arrived, the caller gets a default-constructed record, so check ReceivedIds as well.
    static Tevra_PickupCollect LastCollect()
    {
        Tevra_PickupCollect xRecord;
        for (const auto& rxEntry : PickupClientRecorder::s_xReceived)
        {
            if (rxEntry.first != TEVRA_MSG_PICKUP_COLLECT)
                continue;
            EXPECT_EQ(rxEntry.second.size(), Tevra_PickupCollect::SIZE);
            Tevra_RecordReader xReader(rxEntry.second.data(), static_cast<u32>(rxEntry.second.size()));
            EXPECT_TRUE(xRecord.Read(xReader));
        }
        return xRecord;
    }
};
} // namespace

// Without a collect animation: destroyed at once or left as it was; the clients hear of it either way, before the
// destruct.
TEST_F(PickupTest, CollectWithoutAnimationDestroysAtOnceOrChangesNothing)
{
    // One recorder serves both passes: its HandleMessage only writes a message down, so the
    // destruct of the first pass does not remove it.
    TEVRA_NEW PickupClientRecorder(PICKUP);
    for (bool bDestroy : {true, false})
    {
        // The ID lists below are compared whole, so messages left from the first pass would fail
        // the second.
        PickupClientRecorder::s_xReceived.clear();
        TestPickup* pxPickup = TEVRA_NEW TestPickup(PICKUP);
        pxPickup->SetHealth(1.0f);
        EXPECT_TRUE(pxPickup->Collect(COLLECTOR, bDestroy));
        // Delivers the messages without running an entity frame. The destroyed pickup is therefore
        // only pending, and the pointer can still be read in the checks that follow.
        Tevra_Network::Update();
        EXPECT_EQ(pxPickup->IsDestroyPending(), bDestroy);
        EXPECT_EQ(pxPickup->GetPickupState(), bDestroy ? Pickup::PICKUP_STATE_REMOVED : Pickup::PICKUP_STATE_AVAILABLE);
        EXPECT_EQ(ReceivedIds(), bDestroy ? (std::vector<u16>{TEVRA_MSG_PICKUP_COLLECT, TEVRA_MSG_DESTRUCT})
                                          : (std::vector<u16>{TEVRA_MSG_PICKUP_COLLECT}));
        const Tevra_PickupCollect xCollect = LastCollect();
        EXPECT_EQ(xCollect.m_uCollector, COLLECTOR);
        // SetPickupData was not called, so the record goes out with a collect animation ID of 0.
        EXPECT_EQ(xCollect.m_uCollectAnimID, 0u);
        EXPECT_EQ(xCollect.m_bDestroy, bDestroy);
        if (!bDestroy)
        {
            Frame();
            EXPECT_EQ(pxPickup->m_uAvailableUpdates, 1u);
            pxPickup->Destroy();
        }
        // Sweeps the pickup in either pass, which frees its GUID for the next one; pxPickup must
        // not be used after this.
        Frame();
    }
}

// With one: the pickup plays it for its length, then goes (destroy) or comes back with its own animation.
TEST_F(PickupTest, CollectAnimationRunsItsLengthThenRemovesOrRestores)
{
    AddAnimation(COLLECT_ANIM, 0.25f);
    TEVRA_NEW PickupClientRecorder(PICKUP);
    for (bool bDestroy : {true, false})
    {
        TestPickup* pxPickup = TEVRA_NEW TestPickup(PICKUP);
        pxPickup->SetHealth(1.0f);
        // The first argument comes back from GetPickupValue, the second from GetShapeID and the
        // fourth from GetAnimID; the last two are the collect animation's ID and value.
        pxPickup->SetPickupData(7, 0x5A, 0x5C, IDLE_ANIM, 3, COLLECT_ANIM, 4);
        pxPickup->Collect(TEVRA_GUID_UNREGISTERED, bDestroy);
        EXPECT_EQ(pxPickup->GetAnimID(), COLLECT_ANIM);
        EXPECT_EQ(pxPickup->GetPickupState(),
                  bDestroy ? Pickup::PICKUP_STATE_COLLECTING_REMOVE : Pickup::PICKUP_STATE_COLLECTING_RESPAWN);
        // Frames are in milliseconds and the animation lasts 0.25 s: after two frames 0.2 s have
        // passed and the pickup must still exist, and the third takes it to 0.3 s.
        Frame(100);
        Frame(100);
        EXPECT_NE(Tevra_Entity_Server::FindEntity(PICKUP), nullptr);
        Frame(100); // past its length: a destroyed pickup is swept in this frame
        // Looked up by GUID, because after the sweep pxPickup would dangle when bDestroy is true.
        // The pointer is used again only in the branch where the pickup stays.
        EXPECT_EQ(Tevra_Entity_Server::FindEntity(PICKUP) == nullptr, bDestroy);
        if (!bDestroy)
        {
            EXPECT_EQ(pxPickup->GetPickupState(), Pickup::PICKUP_STATE_AVAILABLE);
            EXPECT_EQ(pxPickup->GetAnimID(), COLLECT_ANIM); // the current animation plays on, tweened anew
            // The frame that ends the collecting state does not also run the available update;
            // that starts with the following frame, so the count goes from 0 to 1 there.
            EXPECT_EQ(pxPickup->m_uAvailableUpdates, 0u);
            Frame(100);
            EXPECT_EQ(pxPickup->m_uAvailableUpdates, 1u);
            pxPickup->Destroy();
        }
        Frame();
    }
}

// A collect animation that is not there is reported; the pickup leaves the collecting state on the next frame.
TEST_F(PickupTest, MissingCollectAnimationIsReportedAndEndsNextFrame)
{
    TestPickup* pxPickup = TEVRA_NEW TestPickup(PICKUP);
    pxPickup->SetHealth(1.0f);
    pxPickup->SetPickupData(7, 0x5A, 0x5C, IDLE_ANIM, 3, COLLECT_ANIM, 4);
    {
        // The capture covers only the Collect call, and ends before the frame that removes the
        // pickup.
        AssertCapture xCapture;
        pxPickup->Collect(COLLECTOR, true);
        EXPECT_TRUE(xCapture.HasMessage("failed to find collect anim"));
    }
    // The failed lookup leaves the current animation alone. With no length to wait for, a single
    // frame is enough to finish the collect, and bDestroy being true means the pickup is removed.
    EXPECT_EQ(pxPickup->GetAnimID(), IDLE_ANIM);
    Frame();
    EXPECT_EQ(Tevra_Entity_Server::FindEntity(PICKUP), nullptr);
}

// Versions 0 to 2 read; the written record is version 2; an unknown version is refused and changes nothing.
TEST_F(PickupTest, RecordVersionsReadAndUnknownOnesAreRefused)
{
    struct Case
    {
        s32 iVersion;
        // What the pickup must hold after the read. The refused rows expect 5, 6 and 7, the values
        // set before reading.
        u32 uValue, uAnim, uAnimValue;
        bool bRefused;
    };
    const Case axCases[] = {
        {0, 11, 0, 0, false},
        {1, 11, 22, 0, false},
        {2, 11, 22, 33, false},
        {3, 5, 6, 7, true},
        {-1, 5, 6, 7, true},
    };
    for (const Case& xCase : axCases)
    {
        Tevra_PickupGlassRecords::Pickup xRecord;
        xRecord.iVersion = xCase.iVersion;
        // A refused record carries 99, so a reader that stored the value before checking the
        // version would show 99 instead of 5.
        xRecord.uValue = xCase.bRefused ? 99 : 11;
        xRecord.uCollectAnimID = 22;
        xRecord.uCollectAnimValue = 33;
        const std::vector<u8> xBytes = Tevra_PickupGlassRecords::Write(xRecord);
        TestPickup* pxPickup = TEVRA_NEW TestPickup(PICKUP);
        // Starting from non-zero values shows that fields an older version lacks are reset, not
        // kept: after a version 0 record the collect animation ID is 0, not 6.
        pxPickup->SetPickupData(5, 1, 0, 0, 0, 6, 7);
        Tevra_Chunk_MemoryStream xIn(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
        {
            InputRefusalCapture xCapture;
            pxPickup->ReadChunkBuffer(xIn);
            EXPECT_EQ(xCapture.HasMessage("unknown pickup version"), xCase.bRefused) << xCase.iVersion;
        }
        EXPECT_EQ(Tevra_EntityRecord::IsRefused(xIn), xCase.bRefused) << xCase.iVersion;
        EXPECT_EQ(pxPickup->GetPickupValue(), xCase.uValue) << xCase.iVersion;
        EXPECT_EQ(pxPickup->GetCollectAnimID(), xCase.uAnim) << xCase.iVersion;
        EXPECT_EQ(pxPickup->GetCollectAnimValue(), xCase.uAnimValue) << xCase.iVersion;

        std::vector<u8> xWritten(pxPickup->GetChunkBufferSize());
        Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xWritten.size()), static_cast<void*>(xWritten.data()));
        pxPickup->WriteChunkBuffer(xOut);
        // The version is left at the writer's default, whatever was read. A version 1 record, for
        // example, must be saved with value 11, animation 22 and a collect value of 0. Comparing
        // whole vectors also checks GetChunkBufferSize, since a wrong size makes them differ.
        Tevra_PickupGlassRecords::Pickup xWrittenRecord;
        xWrittenRecord.uValue = xCase.uValue;
        xWrittenRecord.uCollectAnimID = xCase.uAnim;
        xWrittenRecord.uCollectAnimValue = xCase.uAnimValue;
        EXPECT_EQ(xWritten, Tevra_PickupGlassRecords::Write(xWrittenRecord)) << xCase.iVersion;
        // Deleted directly instead of through Destroy and a frame, so the GUID is free for the
        // next case at once.
        TEVRA_DELETE(pxPickup);
    }
}

// The update carries the physical object and the value; one layout of 11 fields serves every classification.
// On the client an older update leaves the value but the physical object's part still follows its own stamps.
TEST_F(PickupTest, UpdateTravelsToTheClientByItsTimeStamp)
{
    ASSERT_TRUE(Tevra_Entity_System::RegisterUpdateMessage(TEVRA_MSG_PICKUP_CLIENTUPDATE, TevraEntityClass_PickupObject));
    // The layout was registered under the pickup class but is looked up with another
    // classification, and must still be found.
    const Tevra_NetMsg* pxLayout = Tevra_NetMsg::FindNetMsgObject(TEVRA_MSG_PICKUP_CLIENTUPDATE, 0x8123);
    ASSERT_NE(pxLayout, nullptr);
    EXPECT_EQ(pxLayout->GetNumFields(), Tevra_PickupUpdate::NUM_FIELDS);
    EXPECT_EQ(pxLayout->GetDataSize(), Tevra_PickupUpdate::SIZE);
    EXPECT_TRUE(Tevra_Entity_System::RegisterUpdateMessage(TEVRA_MSG_PICKUP_CLIENTUPDATE, 0x8123));

    TEVRA_NEW PickupClientRecorder(PICKUP);
    TestPickup* pxPickup = TEVRA_NEW TestPickup(PICKUP);
    pxPickup->SetHealth(40.0f);
    pxPickup->SetPickupData(0xABCD, 0x5A, 0, 0, 0, 0, 0);
    pxPickup->SendClientUpdate();
    Tevra_Network::Update();
    ASSERT_EQ(ReceivedIds(), (std::vector<u16>{TEVRA_MSG_PICKUP_CLIENTUPDATE}));
    // A copy, not a reference: messages recorded later can make the static vector reallocate.
    // These bytes are also the template for the deliveries below.
    const std::vector<u8> xSent = PickupClientRecorder::s_xReceived[0].second;
    ASSERT_EQ(xSent.size(), Tevra_PickupUpdate::SIZE);
    pxPickup->Destroy();
    Frame();
    Frame();

    Tevra_ClientEntity_PickupObject* pxClient = TEVRA_NEW Tevra_ClientEntity_PickupObject();
    // Hands a message straight to the client half with a chosen sent time, then frees it.
    // HandleMessage must return true each time, even for data it refuses. The assertion inside
    // leaves only the lambda, not the test.
    auto Deliver = [&](const std::vector<u8>& xData, f32 fTime)
    {
        Tevra_Message* pxMessage =
            Tevra_Network::CreateMessage(TEVRA_MSG_PICKUP_CLIENTUPDATE, static_cast<u32>(xData.size()), 0);
        ASSERT_NE(pxMessage, nullptr);
        if (!xData.empty())
            std::copy(xData.begin(), xData.end(), static_cast<u8*>(pxMessage->GetData()));
        pxMessage->SetSentTime(fTime);
        EXPECT_TRUE(pxClient->HandleMessage(pxMessage));
        Tevra_Network::FreeMessage(pxMessage);
    };
    Deliver(xSent, 2.0f);
    EXPECT_EQ(pxClient->GetPickupValue(), 0xABCDu);
    EXPECT_EQ(pxClient->GetShapeID(), 0x5Au);
    EXPECT_EQ(pxClient->GetHealth(), 40.0f);

    // Decoding the sent bytes and changing two fields keeps the rest of the update as the server
    // wrote it.
    Tevra_PickupUpdate xOlder;
    Tevra_RecordReader xReader(xSent.data(), static_cast<u32>(xSent.size()));
    ASSERT_TRUE(xOlder.Read(xReader));
    xOlder.m_uValue = 1;
    xOlder.m_xObject.m_fHealth = 10.0f;
    std::vector<u8> xOlderBytes(Tevra_PickupUpdate::SIZE);
    Tevra_RecordWriter xWriter(xOlderBytes.data(), Tevra_PickupUpdate::SIZE);
    xOlder.Write(xWriter);
    // Stamp 1 is older than the 2 already taken, so both value and health stay.
    Deliver(xOlderBytes, 1.0f);
    EXPECT_EQ(pxClient->GetPickupValue(), 0xABCDu);
    EXPECT_EQ(pxClient->GetHealth(), 40.0f);
    // The same bytes with stamp 3 are taken, which shows that the earlier delivery was ignored for
    // its time and not for its content.
    Deliver(xOlderBytes, 3.0f);
    EXPECT_EQ(pxClient->GetPickupValue(), 1u);
    EXPECT_EQ(pxClient->GetHealth(), 10.0f);

    // No data: nothing to do. Cut short: refused, nothing changes.
    Deliver({}, 4.0f);
    {
        AssertCapture xCapture;
        // Stamp 5 is newer than the last one taken, so only the two missing bytes can cause the
        // refusal. Had the data been read anyway, the value would be back at 0xABCD instead of 1.
        Deliver(std::vector<u8>(xSent.begin(), xSent.end() - 2), 5.0f);
        EXPECT_TRUE(xCapture.HasMessage("pickup update of the wrong size"));
    }
    EXPECT_EQ(pxClient->GetPickupValue(), 1u);
    TEVRA_DELETE(pxClient);
}
