// Guaranteed messages end to end over loopback, as the game sends them: the network front and the transport
// under it, beside ENet in its usual use. A client sends frames of 8 guaranteed messages to a host in another
// process; the batch runs until the host has delivered every message and the client holds no unacknowledged one.
// The messages are two the game's client sends its host, addressed as the game addresses them (To and From the
// client's player, delivered to its server half): the squad command with a position (16 bytes) and the spawn
// parameters request with a full name (68 bytes). ENet carries the same bytes.
//
// The front flushes its bundles every 0.09 s of game time, so each frame here is 0.1 s of game time (a simulated
// clock, the same in both processes): both stacks send a frame's messages with one flush per frame. The two
// processes take turns frame by frame over a pipe (the client's frame, then the host's), so neither spins while
// the other works; the turn-taking alone is measured too and taken off both stacks' figures.
//
// Counters: CPU ns per message of both processes together (user and system, so the socket calls and the loopback
// delivery count) for the front with the transport ("front_ns_per_msg") and for ENet ("enet_ns_per_msg"), and
// "front_per_enet" (the aim is 1 or less).

#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetConnection.h"
#include "Independent/Network/Tevra_NetSocket.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "bench/BenchSupport.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <csignal>
#include <cstring>
#include <ctime>
#include <enet/enet.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
constexpr u32 MESSAGES_PER_BATCH = 512;
constexpr u32 MESSAGES_PER_FRAME = 8;
constexpr u32 FRAME_MS = 100;

// The message a run sends: its ID and its bytes.
struct BenchMessage
{
    u16 uId = 0;
    std::vector<u8> xBytes;
};

// The squad command "to this position": the command, then the position.
BenchMessage SquadCommandMessage()
{
    constexpr u32 SQUAD_COMMAND_POSITION = 6;
    BenchMessage xMessage{GLYNT_MSG_ACTION_COMMAND, std::vector<u8>(16)};
    Tevra_RecordWriter xWriter(xMessage.xBytes.data(), static_cast<u32>(xMessage.xBytes.size()));
    xWriter.WriteU32(SQUAD_COMMAND_POSITION);
    xWriter.WriteF32(1250.5f);
    xWriter.WriteF32(-32.25f);
    xWriter.WriteF32(806.75f);
    return xMessage;
}

// The spawn parameters request of a player who set the longest name.
BenchMessage SpawnParametersMessage()
{
    GLYNT_PlayerInfo xInfo;
    xInfo.Clear();
    xInfo.SetWeapon(0, 3);
    xInfo.SetWeapon(1, 11);
    xInfo.SetWeapon(2, 20);
    xInfo.SetTeam(1);
    xInfo.SetSpawnZone(2);
    xInfo.SetName(u"Corporal Tamsin Oyelaran-Whitby");
    BenchMessage xMessage{GLYNT_MSG_PLAYER_SPAWNPARAMSREQ, std::vector<u8>(xInfo.GetPackedSize())};
    Tevra_RecordWriter xWriter(xMessage.xBytes.data(), static_cast<u32>(xMessage.xBytes.size()));
    xInfo.Pack(xWriter);
    return xMessage;
}

BenchMessage MessageOfSize(u32 uBytes)
{
    const BenchMessage xSquad = SquadCommandMessage();
    return uBytes == xSquad.xBytes.size() ? xSquad : SpawnParametersMessage();
}

// The ID the host counts, the same in both processes (the host is forked after it is set).
u16 s_uBenchMessageId = 0;

using BenchSupport::ProcessCpuSeconds;

// The simulated clock of each process: the engine's counter, advanced one frame at a time.
u64 s_uCounter = 1000000000000ull;
u64 ReadCounter()
{
    return s_uCounter;
}

void AdvanceFrame()
{
    s_uCounter += static_cast<u64>(FRAME_MS) * Tevra_PlatformClock::GetFrequency() / 1000u;
    Tevra_Timers::UpdateFrameTime();
}

using BenchSupport::DiscardOutput;

