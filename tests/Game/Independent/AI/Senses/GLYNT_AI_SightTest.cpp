// Sight: sense links, view cones, the vision manager's choice and budget, and what one look finds.

#include "Support/AssertCapture.h"
#include "tests/Game/Independent/AI/Senses/SensesTestWorld.h"

#include <gtest/gtest.h>

namespace
{
// Checks sight from its small parts up to whole looks. The first tests work on sense links, view
// cones and the manager's slots alone. The others give actors senses in a test world and then run
// frames or call SeeEntity directly; the world supplies sight weight, facing and random draws, and
// keeps the sight tests, alerts and results to check. The vision manager is static, so the fixture
// resets it around each test. Before a direct SeeEntity call the view cone is prepared by hand,
// since no Update has run.
constexpr Tevra_Guid VIEWER = 100001;
// Guids from 1000 are players in these tests and those from 100001 up are NPCs. The viewer's guid
// is odd, which the alert test relies on.
constexpr Tevra_Guid PLAYER = 1000;

TEST(SenseLinkTest, StrengthIsAFourBitFractionAndTheRestOfTheFlagsStay)
{
    // Links come from a pool that has to be set up first; once it is shut down, Allocate gives
    // null.
    GLYNT_AI_SenseLink::Initialise();
    GLYNT_AI_SenseLink* pxLink = GLYNT_AI_SenseLink::Allocate();
    ASSERT_NE(pxLink, nullptr);
    EXPECT_EQ(pxLink->m_uFlags, 2u);
    EXPECT_EQ(pxLink->m_uGuid, TEVRA_GUID_UNREGISTERED);
    pxLink->SetConfirmed(true);
    pxLink->SetType(GLYNT_VISIBILITY_SEEN);
    const struct
    {
        f32 fIn;
        f32 fOut;
    } axCases[] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {0.49f, 0.4375f}, {1.0f, 0.9375f}, {7.0f, 0.9375f}, {-1.0f, 0.0f}};
    for (const auto& rxCase : axCases)
    {
        // Strength is kept in sixteenths and cut down, not rounded: 0.49 * 16 = 7.84 becomes 7,
        // which reads back as 0.4375. Input is clamped, and four bits hold at most 15, so 1.0
        // comes back as 15/16 = 0.9375.
        pxLink->SetStrength(rxCase.fIn);
        EXPECT_FLOAT_EQ(pxLink->GetStrength(), rxCase.fOut) << rxCase.fIn;
        // The type and the confirmed mark share the flag word with the strength, so writing the
        // strength must leave their bits alone.
        EXPECT_EQ(pxLink->GetType(), GLYNT_VISIBILITY_SEEN);
        EXPECT_TRUE(pxLink->IsConfirmed());
    }
    EXPECT_EQ(GLYNT_AI_SenseLink::GetNumAllocated(), 1u);
    GLYNT_AI_SenseLink::Free(pxLink);
    EXPECT_EQ(GLYNT_AI_SenseLink::GetNumAllocated(), 0u);
    {
        AssertCapture xAsserts;
        // Setting the pool up again without a Shutdown in between is caught by an assert.
        GLYNT_AI_SenseLink::Initialise();
        EXPECT_TRUE(xAsserts.HasMessage("Expected a null pointer here"));
    }
    GLYNT_AI_SenseLink::Shutdown();
    EXPECT_EQ(GLYNT_AI_SenseLink::Allocate(), nullptr);
}

