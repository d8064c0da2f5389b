/*
 * Holds received datagrams in a list sorted by release time and hands them out again once their
 * time has come. AddToBuffer first draws for a drop, then draws a latency and copies the datagram
 * into the block; Update takes due entries off the head and passes them to the caller's function.
 * All calls work on the state s_pxState points at, which SwapState exchanges, so the wanted state
 * must be current before any other call. Delaying also needs Initialise to have succeeded, whereas
 * dropping needs only the enabled flag and a percentage.
 */
#include "Independent/Network/Tevra_InternetSimulation.h"

#include "Independent/Core/Memory/Tevra_MemHeap.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_NetClock.h"

#include <cmath>
#include <cstring>

namespace
{
// A delayed datagram: this record, then its bytes, inside the simulation's block.
struct DelayedDatagram
{
    // An absolute time on the Tevra_NetClock millisecond clock, not a remaining delay.
    u64 m_uReleaseTime;
    u32 m_uLength;
    u32 m_uAddress;
    u16 m_uPort;
    // The list ascends by release time, so the head is the next one due and Update can stop at the
    // first entry that is not.
    DelayedDatagram* m_pxNext;
    DelayedDatagram* m_pxPrevious;

    // this + 1 is the first byte behind the record, so an entry must be allocated as
    // sizeof(DelayedDatagram) plus its length.
    u8* Bytes() { return reinterpret_cast<u8*>(this + 1); }
};

} // namespace

struct Tevra_InternetSimulation::State
{
    bool m_bEnabled = false;
    u32 m_uLatency = 0;
    u32 m_uLatencyDeviation = 0;
    f32 m_fDropPercent = 0.0f;
    u8* m_pcBuffer = nullptr; // the fixed block
    // Non-null only while the block is ready for use; IsInitialised, AddToBuffer, Update and
    // Shutdown all test this pointer.
    Tevra_MemHeap* m_pxHeap = nullptr;
    DelayedDatagram* m_pxHead = nullptr;
    DelayedDatagram* m_pxTail = nullptr;
    u32 m_uNumberDelayed = 0;
    bool m_bInUpdate = false;
};

namespace
{
Tevra_InternetSimulation::State s_xSimulationProcessState;
// Never null: SwapState puts the process state in place of a null, so the methods use it without a
// check.
Tevra_InternetSimulation::State* s_pxState = &s_xSimulationProcessState;

// A uniform value in [0, 1) from the engine's main random stream.
f64 NextUniform()
{
    // The shift discards the lowest bit and the factor is 1/2^31, which keeps the result below 1.
    return static_cast<f64>(Tevra_Random::Next() >> 1) * (1.0 / 2147483648.0);
}

// A normally distributed latency by the polar method, rounded, never negative.
u32 DrawLatency(u32 uMean, u32 uDeviation)
{
    f64 fU;
    f64 fV;
    f64 fS;
    // Draws points in the square from -1 to 1 until one falls in the unit circle. The centre is
    // rejected too, as the formula below takes the logarithm of fS and divides by it.
    do
    {
        fU = 2.0 * NextUniform() - 1.0;
        fV = 2.0 * NextUniform() - 1.0;
        fS = fU * fU + fV * fV;
    } while (fS > 1.0 || fS == 0.0);
    // With mean 100, deviation 20, fU 0 and fV 0.5, fS is 0.25, the factor is about 1.665 and the
    // result 133. A deviation of 0 gives exactly the mean.
    const f64 fValue = fV * std::sqrt(-2.0 * std::log(fS) / fS) * uDeviation + uMean;
    return fValue <= 0.0 ? 0u : static_cast<u32>(std::lround(fValue));
}

// Needs a live heap whenever the list has entries; Shutdown checks that before it calls.
void FreeAll(Tevra_InternetSimulation::State& rxState)
{
    DelayedDatagram* pxEntry = rxState.m_pxHead;
    while (pxEntry)
    {
        // The link lies in the record about to be freed, so it is read first.
        DelayedDatagram* pxNext = pxEntry->m_pxNext;
        rxState.m_pxHeap->Free(pxEntry);
        pxEntry = pxNext;
    }
    rxState.m_pxHead = nullptr;
    rxState.m_pxTail = nullptr;
    rxState.m_uNumberDelayed = 0;
}
} // namespace

