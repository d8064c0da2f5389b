/*
 * Checks how a level's background sounds are weighted by position, given stream slots, faded,
 * silenced by music and read from their chunk. Most tests follow one path: statements are written
 * as a chunk and loaded, the listener is placed, and Step runs frames on a fake clock before the
 * slots' indices, handles and volumes are read back. The fixture owns that clock and the data
 * folder, so nothing depends on real time or on game files. Streams open and fades advance during
 * the frames, so results have to be read after a Step, not straight after a load or a move.
 */
#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "Independent/Sound/Tevra_Chunk_StreamingBackgroundSound.h"
#include "Independent/Sound/Tevra_Music.h"
#include "Independent/Sound/Tevra_StreamingBackgroundSound_System.h"
#include "SoundTestSupport.h"
#include "Support/InputRefusalCapture.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"
#include "tools/ContentWriter/Tevra_StreamContent.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
using Ambience = Tevra_StreamingBackgroundSound_System;

// The time lives outside the fixture because the clock override is a plain function with no object
// to read from. Step moves it on and SetUp sets it back to the same start, so each test begins at
// the same time.
u64 s_uAmbienceCounter = 0;
u64 AmbienceCounter()
{
    return s_uAmbienceCounter;
}

// Fields not set here, the rotation among them, keep the defaults of the type. The unrotated
// weight cases rely on that default leaving the box aligned to the axes.
Tevra_StreamingBackgroundSound MakeBoxSound(const char* pcName, f32 fVolume, const Tevra_BoundingBox& xInner,
                                            const Tevra_BoundingBox& xOuter)
{
    Tevra_StreamingBackgroundSound xSound;
    xSound.m_xName = pcName;
    xSound.m_fVolume = fVolume;
    xSound.m_xInnerBox = xInner;
    xSound.m_xOuterBox = xOuter;
    return xSound;
}

// The ambience over the real stream slots, its files in the test's data folder, the real frame time on a fake clock.
class AmbienceTest : public SoundTest
{
protected:
    void SetUp() override
    {
        std::vector<s16> xLoop;
        Tevra_StreamContent::AppendTone(xLoop, 1.0f, 200.0f, 0.5f);
        const std::vector<u8> xFile = Tevra_StreamContent::EncodeFlac(xLoop);
        // The four files hold the same bytes, which is enough because the tests look at slots,
        // handles and volumes and not at what is heard. Levels ask for names such as
        // amb\store.wav, and these .bik files are what answers them.
        for (const char* pcName : {"amb/yard.bik", "amb/store.bik", "amb/hall.bik", "music/song.bik"})
            m_xFolder.WriteFile(pcName, xFile);
        // A std::string can't be built from a null pointer, so an unset root is kept as an empty
        // string.
        m_xPreviousRoot = Tevra_PlatformPath::GetDataRoot() ? Tevra_PlatformPath::GetDataRoot() : "";
        Tevra_PlatformPath::SetDataRoot(m_xFolder.Path().c_str());
        s_uAmbienceCounter = 1000000000u;
        // The fake clock goes in before the timers start, so that their first reading already
        // comes from it. Otherwise the first frame would span the gap between real and fake time.
        // TearDown undoes these steps in the opposite order.
        Tevra_PlatformClock::SetCounterOverride(AmbienceCounter);
        Tevra_Timers::Initialise();
        SoundTest::SetUp();
    }
    void TearDown() override
    {
        SoundTest::TearDown();
        Tevra_Timers::Shutdown();
        Tevra_PlatformClock::SetCounterOverride(nullptr);
        Tevra_PlatformPath::SetDataRoot(m_xPreviousRoot.c_str());
    }

    // Runs the time as frames of at most 0.05 s, so fades advance in steps as they do in play:
    // 0.12 s becomes frames of 0.05, 0.05 and 0.02. The frame time is updated before the sound
    // system, which would otherwise work with the previous frame's length.
    static void Step(f32 fSeconds)
    {
        // Repeated subtraction leaves a tiny rest in the float, and the threshold keeps it from
        // adding one more frame. The expected fade values depend on the exact number of frames.
        while (fSeconds > 1e-6f)
        {
            const f32 fFrame = fSeconds > 0.05f ? 0.05f : fSeconds;
            // The counter runs at 1e9 counts a second. Adding 0.5 before the cast rounds to the
            // nearest count instead of cutting off.
            s_uAmbienceCounter += static_cast<u64>(static_cast<f64>(fFrame) * 1e9 + 0.5);
            Tevra_Timers::UpdateFrameTime();
            Tevra_Sound_System::Update();
            fSeconds -= fFrame;
        }
    }

