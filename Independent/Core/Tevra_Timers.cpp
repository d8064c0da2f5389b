#include "Independent/Core/Tevra_Timers.h"

#include "Independent/Core/Memory/Tevra_MemoryManagement.h"
#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Debugging/Tevra_Assert.h"

f32 Tevra_Timers::s_fFrameTime = 1.0f / Tevra_Timers::NOMINAL_FRAME_RATE;
f32 Tevra_Timers::s_fGameFrameTime = 1.0f / Tevra_Timers::NOMINAL_FRAME_RATE;
f32 Tevra_Timers::s_fFrameRate = Tevra_Timers::NOMINAL_FRAME_RATE;
f32 Tevra_Timers::s_fAverageFrameRate = Tevra_Timers::NOMINAL_FRAME_RATE;
f32 Tevra_Timers::s_fRealTime = 0.0f;
f32 Tevra_Timers::s_fGameTime = 0.0f;
f32 Tevra_Timers::s_fGameTimeScale = 1.0f;
f32 Tevra_Timers::s_fGlobalTime = 0.0f;
f32 Tevra_Timers::s_fDrift = 0.0f;
f32 Tevra_Timers::s_fLeadOverMaster = 0.0f;
f32 Tevra_Timers::s_fLatestMasterSample = 0.0f;
u32 Tevra_Timers::s_uFrameCount = 0;
bool Tevra_Timers::s_bSamplesValid = false;

