// The radar: blips and their budget, the circular view (left out or pinned by kind), the item budget, the
// rules that show it, and the objective.

#include "HUDTestSupport.h"

#include "Game/Independent/HUD/GLYNT_HUD_Map.h"

#include <cmath>

namespace
{
using Map = GLYNT_HUD_Map;

// Item coordinates run from 0 to 1 over the map with its middle at 0.5, and 70 world units span 1.
// So 17.5 units away gives 17.5 / 70 = 0.25, and the circle's edge lies at 0.4.
f32 DistanceFromCentre(const Map::Item& rxItem)
{
    return std::hypot(rxItem.fU - 0.5f, rxItem.fV - 0.5f);
}

// Fills in only the kind, icon and position; a test that needs a team, the player flag or a guid
// sets them on the result, as the friend below does.
GLYNT_HUD_MapEntity Entity(eGLYNT_HUD_MapKind eKind, s32 iIcon, const Tevra_Vector_3& xPosition)
{
    GLYNT_HUD_MapEntity xEntity;
    xEntity.eKind = eKind;
    xEntity.iIcon = iIcon;
    xEntity.xPosition = xPosition;
    return xEntity;
}
} // namespace

TEST_F(HUDFixture, BlipsTakeOneOfThirtyTwoSlotsAndFadeOverASecond)
{
    GLYNT_HUD& rxHUD = MakeHUD();
    Map& rxMap = *rxHUD.GetMap();
    // One add more than there are slots. All blips share one position, so the checks on item 0
    // hold whichever slot the last add met.
    for (u32 u = 0; u < 33; ++u)
        rxHUD.AddMapBlip(Tevra_Vector_3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(rxMap.GetNumLiveBlips(), Map::MAX_BLIPS);

    Frame(125);
    ASSERT_EQ(rxMap.GetNumItems(), Map::MAX_BLIPS);
    EXPECT_EQ(rxMap.GetItem(0).iIcon, Map::ICON_BLIP);
    // 0.875 x 187 is 163.6, so the expected alpha of 164 also pins down rounding to nearest;
    // cutting off would give 163.
    EXPECT_EQ(rxMap.GetItem(0).uColour, (164u << 24) | 0xFFFF28u) << "alpha 0.875 x 187, a heard shot's yellow";
    EXPECT_NEAR(DistanceFromCentre(rxMap.GetItem(0)), 0.25f, 1e-5f) << "17.5 of the 70 units";
    // Six more steps bring the age to 875 ms, where every blip must still be live; the eighth step
    // completes the 1000 ms and clears them all together.
    for (u32 u = 0; u < 6; ++u)
        Frame(125);
    EXPECT_EQ(rxMap.GetNumLiveBlips(), Map::MAX_BLIPS);
    Frame(125);
    EXPECT_EQ(rxMap.GetNumLiveBlips(), 0u);
}

TEST_F(HUDFixture, WithThreeViewsOrWithoutTheMapRuleTheMapIsNeitherDrawnNorFed)
{
    // Each pair breaks just one condition, so either one alone must stop both the adding of blips
    // and the drawing.
    for (const auto& [uViews, bFlag] : {std::pair{3u, true}, std::pair{1u, false}})
    {
        m_xSource.m_xRules.uNumViews = uViews;
        m_xSource.m_xRules.bMapFlag = bFlag;
        GLYNT_HUD& rxHUD = MakeHUD();
        rxHUD.AddMapBlip(Tevra_Vector_3(1.0f, 0.0f, 0.0f));
        EXPECT_EQ(rxHUD.GetMap()->GetNumLiveBlips(), 0u);
        Draw2D();
        EXPECT_TRUE(QuadsOf("map").empty());
    }
}

TEST_F(HUDFixture, FarThingsAreLeftOutOrPinnedToTheEdgeByKind)
{
    const Tevra_Vector_3 xForward = Tevra_Camera::GetForwardVector(true);
    const Tevra_Vector_3 xRight = Tevra_Camera::GetRightVector(true);
    m_xSource.m_xRules.bMultiplayerRules = true;
    m_xSource.m_xRules.iGameType = 3;
    // 40 units is 40 / 70 = 0.57 from the middle, beyond the 0.4 edge. Pickup and zone share this
    // spot, so only their kind can explain the different outcome.
    GLYNT_HUD_MapEntity xPickup = Entity(GLYNT_MAP_PICKUP, 7, xRight * 40.0f);
    GLYNT_HUD_MapEntity xZone = Entity(GLYNT_MAP_SPAWN_ZONE, 29, xRight * 40.0f);
    GLYNT_HUD_MapEntity xMate = Entity(GLYNT_MAP_HUMAN, Map::ICON_OTHER_PLAYER, xForward * 35.0f);
    xMate.iTeam = 1;
    xMate.bIsPlayer = true;
    xMate.uGuid = 1001;
    m_xSource.m_xEntities = {xPickup, xZone, xMate};
    GLYNT_HUD& rxHUD = MakeHUD();
    Frame();
    const Map& rxMap = *rxHUD.GetMap();
    ASSERT_EQ(rxMap.GetNumItems(), 2u) << "the pickup is left out";
    // Items follow the order of the entities with no gap for the dropped pickup: the zone moves up
    // to index 0 and the friend to 1.
    EXPECT_EQ(rxMap.GetItem(0).iIcon, 29);
    EXPECT_NEAR(DistanceFromCentre(rxMap.GetItem(0)), 0.4f, 1e-5f);
    EXPECT_EQ(rxMap.GetItem(1).iIcon, Map::ICON_OTHER_PLAYER);
    EXPECT_NEAR(rxMap.GetItem(1).fU, 0.5f, 1e-5f);
    EXPECT_NEAR(rxMap.GetItem(1).fV, 0.1f, 1e-5f) << "ahead at 35 units is (0.5, 0), pinned to the circle";

    // In a campaign a far friend shows as a pointer at the edge.
    m_xSource.m_xRules.bMultiplayerRules = false;
    Frame();
    ASSERT_EQ(rxMap.GetNumItems(), 2u);
    EXPECT_EQ(rxMap.GetItem(1).iIcon, Map::ICON_POINTER);
    EXPECT_EQ(rxMap.GetItem(1).uColour, 0xFF17A010u);
}

TEST_F(HUDFixture, TheFortyNinthItemOfAFrameIsRefusedAndReportedOnce)
{
    // The turrets stand at most about 4.1 units from the origin, so none is lost to distance and
    // only the budget can refuse them.
    for (u32 u = 0; u < 50; ++u)
        m_xSource.m_xEntities.push_back(Entity(GLYNT_MAP_GUN_TURRET, 4, Tevra_Vector_3(static_cast<f32>(u % 5), 0.0f, 1.0f)));
    GLYNT_HUD& rxHUD = MakeHUD();
    AssertCapture xAsserts;
    Frame();
    EXPECT_EQ(rxHUD.GetMap()->GetNumItems(), Map::MAX_SPRITES_TO_RENDER);
    // Two of the 50 items are over the budget of 48, yet a single assertion is expected for the
    // frame.
    EXPECT_EQ(xAsserts.Count(), 1u);
    EXPECT_TRUE(xAsserts.HasMessage("Out of sprite space on HUD map. Increase MAX_SPRITES_TO_RENDER."));
}

TEST_F(HUDFixture, TheCampaignWaymarkerIsTheTargetWithAnArrowWhenFarAboveOrBelow)
{
    const Tevra_Vector_3 xForward = Tevra_Camera::GetForwardVector(true);
    m_xSource.m_xWaymarker.bPresent = true;
    // The height difference of 5 exceeds the threshold of 2, so the arrow shows; the later height
    // of 1 stays under it and the arrow colour drops to 0.
    m_xSource.m_xWaymarker.xPosition = xForward * 10.0f + Tevra_Vector_3(0.0f, 5.0f, 0.0f);
    m_xSource.m_xWaymarker.fHeightThreshold = 2.0f;
    GLYNT_HUD& rxHUD = MakeHUD();
    Frame();
    const Map& rxMap = *rxHUD.GetMap();
    ASSERT_TRUE(rxMap.IsTargetSet());
    ASSERT_EQ(rxMap.GetNumItems(), 1u);
    EXPECT_EQ(rxMap.GetItem(0).iIcon, Map::ICON_TARGET);
    EXPECT_EQ(rxMap.GetArrowColour(), rxHUD.GetHUDColour());
    EXPECT_TRUE(rxMap.IsTargetLower()) << "y grows downwards";
    m_xSource.m_xWaymarker.xPosition.y = 1.0f;
    Frame();
    EXPECT_EQ(rxMap.GetArrowColour(), 0u);

    // A game type the map does not know is reported.
    m_xSource.m_xRules.bMultiplayerRules = true;
    m_xSource.m_xRules.iGameType = 12;
    AssertCapture xAsserts;
    Frame();
    EXPECT_TRUE(xAsserts.HasMessage("unhandled game type."));
    // The waymarker is still present in the source, so it is the unknown game type that leaves the
    // target unset, and the target of the earlier frames must not linger.
    EXPECT_FALSE(rxMap.IsTargetSet());
}