Tevra_InternetSimulation::State* Tevra_InternetSimulation::CreateState()
{
    return TEVRA_NEW State();
}

// Shutdown works on the current state only, so the doomed state is swapped in for the call and the
// former one put back. If the doomed state was itself current, null is passed and the process
// state takes over. The process state is static and is never deleted here.
void Tevra_InternetSimulation::DestroyState(State* pxState)
{
    if (!pxState || pxState == &s_xSimulationProcessState)
        return;
    State* pxPrevious = SwapState(pxState);
    Shutdown();
    SwapState(pxPrevious == pxState ? nullptr : pxPrevious);
    TEVRA_DELETE(pxState);
}

// Returns the state that was current, so that a caller can restore it afterwards.
Tevra_InternetSimulation::State* Tevra_InternetSimulation::SwapState(State* pxState)
{
    State* pxPrevious = s_pxState;
    s_pxState = pxState ? pxState : &s_xSimulationProcessState;
    return pxPrevious;
}

void Tevra_InternetSimulation::Initialise()
{
    State& rxState = *s_pxState;
    if (!TEVRA_VERIFY(!rxState.m_pcBuffer, "already initialised"))
        return;
    rxState.m_pcBuffer = TEVRA_NEW_ARRAY(u8, TEVRA_INTERNETSIMULATION_BUFFER_SIZE);
    rxState.m_pxHeap = rxState.m_pcBuffer ? TEVRA_NEW Tevra_MemHeap() : nullptr;
    // Reached when either allocation failed; the heap pointer stays null, and datagrams that are
    // not dropped then pass straight through.
    if (!rxState.m_pxHeap)
    {
        TEVRA_DELETE_ARRAY(rxState.m_pcBuffer);
        return;
    }
    rxState.m_pxHeap->Init(rxState.m_pcBuffer, TEVRA_INTERNETSIMULATION_BUFFER_SIZE);
    s_pxState->m_pxHead = nullptr;
    s_pxState->m_pxTail = nullptr;
    s_pxState->m_uNumberDelayed = 0;
}

void Tevra_InternetSimulation::Shutdown()
{
    if (!s_pxState->m_pxHeap)
        return;
    // The order matters: entries go back to the heap, then the heap goes, then the block it
    // manages. The enabled flag, latencies and drop percentage are kept for a later Initialise.
    FreeAll(*s_pxState);
    TEVRA_DELETE(s_pxState->m_pxHeap);
    TEVRA_DELETE_ARRAY(s_pxState->m_pcBuffer);
}

bool Tevra_InternetSimulation::IsInitialised()
{
    return s_pxState->m_pxHeap != nullptr;
}

void Tevra_InternetSimulation::SetEnabled(bool bEnabled)
{
    // Switching off does not empty the list: Update returns early, so entries wait until the
    // simulation is switched on again, when the overdue ones all go out in the next Update.
    s_pxState->m_bEnabled = bEnabled;
}

bool Tevra_InternetSimulation::IsEnabled()
{
    return s_pxState->m_bEnabled;
}

void Tevra_InternetSimulation::SetLatency(u32 uMilliseconds)
{
    s_pxState->m_uLatency = uMilliseconds;
}

u32 Tevra_InternetSimulation::GetLatency()
{
    return s_pxState->m_uLatency;
}

void Tevra_InternetSimulation::SetLatencyDeviation(u32 uMilliseconds)
{
    s_pxState->m_uLatencyDeviation = uMilliseconds;
}

u32 Tevra_InternetSimulation::GetLatencyDeviation()
{
    return s_pxState->m_uLatencyDeviation;
}

void Tevra_InternetSimulation::SetDropPercent(f32 fDropPercent)
{
    TEVRA_ASSERT(fDropPercent >= 0.0f && fDropPercent <= 100.0f, "invalid percentage");
    s_pxState->m_fDropPercent = fDropPercent;
}

f32 Tevra_InternetSimulation::GetDropPercent()
{
    return s_pxState->m_fDropPercent;
}

