// The shared sound lists and what a listener hears of them: team routing, lap catch-up, bullets passing by.

#include "Game/Independent/AI/GLYNT_AI_SoundLists.h"
#include "Support/AssertCapture.h"
#include "tests/Game/Independent/AI/Senses/SensesTestWorld.h"

#include <gtest/gtest.h>

namespace
{
// Checks how sounds and bullets get from the shared lists to a listener. A test adds records to
// the static lists, lets the listener's senses read them through Hear or Update, and then looks at
// what reached the knowledge in the test world. The lists outlive a single test, so the fixture
// empties them before and after each one. A listener must have its senses before a sound is made,
// because it starts reading at the place the writer has reached by then.
constexpr Tevra_Guid LISTENER = 100001;

// gtest builds a new fixture for each test, so the world starts afresh, but the lists are static
// and would carry records over without the two resets.
class HearingTest : public ::testing::Test
{
protected:
    void SetUp() override { GLYNT_AI_SoundLists::Reset(); }
    void TearDown() override { GLYNT_AI_SoundLists::Reset(); }

    static GLYNT_AI_SoundRecord Sound(Tevra_Guid uSource, const Tevra_Vector_3& xPosition, f32 fRange)
    {
        GLYNT_AI_SoundRecord xRecord;
        xRecord.m_uSource = uSource;
        xRecord.m_xPosition = xPosition;
        // Ranges are kept squared, so 10 m is stored as 100 and can be compared with a squared
        // distance without taking a root.
        xRecord.m_fRangeSquared = fRange * fRange;
        return xRecord;
    }
    // A shot along the x axis at the given distance past a listener at the origin, heard 16 m along its path.
    static GLYNT_AI_BulletRecord Bullet(Tevra_Guid uFirer, f32 fMissBy)
    {
        GLYNT_AI_BulletRecord xBullet;
        // Both ends lie 50 m off along x, beyond the 10 m range of either end, so a listener at
        // the origin can hear the bullet only by its path.
        xBullet.m_xStart = Sound(uFirer, Tevra_Vector_3(-50.0f, 0.0f, fMissBy), 10.0f);
        xBullet.m_xEnd = Tevra_Vector_3(50.0f, 0.0f, fMissBy);
        xBullet.m_fEndRangeSquared = 100.0f;
        xBullet.m_fPathRangeSquared = 16.0f * 16.0f;
        return xBullet;
    }
    std::vector<Tevra_Guid> HeardSources() const
    {
        // Keeps the order of hearing and any repeats, so a test can also tell that no record was
        // heard twice.
        std::vector<Tevra_Guid> xSources;
        for (const auto& rxHeard : m_xWorld.m_xKnowledge.m_xHeard)
            xSources.push_back(rxHeard.m_uSource);
        return xSources;
    }

