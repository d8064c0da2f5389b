// The point-mass ragdoll on a real level: the fixed-step clock, falling and resting on a floor, sleep and
// impulses, the contacts, the motion ray, the triangle cache and the joint limits. The body is a small rigid
// tetrahedron (four nodes, six links) so each case shows one rule.

#include "Independent/Animation/Tevra_Animation.h"
#include "Independent/Animation/Tevra_Animation_System.h"
#include "Independent/Animation/Tevra_Hierarchy_Skin.h"
#include "Independent/Animation/Tevra_Hierarchy_System.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Physics/Tevra_Physics_Contact.h"
#include "Independent/Physics/Tevra_Physics_Ragdoll.h"
#include "Independent/Physics/Tevra_Physics_Ragdoll_Description.h"
#include "Independent/Physics/Tevra_Physics_System.h"
#include "Support/AssertCapture.h"
#include "Support/CollisionTestSupport.h"
#include "Support/InputRefusalCapture.h"

#include <cmath>

namespace
{
const Tevra_Physics_Ragdoll_Node s_axNodes[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
// Six links join every pair of the four nodes, 4 * 3 / 2 = 6, so no node can swing without
// stretching a link.
const Tevra_Physics_Ragdoll_Link s_axLinks[] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
// Bone 1 may turn about y by no more than 10 degrees either way from +x.
const Tevra_Physics_Ragdoll_Joint s_axJoint[] = {{0, 1, -0.0871557f, 0.0871557f, -1.0f, 1.0f}};
// Limits that clamp y and z both to 0.9: x, y and z then leave no room for a real w.
const Tevra_Physics_Ragdoll_Joint s_axWideJoint[] = {{0, 1, 0.9f, 1.0f, 0.9f, 1.0f}};

// One NaN or infinite component is enough to fail, which catches a bad square root or division
// anywhere in the vector.
bool IsFinite(const Tevra_Vector_3& xVector)
{
    return std::isfinite(xVector.x) && std::isfinite(xVector.y) && std::isfinite(xVector.z);
}
} // namespace

class RagdollTest : public CollisionTest
{
protected:
    void SetUp() override
    {
        CollisionTest::SetUp();
        // The animation and physics systems start after the timers, and TearDown shuts them down
        // in the reverse order.
        Tevra_Timers::Initialise();
        Tevra_Animation_System::Initialise();
        Tevra_Physics_System::Initialise();
        Tevra_Hierarchy_Skin* pxSkin = nullptr;
        // MakeBody's animations ask for their skin by this same name, so the skin has to exist
        // before the first body is made.
        ASSERT_TRUE(Tevra_Hierarchy_System::CreateSkin("tetra", pxSkin));
        ASSERT_TRUE(pxSkin->Initialise(0, 4));
        // Node 0 is the corner and the others lie 0.5 along x, y and z. Links from the corner are
        // 0.5 long, those between the other three about 0.707.
        const Tevra_Vector_3 axOffsets[] = {{0, 0, 0}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, 0.5f}};
        for (s32 i = 0; i < 4; ++i)
        {
            // Bone 0 is the root, marked by parent -1, and the other three hang directly from it.
            // Their offsets are therefore relative to node 0.
            pxSkin->ParentBone[i] = i == 0 ? -1 : 0;
            pxSkin->BoneRestPose[i].Position = axOffsets[i];
        }
        // The rest transforms are derived from the parents and offsets, so this comes after the
        // loop has set them all.
        pxSkin->CalculateRestTransforms();
    }

    void TearDown() override
    {
        // A ragdoll keeps a pointer to its animation, so physics shuts down before the animations
        // are deleted.
        Tevra_Physics_System::Shutdown();
        for (Tevra_Animation* pxAnimation : m_xAnimations)
            TEVRA_DELETE(pxAnimation);
        m_xAnimations.clear();
        Tevra_Animation_System::Shutdown();
        Tevra_Timers::Shutdown();
        CollisionTest::TearDown();
    }

