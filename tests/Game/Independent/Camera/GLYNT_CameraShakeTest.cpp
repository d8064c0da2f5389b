/*
 * Steps camera shakes through fixed frame times, first single ones and then several inside the
 * system that combines them. A single shake moves through its states by fading, by a kick's rise
 * and return, or by idling as a bob. The system takes over the shakes it is given and turns them
 * into position and rotation offsets, a ringing volume and an EQ level. Those results change on
 * Update, and a shake with a zero fade-in needs two system updates before it counts in full.
 */
#include "Game/Independent/Camera/GLYNT_CameraShake.h"
#include "Game/Independent/Camera/GLYNT_Camera_Shake_System.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(CameraShake, ZeroFadesCompleteOnTheNextUpdate)
{
    GLYNT_CameraShake xShake;
    // A zero duration leaves nothing to divide the elapsed time by, yet the weight has to land on
    // exactly 1, hence the exact comparison.
    xShake.FadeIn(0.0f);
    xShake.Update(0.01f);
    EXPECT_EQ(xShake.m_eState, GLYNT_CameraShake::STATE_FULL);
    EXPECT_EQ(xShake.m_fWeight, 1.0f);

    xShake.FadeOut(0.0f);
    xShake.Update(0.01f);
    EXPECT_EQ(xShake.m_eState, GLYNT_CameraShake::STATE_DONE);
    EXPECT_EQ(xShake.m_fWeight, 0.0f);

    // Fading out from nothing starts from full weight.
    GLYNT_CameraShake xFresh;
    xFresh.FadeOut(1.0f);
    xFresh.Update(0.25f);
    EXPECT_NEAR(xFresh.m_fWeight, 0.75f, 1e-6f);
}

TEST(CameraShake, KickRisesAndReturnsWithOrWithoutAReturnSpeed)
{
    struct Case
    {
        f32 fReturnSpeed;
        s32 iFramesToEnd;
    };
    // Speed 1, deceleration 10, 10 ms frames: the amplitude peaks at 0.055 after 0.1 s. Without a return speed it
    // falls back by the same curve (0.21 s in all); with 0.1 it comes back at that pace (0.1 + 0.55 s).
    const Case axCases[] = {{0.0f, 21}, {0.1f, 66}};
    // Stepped at 10 ms the speed runs 1.0, 0.9 down to 0.1; the sum 5.5 times 0.01 gives the peak
    // of 0.055. At a return speed of 0.1 that takes another 0.55 s, or 55 frames.
    for (const Case& rxCase : axCases)
    {
        GLYNT_CameraShake_Kick xKick;
        xKick.Start(1, 0, 0, 0, 0, 0, 1.0f, 10.0f, rxCase.fReturnSpeed);
        f32 fPeak = 0.0f;
        s32 iFrames = 0;
        // The frame limit keeps a kick that never finishes from hanging the test; the frame count
        // below then fails.
        while (xKick.m_eState != GLYNT_CameraShake::STATE_DONE && iFrames < 1000)
        {
            xKick.Update(0.01f);
            fPeak = std::max(fPeak, xKick.m_fScale);
            ++iFrames;
        }
        EXPECT_NEAR(fPeak, 0.055f, 0.001f) << rxCase.fReturnSpeed;
        EXPECT_NEAR(iFrames, rxCase.iFramesToEnd, 1) << rxCase.fReturnSpeed;
        EXPECT_EQ(xKick.m_fScale, 0.0f);
    }
}

TEST(CameraShake, BobNeverEndsUnlessAllowed)
{
    GLYNT_CameraShake_Bob xBob;
    xBob.FadeOut(0.0f);
    xBob.Update(0.01f);
    // A bob fades to idle and not to done, so the system does not destroy it.
    EXPECT_EQ(xBob.m_eState, GLYNT_CameraShake::STATE_IDLE);
    xBob.m_bMayFinish = true;
    xBob.FadeOut(0.0f);
    xBob.Update(0.01f);
    EXPECT_EQ(xBob.m_eState, GLYNT_CameraShake::STATE_DONE);
}