    // A level's ambience through the chunk reader, as the content writer writes it.
    bool LoadAmbience(const std::string& xStatements) { return LoadSounds(xStatements); }

    // The slot that plays a sound index (or -1).
    static s32 SlotOf(s32 iIndex)
    {
        // Looks the slot up afresh because sounds take and give up slots as the listener moves.
        // DEFAULT_SOUND_INDEX can be searched for like any box index.
        for (s32 i = 0; i < Ambience::NUM_SLOTS; ++i)
            if (Ambience::GetSlot(i).m_iIndex == iIndex)
                return i;
        return -1;
    }

    std::string m_xPreviousRoot;
};

// The store's box: full within x -4..4, y -3..0, z 1..6, gone at x -8..8, y -4..1, z 0..10.
const char* const AMBIENCE_DEPOT =
    "ambientbox name=\"amb\\\\store.wav\" volume=0.8 inner=-4,4,-3,0,1,6 outer=-8,8,-4,1,0,10\n"
    "sbsn default=\"amb\\\\yard.wav\" volume=0.6\n";
} // namespace

TEST(AmbienceWeight, FallsLinearlyBetweenTheBoxesOnEachAxis)
{
    const Tevra_StreamingBackgroundSound xSound = MakeBoxSound("a", 1.0f, Tevra_BoundingBox(-2, 2, -2, 2, -2, 2),
                                                               Tevra_BoundingBox(-4, 4, -4, 4, -4, 4));
    struct Case
    {
        Tevra_Vector_3 xAt;
        f32 fWeight;
    };
    // Each axis gives 1 inside the inner box and falls to 0 at the outer one, and the three are
    // multiplied. At x 3 that is (4 - 3) / (4 - 2) = 0.5; with z -3 as well it is 0.5 * 0.5 =
    // 0.25.
    const Case axCases[] = {{{0, 0, 0}, 1.0f},     {{2, 2, 2}, 1.0f},     {{3, 0, 0}, 0.5f},  {{0, -3, 0}, 0.5f},
                            {{3, 0, -3}, 0.25f},   {{3.5f, 0, 0}, 0.25f}, {{4.5f, 0, 0}, 0.0f}, {{0, 0, 5}, 0.0f}};
    for (const Case& rxCase : axCases)
        EXPECT_FLOAT_EQ(Ambience::GetWeight(xSound, rxCase.xAt), rxCase.fWeight)
            << rxCase.xAt.x << "," << rxCase.xAt.y << "," << rxCase.xAt.z;

    // Turned a quarter about y, a long box reaches along z instead of x.
    Tevra_StreamingBackgroundSound xLong = MakeBoxSound("b", 1.0f, Tevra_BoundingBox(-6, 6, -1, 1, -1, 1),
                                                        Tevra_BoundingBox(-8, 8, -2, 2, -2, 2));
    // The components are the sine and cosine of 45 degrees, half of the quarter turn. The inner
    // reach of 6 now lies along z, so z 7 is half-way to the outer 8, while x 5 is beyond the
    // outer 2 that x now has.
    xLong.m_xRotation = Tevra_Quat(0.0f, 0.70710678f, 0.0f, 0.70710678f);
    EXPECT_NEAR(Ambience::GetWeight(xLong, {0, 0, 5}), 1.0f, 1e-5f);
    EXPECT_NEAR(Ambience::GetWeight(xLong, {0, 0, 7}), 0.5f, 1e-5f);
    EXPECT_EQ(Ambience::GetWeight(xLong, {5, 0, 0}), 0.0f);
}

