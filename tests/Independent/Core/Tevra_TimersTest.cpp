#include "Independent/Core/Tevra_Timers.h"

#include "Independent/Core/Memory/Tevra_MemoryManagement.h"
#include "Independent/Core/Tevra_Platform.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

namespace
{
u64 s_uFakeCounter = 0;

u64 FakeCounter()
{
    return s_uFakeCounter;
}

// The global clock's own counter, where a test gives it one.
u64 s_uFakeGlobalCounter = 0;
u64 FakeGlobalCounter()
{
    return s_uFakeGlobalCounter;
}

class Tevra_TimersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_uFakeCounter = 5000000000u; // anything: only differences count
        Tevra_PlatformClock::SetCounterOverride(FakeCounter);
        Tevra_Timers::Initialise();
    }
    void TearDown() override
    {
        Tevra_Timers::SetGlobalClockCounter(nullptr);
        Tevra_Timers::Shutdown();
        Tevra_PlatformClock::SetCounterOverride(nullptr);
    }

    static u64 Ticks(f64 dSeconds) { return static_cast<u64>(dSeconds * 1e9 + 0.5); }

    // One frame of the given real duration.
    static void Frame(f64 dSeconds)
    {
        s_uFakeCounter += Ticks(dSeconds);
        Tevra_Timers::UpdateFrameTime();
    }

    // The global clock's step over one frame.
    static f32 GlobalStep(f64 dSeconds)
    {
        const f32 fBefore = Tevra_Timers::GetGlobalTime();
        Frame(dSeconds);
        return Tevra_Timers::GetGlobalTime() - fBefore;
    }
};
} // namespace

TEST_F(Tevra_TimersTest, FrameRateIsClampedButTheGlobalClockIsNot)
{
    struct Case
    {
        f64 dSeconds;
        f32 fRate;
        f32 fFrameTime;
    };
    const Case axCases[] = {
        {0.5, 5.0f, 0.2f},        // the clamp
        {0.0, 60.0f, 1.0f / 60},  // a frame the counter could not see
        {0.01, 100.0f, 0.01f},    //
        {0.2, 5.0f, 0.2f},        // the edge
        {10.0, 5.0f, 0.2f},       // longer than a 32-bit nanosecond count can hold
    };
    for (const Case& xCase : axCases)
    {
        const f32 fGlobalStep = GlobalStep(xCase.dSeconds);
        EXPECT_FLOAT_EQ(Tevra_Timers::GetFrameRate(), xCase.fRate) << xCase.dSeconds;
        EXPECT_FLOAT_EQ(Tevra_Timers::GetFrameTime(), xCase.fFrameTime) << xCase.dSeconds;
        EXPECT_NEAR(fGlobalStep, static_cast<f32>(xCase.dSeconds), 2e-6f) << xCase.dSeconds;
    }
    EXPECT_EQ(Tevra_Timers::GetFrameCount(), 5u);
    EXPECT_NEAR(Tevra_Timers::GetRealTime(), 0.2f + 1.0f / 60 + 0.01f + 0.2f + 0.2f, 1e-6f);
}

TEST_F(Tevra_TimersTest, TimeScaleDrivesTheGameClockAndZeroPausesIt)
{
    Tevra_Timers::SetGameTimeScale(0.5f);
    Frame(0.1);
    EXPECT_FLOAT_EQ(Tevra_Timers::GetGameFrameTime(), 0.05f);
    EXPECT_FLOAT_EQ(Tevra_Timers::GetGameTime(), 0.05f);

    Tevra_Timers::SetGameTimeScale(0.0f);
    Frame(0.1);
    Frame(0.1);
    EXPECT_EQ(Tevra_Timers::GetGameFrameTime(), 0.0f);
    EXPECT_FLOAT_EQ(Tevra_Timers::GetGameTime(), 0.05f);
    EXPECT_FLOAT_EQ(Tevra_Timers::GetRealTime(), 0.3f);
    EXPECT_EQ(Tevra_Timers::GetFrameCount(), 3u);

    // A reset restarts the clocks and the scale but not the frame counter or the milliseconds.
    const u32 uMSecs = Tevra_Timers::GetMSecsSinceStart();
    Tevra_Timers::Reset();
    EXPECT_EQ(Tevra_Timers::GetGameTimeScale(), 1.0f);
    EXPECT_EQ(Tevra_Timers::GetGameTime(), 0.0f);
    EXPECT_EQ(Tevra_Timers::GetRealTime(), 0.0f);
    EXPECT_EQ(Tevra_Timers::GetGlobalTime(), 0.0f);
    EXPECT_FLOAT_EQ(Tevra_Timers::GetFrameTime(), 1.0f / 60);
    EXPECT_EQ(Tevra_Timers::GetFrameCount(), 3u);
    EXPECT_EQ(Tevra_Timers::GetMSecsSinceStart(), uMSecs);
    EXPECT_EQ(uMSecs, 300u);

    // Start-up clears both.
    Tevra_Timers::Initialise();
    EXPECT_EQ(Tevra_Timers::GetFrameCount(), 0u);
    EXPECT_EQ(Tevra_Timers::GetMSecsSinceStart(), 0u);
}

