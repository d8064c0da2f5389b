#pragma once
// For fuzz targets and benchmarks of the network front (header only: they do not link the test support): a
// transport that sends nothing and counts the bytes it was given, and a host started on it with one remote
// machine (player 1001 on machine 1), so that input is received, checked and routed as on a real host.

#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_Transport.h"

class NullNetworkTransport : public Tevra_Network_Transport
{
public:
    bool Start(bool, u32, u32) override { return true; }
    void Stop() override {}
    bool StartHosting() override { return true; }
    void StopHosting() override {}
    bool Connect(const char*) override { return true; }
    void Update() override {}
    void UpdateConnections() override {}
    void SendToMachine(u32, const Tevra_Message& xMessage) override { m_uBytesSent += xMessage.GetDataSize(); }
    void SendToHost(const Tevra_Message& xMessage) override { m_uBytesSent += xMessage.GetDataSize(); }
    void CloseMachine(u32, f32) override {}
    void SetAcceptUnguaranteed(bool) override {}
    u32 GetPing(u32) override { return 0; }
    u64 GetTimeSinceLastReceived(u32) override { return 0; }
    u32 GetBytesPerSecondSent() override { return 0; }
    u32 GetBytesPerSecondReceived() override { return 0; }
    u32 GetMaxBytesPerSecondSent() override { return 0; }
    u32 GetMaxBytesPerSecondReceived() override { return 0; }

    u64 m_uBytesSent = 0;
};

inline bool NullNetworkHandler(Tevra_Message*)
{
    return true;
}

// Starts a host on the transport (which must outlive it).
inline void StartHostWithOneMachine(NullNetworkTransport& xTransport)
{
    Tevra_Network::SetTransport(&xTransport);
    Tevra_Network::Start(true, true, NullNetworkHandler, NullNetworkHandler, 1, 8, 4, nullptr);
    const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
    Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0, 0, nullptr, 0);
    Tevra_Network::FlushPending();
}
