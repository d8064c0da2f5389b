#pragma once
// Frame timing. Once at the start of every frame UpdateFrameTime measures the last frame on the platform's
// monotonic counter and publishes, for the whole frame:
//   - the real frame time (seconds, at most 0.2: the frame rate is held at 5 or more) and the frame rate;
//   - the game frame time: real frame time x the game time scale (1 normally, 0 while paused);
//   - the running real and game totals since the last Reset, and the average rate of the last 10 frames;
//   - the frame counter and the milliseconds since start, which a Reset does not touch;
//   - the global clock: it advances by each frame's unclamped real duration and is steered toward a master
//     clock (the server's) whose samples arrive through AddFrameTimeSample.
// Main thread only; every reader is a plain load.

#include "Independent/Core/Tevra_Types.h"

class Tevra_Timers
{
public:
    static constexpr f32 NOMINAL_FRAME_RATE = 60.0f; // assumed after a reset and for a frame of no ticks
    static constexpr f32 MINIMUM_FRAME_RATE = 5.0f;  // so the frame time is at most 0.2 s
    static constexpr u32 FRAME_RATE_HISTORY = 10;
    static constexpr u32 MASTER_CLOCK_SAMPLES = 30;
    static constexpr f32 MASTER_CLOCK_DEAD_BAND = 0.01f; // a drift this small is left alone
    static constexpr f32 MASTER_LEAD_CREDIT = 0.1f;      // how far behind the master the lead's count goes

    // Frame counter and milliseconds to 0, then Reset. Engine start-up.
    static void Initialise();
    // Restarts the clocks: the frame mark at now, rates at nominal, totals and the global clock at 0, game time
    // scale 1, the master-clock samples invalid. Per level and from the game core.
    static void Reset();
    // Measures the frame that just ended. Once at the start of every frame.
    static void UpdateFrameTime();
    // Back to the state before Initialise: the clocks restarted, the frame counter and milliseconds at 0, and a
    // frame measured before the next Initialise is reported. Engine shut-down.
    static void Shutdown();
    static bool IsInitialised();

    static f32 GetFrameTime() { return s_fFrameTime; }
    static f32 GetGameFrameTime() { return s_fGameFrameTime; }
    static f32 GetFrameRate() { return s_fFrameRate; }
    static f32 GetAverageFrameRate() { return s_fAverageFrameRate; }
    static f32 GetRealTime() { return s_fRealTime; }
    static f32 GetGameTime() { return s_fGameTime; }
    static u32 GetFrameCount() { return s_uFrameCount; }
    static f32 GetGameTimeScale() { return s_fGameTimeScale; }
    static void SetGameTimeScale(f32 fScale) { s_fGameTimeScale = fScale; }
    static f32 GetGlobalTime() { return s_fGlobalTime; }

    // Milliseconds since start including the current frame so far. Network time stamps and time-outs; wraps
    // after 2^32 ms, so compare stamps by their difference.
    static u32 GetMSecsSinceStart();

    // The master clock's entry point: a sample of the master time now (the network client adds, each frame, the
    // smallest master time of the messages received that frame; the game core adds one when a level is
    // entered). With bReset, or when the samples are invalid, the global clock jumps to the sample and every
    // sample slot takes it; otherwise the sample joins the ring and the drift (global clock minus the ring's
    // average) is steered away over the following frames. The weight is accepted and not used.
    static void AddFrameTimeSample(f32 fMasterTime, f32 fWeight, bool bReset);
    // The next sample restarts the ring (the connection state machine, on a new connection).
    static void InvalidateFrameTimeAverage() { s_bSamplesValid = false; }
    static bool IsFrameTimeAverageValid() { return s_bSamplesValid; }
    // How far this machine's own time has gained on the master clock: each frame adds its unclamped duration, and
    // each sample above the latest one takes off how far the master moved on. Being behind counts for no more
    // than MASTER_LEAD_CREDIT, so a machine that fell behind for a while (a slow start) gains no right to run
    // faster than the master later. 0 when the ring restarts. The master grants a client's commands no more time
    // than passed on its own clock: a machine that measures its frames at a fixed rate, not by the real clock,
    // holds its next frame while that frame would take this above 0 (see the program's frame-rate setting).
    static f32 GetLeadOverMaster() { return s_fLeadOverMaster; }
    // The largest master time sampled since the ring restarted: it grows as the master's messages arrive.
    static f32 GetLatestMasterSample() { return s_fLatestMasterSample; }

    // The global clock's own counter (ticks at the platform counter's frequency), for a machine whose frames are
    // measured at a fixed rate while its network time must follow real time; null: the frames' counter. With its
    // own counter the global clock runs by that counter's elapsed time, its samples age by it, and its steering
    // takes up to 99% of, or adds up to 101% of, that elapsed time (the frame time's shares otherwise).
    using CounterFunction = u64 (*)();
    static void SetGlobalClockCounter(CounterFunction pfnCounter);

private:
    static f32 s_fFrameTime;
    static f32 s_fGameFrameTime;
    static f32 s_fFrameRate;
    static f32 s_fAverageFrameRate;
    static f32 s_fRealTime;
    static f32 s_fGameTime;
    static f32 s_fGameTimeScale;
    static f32 s_fGlobalTime;
    static f32 s_fDrift;
    static f32 s_fLeadOverMaster;
    static f32 s_fLatestMasterSample;
    static u32 s_uFrameCount;
    static bool s_bSamplesValid;
};