TEST(ViewConeTest, TypesRangesAndAnUnknownTypeFallsBackToHuman)
{
    // Distances are in squared metres: 3600 is 60 m and 10000 is 100 m.
    EXPECT_FLOAT_EQ(GLYNT_AI_ViewCone(0).GetCone(0)->m_fDistanceSquared, 3600.0f);
    EXPECT_FLOAT_EQ(GLYNT_AI_ViewCone(1).GetCone(0)->m_fDistanceSquared, 10000.0f);
    EXPECT_EQ(GLYNT_AI_ViewCone(1).GetCone(3)->m_uRear, 1u);
    AssertCapture xAsserts;
    // A type that does not exist asserts but still leaves a usable cone, the same as type 0 with
    // its 60 m range.
    const GLYNT_AI_ViewCone xOdd(5);
    EXPECT_TRUE(xAsserts.HasMessage("View cone type not set up properly"));
    EXPECT_EQ(xOdd.GetType(), 0);
    EXPECT_FLOAT_EQ(xOdd.GetCone(0)->m_fDistanceSquared, 3600.0f);
    EXPECT_FLOAT_EQ(GLYNT_AI_ViewCone::GetConeRangeSquared(4), 9.0f);
    EXPECT_FLOAT_EQ(GLYNT_AI_ViewCone::GetConeRangeSquared(5), 0.0f);
    EXPECT_TRUE(xAsserts.HasMessage("Invalid view cone"));
}

TEST(ViewConeTest, PositionsInsideAndOutsideTheCones)
{
    GLYNT_AI_ViewCone xCone(0);
    xCone.Prepare(0.0f, 0.0f, Tevra_Vector_3()); // looking along +z
    const struct
    {
        Tevra_Vector_3 xAt;
        s32 iTeam;
        f32 fScaleSquared;
        bool bInside;
        bool bRear;
    } axCases[] = {
        {{0.0f, 0.0f, 59.0f}, 2, 1.0f, true, false},   // far cone
        {{0.0f, 0.0f, 61.0f}, 2, 1.0f, false, false},  // beyond every range
        {{0.0f, 0.0f, 61.0f}, 2, 1.21f, true, false},  // the level's sight factor 1.1 widens it...
        {{0.0f, 0.0f, 61.0f}, 1, 1.21f, false, false}, // ...except for team 1
        {{20.0f, 0.0f, 20.0f}, 2, 1.0f, true, false},  // 45 degrees at 28 m: the 55-degree cone
        {{12.0f, 0.0f, 1.0f}, 2, 1.0f, true, false},   // almost square on at 12 m: the 13 m cone
        {{0.0f, 0.0f, -2.9f}, 2, 1.0f, true, true},    // right behind: the rear cone
        {{0.0f, 0.0f, -3.1f}, 2, 1.0f, false, false},
        {{0.0f, 120.0f, 5.0f}, 2, 1.0f, false, false}, // 100 m above: refused
    };
    // In the 61 m cases the square is 3721, above the limit of 3600. The factor is passed already
    // squared, and 3600 * 1.21 = 4356 moves the limit out to 66 m.
    for (const auto& rxCase : axCases)
    {
        bool bRear = false;
        EXPECT_EQ(xCone.IsInside(rxCase.xAt, rxCase.iTeam, bRear, rxCase.fScaleSquared), rxCase.bInside)
            << rxCase.xAt.x << "," << rxCase.xAt.y << "," << rxCase.xAt.z;
        // The flag tells a position caught by the rear cone from one in front: it is set at 2.9 m
        // behind, and at 3.1 m the position is neither inside nor rear.
        EXPECT_EQ(bRear, rxCase.bRear);
    }
    bool bRear = false;
    // With the last argument true, a position right behind the viewer counts as inside at 59 m,
    // far beyond the 3 m of the rear cone.
    EXPECT_TRUE(xCone.IsInside(Tevra_Vector_3(0.0f, 0.0f, -59.0f), 2, bRear, 1.0f, true)); // conspicuous
}

TEST(VisionManagerTest, ADisplacedScoreMovesDownOnePlaceAndTheNextIsDropped)
{
    GLYNT_AI_VisionManager::Slot axSlots[GLYNT_AI_VisionManager::NUM_SLOTS];
    const s32 aiScores[] = {5, 4, 3, 6};
    // 5, 4 and 3 fill the slots in order. Then 6 takes the first slot and the 5 moves to the
    // second, where it replaces the 4. The 4 is not passed on, so the 3 keeps the last slot.
    for (u32 u = 0; u < 4; ++u)
        EXPECT_TRUE(GLYNT_AI_VisionManager::OfferCandidate(axSlots, aiScores[u], 200 + u));
    EXPECT_EQ(axSlots[0].m_iScore, 6);
    EXPECT_EQ(axSlots[1].m_iScore, 5);
    EXPECT_EQ(axSlots[2].m_iScore, 3);
    EXPECT_EQ(axSlots[0].m_uActor, 203u);
    EXPECT_EQ(axSlots[1].m_uActor, 200u);
    EXPECT_EQ(axSlots[2].m_uActor, 202u);
    // An equal score does not displace the one already there, so the actor offered earlier keeps
    // its place.
    EXPECT_FALSE(GLYNT_AI_VisionManager::OfferCandidate(axSlots, 3, 300));
}

