#pragma once
// Simulated network conditions: every datagram the socket receives can be dropped with a given probability or
// held back for a random, normally distributed latency before it is processed. It works on the receiving side
// only, below the connections, so resends, acknowledgements, time-outs and duplicates behave as they would on a
// real bad link. The delayed datagrams live in one fixed block of 128 KB: nothing is allocated per datagram from
// the general heap. A full block, or a call while delayed datagrams are being released, lets a datagram through
// at once rather than losing it.
//
// The transport starts and stops it; the game's console commands set its parameters and switch it on.

#include "Independent/Core/Tevra_Types.h"

constexpr u32 TEVRA_INTERNETSIMULATION_BUFFER_SIZE = 131072;

class Tevra_InternetSimulation
{
public:
    // Receives a released datagram: the socket's routing.
    using DeliverFunction = void (*)(void* pUser, u32 uAddress, u16 uPort, const u8* pcData, u32 uLength);

    // One simulation per transport state (see Tevra_NetTransport_System::SwapState).
    struct State;
    static State* CreateState();
    static void DestroyState(State* pxState);
    static State* SwapState(State* pxState);

    static void Initialise();
    // Frees the block; delayed datagrams still waiting are lost with it.
    static void Shutdown();
    static bool IsInitialised();

    static void SetEnabled(bool bEnabled);
    static bool IsEnabled();
    static void SetLatency(u32 uMilliseconds);
    static u32 GetLatency();
    static void SetLatencyDeviation(u32 uMilliseconds);
    static u32 GetLatencyDeviation();
    // 0..100; a value outside is reported and stored all the same.
    static void SetDropPercent(f32 fDropPercent);
    static f32 GetDropPercent();

    // Offers a received datagram; true when the socket must not process it now (dropped or delayed).
    static bool AddToBuffer(const u8* pcData, u32 uLength, u32 uAddress, u16 uPort);
    // Releases the datagrams whose time has come, in order, through the deliver function.
    static void Update(DeliverFunction pfnDeliver, void* pUser);
    static u32 GetNumberOfDelayed();
};