TEST_F(AmbienceTest, InsideABoxSoundItPlaysAtItsVolumeAndTheDefaultFallsSilentAfterTheFadeIn)
{
    ASSERT_TRUE(LoadAmbience(AMBIENCE_DEPOT));
    // Only box sounds are counted; the default is not, though it takes a slot and a stream of its
    // own.
    ASSERT_EQ(Ambience::GetNumberOfSounds(), 1);
    PlaceListener({0, -1, 3});
    Step(0.05f);
    const s32 iBox = SlotOf(0);
    const s32 iDefault = SlotOf(Ambience::DEFAULT_SOUND_INDEX);
    ASSERT_GE(iBox, 0);
    ASSERT_GE(iDefault, 0);
    EXPECT_GE(Ambience::GetSlot(iBox).m_iHandle, 0);
    EXPECT_GE(Ambience::GetSlot(iDefault).m_iHandle, 0);
    EXPECT_EQ(Tevra_Sound_System::GetNumberOfStreamingSounds(), 2);
    // The fade-in rises linearly over 0.5 s (each frame hears the fade as it stood when the frame began).
    Step(0.2f);
    // Five frames have run since the load, but the fifth hears the fade of the four before it: 4 *
    // 0.05 / 0.5 = 0.4.
    EXPECT_NEAR(Ambience::GetSlot(iBox).m_fVolume, 0.8f * 0.4f, 1e-4f);
    Step(0.5f);
    EXPECT_FLOAT_EQ(Ambience::GetSlot(iBox).m_fVolume, 0.8f);
    // The box weighs 1 here and leaves nothing for the default, which keeps its slot at volume 0.
    EXPECT_FLOAT_EQ(Ambience::GetSlot(iDefault).m_fVolume, 0.0f);

    // Half-way out on two axes the box weighs 0.25, and the default takes the rest.
    PlaceListener({6, 0.5f, 3});
    // x 6 is half-way from 4 to 8 and y 0.5 half-way from 0 to 1. The box is heard at 0.8 * 0.25 =
    // 0.2 and the default at 0.6 * 0.75 = 0.45.
    Step(0.3f);
    EXPECT_NEAR(Ambience::GetSlot(iBox).m_fVolume, 0.8f * 0.25f, 1e-5f);
    EXPECT_NEAR(Ambience::GetSlot(iDefault).m_fVolume, 0.6f * 0.75f, 1e-5f);

    // Leaving the outer box closes its stream at once; the default is heard at its own volume.
    PlaceListener({0, -1, -10});
    Step(0.05f);
    EXPECT_EQ(SlotOf(0), -1);
    EXPECT_EQ(Tevra_Sound_System::GetNumberOfStreamingSounds(), 1);
    Step(0.1f);
    EXPECT_FLOAT_EQ(Ambience::GetSlot(iDefault).m_fVolume, 0.6f);
}

TEST_F(AmbienceTest, SoundsOfOneNameShareAStreamAndANamelessBoxQuietensTheOther)
{
    // Two halls of one name side by side (overlapping fall-offs), and a nameless box inside the first hall.
    ASSERT_TRUE(LoadAmbience("ambientbox name=\"amb\\\\hall.wav\" volume=1 inner=0,4,-3,0,0,4 outer=-2,6,-4,1,-2,6\n"
                             "ambientbox name=\"amb\\\\hall.wav\" volume=0.5 inner=6,10,-3,0,0,4 outer=4,12,-4,1,-2,6\n"
                             "ambientbox inner=1,2,-3,0,1,2 outer=0,3,-4,1,0,3\n"
                             "sbsn\n"));
    PlaceListener({5, -1, 2});
    Step(0.05f);
    EXPECT_EQ(Tevra_Sound_System::GetNumberOfStreamingSounds(), 1);
    // At x 5 the first hall weighs 0.5, the second 0.5: the first found stays.
    PlaceListener({5.5f, -1, 2});
    Step(0.3f);
    // At x 5.5 the first hall weighs (6 - 5.5) / 2 = 0.25 and the second (5.5 - 4) / 2 = 0.75. The
    // slot now carries index 1, and its volume settles at 0.75 * 0.5 = 0.375.
    ASSERT_GE(SlotOf(1), 0) << "the louder hall takes the shared stream";
    EXPECT_EQ(Tevra_Sound_System::GetNumberOfStreamingSounds(), 1);
    Step(0.5f);
    EXPECT_NEAR(Ambience::GetSlot(SlotOf(1)).m_fVolume, 0.75f * 0.5f, 1e-5f);

    // Inside the nameless box it takes a slot without a stream and silences the hall.
    PlaceListener({1.5f, -1, 1.5f});
    Step(1.0f);
    // x 1.5 is outside the second hall's outer box, which starts at 4, so the shared stream is
    // back with the first hall.
    const s32 iHall = SlotOf(0);
    const s32 iQuiet = SlotOf(2);
    ASSERT_GE(iHall, 0);
    ASSERT_GE(iQuiet, 0);
    EXPECT_EQ(Ambience::GetSlot(iQuiet).m_iHandle, -1);
    EXPECT_EQ(Tevra_Sound_System::GetNumberOfStreamingSounds(), 1);
    EXPECT_FLOAT_EQ(Ambience::GetSlot(iHall).m_fVolume, 0.0f);
}

