#include "Independent/Core/Tevra_Random.h"

#include <gtest/gtest.h>

namespace
{
class Tevra_RandomTest : public ::testing::Test
{
protected:
    void SetUp() override { Tevra_Random::Reset(); }
};
} // namespace

// The sequence itself is what client and server agree on: these values were worked out apart from this code.
TEST_F(Tevra_RandomTest, BothStreamsGiveTheKnownSequenceAfterReset)
{
    const u32 auExpected[] = {0xFFFEFFFFu, 0xFFFDFFFDu, 0xFFF9FFF9u, 0xFFEFFFEEu, 0xFFD4FFD2u, 0xFF8DFF89u};
    for (u32 uExpected : auExpected)
    {
        EXPECT_EQ(Tevra_Random::Next(), uExpected);
        EXPECT_EQ(Tevra_Random::NextSecondary(), uExpected);
    }
}

TEST_F(Tevra_RandomTest, FirstStepLeavesBothWordsAtItsValue)
{
    Tevra_Random::Next();
    u32 uX = 0;
    u32 uY = 0;
    Tevra_Random::GetState(uX, uY);
    EXPECT_EQ(uX, 0xFFFEFFFFu);
    EXPECT_EQ(uY, 0xFFFEFFFFu);
    // The secondary stream did not move.
    Tevra_Random::GetSecondaryState(uX, uY);
    EXPECT_EQ(uX, 0xFFFFFFFFu);
    EXPECT_EQ(uY, 0u);
}

TEST_F(Tevra_RandomTest, SeedingSetsTheSecondaryWordsAndRepeats)
{
    Tevra_Random::SeedSecondary(12345);
    u32 uX = 0;
    u32 uY = 0;
    Tevra_Random::GetSecondaryState(uX, uY);
    EXPECT_EQ(uX, ~12345u);
    EXPECT_EQ(uY, 12345u);
    EXPECT_EQ(Tevra_Random::NextSecondary(), 0xCFC63038u);
    EXPECT_EQ(Tevra_Random::NextSecondary(), 0xFFFE3037u);
    EXPECT_EQ(Tevra_Random::NextSecondary(), 0xFFFB90A6u);

    // Seed 0 is the reset state: the secondary stream repeats the main stream's sequence.
    Tevra_Random::SeedSecondary(0);
    Tevra_Random::Reset();
    Tevra_Random::SeedSecondary(0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Tevra_Random::NextSecondary(), Tevra_Random::Next());
}

TEST_F(Tevra_RandomTest, StateRoundTripsThroughGetAndSet)
{
    Tevra_Random::SetState(0x12345678u, 0x9ABCDEF0u);
    const u32 uFirst = Tevra_Random::Next();
    Tevra_Random::SetState(0x12345678u, 0x9ABCDEF0u);
    EXPECT_EQ(Tevra_Random::Next(), uFirst);

    Tevra_Random::SetSecondaryState(0x12345678u, 0x9ABCDEF0u);
    EXPECT_EQ(Tevra_Random::NextSecondary(), uFirst);
}

// Inside a scope the main stream's draws come from the given stream; afterwards the main stream goes on as if
// nothing had been drawn, and the given stream goes on from where the scope left it.
TEST_F(Tevra_RandomTest, AScopeDrawsFromItsStreamAndLeavesTheMainStreamWhereItWas)
{
    Tevra_RandomStream xExpected(99);
    const u32 auOwn[] = {xExpected.Next(), xExpected.Next(), xExpected.Next()};
    Tevra_Random::Reset();
    const u32 auMain[] = {Tevra_Random::Next(), Tevra_Random::Next()};
    Tevra_Random::Reset();

    Tevra_RandomStream xStream(99);
    {
        const Tevra_RandomStreamScope xScope(&xStream);
        EXPECT_EQ(Tevra_Random::Next(), auOwn[0]);
        {
            // The same stream again, and no stream: both leave the draws where they are.
            const Tevra_RandomStreamScope xAgain(&xStream);
            const Tevra_RandomStreamScope xNone(nullptr);
            EXPECT_EQ(Tevra_Random::Next(), auOwn[1]);
        }
        Tevra_RandomStream xOther(5);
        {
            // Another stream nested inside: its draws, then the outer scope's stream again.
            const Tevra_RandomStreamScope xInner(&xOther);
            EXPECT_EQ(Tevra_Random::Next(), Tevra_RandomStream(5).Next());
        }
        EXPECT_EQ(Tevra_Random::Next(), auOwn[2]);
    }
    EXPECT_EQ(Tevra_Random::Next(), auMain[0]);
    EXPECT_EQ(Tevra_Random::Next(), auMain[1]);
    EXPECT_EQ(xStream.Next(), xExpected.Next()) << "the stream keeps what was drawn from it";
}

TEST_F(Tevra_RandomTest, UnitFloatStaysInTheHalfOpenRange)
{
    EXPECT_EQ(Tevra_Random::ToUnitFloat(0), 0.0f);
    EXPECT_EQ(Tevra_Random::ToUnitFloat(1), 0.0f); // the low bit is dropped
    EXPECT_EQ(Tevra_Random::ToUnitFloat(2), 1.0f / 2147483648.0f);
    EXPECT_EQ(Tevra_Random::ToUnitFloat(0x80000000u), 0.5f);
    // The top values would round to exactly 1 in single precision.
    EXPECT_LT(Tevra_Random::ToUnitFloat(0xFFFFFFFFu), 1.0f);
    EXPECT_LT(Tevra_Random::ToUnitFloat(0xFFFFFF80u), 1.0f);
    EXPECT_GT(Tevra_Random::ToUnitFloat(0xFFFFFFFFu), 0.9999999f);
}

TEST_F(Tevra_RandomTest, FloatInRangeIsAPlusUTimesTheSpan)
{
    // First value after reset: 0xFFFEFFFF, u = 0x7FFF7FFF x 2^-31.
    const f32 fU = static_cast<f32>(0x7FFF7FFFu) / 2147483648.0f;
    EXPECT_FLOAT_EQ(Tevra_Random::GetFloatInRange(-2.0f, 6.0f), -2.0f + fU * 8.0f);
    Tevra_Random::Reset();
    EXPECT_EQ(Tevra_Random::GetFloat(), fU);

    for (int i = 0; i < 1000; ++i)
    {
        const f32 f = Tevra_Random::GetFloatInRange(10.0f, 20.0f);
        EXPECT_GE(f, 10.0f);
        EXPECT_LT(f, 20.0f);
    }
}