u32 s_uDelivered = 0;
bool CountDelivery(Tevra_Message* pxMessage)
{
    if (pxMessage->GetMessageId() == s_uBenchMessageId)
        ++s_uDelivered;
    return true;
}

bool IgnoreMessage(Tevra_Message*)
{
    return true;
}

// Ports from a block derived from the benchmark's process id; the host binds first.
void UseLoopbackPorts(pid_t iProcess)
{
    Tevra_NetTransport_PortSettings xPorts;
    xPorts.m_uDefaultPort = static_cast<u16>(40000 + (static_cast<u32>(iProcess) % 400u) * 24);
    xPorts.m_uFirstFallbackPort = static_cast<u16>(xPorts.m_uDefaultPort + 1);
    xPorts.m_uLastFallbackPort = static_cast<u16>(xPorts.m_uDefaultPort + 20);
    Tevra_NetTransport_System::SetPortSettings(xPorts);
    Tevra_NetTransport_System::SetBindAddress(Tevra_NetAddress::Loopback());
    Tevra_NetTransport_System::SetBroadcastAddress(Tevra_NetAddress::Make(127, 255, 255, 255));
}

// What the client asks of the host for each turn.
enum eCommand : u8
{
    COMMAND_FRAME_FRONT,
    COMMAND_FRAME_ENET,
    COMMAND_FRAME_EMPTY,
    COMMAND_MARK,   // a batch starts: the host notes its CPU time and clears its counts
    COMMAND_REPORT, // a batch has ended: the host answers with its CPU seconds since the mark
    COMMAND_QUIT,
};

bool WriteAll(int iFile, const void* pData, std::size_t uBytes)
{
    return write(iFile, pData, uBytes) == static_cast<ssize_t>(uBytes);
}

bool ReadAll(int iFile, void* pData, std::size_t uBytes)
{
    return read(iFile, pData, uBytes) == static_cast<ssize_t>(uBytes);
}

// ------------------------------------------------------------------------------------------------------------
// The host process: the front hosting, and an ENet host.

struct HostSetup
{
    u16 uFrontPort;
    u16 uEnetPort;
};

[[noreturn]] void RunHost(pid_t iParent, int iCommands, int iAnswers)
{
    UseLoopbackPorts(iParent);
    Tevra_Timers::Initialise();
    HostSetup xSetup{0, 0};
    // The messages reach the server half of the sending player.
    Tevra_Network_EntityRouting xRouting;
    xRouting.pfnDeliverToServerEntity = CountDelivery;
    Tevra_Network::SetEntityRouting(xRouting);
    if (!Tevra_Network::Start(true, true, IgnoreMessage, IgnoreMessage, 0, 8, 4, nullptr))
        _exit(100);
    xSetup.uFrontPort = Tevra_NetTransport_System::GetPort();

    ENetAddress xAddress;
    enet_address_set_host(&xAddress, "127.0.0.1");
    xAddress.port = 0;
    ENetHost* pxEnet = enet_host_create(&xAddress, 2, 1, 0, 0);
    if (!pxEnet)
        _exit(101);
    xSetup.uEnetPort = pxEnet->address.port;
    if (!WriteAll(iAnswers, &xSetup, sizeof(xSetup)))
        _exit(102);

    u32 uEnetDelivered = 0;
    double fMark = ProcessCpuSeconds();
    u8 uCommand = COMMAND_QUIT;
    while (ReadAll(iCommands, &uCommand, 1) && uCommand != COMMAND_QUIT)
    {
        u32 uDelivered = 0;
        switch (uCommand)
        {
        case COMMAND_FRAME_FRONT:
            AdvanceFrame();
            Tevra_Network::Update();
            Tevra_Network::Flush();
            uDelivered = s_uDelivered;
            break;
        case COMMAND_FRAME_ENET:
        {
            AdvanceFrame();
            ENetEvent xEvent;
            while (enet_host_service(pxEnet, &xEvent, 0) > 0)
            {
                if (xEvent.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    ++uEnetDelivered;
                    enet_packet_destroy(xEvent.packet);
                }
            }
            uDelivered = uEnetDelivered;
            break;
        }
        case COMMAND_FRAME_EMPTY:
            AdvanceFrame();
            break;
        case COMMAND_MARK:
            s_uDelivered = 0;
            uEnetDelivered = 0;
            fMark = ProcessCpuSeconds();
            continue;
        case COMMAND_REPORT:
        {
            const double fSeconds = ProcessCpuSeconds() - fMark;
            if (!WriteAll(iAnswers, &fSeconds, sizeof(fSeconds)))
                _exit(103);
            continue;
        }
        default:
            _exit(104);
        }
        if (!WriteAll(iAnswers, &uDelivered, sizeof(uDelivered)))
            _exit(105);
    }
    enet_host_destroy(pxEnet);
    Tevra_Network::Stop();
    _exit(0);
}

