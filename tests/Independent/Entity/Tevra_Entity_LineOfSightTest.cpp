// The entity pass of line tests: which entities are offered the line, how a nearer entity hides the level and a
// farther one is hidden by it, and what a penetrating line records of the entities it passes through.

#include "EntityTestSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_LOS_Penetration.h"
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "Independent/World/Tevra_Environment_System.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Independent/Startup/Tevra_EngineLinks.h"
#include "Support/AssertCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_CollisionChunks.h"

namespace
{
constexpr u16 TARGET_CLASS = 0x8042;

// A client entity hit as a box of 1 x 2 x 1 standing on its position.
class Target : public TestClientEntity
{
public:
    Target(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition)
        : TestClientEntity(uGuid), m_xBox(-0.5f, 0.5f, -2.0f, 0.0f, -0.5f, 0.5f)
    {
        SetPosAndOri(xPosition, Tevra_Matrix::Identity);
        SetClassification(TARGET_CLASS);
    }
    bool TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult) override
    {
        ++m_uTests;
        if (!m_xBox.TestRay(xQuery, rxResult, GetPosition(), GetOrientation()))
            return false;
        rxResult.m_uEntity = GetGuid();
        return true;
    }

    Tevra_Collision_Box m_xBox;
    u32 m_uTests = 0;
};

// A server physical object hit as the same box; it carries no dynamics block, so its line test is its own.
class ServerTarget : public Tevra_ServerEntity_PhysicalObject
{
public:
    ServerTarget(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition)
        : Tevra_Entity_Server(uGuid, TARGET_CLASS), m_xAt(xPosition), m_xBox(-0.5f, 0.5f, -2.0f, 0.0f, -0.5f, 0.5f)
    {
    }
    void SendClientUpdate() override {}
    bool TestLineOfSight(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult) const override
    {
        ++m_uTests;
        if (!m_xBox.TestRay(xQuery, rxResult, m_xAt, Tevra_Matrix::Identity))
            return false;
        rxResult.m_uEntity = GetGuid();
        return true;
    }

    Tevra_Vector_3 m_xAt;
    Tevra_Collision_Box m_xBox;
    mutable u32 m_uTests = 0;
};

class PowerHalf : public Tevra_LOS_Penetration_Material
{
public:
    f32 GetEntityStoppingPower(const Tevra_LOS_Result&, u16 uClassification) const override
    {
        return uClassification == TARGET_CLASS ? m_fEntity : 0.0f;
    }
    f32 GetMaterialStoppingPower(u16) const override { return m_fWall; }
    f32 GetThreshold() const override { return 1.0f; }
    f32 GetRangeBeyondThreshold() const override { return 1e30f; }
    f32 m_fEntity = 0.5f;
    f32 m_fWall = 1.0f;
};

// The entity fixture with a level of one wall across x = 10 (its face towards x = 0) loaded through the chunk
// loader.
class EntityLineOfSightTest : public EntityTest
{
protected:
    void SetUp() override
    {
        EntityTest::SetUp();
        Tevra_FileAccess::Initialise();
        Tevra_Module_System::Initialise();
        Tevra_EngineLinks::InstallLevelLinks();
        Tevra_CollisionChunks::Environment xLevel;
        xLevel.xName = "Range";
        Tevra_CollisionChunks::Module xModule;
        xModule.xName = "Wall";
        xModule.xMesh.AddQuad(Tevra_Vector_3(10.0f, -5.0f, -5.0f), Tevra_Vector_3(10.0f, -5.0f, 5.0f),
                              Tevra_Vector_3(10.0f, 5.0f, 5.0f), Tevra_Vector_3(10.0f, 5.0f, -5.0f));
        xLevel.xModules.push_back(xModule);
        Tevra_ChunkWriter xFile;
        ASSERT_TRUE(Tevra_CollisionChunks::WriteEnvironment(xFile, xLevel));
        xFile.WriteEndMarker();
        ASSERT_TRUE(xFile.SaveToFile(m_xFolder / "range.pc"));
        ASSERT_TRUE(Tevra_Chunk_Loaders::LoadFile((m_xFolder / "range.pc").c_str()));
    }
    void TearDown() override
    {
        Tevra_Module_System::Shutdown();
        Tevra_EngineLinks::RemoveLevelLinks();
        Tevra_Environment_System::Shutdown();
        Tevra_FileAccess::Shutdown();
        EntityTest::TearDown();
    }

