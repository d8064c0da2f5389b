/*
 * Drives the sound system through its public calls and checks the result at the output: the voice
 * a sound holds, that voice's volume and frequency, and the levels of the mixed signal. A sound
 * handle and a voice are separate things here: a handle can live on without a voice, lose one and
 * gain another, and the tests follow that exchange through range, gates, full voice tables,
 * unloading and resets. Listener and time-scale changes are followed by a frame before voices are
 * read, and rendering is what moves playback forward. The last but one test runs without the
 * shared fixture because it needs a device that fails to start.
 */
#include "SoundTestSupport.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/Sound/Tevra_PlatformSound.h"
#include "Independent/Sound/Tevra_Project_Sound.h"
#include "PC/Sound/Tevra_OpenAL.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "tools/ContentWriter/Tevra_ContentDescription.h"

#include <cmath>
#include <string>

namespace
{
constexpr s32 LOOP = 10;    // half a second, mono
constexpr s32 STEREO = 11;  // half a second, two channels
constexpr s32 SHORT = 12;   // a twentieth of a second, mono

// The voice volume in hundredths of a decibel of a mix volume (with the headroom).
s32 VoiceVolumeOf(f32 fMixVolume)
{
    // Capped at full volume, since the headroom factor is applied before the conversion and the
    // converted value must not ask for more than full.
    const f32 fVoice = fMixVolume * TEVRA_SOUND_HEADROOM;
    return Platform_VolumeToDirectSound(fVoice < 1.0f ? fVoice : 1.0f);
}

// Gives -1 while the sound holds no voice, which is how the tests tell a silent but living sound
// from a heard one.
s32 VoiceOf(s32 iSoundHandle)
{
    return Tevra_Sound_System::GetSoundVoice(iSoundHandle);
}

// Starts each test with three loaded sounds and one listener at the origin, so a sound's
// coordinates in the tests are also its offset from the listener. The closing frame passes the
// listener on before the test creates anything.
class SoundSystem : public SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        ASSERT_TRUE(LoadSounds({{LOOP, 1, 0.5f, "loop"}, {STEREO, 2, 0.5f, "stereo"}, {SHORT, 1, 0.05f, "short"}}));
        PlaceListener(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
        Frame();
    }
};
} // namespace