namespace
{
// The single-precision float nearest 1/30: the ring's average is its sum times this.
constexpr f32 ONE_THIRTIETH = 0.033333335f;

u64 s_uFrequency = 0; // ticks per second; 0 until Initialise
u64 s_uFrameMark = 0; // the counter at the start of the current frame

// Milliseconds since start. The counter keeps the fraction of a millisecond that each frame leaves over
// (in thousandths of a tick), so that it follows real time instead of drifting by a frame's rounding each frame.
u32 s_uMSecsSinceStart = 0;
u64 s_uMSecsCarry = 0;

f32 s_afFrameRates[Tevra_Timers::FRAME_RATE_HISTORY];
u32 s_uFrameRateIndex = 0;

f32 s_afMasterSamples[Tevra_Timers::MASTER_CLOCK_SAMPLES];
u32 s_uMasterSampleIndex = 0;

Tevra_Timers::CounterFunction s_pfnGlobalCounter = nullptr;
u64 s_uGlobalMark = 0; // the global clock's counter at the start of the current frame

// Whole milliseconds in the ticks plus the carried fraction, and the fraction left over. The carry starts at
// half a millisecond, which rounds the running count to the nearest millisecond.
u64 MillisecondsOf(u64 uTicks, u64 uCarry, u64* puCarryOut)
{
    const unsigned __int128 uThousandths = static_cast<unsigned __int128>(uTicks) * 1000u + uCarry;
    if (puCarryOut)
        *puCarryOut = static_cast<u64>(uThousandths % s_uFrequency);
    return static_cast<u64>(uThousandths / s_uFrequency);
}

u64 TicksSinceFrameMark()
{
    const u64 uNow = Tevra_PlatformClock::GetCounter();
    return uNow >= s_uFrameMark ? uNow - s_uFrameMark : 0;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Timers::Initialise
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Timers::Initialise()
{
    s_uFrameCount = 0;
    s_uMSecsSinceStart = 0;
    Reset();
    s_uMSecsCarry = s_uFrequency / 2;
    Tevra_MemoryManagement::SetCurrentFrame(s_uFrameCount);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Timers::Reset
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Timers::Reset()
{
    s_uFrameMark = Tevra_PlatformClock::GetCounter();
    s_uFrequency = Tevra_PlatformClock::GetFrequency();
    if (s_pfnGlobalCounter)
        s_uGlobalMark = s_pfnGlobalCounter();

    s_fFrameRate = NOMINAL_FRAME_RATE;
    for (f32& fRate : s_afFrameRates)
        fRate = NOMINAL_FRAME_RATE;
    s_uFrameRateIndex = 0;
    s_fAverageFrameRate = NOMINAL_FRAME_RATE;
    s_fFrameTime = 1.0f / NOMINAL_FRAME_RATE;
    s_fGameFrameTime = s_fFrameTime;

    s_fRealTime = 0.0f;
    s_fGameTime = 0.0f;
    s_fGameTimeScale = 1.0f;
    s_fGlobalTime = 0.0f;
    s_fDrift = 0.0f;
    s_fLeadOverMaster = 0.0f;
    s_fLatestMasterSample = 0.0f;
    s_bSamplesValid = false;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Timers::Shutdown
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Timers::Shutdown()
{
    Reset();
    s_uFrequency = 0;
    s_uFrameMark = 0;
    s_uFrameCount = 0;
    s_uMSecsSinceStart = 0;
    s_uMSecsCarry = 0;
    Tevra_MemoryManagement::SetCurrentFrame(s_uFrameCount);
}

bool Tevra_Timers::IsInitialised()
{
    return s_uFrequency != 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Timers::UpdateFrameTime
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Timers::UpdateFrameTime()
{
    if (!TEVRA_VERIFY(s_uFrequency != 0, "Tevra_Timers not initialised"))
        return;

    // Tick differences are 64-bit: at the counter's nanosecond resolution 32 bits would wrap within 5 seconds.
    const u64 uTicks = TicksSinceFrameMark();
    s_uFrameMark += uTicks;

    s_uMSecsSinceStart += static_cast<u32>(MillisecondsOf(uTicks, s_uMSecsCarry, &s_uMSecsCarry));

    const f32 fRealElapsed = static_cast<f32>(static_cast<f64>(uTicks) / static_cast<f64>(s_uFrequency));

    // A long frame (a load, a breakpoint) is taken as 0.2 s, so that nothing jumps by more than that.
    s_fFrameRate =
        uTicks == 0 ? NOMINAL_FRAME_RATE : static_cast<f32>(static_cast<f64>(s_uFrequency) / static_cast<f64>(uTicks));
    if (s_fFrameRate < MINIMUM_FRAME_RATE)
        s_fFrameRate = MINIMUM_FRAME_RATE;
    s_fFrameTime = 1.0f / s_fFrameRate;

    s_fRealTime += s_fFrameTime;
    s_fGameFrameTime = s_fGameTimeScale * s_fFrameTime;
    s_fGameTime += s_fGameFrameTime;

    ++s_uFrameCount;
    Tevra_MemoryManagement::SetCurrentFrame(s_uFrameCount);

    s_afFrameRates[s_uFrameRateIndex] = s_fFrameRate;
    s_uFrameRateIndex = (s_uFrameRateIndex + 1) % FRAME_RATE_HISTORY;
    f32 fRateSum = 0.0f;
    for (f32 fRate : s_afFrameRates)
        fRateSum += fRate;
    s_fAverageFrameRate = fRateSum * 0.1f;

    // The global clock follows the unclamped real time (or its own counter's). While it is ahead of the master
    // clock's estimate it slows to as little as 1% of real speed; while behind it runs at up to about twice real
    // speed.
    f32 fGlobalElapsed = fRealElapsed;
    f32 fSteeringFrame = s_fGameFrameTime;
    if (s_pfnGlobalCounter)
    {
        const u64 uNow = s_pfnGlobalCounter();
        const u64 uGlobalTicks = uNow >= s_uGlobalMark ? uNow - s_uGlobalMark : 0;
        s_uGlobalMark = uNow;
        fGlobalElapsed = static_cast<f32>(static_cast<f64>(uGlobalTicks) / static_cast<f64>(s_uFrequency));
        fSteeringFrame = s_fGameTimeScale * fGlobalElapsed;
    }
    f32 fClockStep = fGlobalElapsed;
    if (s_bSamplesValid)
    {
        s_fLeadOverMaster += fRealElapsed;
        // The samples age with local time, so the ring's average keeps estimating the master clock now.
        for (f32& fSample : s_afMasterSamples)
            fSample += fGlobalElapsed;

        if (s_fDrift > MASTER_CLOCK_DEAD_BAND)
        {
            const f32 fLimit = 0.99f * fSteeringFrame;
            const f32 fCorrection = fLimit < s_fDrift ? fLimit : s_fDrift;
            fClockStep = fGlobalElapsed - fCorrection;
            s_fDrift -= fCorrection;
        }
        else if (s_fDrift < -MASTER_CLOCK_DEAD_BAND)
        {
            const f32 fLimit = 1.01f * fSteeringFrame;
            const f32 fCorrection = fLimit < -s_fDrift ? fLimit : -s_fDrift;
            fClockStep = fGlobalElapsed + fCorrection;
            s_fDrift += fCorrection;
        }
    }
    s_fGlobalTime += fClockStep;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Timers::SetGlobalClockCounter
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Timers::SetGlobalClockCounter(CounterFunction pfnCounter)
{
    s_pfnGlobalCounter = pfnCounter;
    if (s_pfnGlobalCounter)
        s_uGlobalMark = s_pfnGlobalCounter();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Timers::GetMSecsSinceStart
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_Timers::GetMSecsSinceStart()
{
    if (s_uFrequency == 0)
        return s_uMSecsSinceStart;
    return s_uMSecsSinceStart + static_cast<u32>(MillisecondsOf(TicksSinceFrameMark(), s_uMSecsCarry, nullptr));
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Timers::AddFrameTimeSample
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Timers::AddFrameTimeSample(f32 fMasterTime, f32 fWeight, bool bReset)
{
    if (bReset || !s_bSamplesValid)
    {
        for (f32& fSample : s_afMasterSamples)
            fSample = fMasterTime;
        s_uMasterSampleIndex = 0;
        s_fGlobalTime = fMasterTime;
        s_fDrift = 0.0f;
        s_fLeadOverMaster = 0.0f;
        s_fLatestMasterSample = fMasterTime;
        s_bSamplesValid = true;
        return;
    }
    if (fMasterTime > s_fLatestMasterSample)
    {
        s_fLeadOverMaster -= fMasterTime - s_fLatestMasterSample;
        if (s_fLeadOverMaster < -MASTER_LEAD_CREDIT)
            s_fLeadOverMaster = -MASTER_LEAD_CREDIT;
        s_fLatestMasterSample = fMasterTime;
    }

    s_afMasterSamples[s_uMasterSampleIndex] = fMasterTime;
    s_uMasterSampleIndex = (s_uMasterSampleIndex + 1) % MASTER_CLOCK_SAMPLES;
    f32 fSum = 0.0f;
    for (f32 fSample : s_afMasterSamples)
        fSum += fSample;
    s_fDrift = s_fGlobalTime - fSum * ONE_THIRTIETH;
}
