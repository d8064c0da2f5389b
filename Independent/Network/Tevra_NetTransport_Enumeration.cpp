// Host enumeration on the LAN: the searching side broadcasts the request and keeps the list of hosts that
// answer; a host that reports itself answers, each reply rate-limited per requesting address and in all.

#include "Independent/Network/Tevra_NetTransport_System.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetClock.h"
#include "Independent/Network/Tevra_NetDatagrams.h"
#include "Independent/Network/Tevra_NetSocket.h"
#include "Independent/Network/Tevra_NetTransport_Hooks.h"
#include "Independent/Network/Tevra_NetTransport_State.h"

#include <cstring>

using namespace Tevra_NetTransportInternal;

namespace
{
// A host that answered; one with the same address and port is replaced.
void RecordHost(const Tevra_NetTransport_HostEntry& xEntry)
{
    // Both ways in start from g_pxState, and the table belongs to a running search: StartSearch
    // allocates it and StopSearch frees it.
    State& rxState = *g_pxState;
    if (!rxState.m_pxHosts)
        return;
    for (u32 u = 0; u < rxState.m_uNumHosts; ++u)
    {
        // Address and port together identify a host, so two hosts on one machine keep separate
        // entries. Overwriting in place renews m_uReceived, which keeps a host that goes on
        // answering from expiring in UpdateHostList, and leaves its index unchanged.
        if (rxState.m_pxHosts[u].m_uAddress == xEntry.m_uAddress && rxState.m_pxHosts[u].m_uPort == xEntry.m_uPort)
        {
            rxState.m_pxHosts[u] = xEntry;
            return;
        }
    }
    // With TEVRA_NETTRANSPORT_MAX_HOSTS entries in the table a further host is dropped without a
    // log line. It gets in with a later reply, once UpdateHostList has expired an entry.
    if (rxState.m_uNumHosts < TEVRA_NETTRANSPORT_MAX_HOSTS)
        rxState.m_pxHosts[rxState.m_uNumHosts++] = xEntry;
}

} // namespace

// ------------------------------------------------------------------------------------------------------------
// Searching

bool Tevra_NetTransport_System::StartSearch(bool bNoBroadcast)
{
    State& rxState = *g_pxState;
    // Called for its effect, not its result: the check that follows expects a socket to exist
    // afterwards.
    if (!rxState.m_pxSocket)
        GetPort();
    if (!TEVRA_VERIFY(rxState.m_pxSocket, "no socket"))
        return false;
    // The flag only decides whether the socket's broadcast setting is touched. The request below
    // goes out either way.
    if (!bNoBroadcast)
        rxState.m_pxSocket->SetBroadcast(true);
    // The old list goes first, so a repeated StartSearch neither leaks nor keeps earlier hosts.
    // Pointers obtained from GetHost are invalid from here on.
    TEVRA_DELETE_ARRAY(rxState.m_pxHosts);
    rxState.m_pxHosts = TEVRA_NEW_ARRAY(Tevra_NetTransport_HostEntry, TEVRA_NETTRANSPORT_MAX_HOSTS);
    rxState.m_uNumHosts = 0;
    // The first request leaves at once instead of waiting for the interval in UpdateHostList. Its
    // result does not reach the caller: the return value only says whether the list was allocated.
    BroadcastEnumHosts();
    return rxState.m_pxHosts != nullptr;
}

// Ends the search by removing the list. Replies still on their way are then discarded by
// HandleEnumHostsResponse, which tests the pointer.
void Tevra_NetTransport_System::StopSearch()
{
    TEVRA_DELETE_ARRAY(g_pxState->m_pxHosts);
    g_pxState->m_uNumHosts = 0;
}

void Tevra_NetTransport_System::UpdateHostList()
{
    State& rxState = *g_pxState;
    if (!TEVRA_VERIFY(rxState.m_bStarted, "Tevra Network Transport System not initialised"))
        return;
    const u64 uNow = Tevra_NetClock::GetMSecs();
    // BroadcastEnumHosts sets m_uLastBroadcast itself, even when nothing was sent, so a failing
    // send is retried once per interval and not on every update.
    if (uNow - rxState.m_uLastBroadcast >= TEVRA_NETTRANSPORT_BROADCAST_INTERVAL_MS)
        BroadcastEnumHosts();
    u32 u = 0;
    while (u < rxState.m_uNumHosts)
    {
        // The last entry fills the gap, so the order of the list is not kept. The index stays put
        // because the moved entry has not been tested yet: with three hosts and the first expired,
        // entry 2 moves to 0, the count becomes 2 and index 0 is examined again.
        if (uNow - rxState.m_pxHosts[u].m_uReceived > TEVRA_NETTRANSPORT_HOST_EXPIRY_MS)
            rxState.m_pxHosts[u] = rxState.m_pxHosts[--rxState.m_uNumHosts];
        else
            ++u;
    }
}

