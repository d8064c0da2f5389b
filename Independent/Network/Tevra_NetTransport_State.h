#pragma once
// The transport system's state, shared by the files that make up Tevra_NetTransport_System: the system's life
// cycle, frame and messages (Tevra_NetTransport_System.cpp), its settings, the join handshake, host
// enumeration, and machines and statistics (Tevra_NetTransport_*.cpp). Nothing outside the transport includes it.

#include "Independent/Core/Tevra_MD5.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Network/Tevra_InternetSimulation.h"
#include "Independent/Network/Tevra_NetTransport_System.h"

namespace Tevra_NetTransportInternal
{
constexpr u32 PASSWORD_KEY_SIZE = MD5::DIGEST_BYTES;

// Enumeration replies: each requesting address may have a burst of a few, refilled one per interval, and all
// addresses together at most so many a second.
constexpr u32 REPLY_BUCKETS = 16;
constexpr u32 REPLY_BURST = 4;
constexpr u64 REPLY_REFILL_MS = 250;
constexpr u32 REPLY_MAX_PER_SECOND = 32;

struct ReplyBucket
{
    u32 m_uAddress = 0;
    u32 m_uTokens = 0;
    u64 m_uLastRefill = 0;
    bool m_bUsed = false;
};
} // namespace Tevra_NetTransportInternal

struct Tevra_NetTransport_System::State
{
    // Settings.
    Tevra_NetTransport_Hooks* m_pxHooks = nullptr;
    u32 m_uBindAddress = 0;
    u32 m_uBroadcastAddress = 0xFFFFFFFFu;
    Tevra_NetTransport_PortSettings m_xPorts;
    u16 m_uLocalPort = 0;
    u16 m_uHostPort = 0;
    bool m_bHasPassword = false;
    u8 m_auPasswordKey[Tevra_NetTransportInternal::PASSWORD_KEY_SIZE] = {};
    u32 m_uMaxPlayersPerMachine = 1;
    u32 m_uTimeout = TEVRA_NETTRANSPORT_DEFAULT_TIMEOUT_MS;
    bool m_bTimeoutsEnabled = true;

    // The running system.
    bool m_bStarted = false;
    bool m_bServer = false;
    u32 m_uLocalPlayers = 0;
    Tevra_NetSocket* m_pxSocket = nullptr;
    bool m_bOwnsSocket = false;
    Tevra_NetTransport_MachineInfo* m_pxMachineInfo = nullptr;
    u32 m_uMaxNumberOfMachines = 0;
    u32 m_uConnectState = TEVRA_NETTRANSPORT_CONNECT_IDLE;
    u32 m_uConnectAddress = 0;
    u32 m_uCurrentChallenge = 0;
    u32 m_uPreviousChallenge = 0;
    u64 m_uNextChallengeChange = 0;
    u32 m_uNonce = 0;
    bool m_bHosting = false;
    bool m_bLANReporting = false;
    bool m_bAcceptUnguaranteed = false;

    // Host enumeration.
    Tevra_NetTransport_HostEntry* m_pxHosts = nullptr;
    u32 m_uNumHosts = 0;
    u64 m_uLastBroadcast = 0;
    Tevra_NetTransportInternal::ReplyBucket m_axReplyBuckets[Tevra_NetTransportInternal::REPLY_BUCKETS];
    u64 m_uReplyWindowStart = 0;
    u32 m_uRepliesInWindow = 0;

    // Traffic.
    u32 m_uUnattachedSent = 0;
    u32 m_uUnattachedReceived = 0;
    u32 m_uBytesPerSecondSent = 0;
    u32 m_uBytesPerSecondReceived = 0;
    u32 m_uMaxBytesPerSecondSent = 0;
    u32 m_uMaxBytesPerSecondReceived = 0;
    u64 m_uStatisticsStart = 0;

    // The network-condition simulation that belongs with this transport (null: the process's own).
    Tevra_InternetSimulation::State* m_pxSimulation = nullptr;
};


namespace Tevra_NetTransportInternal
{
using State = Tevra_NetTransport_System::State;

// The state in use: the process's own unless another was swapped in.
extern State* g_pxState;

// A number of 31 bits from the system's unpredictable source.
u32 DrawRandom31();
// The record of a machine slot; null outside the table.
Tevra_NetTransport_MachineInfo* MachineOf(s32 iMachine);
} // namespace Tevra_NetTransportInternal