// Each case creates a loop, plays it and compares its voice with the expected mix volume. The gate
// cases show that the gate judges where the listener stands, not where the sound is.
TEST_F(SoundSystem, APositionedSoundIsHeardByItsDistanceFromTheListeners)
{
    struct Case
    {
        const char* pcName;
        Tevra_Vector_3 xPosition;
        f32 fInner;
        f32 fOuter;
        f32 fVolume;
        f32 fExpected; // the mix volume; 0 takes no voice
        void (*pfnSetUp)(s32 iSoundHandle);
    };
    // The volume falls in a straight line from the inner radius to the outer one. At distance 10
    // with radii 5 and 15 that is (15 - 10) / (15 - 5) = 0.5, times the sound's own 0.8 gives 0.4.
    // At the inner radius it is still full, at the outer radius already 0.
    const Case axCases[] = {
        {"halfway between the radii", {10, 0, 0}, 5, 15, 0.8f, 0.4f, nullptr},
        {"at the inner radius", {0, 0, 5}, 5, 15, 1.0f, 1.0f, nullptr},
        {"at the outer radius", {0, 15, 0}, 5, 15, 1.0f, 0.0f, nullptr},
        {"on the listener, whatever its gate", {0.0005f, 0, 0}, 5, 15, 1.0f, 1.0f,
         [](s32 iSound) {
             Tevra_Sound_System::SetSoundGateBox(iSound, Tevra_BoundingBox(-1, 1, -1, 1, -1, 1));
             Tevra_Sound_System::SetSoundUseGateBox(iSound, true);
             // The listener at the origin is inside this box, so the gate alone would silence the
             // sound. A sound practically on the listener, 0.0005 away, is heard all the same.
             Tevra_Sound_System::SetSoundGateExcludesInside(iSound, true);
         }},
        {"heard inside its gate", {3, 0, 0}, 5, 15, 1.0f, 1.0f,
         [](s32 iSound) {
             // The sound at x = 3 lies outside this box, but the listener lies inside it, and that
             // is what opens the gate.
             Tevra_Sound_System::SetSoundGateBox(iSound, Tevra_BoundingBox(-1, 1, -1, 1, -1, 1));
             Tevra_Sound_System::SetSoundUseGateBox(iSound, true);
         }},
        {"shut out by its gate", {3, 0, 0}, 5, 15, 1.0f, 0.0f,
         [](s32 iSound) {
             // The reverse of the case before: the box holds the sound and not the listener, so
             // nothing is heard although the distance is within the inner radius.
             Tevra_Sound_System::SetSoundGateBox(iSound, Tevra_BoundingBox(2, 4, -1, 1, -1, 1));
             Tevra_Sound_System::SetSoundUseGateBox(iSound, true);
         }},
        {"in a box, along its long axis", {0, 5, 0}, 5, 15, 1.0f, 5.0f / 9.0f,
         [](s32 iSound) {
             // The box radii take the place of 5 and 15. Along y the listener is 5 away, between 1
             // and 10, which gives (10 - 5) / (10 - 1) = 5/9; the plain radii would have given
             // full volume.
             Tevra_Sound_System::SetSoundBoxRadii(iSound, Tevra_Vector_3(1, 1, 1), Tevra_Vector_3(2, 10, 2));
             Tevra_Sound_System::SetSoundUseBoxRadii(iSound, true);
         }},
        {"past a box's short axis", {3, 0, 0}, 5, 15, 1.0f, 0.0f,
         [](s32 iSound) {
             // Along x the outer radius is 2, so a distance of 3 is out of range, although it is
             // well inside the plain inner radius of 5.
             Tevra_Sound_System::SetSoundBoxRadii(iSound, Tevra_Vector_3(1, 1, 1), Tevra_Vector_3(2, 10, 2));
             Tevra_Sound_System::SetSoundUseBoxRadii(iSound, true);
         }},
        // Turned a quarter about the vertical axis, the box's long z axis lies along the world's x axis.
        {"in a turned box", {5, 0, 0}, 5, 15, 1.0f, 5.0f / 9.0f,
         [](s32 iSound) {
             Tevra_Sound_System::SetSoundBoxRadii(iSound, Tevra_Vector_3(1, 1, 1), Tevra_Vector_3(2, 2, 10));
             Tevra_Sound_System::SetSoundUseBoxRadii(iSound, true);
             // The quaternion holds the sine and cosine of half the angle, so the square root of
             // 0.5 in both is a turn of 90 degrees. Unturned, the box would reach only 2 along x
             // and the sound at 5 would be silent.
             Tevra_Sound_System::SetSoundOrientation(iSound, Tevra_Quat(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)));
             Tevra_Sound_System::SetSoundUseOrientation(iSound, true);
         }},
    };
    for (const Case& rxCase : axCases)
    {
        // The outer radius comes before the inner one in this call, the opposite of the order in
        // the case table.
        s32 iSound = Tevra_Sound_System::CreateSound3D(LOOP, &rxCase.xPosition, rxCase.fOuter, rxCase.fInner);
        Tevra_Sound_System::SetSoundVolume(iSound, rxCase.fVolume);
        if (rxCase.pfnSetUp)
            rxCase.pfnSetUp(iSound);
        // Playing a loop succeeds even when it is out of earshot: it counts as started and simply
        // takes no voice. The one-shot after the table is refused instead, because nothing would
        // ever bring it back.
        EXPECT_TRUE(Tevra_Sound_System::PlaySound(iSound, true)) << rxCase.pcName;
        if (rxCase.fExpected == 0.0f)
        {
            EXPECT_EQ(VoiceOf(iSound), -1) << rxCase.pcName;
        }
        else
        {
            EXPECT_EQ(Tevra_DirectSound::GetVoiceInfo(VoiceOf(iSound)).iVolume, VoiceVolumeOf(rxCase.fExpected))
                << rxCase.pcName;
        }
        Tevra_Sound_System::DestroySound(iSound);
    }
    // An inaudible one-shot never starts.
    const Tevra_Vector_3 xFar(40, 0, 0);
    EXPECT_FALSE(Tevra_Sound_System::PlayOneShotSound3D(LOOP, &xFar, 20, 5, 1.0f, 1.0f));
    EXPECT_EQ(Tevra_Sound_System::GetVolumeAtPosition(Tevra_Vector_3(15, 0, 0), 15, 5), 0.0f);
    EXPECT_EQ(Tevra_Sound_System::GetVolumeAtPosition(Tevra_Vector_3(10, 0, 0), 15, 5), 0.5f);
}

// Two listeners, one of them inside a gate that excludes its inside. The result is (1 + 0) / 2 =
// 0.5. Leaving the shut-out listener out of the average would give 1.0, and ignoring the gate
// would give about 0.76, as that listener is 50 away with radii 5 and 100.
TEST_F(SoundSystem, AListenerShutOutByTheGateStillCountsInTheAverage)
{
    Tevra_Camera::SetNumberOfCameras(2);
    Tevra_Camera::SetCurrentCamera(1);
    Tevra_Camera::SetPosition(Tevra_Vector_3(50, 0, 0));
    AssertCapture xCapture; // the PC hears one listener only
    Frame();
    EXPECT_TRUE(xCapture.HasMessage("split-screen not allowed on PC"));
    ASSERT_EQ(Tevra_Sound_System::GetNumListeners(), 2);

    const Tevra_Vector_3 xOnListener0(0, 0, 0);
    s32 iSound = Tevra_Sound_System::CreateSound3D(LOOP, &xOnListener0, 100, 5);
    Tevra_Sound_System::SetSoundGateBox(iSound, Tevra_BoundingBox(40, 60, -10, 10, -10, 10));
    Tevra_Sound_System::SetSoundUseGateBox(iSound, true);
    Tevra_Sound_System::SetSoundGateExcludesInside(iSound, true);
    ASSERT_TRUE(Tevra_Sound_System::PlaySound(iSound, true));
    EXPECT_EQ(Tevra_DirectSound::GetVoiceInfo(VoiceOf(iSound)).iVolume, VoiceVolumeOf(0.5f));
    Tevra_Sound_System::DestroySound(iSound);
}

