// The dynamics world's blocks and frame: allocation and type changes, linking, the static tree, lifts, resting
// bodies, the placement questions and the shapes skins get from the collision system.

#include "Support/CollisionTestSupport.h"

#include "Independent/Animation/Tevra_Hierarchy_Collision.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Mesh/Tevra_CollisionMesh.h"
#include "Support/AssertCapture.h"
#include "tools/ContentWriter/Tevra_CollisionChunks.h"

#include <cmath>

namespace
{
using Flag = Tevra_Dynamic_Object;

using DynamicsSystemTest = CollisionTest;
} // namespace

// AllocateBlock takes the block pointer by reference and keeps, replaces or clears what it points
// to. One pointer therefore goes through all three cases in turn: the same type, another type and
// a type that does not exist.
TEST_F(DynamicsSystemTest, ABlockOfTheSameTypeStaysAndAnotherTypeIsFreshButKeepsTheOwnersBits)
{
    Tevra_Dynamic_Object* pxBlock = nullptr;
    Tevra_Dynamics_System::AllocateBlock(pxBlock, TEVRA_DYNAMIC_BLOCK_DYNAMIC);
    ASSERT_TRUE(pxBlock);
    // A fresh block has the entity framework's box, gravity and the default ignore mask.
    EXPECT_EQ(pxBlock->GetCollisionObject(), Tevra_Entity_System::GetDefaultCollisionObject());
    // Y grows downwards in this world, so MinY is the top of the box: -1.8 means 1.8 above the
    // block's position.
    EXPECT_EQ(pxBlock->GetCollisionObject()->GetBox().MinY, -1.8f);
    EXPECT_EQ(pxBlock->GetFlags(), Flag::FLAG_GRAVITY);
    EXPECT_EQ(pxBlock->GetIgnoreMask(), Tevra_Dynamics_System::DEFAULT_IGNORE_MASK);
    EXPECT_EQ(Tevra_Dynamic_Object::TypeOfID(pxBlock->GetID()), TEVRA_DYNAMIC_BLOCK_DYNAMIC);

    // The position is the marker for reuse: a block that was kept still has it, and a fresh one is
    // back at the origin.
    pxBlock->SetPosition(Tevra_Vector_3(1.0f, 2.0f, 3.0f));
    Tevra_Dynamic_Object* const pxFirst = pxBlock;
    Tevra_Dynamics_System::AllocateBlock(pxBlock, TEVRA_DYNAMIC_BLOCK_DYNAMIC);
    EXPECT_EQ(pxBlock, pxFirst);
    EXPECT_EQ(pxBlock->GetPosition(), Tevra_Vector_3(1.0f, 2.0f, 3.0f));

    // Four of these six flags belong to the owner and survive the change of type. ON_GROUND and
    // GROUP describe the old block's state and are dropped. GRAVITY and ROTATED_BB, expected below
    // but not set here, come with the new block.
    pxBlock->SetFlags(static_cast<u16>(Flag::FLAG_EXCLUDED | Flag::FLAG_STEP_UP | Flag::FLAG_IGNORE_DYNAMIC |
                                       Flag::FLAG_OWNER_SWITCH | Flag::FLAG_ON_GROUND | Flag::FLAG_GROUP));
    Tevra_Dynamics_System::AllocateBlock(pxBlock, TEVRA_DYNAMIC_BLOCK_EXTERNAL_CONTROL);
    ASSERT_TRUE(pxBlock);
    EXPECT_EQ(pxBlock->GetType(), TEVRA_DYNAMIC_BLOCK_EXTERNAL_CONTROL);
    EXPECT_EQ(pxBlock->GetPosition(), Tevra_Vector_3());
    EXPECT_EQ(pxBlock->GetFlags(), Flag::FLAG_EXCLUDED | Flag::FLAG_STEP_UP | Flag::FLAG_IGNORE_DYNAMIC |
                                       Flag::FLAG_OWNER_SWITCH | Flag::FLAG_GRAVITY | Flag::FLAG_ROTATED_BB);
    // The old block went back when the type changed, so one owner never holds blocks of two types.
    EXPECT_EQ(Tevra_Dynamics_System::GetNumberOfUsedBlocks(TEVRA_DYNAMIC_BLOCK_DYNAMIC), 0u);
    EXPECT_EQ(Tevra_Dynamics_System::GetNumberOfUsedBlocks(TEVRA_DYNAMIC_BLOCK_EXTERNAL_CONTROL), 1u);

    AssertCapture xCapture;
    // FreeBlock clears the owner's pointer, so the refused allocation below starts from null and
    // has to leave it null.
    Tevra_Dynamics_System::FreeBlock(pxBlock);
    EXPECT_FALSE(pxBlock);
    Tevra_Dynamics_System::AllocateBlock(pxBlock, 4);
    EXPECT_FALSE(pxBlock);
    EXPECT_TRUE(xCapture.HasMessage("Invalid dynamics block type"));
    EXPECT_EQ(Tevra_Dynamics_System::GetNumberOfUsedBlocks(4), 0u);
}

