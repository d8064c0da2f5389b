#include "PC/Network/Tevra_Platform_NetTransport_System.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetClock.h"
#include "Independent/Network/Tevra_NetProtocol.h"
#include "Independent/Network/Tevra_NetSocket.h"
#include "Independent/Network/Tevra_NetTransport_Hooks.h"
#include "Independent/Network/Tevra_NetTransport_System.h"

#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

void Tevra_Platform_NetTransport_System::BuildEnumHostsRequest(u8* pcPacket, u16 uVersion, u32 uGameIdentifier)
{
    std::memset(pcPacket, 0, TEVRA_NETTRANSPORT_ENUM_REQUEST_SIZE);
    Tevra_NetWrite16(pcPacket + 4, TEVRA_NETTRANSPORT_MSG_ENUMHOSTS);
    Tevra_NetWrite16(pcPacket + 6, uVersion);
    Tevra_NetWrite32(pcPacket + 12, uGameIdentifier);
    Tevra_NetWrite16(pcPacket + 2, Tevra_NetTransport_System::ComputePacketChecksum(
                                       pcPacket + 4, TEVRA_NETTRANSPORT_ENUM_REQUEST_SIZE - 4));
}

u32 Tevra_Platform_NetTransport_System::BuildEnumHostsReply(u8* pcPacket, u16 uVersion, u32 uGameIdentifier,
                                                             u32 uNonce, const char16_t* pcHostName, u8 uPlayers,
                                                             u8 uMaxPlayers, const u8* pcSessionData,
                                                             u32 uSessionDataSize)
{
    const u32 uLength = TEVRA_NETTRANSPORT_ENUM_REPLY_SIZE + uSessionDataSize;
    std::memset(pcPacket, 0, TEVRA_NETTRANSPORT_ENUM_REPLY_SIZE);
    Tevra_NetWrite16(pcPacket + 4, TEVRA_NETTRANSPORT_MSG_ENUMHOSTS_REPLY);
    Tevra_NetWrite16(pcPacket + 6, uVersion);
    Tevra_NetWrite32(pcPacket + 8, uGameIdentifier);
    Tevra_NetWrite32(pcPacket + 12, uNonce);
    Tevra_NetWrite16(pcPacket + 16, static_cast<u16>(uSessionDataSize));
    // The name is cut to 31 characters so that the field always holds its terminator.
    for (u32 u = 0; pcHostName && u + 1 < TEVRA_NETTRANSPORT_HOST_NAME_CHARS && pcHostName[u] != 0; ++u)
        Tevra_NetWrite16(pcPacket + 18 + 2 * u, static_cast<u16>(pcHostName[u]));
    pcPacket[82] = uPlayers;
    pcPacket[83] = uMaxPlayers;
    if (uSessionDataSize)
        std::memcpy(pcPacket + TEVRA_NETTRANSPORT_ENUM_REPLY_SIZE, pcSessionData, uSessionDataSize);
    Tevra_NetWrite16(pcPacket + 2, Tevra_NetTransport_System::ComputePacketChecksum(pcPacket + 4, uLength - 4));
    return uLength;
}

bool Tevra_Platform_NetTransport_System::BroadcastEnumHosts()
{
    Tevra_NetSocket* pxSocket = Tevra_NetTransport_System::GetSocket();
    Tevra_NetTransport_Hooks& rxHooks = Tevra_NetTransport_System::GetHooks();
    const Tevra_NetTransport_PortSettings& rxPorts = Tevra_NetTransport_System::GetPortSettings();
    u8 acRequest[TEVRA_NETTRANSPORT_ENUM_REQUEST_SIZE];
    BuildEnumHostsRequest(acRequest, rxHooks.GetProtocolVersion(), rxHooks.GetGameIdentifier());

    bool bAnySent = false;
    const u32 uNumPorts = 1u + rxPorts.m_uNumEnumFallbackPorts;
    for (u32 u = 0; u < uNumPorts; ++u)
    {
        const u16 uPort = u == 0 ? rxPorts.m_uDefaultPort : static_cast<u16>(rxPorts.m_uFirstFallbackPort + u - 1);
        if (!TEVRA_VERIFY(pxSocket, "No socket"))
            continue;
        if (pxSocket->SendTo(Tevra_NetTransport_System::GetBroadcastAddress(), uPort, acRequest, sizeof(acRequest)))
            bAnySent = true;
        Tevra_NetTransport_System::AddBytesSent(-1, sizeof(acRequest) + TEVRA_NET_UDP_IP_OVERHEAD);
    }
    TEVRA_ASSERT(bAnySent || !pxSocket, "failed to send broadcast message");
    Tevra_NetTransport_System::SetLastBroadcastTime(Tevra_NetClock::GetMSecs());
    return bAnySent;
}

