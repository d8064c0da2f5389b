// Reliable messages over loopback, the transport beside ENet: a client sends a batch of guaranteed messages of
// one size to a host, at most a window of them per frame, and the frames run until the host has every message
// and the client has every acknowledgement. Host and client run in this one thread, so the process's CPU time
// (user and system: the socket calls and the loopback delivery) is the whole cost of sending, acknowledging and
// delivering. Both sides send one datagram per message: ENet is flushed after each send, as the transport sends
// each guaranteed message at once. Counters: CPU ns per message for each, and "transport_per_enet" (the aim is
// 1 or less). "enet_frame_flush_ns_per_msg" adds ENet in its usual form, one flush per frame.

#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetClock.h"
#include "Independent/Network/Tevra_NetConnection.h"
#include "Independent/Network/Tevra_NetSocket.h"
#include "Independent/Network/Tevra_NetTransport_Hooks.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "bench/BenchSupport.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>
#include <enet/enet.h>
#include <unistd.h>
#include <vector>

namespace
{
// Builds one connected pair of endpoints per stack, then reuses both pairs across the iterations,
// so joining costs stay out of the figures. Each iteration runs a transport batch and two ENet
// batches in turn and brackets each with readings of the process's CPU time. The transport's
// static functions act on whichever state is swapped in, so one thread plays host and client by
// swapping. That side runs on a simulated clock stepped per frame, while ENet keeps its own real
// time. A batch of either stack ends when everything is sent, received and acknowledged.
constexpr u32 TRANSPORT_MESSAGES_PER_BATCH = 256;
// With 256 messages a batch, sending takes 32 frames; frames beyond that send nothing and just
// bring in late deliveries and acknowledgements.
constexpr u32 TRANSPORT_MESSAGES_PER_FRAME = 8;

using BenchSupport::ProcessCpuSeconds;

// ------------------------------------------------------------------------------------------------------------
// The transport: a host and a client state in this process, on a simulated clock of 20 ms frames.

u64 s_uClock = 1000000;
using BenchSupport::DiscardOutput;

// Both states read this one clock, so time stands still for them between calls of Frame().
u64 ReadClock(void*)
{
    return s_uClock;
}

class CountingHooks : public Tevra_NetTransport_Hooks
{
public:
    // Counts whatever arrives, with no check of ID or size, which is why RunBatch clears the
    // host's count before it sends.
    void OnMessageReceived(s32, const Tevra_NetMessageHeader&, const u8*, bool) override { ++m_uReceived; }
    u32 m_uReceived = 0;
};

class TransportPair
{
public:
    TransportPair()
    {
        // The join's log lines would interleave with the results.
        Tevra_PlatformLogfile::SetOutputHook(&DiscardOutput, nullptr);
        Tevra_NetClock::SetSource(&ReadClock, nullptr);
        Tevra_NetTransport_PortSettings xPorts;
        // Each process takes a block of 16 ports by its id: 1234 gives 234 * 16 = 3744, so port
        // 53744 with fallbacks 53745 to 53759. The highest block ends at 57999, which still fits a
        // u16.
        xPorts.m_uDefaultPort = static_cast<u16>(50000 + (::getpid() % 500) * 16);
        xPorts.m_uFirstFallbackPort = static_cast<u16>(xPorts.m_uDefaultPort + 1);
        xPorts.m_uLastFallbackPort = static_cast<u16>(xPorts.m_uDefaultPort + 15);
        m_pxHost = Tevra_NetTransport_System::CreateState();
        m_pxClient = Tevra_NetTransport_System::CreateState();
        u16 uHostPort = 0;
        On(m_pxHost, [&] {
            Tevra_NetTransport_System::SetHooks(&m_xHostHooks);
            Tevra_NetTransport_System::SetPortSettings(xPorts);
            Tevra_NetTransport_System::Start(true, 2, 1);
            Tevra_NetTransport_System::StartHosting(true);
            // Read back after hosting starts, as the host may have bound a fallback port instead
            // of the default.
            uHostPort = Tevra_NetTransport_System::GetPort();
        });
        On(m_pxClient, [&] {
            Tevra_NetTransport_System::SetHooks(&m_xClientHooks);
            Tevra_NetTransport_System::SetPortSettings(xPorts);
            Tevra_NetTransport_System::Start(false, 1, 1);
            // The client shares the host's port settings, so it needs the port the host really
            // got, and needs it before Connect.
            Tevra_NetTransport_System::SetHostPort(uHostPort);
            m_xClientHooks.SetConnectionFlags(true, false);
            Tevra_NetTransport_System::Connect(Tevra_NetAddress::Loopback());
        });
        // Gives up after 100 frames, 2 s of simulated time. The constructor reports nothing
        // itself; callers must check IsConnected().
        for (u32 u = 0; u < 100 && !m_xClientHooks.IsConnected(); ++u)
            Frame();
        // Let the handshake's datagrams be acknowledged.
        for (u32 u = 0; u < 50; ++u)
            Frame();
    }

