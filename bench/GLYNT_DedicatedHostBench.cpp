// The processor time of a dedicated host's frame with 8 and with 32 clients on the demo level ("Depot", written into
// the build's data folder by the content writer). The engine and the game start as the program starts a dedicated
// host: no local player, no render device, no sound device. The clients' machines are connected to the network
// front through a transport that sends nothing (their bytes cost the host nothing to deliver), and each client does
// what the game's client does to play: it asks to join, asks to play, acknowledges its respawn, and then walks in a
// wide circle with a package of three movement commands every 0.1 s. A frame is one update of the game core at 60
// frames a second of a fixed clock. Reported: "cpu_ms_per_frame" (the process's processor time per frame over the
// measured frames, once every client's player plays or two minutes of game time have passed) and "players_in_play".
// Every repetition starts the host afresh and leaves the engine as it found it.

#include "BenchSupport.h"
#include "GameBenchSupport.h"

#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerStateProperties.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Player/Join/GLYNT_PlayerJoin.h"
#include "Game/Independent/Player/Movement/GLYNT_PlayerMovementMessages.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Mission_Table.h"
#include "Game/Independent/Startup/GLYNT_Core.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageHeader.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Rendering/Tevra_RenderPlatform.h"
#include "Independent/Startup/Tevra_Core.h"
#include "PC/Sound/Tevra_OpenAL.h"
#include "tests/Support/NullNetworkTransport.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr u32 HOST_FRAMES_PER_SECOND = 60;
constexpr u32 PACKAGE_EVERY_FRAMES = 6;   // a package every 0.1 s
constexpr u32 COMMANDS_PER_PACKAGE = 3;   // a client drawing 30 frames a second
constexpr u32 JOIN_AGAIN_AFTER_FRAMES = 90; // a host busy with another join is asked again 1.5 s later
constexpr u32 SET_UP_FRAMES = 120 * HOST_FRAMES_PER_SECOND;
constexpr f32 TURN_PER_SECOND = 0.6f;     // radians: a circle of about 11 m

u64 s_uHostTicks = 0;
u64 HostClock()
{
    return s_uHostTicks;
}

// The transport notes what the host sent each machine that a client acts on: the join's acceptance and the
// respawn request (inside bundles too).
class DedicatedHostTransport : public NullNetworkTransport
{
public:
    explicit DedicatedHostTransport(u32 uMachines) : m_xAccepted(uMachines + 1, false), m_xRespawns(uMachines + 1, 0)
    {
    }
    void SendToMachine(u32 uMachine, const Tevra_Message& xMessage) override
    {
        NullNetworkTransport::SendToMachine(uMachine, xMessage);
        BenchSupport::ForEachSentMessage(xMessage, [&](u16 uMessageId, u32) { Note(uMachine, uMessageId); });
    }
    std::vector<bool> m_xAccepted;
    std::vector<u32> m_xRespawns;

private:
    void Note(u32 uMachine, u16 uMessageId)
    {
        if (uMachine >= m_xAccepted.size())
            return;
        if (uMessageId == GLYNT_MSG_JOINGAME_SERVERACK)
            m_xAccepted[uMachine] = true;
        else if (uMessageId == GLYNT_MSG_PLAYER_RESPAWNREQ)
            ++m_xRespawns[uMachine];
    }
};

// One client as the host sees it: its machine, its player, and how far its play has gone.
struct DrivenClient
{
    s32 iMachine = -1;
    Tevra_Guid uPlayer = TEVRA_GUID_UNREGISTERED;
    u32 uJoinAskedFrame = 0;
    bool bJoinAsked = false;
    bool bPlayAsked = false;
    u32 uRespawnsAcknowledged = 0;
    u16 uSequence = 0;
    f32 fYaw = 0.0f;
};

void Receive(const DrivenClient& rxClient, u16 uMessageId, Tevra_Guid uTo, const std::vector<u8>& xData,
             bool bGuaranteed)
{
    Tevra_Message xMessage;
    xMessage.Describe(uMessageId, 0, uTo, rxClient.uPlayer, Tevra_Timers::GetGlobalTime(),
                      xData.empty() ? nullptr : xData.data(), static_cast<u32>(xData.size()), bGuaranteed);
    Tevra_Network::ReceiveMessage(static_cast<u32>(rxClient.iMachine), xMessage);
}

