// Feeds a hosting transport the connect and challenge path from eight sources of the loopback network, any of
// which may forge another's: challenge requests, connect requests that answer the sender's own challenge or
// one another source asked for, and arbitrary bytes, across challenge windows. Besides any assertion (remote
// input must never raise one), two things are findings: a connection for a source that never answered its own
// challenge, and a source that never answered one receiving more bytes from the host than were sent in its name.
//
// Input: records until the input ends:
//   byte 0  bits 0-2 the source; bits 3-4 what it sends: 0 the bytes as given, 1 a challenge request, 2 a connect
//           request answering the challenge of the source in bits 5-7, 3 the bytes with their checksum sealed
//   byte 1  bits 0-3 frames to run first (20 ms each); bit 4 the clock jumps a challenge window (5 s) first;
//           bits 5-7 the number of players a connect request names
//   byte 2  n, then n bytes: the datagram (kinds 0 and 3) or the connect data (kind 2)

#include "FuzzSupport.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetClock.h"
#include "Independent/Network/Tevra_NetConnection.h"
#include "Independent/Network/Tevra_NetDatagrams.h"
#include "Independent/Network/Tevra_NetProtocol.h"
#include "Independent/Network/Tevra_NetSocket.h"
#include "Independent/Network/Tevra_NetTransport_Hooks.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Platform_NetSocket.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{
constexpr u32 NUM_SOURCES = 8;
constexpr u32 CONNECT_DATA_SIZE = 8;

class FuzzHooks : public Tevra_NetTransport_Hooks
{
public:
    u32 GetConnectDataSize() override { return CONNECT_DATA_SIZE; }
    bool ValidateConnectData(const u8* pData, u32 uSize, u32* puReason) override
    {
        *puReason = TEVRA_NDR_CHECKSUM;
        return pData[0] != 0;
    }
};

FuzzHooks s_xHooks;
u64 s_uNow = 1000000;

u64 FuzzClock(void*)
{
    return s_uNow;
}

// A source: a socket of its own at 127.0.0.(10 + i), so that what the host sends to it can be counted.
struct Source
{
    Tevra_Platform_NetSocket m_xSocket;
    u32 m_uAddress = 0;
    u16 m_uPort = 0;
    u64 m_uSentInItsName = 0;
    u64 m_uReceived = 0;
    bool m_bAnswered = false; // sent a connect request that answers its own challenge
};
Source s_axSources[NUM_SOURCES];

void Frames(u32 uCount)
{
    for (u32 u = 0; u < uCount; ++u)
    {
        s_uNow += 20;
        Tevra_NetTransport_System::Update();
    }
}

void Deliver(Source& rxSource, u8* pcData, u32 uLength)
{
    Tevra_NetSocket* pxSocket = Tevra_NetTransport_System::GetSocket();
    if (!pxSocket)
        return;
    rxSource.m_uSentInItsName += uLength;
    pxSocket->RouteDatagram(rxSource.m_uAddress, rxSource.m_uPort, pcData, uLength);
}

// Counts what has reached each source so far.
void Drain()
{
    u8 acBuffer[TEVRA_RECEIVE_BUFFER_SIZE];
    for (Source& rxSource : s_axSources)
    {
        u32 uLength = 0;
        u32 uAddress = 0;
        u16 uPort = 0;
        while (rxSource.m_xSocket.ReceiveFrom(acBuffer, sizeof(acBuffer), &uLength, &uAddress, &uPort) ==
               Tevra_Platform_NetSocket::RECEIVE_DATAGRAM)
            rxSource.m_uReceived += uLength;
    }
}

