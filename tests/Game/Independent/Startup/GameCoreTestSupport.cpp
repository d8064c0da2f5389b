#include "Game/Independent/Network/GLYNT_NetTransport_System.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "GameCoreTestSupport.h"

#include "Game/Independent/HUD/Menu/GLYNT_HUDItem_GameDesktop.h"
#include "Game/Independent/HUD/Menu/GLYNT_HUDPlayerInputs.h"

#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Startup/GLYNT_Core_State.h"
#include "Game/Independent/Startup/GLYNT_GameHooks.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"
#include "Game/Independent/Player/Join/GLYNT_PlayerJoin.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Startup/Tevra_Core.h"
#include "Support/DemoContent.h"
#include "tools/ContentWriter/GLYNT_HUDContent.h"
#include "tools/ContentWriter/Tevra_ContentDescription.h"

#include <string>
#include <unistd.h>

namespace
{
void WriteLevel(const TempFolder& rxData, const char* pcName, const std::string& xMissionData,
                const std::string& xPlatformExtra = std::string())
{
    Tevra_ContentDescription xLevel;
    ASSERT_TRUE(xLevel.Build(xMissionData)) << xLevel.xError;
    ASSERT_TRUE(xLevel.xWriter.SaveToFile(rxData / (std::string("Environments/") + pcName + ".lvl")));
    // The platform file holds the level's environment: one block far out of the way and a floor whose top is at
    // y = 0 (y points down), and two start positions for the players on it, at the origin and 10 north. A small
    // block 10 m up in the floor's corner gives its module room above the floor, where a camera watching a player
    // who has not spawned yet keeps its pivot. The first-person arms and rifle come with it, as with every level.
    Tevra_ContentDescription xPlatform;
    ASSERT_TRUE(xPlatform.Build(std::string("environment name=\"") + pcName +
                                "\"\n    module name=\"Far\" region=0\n        box 1000 1001 1000 1001 1000 1001\n"
                                "    end\n    module name=\"Floor\" region=1\n        box -30 30 0 1 -30 30\n"
                                "        box -30 -29 -10 -9 -30 -29\n    end\nend\nstart index=0 at=0,0,0 yaw=0\nstart index=1 at=0,0,10 yaw=180\n"
                                "weaponview\n" +
                                xPlatformExtra))
        << xPlatform.xError;
    ASSERT_TRUE(xPlatform.xWriter.SaveToFile(rxData / (std::string("Environments/") + pcName + ".pc")));
}

// The levels hold no people, only the first-person arms and rifle: a player's client half finds no skin to wear
// (the host's choice of one is refused with a report). What the host tells a player's own machine before its local player exists finds
// no one there. Tests that step the game a whole second at a time let a spawned player's controller send more
// command time than the host's allowance holds, which the host drops and reports. Every other assertion still
// fails the running test.
struct ContentFilter
{
    Tevra_Assert::ReportHook pfnPrevious = nullptr;
    void* pPreviousUser = nullptr;
};
ContentFilter s_xContentFilter;

Tevra_Assert::eChoice FilterMissingContent(const Tevra_Assert::Report& xReport, void*)
{
    const std::string xMessage = xReport.pcMessage ? xReport.pcMessage : "";
    static const char* const s_apcExpected[] = {
        "Failed to find skin", "No player with that ID"};
    for (const char* pcExpected : s_apcExpected)
        if (xMessage == pcExpected)
            return Tevra_Assert::eChoice::IgnoreOnce;
    if (xMessage.find("sent more command time than has passed") != std::string::npos)
        return Tevra_Assert::eChoice::IgnoreOnce;
    return s_xContentFilter.pfnPrevious ? s_xContentFilter.pfnPrevious(xReport, s_xContentFilter.pPreviousUser)
                                        : Tevra_Assert::eChoice::IgnoreOnce;
}
// The game loads its sound bank at start: a bank of one sound is enough here.
void WriteSoundBank(const TempFolder& rxData, bool bGameBank)
{
    Tevra_ContentDescription xBank;
    const std::string xText = bGameBank ? DemoDescriptionWithout("sounds/gamesnds.tvx.txt", {})
                                        : "sound id=1123 name=\"sounds\\beep\" seconds=0.1 tone=440\n";
    ASSERT_FALSE(xText.empty());
    ASSERT_TRUE(xBank.Build(xText)) << xBank.xError;
    rxData.MakeFolder("sounds");
    ASSERT_TRUE(xBank.xWriter.SaveToFile(rxData / "sounds/gamesnds.tvx"));
}

bool InState(u32 uState)
{
    return GLYNT_Core_State::GetState() == uState;
}
} // namespace

