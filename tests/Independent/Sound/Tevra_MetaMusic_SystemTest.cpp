#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_HashName.h"
#include "Independent/Core/Tevra_Platform.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/FileAccess/Tevra_PlatformFileAccess.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Sound/Tevra_Chunk_MetaMusic.h"
#include "Independent/Sound/Tevra_MetaMusic_System.h"
#include "Independent/Sound/Tevra_Music.h"
#include "Independent/Sound/Tevra_MusicMessages.h"
#include "SoundTestSupport.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "tools/ContentWriter/Tevra_ChunkWriter.h"
#include "tools/ContentWriter/Tevra_StreamContent.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
u64 s_uMetaCounter = 0;
u64 MetaCounter()
{
    return s_uMetaCounter;
}

constexpr f32 FRAME = 1.0f / 60.0f;
constexpr u32 FRAME_SAMPLES = 735; // 1/60 s at 44100 Hz

// The score of the demo's layout (120 beats a minute, 4 to the bar: a bar of 2 s, loops of 8 s) in a data folder
// of the test's own, loaded from an MMUS chunk, played through the real stream slots on the loopback device.
class MetaMusicTest : public SoundTest
{
protected:
    void SetUp() override
    {
        m_xTrack = Tevra_StreamContent::MakeScoreTrack("Yard", "sounds\\music\\Score", 120.0f, 4);
        ASSERT_TRUE(Tevra_StreamContent::WriteScoreFiles(m_xFolder.Path(), m_xTrack));
        m_xPreviousRoot = Tevra_PlatformPath::GetDataRoot() ? Tevra_PlatformPath::GetDataRoot() : "";
        Tevra_PlatformPath::SetDataRoot(m_xFolder.Path().c_str());
        s_uMetaCounter = 1000000000u;
        Tevra_PlatformClock::SetCounterOverride(MetaCounter);
        Tevra_Timers::Initialise();
        SoundTest::SetUp();
        LoadScore({m_xTrack});
    }
    void TearDown() override
    {
        SoundTest::TearDown();
        Tevra_Timers::Shutdown();
        Tevra_PlatformClock::SetCounterOverride(nullptr);
        Tevra_PlatformPath::SetDataRoot(m_xPreviousRoot.c_str());
    }

    void LoadScore(const std::vector<Tevra_MetaMusic_Track>& xTracks)
    {
        Tevra_ChunkWriter xWriter;
        Tevra_StreamContent::WriteMetaMusic(xWriter, xTracks);
        xWriter.WriteEndMarker();
        const std::string xPath = m_xFolder / ("score" + std::to_string(m_uFiles++) + ".tvx");
        ASSERT_TRUE(xWriter.SaveToFile(xPath));
        ASSERT_TRUE(Tevra_Chunk_Loaders::LoadFile(xPath.c_str()));
    }

    // A 60th of a second: the sound mixed, then the frame's updates.
    static void Frame()
    {
        std::vector<f32> xSamples(FRAME_SAMPLES * 2);
        Tevra_DirectSound::RenderLoopback(xSamples.data(), FRAME_SAMPLES);
        s_uMetaCounter += static_cast<u64>(static_cast<f64>(FRAME) * 1e9 + 0.5);
        Tevra_Timers::UpdateFrameTime();
        Tevra_Sound_System::Update();
    }
    // Frames until the condition holds; false when it does not within the time.
    template <class Condition> static bool RunUntil(Condition xCondition, f32 fSeconds)
    {
        for (u32 u = 0; u < static_cast<u32>(fSeconds / FRAME); ++u)
        {
            if (xCondition())
                return true;
            Frame();
        }
        return xCondition();
    }
    static bool SettledIn(s32 eState)
    {
        return Tevra_MetaMusic_System::GetCurrentState() == eState && !Tevra_Music::IsCurrentTrackFading();
    }
    u32 FileHash(s32 eState) const
    {
        return Tevra_HashName(m_xTrack.m_xFiles[static_cast<size_t>(eState)].m_xPath.c_str());
    }

    Tevra_MetaMusic_Track m_xTrack;
    std::string m_xPreviousRoot;
};
} // namespace