    // A body in its rest pose at the position, its pose already built.
    Tevra_Physics_Ragdoll* MakeBody(const Tevra_Physics_Ragdoll_Description& rxDescription,
                                    const Tevra_Vector_3& xPosition)
    {
        Tevra_Animation* pxAnimation = TEVRA_NEW Tevra_Animation("tetra");
        // The fixture owns the animation from here on, even when Create refuses the ragdoll, and
        // TearDown deletes it.
        m_xAnimations.push_back(pxAnimation);
        Tevra_AnimTweenStorage& rxStorage = pxAnimation->GetTweenStorage();
        // No animation is played here, so the output pose is filled from the rest pose by hand and
        // marked valid for Create to read.
        for (s32 i = 0; i < rxStorage.m_iNumberOfBones; ++i)
            rxStorage.m_pxOutputPose[i] = pxAnimation->GetSkin()->BoneRestPose[i];
        rxStorage.m_bPoseValid = true;
        m_iHandle = Tevra_Physics_Ragdoll::Create(&rxDescription, pxAnimation, xPosition, Tevra_Matrix::Identity);
        // A negative handle means the ragdoll was refused and becomes null. The handle member
        // holds just the latest result, so a second body replaces the first one's handle.
        return m_iHandle < 0 ? nullptr : Tevra_Physics_Ragdoll::FindByHandle(m_iHandle);
    }

    // Each update of 0.04 s is two whole 0.02 s steps, below the limit of four a frame, so no
    // simulated time is thrown away.
    static void RunSeconds(f32 fSeconds)
    {
        for (f32 f = 0.0f; f < fSeconds; f += 0.04f)
            Tevra_Physics_System::Update(0.04f);
    }

    // Four nodes, six links and no joints: the plain body that the tests without limits share.
    Tevra_Physics_Ragdoll_Description m_xBody{4, 4, s_axNodes, 6, s_axLinks, 0, nullptr, 0, 1, 0, 2, 0, nullptr};
    std::vector<Tevra_Animation*> m_xAnimations;
    s32 m_iHandle = -1;
};

TEST_F(RagdollTest, TheClockRunsWholeStepsAndAtMostFourAFrame)
{
    struct Case
    {
        f32 fFrame;
        u32 uSteps;
        f32 fLeft;
    };
    // The step is 0.02 s. A frame of 0.1 holds five steps but runs four and drops the rest; 0.03
    // runs one and carries 0.01 over; 0.5 holds 25 and still runs four, with nothing left to catch
    // up on.
    const Case axCases[] = {{0.1f, 4, 0.0f}, {0.000005f, 0, 0.0f}, {0.03f, 1, 0.01f}, {0.5f, 4, 0.0f}};
    for (const Case& rxCase : axCases)
    {
        // Without the reset, the steps and remainder of one case would count towards the next.
        Tevra_Physics_System::Reset();
        Tevra_Physics_System::Update(rxCase.fFrame);
        EXPECT_EQ(Tevra_Physics_System::GetStepCount(), rxCase.uSteps) << rxCase.fFrame;
        EXPECT_NEAR(Tevra_Physics_System::GetAccumulator(), rxCase.fLeft, 1e-5f) << rxCase.fFrame;
    }
}

TEST_F(RagdollTest, ABodyFallsOntoTheFloorAndSleepsThereWithoutLosingItsShape)
{
    ASSERT_TRUE(LoadEnvironment(MakeLevel({})));
    // Up is -y, so the body starts two units above the floor at y = 0.
    Tevra_Physics_Ragdoll* pxBody = MakeBody(m_xBody, {0.0f, -2.0f, 0.0f});
    ASSERT_NE(pxBody, nullptr);
    EXPECT_EQ(Tevra_Physics_Ragdoll::GetNumberOfAwakeRagdolls(), 1u);
    // Exactly one step, enough to show which way gravity pulls.
    Tevra_Physics_System::Update(0.02f);
    Tevra_Vector_3 xRoot, xSide;
    pxBody->GetRootNodePosition(xRoot);
    pxBody->GetNodePosition(1, xSide);
    EXPECT_GT(xRoot.y, -2.0f) << "gravity pulls towards +y";

    RunSeconds(4.0f);
    EXPECT_TRUE(pxBody->IsAsleep());
    EXPECT_EQ(Tevra_Physics_Ragdoll::GetNumberOfAwakeRagdolls(), 0u);
    for (u32 u = 0; u < pxBody->GetNumberOfNodes(); ++u)
    {
        Tevra_Vector_3 xNode;
        ASSERT_TRUE(pxBody->GetNodePosition(u, xNode));
        EXPECT_TRUE(IsFinite(xNode));
        // A resting node's centre is its radius of 0.15 above the floor, at y = -0.15; the bound
        // leaves 0.001 for settling.
        EXPECT_LE(xNode.y, -0.149f) << "node " << u << " stays a radius above the floor";
    }
    Tevra_Vector_3 xA, xB;
    pxBody->GetNodePosition(0, xA);
    pxBody->GetNodePosition(1, xB);
    // The link from node 0 to node 1 was 0.5 long at rest, so the landing may change it by at most
    // 0.02.
    EXPECT_NEAR((xA - xB).Magnitude(), 0.5f, 0.02f);
    // The rebuilt pose is in the world: the root bone sits on node 0.
    const Tevra_AnimTweenStorage& rxStorage = pxBody->GetAnimation()->GetTweenStorage();
    EXPECT_TRUE(rxStorage.m_bPositionDataInWorldspace);
    EXPECT_NEAR(rxStorage.m_pxOutputPose[0].Position.y, xA.y, 1e-5f);
}