class SightTest : public ::testing::Test
{
protected:
    void SetUp() override { GLYNT_AI_VisionManager::Reset(); }
    void TearDown() override { GLYNT_AI_VisionManager::Reset(); }

    GLYNT_AI_SensesSystem& Viewer()
    {
        // Team 2 makes the team 1 actors of the tests its enemies.
        m_xWorld.Add(VIEWER, Tevra_Vector_3(), 2);
        return m_xWorld.GiveSenses(VIEWER);
    }
    // One frame of the viewer's senses, chosen to look.
    static void LookFrame(GLYNT_AI_SensesSystem& rxSenses, bool bNPCLook, f32 fFrameTime = 0.01f)
    {
        // The reset sets the kind of frame and starts the count of sight tests anew. The flag is
        // then set by hand, so the viewer looks without having to win a slot from the manager.
        GLYNT_AI_VisionManager::Reset(bNPCLook);
        rxSenses.GetQueue()->m_uFlags |= GLYNT_AI_VisionQueueEntry::FLAG_LOOKS;
        rxSenses.Update(fFrameTime);
    }
    // Seconds of frames from the first look at the player until it is seen.
    f32 SecondsToSee(GLYNT_AI_SensesSystem& rxSenses, Tevra_Guid uPlayer)
    {
        const f32 fFrame = 0.01f;
        // Gives up after 400 frames, or 4 s, and returns -1. The count starts at 0, so a player
        // seen on the very first look gives 0 s. Earlier sightings count too, so the player must
        // not have been seen before the call.
        for (u32 u = 0; u < 400; ++u)
        {
            LookFrame(rxSenses, false, fFrame);
            if (m_xWorld.m_xKnowledge.CountSeen(uPlayer, GLYNT_VISIBILITY_SEEN) != 0)
                return static_cast<f32>(u) * fFrame;
        }
        return -1.0f;
    }

    SensesTestWorld m_xWorld;
};

TEST_F(SightTest, VisionManagerChoosesTheLongestWaitingAndTwoWhenTwoPlayersAreIn)
{
    for (Tevra_Guid u = 0; u < 4; ++u)
        m_xWorld.Add(100010 + u, Tevra_Vector_3(), 2);
    m_xWorld.A(100013).m_uActorFlags = 0; // may not look
    for (Tevra_Guid u = 0; u < 4; ++u)
        m_xWorld.GiveSenses(100010 + u);
    // Puts 100011 ahead of the others, whose waiting counts are left as they were.
    m_xWorld.A(100011).m_pxSenses->GetQueue()->m_iPlayerFramesWaited = 7;
    m_xWorld.Add(PLAYER, Tevra_Vector_3(), 1);
    m_xWorld.Add(PLAYER + 1, Tevra_Vector_3(), 1);

    // Update switches the kind of frame, so starting from an NPC look makes the next one a player
    // look.
    GLYNT_AI_VisionManager::Reset(true);
    GLYNT_AI_VisionManager::Update(); // a player-look frame
    EXPECT_FALSE(GLYNT_AI_VisionManager::IsNPCLookFrame());
    EXPECT_TRUE(m_xWorld.A(100010).m_pxSenses->GetQueue()->IsChosen());
    EXPECT_TRUE(m_xWorld.A(100011).m_pxSenses->GetQueue()->IsChosen());
    EXPECT_FALSE(m_xWorld.A(100012).m_pxSenses->GetQueue()->IsChosen()); // third slot emptied for two players
    EXPECT_FALSE(m_xWorld.A(100013).m_pxSenses->GetQueue()->IsChosen());

    GLYNT_AI_VisionManager::Update(); // an NPC-look frame: all three may look
    EXPECT_TRUE(GLYNT_AI_VisionManager::IsNPCLookFrame());
    EXPECT_TRUE(m_xWorld.A(100012).m_pxSenses->GetQueue()->IsChosen());
}