TEST_F(Tevra_TimersTest, AverageIsOverTheLastTenFrames)
{
    EXPECT_EQ(Tevra_Timers::GetAverageFrameRate(), 60.0f);
    // Five frames at 20 fps: half the history still holds the nominal 60.
    for (int i = 0; i < 5; ++i)
        Frame(0.05);
    EXPECT_FLOAT_EQ(Tevra_Timers::GetAverageFrameRate(), 40.0f);
    // Ten more at 10 fps replace every entry.
    for (int i = 0; i < 10; ++i)
        Frame(0.1);
    EXPECT_FLOAT_EQ(Tevra_Timers::GetAverageFrameRate(), 10.0f);
    // Clamped rates are what the history holds.
    Frame(1.0);
    EXPECT_FLOAT_EQ(Tevra_Timers::GetAverageFrameRate(), 9.5f);
}

TEST_F(Tevra_TimersTest, MillisecondsFollowRealTimeAndIncludeTheFrameSoFar)
{
    // Sixty frames of a sixtieth of a second make one second, not sixty times a rounded 17 ms.
    for (int i = 0; i < 60; ++i)
    {
        s_uFakeCounter += 16666667u;
        Tevra_Timers::UpdateFrameTime();
    }
    EXPECT_EQ(Tevra_Timers::GetMSecsSinceStart(), 1000u);

    // Part way through the next frame, rounded to the nearest millisecond.
    s_uFakeCounter += 2400000u;
    EXPECT_EQ(Tevra_Timers::GetMSecsSinceStart(), 1002u);
    s_uFakeCounter += 200000u;
    EXPECT_EQ(Tevra_Timers::GetMSecsSinceStart(), 1003u);
    Tevra_Timers::UpdateFrameTime();
    EXPECT_EQ(Tevra_Timers::GetMSecsSinceStart(), 1003u);

    // A long frame counts in full.
    Frame(7.0);
    EXPECT_EQ(Tevra_Timers::GetMSecsSinceStart(), 8003u);
}

TEST_F(Tevra_TimersTest, GlobalClockIsSteeredTowardTheMasterClock)
{
    const f64 dFrame = 1.0 / 60.0;
    const f32 fGameFrame = 1.0f / 60.0f;

    // Ahead by 0.5 s: each frame's step is the real duration less 99% of the game frame time until the drift is
    // gone, then plain real time again.
    Tevra_Timers::AddFrameTimeSample(10.0f, 1.0f, true);
    for (u32 u = 0; u < Tevra_Timers::MASTER_CLOCK_SAMPLES; ++u)
        Tevra_Timers::AddFrameTimeSample(9.5f, 1.0f, false);
    f32 fSteered = 0.0f;
    int iSlowFrames = 0;
    for (int i = 0; i < 40; ++i)
    {
        const f32 fStep = GlobalStep(dFrame);
        if (fStep < static_cast<f32>(dFrame) - 1e-4f)
        {
            ++iSlowFrames;
            fSteered += static_cast<f32>(dFrame) - fStep;
            if (iSlowFrames < 30)
            {
                EXPECT_NEAR(fStep, static_cast<f32>(dFrame) - 0.99f * fGameFrame, 1e-4f);
            }
        }
    }
    // (0.5 - 0.01) / (0.99 / 60) = 29.7: thirty frames reach the dead band, 0.005 s short of the master clock.
    EXPECT_EQ(iSlowFrames, 30);
    EXPECT_NEAR(fSteered, 0.495f, 1e-3f);

    // Behind by 0.5 s: up to 1.01 game frames extra per frame.
    Tevra_Timers::AddFrameTimeSample(10.0f, 1.0f, true);
    for (u32 u = 0; u < Tevra_Timers::MASTER_CLOCK_SAMPLES; ++u)
        Tevra_Timers::AddFrameTimeSample(10.5f, 1.0f, false);
    EXPECT_NEAR(GlobalStep(dFrame), static_cast<f32>(dFrame) + 1.01f * fGameFrame, 1e-4f);

    // While paused there is no game time to steer with.
    Tevra_Timers::SetGameTimeScale(0.0f);
    EXPECT_NEAR(GlobalStep(dFrame), static_cast<f32>(dFrame), 1e-5f);
}

