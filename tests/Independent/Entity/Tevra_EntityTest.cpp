#include "EntityTestSupport.h"

#include "Independent/Entity/Tevra_EntityExtension.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include "Support/AssertCapture.h"
#include "Support/RemoteReportCapture.h"

namespace
{
class Tevra_EntityTest : public EntityTest
{
};

// The extension a project hook hangs on every server half: it takes TEST_MSG + 1 and counts updates.
u32 s_uExtensionUpdates = 0;
u32 s_uExtensionsAlive = 0;
class TestExtension : public Tevra_EntityExtension
{
public:
    TestExtension() { ++s_uExtensionsAlive; }
    ~TestExtension() override { --s_uExtensionsAlive; }
    void WriteData(Tevra_Chunk_Stream&) const override {}
    bool HandleMessage(Tevra_Message* pxMessage) override { return pxMessage->GetMessageId() == TEST_MSG + 1; }
    void Update() override { ++s_uExtensionUpdates; }
};
} // namespace

// Destroy marks once: the entity is stacked once, and deleted once at the end of the frame.
TEST_F(Tevra_EntityTest, DestroyTwiceMarksOnceAndTheSweepDeletesOnce)
{
    TestServerEntity* pxEntity = TEVRA_NEW TestServerEntity();
    const Tevra_Guid uGuid = pxEntity->GetGuid();
    pxEntity->Destroy();
    pxEntity->Destroy();
    EXPECT_TRUE(pxEntity->IsDestroyPending());
    EXPECT_EQ(Tevra_Entity_System::GetPendingDestroyCount(), 1u);
    EXPECT_EQ(Tevra_Entity_System::FindServerEntity(uGuid), nullptr); // look-ups pass it over at once

    Frame();
    EXPECT_EQ(CountOf("deleted", uGuid), 1u);
    EXPECT_EQ(CountOf("update", uGuid), 0u); // a marked entity is not updated
    EXPECT_EQ(Tevra_Entity_System::GetNumberOfServerEntities(), 0u);
    EXPECT_EQ(Tevra_Entity_System::GetPendingDestroyCount(), 0u);
}

// A target of 999 is the sender itself: the message reaches the entity's own server half, From its GUID.
TEST_F(Tevra_EntityTest, SendingToTheUnregisteredGuidReachesTheSendersServerHalf)
{
    TestServerEntity* pxEntity = TEVRA_NEW TestServerEntity();
    TestServerEntity* pxOther = TEVRA_NEW TestServerEntity();
    pxEntity->SendMessage(Tevra_Network::CreateMessage(TEST_MSG, 0, 0), TEVRA_GUID_UNREGISTERED);
    pxEntity->SendMessage(Tevra_Network::CreateMessage(TEST_MSG, 0, 0), pxOther->GetGuid());

    ASSERT_EQ(GuidsOf("message"), (std::vector<Tevra_Guid>{pxEntity->GetGuid(), pxOther->GetGuid()}));
    EXPECT_EQ(g_xEntityEvents[0].uFrom, pxEntity->GetGuid());
    EXPECT_EQ(g_xEntityEvents[1].uFrom, pxEntity->GetGuid());
}

// A client half built outside message delivery keeps 999 and is registered; what it sends is reported and still
// sent, From 999.
TEST_F(Tevra_EntityTest, ClientHalfWithoutGuidStaysUnregisteredAndItsSendsAreReported)
{
    TestClientEntity* pxEntity = TEVRA_NEW TestClientEntity();
    EXPECT_EQ(pxEntity->GetGuid(), TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(Tevra_Entity_System::GetNumberOfClientEntities(), 1u);

    AssertCapture xCapture;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEST_MSG, 0, 0);
    pxEntity->SendMessage(pxMessage, TEVRA_GUID_SERVER);
    EXPECT_TRUE(xCapture.HasMessage("Unregistered entity!"));
    ASSERT_EQ(GuidsOf("server handler").size(), 1u);
    EXPECT_EQ(g_xEntityEvents.back().uFrom, TEVRA_GUID_UNREGISTERED);
}

// A message ID no class of the entity knows is reported and left unhandled.
TEST_F(Tevra_EntityTest, UnknownMessageIsReportedAndNotHandled)
{
    TestServerEntity* pxServer = TEVRA_NEW TestServerEntity();
    TestClientEntity* pxClient = TEVRA_NEW TestClientEntity(pxServer->GetGuid());
    Tevra_Message xMessage;
    xMessage.Describe(0x8099, 0, pxServer->GetGuid(), 1000, 0.0f, nullptr, 0, false);

    AssertCapture xCapture;
    EXPECT_FALSE(pxServer->HandleMessage(&xMessage));
    EXPECT_FALSE(pxClient->HandleMessage(&xMessage));
    EXPECT_FALSE(pxClient->HandleMessage(nullptr));
    EXPECT_TRUE(xCapture.HasMessage("Unhandled message (To: 200000 From: 1000 ID:32921)"));
    EXPECT_TRUE(xCapture.HasMessage("pxMessage"));
    EXPECT_FALSE(pxServer->IsDestroyPending());
}

