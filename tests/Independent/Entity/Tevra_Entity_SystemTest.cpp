#include "EntityTestSupport.h"

#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"

#include <algorithm>

namespace
{
class Tevra_Entity_SystemTest : public EntityTest
{
protected:
    static bool Deliver(u16 uMessageId, Tevra_Guid uFrom, u16 uClassification = 0)
    {
        Tevra_Message xMessage;
        xMessage.Describe(uMessageId, uClassification, TEVRA_GUID_CLIENTENTITIES, uFrom, 0.0f, nullptr, 0, true);
        return Tevra_Entity_System::DeliverMessageToClientEntity(&xMessage);
    }

    static std::vector<Tevra_Guid> Sorted(std::vector<Tevra_Guid> xGuids)
    {
        std::sort(xGuids.begin(), xGuids.end());
        return xGuids;
    }
};

// The game's hook for messages without a client half: counts them, and for TEST_MSG builds the half, which then
// takes the message's From.
u32 s_uUntargeted = 0;
bool HandleUntargeted(Tevra_Message* pxMessage)
{
    ++s_uUntargeted;
    if (pxMessage->GetMessageId() != TEST_MSG)
        return false;
    TestClientEntity* pxEntity = TEVRA_NEW TestClientEntity();
    pxEntity->HandleMessage(pxMessage);
    return true;
}

void InstallUntargetedHook()
{
    s_uUntargeted = 0;
    Tevra_Project_Entity::Hooks xHooks;
    xHooks.pfnHandleUntargetedMessage = HandleUntargeted;
    Tevra_Project_Entity::SetHooks(xHooks);
}
} // namespace

// The counters of run-time and tools GUIDs, their warnings near the end of a range, and what registering a GUID
// read from a file does to them.
TEST_F(Tevra_Entity_SystemTest, GuidCountersHandOutRegisterAndWarn)
{
    TestServerEntity* pxFirst = TEVRA_NEW TestServerEntity();
    TestServerEntity* pxSecond = TEVRA_NEW TestServerEntity();
    EXPECT_EQ(pxFirst->GetGuid(), 200000u);
    EXPECT_EQ(pxSecond->GetGuid(), 200001u);

    struct Case
    {
        Tevra_Guid uRegistered;
        Tevra_Guid uEntityFileCounter;
        Tevra_Guid uCutsceneFileCounter;
        bool bReported;
    };
    const Case axCases[] = {
        {120000, 120001, 150000, false}, // above the counter: one past it
        {110000, 120001, 150000, false}, // below: unchanged
        {150500, 120001, 150501, false}, // a cutscene file's
        {195000, 120001, 150501, true},  // never given out
        {99999, 120001, 150501, true},   // a player's
    };
    for (const Case& xCase : axCases)
    {
        InputRefusalCapture xCapture;
        Tevra_Entity_System::RegisterToolsGuid(xCase.uRegistered);
        EXPECT_EQ(Tevra_Entity_System::GetNextEntityFileGuid(), xCase.uEntityFileCounter) << xCase.uRegistered;
        EXPECT_EQ(Tevra_Entity_System::GetNextCutsceneFileGuid(), xCase.uCutsceneFileCounter) << xCase.uRegistered;
        EXPECT_EQ(xCapture.HasMessage("Unexpected tools guid value being registered"), xCase.bReported);
    }

    Tevra_Entity_System::RegisterToolsGuid(149987);
    {
        AssertCapture xCapture;
        EXPECT_EQ(Tevra_Entity_System::NextEntityFileGuid(), 149988u);
        EXPECT_EQ(xCapture.Count(), 0u);
        EXPECT_EQ(Tevra_Entity_System::NextEntityFileGuid(), 149989u);
        EXPECT_TRUE(xCapture.HasMessage("Running out of guids. Don't create any more entities"));
    }

    // A run-time GUID from a file moves the run-time counter past it; one below the range is reported.
    Tevra_Entity_System::CheckGameCreatedGuid(250000);
    EXPECT_EQ(Tevra_Entity_System::GetNextRunTimeGuid(), 250001u);
    Tevra_Entity_System::CheckGameCreatedGuid(240000);
    EXPECT_EQ(Tevra_Entity_System::GetNextRunTimeGuid(), 250001u);
    {
        AssertCapture xCapture;
        Tevra_Entity_System::CheckGameCreatedGuid(0xFFFFFFFFu);
        Tevra_Entity_System::CheckGameCreatedGuid(100);
        EXPECT_EQ(xCapture.Count(), 1u);
        EXPECT_EQ(Tevra_Entity_System::GetNextRunTimeGuid(), 250001u);
    }

    // The level reset starts every counter again.
    Tevra_Entity_System::ResetToolsGuids();
    Tevra_Entity_System::Reset();
    EXPECT_EQ(Tevra_Entity_System::GetNextRunTimeGuid(), 200000u);
    EXPECT_EQ(Tevra_Entity_System::GetNextEntityFileGuid(), 100000u);
    EXPECT_EQ(Tevra_Entity_System::GetNextCutsceneFileGuid(), 150000u);
    EXPECT_EQ(Tevra_Entity_System::GetNumberOfServerEntities(), 0u);
}

