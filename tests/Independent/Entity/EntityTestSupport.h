#pragma once
// Test support for the entity framework: a fixture that runs the systems an entity needs (the classified-list
// pools, a test clock, the network front in a chosen role, the entity system, the static messages), and small
// test kinds that record what happens to them.

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Entity/Tevra_Entity_Renderable.h"
#include "Independent/Entity/Tevra_Entity_Server.h"

#include "Support/FakeNetworkTransport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Tevra_Message;

constexpr u16 TEST_SERVER_CLASS = 0x8001;
constexpr u16 TEST_CLIENT_CLASS = 0x8002;
constexpr u16 TEST_MSG = 0x8010;

// What the test kinds and handlers saw, in order.
struct EntityEvent
{
    std::string xWhat;   // "update", "render", "message", "deleted", "client update", "server handler"
    Tevra_Guid uGuid;    // the entity's GUID (the handler's: 0)
    u16 uMessageId;
    Tevra_Guid uFrom;
    std::vector<u8> xData;
};
extern std::vector<EntityEvent> g_xEntityEvents;
// "what:guid" of every event of one kind, in order.
std::vector<Tevra_Guid> GuidsOf(const char* pcWhat);
u32 CountOf(const char* pcWhat, Tevra_Guid uGuid);

class TestServerEntity : public virtual Tevra_Entity_Server
{
public:
    explicit TestServerEntity(Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED, u16 uClassification = TEST_SERVER_CLASS);
    ~TestServerEntity() override;

    void Update() override;
    bool HandleMessage(Tevra_Message* pxMessage) override;
    void SendClientUpdate() override;
    Tevra_Guid GetOwnerGuid() const override { return m_uOwner; }

    Tevra_Guid m_uOwner = TEVRA_GUID_UNREGISTERED;
    std::function<void()> m_xOnUpdate;
    std::function<void()> m_xOnDelete;
};

// Renderables take the pending client GUID, as the loaders give it: the tag sets it before the bases are built.
struct PendingClientGuid
{
    explicit PendingClientGuid(Tevra_Guid uGuid);
};

class TestClientEntity : public Tevra_Entity_Renderable
{
public:
    TestClientEntity();
    explicit TestClientEntity(Tevra_Guid uGuid) : TestClientEntity(PendingClientGuid(uGuid)) {}
    explicit TestClientEntity(PendingClientGuid);
    ~TestClientEntity() override;

    void Render() override;
    void Update() override;
    bool HandleMessage(Tevra_Message* pxMessage) override;
    void SetEntityCurrentlyMoving(bool bMoving) override;

    u32 m_uMovingCalls = 0;
    std::function<void()> m_xOnDelete;
    std::function<void()> m_xOnRender;
};

// A local player's client half: in the player list while it lives.
class TestPlayer : public TestClientEntity
{
public:
    explicit TestPlayer(Tevra_Guid uGuid);
    ~TestPlayer() override;
};

// Sends a message from this machine; From and To as given.
void SendTestMessage(Tevra_Guid uTo, Tevra_Guid uFrom, u16 uMessageId = TEST_MSG);

class EntityTest : public ::testing::Test
{
protected:
    enum class eRole
    {
        SinglePlayer, // a server with one local player, no external network
        Host,         // a server with one local player and the external network
        Dedicated,    // a server without local players, with the external network
        Client,       // a client of a remote host
    };

    void SetUp() override;
    void TearDown() override;

    // Restarts the network front in another role (the entity system keeps running).
    void StartNetwork(eRole eNetworkRole);
    // A frame of the given length: the clock, then the entity system's update.
    void Frame(u32 uMilliseconds = 16);
    // Only the clock.
    void Tick(u32 uMilliseconds = 16);
    void SetGlobalTime(f32 fTime);
    // A remote machine of one player joins the host; its slot.
    s32 ConnectMachine();

    TestClock m_xClock;
    std::unique_ptr<FakeNetworkTransport> m_pxTransport;
};