TEST_F(AmbienceTest, AmbienceThatGivesWayToMusicFadesOutWhenATrackStartsAndReturnsAfterIt)
{
    // flags=1 on the sbsn statement is what makes this ambience give way to music; the other
    // levels here leave it out.
    ASSERT_TRUE(LoadAmbience(std::string("ambientbox name=\"amb\\\\store.wav\" volume=0.8 inner=-4,4,-3,0,1,6 "
                                         "outer=-8,8,-4,1,0,10\nsbsn default=\"amb\\\\yard.wav\" volume=0.6 flags=1\n")));
    PlaceListener({0, -1, 3});
    Step(1.0f);
    ASSERT_EQ(Tevra_Sound_System::GetNumberOfStreamingSounds(), 2);
    Tevra_Music::PlayMusicFile("music\\song.wav", 1.0f, false, 0.0f);
    EXPECT_TRUE(Ambience::IsDucking());
    Step(0.25f);
    // Five frames after the music starts, four of them count: the fade has dropped by 0.2 / 0.5 =
    // 0.4 and 0.6 is left.
    EXPECT_NEAR(Ambience::GetSlot(SlotOf(0)).m_fVolume, 0.8f * 0.6f, 1e-4f);
    Step(0.3f);
    EXPECT_EQ(SlotOf(0), -1);
    EXPECT_EQ(SlotOf(Ambience::DEFAULT_SOUND_INDEX), -1);
    // The one stream left is the music itself, as both ambience slots have been given up.
    EXPECT_EQ(Tevra_Sound_System::GetNumberOfStreamingSounds(), 1);
    // The music ends; the ambience comes back.
    Tevra_Music::StopMusic(0.0f);
    Step(0.3f);
    // With no track open, the two streams counted below can only be the box and the default.
    EXPECT_EQ(Tevra_Music::GetNumberOfOpenTracks(), 0);
    EXPECT_GE(SlotOf(0), 0);
    EXPECT_EQ(Tevra_Sound_System::GetNumberOfStreamingSounds(), 2);
}

TEST_F(AmbienceTest, SuspendedSoundSourcesCloseTheAmbienceUntilTheyResume)
{
    ASSERT_TRUE(LoadAmbience(AMBIENCE_DEPOT));
    PlaceListener({0, -1, 3});
    Step(0.1f);
    Tevra_Sound_System::SetSoundSourcesSuspended(true);
    // Two frames are shorter than the 0.5 s fade, so this shows that suspending closes the streams
    // without fading them out first.
    Step(0.1f);
    EXPECT_EQ(Tevra_Sound_System::GetNumberOfStreamingSounds(), 0);
    Tevra_Sound_System::SetSoundSourcesSuspended(false);
    Step(0.3f);
    EXPECT_EQ(Tevra_Sound_System::GetNumberOfStreamingSounds(), 2);
}

TEST_F(AmbienceTest, AMissingStreamIsReportedOnceAndItsSlotStaysSilent)
{
    InputRefusalCapture xAsserts;
    ASSERT_TRUE(LoadAmbience("sbsn default=\"amb\\\\nowhere.wav\"\n"));
    // These are 40 frames, so a count of 1 shows that the failed open is not reported again on
    // each frame. The sound keeps its slot with handle -1.
    Step(2.0f);
    EXPECT_EQ(xAsserts.Count(), 1u);
    EXPECT_TRUE(xAsserts.HasMessage("Unable to find streaming sound amb\\nowhere.wav."));
    EXPECT_EQ(SlotOf(Ambience::DEFAULT_SOUND_INDEX), 0);
    EXPECT_EQ(Ambience::GetSlot(0).m_iHandle, -1);
    EXPECT_EQ(Tevra_Sound_System::GetNumberOfStreamingSounds(), 0);
}

