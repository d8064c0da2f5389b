/*
 * Joins the network front to the UDP transport in both directions. Going down, the link forwards
 * the front's calls to Tevra_NetTransport_System and splits each message into a header, its data
 * and a guaranteed flag. Coming up, the transport calls the hooks, which pass machine, connection
 * and message events to Tevra_Network and answer the transport's questions about slots and
 * players. Start installs the hooks before it starts the transport, so a replacement has to be set
 * before that.
 */
#include "Independent/Network/Tevra_Network_TransportLink.h"

#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetConnection.h"
#include "Independent/Network/Tevra_NetProtocol.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
Tevra_Network_TransportHooks s_xDefaultLinkHooks;
// Null selects the default hooks above. The pointer is only borrowed: whoever sets it keeps the
// object alive while the transport may call it.
Tevra_Network_TransportHooks* s_pxHooks = nullptr;

// Copies the routing fields only. The data and the guaranteed flag travel beside the header as
// separate arguments, so all three must be taken from the same message.
Tevra_NetMessageHeader HeaderOf(const Tevra_Message& xMessage)
{
    Tevra_NetMessageHeader xHeader;
    xHeader.m_uMessageId = xMessage.GetMessageId();
    xHeader.m_uClassification = xMessage.GetClassification();
    xHeader.m_uTo = xMessage.GetTo();
    xHeader.m_uFrom = xMessage.GetFrom();
    xHeader.m_fSentTime = xMessage.GetSentTime();
    xHeader.m_uDataSize = xMessage.GetDataSize();
    return xHeader;
}