// A track plays its intro, then settles in its default loop, which loops its one file.
TEST_F(MetaMusicTest, ATrackPlaysItsIntroThenSettlesInItsLoop)
{
    Tevra_MetaMusic_System::PlayTrackByHash(Tevra_HashName("Yard"), false);
    Frame();
    EXPECT_EQ(Tevra_MetaMusic_System::GetCurrentState(), TEVRA_METAMUSIC_STATE_INTRO);
    EXPECT_EQ(Tevra_Music::GetCurrentTrackNameHash(), FileHash(TEVRA_METAMUSIC_STATE_INTRO));
    ASSERT_TRUE(RunUntil([] { return SettledIn(TEVRA_METAMUSIC_STATE_AMBIENT); }, 6.0f));
    EXPECT_EQ(Tevra_Music::GetCurrentTrackNameHash(), FileHash(TEVRA_METAMUSIC_STATE_AMBIENT));
    EXPECT_TRUE(Tevra_Music::IsCurrentTrackLooping());
    EXPECT_EQ(Tevra_MetaMusic_System::GetQueueLength(), 0);
    EXPECT_GT(Render().Total(), 0.02f);
}

// An immediate change from a loop waits for the next bar line (2 s at 120 beats a minute, 4 to the bar) unless
// the position is within 0.05 s past one; then the transition plays and leads into the destination loop.
TEST_F(MetaMusicTest, ADestinationStartsOnTheNextBarLine)
{
    Tevra_MetaMusic_System::PlayTrack(0, false);
    ASSERT_TRUE(RunUntil([] { return SettledIn(TEVRA_METAMUSIC_STATE_AMBIENT); }, 6.0f));

    // 1.03 s lies past the bar line at 0 s: the change waits for the next line, at 2 s.
    ASSERT_TRUE(RunUntil([] { return Tevra_Music::GetCurrentTrackPosition() > 1.03f; }, 9.0f));
    Tevra_MetaMusic_System::ChangeDestination(TEVRA_METAMUSIC_STATE_TENSION);
    Frame();
    EXPECT_FLOAT_EQ(Tevra_MetaMusic_System::GetSwitchTime(), 2.0f);
    EXPECT_EQ(Tevra_MetaMusic_System::GetCurrentState(), TEVRA_METAMUSIC_STATE_AMBIENT);
    // Asked back before the line: the queued change is dropped.
    Tevra_MetaMusic_System::ChangeDestination(TEVRA_METAMUSIC_STATE_AMBIENT);
    EXPECT_EQ(Tevra_MetaMusic_System::GetQueueLength(), 0);

    // Just past the line at 4 s (within 0.05 s): the transition starts at once.
    ASSERT_TRUE(RunUntil([] { return Tevra_Music::GetCurrentTrackPosition() > 4.0f; }, 9.0f));
    ASSERT_LT(Tevra_Music::GetCurrentTrackPosition(), 4.04f);
    Tevra_MetaMusic_System::ChangeDestination(TEVRA_METAMUSIC_STATE_ACTION);
    Frame();
    EXPECT_EQ(Tevra_MetaMusic_System::GetCurrentState(), TEVRA_METAMUSIC_STATE_AMBIENT_TO_ACTION);
    ASSERT_TRUE(RunUntil([] { return SettledIn(TEVRA_METAMUSIC_STATE_ACTION); }, 3.0f));
    EXPECT_EQ(Tevra_Music::GetCurrentTrackNameHash(), FileHash(TEVRA_METAMUSIC_STATE_ACTION));
}

// A track without action music goes to tension for action; without tension either, nothing changes.
TEST_F(MetaMusicTest, AMissingDestinationFallsBackToTension)
{
    Tevra_MetaMusic_System::Reset();
    Tevra_MetaMusic_Track xNoAction = m_xTrack;
    xNoAction.m_axStates[TEVRA_METAMUSIC_STATE_ACTION].m_iFileCount = 0;
    Tevra_MetaMusic_Track xNeither = xNoAction;
    xNeither.m_uNameHash = Tevra_HashName("Bare");
    xNeither.m_axStates[TEVRA_METAMUSIC_STATE_TENSION].m_iFileCount = 0;
    LoadScore({xNoAction, xNeither});
    for (const s32 iTrack : {0, 1})
    {
        Tevra_MetaMusic_System::PlayTrack(iTrack, true);
        ASSERT_TRUE(RunUntil([] { return SettledIn(TEVRA_METAMUSIC_STATE_AMBIENT); }, 6.0f));
        Tevra_MetaMusic_System::ChangeDestination(TEVRA_METAMUSIC_STATE_ACTION);
        s32 iTrackQueued = -1;
        s32 eState = -1;
        bool bImmediate = false;
        Tevra_MetaMusic_System::GetQueueEntry(Tevra_MetaMusic_System::GetQueueLength() - 1, iTrackQueued, eState,
                                              bImmediate);
        EXPECT_EQ(eState, iTrack == 0 ? TEVRA_METAMUSIC_STATE_TENSION : -1) << iTrack;
    }
}

