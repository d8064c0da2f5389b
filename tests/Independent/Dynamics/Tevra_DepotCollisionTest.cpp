// The demo level's collision as the content describes it: walkers climb its steps and its ramp and are held by
// its walls.

#include "Support/CollisionTestSupport.h"
#include "Support/DemoContent.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/World/Tevra_Module_System.h"
#include "tools/ContentWriter/Tevra_ContentDescription.h"


namespace
{
using Flag = Tevra_Dynamic_Object;

class DepotCollisionTest : public CollisionTest
{
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        const std::string xText = DemoDescriptionStatements("Environments/Depot.pc.txt", {"environment"});
        ASSERT_FALSE(xText.empty());
        Tevra_ContentDescription xDescription;
        ASSERT_TRUE(xDescription.Build(xText)) << xDescription.xError;
        ASSERT_TRUE(xDescription.xWriter.SaveToFile(m_xFolder / "Depot.pc"));
        ASSERT_TRUE(Tevra_Chunk_Loaders::LoadFile((m_xFolder / "Depot.pc").c_str()));
        ASSERT_EQ(Tevra_Module_System::GetNumberOfModules(), 3);
    }

    // A walker at the point, driven along the direction for the frames.
    Tevra_Dynamic_Object* Walk(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xDrive, u32 uFrames)
    {
        Tevra_Dynamic_Object* pxBody = AddBody(HumanBox(), xFrom, Flag::FLAG_STEP_UP);
        pxBody->SetDriveVelocity(xDrive);
        Step(TIME_STEP, uFrames);
        return pxBody;
    }
};
} // namespace

TEST_F(DepotCollisionTest, AWalkerClimbsTheStepsOntoTheLanding)
{
    const Tevra_Dynamic_Object* pxBody =
        Walk(Tevra_Vector_3(5.0f, -0.01f, -4.5f), Tevra_Vector_3(2.0f, 0.0f, 0.0f), 120);
    EXPECT_GT(pxBody->GetPosition().x, 12.5f);
    EXPECT_NEAR(pxBody->GetWorldBox().MaxY, -0.9f, 0.03f);
    EXPECT_TRUE(pxBody->HasFlag(Flag::FLAG_ON_GROUND));
}

TEST_F(DepotCollisionTest, AWalkerGoesUpTheRampAndTheWallsHoldEveryone)
{
    // Up the ramp (a rise of 1 in 3 from x = -8): the box rests on the slope by its uphill edge, 0.3 from its centre.
    Tevra_Dynamic_Object* pxClimber =
        Walk(Tevra_Vector_3(-5.0f, -0.01f, -4.5f), Tevra_Vector_3(-2.0f, 0.0f, 0.0f), 0);
    for (u32 u = 0; u < 150 && pxClimber->GetPosition().x > -10.0f; ++u)
        Step(TIME_STEP);
    const f32 fUphillEdge = -pxClimber->GetPosition().x + 0.3f;
    EXPECT_NEAR(pxClimber->GetWorldBox().MaxY, -(fUphillEdge - 8.0f) / 3.0f, 0.03f);
    EXPECT_TRUE(pxClimber->HasFlag(Flag::FLAG_FLAT_GROUND)); // a gentle slope

    const Tevra_Dynamic_Object* pxNorth =
        Walk(Tevra_Vector_3(0.0f, -0.01f, 15.0f), Tevra_Vector_3(0.0f, 0.0f, 4.0f), 60);
    EXPECT_LE(pxNorth->GetWorldBox().MaxZ, 19.5f);
    EXPECT_GT(pxNorth->GetWorldBox().MaxZ, 19.4f);
    EXPECT_TRUE(pxNorth->HasFlag(Flag::FLAG_PUSHING_WALL));
}