// The host's own players, told to the game as they join and leave with the transport.
template <class F> void ForEachLocalPlayer(F&& xFunction)
{
    // Slot 0 is this machine. The count is read again on every pass, so a callback that changes
    // the slot's player list also changes the walk.
    for (u32 u = 0; u < Tevra_Network::GetMachinePlayerCount(0); ++u)
        xFunction(Tevra_Network::GetMachinePlayer(0, u));
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Network_TransportHooks
// ---------------------------------------------------------------------------------------------------------------
s32 Tevra_Network_TransportHooks::TakeMachineHandle(u32 uPlayers)
{
    return Tevra_Network::TakeMachineHandle(uPlayers);
}

u32 Tevra_Network_TransportHooks::GetNumberOfMachinesInUse()
{
    return Tevra_Network::GetNumberOfMachinesInUse();
}

u32 Tevra_Network_TransportHooks::GetNumberOfPlayers()
{
    return Tevra_Network::GetNumberOfPlayers();
}

u32 Tevra_Network_TransportHooks::GetMaxNumberOfPlayers()
{
    return Tevra_Network::GetMaxNumberOfPlayers();
}

bool Tevra_Network_TransportHooks::CanAddPlayers(u32 uPlayers)
{
    // Asks whether enough player GUIDs can be handed out, which is a different question from
    // comparing the two player counts reported above.
    return Tevra_Network::CanAllocatePlayerGuids(uPlayers);
}

void Tevra_Network_TransportHooks::GetHostName(char16_t* pcName, u32 uMaxChars)
{
    const char16_t* pcHostName = Tevra_Network::GetHostName();
    u32 u = 0;
    // Leaves one place for the terminator: with uMaxChars at 8, at most 7 characters are copied.
    // With 0 the loop never runs and the test below keeps the buffer untouched.
    for (; u + 1 < uMaxChars && pcHostName[u] != 0; ++u)
        pcName[u] = pcHostName[u];
    if (uMaxChars)
        pcName[u] = 0;
}

void Tevra_Network_TransportHooks::OnMachineConnected(u32 uMachine, u32 uPlayers, const u8* pConnectData,
                                                      u32 uConnectDataSize, u32 uAddress, u16 uPort)
{
    // The front takes the address and port before the connect data, the reverse of the hook's
    // order.
    Tevra_Network::OnMachineConnected(uMachine, uPlayers, uAddress, uPort, pConnectData, uConnectDataSize);
}

void Tevra_Network_TransportHooks::OnMachineLost(u32 uMachine)
{
    Tevra_Network::OnMachineLost(uMachine);
}

void Tevra_Network_TransportHooks::OnHostPlayerConnected(u32 uPlayers, const u8* pConnectData, u32 uConnectDataSize)
{
    // The players come from slot 0's list and not from uPlayers, so they must be entered there
    // before this is called. Each one gets its own call with the same connect data, and the
    // address and port are passed as 0 because no remote machine is involved.
    const Tevra_Network_ProjectHooks& xHooks = Tevra_Network::GetProjectHooks();
    if (xHooks.pfnOnPlayerConnected)
        ForEachLocalPlayer([&](Tevra_Guid uPlayer) { xHooks.pfnOnPlayerConnected(0, 0, uPlayer, pConnectData, uConnectDataSize); });
}

void Tevra_Network_TransportHooks::OnHostPlayerDisconnected()
{
    // Walks the same list as the connect call, so the players must still be in slot 0 when this
    // runs; any removed earlier would go unreported.
    const Tevra_Network_ProjectHooks& xHooks = Tevra_Network::GetProjectHooks();
    if (xHooks.pfnOnPlayerDisconnected)
        ForEachLocalPlayer([&](Tevra_Guid uPlayer) { xHooks.pfnOnPlayerDisconnected(uPlayer); });
}

void Tevra_Network_TransportHooks::OnConnectFailed(u32 uResult)
{
    Tevra_Network::OnConnectFailed();
}

void Tevra_Network_TransportHooks::OnConnectAccepted()
{
    Tevra_Network::OnConnectAccepted();
}

void Tevra_Network_TransportHooks::OnConnectRejected(u32 uDisconnectReason)
{
    Tevra_Network::OnConnectRejected(uDisconnectReason);
}

void Tevra_Network_TransportHooks::OnHostLost(u32 uCloseReason)
{
    u32 uReason = TEVRA_NDR_NOTDISCONNECTED;
    // When the close reason has no matching disconnect reason, the value is set again, so nothing
    // the failed look-up may have written is passed on.
    if (!Tevra_NetConnection::GetDisconnectReason(uCloseReason, &uReason))
        uReason = TEVRA_NDR_NOTDISCONNECTED;
    Tevra_Network::OnHostLost(uReason);
}

void Tevra_Network_TransportHooks::OnFatalSocketError()
{
    // The front is told of a fatal socket error through the same event as a failed connection
    // attempt.
    Tevra_Network::OnConnectFailed();
}

void Tevra_Network_TransportHooks::OnMessageReceived(s32 iMachine, const Tevra_NetMessageHeader& xHeader,
                                                     const u8* pData, bool bGuaranteed)
{
    // A machine without a record has not joined: it has no message to send yet.
    if (iMachine < 0)
        return;
    // Must stay below the test for a negative slot, as the cast further down would turn -1 into
    // 4294967295. The message is a local that ends with this call, so the front cannot hold on to
    // its address and has to take what it needs inside ReceiveMessage. With a data size of 0 the
    // data pointer is passed as null, whatever the transport supplied.
    Tevra_Message xMessage;
    xMessage.Describe(xHeader.m_uMessageId, xHeader.m_uClassification, xHeader.m_uTo, xHeader.m_uFrom,
                      xHeader.m_fSentTime, xHeader.m_uDataSize ? pData : nullptr, xHeader.m_uDataSize, bGuaranteed);
    Tevra_Network::ReceiveMessage(static_cast<u32>(iMachine), xMessage);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Network_TransportLink
// ---------------------------------------------------------------------------------------------------------------
Tevra_Network_TransportLink& Tevra_Network_TransportLink::GetInstance()
{
    // Built on the first call and shared by all callers from then on.
    static Tevra_Network_TransportLink s_xLink;
    return s_xLink;
}

void Tevra_Network_TransportLink::SetHooks(Tevra_Network_TransportHooks* pxHooks)
{
    // Takes effect at the next Start, which is where the transport is given its hooks. Passing
    // null goes back to the default ones.
    s_pxHooks = pxHooks;
}

bool Tevra_Network_TransportLink::Start(bool bServer, u32 uMaxNumberOfMachines, u32 uNumberOfLocalPlayers)
{
    // Set on every start, and before it, so the transport has its hooks from its first moment and
    // does not keep those of an earlier run.
    Tevra_NetTransport_System::SetHooks(s_pxHooks ? s_pxHooks : &s_xDefaultLinkHooks);
    return Tevra_NetTransport_System::Start(bServer, uMaxNumberOfMachines, uNumberOfLocalPlayers);
}

void Tevra_Network_TransportLink::Stop()
{
    Tevra_NetTransport_System::Stop();
}

bool Tevra_Network_TransportLink::StartHosting()
{
    return Tevra_NetTransport_System::StartHosting(false);
}

void Tevra_Network_TransportLink::StopHosting()
{
    Tevra_NetTransport_System::StopHosting();
}

bool Tevra_Network_TransportLink::SetHostAddress(const char* pcText, u32* puAddress)
{
    u32 uAddress = 0;
    u16 uPort = 0;
    const bool bParsed = Tevra_NetAddress::Parse(pcText, &uAddress, &uPort);
    // The port goes straight to the transport while the address goes back to the caller. A port of
    // 0 leaves the transport's current host port as it is.
    if (uPort != 0)
        Tevra_NetTransport_System::SetHostPort(uPort);
    *puAddress = uAddress;
    return bParsed;
}

bool Tevra_Network_TransportLink::Connect(const char* pcHostAddress)
{
    u32 uAddress = 0;
    // Besides parsing, this sets any port given in the text, which has to happen first because the
    // transport's Connect takes the address alone.
    if (!SetHostAddress(pcHostAddress, &uAddress))
        return false;
    return Tevra_NetTransport_System::Connect(uAddress);
}

void Tevra_Network_TransportLink::Update()
{
    Tevra_NetTransport_System::Update();
}

void Tevra_Network_TransportLink::UpdateConnections()
{
    Tevra_NetTransport_System::UpdateConnections();
}

void Tevra_Network_TransportLink::SendToMachine(u32 uMachine, const Tevra_Message& xMessage)
{
    // The limit is the transport's own number of machines, the one it was started with, and a slot
    // beyond it drops the message.
    if (!TEVRA_VERIFY(uMachine < Tevra_NetTransport_System::GetMaxNumberOfMachines(), "invalid machine"))
        return;
    Tevra_NetTransport_System::SendToMachine(uMachine, HeaderOf(xMessage), xMessage.GetConstData(),
                                             xMessage.IsGuaranteed());
}

void Tevra_Network_TransportLink::SendToHost(const Tevra_Message& xMessage)
{
    // No slot to check here: a client has a single connection, the one to its host.
    Tevra_NetTransport_System::SendToHost(HeaderOf(xMessage), xMessage.GetConstData(), xMessage.IsGuaranteed());
}

void Tevra_Network_TransportLink::CloseMachine(u32 uMachine, f32 fSeconds)
{
    Tevra_NetTransport_System::CloseMachine(uMachine, fSeconds);
}

void Tevra_Network_TransportLink::SetAcceptUnguaranteed(bool bAccept)
{
    Tevra_NetTransport_System::SetAcceptUnguaranteed(bAccept);
}

u32 Tevra_Network_TransportLink::GetPing(u32 uMachine)
{
    // The slot is tested first, so a machine that has gone reads as the no-ping value and the
    // transport is not asked about it.
    return Tevra_NetTransport_System::IsMachineValid(uMachine) ? Tevra_NetTransport_System::GetPing(uMachine)
                                                               : TEVRA_NETTRANSPORT_NO_PING;
}

u64 Tevra_Network_TransportLink::GetTimeSinceLastReceived(u32 uMachine)
{
    // An invalid slot gives 0, the same as a machine heard from this very millisecond, so 0 alone
    // does not prove that a connection exists.
    return Tevra_NetTransport_System::IsMachineValid(uMachine) ? Tevra_NetTransport_System::GetTimeSinceLastReceived(uMachine)
                                                               : 0;
}

u32 Tevra_Network_TransportLink::GetBytesPerSecondSent()
{
    return Tevra_NetTransport_System::GetBytesPerSecondSent();
}

u32 Tevra_Network_TransportLink::GetBytesPerSecondReceived()
{
    return Tevra_NetTransport_System::GetBytesPerSecondReceived();
}

u32 Tevra_Network_TransportLink::GetMaxBytesPerSecondSent()
{
    return Tevra_NetTransport_System::GetMaxBytesPerSecondSent();
}

u32 Tevra_Network_TransportLink::GetMaxBytesPerSecondReceived()
{
    return Tevra_NetTransport_System::GetMaxBytesPerSecondReceived();
}
