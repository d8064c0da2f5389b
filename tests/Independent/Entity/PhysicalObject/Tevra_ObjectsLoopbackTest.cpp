// Doors, lifts and switches between two processes over the real UDP transport on loopback. A child process hosts a
// dedicated server with one door, one lift and one switch. This process joins as a client with no client halves:
// the first update of each object makes it ask for the object's create message (as the game does), and the create
// message builds the client half. Once all three have been asked for, the host opens the door, calls the lift to
// its other stop and uses the switch, lets the updates flow and ends. The client halves must show what the host
// did: the door open at its open place, the lift stopped at its stop, the switch used.

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_Door.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_Lift.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_Switch.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Door.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Lift.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Switch.h"
#include "Independent/Entity/Tevra_Dynamic_Extents.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_NetMsg_System.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Startup/Tevra_EngineLinks.h"
#include "Support/LoopbackHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
using Door = Tevra_ServerEntity_Door;
using Lift = Tevra_ServerEntity_Lift;
using Switch = Tevra_ServerEntity_Switch;

constexpr Tevra_Guid DOOR_GUID = 100051;
constexpr Tevra_Guid LIFT_GUID = 100052;
constexpr Tevra_Guid SWITCH_GUID = 100053;
constexpr u32 OBJECTS_HOST_SECONDS = 30;
constexpr u16 OBJECTS_PLAYER_CLASS = 0x8001; // the game's player kind, which the update packages name in short

u32 s_uCreatesSent = 0;

// The host's kinds count the create messages they answer.
class HostDoor : public Door
{
public:
    explicit HostDoor(Tevra_Guid uGuid) : Tevra_Entity_Server(uGuid, TevraEntityClass_Door), Door(uGuid) {}
    void SendCreateMessage(Tevra_Guid uClient) override { Door::SendCreateMessage(uClient), ++s_uCreatesSent; }
};
class HostLift : public Lift
{
public:
    explicit HostLift(Tevra_Guid uGuid) : Tevra_Entity_Server(uGuid, TevraEntityClass_Lift), Lift(uGuid) {}
    void SendCreateMessage(Tevra_Guid uClient) override { Lift::SendCreateMessage(uClient), ++s_uCreatesSent; }
};
class HostSwitch : public Switch
{
public:
    explicit HostSwitch(Tevra_Guid uGuid) : Tevra_Entity_Server(uGuid, TevraEntityClass_SwitchObject), Switch(uGuid) {}
    void SendCreateMessage(Tevra_Guid uClient) override { Switch::SendCreateMessage(uClient), ++s_uCreatesSent; }
};

bool ObjectsHandler(Tevra_Message*)
{
    return true;
}

// The client's part of the game: an update of an object without a client half asks for its create message (once);
// a create message builds the half and hands it the message.
std::set<Tevra_Guid> s_xAsked;
bool HandleUntargeted(Tevra_Message* pxMessage)
{
    switch (pxMessage->GetMessageId())
    {
    case TEVRA_MSG_CLIENTUPDATE:
    {
        if (!s_xAsked.insert(pxMessage->GetFrom()).second)
            return true;
        Tevra_Message* pxRequest = Tevra_Network::CreateMessage(TEVRA_MSG_REQUESTCREATE, 0, 0);
        if (!pxRequest)
            return true;
        pxRequest->SetGuaranteed(true);
        pxRequest->SetTo(pxMessage->GetFrom());
        pxRequest->SetFrom(Tevra_Network::GetClientGuid());
        Tevra_Network::SendToServer(pxRequest, true, true);
        return true;
    }
    case TEVRA_MSG_DOOR_CREATE:
        TEVRA_NEW Tevra_ClientEntity_Door();
        break;
    case TEVRA_MSG_LIFT_CREATE:
        TEVRA_NEW Tevra_ClientEntity_Lift();
        break;
    case TEVRA_MSG_SWITCH_CREATE:
        TEVRA_NEW Tevra_ClientEntity_Switch();
        break;
    default:
        return false;
    }
    return Tevra_Entity_System::DeliverMessageToClientEntity(pxMessage);
}

