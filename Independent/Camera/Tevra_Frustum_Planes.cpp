/*
 * Culls boxes against the view of the current camera. BuildFromCamera turns the camera's axes and
 * half angles into planes with outward normals, and IsBoxOutside rejects a box that lies wholly in
 * front of one of them. Camera setters mark the global frustum dirty and a build clears the mark.
 * The box test does not look at it, so the planes must be rebuilt after a camera change and before
 * testing.
 */
#include "Independent/Camera/Tevra_Frustum_Planes.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
Tevra_Frustum_Planes s_xGlobalFrustum(Tevra_Frustum_Planes::NUM_SIDE_PLANES);
} // namespace

Tevra_Frustum_Planes& Tevra_Frustum_Planes::GetGlobal()
{
    return s_xGlobalFrustum;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Frustum_Planes::Tevra_Frustum_Planes
// ---------------------------------------------------------------------------------------------------------------
Tevra_Frustum_Planes::Tevra_Frustum_Planes(s32 iCount) : m_bDirty(true), m_iCount(iCount), m_afPosition{}, m_axNormal{}
{
    TEVRA_ASSERT(m_iCount >= NUM_SIDE_PLANES, "a frustum should have at least 4 planes");
    TEVRA_ASSERT(m_iCount <= MAX_PLANES, "a frustum has at most 6 planes");
    // Keeps the loops inside the plane arrays whatever count was asked for: 9 becomes 6 and -1
    // becomes 0. Planes not yet built are zero, and 0 - 0 > 0 is false, so they reject nothing.
    m_iCount = m_iCount < 0 ? 0 : (m_iCount > MAX_PLANES ? MAX_PLANES : m_iCount);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Frustum_Planes::~Tevra_Frustum_Planes
// ---------------------------------------------------------------------------------------------------------------
Tevra_Frustum_Planes::~Tevra_Frustum_Planes()
{
    m_iCount = 0;
    m_bDirty = true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Frustum_Planes::BuildFromCamera
//   Each side plane holds the forward axis turned out to that side by the half angle; its normal is that edge
//   direction crossed with the axis it was turned about, signed to point out of the view.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Frustum_Planes::BuildFromCamera()
{
    TEVRA_ASSERT(m_iCount >= NUM_SIDE_PLANES, "far and near planes not yet implemented");
    const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCurrent();
    const Tevra_Vector_3 xRight = Tevra_Camera::GetRightVector(false);
    const Tevra_Vector_3 xUp = Tevra_Camera::GetUpVector();
    const Tevra_Vector_3 xForward = Tevra_Camera::GetForwardVector(false);
    const f32 fHalfHorizontal = rxCamera.m_fHalfHorizontalAngle;
    const f32 fHalfVertical = rxCamera.m_fHalfVerticalAngle;

    struct PlaneRule
    {
        f32 fAngle;
        Tevra_Vector_3 xAxis;
        Tevra_Vector_3 xCrossWith;
    };
    // The axis to cross with changes sign between opposite sides; with the same sign, one normal
    // of each pair would point into the view.
    const PlaneRule axRules[NUM_SIDE_PLANES] = {
        {-fHalfHorizontal, xUp, xUp},
        {fHalfHorizontal, xUp, xUp * -1.0f},
        {-fHalfVertical, xRight, xRight},
        {fHalfVertical, xRight, xRight * -1.0f},
    };
    for (s32 iPlane = 0; iPlane < NUM_SIDE_PLANES && iPlane < m_iCount; ++iPlane)
    {
        Tevra_Quat xTurn;
        xTurn.FromAxisAngle(axRules[iPlane].fAngle, axRules[iPlane].xAxis);
        const Tevra_Vector_3 xEdge = xTurn.Rotate(xForward);
        // The edge and the axis are unit vectors at right angles, so the normal has unit length
        // without normalising. With identity axes and a half angle of 45 degrees, the first is
        // (-0.707, 0, -0.707).
        m_axNormal[iPlane] = xEdge.CrossProduct(axRules[iPlane].xCrossWith);
        // The side planes all pass through the eye, so the camera's position gives their offset
        // along the normal.
        m_afPosition[iPlane] = m_axNormal[iPlane].DotProduct(rxCamera.m_xPosition);
    }
    m_bDirty = false;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Frustum_Planes::IsBoxOutside
//   The corner of the box that reaches furthest against a plane's normal is the last to leave it: when even that
//   corner is in front, all of the box is.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Frustum_Planes::IsBoxOutside(const Tevra_BoundingBox& xBox) const
{
    TEVRA_ASSERT(xBox.MinX <= xBox.MaxX && xBox.MinY <= xBox.MaxY && xBox.MinZ <= xBox.MaxZ,
                 "the AABB extrema are not in the right order");
    for (s32 iPlane = 0; iPlane < m_iCount; ++iPlane)
    {
        const Tevra_Vector_3& rxNormal = m_axNormal[iPlane];
        // A positive normal component takes the box's minimum, otherwise its maximum. For the
        // normal (-0.707, 0, -0.707), a box with x -20..-15 and z 5..10 gives x -15 and z 10: 10.6
        // - 7.07 = 3.5 with the eye at the origin, so it is outside.
        const Tevra_Vector_3 xNearest(rxNormal.x > 0.0f ? xBox.MinX : xBox.MaxX,
                                      rxNormal.y > 0.0f ? xBox.MinY : xBox.MaxY,
                                      rxNormal.z > 0.0f ? xBox.MinZ : xBox.MaxZ);
        if (rxNormal.DotProduct(xNearest) - m_afPosition[iPlane] > 0.0f)
            return true;
    }
    // Not proof that the box is visible: one beyond a corner of the view may straddle two planes
    // without being wholly in front of either.
    return false;
}
