// The physical object in the dynamics world (flags, collision, messages, client updates) and the static object,
// actor and projectile bases built on it.

#include "../EntityTestSupport.h"

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_StaticObject.h"
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectUpdate.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Actor.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_ProjectileObject.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_StaticObject.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Startup/Tevra_EngineLinks.h"

#include "Support/AssertCapture.h"
#include "Support/RemoteReportCapture.h"

#include <map>

namespace
{
constexpr Tevra_Guid OBJECT = 100010;

class Projectile : public Tevra_ServerEntity_ProjectileObject
{
public:
    explicit Projectile(Tevra_Guid uGuid) : Tevra_Entity_Server(uGuid), Tevra_ServerEntity_ProjectileObject(uGuid) {}
    void OnTimerExpired() override { ++m_uExpired; }
    void OnCollision() override { ++m_uCollisions; }
    u32 m_uExpired = 0;
    u32 m_uCollisions = 0;
};

// The client half of OBJECT as a recorder of every message the server half sends its clients.
class ClientRecorder : public TestClientEntity
{
public:
    ClientRecorder() : TestClientEntity(OBJECT) {}
    bool HandleMessage(Tevra_Message* pxMessage) override
    {
        s_xIds.push_back(pxMessage->GetMessageId());
        const u8* puData = static_cast<const u8*>(pxMessage->GetConstData());
        s_xLastData[pxMessage->GetMessageId()] =
            puData ? std::vector<u8>(puData, puData + pxMessage->GetDataSize()) : std::vector<u8>();
        return true;
    }
    static inline std::vector<u16> s_xIds;
    static inline std::map<u16, std::vector<u8>> s_xLastData;
};

class PhysicalObjectKindsTest : public EntityTest
{
protected:
    void SetUp() override
    {
        EntityTest::SetUp();
        Tevra_Dynamics_System::Init();
        Tevra_EngineLinks::InstallDynamicsLinks();
        ClientRecorder::s_xIds.clear();
        ClientRecorder::s_xLastData.clear();
        // The game's bounding-box provider stands in with the entity system's default box.
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(
            [](s32, u32, Tevra_Guid) { return Tevra_Entity_System::GetDefaultCollisionObject(); });
    }
    void TearDown() override
    {
        EntityTest::TearDown();
        Tevra_Dynamics_System::Shutdown();
        Tevra_EngineLinks::RemoveDynamicsLinks();
        Tevra_Dynamic_Extents::SetProjectExtentsHandler(nullptr);
    }

    static std::vector<u16> SentToClients() { return ClientRecorder::s_xIds; }
    static void Deliver(Tevra_Entity& rxEntity, u16 uMessageId, const std::vector<u8>& xData, f32 fTime = 0.0f)
    {
        Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, static_cast<u32>(xData.size()), 0);
        ASSERT_NE(pxMessage, nullptr);
        if (!xData.empty())
            std::copy(xData.begin(), xData.end(), static_cast<u8*>(pxMessage->GetData()));
        pxMessage->SetTo(rxEntity.GetGuid());
        pxMessage->SetFrom(rxEntity.GetGuid());
        pxMessage->SetSentTime(fTime);
        rxEntity.HandleMessage(pxMessage);
        Tevra_Network::FreeMessage(pxMessage);
    }
};

} // namespace

