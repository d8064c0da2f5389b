// The dialogue controller on the loopback sound device: which lines may speak and by what worth, the ranger takes
// of delta lines, handles and their release, repeat timers, and the subtitle of a line in range.

#include "Game/Independent/Sound/Dialogue/GLYNT_Sound_DialogueController.h"
#include "Game/Independent/Sound/Dialogue/GLYNT_Sound_DialogueMemory.h"
#include "Game/Independent/Sound/Dialogue/GLYNT_Sound_DialogueText.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Sound/SoundTestSupport.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"

#include <set>
#include <string>
#include <vector>

namespace
{
constexpr s32 RANGER_SKIN = 27;
constexpr s32 DELTA_SKIN = 32;
u32 s_uSubtitles = 0;

class DialogueControllerTest : public SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        Tevra_Random::Reset();
        s_uSubtitles = 0;
        GLYNT_Sound_DialogueText::Hooks xHooks;
        xHooks.pfnShowText = [](const char16_t*, s32, u32, f32) { ++s_uSubtitles; };
        GLYNT_Sound_DialogueText::SetHooks(xHooks);
        GLYNT_Sound_DialogueController::ResetForLevel();
        GLYNT_Sound_DialogueController::Initialise();
        GLYNT_Sound_DialogueController::ResetRepeatTimers();
        PlaceListener(Tevra_Vector_3());
        Frame(); // the sound system takes its listener from the camera
    }
    void TearDown() override
    {
        GLYNT_Sound_DialogueController::Shutdown();
        GLYNT_Sound_DialogueText::SetHooks({});
        SoundTest::TearDown();
    }
    // Every take of the lines, as a short tone.
    bool LoadLines(s32 eType, const std::vector<s32>& xLines, f32 fSeconds = 0.2f)
    {
        static constexpr s32 BASES[5] = {10000, 11000, 11100, 11300, 11200};
        std::vector<Sound> xSounds;
        static std::vector<std::string> s_xNames;
        for (const s32 iLine : xLines)
        {
            const GLYNT_Sound_DialogueMemory::TakeState* pxState = GLYNT_Sound_DialogueMemory::GetTakeState(eType, iLine);
            for (u32 u = 0; pxState && u < pxState->ucCount; ++u)
            {
                const s32 eSound = BASES[eType] + GLYNT_Sound_DialogueMemory::GetFirstTake(eType, iLine) + static_cast<s32>(u);
                s_xNames.push_back("line" + std::to_string(eSound));
                xSounds.push_back({eSound, 1, fSeconds, nullptr});
            }
        }
        for (u32 u = 0; u < xSounds.size(); ++u)
            xSounds[u].pcName = s_xNames[s_xNames.size() - xSounds.size() + u].c_str();
        return LoadSounds(xSounds);
    }
    // Frames of the controller with the sound mixed meanwhile.
    void Run(u32 uFrames)
    {
        for (u32 u = 0; u < uFrames; ++u)
        {
            Render(1024);
            Frame();
            GLYNT_Sound_DialogueController::Update();
        }
    }
};
} // namespace

TEST_F(DialogueControllerTest, ARangerSaysTheRangerTakeOfADeltaLine)
{
    ASSERT_TRUE(LoadLines(GLYNT_DIALOGUE_TYPE_US_TROOP, {5, 50}));
    s32 iRanger = GLYNT_Sound_DialogueController::PlayUSTroopDialogue(5, RANGER_SKIN, Tevra_Vector_3(2, 0, 0), false);
    ASSERT_GE(iRanger, 0);
    EXPECT_EQ(GLYNT_Sound_DialogueController::GetMemory(iRanger)->GetLineID(), 50);
    s32 iDelta = GLYNT_Sound_DialogueController::PlayUSTroopDialogue(5, DELTA_SKIN, Tevra_Vector_3(2, 0, 0), false);
    ASSERT_GE(iDelta, 0);
    EXPECT_EQ(GLYNT_Sound_DialogueController::GetMemory(iDelta)->GetLineID(), 5);
    // The same line again, whoever says it, is worth nothing while it plays.
    EXPECT_EQ(GLYNT_Sound_DialogueController::PlayUSTroopDialogue(5, DELTA_SKIN, Tevra_Vector_3(1, 0, 0), false), -1);
    // A skin of no dialogue says nothing.
    EXPECT_EQ(GLYNT_Sound_DialogueController::PlayUSTroopDialogue(5, 1, Tevra_Vector_3(1, 0, 0), false), -1);
    EXPECT_EQ(GLYNT_Sound_DialogueController::GetPlayingSounds(), 2);
}

