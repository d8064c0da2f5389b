// Pickups and glass between two processes over the real UDP transport on loopback. A level described for the
// content writer holds a pickup and a glass pane. A child process hosts a dedicated server of the level; this
// process joins as a client with one player and loads the same level (its glass has a server half here too, as on
// every machine). Once the client has joined, the host sets the pickup's value, collects it for good and smashes
// the pane; the client must see the value, the collect record, the pickup go and the pane shatter.

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Glass/Tevra_ClientEntity_Glass.h"
#include "Independent/Entity/Glass/Tevra_ServerEntity_Glass.h"
#include "Independent/Entity/PhysicalObject/Tevra_ClientEntity_PickupObject.h"
#include "Independent/Entity/PhysicalObject/Tevra_PickupRecords.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PickupObject.h"
#include "Independent/Entity/Tevra_EntityChunkFormat.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Entity_Player.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_NetMsg_System.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Startup/Tevra_EngineLinks.h"

#include "Support/LoopbackHost.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_ContentDescription.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
constexpr Tevra_Guid PICKUP_GUID = 100001;
constexpr Tevra_Guid GLASS_GUID = 100002;
constexpr u32 PICKUP_VALUE = 42;
constexpr u32 HOST_SECONDS = 60;
constexpr u16 PLAYER_CLASS = 0x8001; // the game's player kind, which the update packages name in short

// The game's pickup stands in: it waits for the host's script.
class LoopbackPickup : public Tevra_ServerEntity_PickupObject
{
public:
    explicit LoopbackPickup(Tevra_Guid uGuid) : Tevra_Entity_Server(uGuid), Tevra_ServerEntity_PickupObject(uGuid) {}
    void UpdateAvailable() override {}
};

// The client's pickup remembers what it heard.
class LoopbackClientPickup : public Tevra_ClientEntity_PickupObject
{
public:
    bool HandleMessage(Tevra_Message* pxMessage) override
    {
        Tevra_PickupCollect xRecord;
        if (pxMessage && pxMessage->GetMessageId() == TEVRA_MSG_PICKUP_COLLECT &&
            pxMessage->GetDataSize() == Tevra_PickupCollect::SIZE && Tevra_ReadMessageData(*pxMessage, xRecord))
        {
            s_bCollected = true;
            s_bCollectedForGood = xRecord.m_bDestroy;
        }
        const bool bHandled = Tevra_ClientEntity_PickupObject::HandleMessage(pxMessage);
        if (GetPickupValue() == PICKUP_VALUE)
            s_bValueSeen = true;
        return bHandled;
    }
    static inline bool s_bCollected = false;
    static inline bool s_bCollectedForGood = false;
    static inline bool s_bValueSeen = false;
};

// The game's factory of this level: the pickup's server half on the host; the glass's server half on every
// machine; the client halves from the records.
bool CreateServer(const Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream& rxRecord)
{
    const u16 uClassification = static_cast<u16>(rxHeader.GetWord(TEVRA_CHUNK_ENTI_CLASS_OFFSET));
    const Tevra_Guid uGuid = rxHeader.GetWord(TEVRA_CHUNK_ENTI_GUID_OFFSET);
    Tevra_Entity_Server* pxEntity = nullptr;
    if (uClassification == TevraEntityClass_PickupObject)
    {
        LoopbackPickup* pxPickup = TEVRA_NEW LoopbackPickup(uGuid);
        pxPickup->ReadChunkBuffer(rxRecord);
        pxPickup->SetHealth(1.0f);
        pxEntity = pxPickup;
    }
    else if (uClassification == TevraEntityClass_Glass)
    {
        Tevra_ServerEntity_Glass* pxGlass = TEVRA_NEW Tevra_ServerEntity_Glass(uGuid);
        pxGlass->ReadChunkBuffer(rxRecord);
        pxGlass->SetHealth(1.0f);
        pxEntity = pxGlass;
    }
    else
        return false;
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        pxEntity->Destroy();
    return true;
}

