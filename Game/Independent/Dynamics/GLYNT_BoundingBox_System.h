#pragma once
// GLYNT_BoundingBox_System: the game's fixed collision boxes, by index, that humans, players, pickups, zones and
// other game objects use as their shapes (y points down: a box whose MaxY is 0 stands on its origin and reaches
// up). Built at program start; they live for the whole run.
//
//   0  -0.35  0.35  -2.0   0     -0.35  0.35     a human standing
//   1  -0.35  0.35  -1.3   0     -0.35  0.35     crouched
//   2  -0.35  0.35  -0.6   0     -0.35  0.35     prone
//   3  -0.1   0.1   -0.1   0.1   -0.1   0.1      a camera's probe
//   4  -0.35  0.35  -1.7   0     -0.35  0.35
//   5  -0.25  0.25  -1.4   0     -0.25  0.25
//   6  -0.2   0.2   -0.2   0.2   -0.2   0.2
//   7  -0.125 0.125 -0.2   0     -0.125 0.125
//   8  -0.15  0.15  -1.25  0.05  -0.15  0.15

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_BoundingBox;
class Tevra_Collision_Object;
class Tevra_Vector_3;

class GLYNT_BoundingBox_System
{
public:
    static constexpr u32 NUM_PREDEFINED_BOXES = 9;
    static constexpr s32 NO_PREDEFINED_BOX = -1;

    // A predefined box; none for an index outside 0..8 ("Index out of range").
    static Tevra_Collision_Object* GetBoundingBox(s32 iIndex);
    // The shape of an object: the predefined box of its index when it has one, else its loaded shape's collision
    // (custom box, else collision mesh), else the standing human's box.
    static Tevra_Collision_Object* GetBoundingBoxForObject(s32 iIndex, u32 uShapeHash, Tevra_Guid uGuid);

    // A human's box for his posture (0 standing, 1 crouched, 2 prone; extents kind 0), the one his server body
    // collides with; none for anything else, so that the body keeps the shape it has.
    static Tevra_Collision_Object* GetPostureBox(s32 iPosture, s32 iExtentsKind, Tevra_Guid uGuid);

    // The standing human's box placed at the point touches neither the level nor any body (none excepted).
    static bool CanStandAt(const Tevra_Vector_3& xPoint);
    // The standing human's box.
    static bool GetStandingBox(Tevra_BoundingBox& rxBox);
};
