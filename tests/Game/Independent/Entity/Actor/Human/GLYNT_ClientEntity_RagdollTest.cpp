// The human skeleton's ragdoll: its description, a body of the code-made figure dropped on a floor, the game's
// refusal of a second moving ragdoll, and a skin too short for the description.

#include "Game/Independent/Dynamics/GLYNT_Dynamics_System.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ClientEntity_Ragdoll.h"
#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_ClassifiedList_System.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Physics/Tevra_Physics_Ragdoll.h"
#include "Independent/Physics/Tevra_Physics_Ragdoll_Description.h"
#include "Independent/Physics/Tevra_Physics_System.h"
#include "Support/CollisionTestSupport.h"
#include "Support/InputRefusalCapture.h"
#include "tools/ContentWriter/Tevra_HierarchyChunks.h"

#include <cmath>

TEST(GLYNT_HumanRagdollDescription, MapsTheSkeletonsBonesToItsNodes)
{
    const Tevra_Physics_Ragdoll_Description& rxHuman = GLYNT_ClientEntity_Ragdoll::GetHumanDescription();
    EXPECT_EQ(rxHuman.m_uNumBones, 34u);
    EXPECT_EQ(rxHuman.m_uNumNodes, 18u);
    EXPECT_EQ(rxHuman.m_uNumLinks, 27u);
    EXPECT_EQ(rxHuman.m_uNumJoints, 12u);
    // Bones and nodes are numbered separately: bone 26 is moved by node 12. A bone that no node
    // moves answers -1, as does a number outside the skeleton.
    EXPECT_EQ(rxHuman.GetNodeOfBone(26), 12);
    EXPECT_EQ(rxHuman.GetNodeOfBone(0), 0);
    EXPECT_EQ(rxHuman.GetNodeOfBone(1), -1) << "a bone without a node";
    EXPECT_EQ(rxHuman.GetNodeOfBone(34), -1) << "beyond the bones";
    EXPECT_EQ(rxHuman.GetNodeOfBone(-1), -1);
    // Runs to 39, past the 34 bones, so numbers beyond the skeleton are covered as well.
    for (s32 i = 0; i < 40; ++i)
        EXPECT_EQ(rxHuman.GetCopySourceOfBone(i), -1) << i;
}

// Brings up the timers, animation and physics on top of the collision fixture and takes them down
// in the reverse order.
class HumanRagdollTest : public CollisionTest
{
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        Tevra_Timers::Initialise();
        Tevra_Animation_System::Initialise();
        Tevra_Physics_System::Initialise();
    }

    void TearDown() override
    {
        // Physics goes before the animations are deleted, because the ragdolls were created on
        // them.
        Tevra_Physics_System::Shutdown();
        for (Tevra_Animation* pxAnimation : m_xAnimations)
            TEVRA_DELETE(pxAnimation);
        Tevra_Animation_System::Shutdown();
        Tevra_Timers::Shutdown();
        CollisionTest::TearDown();
    }

    // A skin of the skin writer's bones, made in place, and an instance of it in its rest pose.
    Tevra_Animation* MakeBody(const Tevra_HierarchyChunks::Skin& rxSkin)
    {
        // Answers null when the skin cannot be made or sized, so each caller asserts on the result
        // before using it.
        Tevra_Hierarchy_Skin* pxSkin = nullptr;
        if (!Tevra_Hierarchy_System::CreateSkin(rxSkin.xName.c_str(), pxSkin) ||
            !pxSkin->Initialise(0, static_cast<s32>(rxSkin.xBones.size())))
            return nullptr;
        for (std::size_t u = 0; u < rxSkin.xBones.size(); ++u)
        {
            pxSkin->ParentBone[u] = rxSkin.xBones[u].iParent;
            pxSkin->BoneRestPose[u].Position = rxSkin.xBones[u].xPosition;
            pxSkin->BoneRestPose[u].Rotation = rxSkin.xBones[u].xRotation;
        }
        // Works from the parents and rest poses filled in above, so it has to come after the loop.
        pxSkin->CalculateRestTransforms();
        Tevra_Animation* pxAnimation = TEVRA_NEW Tevra_Animation(rxSkin.xName.c_str());
        m_xAnimations.push_back(pxAnimation);
        Tevra_AnimTweenStorage& rxStorage = pxAnimation->GetTweenStorage();
        // No animation is played here, so the rest pose is copied into the output by hand and
        // marked valid. The ragdoll then has a pose to start from.
        for (s32 i = 0; i < rxStorage.m_iNumberOfBones; ++i)
            rxStorage.m_pxOutputPose[i] = pxSkin->BoneRestPose[i];
        rxStorage.m_bPoseValid = true;
        return pxAnimation;
    }

    // Owns every body made by MakeBody; TearDown deletes them, and tests must not.
    std::vector<Tevra_Animation*> m_xAnimations;
};

