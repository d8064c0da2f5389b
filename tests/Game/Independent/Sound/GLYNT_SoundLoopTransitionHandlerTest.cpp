/*
 * Steps GLYNT_SoundLoopTransitionHandler through its fades on a clock moved by hand, and checks
 * its state, handles, volumes and positions after chosen steps. The handler holds a main sound
 * and, during a crossfade, one that is fading in, which becomes the main sound when the fade is
 * over. A request starts a fade and the updates that follow carry it on, so the tests count steps
 * to know how far it has come. Game time drives the fades, so a time scale of 0 halts them
 * although the clock runs on.
 */
#include "Game/Independent/Sound/GLYNT_SoundLoopTransitionHandler.h"
#include "Independent/Core/Tevra_Timers.h"
#include "PC/Sound/Tevra_OpenAL.h"
#include "Independent/Sound/SoundTestSupport.h"
#include "Support/AssertCapture.h"
#include "Support/FakeNetworkTransport.h"

#include <memory>

namespace
{
constexpr s32 IDLE = 200;
constexpr s32 RUNNING = 201;
constexpr s32 SPOOL_UP = 202;

using Handler = GLYNT_SoundLoopTransitionHandler;

class LoopTransition : public SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        ASSERT_TRUE(LoadSounds({{IDLE, 1, 0.5f, nullptr}, {RUNNING, 1, 0.5f, nullptr}, {SPOOL_UP, 1, 0.5f, nullptr}}));
        // The clock is held by pointer so that it can start after the base fixture is up and go
        // before that is torn down.
        m_pxClock = std::make_unique<TestClock>();
        // The scale is shared by the tests and one of them sets it to 0; at any value but 1 a step
        // would not last an eighth of a second.
        Tevra_Timers::SetGameTimeScale(1.0f);
        PlaceListener(Tevra_Vector_3(0, 0, 0));
        Frame();
    }
    void TearDown() override
    {
        m_pxClock.reset();
        SoundTest::TearDown();
    }

    // One frame of an eighth of a second, the handler updated at the position.
    void Step(Handler& rxHandler, const Tevra_Vector_3& xPosition = Tevra_Vector_3(1, 0, 0))
    {
        // The order matters: the clock moves, the timers turn that into frame time, then the
        // handler uses it. An eighth is exact in binary, so eight steps make exactly 1.0 and a
        // test can tell "at the end" from "past the end".
        m_pxClock->AdvanceMs(125);
        Tevra_Timers::UpdateFrameTime();
        rxHandler.Update(xPosition);
    }
    // Takes a sound handle, not a sound ID; SoundOf goes from such a handle to the ID.
    static f32 Volume(s32 iSound) { return Tevra_Sound_System::GetSoundVolume(iSound); }
    static s32 SoundOf(s32 iSound) { return Tevra_Sound_System::GetSoundID(iSound); }

    std::unique_ptr<TestClock> m_pxClock;
};
} // namespace

TEST_F(LoopTransition, ALoopCrossfadesIntoAnotherOverItsTime)
{
    Handler xHandler(6.0f, 20.0f);
    xHandler.PlayLoopingSound(Tevra_Vector_3(1, 0, 0), IDLE, 0.2f);
    EXPECT_EQ(xHandler.GetState(), Handler::GLYNT_SOUNDLOOP_STATE_LOOPING);
    // The loop already playing is asked for: nothing happens.
    xHandler.PlayLoopingSound(Tevra_Vector_3(1, 0, 0), IDLE, 0.2f);
    EXPECT_EQ(xHandler.GetFadingInSoundHandle(), -1);

    xHandler.PlayLoopingSound(Tevra_Vector_3(1, 0, 0), RUNNING, 1.0f);
    ASSERT_EQ(xHandler.GetState(), Handler::GLYNT_SOUNDLOOP_STATE_CROSSFADE_LOOP_TO_LOOP);
    // The new loop exists from the request on but is silent until an update raises it.
    EXPECT_EQ(Volume(xHandler.GetFadingInSoundHandle()), 0.0f);
    for (u32 u = 0; u < 4; ++u)
        Step(xHandler);
    // Halfway: both at 0.75.
    Step(xHandler);
    // The fifth step shows the fade at 0.5 s, so step n stands at (n - 1) x 0.125 s. A straight
    // fade would give 0.5 here; 0.75 is 1 - 0.5 x 0.5, which keeps the middle of the crossfade
    // louder.
    EXPECT_EQ(Volume(xHandler.GetMainSoundHandle()), 0.75f);
    EXPECT_EQ(Volume(xHandler.GetFadingInSoundHandle()), 0.75f);
    // At exactly the crossfade's time the old loop is still there; past it the new one plays alone.
    for (u32 u = 0; u < 4; ++u)
        Step(xHandler);
    EXPECT_EQ(xHandler.GetState(), Handler::GLYNT_SOUNDLOOP_STATE_CROSSFADE_LOOP_TO_LOOP);
    // The tenth step stands at 1.125 s, the first value greater than the crossfade's 1.0, so here
    // the old loop goes and the new one takes its place as main sound.
    Step(xHandler);
    EXPECT_EQ(xHandler.GetState(), Handler::GLYNT_SOUNDLOOP_STATE_LOOPING);
    EXPECT_EQ(SoundOf(xHandler.GetMainSoundHandle()), RUNNING);
    EXPECT_EQ(Volume(xHandler.GetMainSoundHandle()), 1.0f);
    EXPECT_EQ(xHandler.GetFadingInSoundHandle(), -1);
    EXPECT_EQ(Tevra_Sound_System::GetNumActiveSounds(), 1);
}

