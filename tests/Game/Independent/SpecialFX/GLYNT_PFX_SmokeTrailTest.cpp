// Smoke trails: the 0x804A message and its checks, the table of ten, when and where the puffs appear along the
// shell's path, and the explosion at the end.

#include "Game/Independent/SpecialFX/GameFXTestSupport.h"

#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/FiringEffects/GLYNT_PFX_SmokeTrail.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_Entity_Effect.h"
#include "Independent/SpecialFX/PFX/Tevra_PFX_System.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
// Drives smoke trails from message bytes to explosion: Encode builds a record, Deliver passes it
// to the handler, and TrailFrame moves the clock and then updates the trails until they run out.
// Sounds and explosions arrive through hooks that record them in s_xSounds and s_xExplosions,
// while puffs are read back from the live effects. Trail time counts down, so a larger remaining
// time means an earlier point on the path. The trail table and hooks are static and outlive a
// test, so the fixture resets both before and after.
struct Explosion
{
    Tevra_Vector_3 xPosition;
    Tevra_Vector_3 xDirection;
    u32 uKind;
};
// Kept at namespace scope because the hook lambda that fills it captures nothing.
std::vector<Explosion> s_xExplosions;

class GLYNT_PFX_SmokeTrailTest : public GameFXTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, since loading the puff effect below relies on what it sets
        // up.
        GameFXTest::SetUp();
        GLYNT_PFX_SmokeTrail::Reset();
        s_xExplosions.clear();
        GLYNT_PFX_SmokeTrail::Hooks xHooks;
        xHooks.pfnPlaySound3D = [](s32 iSoundID, const Tevra_Vector_3& xPosition, f32 fOuter, f32 fInner, f32 fVolume,
                                   f32 fPitch) {
            s_xSounds.push_back({iSoundID, xPosition, fOuter, fInner, fVolume, fPitch, false});
            return true;
        };
        xHooks.pfnPlayExplosionEffects = [](const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xDirection,
                                            u32 uKind) { s_xExplosions.push_back({xPosition, xDirection, uKind}); };
        GLYNT_PFX_SmokeTrail::SetHooks(xHooks);
        ASSERT_TRUE(LoadEffect(GLYNT_PFX_SmokeTrail::PUFF_EFFECT));
    }
    void TearDown() override
    {
        // Puts back empty hooks, so that nothing after this test still reports into its lists.
        GLYNT_PFX_SmokeTrail::SetHooks(GLYNT_PFX_SmokeTrail::Hooks());
        GLYNT_PFX_SmokeTrail::Reset();
        GameFXTest::TearDown();
    }

    // Hands the bytes to the handler as the client dispatcher does.
    static bool Deliver(const std::vector<u8>& xData, u16 uMessageId = GLYNT_MSG_SMOKETRAIL)
    {
        Tevra_Message xMessage;
        // An empty vector may return any pointer from data(), so null is passed explicitly to make
        // the empty message the same on every run.
        xMessage.Describe(uMessageId, 0, 1, 0, 0.0f, xData.empty() ? nullptr : xData.data(),
                          static_cast<u32>(xData.size()), true);
        return GLYNT_PFX_SmokeTrail::AddSmokeTrail(xMessage);
    }

    // Returns exactly SIZE bytes written by the record's own Write, so a test can make a wrong
    // length by adding or removing one byte.
    static std::vector<u8> Encode(const Tevra_Vector_3& xImpact, u32 uKind)
    {
        GLYNT_SmokeTrailRecord xRecord;
        xRecord.m_xImpactPosition = xImpact;
        xRecord.m_uExplosionKind = uKind;
        std::vector<u8> xData(GLYNT_SmokeTrailRecord::SIZE);
        Tevra_RecordWriter xWriter(xData.data(), static_cast<u32>(xData.size()));
        xRecord.Write(xWriter);
        return xData;
    }

    // The puffs alive now, in creation order.
    static std::vector<Tevra_Vector_3> Puffs()
    {
        std::vector<Tevra_Vector_3> xPuffs;
        for (u32 u = 0; u < Tevra_PFX_System::GetNumEffects(); ++u)
        {
            Tevra_PFX_Effect* pxEffect = Tevra_PFX_System::GetEffectAtIndex(u);
            // The cast is valid only for entity effects, so the check has to come before it; empty
            // slots and other kinds are skipped.
            if (pxEffect && pxEffect->IsEntityEffect())
                xPuffs.push_back(static_cast<Tevra_PFX_Entity_Effect*>(pxEffect)->GetPosition());
        }
        return xPuffs;
    }

    // One game frame: the timers, then the trails (the puffs are not advanced, so they stay where they were made).
    static void TrailFrame(f32 fSeconds)
    {
        TimersFrame(fSeconds);
        GLYNT_PFX_SmokeTrail::UpdateTrails();
    }
};