TEST_F(RagdollTest, APointImpulseWakesASleepingBodyTheNeighbourImpulseDoesNot)
{
    ASSERT_TRUE(LoadEnvironment(MakeLevel({})));
    // The root starts one radius above the floor, so the body has little to do before it falls
    // asleep.
    Tevra_Physics_Ragdoll* pxBody = MakeBody(m_xBody, {0.0f, -0.15f, 0.0f});
    ASSERT_NE(pxBody, nullptr);
    RunSeconds(3.0f);
    ASSERT_TRUE(pxBody->IsAsleep());

    Tevra_Vector_3 xBefore;
    pxBody->GetNodePosition(2, xBefore);
    // The point is where node 1 would be in the rest pose. Even so close, this kind of impulse
    // leaves a sleeping body alone.
    pxBody->ApplyImpulseToNeighbours({0.5f, -0.15f, 0.0f}, {0.0f, -1.0f, 0.0f});
    EXPECT_TRUE(pxBody->IsAsleep());
    Tevra_Physics_System::Update(0.02f);
    Tevra_Vector_3 xAfter;
    pxBody->GetNodePosition(2, xAfter);
    // Exact equality is meant: a single step would add gravity and move the node at least
    // slightly.
    EXPECT_EQ(xAfter, xBefore) << "a sleeping body is not stepped";

    pxBody->ApplyImpulseAtPoint({0.5f, -0.15f, 0.0f}, {0.0f, -1.0f, 0.0f});
    EXPECT_FALSE(pxBody->IsAsleep());
    // The still time starts again from zero, or the body could count as at rest straight after the
    // push.
    EXPECT_EQ(pxBody->GetStillTime(), 0.0f);
    Tevra_Physics_System::Update(0.02f);
    pxBody->GetNodePosition(1, xAfter);
    EXPECT_LT(xAfter.y, -0.2f) << "the pushed node rises";
}

