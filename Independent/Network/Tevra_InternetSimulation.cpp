#include "Independent/Network/Tevra_InternetSimulation.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_NetClock.h"

#include <cmath>
#include <cstring>

namespace
{
// A delayed datagram: this record, then its bytes, inside the simulation's block.
struct DelayedDatagram
{
    u64 m_uReleaseTime;
    u32 m_uLength;
    u32 m_uAddress;
    u16 m_uPort;
    DelayedDatagram* m_pxNext;
    DelayedDatagram* m_pxPrevious;

    u8* Bytes() { return reinterpret_cast<u8*>(this + 1); }
};

// The block's allocator: a fixed capacity of TEVRA_INTERNETSIMULATION_BUFFER_SIZE bytes, first come first
// served.
class SimulationHeap
{
public:
    void Init(u32 uCapacity)
    {
        m_uCapacity = uCapacity;
        m_uUsed = 0;
    }
    void* Alloc(u32 uSize)
    {
        if (m_uUsed + uSize > m_uCapacity)
            return nullptr;
        void* pBlock = Tevra_MemoryManagement::Alloc(uSize + 16, Tevra_MemoryManagement::KIND_ALLOCATE, 0, __FILE__,
                                                     __LINE__, 0);
        if (!pBlock)
            return nullptr;
        *static_cast<u32*>(pBlock) = uSize;
        m_uUsed += uSize;
        return static_cast<u8*>(pBlock) + 16;
    }
    void Free(void* pBlock)
    {
        if (!pBlock)
            return;
        u8* pcBase = static_cast<u8*>(pBlock) - 16;
        m_uUsed -= *reinterpret_cast<u32*>(pcBase);
        Tevra_MemoryManagement::Free(pcBase, Tevra_MemoryManagement::KIND_DEALLOCATE);
    }

private:
    u32 m_uCapacity = 0;
    u32 m_uUsed = 0;
};
} // namespace

struct Tevra_InternetSimulation::State
{
    bool m_bEnabled = false;
    u32 m_uLatency = 0;
    u32 m_uLatencyDeviation = 0;
    f32 m_fDropPercent = 0.0f;
    SimulationHeap* m_pxHeap = nullptr;
    DelayedDatagram* m_pxHead = nullptr;
    DelayedDatagram* m_pxTail = nullptr;
    u32 m_uNumberDelayed = 0;
    bool m_bInUpdate = false;
    u32 m_uRandomState = 0x2545F491;
};

namespace
{
Tevra_InternetSimulation::State s_xProcessState;
Tevra_InternetSimulation::State* s_pxState = &s_xProcessState;

// A uniform value in [0, 1) from the engine's random stream.
f64 NextUniform()
{
    u32& ruState = s_pxState->m_uRandomState;
    ruState ^= ruState << 13;
    ruState ^= ruState >> 17;
    ruState ^= ruState << 5;
    return static_cast<f64>(ruState >> 1) * (1.0 / 2147483648.0);
}

// A normally distributed latency by the polar method, rounded, never negative.
u32 DrawLatency(u32 uMean, u32 uDeviation)
{
    f64 fU;
    f64 fV;
    f64 fS;
    do
    {
        fU = 2.0 * NextUniform() - 1.0;
        fV = 2.0 * NextUniform() - 1.0;
        fS = fU * fU + fV * fV;
    } while (fS > 1.0 || fS == 0.0);
    const f64 fValue = fV * std::sqrt(-2.0 * std::log(fS) / fS) * uDeviation + uMean;
    return fValue <= 0.0 ? 0u : static_cast<u32>(std::lround(fValue));
}

void FreeAll(Tevra_InternetSimulation::State& rxState)
{
    DelayedDatagram* pxEntry = rxState.m_pxHead;
    while (pxEntry)
    {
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

void Tevra_InternetSimulation::DestroyState(State* pxState)
{
    if (!pxState || pxState == &s_xProcessState)
        return;
    State* pxPrevious = SwapState(pxState);
    Shutdown();
    SwapState(pxPrevious == pxState ? nullptr : pxPrevious);
    TEVRA_DELETE(pxState);
}

Tevra_InternetSimulation::State* Tevra_InternetSimulation::SwapState(State* pxState)
{
    State* pxPrevious = s_pxState;
    s_pxState = pxState ? pxState : &s_xProcessState;
    return pxPrevious;
}

void Tevra_InternetSimulation::Initialise()
{
    if (!TEVRA_VERIFY(!s_pxState->m_pxHeap, "already initialised"))
        return;
    s_pxState->m_pxHeap = TEVRA_NEW SimulationHeap();
    s_pxState->m_pxHeap->Init(TEVRA_INTERNETSIMULATION_BUFFER_SIZE);
    s_pxState->m_pxHead = nullptr;
    s_pxState->m_pxTail = nullptr;
    s_pxState->m_uNumberDelayed = 0;
}

void Tevra_InternetSimulation::Shutdown()
{
    if (!s_pxState->m_pxHeap)
        return;
    FreeAll(*s_pxState);
    TEVRA_DELETE(s_pxState->m_pxHeap);
}

bool Tevra_InternetSimulation::IsInitialised()
{
    return s_pxState->m_pxHeap != nullptr;
}

void Tevra_InternetSimulation::SetEnabled(bool bEnabled)
{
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
    if (uLatency == 0)
        return false;

    DelayedDatagram* pxEntry =
        static_cast<DelayedDatagram*>(rxState.m_pxHeap->Alloc(static_cast<u32>(sizeof(DelayedDatagram)) + uLength));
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
    while (pxAfter && pxAfter->m_uReleaseTime > pxEntry->m_uReleaseTime)
        pxAfter = pxAfter->m_pxPrevious;
    pxEntry->m_pxPrevious = pxAfter;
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
    const u64 uNow = Tevra_NetClock::GetMSecs();
    rxState.m_bInUpdate = true;
    while (rxState.m_pxHead && rxState.m_pxHead->m_uReleaseTime <= uNow)
    {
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
