#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Sound/Tevra_Music.h"
#include "Independent/Sound/Tevra_MusicMessages.h"
#include "Independent/Sound/Tevra_Project_Sound.h"
#include "SoundTestSupport.h"
#include "Support/AssertCapture.h"
#include "tools/ContentWriter/Tevra_StreamContent.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
u64 s_uFakeCounter = 0;
u64 FakeCounter()
{
    return s_uFakeCounter;
}

const char* const s_apcTracks[] = {"", "One.wav", "Two.wav", "Short.wav"};

// The music player over the real stream slots, with its track files in a data folder of the test's own and the
// real frame time driven by a fake clock.
class MusicTest : public SoundTest
{
protected:
    void SetUp() override
    {
        std::vector<s16> xLong;
        Tevra_StreamContent::AppendTone(xLong, 4.0f, 330.0f, 0.5f);
        std::vector<s16> xShort;
        Tevra_StreamContent::AppendTone(xShort, 0.25f, 330.0f, 0.5f);
        const std::vector<u8> xLongFile = Tevra_StreamContent::EncodeFlac(xLong);
        m_xFolder.WriteFile("sounds/music/One.bik", xLongFile);
        m_xFolder.WriteFile("sounds/music/Two.bik", xLongFile);
        m_xFolder.WriteFile("sounds/music/Short.bik", Tevra_StreamContent::EncodeFlac(xShort));
        m_xPreviousRoot = Tevra_PlatformPath::GetDataRoot() ? Tevra_PlatformPath::GetDataRoot() : "";
        Tevra_PlatformPath::SetDataRoot(m_xFolder.Path().c_str());
        m_xPreviousHooks = Tevra_Project_Sound::GetHooks();
        Tevra_Project_Sound::Hooks xHooks;
        xHooks.ppcMusicTracks = s_apcTracks;
        xHooks.iNumMusicTracks = 4;
        Tevra_Project_Sound::SetHooks(xHooks);
        s_uFakeCounter = 1000000000u;
        Tevra_PlatformClock::SetCounterOverride(FakeCounter);
        Tevra_Timers::Initialise();
        SoundTest::SetUp();
    }
    void TearDown() override
    {
        SoundTest::TearDown();
        Tevra_Timers::Shutdown();
        Tevra_PlatformClock::SetCounterOverride(nullptr);
        Tevra_Project_Sound::SetHooks(m_xPreviousHooks);
        Tevra_PlatformPath::SetDataRoot(m_xPreviousRoot.c_str());
    }

    // Frames of at most 0.1 s of real time (the timers take a longer frame as 0.2 s).
    static void Step(f32 fSeconds)
    {
        while (fSeconds > 1e-6f)
        {
            const f32 fFrame = fSeconds > 0.1f ? 0.1f : fSeconds;
            s_uFakeCounter += static_cast<u64>(static_cast<f64>(fFrame) * 1e9 + 0.5);
            Tevra_Timers::UpdateFrameTime();
            Tevra_Sound_System::Update();
            fSeconds -= fFrame;
        }
    }

    static Tevra_Music::SlotInfo Slot(s32 iSlot) { return Tevra_Music::GetSlotInfo(iSlot); }

    static bool Message(const Tevra_MusicPlayData& xData)
    {
        u8 aucBytes[Tevra_MusicPlayData::BYTES] = {};
        Tevra_RecordWriter xWriter(aucBytes, sizeof(aucBytes));
        xData.Write(xWriter);
        Tevra_Message xMessage;
        xMessage.Describe(TEVRA_MSG_MUSIC_PLAY, 0, TEVRA_GUID_CLIENT, 0, 0.0f, aucBytes, sizeof(aucBytes), false);
        return Tevra_Music::HandleMessage(&xMessage);
    }

    std::string m_xPreviousRoot;
    Tevra_Project_Sound::Hooks m_xPreviousHooks;
};
} // namespace