TEST_F(HumanRagdollTest, AFigureFallsLimpToTheFloorAndComesToRest)
{
    ASSERT_TRUE(LoadEnvironment(MakeLevel({})));
    Tevra_Animation* pxAnimation = MakeBody(Tevra_HierarchyChunks::MakeFigureSkin("figure"));
    ASSERT_NE(pxAnimation, nullptr);
    const s32 iHandle = Tevra_Physics_Ragdoll::Create(&GLYNT_ClientEntity_Ragdoll::GetHumanDescription(), pxAnimation,
                                                      {0.0f, -0.3f, 0.0f}, Tevra_Matrix::Identity);
    ASSERT_GE(iHandle, 0);
    Tevra_Physics_Ragdoll* pxRagdoll = Tevra_Physics_Ragdoll::FindByHandle(iHandle);
    // A sideways push, so the figure does not just drop straight down.
    pxRagdoll->ApplyImpulse({1.0f, 0.0f, 0.0f});
    EXPECT_FALSE(GLYNT_Dynamics_System::CanAddRagdoll()) << "one moving ragdoll bars another";
    // Within 4 s of falling it lies still: every node just above the floor, none standing up from it.
    for (u32 u = 0; u < 4 * 30 && !pxRagdoll->IsAsleep(); ++u)
        Tevra_Physics_System::Update(1.0f / 30.0f);
    EXPECT_TRUE(pxRagdoll->IsAsleep());
    for (u32 u = 0; u < pxRagdoll->GetNumberOfNodes(); ++u)
    {
        Tevra_Vector_3 xNode;
        pxRagdoll->GetNodePosition(u, xNode);
        EXPECT_TRUE(std::isfinite(xNode.x) && std::isfinite(xNode.y) && std::isfinite(xNode.z)) << u;
        // Height is negative y, so the nodes must end between 0.14 and 0.6 up. A node that sank
        // fails the first bound, and one left standing fails the second.
        EXPECT_LT(xNode.y, -0.14f) << "node " << u << " above the floor";
        EXPECT_GT(xNode.y, -0.6f) << "node " << u << " lies low";
    }
    Tevra_Vector_3 xRoot;
    pxRagdoll->GetRootNodePosition(xRoot);
    EXPECT_GT(xRoot.y, -0.4f) << "the pelvis is down on the floor";
}

TEST_F(HumanRagdollTest, ASkinWithFewerBonesGetsNoRagdollAndAReport)
{
    // Ten bones, where the description expects 34.
    Tevra_Animation* pxAnimation = MakeBody(Tevra_HierarchyChunks::MakeChainSkin("chain", 10));
    ASSERT_NE(pxAnimation, nullptr);
    InputRefusalCapture xRefusals;
    EXPECT_EQ(Tevra_Physics_Ragdoll::Create(&GLYNT_ClientEntity_Ragdoll::GetHumanDescription(), pxAnimation, {},
                                            Tevra_Matrix::Identity),
              -1);
    EXPECT_TRUE(xRefusals.HasMessage("skin 'chain'"));
    // The refusal must leave nothing half made behind in the physics system.
    EXPECT_EQ(Tevra_Physics_System::GetNumberOfRagdolls(), 0u);
}

