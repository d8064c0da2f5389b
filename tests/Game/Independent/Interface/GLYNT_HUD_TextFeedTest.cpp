// Timed text feeds: the queue shown from the front down, the front line's count-down (faster while lines wait),
// a line's sound the first time it shows, lines pushed to the front, holding, and the stacked set.

#include "Game/Independent/Interface/GLYNT_HUD_Settings.h"
#include "Game/Independent/Interface/GLYNT_HUD_Sounds.h"
#include "Game/Independent/Interface/GLYNT_HUD_TextFeed.h"

#include "GameFontFixture.h"

#include <utility>

namespace
{
class TextFeed : public GameFontFixture
{
protected:
    void SetUp() override
    {
        GameFontFixture::SetUp();
        GLYNT_HUD_Settings::Reset();
        GLYNT_HUD_Settings::UpdateScale();
        GLYNT_Font_System::SetFont(0);
        GLYNT_HUD_Sounds::SetPlayer(&m_xSounds);
    }
    void TearDown() override
    {
        GLYNT_HUD_Sounds::SetPlayer(nullptr);
        GLYNT_HUD_Settings::Reset();
        GameFontFixture::TearDown();
    }
    // Updates the feed and answers how many glyphs it drew (its shadow doubles each).
    u32 Step(GLYNT_HUD_TextFeed& rxFeed, f32 fFrameTime)
    {
        m_xQuads.clear();
        rxFeed.Update(fFrameTime);
        return static_cast<u32>(m_xQuads.size()) / 2u;
    }

    std::vector<s32> m_xPlayed;
    GLYNT_HUD_Sounds::Player m_xSounds = {
        [](s32 eSound, f32, void* pUser) { static_cast<TextFeed*>(pUser)->m_xPlayed.push_back(eSound); },
        [](s32, void*) { return -1; }, [](s32, void*) {}, this};
};
} // namespace

TEST_F(TextFeed, TheFrontLineCountsDownFasterWhileLinesWaitAndEachSoundsOnce)
{
    GLYNT_HUD_TextFeed xFeed;
    xFeed.SetLines(1);
    xFeed.AddLine(u"AB", 2001, false, 1.0f);
    xFeed.AddLine(u"CDE", 2002, false, 0.3f);
    EXPECT_EQ(Step(xFeed, 0.25f), 2u) << "one line fits the box";
    EXPECT_EQ(m_xPlayed, std::vector<s32>{2001});
    EXPECT_EQ(Step(xFeed, 0.25f), 2u); // 0.5 off the front: a line waits
    EXPECT_EQ(m_xPlayed.size(), 1u) << "a line sounds the first time it shows only";
    EXPECT_EQ(Step(xFeed, 0.25f), 3u) << "the front ran out and the next shows";
    EXPECT_EQ(xFeed.GetNumLines(), 1u);
    EXPECT_EQ(m_xPlayed, (std::vector<s32>{2001, 2002}));
    EXPECT_NEAR(xFeed.GetUsedHeight(), 48.0f * 0.65f, 0.01f) << "a line is 48 x 0.65 units in any font";

    // A line pushed to the front shows first, and the waiting line keeps at least 1.5 s.
    xFeed.AddLine(u"F", GLYNT_HUD_TextFeed::NO_SOUND, true, 1.0f);
    EXPECT_EQ(Step(xFeed, 0.25f), 1u);
    EXPECT_EQ(Step(xFeed, 0.25f), 1u);
    EXPECT_EQ(Step(xFeed, 0.25f), 3u);
    for (u32 u = 0; u < 5; ++u)
        Step(xFeed, 0.25f);
    EXPECT_EQ(xFeed.GetNumLines(), 1u);
    Step(xFeed, 0.25f);
    EXPECT_EQ(xFeed.GetNumLines(), 0u);
}

TEST_F(TextFeed, AHoldingFeedShowsNothingAndStillCountsDown)
{
    GLYNT_HUD_TextFeed xFeed;
    xFeed.SetLines(0);
    EXPECT_TRUE(xFeed.IsHolding());
    EXPECT_NEAR(xFeed.GetBoxHeight(), 48.0f * 0.65f, 0.01f) << "sized for one line";
    xFeed.AddLine(u"AB", 2001, false, 0.5f);
    EXPECT_EQ(Step(xFeed, 0.25f), 0u);
    EXPECT_EQ(xFeed.GetNumLines(), 1u);
    Step(xFeed, 0.25f);
    EXPECT_EQ(xFeed.GetNumLines(), 0u);
    EXPECT_TRUE(m_xPlayed.empty());
}

TEST_F(TextFeed, ASetStacksTheFirstAndThirdFeedsBelowTheSecond)
{
    GLYNT_HUD_TextFeedSet xSet;
    for (u32 u = 0; u < 3; ++u)
        xSet.GetFeed(u).SetLines(4);
    xSet.SetPosition(100.0f, 50.0f);
    xSet.GetFeed(1).AddLine(u"one");
    xSet.GetFeed(1).AddLine(u"two");
    xSet.GetFeed(0).AddLine(u"three");
    xSet.Update(0.1f);
    const f32 fLine = 48.0f * 0.65f;
    EXPECT_FLOAT_EQ(xSet.GetFeed(1).GetY(), 50.0f);
    EXPECT_NEAR(xSet.GetFeed(0).GetY(), 50.0f + 2.0f * fLine + 12.0f, 0.01f);
    EXPECT_NEAR(xSet.GetFeed(2).GetY(), xSet.GetFeed(0).GetY() + fLine + 12.0f, 0.01f);
    xSet.Clear();
    EXPECT_EQ(xSet.GetFeed(1).GetNumLines(), 0u);
}