// A 2 s crossfade: the old track falls from full to 0 along 1 - (1 - r)^2 while the new one rises along 1 - r^2,
// r the part of the fade still to run; then the old slot is closed and the new one plays at its volume.
TEST_F(MusicTest, ACrossfadeTakesTheOldTrackToZeroAndTheNewToFull)
{
    Tevra_Music::PlayMusic(1, 1.0f, true, 0.0f);
    Step(0.1f);
    const s32 iOld = Tevra_Music::GetCurrentSlot();
    EXPECT_EQ(Slot(iOld).eState, Tevra_Music::TEVRA_MUSIC_STATE_PLAYING);
    EXPECT_FLOAT_EQ(Slot(iOld).fCurrentVolume, 1.0f);

    Tevra_Music::PlayMusic(2, 0.8f, true, 2.0f);
    const s32 iNew = Tevra_Music::GetCurrentSlot();
    ASSERT_NE(iNew, iOld);
    EXPECT_EQ(Tevra_Music::GetNumberOfOpenTracks(), 2);
    EXPECT_EQ(Tevra_Music::GetCurrentTrack(), 2);
    for (const f32 fRatio : {0.75f, 0.5f, 0.25f})
    {
        Step(0.5f);
        EXPECT_NEAR(Slot(iOld).fCurrentVolume, 1.0f - (1.0f - fRatio) * (1.0f - fRatio), 1e-4f) << fRatio;
        EXPECT_NEAR(Slot(iNew).fCurrentVolume, 0.8f * (1.0f - fRatio * fRatio), 1e-4f) << fRatio;
        EXPECT_TRUE(Tevra_Music::IsCurrentTrackFading());
    }
    Step(0.5f);
    EXPECT_EQ(Slot(iOld).eState, Tevra_Music::TEVRA_MUSIC_STATE_IDLE);
    EXPECT_EQ(Slot(iOld).iStreamingSoundHandle, TEVRA_INVALID_HANDLE);
    EXPECT_EQ(Slot(iNew).eState, Tevra_Music::TEVRA_MUSIC_STATE_PLAYING);
    EXPECT_FLOAT_EQ(Slot(iNew).fCurrentVolume, 0.8f);
    EXPECT_EQ(Tevra_Music::GetNumberOfOpenTracks(), 1);
    EXPECT_GT(Render().Total(), 0.05f);

    // A third track while a fade-out still runs closes that older track at once.
    Tevra_Music::PlayMusic(1, 1.0f, true, 2.0f);
    Step(0.5f);
    Tevra_Music::PlayMusic(2, 1.0f, true, 2.0f);
    EXPECT_EQ(Tevra_Music::GetNumberOfOpenTracks(), 2);
}