void StartEngine()
{
    Tevra_ClassifiedList_System::Initialise();
    Tevra_Entity_System::Init();
    Tevra_StaticMessage_System::Initialise();
    Tevra_Dynamics_System::Init();
    Tevra_EngineLinks::InstallDynamicsLinks();
    Tevra_NetMsg_System::SetPlayerEntityClassForProject(OBJECTS_PLAYER_CLASS);
    Tevra_Dynamic_Extents::SetProjectExtentsHandler(
        [](s32, u32, Tevra_Guid) { return Tevra_Entity_System::GetDefaultCollisionObject(); });
}

void StopEngine()
{
    Tevra_Entity_System::Shutdown();
    Tevra_StaticMessage_System::Shutdown();
    Tevra_Dynamics_System::Shutdown();
    Tevra_EngineLinks::RemoveDynamicsLinks();
    Tevra_Dynamic_Extents::SetProjectExtentsHandler(nullptr);
    Tevra_NetMsg_System::SetPlayerEntityClassForProject(0);
    Tevra_Project_Entity::SetHooks({});
    if (Tevra_Network::IsNetworkInitialised())
        Tevra_Network::Stop();
    Tevra_ClassifiedList_System::Shutdown();
    Tevra_Timers::Shutdown();
}

void ObjectsFrame()
{
    Tevra_Timers::UpdateFrameTime();
    Tevra_Network::Update();
    Tevra_Entity_System::Update();
    Tevra_Dynamics_System::Update(Tevra_Timers::GetGameFrameTime());
    Tevra_Network::Flush();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void Command(Tevra_Guid uTo, u16 uMessageId, u32 uWord = 0, bool bWithWord = false)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, bWithWord ? 4 : 0, 0);
    if (!pxMessage)
        return;
    if (bWithWord)
    {
        Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), 4);
        xWriter.WriteU32(uWord);
    }
    pxMessage->SetTo(uTo);
    pxMessage->SetFrom(TEVRA_GUID_SERVER);
    Tevra_Network::SendToServer(pxMessage, true, true);
}

// The child: a dedicated host of the three objects. Status 0 once the client has asked for all three and the
// commands have run their course; 1 when the time runs out.
[[noreturn]] void ObjectsHost(LoopbackChild& rxChild)
{
    UseTestPorts(rxChild.GetTestProcess(), 12, 10, 4);
    Tevra_Timers::Initialise();
    StartEngine(); // first, as in the game: the entity system's update packages start with the network
    if (!Tevra_Network::Start(true, true, ObjectsHandler, ObjectsHandler, 0, 8, 4, nullptr))
        _exit(100);
    HostDoor* pxDoor = TEVRA_NEW HostDoor(DOOR_GUID);
    pxDoor->SetPositions(Tevra_Vector_3(0, 0, 0), Tevra_Vector_3(2, 0, 0));
    pxDoor->SetMovementTime(0.5f);
    pxDoor->SetSoundID(Tevra_ClientEntity_Door::SOUND_OPENED, 7);
    HostLift* pxLift = TEVRA_NEW HostLift(LIFT_GUID);
    pxLift->SetStops({{10, 0, 0}, {10, 3, 0}});
    pxLift->SetSpeed(6.0f);
    HostSwitch* pxSwitch = TEVRA_NEW HostSwitch(SWITCH_GUID);
    pxSwitch->SetPosition(Tevra_Vector_3(20, 0, 0));
    pxSwitch->SetSoundID(1, 9);

    rxChild.SendPort();
    using Clock = std::chrono::steady_clock;
    const auto xEnd = Clock::now() + std::chrono::seconds(OBJECTS_HOST_SECONDS);
    while (s_uCreatesSent < 3 && Clock::now() < xEnd)
        ObjectsFrame();
    const auto xCommands = Clock::now() + std::chrono::milliseconds(300);
    while (Clock::now() < xCommands)
        ObjectsFrame();
    Command(DOOR_GUID, TEVRA_MSG_ACTIVATE);
    Command(LIFT_GUID, TEVRA_MSG_LIFT_CALL, 1, true);
    Command(SWITCH_GUID, TEVRA_MSG_TRIGGER);
    // The door and the lift take half a second; then the last updates go out.
    auto IsDone = [&] {
        return (pxDoor->GetDoorFlags() & (Door::DOOR_FLAG_OPEN | Door::DOOR_FLAG_MOVING)) == Door::DOOR_FLAG_OPEN &&
               pxLift->GetLiftState() == Lift::ALS_STOPPED && pxLift->GetPathPosition() == 1.0f;
    };
    while (!IsDone() && Clock::now() < xEnd)
        ObjectsFrame();
    const auto xLast = Clock::now() + std::chrono::milliseconds(500);
    while (Clock::now() < xLast)
        ObjectsFrame();
    const bool bDone = s_uCreatesSent >= 3 && IsDone();
    StopEngine();
    _exit(bDone ? 0 : 1);
}
} // namespace