TEST_F(LoopTransition, ACrossfadeOfNoTimeSwitchesAtOnce)
{
    Handler xHandler(6.0f, 20.0f);
    xHandler.PlayLoopingSound(Tevra_Vector_3(1, 0, 0), IDLE, 0.0f);
    xHandler.PlayLoopingSound(Tevra_Vector_3(1, 0, 0), RUNNING, 0.0f);
    // One step has to be enough: with a time of 0 there is no stretch in which both loops play.
    Step(xHandler);
    EXPECT_EQ(xHandler.GetState(), Handler::GLYNT_SOUNDLOOP_STATE_LOOPING);
    EXPECT_EQ(SoundOf(xHandler.GetMainSoundHandle()), RUNNING);
    EXPECT_EQ(Volume(xHandler.GetMainSoundHandle()), 1.0f);
    EXPECT_EQ(Tevra_Sound_System::GetNumActiveSounds(), 1);
}

TEST_F(LoopTransition, AChangeGoesThroughItsTransitionSoundWhichRefusesOtherRequests)
{
    Handler xHandler(10.0f, 120.0f);
    // With no loop yet, a change is a plain start of the new loop.
    xHandler.ChangeLoopingSound(Tevra_Vector_3(1, 0, 0), SPOOL_UP, IDLE, 0.25f, 0.5f, 0.25f);
    EXPECT_EQ(xHandler.GetState(), Handler::GLYNT_SOUNDLOOP_STATE_LOOPING);
    EXPECT_EQ(SoundOf(xHandler.GetMainSoundHandle()), IDLE);

    // The times are, in order, the fade into SPOOL_UP, the stretch it plays alone and the fade
    // into RUNNING.
    xHandler.ChangeLoopingSound(Tevra_Vector_3(1, 0, 0), SPOOL_UP, RUNNING, 0.25f, 0.5f, 0.25f);
    EXPECT_EQ(xHandler.GetState(), Handler::GLYNT_SOUNDLOOP_STATE_CROSSFADE_TO_TRANSITION);
    EXPECT_EQ(SoundOf(xHandler.GetFadingInSoundHandle()), SPOOL_UP);
    {
        AssertCapture xCapture;
        xHandler.PlayLoopingSound(Tevra_Vector_3(1, 0, 0), IDLE, 0.2f);
        EXPECT_TRUE(xCapture.HasMessage("Already in a transition."));
        // The loop it is changing to is current already: no report.
        xCapture.Clear();
        // The times of 1 given here must not take effect either: the steps below still follow
        // 0.25, 0.5 and 0.25.
        xHandler.ChangeLoopingSound(Tevra_Vector_3(1, 0, 0), SPOOL_UP, RUNNING, 1, 1, 1);
        EXPECT_EQ(xCapture.Count(), 0u);
    }

    // A phase ends at the first step past its time. Counting a phase's first step as 0, the fade
    // of 0.25 is at 0, 0.125 and 0.25 for three steps, and the fourth, at 0.375, opens the
    // transition. That lasts five steps, 0 to 0.5, and the closing fade three again, so the
    // twelfth step loops.
    const s32 aeExpected[] = {Handler::GLYNT_SOUNDLOOP_STATE_CROSSFADE_TO_TRANSITION,
                              Handler::GLYNT_SOUNDLOOP_STATE_CROSSFADE_TO_TRANSITION,
                              Handler::GLYNT_SOUNDLOOP_STATE_CROSSFADE_TO_TRANSITION,
                              Handler::GLYNT_SOUNDLOOP_STATE_TRANSITION,
                              Handler::GLYNT_SOUNDLOOP_STATE_TRANSITION,
                              Handler::GLYNT_SOUNDLOOP_STATE_TRANSITION,
                              Handler::GLYNT_SOUNDLOOP_STATE_TRANSITION,
                              Handler::GLYNT_SOUNDLOOP_STATE_TRANSITION,
                              Handler::GLYNT_SOUNDLOOP_STATE_CROSSFADE_TO_LOOP,
                              Handler::GLYNT_SOUNDLOOP_STATE_CROSSFADE_TO_LOOP,
                              Handler::GLYNT_SOUNDLOOP_STATE_CROSSFADE_TO_LOOP,
                              Handler::GLYNT_SOUNDLOOP_STATE_LOOPING};
    // The transition sound moves with the object; the new loop starts where it was last placed.
    Tevra_Vector_3 xWhere(1, 0, 0);
    for (s32 eExpected : aeExpected)
    {
        xWhere.z += 1.0f;
        Step(xHandler, xWhere);
        // Since z grows by 1 a step from 0, the value printed on a failure is the number of the
        // step.
        EXPECT_EQ(xHandler.GetState(), eExpected) << xWhere.z;
        if (xHandler.GetState() == Handler::GLYNT_SOUNDLOOP_STATE_CROSSFADE_TO_LOOP)
        {
            EXPECT_EQ(SoundOf(xHandler.GetFadingInSoundHandle()), RUNNING);
            // Checked in the very step that starts the new loop as well, so it must begin at this
            // step's position and not at the one where the change was asked for.
            EXPECT_EQ(Tevra_Sound_System::GetSoundPosition(xHandler.GetFadingInSoundHandle()), xWhere);
        }
    }
    EXPECT_EQ(SoundOf(xHandler.GetMainSoundHandle()), RUNNING);
    EXPECT_EQ(Tevra_Sound_System::GetNumActiveSounds(), 1);
}