// An out-of-range loop is held for a grace period of ten updates, so a listener that steps out
// briefly does not hear it start over. The eleventh update releases the voice, while the handle
// stays valid and the loop still wants to play.
TEST_F(SoundSystem, ALoopOutOfRangeKeepsItsVoiceForTenUpdatesAndRestartsAfterEleven)
{
    const Tevra_Vector_3 xWhere(10, 0, 0);
    s32 iSound = Tevra_Sound_System::CreateSound3D(LOOP, &xWhere, 15, 5);
    ASSERT_TRUE(Tevra_Sound_System::PlaySound(iSound, true));
    const s32 iVoice = VoiceOf(iSound);
    ASSERT_NE(iVoice, -1);

    // Away for 10 updates and back: the same voice plays on.
    PlaceListener(Tevra_Vector_3(100, 0, 0));
    Frames(10);
    EXPECT_EQ(VoiceOf(iSound), iVoice);
    PlaceListener(Tevra_Vector_3(0, 0, 0));
    Frame();
    EXPECT_EQ(VoiceOf(iSound), iVoice);
    EXPECT_TRUE(Tevra_Sound_System::IsSoundPlaying(iSound));

    // Away for 11: the voice goes, and coming back starts a new one from the start of the wave.
    PlaceListener(Tevra_Vector_3(100, 0, 0));
    Frames(11);
    EXPECT_EQ(VoiceOf(iSound), -1);
    // The whole voice table is free again, so the release has returned the voice and not merely
    // detached it from the sound.
    EXPECT_EQ(Tevra_Sound_System::GetNumFreeVoices(), TEVRA_DIRECTX_MAX_NUMBER_OF_ACTIVE_SOUNDS);
    PlaceListener(Tevra_Vector_3(0, 0, 0));
    Frame();
    // The new voice may well have the old one's number, so the test asks only that there is one.
    EXPECT_NE(VoiceOf(iSound), -1);
    Tevra_Sound_System::DestroySound(iSound);
}

// A one-shot that finds no voice is dropped, while a loop is remembered. PlaySound returns false
// for the loop as well, so false does not mean that it will stay silent: a later frame gives it
// the first voice to come free.
TEST_F(SoundSystem, WithEveryVoiceTakenAOneShotFailsAndALoopWaitsForAVoice)
{
    std::vector<s32> xLoops;
    for (s32 i = 0; i < TEVRA_DIRECTX_MAX_NUMBER_OF_ACTIVE_SOUNDS; ++i)
    {
        xLoops.push_back(Tevra_Sound_System::CreateSound(LOOP));
        ASSERT_TRUE(Tevra_Sound_System::PlaySound(xLoops.back(), true));
    }
    EXPECT_EQ(Tevra_Sound_System::GetNumFreeVoices(), 0);
    EXPECT_FALSE(Tevra_Sound_System::PlayOneShotSound(SHORT, 1.0f));

    s32 iWaiting = Tevra_Sound_System::CreateSound(LOOP);
    EXPECT_FALSE(Tevra_Sound_System::PlaySound(iWaiting, true));
    EXPECT_EQ(VoiceOf(iWaiting), -1);
    Tevra_Sound_System::DestroySound(xLoops.back());
    xLoops.pop_back();
    Frame();
    EXPECT_NE(VoiceOf(iWaiting), -1);

    Tevra_Sound_System::DestroySound(iWaiting);
    // Taken by reference because DestroySound writes -1 into the variable it is given.
    for (s32& riLoop : xLoops)
        Tevra_Sound_System::DestroySound(riLoop);
}