TEST_F(SightTest, LooksAtOtherActorsStopAfterThreeSightTestsAndResume)
{
    GLYNT_AI_SensesSystem& rxSenses = Viewer();
    for (Tevra_Guid u = 0; u < 5; ++u)
        m_xWorld.Add(100010 + u, Tevra_Vector_3(static_cast<f32>(u), 0.0f, 10.0f), 1);
    // Five enemies stand in view, but one look stops after three sight tests and keeps its place.
    // The second frame goes on from there with 100013 and 100014, which makes five tests and no
    // repeats.
    LookFrame(rxSenses, true);
    EXPECT_EQ(m_xWorld.m_xSightTests, (std::vector<Tevra_Guid>{100010, 100011, 100012}));
    EXPECT_EQ(GLYNT_AI_VisionManager::GetLOSChecksThisFrame(), 3);
    LookFrame(rxSenses, true);
    EXPECT_EQ(m_xWorld.m_xSightTests.size(), 5u);
    // The round is complete, so the next look starts from the first actor again and the waiting
    // count is back to 0.
    EXPECT_EQ(rxSenses.GetQueue()->m_uResumeIndex, 0u);
    EXPECT_EQ(rxSenses.GetQueue()->m_iNPCFramesWaited, 0);
    EXPECT_EQ(m_xWorld.m_xKnowledge.CountSeen(100014, GLYNT_VISIBILITY_SEEN), 1u);
    // With the frame's budget spent nobody else looks at actors.
    m_xWorld.m_xSightTests.clear();
    GLYNT_AI_VisionManager::Reset(true);
    // The budget has to be spent between the reset and the update, which is why LookFrame, which
    // does both in one go, is not used here.
    for (s32 i = 0; i < GLYNT_AI_VisionManager::MAX_LOS_CHECKS_PER_FRAME; ++i)
        GLYNT_AI_VisionManager::CountLOSCheck();
    rxSenses.GetQueue()->m_uFlags |= GLYNT_AI_VisionQueueEntry::FLAG_LOOKS;
    rxSenses.Update(0.01f);
    EXPECT_TRUE(m_xWorld.m_xSightTests.empty());
}

TEST_F(SightTest, LinkTypesOfOneLook)
{
    GLYNT_AI_SensesSystem& rxSenses = Viewer();
    const Tevra_Guid uEnemy = 100050;
    m_xWorld.Add(uEnemy, Tevra_Vector_3(0.0f, 0.0f, 10.0f), 1);
    // Looks from the origin along +z, so the enemy at 10 m is straight ahead.
    rxSenses.GetViewCone()->Prepare(0.0f, 0.0f, Tevra_Vector_3());
    EXPECT_EQ(rxSenses.SeeEntity(uEnemy), GLYNT_VISIBILITY_SEEN);

    m_xWorld.m_fSightWeight = 1.0f; // a wall
    // A weight of 1 blocks the view, while 0.5 lets it through with a strength of 0.5.
    EXPECT_EQ(rxSenses.SeeEntity(uEnemy), GLYNT_VISIBILITY_BLOCKED);
    m_xWorld.m_fSightWeight = 0.5f; // foliage
    EXPECT_EQ(rxSenses.SeeEntity(uEnemy), GLYNT_VISIBILITY_SEEN);
    EXPECT_FLOAT_EQ(m_xWorld.m_xKnowledge.m_xSeen.back().m_fStrength, 0.5f);
    GLYNT_AI_SensesSystem::SetVisionOn(false);
    // The weight is still 0.5, which was seen a moment ago, so the switch alone causes this
    // result.
    EXPECT_EQ(rxSenses.SeeEntity(uEnemy), GLYNT_VISIBILITY_BLOCKED);
    GLYNT_AI_SensesSystem::SetVisionOn(true);
    m_xWorld.m_bInFront = false;
    EXPECT_EQ(rxSenses.SeeEntity(uEnemy), GLYNT_VISIBILITY_BEHIND);
    m_xWorld.m_bInFront = true;
    m_xWorld.A(uEnemy).m_xPosition = Tevra_Vector_3(0.0f, 0.0f, 70.0f);
    EXPECT_EQ(rxSenses.SeeEntity(uEnemy), GLYNT_VISIBILITY_OUTSIDE_VIEW);
    // The target stays at 70 m while it changes team and then dies, so the results show which
    // check wins: dead goes before not enemy, and not enemy before outside view.
    m_xWorld.A(uEnemy).m_iTeam = 2;
    EXPECT_EQ(rxSenses.SeeEntity(uEnemy), GLYNT_VISIBILITY_NOT_ENEMY);
    m_xWorld.A(uEnemy).m_bAlive = false;
    EXPECT_EQ(rxSenses.SeeEntity(uEnemy), GLYNT_VISIBILITY_DEAD);
    // Each of the eight calls leaves a record, whether or not the target was seen.
    EXPECT_EQ(m_xWorld.m_xKnowledge.m_xSeen.size(), 8u);
}