TEST_F(LoopTransition, NothingMovesWhileTheGameStandsStill)
{
    Handler xHandler(6.0f, 20.0f);
    xHandler.PlayLoopingSound(Tevra_Vector_3(1, 0, 0), IDLE, 0.0f);
    xHandler.PlayLoopingSound(Tevra_Vector_3(1, 0, 0), RUNNING, 0.5f);
    Tevra_Timers::SetGameTimeScale(0.0f);
    // The clock moves on 1.25 s, well past the crossfade's 0.5 s, and a new position is passed in.
    // The state, position and volume must all stay as they were.
    for (u32 u = 0; u < 10; ++u)
        Step(xHandler, Tevra_Vector_3(5, 0, 0));
    EXPECT_EQ(xHandler.GetState(), Handler::GLYNT_SOUNDLOOP_STATE_CROSSFADE_LOOP_TO_LOOP);
    EXPECT_EQ(Tevra_Sound_System::GetSoundPosition(xHandler.GetMainSoundHandle()), Tevra_Vector_3(1, 0, 0));
    EXPECT_EQ(Volume(xHandler.GetFadingInSoundHandle()), 0.0f);

    // The owner's pitch reaches both sounds at the next update of a running game.
    Tevra_Timers::SetGameTimeScale(1.0f);
    xHandler.m_fPitch = 1.5f;
    Step(xHandler, Tevra_Vector_3(5, 0, 0));
    EXPECT_EQ(Tevra_Sound_System::GetSoundPosition(xHandler.GetMainSoundHandle()), Tevra_Vector_3(5, 0, 0));
    // The sound system gets a frame of its own before the voice is read. The frequency expected is
    // 22050 x 1.5 = 33075.
    Frame();
    EXPECT_EQ(Tevra_DirectSound::GetVoiceInfo(Tevra_Sound_System::GetSoundVoice(xHandler.GetMainSoundHandle())).uFrequency,
              33075u);
}
