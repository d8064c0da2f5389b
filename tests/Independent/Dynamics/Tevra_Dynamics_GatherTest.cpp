// Collision polygon gathering and the box tests.

#include "Support/CollisionTestSupport.h"

#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Mesh/Tevra_CollisionFormat.h"

#include <vector>

namespace
{
using GatherTest = CollisionTest;

// Winding matters here: corners listed the other way round describe a triangle that faces the
// opposite way.
Tevra_CollisionPolygon Triangle(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB, const Tevra_Vector_3& xC)
{
    Tevra_CollisionPolygon xPolygon;
    xPolygon.Set(xA, xB, xC);
    return xPolygon;
}

// Copies the shared candidate array, in order, so a test can index its polygons after later
// gathers have changed the original. A count of zero gives an empty vector.
std::vector<Tevra_CollisionPolygon> Candidates()
{
    const Tevra_CollisionPolygon* pxArray = Tevra_Dynamics_System::GetCandidates();
    return std::vector<Tevra_CollisionPolygon>(pxArray, pxArray + Tevra_Dynamics_System::GetCandidateCount());
}
} // namespace

// Class 0 is a certain miss and class 1 a certain touch; only class 2 needs the full intersection
// test. No level is loaded, so the fixture is not used.
TEST(CollisionBoxTests, ClassifyingAndIntersectingTrianglesWithABox)
{
    const Tevra_BoundingBox xBox(-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f);
    struct Case
    {
        const char* pcName;
        Tevra_CollisionPolygon xPolygon;
        s32 iClass;
        bool bTouches;
    };
    // y points down, so the box's top face is y = -1. The last triangle lies in the plane x + z =
    // 2.5, while the box reaches only x + z = 2: their extents overlap, giving class 2, but they
    // do not touch.
    const Case axCases[] = {
        {"wholly above the top face",
         Triangle({-1, -1.5f, -1}, {1, -1.5f, -1}, {0, -1.2f, 1}), 0, false},
        {"a vertex on a face", Triangle({0, -1, 0}, {5, -3, 0}, {5, -3, 5}), 1, true},
        {"an edge through the box", Triangle({-3, 0, 0}, {3, 0, 0.5f}, {0, 5, 5}), 2, true},
        // Far larger than the box, through its middle: no edge meets a face, the diagonal meets the triangle.
        {"a large triangle through a small box", Triangle({-10, 0, -10}, {10, 0, -10}, {0, 0, 10}), 2, true},
        {"cutting past a corner", Triangle({2.5f, -3, 0}, {0, 0, 2.5f}, {2.5f, 3, 0}), 2, false},
    };
    for (const Case& rxCase : axCases)
    {
        EXPECT_EQ(Tevra_Dynamics_System::ClassifyBoxAgainstPolygon(rxCase.xPolygon, xBox), rxCase.iClass)
            << rxCase.pcName;
        const bool bTouches =
            rxCase.iClass == 1 ||
            (rxCase.iClass == 2 && Tevra_Dynamics_System::BoxIntersectsPolygon(rxCase.xPolygon, xBox));
        EXPECT_EQ(bTouches, rxCase.bTouches) << rxCase.pcName;
    }
}

TEST_F(GatherTest, LevelPolygonsAreFilteredByTheMaskAndDoubleSidedOnesFaceBothWays)
{
    // The exact counts below require that nothing but the polygons added here lies in the query
    // boxes.
    Tevra_CollisionChunks::Environment xLevel = MakeLevel({}, false);
    Tevra_CollisionChunks::Mesh& rxMesh = xLevel.xModules[0].xMesh;
    const Tevra_Vector_3 xA(0, 0, 0), xB(0, 0, 1), xC(1, 0, 1), xD(1, 0, 0);
    rxMesh.AddQuad(xA, xB, xC, xD, TEVRA_POLYFLAG_DOUBLE_SIDED);
    rxMesh.AddTriangle(Tevra_Vector_3(0, -1, 0), Tevra_Vector_3(0, -1, 1), Tevra_Vector_3(1, -1, 1),
                       TEVRA_POLYFLAG_NO_DYNAMICS);
    rxMesh.AddTriangle(Tevra_Vector_3(0, -2, 0), Tevra_Vector_3(0, -2, 1), Tevra_Vector_3(1, -2, 1),
                       TEVRA_POLYFLAG_NO_DECALS);
    // Moves the mesh from x 0..1 to x 10..11, inside the query's 9..12; without the offset the
    // query would find nothing.
    xLevel.xModules[0].xOffset = Tevra_Vector_3(10.0f, 0.0f, 0.0f);
    ASSERT_TRUE(LoadEnvironment(xLevel));

    const Tevra_BoundingBox xAround(9.0f, 12.0f, -3.0f, 1.0f, -1.0f, 2.0f);
    struct Case
    {
        u32 (*pfnGather)(const Tevra_BoundingBox&);
        u32 uCount; // 4 of the quad, then the decals' triangle, then the dynamics-excluded one
    };
    // Dynamics takes 4 + 1 and skips the NO_DYNAMICS triangle, decals takes 4 + 1 and skips the
    // NO_DECALS one, and explosions skips both.
    const Case axCases[] = {{&Tevra_Dynamics_System::GatherEnvironmentPolygonsInBox, 5},
                            {&Tevra_Dynamics_System::GatherEnvironmentPolygonsInBoxForExplosions, 4},
                            {&Tevra_Dynamics_System::GatherEnvironmentPolygonsInBoxForDecals, 5}};
    for (const Case& rxCase : axCases)
        EXPECT_EQ(rxCase.pfnGather(xAround), rxCase.uCount);

    // The quad: both triangles, each also turned the other way, moved by the module's offset.
    Tevra_Dynamics_System::GatherEnvironmentPolygonsInBox(Tevra_BoundingBox(9.0f, 12.0f, -0.5f, 0.5f, -1.0f, 2.0f));
    // The narrower y range leaves out the triangles at y = -1 and -2. Four remain although three
    // gathers ran before, because an environment gather starts the list afresh.
    const std::vector<Tevra_CollisionPolygon> xPolygons = Candidates();
    ASSERT_EQ(xPolygons.size(), 4u);
    const Tevra_Vector_3 xOffset(10.0f, 0.0f, 0.0f);
    EXPECT_EQ(xPolygons[0].m_xA, xA + xOffset);
    EXPECT_EQ(xPolygons[0].m_xNormal, Tevra_Vector_3(0, 1, 0));
    EXPECT_EQ(xPolygons[1].m_xNormal, Tevra_Vector_3(0, -1, 0));
    // The quad is split into A, B, C and C, D, A, with each turned copy straight after its
    // original, so the second triangle starts at index 2.
    EXPECT_EQ(xPolygons[2].m_xA, xC + xOffset);
    EXPECT_EQ(xPolygons[2].m_xB, xD + xOffset);
    EXPECT_EQ(xPolygons[2].m_xC, xA + xOffset);
    EXPECT_EQ(xPolygons[2].m_xNormal, Tevra_Vector_3(0, 1, 0));
    EXPECT_EQ(xPolygons[3].m_xNormal, Tevra_Vector_3(0, -1, 0));
}