// ------------------------------------------------------------------------------------------------------------
// The client process: the front joined to the host, and an ENet peer of the ENet host.

class LoopbackPair
{
public:
    LoopbackPair()
    {
        int aiCommands[2];
        int aiAnswers[2];
        if (pipe(aiCommands) != 0 || pipe(aiAnswers) != 0)
            return;
        const pid_t iParent = getpid();
        m_iHost = fork();
        if (m_iHost == 0)
        {
            close(aiCommands[1]);
            close(aiAnswers[0]);
            RunHost(iParent, aiCommands[0], aiAnswers[1]);
        }
        close(aiCommands[0]);
        close(aiAnswers[1]);
        m_iCommands = aiCommands[1];
        m_iAnswers = aiAnswers[0];
        if (m_iHost < 0)
            return;

        HostSetup xSetup{0, 0};
        if (!ReadAll(m_iAnswers, &xSetup, sizeof(xSetup)))
            return;
        UseLoopbackPorts(iParent);
        Tevra_Timers::Initialise();
        const std::string xAddress = "127.0.0.1:" + std::to_string(xSetup.uFrontPort);
        if (!Tevra_Network::Start(true, false, nullptr, IgnoreMessage, 1, 8, 1, xAddress.c_str()))
            return;
        for (u32 u = 0; u < 200 && (!Tevra_Network::IsConnected() || Tevra_Network::IsWaitingForClientGuid()); ++u)
            HostTurn(FrontFrame(0, BenchMessage{}));
        if (!Tevra_Network::IsConnected())
            return;

        m_pxEnet = enet_host_create(nullptr, 1, 1, 0, 0);
        if (!m_pxEnet)
            return;
        ENetAddress xEnetAddress;
        enet_address_set_host(&xEnetAddress, "127.0.0.1");
        xEnetAddress.port = xSetup.uEnetPort;
        m_pxPeer = enet_host_connect(m_pxEnet, &xEnetAddress, 1, 0);
        for (u32 u = 0; u < 200 && m_pxPeer && m_pxPeer->state != ENET_PEER_STATE_CONNECTED; ++u)
            HostTurn(EnetFrame(0, {}));
        // Let both handshakes' last datagrams be acknowledged.
        for (u32 u = 0; u < 20; ++u)
        {
            HostTurn(FrontFrame(0, BenchMessage{}));
            HostTurn(EnetFrame(0, {}));
        }
        m_bReady = m_pxPeer && m_pxPeer->state == ENET_PEER_STATE_CONNECTED;
    }

    ~LoopbackPair()
    {
        if (m_pxEnet)
            enet_host_destroy(m_pxEnet);
        if (Tevra_Network::IsNetworkInitialised())
            Tevra_Network::Stop();
        if (m_iHost > 0)
        {
            const u8 uQuit = COMMAND_QUIT;
            WriteAll(m_iCommands, &uQuit, 1);
            int iStatus = 0;
            waitpid(m_iHost, &iStatus, 0);
        }
        if (m_iCommands >= 0)
            close(m_iCommands);
        if (m_iAnswers >= 0)
            close(m_iAnswers);
    }

    bool IsReady() const { return m_bReady; }

