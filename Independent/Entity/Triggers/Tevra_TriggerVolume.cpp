#include "Independent/Entity/Triggers/Tevra_TriggerVolume.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Matrix.h"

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
    const Tevra_Quat xInverse(-rxRotation.x, -rxRotation.y, -rxRotation.z, rxRotation.w);
    return xInverse.Rotate(xPoint - xCentre) + xCentre;
}

f32 OutsideBy(f32 fValue, f32 fMin, f32 fMax)
{
    return fValue < fMin ? fMin - fValue : (fValue > fMax ? fValue - fMax : 0.0f);
}
} // namespace

f32 Tevra_TriggerVolume::DistanceSquared(const Tevra_Vector_3& xPoint) const
{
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
    const Tevra_Vector_3 xCentreA = xBox.GetCentre();
    const Tevra_Vector_3 xHalfA((xBox.MaxX - xBox.MinX) * 0.5f, (xBox.MaxY - xBox.MinY) * 0.5f,
                                (xBox.MaxZ - xBox.MinZ) * 0.5f);
    const Tevra_Vector_3 xCentreB = m_xBox.GetCentre();
    const f32 afHalfB[3] = {(m_xBox.MaxX - m_xBox.MinX) * 0.5f, (m_xBox.MaxY - m_xBox.MinY) * 0.5f,
                            (m_xBox.MaxZ - m_xBox.MinZ) * 0.5f};
    const f32 afHalfA[3] = {xHalfA.x, xHalfA.y, xHalfA.z};

    const Tevra_Vector_3 axAxesA[3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
    Tevra_Matrix xRotation;
    m_xRotation.ToMatrix(xRotation);
    Tevra_Vector_3 axAxesB[3];
    for (u32 u = 0; u < 3; ++u)
        axAxesB[u] = Tevra_Vector_3(xRotation.Get(0, u), xRotation.Get(1, u), xRotation.Get(2, u));

    const Tevra_Vector_3 xBetween = xCentreB - xCentreA;
    auto Separates = [&](const Tevra_Vector_3& xAxis) {
        f32 fRadii = 0.0f;
        for (u32 u = 0; u < 3; ++u)
            fRadii += afHalfA[u] * std::fabs(axAxesA[u].DotProduct(xAxis)) +
                      afHalfB[u] * std::fabs(axAxesB[u].DotProduct(xAxis));
        return std::fabs(xBetween.DotProduct(xAxis)) > fRadii;
    };

    for (u32 u = 0; u < 3; ++u)
    {
        if (Separates(axAxesA[u]) || Separates(axAxesB[u]))
            return false;
    }
    for (u32 uA = 0; uA < 3; ++uA)
    {
        for (u32 uB = 0; uB < 3; ++uB)
        {
            if (Separates(axAxesA[uA].CrossProduct(axAxesB[uB])))
                return false;
        }
    }
    return true;
}