// Covers the limits of the handle table and what a stale handle may do. Handles run out separately
// from voices: sounds that were created but never played already fill the table, and a one-shot
// needs an entry there too.
TEST_F(SoundSystem, HandlesRunOutAndAHandleKeptPastAResetNamesNothing)
{
    EXPECT_EQ(Tevra_Sound_System::CreateSound(999), -1);
    std::vector<s32> xHandles;
    for (s32 i = 0; i < TEVRA_MAX_ACTIVE_SOUNDS; ++i)
        xHandles.push_back(Tevra_Sound_System::CreateSound(LOOP));
    EXPECT_EQ(Tevra_Sound_System::CreateSound(LOOP), -1);
    EXPECT_FALSE(Tevra_Sound_System::PlayOneShotSound(LOOP, 1.0f));
    for (s32& riHandle : xHandles)
        Tevra_Sound_System::DestroySound(riHandle);

    s32 iKept = Tevra_Sound_System::CreateSound(LOOP);
    ASSERT_TRUE(Tevra_Sound_System::PlaySound(iKept, true));
    {
        AssertCapture xCapture;
        // The reset reports the handle still held by the test, but takes the sound away
        // regardless, which leaves iKept stale.
        Tevra_Sound_System::Reset();
        EXPECT_TRUE(xCapture.HasMessage("called while external sound handles remain"));
    }
    // The slot's next sound gets another number: the kept one drives nothing.
    s32 iNext = Tevra_Sound_System::CreateSound(STEREO);
    ASSERT_NE(iNext, -1);
    EXPECT_NE(iNext, iKept);
    {
        AssertCapture xCapture;
        Tevra_Sound_System::SetSoundVolume(iKept, 0.1f);
        EXPECT_FALSE(Tevra_Sound_System::PlaySound(iKept, true));
        EXPECT_TRUE(xCapture.HasMessage("sound handle names no active sound"));
    }
    // The volume set through the stale handle was 0.1, so a value of 1.0 here shows that it did
    // not reach the new sound.
    EXPECT_EQ(Tevra_Sound_System::GetSoundVolume(iNext), 1.0f);
    EXPECT_EQ(VoiceOf(iNext), -1);
    // Destroying through the stale handle clears the caller's variable and leaves the newer sound
    // alone, as the ID check below confirms.
    Tevra_Sound_System::DestroySound(iKept);
    EXPECT_EQ(iKept, -1);
    EXPECT_EQ(Tevra_Sound_System::GetSoundID(iNext), STEREO);
    Tevra_Sound_System::DestroySound(iNext);

    // A handle of -1.
    AssertCapture xCapture;
    // The handle is already -1 from the destroy above. Destroying it again is a silent no-op,
    // whereas FinishedWithSound treats the same value as a mistake of the caller.
    Tevra_Sound_System::DestroySound(iNext);
    EXPECT_EQ(xCapture.Count(), 0u);
    Tevra_Sound_System::FinishedWithSound(iNext);
    EXPECT_TRUE(xCapture.HasMessage("Finished with sound can't take invalid handle"));
}

// The first sound loaded under an ID wins, and a mapping is followed to the end of its chain when
// it is added. A mapping therefore needs its destination to be loaded first.
TEST_F(SoundSystem, TheFirstSoundOfAnIdStaysAndMappingsPlayTheDataTheyLeadTo)
{
    // A second sound 10, stereo, is turned away.
    EXPECT_TRUE(LoadSounds({{LOOP, 2, 0.5f, "again"}, {20, 1, 0.5f, "b"}}, {{21, 20}, {22, 21}}));
    // One channel means that the mono original is still there. The load as a whole succeeded, and
    // the name of the rejected sound was not registered either.
    EXPECT_EQ(Tevra_DirectSound::GetNumChannels(Tevra_Sound_System::GetLoadedSoundIndex(LOOP)), 1u);
    EXPECT_EQ(Tevra_Sound_System::GetSoundIDFromNameHash(Tevra_HashName("again")), TEVRA_SID_NO_SOUND);

    // C -> A -> B: C plays B's data.
    const s32 iB = Tevra_Sound_System::GetLoadedSoundIndex(20);
    EXPECT_EQ(Tevra_Sound_System::GetSoundProperties(22)->m_iLoadedSoundIndexMapping, iB);
    s32 iSound = Tevra_Sound_System::CreateSound(22);
    ASSERT_TRUE(Tevra_Sound_System::PlaySound(iSound, true));
    EXPECT_EQ(Tevra_DirectSound::GetVoiceInfo(VoiceOf(iSound)).iLoadedSoundIndex, iB);
    Tevra_Sound_System::DestroySound(iSound);

    // A file's mapping before its sound adds nothing and is refused with a report; the program's own call asserts.
    AssertCapture xCapture;
    InputRefusalCapture xRefusals;
    // Loading still returns true: one mapping that cannot be resolved is skipped without failing
    // the rest of the file.
    EXPECT_TRUE(LoadSounds({}, {{31, 30}}));
    EXPECT_TRUE(xRefusals.HasMessage("Existing destination sound for mapping hasn't been loaded yet"));
    EXPECT_EQ(xCapture.Count(), 0u);
    EXPECT_FALSE(Tevra_Sound_System::IsSoundLoaded(31));
    Tevra_Sound_System::AddSoundMapping(32, 30);
    EXPECT_TRUE(xCapture.HasMessage("Existing destination sound for mapping hasn't been loaded yet"));
    EXPECT_FALSE(Tevra_Sound_System::IsSoundLoaded(32));
}