u32 Tevra_NetTransport_System::GetNumberOfHosts()
{
    return g_pxState->m_pxHosts ? g_pxState->m_uNumHosts : 0;
}

// Returns a pointer into the list itself, or null without a list or beyond its end. Do not keep
// it: UpdateHostList may move another host into the slot, and StartSearch and StopSearch free the
// array.
const Tevra_NetTransport_HostEntry* Tevra_NetTransport_System::GetHost(u32 uIndex)
{
    return g_pxState->m_pxHosts && uIndex < g_pxState->m_uNumHosts ? &g_pxState->m_pxHosts[uIndex] : nullptr;
}

u64 Tevra_NetTransport_System::GetLastBroadcastTime()
{
    return g_pxState->m_uLastBroadcast;
}

// Sends one request to each port a host may have ended up on. The datagram is written once and
// reused for all of them.
bool Tevra_NetTransport_System::BroadcastEnumHosts()
{
    State& rxState = *g_pxState;
    Tevra_NetTransport_Hooks& rxHooks = GetHooks();
    Tevra_NetEnumRequest xRequest;
    xRequest.m_xHead.m_uMessageId = TEVRA_NETTRANSPORT_MSG_ENUMHOSTS;
    xRequest.m_uVersion = rxHooks.GetProtocolVersion();
    xRequest.m_uGameIdentifier = rxHooks.GetGameIdentifier();
    u8 acRequest[TEVRA_NETTRANSPORT_ENUM_REQUEST_SIZE];
    const u32 uLength = Tevra_NetWriteDatagram(xRequest, acRequest, sizeof(acRequest));

    bool bAnySent = false;
    const u32 uNumPorts = 1u + rxState.m_xPorts.m_uNumEnumFallbackPorts;
    for (u32 u = 0; u < uNumPorts; ++u)
    {
        // Index 0 is the default port and the rest count up from the first fallback port. With
        // three fallback ports the loop makes four rounds: default, first, first + 1 and first +
        // 2.
        const u16 uPort = u == 0 ? rxState.m_xPorts.m_uDefaultPort
                                 : static_cast<u16>(rxState.m_xPorts.m_uFirstFallbackPort + u - 1);
        if (!TEVRA_VERIFY(rxState.m_pxSocket, "No socket"))
            continue;
        if (rxState.m_pxSocket->SendTo(rxState.m_uBroadcastAddress, uPort, acRequest, uLength))
            bAnySent = true;
        AddBytesSent(-1, uLength + TEVRA_NET_UDP_IP_OVERHEAD);
        // A host bound to one loopback address does not hear the loopback network's broadcast: on that network
        // the request goes to the bind address as well.
        if (Tevra_NetAddress::IsLoopback(rxState.m_uBindAddress) &&
            Tevra_NetAddress::IsLoopback(rxState.m_uBroadcastAddress) &&
            rxState.m_uBindAddress != rxState.m_uBroadcastAddress)
        {
            if (rxState.m_pxSocket->SendTo(rxState.m_uBindAddress, uPort, acRequest, uLength))
                bAnySent = true;
            AddBytesSent(-1, uLength + TEVRA_NET_UDP_IP_OVERHEAD);
        }
    }
    // A missing socket has already been reported in the loop, so this fires only when there was
    // one and every send failed.
    TEVRA_ASSERT(bAnySent || !rxState.m_pxSocket, "failed to send broadcast message");
    // This time has two uses: it spaces the requests in UpdateHostList and is the starting point
    // for the ping in HandleEnumHostsResponse.
    rxState.m_uLastBroadcast = Tevra_NetClock::GetMSecs();
    return bAnySent;
}

void Tevra_NetTransport_System::HandleEnumHostsResponse(u32 uAddress, u16 uPort, const u8* pcDatagram, u32 uLength)
{
    Tevra_NetTransport_Hooks& rxHooks = GetHooks();
    Tevra_NetEnumReply xReply;
    if (!Tevra_NetReadDatagram(xReply, pcDatagram, uLength))
    {
        LogRemote("wrong data length in enum hosts response (%u bytes from %s)", uLength,
                  Tevra_NetAddress::Format(uAddress, uPort).c_str());
        return;
    }
    // Replies from other games or versions are normal on a shared network, so they are dropped
    // silently, and before the checksum test that would log them.
    if (xReply.m_uGameIdentifier != rxHooks.GetGameIdentifier() || xReply.m_uVersion != rxHooks.GetProtocolVersion())
        return;
    if (!IsChecksumValid(pcDatagram, uLength))
    {
        LogRemote("bad checksum in enum hosts response (from %s)", Tevra_NetAddress::Format(uAddress, uPort).c_str());
        return;
    }
    if (!g_pxState->m_pxHosts)
        return;

    Tevra_NetTransport_HostEntry xEntry;
    xEntry.m_uAddress = uAddress;
    xEntry.m_uPort = uPort;
    xEntry.m_uReceived = Tevra_NetClock::GetMSecs();
    // The reply carries no send time, so the ping is measured from the latest broadcast: one sent
    // at 10,000 ms and answered at 10,035 ms gives 35.
    xEntry.m_uPing = static_cast<u32>(xEntry.m_uReceived - g_pxState->m_uLastBroadcast);
    xEntry.m_uNonce = xReply.m_uNonce;
    xEntry.m_uSessionDataSize = xReply.m_uSessionDataSize;
    // Both copies take the size of the destination, so the arrays of the reply record must be at
    // least as large as those of the host entry. The whole array is copied; m_uSessionDataSize
    // says how much of it counts.
    std::memcpy(xEntry.m_auSessionData, xReply.m_auSessionData, sizeof(xEntry.m_auSessionData));
    std::memcpy(xEntry.m_acName, xReply.m_acHostName, sizeof(xEntry.m_acName));
    xEntry.m_uPlayers = xReply.m_uPlayers;
    xEntry.m_uMaxPlayers = xReply.m_uMaxPlayers;
    RecordHost(xEntry);
}

