// One running animation's clock: delays, tweens, ends, wraps round the loop start, tweens out, the trigger bits a
// frame passes, and the movement it contributes.

#include "AnimationTestSupport.h"

#include "Independent/Animation/Tevra_AnimStatus.h"
#include "Independent/Animation/Tevra_Animation.h"

#include <tuple>

using namespace AnimationTestSupport;
namespace HC = Tevra_HierarchyChunks;

namespace
{
constexpr u32 BIT_095 = 0x1;  // instant at 0.95
constexpr u32 BIT_05 = 0x2;   // instant at 0.5
constexpr u32 BIT_08 = 0x4;   // instant at 0.8
constexpr u32 BIT_RANGE = 0x8; // range 0.6..0.75
constexpr u32 BIT_01 = 0x10;  // instant at 0.1, before the loop start

class Tevra_AnimStatusTest : public AnimationTest
{
protected:
    void SetUp() override
    {
        AnimationTest::SetUp();
        HC::Animation xAnimation;
        xAnimation.xName = "clock";
        xAnimation.fLength = 1.0f;
        xAnimation.xTracks.push_back(YawTrack({{0.0f, 0.0f}, {1.0f, 1.0f}}));
        xAnimation.fLoopStart = 0.4f;
        xAnimation.xTriggers = {{BIT_095, 0.95f, 0.95f}, {BIT_05, 0.5f, 0.5f}, {BIT_08, 0.8f, 0.8f},
                                {BIT_RANGE, 0.6f, 0.75f}, {BIT_01, 0.1f, 0.1f}};
        LoadAnimation(xAnimation);
        m_pxAnimation = Tevra_Hierarchy_System::FindAnimationByName("clock");
    }

    Tevra_AnimStatus Make(u32 uFlags, f32 fTweenDuration = 0.2f, bool bPrimary = false) const
    {
        Tevra_AnimStatus xStatus;
        xStatus.m_bPrimary = bPrimary;
        xStatus.Initialise(m_pxAnimation, uFlags, fTweenDuration);
        return xStatus;
    }

    Tevra_Hierarchy_Animation* m_pxAnimation = nullptr;
};
} // namespace

TEST_F(Tevra_AnimStatusTest, TweensInFrozenOrAnimated)
{
    // A plain tween of the primary blends from the stored pose while the clock stands; the 0.05 s of the step
    // beyond the tween's end moves the clock in the same step.
    Tevra_AnimStatus xFrozen = Make(TevraAnimationFlag_Tween, 0.2f, true);
    EXPECT_TRUE(xFrozen.m_bTweenFromStoredPose);
    EXPECT_TRUE(xFrozen.IsFrozenTween());
    xFrozen.AdvanceTime(0.1f, &xFrozen);
    EXPECT_EQ(xFrozen.m_fTime, 0.0f);
    EXPECT_NEAR(xFrozen.m_fTweenProgress, 0.5f, 1e-6f);
    xFrozen.AdvanceTime(0.15f, &xFrozen);
    EXPECT_NEAR(xFrozen.m_fTime, 0.05f, 1e-6f);
    EXPECT_FALSE(xFrozen.IsTweening());
    EXPECT_FALSE(xFrozen.m_bTweenFromStoredPose);

    Tevra_AnimStatus xOneStep = Make(TevraAnimationFlag_Tween, 0.2f, true);
    xOneStep.AdvanceTime(0.25f, &xOneStep);
    EXPECT_NEAR(xOneStep.m_fTime, 0.05f, 1e-6f);
    EXPECT_EQ(xOneStep.m_fTweenProgress, 1.0f);

    // An animated tween runs the clock from the first step; the bit clears once the tween is through.
    Tevra_AnimStatus xAnimated = Make(TevraAnimationFlag_AnimatedTween, 0.2f, true);
    EXPECT_FALSE(xAnimated.IsFrozenTween());
    xAnimated.AdvanceTime(0.1f, &xAnimated);
    EXPECT_NEAR(xAnimated.m_fTime, 0.1f, 1e-6f);
    EXPECT_TRUE(xAnimated.m_uAnimatedTween);
    EXPECT_NEAR(xAnimated.GetEffectiveWeight(), 0.5f, 1e-6f);
    xAnimated.AdvanceTime(0.15f, &xAnimated);
    EXPECT_NEAR(xAnimated.m_fTime, 0.25f, 1e-6f);
    EXPECT_FALSE(xAnimated.m_uAnimatedTween);
    EXPECT_EQ(xAnimated.GetEffectiveWeight(), 1.0f);

    // No tween duration: the tween is over at the first step.
    Tevra_AnimStatus xInstant = Make(TevraAnimationFlag_Tween, 0.0f);
    xInstant.AdvanceTime(0.1f, &xInstant);
    EXPECT_FALSE(xInstant.IsTweening());
    EXPECT_NEAR(xInstant.m_fTime, 0.1f, 1e-6f);
}