TEST_F(Tevra_TimersTest, SmallDriftIsLeftAloneAndSamplesAgeWithLocalTime)
{
    Tevra_Timers::AddFrameTimeSample(100.0f, 1.0f, true);
    for (u32 u = 0; u < Tevra_Timers::MASTER_CLOCK_SAMPLES; ++u)
        Tevra_Timers::AddFrameTimeSample(99.995f, 1.0f, false);
    EXPECT_NEAR(GlobalStep(0.02), 0.02f, 1e-5f);

    // Local frames age every sample: a master time that kept pace with local time shows no drift.
    Tevra_Timers::AddFrameTimeSample(100.0f, 1.0f, true);
    Frame(0.1);
    Frame(0.1);
    Tevra_Timers::AddFrameTimeSample(100.2f, 1.0f, false);
    EXPECT_NEAR(GlobalStep(0.02), 0.02f, 1e-5f);
}

TEST_F(Tevra_TimersTest, InvalidatedRingRestartsFromTheNextSample)
{
    EXPECT_FALSE(Tevra_Timers::IsFrameTimeAverageValid());
    Tevra_Timers::AddFrameTimeSample(50.0f, 1.0f, false); // the first sample fills the ring
    EXPECT_TRUE(Tevra_Timers::IsFrameTimeAverageValid());
    EXPECT_EQ(Tevra_Timers::GetGlobalTime(), 50.0f);

    Frame(0.1);
    Tevra_Timers::InvalidateFrameTimeAverage();
    EXPECT_FALSE(Tevra_Timers::IsFrameTimeAverageValid());
    Tevra_Timers::AddFrameTimeSample(80.0f, 1.0f, false);
    EXPECT_EQ(Tevra_Timers::GetGlobalTime(), 80.0f);
    // No drift: the clock runs at real speed.
    EXPECT_NEAR(GlobalStep(0.05), 0.05f, 1e-5f);

    Tevra_Timers::Reset();
    EXPECT_FALSE(Tevra_Timers::IsFrameTimeAverageValid());
}

// The lead over the master: local frames add to it, the master's progress (each sample above the latest) takes
// from it, and being behind counts for no more than 0.1 s. A restart of the ring, or a reset, starts it again.
TEST_F(Tevra_TimersTest, TheLeadOverTheMasterIsLocalTimeLessTheMastersProgressWithLittleCredit)
{
    EXPECT_EQ(Tevra_Timers::GetLeadOverMaster(), 0.0f);
    Tevra_Timers::AddFrameTimeSample(10.0f, 1.0f, true);
    EXPECT_EQ(Tevra_Timers::GetLatestMasterSample(), 10.0f);
    Frame(0.1);
    EXPECT_NEAR(Tevra_Timers::GetLeadOverMaster(), 0.1f, 1e-6f);
    Tevra_Timers::AddFrameTimeSample(10.05f, 1.0f, false);
    EXPECT_NEAR(Tevra_Timers::GetLeadOverMaster(), 0.05f, 1e-6f);
    // An older time than the latest (a message overtaken) says nothing of the master's progress.
    Tevra_Timers::AddFrameTimeSample(10.02f, 1.0f, false);
    EXPECT_NEAR(Tevra_Timers::GetLeadOverMaster(), 0.05f, 1e-6f);
    EXPECT_EQ(Tevra_Timers::GetLatestMasterSample(), 10.05f);
    // A second behind counts as 0.1 s: three frames later this machine is ahead again.
    Tevra_Timers::AddFrameTimeSample(11.05f, 1.0f, false);
    EXPECT_NEAR(Tevra_Timers::GetLeadOverMaster(), -Tevra_Timers::MASTER_LEAD_CREDIT, 1e-6f);
    Frame(0.05);
    Frame(0.05);
    Frame(0.05);
    EXPECT_NEAR(Tevra_Timers::GetLeadOverMaster(), 0.05f, 1e-5f);

    Tevra_Timers::InvalidateFrameTimeAverage();
    Tevra_Timers::AddFrameTimeSample(50.0f, 1.0f, false);
    EXPECT_EQ(Tevra_Timers::GetLeadOverMaster(), 0.0f);
    EXPECT_EQ(Tevra_Timers::GetLatestMasterSample(), 50.0f);
    Frame(0.1);
    Tevra_Timers::Reset();
    EXPECT_EQ(Tevra_Timers::GetLeadOverMaster(), 0.0f);
}

