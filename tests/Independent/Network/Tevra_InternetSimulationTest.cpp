/*
 * Checks how the internet simulation drops, delays and passes on received datagrams. Offer hands
 * one over and tells whether the simulation took it; what was held back comes out later through
 * Update, which calls Collect for each datagram due. Time moves only when a test advances the fake
 * clock, so latencies can be measured to the millisecond. Each test works on a simulation state of
 * its own, swapped in by SetUp and swapped out again by TearDown.
 */
#include "NetTestSupport.h"

#include "Independent/Core/Tevra_Random.h"
#include "Independent/Network/Tevra_InternetSimulation.h"
#include "Support/AssertCapture.h"

#include <cmath>
#include <vector>

namespace
{
struct Released
{
    u32 m_uAddress;
    u16 m_uPort;
    std::vector<u8> m_xBytes;
};

// The simulation's release callback. pUser is the fixture's list, and the bytes are copied into it
// so they can be compared after Update has returned.
void Collect(void* pUser, u32 uAddress, u16 uPort, const u8* pcData, u32 uLength)
{
    static_cast<std::vector<Released>*>(pUser)->push_back({uAddress, uPort, std::vector<u8>(pcData, pcData + uLength)});
}

class InternetSimulationTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        m_pxState = Tevra_InternetSimulation::CreateState();
        // The new state has to be current before Initialise and SetEnabled, which act on the
        // current one.
        m_pxPrevious = Tevra_InternetSimulation::SwapState(m_pxState);
        Tevra_InternetSimulation::Initialise();
        Tevra_InternetSimulation::SetEnabled(true);
        // Starts the random numbers afresh, so the drop and latency results do not depend on which
        // tests ran before.
        Tevra_Random::Reset();
    }
    void TearDown() override
    {
        // The earlier state becomes current again before this one is destroyed, so the simulation
        // is not left on a state that is gone.
        Tevra_InternetSimulation::SwapState(m_pxPrevious);
        Tevra_InternetSimulation::DestroyState(m_pxState);
    }

    // True means the simulation kept the datagram, either dropped or held back; false means the
    // caller should process it now. The byte value doubles as the port, so a released datagram can
    // be traced to its offer.
    bool Offer(u8 uByte, u32 uLength = 1)
    {
        std::vector<u8> xBytes(uLength, uByte);
        return Tevra_InternetSimulation::AddToBuffer(xBytes.data(), uLength, 7, static_cast<u16>(uByte));
    }

    FakeNetClock m_xClock;
    std::vector<Released> m_xReleased;
    Tevra_InternetSimulation::State* m_pxState = nullptr;
    Tevra_InternetSimulation::State* m_pxPrevious = nullptr;
};
} // namespace

TEST_F(InternetSimulationTest, DropPercentages)
{
    Tevra_InternetSimulation::SetDropPercent(100.0f);
    for (u32 u = 0; u < 200; ++u)
        EXPECT_TRUE(Offer(1));
    // All 200 were taken and none is waiting, so they were dropped and not delayed.
    EXPECT_EQ(Tevra_InternetSimulation::GetNumberOfDelayed(), 0u);

    // Nothing dropped and no latency: every datagram is processed at once.
    Tevra_InternetSimulation::SetDropPercent(0.0f);
    for (u32 u = 0; u < 200; ++u)
        EXPECT_FALSE(Offer(1));

    // Switched off, nothing is touched.
    Tevra_InternetSimulation::SetDropPercent(100.0f);
    Tevra_InternetSimulation::SetEnabled(false);
    EXPECT_FALSE(Offer(1));

    // About the given share is dropped.
    Tevra_InternetSimulation::SetEnabled(true);
    Tevra_InternetSimulation::SetDropPercent(20.0f);
    u32 uDropped = 0;
    for (u32 u = 0; u < 5000; ++u)
        uDropped += Offer(1) ? 1 : 0;
    // 20 percent of 5000 is 1000, with a standard deviation of about 28. The limits lie 150 to
    // either side, more than five deviations away.
    EXPECT_GT(uDropped, 850u);
    EXPECT_LT(uDropped, 1150u);

    AssertCapture xCapture;
    Tevra_InternetSimulation::SetDropPercent(120.0f);
    EXPECT_TRUE(xCapture.HasMessage("invalid percentage"));
    // The value out of range is reported but stored as given, not clamped to 100.
    EXPECT_EQ(Tevra_InternetSimulation::GetDropPercent(), 120.0f);
}