TEST_F(SightTest, SightBetweenTwoAIActorsIsDecidedByTheLowerGuid)
{
    GLYNT_AI_SensesSystem& rxSenses = Viewer();
    const Tevra_Guid uHigher = VIEWER + 1;
    m_xWorld.Add(uHigher, Tevra_Vector_3(0.0f, 0.0f, 10.0f), 1);
    rxSenses.GetViewCone()->Prepare(0.0f, 0.0f, Tevra_Vector_3());
    // The other actor already holds a link about the viewer. The viewer, whose guid is the lower
    // one, takes type and strength from it, so no sight test is made and the frame's budget is not
    // touched.
    m_xWorld.m_xKnowledge.Know(uHigher, VIEWER, GLYNT_VISIBILITY_BLOCKED, 0.75f);
    EXPECT_EQ(rxSenses.SeeEntity(uHigher), GLYNT_VISIBILITY_BLOCKED);
    EXPECT_FLOAT_EQ(m_xWorld.m_xKnowledge.m_xSeen.back().m_fStrength, 0.75f);
    EXPECT_TRUE(m_xWorld.m_xSightTests.empty());
    EXPECT_EQ(GLYNT_AI_VisionManager::GetLOSChecksThisFrame(), 0);
    // Not an enemy there (hostility need not be mutual): this one looks for itself.
    m_xWorld.m_xKnowledge.Know(uHigher, VIEWER, GLYNT_VISIBILITY_NOT_ENEMY, 0.0f);
    m_xWorld.m_xKnowledge.m_xLinks[{uHigher, VIEWER}]->SetType(GLYNT_VISIBILITY_NOT_ENEMY);
    EXPECT_EQ(rxSenses.SeeEntity(uHigher), GLYNT_VISIBILITY_SEEN);
    EXPECT_EQ(m_xWorld.m_xSightTests.size(), 1u);
}

TEST_F(SightTest, ACrouchingPlayerAtTwentyMetresTakesTwentySevenHundredthsToNotice)
{
    // 400 is 20 m squared. Standing takes 0.18 s, crouching 1.5 times as long and lying prone 3
    // times.
    EXPECT_FLOAT_EQ(GLYNT_AI_SensesSystem::TimeToNotice(400.0f, GLYNT_AI_SensesWorld::POSTURE_CROUCHED), 0.27f);
    EXPECT_FLOAT_EQ(GLYNT_AI_SensesSystem::TimeToNotice(400.0f, GLYNT_AI_SensesWorld::POSTURE_PRONE), 0.54f);
    EXPECT_FLOAT_EQ(GLYNT_AI_SensesSystem::TimeToNotice(400.0f, GLYNT_AI_SensesWorld::POSTURE_STANDING), 0.18f);

    GLYNT_AI_SensesSystem& rxSenses = Viewer();
    m_xWorld.Add(PLAYER, Tevra_Vector_3(0.0f, 0.0f, 20.0f), 1).m_iPosture = GLYNT_AI_SensesWorld::POSTURE_CROUCHED;
    const f32 fFirst = SecondsToSee(rxSenses, PLAYER);
    // 0.27 s is 27 frames of 0.01 s. The bounds also let a 28th pass, since adding up float frame
    // times may fall just short of the limit.
    EXPECT_GT(fFirst, 0.265f);
    EXPECT_LT(fFirst, 0.285f);
    EXPECT_FALSE(rxSenses.IsNoticing());

    // A second player, not known yet, must be noticed afresh: the first noticing's time does not carry over.
    m_xWorld.Add(PLAYER + 1, Tevra_Vector_3(1.0f, 0.0f, 20.0f), 1).m_iPosture =
        GLYNT_AI_SensesWorld::POSTURE_CROUCHED;
    // Were the first player's time carried over, this would come out well below 0.265. The squared
    // distance is 401 here, a little more than before, and the upper bound is a little wider.
    const f32 fSecond = SecondsToSee(rxSenses, PLAYER + 1);
    EXPECT_GT(fSecond, 0.265f);
    EXPECT_LT(fSecond, 0.29f);
    // The known one is seen on every look meanwhile.
    EXPECT_GT(m_xWorld.m_xKnowledge.CountSeen(PLAYER, GLYNT_VISIBILITY_SEEN), 20u);
}

