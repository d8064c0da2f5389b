#pragma once
// The network front's link to the UDP transport (Tevra_NetTransport_System), and the transport hooks that hand
// the transport's events to the front: machines joining and leaving, the client's handshake and the loss of its
// host, and every message that arrives.
//
// The front uses the link unless a test puts in a transport of its own. The game's answers to the transport
// (protocol version, game identifier, session and connect data) come from a class the game derives from
// Tevra_Network_TransportHooks and hands to Tevra_Network_TransportLink::SetHooks; the link installs them in
// the transport whenever the network starts.

#include "Independent/Network/Tevra_NetTransport_Hooks.h"
#include "Independent/Network/Tevra_Network_Transport.h"

class Tevra_Network_TransportHooks : public Tevra_NetTransport_Hooks
{
public:
    s32 TakeMachineHandle(u32 uPlayers) override;
    u32 GetNumberOfMachinesInUse() override;
    u32 GetNumberOfPlayers() override;
    u32 GetMaxNumberOfPlayers() override;
    bool CanAddPlayers(u32 uPlayers) override;
    void GetHostName(char16_t* pcName, u32 uMaxChars) override;
    void OnMachineConnected(u32 uMachine, u32 uPlayers, const u8* pConnectData, u32 uConnectDataSize, u32 uAddress,
                            u16 uPort) override;
    void OnMachineLost(u32 uMachine) override;
    void OnHostPlayerConnected(u32 uPlayers, const u8* pConnectData, u32 uConnectDataSize) override;
    void OnHostPlayerDisconnected() override;
    void OnConnectFailed(u32 uResult) override;
    void OnConnectAccepted() override;
    void OnConnectRejected(u32 uDisconnectReason) override;
    void OnHostLost(u32 uCloseReason) override;
    void OnFatalSocketError() override;
    void OnMessageReceived(s32 iMachine, const Tevra_NetMessageHeader& xHeader, const u8* pData,
                           bool bGuaranteed) override;
};

class Tevra_Network_TransportLink : public Tevra_Network_Transport
{
public:
    static Tevra_Network_TransportLink& GetInstance();
    // The hooks the transport gets (null: the front's own).
    static void SetHooks(Tevra_Network_TransportHooks* pxHooks);
    // "address[:port]": a port given becomes the transport's host port; the address goes to *puAddress. False
    // when the text is not an address.
    static bool SetHostAddress(const char* pcText, u32* puAddress);

    bool Start(bool bServer, u32 uMaxNumberOfMachines, u32 uNumberOfLocalPlayers) override;
    void Stop() override;
    bool StartHosting() override;
    void StopHosting() override;
    // Reads the address text as SetHostAddress does, then connects to that address.
    bool Connect(const char* pcHostAddress) override;
    void Update() override;
    void UpdateConnections() override;
    void SendToMachine(u32 uMachine, const Tevra_Message& xMessage) override;
    void SendToHost(const Tevra_Message& xMessage) override;
    void CloseMachine(u32 uMachine, f32 fSeconds) override;
    void SetAcceptUnguaranteed(bool bAccept) override;
    u32 GetPing(u32 uMachine) override;
    u64 GetTimeSinceLastReceived(u32 uMachine) override;
    u32 GetBytesPerSecondSent() override;
    u32 GetBytesPerSecondReceived() override;
    u32 GetMaxBytesPerSecondSent() override;
    u32 GetMaxBytesPerSecondReceived() override;
};