// Hide, show and the collision switch keep the flags and the block in step; the hide is passed on to the clients.
// Messages of the wrong size change nothing; an unhandled one (destruct) still reaches the physical object.
TEST_F(PhysicalObjectKindsTest, StaticObjectMessagesReachThePhysicalObjectAndDriveItsBlock)
{
    TEVRA_NEW ClientRecorder();
    Tevra_ServerEntity_StaticObject* pxObject = TEVRA_NEW Tevra_ServerEntity_StaticObject(true, OBJECT);
    ASSERT_NE(pxObject->GetDynamicsBlock(), nullptr);
    EXPECT_EQ(pxObject->GetClassification(), TevraEntityClass_StaticObject);
    EXPECT_TRUE(pxObject->GetDynamicsBlock()->HasFlag(Tevra_Dynamic_Object::FLAG_OWNER_SWITCH));
    pxObject->UpdateCollisionObject();
    EXPECT_NE(pxObject->GetDynamicsBlock()->GetCollisionObject(), nullptr);

    Deliver(*pxObject, TEVRA_MSG_COLLISION_OFF, {});
    EXPECT_TRUE(pxObject->GetDynamicsBlock()->IsExcluded());
    Deliver(*pxObject, TEVRA_MSG_HIDE, {});
    EXPECT_TRUE(pxObject->GetObjectFlags() & Tevra_ServerEntity_PhysicalObject::OBJECT_FLAG_HIDDEN);
    Deliver(*pxObject, TEVRA_MSG_COLLISION_ON, {});
    EXPECT_FALSE(pxObject->GetDynamicsBlock()->IsExcluded());
    Deliver(*pxObject, TEVRA_MSG_SHOW, {});
    EXPECT_FALSE(pxObject->GetObjectFlags() & Tevra_ServerEntity_PhysicalObject::OBJECT_FLAG_HIDDEN);

    // Removed objects stay out of collision whatever bit 2 says.
    pxObject->SetObjectFlags(pxObject->GetObjectFlags() | Tevra_ServerEntity_PhysicalObject::OBJECT_FLAG_REMOVED |
                             Tevra_ServerEntity_PhysicalObject::OBJECT_FLAG_NO_COLLISION);
    pxObject->SetObjectFlags(pxObject->GetObjectFlags() & ~Tevra_ServerEntity_PhysicalObject::OBJECT_FLAG_NO_COLLISION);
    EXPECT_TRUE(pxObject->GetDynamicsBlock()->IsExcluded());

    {
        AssertCapture xCapture;
        Deliver(*pxObject, TEVRA_MSG_TEXTUREANIMATION, {1, 0, 0, 0, 7, 0, 0}); // 7 bytes, not 12
        Deliver(*pxObject, TEVRA_MSG_PHYSICALOBJECT_CHANGEANIMATION, {1, 2, 3});
        EXPECT_TRUE(xCapture.HasMessage("data size has changed"));
    }
    EXPECT_EQ(pxObject->GetTextureAnimSequence(), 0u);
    EXPECT_EQ(pxObject->GetAnimID(), 0u);

    Tevra_Network::Update();
    EXPECT_EQ(SentToClients(), (std::vector<u16>{TEVRA_MSG_HIDE, TEVRA_MSG_SHOW}));
    Deliver(*pxObject, TEVRA_MSG_DESTRUCT, {});
    EXPECT_TRUE(pxObject->IsDestroyPending());
    Frame();
}

// Another machine may not hide, move or re-animate the host's objects.
TEST_F(PhysicalObjectKindsTest, HostOwnMessagesFromAnotherMachineAreRefused)
{
    StartNetwork(eRole::Host);
    const s32 iMachine = ConnectMachine();
    Tevra_ServerEntity_StaticObject* pxObject = TEVRA_NEW Tevra_ServerEntity_StaticObject(true, OBJECT);
    RemoteReportCapture xReports;
    for (u16 uId : {TEVRA_MSG_HIDE, TEVRA_MSG_COLLISION_OFF})
        FakeReceive(static_cast<u32>(iMachine), uId, OBJECT, OBJECT, {});
    Tevra_Network::Update();
    EXPECT_FALSE(pxObject->GetObjectFlags() & Tevra_ServerEntity_PhysicalObject::OBJECT_FLAG_HIDDEN);
    EXPECT_FALSE(pxObject->IsCollisionOff());
    EXPECT_EQ(xReports.Count(), 2u);
}

