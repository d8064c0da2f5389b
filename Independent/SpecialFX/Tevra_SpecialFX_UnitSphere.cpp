// The unit sphere of the debug shapes: rings of 1, 4, 8, 12, 8, 4 and 1 points from the pole (0, 0, 1) down to
// (0, 0, -1), at 30 degree steps of latitude, each ring evenly spaced in longitude from the x axis. This is one
// octant of 10 points mirrored into the other seven, each shared point kept once. Neighbouring rings are joined by
// a strip that advances along whichever ring's next point comes first in longitude, so a ring of m points and
// one of n give m + n triangles (n around a pole).

#include "Independent/SpecialFX/Tevra_SpecialFX_System.h"

#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Core/Tevra_Vector_3.h"

#include <cmath>

namespace
{
constexpr u32 NUM_RINGS = 7;
constexpr u32 s_auRingSize[NUM_RINGS] = {1, 4, 8, 12, 8, 4, 1};
using Tevra_Maths::PI;

Tevra_UnitSphereVertex s_axVertices[Tevra_SpecialFX_System::UNIT_SPHERE_VERTICES];
u16 s_auIndices[Tevra_SpecialFX_System::UNIT_SPHERE_TRIANGLES * 3];

Tevra_Vector_3 PositionOf(u32 uVertex)
{
    return {s_axVertices[uVertex].m_fX, s_axVertices[uVertex].m_fY, s_axVertices[uVertex].m_fZ};
}

// Adds a triangle wound so that its face points away from the centre.
void AddTriangle(u32& ruIndex, u32 uA, u32 uB, u32 uC)
{
    const Tevra_Vector_3 xA = PositionOf(uA);
    const Tevra_Vector_3 xNormal = (PositionOf(uB) - xA).CrossProduct(PositionOf(uC) - xA);
    const Tevra_Vector_3 xCentre = xA + PositionOf(uB) + PositionOf(uC);
    if (xNormal.DotProduct(xCentre) < 0.0f)
    {
        const u32 uSwap = uB;
        uB = uC;
        uC = uSwap;
    }
    s_auIndices[ruIndex++] = static_cast<u16>(uA);
    s_auIndices[ruIndex++] = static_cast<u16>(uB);
    s_auIndices[ruIndex++] = static_cast<u16>(uC);
}
} // namespace

void Tevra_SpecialFX_System::BuildUnitSphere()
{
    u32 auFirst[NUM_RINGS];
    u32 uVertex = 0;
    for (u32 uRing = 0; uRing < NUM_RINGS; ++uRing)
    {
        auFirst[uRing] = uVertex;
        const f32 fLatitude = static_cast<f32>(uRing) * PI / 6.0f;
        const f32 fRadius = uRing == 0 || uRing == NUM_RINGS - 1 ? 0.0f : std::sin(fLatitude);
        const f32 fZ = uRing == 3 ? 0.0f : std::cos(fLatitude);
        for (u32 u = 0; u < s_auRingSize[uRing]; ++u)
        {
            const f32 fLongitude = 2.0f * PI * static_cast<f32>(u) / static_cast<f32>(s_auRingSize[uRing]);
            Tevra_UnitSphereVertex& rxVertex = s_axVertices[uVertex++];
            rxVertex.m_fX = fRadius * std::cos(fLongitude);
            rxVertex.m_fY = fRadius * std::sin(fLongitude);
            rxVertex.m_fZ = fZ;
            rxVertex.m_uColour = 0;
            rxVertex.m_fU = 0.0f;
            rxVertex.m_fV = 0.0f;
        }
    }

    u32 uIndex = 0;
    for (u32 uRing = 0; uRing + 1 < NUM_RINGS; ++uRing)
    {
        const u32 uM = s_auRingSize[uRing];
        const u32 uN = s_auRingSize[uRing + 1];
        const u32 uA = auFirst[uRing];
        const u32 uB = auFirst[uRing + 1];
        if (uM == 1 || uN == 1)
        {
            // A fan about the pole.
            const u32 uPole = uM == 1 ? uA : uB;
            const u32 uOther = uM == 1 ? uB : uA;
            const u32 uCount = uM == 1 ? uN : uM;
            for (u32 u = 0; u < uCount; ++u)
                AddTriangle(uIndex, uPole, uOther + u, uOther + (u + 1) % uCount);
            continue;
        }
        // Walk both rings by longitude (in units of 1 / (m n) of a turn, so the comparison is exact).
        u32 uI = 0;
        u32 uJ = 0;
        while (uI < uM || uJ < uN)
        {
            const bool bAdvanceA = uJ == uN || (uI < uM && (uI + 1) * uN <= (uJ + 1) * uM);
            if (bAdvanceA)
            {
                AddTriangle(uIndex, uA + uI % uM, uB + uJ % uN, uA + (uI + 1) % uM);
                ++uI;
            }
            else
            {
                AddTriangle(uIndex, uA + uI % uM, uB + uJ % uN, uB + (uJ + 1) % uN);
                ++uJ;
            }
        }
    }
}

Tevra_UnitSphereVertex* Tevra_SpecialFX_System::GetUnitSphereVertices()
{
    return s_axVertices;
}

const u16* Tevra_SpecialFX_System::GetUnitSphereIndices()
{
    return s_auIndices;
}
