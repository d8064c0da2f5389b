// Line tests through a writer-built level: which polygons a line meets, and what a penetrating line passes
// through with each stopping power; the look-at triggers' line test goes through them too.

#include "Support/CollisionTestSupport.h"

#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_LOS_Penetration.h"
#include "Independent/Entity/Triggers/Tevra_LookAtConditions.h"
#include "Independent/Mesh/Tevra_CollisionFormat.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Support/AssertCapture.h"

#include <cmath>

namespace
{
using namespace Tevra_CollisionChunks;
using LineOfSightTest = CollisionTest;

// A wall across the line x = fX (a quad in the y-z plane), facing -x (towards a line coming from x = 0).
void AddWall(Mesh& rxMesh, f32 fX, u16 usFlags = 0, s16 sMaterial = -1)
{
    rxMesh.AddQuad(Tevra_Vector_3(fX, -5.0f, -5.0f), Tevra_Vector_3(fX, -5.0f, 5.0f), Tevra_Vector_3(fX, 5.0f, 5.0f),
                   Tevra_Vector_3(fX, 5.0f, -5.0f), usFlags, sMaterial);
}

Environment Walls(std::initializer_list<f32> xAt, u16 usFlags = 0, s16 sMaterial = -1)
{
    Environment xLevel;
    xLevel.xName = "Walls";
    Module xModule;
    xModule.xName = "Walls";
    for (f32 fX : xAt)
        AddWall(xModule.xMesh, fX, usFlags, sMaterial);
    xLevel.xModules.push_back(xModule);
    return xLevel;
}

Tevra_LOS_Query Along(f32 fY = 0.0f, f32 fZ = 0.0f)
{
    Tevra_LOS_Query xQuery;
    xQuery.Set(Tevra_Vector_3(0.0f, fY, fZ), Tevra_Vector_3(1.0f, 0.0f, 0.0f), TEVRA_GUID_UNREGISTERED);
    return xQuery;
}

// Stopping powers by material: a wall's material index is its power in hundredths.
class Hundredths : public Tevra_LOS_Penetration_Material
{
public:
    f32 GetEntityStoppingPower(const Tevra_LOS_Result&, u16) const override { return 0.5f; }
    f32 GetMaterialStoppingPower(u16 uMaterial) const override { return static_cast<f32>(uMaterial) * 0.01f; }
    f32 GetThreshold() const override { return m_fThreshold; }
    f32 GetRangeBeyondThreshold() const override { return m_fRange; }
    f32 m_fThreshold = 1.0f;
    f32 m_fRange = 1e30f;
};
} // namespace

TEST_F(LineOfSightTest, ALineThatMeetsNothingReachesItsEnd)
{
    ASSERT_TRUE(LoadEnvironment(Walls({5.0f})));
    const Tevra_LOS_Result& rxResult = Tevra_LOS::TestEnvironment(Along(20.0f));
    EXPECT_EQ(rxResult.m_fDistance, 1e30f);
    EXPECT_EQ(rxResult.m_uEntity, 0u);
    EXPECT_FALSE(rxResult.m_bLevelHit);
}

TEST_F(LineOfSightTest, PolygonsAreChosenBySideAndByTheQuerysMasks)
{
    // Walls at 5 (one-sided, facing the line), 6 (flagged 8: not seen by line tests), 7 (flag 2), and a wall at 3
    // whose face looks away from the line.
    Environment xLevel = Walls({5.0f});
    Mesh& rxMesh = xLevel.xModules[0].xMesh;
    AddWall(rxMesh, 6.0f, TEVRA_POLYFLAG_NO_LOS);
    AddWall(rxMesh, 7.0f, TEVRA_POLYFLAG_NO_DECALS);
    rxMesh.AddQuad(Tevra_Vector_3(3.0f, -5.0f, -5.0f), Tevra_Vector_3(3.0f, 5.0f, -5.0f),
                   Tevra_Vector_3(3.0f, 5.0f, 5.0f), Tevra_Vector_3(3.0f, -5.0f, 5.0f));
    ASSERT_TRUE(LoadEnvironment(xLevel));

    struct Case
    {
        const char* pcName;
        Tevra_Vector_3 xStart;
        Tevra_Vector_3 xDirection;
        u32 uIgnore;
        u32 uTestFor;
        f32 fDistance; // 1e30: nothing
    };
    const Case axCases[] = {
        {"a back face is missed", {0, 0, 0}, {1, 0, 0}, 8, 0xFFFFFFFF, 5.0f},
        {"from the other side it is met", {4, 0, 0}, {-1, 0, 0}, 8, 0xFFFFFFFF, 1.0f},
        {"flag 8 is not seen by default", {5.5f, 0, 0}, {1, 0, 0}, 8, 0xFFFFFFFF, 1.5f},
        {"flag 8 is seen with no ignore mask", {5.5f, 0, 0}, {1, 0, 0}, 0, 0xFFFFFFFF, 0.5f},
        {"testing for bit 1 finds only bit-1 polygons", {0, 0, 0}, {1, 0, 0}, 8, 2, 7.0f},
        {"straight down, nothing", {0, -9, 0}, {0, 1, 0}, 8, 0xFFFFFFFF, 1e30f},
    };
    for (const Case& rxCase : axCases)
    {
        Tevra_LOS_Query xQuery;
        xQuery.SetFull(rxCase.xStart, rxCase.xDirection, TEVRA_GUID_UNREGISTERED, 1e30f, false, rxCase.uIgnore,
                       rxCase.uTestFor);
        const Tevra_LOS_Result& rxResult = Tevra_LOS::TestEnvironment(xQuery);
        EXPECT_NEAR(rxResult.m_fDistance, rxCase.fDistance, 1e-4f) << rxCase.pcName;
        EXPECT_EQ(rxResult.m_bLevelHit, rxCase.fDistance < 1e30f) << rxCase.pcName;
    }
}

