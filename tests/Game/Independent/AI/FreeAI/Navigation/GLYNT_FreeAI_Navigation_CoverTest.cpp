// The navigation layer's cover-spot search for an NPC against a threat, with real NPCs and their free AI.

#include "Game/Independent/AI/FreeAI/Movement/FreeAITestSupport.h"
#include "Game/Independent/AI/FreeAI/Navigation/GLYNT_FreeAI_Navigation.h"
#include "Support/WaypointGraphBuilder.h"

#include <gtest/gtest.h>

namespace
{
using namespace FreeAITestSupport;

const Tevra_Vector_3 THREAT{10.0f, 0.0f, 0.0f};
// The coverpoints of the threat's waypoint, in list order: 7 from the NPC (3 from the threat); within 2 of the
// threat; beyond the threat, 14 from the NPC (4 from the threat).
const Tevra_Vector_3 NEAR_COVER{7.0f, 0.0f, 0.0f};
const Tevra_Vector_3 AT_THREAT{9.5f, 0.0f, 0.0f};
const Tevra_Vector_3 BEYOND{14.0f, 0.0f, 0.0f};

// An NPC at the origin facing a threat 10 off; the waypoint round the threat holds three type-0 coverpoints.
class NavigationCoverTest : public FreeAIMovementTest
{
protected:
    void SetUp() override
    {
        FreeAIMovementTest::SetUp();
        m_xGraph.AddWaypoint({0.0f, 0.0f, 0.0f}, 4.0f);
        m_xGraph.AddWaypoint(THREAT, 5.0f);
        m_xGraph.ConnectBoth(0, 1);
        for (const Tevra_Vector_3& rxCover : {NEAR_COVER, AT_THREAT, BEYOND})
            m_xGraph.AddCoverpoint(1, 0, rxCover);
        m_xGraph.Install();
        m_pxLayer = GLYNT_AI_Navigation::Recreate();
        m_pxNPC = &AddNPC({0.0f, 0.0f, 0.0f});
        m_pxNPC->FreeAI().SetHomePosition({0.0f, 0.0f, 0.0f});
        GLYNT_FreeAI_Threat& rxThreat = m_pxNPC->FreeAI().GetThreat();
        rxThreat.m_uGuid = 4242;
        rxThreat.m_xPosition = THREAT;
        rxThreat.m_uFlags = GLYNT_FreeAI_Threat::FLAG_VALID;
    }
    void TearDown() override
    {
        GLYNT_AI_Navigation::Shutdown();
        FreeAIMovementTest::TearDown();
    }

    // The spot found (x = -1 for none).
    f32 Find(f32 fMaximum = 20.0f, bool bAvoidNearThreat = false, bool bIgnoreFriends = false, f32 fMinimum = 0.0f)
    {
        Tevra_Vector_3 xSpot(-1.0f, -1.0f, -1.0f);
        const bool bFound = m_pxLayer->FindCoverpointFor(THREAT, m_pxNPC, 0, fMaximum, &xSpot, bAvoidNearThreat,
                                                         bIgnoreFriends, fMinimum);
        EXPECT_EQ(bFound, xSpot.x != -1.0f);
        return xSpot.x;
    }

    WaypointGraphBuilder m_xGraph;
    GLYNT_AI_Navigation* m_pxLayer = nullptr;
    TestNPC* m_pxNPC = nullptr;
};

TEST_F(NavigationCoverTest, TheNearestSpotNotAtTheThreatWins)
{
    EXPECT_EQ(Find(), NEAR_COVER.x);
    // Beyond the reach, or nearer the threat than the least distance asked: the next one.
    EXPECT_EQ(Find(5.0f), -1.0f);
    EXPECT_EQ(Find(20.0f, false, false, 3.5f), BEYOND.x);
    // Outside the NPC's home area nothing is offered.
    m_pxNPC->FreeAI().SetHomeRadiusSquared(25.0f);
    EXPECT_EQ(Find(), -1.0f);
    // Without a threat in the NPC's record, a spot at the threat is offered too.
    m_pxNPC->FreeAI().SetHomeRadiusSquared(GLYNT_FreeAI_System::HOME_RADIUS_SQUARED);
    m_pxNPC->FreeAI().GetThreat().m_uFlags = 0;
    EXPECT_EQ(Find(20.0f, false, false, 3.5f), NEAR_COVER.x);
}

TEST_F(NavigationCoverTest, AFriendStandingByOrHeadingForASpotHasIt)
{
    struct Case
    {
        const char* pcName;
        u32 uSkin;
        Tevra_Vector_3 xAt;
        bool bHeadsForNearCover;
        f32 fExpected;
    };
    for (const Case& rxCase : {
             Case{"friend beside the spot", SKIN_MILITIA, {7.0f, 0.0f, 1.5f}, false, BEYOND.x},
             Case{"enemy beside the spot", SKIN_USARMY, {7.0f, 0.0f, 1.5f}, false, NEAR_COVER.x},
             Case{"friend heading for the spot", SKIN_MILITIA, {-5.0f, 0.0f, 0.0f}, true, BEYOND.x},
             Case{"friend 3 off the spot", SKIN_MILITIA, {7.0f, 0.0f, 3.0f}, false, NEAR_COVER.x},
         })
    {
        SCOPED_TRACE(rxCase.pcName);
        TestNPC& rxOther = AddNPC(rxCase.xAt, rxCase.uSkin);
        if (rxCase.bHeadsForNearCover)
        {
            rxOther.FreeAI().SetFlags(GLYNT_FreeAI_System::FLAG_GOTO);
            rxOther.GoTo().m_xDestination = NEAR_COVER;
        }
        EXPECT_EQ(Find(), rxCase.fExpected);
        m_xNPCs.pop_back();
    }
}

TEST_F(NavigationCoverTest, AFriendHidingFromTheSameThreatFromNearerHasTheSpotUnlessFriendsAreIgnored)
{
    // 5 from the near spot and about 10.8 from the far one: nearer each than this NPC is (7 and 14), and this NPC
    // nearer to it (about 5.7) than to either spot.
    TestNPC& rxOther = AddNPC({4.0f, 0.0f, 4.0f});
    rxOther.FreeAI().GetThreat() = m_pxNPC->FreeAI().GetThreat();
    EXPECT_EQ(Find(), -1.0f);
    EXPECT_EQ(Find(20.0f, false, true), NEAR_COVER.x);
    rxOther.FreeAI().GetThreat().m_uGuid = 4243;
    EXPECT_EQ(Find(), NEAR_COVER.x);
}

TEST_F(NavigationCoverTest, NoFreeAIOrNoCoverpointsNoSpot)
{
    Tevra_Vector_3 xSpot;
    EXPECT_FALSE(m_pxLayer->FindCoverpointFor(THREAT, nullptr, 0, 20.0f, &xSpot, false, false, 0.0f));
    // Type 1 has no coverpoints there.
    EXPECT_FALSE(m_pxLayer->FindCoverpointFor(THREAT, m_pxNPC, 1, 20.0f, &xSpot, false, false, 0.0f));
}
} // namespace
