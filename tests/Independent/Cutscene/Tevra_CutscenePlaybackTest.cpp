// Cutscene playback: the system's playing set, the clock's end and loop, skips, the music pause, subtitles and the
// letterbox, events firing as the clock passes them, and the camera actor writing the camera table.

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Cutscene/Tevra_Cutscene.h"
#include "Independent/Cutscene/Tevra_Cutscene_Actor.h"
#include "Independent/Cutscene/Tevra_Cutscene_Event.h"
#include "Independent/Cutscene/Tevra_Cutscene_System.h"
#include "Independent/Cutscene/Tevra_Cutscene_Track.h"
#include "Independent/Sound/Tevra_MetaMusic_System.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// A cutscene that counts its end messages.
class PlaybackTestCutscene : public Tevra_Cutscene
{
public:
    explicit PlaybackTestCutscene(const char* pcName) : Tevra_Cutscene(pcName) {}
    // The base version is not called; the count lets a test tell a run to the end from a plain
    // Finish.
    void OnEnd() override { ++m_uEnds; }
    u32 m_uEnds = 0;
};

// An event that writes its number into a log when it fires.
class PlaybackTestEvent : public Tevra_Cutscene_Event
{
public:
    // The log is borrowed, not owned, so it must outlive the last Fire. The number identifies the
    // event in the log, whatever its index in the cutscene.
    PlaybackTestEvent(Tevra_Cutscene* pxCutscene, f32 fTime, std::vector<int>* pxLog, int iNumber, u32 uFlags = 0)
        : Tevra_Cutscene_Event(TCET_Reserved8, pxCutscene), m_pxLog(pxLog), m_iNumber(iNumber)
    {
        m_fTriggerTime = fTime;
        m_uFlags = uFlags;
    }
    void Fire(Tevra_Cutscene* pxCutscene) override
    {
        // The base Fire still runs; the log entry is added to its work and does not replace it.
        Tevra_Cutscene_Event::Fire(pxCutscene);
        m_pxLog->push_back(m_iNumber);
    }

private:
    std::vector<int>* m_pxLog;
    int m_iNumber;
};

// An actor of a kind on a straight track from a to b over 0..fSeconds.
Tevra_Cutscene_Actor* PlaybackTestActor(Tevra_Cutscene* pxCutscene, s32 iType, const Tevra_Vector_3& xA,
                                        const Tevra_Vector_3& xB, f32 fSeconds = 1.0f)
{
    Tevra_Cutscene_Actor* pxActor = Tevra_Cutscene_Actor::Create(iType, pxCutscene);
    Tevra_CutsceneTrackRecord xRecord;
    // The four arrays run in parallel, one entry per track point, so each needs exactly two here.
    // The straight flag sits on the first point, where the only stretch begins. Positions then
    // follow time evenly: from x 0 to 2 over 2 s, the actor is at 1.75 after 1.75 s.
    xRecord.m_axPositions = {xA, xB};
    xRecord.m_afTimes = {0.0f, fSeconds};
    xRecord.m_auPivotFlags = {Tevra_Cutscene_Track::PIVOT_STRAIGHT, 0};
    xRecord.m_axRotations.assign(2, Tevra_Quat());
    auto pxTrack = std::make_unique<Tevra_Cutscene_Track>();
    // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and this function has
    // to return the actor.
    EXPECT_TRUE(pxTrack->SetFromRecord(xRecord));
    // The actor takes over the track here, so pxTrack is empty afterwards.
    pxActor->AddTrack(std::move(pxTrack));
    pxCutscene->AddActor(pxActor);
    return pxActor;
}

class CutscenePlaybackTest : public ::testing::Test
{
protected:
    // The system's state is static and outlives a test. Without the reset, cutscenes of one test
    // would still be registered in the next, and a repeated name would be refused.
    void TearDown() override { Tevra_Cutscene_System::Reset(); }