TEST_F(LineOfSightTest, AHitGivesTheNearestPolygonWithItsModuleNormalAndMaterial)
{
    // Two modules placed by their offsets; the near wall's first triangle misses at y 4, z -4: its second meets it.
    Environment xLevel = Walls({}, 0, 12);
    xLevel.xModules[0].xOffset = Tevra_Vector_3(0.0f, 0.0f, 0.0f);
    AddWall(xLevel.xModules[0].xMesh, 9.0f, 0, 12);
    Module xNear;
    xNear.xName = "Near";
    xNear.xOffset = Tevra_Vector_3(5.0f, 0.0f, 0.0f);
    AddWall(xNear.xMesh, 0.0f, 0, 1005);
    xLevel.xModules.push_back(xNear);
    ASSERT_TRUE(LoadEnvironment(xLevel));

    const Tevra_LOS_Result& rxResult = Tevra_LOS::TestEnvironment(Along(4.0f, -4.0f));
    ASSERT_TRUE(rxResult.m_bLevelHit);
    EXPECT_FLOAT_EQ(rxResult.m_fDistance, 5.0f);
    EXPECT_EQ(rxResult.m_iModule, 1);
    EXPECT_EQ(rxResult.m_iPolygon, 0);
    EXPECT_EQ(rxResult.m_uMaterial, 1005);
    EXPECT_EQ(rxResult.m_xNormal, Tevra_Vector_3(-1.0f, 0.0f, 0.0f));
    // Within a shorter line the wall is not reached.
    Tevra_LOS_Query xShort = Along(4.0f, -4.0f);
    xShort.m_fMaxDistance = 4.0f;
    EXPECT_FALSE(Tevra_LOS::TestEnvironment(xShort).m_bLevelHit);
}

TEST_F(LineOfSightTest, ALineWithoutADirectionOrAModuleWithoutAMeshMeetsNothing)
{
    ASSERT_TRUE(LoadEnvironment(Walls({5.0f})));
    AssertCapture xCapture;
    Tevra_LOS_Query xQuery = Along();
    xQuery.m_xDirection = Tevra_Vector_3();
    const Tevra_LOS_Result& rxResult = Tevra_LOS::TestEnvironmentAndEntities(xQuery);
    EXPECT_FALSE(rxResult.m_bLevelHit);
    EXPECT_EQ(rxResult.m_fDistance, 1e30f);
    EXPECT_FALSE(std::isnan(rxResult.m_xNormal.x));
    EXPECT_TRUE(xCapture.HasMessage("direction is zero"));

    Tevra_Module_System::SetModuleMesh(0, nullptr);
    EXPECT_FALSE(Tevra_LOS::TestEnvironment(Along()).m_bLevelHit);
    EXPECT_TRUE(xCapture.HasMessage("NULL collision mesh"));
    EXPECT_FALSE(Tevra_Module_System::LineOfSight(nullptr, nullptr));
    EXPECT_TRUE(xCapture.HasMessage("Input or Output data is null"));
}

