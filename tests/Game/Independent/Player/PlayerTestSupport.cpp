/*
 * Builds and takes down the world in which the player movement tests run, and supplies the sending
 * side of two scripted player halves. Setup loads the level, starts the network front on a fake
 * transport with one connected machine, then brings up the entity system and the game rules. What
 * either half sends is queued with its time, so a test decides when and whether it arrives. Game
 * type, parameters and internet play are global and are put back at teardown.
 */
#include "PlayerTestSupport.h"

#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Game/Independent/Rules/GLYNT_InternetPlay.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
bool SupportHandler(Tevra_Message*)
{
    return true;
}
std::unique_ptr<Tevra_Collision_Box> s_pxHumanShape;
} // namespace

// The constructor takes its GUID from the pending value in the entity system, so that value is
// cleared again at once or the next actor made would inherit it.
TestActor* TestActor::Make(Tevra_Guid uGuid)
{
    Tevra_Entity_System::SetPendingClientGuid(uGuid);
    TestActor* pxActor = new TestActor();
    Tevra_Entity_System::SetPendingClientGuid(TEVRA_GUID_UNREGISTERED);
    return pxActor;
}

void ScriptedClient::SendToServerHalf(u16 uMessageId, const u8* pucData, u32 uSize, f32 fSentTime, bool bStampTime)
{
    CarriedMessage xMessage;
    xMessage.uMessageId = uMessageId;
    xMessage.xData.assign(pucData, pucData + uSize);
    // A stamped message carries the time of sending; otherwise the caller's own time is kept.
    xMessage.fSentTime = bStampTime ? Tevra_Timers::GetGlobalTime() : fSentTime;
    m_xSent.push_back(xMessage);
}

ScriptedServerPlayer::ScriptedServerPlayer(Tevra_Guid uGuid) : Tevra_Entity_Server(uGuid, 0x8001)
{
}

void ScriptedServerPlayer::SendToClientHalf(u16 uMessageId, const u8* pucData, u32 uSize)
{
    CarriedMessage xMessage;
    xMessage.uMessageId = uMessageId;
    if (uSize)
        xMessage.xData.assign(pucData, pucData + uSize);
    xMessage.fSentTime = Tevra_Timers::GetGlobalTime();
    m_xAnswers.push_back(xMessage);
}

void PlayerTest::SetUp()
{
    CollisionTest::SetUp();
    ASSERT_TRUE(LoadEnvironment(TestLevel()));
    Tevra_ClassifiedList_System::Initialise();
    Tevra_Network::SetTransport(&m_xTransport);
    ASSERT_TRUE(Tevra_Network::Start(true, true, SupportHandler, SupportHandler, 1, 8, 4, nullptr));
    const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
    Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0, 0, nullptr, 0);
    Tevra_Entity_System::Init();
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_DM);
    GLYNT_GlobalParameters::ResetToDefaults();
    SetInternetPlay(true);
    s_pxHumanShape = std::make_unique<Tevra_Collision_Box>(HumanBox());
    m_pxHumanShape = s_pxHumanShape.get();
    Tick(0.016f);
}

void PlayerTest::TearDown()
{
    Tevra_Entity_System::Shutdown();
    if (Tevra_Network::IsNetworkInitialised())
        Tevra_Network::Stop();
    Tevra_Network::SetTransport(nullptr);
    Tevra_ClassifiedList_System::Shutdown();
    SetInternetPlay(false);
    GLYNT_GlobalParameters::ResetToDefaults();
    GLYNT_Core::SetGameTypeID(GLYNT_GAME_TYPE_SINGLEPLAYER);
    CollisionTest::TearDown();
    // The shape goes last because bodies are given bare pointers to it.
    s_pxHumanShape.reset();
}

void PlayerTest::Tick(f32 fSeconds)
{
    // Adding 0.5 rounds to whole milliseconds, so 0.016 s advances 16 even if the product falls
    // just short.
    m_xClock.AdvanceMs(static_cast<u32>(fSeconds * 1000.0f + 0.5f));
    Tevra_Timers::UpdateFrameTime();
}