TEST_F(AmbienceTest, ChunksOfEveryVersionLoadAndDamagedOnesAreRefused)
{
    const std::vector<Tevra_StreamingBackgroundSound> xSounds = {
        MakeBoxSound("amb\\store.wav", 0.5f, Tevra_BoundingBox(0, 1, 0, 1, 0, 1), Tevra_BoundingBox(-1, 2, -1, 2, -1, 2))};
    for (s32 iVersion = 0; iVersion <= TEVRA_CHUNK_STREAMINGBACKGROUNDSOUND_VERSION; ++iVersion)
    {
        Tevra_ChunkWriter xWriter(false);
        Tevra_StreamContent::WriteBackgroundSounds(xWriter, "amb\\yard.wav", 0.7f, 1, xSounds, iVersion);
        const std::vector<u8>& rxBytes = xWriter.GetData();
        // Parse takes the body alone, so the header that the writer puts in front is skipped, and
        // the sizes passed are reduced by it.
        constexpr u32 HEADER = 28;
        Tevra_Chunk_StreamingBackgroundSound::Contents xContents;
        ASSERT_TRUE(Tevra_Chunk_StreamingBackgroundSound::Parse(iVersion, 1, rxBytes.data() + HEADER,
                                                                static_cast<u32>(rxBytes.size() - HEADER), xContents));
        EXPECT_EQ(xContents.xDefaultName, "amb\\yard.wav");
        ASSERT_EQ(xContents.xSounds.size(), 1u);
        EXPECT_EQ(xContents.xSounds[0].m_xName, "amb\\store.wav");
        EXPECT_EQ(xContents.xSounds[0].m_xOuterBox.MaxZ, 2.0f);
        ASSERT_NE(xContents.pxTree, nullptr);
        Ambience::LoadSounds(std::move(xContents.xSounds), xContents.pxTree);

        InputRefusalCapture xAsserts;
        // Cut anywhere, or a count past the body: refused whole, nothing kept.
        for (u32 uCut : {4u, 20u, 60u, static_cast<u32>(rxBytes.size() - HEADER - 1)})
        {
            // A fresh target for each cut, so that the null tree and empty list are the result of
            // that one refusal. The last cut is a single byte short.
            Tevra_Chunk_StreamingBackgroundSound::Contents xCut;
            EXPECT_FALSE(Tevra_Chunk_StreamingBackgroundSound::Parse(iVersion, 1, rxBytes.data() + HEADER, uCut, xCut));
            EXPECT_EQ(xCut.pxTree, nullptr);
            EXPECT_TRUE(xCut.xSounds.empty());
        }
        Tevra_Chunk_StreamingBackgroundSound::Contents xMore;
        EXPECT_FALSE(Tevra_Chunk_StreamingBackgroundSound::Parse(iVersion, 50000, rxBytes.data() + HEADER,
                                                                 static_cast<u32>(rxBytes.size() - HEADER), xMore));
    }
    // The loop leaves sounds loaded, and a load on top of those is refused, so the ambience is
    // emptied before the levels below.
    Ambience::Reset();

    // An inner box outside its outer box, and a second chunk while sounds are loaded.
    InputRefusalCapture xAsserts;
    // The inner box reaches x 5 while the outer ends at 2. The load still returns true: the
    // damaged sounds are dropped with a message and the level carries on.
    EXPECT_TRUE(LoadAmbience("ambientbox name=\"x\" inner=0,5,0,1,0,1 outer=0,2,0,1,0,1\nsbsn\n"));
    EXPECT_EQ(Ambience::GetNumberOfSounds(), 0);
    EXPECT_TRUE(xAsserts.HasMessage("Background sound 0 is damaged."));
    EXPECT_TRUE(LoadAmbience(AMBIENCE_DEPOT));
    // The second load also returns true, but it adds nothing: the count stays at 1.
    EXPECT_TRUE(LoadAmbience(AMBIENCE_DEPOT));
    EXPECT_TRUE(xAsserts.HasMessage("Background sounds already loaded"));
    EXPECT_EQ(Ambience::GetNumberOfSounds(), 1);
}