// The reset point divides the loaded sounds: those loaded before it survive a reset, later ones
// go. Mapping 41 goes too although its destination stays, because it was itself added after the
// point.
TEST_F(SoundSystem, ALevelResetUnloadsTheLevelsSoundsButNotThoseLoadedBeforeTheResetPoint)
{
    Tevra_Sound_System::SetResetPoint();
    ASSERT_TRUE(LoadSounds({{40, 1, 0.1f, "level\\sound"}}, {{41, LOOP}}));
    // Stored with a backslash and found with a forward slash, so the two separators count as the
    // same in a sound's name.
    EXPECT_EQ(Tevra_Sound_System::GetSoundIDFromNameHash(Tevra_HashName("level/sound")), 40);
    Tevra_Sound_System::Reset();
    EXPECT_FALSE(Tevra_Sound_System::IsSoundLoaded(40));
    EXPECT_FALSE(Tevra_Sound_System::IsSoundLoaded(41));
    EXPECT_EQ(Tevra_Sound_System::GetSoundIDFromNameHash(Tevra_HashName("level/sound")), TEVRA_SID_NO_SOUND);
    EXPECT_TRUE(Tevra_Sound_System::IsSoundLoaded(LOOP));

    // The next level's sounds go with it too, and it may give an ID its own sound.
    ASSERT_TRUE(LoadSounds({{40, 2, 0.1f, "level\\sound"}}));
    // Two channels prove that the first level's mono sound 40 is really gone; had it lingered, the
    // rule that the first sound of an ID stays would have turned this one away.
    EXPECT_EQ(Tevra_DirectSound::GetNumChannels(Tevra_Sound_System::GetLoadedSoundIndex(40)), 2u);
    // The reset point was set once and still holds for this second reset.
    Tevra_Sound_System::Reset();
    EXPECT_FALSE(Tevra_Sound_System::IsSoundLoaded(40));
    EXPECT_TRUE(Tevra_Sound_System::IsSoundLoaded(STEREO));
}

TEST_F(SoundSystem, PropertiesAndNamesOfLoadedSounds)
{
    // A leading separator does not change the name; a negative property keeps the current value.
    ASSERT_TRUE(LoadSounds({{50, 1, 0.1f, "\\Sounds\\Bell"}}, {}, {{50, {-1.0f, 0.5f, -1.0f, 30.0f}}}));
    EXPECT_EQ(Tevra_Sound_System::GetSoundIDFromNameHash(Tevra_HashName("sounds/bell")), 50);
    const Tevra_SoundProperties* pxProperties = Tevra_Sound_System::GetSoundProperties(50);
    ASSERT_NE(pxProperties, nullptr);
    EXPECT_EQ(pxProperties->m_fDefaultPitch, 1.0f);
    EXPECT_EQ(pxProperties->m_fDefaultVolume, 0.5f);
    EXPECT_EQ(pxProperties->m_fDefaultInnerRadius, 1.0f);
    EXPECT_EQ(pxProperties->m_fDefaultOuterRadius, 30.0f);

    // The default volume scales the volume a 2D voice gets.
    s32 iSound = Tevra_Sound_System::CreateSound(50);
    EXPECT_EQ(Tevra_Sound_System::GetSoundVolume(iSound), 0.5f);
    ASSERT_TRUE(Tevra_Sound_System::PlaySound(iSound, true));
    Tevra_Sound_System::SetSoundVolume(iSound, 1.0f);
    // The default of 0.5 still applies after the volume has been set to 1.0: 1.0 * 0.5, times a
    // headroom of 0.75, is 0.375.
    EXPECT_EQ(Tevra_DirectSound::GetVoiceInfo(VoiceOf(iSound)).iVolume, Platform_VolumeToDirectSound(0.375f));
    Tevra_Sound_System::DestroySound(iSound);

    // Radii of -1 are the sound's own: heard at 25, not at 31.
    const Tevra_Vector_3 xNear(25, 0, 0);
    const Tevra_Vector_3 xFar(31, 0, 0);
    // With the sound's own radii of 1 and 30, a distance of 25 leaves (30 - 25) / (30 - 1), about
    // 0.17, which is enough to take a voice.
    iSound = Tevra_Sound_System::CreateSound3D(50, &xNear, -1, -1);
    EXPECT_TRUE(Tevra_Sound_System::PlaySound(iSound, true));
    EXPECT_NE(VoiceOf(iSound), -1);
    Tevra_Sound_System::DestroySound(iSound);
    EXPECT_FALSE(Tevra_Sound_System::PlayOneShotSound3D(50, &xFar, -1, -1, 1.0f, 1.0f));
}