// ------------------------------------------------------------------------------------------------------------
// Answering

void Tevra_NetTransport_System::HandleEnumHostsRequest(u32 uAddress, u16 uPort, const u8* pcDatagram, u32 uLength)
{
    State& rxState = *g_pxState;
    Tevra_NetTransport_Hooks& rxHooks = GetHooks();
    Tevra_NetEnumRequest xRequest;
    if (!Tevra_NetReadDatagram(xRequest, pcDatagram, uLength))
    {
        LogRemote("bad data length in enum hosts (%u bytes from %s)", uLength,
                  Tevra_NetAddress::Format(uAddress, uPort).c_str());
        return;
    }
    // Another game's or another version's request is none of this host's business.
    if (xRequest.m_uGameIdentifier != rxHooks.GetGameIdentifier() ||
        xRequest.m_uVersion != rxHooks.GetProtocolVersion())
        return;
    if (!IsChecksumValid(pcDatagram, uLength))
    {
        LogRemote("bad checksum in enum hosts (from %s)", Tevra_NetAddress::Format(uAddress, uPort).c_str());
        return;
    }
    // Asked last, so that malformed, foreign or damaged requests never reach the limiter and
    // cannot count against the address.
    if (!g_pxState->m_xReplyLimiter.Allow(uAddress, Tevra_NetClock::GetMSecs()))
        return;

    Tevra_NetEnumReply xReply;
    xReply.m_xHead.m_uMessageId = TEVRA_NETTRANSPORT_MSG_ENUMHOSTS_REPLY;
    xReply.m_uVersion = rxHooks.GetProtocolVersion();
    xReply.m_uGameIdentifier = rxHooks.GetGameIdentifier();
    xReply.m_uNonce = rxState.m_uNonce;
    u32 uSessionDataSize = rxHooks.GetSessionData(xReply.m_auSessionData, sizeof(xReply.m_auSessionData));
    // The hook may report more than fits. Unclamped, the size field would claim bytes that the
    // array does not hold.
    if (uSessionDataSize > sizeof(xReply.m_auSessionData))
        uSessionDataSize = sizeof(xReply.m_auSessionData);
    xReply.m_uSessionDataSize = static_cast<u16>(uSessionDataSize);
    char16_t acHostName[TEVRA_NETTRANSPORT_HOST_NAME_CHARS] = {};
    rxHooks.GetHostName(acHostName, TEVRA_NETTRANSPORT_HOST_NAME_CHARS);
    // Together with the zeroed array this guarantees a terminated name, even if the hook fills
    // every character or writes nothing.
    acHostName[TEVRA_NETTRANSPORT_HOST_NAME_CHARS - 1] = 0;
    xReply.SetHostName(acHostName);
    const u32 uPlayers = rxHooks.GetNumberOfPlayers();
    const u32 uMaxPlayers = rxHooks.GetMaxNumberOfPlayers();
    // The counts travel as one byte each. Without the limit 300 players would wrap to 44; with it
    // they are shown as 255.
    xReply.m_uPlayers = static_cast<u8>(uPlayers > 255 ? 255 : uPlayers);
    xReply.m_uMaxPlayers = static_cast<u8>(uMaxPlayers > 255 ? 255 : uMaxPlayers);

    u8 acReply[TEVRA_NETTRANSPORT_ENUM_REPLY_SIZE + TEVRA_NETTRANSPORT_MAX_SESSION_DATA];
    const u32 uReplyLength = Tevra_NetWriteDatagram(xReply, acReply, sizeof(acReply));
    // The answer goes straight to the requester's address and port, not to the broadcast address.
    const bool bResult = rxState.m_pxSocket && rxState.m_pxSocket->SendTo(uAddress, uPort, acReply, uReplyLength);
    AddBytesSent(-1, uReplyLength + TEVRA_NET_UDP_IP_OVERHEAD);
    TEVRA_ASSERT(bResult, "failed to send broadcast message");
}
