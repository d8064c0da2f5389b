#include "Game/Independent/Dynamics/GLYNT_BoundingBox_System.h"

#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Mesh/Tevra_CollisionMesh.h"
#include "Independent/Shapes/Tevra_Shapes.h"

namespace
{
Tevra_Collision_Box s_axBoxes[GLYNT_BoundingBox_System::NUM_PREDEFINED_BOXES] = {
    {-0.35f, 0.35f, -2.0f, 0.0f, -0.35f, 0.35f},    {-0.35f, 0.35f, -1.3f, 0.0f, -0.35f, 0.35f},
    {-0.35f, 0.35f, -0.6f, 0.0f, -0.35f, 0.35f},    {-0.1f, 0.1f, -0.1f, 0.1f, -0.1f, 0.1f},
    {-0.35f, 0.35f, -1.7f, 0.0f, -0.35f, 0.35f},    {-0.25f, 0.25f, -1.4f, 0.0f, -0.25f, 0.25f},
    {-0.2f, 0.2f, -0.2f, 0.2f, -0.2f, 0.2f},        {-0.125f, 0.125f, -0.2f, 0.0f, -0.125f, 0.125f},
    {-0.15f, 0.15f, -1.25f, 0.05f, -0.15f, 0.15f},
};
} // namespace

Tevra_Collision_Object* GLYNT_BoundingBox_System::GetBoundingBox(s32 iIndex)
{
    if (!TEVRA_VERIFY(iIndex >= 0 && iIndex < static_cast<s32>(NUM_PREDEFINED_BOXES), "Index out of range"))
        return nullptr;
    return &s_axBoxes[iIndex];
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_BoundingBox_System::GetBoundingBoxForObject
//   An index other than -1 names a predefined box; one outside the table is reported and the object falls back as
//   if it had none. Then the shape's own collision: its custom box, else its line-of-sight mesh (its second mesh
//   when it has only that). With no loaded shape the standing human's box serves.
// ---------------------------------------------------------------------------------------------------------------
Tevra_Collision_Object* GLYNT_BoundingBox_System::GetBoundingBoxForObject(s32 iIndex, u32 uShapeHash,
                                                                          Tevra_Guid /*uGuid*/)
{
    // The index comes from the object's record: one outside the table is the record's fault.
    if (iIndex != NO_PREDEFINED_BOX &&
        Tevra_InputRefusal::Verify(iIndex >= 0 && iIndex < static_cast<s32>(NUM_PREDEFINED_BOXES),
                                   "Bounding box index %d out of range", static_cast<int>(iIndex)))
        return &s_axBoxes[iIndex];
    if (const Tevra_Shape* pxShape = uShapeHash ? Tevra_Shapes::FindShape(uShapeHash) : nullptr)
    {
        if (pxShape->GetCustomBoundingBox())
            return pxShape->GetCustomBoundingBox();
        if (pxShape->GetLOSCollisionData())
            return pxShape->GetLOSCollisionData();
        if (pxShape->GetSecondaryCollisionData())
            return pxShape->GetSecondaryCollisionData();
    }
    return &s_axBoxes[0];
}

Tevra_Collision_Object* GLYNT_BoundingBox_System::GetPostureBox(s32 iPosture, s32 iExtentsKind, Tevra_Guid /*uGuid*/)
{
    if (iExtentsKind != 0 || iPosture < 0 || iPosture > 2)
        return nullptr;
    return &s_axBoxes[iPosture];
}

bool GLYNT_BoundingBox_System::CanStandAt(const Tevra_Vector_3& xPoint)
{
    return Tevra_Dynamics_System::CanPlaceCollisionObjectAt(xPoint, &s_axBoxes[0], Tevra_Dynamic_Object::NO_ID);
}

bool GLYNT_BoundingBox_System::GetStandingBox(Tevra_BoundingBox& rxBox)
{
    rxBox = s_axBoxes[0].GetBox();
    return true;
}