// A destruct marks the server half, which tells its client halves with one guaranteed destruct To 2 From its GUID;
// the client half marks itself, and the sweep deletes both.
TEST_F(Tevra_EntityTest, DestructReachesTheClientHalvesThroughOneGuaranteedMessage)
{
    StartNetwork(eRole::Host);
    ConnectMachine();
    TestServerEntity* pxServer = TEVRA_NEW TestServerEntity(100001);
    TestClientEntity* pxClient = TEVRA_NEW TestClientEntity(100001);

    SendTestMessage(100001, TEVRA_GUID_UNREGISTERED, TEVRA_MSG_DESTRUCT);
    EXPECT_TRUE(pxServer->IsDestroyPending());
    EXPECT_TRUE(pxClient->IsDestroyPending());

    Tevra_Network::FlushPending();
    u32 uDestructs = 0;
    for (const FakeSentMessage& xSent : m_pxTransport->m_xMessages)
    {
        if (xSent.uMessageId != TEVRA_MSG_DESTRUCT)
            continue;
        ++uDestructs;
        EXPECT_EQ(xSent.uTo, TEVRA_GUID_CLIENTENTITIES);
        EXPECT_EQ(xSent.uFrom, 100001u);
        EXPECT_TRUE(xSent.bGuaranteed);
    }
    EXPECT_EQ(uDestructs, 1u);

    Frame();
    EXPECT_EQ(CountOf("deleted", 100001), 2u);
}

// Destruction is the host's word: another machine's destruct is refused with the rate-limited report, whatever
// it names and whatever its players own, its own player included.
TEST_F(Tevra_EntityTest, RemoteDestructIsRefusedEvenForWhatTheSendersPlayersOwn)
{
    StartNetwork(eRole::Host);
    const s32 iMachine = ConnectMachine();
    const Tevra_Guid uRemotePlayer = Tevra_Network::GetMachinePlayer(iMachine, 0);
    TestServerEntity* pxEntity = TEVRA_NEW TestServerEntity(100001);
    TestServerEntity* pxOwner = TEVRA_NEW TestServerEntity(100002);
    TestServerEntity* pxPlayer = TEVRA_NEW TestServerEntity(uRemotePlayer);
    pxEntity->m_uOwner = 100002;
    pxOwner->m_uOwner = uRemotePlayer;

    struct Case
    {
        const char* pcName;
        Tevra_Guid uTo;
        Tevra_Guid uFrom;
    };
    const Case axCases[] = {
        {"an entity speaking for itself", 100001, 100001},
        {"the machine's player naming what it owns through another entity", 100001, uRemotePlayer},
        {"the machine's player naming what it owns", 100002, uRemotePlayer},
        {"the machine's player itself", uRemotePlayer, uRemotePlayer},
    };
    for (const Case& rxCase : axCases)
    {
        RemoteReportCapture xReports;
        FakeReceive(static_cast<u32>(iMachine), TEVRA_MSG_DESTRUCT, rxCase.uTo, rxCase.uFrom, {});
        Tevra_Network::Update();
        EXPECT_EQ(xReports.Count(), 1u) << rxCase.pcName;
        EXPECT_TRUE(xReports.LastStartsWith("message reserved to the host")) << rxCase.pcName;
        for (const TestServerEntity* pxServer : {pxEntity, pxOwner, pxPlayer})
            EXPECT_FALSE(pxServer->IsDestroyPending()) << rxCase.pcName;
    }
}

// Another machine may send any message ID: one no class of the entity handles is refused with the rate-limited
// report of remote input, never the assertion, and the entity plays on.
TEST_F(Tevra_EntityTest, AnotherMachinesUnhandledMessageIsReportedWithoutAnAssertion)
{
    StartNetwork(eRole::Host);
    const s32 iMachine = ConnectMachine();
    TestServerEntity* pxEntity = TEVRA_NEW TestServerEntity(100001);
    RemoteReportCapture xReports;
    // In its own player's name: the front routes it, and the entity has no use for it.
    const Tevra_Guid uPlayer = Tevra_Network::GetMachinePlayer(iMachine, 0);
    FakeReceive(static_cast<u32>(iMachine), 0x8099, 100001, uPlayer, {1, 2, 3, 4});
    Tevra_Network::Update();
    EXPECT_EQ(xReports.Count(), 1u);
    EXPECT_TRUE(xReports.LastStartsWith("Unhandled message (To: 100001 From: " + std::to_string(uPlayer) +
                                        " ID:32921) from machine"));
    EXPECT_FALSE(pxEntity->IsDestroyPending());
    Frame();
    EXPECT_EQ(CountOf("update", 100001), 1u);
}

// The project's extension sees messages first and is updated and deleted with its entity.
TEST_F(Tevra_EntityTest, ExtensionTakesMessagesFirstAndDiesWithItsEntity)
{
    s_uExtensionUpdates = 0;
    s_uExtensionsAlive = 0;
    Tevra_Project_Entity::Hooks xHooks;
    xHooks.pfnCreateServerExtension = [](u16 uClassification) -> Tevra_EntityExtension* {
        return uClassification == TEST_SERVER_CLASS ? TEVRA_NEW TestExtension() : nullptr;
    };
    Tevra_Project_Entity::SetHooks(xHooks);

    TestServerEntity* pxEntity = TEVRA_NEW TestServerEntity();
    ASSERT_NE(pxEntity->GetExtension(), nullptr);
    Tevra_Message xMessage;
    xMessage.Describe(TEST_MSG + 1, 0, pxEntity->GetGuid(), 999, 0.0f, nullptr, 0, false);
    EXPECT_TRUE(pxEntity->HandleMessage(&xMessage));
    Frame();
    EXPECT_EQ(s_uExtensionUpdates, 1u);

    pxEntity->Destroy();
    Frame();
    EXPECT_EQ(s_uExtensionsAlive, 0u);
}
