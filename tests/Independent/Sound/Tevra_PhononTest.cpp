#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Sound/Tevra_Phonon.h"
#include "SoundTestSupport.h"

#include <gtest/gtest.h>

namespace
{
u64 s_uPhononCounter = 0;
u64 PhononCounter()
{
    return s_uPhononCounter;
}

constexpr s32 DRIP = 7100; // a 0.2 s sound

// Phonons over the sound system on the loopback device, with game time driven by a fake clock (0.1 s frames,
// the output mixed for each).
class PhononTest : public SoundTest
{
protected:
    void SetUp() override
    {
        s_uPhononCounter = 1000000000u;
        Tevra_PlatformClock::SetCounterOverride(PhononCounter);
        Tevra_Timers::Initialise();
        SoundTest::SetUp();
        ASSERT_TRUE(LoadSounds({{DRIP, 1, 0.2f, "drip"}}));
        PlaceListener(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
        m_uPlaysBefore = Plays();
    }
    void TearDown() override
    {
        Tevra_Phonon::Reset();
        SoundTest::TearDown();
        Tevra_Timers::Shutdown();
        Tevra_PlatformClock::SetCounterOverride(nullptr);
    }

    static Tevra_Phonon* Make(bool bRepeat, f32 fMinDelay, f32 fMaxDelay)
    {
        Tevra_Phonon* pxPhonon = Tevra_Phonon::Create(Tevra_Phonon::NEXT_FREE_ID);
        pxPhonon->m_iSoundID = DRIP;
        pxPhonon->m_xPosition = Tevra_Vector_3(2.0f, 0.0f, 0.0f);
        pxPhonon->m_fInnerRadius = 1.0f;
        pxPhonon->m_fOuterRadius = 10.0f;
        pxPhonon->m_fMinDelay = fMinDelay;
        pxPhonon->m_fMaxDelay = fMaxDelay;
        pxPhonon->m_fMinVolume = 0.5f;
        pxPhonon->m_fMaxVolume = 1.0f;
        pxPhonon->m_fMinPitch = 0.9f;
        pxPhonon->m_fMaxPitch = 1.1f;
        pxPhonon->m_bRepeat = bRepeat;
        pxPhonon->ComputeAudibleRadius();
        pxPhonon->m_bNeedsSetup = true;
        pxPhonon->m_bEnabled = true;
        pxPhonon->m_fTimer = pxPhonon->m_fMinDelay;
        return pxPhonon;
    }

    void Step()
    {
        Render(4410);
        s_uPhononCounter += 100000000u;
        Tevra_Timers::UpdateFrameTime();
        Frame();
    }

    // Plays since the test began (the count is kept for the whole run).
    u32 Plays() const
    {
        return Tevra_Sound_System::GetNumVoicesStarted(Tevra_Sound_System::GetLoadedSoundIndex(DRIP)) -
               m_uPlaysBefore;
    }
    u32 m_uPlaysBefore = 0;
};
} // namespace

// Delays of 2..5 s: after each play the next comes 2 to 5 s of game time later; a stopped game stops the waits.
TEST_F(PhononTest, ARepeatingPhononWaitsTwoToFiveSecondsBetweenPlays)
{
    Make(true, 2.0f, 5.0f);
    std::vector<u32> xStarts;
    u32 uLast = Plays();
    for (u32 uFrame = 0; uFrame < 300; ++uFrame)
    {
        Step();
        if (Plays() != uLast)
            xStarts.push_back(uFrame);
        uLast = Plays();
    }
    ASSERT_GE(xStarts.size(), 4u);
    for (size_t u = 1; u < xStarts.size(); ++u)
    {
        // The wait starts once the 0.2 s play has stopped: 2.2 to 5.2 s, in frames of 0.1 s.
        const u32 uGap = xStarts[u] - xStarts[u - 1];
        EXPECT_GE(uGap, 22u);
        EXPECT_LE(uGap, 54u);
    }
    Tevra_Timers::SetGameTimeScale(0.0f);
    uLast = Plays();
    for (u32 uFrame = 0; uFrame < 60; ++uFrame)
        Step();
    EXPECT_EQ(Plays(), uLast);
    Tevra_Timers::SetGameTimeScale(1.0f);
}

// Out of the audible radius the phonon lets its sound go; back inside it makes and sets up a new one. A phonon
// without delays loops while it is heard.
TEST_F(PhononTest, LeavingTheAudibleRadiusDropsTheSoundAndReturningRemakesIt)
{
    Tevra_Phonon* pxPhonon = Make(true, 0.0f, 0.0f);
    Step();
    ASSERT_NE(pxPhonon->m_iHandle, TEVRA_INVALID_HANDLE);
    EXPECT_TRUE(Tevra_Sound_System::IsSoundPlaying(pxPhonon->m_iHandle));
    EXPECT_GT(Render().Total(), 0.01f);
    Step();
    Step();
    EXPECT_EQ(Plays(), 1u);

    PlaceListener(Tevra_Vector_3(30.0f, 0.0f, 0.0f));
    Step();
    EXPECT_EQ(pxPhonon->m_iHandle, TEVRA_INVALID_HANDLE);
    EXPECT_EQ(Tevra_Sound_System::GetNumActiveSounds(), 0);

    PlaceListener(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    Step();
    ASSERT_NE(pxPhonon->m_iHandle, TEVRA_INVALID_HANDLE);
    EXPECT_EQ(Plays(), 2u);
    const f32 fVolume = pxPhonon->m_fVolume;
    EXPECT_GE(fVolume, 0.5f);
    EXPECT_LT(fVolume, 1.0f);

    // Disabled, it lets the sound go too; the volume scale reaches held sounds at once.
    Tevra_Phonon::SetVolumeScale(0.5f);
    EXPECT_FLOAT_EQ(Tevra_Sound_System::GetSoundVolume(pxPhonon->m_iHandle), fVolume * 0.5f);
    Tevra_Phonon::SetVolumeScale(1.0f);
    pxPhonon->Disable();
    Step();
    EXPECT_EQ(pxPhonon->m_iHandle, TEVRA_INVALID_HANDLE);
}

// A phonon that does not repeat plays once in all, even when its sound is dropped and remade; Restart plays it
// again.
TEST_F(PhononTest, APhononThatDoesNotRepeatPlaysOnceUntilRestarted)
{
    Tevra_Phonon* pxPhonon = Make(false, 0.5f, 0.5f);
    for (u32 u = 0; u < 20; ++u)
        Step();
    EXPECT_EQ(Plays(), 1u);
    PlaceListener(Tevra_Vector_3(30.0f, 0.0f, 0.0f));
    Step();
    PlaceListener(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    for (u32 u = 0; u < 20; ++u)
        Step();
    EXPECT_EQ(Plays(), 1u);
    pxPhonon->Restart();
    Step();
    EXPECT_EQ(Plays(), 2u);

    // Destroyed, it is gone from the tree with its sound.
    const u32 uID = pxPhonon->m_uID;
    Tevra_Phonon::Destroy(pxPhonon);
    EXPECT_EQ(Tevra_Phonon::Find(uID), nullptr);
}
