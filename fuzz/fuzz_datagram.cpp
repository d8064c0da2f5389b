// Feeds arbitrary datagrams to the receive path of a running host: the socket's first stage, the connections,
// the join handshake, host enumeration and the network-condition simulation. Remote input must never fire an
// assertion, so any assertion here is a finding.
//
// Input: one settings byte (bit 0 simulation on, bits 1-3 its drop percentage in steps of 12, bits 4-7 its mean
// latency in steps of 10 ms), then records until the input ends:
//   byte 0  bits 0-1 the sender (a machine that has joined, the host this machine is connecting to, two
//           strangers); bit 2 fix the checksum (and the challenge response of a whole connect request), so that
//           the datagram gets past the first stage; bit 3 run frames first, bits 4-7 how many (20 ms each)
//   byte 1-2  length, little-endian; then that many bytes (as many as are left).

#include "FuzzSupport.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Network/Tevra_InternetSimulation.h"
#include "Independent/Network/Tevra_NetAddress.h"
#include "Independent/Network/Tevra_NetClock.h"
#include "Independent/Network/Tevra_NetDatagrams.h"
#include "Independent/Network/Tevra_NetProtocol.h"
#include "Independent/Network/Tevra_NetSocket.h"
#include "Independent/Network/Tevra_NetTransport_Hooks.h"
#include "Independent/Network/Tevra_NetTransport_System.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{
constexpr u32 CONNECT_DATA_SIZE = 8;

class FuzzHooks : public Tevra_NetTransport_Hooks
{
public:
    u32 GetConnectDataSize() override { return CONNECT_DATA_SIZE; }
    void FillConnectData(u8* pData) override { std::memset(pData, 'f', CONNECT_DATA_SIZE); }
    u32 GetSessionData(u8* pBuffer, u32 uMaxSize) override
    {
        std::memset(pBuffer, 1, 12);
        return 12;
    }
    bool ValidateConnectData(const u8* pData, u32 uSize, u32* puReason) override
    {
        *puReason = 5;
        return pData[0] != 0;
    }
};

FuzzHooks s_xHooks;
u64 s_uNow = 1000000;

u64 FuzzClock(void*)
{
    return s_uNow;
}

struct Sender
{
    u32 m_uAddress;
    u16 m_uPort;
};

const Sender s_axSenders[4] = {
    {Tevra_NetAddress::Make(127, 0, 0, 2), 40001}, // joins through the handshake
    {Tevra_NetAddress::Make(127, 0, 0, 3), 40002}, // the host this machine connects to
    {Tevra_NetAddress::Make(127, 0, 0, 4), 40003},
    {Tevra_NetAddress::Make(127, 0, 0, 5), 40004},
};

void Frames(u32 uCount)
{
    for (u32 u = 0; u < uCount; ++u)
    {
        s_uNow += 20;
        Tevra_NetTransport_System::Update();
    }
}

void Deliver(u32 uSender, u8* pcData, u32 uLength, bool bFix)
{
    if (bFix && uLength >= TEVRA_NET_DATAGRAM_PREFIX_SIZE &&
        uLength - TEVRA_NET_DATAGRAM_PREFIX_SIZE <= TEVRA_NET_MAX_CHECKSUM_LENGTH)
    {
        // A whole connect request answers the sender's challenge.
        Tevra_NetConnectRequest xRequest;
        if (Tevra_NetReadDatagram(xRequest, pcData, uLength) &&
            xRequest.m_xHead.m_uMessageId == TEVRA_NETTRANSPORT_MSG_CONNECT_REQUEST)
        {
            const Sender& rxSender = s_axSenders[uSender];
            xRequest.m_uChallengeResponse = Tevra_NetTransport_System::ComputeChallengeResponse(
                Tevra_NetTransport_System::GetChallengeFor(rxSender.m_uAddress, rxSender.m_uPort));
            Tevra_NetWriteDatagram(xRequest, pcData, uLength);
        }
        Tevra_NetDatagramHead::SealChecksum(pcData, uLength);
    }
    Tevra_NetSocket* pxSocket = Tevra_NetTransport_System::GetSocket();
    if (!pxSocket)
        return;
    const Sender& rxSender = s_axSenders[uSender];
    // As the receive pass does: the simulation first.
    if (Tevra_InternetSimulation::AddToBuffer(pcData, uLength, rxSender.m_uAddress, rxSender.m_uPort))
        return;
    pxSocket->RouteDatagram(rxSender.m_uAddress, rxSender.m_uPort, pcData, uLength);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::AbortOnAssert();
    Tevra_NetClock::SetSource(&FuzzClock, nullptr);
    Tevra_NetTransport_System::SetHooks(&s_xHooks);
    Tevra_NetTransport_PortSettings xPorts;
    xPorts.m_uDefaultPort = static_cast<u16>(45000 + (::getpid() % 500) * 16);
    xPorts.m_uFirstFallbackPort = static_cast<u16>(xPorts.m_uDefaultPort + 1);
    xPorts.m_uLastFallbackPort = static_cast<u16>(xPorts.m_uDefaultPort + 15);
    xPorts.m_uNumEnumFallbackPorts = 0;
    Tevra_NetTransport_System::SetPortSettings(xPorts);
    Tevra_NetTransport_System::SetBindAddress(Tevra_NetAddress::Loopback());
    Tevra_NetTransport_System::SetBroadcastAddress(Tevra_NetAddress::Loopback());
    Tevra_NetTransport_System::SetMaxPlayersPerMachine(2);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puData, size_t uSize)
{
    if (uSize == 0)
        return 0;
    if (!Tevra_NetTransport_System::Start(true, 4, 1))
        std::abort();
    Tevra_NetTransport_System::StartHosting(false);
    Tevra_NetTransport_System::SetLANReporting(true);
    Tevra_NetTransport_System::StartSearch(false);
    Tevra_NetTransport_System::SetHostPort(s_axSenders[1].m_uPort);
    Tevra_NetTransport_System::Connect(s_axSenders[1].m_uAddress);
    Tevra_NetTransport_System::SetAcceptUnguaranteed((puData[0] & 1) != 0);
    Tevra_InternetSimulation::SetEnabled((puData[0] & 1) != 0);
    Tevra_InternetSimulation::SetDropPercent(static_cast<f32>(((puData[0] >> 1) & 7) * 12));
    Tevra_InternetSimulation::SetLatency(((puData[0] >> 4) & 15) * 10);
    Tevra_InternetSimulation::SetLatencyDeviation(((puData[0] >> 4) & 15) * 5);
    Frames(1);

    u8 acDatagram[TEVRA_RECEIVE_BUFFER_SIZE];
    std::size_t uOffset = 1;
    while (uOffset + 3 <= uSize)
    {
        const u8 uControl = puData[uOffset];
        u32 uLength = static_cast<u32>(puData[uOffset + 1] | (puData[uOffset + 2] << 8));
        uOffset += 3;
        if (uLength > uSize - uOffset)
            uLength = static_cast<u32>(uSize - uOffset);
        if (uLength > sizeof(acDatagram))
            uLength = sizeof(acDatagram);
        if (uControl & 8)
            Frames((uControl >> 4) + 1);
        std::memcpy(acDatagram, puData + uOffset, uLength);
        Deliver(uControl & 3, acDatagram, uLength, (uControl & 4) != 0);
        uOffset += uLength;
    }
    Frames(2);
    Tevra_NetTransport_System::Stop();
    Tevra_NetTransport_System::RemoveSocket();
    Tevra_InternetSimulation::SetEnabled(false);
    return 0;
}
