#pragma once
// For the network fuzz targets: a transport that sends nothing, and a host started on it with one remote
// machine (player 1001 on machine 1), so that fuzzed input is received, checked and routed as on a real host.

#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_Transport.h"

class FuzzNetworkTransport : public Tevra_Network_Transport
{
public:
    bool Start(bool, u32, u32) override { return true; }
    void Stop() override {}
    bool StartHosting() override { return true; }
    void StopHosting() override {}
    bool Connect(const char*) override { return true; }
    void Update() override {}
    void UpdateSocket() override {}
    void SendToMachine(u32, const Tevra_Message& xMessage) override { m_uBytesSent += xMessage.GetDataSize(); }
    void SendToHost(const Tevra_Message& xMessage) override { m_uBytesSent += xMessage.GetDataSize(); }
    void CloseMachine(u32, f32) override {}
    void SetAcceptUnguaranteed(bool) override {}
    u32 GetPing(u32) override { return 0; }
    u32 GetBytesPerSecondSent() override { return 0; }
    u32 GetBytesPerSecondReceived() override { return 0; }
    u32 GetMaxBytesPerSecondSent() override { return 0; }
    u32 GetMaxBytesPerSecondReceived() override { return 0; }

    u64 m_uBytesSent = 0;
};

inline bool FuzzServerHandler(Tevra_Message*)
{
    return true;
}

// Starts the host once; the process keeps it for every input.
inline void StartFuzzHost()
{
    static FuzzNetworkTransport s_xTransport;
    Tevra_Network::SetTransport(&s_xTransport);
    Tevra_Network::Start(true, true, FuzzServerHandler, FuzzServerHandler, 1, 8, 4, nullptr);
    const s32 iMachine = Tevra_Network::TakeMachineHandle(1);
    Tevra_Network::OnMachineConnected(static_cast<u32>(iMachine), 1, 0, 0, nullptr, 0);
    Tevra_Network::FlushPending();
}
