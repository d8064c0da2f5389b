#pragma once
// Test support: a transport for the network front that sends nothing. It records every datagram the front hands
// it (a bundle is also split into the messages it carries), and tests feed it what machines "send" by calling
// the front's transport entry points. A test clock drives Tevra_Timers' millisecond count.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Network/Tevra_Network_Transport.h"

#include <functional>
#include <vector>

class Tevra_Message;

struct FakeSentMessage
{
    u32 uMachine = 0;     // the machine slot (0 for the host on a client)
    bool bToHost = false; // sent with SendToHost
    u16 uMessageId = 0;
    u16 uClassification = 0;
    Tevra_Guid uTo = 0;
    Tevra_Guid uFrom = 0;
    f32 fSentTime = 0.0f;
    bool bGuaranteed = false;
    std::vector<u8> xData;
    bool bInBundle = false; // one of the messages of a bundle datagram

    u32 ReadU32(u32 uOffset) const;
};

class FakeNetworkTransport : public Tevra_Network_Transport
{
public:
    FakeNetworkTransport();
    ~FakeNetworkTransport() override;

    bool Start(bool bServer, u32 uMaxNumberOfMachines, u32 uNumberOfLocalPlayers) override;
    void Stop() override;
    bool StartHosting() override;
    void StopHosting() override;
    bool Connect(const char* pcHostAddress) override;
    void Update() override;
    void UpdateConnections() override;
    void SendToMachine(u32 uMachine, const Tevra_Message& xMessage) override;
    void SendToHost(const Tevra_Message& xMessage) override;
    void CloseMachine(u32 uMachine, f32 fSeconds) override;
    void SetAcceptUnguaranteed(bool bAccept) override;
    u32 GetPing(u32 uMachine) override { return m_uPing; }
    // What a test sets as each machine's silence, in milliseconds (0 for machines it has not set).
    u64 GetTimeSinceLastReceived(u32 uMachine) override
    {
        return uMachine < m_xSilenceMs.size() ? m_xSilenceMs[uMachine] : 0;
    }
    u32 GetBytesPerSecondSent() override { return 0; }
    u32 GetBytesPerSecondReceived() override { return 0; }
    u32 GetMaxBytesPerSecondSent() override { return 0; }
    u32 GetMaxBytesPerSecondReceived() override { return 0; }

    // Datagrams as sent (a bundle as one entry with ID 40) and the messages they carry (a bundle split).
    std::vector<FakeSentMessage> m_xDatagrams;
    std::vector<FakeSentMessage> m_xMessages;
    // The messages carried to one machine (the host: 0).
    std::vector<FakeSentMessage> MessagesTo(u32 uMachine) const;
    void Clear();

    bool m_bStartResult = true;
    bool m_bHostingResult = true;
    bool m_bConnectResult = true;
    bool m_bStarted = false;
    bool m_bHosting = false;
    bool m_bAcceptUnguaranteed = false;
    u32 m_uPing = 0;
    std::vector<u64> m_xSilenceMs;
    u32 m_uUpdates = 0;
    u32 m_uConnectionUpdates = 0;
    std::vector<std::pair<u32, f32>> m_xClosed;
    // Run on each Update (a test's "network" delivering something this frame).
    std::function<void()> m_xOnUpdate;

private:
    void Record(u32 uMachine, bool bToHost, const Tevra_Message& xMessage);
};

// The millisecond clock of Tevra_Timers, driven by the test: the timers start on it and shut down with it.
class TestClock
{
public:
    TestClock();
    ~TestClock();
    void AdvanceMs(u32 uMilliseconds);
};

// Sends a message into the front as machine uMachine would: header fields, data, guaranteed flag.
void FakeReceive(u32 uMachine, u16 uMessageId, Tevra_Guid uTo, Tevra_Guid uFrom, const std::vector<u8>& xData,
                 bool bGuaranteed = true, u16 uClassification = 0, f32 fSentTime = 0.0f);
std::vector<u8> LittleEndian32(std::initializer_list<u32> xValues);
