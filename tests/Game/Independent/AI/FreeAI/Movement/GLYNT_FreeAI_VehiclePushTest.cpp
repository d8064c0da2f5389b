// A free-AI NPC in the way of a truck that drives: put down beside it where his waypoints let him walk on, crushed
// where they do not; an NPC whose AI is not the free AI is left to his script.

#include "FreeAITestSupport.h"

#include "Game/Independent/Vehicle/GLYNT_ServerEntity_Vehicle.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Core/Tevra_HashName.h"

#include <gtest/gtest.h>

using namespace FreeAITestSupport;

namespace
{
constexpr const char* VEHICLEPUSHNPC_SKIN = "vehiclepush_truck";
constexpr Tevra_Guid VEHICLEPUSHNPC_TRUCK = 100900;

// A truck colliding as its skin's box: 2 m wide, 1 m tall, 5 m long about its origin.
class VehiclePushNPC_Truck : public GLYNT_ServerEntity_Vehicle
{
public:
    VehiclePushNPC_Truck()
        : Tevra_Entity_Server(VEHICLEPUSHNPC_TRUCK, GLYNTEntityClass_WheeledVehicle),
          GLYNT_ServerEntity_Vehicle(VEHICLEPUSHNPC_TRUCK, GLYNTEntityClass_WheeledVehicle)
    {
    }
    s32 GetTeam() const override { return 1; }
    u32 GetSkinNameHash() const override { return Tevra_HashName(VEHICLEPUSHNPC_SKIN); }
};

// The actor's AI as far as the vehicle asks: free AI or a script.
class VehiclePushNPC_AI : public GLYNT_ActorAI
{
public:
    explicit VehiclePushNPC_AI(bool bFree) : m_bFree(bFree) {}
    void PostMessage(u32, u32) override {}
    bool IsFreeAI() const override { return m_bFree; }

private:
    bool m_bFree;
};
} // namespace

class FreeAIVehiclePushTest : public FreeAIMovementTest
{
protected:
    void SetUp() override
    {
        FreeAIMovementTest::SetUp();
        m_bStartedAnimation = !Tevra_Animation_System::IsInitialised();
        if (m_bStartedAnimation)
            Tevra_Animation_System::Initialise();
        Tevra_Hierarchy_Skin* pxSkin = nullptr;
        ASSERT_TRUE(Tevra_Hierarchy_System::CreateSkin(VEHICLEPUSHNPC_SKIN, pxSkin));
        ASSERT_TRUE(pxSkin->Initialise(0, 1));
        pxSkin->ParentBone[0] = -1;
        pxSkin->CalculateRestTransforms();
        pxSkin->SetCollisionBox(Tevra_BoundingBox(-1.0f, 1.0f, -1.0f, 0.0f, -2.5f, 2.5f));
    }
    void TearDown() override
    {
        m_xNPCs.clear();
        if (m_bStartedAnimation)
            Tevra_Animation_System::Shutdown();
        FreeAIMovementTest::TearDown();
    }
    bool m_bStartedAnimation = false;
};

TEST_F(FreeAIVehiclePushTest, ATruckPutsAFreeAINPCDownWhereHeCanWalkOnAndCrushesHimWhereHeCannot)
{
    struct Case
    {
        const char* pcWhat;
        f32 fWaypointRadius; // one waypoint about the truck's side, the NPC 10 cm into it
        bool bFreeAI;
        bool bPushed;
        bool bCrushed;
    };
    const Case axCases[] = {
        {"clear of the truck, inside his waypoint", 3.0f, true, true, false},
        {"clear of the truck, but off his waypoint", 1.3f, true, false, true},
        {"a scripted NPC, left where he stands", 3.0f, false, false, false},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcWhat);
        BuildGraph({{Tevra_Vector_3(0.0f, 0.0f, 0.0f), rxCase.fWaypointRadius}}, {});
        auto pxTruck = std::make_unique<VehiclePushNPC_Truck>();
        pxTruck->Update();
        ASSERT_NEAR(pxTruck->GetDynamicsBlock()->GetWorldBox().MaxX, 1.0f, 1e-4f);
        TestNPC& rxNPC = AddNPC(Tevra_Vector_3(1.25f, 0.0f, 0.0f));
        rxNPC.SetAI(new VehiclePushNPC_AI(rxCase.bFreeAI));
        // The NPC's own frame has found the waypoint he stands in.
        ASSERT_EQ(rxNPC.Movement().GetCurrentWaypoint(), 0);

        pxTruck->PushNPCs();
        EXPECT_EQ(pxTruck->GetNPCsPushed(), rxCase.bPushed ? 1u : 0u);
        EXPECT_EQ(pxTruck->GetActorsCrushed(), rxCase.bCrushed ? 1u : 0u);
        EXPECT_EQ(rxNPC.GetHealth() > 0.0f, !rxCase.bCrushed);
        const Tevra_BoundingBox& rxBox = rxNPC.GetDynamicsBlock()->GetWorldBox();
        if (rxCase.bFreeAI)
        {
            EXPECT_GE(rxBox.MinX, 1.0f) << "out of the truck's side";
            EXPECT_LT(rxBox.MinX, 1.2f);
        }
        else
            EXPECT_LT(rxBox.MinX, 1.0f) << "still in it";
        m_xNPCs.clear();
    }
}