TEST_F(Tevra_AnimStatusTest, LoopsWrapToTheLoopStartAndReportWhatTheyPassed)
{
    struct Case
    {
        const char* pcWhat;
        u32 uFlags;
        f32 fFrom;
        f32 fStep;
        f32 fTime;
        u8 uWraps;
        u32 uTriggers;
    };
    const Case axCases[] = {
        // 0.9 + 0.4 = 1.3: one loop of 0.6 back, 0.7; passes 0.95 and, after the wrap, 0.5; inside the range.
        {"wraps once", TevraAnimationFlag_Loop, 0.9f, 0.4f, 0.7f, 1, BIT_095 | BIT_05 | BIT_RANGE},
        // 0.9 + 1.6 = 2.5: three loops back, 0.7; every instant at or after the loop start counts.
        {"wraps many", TevraAnimationFlag_Loop, 0.9f, 1.6f, 0.7f, 2, BIT_095 | BIT_05 | BIT_08 | BIT_RANGE},
        {"no wrap", TevraAnimationFlag_Loop, 0.3f, 0.4f, 0.7f, 0, BIT_05 | BIT_RANGE},
        // Reversed: 0.5 - 0.3 = 0.2, below the loop start: one loop on, 0.8; passes 0.5 on the way down and, from
        // 1.0, 0.95 (0.8, where the clock stands, counts in the next frame).
        {"reversed wrap", TevraAnimationFlag_Loop | TevraAnimationFlag_Reversed, 0.5f, 0.3f, 0.8f, 1,
         BIT_05 | BIT_095},
    };
    for (const Case& rxCase : axCases)
    {
        Tevra_AnimStatus xStatus = Make(rxCase.uFlags);
        xStatus.m_fTime = rxCase.fFrom;
        xStatus.AdvanceTime(rxCase.fStep, &xStatus);
        EXPECT_NEAR(xStatus.m_fTime, rxCase.fTime, 1e-5f) << rxCase.pcWhat;
        EXPECT_EQ(xStatus.m_uWrapCount, rxCase.uWraps) << rxCase.pcWhat;
        EXPECT_EQ(xStatus.GetTriggers(), rxCase.uTriggers) << rxCase.pcWhat;
    }
}

TEST_F(Tevra_AnimStatusTest, AnInstantIsReportedOnceInTheFrameAfterTheClockReachesIt)
{
    Tevra_AnimStatus xStatus = Make(0);
    xStatus.m_fTime = 0.25f;
    xStatus.AdvanceTime(0.25f, &xStatus); // to exactly 0.5
    EXPECT_EQ(xStatus.GetTriggers() & BIT_05, 0u);
    xStatus.AdvanceTime(0.1f, &xStatus);
    EXPECT_EQ(xStatus.GetTriggers() & BIT_05, BIT_05);
    xStatus.AdvanceTime(0.1f, &xStatus);
    EXPECT_EQ(xStatus.GetTriggers() & BIT_05, 0u);
    // A paused clock passes nothing; a tween in that holds the clock reports nothing.
    xStatus.m_bPaused = true;
    xStatus.AdvanceTime(0.5f, &xStatus);
    EXPECT_EQ(xStatus.GetTriggers() & BIT_08, 0u);
    Tevra_AnimStatus xTweening = Make(TevraAnimationFlag_Tween, 1.0f);
    xTweening.m_fTime = 0.7f;
    EXPECT_EQ(xTweening.GetTriggers(), 0u);
}

TEST_F(Tevra_AnimStatusTest, EndsFinishTweenOutOrRunExtraPasses)
{
    // A play that ends at 2.0 makes two passes: the first wrap lowers the end to 1.0.
    Tevra_AnimStatus xTwice = Make(0);
    xTwice.m_fEndTime = 2.0f;
    f32 fPlayed = 0.0f;
    while (!xTwice.m_bFinished && fPlayed < 5.0f)
    {
        xTwice.AdvanceTime(0.3f, &xTwice);
        fPlayed += 0.3f;
    }
    // 0.3 s steps: 1.2 wraps to the loop start's side (0.6, end now 1.0), and 1.8 passes the end.
    EXPECT_NEAR(fPlayed, 1.8f, 1e-4f);
    EXPECT_EQ(xTwice.m_fTime, 1.0f);

    // Tweening out at the end: the clock stops at the end and the weight falls over 0.5 s; the step's overshoot
    // past the end already counts.
    Tevra_AnimStatus xOut = Make(TevraAnimationFlag_TweenOut);
    xOut.m_fTweenDuration = 0.5f;
    xOut.AdvanceTime(1.1f, &xOut);
    EXPECT_EQ(xOut.m_fTime, 1.0f);
    EXPECT_TRUE(xOut.m_bTweeningOut);
    EXPECT_FALSE(xOut.m_bFinished);
    EXPECT_NEAR(xOut.GetEffectiveWeight(), 0.8f, 1e-5f);
    xOut.AdvanceTime(0.2f, &xOut);
    EXPECT_EQ(xOut.m_fTime, 1.0f);
    EXPECT_NEAR(xOut.GetEffectiveWeight(), 0.4f, 1e-5f);
    xOut.AdvanceTime(0.25f, &xOut);
    EXPECT_TRUE(xOut.m_bFinished);
    EXPECT_EQ(xOut.GetEffectiveWeight(), 0.0f);

    // A plain end finishes at once; a reversed play ends at 0.
    Tevra_AnimStatus xPlain = Make(0);
    xPlain.AdvanceTime(1.5f, &xPlain);
    EXPECT_TRUE(xPlain.m_bFinished);
    EXPECT_EQ(xPlain.m_fTime, 1.0f);
}