// With a counter of its own the global clock runs by it, not by the frames, and its steering is measured against
// that counter's elapsed time: frames of a fixed 1/30 s while 0.2 s pass on the global clock's counter.
TEST_F(Tevra_TimersTest, AGlobalClockWithItsOwnCounterRunsAndIsSteeredByIt)
{
    s_uFakeGlobalCounter = 1000000000u;
    Tevra_Timers::SetGlobalClockCounter(FakeGlobalCounter);
    const auto Step = [](f64 dGlobalSeconds) {
        s_uFakeGlobalCounter += Ticks(dGlobalSeconds);
        return GlobalStep(1.0 / 30.0);
    };
    EXPECT_NEAR(Step(0.2), 0.2f, 1e-5f);
    EXPECT_NEAR(Tevra_Timers::GetFrameTime(), 1.0f / 30.0f, 1e-6f);

    // A second ahead of the master: down to 1% of the counter's step.
    Tevra_Timers::AddFrameTimeSample(10.0f, 1.0f, true);
    for (u32 u = 0; u < Tevra_Timers::MASTER_CLOCK_SAMPLES; ++u)
        Tevra_Timers::AddFrameTimeSample(9.0f, 1.0f, false);
    EXPECT_NEAR(Step(0.2), 0.002f, 1e-5f);
    // A second behind: up to 201% of it.
    Tevra_Timers::AddFrameTimeSample(10.0f, 1.0f, true);
    for (u32 u = 0; u < Tevra_Timers::MASTER_CLOCK_SAMPLES; ++u)
        Tevra_Timers::AddFrameTimeSample(11.0f, 1.0f, false);
    EXPECT_NEAR(Step(0.2), 0.402f, 1e-5f);
    // The lead over the master still counts the frames.
    EXPECT_NEAR(Tevra_Timers::GetLeadOverMaster(), -Tevra_Timers::MASTER_LEAD_CREDIT + 1.0f / 30.0f, 1e-5f);

    // Without it the frames drive the clock again.
    Tevra_Timers::SetGlobalClockCounter(nullptr);
    Tevra_Timers::Reset();
    EXPECT_NEAR(GlobalStep(0.05), 0.05f, 1e-6f);
}

TEST_F(Tevra_TimersTest, AllocationsAreStampedWithTheFrame)
{
    Frame(0.01);
    Frame(0.01);
    Frame(0.01);
    void* pBlock = Tevra_MemoryManagement::Alloc(16, Tevra_MemoryManagement::KIND_ALLOCATE, 0, __FILE__, __LINE__, 0);
    ASSERT_NE(pBlock, nullptr);
    struct Search
    {
        const void* pAddress;
        u32 uFrame;
    } xSearch = {pBlock, 0xFFFFFFFFu};
    Tevra_MemoryManagement::ForEachLiveBlock(
        [](const Tevra_MemoryManagement::BlockInfo& xBlock, void* pUser) {
            Search* pxSearch = static_cast<Search*>(pUser);
            if (xBlock.pAddress == pxSearch->pAddress)
                pxSearch->uFrame = xBlock.uFrame;
        },
        &xSearch);
    Tevra_MemoryManagement::Free(pBlock, Tevra_MemoryManagement::KIND_DEALLOCATE);
    EXPECT_EQ(xSearch.uFrame, 3u);
}

TEST(Tevra_Timers, UpdateBeforeInitialiseIsReported)
{
    AssertCapture xCapture;
    Tevra_Timers::UpdateFrameTime();
    EXPECT_TRUE(xCapture.HasMessage("Tevra_Timers not initialised"));
    EXPECT_EQ(Tevra_Timers::GetFrameCount(), 0u);
}