TEST_F(RagdollTest, AContactHoldsItsNodeUntilItLiftsOffOrIsDraggedAway)
{
    ASSERT_TRUE(LoadEnvironment(MakeLevel({})));
    struct Case
    {
        const char* pcName;
        Tevra_Vector_3 xFrom; // the node's place relative to the contact point (the floor's normal is -y)
        f32 fDeepest;
        bool bKept;
        Tevra_Vector_3 xEnd; // relative to the contact point
    };
    // All four offsets are small, and they separate the rules. Sideways 0.1 breaks the contact and
    // 0.01 does not; a lift of 0.001 keeps it and 0.003 ends it. A dropped contact leaves the node
    // where it was, while a kept one removes the sideways offset and any depth below the point.
    const Case axCases[] = {
        {"dragged 0.1 sideways", {0.1f, 0.0f, 0.0f}, 0.05f, false, {0.1f, 0.0f, 0.0f}},
        {"0.001 above: kept, moved back over the point", {0.01f, -0.001f, 0.0f}, 0.05f, true, {0.0f, -0.001f, 0.0f}},
        {"0.003 above: lifted off", {0.0f, -0.003f, 0.0f}, 0.05f, false, {0.0f, -0.003f, 0.0f}},
        {"pressed in: back on the point", {0.01f, 0.02f, 0.0f}, 0.05f, true, {0.0f, 0.0f, 0.0f}},
    };
    Tevra_Physics_Ragdoll* pxBody = MakeBody(m_xBody, {0.0f, -1.0f, 0.0f});
    ASSERT_NE(pxBody, nullptr);
    // The box is given in world coordinates around the origin, so the floor's triangles are in the
    // cache wherever the body is.
    pxBody->GetEnvironmentCache().UpdateForBox(Tevra_BoundingBox(-1, 1, -1, 1, -1, 1), 0.0f);
    u32 uFloorKey = 0;
    for (u32 k = 0; k < pxBody->GetEnvironmentCache().GetNumberOfKeys(); ++k)
    {
        Tevra_Vector_3 xA, xB, xC;
        const u32 uKey = pxBody->GetEnvironmentCache().GetKey(k);
        ASSERT_TRUE(Tevra_Physics_EnvironmentCache::GetTriangle(uKey, xA, xB, xC));
        // Up is -y, so a floor triangle has a normal near (0, -1, 0). If several match, the last
        // key is used.
        if (Tevra_Physics_EnvironmentCache::GetTriangleNormal(xA, xB, xC).y < -0.9f)
            uFloorKey = uKey;
    }
    const Tevra_Vector_3 xPoint(0.0f, -0.15f, 0.0f);
    for (const Case& rxCase : axCases)
    {
        Tevra_Physics_Ragdoll::Node& rxNode = pxBody->GetNodes()[0];
        // A contact kept by the previous case would otherwise be resolved again along with the new
        // one.
        Tevra_Physics_Contact::ClearContacts(rxNode.m_pxContacts);
        Tevra_Physics_Contact* pxContact = Tevra_Physics_Contact::AddContact(rxNode.m_pxContacts);
        pxContact->m_xPoint = xPoint;
        pxContact->m_fDeepest = rxCase.fDeepest;
        pxContact->m_uKey = uFloorKey;
        rxNode.m_xPosition = xPoint + rxCase.xFrom;
        // Called directly and without a physics step, so gravity and the links do not shift the
        // expected positions.
        pxBody->ResolveContacts();
        EXPECT_EQ(rxNode.m_pxContacts != nullptr, rxCase.bKept) << rxCase.pcName;
        const Tevra_Vector_3 xEnd = rxNode.m_xPosition - xPoint;
        EXPECT_NEAR(xEnd.x, rxCase.xEnd.x, 1e-5f) << rxCase.pcName;
        EXPECT_NEAR(xEnd.y, rxCase.xEnd.y, 1e-5f) << rxCase.pcName;
    }
}

TEST_F(RagdollTest, AFastNodeIsCaughtByAThinFloorItWouldPassThrough)
{
    Tevra_CollisionChunks::Environment xLevel = MakeLevel({}, false);
    // The quad is a single sheet with no thickness, so there is no solid below it to push a node
    // back out.
    xLevel.xModules[0].xMesh.AddQuad({-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5});
    ASSERT_TRUE(LoadEnvironment(xLevel));
    Tevra_Physics_Ragdoll* pxBody = MakeBody(m_xBody, {0.0f, -3.0f, 0.0f});
    ASSERT_NE(pxBody, nullptr);
    // The box reaches from y = -4 to 4, so the cache covers both ends of the move set below.
    pxBody->GetEnvironmentCache().UpdateForBox(Tevra_BoundingBox(-1, 1, -4, 4, -1, 1), 0.0f);
    Tevra_Vector_3 xA, xB, xC;
    ASSERT_TRUE(Tevra_Physics_EnvironmentCache::GetTriangle(pxBody->GetEnvironmentCache().GetKey(0), xA, xB, xC));
    ASSERT_LT(Tevra_Physics_EnvironmentCache::GetTriangleNormal(xA, xB, xC).y, 0.0f) << "the floor faces up";
    Tevra_Physics_Ragdoll::Node& rxNode = pxBody->GetNodes()[0];
    // The centre goes from 0.5 above the sheet to 0.5 below it. With a radius of 0.15 the node
    // ends between y = 0.35 and 0.65 and no longer touches the floor, so only the path between the
    // two positions shows the hit.
    rxNode.m_xPrevious = {0.0f, -0.5f, 0.0f};
    rxNode.m_xPosition = {0.0f, 0.5f, 0.0f}; // wholly below the floor at the end of the step
    pxBody->CollideNodesWithPolygon();
    // The node is put back on the upper side, one radius of 0.15 plus a gap of 0.00002 from the
    // sheet.
    EXPECT_NEAR(rxNode.m_xPosition.y, -0.15002f, 1e-5f);
    EXPECT_TRUE(pxBody->IsNodeInContact(0));
}