std::vector<u8> JoinBlock(Tevra_Guid uFirstGuid, const char* pcMission, s32 iPlayers)
{
    GLYNT_PlayerJoin xJoin;
    xJoin.m_iNumPlayers = iPlayers;
    xJoin.m_uFirstGuid = uFirstGuid;
    for (s32 i = 0; i < iPlayers; ++i)
        xJoin.m_axPlayers[i].m_pxMission = GLYNT_Mission_Table::FindMissionByName(pcMission);
    std::vector<u8> xBytes(xJoin.GetPackedSize());
    xJoin.Pack(xBytes.data(), static_cast<u32>(xBytes.size()));
    return xBytes;
}

std::vector<FakeSentMessage> GameMessages(const std::vector<FakeSentMessage>& rxMessages)
{
    std::vector<FakeSentMessage> xGame;
    for (const FakeSentMessage& rxMessage : rxMessages)
        if (rxMessage.uMessageId >= TEVRA_MSG_FIRST_GAME_ID && rxMessage.uMessageId != GLYNT_MSG_MESSAGEBOX)
            xGame.push_back(rxMessage);
    return xGame;
}

std::vector<u16> MessageIds(const std::vector<FakeSentMessage>& rxMessages)
{
    std::vector<u16> xIds;
    for (const FakeSentMessage& rxMessage : GameMessages(rxMessages))
        xIds.push_back(rxMessage.uMessageId);
    return xIds;
}

void GameCoreTest::HostGame()
{
    GLYNT_Core::GetCoreData().RequestHost();
    GLYNT_Core::SetEnvironmentPath("Depot");
    UseFakeTransport();
    ASSERT_TRUE(RunUntil([] { return InState(GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED); }));
    m_xTransport.Clear();
}

Tevra_Guid GameCoreTest::ConnectMachine(s32& riMachine)
{
    riMachine = Tevra_Network::TakeMachineHandle(1);
    Tevra_Network::OnMachineConnected(static_cast<u32>(riMachine), 1, 0x7F000001, 4000, nullptr, 0);
    Frame(); // the machine hears its GUID
    m_xTransport.Clear();
    return Tevra_Network::GetMachinePlayer(riMachine, 0);
}

void GameCoreTest::ClientUpToJoinRequest()
{
    GLYNT_Core::GetCoreData().RequestJoin("127.0.0.1:5");
    GLYNT_Core::SetEnvironmentPath("Depot");
    UseFakeTransport();
    Frames(2);
    Tevra_Network::OnConnectAccepted();
    FakeReceive(0, TEVRA_MSG_CLIENTGUID, TEVRA_GUID_CLIENT, 1005, LittleEndian32({1005}));
    ASSERT_TRUE(RunUntil([] { return GLYNT_Core_State::IsJoinRequestSent(); }));
}

std::vector<u8> GameCoreTest::Acknowledgement()
{
    std::vector<u8> xBytes(GLYNT_Core_Data::NETWORK_CHUNK_SIZE);
    GLYNT_Core::GetCoreData().WriteNetworkChunk(xBytes.data(), GLYNT_Core_Data::NETWORK_CHUNK_SIZE, 1000);
    const std::vector<u8> xJoin = JoinBlock(1005, "Depot");
    xBytes.insert(xBytes.end(), xJoin.begin(), xJoin.end());
    return xBytes;
}

