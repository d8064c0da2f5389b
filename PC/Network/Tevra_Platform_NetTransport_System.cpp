/*
 * Finds one of this machine's IPv4 addresses by walking the interface list up to twice, first for
 * ordinary interfaces and then for loopback ones.
 */
#include "Independent/Network/Tevra_Platform_NetSocket.h"

#include "Independent/Debugging/Tevra_Assert.h"

#include <cerrno>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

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
                // Stays in network byte order, as the socket structure holds it.
                uResult = reinterpret_cast<const sockaddr_in*>(pxEntry->ifa_addr)->sin_addr.s_addr;
                break;
            }
        }
    }
    ::freeifaddrs(pxList);
    return uResult;
}