// Reads what reached each source and checks the two rules.
void Check()
{
    Drain();
    for (const Source& rxSource : s_axSources)
    {
        if (!rxSource.m_bAnswered && rxSource.m_uReceived > rxSource.m_uSentInItsName)
        {
            std::fprintf(stderr, "source %u received %llu bytes for %llu sent in its name\n",
                         static_cast<unsigned>(&rxSource - s_axSources),
                         static_cast<unsigned long long>(rxSource.m_uReceived),
                         static_cast<unsigned long long>(rxSource.m_uSentInItsName));
            std::abort();
        }
    }
    Tevra_NetSocket* pxSocket = Tevra_NetTransport_System::GetSocket();
    for (u32 u = 0; pxSocket && u < pxSocket->GetNumConnections(); ++u)
    {
        const Tevra_NetConnection* pxConnection = pxSocket->GetConnection(u);
        bool bAnswered = false;
        for (const Source& rxSource : s_axSources)
            bAnswered |= rxSource.m_uAddress == pxConnection->GetPeerAddress() &&
                         rxSource.m_uPort == pxConnection->GetPeerPort() && rxSource.m_bAnswered;
        if (!bAnswered)
        {
            std::fprintf(stderr, "a connection for a source that never answered its challenge\n");
            std::abort();
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::AbortOnAssert();
    Tevra_NetClock::SetSource(&FuzzClock, nullptr);
    Tevra_NetTransport_System::SetHooks(&s_xHooks);
    Tevra_NetTransport_PortSettings xPorts;
    xPorts.m_uDefaultPort = static_cast<u16>(45008 + (::getpid() % 500) * 16);
    xPorts.m_uFirstFallbackPort = static_cast<u16>(xPorts.m_uDefaultPort + 1);
    xPorts.m_uLastFallbackPort = static_cast<u16>(xPorts.m_uDefaultPort + 7);
    xPorts.m_uNumEnumFallbackPorts = 0;
    Tevra_NetTransport_System::SetPortSettings(xPorts);
    Tevra_NetTransport_System::SetBindAddress(Tevra_NetAddress::Loopback());
    Tevra_NetTransport_System::SetBroadcastAddress(Tevra_NetAddress::Loopback());
    Tevra_NetTransport_System::SetMaxPlayersPerMachine(2);
    for (u32 u = 0; u < NUM_SOURCES; ++u)
    {
        Source& rxSource = s_axSources[u];
        rxSource.m_uAddress = Tevra_NetAddress::Make(127, 0, 0, static_cast<u8>(10 + u));
        if (!rxSource.m_xSocket.Create() || !rxSource.m_xSocket.Bind(rxSource.m_uAddress, 0) ||
            !rxSource.m_xSocket.SetNonBlocking() || !rxSource.m_xSocket.GetBoundName(nullptr, &rxSource.m_uPort))
            std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puData, size_t uSize)
{
    if (!Tevra_NetTransport_System::Start(true, 4, 1))
        std::abort();
    Tevra_NetTransport_System::StartHosting(true);
    // Whatever the previous input's host said on its way out (its closes) belongs to that input.
    Drain();
    for (Source& rxSource : s_axSources)
    {
        rxSource.m_uSentInItsName = 0;
        rxSource.m_uReceived = 0;
        rxSource.m_bAnswered = false;
    }
    Check();

    u8 acDatagram[TEVRA_RECEIVE_BUFFER_SIZE];
    std::size_t uOffset = 0;
    while (uOffset + 3 <= uSize)
    {
        const u8 uWhat = puData[uOffset];
        const u8 uWhen = puData[uOffset + 1];
        u32 uLength = puData[uOffset + 2];
        uOffset += 3;
        if (uLength > uSize - uOffset)
            uLength = static_cast<u32>(uSize - uOffset);
        const u8* pcBytes = puData + uOffset;
        uOffset += uLength;

        if (uWhen & 0x10)
            s_uNow += TEVRA_NETTRANSPORT_CHALLENGE_CHANGE_MS;
        Frames(uWhen & 15);
        Source& rxSource = s_axSources[uWhat & 7];
        switch ((uWhat >> 3) & 3)
        {
        case 1:
        {
            Tevra_NetControlWord xRequest;
            xRequest.m_xHead.m_uSequenceNumber = 2;
            xRequest.m_xHead.m_uMessageId = TEVRA_NETTRANSPORT_MSG_CHALLENGE_REQUEST;
            xRequest.m_uVersion = uLength > 0 && pcBytes[0] == 0xFF ? 1 : TEVRA_NET_DEFAULT_PROTOCOL_VERSION;
            Deliver(rxSource, acDatagram, Tevra_NetWriteDatagram(xRequest, acDatagram, sizeof(acDatagram)));
            break;
        }
        case 2:
        {
            // The challenge the owner would have received; another source's is a forgery.
            const Source& rxOwner = s_axSources[(uWhat >> 5) & 7];
            Tevra_NetConnectRequest xRequest;
            xRequest.m_xHead.m_uSequenceNumber = 3;
            xRequest.m_xHead.m_uMessageId = TEVRA_NETTRANSPORT_MSG_CONNECT_REQUEST;
            xRequest.m_uControlVersion = TEVRA_NET_DEFAULT_PROTOCOL_VERSION;
            xRequest.m_uVersion = TEVRA_NET_DEFAULT_PROTOCOL_VERSION;
            xRequest.m_uPlayers = static_cast<u16>(uWhen >> 5);
            xRequest.m_uChallengeResponse = Tevra_NetTransport_System::ComputeChallengeResponse(
                Tevra_NetTransport_System::GetChallengeFor(rxOwner.m_uAddress, rxOwner.m_uPort));
            xRequest.m_uConnectDataSize = CONNECT_DATA_SIZE;
            for (u32 u = 0; u < CONNECT_DATA_SIZE && u < uLength; ++u)
                xRequest.m_auConnectData[u] = pcBytes[u];
            if (&rxOwner == &rxSource)
                rxSource.m_bAnswered = true;
            Deliver(rxSource, acDatagram, Tevra_NetWriteDatagram(xRequest, acDatagram, sizeof(acDatagram)));
            break;
        }
        default:
            std::memcpy(acDatagram, pcBytes, uLength);
            if (((uWhat >> 3) & 3) == 3 && uLength >= TEVRA_NET_DATAGRAM_PREFIX_SIZE)
                Tevra_NetDatagramHead::SealChecksum(acDatagram, uLength);
            Deliver(rxSource, acDatagram, uLength);
            break;
        }
        Check();
    }
    Frames(30);
    Check();
    Tevra_NetTransport_System::Stop();
    Tevra_NetTransport_System::RemoveSocket();
    Check();
    return 0;
}
