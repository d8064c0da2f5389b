/*
 * Plays sounds through GLYNT_SoundController on the test sound system and checks what the sound
 * system and the voices then report. A looping sound stays with the controller as its handle,
 * while a one-shot is passed on and leaves the controller empty. The fixture loads a small sound
 * table and installs hooks that note the ID of a sound as it asks to play, which is how the random
 * draws are observed. Volume, pitch and pause are read back through the controller's handle, so
 * those checks need a sound that it still holds.
 */
#include "Game/Independent/Sound/GLYNT_SoundController.h"
#include "Independent/Sound/SoundTestSupport.h"
#include "Independent/Sound/Tevra_Project_Sound.h"
#include "PC/Sound/Tevra_OpenAL.h"
#include "Support/AssertCapture.h"

#include <set>
#include <vector>

namespace
{
// The three IDs are consecutive, so a block of 3 that starts at ENGINE covers ENGINE, HORN and
// CLICK.
constexpr s32 ENGINE = 100;
constexpr s32 HORN = 101;
constexpr s32 CLICK = 102; // short; its default volume is 0.5

class SoundController : public SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        ASSERT_TRUE(LoadSounds({{ENGINE, 1, 0.5f, nullptr},
                                {HORN, 1, 0.5f, nullptr},
                                {CLICK, 1, 0.05f, nullptr},
                                {2019, 1, 0.05f, nullptr},
                                {2020, 1, 0.05f, nullptr},
                                {2021, 1, 0.05f, nullptr},
                                {2022, 1, 0.05f, nullptr}},
                               {}, {{CLICK, {-1, 0.5f, -1, -1}}}));
        PlaceListener(Tevra_Vector_3(0, 0, 0));
        Frame();
        // The IDs that the one-shots played.
        s_xPlayed.clear();
        Tevra_Project_Sound::Hooks xHooks;
        // The hooks capture nothing, so the list they write to has to be static. Record returns
        // true so that noting a sound doesn't also refuse it.
        xHooks.pfnAllowPlay2D = [](s32 iSound, f32&) { return Record(iSound); };
        xHooks.pfnAllowPlay3D = [](s32 iSound, f32&, f32&, f32&) { return Record(iSound); };
        Tevra_Project_Sound::SetHooks(xHooks);
    }
    void TearDown() override
    {
        // Default hooks replace the recording ones before the base fixture goes down, so they
        // don't stay installed for another fixture's sounds.
        Tevra_Project_Sound::SetHooks(Tevra_Project_Sound::Hooks());
        SoundTest::TearDown();
    }

    static bool Record(s32 iSound)
    {
        s_xPlayed.push_back(Tevra_Sound_System::GetSoundID(iSound));
        return true;
    }
    // Asks the voice itself, by way of handle and voice number, so a pause that never got past the
    // controller would show up.
    static bool IsVoicePaused(const GLYNT_SoundController& rxController)
    {
        return Tevra_DirectSound::GetVoiceInfo(Tevra_Sound_System::GetSoundVoice(rxController.GetHandle())).bPaused;
    }

    static std::vector<s32> s_xPlayed;
};
std::vector<s32> SoundController::s_xPlayed;
} // namespace

TEST_F(SoundController, OnlyAnInterruptibleControllerGivesUpItsLoopForAnotherSound)
{
    {
        // The inner block ends the life of both controllers, so that the count after it shows what
        // their destructors did.
        GLYNT_SoundController xKeeper(false);
        xKeeper.PlaySound(ENGINE, true, 0.0f);
        ASSERT_TRUE(xKeeper.HasSound());
        xKeeper.PlaySound(HORN, true, 0.0f);
        EXPECT_EQ(Tevra_Sound_System::GetSoundID(xKeeper.GetHandle()), ENGINE);
        EXPECT_FALSE(xKeeper.StopIfInterruptible());
        EXPECT_TRUE(xKeeper.IsPlaying());

        GLYNT_SoundController xSwitcher(true);
        xSwitcher.PlaySound(ENGINE, true, 0.0f);
        xSwitcher.PlaySound(HORN, true, 0.0f);
        EXPECT_EQ(Tevra_Sound_System::GetSoundID(xSwitcher.GetHandle()), HORN);
        // One loop for each controller: the keeper's ENGINE and the switcher's HORN. A third would
        // mean that the switcher's ENGINE was left running when HORN replaced it.
        EXPECT_EQ(Tevra_Sound_System::GetNumActiveSounds(), 2);
        EXPECT_TRUE(xSwitcher.StopIfInterruptible());
        EXPECT_FALSE(xSwitcher.HasSound());
    }
    // The controllers destroyed what they held.
    EXPECT_EQ(Tevra_Sound_System::GetNumActiveSounds(), 0);

    GLYNT_SoundController xEmpty(true);
    AssertCapture xCapture;
    xEmpty.DestroySound();
    EXPECT_TRUE(xCapture.HasMessage("Trying to destroy a sound that isn't playing."));
    // 999 is not in the loaded table. An unknown ID is reported, unlike a known sound that finds
    // no free handle.
    xEmpty.PlaySound(999, true, 0.0f);
    EXPECT_TRUE(xCapture.HasMessage("Couldn't create sound"));
    EXPECT_FALSE(xEmpty.HasSound());
}