TEST_F(DialogueControllerTest, AFifthLineSpeaksOnlyByExpellingALessWorthyOne)
{
    // Worth: troop lines 0, 2 and 3 are 0.66, line 13 is 0.99; every enemy line 0.33.
    ASSERT_TRUE(LoadLines(GLYNT_DIALOGUE_TYPE_US_TROOP, {0, 2, 3, 13}, 2.0f));
    ASSERT_TRUE(LoadLines(GLYNT_DIALOGUE_TYPE_BADGUY, {0, 1}, 2.0f));
    ASSERT_TRUE(LoadSounds({{12005, 1, 2.0f, "tannoy5"}}));
    std::vector<s32> xHandles;
    for (const s32 iLine : {0, 2, 3})
        xHandles.push_back(GLYNT_Sound_DialogueController::PlayUSTroopDialogue(iLine, DELTA_SKIN, Tevra_Vector_3(), false));
    xHandles.push_back(GLYNT_Sound_DialogueController::PlayBadguyDialogue(0, Tevra_Vector_3()));
    for (const s32 iHandle : xHandles)
        ASSERT_GE(iHandle, 0);
    EXPECT_TRUE(GLYNT_Sound_DialogueController::AreAllStreamingSoundsInUse());
    // A loudspeaker never expels a line.
    const Tevra_Vector_3 xWhere;
    EXPECT_EQ(GLYNT_Sound_DialogueController::PlayTannoyDialogue(5, 1.0f, 40.0f, 1.0f, &xWhere), -1);
    // Line 13 is worth more than the enemy's line: that one goes, finished until its owner releases it.
    const s32 iWorthy = GLYNT_Sound_DialogueController::PlayUSTroopDialogue(13, DELTA_SKIN, Tevra_Vector_3(), false);
    ASSERT_GE(iWorthy, 0);
    EXPECT_EQ(GLYNT_Sound_DialogueController::GetMemory(xHandles[3])->m_eState, GLYNT_Sound_DialogueMemory::STATE_FINISHED);
    EXPECT_EQ(GLYNT_Sound_DialogueController::GetPlayingSounds(), 4);
    // Every line playing is now worth more than another enemy line: it finds nothing to expel.
    EXPECT_EQ(GLYNT_Sound_DialogueController::PlayBadguyDialogue(1, Tevra_Vector_3()), -1);
}

TEST_F(DialogueControllerTest, HandlesAreReleasedOnceTheirLinesEnd)
{
    ASSERT_TRUE(LoadLines(GLYNT_DIALOGUE_TYPE_US_TROOP, {2}, 0.1f));
    s32 iHandle = GLYNT_Sound_DialogueController::PlayUSTroopDialogue(2, DELTA_SKIN, Tevra_Vector_3(), false);
    ASSERT_GE(iHandle, 0);
    const s32 iKept = iHandle;
    GLYNT_Sound_DialogueController::ReleaseFinishedDialogue(iHandle);
    EXPECT_EQ(iHandle, iKept) << "a line still playing keeps its handle";
    Run(30);
    EXPECT_EQ(GLYNT_Sound_DialogueController::GetPlayingSounds(), 0);
    GLYNT_Sound_DialogueController::ReleaseFinishedDialogue(iHandle);
    EXPECT_EQ(iHandle, -1);
    EXPECT_NE(GLYNT_Sound_DialogueController::GetMemory(iKept), nullptr) << "the slot empties on the next update";
    GLYNT_Sound_DialogueController::Update();
    EXPECT_EQ(GLYNT_Sound_DialogueController::GetMemory(iKept), nullptr);
    // A handle out of range is reported and changes nothing.
    AssertCapture xAsserts;
    s32 iBad = 28;
    GLYNT_Sound_DialogueController::StopDialogue(iBad);
    EXPECT_EQ(iBad, 28);
    EXPECT_EQ(xAsserts.Count(), 1u);
}

