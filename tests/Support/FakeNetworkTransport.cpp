/*
 * Stands in for the network under the engine's network front and for the clock under its timers.
 * While a FakeNetworkTransport exists it is the front's transport: what the front sends ends in
 * Record, which files it as a datagram and as separate messages. The other direction does not pass
 * through the object, since FakeReceive hands a message straight to the front. TestClock instances
 * share one counter and one override, so only one may exist at a time.
 */
#include "Support/FakeNetworkTransport.h"

#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageHeader.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
u64 s_uTestCounter = 0;

u64 TestCounter()
{
    return s_uTestCounter;
}
} // namespace

// Assembles four bytes with the lowest first, the reverse of LittleEndian32: 01 02 00 00 reads as
// 513. A read past the end returns the fixed marker, which a test cannot tell from data holding
// that same value.
u32 FakeSentMessage::ReadU32(u32 uOffset) const
{
    if (uOffset + 4 > xData.size())
        return 0xDEADBEEF;
    return static_cast<u32>(xData[uOffset]) | (static_cast<u32>(xData[uOffset + 1]) << 8) |
           (static_cast<u32>(xData[uOffset + 2]) << 16) | (static_cast<u32>(xData[uOffset + 3]) << 24);
}

FakeNetworkTransport::FakeNetworkTransport()
{
    Tevra_Network::SetTransport(this);
}

// The front is stopped while this object is still its transport, and only then is the pointer
// taken away, so the front keeps no pointer to a destroyed object.
FakeNetworkTransport::~FakeNetworkTransport()
{
    if (Tevra_Network::IsNetworkInitialised())
        Tevra_Network::Stop();
    Tevra_Network::SetTransport(nullptr);
}

bool FakeNetworkTransport::Start(bool, u32, u32)
{
    m_bStarted = m_bStartResult;
    return m_bStartResult;
}

void FakeNetworkTransport::Stop()
{
    m_bStarted = false;
}

bool FakeNetworkTransport::StartHosting()
{
    m_bHosting = m_bHostingResult;
    return m_bHostingResult;
}

void FakeNetworkTransport::StopHosting()
{
    m_bHosting = false;
}

bool FakeNetworkTransport::Connect(const char*)
{
    return m_bConnectResult;
}

void FakeNetworkTransport::Update()
{
    // Counted before the callback runs, so a callback reading m_uUpdates sees 1 on the first
    // update. An empty std::function would throw if called, hence the test.
    ++m_uUpdates;
    if (m_xOnUpdate)
        m_xOnUpdate();
}

void FakeNetworkTransport::UpdateConnections()
{
    ++m_uConnectionUpdates;
}

void FakeNetworkTransport::SendToMachine(u32 uMachine, const Tevra_Message& xMessage)
{
    Record(uMachine, false, xMessage);
}

void FakeNetworkTransport::SendToHost(const Tevra_Message& xMessage)
{
    // Filed under machine 0, so MessagesTo(0) returns these as well; bToHost tells them from
    // messages sent to slot 0.
    Record(0, true, xMessage);
}

void FakeNetworkTransport::CloseMachine(u32 uMachine, f32 fSeconds)
{
    m_xClosed.emplace_back(uMachine, fSeconds);
}

void FakeNetworkTransport::SetAcceptUnguaranteed(bool bAccept)
{
    m_bAcceptUnguaranteed = bAccept;
}

std::vector<FakeSentMessage> FakeNetworkTransport::MessagesTo(u32 uMachine) const
{
    std::vector<FakeSentMessage> xResult;
    for (const FakeSentMessage& xMessage : m_xMessages)
        if (xMessage.uMachine == uMachine)
            xResult.push_back(xMessage);
    return xResult;
}

// Empties the records only. Counters, configured results, silences and the callback stay as they
// are.
void FakeNetworkTransport::Clear()
{
    m_xDatagrams.clear();
    m_xMessages.clear();
    m_xClosed.clear();
}