    SensesTestWorld m_xWorld;
};

TEST_F(HearingTest, EachTeamHearsItsTableOfLists)
{
    // Lists: footsteps, noises, bullets of team 2, then of team 1.
    const struct
    {
        s32 iTeam;
        bool abHeard[GLYNT_AI_SoundLists::NUM_LISTS];
    } axCases[] = {
        {0, {false, true, true, false, true, true}},
        {1, {true, true, true, false, false, false}},
        {2, {false, false, false, true, true, true}},
        {3, {false, false, false, false, false, false}},
        {5, {false, false, false, false, false, false}},
    };
    // Team 0 hears the noises and bullets of both teams but no footsteps. Teams 1 and 2 hear all
    // three kinds, but only from each other.
    for (const auto& rxCase : axCases)
        for (u32 u = 0; u < GLYNT_AI_SoundLists::NUM_LISTS; ++u)
            EXPECT_EQ(GLYNT_AI_SoundLists::IsHeardByTeam(u, rxCase.iTeam), rxCase.abHeard[u])
                << "team " << rxCase.iTeam << " list " << u;
    // The team comes first, then the kind: team 1's lists follow the three of team 2, so its
    // footsteps are at 3. A team without lists gets NUM_LISTS, which is no valid index.
    EXPECT_EQ(GLYNT_AI_SoundLists::ListFor(1, 0), 3u);
    EXPECT_EQ(GLYNT_AI_SoundLists::ListFor(2, 2), 2u);
    EXPECT_EQ(GLYNT_AI_SoundLists::ListFor(0, 1), GLYNT_AI_SoundLists::NUM_LISTS);
}

TEST_F(HearingTest, SoundsAndBulletsGoOnlyToTheirOwnKindOfList)
{
    AssertCapture xAsserts;
    EXPECT_FALSE(GLYNT_AI_SoundLists::AddSound(GLYNT_AI_SoundLists::BULLET_LIST_ENEMY, Sound(1, {}, 1.0f)));
    EXPECT_FALSE(GLYNT_AI_SoundLists::AddBullet(GLYNT_AI_SoundLists::NOISES_TEAM1, Bullet(1, 0.0f)));
    EXPECT_FALSE(GLYNT_AI_SoundLists::AddSound(GLYNT_AI_SoundLists::NUM_LISTS, Sound(1, {}, 1.0f)));
    // One assert for each refused call: a sound for a bullet list, a bullet for a sound list, and
    // an index past the end.
    EXPECT_EQ(xAsserts.Count(), 3u);
    EXPECT_TRUE(xAsserts.HasMessage("Wrong list type"));
    // A refused record must not move a writer, or listeners would go on to read a slot that was
    // never filled.
    for (u32 u = 0; u < GLYNT_AI_SoundLists::NUM_LISTS; ++u)
        EXPECT_EQ(GLYNT_AI_SoundLists::GetWriteIndex(u), 0u);
}

TEST_F(HearingTest, WriterWrapsAtOneHundredAndTwentyEightAndCountsTheLaps)
{
    // 261 records make two full laps of 128 and 5 more, hence index 5 and a lap count of 2.
    for (u32 u = 0; u < 2 * GLYNT_AI_SoundLists::CAPACITY + 5; ++u)
        GLYNT_AI_SoundLists::AddSound(0, Sound(u, {}, 1.0f));
    EXPECT_EQ(GLYNT_AI_SoundLists::GetWriteIndex(0), 5u);
    EXPECT_EQ(GLYNT_AI_SoundLists::GetWrapCounter(0), 2u);
    // The kept view still gives the newest 128, oldest first.
    EXPECT_EQ(GLYNT_AI_SoundLists::GetNumSounds(0), GLYNT_AI_SoundLists::CAPACITY);
    // Of the sources 0 to 260 the last 128 are kept, so the oldest is 261 - 128 = 133.
    EXPECT_EQ(GLYNT_AI_SoundLists::GetSound(0, 0)->m_uSource, 133u);
    EXPECT_EQ(GLYNT_AI_SoundLists::GetSound(0, 127)->m_uSource, 260u);
}

TEST_F(HearingTest, ListenerHearsOnlyWhatIsNewAndCatchesUpALapBehind)
{
    // Made before the listener existed: never heard.
    GLYNT_AI_SoundLists::AddSound(0, Sound(1, {}, 10.0f));
    m_xWorld.Add(LISTENER, {}, 1);
    GLYNT_AI_SensesSystem& rxSenses = m_xWorld.GiveSenses(LISTENER);
    rxSenses.Hear();
    EXPECT_TRUE(HeardSources().empty());

    // Less than a lap behind: every record, once.
    for (Tevra_Guid u = 10; u < 110; ++u)
        GLYNT_AI_SoundLists::AddSound(0, Sound(u, {}, 10.0f));
    rxSenses.Hear();
    // The second call must find nothing new. If the first did not move the reader's place, 200
    // records would be heard.
    rxSenses.Hear();
    ASSERT_EQ(HeardSources().size(), 100u);
    EXPECT_EQ(HeardSources().front(), 10u);
    EXPECT_EQ(HeardSources().back(), 109u);

    // More than 128 behind (the writer passed the reader's place): only the newest 128.
    m_xWorld.m_xKnowledge.m_xHeard.clear();
    // The writer stands at index 101 and moves 300 on, so sources 1000 to 1171 are overwritten
    // before the listener reads again.
    for (Tevra_Guid u = 1000; u < 1300; ++u)
        GLYNT_AI_SoundLists::AddSound(0, Sound(u, {}, 10.0f));
    rxSenses.Hear();
    const std::vector<Tevra_Guid> xHeard = HeardSources();
    ASSERT_EQ(xHeard.size(), GLYNT_AI_SoundLists::CAPACITY);
    EXPECT_EQ(xHeard.front(), 1300u - GLYNT_AI_SoundLists::CAPACITY);
    EXPECT_EQ(xHeard.back(), 1299u);
}

TEST_F(HearingTest, ListenerOutOfRangeOrDeafOrOfTheWrongTeamHearsNothing)
{
    m_xWorld.Add(LISTENER, {}, 1);
    GLYNT_AI_SensesSystem& rxSenses = m_xWorld.GiveSenses(LISTENER);
    GLYNT_AI_SoundLists::AddSound(GLYNT_AI_SoundLists::FOOTSTEPS_TEAM2, Sound(1, Tevra_Vector_3(0, 0, 10.5f), 10.0f));
    // Team 1 does not hear its own footsteps, even from 1 m away.
    GLYNT_AI_SoundLists::AddSound(GLYNT_AI_SoundLists::FOOTSTEPS_TEAM1, Sound(2, Tevra_Vector_3(0, 0, 1.0f), 10.0f));
    GLYNT_AI_SensesSystem::SetHearingOn(false);
    GLYNT_AI_SoundLists::AddSound(GLYNT_AI_SoundLists::NOISES_TEAM2, Sound(3, Tevra_Vector_3(0, 0, 1.0f), 10.0f));
    // Record 3 is near enough and in a list team 1 hears, but it is lost for good: the later call
    // with hearing back on does not bring it up.
    rxSenses.Hear();
    GLYNT_AI_SensesSystem::SetHearingOn(true);
    GLYNT_AI_SoundLists::AddSound(GLYNT_AI_SoundLists::NOISES_TEAM2, Sound(4, Tevra_Vector_3(0, 0, 9.5f), 10.0f));
    rxSenses.Hear();
    EXPECT_EQ(HeardSources(), std::vector<Tevra_Guid>{4});
}

TEST_F(HearingTest, AfterTheListsAreEmptiedAListenerReadsNoStaleRecords)
{
    m_xWorld.Add(LISTENER, {}, 1);
    for (Tevra_Guid u = 0; u < 300; ++u)
        GLYNT_AI_SoundLists::AddSound(0, Sound(u, {}, 10.0f));
    // The senses are made when the writer has done two laps and stands at index 44. The reset puts
    // the writer back to 0, behind that place, and the listener must then read just the two new
    // records, not the rest of a lap.
    GLYNT_AI_SensesSystem& rxSenses = m_xWorld.GiveSenses(LISTENER);
    GLYNT_AI_SoundLists::Reset();
    GLYNT_AI_SoundLists::AddSound(0, Sound(7000, {}, 10.0f));
    GLYNT_AI_SoundLists::AddSound(0, Sound(7001, {}, 10.0f));
    rxSenses.Hear();
    EXPECT_EQ(HeardSources(), (std::vector<Tevra_Guid>{7000, 7001}));
}

TEST_F(HearingTest, ABulletWithinFourMetresMakesTheListenerReactFartherOnlyHeard)
{
    m_xWorld.Add(LISTENER, {}, 1);
    GLYNT_AI_SensesSystem& rxSenses = m_xWorld.GiveSenses(LISTENER);
    const struct
    {
        f32 fMissBy;
        bool bHeard;
        bool bReacts;
    } axCases[] = {{3.9f, true, true}, {4.1f, true, false}, {15.9f, true, false}, {16.1f, false, false}};
    // The path is heard within 16 m and makes the listener react within 4 m. Each limit is tried
    // 0.1 m to either side.
    for (const auto& rxCase : axCases)
    {
        // Both collections grow from bullet to bullet, so they are emptied to count one case at a
        // time.
        m_xWorld.m_xKnowledge.m_xHeard.clear();
        m_xWorld.m_xShotAt.clear();
        ASSERT_TRUE(GLYNT_AI_SoundLists::AddBullet(GLYNT_AI_SoundLists::BULLET_LIST_ENEMY, Bullet(5, rxCase.fMissBy)));
        rxSenses.Hear();
        EXPECT_EQ(m_xWorld.m_xKnowledge.m_xHeard.size(), rxCase.bHeard ? 1u : 0u) << rxCase.fMissBy;
        EXPECT_EQ(m_xWorld.m_xShotAt.size(), rxCase.bReacts ? 1u : 0u) << rxCase.fMissBy;
    }
    // Whatever passes, nobody hears or reacts with hearing off.
    GLYNT_AI_SensesSystem::SetHearingOn(false);
    // Starts as true, so the check below proves that the call clears it and does not just leave it
    // alone.
    bool bClose = true;
    EXPECT_FALSE(GLYNT_AI_SensesSystem::BulletPassesNear(Bullet(5, 1.0f), {}, bClose));
    EXPECT_FALSE(bClose);
    GLYNT_AI_SensesSystem::SetHearingOn(true);
}

TEST_F(HearingTest, HearingWaitsBetweenTwoAndFourTenthsOfASecond)
{
    m_xWorld.Add(LISTENER, {}, 1).m_iVision = GLYNT_AI_SensesWorld::VISION_NONE;
    GLYNT_AI_SensesSystem& rxSenses = m_xWorld.GiveSenses(LISTENER);
    rxSenses.Update(0.1f); // hears at once, then waits 0.2 * (1 + 0.5)
    EXPECT_FLOAT_EQ(rxSenses.GetHearingTimer(), 0.3f);
    GLYNT_AI_SoundLists::AddSound(0, Sound(9, {}, 10.0f));
    // The 0.3 s wait drops to 0.05 s here and runs out on the next update. That one does not hear
    // yet; the sound arrives with the third.
    rxSenses.Update(0.25f);
    rxSenses.Update(0.25f);
    EXPECT_TRUE(HeardSources().empty());
    rxSenses.Update(0.25f);
    EXPECT_EQ(HeardSources(), std::vector<Tevra_Guid>{9});
}
} // namespace