const Tevra_Vector_3 IMPACT(10.0f, 0.0f, 20.0f);
} // namespace

TEST_F(GLYNT_PFX_SmokeTrailTest, OnlyOneWholeValidRecordStartsATrail)
{
    {
        // The capture is confined to this block, so the count covers the five bad messages: empty,
        // one byte short, one byte long, a position that is not a number, and a good record under
        // another message ID.
        AssertCapture xCapture;
        std::vector<u8> xShort = Encode(IMPACT, 12);
        xShort.pop_back();
        std::vector<u8> xLong = Encode(IMPACT, 12);
        xLong.push_back(0);
        const f32 fNaN = std::numeric_limits<f32>::quiet_NaN();
        EXPECT_FALSE(Deliver({}));
        EXPECT_FALSE(Deliver(xShort));
        EXPECT_FALSE(Deliver(xLong));
        EXPECT_FALSE(Deliver(Encode(Tevra_Vector_3(fNaN, 0.0f, 0.0f), 12)));
        EXPECT_FALSE(Deliver(Encode(IMPACT, 12), GLYNT_MSG_INVENTORY_ATTACK_MESSAGE));
        EXPECT_EQ(xCapture.Count(), 5u) << "each refusal is reported";
    }
    EXPECT_EQ(GLYNT_PFX_SmokeTrail::GetNumTrails(), 0u);
    EXPECT_TRUE(s_xSounds.empty());

    EXPECT_TRUE(Deliver(Encode(IMPACT, 12)));
    EXPECT_EQ(GLYNT_PFX_SmokeTrail::GetNumTrails(), 1u);
    // No frame has run yet, so this is the whole flight time.
    EXPECT_FLOAT_EQ(GLYNT_PFX_SmokeTrail::GetRemainingTime(0), 0.88f);
    ASSERT_EQ(s_xSounds.size(), 1u);
    EXPECT_EQ(s_xSounds[0].iSoundID, 1659);
    EXPECT_EQ(s_xSounds[0].xPosition, IMPACT);
    EXPECT_EQ(s_xSounds[0].fOuterRadius, -1.0f);
    EXPECT_EQ(s_xSounds[0].fInnerRadius, -1.0f);
}

TEST_F(GLYNT_PFX_SmokeTrailTest, AnEleventhTrailIsReportedAndDroppedWhileTheTenFlyOn)
{
    for (u32 u = 0; u < GLYNT_PFX_SmokeTrail::uGLYNT_NUM_SMOKE_TRAILS; ++u)
        ASSERT_TRUE(Deliver(Encode(Tevra_Vector_3(static_cast<f32>(u), 0.0f, 0.0f), 12)));
    {
        AssertCapture xCapture;
        // The return value tells whether the message was valid, not whether a trail started. The
        // dropped trail plays no sound either, so the sound count below stays at ten.
        EXPECT_TRUE(Deliver(Encode(IMPACT, 12))) << "the message itself was good";
        EXPECT_TRUE(xCapture.HasMessage("Too many smoke trails"));
    }
    EXPECT_EQ(GLYNT_PFX_SmokeTrail::GetNumTrails(), 10u);
    EXPECT_EQ(s_xSounds.size(), 10u);

    // Thirty frames make one second, longer than the 0.88 s flight, so every trail ends within the
    // loop.
    for (u32 uFrame = 0; uFrame < 30; ++uFrame)
        TrailFrame(1.0f / 30.0f);
    EXPECT_EQ(s_xExplosions.size(), 10u);
    EXPECT_EQ(GLYNT_PFX_SmokeTrail::GetNumTrails(), 0u);
    ASSERT_TRUE(Deliver(Encode(IMPACT, 0))) << "the slots are free again";
}