// Loaded sounds are found by index, and an index is used again after an unload. Sounds created
// earlier, directly or through a mapping, must not start playing whatever moves into it.
TEST_F(SoundSystem, UnloadingASoundStopsWhatPlaysItAndItsIndexGivesThemNoOtherSound)
{
    ASSERT_TRUE(LoadSounds({{60, 1, 0.5f, nullptr}}, {{61, 60}}));
    const s32 iIndex = Tevra_Sound_System::GetLoadedSoundIndex(60);
    s32 iSound = Tevra_Sound_System::CreateSound(60);
    s32 iMapped = Tevra_Sound_System::CreateSound(61);
    ASSERT_TRUE(Tevra_Sound_System::PlaySound(iSound, true));

    EXPECT_TRUE(Tevra_Sound_System::UnloadSound(60));
    EXPECT_EQ(VoiceOf(iSound), -1);
    EXPECT_EQ(Tevra_Sound_System::GetNumActiveInstances(iIndex), 0u);
    // Another sound takes the freed index; the old ones do not play it.
    ASSERT_TRUE(LoadSounds({{62, 2, 0.5f, nullptr}}));
    // The rest of the test means something only if the index really is reused, so a difference
    // ends it here.
    ASSERT_EQ(Tevra_Sound_System::GetLoadedSoundIndex(62), iIndex);
    EXPECT_FALSE(Tevra_Sound_System::PlaySound(iMapped, true));
    // The first loop was playing when its data went. A frame is where a waiting loop would be
    // given a voice, so it must pass without reviving the sound.
    Frame();
    EXPECT_EQ(VoiceOf(iSound), -1);
    EXPECT_EQ(VoiceOf(iMapped), -1);
    EXPECT_EQ(Render().Total(), 0.0f);
    Tevra_Sound_System::DestroySound(iSound);
    Tevra_Sound_System::DestroySound(iMapped);

    AssertCapture xCapture;
    EXPECT_FALSE(Tevra_Sound_System::UnloadSound(60));
    EXPECT_TRUE(xCapture.HasMessage("failed to unload sound: sound not found"));
}

// While the caller keeps the handle, a finished sound holds its voice under the same ten-update
// rule as a loop out of range. A one-shot has no handle to keep, so the system frees it on the
// first frame after it has stopped.
TEST_F(SoundSystem, AFinishedOneShotGivesItsVoiceBackHeardOrNot)
{
    const Tevra_Vector_3 xWhere(3, 0, 0);
    s32 iSound = Tevra_Sound_System::CreateSound3D(SHORT, &xWhere, 15, 5);
    ASSERT_TRUE(Tevra_Sound_System::PlaySound(iSound, false));
    Render(4410); // past its end
    EXPECT_FALSE(Tevra_Sound_System::IsSoundPlaying(iSound));
    PlaceListener(Tevra_Vector_3(100, 0, 0));
    Frames(10);
    EXPECT_NE(VoiceOf(iSound), -1);
    Frame();
    EXPECT_EQ(VoiceOf(iSound), -1);
    Tevra_Sound_System::DestroySound(iSound);

    // Given up, it goes as soon as it has stopped.
    PlaceListener(Tevra_Vector_3(0, 0, 0));
    Frame();
    ASSERT_TRUE(Tevra_Sound_System::PlayOneShotSound3D(SHORT, &xWhere, 15, 5, 1.0f, 1.0f));
    EXPECT_EQ(Tevra_Sound_System::GetNumActiveSounds(), 1);
    // No output has been rendered since the start, so the sound has not advanced and must survive
    // this frame.
    Frame();
    EXPECT_EQ(Tevra_Sound_System::GetNumActiveSounds(), 1);
    Render(4410);
    Frame();
    EXPECT_EQ(Tevra_Sound_System::GetNumActiveSounds(), 0);
}

