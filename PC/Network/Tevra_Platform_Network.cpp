/*
 * Passes network calls on to the one static transport, adding argument checks, unit conversion and
 * the parsing of address text. The only state kept here is the server address, which
 * SetServerAddress writes and Connect reads. A game session (Initialise to Shutdown) and host
 * browsing (StartHostEnumeration to StopHostEnumeration) start and stop that same transport, so
 * stopping either one stops it for both.
 */
#include "PC/Network/Tevra_Platform_Network.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetProtocol.h"
#include "Independent/Network/Tevra_NetTransport_System.h"

namespace
{
// Stays 0 until SetServerAddress first runs.
u32 s_uServerAddress = 0;
} // namespace

bool Tevra_Platform_Network::Startup()
{
    return true;
}

void Tevra_Platform_Network::Cleanup()
{
}

bool Tevra_Platform_Network::Initialise(bool bServer, u32 uMaxNumberOfMachines, u32 uNumberOfLocalPlayers)
{
    return Tevra_NetTransport_System::Start(bServer, uMaxNumberOfMachines, uNumberOfLocalPlayers);
}

void Tevra_Platform_Network::Shutdown()
{
    Tevra_NetTransport_System::Stop();
}

void Tevra_Platform_Network::Update()
{
    Tevra_NetTransport_System::Update();
}

bool Tevra_Platform_Network::EnableLANReporting(bool bEnable)
{
    // Only switching on is checked; switching off goes through in any state, including after the
    // transport has stopped.
    if (bEnable && !TEVRA_VERIFY(Tevra_NetTransport_System::IsServer() && Tevra_NetTransport_System::IsStarted(),
                                 "Attempted to turn on LAN reporting without being server"))
        return false;
    Tevra_NetTransport_System::SetLANReporting(bEnable);
    return true;
}

bool Tevra_Platform_Network::SetServerAddress(const char* pcText)
{
    u32 uAddress = 0;
    u16 uPort = 0;
    const bool bParsed = Tevra_NetAddress::Parse(pcText, &uAddress, &uPort);
    // Port 0 counts as none given and leaves the transport's host port as it was. In Connect this
    // step comes before the connection is made, so a port in the text is already set by then.
    if (uPort != 0)
        Tevra_NetTransport_System::SetHostPort(uPort);
    // Stored whatever the parse result, so callers should go by the return value and not by
    // GetServerAddress alone.
    s_uServerAddress = uAddress;
    return bParsed;
}

u32 Tevra_Platform_Network::GetServerAddress()
{
    return s_uServerAddress;
}

bool Tevra_Platform_Network::Connect(const char* pcText)
{
    if (!SetServerAddress(pcText))
        return false;
    return Tevra_NetTransport_System::Connect(s_uServerAddress);
}

bool Tevra_Platform_Network::StartServer()
{
    return Tevra_NetTransport_System::StartHosting(false);
}

void Tevra_Platform_Network::StopServer()
{
    Tevra_NetTransport_System::StopHosting();
}

bool Tevra_Platform_Network::SendToServer(const Tevra_NetMessageHeader& xHeader, const void* pData, bool bGuaranteed)
{
    return Tevra_NetTransport_System::SendToHost(xHeader, pData, bGuaranteed);
}

bool Tevra_Platform_Network::SendToAll(const Tevra_NetMessageHeader& xHeader, const void* pData, bool bGuaranteed)
{
    return Tevra_NetTransport_System::SendToAllMachines(xHeader, pData, bGuaranteed);
}

bool Tevra_Platform_Network::SendToMachine(const Tevra_NetMessageHeader& xHeader, const void* pData, bool bGuaranteed,
                                           u32 uMachine)
{
    // Machine indices run from 0 to the maximum less one: with a maximum of 4, index 3 passes and
    // 4 is refused before it reaches the transport.
    if (!TEVRA_VERIFY(uMachine < Tevra_NetTransport_System::GetMaxNumberOfMachines(), "invalid machine"))
        return false;
    return Tevra_NetTransport_System::SendToMachine(uMachine, xHeader, pData, bGuaranteed);
}

f32 Tevra_Platform_Network::GetPingToServer()
{
    if (Tevra_NetTransport_System::IsServer())
        return 0.0f;
    // The transport counts in milliseconds and machine 0 is the host, so a ping of 250 is returned
    // as 0.25.
    return static_cast<f32>(Tevra_NetTransport_System::GetPing(0)) / 1000.0f;
}

u32 Tevra_Platform_Network::GetPingOfMachine(u32 uMachine)
{
    if (!TEVRA_VERIFY(Tevra_NetTransport_System::IsServer(), "not a server, don't know other machine's pings"))
        return 0;
    // Unlike a call from a non-server, these cases return 0 without raising the check above.
    if (uMachine == 0 || !Tevra_NetTransport_System::IsMachineValid(uMachine))
        return 0;
    return Tevra_NetTransport_System::GetPing(uMachine);
}

u32 Tevra_Platform_Network::GetPacketLossPercent()
{
    return Tevra_NetTransport_System::GetPacketLossPercent(0);
}

bool Tevra_Platform_Network::StartHostEnumeration()
{
    // Browsing runs as a non-server with one machine and no local players; the search is begun
    // only once the transport has started.
    if (!Tevra_NetTransport_System::Start(false, 1, 0))
        return false;
    return Tevra_NetTransport_System::StartSearch(false);
}

void Tevra_Platform_Network::UpdateHostEnumeration()
{
    Tevra_NetTransport_System::Update();
    Tevra_NetTransport_System::UpdateHostList();
}

void Tevra_Platform_Network::StopHostEnumeration()
{
    // Undoes StartHostEnumeration in reverse order: the search ends while the transport is still
    // running.
    Tevra_NetTransport_System::StopSearch();
    Tevra_NetTransport_System::Stop();
}
