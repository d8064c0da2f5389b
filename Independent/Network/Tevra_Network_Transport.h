#pragma once
// The network front's link to a transport: the operations of the transport system that the front drives. The
// program's link runs over the UDP transport; tests put in a link of their own, so that routing between
// machines can be followed without sockets.
//
// The transport reports back through Tevra_Network's transport entry points (ReceiveMessage, the machine and
// connection events).

#include "Independent/Core/Tevra_Types.h"

class Tevra_Message;

class Tevra_Network_Transport
{
public:
    virtual ~Tevra_Network_Transport() = default;

    // uMaxNumberOfMachines is the front's on a host; a client has one machine, the host.
    virtual bool Start(bool bServer, u32 uMaxNumberOfMachines, u32 uNumberOfLocalPlayers) = 0;
    virtual void Stop() = 0;
    virtual bool StartHosting() = 0;
    virtual void StopHosting() = 0;
    // A dotted IPv4 address with an optional ":port".
    virtual bool Connect(const char* pcHostAddress) = 0;

    // The per-frame step (socket receive pass, connection timers, handshake, statistics), and the end of a
    // frame's connection timers alone (what they send goes out; nothing is read until the next Update).
    virtual void Update() = 0;
    virtual void UpdateConnections() = 0;

    // The message as one datagram: its header fields, data size and data; guaranteed by its flag.
    virtual void SendToMachine(u32 uMachine, const Tevra_Message& xMessage) = 0;
    virtual void SendToHost(const Tevra_Message& xMessage) = 0;
    // Host: the machine's connection closes in order after the given seconds.
    virtual void CloseMachine(u32 uMachine, f32 fSeconds) = 0;
    // Connections deliver unguaranteed messages (other than the client GUID) only once this is set.
    virtual void SetAcceptUnguaranteed(bool bAccept) = 0;

    // Milliseconds; 999 without a connection.
    virtual u32 GetPing(u32 uMachine) = 0;
    // Milliseconds since the machine's connection last received anything; 0 without a connection.
    virtual u64 GetTimeSinceLastReceived(u32 uMachine) = 0;
    virtual u32 GetBytesPerSecondSent() = 0;
    virtual u32 GetBytesPerSecondReceived() = 0;
    virtual u32 GetMaxBytesPerSecondSent() = 0;
    virtual u32 GetMaxBytesPerSecondReceived() = 0;
};