// Latency without deviation: held back exactly that long, released in the order of arrival, only when the
// receive pass asks.
TEST_F(InternetSimulationTest, DelayedDatagramsKeepTheirOrder)
{
    Tevra_InternetSimulation::SetLatency(100);
    // Datagram u has u bytes of value u, so length, content and order can all be told apart
    // afterwards.
    for (u8 u = 1; u <= 3; ++u)
        EXPECT_TRUE(Offer(u, u));
    EXPECT_EQ(Tevra_InternetSimulation::GetNumberOfDelayed(), 3u);
    // One millisecond short of the latency nothing may come out; the next step reaches exactly
    // 100, and all three are due together.
    m_xClock.Advance(99);
    Tevra_InternetSimulation::Update(&Collect, &m_xReleased);
    EXPECT_TRUE(m_xReleased.empty());
    m_xClock.Advance(1);
    Tevra_InternetSimulation::Update(&Collect, &m_xReleased);
    ASSERT_EQ(m_xReleased.size(), 3u);
    for (u8 u = 1; u <= 3; ++u)
    {
        EXPECT_EQ(m_xReleased[u - 1].m_uPort, u);
        EXPECT_EQ(m_xReleased[u - 1].m_xBytes, std::vector<u8>(u, u));
        EXPECT_EQ(m_xReleased[u - 1].m_uAddress, 7u);
    }
    EXPECT_EQ(Tevra_InternetSimulation::GetNumberOfDelayed(), 0u);
}

// With a deviation the latencies spread around the mean as a normal distribution would.
TEST_F(InternetSimulationTest, LatencyIsNormallyDistributed)
{
    Tevra_InternetSimulation::SetLatency(200);
    Tevra_InternetSimulation::SetLatencyDeviation(50);
    const u64 uStart = m_xClock.Now();
    // All 400 are offered at the same instant, uStart, so the time since then at release is each
    // one's latency.
    for (u32 u = 0; u < 400; ++u)
        ASSERT_TRUE(Offer(static_cast<u8>(u), 8));
    f64 fSum = 0.0;
    f64 fSumOfSquares = 0.0;
    u32 uCount = 0;
    for (u32 uStep = 0; uStep < 1000; ++uStep)
    {
        // Steps of 1 ms make the measured latency exact to the millisecond. Only entries added by
        // this Update are counted, from uBefore on, and 1000 steps reach far beyond the mean of
        // 200.
        m_xClock.Advance(1);
        const std::size_t uBefore = m_xReleased.size();
        Tevra_InternetSimulation::Update(&Collect, &m_xReleased);
        for (std::size_t u = uBefore; u < m_xReleased.size(); ++u)
        {
            const f64 fLatency = static_cast<f64>(m_xClock.Now() - uStart);
            fSum += fLatency;
            fSumOfSquares += fLatency * fLatency;
            ++uCount;
        }
    }
    ASSERT_EQ(uCount, 400u);
    const f64 fMean = fSum / uCount;
    // The mean of 400 samples with deviation 50 varies by about 2.5, so 12 leaves ample room. The
    // deviation below is the root of the mean square less the squared mean.
    EXPECT_NEAR(fMean, 200.0, 12.0);
    EXPECT_NEAR(std::sqrt(fSumOfSquares / uCount - fMean * fMean), 50.0, 10.0);
}

// A full block lets datagrams through at once instead of losing them; shutting down frees what waits.
TEST_F(InternetSimulationTest, FullBlockLetsDatagramsThrough)
{
    // The clock never moves in this test, so nothing is released and the block can only fill up.
    Tevra_InternetSimulation::SetLatency(1000);
    u32 uHeld = 0;
    u32 uPassed = 0;
    for (u32 u = 0; u < 40; ++u)
        (Offer(1, 8000) ? uHeld : uPassed) += 1;
    // Between 11 and 16 datagrams of 8000 bytes are held, 88000 to 128000 bytes of data. The rest
    // of the 40 must come back as false, to be processed at once.
    EXPECT_GT(uHeld, 10u);
    EXPECT_LT(uHeld, 17u);
    EXPECT_EQ(uHeld + uPassed, 40u);
    EXPECT_EQ(Tevra_InternetSimulation::GetNumberOfDelayed(), uHeld);
}
