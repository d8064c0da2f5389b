// The game's push direction out of a vehicle's box, and its word on ragdolls.

#include "Game/Independent/Dynamics/GLYNT_Dynamics_System.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_DetailLevel.h"

#include <gtest/gtest.h>

// One box is asked about seven points: a point on or beyond a face gets a full 1 along that axis,
// while a point inside gets only its distance to the winning face.
TEST(GLYNT_Dynamics_System, GetPushDirectionLeavesByTheFaceThePointIsOnOrNearest)
{
    // Up is negative y, so the top is at y -2 and the floor at y 0.
    const Tevra_BoundingBox xBox(-1.0f, 1.0f, -2.0f, 0.0f, -3.0f, 3.0f);
    struct Case
    {
        const char* pcName;
        Tevra_Vector_3 xPoint;
        // This is not a unit vector: 0.1 below the top gives -0.1, but 0.1 above the floor gives
        // 0.3 because of the tripling.
        Tevra_Vector_3 xExpected;
    };
    const Case axCases[] = {
        {"on the max x face", {1.0f, -1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {"beyond max z, nearer max x", {0.5f, -1.0f, 3.5f}, {0.4f, 0.0f, 1.0f}},
        {"beyond max z, nearer min x", {-0.5f, -1.0f, 3.5f}, {-0.4f, 0.0f, 1.0f}},
        {"inside, nearest the top", {0.0f, -1.9f, 0.0f}, {0.0f, -0.1f, 0.0f}},
        // 0.3 above the floor (tripled to 0.9) against 0.4 from the max x face: the side wins.
        {"inside, the floor's distance tripled", {0.6f, -0.3f, 0.0f}, {0.4f, 0.0f, 0.0f}},
        {"inside, nearest the floor", {0.0f, -0.1f, 0.0f}, {0.0f, 0.3f, 0.0f}},
        {"beyond two faces", {2.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}},
    };
    for (const Case& rxCase : axCases)
    {
        const Tevra_Vector_3 xResult = GLYNT_Dynamics_System::GetPushDirection(rxCase.xPoint, xBox);
        EXPECT_NEAR(xResult.x, rxCase.xExpected.x, 1e-5f) << rxCase.pcName;
        EXPECT_NEAR(xResult.y, rxCase.xExpected.y, 1e-5f) << rxCase.pcName;
        EXPECT_NEAR(xResult.z, rxCase.xExpected.z, 1e-5f) << rxCase.pcName;
    }
}

TEST(GLYNT_Dynamics_System, NoRagdollAboveDetailLevelTwo)
{
    Tevra_DetailLevel = 3;
    EXPECT_FALSE(GLYNT_Dynamics_System::IsRagdollAllowed(false));
    // The level is a global that outlives the test, so it goes back down here; EXPECT above,
    // unlike ASSERT, lets this line run even after a failure.
    Tevra_DetailLevel = 1;
}
