// Level logic between two processes over the real UDP transport on loopback. A writer-built level wires a look-at
// trigger through a splitter block and an AND gate to a door. A child process hosts a dedicated server and loads
// the level; this process joins as a client with one player, loads the same level and turns its camera to the
// point. The client half counts the player and reports to the host, whose trigger fires the chain; the door (a
// small kind of this test: the door kind itself belongs to the game's objects) opens on the host, which then ends
// with status 0.

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_EntityChunkFormat.h"
#include "Independent/Entity/Tevra_Entity_Player.h"
#include "Independent/Entity/Tevra_Entity_Server.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Entity/Triggers/Tevra_ClientEntity_LookAtTrigger.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include "Support/LoopbackHost.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_EntityChunks.h"
#include "tools/ContentWriter/Tevra_LogicRecords.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
using namespace Tevra_LogicRecords;

constexpr Tevra_Guid LOOKAT_GUID = 100001;
constexpr Tevra_Guid SPLITTER_GUID = 100002;
constexpr Tevra_Guid GATE_GUID = 100003;
constexpr Tevra_Guid DOOR_GUID = 100004;
constexpr u16 DOOR_CLASS = 0x8005;
constexpr u32 HOST_SECONDS = 60;

bool s_bDoorOpened = false;

// The door: opens on ACTIVATE.
class TestDoor : public virtual Tevra_Entity_Server
{
public:
    explicit TestDoor(Tevra_Guid uGuid) : Tevra_Entity_Server(uGuid, DOOR_CLASS) { StopClientUpdates(); }
    bool HandleMessage(Tevra_Message* pxMessage) override
    {
        if (pxMessage && pxMessage->GetMessageId() == TEVRA_MSG_ACTIVATE)
        {
            s_bDoorOpened = true;
            return true;
        }
        return Tevra_Entity_Server::HandleMessage(pxMessage);
    }
};

bool CreateDoor(const Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream&)
{
    if (static_cast<u16>(rxHeader.GetWord(TEVRA_CHUNK_ENTI_CLASS_OFFSET)) != DOOR_CLASS)
        return false;
    if (Tevra_Network::IsServer())
        TEVRA_NEW TestDoor(rxHeader.GetWord(TEVRA_CHUNK_ENTI_GUID_OFFSET));
    return true;
}

// The client's player: it takes the machine's player GUID and joins the player list.
class LocalPlayer : public Tevra_Entity_Player
{
};

bool Handler(Tevra_Message*)
{
    return true;
}

// The level: the look-at trigger's on-trigger block triggers the splitter, whose output sets the gate's one input,
// whose true block opens the door.
void WriteLevel(const std::string& xPath)
{
    Tevra_ChunkWriter xWriter;
    Tevra_EntityChunks::StaticMessage xToSplitter{TEVRA_MSG_TRIGGER, SPLITTER_GUID, 0.0f, {}};
    Tevra_EntityChunks::StaticMessage xToGate{TEVRA_MSG_LOGICINPUT_TRUE, GATE_GUID, 0.0f,
                                              {static_cast<u8>(LOOKAT_GUID), static_cast<u8>(LOOKAT_GUID >> 8),
                                               static_cast<u8>(LOOKAT_GUID >> 16), 0}};
    Tevra_EntityChunks::StaticMessage xToDoor{TEVRA_MSG_ACTIVATE, DOOR_GUID, 0.0f, {}};
    Tevra_EntityChunks::WriteStaticMessages(xWriter, 0, {{xToSplitter}, {xToGate}, {xToDoor}});

    LookAtTrigger xLookAt;
    xLookAt.xTrigger.auBlocks = {EMPTY, EMPTY, 0, EMPTY, EMPTY};
    xLookAt.xPosition = Tevra_Vector_3(0.0f, 0.0f, 5.0f);
    Tevra_EntityChunks::WriteEntity(xWriter, LOOKAT_GUID, TevraEntityClass_LookAtTrigger, Write(xLookAt));
    SplitterBlock xSplitter;
    xSplitter.xOutputs = {{1}};
    Tevra_EntityChunks::WriteEntity(xWriter, SPLITTER_GUID, TevraEntityClass_SplitterBlock, Write(xSplitter));
    LogicTrigger xGate;
    xGate.xInputs = {{LOOKAT_GUID, 0}};
    xGate.uTrueBlock = 2;
    Tevra_EntityChunks::WriteEntity(xWriter, GATE_GUID, TevraEntityClass_LogicTrigger, Write(xGate));
    Tevra_EntityChunks::WriteEntity(xWriter, DOOR_GUID, DOOR_CLASS, {});
    xWriter.WriteEndMarker();
    xWriter.SaveToFile(xPath);
}

