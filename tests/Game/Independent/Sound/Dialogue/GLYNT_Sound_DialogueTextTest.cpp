// Subtitles: time marks cut a text into timed sections that reach the message boxes of the local players who read
// subtitles.

#include "Game/Independent/Sound/Dialogue/GLYNT_Sound_DialogueText.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Feeds subtitle texts to the dialogue text system and checks what reaches the players and when.
// The fixture installs hooks that stand for two local players and log each shown section into
// s_xShown, stamped with s_fNow. Run moves that clock and the system forward together in fixed
// steps, so nothing depends on real time. A test shows a text, runs some frames and reads the log
// back per player. Hooks and slots are global to the system, so they are set and cleared around
// each test.
struct Shown
{
    std::u16string xText;
    u32 uPlayer;
    f32 fDuration;
    f32 fAt;
};
// The hook lambdas capture nothing, so the log, the clock and the subtitle switches must live
// outside the fixture object.
std::vector<Shown> s_xShown;
f32 s_fNow = 0.0f;
bool s_abSubtitles[2] = {true, true};

class DialogueTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_xShown.clear();
        s_fNow = 0.0f;
        s_abSubtitles[0] = s_abSubtitles[1] = true;
        GLYNT_Sound_DialogueText::Hooks xHooks;
        xHooks.pfnGetNumberLocalPlayers = [] { return 2u; };
        xHooks.pfnAreSubtitlesOn = [](u32 uPlayer) { return s_abSubtitles[uPlayer]; };
        xHooks.pfnShowText = [](const char16_t* pwcText, s32 iKind, u32 uPlayer, f32 fDuration)
        {
            EXPECT_EQ(iKind, 2);
            // The text is copied into the entry, so the log stays valid after its slot is
            // released.
            s_xShown.push_back({pwcText, uPlayer, fDuration, s_fNow});
        };
        GLYNT_Sound_DialogueText::SetHooks(xHooks);
        GLYNT_Sound_DialogueText::ClearAll();
    }
    void TearDown() override
    {
        GLYNT_Sound_DialogueText::ClearAll();
        GLYNT_Sound_DialogueText::SetHooks({});
    }
    // Frames of a twentieth of a second for the given time.
    static void Run(f32 fSeconds)
    {
        // The small margin absorbs rounding in the summed steps: Run(0.2f) makes four frames, not
        // a fifth when f lands just under 0.2.
        for (f32 f = 0.0f; f < fSeconds - 1e-4f; f += 0.05f)
        {
            // The clock moves before Update, so a section is stamped with the end of the frame
            // that shows it.
            s_fNow += 0.05f;
            GLYNT_Sound_DialogueText::Update(0.05f);
        }
    }
    static std::vector<Shown> ForPlayer(u32 uPlayer)
    {
        std::vector<Shown> xOut;
        for (const Shown& rxShown : s_xShown)
            if (rxShown.uPlayer == uPlayer)
                xOut.push_back(rxShown);
        return xOut;
    }
};
} // namespace

TEST_F(DialogueTextTest, SectionsShowAtTheirMarksForTheirDurations)
{
    struct Case
    {
        const char16_t* pwcText;
        std::vector<std::u16string> xTexts;
        std::vector<f32> xAt;
        std::vector<f32> xDurations;
    };
    // Times add up from the first section at about 0.1: in the last row B follows at 0.1 + 1.25 =
    // 1.35 and C at 1.35 + 0.5 = 1.85. A mark gives the section before it a duration, the last
    // section has 0, and a leading mark only delays. A round bracket closes a mark too.
    const Case axCases[] = {
        {u"Hello", {u"Hello"}, {0.1f}, {0.0f}},
        {u"Hello<2.5>World", {u"Hello", u"World"}, {0.1f, 2.6f}, {2.5f, 0.0f}},
        {u"<1>Hello", {u"Hello"}, {1.0f}, {0.0f}},
        {u"A<1.25>B<0.5)C", {u"A", u"B", u"C"}, {0.1f, 1.35f, 1.85f}, {1.25f, 0.5f, 0.0f}},
    };
    for (const Case& rxCase : axCases)
    {
        // Called again for each case to empty the log and slots and restart the clock. Otherwise
        // the counts and times of earlier cases would carry over.
        SetUp();
        ASSERT_GE(GLYNT_Sound_DialogueText::ShowWideText(rxCase.pwcText), 0);
        Run(6.0f);
        const std::vector<Shown> xShown = ForPlayer(0);
        ASSERT_EQ(xShown.size(), rxCase.xTexts.size());
        for (u32 u = 0; u < xShown.size(); ++u)
        {
            EXPECT_EQ(xShown[u].xText, rxCase.xTexts[u]);
            // The section shows on one of the first frames past its mark.
            EXPECT_NEAR(xShown[u].fAt, rxCase.xAt[u], 0.11f);
            EXPECT_FLOAT_EQ(xShown[u].fDuration, rxCase.xDurations[u]);
        }
        // Six seconds outlast the latest section, at 2.6, and the slot must have freed itself
        // without ReleaseText.
        EXPECT_FALSE(GLYNT_Sound_DialogueText::IsActive(0));
    }
}

