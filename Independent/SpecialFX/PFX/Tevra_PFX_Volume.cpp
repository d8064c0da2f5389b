/*
 * Samples random emission points from a particle volume, gives the box that bounds it, and moves
 * it to and from chunk streams and packed records. The meaning of m_afData depends on m_uType, and
 * GetDataCount ties the two together: both readers and both writers use it to decide how many
 * floats follow the type and flags. Sampling gives points relative to the volume's centre and does
 * not turn them; only GetExtent looks at FLAG_ORIENTED, so the caller has to turn the points.
 */
#include "Independent/SpecialFX/PFX/Tevra_PFX_Volume.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_MathsRandom.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

namespace
{
// Maps one random draw linearly onto the range: for -2 to 6, a draw of 0.25 gives 0. Equal limits
// give that limit but still use up a draw.
f32 UniformIn(f32 fMin, f32 fMax)
{
    return fMin + Tevra_Random::GetFloat() * (fMax - fMin);
}

// A point of the unit ball (by rejection), or of the unit sphere for surface emission.
Tevra_Vector_3 BallPoint(bool bSurface)
{
    if (bSurface)
        return Tevra_Maths::RandomUnitVector();
    // The unit ball fills about 52% of the cube around it, so a point takes about two tries on
    // average. The number of random draws therefore varies from call to call.
    for (;;)
    {
        const f32 fX = UniformIn(-1.0f, 1.0f);
        const f32 fY = UniformIn(-1.0f, 1.0f);
        const f32 fZ = UniformIn(-1.0f, 1.0f);
        if (fX * fX + fY * fY + fZ * fZ <= 1.0f)
            return {fX, fY, fZ};
    }
}
} // namespace

u32 Tevra_PFX_Volume::GetDataCount(u32 uType)
{
    switch (uType)
    {
    case TYPE_BOX:
        return 6;
    case TYPE_SPHERE:
        return 1;
    case TYPE_ELLIPSOID:
        return 3;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_PFX_Volume::GetRandomPoint
//   A surface box picks its face first ((r >> 1) mod 6: -x, +x, -y, +y, -z, +z) and then a uniform value on each
//   axis the face leaves free.
// ---------------------------------------------------------------------------------------------------------------
Tevra_Vector_3 Tevra_PFX_Volume::GetRandomPoint() const
{
    const f32* const pfD = m_afData;
    switch (m_uType)
    {
    case TYPE_POINT:
        return {};
    case TYPE_BOX:
        if (m_uFlags & FLAG_SURFACE)
        {
            const u32 uFace = (Tevra_Random::Next() >> 1) % 6;
            // The chosen face pins its own axis and the other two are drawn. Face 3, for example,
            // fixes y at pfD[3] (MaxY) and draws x and z. The pinned axis makes no draw.
            const f32 fX = uFace == 0 ? pfD[0] : (uFace == 1 ? pfD[1] : UniformIn(pfD[0], pfD[1]));
            const f32 fY = uFace == 2 ? pfD[2] : (uFace == 3 ? pfD[3] : UniformIn(pfD[2], pfD[3]));
            const f32 fZ = uFace == 4 ? pfD[4] : (uFace == 5 ? pfD[5] : UniformIn(pfD[4], pfD[5]));
            return {fX, fY, fZ};
        }
        else
        {
            const f32 fX = UniformIn(pfD[0], pfD[1]);
            const f32 fY = UniformIn(pfD[2], pfD[3]);
            const f32 fZ = UniformIn(pfD[4], pfD[5]);
            return {fX, fY, fZ};
        }
    case TYPE_SPHERE:
        return BallPoint(m_uFlags & FLAG_SURFACE) * pfD[0];
    case TYPE_ELLIPSOID:
    {
        const Tevra_Vector_3 xPoint = BallPoint(m_uFlags & FLAG_SURFACE);
        // Stretching the unit point by each radius keeps surface points on the surface: (0, 1, 0)
        // with radii 2, 3, 4 lands at (0, 3, 0).
        return {xPoint.x * pfD[0], xPoint.y * pfD[1], xPoint.z * pfD[2]};
    }
    default:
        Tevra_InputRefusal::Report("Unknown volume type");
        return {};
    }
}

Tevra_BoundingBox Tevra_PFX_Volume::GetExtent(const Tevra_Matrix& xOrientation) const
{
    const f32* const pfD = m_afData;
    Tevra_BoundingBox xBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
    switch (m_uType)
    {
    case TYPE_BOX:
        xBox = Tevra_BoundingBox(pfD[0], pfD[1], pfD[2], pfD[3], pfD[4], pfD[5]);
        break;
    case TYPE_SPHERE:
        // A sphere looks the same from every direction, so it returns here and skips the
        // orientation step below.
        return Tevra_BoundingBox(-pfD[0], pfD[0], -pfD[0], pfD[0], -pfD[0], pfD[0]);
    case TYPE_ELLIPSOID:
        xBox = Tevra_BoundingBox(-pfD[0], pfD[0], -pfD[1], pfD[1], -pfD[2], pfD[2]);
        break;
    default:
        // A point, like an unknown type, has no size and gives the zero box at the centre.
        return xBox;
    }
    if (m_uFlags & FLAG_ORIENTED)
        xBox.Transform(xBox, xOrientation);
    return xBox;
}

void Tevra_PFX_Volume::Read(Tevra_Chunk_Stream& rxStream)
{
    rxStream >> m_uType >> m_uFlags;
    const u32 uCount = GetDataCount(m_uType);
    // A stream that has already failed is let through here, so that a short read is not also
    // reported as an unknown type. An unknown type has a count of 0, so no floats are taken for
    // it.
    Tevra_InputRefusal::Verify(rxStream.HasFailed() || m_uType < NUM_TYPES, "Unknown volume type");
    // Clears all six entries first, so that a reused volume keeps no values from a type with more
    // data.
    for (u32 u = 0; u < 6; ++u)
        m_afData[u] = 0.0f;
    for (u32 u = 0; u < uCount; ++u)
        rxStream >> m_afData[u];
}

void Tevra_PFX_Volume::Write(Tevra_Chunk_Stream& rxStream) const
{
    rxStream << m_uType << m_uFlags;
    const u32 uCount = GetDataCount(m_uType);
    for (u32 u = 0; u < uCount; ++u)
        rxStream << m_afData[u];
}

void Tevra_PFX_Volume::Read(Tevra_RecordReader& rxReader)
{
    m_uType = rxReader.ReadU32();
    m_uFlags = rxReader.ReadU32();
    const u32 uCount = GetDataCount(m_uType);
    Tevra_InputRefusal::Verify(rxReader.Failed() || m_uType < NUM_TYPES, "Unknown volume type");
    for (u32 u = 0; u < 6; ++u)
        m_afData[u] = 0.0f;
    for (u32 u = 0; u < uCount; ++u)
        m_afData[u] = rxReader.ReadF32();
}

void Tevra_PFX_Volume::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(m_uType);
    rxWriter.WriteU32(m_uFlags);
    const u32 uCount = GetDataCount(m_uType);
    for (u32 u = 0; u < uCount; ++u)
        rxWriter.WriteF32(m_afData[u]);
}