    ~TransportPair()
    {
        // The states go first, while the simulated clock, the log hook and the hooks objects they
        // point to are all still in place.
        Tevra_NetTransport_System::DestroyState(m_pxClient);
        Tevra_NetTransport_System::DestroyState(m_pxHost);
        Tevra_NetClock::SetSource(nullptr, nullptr);
        Tevra_PlatformLogfile::SetOutputHook(nullptr, nullptr);
    }

    bool IsConnected() const { return m_xClientHooks.IsConnected(); }

    // Makes a state current for the length of one call, then restores the one before it, so calls
    // may nest. The function runs at once, so it may capture locals by reference.
    template <class F> static void On(Tevra_NetTransport_System::State* pxState, F&& xFunction)
    {
        Tevra_NetTransport_System::State* pxPrevious = Tevra_NetTransport_System::SwapState(pxState);
        xFunction();
        Tevra_NetTransport_System::SwapState(pxPrevious);
    }

    void Frame()
    {
        // One step serves both sides. The host updates before the client, so messages sent just
        // before the frame can be delivered, and their acknowledgements taken in, within the same
        // frame.
        s_uClock += 20;
        On(m_pxHost, [] { Tevra_NetTransport_System::Update(); });
        On(m_pxClient, [] { Tevra_NetTransport_System::Update(); });
    }

    bool ClientHasUnacknowledged()
    {
        bool bWaiting = false;
        On(m_pxClient, [&] {
            Tevra_NetSocket* pxSocket = Tevra_NetTransport_System::GetSocket();
            // The count is checked first because connection 0 exists only if there is one. A lost
            // connection therefore reads as nothing waiting; RunBatch detects the loss separately.
            bWaiting = pxSocket->GetNumConnections() == 1 &&
                       pxSocket->GetConnection(0)->GetOutgoingBuffer().GetNumberOfMessages() != 0;
        });
        return bWaiting;
    }

    // False when the batch could not complete (the connection was lost).
    bool RunBatch(const std::vector<u8>& xPayload)
    {
        Tevra_NetMessageHeader xHeader;
        xHeader.m_uMessageId = 100;
        xHeader.m_uDataSize = static_cast<u32>(xPayload.size());
        m_xHostHooks.m_uReceived = 0;
        u32 uSent = 0;
        while (uSent < TRANSPORT_MESSAGES_PER_BATCH || m_xHostHooks.m_uReceived < TRANSPORT_MESSAGES_PER_BATCH ||
               ClientHasUnacknowledged())
        {
            On(m_pxClient, [&] {
                for (u32 u = 0; u < TRANSPORT_MESSAGES_PER_FRAME && uSent < TRANSPORT_MESSAGES_PER_BATCH; ++u, ++uSent)
                    Tevra_NetTransport_System::SendToHost(xHeader, xPayload.data(), true);
            });
            Frame();
            // Without this exit a lost connection would leave the received count short of 256 and
            // the loop would never end.
            if (!m_xClientHooks.IsConnected())
                return false;
        }
        return true;
    }

private:
    Tevra_NetTransport_System::State* m_pxHost;
    Tevra_NetTransport_System::State* m_pxClient;
    CountingHooks m_xHostHooks;
    CountingHooks m_xClientHooks;
};

// ------------------------------------------------------------------------------------------------------------
// ENet: a host and a client peer on loopback.

class EnetPair
{
public:
    EnetPair()
    {
        enet_initialize();
        ENetAddress xAddress;
        enet_address_set_host(&xAddress, "127.0.0.1");
        // Port 0 lets the system pick a free port; ENet stores the chosen one in the host's
        // address, where the client's connect reads it below.
        xAddress.port = 0;
        m_pxServer = enet_host_create(&xAddress, 2, 1, 0, 0);
        m_pxClient = enet_host_create(nullptr, 1, 1, 0, 0);
        if (!m_pxServer || !m_pxClient)
            return;
        enet_address_set_host(&xAddress, "127.0.0.1");
        xAddress.port = m_pxServer->address.port;
        m_pxPeer = enet_host_connect(m_pxClient, &xAddress, 1, 0);
        bool bClient = false;
        bool bServer = false;
        // Both ends need servicing in turn, as the handshake goes back and forth and each side
        // reports its own connect event. Each service call waits up to 1 ms of real time.
        for (u32 u = 0; u < 1000 && !(bClient && bServer); ++u)
        {
            ENetEvent xEvent;
            while (enet_host_service(m_pxClient, &xEvent, 1) > 0)
                bClient |= xEvent.type == ENET_EVENT_TYPE_CONNECT;
            while (enet_host_service(m_pxServer, &xEvent, 1) > 0)
                bServer |= xEvent.type == ENET_EVENT_TYPE_CONNECT;
        }
        m_bConnected = bClient && bServer;
    }