// Voice frequency is the sound's 22050 Hz times the game time scale, so 0.5 gives 11025. A scale
// of 0 holds the voice instead of setting a frequency of 0. The game's own pause works
// differently: it pauses the voices and stops following the time scale.
TEST_F(SoundSystem, VoicesFollowTheGameTimeScaleExceptWhileTheGameIsPaused)
{
    s32 iSound = Tevra_Sound_System::CreateSound(LOOP);
    ASSERT_TRUE(Tevra_Sound_System::PlaySound(iSound, true));
    const s32 iVoice = VoiceOf(iSound);

    Tevra_Timers::SetGameTimeScale(0.0f);
    Frame();
    EXPECT_TRUE(Tevra_DirectSound::GetVoiceInfo(iVoice).bHeldByZeroPitch);
    // This first mix is discarded so that the tail of the sound from before the change does not
    // count in the level.
    Render();
    EXPECT_LT(Render().Total(), 0.001f);
    Tevra_Timers::SetGameTimeScale(0.5f);
    Frame();
    EXPECT_FALSE(Tevra_DirectSound::GetVoiceInfo(iVoice).bHeldByZeroPitch);
    EXPECT_EQ(Tevra_DirectSound::GetVoiceInfo(iVoice).uFrequency, 11025u);

    // The game's pause: every sound paused where it is, the stopped time scale no longer followed. A paused
    // voice keeps its pitch until the first renewal after it is unpaused.
    Tevra_Sound_System::PauseAllSounds();
    // With following switched off, the time scale of 0 set next cannot put the voice into the
    // zero-pitch hold on top of the pause.
    Tevra_Sound_System::SetPitchScale(false, 1.0f);
    Tevra_Timers::SetGameTimeScale(0.0f);
    Frame();
    EXPECT_TRUE(Tevra_DirectSound::GetVoiceInfo(iVoice).bPaused);
    EXPECT_FALSE(Tevra_DirectSound::GetVoiceInfo(iVoice).bHeldByZeroPitch);
    EXPECT_EQ(Tevra_DirectSound::GetVoiceInfo(iVoice).uFrequency, 11025u);
    Render();
    EXPECT_LT(Render().Total(), 0.001f);
    // Set before following is switched back on, so the first renewal reads 0.5 and not the 0 left
    // from the pause.
    Tevra_Timers::SetGameTimeScale(0.5f);
    Tevra_Sound_System::UnpauseAllSounds();
    Tevra_Sound_System::SetPitchScale(true, 1.0f);
    Frame();
    EXPECT_FALSE(Tevra_DirectSound::GetVoiceInfo(iVoice).bPaused);
    EXPECT_EQ(Tevra_DirectSound::GetVoiceInfo(iVoice).uFrequency, 11025u);
    EXPECT_EQ(Tevra_Sound_System::GetPitchScale(), 0.5f);
    EXPECT_GT(Render().Total(), 0.1f);
    Tevra_Sound_System::DestroySound(iSound);
}

// Muting must remember each category's volume. Category 1 is set to 0.6 beforehand, so that
// restoring both to full would be noticed.
TEST_F(SoundSystem, TheConsolesMuteSilencesBothCategoriesUntilItIsToggledBack)
{
    Tevra_Sound_System::SetMasterVolume(1, 0.6f);
    // Static, so that the lambdas below can write to it without capturing anything.
    static std::u16string s_xOutput;
    s_xOutput.clear();
    bool bResult = false;
    ASSERT_TRUE(Tevra_CommandConsole::ExecuteLine(u"Mute", bResult, [](const char16_t* pwcLine) { s_xOutput = pwcLine; }));
    EXPECT_EQ(s_xOutput, u"Mute on");
    Frame();
    EXPECT_EQ(Tevra_Sound_System::GetMasterVolume(0), 0.0f);
    EXPECT_EQ(Tevra_Sound_System::GetMasterVolume(1), 0.0f);
    EXPECT_EQ(Tevra_DirectSound::GetMasterVolume(), Tevra_DirectSound::VOLUME_MIN);

    ASSERT_TRUE(Tevra_CommandConsole::ExecuteLine(u"Mute", bResult, [](const char16_t* pwcLine) { s_xOutput = pwcLine; }));
    EXPECT_EQ(s_xOutput, u"Mute off");
    Frame();
    EXPECT_EQ(Tevra_Sound_System::GetMasterVolume(0), 1.0f);
    EXPECT_EQ(Tevra_Sound_System::GetMasterVolume(1), 0.6f);
    // This is a level in hundredths of a decibel, where 0 means no attenuation, unlike the 0.0
    // that the categories report while muted.
    EXPECT_EQ(Tevra_DirectSound::GetMasterVolume(), 0);
}

// The refusal comes at play time: a positioned stereo sound can be created, and gets a valid
// handle, but PlaySound rejects it.
TEST_F(SoundSystem, AStereoSoundCanBePlayedButNotPositioned)
{
    s32 iSound = Tevra_Sound_System::CreateSound(STEREO);
    EXPECT_TRUE(Tevra_Sound_System::PlaySound(iSound, true));
    EXPECT_GT(Render().Total(), 0.1f);
    Tevra_Sound_System::DestroySound(iSound);

    const Tevra_Vector_3 xWhere(1, 0, 0);
    iSound = Tevra_Sound_System::CreateSound3D(STEREO, &xWhere, 15, 5);
    AssertCapture xCapture;
    EXPECT_FALSE(Tevra_Sound_System::PlaySound(iSound, true));
    EXPECT_TRUE(xCapture.HasMessage("is stereo, cannot use hardware 3D pan."));
    Tevra_Sound_System::DestroySound(iSound);
}