// Once, once more after an invalidation, and every time at health 0 (guaranteed).
TEST_F(PhysicalObjectKindsTest, StaticObjectSendsItsStateOnce)
{
    TEVRA_NEW ClientRecorder();
    Tevra_ServerEntity_StaticObject* pxObject = TEVRA_NEW Tevra_ServerEntity_StaticObject(true, OBJECT);
    pxObject->SetHealth(10.0f);
    pxObject->SetShape(0x1234);
    pxObject->SendClientUpdate();
    pxObject->SendClientUpdate();
    Tevra_Network::Update();
    EXPECT_EQ(SentToClients().size(), 1u);
    pxObject->InvalidateClientUpdate();
    pxObject->SendClientUpdate();
    pxObject->SetHealth(0.0f);
    pxObject->SendClientUpdate();
    pxObject->SendClientUpdate();
    Tevra_Network::Update();
    EXPECT_EQ(SentToClients().size(), 4u);

    // The record reads back on a client static object: shape, health, and placed once.
    const std::vector<u8> xSentData = ClientRecorder::s_xLastData[TEVRA_MSG_CLIENTUPDATE];
    ASSERT_EQ(xSentData.size(), Tevra_PhysicalObjectUpdate::SIZE);
    Tevra_ClientEntity_StaticObject* pxClient = TEVRA_NEW Tevra_ClientEntity_StaticObject();
    Deliver(*pxClient, TEVRA_MSG_CLIENTUPDATE, xSentData, 1.0f);
    EXPECT_EQ(pxClient->GetShapeID(), 0x1234u);
    EXPECT_TRUE(pxClient->IsPlaced());
    EXPECT_EQ(pxClient->GetRenderFlags() & Tevra_ClientEntity_PhysicalObject::RENDER_FLAG_2,
              Tevra_ClientEntity_PhysicalObject::RENDER_FLAG_2);
    {
        AssertCapture xCapture;
        Deliver(*pxClient, TEVRA_MSG_CLIENTUPDATE, std::vector<u8>(xSentData.begin(), xSentData.end() - 1), 2.0f);
        EXPECT_TRUE(xCapture.HasMessage("client update of the wrong size"));
    }
    // Hide and hidden state are left to the game's kinds.
    EXPECT_FALSE(pxClient->HandleMessage(nullptr));
    Deliver(*pxClient, TEVRA_MSG_HIDE, {});
    EXPECT_FALSE(pxClient->IsHidden());
    TEVRA_DELETE(pxClient);
    Frame();
}

// The physical object's client part: removed objects lose their shape, an older update leaves the health alone,
// and a directly placed object takes its place once until its animation changes.
TEST_F(PhysicalObjectKindsTest, ClientUpdatesFollowTheirTimeStamps)
{
    Tevra_ClientEntity_StaticObject* pxClient = TEVRA_NEW Tevra_ClientEntity_StaticObject();
    Tevra_PhysicalObjectUpdate xRecord;
    xRecord.m_fHealth = 50.0f;
    xRecord.m_uShapeOrSkinID = 77;
    xRecord.m_uObjectFlags = Tevra_ServerEntity_PhysicalObject::OBJECT_FLAG_HIDDEN;
    pxClient->ApplyClientUpdate(xRecord, 2.0f, true);
    EXPECT_EQ(pxClient->GetHealth(), 50.0f);
    EXPECT_TRUE(pxClient->IsHidden());

    xRecord.m_fHealth = 10.0f;
    xRecord.m_uObjectFlags = Tevra_ServerEntity_PhysicalObject::OBJECT_FLAG_REMOVED;
    pxClient->ApplyClientUpdate(xRecord, 1.0f, true); // older: neither health nor shape change
    EXPECT_EQ(pxClient->GetHealth(), 50.0f);
    EXPECT_EQ(pxClient->GetShapeID(), 77u);
    pxClient->ApplyClientUpdate(xRecord, 3.0f, true);
    EXPECT_EQ(pxClient->GetShapeID(), 0u);

    // An animated record without a skin is not an animated object's: refused without an assertion.
    xRecord.m_uObjectFlags = 0;
    xRecord.m_uAnimID = 5;
    xRecord.m_uShapeOrSkinID = 0;
    pxClient->ApplyClientUpdate(xRecord, 4.0f, true);
    EXPECT_EQ(pxClient->GetAnimID(), 0u);
    TEVRA_DELETE(pxClient);
}