void Tevra_Platform_NetTransport_System::HandleEnumHostsRequest(u32 uAddress, u16 uPort, const u8* pcPacket,
                                                                u32 uLength)
{
    Tevra_NetTransport_Hooks& rxHooks = Tevra_NetTransport_System::GetHooks();
    if (!pcPacket || uLength < TEVRA_NETTRANSPORT_ENUM_REQUEST_SIZE)
    {
        Tevra_NetTransport_System::LogRemote("bad data length in enum hosts (%u bytes from %s)", uLength,
                                              Tevra_NetAddress::Format(uAddress, uPort).c_str());
        return;
    }
    // Another game's or another version's request is none of this host's business.
    if (Tevra_NetRead32(pcPacket + 12) != rxHooks.GetGameIdentifier() ||
        Tevra_NetRead16(pcPacket + 6) != rxHooks.GetProtocolVersion())
        return;
    if (uLength != TEVRA_NETTRANSPORT_ENUM_REQUEST_SIZE)
    {
        Tevra_NetTransport_System::LogRemote("bad data length in enum hosts (%u bytes from %s)", uLength,
                                              Tevra_NetAddress::Format(uAddress, uPort).c_str());
        return;
    }
    if (!Tevra_NetTransport_System::IsChecksumValid(pcPacket, uLength))
    {
        Tevra_NetTransport_System::LogRemote("bad checksum in enum hosts (from %s)",
                                              Tevra_NetAddress::Format(uAddress, uPort).c_str());
        return;
    }
    if (!Tevra_NetTransport_System::AllowEnumerationReply(uAddress))
        return;

    u8 acSessionData[TEVRA_NETTRANSPORT_MAX_SESSION_DATA];
    u32 uSessionDataSize = rxHooks.GetSessionData(acSessionData, sizeof(acSessionData));
    if (uSessionDataSize > sizeof(acSessionData))
        uSessionDataSize = sizeof(acSessionData);
    char16_t acHostName[TEVRA_NETTRANSPORT_HOST_NAME_CHARS] = {};
    rxHooks.GetHostName(acHostName, TEVRA_NETTRANSPORT_HOST_NAME_CHARS);
    acHostName[TEVRA_NETTRANSPORT_HOST_NAME_CHARS - 1] = 0;
    const u32 uPlayers = rxHooks.GetNumberOfPlayers();
    const u32 uMaxPlayers = rxHooks.GetMaxNumberOfPlayers();

    u8 acReply[TEVRA_NETTRANSPORT_ENUM_REPLY_SIZE + TEVRA_NETTRANSPORT_MAX_SESSION_DATA];
    const u32 uReplyLength = BuildEnumHostsReply(
        acReply, rxHooks.GetProtocolVersion(), rxHooks.GetGameIdentifier(), Tevra_NetTransport_System::GetNonce(),
        acHostName, static_cast<u8>(uPlayers > 255 ? 255 : uPlayers),
        static_cast<u8>(uMaxPlayers > 255 ? 255 : uMaxPlayers), acSessionData, uSessionDataSize);

    Tevra_NetSocket* pxSocket = Tevra_NetTransport_System::GetSocket();
    const bool bResult = pxSocket && pxSocket->SendTo(uAddress, uPort, acReply, uReplyLength);
    Tevra_NetTransport_System::AddBytesSent(-1, uReplyLength + TEVRA_NET_UDP_IP_OVERHEAD);
    TEVRA_ASSERT(bResult, "failed to send broadcast message");
}