TEST_F(RagdollTest, TheCacheKeepsQuadsAsTwoKeysLeavesFlag2OutAndRebuildsOnlyWhenLeft)
{
    Tevra_CollisionChunks::Environment xLevel = MakeLevel({}, false);
    xLevel.xModules[0].xMesh.AddQuad({-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5});
    // The triangle lies at y = -1, inside the box asked for below, so it is its flag value 4,
    // which is bit 2, that keeps it out and not its place.
    xLevel.xModules[0].xMesh.AddTriangle({-5, -1, -5}, {5, -1, -5}, {5, -1, 5}, 4);
    ASSERT_TRUE(LoadEnvironment(xLevel));
    Tevra_Physics_EnvironmentCache xCache;
    // The count belongs to the whole physics system, so the test compares against this starting
    // value.
    const u32 uRebuilds = Tevra_Physics_System::GetCacheRebuildCount();
    xCache.UpdateForBox(Tevra_BoundingBox(-1, 1, -2, 1, -1, 1), 0.2f);
    ASSERT_EQ(xCache.GetNumberOfKeys(), 2u) << "the flagged triangle is left out";
    // The two keys differ in the lowest bit alone, which tells the two halves of one quad apart.
    EXPECT_EQ(xCache.GetKey(0) ^ xCache.GetKey(1), 1u);
    EXPECT_EQ(Tevra_Physics_System::GetCacheRebuildCount(), uRebuilds + 1);
    xCache.UpdateForBox(Tevra_BoundingBox(-0.5f, 0.5f, -1, 0.5f, -0.5f, 0.5f), 0.2f);
    EXPECT_EQ(Tevra_Physics_System::GetCacheRebuildCount(), uRebuilds + 1) << "a box inside the cached one";
    // This box starts at x = 3 while the first one ended at x = 1, so the cached triangles cannot
    // serve it.
    xCache.UpdateForBox(Tevra_BoundingBox(3, 4, -1, 0.5f, -0.5f, 0.5f), 0.2f);
    EXPECT_EQ(Tevra_Physics_System::GetCacheRebuildCount(), uRebuilds + 2);
}