TEST_F(LineOfSightTest, APenetratingLineStopsWhereTheStoppingPowersReachOne)
{
    // Two walls of 0.6 at 5 and 8: the second is found 2.99 beyond the restart at 5.01 and reads 8.
    ASSERT_TRUE(LoadEnvironment(Walls({5.0f, 8.0f}, 0, 60)));
    const Hundredths xMaterial;
    Tevra_LOS_Query xQuery = Along();
    Tevra_LOS_Penetration::TestEnvironment(&xQuery, xMaterial);
    ASSERT_EQ(Tevra_LOS_Penetration::GetNumberOfHits(), 2u);
    EXPECT_FLOAT_EQ(Tevra_LOS_Penetration::GetHit(0)->m_fDistance, 5.0f);
    EXPECT_NEAR(Tevra_LOS_Penetration::GetHit(1)->m_fDistance, 8.0f, 1e-5f);
    EXPECT_NEAR(Tevra_LOS_Penetration::GetMaxDistance(), 8.0f, 1e-5f);
    EXPECT_FLOAT_EQ(Tevra_LOS_Penetration::GetCumulativeWeight(0), 0.6f);
    EXPECT_EQ(Tevra_LOS_Penetration::GetCumulativeWeight(1), 1.0f);
    EXPECT_EQ(Tevra_LOS_Penetration::GetCumulativeWeight(-1), 0.0f);
    EXPECT_EQ(Tevra_LOS_Penetration::GetCumulativeWeight(2), 1.0f);
    AssertCapture xCapture;
    EXPECT_FALSE(Tevra_LOS_Penetration::GetHit(2));
    EXPECT_TRUE(xCapture.HasMessage("Invalid LOS hit index"));
}

TEST_F(LineOfSightTest, AWeakerLinePassesAndItsEndIsWhereItsLengthRunsOut)
{
    ASSERT_TRUE(LoadEnvironment(Walls({5.0f, 8.0f}, 0, 30)));
    Hundredths xMaterial;
    Tevra_LOS_Query xQuery = Along();
    xQuery.m_fMaxDistance = 20.0f;
    Tevra_LOS_Penetration::TestEnvironment(&xQuery, xMaterial);
    EXPECT_EQ(Tevra_LOS_Penetration::GetNumberOfHits(), 2u);
    // The last hit (8) and what is left of the stepped line (20 less the two restarts, 5.01 and 3).
    EXPECT_NEAR(Tevra_LOS_Penetration::GetMaxDistance(), 19.99f, 1e-4f);
    EXPECT_NEAR(Tevra_LOS_Penetration::GetCumulativeWeight(1), 0.6f, 1e-6f);

    // Past a threshold of 0.5 the rest of the line is at most 2 long: the wall at 8 is beyond reach.
    xMaterial.m_fThreshold = 0.25f;
    xMaterial.m_fRange = 2.0f;
    Tevra_LOS_Penetration::TestEnvironment(&xQuery, xMaterial);
    EXPECT_EQ(Tevra_LOS_Penetration::GetNumberOfHits(), 1u);
    EXPECT_NEAR(Tevra_LOS_Penetration::GetMaxDistance(), 7.0f, 1e-4f);

    // Nothing met: the line keeps its length.
    Tevra_LOS_Query xAside = Along(20.0f);
    Tevra_LOS_Penetration::TestEnvironment(&xAside, xMaterial);
    EXPECT_EQ(Tevra_LOS_Penetration::GetNumberOfHits(), 0u);
    EXPECT_EQ(Tevra_LOS_Penetration::GetMaxDistance(), 1e30f);
}

TEST_F(LineOfSightTest, TheNinthLevelHitStopsTheLine)
{
    ASSERT_TRUE(LoadEnvironment(Walls({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0, 1)));
    const Hundredths xMaterial;
    Tevra_LOS_Query xQuery = Along();
    Tevra_LOS_Penetration::TestEnvironment(&xQuery, xMaterial);
    ASSERT_EQ(Tevra_LOS_Penetration::GetNumberOfHits(), 9u);
    EXPECT_NEAR(Tevra_LOS_Penetration::GetMaxDistance(), 9.0f, 1e-4f);
    EXPECT_NEAR(Tevra_LOS_Penetration::GetCumulativeWeight(7), 0.08f, 1e-6f);
    EXPECT_EQ(Tevra_LOS_Penetration::GetCumulativeWeight(8), 1.0f);
}

TEST_F(LineOfSightTest, ALookAtLookerIsBlockedOnlyByWhatStandsBeforeThePoint)
{
    ASSERT_TRUE(LoadEnvironment(Walls({5.0f})));
    const Tevra_Vector_3 xEye(0.0f, 0.0f, 0.0f);
    const Tevra_Vector_3 xAlong(1.0f, 0.0f, 0.0f);
    EXPECT_TRUE(Tevra_LookAtConditions::IsLineBlocked(xEye, xAlong, 8.0f));
    EXPECT_FALSE(Tevra_LookAtConditions::IsLineBlocked(xEye, xAlong, 4.0f));
    EXPECT_FALSE(Tevra_LookAtConditions::IsLineBlocked(xEye, Tevra_Vector_3(), 0.0f));
}