// 16 destroys use the stack; the 17th overflows it, and the sweep then deletes exactly the marked halves.
TEST_F(Tevra_Entity_SystemTest, MoreThanSixteenDestroysInAFrameDeleteExactlyTheMarkedEntities)
{
    std::vector<Tevra_Entity*> xEntities;
    for (Tevra_Guid u = 0; u < 20; ++u)
    {
        xEntities.push_back(TEVRA_NEW TestServerEntity(100000 + u));
        xEntities.push_back(TEVRA_NEW TestClientEntity(100000 + u));
    }
    std::vector<Tevra_Guid> xMarked;
    for (u32 u = 0; u < 17; ++u)
    {
        xEntities[u * 2 + (u % 2)]->Destroy();
        xMarked.push_back(xEntities[u * 2 + (u % 2)]->GetGuid());
        EXPECT_EQ(Tevra_Entity_System::HasPendingDestroyOverflowed(), u == 16) << u;
    }
    Frame();
    EXPECT_EQ(Sorted(GuidsOf("deleted")), Sorted(xMarked));
    EXPECT_EQ(Tevra_Entity_System::GetNumberOfServerEntities() + Tevra_Entity_System::GetNumberOfClientEntities(), 23u);
    EXPECT_FALSE(Tevra_Entity_System::HasPendingDestroyOverflowed());
    EXPECT_EQ(Tevra_Entity_System::GetPendingDestroyCount(), 0u);
}

// What a destructor marks during the sweep is deleted by the same sweep: stacked while the stack has room, found
// by the scan once it is full, so nothing marked stays registered.
TEST_F(Tevra_Entity_SystemTest, EntitiesMarkedByDestructorsDuringTheSweepAreDeletedByIt)
{
    for (const u32 uOthers : {0u, 15u})
    {
        g_xEntityEvents.clear();
        TestServerEntity* pxFirst = TEVRA_NEW TestServerEntity();
        TestServerEntity* pxSecond = TEVRA_NEW TestServerEntity();
        TestClientEntity* pxThird = TEVRA_NEW TestClientEntity();
        pxFirst->m_xOnDelete = [pxSecond]() { pxSecond->Destroy(); };
        pxSecond->m_xOnDelete = [pxThird]() { pxThird->Destroy(); };
        pxFirst->Destroy();
        for (u32 u = 0; u < uOthers; ++u)
            (TEVRA_NEW TestServerEntity())->Destroy();

        Frame();
        EXPECT_EQ(GuidsOf("deleted").size(), 3u + uOthers) << uOthers;
        EXPECT_EQ(Tevra_Entity_System::GetNumberOfServerEntities(), 0u) << uOthers;
        EXPECT_EQ(Tevra_Entity_System::GetNumberOfClientEntities(), 0u) << uOthers;
        EXPECT_EQ(Tevra_Entity_System::GetPendingDestroyCount(), 0u);
        EXPECT_FALSE(Tevra_Entity_System::HasPendingDestroyOverflowed());
    }
}

// An entity deleted outside the sweep leaves the stack, so the sweep never meets it.
TEST_F(Tevra_Entity_SystemTest, EntityDeletedBeforeTheSweepLeavesTheStack)
{
    TestServerEntity* pxGone = TEVRA_NEW TestServerEntity();
    TestServerEntity* pxStays = TEVRA_NEW TestServerEntity();
    pxGone->Destroy();
    pxStays->Destroy();
    TEVRA_DELETE(pxGone);
    EXPECT_EQ(Tevra_Entity_System::GetPendingDestroyCount(), 1u);
    Frame();
    EXPECT_EQ(GuidsOf("deleted"), (std::vector<Tevra_Guid>{200000, 200001}));
}

