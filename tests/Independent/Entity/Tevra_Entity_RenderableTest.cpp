#include "EntityTestSupport.h"

#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_Entity_System.h"

#include "Support/AssertCapture.h"

namespace
{
class Tevra_Entity_RenderableTest : public EntityTest
{
protected:
    void SetUp() override
    {
        EntityTest::SetUp();
        m_pxEntity = TEVRA_NEW TestClientEntity(100000);
    }

    void AddX(f32 fX, f32 fServerTime)
    {
        m_pxEntity->AddPositionSample(Tevra_Vector_3(fX, 0.0f, 0.0f), Tevra_Quat(), fServerTime);
    }

    bool IsDrawn()
    {
        g_xEntityEvents.clear();
        Tevra_Entity_System::RenderEntities();
        return CountOf("render", 100000) == 1;
    }

    TestClientEntity* m_pxEntity = nullptr;
};
} // namespace

// The position is worked out once per frame: later readers in the frame, and a report arriving in it, see the
// same place until the next frame.
TEST_F(Tevra_Entity_RenderableTest, PositionIsComputedOncePerFrame)
{
    AddX(0.0f, 10.0f);
    AddX(1.0f, 10.1f);
    Tick();
    SetGlobalTime(10.15f);
    EXPECT_NEAR(m_pxEntity->GetPosition().x, 0.5f, 1e-3f);
    EXPECT_NEAR(m_pxEntity->GetVelocity().x, 10.0f, 0.01f);

    SetGlobalTime(10.25f);
    AddX(3.0f, 10.2f);
    EXPECT_NEAR(m_pxEntity->GetPosition().x, 0.5f, 1e-3f);
    EXPECT_EQ(m_pxEntity->GetLastReportedPosition().x, 3.0f);

    Tick();
    EXPECT_GT(m_pxEntity->GetPosition().x, 1.0f);
}

// Placed directly, the entity stands exactly there with no velocity, this frame and the next.
TEST_F(Tevra_Entity_RenderableTest, DirectPlacementHoldsExactlyWithZeroVelocity)
{
    AddX(0.0f, 10.0f);
    AddX(1.0f, 10.1f);
    const Tevra_Vector_3 xPlace(4.0f, 5.0f, 6.0f);
    Tevra_Matrix xTurn(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f);
    m_pxEntity->SetPosAndOri(xPlace, xTurn);
    EXPECT_EQ(m_pxEntity->GetPosition(), xPlace);
    EXPECT_EQ(m_pxEntity->GetVelocity(), Tevra_Vector_3());
    EXPECT_EQ(m_pxEntity->GetOrientation().m[2], 1.0f);

    Tick();
    EXPECT_EQ(m_pxEntity->GetPosition(), xPlace);
    EXPECT_NEAR(m_pxEntity->GetOrientation().m[2], 1.0f, 1e-5f);
}

// Before any report or placement (a client half whose create record was refused) the entity stands where it was
// made, frame after frame, without raising an assertion; the first report places it.
TEST_F(Tevra_Entity_RenderableTest, UnplacedEntityStandsStillUntilItsFirstReport)
{
    for (u32 uFrame = 0; uFrame < 2; ++uFrame)
    {
        EXPECT_EQ(m_pxEntity->GetPosition(), Tevra_Vector_3());
        EXPECT_EQ(m_pxEntity->GetVelocity(), Tevra_Vector_3());
        EXPECT_EQ(m_pxEntity->GetOrientation().m[0], 1.0f);
        Tick();
    }
    AddX(2.0f, 10.0f);
    EXPECT_EQ(m_pxEntity->GetPosition().x, 2.0f);
}

// Three independent reasons hide a renderable; it is drawn again only when none is left.
TEST_F(Tevra_Entity_RenderableTest, HiddenReasonsCombine)
{
    EXPECT_TRUE(IsDrawn());
    m_pxEntity->SetHiddenByMessage(true);
    m_pxEntity->SetHiddenByServer(true);
    m_pxEntity->SetHiddenByServer(true); // already set: nothing changes
    EXPECT_FALSE(IsDrawn());
    m_pxEntity->SetHiddenByMessage(false);
    EXPECT_FALSE(IsDrawn());
    EXPECT_EQ(m_pxEntity->GetHiddenReasons(), Tevra_Entity_Renderable::HIDDEN_BY_SERVER);
    m_pxEntity->SetHiddenByServer(false);
    m_pxEntity->SetHidden(false); // already clear
    EXPECT_TRUE(IsDrawn());
    m_pxEntity->SetHidden(true);
    EXPECT_FALSE(IsDrawn());
}

// A renderable starts as moving; a report that repeats the last one restarts the interpolator to a single
// sample, which still counts as moving, so the kind is not told of a stop.
TEST_F(Tevra_Entity_RenderableTest, RepeatedReportKeepsTheEntityMoving)
{
    EXPECT_TRUE(m_pxEntity->IsEntityCurrentlyMoving());
    AddX(1.0f, 10.0f);
    AddX(1.0f, 10.1f);
    EXPECT_TRUE(m_pxEntity->IsEntityCurrentlyMoving());
    EXPECT_EQ(m_pxEntity->m_uMovingCalls, 0u);
}

// Without any report or placement the last reported values are reported missing.
TEST_F(Tevra_Entity_RenderableTest, LastReportedValuesWithoutReportsAreReported)
{
    AssertCapture xCapture;
    EXPECT_EQ(m_pxEntity->GetLastReportedPosition(), Tevra_Vector_3());
    EXPECT_EQ(m_pxEntity->GetLastReportedOrientationQuat(), Tevra_Quat());
    EXPECT_TRUE(xCapture.HasMessage("no positions stored"));
    EXPECT_TRUE(xCapture.HasMessage("no orientations stored"));
    EXPECT_EQ(Tevra_Entity_Renderable::FindEntity(100000, true), m_pxEntity);
    EXPECT_EQ(Tevra_Entity_Renderable::FindEntity(TEVRA_GUID_UNREGISTERED, false), nullptr);
}