// A save holds the last step; loading it plays that step at the next update, whatever played before.
TEST_F(MetaMusicTest, TheSaveResumesTheLastStep)
{
    Tevra_MetaMusic_System::PlayTrack(0, false);
    ASSERT_TRUE(RunUntil([] { return SettledIn(TEVRA_METAMUSIC_STATE_AMBIENT); }, 6.0f));
    Tevra_MetaMusic_System::ChangeDestination(TEVRA_METAMUSIC_STATE_ACTION);
    const std::vector<u8> xSave = Tevra_MetaMusic_System::SaveToSaveBlock();

    Tevra_MetaMusic_System::StopTrack(true);
    Frame();
    EXPECT_EQ(Tevra_Music::GetNumberOfOpenTracks(), 0);
    ASSERT_TRUE(Tevra_MetaMusic_System::LoadFromSaveBlock(xSave.data(), static_cast<u32>(xSave.size())));
    Frame();
    EXPECT_EQ(Tevra_MetaMusic_System::GetCurrentState(), TEVRA_METAMUSIC_STATE_ACTION);
    EXPECT_EQ(Tevra_Music::GetCurrentTrackNameHash(), FileHash(TEVRA_METAMUSIC_STATE_ACTION));

    // A save of another version, a step out of range or cut bytes are refused and change nothing.
    InputRefusalCapture xRefusals;
    std::vector<u8> xBad = xSave;
    xBad[16] = 1;
    EXPECT_FALSE(Tevra_MetaMusic_System::LoadFromSaveBlock(xBad.data(), static_cast<u32>(xBad.size())));
    xBad = xSave;
    xBad[24] = 9;
    EXPECT_FALSE(Tevra_MetaMusic_System::LoadFromSaveBlock(xBad.data(), static_cast<u32>(xBad.size())));
    EXPECT_FALSE(Tevra_MetaMusic_System::LoadFromSaveBlock(xSave.data(), 20));
    EXPECT_EQ(xRefusals.Count(), 3u);
    EXPECT_EQ(Tevra_MetaMusic_System::GetCurrentState(), TEVRA_METAMUSIC_STATE_ACTION);
}

// Pauses nest: two pushes and one pop leave the music paused, the second pop resumes it.
TEST_F(MetaMusicTest, PausesNest)
{
    Tevra_MetaMusic_System::PlayTrack(0, false);
    ASSERT_TRUE(RunUntil([] { return SettledIn(TEVRA_METAMUSIC_STATE_AMBIENT); }, 6.0f));
    const s32 iSlot = Tevra_Music::GetCurrentSlot();
    Tevra_MetaMusic_System::PushMusicPause(true);
    Tevra_MetaMusic_System::PushMusicPause(true);
    Tevra_MetaMusic_System::PopMusicPause();
    Frame();
    EXPECT_EQ(Tevra_Music::GetSlotInfo(iSlot).eState, Tevra_Music::TEVRA_MUSIC_STATE_PAUSED);
    Tevra_MetaMusic_System::PopMusicPause();
    EXPECT_EQ(Tevra_Music::GetSlotInfo(iSlot).eState, Tevra_Music::TEVRA_MUSIC_STATE_FADING_IN);

    // A stop in place of a pause: the pop starts the loop again.
    Tevra_MetaMusic_System::PushMusicStop(true);
    EXPECT_EQ(Tevra_Music::GetNumberOfOpenTracks(), 0);
    Tevra_MetaMusic_System::PopMusicPause();
    EXPECT_EQ(Tevra_MetaMusic_System::GetCurrentState(), TEVRA_METAMUSIC_STATE_AMBIENT);
    EXPECT_EQ(Tevra_Music::GetCurrentTrackNameHash(), FileHash(TEVRA_METAMUSIC_STATE_AMBIENT));
}