TEST_F(DialogueControllerTest, PlayerLinesOneAtATimeAndTheSubtitleNeedsRange)
{
    ASSERT_TRUE(LoadLines(GLYNT_DIALOGUE_TYPE_PLAYER, {0, 1}));
    ASSERT_TRUE(LoadLines(GLYNT_DIALOGUE_TYPE_US_TROOP, {0, 1}));
    EXPECT_GE(GLYNT_Sound_DialogueController::PlayPlayerDialogue(0, 0), 0);
    EXPECT_EQ(GLYNT_Sound_DialogueController::PlayPlayerDialogue(1, 0), -1) << "one player line at a time";
    // Lines 0 and 1 are subtitled: at 25 m the subtitle starts, at 35 m the line is heard but not shown.
    InputRefusalCapture xMissingText;
    const s32 iNear = GLYNT_Sound_DialogueController::PlayUSTroopDialogue(0, DELTA_SKIN, Tevra_Vector_3(0, 0, 25), false);
    const s32 iFar = GLYNT_Sound_DialogueController::PlayUSTroopDialogue(1, DELTA_SKIN, Tevra_Vector_3(0, 0, 35), false);
    ASSERT_GE(iNear, 0);
    ASSERT_GE(iFar, 0);
    // (This level has no subtitle page: the near line asks for its text, which is reported missing.)
    EXPECT_EQ(xMissingText.Count(), 1u);
    EXPECT_EQ(GLYNT_Sound_DialogueController::GetMemory(iFar)->m_iTextHandle, -1);
    // At 41 m nobody hears it: worth nothing.
    ASSERT_TRUE(LoadLines(GLYNT_DIALOGUE_TYPE_US_TROOP, {2}));
    EXPECT_EQ(GLYNT_Sound_DialogueController::PlayUSTroopDialogue(2, DELTA_SKIN, Tevra_Vector_3(0, 0, 41), false), -1);
}

TEST_F(DialogueControllerTest, RepeatTimersBindLinesAndPurgeWhenFull)
{
    // Line 2 binds one skin; line 9 binds every skin.
    GLYNT_Sound_DialogueController::StartRepeatTimer(2, DELTA_SKIN);
    GLYNT_Sound_DialogueController::StartRepeatTimer(9, DELTA_SKIN);
    EXPECT_FALSE(GLYNT_Sound_DialogueController::CanRepeatDialogue(2, DELTA_SKIN));
    EXPECT_TRUE(GLYNT_Sound_DialogueController::CanRepeatDialogue(2, RANGER_SKIN));
    EXPECT_FALSE(GLYNT_Sound_DialogueController::CanRepeatDialogue(9, RANGER_SKIN));
    EXPECT_EQ(GLYNT_Sound_DialogueController::GetRepeatTimerCount(), 2u);
    // Filling all twenty while none has run out frees the one that ends first.
    for (s32 i = 0; i < 18; ++i)
        GLYNT_Sound_DialogueController::StartRepeatTimer(20 + i % 5, 40 + i);
    EXPECT_EQ(GLYNT_Sound_DialogueController::GetRepeatTimerCount(), 19u);
    // The player's warnings keep ten seconds apart; other kinds are never held.
    EXPECT_TRUE(GLYNT_Sound_DialogueController::IsPlayerWarningAllowed(0));
    GLYNT_Sound_DialogueController::StartPlayerWarningGap(0);
    EXPECT_FALSE(GLYNT_Sound_DialogueController::IsPlayerWarningAllowed(0));
    EXPECT_TRUE(GLYNT_Sound_DialogueController::IsPlayerWarningAllowed(1));
}

TEST(DialogueMemoryTest, TakesNeverRepeatAndSkinsMapToTypes)
{
    GLYNT_Sound_DialogueMemory::TakeState xTwo;
    xTwo.ucCount = 2;
    GLYNT_Sound_DialogueMemory::DrawTakes(xTwo);
    std::vector<u8> xPlayed;
    for (u32 u = 0; u < 6; ++u)
    {
        xPlayed.push_back(xTwo.ucCurrent);
        GLYNT_Sound_DialogueMemory::AdvanceTake(xTwo);
    }
    for (u32 u = 1; u < xPlayed.size(); ++u)
        EXPECT_NE(xPlayed[u], xPlayed[u - 1]) << "two takes alternate";
    GLYNT_Sound_DialogueMemory::TakeState xOne;
    xOne.ucCount = 1;
    GLYNT_Sound_DialogueMemory::DrawTakes(xOne);
    GLYNT_Sound_DialogueMemory::AdvanceTake(xOne);
    EXPECT_EQ(xOne.ucCurrent, 0u);
    // Where the takes of a line start: player line 0 at take 1, US troop line 2 after 24 + 7.
    EXPECT_EQ(GLYNT_Sound_DialogueMemory::GetFirstTake(GLYNT_DIALOGUE_TYPE_PLAYER, 0), 1);
    EXPECT_EQ(GLYNT_Sound_DialogueMemory::GetFirstTake(GLYNT_DIALOGUE_TYPE_US_TROOP, 2), 31);
    struct Case
    {
        s32 iSkin;
        s32 eType;
    };
    for (const Case& rxCase : {Case{0, 0}, Case{27, 0}, Case{3, 1}, Case{31, 2}, Case{1, 7}, Case{121, 2}, Case{122, 7}})
        EXPECT_EQ(GLYNT_Sound_DialogueController::GetDialogueTypeForSkin(rxCase.iSkin), rxCase.eType) << rxCase.iSkin;
}
