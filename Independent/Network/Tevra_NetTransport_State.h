#pragma once
// The transport system's state, shared by the files that make up Tevra_NetTransport_System: the system's life
// cycle, frame and messages (Tevra_NetTransport_System.cpp), its settings, the join handshake, host
// enumeration, and machines and statistics (Tevra_NetTransport_*.cpp). Nothing outside the transport includes it.

#include "Independent/Core/Tevra_MD5.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Network/Tevra_InternetSimulation.h"
#include "Independent/Network/Tevra_NetRateLimiter.h"
#include "Independent/Network/Tevra_NetTransport_System.h"

namespace Tevra_NetTransportInternal
{
constexpr u32 PASSWORD_KEY_SIZE = MD5::DIGEST_BYTES;
constexpr u32 CHALLENGE_KEY_SIZE = 16;

// Enumeration replies: each requesting address may have a burst of a few, refilled one per interval, and all
// addresses together at most so many a second.
inline Tevra_NetRateLimiter::Settings EnumerationReplyLimits()
{
    Tevra_NetRateLimiter::Settings xSettings;
    xSettings.m_uBuckets = 16;
    xSettings.m_uBurst = 4;
    xSettings.m_uRefillMs = 250;
    xSettings.m_uMaxPerSecond = 32;
    return xSettings;
}

// Connections opened for one address: a few at once, then one a second. Every connection costs the host a
// machine record and its players' GUIDs, so an address that connects and closes over and over waits for them.
// There is no cap over all addresses: it would let one address keep every other out.
inline Tevra_NetRateLimiter::Settings ConnectLimits()
{
    Tevra_NetRateLimiter::Settings xSettings;
    xSettings.m_uBuckets = Tevra_NetRateLimiter::MAX_BUCKETS;
    xSettings.m_uBurst = 4;
    xSettings.m_uRefillMs = 1000;
    xSettings.m_uMaxPerSecond = 0;
    return xSettings;
}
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
    // Challenges are keyed digests of the requester's address and port and of the 5-second window since hosting
    // started (Tevra_NetTransport_Handshake.cpp); the key is drawn when hosting starts.
    u8 m_auChallengeKey[Tevra_NetTransportInternal::CHALLENGE_KEY_SIZE] = {};
    u64 m_uChallengeEpoch = 0;
    u32 m_uNonce = 0;
    Tevra_NetRateLimiter m_xConnectLimiter{Tevra_NetTransportInternal::ConnectLimits()};
    bool m_bHosting = false;
    bool m_bLANReporting = false;
    bool m_bAcceptUnguaranteed = false;

    // Host enumeration.
    Tevra_NetTransport_HostEntry* m_pxHosts = nullptr;
    u32 m_uNumHosts = 0;
    u64 m_uLastBroadcast = 0;
    Tevra_NetRateLimiter m_xReplyLimiter{Tevra_NetTransportInternal::EnumerationReplyLimits()};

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