    // A cutscene owned by the system.
    PlaybackTestCutscene* MakeCutscene(const char* pcName, f32 fDuration, u32 uFlags = 0)
    {
        // Allocated with TEVRA_NEW because the system takes ownership on a successful add. The
        // returned pointer is only for use until the next Reset, and tests must not delete it.
        PlaybackTestCutscene* pxCutscene = TEVRA_NEW PlaybackTestCutscene(pcName);
        pxCutscene->SetDuration(fDuration);
        pxCutscene->SetFlags(uFlags);
        EXPECT_TRUE(Tevra_Cutscene_System::AddCutscene(pxCutscene));
        return pxCutscene;
    }
};
} // namespace

TEST_F(CutscenePlaybackTest, TheSystemKeepsOneCutscenePerNameAndOnlyUpdatesChangeThePlayingSet)
{
    PlaybackTestCutscene* pxCutscene = MakeCutscene("Intro", 5.0f);
    // This one can live on the stack because the add has to be refused, which leaves it with the
    // test.
    PlaybackTestCutscene xSameName("Intro");
    EXPECT_FALSE(Tevra_Cutscene_System::AddCutscene(&xSameName));
    EXPECT_EQ(Tevra_Cutscene_System::FindCutsceneByName("Intro"), pxCutscene);

    // Started and finished between two updates: never in the playing set.
    pxCutscene->Start();
    pxCutscene->Finish();
    Tevra_Cutscene_System::Update();
    EXPECT_EQ(Tevra_Cutscene_System::GetNumberOfPlayingCutscenes(), 0u);

    pxCutscene->Start();
    // Start alone does not touch the set; the system's next Update takes the cutscene in, and
    // likewise takes it out after a Finish.
    EXPECT_FALSE(Tevra_Cutscene_System::IsInPlayingSet(pxCutscene));
    Tevra_Cutscene_System::Update();
    EXPECT_TRUE(Tevra_Cutscene_System::IsInPlayingSet(pxCutscene));
    // Restarted within a frame (a finish, then a start): it stays in the set.
    pxCutscene->Start();
    Tevra_Cutscene_System::Update();
    EXPECT_TRUE(Tevra_Cutscene_System::IsInPlayingSet(pxCutscene));
    pxCutscene->Finish();
    Tevra_Cutscene_System::Update();
    EXPECT_FALSE(Tevra_Cutscene_System::IsInPlayingSet(pxCutscene));
}