// Sets up the system by hand, with the hook and the bad device name in place before Initialise,
// since the failure is reported during that call. Afterwards the system keeps running with no
// voices to give.
TEST(SoundSystemWithoutDevice, EveryVoiceIsRefusedAfterOneReport)
{
    static u32 s_uDeviceFailures = 0;
    // Cleared here because a static keeps its count if the test is run again in the same process.
    s_uDeviceFailures = 0;
    Tevra_Project_Sound::Hooks xHooks;
    xHooks.pfnSoundDeviceFailed = [] { ++s_uDeviceFailures; };
    Tevra_Project_Sound::SetHooks(xHooks);
    Tevra_FileAccess::Initialise();
    Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_NAMED_DEVICE, "no such device");
    {
        DebugOutputCapture xOutput;
        Tevra_Sound_System::Initialise();
        EXPECT_NE(xOutput.Text().find("no sound device could be started"), std::string::npos);
    }
    EXPECT_EQ(s_uDeviceFailures, 1u);
    EXPECT_FALSE(Tevra_DirectSound::HasDevice());
    EXPECT_EQ(Tevra_Sound_System::GetNumFreeVoices(), 0);

    // Sounds still load, so the game's tables are the same; nothing is ever heard, and nothing is reported.
    TempFolder xFolder;
    Tevra_ContentDescription xBank;
    ASSERT_TRUE(xBank.Build("sound id=1 name=\"s\" seconds=0.1 tone=440\n"));
    ASSERT_TRUE(xBank.xWriter.SaveToFile(xFolder / "bank.tvx"));
    ASSERT_TRUE(Tevra_Chunk_Loaders::LoadFile((xFolder / "bank.tvx").c_str()));
    EXPECT_TRUE(Tevra_Sound_System::IsSoundLoaded(1));
    EXPECT_FALSE(Tevra_Sound_System::PlayOneShotSound(1, 1.0f));
    s32 iLoop = Tevra_Sound_System::CreateSound(1);
    EXPECT_FALSE(Tevra_Sound_System::PlaySound(iLoop, true));
    Tevra_Sound_System::Update();
    // A waiting loop would get a voice in an update, but with none to give it stays without one.
    EXPECT_EQ(Tevra_Sound_System::GetSoundVoice(iLoop), -1);
    Tevra_Sound_System::DestroySound(iLoop);

    Tevra_Sound_System::Shutdown();
    // The output choice and the hooks are global, so they are put back for the tests that follow.
    Tevra_DirectSound::SetOutput(Tevra_DirectSound::OUTPUT_DEFAULT_DEVICE);
    Tevra_Project_Sound::SetHooks(Tevra_Project_Sound::Hooks());
    Tevra_FileAccess::Shutdown();
}

TEST_F(SoundSystem, TheListenerHearsPositionedSoundsOnTheSideOfTheCameraTheyLieOn)
{
    struct Case
    {
        const char* pcName;
        Tevra_Vector_3 xPosition;
        f32 fYaw; // of the camera, about the vertical axis
        s32 iSide; // -1 louder left, 0 centred, 1 louder right; 2 silent
    };
    const Case axCases[] = {
        {"on the camera's right", {5, 0, 0}, 0.0f, 1},
        {"on the camera's left", {-5, 0, 0}, 0.0f, -1},
        {"ahead", {0, 0, 5}, 0.0f, 0},
        {"behind", {0, 0, -5}, 0.0f, 0},
        // Turned half a circle, the camera has the world's +x on its left.
        {"on the right of the world, the camera turned round", {5, 0, 0}, 3.14159265f, -1},
        {"past the outer radius", {25, 0, 0}, 0.0f, 2},
    };
    for (const Case& rxCase : axCases)
    {
        Tevra_Camera::SetCurrentCamera(0);
        // A turn about the vertical axis. At half a circle the cosine is -1, so the camera's right
        // axis points along the world's -x.
        Tevra_Matrix xOrientation(std::cos(rxCase.fYaw), 0, std::sin(rxCase.fYaw), 0, 1, 0, -std::sin(rxCase.fYaw), 0,
                                  std::cos(rxCase.fYaw));
        Tevra_Camera::SetOrientation(xOrientation);
        Frame();
        s32 iSound = Tevra_Sound_System::CreateSound3D(LOOP, &rxCase.xPosition, 20, 2);
        EXPECT_TRUE(Tevra_Sound_System::PlaySound(iSound, true)) << rxCase.pcName;
        Frame();
        Render(); // the voice's placement fades in
        const StereoLevel xLevel = Render();
        switch (rxCase.iSide)
        {
        case 2:
            // Exactly zero, not merely quiet: at 25 the sound is past its outer radius of 20.
            EXPECT_EQ(xLevel.Total(), 0.0f) << rxCase.pcName;
            break;
        case 0:
            EXPECT_GT(xLevel.Total(), 0.05f) << rxCase.pcName;
            EXPECT_NEAR(xLevel.fLeft, xLevel.fRight, 0.05f * xLevel.Total()) << rxCase.pcName;
            break;
        default:
            // The near side must be more than twice as loud as the far one, so a slight imbalance
            // does not pass as a direction.
            EXPECT_GT(rxCase.iSide > 0 ? xLevel.fRight : xLevel.fLeft,
                      2.0f * (rxCase.iSide > 0 ? xLevel.fLeft : xLevel.fRight))
                << rxCase.pcName;
            break;
        }
        Tevra_Sound_System::DestroySound(iSound);
        // Mixes away what remains of the destroyed sound, so the next case starts from silence.
        Render();
    }
}
