/*
 * Tests points and axis-aligned boxes against a box that may be turned about its centre, and
 * streams that volume in and out. The point queries turn the point into the box's frame and then
 * compare it with plain min/max bounds, while the box query hands both boxes to Tevra_OrientedBox.
 * Nothing is cached, so a changed box or rotation counts from the next query.
 */
#include "Independent/Entity/Triggers/Tevra_TriggerVolume.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_OrientedBox.h"

#include <cmath>

void Tevra_TriggerVolume::Read(Tevra_Chunk_Stream& rxStream)
{
    rxStream >> m_xBox >> m_xRotation;
}

void Tevra_TriggerVolume::Write(Tevra_Chunk_Stream& rxStream) const
{
    rxStream << m_xBox << m_xRotation;
}

namespace
{
// The point in the box's own frame: turned back by the rotation about the box centre.
Tevra_Vector_3 ToBoxFrame(const Tevra_TriggerVolume& xVolume, const Tevra_Vector_3& xPoint)
{
    if (xVolume.m_xRotation.w == 1.0f)
        return xPoint;
    const Tevra_Vector_3 xCentre = xVolume.m_xBox.GetCentre();
    const Tevra_Quat& rxRotation = xVolume.m_xRotation;
    // Negating x, y and z gives the inverse only for a quaternion of unit length.
    const Tevra_Quat xInverse(-rxRotation.x, -rxRotation.y, -rxRotation.z, rxRotation.w);
    return xInverse.Rotate(xPoint - xCentre) + xCentre;
}

// For bounds 2 to 5, a value of 7 gives 2, a value of 1 gives 1 and a value of 4 gives 0.
f32 OutsideBy(f32 fValue, f32 fMin, f32 fMax)
{
    return fValue < fMin ? fMin - fValue : (fValue > fMax ? fValue - fMax : 0.0f);
}
} // namespace

f32 Tevra_TriggerVolume::DistanceSquared(const Tevra_Vector_3& xPoint) const
{
    // Turning about the centre keeps lengths, so the distance found in the box frame holds in the
    // world too.
    const Tevra_Vector_3 xLocal = ToBoxFrame(*this, xPoint);
    const f32 fX = OutsideBy(xLocal.x, m_xBox.MinX, m_xBox.MaxX);
    const f32 fY = OutsideBy(xLocal.y, m_xBox.MinY, m_xBox.MaxY);
    const f32 fZ = OutsideBy(xLocal.z, m_xBox.MinZ, m_xBox.MaxZ);
    return fX * fX + fY * fY + fZ * fZ;
}

bool Tevra_TriggerVolume::TestPoint(const Tevra_Vector_3& xPoint) const
{
    const Tevra_Vector_3 xLocal = ToBoxFrame(*this, xPoint);
    return xLocal.x >= m_xBox.MinX && xLocal.x <= m_xBox.MaxX && xLocal.y >= m_xBox.MinY && xLocal.y <= m_xBox.MaxY &&
           xLocal.z >= m_xBox.MinZ && xLocal.z <= m_xBox.MaxZ;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_TriggerVolume::Intersects
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_TriggerVolume::Intersects(const Tevra_BoundingBox& xBox) const
{
    const Tevra_Vector_3 xHalfA((xBox.MaxX - xBox.MinX) * 0.5f, (xBox.MaxY - xBox.MinY) * 0.5f,
                                (xBox.MaxZ - xBox.MinZ) * 0.5f);
    const Tevra_Vector_3 xHalfB((m_xBox.MaxX - m_xBox.MinX) * 0.5f, (m_xBox.MaxY - m_xBox.MinY) * 0.5f,
                                (m_xBox.MaxZ - m_xBox.MinZ) * 0.5f);
    Tevra_Matrix xRotation;
    m_xRotation.ToMatrix(xRotation);
    Tevra_Vector_3 axAxesB[3];
    // Swapping the two indices of Get would yield the axes of the inverse rotation.
    for (u32 u = 0; u < 3; ++u)
        axAxesB[u] = Tevra_Vector_3(xRotation.Get(0, u), xRotation.Get(1, u), xRotation.Get(2, u));
    // The offset runs from the tested box to the volume; only the volume's axes are passed, since
    // the other box lies along the world axes.
    return Tevra_OrientedBox::Intersects(xHalfA, m_xBox.GetCentre() - xBox.GetCentre(), axAxesB, xHalfB);
}