// With every sound handle taken (many explosions at once) a known sound is skipped without an assertion, and the
// controller plays again once a handle is free.
TEST_F(SoundController, ASoundWithNoFreeHandleIsSkippedQuietly)
{
    std::vector<s32> xHeld;
    // Creating until the invalid handle comes back fills the pool whatever its size is.
    for (s32 iHandle = Tevra_Sound_System::CreateSound(ENGINE); iHandle != TEVRA_INVALID_HANDLE;
         iHandle = Tevra_Sound_System::CreateSound(ENGINE))
        xHeld.push_back(iHandle);
    ASSERT_FALSE(xHeld.empty());

    GLYNT_SoundController xController(true);
    xController.PlaySound(HORN, true, 0.0f);
    EXPECT_FALSE(xController.HasSound());

    Tevra_Sound_System::DestroySound(xHeld.back());
    // The freed handle leaves the list too, or the loop at the end would destroy it a second time,
    // when HORN may have taken it over.
    xHeld.pop_back();
    xController.PlaySound(HORN, true, 0.0f);
    EXPECT_TRUE(xController.HasSound());
    for (s32& riHandle : xHeld)
        Tevra_Sound_System::DestroySound(riHandle);
}

TEST_F(SoundController, AOneShotIsHandedToTheSoundSystemAndPlaysOnItsOwn)
{
    GLYNT_SoundController xController(false);
    xController.PlaySound(CLICK, false, 0.0f);
    EXPECT_FALSE(xController.HasSound());
    EXPECT_EQ(Tevra_Sound_System::GetNumActiveSounds(), 1);
    EXPECT_GT(Render(512).Total(), 0.01f);
    // Together with the 512 before, this renders past the end of the short click; the count is
    // then read after a Frame.
    Render(2048);
    Frame();
    EXPECT_EQ(Tevra_Sound_System::GetNumActiveSounds(), 0);
}

TEST_F(SoundController, VolumePitchAndPause)
{
    GLYNT_SoundController xController(true);
    // A volume of 0 or less keeps the sound's own; a pitch spread of 0 keeps its pitch.
    xController.PlaySound(CLICK, true, 0.0f);
    EXPECT_EQ(Tevra_Sound_System::GetSoundVolume(xController.GetHandle()), 0.5f);
    EXPECT_EQ(Tevra_DirectSound::GetVoiceInfo(Tevra_Sound_System::GetSoundVoice(xController.GetHandle())).uFrequency,
              22050u);
    // The volume asked for scales the sound's own: 0.8 x 0.5 = 0.4. The controller is
    // interruptible, so this call replaces the CLICK it already holds.
    xController.PlaySound(CLICK, true, 0.8f);
    EXPECT_EQ(Tevra_Sound_System::GetSoundVolume(xController.GetHandle()), 0.4f);

    xController.m_fPitchVariation = 0.05f;
    for (u32 u = 0; u < 8; ++u)
    {
        xController.PlaySound(ENGINE, true, 0.0f);
        const u32 uFrequency =
            Tevra_DirectSound::GetVoiceInfo(Tevra_Sound_System::GetSoundVoice(xController.GetHandle())).uFrequency;
        // A spread of 0.05 around 22050 runs from 20947.5 to 23152.5, and the bounds are these
        // values without their fraction. The pitch is drawn anew for each sound, hence the eight
        // tries.
        EXPECT_GE(uFrequency, 20947u);
        EXPECT_LE(uFrequency, 23152u);
    }

    // Paused twice is paused once; a later sound of the controller can be paused too.
    xController.SetPaused(true);
    xController.SetPaused(true);
    EXPECT_TRUE(IsVoicePaused(xController));
    // Destroyed while paused: the next sound has to start unpaused, so the pause must not carry
    // over.
    xController.DestroySound();
    xController.PlaySound(HORN, true, 0.0f);
    EXPECT_FALSE(IsVoicePaused(xController));
    xController.SetPaused(true);
    EXPECT_TRUE(IsVoicePaused(xController));
    xController.SetPaused(false);
    EXPECT_FALSE(IsVoicePaused(xController));
}

TEST_F(SoundController, RandomSoundsAreDrawnFromTheirRangeOrBlock)
{
    GLYNT_SoundController xController(true);
    // A range names its first and last ID, both included, while a block names its first ID and a
    // count. With one candidate each, the result is certain.
    xController.PlayRandomSound(HORN, HORN, 1.0f);
    xController.PlayRandomSoundFromBlock(ENGINE, 1, 1.0f);
    EXPECT_EQ(s_xPlayed, (std::vector<s32>{HORN, ENGINE}));

    // 2019 stands for the set 2019..2022.
    s_xPlayed.clear();
    // If the four are equally likely, 40 draws miss one of them about 4 times in 100,000.
    for (u32 u = 0; u < 40; ++u)
        xController.PlayRandomSound3D(2019, 2019, Tevra_Vector_3(1, 0, 0), 1.0f);
    const std::set<s32> xDrawn(s_xPlayed.begin(), s_xPlayed.end());
    EXPECT_EQ(xDrawn, (std::set<s32>{2019, 2020, 2021, 2022}));

    s_xPlayed.clear();
    for (u32 u = 0; u < 20; ++u)
        xController.PlayRandomSoundFromBlock3D(ENGINE, 3, Tevra_Vector_3(1, 0, 0), 1.0f);
    for (s32 eSoundID : s_xPlayed)
        EXPECT_TRUE(eSoundID == ENGINE || eSoundID == HORN || eSoundID == CLICK) << eSoundID;
}