TEST_F(GLYNT_PFX_SmokeTrailTest, PuffsFollowTheShellOnlyInTheLastThreeTenthsOfItsFlight)
{
    ASSERT_TRUE(Deliver(Encode(IMPACT, 12)));
    f32 fElapsed = 0.0f;
    u32 uEmissions = 0;
    while (GLYNT_PFX_SmokeTrail::GetNumTrails() > 0)
    {
        // Puffs are never advanced here, so the list only grows and the new ones start at this
        // index.
        const size_t uBefore = Puffs().size();
        TrailFrame(1.0f / 30.0f);
        fElapsed += 1.0f / 30.0f;
        const std::vector<Tevra_Vector_3> xPuffs = Puffs();
        const size_t uMade = xPuffs.size() - uBefore;
        // The flight lasts 0.88 s and puffs start with 0.3 s left, so none may appear before 0.58
        // s. The small margin absorbs rounding in the summed frame times.
        if (fElapsed < 0.58f - 1e-4f)
        {
            ASSERT_EQ(uMade, 0u) << fElapsed;
        }
        // Also skips the frame in which the trail ends, when there is no remaining time to read
        // from slot 0.
        if (uMade == 0)
            continue;
        ASSERT_EQ(uMade, 6u) << fElapsed;
        ++uEmissions;
        // The first puff is where the shell is now; each next one a step earlier along its path.
        const f32 fLeft = GLYNT_PFX_SmokeTrail::GetRemainingTime(0);
        // A frame's time is shared among its six puffs, about 0.0056 s apart, which is just above
        // the 0.005 s minimum step and so is used as it is.
        const f32 fStep = (1.0f / 30.0f) / 6.0f;
        for (u32 u = 0; u < 6; ++u)
        {
            const Tevra_Vector_3 xExpected =
                GLYNT_PFX_SmokeTrail::GetFlightPosition(IMPACT, fLeft + fStep * static_cast<f32>(u));
            EXPECT_LT((xPuffs[uBefore + u] - xExpected).Magnitude(), 1e-3f) << u;
        }
    }
    // At 30 frames a second, frame 18 (0.60 s) is the first past 0.58 s and frame 26 (0.87 s) the
    // last before the end, which makes nine. Eight is accepted in case rounding moves a frame over
    // either edge.
    EXPECT_GE(uEmissions, 8u);
    EXPECT_LE(uEmissions, 9u);
    ASSERT_EQ(s_xExplosions.size(), 1u);
    EXPECT_EQ(s_xExplosions[0].xPosition, IMPACT);
    EXPECT_EQ(s_xExplosions[0].xDirection, Tevra_Vector_3(0.0f, -1.0f, 0.0f));
    EXPECT_EQ(s_xExplosions[0].uKind, 12u);
}

TEST_F(GLYNT_PFX_SmokeTrailTest, ShortFramesSpaceThePuffsByTheMinimumStepAndKindZeroEndsSilently)
{
    ASSERT_TRUE(Deliver(Encode(IMPACT, 0)));
    // The second condition ends the loop if the trail runs out without a puff, so a failure shows
    // in the size check instead of hanging.
    while (Puffs().empty() && GLYNT_PFX_SmokeTrail::GetNumTrails() > 0)
        TrailFrame(0.01f);
    const std::vector<Tevra_Vector_3> xPuffs = Puffs();
    ASSERT_EQ(xPuffs.size(), 6u);
    const f32 fLeft = GLYNT_PFX_SmokeTrail::GetRemainingTime(0);
    EXPECT_LE(fLeft, 0.3f);
    // A sixth of a 0.01 s frame is about 0.0017 s, below the minimum, so the step becomes 0.005 s.
    // The sixth puff then lies 0.025 s back along the path, where the unclamped step would put it
    // only 0.008 s back.
    EXPECT_LT((xPuffs[5] - GLYNT_PFX_SmokeTrail::GetFlightPosition(IMPACT, fLeft + 5.0f * 0.005f)).Magnitude(), 1e-3f);

    // Runs the flight to its end first, since an empty list before that would prove nothing about
    // kind 0.
    while (GLYNT_PFX_SmokeTrail::GetNumTrails() > 0)
        TrailFrame(0.01f);
    EXPECT_TRUE(s_xExplosions.empty());
}