// The host's messages start the score, move it and stop it; what names no track or no loop is refused.
TEST_F(MetaMusicTest, TheHostsMessagesDriveTheScore)
{
    const auto Send = [](u16 uMessageId, std::vector<u8> xBytes) {
        Tevra_Message xMessage;
        xMessage.Describe(uMessageId, 0, TEVRA_GUID_CLIENT, 0, 0.0f, xBytes.data(), static_cast<u32>(xBytes.size()),
                          false);
        return Tevra_MetaMusic_System::HandleMessage(&xMessage);
    };
    const auto TrackBytes = [](u32 uHash, u8 ucImmediate) {
        std::vector<u8> xBytes(Tevra_MetaMusicTrackData::BYTES);
        Tevra_RecordWriter xWriter(xBytes.data(), static_cast<u32>(xBytes.size()));
        Tevra_MetaMusicTrackData{uHash, ucImmediate}.Write(xWriter);
        return xBytes;
    };
    EXPECT_TRUE(Send(TEVRA_MSG_METAMUSIC_START, TrackBytes(Tevra_HashName("Yard"), 0)));
    ASSERT_TRUE(RunUntil([] { return SettledIn(TEVRA_METAMUSIC_STATE_AMBIENT); }, 6.0f));
    EXPECT_TRUE(Send(TEVRA_MSG_METAMUSIC_DESTINATION, {TEVRA_METAMUSIC_STATE_TENSION, 0}));
    ASSERT_TRUE(RunUntil([] { return SettledIn(TEVRA_METAMUSIC_STATE_TENSION); }, 6.0f));

    AssertCapture xAsserts;
    for (const std::vector<u8>& rxBytes : {std::vector<u8>{5, 0}, std::vector<u8>{10}, std::vector<u8>{0, 0, 0}})
        EXPECT_FALSE(Send(TEVRA_MSG_METAMUSIC_DESTINATION, rxBytes));
    EXPECT_FALSE(Send(TEVRA_MSG_METAMUSIC_START, TrackBytes(0xBADu, 0)));
    EXPECT_TRUE(xAsserts.HasMessage("Destination state must be ambient , tension or action"));
    EXPECT_TRUE(xAsserts.HasMessage("Failed to find music track to play from hash value"));
    EXPECT_EQ(Tevra_MetaMusic_System::GetCurrentState(), TEVRA_METAMUSIC_STATE_TENSION);

    // Hash 0 ends the score through its outro; the restart message plays the last track asked for again.
    EXPECT_TRUE(Send(TEVRA_MSG_METAMUSIC_START, TrackBytes(0, 0)));
    ASSERT_TRUE(RunUntil([] { return Tevra_MetaMusic_System::GetCurrentTrack() < 0; }, 12.0f));
    EXPECT_TRUE(Send(TEVRA_MSG_METAMUSIC_RESUME, {1}));
    Frame();
    EXPECT_EQ(Tevra_MetaMusic_System::GetCurrentState(), TEVRA_METAMUSIC_STATE_INTRO);
}

// Every state's files are checked against the file list when the chunk is read: a damaged track refuses the chunk.
TEST_F(MetaMusicTest, TheReaderRefusesStatesOutsideTheFileList)
{
    Tevra_MetaMusic_System::Reset();
    InputRefusalCapture xRefusals;
    struct Case
    {
        const char* pcWhat;
        void (*pfnDamage)(Tevra_MetaMusic_Track&);
    };
    const Case axCases[] = {
        {"first file past the list", [](Tevra_MetaMusic_Track& rxTrack) { rxTrack.m_axStates[4].m_iFirstFile = 13; }},
        {"count past the list", [](Tevra_MetaMusic_Track& rxTrack) { rxTrack.m_axStates[12].m_iFileCount = 2; }},
        {"negative first file", [](Tevra_MetaMusic_Track& rxTrack) { rxTrack.m_axStates[0].m_iFirstFile = -1; }},
        {"default state no loop", [](Tevra_MetaMusic_Track& rxTrack) { rxTrack.m_eDefaultState = 5; }},
    };
    for (const Case& rxCase : axCases)
    {
        Tevra_MetaMusic_Track xTrack = m_xTrack;
        rxCase.pfnDamage(xTrack);
        Tevra_ChunkWriter xWriter(false);
        Tevra_StreamContent::WriteMetaMusic(xWriter, {xTrack});
        const std::vector<u8>& rxBytes = xWriter.GetData();
        std::vector<Tevra_MetaMusic_Track> xTracks;
        EXPECT_FALSE(Tevra_Chunk_MetaMusic::Parse(TEVRA_CHUNK_METAMUSIC_VERSION, 1, rxBytes.data() + 20,
                                                  static_cast<u32>(rxBytes.size()) - 20, xTracks))
            << rxCase.pcWhat;
        EXPECT_TRUE(xTracks.empty());
    }
    EXPECT_EQ(xRefusals.Count(), 4u);
    // The chunk whole, cut short: nothing is loaded.
    Tevra_ChunkWriter xWriter(false);
    Tevra_StreamContent::WriteMetaMusic(xWriter, {m_xTrack});
    std::vector<Tevra_MetaMusic_Track> xTracks;
    EXPECT_FALSE(Tevra_Chunk_MetaMusic::Parse(TEVRA_CHUNK_METAMUSIC_VERSION, 1, xWriter.GetData().data() + 20, 100,
                                              xTracks));
    EXPECT_EQ(Tevra_MetaMusic_System::GetNumberOfTracks(), 0);
}