TEST(ObjectsLoopback, EachKindsClientIsMadeByItsCreateMessageAndFollowsTheHost)
{
    LoopbackChild xHost;
    ASSERT_TRUE(xHost.Start(ObjectsHost));

    UseTestPorts(xHost.GetTestProcess(), 12, 10, 4);
    Tevra_Timers::Initialise();
    StartEngine();
    EXPECT_TRUE(JoinLoopbackHost(xHost.GetPort(), ObjectsHandler));
    // From here on the client takes the unguaranteed traffic too: the update packages.
    EXPECT_TRUE(Tevra_Network::WaitForClientGuids());
    s_xAsked.clear();
    Tevra_Project_Entity::Hooks xHooks;
    xHooks.pfnHandleUntargetedMessage = HandleUntargeted;
    Tevra_Project_Entity::SetHooks(xHooks);

    xHost.RunUntilEnded(std::chrono::seconds(OBJECTS_HOST_SECONDS + 5), ObjectsFrame);

    // What the client halves show, read before the engine stops.
    [] {
        auto* pxDoor = Tevra_ClientEntity_Door::FindEntity(DOOR_GUID);
        auto* pxLift = dynamic_cast<Tevra_ClientEntity_Lift*>(Tevra_Entity_System::FindClientEntity(LIFT_GUID));
        auto* pxSwitch = dynamic_cast<Tevra_ClientEntity_Switch*>(Tevra_Entity_System::FindClientEntity(SWITCH_GUID));
        ASSERT_NE(pxDoor, nullptr);
        ASSERT_NE(pxLift, nullptr);
        ASSERT_NE(pxSwitch, nullptr);
        EXPECT_EQ(Tevra_Entity_System::FindServerEntity(DOOR_GUID), nullptr); // the host decides
        EXPECT_EQ(pxDoor->GetSoundID(Tevra_ClientEntity_Door::SOUND_OPENED), 7u);
        EXPECT_EQ(pxDoor->GetDoorState(), Door::ADS_OPEN);
        EXPECT_NEAR(pxDoor->GetPosition().x, 2.0f, 0.05f);
        EXPECT_EQ(pxLift->GetLiftState(), Lift::ALS_STOPPED);
        EXPECT_NEAR(pxLift->GetPosition().y, 3.0f, 0.05f);
        EXPECT_EQ(pxSwitch->GetSoundID(1), 9u);
        EXPECT_LT(pxSwitch->GetTimeSinceUse(), 5.0f);
    }();
    StopEngine();
    EXPECT_TRUE(xHost.EndedWith(0)) << "the host's objects did not reach their states";
}