void Tevra_Platform_NetTransport_System::HandleEnumHostsResponse(u32 uAddress, u16 uPort, const u8* pcPacket,
                                                                 u32 uLength)
{
    Tevra_NetTransport_Hooks& rxHooks = Tevra_NetTransport_System::GetHooks();
    if (!pcPacket || uLength < TEVRA_NETTRANSPORT_ENUM_REPLY_SIZE)
    {
        Tevra_NetTransport_System::LogRemote("wrong data length in enum hosts response (%u bytes from %s)", uLength,
                                              Tevra_NetAddress::Format(uAddress, uPort).c_str());
        return;
    }
    if (Tevra_NetRead32(pcPacket + 8) != rxHooks.GetGameIdentifier() ||
        Tevra_NetRead16(pcPacket + 6) != rxHooks.GetProtocolVersion())
        return;
    const u32 uSessionDataSize = Tevra_NetRead16(pcPacket + 16);
    if (uSessionDataSize != uLength - TEVRA_NETTRANSPORT_ENUM_REPLY_SIZE ||
        uSessionDataSize > TEVRA_NETTRANSPORT_MAX_SESSION_DATA)
    {
        Tevra_NetTransport_System::LogRemote("wrong data length in enum hosts response (%u bytes from %s)", uLength,
                                              Tevra_NetAddress::Format(uAddress, uPort).c_str());
        return;
    }
    if (!Tevra_NetTransport_System::IsChecksumValid(pcPacket, uLength))
    {
        Tevra_NetTransport_System::LogRemote("bad checksum in enum hosts response (from %s)",
                                              Tevra_NetAddress::Format(uAddress, uPort).c_str());
        return;
    }
    if (!Tevra_NetTransport_System::HasHostList())
        return;

    Tevra_NetTransport_HostEntry xEntry;
    xEntry.m_uAddress = uAddress;
    xEntry.m_uPort = uPort;
    xEntry.m_uReceived = Tevra_NetClock::GetMSecs();
    xEntry.m_uPing = static_cast<u32>(xEntry.m_uReceived - Tevra_NetTransport_System::GetLastBroadcastTime());
    xEntry.m_uNonce = Tevra_NetRead32(pcPacket + 12);
    xEntry.m_uSessionDataSize = uSessionDataSize;
    if (uSessionDataSize)
        std::memcpy(xEntry.m_auSessionData, pcPacket + TEVRA_NETTRANSPORT_ENUM_REPLY_SIZE, uSessionDataSize);
    for (u32 u = 0; u < TEVRA_NETTRANSPORT_HOST_NAME_CHARS; ++u)
        xEntry.m_acName[u] = static_cast<char16_t>(Tevra_NetRead16(pcPacket + 18 + 2 * u));
    xEntry.m_acName[TEVRA_NETTRANSPORT_HOST_NAME_CHARS - 1] = 0;
    xEntry.m_uPlayers = pcPacket[82];
    xEntry.m_uMaxPlayers = pcPacket[83];
    Tevra_NetTransport_System::RecordHost(xEntry);
}

u32 Tevra_Platform_NetTransport_System::GetLocalAddresses(u32 uIndex)
{
    ifaddrs* pxList = nullptr;
    if (::getifaddrs(&pxList) != 0)
    {
        TEVRA_ASSERT_FORMATTED(false, ("WINSOCK : Error (%d) in Host Name Lookup", errno));
        return 0;
    }
    // Addresses other machines can reach come first; loopback ones after them.
    u32 uFound = 0;
    u32 uResult = 0;
    for (u32 uPass = 0; uPass < 2 && !uResult; ++uPass)
    {
        for (ifaddrs* pxEntry = pxList; pxEntry; pxEntry = pxEntry->ifa_next)
        {
            if (!pxEntry->ifa_addr || pxEntry->ifa_addr->sa_family != AF_INET || !(pxEntry->ifa_flags & IFF_UP))
                continue;
            const bool bLoopback = (pxEntry->ifa_flags & IFF_LOOPBACK) != 0;
            if (bLoopback != (uPass == 1))
                continue;
            if (uFound++ == uIndex)
            {
                uResult = reinterpret_cast<const sockaddr_in*>(pxEntry->ifa_addr)->sin_addr.s_addr;
                break;
            }
        }
    }
    ::freeifaddrs(pxList);
    return uResult;
}
