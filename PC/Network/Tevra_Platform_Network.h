#pragma once
// The platform network interface: the thin layer through which the engine and the game reach the transport
// system. Each operation forwards to Tevra_NetTransport_System; the sockets themselves need no start-up here.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_NetMessageHeader;

class Tevra_Platform_Network
{
public:
    // The socket library's start-up and clean-up (nothing to do on this platform).
    static bool Startup();
    static void Cleanup();

    // Starts the transport (its default port when none was set) and stops it.
    static bool Initialise(bool bServer, u32 uMaxNumberOfMachines, u32 uNumberOfLocalPlayers);
    static void Shutdown();
    static void Update();

    // Answer enumeration requests or not; only a running host may.
    static bool EnableLANReporting(bool bEnable);
    // "address[:port]": a given port becomes the transport's host port; the address is kept.
    static bool SetServerAddress(const char* pcText);
    static u32 GetServerAddress();
    // Parses the address text as SetServerAddress does, then connects to it.
    static bool Connect(const char* pcText);
    // Draws the session number and challenges and lets the socket accept connections.
    static bool StartServer();
    static void StopServer();

    static bool SendToServer(const Tevra_NetMessageHeader& xHeader, const void* pData, bool bGuaranteed);
    static bool SendToAll(const Tevra_NetMessageHeader& xHeader, const void* pData, bool bGuaranteed);
    static bool SendToMachine(const Tevra_NetMessageHeader& xHeader, const void* pData, bool bGuaranteed,
                              u32 uMachine);

    // Seconds: 0 on the host, the ping to the host otherwise (0.999 without a connection).
    static f32 GetPingToServer();
    // Milliseconds; host only, 0 for machine 0 or a machine out of range.
    static u32 GetPingOfMachine(u32 uMachine);
    static u32 GetPacketLossPercent();

    // Browsing for hosts: start the transport with a host list and broadcast; each frame the transport's
    // update and its host-list step; stop frees the list and stops the transport.
    static bool StartHostEnumeration();
    static void UpdateHostEnumeration();
    static void StopHostEnumeration();
};