TEST(CameraShakeSystem, ViewRelativeSwayBecomesATurnTowardsTheAimPoint)
{
    GLYNT_Camera_Shake_System xSystem(false);
    GLYNT_CameraShake* pxShake = new GLYNT_CameraShake;
    pxShake->m_bViewRelative = true;
    pxShake->m_xPositionOffset = Tevra_Vector_3(0.1f, 0.0f, 0.0f);
    pxShake->FadeIn(0.0f);
    xSystem.AddShake(pxShake);
    xSystem.Update(0.01f, 50.0f); // fading in: weight 0
    xSystem.Update(0.01f, 50.0f); // full
    // An offset of 0.1 m at 50 m is an angle of about 0.002, and half of it, with the sign
    // reversed, becomes the yaw.
    EXPECT_NEAR(xSystem.GetRotationOffset().y, -0.5f * std::atan2(0.1f, 50.0f), 1e-6f);
    EXPECT_EQ(xSystem.GetRotationOffset().x, 0.0f);
}

TEST(CameraShakeSystem, ViewDistanceFollowsTheAimOnlyPastOneMetreAndNotBelowFive)
{
    GLYNT_Camera_Shake_System xSystem(false);
    // An aim 0.9 m away from the current 50 m changes nothing. At 40 m, half a second covers half
    // the gap, giving 45.
    xSystem.Update(0.5f, 50.9f);
    EXPECT_EQ(xSystem.GetViewDistance(), 50.0f);
    xSystem.Update(0.5f, 40.0f);
    EXPECT_NEAR(xSystem.GetViewDistance(), 45.0f, 1e-5f);
    for (int i = 0; i < 200; ++i)
        xSystem.Update(0.5f, 0.0f);
    EXPECT_GE(xSystem.GetViewDistance(), 5.0f);
    // The one-metre tolerance holds near the floor too, so the distance may settle up to a metre
    // above 5.
    EXPECT_LT(xSystem.GetViewDistance(), 6.01f);
}

TEST(CameraShakeSystem, DeafnessAddsUpButStaysWithinItsLimits)
{
    AssertCapture xCapture; // no sound bank here: the ringing cannot start
    GLYNT_Camera_Shake_System xSystem(false);
    GLYNT_CameraShake* apxShakes[3];
    for (GLYNT_CameraShake*& rpxShake : apxShakes)
    {
        rpxShake = new GLYNT_CameraShake;
        rpxShake->m_bDeafens = true;
        rpxShake->m_fScale = 2.0f;
        rpxShake->FadeIn(0.0f);
        xSystem.AddShake(rpxShake);
    }
    xSystem.Update(0.01f, 50.0f);
    xSystem.Update(0.01f, 50.0f);
    // 3 x 2 x 0.2 = 1.2: clamped.
    EXPECT_NEAR(xSystem.GetRingingVolume(), 1.0f / 3.0f, 1e-6f);
    EXPECT_EQ(xSystem.GetEQLevel(), 1.0f);

    xSystem.RemoveShake(apxShakes[0]);
    xSystem.RemoveShake(apxShakes[1]);
    xSystem.Update(0.01f, 50.0f);
    // One shake is left: 2 x 0.2 = 0.4, and the ringing takes a third of that.
    EXPECT_NEAR(xSystem.GetRingingVolume(), 0.4f / 3.0f, 1e-6f);
    EXPECT_NEAR(xSystem.GetEQLevel(), 0.4f, 1e-6f);

    xSystem.DropNonPersistent();
    EXPECT_EQ(xSystem.GetNumShakes(), 0u);
    xSystem.Update(0.01f, 50.0f);
    EXPECT_EQ(xSystem.GetRingingVolume(), 0.0f);
    EXPECT_EQ(xSystem.GetEQLevel(), 0.0f);
}

TEST(CameraShakeSystem, PersistentShakesSurviveAndDoneShakesAreDestroyed)
{
    GLYNT_Camera_Shake_System xSystem(false);
    GLYNT_CameraShake_Bob* pxBob = new GLYNT_CameraShake_Bob;
    pxBob->m_bPersistent = true;
    xSystem.AddShake(pxBob);
    GLYNT_CameraShake_Kick* pxKick = new GLYNT_CameraShake_Kick;
    pxKick->Start(0, 0, 1, 0, 0, 0, 1.0f, 10.0f, 0.0f);
    xSystem.AddShake(pxKick);
    xSystem.Update(0.01f, 50.0f);
    EXPECT_GT(xSystem.GetPositionOffset().z, 0.0f);
    // Thirty more frames of 10 ms outlast the 21 frames this kick needs.
    for (int i = 0; i < 30; ++i)
        xSystem.Update(0.01f, 50.0f);
    EXPECT_EQ(xSystem.GetNumShakes(), 1u); // the kick ended by itself
    xSystem.DropNonPersistent();
    EXPECT_EQ(xSystem.GetNumShakes(), 1u);
}