TEST_F(RagdollTest, AJointPastItsLimitMovesBackAQuarterAndNeverMakesANaN)
{
    // The joint's limits are sines of half the angle: a turn of 10 degrees gives sin(5 degrees) =
    // 0.0871557.
    Tevra_Physics_Ragdoll_Description xLimited{4, 4, s_axNodes, 6, s_axLinks, 1, s_axJoint, 0, 1, 0, 2, 0, nullptr};
    Tevra_Physics_Ragdoll* pxBody = MakeBody(xLimited, {0.0f, -3.0f, 0.0f});
    ASSERT_NE(pxBody, nullptr);
    Tevra_Physics_Ragdoll::Node* pxNodes = pxBody->GetNodes();
    // Within the limit: untouched.
    pxNodes[1].m_xPosition = pxNodes[0].m_xPosition + Tevra_Vector_3(0.5f * std::cos(0.1f), 0.0f, 0.0f);
    // A positive turn about y swings +x towards -z. 0.1 radians is about 5.7 degrees, inside the
    // limit of 10.
    pxNodes[1].m_xPosition.z -= 0.5f * std::sin(0.1f);
    Tevra_Vector_3 xBefore = pxNodes[1].m_xPosition;
    pxBody->ApplyJointLimits();
    EXPECT_EQ(pxNodes[1].m_xPosition, xBefore);

    // 60 degrees about y, beyond the 20 allowed: each node moves a quarter of the way to the limit.
    const Tevra_Vector_3 xRoot = pxNodes[0].m_xPosition;
    pxNodes[1].m_xPosition = xRoot + Tevra_Vector_3(0.5f * std::cos(1.0471976f), 0.0f, -0.5f * std::sin(1.0471976f));
    xBefore = pxNodes[1].m_xPosition;
    pxBody->ApplyJointLimits();
    // The goal is the same arm turned by 0.1745329 radians, the 10 degrees of the limit.
    const Tevra_Vector_3 xGoal = xRoot + Tevra_Vector_3(0.5f * std::cos(0.1745329f), 0.0f, -0.5f * std::sin(0.1745329f));
    const Tevra_Vector_3 xExpected = xBefore - (xBefore - xGoal) * 0.25f;
    EXPECT_NEAR(pxNodes[1].m_xPosition.x, xExpected.x, 1e-3f);
    EXPECT_NEAR(pxNodes[1].m_xPosition.z, xExpected.z, 1e-3f);
    // The root moves as far as node 1 does. From 60 to 10 degrees the gap is 2 * 0.5 * sin(25
    // degrees) = 0.4226, so each moves about 0.106 and one call closes roughly half of it.
    EXPECT_NEAR((pxNodes[0].m_xPosition - xRoot).Magnitude(), (xBefore - xGoal).Magnitude() * 0.25f, 1e-3f);

    // With y and z both at 0.9, w squared would be at most 1 - 0.81 - 0.81 = -0.62, and its plain
    // square root is a NaN that would spread into the positions.
    Tevra_Physics_Ragdoll_Description xWide{4, 4, s_axNodes, 6, s_axLinks, 1, s_axWideJoint, 0, 1, 0, 2, 0, nullptr};
    pxBody = MakeBody(xWide, {0.0f, -3.0f, 0.0f});
    ASSERT_NE(pxBody, nullptr);
    pxBody->GetNodes()[1].m_xPosition.x += 0.1f;
    pxBody->ApplyJointLimits();
    for (u32 u = 0; u < pxBody->GetNumberOfNodes(); ++u)
        EXPECT_TRUE(IsFinite(pxBody->GetNodes()[u].m_xPosition)) << u;
}

TEST_F(RagdollTest, ASkinShorterThanTheDescriptionGetsNoRagdollAndAReport)
{
    // The description asks for five nodes where the skin has four bones. The node table also holds
    // just four entries, so the refusal has to come before a fifth is read.
    Tevra_Physics_Ragdoll_Description xLong{5, 4, s_axNodes, 6, s_axLinks, 0, nullptr, 0, 1, 0, 2, 0, nullptr};
    InputRefusalCapture xRefusals;
    EXPECT_EQ(MakeBody(xLong, {}), nullptr);
    EXPECT_EQ(m_iHandle, -1);
    EXPECT_TRUE(xRefusals.HasMessage("more nodes than skin 'tetra'"));
    // A refused body must leave nothing registered, or later updates would step it.
    EXPECT_EQ(Tevra_Physics_System::GetNumberOfRagdolls(), 0u);

    DebugOutputCapture xOutput;
    // No ragdoll exists at this point, so the handle matches none; Destroy is expected to report
    // it and return.
    Tevra_Physics_Ragdoll::Destroy(1234);
    EXPECT_NE(xOutput.Text().find("Ragdoll not found for given handle: 1234"), std::string::npos);
}

TEST_F(RagdollTest, ResetDestroysEveryRagdollAndTheirContacts)
{
    ASSERT_TRUE(LoadEnvironment(MakeLevel({})));
    // The bodies stand 1 apart along x and are 0.5 wide, so they start without overlapping.
    for (u32 u = 0; u < 20; ++u)
        ASSERT_NE(MakeBody(m_xBody, {static_cast<f32>(u), -0.5f, 0.0f}), nullptr);
    RunSeconds(0.5f);
    // Contacts must exist before the reset, or the zero expected afterwards would prove nothing.
    EXPECT_GT(Tevra_Physics_Contact::GetNumberAllocated(), 0u);
    Tevra_Physics_System::Reset();
    EXPECT_EQ(Tevra_Physics_System::GetNumberOfRagdolls(), 0u);
    EXPECT_EQ(Tevra_Physics_Contact::GetNumberAllocated(), 0u);
}