TEST_F(DynamicsSystemTest, StaticBlocksAreRefusedOnceTheStaticTreeExists)
{
    Tevra_Dynamic_Object* pxWall = nullptr;
    Tevra_Dynamics_System::AllocateBlock(pxWall, TEVRA_DYNAMIC_BLOCK_STATIC);
    ASSERT_TRUE(pxWall);
    // The block refers to this local box and does not copy it, so the wall has to be freed before
    // the test returns.
    Tevra_Collision_Box xShape(-1.0f, 1.0f, -2.0f, 0.0f, -1.0f, 1.0f);
    pxWall->SetCollisionObject(&xShape);
    // In world space the wall covers x 2..4, so the face the body will meet is at x = 2.
    pxWall->SetPosition(Tevra_Vector_3(3.0f, 0.0f, 0.0f));

    // A time step of 0 builds nothing yet.
    Step(0.0f);
    Tevra_Dynamic_Object* pxLate = nullptr;
    Tevra_Dynamics_System::AllocateBlock(pxLate, TEVRA_DYNAMIC_BLOCK_STATIC);
    ASSERT_TRUE(pxLate);
    // Freed again, so the wall is the only static block this test leaves for the tree.
    Tevra_Dynamics_System::FreeBlock(pxLate);

    // The first step with a real length builds the tree. From here on a static block could not
    // enter it, which is why the allocation is refused.
    Step(TIME_STEP);
    AssertCapture xCapture;
    Tevra_Dynamics_System::AllocateBlock(pxLate, TEVRA_DYNAMIC_BLOCK_STATIC);
    EXPECT_FALSE(pxLate);
    EXPECT_TRUE(xCapture.HasMessage("Static objects should only be created at startup or in the first entity update."));

    // The static block is found through the tree and collided with.
    Tevra_Dynamic_Object* pxBody = AddBody(HumanBox(), Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    // No level is loaded and so there is no floor. Without gravity the push along x is the only
    // movement.
    pxBody->SetFlag(Flag::FLAG_GRAVITY, false);
    Tevra_Dynamics_System::MoveDynamicObject(pxBody, Tevra_Vector_3(3.0f, 0.0f, 0.0f), true);
    // Stopped at the wall, then 1.01 times the rest of the push taken off leads it a little way back.
    EXPECT_LE(pxBody->GetWorldBox().MaxX, 2.0f);
    // The lower bound shows that the body did travel to the wall: it ends within 0.05 of the face
    // at x = 2, not somewhere near its start.
    EXPECT_GT(pxBody->GetWorldBox().MaxX, 1.95f);
    Tevra_Dynamics_System::FreeBlock(pxWall);
}

TEST_F(DynamicsSystemTest, LinkedBodiesPassThroughEachOtherUntilTheLinkIsFreed)
{
    ASSERT_TRUE(LoadEnvironment(MakeLevel({})));
    // The carrier covers x 1..3 and z -3..3, so it stands in the way of both the rider at z = 0
    // and the stranger at z = 2. The heights of -0.01 keep the bodies just off the floor at y = 0.
    Tevra_Dynamic_Object* pxCarrier = AddBody(Tevra_BoundingBox(-1.0f, 1.0f, -1.0f, 0.0f, -3.0f, 3.0f),
                                              Tevra_Vector_3(2.0f, -0.01f, 0.0f));
    Tevra_Dynamic_Object* pxRider = AddBody(HumanBox(), Tevra_Vector_3(0.0f, -0.01f, 0.0f));
    Tevra_Dynamic_Object* pxStranger = AddBody(HumanBox(), Tevra_Vector_3(0.0f, -0.01f, 2.0f));
    // The link is set on the rider alone; that is enough for the rider to ignore the carrier.
    pxRider->SetLinkedID(pxCarrier->GetID());
    Tevra_Dynamics_System::MoveDynamicObject(pxRider, Tevra_Vector_3(2.0f, 0.0f, 0.0f), true);
    // The full push of 2 puts the rider in the middle of the carrier.
    EXPECT_FLOAT_EQ(pxRider->GetPosition().x, 2.0f);
    Tevra_Dynamics_System::MoveDynamicObject(pxStranger, Tevra_Vector_3(2.0f, 0.0f, 0.0f), true);
    // The stranger makes the same push without a link and is held at the carrier's near face, x =
    // 2 - 1 = 1.
    EXPECT_LE(pxStranger->GetWorldBox().MaxX, 1.0f);

    // Freeing a block clears the links that others hold to it, so no body goes on naming a block
    // that is gone.
    FreeBody(pxCarrier);
    EXPECT_EQ(pxRider->GetLinkedID(), Tevra_Dynamic_Object::NO_ID);
}

TEST_F(DynamicsSystemTest, ABodyStandingStillComesToRestAndStopsMoving)
{
    ASSERT_TRUE(LoadEnvironment(MakeLevel({})));
    Tevra_Dynamic_Object* pxBody = AddBody(HumanBox(), Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    pxBody->SetOnGround(true);
    // These speeds are small enough to count as standing still. The step sets them to exactly zero
    // instead of only reducing them, so the comparisons below need no tolerance.
    pxBody->SetVelocity(Tevra_Vector_3(0.05f, 0.0f, 0.05f));
    pxBody->SetDriveVelocity(Tevra_Vector_3(0.01f, 0.0f, 0.01f));
    Step(TIME_STEP);
    EXPECT_EQ(pxBody->GetPosition(), Tevra_Vector_3());
    EXPECT_EQ(pxBody->GetVelocity(), Tevra_Vector_3());
    EXPECT_EQ(pxBody->GetDriveVelocity(), Tevra_Vector_3());

    // With room below, the same body falls.
    Tevra_Dynamic_Object* pxHanging = AddBody(HumanBox(), Tevra_Vector_3(5.0f, -1.0f, 0.0f));
    // The flag claims ground although the floor is a whole unit lower. The flag alone must not put
    // a body to rest; falling shows as a growing y.
    pxHanging->SetOnGround(true);
    Step(TIME_STEP);
    EXPECT_GT(pxHanging->GetPosition().y, -1.0f);
}

TEST_F(DynamicsSystemTest, ALiftGoingDownOntoABodyStopsAndCarriesTheOneOnTop)
{
    ASSERT_TRUE(LoadEnvironment(MakeLevel({})));
    // The platform reaches from y = 0 down to 0.2, so the lift's position is the height of its
    // top.
    Tevra_Collision_Box xPlatform(-1.0f, 1.0f, 0.0f, 0.2f, -1.0f, 1.0f);
    Tevra_Dynamic_Object* pxLift = nullptr;
    Tevra_Dynamics_System::AllocateBlock(pxLift, TEVRA_DYNAMIC_BLOCK_MOVER);
    ASSERT_TRUE(pxLift);
    pxLift->SetCollisionObject(&xPlatform);
    pxLift->SetPosition(Tevra_Vector_3(0.0f, -3.0f, 0.0f)); // its top at y = -3
    // The rider starts 0.0005 above the platform, close enough to be carried.
    Tevra_Dynamic_Object* pxRider = AddBody(HumanBox(), Tevra_Vector_3(0.0f, -3.0005f, 0.0f));
    // Left out of the main update, the rider moves only because the lift moves it, and gravity
    // adds nothing to the figures below.
    pxRider->SetFlag(Flag::FLAG_EXCLUDE_FROM_MAIN_UPDATE, true);

    const f32 fStep = 0.05f;
    // Positive y is down. One step moves the lift by the whole drive velocity, here 0.05.
    pxLift->SetDriveVelocity(Tevra_Vector_3(0.0f, fStep, 0.0f));
    Step(TIME_STEP);
    EXPECT_FALSE(pxLift->HasFlag(Flag::FLAG_TOUCHED));
    EXPECT_FLOAT_EQ(pxLift->GetPosition().y, -3.0f + fStep);
    // The rider follows the lift's 0.05 less 0.001: it ends at -2.9515 over a top at -2.95, so the
    // gap grows from 0.0005 to 0.0015 and the two never overlap.
    EXPECT_NEAR(pxRider->GetPosition().y, -3.0005f + fStep - 0.001f, 1e-5f);
    EXPECT_TRUE(pxRider->HasFlag(Flag::FLAG_ON_GROUND));

    // A body beneath the lift (its underside lower than the lift's top) holds it.
    Tevra_Dynamic_Object* pxBeneath = AddBody(HumanBox(), Tevra_Vector_3(0.5f, 0.0f, 0.0f));
    pxBeneath->SetFlag(Flag::FLAG_EXCLUDE_FROM_MAIN_UPDATE, true);
    // The platform now spans y -1.85 to -1.65. The first rider stayed near y = -2.95, more than a
    // unit above it, and takes no part from here on.
    pxLift->SetPosition(Tevra_Vector_3(0.0f, -1.85f, 0.0f));
    Step(TIME_STEP);
    // FLAG_TOUCHED tells that the step was blocked. The lift then stays exactly where it was
    // instead of moving part of the way.
    EXPECT_TRUE(pxLift->HasFlag(Flag::FLAG_TOUCHED));
    EXPECT_FLOAT_EQ(pxLift->GetPosition().y, -1.85f);

    // Going up, a lift lifts what it meets to lie just above it.
    pxLift->SetDriveVelocity(Tevra_Vector_3(0.0f, -fStep, 0.0f));
    Step(TIME_STEP);
    EXPECT_FALSE(pxLift->HasFlag(Flag::FLAG_TOUCHED));
    // A rise of 0.05 takes the lift's top from -1.85 to -1.9, and the body's underside then lies
    // at -1.901.
    EXPECT_NEAR(pxBeneath->GetWorldBox().MaxY, pxLift->GetWorldBox().MinY - 0.001f, 1e-5f);
    Tevra_Dynamics_System::FreeBlock(pxLift);
}

TEST_F(DynamicsSystemTest, PlacementQuestionsAnswerFromTheLevel)
{
    // The block stands on the floor: x 2..4, with its top at y = -1.
    ASSERT_TRUE(LoadEnvironment(MakeLevel({Tevra_BoundingBox(2.0f, 4.0f, -1.0f, 0.0f, -1.0f, 1.0f)})));
    Tevra_Collision_Box xHuman(HumanBox());
    // Three spots are asked about: open floor, the inside of the block and half a unit down in the
    // floor. The 0.01 keeps the shape just clear of the floor's surface.
    EXPECT_TRUE(Tevra_Dynamics_System::CanPlaceCollisionObjectAt(Tevra_Vector_3(0.0f, -0.01f, 0.0f), &xHuman, -1));
    EXPECT_FALSE(Tevra_Dynamics_System::CanPlaceCollisionObjectAt(Tevra_Vector_3(3.0f, -0.01f, 0.0f), &xHuman, -1));
    EXPECT_FALSE(Tevra_Dynamics_System::CanPlaceCollisionObjectAt(Tevra_Vector_3(0.0f, 0.5f, 0.0f), &xHuman, -1));

    // Inside the block, the lowest free height is on top of it: lifted a whole number of tenths.
    Tevra_Vector_3 xPoint(3.0f, 0.0f, 0.0f);
    EXPECT_TRUE(Tevra_Dynamics_System::FindFreeHeight(xPoint));
    // Ten lifts of 0.1 reach y = -1.0, level with the block's top and still touching it; the
    // eleventh gives -1.1.
    EXPECT_NEAR(xPoint.y, -1.1f, 1e-5f);
    Tevra_Vector_3 xDeep(0.0f, 2.5f, 0.0f); // in the floor, deeper than a lift of 2 frees
    // The point needs a lift of 2.5 to leave the floor. The largest allowed, 2, only brings it to
    // y = 0.5.
    EXPECT_FALSE(Tevra_Dynamics_System::FindFreeHeightForShape(xDeep, 2.0f, &xHuman));

    // Dropped from up high onto the floor; and the ground below a point.
    Tevra_Vector_3 xDrop(0.0f, -3.05f, 0.0f);
    EXPECT_TRUE(Tevra_Dynamics_System::DropToGround(xDrop, 1.0f, &xHuman, 5.0f));
    // The point ends three whole units lower, 0.05 above the floor. A fourth unit would put it at
    // 0.95, inside the floor.
    EXPECT_NEAR(xDrop.y, -0.05f, 1e-4f);
    // The floor is 0.5 below the first point, within the reach of 1; it is 2 below the second
    // point and out of reach.
    EXPECT_TRUE(Tevra_Dynamics_System::HasGroundBelow(Tevra_Vector_3(0.0f, -0.5f, 0.0f), 1.0f, -0.7f, nullptr));
    EXPECT_FALSE(Tevra_Dynamics_System::HasGroundBelow(Tevra_Vector_3(0.0f, -2.0f, 0.0f), 1.0f, -0.7f, nullptr));

    // A moving body in the way.
    AddBody(HumanBox(), Tevra_Vector_3(-3.0f, 0.0f, 0.0f));
    // The level leaves this spot free, so only the body just added can be the reason for the
    // refusal.
    EXPECT_FALSE(Tevra_Dynamics_System::CanPlaceCollisionObjectAt(Tevra_Vector_3(-3.0f, -0.01f, 0.0f), &xHuman, -1));
}

TEST_F(DynamicsSystemTest, TheLaunchElevationReachesItsTarget)
{
    f32 fAngle = 0.0f;
    // The distance is 10, the height difference 0 and the speed 20. With gravity 10 this needs
    // sin(2a) = 10 * 10 / 400 = 0.25, an angle of about 7.2 or 82.8 degrees; the check below
    // accepts either.
    ASSERT_TRUE(Tevra_Dynamics_System::SolveLaunchElevation(fAngle, 10.0f, 0.0f, 20.0f));
    // Flat ground: the range of a launch at that angle is the distance.
    EXPECT_NEAR(400.0f * std::sin(2.0f * fAngle) / 10.0f, 10.0f, 1e-3f);
    // A speed of 5 carries at most 25 / 10 = 2.5 over flat ground, so no angle reaches 100.
    EXPECT_FALSE(Tevra_Dynamics_System::SolveLaunchElevation(fAngle, 100.0f, 0.0f, 5.0f));
    // A horizontal distance of 0 is refused as well, even for a height difference of only 1.
    EXPECT_FALSE(Tevra_Dynamics_System::SolveLaunchElevation(fAngle, 0.0f, 1.0f, 5.0f));
}

TEST_F(DynamicsSystemTest, SkinsGetTheirBoxesAndMeshesFromTheCollisionSystem)
{
    Tevra_Collision_Object* pxBox = Tevra_Hierarchy_Collision::CreateBox(Tevra_BoundingBox(-1, 1, -2, 0, -0.5f, 0.5f));
    ASSERT_TRUE(pxBox);
    EXPECT_EQ(pxBox->GetBox().MinY, -2.0f);
    // Destroy takes the pointer by reference and clears it, so the caller is not left with the
    // address of a freed object.
    Tevra_Hierarchy_Collision::Destroy(pxBox);
    EXPECT_FALSE(pxBox);

    Tevra_CollisionChunks::Mesh xMesh;
    xMesh.AddBox(Tevra_BoundingBox(0, 1, 0, 1, 0, 1));
    const std::vector<u8> xBytes = Tevra_CollisionChunks::MakeCollisionMesh(xMesh);
    ASSERT_TRUE(Tevra_Hierarchy_Collision::CanCreateMeshes());
    Tevra_Collision_Object* pxMesh =
        Tevra_Hierarchy_Collision::CreateMesh(xBytes.data(), static_cast<u32>(xBytes.size()));
    ASSERT_TRUE(pxMesh && pxMesh->AsCollisionMesh());
    // One polygon for each face of the box: the faces stay whole and are not split into twelve
    // triangles.
    EXPECT_EQ(pxMesh->AsCollisionMesh()->GetNumberOfPolys(), 6u);
    Tevra_Hierarchy_Collision::Destroy(pxMesh);

    // Bytes cut short are no mesh.
    AssertCapture xCapture;
    EXPECT_FALSE(Tevra_Hierarchy_Collision::CreateMesh(xBytes.data(), static_cast<u32>(xBytes.size() / 2)));
}