TEST_F(GatherTest, ABodysBoxTurnsWithItOnlyWhileItsBoxFollowsItsOrientation)
{
    // 2 wide along x and 4 long along z, so a quarter turn about y swaps two clearly different
    // extents.
    Tevra_Collision_Box xShape(-1.0f, 1.0f, -0.5f, 0.5f, -2.0f, 2.0f);
    Tevra_Dynamic_Object* pxBlock = nullptr;
    Tevra_Dynamics_System::AllocateBlock(pxBlock, TEVRA_DYNAMIC_BLOCK_STATIC);
    ASSERT_TRUE(pxBlock);
    pxBlock->SetCollisionObject(&xShape);
    pxBlock->SetPosition(Tevra_Vector_3(5.0f, 0.0f, 0.0f));
    pxBlock->SetOrientationFromEuler(0.0f, 1.5707964f, 0.0f); // a quarter turn about the vertical

    Tevra_Dynamics_System::EmptyCandidates();
    Tevra_Dynamics_System::GatherCollisionPolygons(pxBlock);
    // Six faces of two triangles each.
    ASSERT_EQ(Tevra_Dynamics_System::GetCandidateCount(), 12u);
    // Must start out empty rather than at the origin: the turned block spans x 3..7, and an
    // included origin would make the width 7 instead of 4. First corners suffice, since each face
    // contributes some.
    Tevra_BoundingBox xTurned;
    for (const Tevra_CollisionPolygon& rxPolygon : Candidates())
    {
        xTurned.AddPoint(rxPolygon.m_xA);
        // Every face looks away from the box's centre.
        EXPECT_GT((rxPolygon.m_xA - pxBlock->GetPosition()).DotProduct(rxPolygon.m_xNormal), 0.0f);
    }
    EXPECT_NEAR(xTurned.MaxX - xTurned.MinX, 4.0f, 1e-5f); // the long side now runs along x
    EXPECT_NEAR(pxBlock->GetWorldBox().MaxX - pxBlock->GetWorldBox().MinX, 4.0f, 1e-5f);

    // The orientation stays set; only its effect on the box is switched off, so the width along x
    // returns to 2.
    pxBlock->SetUseRotatedBB(false);
    Tevra_Dynamics_System::EmptyCandidates();
    Tevra_Dynamics_System::GatherCollisionPolygons(pxBlock);
    Tevra_BoundingBox xPlain;
    for (const Tevra_CollisionPolygon& rxPolygon : Candidates())
        xPlain.AddPoint(rxPolygon.m_xA);
    EXPECT_FLOAT_EQ(xPlain.MaxX - xPlain.MinX, 2.0f);
    // Freed while xShape, the local whose address it was given, still exists.
    Tevra_Dynamics_System::FreeBlock(pxBlock);
}

TEST_F(GatherTest, APointMovingIntoAWallStopsJustShortAndGoesOnAlongIt)
{
    ASSERT_TRUE(LoadEnvironment(MakeLevel({Tevra_BoundingBox(1.0f, 2.0f, -3.0f, -1.0f, -5.0f, 5.0f)}, false)));
    Tevra_Vector_3 xPoint(0.0f, -2.0f, 0.0f);
    Tevra_Vector_3 xVelocity(2.0f, 0.0f, 2.0f);
    // The step is (2, 0, 2) and the face at x = 1 is met halfway. Stopping at 0.49 of the step
    // gives x = z = 0.98. Taking off 1.01 times the push leaves a velocity x of 2 - 2.02 = -0.02.
    Tevra_Dynamics_System::MovePointWithBounce(xPoint, xVelocity, 1.0f, 0.0f);
    // Stopped 0.01 of the step short of the wall (x 0.98), then slid along it, drifting off by the extra 1%.
    EXPECT_NEAR(xPoint.x, 0.96f, 1e-4f);
    // 0.98 before the wall plus 2.0 after it: the slide runs for the whole time step, not just the
    // part left over.
    EXPECT_NEAR(xPoint.z, 2.98f, 1e-4f);
    EXPECT_LT(xVelocity.x, 0.0f); // the push into the wall is gone, a little more than all of it
    EXPECT_FLOAT_EQ(xVelocity.z, 2.0f);
}
