/*
 * Runs the entity system with a test clock and a network in a chosen role, and logs what happens
 * to the test entities in one global list. The network handlers and the test entities add to
 * g_xEntityEvents through Record, and GuidsOf and CountOf read it back; SetUp empties it, so
 * events never reach the next test. SetUp starts the list pools, the network, the entity system
 * and the static messages in that order. TearDown shuts the entity system down while the network
 * and the pools still exist.
 */
#include "EntityTestSupport.h"

#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"

std::vector<EntityEvent> g_xEntityEvents;

namespace
{
void Record(const char* pcWhat, Tevra_Guid uGuid, const Tevra_Message* pxMessage = nullptr)
{
    // Events without a message keep these values: message ID 0, an unregistered sender and no
    // data.
    EntityEvent xEvent{pcWhat, uGuid, 0, TEVRA_GUID_UNREGISTERED, {}};
    if (pxMessage)
    {
        xEvent.uMessageId = pxMessage->GetMessageId();
        xEvent.uFrom = pxMessage->GetFrom();
        // A message without data may have no buffer, so the bytes are copied only when there is a
        // pointer. The copy lets the event outlive the message.
        const u8* puData = static_cast<const u8*>(pxMessage->GetConstData());
        if (puData)
            xEvent.xData.assign(puData, puData + pxMessage->GetDataSize());
    }
    g_xEntityEvents.push_back(xEvent);
}

bool ServerHandler(Tevra_Message* pxMessage)
{
    // A handler has no entity of its own, so the event carries the GUID the message was addressed
    // to.
    Record("server handler", pxMessage->GetTo(), pxMessage);
    return true;
}

bool ClientHandler(Tevra_Message* pxMessage)
{
    Record("client handler", pxMessage->GetTo(), pxMessage);
    return true;
}
} // namespace

// An entity appears once for each matching event, so repeated events show up as duplicates, in the
// order they happened.
std::vector<Tevra_Guid> GuidsOf(const char* pcWhat)
{
    std::vector<Tevra_Guid> xGuids;
    for (const EntityEvent& xEvent : g_xEntityEvents)
    {
        if (xEvent.xWhat == pcWhat)
            xGuids.push_back(xEvent.uGuid);
    }
    return xGuids;
}

u32 CountOf(const char* pcWhat, Tevra_Guid uGuid)
{
    u32 uCount = 0;
    for (const EntityEvent& xEvent : g_xEntityEvents)
        uCount += xEvent.xWhat == pcWhat && xEvent.uGuid == uGuid ? 1u : 0u;
    return uCount;
}

// ---------------------------------------------------------------------------------------------------------------
// Test kinds
// ---------------------------------------------------------------------------------------------------------------
TestServerEntity::TestServerEntity(Tevra_Guid uGuid, u16 uClassification)
    : Tevra_Entity_Server(uGuid, uClassification)
{
}

TestServerEntity::~TestServerEntity()
{
    // Logged first, while the base classes are still intact and GetGuid still answers; the test's
    // own callback runs after that.
    Record("deleted", GetGuid());
    if (m_xOnDelete)
        m_xOnDelete();
}

void TestServerEntity::Update()
{
    Record("update", GetGuid());
    // The callback runs before the base update, so it sees the entity as the frame found it.
    if (m_xOnUpdate)
        m_xOnUpdate();
    Tevra_Entity_Server::Update();
}

bool TestServerEntity::HandleMessage(Tevra_Message* pxMessage)
{
    // Only TEST_MSG is logged and ends here. Everything else, a null message included, goes on to
    // the base class.
    if (pxMessage && pxMessage->GetMessageId() == TEST_MSG)
    {
        Record("message", GetGuid(), pxMessage);
        return true;
    }
    return Tevra_Entity_Server::HandleMessage(pxMessage);
}

void TestServerEntity::SendClientUpdate()
{
    // The base class is not called, so an update request is counted but sends nothing.
    Record("client update", GetGuid());
}

TestClientEntity::TestClientEntity()
{
    SetClassification(TEST_CLIENT_CLASS);
}

PendingClientGuid::PendingClientGuid(Tevra_Guid uGuid)
{
    Tevra_Entity_System::SetPendingClientGuid(uGuid);
}

TestClientEntity::TestClientEntity(PendingClientGuid)
{
    // The tag is not read: constructing it has already set the pending GUID that the base class
    // takes up.
    SetClassification(TEST_CLIENT_CLASS);
}

TestClientEntity::~TestClientEntity()
{
    Record("deleted", GetGuid());
    if (m_xOnDelete)
        m_xOnDelete();
}

void TestClientEntity::Render()
{
    Record("render", GetGuid());
    if (m_xOnRender)
        m_xOnRender();
}