    ~EnetPair()
    {
        // Destroying the client host also frees m_pxPeer, which belongs to it. Either host may be
        // null after a failed constructor.
        if (m_pxClient)
            enet_host_destroy(m_pxClient);
        if (m_pxServer)
            enet_host_destroy(m_pxServer);
        enet_deinitialize();
    }

    bool IsConnected() const { return m_bConnected; }

    void RunBatch(const std::vector<u8>& xPayload, bool bFlushEachSend)
    {
        u32 uSent = 0;
        u32 uReceived = 0;
        while (uSent < TRANSPORT_MESSAGES_PER_BATCH || uReceived < TRANSPORT_MESSAGES_PER_BATCH || HasUnacknowledged())
        {
            for (u32 u = 0; u < TRANSPORT_MESSAGES_PER_FRAME && uSent < TRANSPORT_MESSAGES_PER_BATCH; ++u, ++uSent)
            {
                // ENet copies the payload into the packet, and the peer takes over the packet once
                // it is queued.
                enet_peer_send(m_pxPeer, 0,
                               enet_packet_create(xPayload.data(), xPayload.size(), ENET_PACKET_FLAG_RELIABLE));
                // Without the flush, the frame's messages stay queued until the client's service
                // call below, which sends them packed together.
                if (bFlushEachSend)
                    enet_host_flush(m_pxClient);
            }
            ENetEvent xEvent;
            while (enet_host_service(m_pxClient, &xEvent, 0) > 0)
            {
                if (xEvent.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(xEvent.packet);
            }
            while (enet_host_service(m_pxServer, &xEvent, 0) > 0)
            {
                // A received packet belongs to the caller, so it must be destroyed here or it
                // leaks.
                if (xEvent.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    ++uReceived;
                    enet_packet_destroy(xEvent.packet);
                }
            }
        }
    }

private:
    bool HasUnacknowledged() const
    {
        // Covers both commands sent but not yet acknowledged and those still queued, so no batch
        // leaves work to be charged to the next.
        return !enet_list_empty(&m_pxPeer->sentReliableCommands) || !enet_list_empty(&m_pxPeer->outgoingCommands);
    }

    ENetHost* m_pxServer = nullptr;
    ENetHost* m_pxClient = nullptr;
    ENetPeer* m_pxPeer = nullptr;
    bool m_bConnected = false;
};

void BM_ReliableMessagesBesideEnet(benchmark::State& xState)
{
    const std::vector<u8> xPayload(static_cast<std::size_t>(xState.range(0)), 0x5A);
    TransportPair xTransport;
    EnetPair xEnet;
    if (!xTransport.IsConnected() || !xEnet.IsConnected())
    {
        xState.SkipWithError("could not connect over loopback");
        return;
    }

    double fTransport = 0.0;
    double fEnet = 0.0;
    double fEnetFrameFlush = 0.0;
    for (auto _ : xState)
    {
        double fStart = ProcessCpuSeconds();
        if (!xTransport.RunBatch(xPayload))
        {
            xState.SkipWithError("the transport lost its connection");
            return;
        }
        const double fBatch = ProcessCpuSeconds() - fStart;
        // The time the benchmark library reports is the transport's alone; ENet's two batches show
        // up just in the counters.
        xState.SetIterationTime(fBatch);
        fTransport += fBatch;

        fStart = ProcessCpuSeconds();
        xEnet.RunBatch(xPayload, true);
        fEnet += ProcessCpuSeconds() - fStart;

        fStart = ProcessCpuSeconds();
        xEnet.RunBatch(xPayload, false);
        fEnetFrameFlush += ProcessCpuSeconds() - fStart;
    }
    // Example: 10 iterations make 2560 messages, so 0.00512 s of CPU time comes out as 2000 ns per
    // message.
    const double fMessages = static_cast<double>(xState.iterations()) * TRANSPORT_MESSAGES_PER_BATCH;
    xState.SetItemsProcessed(static_cast<int64_t>(fMessages));
    xState.counters["transport_ns_per_msg"] = benchmark::Counter(fTransport * 1e9 / fMessages);
    xState.counters["enet_ns_per_msg"] = benchmark::Counter(fEnet * 1e9 / fMessages);
    xState.counters["enet_frame_flush_ns_per_msg"] = benchmark::Counter(fEnetFrameFlush * 1e9 / fMessages);
    // A ratio of 0 means that no ENet time was measured, not that the transport was free.
    xState.counters["transport_per_enet"] = benchmark::Counter(fEnet > 0.0 ? fTransport / fEnet : 0.0);
}
} // namespace

// The arguments are payload sizes in bytes. The reported microseconds are for a whole batch of 256
// messages, not for one.
BENCHMARK(BM_ReliableMessagesBesideEnet)->Arg(16)->Arg(128)->Arg(256)->UseManualTime()->Unit(benchmark::kMicrosecond);
