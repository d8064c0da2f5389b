// The transport's machine records and traffic: pings, packet loss, bytes per second and their maxima, the local
// addresses as text.

#include "Independent/Network/Tevra_NetTransport_System.h"

#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetConnection.h"
#include "Independent/Network/Tevra_NetSocket.h"
#include "Independent/Network/Tevra_NetTransport_State.h"
#include "Independent/Network/Tevra_Platform_NetSocket.h"

using namespace Tevra_NetTransportInternal;

// Assigning a fresh record resets every field to its default, so a field added to the type needs
// no line here.
void Tevra_NetTransport_MachineInfo::Clear()
{
    *this = Tevra_NetTransport_MachineInfo();
}

Tevra_NetTransport_MachineInfo* Tevra_NetTransportInternal::MachineOf(s32 iMachine)
{
    // The table is null and its size 0 while the system is stopped. Callers with a u32 cast it to
    // s32, so 0x80000000 and above arrive negative and are refused here. A record that is returned
    // may still be unused, which is why callers also ask IsValid.
    if (iMachine < 0 || !g_pxState->m_pxMachineInfo || static_cast<u32>(iMachine) >= g_pxState->m_uMaxNumberOfMachines)
        return nullptr;
    return &g_pxState->m_pxMachineInfo[iMachine];
}

u32 Tevra_NetTransport_System::GetMaxNumberOfMachines()
{
    return g_pxState->m_uMaxNumberOfMachines;
}

Tevra_NetTransport_MachineInfo* Tevra_NetTransport_System::GetMachineInfo(u32 uMachine)
{
    return MachineOf(static_cast<s32>(uMachine));
}

bool Tevra_NetTransport_System::IsMachineValid(u32 uMachine)
{
    const Tevra_NetTransport_MachineInfo* pxInfo = MachineOf(static_cast<s32>(uMachine));
    return pxInfo && pxInfo->IsValid();
}

u32 Tevra_NetTransport_System::GetPing(u32 uMachine)
{
    const Tevra_NetTransport_MachineInfo* pxInfo = MachineOf(static_cast<s32>(uMachine));
    // Slot 0 is the host's own machine on a server and the link to the host on a client, so
    // finding it empty is normal and raises no assertion. An empty slot elsewhere does.
    if (uMachine == 0 && (!pxInfo || !pxInfo->IsValid()))
        return TEVRA_NETTRANSPORT_NO_PING;
    if (!TEVRA_VERIFY(pxInfo && pxInfo->IsValid(), "ping of invalid connection requested"))
        return TEVRA_NETTRANSPORT_NO_PING;
    return pxInfo->m_uPing;
}

u32 Tevra_NetTransport_System::GetPacketLossPercent(u32 uMachine)
{
    const Tevra_NetTransport_MachineInfo* pxInfo = MachineOf(static_cast<s32>(uMachine));
    if (!pxInfo)
        return 0;
    // Widened to 64 bits because 100 * m_uResent would overflow 32 bits above 42949672. With 95
    // acknowledged and 5 resent the result is 5; fractions are dropped, and no traffic gives 0.
    const u64 uTotal = static_cast<u64>(pxInfo->m_uAcknowledged) + pxInfo->m_uResent;
    return uTotal ? static_cast<u32>(100 * static_cast<u64>(pxInfo->m_uResent) / uTotal) : 0;
}

u64 Tevra_NetTransport_System::GetTimeSinceLastReceived(u32 uMachine)
{
    const Tevra_NetTransport_MachineInfo* pxInfo = MachineOf(static_cast<s32>(uMachine));
    // An invalid machine also gives 0, the same as one heard from just now; IsMachineValid tells
    // them apart.
    return pxInfo && pxInfo->IsValid() ? pxInfo->m_pxConnection->GetTimeSinceLastReceived() : 0;
}

bool Tevra_NetTransport_System::GetLocalAddressText(u32 uIndex, char* pcBuffer, u32 uSize)
{
    if (!pcBuffer || uSize == 0)
        return false;
    // Emptied before the lookup, so the caller has a terminated text even when the result is
    // false.
    pcBuffer[0] = '\0';
    const u32 uAddress = Tevra_Platform_NetTransport_System::GetLocalAddresses(uIndex);
    if (uAddress == 0)
        return false;
    // Without an open socket the text carries port 0; asking for the text does not open one, as
    // GetPort would.
    const u32 uPort = g_pxState->m_pxSocket ? g_pxState->m_pxSocket->GetPort() : 0;
    const Tevra_NetAddressText xAddress = Tevra_NetAddress::FormatAddress(uAddress);
    Tevra_String::Printf(pcBuffer, "%s:%d", uSize, true, xAddress.c_str(), static_cast<int>(uPort));
    return true;
}

bool Tevra_NetTransport_System::GetLocalAddressTextWide(u32 uIndex, char16_t* pcBuffer, u32 uSize)
{
    char acText[TEVRA_NET_ADDRESS_TEXT_SIZE];
    const bool bResult = GetLocalAddressText(uIndex, acText, sizeof(acText));
    if (!pcBuffer || uSize == 0)
        return false;
    u32 u = 0;
    // When the narrow call failed, bResult stops the loop at once and the text stays empty. A
    // short buffer cuts the text and still returns true: uSize 4 keeps three characters.
    for (; u + 1 < uSize && acText[u] != '\0' && bResult; ++u)
        pcBuffer[u] = static_cast<char16_t>(acText[u]);
    pcBuffer[u] = 0;
    return bResult;
}

// The rate of the last finished statistics window; it stays the same until Update closes the next
// one.
u32 Tevra_NetTransport_System::GetBytesPerSecondSent()
{
    return g_pxState->m_uBytesPerSecondSent;
}

u32 Tevra_NetTransport_System::GetBytesPerSecondReceived()
{
    return g_pxState->m_uBytesPerSecondReceived;
}

u32 Tevra_NetTransport_System::GetMaxBytesPerSecondSent()
{
    return g_pxState->m_uMaxBytesPerSecondSent;
}

u32 Tevra_NetTransport_System::GetMaxBytesPerSecondReceived()
{
    return g_pxState->m_uMaxBytesPerSecondReceived;
}

void Tevra_NetTransport_System::ResetMaxStatistics()
{
    State& rxState = *g_pxState;
    rxState.m_uMaxBytesPerSecondSent = 0;
    rxState.m_uMaxBytesPerSecondReceived = 0;
    // The table has at least one record whenever it exists, since Start raises the size to 1, so
    // index 0 is valid here.
    if (rxState.m_pxMachineInfo)
    {
        rxState.m_pxMachineInfo[0].m_uResent = 0;
        rxState.m_pxMachineInfo[0].m_uAcknowledged = 0;
    }
}

void Tevra_NetTransport_System::AddBytesReceived(s32 iMachine, u32 uBytes)
{
    // Traffic without a machine record, such as that of a sender still joining, goes to the
    // unattached counter, so Update's totals still include it.
    if (Tevra_NetTransport_MachineInfo* pxInfo = MachineOf(iMachine))
        pxInfo->m_uBytesReceived += uBytes;
    else
        g_pxState->m_uUnattachedReceived += uBytes;
}

void Tevra_NetTransport_System::AddBytesSent(s32 iMachine, u32 uBytes)
{
    if (Tevra_NetTransport_MachineInfo* pxInfo = MachineOf(iMachine))
        pxInfo->m_uBytesSent += uBytes;
    else
        g_pxState->m_uUnattachedSent += uBytes;
}