std::vector<u8> JoinRequest(Tevra_Guid uPlayer)
{
    GLYNT_PlayerJoin xJoin;
    xJoin.m_iNumPlayers = 1;
    xJoin.m_uFirstGuid = uPlayer;
    xJoin.m_axPlayers[0].m_pxMission = GLYNT_Mission_Table::FindMissionByName("Depot");
    std::vector<u8> xBytes(xJoin.GetPackedSize());
    xJoin.Pack(xBytes.data(), static_cast<u32>(xBytes.size()));
    return xBytes;
}

bool IsPlaying(const GLYNT_ServerEntity_Player* pxPlayer)
{
    if (!pxPlayer || !pxPlayer->HasPlayerState())
        return false;
    const s32 iState = pxPlayer->GetPlayerStateValue();
    return iState == GLYNT_PLAYERSTATE_SPAWNPROTECT || iState == GLYNT_PLAYERSTATE_PLAYING;
}

// What each client sends this frame: the steps of joining, then its walk.
void DriveClients(std::vector<DrivenClient>& rxClients, const DedicatedHostTransport& rxTransport, u32 uFrame)
{
    for (DrivenClient& rxClient : rxClients)
    {
        const u32 uMachine = static_cast<u32>(rxClient.iMachine);
        if (!rxTransport.m_xAccepted[uMachine])
        {
            if (!rxClient.bJoinAsked || uFrame - rxClient.uJoinAskedFrame >= JOIN_AGAIN_AFTER_FRAMES)
            {
                Receive(rxClient, GLYNT_MSG_JOINGAME_CLIENTREQ, TEVRA_GUID_SERVER, JoinRequest(rxClient.uPlayer), true);
                rxClient.bJoinAsked = true;
                rxClient.uJoinAskedFrame = uFrame;
            }
            continue;
        }
        if (!rxClient.bPlayAsked)
        {
            Receive(rxClient, GLYNT_MSG_PLAYER_STATEREQ, rxClient.uPlayer, {GLYNT_PLAYERSTATE_PLAYING, 0}, true);
            rxClient.bPlayAsked = true;
        }
        if (rxTransport.m_xRespawns[uMachine] > rxClient.uRespawnsAcknowledged)
        {
            Receive(rxClient, GLYNT_MSG_PLAYER_RESPAWNACK, rxClient.uPlayer, {0, 0, 0, 0}, true);
            rxClient.uRespawnsAcknowledged = rxTransport.m_xRespawns[uMachine];
        }
        const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(rxClient.uPlayer);
        if (uFrame % PACKAGE_EVERY_FRAMES != 0 || !IsPlaying(pxPlayer))
            continue;
        GLYNT_PlayerPackageMessage xPackage;
        xPackage.m_xPosition = pxPlayer->GetNetworkPosition();
        xPackage.m_uSequence = ++rxClient.uSequence;
        xPackage.m_auCounts[0] = COMMANDS_PER_PACKAGE;
        const f32 fCommandSeconds =
            static_cast<f32>(PACKAGE_EVERY_FRAMES) / (HOST_FRAMES_PER_SECOND * COMMANDS_PER_PACKAGE);
        for (u32 u = 0; u < COMMANDS_PER_PACKAGE; ++u)
        {
            rxClient.fYaw += TURN_PER_SECOND * fCommandSeconds;
            if (rxClient.fYaw > 3.14159f)
                rxClient.fYaw -= 2.0f * 3.14159f;
            GLYNT_PlayerCommand& rxCommand = xPackage.m_axCommands[0][u];
            rxCommand.SetFrameTime(fCommandSeconds);
            rxCommand.SetWalk(1.0f);
            rxCommand.SetOrientY(rxClient.fYaw);
        }
        std::vector<u8> xBytes(xPackage.GetSize());
        xPackage.Write(xBytes.data(), static_cast<u32>(xBytes.size()));
        Receive(rxClient, TEVRA_MSG_PLAYER_UPDATEPACKAGE, rxClient.uPlayer, xBytes, false);
    }
}

u32 CountPlaying(const std::vector<DrivenClient>& rxClients)
{
    u32 uPlaying = 0;
    for (const DrivenClient& rxClient : rxClients)
        if (IsPlaying(GLYNT_ServerEntity_Player::FindPlayer(rxClient.uPlayer)))
            ++uPlaying;
    return uPlaying;
}

