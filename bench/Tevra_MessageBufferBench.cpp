// Messages through the bundle path per second: packing a frame's small messages into 1266-byte buffers behind
// their bit-packed headers, unpacking received bundles, and the whole host path (route, pack, flush; receive,
// unpack, check the sender, dispatch).

#include "Independent/Core/Tevra_BitPacker.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageBuffer.h"
#include "Independent/Network/Tevra_MessageHeader.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "tests/Support/NullNetworkTransport.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace
{
// A message like most of a game's: a game ID, a player and an entity, a few bytes of data.
void DescribeTypical(Tevra_Message& xMessage, const u8* puData, u32 uIndex)
{
    // The index alone decides each message, so each run packs the same sequence. Index 14 gives ID
    // 0x800E, 6 bytes of data and a false last flag; the size runs from 4 to 15, so puData must
    // hold at least 15 bytes.
    xMessage.Describe(static_cast<u16>(0x8000 + uIndex % 100), 0, 200000 + uIndex % 500, 1000 + uIndex % 8,
                      1.0f + static_cast<f32>(uIndex), puData, 4 + uIndex % 12, uIndex % 3 == 0);
}

// Fills one buffer with typical messages until the next no longer fits. The failed attempt leaves
// the loop before the increment, so ruCount holds just the messages that were written.
std::vector<u8> MakeBundle(u32& ruCount)
{
    u8 auData[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::vector<u8> xBundle(TEVRA_NETWORK_MESSAGE_BUFFER_SIZE);
    Tevra_BitPacker xPacker(TEVRA_MESSAGEHEADER_MAX_BYTES);
    u32 uPosition = 0;
    ruCount = 0;
    for (;; ++ruCount)
    {
        Tevra_Message xMessage;
        DescribeTypical(xMessage, auData, ruCount);
        // The writer gets only the space left and returns header and data bytes together, or 0
        // when the message does not fit.
        const u32 uWritten = MessageHeader_Write(xPacker, xBundle.data() + uPosition,
                                                 TEVRA_NETWORK_MESSAGE_BUFFER_SIZE - uPosition, xMessage);
        if (uWritten == 0)
            break;
        uPosition += uWritten;
    }
    // Readers walk to the vector's end, so the unused tail has to go or its zeros would be parsed
    // as headers.
    xBundle.resize(uPosition);
    return xBundle;
}

// One iteration fills one buffer from its start. The last, refused write is part of the time but
// not of the message count.
void BM_BundlePackHeaders(benchmark::State& xState)
{
    u8 auData[16] = {};
    u8 auBuffer[TEVRA_NETWORK_MESSAGE_BUFFER_SIZE];
    Tevra_BitPacker xPacker(TEVRA_MESSAGEHEADER_MAX_BYTES);
    u64 uMessages = 0;
    for (auto _ : xState)
    {
        u32 uPosition = 0;
        for (u32 u = 0;; ++u)
        {
            Tevra_Message xMessage;
            DescribeTypical(xMessage, auData, u);
            const u32 uWritten = MessageHeader_Write(xPacker, auBuffer + uPosition,
                                                     TEVRA_NETWORK_MESSAGE_BUFFER_SIZE - uPosition, xMessage);
            if (uWritten == 0)
                break;
            uPosition += uWritten;
            ++uMessages;
        }
        benchmark::DoNotOptimize(auBuffer);
    }
    xState.SetItemsProcessed(static_cast<s64>(uMessages));
}

void BM_BundleUnpackHeaders(benchmark::State& xState)
{
    u32 uCount;
    const std::vector<u8> xBundle = MakeBundle(uCount);
    for (auto _ : xState)
    {
        u32 uPosition = 0;
        while (uPosition < xBundle.size())
        {
            Tevra_MessageHeader xHeader;
            const u32 uHeaderBytes =
                MessageHeader_Read(xBundle.data() + uPosition, static_cast<u32>(xBundle.size()) - uPosition, xHeader);
            benchmark::DoNotOptimize(xHeader);
            // The reader returns the header's length alone, so the data size is added to reach the
            // next header; the data itself is stepped over.
            uPosition += uHeaderBytes + xHeader.m_uDataSize;
        }
    }
    xState.SetItemsProcessed(static_cast<s64>(xState.iterations()) * uCount);
}

// The host side of the front over a transport that only counts.
class HostScope
{
public:
    HostScope() { StartHostWithOneMachine(m_xTransport); }
    // The front is stopped while its transport is still set, then lets go of it; the member is
    // destroyed only after this body, so the front never keeps a pointer to a dead transport.
    ~HostScope()
    {
        Tevra_Network::Stop();
        Tevra_Network::SetTransport(nullptr);
    }
    NullNetworkTransport m_xTransport;
};

// One iteration is one frame of 200 messages. Their data alone comes to 1884 bytes, more than a
// 1266-byte buffer holds, so a frame cannot go out in a single bundle.
void BM_HostSendsThroughBundles(benchmark::State& xState)
{
    HostScope xHost;
    constexpr u32 MESSAGES_PER_FRAME = 200;
    for (auto _ : xState)
    {
        for (u32 u = 0; u < MESSAGES_PER_FRAME; ++u)
        {
            Tevra_Message* pxMessage = Tevra_Network::CreateMessage(static_cast<u16>(0x8000 + u % 100), 4 + u % 12, 0);
            pxMessage->SetTo(TEVRA_GUID_ALLREMOTECLIENTS);
            pxMessage->SetGuaranteed(u % 3 == 0);
            Tevra_Network::SendToServer(pxMessage, true, true);
        }
        // Flushing inside the loop charges each frame for sending its own last, partly filled
        // buffer.
        Tevra_Network::FlushPending();
    }
    xState.SetItemsProcessed(static_cast<s64>(xState.iterations()) * MESSAGES_PER_FRAME);
}

// Packs one bundle before the timing starts, then hands the same one to the host in each
// iteration.
void BM_HostReceivesBundles(benchmark::State& xState)
{
    HostScope xHost;
    u8 auData[16] = {};
    std::vector<u8> xBundle(TEVRA_NETWORK_MESSAGE_BUFFER_SIZE);
    u32 uPosition = 0, uCount = 0;
    for (;; ++uCount)
    {
        Tevra_Message xMessage;
        xMessage.Describe(static_cast<u16>(0x8000 + uCount % 100), 0, TEVRA_GUID_SERVER, 1001, 1.0f, auData,
                          4 + uCount % 12, false);
        const u32 uWritten = MessageHeader_Write(xBundle.data() + uPosition, TEVRA_NETWORK_MESSAGE_BUFFER_SIZE - uPosition,
                                                 xMessage);
        if (uWritten == 0)
            break;
        uPosition += uWritten;
    }
    Tevra_Message xBundleMessage;
    // The size is uPosition, not the whole buffer, which was never trimmed here; the bundle thus
    // ends at its last complete message.
    xBundleMessage.Describe(TEVRA_MSG_BUNDLE, 0, TEVRA_GUID_UNREGISTERED, TEVRA_GUID_CLIENT, 0.0f, xBundle.data(),
                            uPosition, true);
    for (auto _ : xState)
    {
        Tevra_Network::ReceiveMessage(1, xBundleMessage);
        // Update belongs to the timed work, so that an iteration covers handling the bundle as
        // well as taking it in.
        Tevra_Network::Update();
    }
    // Counts the messages inside the bundle, not the bundle that carries them.
    xState.SetItemsProcessed(static_cast<s64>(xState.iterations()) * uCount);
}
} // namespace

BENCHMARK(BM_BundlePackHeaders);
BENCHMARK(BM_BundleUnpackHeaders);
BENCHMARK(BM_HostSendsThroughBundles);
BENCHMARK(BM_HostReceivesBundles);