void GameCoreTest::JoinAsClient(f32 fSentTime)
{
    ClientUpToJoinRequest();
    // The host plays a deathmatch: its settings come with the acknowledgement.
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_DM);
    FakeReceive(0, GLYNT_MSG_JOINGAME_SERVERACK, TEVRA_GUID_CLIENT, 1005, Acknowledgement(), true, 0, fSentTime);
    ASSERT_TRUE(RunUntil([] { return InState(GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED); }, 3));
    Frame(); // the joined state's entry
    m_xTransport.Clear();
}

void GameCoreTest::SetUp()
{
    m_xData.MakeFolder("Environments");
    WriteLevel(m_xData, "FrontEnd", "misd id=1 name=\"FrontEnd\" mask=0x1 unnumbered=1\nend\n");
    WriteLevel(m_xData, "Depot", "misd id=2 name=\"Depot\" mask=0xFFF order=1\nend\n", m_xDepotPlatformExtra);
    WriteLevel(m_xData, "Yard", "misd id=3 name=\"Yard\" mask=0xFFF order=2\nend\n");
    WriteSoundBank(m_xData, m_bGameSoundBank);
    // The game reads its animation templates at start.
    Tevra_ContentDescription xTemplates;
    ASSERT_TRUE(xTemplates.Build("antm\nend\n")) << xTemplates.xError;
    m_xData.WriteFile("Misc/AnimTemp.tvx", xTemplates.xWriter.GetData());
    // The interface's fonts, texts and tiles, made once for every test.
    static const std::vector<GLYNT_HUDContent::File> s_xInterface = GLYNT_HUDContent::MakeInterfaceFiles(nullptr);
    ASSERT_FALSE(s_xInterface.empty());
    ASSERT_TRUE(GLYNT_HUDContent::WriteFiles(m_xData.Path(), s_xInterface));
    Tevra_PlatformPath::SetDataRoot(m_xData.Path().c_str());
    m_pxClock = std::make_unique<TestClock>();

    Tevra_Core::PreInitialise();
    GLYNT_Core::PreInit();
    // The game silences assertions; a test hears every one.
    Tevra_Assert::SetIgnoreAll(false);
    s_xContentFilter.pfnPrevious = Tevra_Assert::GetReportHook(&s_xContentFilter.pPreviousUser);
    Tevra_Assert::SetReportHook(&FilterMissingContent, nullptr);
    Tevra_Core::Initialise();
    GLYNT_Core::Init();
}

void GameCoreTest::TearDown()
{
    GLYNT_Core::Shutdown();
    Tevra_Core::Shutdown();
    GLYNT_GameHooks::Remove();
    Tevra_Assert::SetReportHook(s_xContentFilter.pfnPrevious, s_xContentFilter.pPreviousUser);
    if (m_bFakeTransport)
        Tevra_Network::SetTransport(nullptr);
    if (m_bLoopbackTransport)
    {
        Tevra_NetTransport_System::SetPortSettings(m_xSavedPorts);
        Tevra_NetTransport_System::SetBindAddress(m_uSavedBindAddress);
    }
    m_pxClock.reset();
    Tevra_PlatformPath::SetDataRoot(nullptr);
}

void GameCoreTest::UseLoopbackTransport()
{
    m_xSavedPorts = Tevra_NetTransport_System::GetPortSettings();
    m_uSavedBindAddress = Tevra_NetTransport_System::GetBindAddress();
    m_bLoopbackTransport = true;
    // The fixture's fake transport put itself in place; the front's own goes back.
    Tevra_Network::SetTransport(nullptr);
    // The last ports of this process's block of the network tests' scheme, which those tests leave free.
    Tevra_NetTransport_PortSettings xPorts;
    xPorts.m_uDefaultPort = static_cast<u16>(20000 + static_cast<u32>(::getpid()) % 1400u * 24 + 21);
    xPorts.m_uFirstFallbackPort = static_cast<u16>(xPorts.m_uDefaultPort + 1);
    xPorts.m_uLastFallbackPort = static_cast<u16>(xPorts.m_uDefaultPort + 2);
    xPorts.m_uNumEnumFallbackPorts = 0;
    Tevra_NetTransport_System::SetPortSettings(xPorts);
    Tevra_NetTransport_System::SetBindAddress(LoopbackAddress());
}