// The systems of one machine, and the level loaded into them (the clock runs from before the network starts).
void StartEngine(const std::string& xLevel)
{
    Tevra_FileAccess::Initialise();
    Tevra_ClassifiedList_System::Initialise();
    Tevra_Entity_System::Init();
    Tevra_StaticMessage_System::Initialise();
    Tevra_Project_Chunk_Entity::Hooks xFactory;
    xFactory.pfnCreateServerEntity = CreateDoor;
    xFactory.pfnCreateClientEntity = CreateDoor;
    Tevra_Project_Chunk_Entity::SetHooks(xFactory);
    Tevra_Chunk_Loaders::LoadFile(xLevel.c_str());
}

void StopEngine()
{
    Tevra_Entity_System::Shutdown();
    Tevra_StaticMessage_System::Shutdown();
    Tevra_Project_Chunk_Entity::SetHooks({});
    if (Tevra_Network::IsNetworkInitialised())
        Tevra_Network::Stop();
    Tevra_ClassifiedList_System::Shutdown();
    Tevra_FileAccess::Shutdown();
    Tevra_Timers::Shutdown();
}

// The child: a dedicated host of the level until the door opens (status 0) or the time runs out (1).
[[noreturn]] void Host(LoopbackChild& rxChild, const std::string& xLevel)
{
    UseTestPorts(rxChild.GetTestProcess(), 12, 10, 4);
    Tevra_Timers::Initialise();
    if (!Tevra_Network::Start(true, true, Handler, Handler, 0, 8, 4, nullptr))
        _exit(100);
    StartEngine(xLevel);
    rxChild.SendPort();
    const auto xEnd = std::chrono::steady_clock::now() + std::chrono::seconds(HOST_SECONDS);
    while (!s_bDoorOpened && std::chrono::steady_clock::now() < xEnd)
        LoopbackEntityFrame();
    // Let the last messages out before the host goes.
    for (u32 u = 0; u < 20; ++u)
        LoopbackEntityFrame();
    StopEngine();
    _exit(s_bDoorOpened ? 0 : 1);
}
} // namespace

TEST(LookAtLoopback, AClientsPlayerLookingAtThePointOpensTheDoorOnTheHost)
{
    TempFolder xFolder;
    const std::string xLevel = xFolder / "logic.tvx";
    WriteLevel(xLevel);

    LoopbackChild xHost;
    ASSERT_TRUE(xHost.Start([&](LoopbackChild& rxChild) { Host(rxChild, xLevel); }));

    UseTestPorts(xHost.GetTestProcess(), 12, 10, 4);
    Tevra_Timers::Initialise();
    ASSERT_TRUE(JoinLoopbackHost(xHost.GetPort(), Handler));

    // The client's machine: the level's client halves, one player, its camera on the point.
    StartEngine(xLevel);
    LocalPlayer* pxPlayer = TEVRA_NEW LocalPlayer();
    EXPECT_NE(pxPlayer->GetGuid(), TEVRA_GUID_UNREGISTERED);
    Tevra_Camera::ResetTable();
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::ResetCurrentCamera();
    const auto* pxClientHalf =
        dynamic_cast<Tevra_ClientEntity_LookAtTrigger*>(Tevra_Entity_System::FindClientEntity(LOOKAT_GUID));
    ASSERT_NE(pxClientHalf, nullptr);
    EXPECT_EQ(Tevra_Entity_System::FindServerEntity(LOOKAT_GUID), nullptr); // the host decides

    xHost.RunUntilEnded(std::chrono::seconds(HOST_SECONDS), LoopbackEntityFrame);
    EXPECT_TRUE(pxClientHalf->HasSetup());
    EXPECT_EQ(pxClientHalf->GetLookers(), 1);

    TEVRA_DELETE(pxPlayer);
    StopEngine();
    Tevra_Camera::ResetTable();
    EXPECT_TRUE(xHost.EndedWith(0)) << "the door did not open on the host";
}