bool CreateClient(const Tevra_Chunk_Header& rxHeader, Tevra_Chunk_Stream& rxRecord)
{
    const u16 uClassification = static_cast<u16>(rxHeader.GetWord(TEVRA_CHUNK_ENTI_CLASS_OFFSET));
    if (uClassification == TevraEntityClass_PickupObject)
    {
        TEVRA_NEW LoopbackClientPickup();
        return true;
    }
    if (uClassification != TevraEntityClass_Glass)
        return false;
    std::vector<u8> xBytes(Tevra_EntityRecord::GetBytesLeft(rxRecord));
    xBytes.resize(rxRecord.Read(static_cast<u32>(xBytes.size()), xBytes.data()));
    Tevra_ClientEntity_Glass* pxGlass = TEVRA_NEW Tevra_ClientEntity_Glass();
    Tevra_RecordReader xReader(xBytes.data(), static_cast<u32>(xBytes.size()));
    EXPECT_TRUE(pxGlass->ReadCreateData(xReader));
    return true;
}

class LocalPlayer : public Tevra_Entity_Player
{
};

bool Handler(Tevra_Message*)
{
    return true;
}

void WriteLevel(const std::string& xPath)
{
    Tevra_ContentDescription xDescription;
    ASSERT_TRUE(xDescription.Build("pickup guid=100001 value=7\n"
                                   "glass guid=100002 width=2 height=1.5 origin=1,0,3 texture=\"pane\"\n"))
        << xDescription.xError;
    ASSERT_TRUE(xDescription.xWriter.SaveToFile(xPath));
}

// The systems of one machine, started before its network as the engine starts them (the update packages begin
// with the network).
void StartSystems()
{
    Tevra_FileAccess::Initialise();
    Tevra_ClassifiedList_System::Initialise();
    Tevra_Dynamics_System::Init();
    Tevra_EngineLinks::InstallDynamicsLinks();
    Tevra_Entity_System::Init();
    Tevra_StaticMessage_System::Initialise();
    Tevra_Project_Chunk_Entity::Hooks xFactory;
    xFactory.pfnCreateServerEntity = CreateServer;
    xFactory.pfnCreateClientEntity = CreateClient;
    Tevra_Project_Chunk_Entity::SetHooks(xFactory);
    // The game chooses how often a whole record goes out: often here, so that a client that joins late starts
    // soon.
    Tevra_Project_Entity::Hooks xHooks;
    xHooks.pfnGetUpdatePeriod = [](u16, u16) { return 0.25f; };
    Tevra_Project_Entity::SetHooks(xHooks);
    Tevra_NetMsg_System::SetPlayerEntityClassForProject(PLAYER_CLASS);
}

void StopSystems()
{
    Tevra_Entity_System::Shutdown();
    Tevra_StaticMessage_System::Shutdown();
    Tevra_Project_Chunk_Entity::SetHooks({});
    Tevra_Project_Entity::SetHooks({});
    Tevra_NetMsg_System::SetPlayerEntityClassForProject(0);
    if (Tevra_Network::IsNetworkInitialised())
        Tevra_Network::Stop();
    Tevra_Dynamics_System::Shutdown();
    Tevra_EngineLinks::RemoveDynamicsLinks();
    Tevra_ClassifiedList_System::Shutdown();
    Tevra_FileAccess::Shutdown();
    Tevra_Timers::Shutdown();
}

void RunFor(u32 uMilliseconds)
{
    const auto xEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(uMilliseconds);
    while (std::chrono::steady_clock::now() < xEnd)
        LoopbackEntityFrame();
}