void BM_DedicatedHost(benchmark::State& rxState)
{
    const u32 uClients = static_cast<u32>(rxState.range(0));
    const auto pxSavedCoreData = std::make_unique<GLYNT_Core_Data>(GLYNT_Core_Data::Get());
    Tevra_PlatformLogfile::SetOutputHook(&BenchSupport::DiscardOutput, nullptr);
    Tevra_PlatformPath::SetDataRoot(GLYNT_DATA_DIR);
    Tevra_PlatformClock::SetCounterOverride(&HostClock);
    const u64 uTicksPerFrame = Tevra_PlatformClock::GetFrequency() / HOST_FRAMES_PER_SECOND;
    s_uHostTicks = 1000000000ull;
    Tevra_Platform_Render::SetNoDevice(true);
    Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_NONE);
    DedicatedHostTransport xTransport(uClients);
    Tevra_Network::SetTransport(&xTransport);

    BenchSupport::StartGame();
    GLYNT_Core_Data& rxCoreData = GLYNT_Core_Data::Get();
    rxCoreData.SetNumLocalPlayers(0);
    rxCoreData.SetMaxPlayers(uClients);
    rxCoreData.RequestHost();
    GLYNT_Core::SetEnvironmentPath("Depot");
    auto Frame = [&] {
        s_uHostTicks += uTicksPerFrame;
        return GLYNT_Core::Update();
    };
    for (u32 u = 0; u < 1000 && GLYNT_Game_State::GetState() != GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING; ++u)
        Frame();

    std::vector<DrivenClient> xClients(uClients);
    for (DrivenClient& rxClient : xClients)
    {
        rxClient.iMachine = Tevra_Network::TakeMachineHandle(1);
        if (rxClient.iMachine < 0)
            break;
        Tevra_Network::OnMachineConnected(static_cast<u32>(rxClient.iMachine), 1, 0x7F000001u,
                                          static_cast<u16>(5000 + rxClient.iMachine), nullptr, 0);
        rxClient.fYaw = 6.28318f * static_cast<f32>(rxClient.iMachine) / static_cast<f32>(uClients) - 3.14159f;
    }
    // The machines hear their players' GUIDs.
    Frame();
    for (DrivenClient& rxClient : xClients)
        if (rxClient.iMachine >= 0)
            rxClient.uPlayer = Tevra_Network::GetMachinePlayer(rxClient.iMachine, 0);
    u32 uFrame = 0;
    if (GLYNT_Game_State::GetState() != GLYNT_Game_State::GLYNT_GAME_RULE_STATE_PLAYING)
        rxState.SkipWithError("the demo level did not load: build the glynt_demo_content target");
    else if (xClients.back().iMachine < 0)
        rxState.SkipWithError("the host took fewer machines than asked for");
    else
    {
        for (; uFrame < SET_UP_FRAMES && CountPlaying(xClients) < uClients; ++uFrame)
        {
            DriveClients(xClients, xTransport, uFrame);
            Frame();
        }
    }

    const u32 uSetUpFrames = uFrame;
    const u64 uBytesStart = xTransport.m_uBytesSent;
    const f64 fCpuStart = BenchSupport::ProcessCpuSeconds();
    u64 uFrames = 0;
    for (auto _ : rxState)
    {
        DriveClients(xClients, xTransport, uFrame++);
        benchmark::DoNotOptimize(Frame());
        ++uFrames;
    }
    const f64 fCpuSeconds = BenchSupport::ProcessCpuSeconds() - fCpuStart;
    const f64 fGameSeconds = static_cast<f64>(uFrames) / HOST_FRAMES_PER_SECOND;
    rxState.counters["cpu_ms_per_frame"] = uFrames ? fCpuSeconds * 1000.0 / static_cast<f64>(uFrames) : 0.0;
    rxState.counters["players_in_play"] = static_cast<f64>(CountPlaying(xClients));
    rxState.counters["set_up_frames"] = static_cast<f64>(uSetUpFrames);
    // What the host gave its transport for the clients (the data of its datagrams), per client and second.
    rxState.counters["sent_bytes_per_client_s"] =
        uFrames ? static_cast<f64>(xTransport.m_uBytesSent - uBytesStart) / (fGameSeconds * uClients) : 0.0;

    BenchSupport::StopGame();
    Tevra_Network::SetTransport(nullptr);
    Tevra_Platform_Render::SetNoDevice(false);
    Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_DEFAULT_DEVICE);
    Tevra_PlatformClock::SetCounterOverride(nullptr);
    Tevra_Assert::SetIgnoreAll(false);
    Tevra_PlatformPath::SetDataRoot(nullptr);
    Tevra_PlatformLogfile::SetOutputHook(nullptr, nullptr);
    GLYNT_Core_Data::Get() = *pxSavedCoreData;
}
// Each repetition starts a host, brings every client's player into play, and measures ten seconds of its frames.
BENCHMARK(BM_DedicatedHost)
    ->ArgName("clients")
    ->Arg(8)
    ->Arg(32)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(10 * HOST_FRAMES_PER_SECOND);
} // namespace