TEST_F(SightTest, APlayerWithinFiveMetresAlertsAnOddGuidNPC)
{
    GLYNT_AI_SensesSystem& rxSenses = Viewer(); // 100001: odd
    m_xWorld.Add(PLAYER, Tevra_Vector_3(0.0f, 0.0f, 4.0f), 1);
    // The player stands 4 m away, and a single look of 0.01 s is enough to raise the alert.
    LookFrame(rxSenses, false);
    ASSERT_EQ(m_xWorld.m_xAlerts.size(), 1u);
    EXPECT_EQ(m_xWorld.m_xAlerts[0].first, VIEWER);
    EXPECT_EQ(m_xWorld.m_xAlerts[0].second, 5);
}

TEST_F(SightTest, OnlyTheRearConeCatchesAPlayerOfEnoughVisibilityForTheGrade)
{
    GLYNT_AI_SensesSystem& rxSenses = Viewer();
    m_xWorld.Add(PLAYER, Tevra_Vector_3(0.0f, 0.0f, -2.0f), 1);
    // The viewer already has a link to the player, so no time to notice comes into it and the
    // cases turn on grade and visibility.
    m_xWorld.m_xKnowledge.Know(VIEWER, PLAYER, GLYNT_VISIBILITY_BLOCKED, 0.0f);
    const struct
    {
        s32 iGrade;
        f32 fVisibility;
        bool bSeen;
    } axCases[] = {{3, 1.0f, false}, {0, 1.0f, false}, {1, 0.6f, false}, {1, 0.7f, true}, {2, 0.3f, true}};
    // Grades 0 and 3 miss even a player of visibility 1.0. For grade 1 the limit lies between 0.6
    // and 0.7, and for grade 2 a visibility of 0.3 is enough.
    for (const auto& rxCase : axCases)
    {
        m_xWorld.A(VIEWER).m_iGrade = rxCase.iGrade;
        m_xWorld.A(PLAYER).m_fVisibility = rxCase.fVisibility;
        rxSenses.GetViewCone()->Prepare(0.0f, 0.0f, Tevra_Vector_3());
        EXPECT_EQ(rxSenses.SeeEntity(PLAYER) == GLYNT_VISIBILITY_SEEN, rxCase.bSeen)
            << rxCase.iGrade << " " << rxCase.fVisibility;
    }
    // Another actor felt behind is seen one time in a hundred.
    m_xWorld.Add(100060, Tevra_Vector_3(0.5f, 0.0f, -2.0f), 1);
    // The world hands out the draw set here, so both outcomes can be checked without chance: 1
    // misses and 0 sees.
    m_xWorld.m_uRandomInt = 1;
    EXPECT_NE(rxSenses.SeeEntity(100060), GLYNT_VISIBILITY_SEEN);
    m_xWorld.m_uRandomInt = 0;
    EXPECT_EQ(rxSenses.SeeEntity(100060), GLYNT_VISIBILITY_SEEN);
}
} // namespace