// With other machines taking part, a late message from the server half of a destroyed client half is dropped
// for at least 5 seconds (it would otherwise build the half again), and reaches the routing after 10.
TEST_F(Tevra_Entity_SystemTest, LateMessageToADestroyedClientHalfIsDroppedWhileRemembered)
{
    StartNetwork(eRole::Host);
    InstallUntargetedHook();
    for (Tevra_Guid u = 0; u < 3; ++u)
        (TEVRA_NEW TestClientEntity(100000 + u))->Destroy();
    Frame();
    ASSERT_EQ(Tevra_Entity_System::GetNumberOfClientEntities(), 0u);

    // Each GUID stays remembered between 5 and 10 seconds, however the swaps fall.
    f32 fSeconds = 0.0f;
    while (fSeconds < 4.9f)
    {
        EXPECT_FALSE(Deliver(TEST_MSG, 100000));
        Frame(100);
        fSeconds += 0.1f;
    }
    EXPECT_EQ(s_uUntargeted, 0u);
    while (fSeconds < 10.2f)
    {
        Frame(100);
        fSeconds += 0.1f;
    }
    EXPECT_TRUE(Deliver(TEST_MSG, 100001));
    EXPECT_EQ(s_uUntargeted, 1u);
    // The half the routing built took the message's From.
    EXPECT_NE(Tevra_Entity_System::FindClientEntity(100001), nullptr);
}

// Without other machines nothing is remembered: a destruct for a missing client half is simply done.
TEST_F(Tevra_Entity_SystemTest, DestructForAMissingClientHalfIsDoneAndRemembersNothingLocally)
{
    EXPECT_TRUE(Deliver(TEVRA_MSG_DESTRUCT, 100000));
    EXPECT_FALSE(Tevra_Entity_System::IsGuidRecentlyDestroyed(100000));

    StartNetwork(eRole::Host);
    EXPECT_TRUE(Deliver(TEVRA_MSG_DESTRUCT, 100000));
    EXPECT_TRUE(Tevra_Entity_System::IsGuidRecentlyDestroyed(100000));
    EXPECT_FALSE(Tevra_Entity_System::IsGuidRecentlyDestroyed(TEVRA_GUID_UNREGISTERED));
}

// The engine's own answers for messages without a client half.
TEST_F(Tevra_Entity_SystemTest, UntargetedMessagesAreDroppedOrReportedByTheirId)
{
    struct Case
    {
        u16 uMessageId;
        u16 uClassification;
        bool bResult;
        bool bReported;
    };
    const Case axCases[] = {
        {TEVRA_MSG_ACTIVATE, TevraEntityClass_PFX_Effect, true, false},
        {TEVRA_MSG_DEACTIVATE, 10, true, false},
        {82, TevraEntityClass_PFX_Effect, true, false},
        {TEVRA_MSG_ACTIVATE, TevraEntityClass_Door, false, true},
        {TEVRA_MSG_CLIENTUPDATE, 0, false, true},
        {TEVRA_MSG_CUTSCENE_SETOPTIONS, 0, true, false},
        {56, 0, true, false},
        {0x8050, 0, false, true},
    };
    // From a level entity or one a record named (its client half may be missing because its record was refused)
    // a message nothing takes is an input refusal; from an entity made at run time it is the program's own fault.
    Tevra_Entity_System::NoteRecordGuid(1500);
    Tevra_Entity_System::NoteRecordGuid(TEVRA_GUID_FIRST_RUNTIME + 7);
    for (const Tevra_Guid uFrom : {TEVRA_GUID_FIRST_ENTITY_FILE, Tevra_Guid(1500), TEVRA_GUID_FIRST_RUNTIME + 7})
    {
        for (const Case& xCase : axCases)
        {
            InputRefusalCapture xRefusals;
            EXPECT_EQ(Deliver(xCase.uMessageId, uFrom, xCase.uClassification), xCase.bResult) << xCase.uMessageId;
            EXPECT_EQ(xRefusals.HasMessage("which has no client half here"), xCase.bReported) << xCase.uMessageId;
        }
    }
    {
        AssertCapture xCapture;
        EXPECT_FALSE(Deliver(0x8050, TEVRA_GUID_FIRST_RUNTIME, 0));
        EXPECT_TRUE(xCapture.HasMessage("Message not handled"));
    }
    EXPECT_EQ(Tevra_Entity_System::GetPendingClientGuid(), TEVRA_GUID_UNREGISTERED);

    // The game's hook may not take a destruct.
    Tevra_Project_Entity::Hooks xHooks;
    xHooks.pfnHandleUntargetedMessage = [](Tevra_Message*) { return true; };
    Tevra_Project_Entity::SetHooks(xHooks);
    AssertCapture xCapture;
    EXPECT_TRUE(Deliver(TEVRA_MSG_DESTRUCT, 100000));
    EXPECT_TRUE(xCapture.HasMessage("Tevra destruct message shouldn't be handled by project code"));
}

