// Feeds arbitrary bytes to a host as the data of a bundle from a remote machine: the bundle is unpacked, each
// message checked against the bytes and the sender, queued and routed. Every message taken from the pool must be
// back in it afterwards, and the header reader must never claim more bytes than it was given.

#include "FuzzSupport.h"

#include "Independent/Network/Tevra_MessageHeader.h"
#include "Independent/Network/Tevra_MessageIds.h"

#include "tests/Support/NullNetworkTransport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::Quiet();
    static NullNetworkTransport s_xTransport; // the process keeps the host for every input
    StartHostWithOneMachine(s_xTransport);
    // Malformed bundles get the report of remote input; an assertion is a finding.
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puData, size_t uSize)
{
    const u32 uLength = static_cast<u32>(uSize < 4096 ? uSize : 4096);
    u32 uPosition = 0;
    while (uPosition < uLength)
    {
        Tevra_MessageHeader xHeader;
        const u32 uHeaderBytes = MessageHeader_Read(puData + uPosition, uLength - uPosition, xHeader);
        if (uHeaderBytes == 0)
            break;
        if (uHeaderBytes > TEVRA_MESSAGEHEADER_MAX_BYTES || uHeaderBytes + xHeader.m_uDataSize > uLength - uPosition)
            std::abort();
        uPosition += uHeaderBytes + xHeader.m_uDataSize;
    }

    Tevra_Message xBundle;
    xBundle.Describe(TEVRA_MSG_BUNDLE, 0, TEVRA_GUID_UNREGISTERED, TEVRA_GUID_CLIENT, 0.0f, uLength ? puData : nullptr,
                     uLength, (uLength & 1) != 0);
    Tevra_Network::ReceiveMessage(1, xBundle);
    Tevra_Network::Update();
    Tevra_Network::FlushPending();
    if (Tevra_Network::GetNumberOfFreeMessages() != TEVRA_NETWORK_MESSAGE_POOL_SIZE)
        std::abort();
    return 0;
}