// Bodies beyond 18 hand the least noticeable one a second, beyond 19 destroy it at once; a fifth moving ragdoll
// destroys a moving one at once. No camera is active here, so noticeability comes down to an expiring body first,
// then the oldest.
TEST_F(HumanRagdollTest, TheBodiesAreKeptFewTheLeastNoticeableGoingFirst)
{
    // Only this test makes entities, so it starts these systems itself and shuts them down before
    // TearDown takes physics away.
    Tevra_ClassifiedList_System::Initialise();
    Tevra_Entity_System::Init();
    Tevra_Camera::ResetTable();
    Tevra_Animation* pxAnimation = MakeBody(Tevra_HierarchyChunks::MakeFigureSkin("figure"));
    ASSERT_NE(pxAnimation, nullptr);
    // Plain pointers to entities that the entity system deletes. The order of the list is the
    // order of age, so index 0 is the oldest.
    std::vector<GLYNT_ClientEntity_Ragdoll*> xBodies;
    const auto AddBody = [&](bool bSleep) {
        Tevra_Timers::UpdateFrameTime(); // each body a frame younger than the last
        auto* pxBody = TEVRA_NEW GLYNT_ClientEntity_Ragdoll({static_cast<f32>(xBodies.size()), -1.0f, 0.0f},
                                                            Tevra_Matrix::Identity, {}, {}, -1, *pxAnimation, 1000);
        // Put to sleep at once, a body counts towards the total but not towards the moving ones,
        // so the two limits can be tried separately.
        if (bSleep)
            pxBody->SleepPhysics();
        xBodies.push_back(pxBody);
    };
    for (u32 u = 0; u < 18; ++u)
        AddBody(true);
    // -1 means that no lifetime is running: 18 bodies are still within the limit.
    EXPECT_EQ(xBodies[0]->GetLifetime(), -1.0f);
    AddBody(true);
    EXPECT_EQ(xBodies[0]->GetLifetime(), 1.0f) << "the 19th body gives the oldest a second";
    EXPECT_FALSE(xBodies[0]->IsDestroyPending());
    AddBody(true);
    EXPECT_TRUE(xBodies[0]->IsDestroyPending()) << "the 20th destroys the expiring one";
    EXPECT_FALSE(xBodies[1]->IsDestroyPending());
    // Really removes body 0, so its pointer must not be used from here on. Bodies 1 to 19 remain.
    Tevra_Entity_System::DeletePendingEntities();

    // Each of these joins 19 others: the oldest still body goes as it comes.
    for (u32 u = 0; u < 4; ++u)
        AddBody(false);
    // Four new bodies push out four old ones, 1 to 4. Those are marked but not yet deleted, so
    // they can still be asked.
    EXPECT_TRUE(xBodies[4]->IsDestroyPending());
    EXPECT_FALSE(xBodies[5]->IsDestroyPending());
    // 20 still bodies and 4 moving ones were added, so the first moving one has index 20.
    const std::size_t uFirstMoving = xBodies.size() - 4;
    ASSERT_EQ(Tevra_Physics_Ragdoll::GetNumberOfAwakeRagdolls(), 4u);
    // The fifth moving body exceeds the moving limit. Body 20 goes although body 5 is older,
    // because only a moving one makes room here.
    AddBody(false);
    EXPECT_TRUE(xBodies[uFirstMoving]->IsDestroyPending()) << "the oldest moving body";
    EXPECT_FALSE(xBodies[5]->IsDestroyPending()) << "a still body is spared";
    Tevra_Entity_System::Shutdown();
    Tevra_ClassifiedList_System::Shutdown();
}