    static Tevra_LOS_Query Along(Tevra_Guid uIgnore = TEVRA_GUID_UNREGISTERED)
    {
        Tevra_LOS_Query xQuery;
        xQuery.Set(Tevra_Vector_3(0.0f, -1.0f, 0.0f), Tevra_Vector_3(1.0f, 0.0f, 0.0f), uIgnore);
        return xQuery;
    }

    TempFolder m_xFolder;
};
} // namespace

TEST_F(EntityLineOfSightTest, AnEntityBeforeTheWallIsHitAndOneBehindItIsNot)
{
    auto* pxNear = TEVRA_NEW Target(200100, Tevra_Vector_3(5.0f, 0.0f, 0.0f));
    auto* pxFar = TEVRA_NEW Target(200101, Tevra_Vector_3(15.0f, 0.0f, 0.0f));
    const Tevra_LOS_Result& rxResult = Tevra_LOS::TestEnvironmentAndEntities(Along());
    EXPECT_EQ(rxResult.m_uEntity, 200100u);
    EXPECT_FALSE(rxResult.m_bLevelHit);
    EXPECT_FLOAT_EQ(rxResult.m_fDistance, 4.5f);

    // Without the near one, the wall hides the far one.
    pxNear->Destroy();
    const Tevra_LOS_Result& rxBehind = Tevra_LOS::TestEnvironmentAndEntities(Along());
    EXPECT_EQ(rxBehind.m_uEntity, 0u);
    EXPECT_TRUE(rxBehind.m_bLevelHit);
    EXPECT_FLOAT_EQ(rxBehind.m_fDistance, 10.0f);
    EXPECT_EQ(pxNear->m_uTests, 1u); // marked for destruction: no longer offered the line
    TEVRA_DELETE(pxFar);
    Frame(); // the sweep deletes the destroyed one
}

TEST_F(EntityLineOfSightTest, TheEntityToIgnoreIsPassedOverAndNineHundredNinetyNineIgnoresNone)
{
    auto* pxTarget = TEVRA_NEW Target(200200, Tevra_Vector_3(5.0f, 0.0f, 0.0f));
    pxTarget->SetHidden(true); // hidden entities still take the line
    EXPECT_EQ(Tevra_LOS::TestEnvironmentAndEntities(Along(999)).m_uEntity, 200200u);
    EXPECT_EQ(Tevra_LOS::TestEnvironmentAndEntities(Along(200200)).m_uEntity, 0u);

    AssertCapture xCapture;
    Tevra_Entity_System::TestLineOfSight(nullptr, nullptr);
    EXPECT_TRUE(xCapture.HasMessage("LOS, input or output data is null"));
    TEVRA_DELETE(pxTarget);
}

TEST_F(EntityLineOfSightTest, APenetratingLineRecordsTheEntitiesItPassesUpToItsStop)
{
    auto* pxFirst = TEVRA_NEW Target(200300, Tevra_Vector_3(3.0f, 0.0f, 0.0f));
    auto* pxSecond = TEVRA_NEW Target(200301, Tevra_Vector_3(6.0f, 0.0f, 0.0f));
    auto* pxBeyond = TEVRA_NEW Target(200302, Tevra_Vector_3(12.0f, 0.0f, 0.0f));
    PowerHalf xMaterial;
    Tevra_LOS_Query xQuery = Along();
    Tevra_LOS_Penetration::Test(&xQuery, xMaterial);
    // Two entities of 0.5 stop the line at the second; the wall at 10 and the entity beyond it are dropped.
    ASSERT_EQ(Tevra_LOS_Penetration::GetNumberOfHits(), 2u);
    EXPECT_EQ(Tevra_LOS_Penetration::GetHit(0)->m_uEntity, 200300u);
    EXPECT_EQ(Tevra_LOS_Penetration::GetHit(1)->m_uEntity, 200301u);
    EXPECT_FLOAT_EQ(Tevra_LOS_Penetration::GetMaxDistance(), 5.5f);
    EXPECT_FALSE(Tevra_LOS_Penetration::ContainsEntity(200302));

    // Weaker entities: the wall (which stops the line at 10) comes after them; the one beyond it is not hit.
    xMaterial.m_fEntity = 0.1f;
    Tevra_LOS_Penetration::Test(&xQuery, xMaterial);
    ASSERT_EQ(Tevra_LOS_Penetration::GetNumberOfHits(), 3u);
    EXPECT_TRUE(Tevra_LOS_Penetration::GetHit(2)->m_bLevelHit);
    EXPECT_TRUE(Tevra_LOS_Penetration::ContainsEntity(200301));
    EXPECT_FALSE(Tevra_LOS_Penetration::ContainsEntity(200302));
    EXPECT_FLOAT_EQ(Tevra_LOS_Penetration::GetMaxDistance(), 10.0f);
    TEVRA_DELETE(pxFirst);
    TEVRA_DELETE(pxSecond);
    TEVRA_DELETE(pxBeyond);
}