// Pausing with 2 s of a 3 s fade-out left goes on from the same volume and closes the track after 1/3 s; fades
// count real time, so they run with the game stopped.
TEST_F(MusicTest, PausingDuringAFadeOutShortensItAtTheSamePointOfTheCurve)
{
    Tevra_Timers::SetGameTimeScale(0.0f);
    Tevra_Music::PlayMusic(1, 1.0f, true, 0.0f);
    Step(0.1f);
    const s32 iSlot = Tevra_Music::GetCurrentSlot();
    Tevra_Music::StopMusic(3.0f);
    Step(1.0f);
    const f32 fVolume = Slot(iSlot).fCurrentVolume;
    Tevra_Music::PauseMusic(false);
    EXPECT_NEAR(Slot(iSlot).fFadeTimeLeft, 1.0f / 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(Slot(iSlot).fFadeTime, 0.5f);
    Step(0.001f);
    EXPECT_NEAR(Slot(iSlot).fCurrentVolume, fVolume, 0.01f);
    Step(0.3f);
    EXPECT_EQ(Slot(iSlot).eState, Tevra_Music::TEVRA_MUSIC_STATE_FADING_OUT);
    Step(0.04f);
    EXPECT_EQ(Slot(iSlot).eState, Tevra_Music::TEVRA_MUSIC_STATE_IDLE);
    EXPECT_EQ(Tevra_Music::GetNumberOfOpenTracks(), 0);
}

TEST_F(MusicTest, PauseAndResumeFadeOverHalfASecond)
{
    Tevra_Music::PlayMusic(1, 0.6f, true, 0.0f);
    Step(0.1f);
    const s32 iSlot = Tevra_Music::GetCurrentSlot();
    Tevra_Music::PauseMusic(false);
    Step(0.25f);
    EXPECT_NEAR(Slot(iSlot).fCurrentVolume, 0.6f * 0.75f, 1e-4f);
    Step(0.3f);
    EXPECT_EQ(Slot(iSlot).eState, Tevra_Music::TEVRA_MUSIC_STATE_PAUSED);
    const f32 fPosition = Tevra_Music::GetCurrentTrackPosition();
    Render(8192);
    Step(0.1f);
    EXPECT_FLOAT_EQ(Tevra_Music::GetCurrentTrackPosition(), fPosition);

    Tevra_Music::ResumeMusic(false);
    EXPECT_EQ(Slot(iSlot).fCurrentVolume, 0.0f);
    Step(0.25f);
    EXPECT_NEAR(Slot(iSlot).fCurrentVolume, 0.6f * 0.75f, 1e-4f);
    Step(0.3f);
    EXPECT_EQ(Slot(iSlot).eState, Tevra_Music::TEVRA_MUSIC_STATE_PLAYING);
    Render(8192);
    EXPECT_GT(Tevra_Music::GetCurrentTrackPosition(), fPosition);
}

// A track that does not loop closes its slot at its end; the queries then answer nothing.
TEST_F(MusicTest, ATrackThatEndsClosesItsSlot)
{
    Tevra_Music::PlayMusic(3, 1.0f, false, 0.0f);
    Step(0.02f);
    EXPECT_NE(Tevra_Music::GetCurrentTrackNameHash(), 0u);
    EXPECT_NEAR(Tevra_Music::GetCurrentTrackLength(), 0.25f, 1e-3f);
    for (u32 u = 0; u < 10; ++u)
    {
        Render(2205);
        Step(0.05f);
    }
    EXPECT_EQ(Tevra_Music::GetNumberOfOpenTracks(), 0);
    EXPECT_EQ(Tevra_Music::GetCurrentTrackNameHash(), 0u);
    EXPECT_EQ(Tevra_Music::GetCurrentTrackLength(), 0.0f);
    EXPECT_FALSE(Tevra_Music::IsCurrentTrackLooping());
}

// The host's play-music message: a track already playing is left alone, 0 stops with the fade, and a track byte
// past the table is refused before it names anything.
TEST_F(MusicTest, ThePlayMusicMessageIsCheckedAgainstTheTable)
{
    AssertCapture xAsserts;
    Tevra_MusicPlayData xData;
    xData.m_fFadeTime = 0.0f;
    xData.m_ucTrack = 1;
    xData.m_ucLoop = 1;
    xData.m_ucVolume = 64;
    EXPECT_TRUE(Message(xData));
    Step(0.05f);
    EXPECT_EQ(Tevra_Music::GetCurrentTrack(), 1);
    EXPECT_FLOAT_EQ(Slot(Tevra_Music::GetCurrentSlot()).fVolume, 0.5f);
    EXPECT_TRUE(Tevra_Music::IsCurrentTrackLooping());
    const s32 iSlot = Tevra_Music::GetCurrentSlot();
    Message(xData);
    EXPECT_EQ(Tevra_Music::GetCurrentSlot(), iSlot);

    for (const u8 ucTrack : {u8{4}, u8{200}, u8{255}})
    {
        xData.m_ucTrack = ucTrack;
        Message(xData);
        EXPECT_EQ(Tevra_Music::GetCurrentTrack(), 1) << int(ucTrack);
    }
    EXPECT_TRUE(xAsserts.HasMessage("music track outside the track table"));
    xData.m_ucTrack = 0;
    xData.m_fFadeTime = 1.0f;
    Message(xData);
    EXPECT_EQ(Tevra_Music::GetCurrentTrack(), 0);
    EXPECT_EQ(Slot(iSlot).eState, Tevra_Music::TEVRA_MUSIC_STATE_FADING_OUT);
}