u32 Tevra_InternetSimulation::GetNumberOfDelayed()
{
    return s_pxState->m_uNumberDelayed;
}

bool Tevra_InternetSimulation::AddToBuffer(const u8* pcData, u32 uLength, u32 uAddress, u16 uPort)
{
    State& rxState = *s_pxState;
    if (!rxState.m_bEnabled)
        return false;

    // r lies in [0, 99.9999): a drop percentage of 100 drops everything, one of 0 nothing.
    const f64 fDraw = NextUniform() * 99.9999;
    if (rxState.m_fDropPercent > fDraw)
        return true;

    if (!rxState.m_pxHeap)
        return false;
    if (!TEVRA_VERIFY(!rxState.m_bInUpdate, "unexpected: AddToBuffer() called while doing Update()"))
        return false;

    const u32 uLatency = DrawLatency(rxState.m_uLatency, rxState.m_uLatencyDeviation);
    // With latency and deviation both 0 this is always taken, so the simulation then only drops.
    if (uLatency == 0)
        return false;

    // A full block lets the datagram through now.
    const u32 uRecordSize = static_cast<u32>(sizeof(DelayedDatagram)) + uLength;
    if (rxState.m_pxHeap->GetLargestFree() < uRecordSize)
        return false;
    DelayedDatagram* pxEntry = static_cast<DelayedDatagram*>(rxState.m_pxHeap->Alloc(uRecordSize));
    if (!pxEntry)
        return false;
    pxEntry->m_uReleaseTime = Tevra_NetClock::GetMSecs() + uLatency;
    pxEntry->m_uLength = uLength;
    pxEntry->m_uAddress = uAddress;
    pxEntry->m_uPort = uPort;
    if (uLength)
        std::memcpy(pxEntry->Bytes(), pcData, uLength);

    // After every entry released at or before it, so that equal times keep the order of arrival.
    DelayedDatagram* pxAfter = rxState.m_pxTail;
    // Searches from the tail. With entries at 100, 120 and 150, a new one at 120 steps over 150
    // only and lands behind the existing 120.
    while (pxAfter && pxAfter->m_uReleaseTime > pxEntry->m_uReleaseTime)
        pxAfter = pxAfter->m_pxPrevious;
    pxEntry->m_pxPrevious = pxAfter;
    // No predecessor means the new entry becomes the head, in front of the old one.
    pxEntry->m_pxNext = pxAfter ? pxAfter->m_pxNext : rxState.m_pxHead;
    if (pxEntry->m_pxNext)
        pxEntry->m_pxNext->m_pxPrevious = pxEntry;
    else
        rxState.m_pxTail = pxEntry;
    if (pxAfter)
        pxAfter->m_pxNext = pxEntry;
    else
        rxState.m_pxHead = pxEntry;
    ++rxState.m_uNumberDelayed;
    return true;
}

void Tevra_InternetSimulation::Update(DeliverFunction pfnDeliver, void* pUser)
{
    State& rxState = *s_pxState;
    if (!rxState.m_bEnabled || !rxState.m_pxHeap)
        return;
    // The time is read once, so entries falling due while others are delivered wait for the next
    // Update.
    const u64 uNow = Tevra_NetClock::GetMSecs();
    rxState.m_bInUpdate = true;
    while (rxState.m_pxHead && rxState.m_pxHead->m_uReleaseTime <= uNow)
    {
        // The entry is unlinked before the call but freed after it, since the bytes handed over
        // lie inside it; the receiver must copy what it wants to keep. Without a deliver function
        // due entries are discarded.
        DelayedDatagram* pxEntry = rxState.m_pxHead;
        rxState.m_pxHead = pxEntry->m_pxNext;
        if (rxState.m_pxHead)
            rxState.m_pxHead->m_pxPrevious = nullptr;
        else
            rxState.m_pxTail = nullptr;
        --rxState.m_uNumberDelayed;
        if (pfnDeliver)
            pfnDeliver(pUser, pxEntry->m_uAddress, pxEntry->m_uPort, pxEntry->Bytes(), pxEntry->m_uLength);
        rxState.m_pxHeap->Free(pxEntry);
    }
    rxState.m_bInUpdate = false;
}