void FakeNetworkTransport::Record(u32 uMachine, bool bToHost, const Tevra_Message& xMessage)
{
    FakeSentMessage xSent;
    xSent.uMachine = uMachine;
    xSent.bToHost = bToHost;
    xSent.uMessageId = xMessage.GetMessageId();
    xSent.uClassification = xMessage.GetClassification();
    xSent.uTo = xMessage.GetTo();
    xSent.uFrom = xMessage.GetFrom();
    xSent.fSentTime = xMessage.GetSentTime();
    xSent.bGuaranteed = xMessage.IsGuaranteed();
    // The bytes are copied, so a record stays valid after the sender's message is gone. Null data
    // leaves it empty.
    const u8* puData = static_cast<const u8*>(xMessage.GetConstData());
    if (puData)
        xSent.xData.assign(puData, puData + xMessage.GetDataSize());
    m_xDatagrams.push_back(xSent);
    if (xSent.uMessageId != TEVRA_MSG_BUNDLE)
    {
        m_xMessages.push_back(xSent);
        return;
    }
    u32 uPosition = 0;
    // Each round reads a header and then skips its data: a 12-byte header with 4 bytes of data
    // puts the next message at 16. A header that cannot be read ends the split.
    while (uPosition < xSent.xData.size())
    {
        Tevra_MessageHeader xHeader;
        const u32 uHeaderBytes =
            MessageHeader_Read(xSent.xData.data() + uPosition, static_cast<u32>(xSent.xData.size()) - uPosition, xHeader);
        if (uHeaderBytes == 0)
            break;
        uPosition += uHeaderBytes;
        FakeSentMessage xInner;
        xInner.uMachine = uMachine;
        xInner.bToHost = bToHost;
        xInner.uMessageId = xHeader.m_uMessageId;
        xInner.uClassification = xHeader.m_uClassification;
        xInner.uTo = xHeader.m_uTo;
        xInner.uFrom = xHeader.m_uFrom;
        xInner.fSentTime = xHeader.m_fSentTime;
        // Taken from the datagram, because the bundled messages travel with it.
        xInner.bGuaranteed = xSent.bGuaranteed;
        xInner.xData.assign(xSent.xData.begin() + uPosition, xSent.xData.begin() + uPosition + xHeader.m_uDataSize);
        xInner.bInBundle = true;
        uPosition += xHeader.m_uDataSize;
        m_xMessages.push_back(xInner);
    }
}

TestClock::TestClock()
{
    // Reset for each clock, so every test starts from the same time. The override must be in place
    // before the timers initialise, or they would start on the real counter.
    s_uTestCounter = 1000000000000ull;
    Tevra_PlatformClock::SetCounterOverride(TestCounter);
    Tevra_Timers::Initialise();
}

TestClock::~TestClock()
{
    Tevra_Timers::Shutdown();
    Tevra_PlatformClock::SetCounterOverride(nullptr);
}

void TestClock::AdvanceMs(u32 uMilliseconds)
{
    // Multiplies in 64 bits before dividing, to keep the precision: at 10,000,000 ticks a second,
    // 33 ms adds 330,000 ticks.
    s_uTestCounter += static_cast<u64>(uMilliseconds) * Tevra_PlatformClock::GetFrequency() / 1000u;
}

void FakeReceive(u32 uMachine, u16 uMessageId, Tevra_Guid uTo, Tevra_Guid uFrom, const std::vector<u8>& xData,
                 bool bGuaranteed, u16 uClassification, f32 fSentTime)
{
    Tevra_Message xMessage;
    xMessage.Describe(uMessageId, uClassification, uTo, uFrom, fSentTime, xData.empty() ? nullptr : xData.data(),
                      static_cast<u32>(xData.size()), bGuaranteed);
    Tevra_Network::ReceiveMessage(uMachine, xMessage);
}

std::vector<u8> LittleEndian32(std::initializer_list<u32> xValues)
{
    std::vector<u8> xBytes;
    for (u32 uValue : xValues)
        for (u32 u = 0; u < 4; ++u)
            xBytes.push_back(static_cast<u8>(uValue >> (8 * u)));
    return xBytes;
}
