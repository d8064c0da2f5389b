// Penetration profiles through the engine's penetration test on a scripted line, and the smoke cloud's test.

#include "Game/Independent/Entity/EntitySystem/GLYNT_LOS_Penetration.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"

#include "Game/Independent/Inventory/ScriptedLineWorld.h"
#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The cumulative weights before each hit along a line from the origin up +z, 200 m long.
std::vector<f32> WeightsBefore(const Tevra_LOS_Penetration_Material& rxProfile, f32 fLength = 200.0f)
{
    Tevra_LOS_Query xQuery;
    xQuery.SetWithDistance({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, TEVRA_GUID_UNREGISTERED, fLength);
    Tevra_LOS_Penetration::Test(&xQuery, rxProfile);
    std::vector<f32> xWeights;
    for (u32 u = 0; u < Tevra_LOS_Penetration::GetNumberOfHits(); ++u)
        xWeights.push_back(Tevra_LOS_Penetration::GetCumulativeWeight(static_cast<s32>(u) - 1));
    return xWeights;
}
} // namespace

TEST(GLYNT_LOS_Penetration, ProfilesWeighSurfacesAndBodies)
{
    ScriptedLineWorld xWorld;
    const auto& rxRifle = GLYNT_LOS_Penetration::GetPenetrationProfile(GLYNT_WEAPON_M16);

    // A rifle bullet through material 5, then a human, then a second human.
    xWorld.m_xWalls = {{5.0f, 5}};
    xWorld.m_xTargets = {{10.0f, 1001, GLYNTEntityClass_Player, 4}, {12.0f, 1002, GLYNTEntityClass_NPC, 4}};
    std::vector<f32> xWeights = WeightsBefore(rxRifle);
    ASSERT_EQ(xWeights.size(), 3u);
    EXPECT_FLOAT_EQ(xWeights[0], 0.0f);
    EXPECT_FLOAT_EQ(xWeights[1], 0.1f);
    EXPECT_FLOAT_EQ(xWeights[2], 0.5f);

    // Material 12 (0.6) passes the rifle's threshold: only 2 m more of the line remain.
    xWorld.m_xWalls = {{5.0f, 12}};
    xWorld.m_xTargets = {{6.5f, 1001, GLYNTEntityClass_Player, 4}, {8.0f, 1002, GLYNTEntityClass_Player, 4}};
    EXPECT_EQ(WeightsBefore(rxRifle).size(), 2u);

    // Sniper bullets keep 90 % past a human; vehicles stop everything; turrets and boats weigh as material 13.
    xWorld.m_xWalls.clear();
    xWorld.m_xTargets = {{5.0f, 1001, GLYNTEntityClass_Player, 4}, {6.0f, 1002, GLYNTEntityClass_Player, 4}};
    xWeights = WeightsBefore(GLYNT_LOS_Penetration::GetPenetrationProfile(GLYNT_WEAPON_M24));
    ASSERT_EQ(xWeights.size(), 2u);
    EXPECT_FLOAT_EQ(xWeights[1], 0.1f);
    xWorld.m_xTargets = {{5.0f, 200000, GLYNTEntityClass_WheeledVehicle, -1}, {6.0f, 1002, GLYNTEntityClass_Player, 4}};
    EXPECT_EQ(WeightsBefore(rxRifle).size(), 1u);
    xWorld.m_xTargets = {{5.0f, 200000, GLYNTEntityClass_Boat, -1}, {6.0f, 1002, GLYNTEntityClass_Player, 4}};
    xWeights = WeightsBefore(rxRifle);
    ASSERT_EQ(xWeights.size(), 2u);
    EXPECT_FLOAT_EQ(xWeights[1], 0.4f);

    // The knife and the default stop at the first hit, whatever it is.
    xWorld.m_xTargets = {{1.0f, 1001, GLYNTEntityClass_Player, 4}, {1.5f, 1002, GLYNTEntityClass_Player, 4}};
    EXPECT_EQ(WeightsBefore(GLYNT_LOS_Penetration::GetPenetrationProfile(GLYNT_WEAPON_KNIFE), 2.0f).size(), 1u);
    xWorld.m_xWalls = {{0.5f, 5}};
    EXPECT_EQ(WeightsBefore(GLYNT_LOS_Penetration::GetPenetrationProfile(GLYNT_WEAPON_AT4)).size(), 1u);
}

TEST(GLYNT_LOS_Penetration, SmokeCloudsGrowAndBlockByTheLengthCrossed)
{
    f32 fInner, fOuter;
    GLYNT_LOS_Penetration::GetSmokeRadii(1.0f, fInner, fOuter);
    EXPECT_FLOAT_EQ(fOuter, 0.5f);
    GLYNT_LOS_Penetration::GetSmokeRadii(11.0f, fInner, fOuter);
    EXPECT_FLOAT_EQ(fOuter, 2.35f);
    EXPECT_FLOAT_EQ(fInner, 1.2f);
    GLYNT_LOS_Penetration::GetSmokeRadii(30.0f, fInner, fOuter);
    EXPECT_FLOAT_EQ(fOuter, 4.2f);

    Tevra_LOS_Query xLine;
    xLine.SetWithDistance({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, TEVRA_GUID_UNREGISTERED, 100.0f);
    // Through the core of an old cloud: blocked, entering at its inner radius.
    Tevra_LOS_Result xHit;
    xHit.Reset(100.0f);
    ASSERT_TRUE(GLYNT_LOS_Penetration::IntersectSmoke(xLine, xHit, {0.0f, 0.0f, 10.0f}, 20.0f));
    EXPECT_FLOAT_EQ(xHit.m_fDistance, 10.0f - 2.2f);
    EXPECT_FLOAT_EQ(GLYNT_LOS_Penetration::GetSmokeStoppingPower(), 1.0f);
    // Grazing the shell for a 3 m chord (outer 4.2, passing sqrt(4.2^2 - 1.5^2) off the centre): half blocked.
    const f32 fOff = std::sqrt(4.2f * 4.2f - 1.5f * 1.5f);
    xHit.Reset(100.0f);
    ASSERT_TRUE(GLYNT_LOS_Penetration::IntersectSmoke(xLine, xHit, {fOff, 0.0f, 10.0f}, 20.0f));
    EXPECT_NEAR(GLYNT_LOS_Penetration::GetSmokeStoppingPower(), 0.5f, 1e-4f);
    EXPECT_FALSE(xHit.m_bStartedInside);
    // Behind the start, or past the line's end: no hit.
    xHit.Reset(100.0f);
    EXPECT_FALSE(GLYNT_LOS_Penetration::IntersectSmoke(xLine, xHit, {0.0f, 0.0f, -10.0f}, 20.0f));
    xHit.Reset(5.0f);
    EXPECT_FALSE(GLYNT_LOS_Penetration::IntersectSmoke(xLine, xHit, {0.0f, 0.0f, 10.0f}, 20.0f));
    // From inside the shell: entry 0.
    xHit.Reset(100.0f);
    ASSERT_TRUE(GLYNT_LOS_Penetration::IntersectSmoke(xLine, xHit, {3.0f, 0.0f, 0.5f}, 20.0f));
    EXPECT_TRUE(xHit.m_bStartedInside);
}