// The child: a dedicated host of the level. Status 0 once its script ran, 1 when no client came, others when the
// level's objects were not built.
[[noreturn]] void Host(LoopbackChild& rxChild, const std::string& xLevel)
{
    UseTestPorts(rxChild.GetTestProcess(), 18, 5, 2);
    Tevra_Timers::Initialise();
    StartSystems();
    if (!Tevra_Network::Start(true, true, Handler, Handler, 0, 8, 4, nullptr))
        _exit(100);
    Tevra_Chunk_Loaders::LoadFile(xLevel.c_str());
    auto* pxPickup = dynamic_cast<LoopbackPickup*>(Tevra_Entity_System::FindServerEntity(PICKUP_GUID));
    auto* pxGlass = dynamic_cast<Tevra_ServerEntity_Glass*>(Tevra_Entity_System::FindServerEntity(GLASS_GUID));
    if (!pxPickup || !pxGlass || pxPickup->GetPickupValue() != 7 || pxGlass->GetPane().m_fWidth != 2.0f)
        _exit(102);
    rxChild.SendPort();
    const auto xEnd = std::chrono::steady_clock::now() + std::chrono::seconds(HOST_SECONDS);
    while (Tevra_Network::GetNumberOfPlayers() == 0 && std::chrono::steady_clock::now() < xEnd)
        LoopbackEntityFrame();
    if (Tevra_Network::GetNumberOfPlayers() == 0)
        _exit(1);
    // Time for the client to load its level and take a whole record of the pickup, then the script.
    RunFor(1000);
    pxPickup->SetPickupValue(PICKUP_VALUE);
    RunFor(700);
    pxPickup->Collect(TEVRA_GUID_UNREGISTERED, true);
    pxGlass->Smash(0.3f, true);
    RunFor(1200);
    StopSystems();
    _exit(0);
}
} // namespace

TEST(LevelObjectsLoopback, TheClientSeesThePickupAndTheGlassFollowTheHost)
{
    TempFolder xFolder;
    const std::string xLevel = xFolder / "objects.tvx";
    WriteLevel(xLevel);

    LoopbackChild xHost;
    ASSERT_TRUE(xHost.Start([&](LoopbackChild& rxChild) { Host(rxChild, xLevel); }));

    UseTestPorts(xHost.GetTestProcess(), 18, 5, 2);
    Tevra_Timers::Initialise();
    StartSystems();
    ASSERT_TRUE(JoinLoopbackHost(xHost.GetPort(), Handler));
    ASSERT_TRUE(Tevra_Network::WaitForClientGuids()); // and so takes the host's unguaranteed updates

    // The client's machine: the level's client halves and the glass's server half, one player.
    Tevra_Chunk_Loaders::LoadFile(xLevel.c_str());
    LocalPlayer* pxPlayer = TEVRA_NEW LocalPlayer();
    EXPECT_EQ(Tevra_Entity_System::FindServerEntity(PICKUP_GUID), nullptr); // the host's alone
    EXPECT_NE(Tevra_Entity_System::FindServerEntity(GLASS_GUID), nullptr);  // on every machine
    const auto* pxGlass = dynamic_cast<Tevra_ClientEntity_Glass*>(Tevra_Entity_System::FindClientEntity(GLASS_GUID));
    ASSERT_NE(pxGlass, nullptr);
    EXPECT_EQ(pxGlass->GetCentre(), Tevra_Vector_3(2.0f, 0.75f, 3.0f));
    ASSERT_NE(Tevra_Entity_System::FindClientEntity(PICKUP_GUID), nullptr);

    xHost.RunUntilEnded(std::chrono::seconds(HOST_SECONDS), LoopbackEntityFrame);
    EXPECT_TRUE(LoopbackClientPickup::s_bValueSeen);
    EXPECT_TRUE(LoopbackClientPickup::s_bCollected);
    EXPECT_TRUE(LoopbackClientPickup::s_bCollectedForGood);
    EXPECT_EQ(Tevra_Entity_System::FindClientEntity(PICKUP_GUID), nullptr);
    EXPECT_EQ(Tevra_Entity_System::FindClientEntity(GLASS_GUID), nullptr);

    TEVRA_DELETE(pxPlayer);
    StopSystems();
    EXPECT_TRUE(xHost.EndedWith(0));
}