    // CPU seconds of both processes for one batch of the stack; negative when the batch could not complete.
    double RunFrontBatch(const BenchMessage& xPayload)
    {
        return RunBatch([&](u32 uSend) { return FrontFrame(uSend, xPayload); },
                        [] { return FrontUnacknowledged(); });
    }

    double RunEnetBatch(const std::vector<u8>& xPayload)
    {
        return RunBatch([&](u32 uSend) { return EnetFrame(uSend, xPayload); },
                        [this] {
                            return !enet_list_empty(&m_pxPeer->sentReliableCommands) ||
                                   !enet_list_empty(&m_pxPeer->outgoingCommands);
                        });
    }

    // The turn-taking alone, over as many frames as a batch takes.
    double RunEmptyBatch(u32 uFrames)
    {
        Command(COMMAND_MARK);
        const double fStart = ProcessCpuSeconds();
        for (u32 u = 0; u < uFrames; ++u)
        {
            AdvanceFrame();
            HostTurn(COMMAND_FRAME_EMPTY);
        }
        return ProcessCpuSeconds() - fStart + HostSeconds();
    }

    u32 GetLastBatchFrames() const { return m_uLastBatchFrames; }

private:
    template <class Frame, class Waiting> double RunBatch(Frame&& xFrame, Waiting&& xWaiting)
    {
        Command(COMMAND_MARK);
        const double fStart = ProcessCpuSeconds();
        u32 uSent = 0;
        u32 uDelivered = 0;
        u32 uFrames = 0;
        while (uSent < MESSAGES_PER_BATCH || uDelivered < MESSAGES_PER_BATCH || xWaiting())
        {
            const u32 uSend = std::min(MESSAGES_PER_FRAME, MESSAGES_PER_BATCH - uSent);
            const eCommand eHostFrame = xFrame(uSend);
            uSent += uSend;
            uDelivered = HostTurn(eHostFrame);
            if (++uFrames > 100 * MESSAGES_PER_BATCH)
                return -1.0;
        }
        m_uLastBatchFrames = uFrames;
        const double fClient = ProcessCpuSeconds() - fStart;
        return fClient + HostSeconds();
    }

    // As the game sends them: each message copied into one of the network's own.
    eCommand FrontFrame(u32 uSend, const BenchMessage& xMessage)
    {
        AdvanceFrame();
        const u32 uBytes = static_cast<u32>(xMessage.xBytes.size());
        // The frames of the join send nothing: the player's GUID is known once they are done.
        const Tevra_Guid uPlayer = uSend ? Tevra_Network::GetClientID() : TEVRA_GUID_UNREGISTERED;
        for (u32 u = 0; u < uSend; ++u)
        {
            Tevra_Message* pxMessage = Tevra_Network::CreateMessage(xMessage.uId, uBytes, 0);
            if (!pxMessage)
                continue;
            std::memcpy(pxMessage->GetData(), xMessage.xBytes.data(), uBytes);
            pxMessage->SetTo(uPlayer);
            pxMessage->SetFrom(uPlayer);
            pxMessage->SetGuaranteed(true);
            Tevra_Network::SendToServer(pxMessage, true, true);
        }
        Tevra_Network::Update();
        Tevra_Network::Flush();
        return COMMAND_FRAME_FRONT;
    }

    static bool FrontUnacknowledged()
    {
        Tevra_NetSocket* pxSocket = Tevra_NetTransport_System::GetSocket();
        return pxSocket && pxSocket->GetNumConnections() == 1 &&
               pxSocket->GetConnection(0)->GetOutgoingBuffer().GetNumberOfMessages() != 0;
    }