TEST_F(EntityLineOfSightTest, AnEntityAtTheWallsDistanceComesAfterTheWall)
{
    // An entity whose face is at x = 10, where the wall is; the wall lets half through.
    auto* pxAtWall = TEVRA_NEW Target(200400, Tevra_Vector_3(10.5f, 0.0f, 0.0f));
    PowerHalf xMaterial;
    xMaterial.m_fWall = 0.5f;
    xMaterial.m_fEntity = 0.25f;
    Tevra_LOS_Query xQuery = Along();
    Tevra_LOS_Penetration::Test(&xQuery, xMaterial);
    ASSERT_EQ(Tevra_LOS_Penetration::GetNumberOfHits(), 2u);
    EXPECT_TRUE(Tevra_LOS_Penetration::GetHit(0)->m_bLevelHit);
    EXPECT_EQ(Tevra_LOS_Penetration::GetHit(1)->m_uEntity, 200400u);
    EXPECT_EQ(Tevra_LOS_Penetration::GetHit(0)->m_fDistance, Tevra_LOS_Penetration::GetHit(1)->m_fDistance);
    TEVRA_DELETE(pxAtWall);
}

// A machine without a local client has no client halves to offer the line: its server physical objects take it,
// under the same rules (destroy-pending ones and the entity to ignore passed over, the wall hides what is behind
// it, a penetrating line records each object it passes).
TEST_F(EntityLineOfSightTest, OnADedicatedHostTheServersPhysicalObjectsTakeTheLine)
{
    StartNetwork(eRole::Dedicated);
    auto* pxClientHalf = TEVRA_NEW Target(200500, Tevra_Vector_3(2.0f, 0.0f, 0.0f));
    auto* pxGone = TEVRA_NEW ServerTarget(200501, Tevra_Vector_3(3.0f, 0.0f, 0.0f));
    auto* pxNear = TEVRA_NEW ServerTarget(200502, Tevra_Vector_3(5.0f, 0.0f, 0.0f));
    auto* pxNext = TEVRA_NEW ServerTarget(200503, Tevra_Vector_3(7.0f, 0.0f, 0.0f));
    auto* pxBehind = TEVRA_NEW ServerTarget(200504, Tevra_Vector_3(15.0f, 0.0f, 0.0f));
    pxGone->Destroy();

    const Tevra_LOS_Result& rxResult = Tevra_LOS::TestEnvironmentAndEntities(Along());
    EXPECT_EQ(rxResult.m_uEntity, 200502u);
    EXPECT_FALSE(rxResult.m_bLevelHit);
    EXPECT_FLOAT_EQ(rxResult.m_fDistance, 4.5f);
    EXPECT_EQ(pxClientHalf->m_uTests, 0u);
    EXPECT_EQ(pxGone->m_uTests, 0u);
    EXPECT_EQ(Tevra_LOS::TestEnvironmentAndEntities(Along(200502)).m_uEntity, 200503u);

    PowerHalf xMaterial;
    Tevra_LOS_Query xQuery = Along();
    Tevra_LOS_Penetration::Test(&xQuery, xMaterial);
    ASSERT_EQ(Tevra_LOS_Penetration::GetNumberOfHits(), 2u);
    EXPECT_EQ(Tevra_LOS_Penetration::GetHit(0)->m_uEntity, 200502u);
    EXPECT_EQ(Tevra_LOS_Penetration::GetHit(1)->m_uEntity, 200503u);
    xMaterial.m_fEntity = 0.1f;
    Tevra_LOS_Penetration::Test(&xQuery, xMaterial);
    ASSERT_EQ(Tevra_LOS_Penetration::GetNumberOfHits(), 3u);
    EXPECT_TRUE(Tevra_LOS_Penetration::GetHit(2)->m_bLevelHit);
    EXPECT_FALSE(Tevra_LOS_Penetration::ContainsEntity(200504));

    TEVRA_DELETE(pxClientHalf);
    TEVRA_DELETE(pxNear);
    TEVRA_DELETE(pxNext);
    TEVRA_DELETE(pxBehind);
    Frame(); // the sweep deletes the destroyed one
}