TEST_F(Tevra_AnimStatusTest, DelaysWaitOrCatchUp)
{
    Tevra_AnimStatus xLate = Make(0);
    xLate.m_fStartDelay = 0.3f;
    xLate.AdvanceTime(0.2f, &xLate);
    EXPECT_EQ(xLate.m_fTime, 0.0f);
    xLate.AdvanceTime(0.2f, &xLate);
    EXPECT_NEAR(xLate.m_fTime, 0.1f, 1e-6f);

    // A negative delay joins a play that began earlier: the first step moves by the frame and the delay.
    Tevra_AnimStatus xEarly = Make(0);
    xEarly.m_fStartDelay = -0.5f;
    xEarly.AdvanceTime(0.1f, &xEarly);
    EXPECT_NEAR(xEarly.m_fTime, 0.6f, 1e-6f);

    // A synchronised status takes the primary's clock whatever its own step.
    Tevra_AnimStatus xPrimary = Make(TevraAnimationFlag_Loop);
    xPrimary.AdvanceTime(0.9f, &xPrimary);
    xPrimary.AdvanceTime(0.4f, &xPrimary);
    Tevra_AnimStatus xFollower = Make(TevraAnimationFlag_SyncWithPrimary);
    xFollower.AdvanceTime(0.05f, &xPrimary);
    EXPECT_EQ(xFollower.m_fTime, xPrimary.m_fTime);
    EXPECT_EQ(xFollower.m_fPreviousTime, xPrimary.m_fPreviousTime);
    EXPECT_EQ(xFollower.m_uWrapCount, 1);
}

TEST_F(Tevra_AnimStatusTest, MovementFollowsTheNaturalSpeedAndHeading)
{
    HC::Animation xStride;
    xStride.xName = "stride";
    xStride.fLength = 0.5f;
    xStride.fSpeed = 2.0f;
    xStride.fHeading = 1.5707964f; // along +x
    xStride.xTracks.push_back(YawTrack({{0.0f, 0.0f}}));
    LoadAnimation(xStride);
    Tevra_Hierarchy_Animation* pxStride = Tevra_Hierarchy_System::FindAnimationByName("stride");
    struct Case
    {
        const char* pcWhat;
        u32 uFlags;
        f32 fRequestedSpeed; // 0: the natural duration
        Tevra_Vector_3 xVelocity;
    };
    const Case axCases[] = {
        {"natural", 0, 0.0f, {2, 0, 0}},
        {"played at 3 a second", 0, 3.0f, {3, 0, 0}},
        {"reversed", TevraAnimationFlag_Reversed, 0.0f, {-2, 0, 0}},
        {"mirrored", TevraAnimationFlag_Mirrored, 0.0f, {-2, 0, 0}},
    };
    for (const Case& rxCase : axCases)
    {
        Tevra_AnimStatus xStatus;
        xStatus.Initialise(pxStride, rxCase.uFlags, 0.0f);
        xStatus.SetMovementSpeed(rxCase.fRequestedSpeed);
        Tevra_Vector_3 xVelocity;
        ASSERT_TRUE(xStatus.GetMovementVelocity(xVelocity)) << rxCase.pcWhat;
        ExpectVectorNear(xVelocity, rxCase.xVelocity, 1e-5f);
    }
}

TEST_F(Tevra_AnimStatusTest, AnInstanceBlendsTheMovementOfItsContributors)
{
    LoadSkin(HC::MakeChainSkin("one", 1));
    for (auto [pcName, fHeading, fSpeed] : {std::tuple{"east", 1.5707964f, 2.0f}, std::tuple{"north", 0.0f, 4.0f}})
    {
        HC::Animation xAnimation;
        xAnimation.xName = pcName;
        xAnimation.fHeading = fHeading;
        xAnimation.fSpeed = fSpeed;
        xAnimation.xTracks.push_back(YawTrack({{0.0f, 0.0f}}));
        LoadAnimation(xAnimation);
    }
    Tevra_Animation xAnimation("one");
    Tevra_Vector_3 xVelocity;
    EXPECT_FALSE(xAnimation.GetMovementVelocity(xVelocity)) << "nothing contributes yet";
    xAnimation.SetPrimaryAnimationWithFlags(Tevra_HashName("east"), TevraAnimationFlag_Movement, 0.0f, 0.0f);
    xAnimation.AddSecondaryAnimationByName("north", 0.5f, TevraAnimationFlag_Movement, 0.0f);
    // Halfway between the directions, halfway between the speeds.
    ASSERT_TRUE(xAnimation.GetMovementVelocity(xVelocity));
    ExpectVectorNear(xVelocity, {3.0f * 0.70710677f, 0, 3.0f * 0.70710677f}, 1e-5f);
}
