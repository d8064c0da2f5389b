/*
 * Turns boxes into world-space triangles and tests lines against them. Each constructor and setter
 * here ends in SetBoxAndRadius, which keeps the local box and its bounding radius in step.
 * GetPolygons and TestRay only read that state, so the placement is passed in on each call.
 * Triangles go into the caller's buffer through a cursor that moves on as they are written. A line
 * test goes from flags to sphere to box, and the result is written only for a hit nearer than the
 * one it already holds.
 */
#include "Independent/Core/Tevra_Collision_Object.h"

#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Debugging/Tevra_Assert.h"

// ---------------------------------------------------------------------------------------------------------------
// Tevra_CollisionPolygon
// ---------------------------------------------------------------------------------------------------------------
void Tevra_CollisionPolygon::Set(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB, const Tevra_Vector_3& xC)
{
    m_xA = xA;
    m_xB = xB;
    m_xC = xC;
    // Corner order decides the facing: swapping B and C turns the normal round.
    m_xNormal = (xB - xA).CrossProduct(xC - xA);
    m_xNormal.Normalise();
}

// The normal is kept as given, neither normalised nor compared with the winding, so the caller
// must pass a unit vector pointing to the intended side.
void Tevra_CollisionPolygon::SetWithNormal(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB,
                                           const Tevra_Vector_3& xC, const Tevra_Vector_3& xNormal)
{
    m_xA = xA;
    m_xB = xB;
    m_xC = xC;
    m_xNormal = xNormal;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Collision_Object::WriteBoxPolygons
//   Corner k is (X, Y, Z) with k = 4X + 2Y + Z, each 0 for the box's minimum on that axis and 1 for its maximum.
//   The triangles come two per face, each wound so that its normal points out of the box.
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_Collision_Object::WriteBoxPolygons(const Tevra_BoundingBox& xBox, u32 uRoom,
                                             Tevra_CollisionPolygon*& rpxCursor, const Tevra_Vector_3& xPosition,
                                             const Tevra_Matrix* pxOrientation)
{
    // Row {0, 4, 5} on a box of width w and depth d has edges (w, 0, 0) and (w, 0, d); their cross
    // product is (0, -w d, 0), which points out through the MinY face. Reordering a row would turn
    // its normal inwards.
    static constexpr u8 s_aauTriangles[NUM_BOX_POLYGONS][3] = {{0, 4, 5}, {1, 0, 5}, {4, 6, 7}, {5, 4, 7},
                                                               {0, 2, 6}, {4, 0, 6}, {3, 7, 6}, {2, 3, 6},
                                                               {0, 1, 3}, {2, 0, 3}, {1, 5, 7}, {3, 1, 7}};
    if (uRoom == 0 || !rpxCursor)
        return 0;
    Tevra_Vector_3 axCorners[8];
    for (u32 k = 0; k < 8; ++k)
    {
        Tevra_Vector_3 xCorner((k & 4) ? xBox.MaxX : xBox.MinX, (k & 2) ? xBox.MaxY : xBox.MinY,
                               (k & 1) ? xBox.MaxZ : xBox.MinZ);
        // The turn comes before the position is added, so the box rotates about its owner's origin
        // and not about its own centre.
        if (pxOrientation)
            xCorner.MultiplyByMatrix(*pxOrientation);
        axCorners[k] = xCorner + xPosition;
    }
    // Too little room cuts the list short: with room for 5, two faces are complete and the third
    // has one triangle.
    const u32 uCount = uRoom < NUM_BOX_POLYGONS ? uRoom : NUM_BOX_POLYGONS;
    for (u32 u = 0; u < uCount; ++u)
    {
        const u8* puCorners = s_aauTriangles[u];
        (rpxCursor++)->Set(axCorners[puCorners[0]], axCorners[puCorners[1]], axCorners[puCorners[2]]);
    }
    return uCount;
}

u32 Tevra_Collision_Object::GetPolygons(u32 uRoom, Tevra_CollisionPolygon*& rpxCursor,
                                        const Tevra_Vector_3& xPosition, const Tevra_Matrix* pxOrientation) const
{
    return WriteBoxPolygons(m_xBox, uRoom, rpxCursor, xPosition, pxOrientation);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Collision_Object::TestRay
//   The sphere around the box rejects most lines cheaply; the box itself is tested in the shape's own frame.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Collision_Object::TestRay(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult,
                                     const Tevra_Vector_3& xPosition, const Tevra_Matrix& xOrientation) const
{
    // One shared bit is enough to skip the shape.
    if (xQuery.m_uPolyFlagsToIgnore & m_usOverallFlags)
        return false;
    // The box's centre need not be the owner's origin, so it is turned and moved like any other
    // point.
    const Tevra_Vector_3 xCentre = xOrientation.Transform(m_xBox.GetCentre()) + xPosition;
    f32 fSphereDistance = 0.0f;
    if (!Tevra_LOS::RayIntersectsSphere(xQuery.m_xStart, xQuery.m_xDirection, xCentre, m_fRadius,
                                        &fSphereDistance) ||
        fSphereDistance >= rxResult.m_fDistance)
        return false;

    // The transpose of a rotation is its inverse, so this undoes the placement. The direction is
    // only turned, never moved, and keeps its length, so a fraction found in the local frame holds
    // for the world line too.
    const Tevra_Vector_3 xLocalStart = xOrientation.TransformTransposed(xQuery.m_xStart - xPosition);
    const Tevra_Vector_3 xLocalDirection = xOrientation.TransformTransposed(xQuery.m_xDirection);
    f32 fFraction = 0.0f;
    bool bStartedInside = false;
    Tevra_Vector_3 xNormal;
    if (!Tevra_LOS::SegmentIntersectsBox(xLocalStart, xLocalDirection, m_xBox, &fFraction, nullptr, &bStartedInside,
                                         &xNormal) ||
        fFraction >= rxResult.m_fDistance)
        return false;

    rxResult.m_fDistance = fFraction;
    rxResult.m_iBone = -1;
    rxResult.m_iAttachment = -1;
    rxResult.m_uPolyFlags = m_usOverallFlags;
    // An overall material of -1 (none) becomes 65535 in the unsigned field.
    rxResult.m_uMaterial = static_cast<u16>(m_sOverallMaterial);
    rxResult.m_bStartedInside = bStartedInside;
    // Back to world space; a normal is a direction, so the position is not added.
    rxResult.m_xNormal = xOrientation.Transform(xNormal);
    rxResult.m_iModule = -1;
    rxResult.m_iPolygon = -1;
    return true;
}

void Tevra_Collision_Object::SetBoxAndRadius(const Tevra_BoundingBox& xBox)
{
    m_xBox = xBox;
    const Tevra_Vector_3 xHalf((xBox.MaxX - xBox.MinX) * 0.5f, (xBox.MaxY - xBox.MinY) * 0.5f,
                               (xBox.MaxZ - xBox.MinZ) * 0.5f);
    // Half the box's diagonal: a 2 x 4 x 4 box has half extents (1, 2, 2) and radius 3.
    m_fRadius = xHalf.Magnitude();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Collision_Box
// ---------------------------------------------------------------------------------------------------------------
Tevra_Collision_Box::Tevra_Collision_Box(f32 fMinX, f32 fMaxX, f32 fMinY, f32 fMaxY, f32 fMinZ, f32 fMaxZ)
{
    SetBox(Tevra_BoundingBox(fMinX, fMaxX, fMinY, fMaxY, fMinZ, fMaxZ));
}

Tevra_Collision_Box::Tevra_Collision_Box(const Tevra_BoundingBox& xBox)
{
    SetBox(xBox);
}

void Tevra_Collision_Box::SetBox(const Tevra_BoundingBox& xBox)
{
    Tevra_BoundingBox xThick = xBox;
    // A flat axis would leave the side faces without area and so without a normal. Only exactly
    // equal ends are widened, and only at the maximum: 0..0 becomes 0..0.001.
    for (u32 u = 0; u < 3; ++u)
        if (xThick.GetMin(u) == xThick.GetMax(u))
            xThick.Max(u) += MIN_THICKNESS;
    SetBoxAndRadius(xThick);
}

void Tevra_Collision_Box::SetHeight(f32 fHeight)
{
    if (!TEVRA_VERIFY(fHeight >= 0.0f, "Negative height"))
        return;
    Tevra_BoundingBox xBox = m_xBox;
    // MinY stays where it is. Going through SetBox renews the radius and thickens the box if the
    // new height equals MinY.
    xBox.MaxY = fHeight;
    SetBox(xBox);
}

void Tevra_Collision_Box::SetMaxXY(f32 fMaxX, f32 fMaxY)
{
    Tevra_BoundingBox xBox = m_xBox;
    xBox.MaxX = fMaxX;
    xBox.MaxY = fMaxY;
    SetBox(xBox);
}

Tevra_Collision_PlainBox::Tevra_Collision_PlainBox(f32 fMinX, f32 fMaxX, f32 fMinY, f32 fMaxY, f32 fMinZ, f32 fMaxZ)
{
    // SetBox is bypassed, so equal ends stay equal and the box may be flat.
    SetBoxAndRadius(Tevra_BoundingBox(fMinX, fMaxX, fMinY, fMaxY, fMinZ, fMaxZ));
}

Tevra_Collision_Panel::Tevra_Collision_Panel(f32 fWidth, f32 fHeight)
{
    SetBoxAndRadius(Tevra_BoundingBox(0.0f, fWidth, 0.0f, fHeight, -HALF_THICKNESS, HALF_THICKNESS));
}