TEST_F(CutscenePlaybackTest, ASkipEndsCameraCutscenesAndLeavesTheOthersRunning)
{
    PlaybackTestCutscene* pxCamera = MakeCutscene("Camera", 10.0f, Tevra_Cutscene::FLAG_CONTROLS_CAMERA);
    PlaybackTestActor(pxCamera, Tevra_Cutscene_Actor::CAMERA, {0.0f, -2.0f, 0.0f}, {0.0f, -2.0f, 5.0f});
    // It is made without the controls-camera flag, yet the skip below has to end it too. Its
    // duration of 0 makes it open-ended, so there is no end time for the skip to run to.
    PlaybackTestCutscene* pxOpen = MakeCutscene("OpenCamera", 0.0f);
    PlaybackTestActor(pxOpen, Tevra_Cutscene_Actor::CAMERA, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    PlaybackTestCutscene* pxMarker = MakeCutscene("Marker", 10.0f);
    PlaybackTestActor(pxMarker, Tevra_Cutscene_Actor::MARKER, {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    for (Tevra_Cutscene* pxCutscene : {static_cast<Tevra_Cutscene*>(pxCamera), static_cast<Tevra_Cutscene*>(pxOpen),
                                       static_cast<Tevra_Cutscene*>(pxMarker)})
        pxCutscene->Start();
    // Brings the three started cutscenes into the playing set before the skip.
    Tevra_Cutscene_System::Update();
    EXPECT_TRUE(Tevra_Cutscene_System::IsCameraCutscenePlaying());
    EXPECT_TRUE(Tevra_Cutscene_System::IsCutsceneControllingCamera());

    Tevra_Cutscene_System::SkipPlayingCutscenes();
    // The timed one ran to its end and sent its end messages; the open-ended one finished without them.
    EXPECT_FALSE(pxCamera->IsPlaying());
    EXPECT_EQ(pxCamera->m_uEnds, 1u);
    // The skip moved the clock on to the full duration and did not leave it where it stood.
    EXPECT_EQ(pxCamera->GetTimer(), 10.0f);
    EXPECT_FALSE(pxOpen->IsPlaying());
    EXPECT_EQ(pxOpen->m_uEnds, 0u);
    EXPECT_TRUE(pxMarker->IsPlaying());
    // The marker cutscene still plays but does not count as a camera cutscene.
    EXPECT_FALSE(Tevra_Cutscene_System::IsCameraCutscenePlaying());

    // A reset finishes what still plays.
    Tevra_Cutscene_System::Reset();
    // The system owned all three cutscenes, so the pointers above must not be used from here on.
    EXPECT_EQ(Tevra_Cutscene_System::GetNumberOfCutscenes(), 0u);
    EXPECT_EQ(Tevra_Cutscene_System::GetNumberOfPlayingCutscenes(), 0u);
}

TEST_F(CutscenePlaybackTest, TheEndComesOnTheUpdateAfterTheClockReachesTheDuration)
{
    PlaybackTestCutscene* pxCutscene = MakeCutscene("Timed", 1.0f);
    pxCutscene->Start();
    pxCutscene->Update(0.6f);
    // 0.6 + 0.6 would be 1.2, but the clock is held at the duration of 1.0. The cutscene still
    // counts as playing, and no end message has gone out.
    pxCutscene->Update(0.6f);
    EXPECT_EQ(pxCutscene->GetTimer(), 1.0f);
    EXPECT_TRUE(pxCutscene->IsPlaying());
    EXPECT_EQ(pxCutscene->m_uEnds, 0u);
    // Any further step will do: the clock already stands at the duration, so this update ends the
    // cutscene and calls OnEnd once.
    pxCutscene->Update(0.1f);
    EXPECT_FALSE(pxCutscene->IsPlaying());
    EXPECT_EQ(pxCutscene->m_uEnds, 1u);

    // Open-ended: it never ends by itself, and a skip ends it without the end messages.
    PlaybackTestCutscene* pxOpen = MakeCutscene("Open", 0.0f);
    pxOpen->Start();
    // A duration of 0 means no end, so even 100 s leave it playing.
    for (int i = 0; i < 100; ++i)
        pxOpen->Update(1.0f);
    EXPECT_TRUE(pxOpen->IsPlaying());
    pxOpen->Skip();
    EXPECT_FALSE(pxOpen->IsPlaying());
    EXPECT_EQ(pxOpen->m_uEnds, 0u);
}

TEST_F(CutscenePlaybackTest, ALoopPassesOnlyTheRemainderOfALongStep)
{
    PlaybackTestCutscene* pxCutscene = MakeCutscene("Loop", 2.0f, Tevra_Cutscene::FLAG_LOOP);
    // The track lasts as long as the cutscene and covers one unit a second, so the marker's x
    // equals its local time.
    Tevra_Cutscene_Actor* pxMarker = PlaybackTestActor(pxCutscene, Tevra_Cutscene_Actor::MARKER, {0.0f, 0.0f, 0.0f},
                                                       {2.0f, 0.0f, 0.0f}, 2.0f);
    pxCutscene->Start();
    pxCutscene->Update(0.5f);
    pxCutscene->Update(5.25f); // 5.75 s: two whole loops and 1.75 s
    EXPECT_TRUE(pxCutscene->IsPlaying());
    EXPECT_FLOAT_EQ(pxCutscene->GetTimer(), 1.75f);
    // The actor has to wrap together with the clock: 5.75 less two loops of 2 is 1.75 for both,
    // and the position follows. If only the clock wrapped, the marker would sit at the end of its
    // track, at x 2.
    EXPECT_FLOAT_EQ(pxMarker->GetLocalTime(), 1.75f);
    EXPECT_NEAR(pxMarker->GetPosition().x, 1.75f, 1e-4f);
    // Going round a loop is not an end, so OnEnd stays uncalled.
    EXPECT_EQ(pxCutscene->m_uEnds, 0u);
}

TEST_F(CutscenePlaybackTest, AnActorWithoutTracksStaysNowhereAndAFrozenOneKeepsItsTime)
{
    PlaybackTestCutscene* pxCutscene = MakeCutscene("Actors", 0.0f);
    Tevra_Cutscene_Actor* pxIdle = Tevra_Cutscene_Actor::Create(Tevra_Cutscene_Actor::MARKER, pxCutscene);
    pxCutscene->AddActor(pxIdle);
    Tevra_Cutscene_Actor* pxFrozen = PlaybackTestActor(pxCutscene, Tevra_Cutscene_Actor::MARKER, {0.0f, 0.0f, 0.0f},
                                                       {4.0f, 0.0f, 0.0f}, 4.0f);
    pxFrozen->SetFlags(Tevra_Cutscene_Actor::FLAG_FROZEN);
    pxCutscene->Start();
    pxCutscene->Update(2.0f);
    // With no track to place it, the actor keeps the NOWHERE position even after an update.
    EXPECT_EQ(pxIdle->GetPosition().x, Tevra_Cutscene_Actor::NOWHERE);
    // The clock is at 2 s, where the marker would be at x 2 if it were not frozen. Its local time
    // stays 0, so it holds the track's first point.
    EXPECT_EQ(pxFrozen->GetLocalTime(), 0.0f);
    EXPECT_EQ(pxFrozen->GetPosition().x, 0.0f);
    // No guid is set on either actor here; the lookup of 999 gives the one added first.
    EXPECT_EQ(Tevra_Cutscene_System::FindActorByGuid(999), pxIdle);
}

TEST_F(CutscenePlaybackTest, TheMusicPauseCountReturnsWhereItWasAndARefusedSoundtrackPlaysSilent)
{
    AssertCapture xAsserts;
    InputRefusalCapture xRefusals;
    // The count is shared by the whole program, so the test compares with the value found here and
    // does not expect 0.
    const s32 iBefore = Tevra_MetaMusic_System::GetMusicPauseCount();
    PlaybackTestCutscene* pxCutscene = MakeCutscene("Sound", 2.0f);
    // A path that climbs out of its folder, which Start has to refuse.
    pxCutscene->SetSoundTrack("..\\..\\secret\\file");
    pxCutscene->Start();
    EXPECT_EQ(Tevra_MetaMusic_System::GetMusicPauseCount(), iBefore + 1);
    // A refused file still counts as a playing soundtrack, and the music stays paused for it; only
    // the stream is missing, shown by -1.
    EXPECT_TRUE(Tevra_Cutscene_System::IsPlayingSoundTrack());
    EXPECT_EQ(pxCutscene->GetSoundTrackStream(), -1);
    EXPECT_GE(xRefusals.Count(), 1u);
    // Silent, the clock is not held.
    pxCutscene->Update(0.5f);
    pxCutscene->Update(0.5f);
    EXPECT_EQ(pxCutscene->GetTimer(), 1.0f);
    pxCutscene->Finish();
    // The second Finish must change nothing. If it gave the pause back again, the count would end
    // one below iBefore.
    pxCutscene->Finish();
    EXPECT_EQ(Tevra_MetaMusic_System::GetMusicPauseCount(), iBefore);
    EXPECT_FALSE(Tevra_Cutscene_System::IsPlayingSoundTrack());
}

TEST_F(CutscenePlaybackTest, SubtitlesFadeInAndOutOverAQuarterSecond)
{
    PlaybackTestCutscene* pxCutscene = MakeCutscene("Words", 0.0f);
    pxCutscene->Start();
    pxCutscene->ShowSubtitle(0x1234, 2.0f);
    const struct
    {
        f32 fTime;
        // The fade is the time since the start or the time left, whichever is less, over 0.25 and
        // at most 1. At 0.125 s that is 0.125 / 0.25 = 0.5; at 1.875 s the same 0.125 s are left.
        // The times must rise, as the loop steps by their differences, and all are exact in
        // binary, so the last step lands on 2.0 and not beyond.
        f32 fFade;
    } axCases[] = {{0.0f, 0.0f}, {0.125f, 0.5f}, {0.25f, 1.0f}, {1.0f, 1.0f}, {1.875f, 0.5f}, {2.0f, 0.0f}};
    f32 fNow = 0.0f;
    for (const auto& rxCase : axCases)
    {
        pxCutscene->Update(rxCase.fTime - fNow);
        fNow = rxCase.fTime;
        // No fade is ever -1, so the check also shows that the call wrote its result.
        f32 fFade = -1.0f;
        EXPECT_EQ(pxCutscene->GetCurrentSubtitle(fFade), 0x1234u) << rxCase.fTime;
        EXPECT_NEAR(fFade, rxCase.fFade, 1e-5f) << rxCase.fTime;
    }
    // At exactly 2.0 s the subtitle was still there with a fade of 0; it goes only once its time
    // is passed.
    pxCutscene->Update(0.01f);
    f32 fFade = -1.0f;
    EXPECT_EQ(pxCutscene->GetCurrentSubtitle(fFade), 0u);
}

TEST(CutsceneLetterboxTest, TheBarsTakeWhatTheScreenHasBeyondTwoPointThreeFiveAndNeverGoNegative)
{
    const struct
    {
        f32 fAspect;
        // The share of the height for one bar: (1 - aspect / 2.35) / 2. For 16:9 that is (1 -
        // 0.7565) / 2, about 0.1217. At 2.35 or wider there is nothing to cover, and an aspect of
        // 0 gives 0 where the formula would give 0.5.
        f32 fFraction;
    } axCases[] = {{1024.0f / 768.0f, 0.21631206f}, {16.0f / 9.0f, 0.12174941f}, {2.35f, 0.0f}, {3.0f, 0.0f}, {0.0f, 0.0f}};
    for (const auto& rxCase : axCases)
        EXPECT_NEAR(Tevra_Cutscene_Event::GetLetterboxFraction(rxCase.fAspect), rxCase.fFraction, 1e-6f) << rxCase.fAspect;
    // 166 of 768 rows at 4:3.
    EXPECT_EQ(static_cast<int>(Tevra_Cutscene_Event::GetLetterboxFraction(1024.0f / 768.0f) * 768.0f + 0.5f), 166);
}

TEST_F(CutscenePlaybackTest, AJumpFiresEveryPassedEventOnceInOrderAndAdvancingPassesOverMarkedOnes)
{
    std::vector<int> xLog;
    PlaybackTestCutscene* pxCutscene = MakeCutscene("Events", 10.0f);
    pxCutscene->AddEvent(TEVRA_NEW PlaybackTestEvent(pxCutscene, 1.0f, &xLog, 1));
    pxCutscene->AddEvent(TEVRA_NEW PlaybackTestEvent(pxCutscene, 2.0f, &xLog, 2, Tevra_Cutscene_Event::FLAG_NOT_WHILE_ADVANCING));
    pxCutscene->AddEvent(TEVRA_NEW PlaybackTestEvent(pxCutscene, 3.0f, &xLog, 3));
    pxCutscene->AddEvent(TEVRA_NEW PlaybackTestEvent(pxCutscene, 8.0f, &xLog, 4));
    pxCutscene->Start();
    // One step from 0 to 5 passes three events. The marked second one fires too, since a plain
    // Update is not advancing.
    pxCutscene->Update(5.0f);
    EXPECT_EQ(xLog, (std::vector<int>{1, 2, 3}));
    // The clock is at 6: the passed events must not fire again, and the one at 8 s is not due yet.
    pxCutscene->Update(1.0f);
    EXPECT_EQ(xLog, (std::vector<int>{1, 2, 3}));

    // Advancing past them after a restart: the marked event counts as fired but does not fire.
    xLog.clear();
    pxCutscene->AdvanceToTime(0.5f); // back in time: a restart
    // The restart cleared the fired marks, so the events at 1, 3 and 8 s fire anew while the one
    // at 2 s is passed over.
    pxCutscene->AdvanceToTime(9.0f);
    EXPECT_EQ(xLog, (std::vector<int>{1, 3, 4}));
    EXPECT_TRUE(pxCutscene->GetEvent(1)->HasFired());

    // An event of activator 2 fires only while bit 1 is set.
    xLog.clear();
    PlaybackTestEvent* pxVariant = TEVRA_NEW PlaybackTestEvent(pxCutscene, 9.5f, &xLog, 5);
    pxVariant->SetVariant(2);
    pxCutscene->AddEvent(pxVariant);
    // 0x1 sets bit 0 only, so bit 1, which variant 2 needs, is clear.
    pxCutscene->SetActivatorValue(0x1);
    pxCutscene->Start();
    // Start put the clock back to 0, so this one step passes all five events. The fifth, at 9.5 s,
    // stays out of the log because of its variant alone.
    pxCutscene->Update(9.6f);
    EXPECT_EQ(xLog, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(CutscenePlaybackTest, ALoopBackAtTenToZeroRepeatsTheStretchEveryTenSeconds)
{
    std::vector<int> xLog;
    PlaybackTestCutscene* pxCutscene = MakeCutscene("LoopBack", 0.0f);
    pxCutscene->AddEvent(TEVRA_NEW PlaybackTestEvent(pxCutscene, 3.0f, &xLog, 3));
    Tevra_Cutscene_Event* pxLoopBack = Tevra_Cutscene_Event::Create(TCET_LoopBack, pxCutscene);
    Tevra_CutsceneEventRecord xRecord;
    xRecord.m_iType = TCET_LoopBack;
    xRecord.m_fTriggerTime = 10.0f;
    // Trigger time and length are both 10, so the stretch repeated is 0 to 10 s, and the event at
    // 3 s lies inside it.
    xRecord.m_fLoopLength = 10.0f;
    xRecord.m_iLoopEventIndex = -1;
    pxLoopBack->ReadRecord(xRecord);
    pxCutscene->AddEvent(pxLoopBack);
    pxCutscene->Start();
    std::vector<f32> xFiredAt;
    for (int iStep = 1; iStep <= 400; ++iStep)
    {
        // A longer log after the step means the event fired in it, and the clock is then noted.
        const std::size_t uBefore = xLog.size();
        pxCutscene->Update(0.1f);
        if (xLog.size() != uBefore)
            xFiredAt.push_back(pxCutscene->GetTimer());
    }
    // 400 steps of 0.1 s make 40 s, with room for firings at 3, 13, 23 and 33 s.
    ASSERT_EQ(xFiredAt.size(), 4u);
    for (std::size_t u = 0; u < xFiredAt.size(); ++u)
        EXPECT_NEAR(xFiredAt[u], 3.0f + 10.0f * static_cast<f32>(u), 0.11f);
}

TEST_F(CutscenePlaybackTest, TheFirstCameraToStartWritesTheCameraTableUntilACutMovesIt)
{
    PlaybackTestCutscene* pxCutscene = MakeCutscene("Cameras", 0.0f);
    // Both track points are the same, so each camera stands still and its position can be compared
    // exactly at any time.
    Tevra_Cutscene_Actor* pxFirst =
        PlaybackTestActor(pxCutscene, Tevra_Cutscene_Actor::CAMERA, {1.0f, -2.0f, 3.0f}, {1.0f, -2.0f, 3.0f});
    Tevra_Cutscene_Actor* pxSecond =
        PlaybackTestActor(pxCutscene, Tevra_Cutscene_Actor::CAMERA, {7.0f, -1.0f, 0.0f}, {7.0f, -1.0f, 0.0f});
    pxCutscene->Start();
    // Start already chooses the camera, before any update.
    EXPECT_EQ(pxCutscene->GetCurrentCameraActor(), pxFirst);
    pxCutscene->Update(0.1f);
    EXPECT_EQ(Tevra_Camera::GetCurrent().m_xPosition, Tevra_Vector_3(1.0f, -2.0f, 3.0f));

    Tevra_Cutscene_Event* pxCut = Tevra_Cutscene_Event::Create(TCET_CameraCut, pxCutscene);
    Tevra_CutsceneEventRecord xRecord;
    xRecord.m_iType = TCET_CameraCut;
    // An index into the cutscene's actors, so 1 is the second camera added.
    xRecord.m_iTargetActor = 1;
    pxCut->ReadRecord(xRecord);
    // Fired by hand, without being added to the cutscene, so the test still owns the event and
    // deletes it itself.
    pxCut->Fire(pxCutscene);
    TEVRA_DELETE(pxCut);
    // The position is read after one more update, which writes the new camera's place into the
    // table.
    pxCutscene->Update(0.1f);
    EXPECT_EQ(pxCutscene->GetCurrentCameraActor(), pxSecond);
    EXPECT_EQ(Tevra_Camera::GetCurrent().m_xPosition, Tevra_Vector_3(7.0f, -1.0f, 0.0f));
}

TEST_F(CutscenePlaybackTest, ACameraCutsceneGivesTheViewAndItsFieldOfViewBackAtItsFinish)
{
    // Sets a known view, with a field of view of 1 radian, to compare with after each finish.
    Tevra_Camera::SetCurrentCamera(0);
    Tevra_Camera::SetPosition({2.0f, -1.7f, -5.0f});
    Tevra_Camera::SetProjectionVertical(1.0f, 1.0f);
    PlaybackTestCutscene* pxCutscene = MakeCutscene("View", 4.0f);
    PlaybackTestActor(pxCutscene, Tevra_Cutscene_Actor::CAMERA, {1.0f, -2.0f, 3.0f}, {5.0f, -2.0f, 3.0f});
    pxCutscene->Start();
    pxCutscene->Update(0.5f);
    // Half a second along a one-second track from x 1 to 5 is x 3.
    EXPECT_EQ(Tevra_Camera::GetCurrent().m_xPosition, Tevra_Vector_3(3.0f, -2.0f, 3.0f));
    EXPECT_GT(std::abs(Tevra_Camera::GetFOV() - 1.0f), 0.01f); // the actor's own field of view

    // Skipped as it ends, or at once: either way the view before it comes back.
    pxCutscene->Skip();
    // ASSERT, because the view is only given back at the finish; the checks below would mean
    // nothing if it still played.
    ASSERT_FALSE(pxCutscene->IsPlaying());
    EXPECT_EQ(Tevra_Camera::GetCurrent().m_xPosition, Tevra_Vector_3(2.0f, -1.7f, -5.0f));
    EXPECT_NEAR(Tevra_Camera::GetFOV(), 1.0f, 1e-5f);
    pxCutscene->Start();
    // No update comes between Start and Skip, so giving the view back cannot depend on the
    // cutscene having run a frame.
    pxCutscene->Skip();
    EXPECT_EQ(Tevra_Camera::GetCurrent().m_xPosition, Tevra_Vector_3(2.0f, -1.7f, -5.0f));
    EXPECT_NEAR(Tevra_Camera::GetFOV(), 1.0f, 1e-5f);
}