TEST_F(DialogueTextTest, TimeMarksReadAsTheFormatSays)
{
    struct Case
    {
        const char16_t* pwcMark;
        f32 fSeconds;
        bool bSound;
        u32 uConsumed;
    };
    // The consumed count includes both brackets, so "<1.25>x" stops at 6, on the x. After a second
    // point the digits count as tenths again: 1 + 0.2 + 0.5 = 1.7. An oversized number is held at
    // 999999, yet its mark is still read to the end.
    const Case axCases[] = {
        {u"<1.25>x", 1.25f, true, 6},
        {u"<12>", 12.0f, true, 4},
        {u"<0.0625>", 0.062f, true, 8}, // a fourth decimal adds nothing
        {u"<3", 3.0f, true, 2},          // the text's end closes the mark and stays
        {u"<1.2.5>", 1.7f, false, 7},    // a second point is reported
        {u"<99999999999>", 999999.0f, false, 13},
    };
    for (const Case& rxCase : axCases)
    {
        InputRefusalCapture xReports;
        const char16_t* pwc = rxCase.pwcMark;
        f32 fSeconds = -1.0f;
        EXPECT_EQ(GLYNT_Sound_DialogueText::ParseTime(pwc, fSeconds), rxCase.bSound);
        // The tolerance grows with the value: about 0.0018 for 1.25, about 1000 for 999999.
        EXPECT_NEAR(fSeconds, rxCase.fSeconds, 0.001f * rxCase.fSeconds + 0.0005f);
        EXPECT_EQ(static_cast<u32>(pwc - rxCase.pwcMark), rxCase.uConsumed);
        EXPECT_EQ(xReports.Count(), rxCase.bSound ? 0u : 1u);
    }
}

TEST_F(DialogueTextTest, OverlongSectionsAndTooManySectionsAreCutNotOverrun)
{
    // 200 characters with no mark: split after 127, the rest at once.
    InputRefusalCapture xReports;
    const std::u16string xLong(200, u'a');
    const s32 iHandle = GLYNT_Sound_DialogueText::ShowWideText(xLong.c_str());
    ASSERT_GE(iHandle, 0);
    EXPECT_EQ(GLYNT_Sound_DialogueText::GetNumSections(iHandle), 2);
    EXPECT_EQ(std::u16string(GLYNT_Sound_DialogueText::GetSectionText(iHandle, 0)).size(), 127u);
    EXPECT_EQ(std::u16string(GLYNT_Sound_DialogueText::GetSectionText(iHandle, 1)).size(), 73u);
    EXPECT_FLOAT_EQ(GLYNT_Sound_DialogueText::GetSectionCountdown(iHandle, 1), 0.0f);
    EXPECT_EQ(xReports.Count(), 1u);
    // Released before any frame runs, so its two sections stay out of the log and the count of 8
    // below belongs to the second text alone.
    GLYNT_Sound_DialogueText::ReleaseText(iHandle);

    // Twelve sections: the slot holds eight, the rest is dropped with a report.
    std::u16string xMany = u"s0";
    // Labels keep one digit, so sections 10 and 11 read s0 and s1.
    for (u32 u = 1; u < 12; ++u)
        xMany += u"<1>s" + std::u16string(1, static_cast<char16_t>(u'0' + u % 10));
    InputRefusalCapture xMore;
    const s32 iMany = GLYNT_Sound_DialogueText::ShowWideText(xMany.c_str());
    EXPECT_EQ(GLYNT_Sound_DialogueText::GetNumSections(iMany), 8);
    EXPECT_EQ(std::u16string(GLYNT_Sound_DialogueText::GetSectionText(iMany, 7)), u"s7");
    // Four sections are dropped, but the text is reported once.
    EXPECT_EQ(xMore.Count(), 1u);
    Run(10.0f);
    EXPECT_EQ(ForPlayer(0).size(), 8u);
    // In the source a mark follows s7, but as the last section kept it gets duration 0.
    EXPECT_FLOAT_EQ(ForPlayer(0).back().fDuration, 0.0f);
}

TEST_F(DialogueTextTest, SlotsPlayersAndRelease)
{
    const s32 iFirst = GLYNT_Sound_DialogueText::ShowWideText(u"One<1>Two");
    const s32 iSecond = GLYNT_Sound_DialogueText::ShowWideText(u"Three");
    EXPECT_EQ(iFirst, 0);
    EXPECT_EQ(iSecond, 1);
    {
        AssertCapture xAsserts;
        EXPECT_EQ(GLYNT_Sound_DialogueText::ShowWideText(u"Four"), -1);
        EXPECT_TRUE(xAsserts.HasMessage("No free slots to display text!"));
    }
    // The second player reads no subtitles; the timing runs on all the same.
    s_abSubtitles[1] = false;
    // The switch went off after both texts were queued, so the setting is read when a section
    // shows, not when its text is taken.
    Run(0.2f);
    // One and Three have shown; Two is not due until about 1.1 seconds.
    EXPECT_EQ(ForPlayer(0).size(), 2u);
    EXPECT_TRUE(ForPlayer(1).empty());
    // Released early, the first drops what it has not shown.
    GLYNT_Sound_DialogueText::ReleaseText(iFirst);
    // Runs well past the time Two was due, so an unchanged count proves the release dropped it.
    Run(2.0f);
    EXPECT_EQ(ForPlayer(0).size(), 2u);
    EXPECT_EQ(GLYNT_Sound_DialogueText::ShowWideText(u""), -1) << "an empty text shows nothing";
    {
        AssertCapture xAsserts;
        GLYNT_Sound_DialogueText::ReleaseText(-1);
        EXPECT_EQ(xAsserts.Count(), 1u);
    }
}