    eCommand EnetFrame(u32 uSend, const std::vector<u8>& xPayload)
    {
        AdvanceFrame();
        for (u32 u = 0; u < uSend; ++u)
            enet_peer_send(m_pxPeer, 0,
                           enet_packet_create(xPayload.data(), xPayload.size(), ENET_PACKET_FLAG_RELIABLE));
        // One service per frame: it sends what was queued, as one flush, and takes in the acknowledgements.
        ENetEvent xEvent;
        while (enet_host_service(m_pxEnet, &xEvent, 0) > 0)
        {
            if (xEvent.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(xEvent.packet);
        }
        return COMMAND_FRAME_ENET;
    }

    void Command(u8 uCommand) { WriteAll(m_iCommands, &uCommand, 1); }

    // The host's frame; returns the messages it has delivered since the batch began.
    u32 HostTurn(u8 uCommand)
    {
        Command(uCommand);
        u32 uDelivered = 0;
        ReadAll(m_iAnswers, &uDelivered, sizeof(uDelivered));
        return uDelivered;
    }

    double HostSeconds()
    {
        Command(COMMAND_REPORT);
        double fSeconds = 0.0;
        ReadAll(m_iAnswers, &fSeconds, sizeof(fSeconds));
        return fSeconds;
    }

    pid_t m_iHost = -1;
    int m_iCommands = -1;
    int m_iAnswers = -1;
    ENetHost* m_pxEnet = nullptr;
    ENetPeer* m_pxPeer = nullptr;
    bool m_bReady = false;
    u32 m_uLastBatchFrames = 0;
};

void BM_GuaranteedMessagesEndToEndBesideEnet(benchmark::State& xState)
{
    const BenchMessage xMessage = MessageOfSize(static_cast<u32>(xState.range(0)));
    s_uBenchMessageId = xMessage.uId;
    Tevra_PlatformLogfile::SetOutputHook(&DiscardOutput, nullptr);
    Tevra_PlatformClock::SetCounterOverride(&ReadCounter);
    enet_initialize();
    {
        LoopbackPair xPair;
        if (!xPair.IsReady())
        {
            xState.SkipWithError("could not connect over loopback");
        }
        else
        {
            double fFront = 0.0;
            double fEnet = 0.0;
            double fTurns = 0.0;
            u32 uFrontFrames = 0;
            u32 uEnetFrames = 0;
            for (auto _ : xState)
            {
                const double fFrontBatch = xPair.RunFrontBatch(xMessage);
                uFrontFrames += xPair.GetLastBatchFrames();
                const double fEnetBatch = xPair.RunEnetBatch(xMessage.xBytes);
                uEnetFrames += xPair.GetLastBatchFrames();
                if (fFrontBatch < 0.0 || fEnetBatch < 0.0)
                {
                    xState.SkipWithError("a batch did not complete");
                    break;
                }
                fTurns += xPair.RunEmptyBatch(xPair.GetLastBatchFrames());
                xState.SetIterationTime(fFrontBatch);
                fFront += fFrontBatch;
                fEnet += fEnetBatch;
            }
            // The turn-taking per frame, taken off each stack for the frames it ran.
            const double fTurnPerFrame = uEnetFrames ? fTurns / uEnetFrames : 0.0;
            const double fFrontNet = fFront - fTurnPerFrame * uFrontFrames;
            const double fEnetNet = fEnet - fTurnPerFrame * uEnetFrames;
            const double fMessages = static_cast<double>(xState.iterations()) * MESSAGES_PER_BATCH;
            xState.SetItemsProcessed(static_cast<int64_t>(fMessages));
            xState.counters["front_ns_per_msg"] = benchmark::Counter(fFrontNet * 1e9 / fMessages);
            xState.counters["enet_ns_per_msg"] = benchmark::Counter(fEnetNet * 1e9 / fMessages);
            xState.counters["turns_ns_per_msg"] = benchmark::Counter(fTurns * 1e9 / fMessages);
            xState.counters["front_per_enet"] = benchmark::Counter(fEnetNet > 0.0 ? fFrontNet / fEnetNet : 0.0);
            xState.counters["frames_per_batch_front"] =
                benchmark::Counter(static_cast<double>(uFrontFrames) / static_cast<double>(xState.iterations()));
        }
    }
    enet_deinitialize();
    Tevra_PlatformClock::SetCounterOverride(nullptr);
    Tevra_PlatformLogfile::SetOutputHook(nullptr, nullptr);
}
} // namespace

BENCHMARK(BM_GuaranteedMessagesEndToEndBesideEnet)
    ->Arg(16)
    ->Arg(68)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