void TestClientEntity::Update()
{
    Record("client entity update", GetGuid());
}

bool TestClientEntity::HandleMessage(Tevra_Message* pxMessage)
{
    if (pxMessage && pxMessage->GetMessageId() == TEST_MSG)
    {
        Record("message", GetGuid(), pxMessage);
        return true;
    }
    return Tevra_Entity_Renderable::HandleMessage(pxMessage);
}

void TestClientEntity::SetEntityCurrentlyMoving(bool bMoving)
{
    // Counts every call, also those that repeat the current state.
    ++m_uMovingCalls;
    StoreCurrentlyMoving(bMoving);
}

TestPlayer::TestPlayer(Tevra_Guid uGuid)
    : TestClientEntity(uGuid)
{
    Tevra_Entity_System::AddPlayer(this);
}

TestPlayer::~TestPlayer()
{
    // Runs before the base destructor, so the player has already left the list when "deleted" is
    // logged and the delete callback runs.
    Tevra_Entity_System::RemovePlayer(this);
}

void SendTestMessage(Tevra_Guid uTo, Tevra_Guid uFrom, u16 uMessageId)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, 0, 0);
    // A failed ASSERT leaves only this function; the calling test carries on.
    ASSERT_NE(pxMessage, nullptr);
    pxMessage->SetTo(uTo);
    pxMessage->SetFrom(uFrom);
    Tevra_Network::SendToServer(pxMessage, true, true);
}

// ---------------------------------------------------------------------------------------------------------------
// EntityTest
// ---------------------------------------------------------------------------------------------------------------
void EntityTest::SetUp()
{
    g_xEntityEvents.clear();
    Tevra_ClassifiedList_System::Initialise();
    StartNetwork(eRole::SinglePlayer);
    Tevra_Entity_System::Init();
    Tevra_StaticMessage_System::Initialise();
}

void EntityTest::TearDown()
{
    Tevra_Entity_System::Shutdown();
    Tevra_StaticMessage_System::Shutdown();
    // The hooks and the time scale below are global, so both are put back for the next test.
    Tevra_Project_Entity::SetHooks({});
    m_pxTransport.reset();
    if (Tevra_Network::IsNetworkInitialised())
        Tevra_Network::Stop();
    Tevra_Timers::SetGameTimeScale(1.0f);
    Tevra_ClassifiedList_System::Shutdown();
}

void EntityTest::StartNetwork(eRole eNetworkRole)
{
    m_pxTransport.reset();
    // SetUp also comes through here when nothing is running yet, hence the check before Stop.
    if (Tevra_Network::IsNetworkInitialised())
        Tevra_Network::Stop();
    switch (eNetworkRole)
    {
    case eRole::SinglePlayer:
        ASSERT_TRUE(Tevra_Network::Start(false, true, ServerHandler, ClientHandler, 1, 8, 1, nullptr));
        break;
    case eRole::Host:
        // The roles with an external network create the transport before Start. Single player
        // leaves the pointer null, which ConnectMachine allows for.
        m_pxTransport = std::make_unique<FakeNetworkTransport>();
        ASSERT_TRUE(Tevra_Network::Start(true, true, ServerHandler, ClientHandler, 1, 8, 4, nullptr));
        break;
    case eRole::Dedicated:
        m_pxTransport = std::make_unique<FakeNetworkTransport>();
        ASSERT_TRUE(Tevra_Network::Start(true, true, ServerHandler, ClientHandler, 0, 8, 4, nullptr));
        break;
    case eRole::Client:
        m_pxTransport = std::make_unique<FakeNetworkTransport>();
        // No server runs on a client machine, so there is no server handler to pass.
        ASSERT_TRUE(Tevra_Network::Start(true, false, nullptr, ClientHandler, 1, 8, 4, "127.0.0.1"));
        break;
    }
}

void EntityTest::Tick(u32 uMilliseconds)
{
    m_xClock.AdvanceMs(uMilliseconds);
    Tevra_Timers::UpdateFrameTime();
}

void EntityTest::Frame(u32 uMilliseconds)
{
    // The clock moves first, so the entities update with the new frame's time.
    Tick(uMilliseconds);
    Tevra_Entity_System::Update();
}

void EntityTest::SetGlobalTime(f32 fTime)
{
    Tevra_Timers::AddFrameTimeSample(fTime, 0.0f, true);
}

s32 EntityTest::ConnectMachine()
{
    const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
    Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0x7F000001, 4000, nullptr, 0);
    // What the join itself sends is pushed out and then cleared from the transport, so a test sees
    // only the traffic that it causes afterwards.
    Tevra_Network::FlushPending();
    if (m_pxTransport)
        m_pxTransport->Clear();
    return iMachine;
}