void GameCoreTest::WriteDemoLevel(const char* pcName)
{
    for (const char* pcExtension : {".lvl", ".pc"})
    {
        const std::string xFile = std::string("Environments/") + pcName + pcExtension;
        const std::string xText = DemoDescriptionWithout(xFile + ".txt", {"chunk"});
        ASSERT_FALSE(xText.empty()) << xFile;
        Tevra_ContentDescription xDescription;
        ASSERT_TRUE(xDescription.Build(xText)) << xDescription.xError;
        ASSERT_TRUE(xDescription.xWriter.SaveToFile(m_xData / xFile));
    }
}

void GameCoreTest::HostGameOnLoopback()
{
    GLYNT_Core::GetCoreData().RequestHost();
    GLYNT_Core::SetEnvironmentPath("Depot");
    UseLoopbackTransport();
    ASSERT_TRUE(RunUntil([] { return InState(GLYNT_Core_State::GLYNT_GAMECONNECTION_JOINED); }));
}

bool GameCoreTest::ConnectPeer(TransportPeer& rxPeer)
{
    auto xFrame = [this] { Frame(20); };
    // The game's connect data: rank 0 and the player's name.
    GLYNT_ConnectData xData;
    const char16_t acName[] = u"Peer";
    for (u32 u = 0; acName[u]; ++u)
        xData.m_awcName[u] = acName[u];
    std::vector<u8> xBytes(GLYNT_ConnectData::SIZE);
    Tevra_RecordWriter xWriter(xBytes.data(), GLYNT_ConnectData::SIZE);
    xData.Write(xWriter);
    if (!rxPeer.Join(Tevra_NetTransport_System::GetPort(), xBytes, xFrame))
        return false;
    for (u32 u = 0; u < 20 && rxPeer.GetPlayerGuid() == TEVRA_GUID_UNREGISTERED; ++u)
    {
        Frame(20);
        rxPeer.Poll();
    }
    return rxPeer.GetPlayerGuid() != TEVRA_GUID_UNREGISTERED;
}

void GameCoreTest::UseFakeTransport()
{
    Tevra_Network::SetTransport(&m_xTransport);
    m_bFakeTransport = true;
}

void GameCoreTest::Frame(u32 uMs)
{
    m_pxClock->AdvanceMs(uMs);
    GLYNT_Core::Update();
    if (m_bAcceptJoinPages)
        AcceptJoinPage();
}

// ---------------------------------------------------------------------------------------------------------------
// GameCoreTest::AcceptJoinPage
//   The local player's Enter on his join page and on his kit page, once the page has his menu focus: the way a
//   multiplayer game's player comes into play.
// ---------------------------------------------------------------------------------------------------------------
void GameCoreTest::AcceptJoinPage()
{
    if (!GLYNT_HUDItem_GameDesktop::Exists())
        return;
    GLYNT_HUDItem_GameDesktop* pxDesktop = GLYNT_HUDItem_GameDesktop::Get();
    GLYNT_HUDPlayerInputs* pxInputs = pxDesktop->GetPlayerInputs(0);
    const GLYNT_HUDItem_MenuPage* pxRoot = pxDesktop->GetPlayerInputRoot(0);
    if (!pxInputs || !pxRoot || !pxRoot->GetName() || pxInputs->GetFocusedItem() != pxRoot)
        return;
    const std::u16string xName = pxRoot->GetName();
    if (xName == u"JoinGame" || xName == u"Spawnparams")
        pxInputs->Apply(pxInputs->Dispatch(GLYNT_HUDPlayerInputs::ACTION_ACCEPT));
}

void GameCoreTest::Frames(u32 uCount, u32 uMs)
{
    for (u32 u = 0; u < uCount; ++u)
        Frame(uMs);
}