// Client halves: a live one gets the message, a destroy-pending one swallows it.
TEST_F(Tevra_Entity_SystemTest, ClientHalvesGetTheirMessagesUntilMarked)
{
    TestClientEntity* pxEntity = TEVRA_NEW TestClientEntity(100000);
    EXPECT_TRUE(Deliver(TEST_MSG, 100000));
    pxEntity->Destroy();
    EXPECT_TRUE(Deliver(TEST_MSG, 100000));
    EXPECT_EQ(CountOf("message", 100000), 1u);

    // The game's filter may swallow what reaches client halves.
    Tevra_Network_ProjectHooks xFilter;
    xFilter.pfnAcceptMessage = [](const Tevra_Message*) { return false; };
    Tevra_Network::SetProjectHooks(xFilter);
    TEVRA_NEW TestClientEntity(100001);
    EXPECT_TRUE(Deliver(TEST_MSG, 100001));
    EXPECT_EQ(CountOf("message", 100001), 0u);
    Tevra_Network::SetProjectHooks({});
}

// On the server, a message for a GUID without a live server half is dropped without a report.
TEST_F(Tevra_Entity_SystemTest, ServerMessageForAMissingOrMarkedEntityIsDroppedSilently)
{
    TestServerEntity* pxEntity = TEVRA_NEW TestServerEntity(100000);
    pxEntity->Destroy();
    Tevra_Message xMessage;
    xMessage.Describe(TEST_MSG, 0, 100000, TEVRA_GUID_UNREGISTERED, 0.0f, nullptr, 0, false);
    EXPECT_FALSE(Tevra_Entity_System::DeliverMessageToServerEntity(&xMessage));
    xMessage.Describe(TEST_MSG, 0, 100001, TEVRA_GUID_UNREGISTERED, 0.0f, nullptr, 0, false);
    EXPECT_FALSE(Tevra_Entity_System::DeliverMessageToServerEntity(&xMessage));
    // Through the front as well.
    SendTestMessage(100000, TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(GuidsOf("message").size(), 0u);
}

// A frame updates the server halves in ascending classification (not destroy-pending ones), then the client
// updateables (destroy-pending ones included), then sweeps.
TEST_F(Tevra_Entity_SystemTest, FrameUpdatesServerHalvesByClassificationThenClientUpdateables)
{
    TestServerEntity* pxLate = TEVRA_NEW TestServerEntity(100001, 0x8005);
    TEVRA_NEW TestServerEntity(100002, 0x8003);
    TestServerEntity* pxMarked = TEVRA_NEW TestServerEntity(100003, 0x8004);
    TestClientEntity* pxClient = TEVRA_NEW TestClientEntity(100004);
    TEVRA_NEW TestClientEntity(100005);
    Tevra_Entity_System::AddClientUpdateable(pxClient);
    pxMarked->Destroy();
    // A server half made during the updates is updated from the next frame on.
    pxLate->m_xOnUpdate = [pxLate]() {
        pxLate->m_xOnUpdate = nullptr;
        TEVRA_NEW TestServerEntity(100006, 0x8001);
    };

    Frame();
    EXPECT_EQ(GuidsOf("update"), (std::vector<Tevra_Guid>{100002, 100001}));
    EXPECT_EQ(GuidsOf("client entity update"), (std::vector<Tevra_Guid>{100004}));
    EXPECT_EQ(GuidsOf("deleted"), (std::vector<Tevra_Guid>{100003}));

    g_xEntityEvents.clear();
    pxClient->Destroy();
    Frame();
    EXPECT_EQ(GuidsOf("update"), (std::vector<Tevra_Guid>{100006, 100002, 100001}));
    EXPECT_EQ(GuidsOf("client entity update"), (std::vector<Tevra_Guid>{100004}));
    EXPECT_EQ(GuidsOf("deleted"), (std::vector<Tevra_Guid>{100004}));
}

// A client machine does not update server halves (a glass server half may exist there).
TEST_F(Tevra_Entity_SystemTest, ClientMachineUpdatesNoServerHalves)
{
    StartNetwork(eRole::Client);
    TEVRA_NEW TestServerEntity(100000, TevraEntityClass_Glass);
    {
        AssertCapture xCapture;
        TEVRA_NEW TestServerEntity(100001);
        EXPECT_TRUE(xCapture.HasMessage("creating server entity on non-server machine"));
    }
    Frame();
    EXPECT_EQ(GuidsOf("update").size(), 0u);
}

// Local players: deliveries To one player, all of them and all but the sender, and a level change keeps them.
TEST_F(Tevra_Entity_SystemTest, PlayersGetTheirMessagesAndSurviveTheLevelReset)
{
    TestPlayer* pxFirst = TEVRA_NEW TestPlayer(1000);
    TestPlayer* pxSecond = TEVRA_NEW TestPlayer(1001);
    TEVRA_NEW TestServerEntity(100000);
    TEVRA_NEW TestClientEntity(100000);

    SendTestMessage(TEVRA_GUID_ALLPLAYERS, 1000);
    SendTestMessage(TEVRA_GUID_OTHERPLAYERS, 1000);
    SendTestMessage(TEVRA_GUID_LOCALSENDERPLAYER, 1000);
    EXPECT_EQ(CountOf("message", 1000), 2u);
    EXPECT_EQ(CountOf("message", 1001), 2u);
    {
        AssertCapture xCapture;
        SendTestMessage(TEVRA_GUID_LOCALSENDERPLAYER, 1005);
        EXPECT_TRUE(xCapture.HasMessage("No player with that ID"));
    }

    Tevra_Entity_System::ResetToolsGuids();
    Tevra_Entity_System::Reset();
    EXPECT_EQ(GuidsOf("deleted"), (std::vector<Tevra_Guid>{100000, 100000}));
    EXPECT_EQ(Tevra_Entity_System::GetNumberOfClientEntities(), 2u);
    EXPECT_EQ(Tevra_Entity_System::FindClientEntity(1000), pxFirst);
    EXPECT_EQ(Tevra_Entity_System::GetNumberOfServerEntities(), 0u);

    g_xEntityEvents.clear();
    Tevra_Entity_System::RenderEntities();
    EXPECT_EQ(Sorted(GuidsOf("render")), (std::vector<Tevra_Guid>{1000, 1001}));

    // Their owner deletes them; they leave the registry themselves.
    TEVRA_DELETE(pxFirst);
    TEVRA_DELETE(pxSecond);
    EXPECT_EQ(Tevra_Entity_System::GetNumberOfClientEntities(), 0u);
    EXPECT_EQ(Tevra_Entity_System::FindPlayer(1000), nullptr);
}

// At most four players survive a level change; a fifth is reported and deleted with the rest.
TEST_F(Tevra_Entity_SystemTest, AFifthPlayerIsLostAtTheLevelReset)
{
    for (Tevra_Guid u = 0; u < 5; ++u)
        TEVRA_NEW TestPlayer(1000 + u);
    {
        AssertCapture xCapture;
        Tevra_Entity_System::Reset();
        EXPECT_TRUE(xCapture.HasMessage("More players here than expected"));
    }
    EXPECT_EQ(Tevra_Entity_System::GetNumberOfClientEntities(), 4u);
    EXPECT_EQ(GuidsOf("deleted").size(), 1u);
    for (Tevra_Guid u = 0; u < 5; ++u)
    {
        Tevra_Entity* pxPlayer = Tevra_Entity_System::FindPlayer(1000 + u);
        TEVRA_DELETE(pxPlayer);
    }
}

// Render draws every visible renderable that is not destroy-pending; one may hide itself while it draws.
TEST_F(Tevra_Entity_SystemTest, RenderDrawsVisibleLiveRenderables)
{
    TestClientEntity* pxHidden = TEVRA_NEW TestClientEntity(100000);
    TestClientEntity* pxMarked = TEVRA_NEW TestClientEntity(100001);
    TestClientEntity* pxShy = TEVRA_NEW TestClientEntity(100002);
    TEVRA_NEW TestClientEntity(100003);
    pxHidden->SetHidden(true);
    pxMarked->Destroy();
    pxShy->m_xOnRender = [pxShy]() { pxShy->SetHiddenByServer(true); };

    Tevra_Entity_System::RenderEntities();
    EXPECT_EQ(Sorted(GuidsOf("render")), (std::vector<Tevra_Guid>{100002, 100003}));
    g_xEntityEvents.clear();
    Tevra_Entity_System::RenderEntities();
    EXPECT_EQ(GuidsOf("render"), (std::vector<Tevra_Guid>{100003}));

    // The pass is opened before the first renderable draws and closed after the last (the sorted queue's hooks).
    g_xEntityEvents.clear();
    Tevra_Entity_System::SetRenderPassHooks([] { g_xEntityEvents.push_back({"open", 0, 0, 0, {}}); },
                                            [] { g_xEntityEvents.push_back({"close", 0, 0, 0, {}}); });
    Tevra_Entity_System::RenderEntities();
    Tevra_Entity_System::SetRenderPassHooks(nullptr, nullptr);
    ASSERT_EQ(g_xEntityEvents.size(), 3u);
    EXPECT_EQ(g_xEntityEvents[0].xWhat, "open");
    EXPECT_EQ(g_xEntityEvents[1].xWhat, "render");
    EXPECT_EQ(g_xEntityEvents[2].xWhat, "close");
}

// The update period of an update message: the game's, or 5 seconds.
TEST_F(Tevra_Entity_SystemTest, UpdatePeriodFallsBackToFiveSeconds)
{
    EXPECT_EQ(Tevra_Entity_System::GetUpdatePeriod(TEVRA_MSG_CLIENTUPDATE, TevraEntityClass_Door), 5.0f);
    Tevra_Project_Entity::Hooks xHooks;
    xHooks.pfnGetUpdatePeriod = [](u16, u16 uClassification) { return uClassification == 0x8001 ? 0.5f : 0.0f; };
    Tevra_Project_Entity::SetHooks(xHooks);
    EXPECT_EQ(Tevra_Entity_System::GetUpdatePeriod(TEVRA_MSG_CLIENTUPDATE, 0x8001), 0.5f);
    EXPECT_EQ(Tevra_Entity_System::GetUpdatePeriod(TEVRA_MSG_CLIENTUPDATE, 0x8002), 5.0f);
}

// The layout of an update message: the game's hook first, then the engine's own kinds.
TEST_F(Tevra_Entity_SystemTest, UpdateMessageLayoutsFallBackToTheEngineKinds)
{
    struct Case
    {
        u16 uMessageId;
        u16 uClassification;
        bool bRegistered;
    };
    const Case axCases[] = {
        {TEVRA_MSG_CLIENTUPDATE, TevraEntityClass_StaticObject, true},
        {TEVRA_MSG_CLIENTUPDATE, TevraEntityClass_AdvancedLight, true},
        {TEVRA_MSG_CLIENTUPDATE, TevraEntityClass_Door, true},
        {TEVRA_MSG_CLIENTUPDATE, TevraEntityClass_SwitchObject, true},
        {TEVRA_MSG_CLIENTUPDATE, TevraEntityClass_Lift, true},
        {TEVRA_MSG_CLIENTUPDATE, 0x8001, true}, // the game's
        {TEVRA_MSG_CLIENTUPDATE, 0x8002, false},
        {TEVRA_MSG_PICKUP_CLIENTUPDATE, TevraEntityClass_PickupObject, true},
        {TEVRA_MSG_PICKUP_CLIENTUPDATE, 0x8002, true},
        {TEVRA_MSG_DESTRUCT, TevraEntityClass_StaticObject, false},
    };
    Tevra_Project_Entity::Hooks xHooks;
    xHooks.pfnRegisterUpdateMessage = [](u16 uMessageId, u16 uClassification)
    { return uMessageId == TEVRA_MSG_CLIENTUPDATE && uClassification == 0x8001; };
    Tevra_Project_Entity::SetHooks(xHooks);
    for (const Case& xCase : axCases)
        EXPECT_EQ(Tevra_Entity_System::RegisterUpdateMessage(xCase.uMessageId, xCase.uClassification), xCase.bRegistered)
            << xCase.uMessageId << " / " << xCase.uClassification;
    // The static object's layout is made for it.
    EXPECT_NE(Tevra_NetMsg::FindNetMsgObject(TEVRA_MSG_CLIENTUPDATE, TevraEntityClass_StaticObject), nullptr);
    Tevra_NetMsg::DestroyAll();
}