// A timer of 0.05 s over frames of 0.033 s fires in the second frame and never again; no spin keeps the
// orientation; the record reads back.
TEST_F(PhysicalObjectKindsTest, ProjectileTimerFiresOnceAndTheRecordReadsBack)
{
    Projectile* pxProjectile = TEVRA_NEW Projectile(OBJECT);
    ASSERT_NE(pxProjectile->GetDynamicsBlock(), nullptr);
    pxProjectile->SetHealth(1.0f);
    Tevra_Matrix xTurned;
    Tevra_ServerEntity_ProjectileObject::MatrixFromAngles(Tevra_Vector_3(0.0f, 1.0f, 0.0f), xTurned);
    pxProjectile->SetOrientation(xTurned);
    pxProjectile->SetTimer(0.05f);
    std::vector<u32> xExpired;
    for (u32 u = 0; u < 4; ++u)
    {
        Frame(33);
        xExpired.push_back(pxProjectile->m_uExpired);
    }
    EXPECT_EQ(xExpired, (std::vector<u32>{0, 1, 1, 1}));
    EXPECT_TRUE(pxProjectile->GetOrientation().IsApproximatelyEqual(xTurned, 1e-6f));

    pxProjectile->SetFirerGuid(7);
    pxProjectile->SetVelocity(Tevra_Vector_3(1.0f, 2.0f, 3.0f));
    pxProjectile->SetAngularVelocity(Tevra_Vector_3(0.0f, 0.0f, 1.0f));
    pxProjectile->SetTimer(2.0f);
    std::vector<u8> xBytes(pxProjectile->GetChunkBufferSize());
    Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xBytes.size()), static_cast<void*>(xBytes.data()));
    pxProjectile->WriteChunkBuffer(xOut);
    Projectile* pxCopy = TEVRA_NEW Projectile(OBJECT + 1);
    Tevra_Chunk_MemoryStream xIn(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
    pxCopy->ReadChunkBuffer(xIn);
    EXPECT_EQ(pxCopy->GetFirerGuid(), 7u);
    EXPECT_EQ(pxCopy->GetVelocity(), Tevra_Vector_3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(pxCopy->GetTimer(), 2.0f);

    // Spinning turns the block.
    Frame(100);
    EXPECT_FALSE(pxCopy->GetOrientation().IsApproximatelyEqual(Tevra_Matrix::Identity, 1e-3f));

    // Another version is refused whole.
    xBytes[0] = 1;
    Projectile* pxRefused = TEVRA_NEW Projectile(OBJECT + 2);
    Tevra_Chunk_MemoryStream xBad(static_cast<u32>(xBytes.size()), static_cast<const void*>(xBytes.data()));
    {
        AssertCapture xCapture;
        pxRefused->ReadChunkBuffer(xBad);
    }
    EXPECT_EQ(pxRefused->GetFirerGuid(), TEVRA_GUID_UNREGISTERED);
    TEVRA_DELETE(pxRefused);
    TEVRA_DELETE(pxCopy);
    TEVRA_DELETE(pxProjectile);
}

// Actors are listed for the doors, in a moving block.
TEST_F(PhysicalObjectKindsTest, ActorsAreListedInAMovingBlock)
{
    Tevra_ServerEntity_Actor* pxActor = TEVRA_NEW Tevra_ServerEntity_Actor(OBJECT);
    ASSERT_NE(pxActor->GetDynamicsBlock(), nullptr);
    EXPECT_EQ(pxActor->GetDynamicsBlock()->GetType(), TEVRA_DYNAMIC_BLOCK_DYNAMIC);
    EXPECT_EQ(Tevra_ServerEntity_Actor::GetList().FindObject(OBJECT), pxActor);
    TEVRA_DELETE(pxActor);
    EXPECT_EQ(Tevra_ServerEntity_Actor::GetList().FindObject(OBJECT), nullptr);
    EXPECT_EQ(Tevra_Dynamics_System::GetNumberOfUsedBlocks(TEVRA_DYNAMIC_BLOCK_DYNAMIC), 0u);
}

// The static object's plain physical-object update has a layout the packages can send.
TEST_F(PhysicalObjectKindsTest, StaticObjectUpdateLayoutIsRegistered)
{
    EXPECT_TRUE(Tevra_Entity_System::RegisterUpdateMessage(TEVRA_MSG_CLIENTUPDATE, TevraEntityClass_StaticObject));
    const Tevra_NetMsg* pxLayout = Tevra_NetMsg::FindNetMsgObject(TEVRA_MSG_CLIENTUPDATE, TevraEntityClass_StaticObject);
    ASSERT_NE(pxLayout, nullptr);
    EXPECT_EQ(pxLayout->GetNumFields(), Tevra_PhysicalObjectUpdate::NUM_FIELDS);
    EXPECT_EQ(pxLayout->GetDataSize(), Tevra_PhysicalObjectUpdate::SIZE);
    Tevra_NetMsg::DestroyAll();
}
