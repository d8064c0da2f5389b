/*
 * Works out where a glass pane lies in space and moves the glass record to and from a chunk
 * stream. The pane is a corner origin plus two orientation columns scaled by width and height, and
 * the corners, centre, pane coordinates and line test all build on those. Write and Read go
 * through the fields in one order, so a change to either needs the same change in the other and in
 * GetSize.
 */
#include "Independent/Entity/Glass/Tevra_GlassRecord.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

namespace
{
f32 Clamp01(f32 fValue)
{
    return fValue < 0.0f ? 0.0f : (fValue > 1.0f ? 1.0f : fValue);
}
} // namespace

void Tevra_GlassPane::GetCorners(Tevra_Vector_3 axCorners[4]) const
{
    const Tevra_Vector_3 xAlongWidth = GetAxis(0) * m_fWidth;
    const Tevra_Vector_3 xAlongHeight = GetAxis(1) * m_fHeight;
    // Bit 0 of the index steps along the width and bit 1 along the height, as in the record's
    // default texture coordinates: corner 1 pairs with u 1, v 0.
    axCorners[0] = m_xOrigin;
    axCorners[1] = m_xOrigin + xAlongWidth;
    axCorners[2] = m_xOrigin + xAlongHeight;
    axCorners[3] = m_xOrigin + xAlongWidth + xAlongHeight;
}

Tevra_Vector_3 Tevra_GlassPane::GetCentre() const
{
    return m_xOrigin + GetAxis(0) * (m_fWidth * 0.5f) + GetAxis(1) * (m_fHeight * 0.5f);
}

void Tevra_GlassPane::ComputePaneCoordinates(const Tevra_Vector_3& xPoint, f32& rfU, f32& rfV) const
{
    const Tevra_Vector_3 xOffset = xPoint - m_xOrigin;
    // With a width of 2, a point 3 along it gives 1.5, held to 1. The size is tested first so that
    // a pane of no width does not divide by zero.
    rfU = m_fWidth != 0.0f ? Clamp01(GetAxis(0).DotProduct(xOffset) / m_fWidth) : 0.5f;
    rfV = m_fHeight != 0.0f ? Clamp01(GetAxis(1).DotProduct(xOffset) / m_fHeight) : 0.5f;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_GlassPane::TestLine
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_GlassPane::TestLine(const Tevra_LOS_Query& xQuery, Tevra_LOS_Result& rxResult, Tevra_Guid uGuid) const
{
    const Tevra_Matrix& rxAxes = m_xOrientation;
    // Turning by an orthonormal orientation keeps lengths, so the distance found in pane space
    // compares directly with those of the query and the result.
    const Tevra_Vector_3 xStart = rxAxes.TransformTransposed(xQuery.m_xStart - m_xOrigin);
    const Tevra_Vector_3 xDirection = rxAxes.TransformTransposed(xQuery.m_xDirection);
    const Tevra_BoundingBox xBox(0.0f, m_fWidth, 0.0f, m_fHeight, 0.0f, LOS_THICKNESS);
    f32 fDistance = 0.0f;
    Tevra_Vector_3 xNormal;
    if (!Tevra_LOS::SegmentIntersectsBox(xStart, xDirection, xBox, &fDistance, nullptr, nullptr, &xNormal))
        return false;
    // A hit at exactly the distance already held loses, so the earlier hit keeps a tie; one
    // exactly at the query's limit still counts.
    if (!(fDistance < rxResult.m_fDistance) || fDistance > xQuery.m_fMaxDistance)
        return false;
    // The largest component of the normal picks the face, and a tie stays with the lower axis. (0,
    // 0, -1) gives axis 2 and polygon 4, (0, 0, 1) polygon 5.
    u32 uAxis = 0;
    for (u32 u = 1; u < 3; ++u)
    {
        if (__builtin_fabsf(Tevra_GetAxis(xNormal, u)) > __builtin_fabsf(Tevra_GetAxis(xNormal, uAxis)))
            uAxis = u;
    }
    rxResult.m_fDistance = fDistance;
    rxResult.m_uEntity = uGuid;
    rxResult.m_iBone = -1;
    rxResult.m_iAttachment = -1;
    rxResult.m_iModule = -1;
    rxResult.m_bLevelHit = false;
    rxResult.m_bStartedInside = false;
    rxResult.m_xNormal = rxAxes.Transform(xNormal);
    rxResult.m_iPolygon = static_cast<s32>(uAxis * 2 + (Tevra_GetAxis(xNormal, uAxis) > 0.0f ? 1 : 0));
    return true;
}

// The name's NUL counts: a name whose length is a multiple of 4 takes one more word.
u32 Tevra_GlassRecord::GetSize() const
{
    const u32 uLength = m_xTextureName.GetLength();
    // Three characters take (3 + 4) & ~3 = 4 bytes, 104 in all; four take 8, so 108.
    return FIXED_BYTES + (uLength == 0 ? 4u : (uLength + 1 + 3) & ~3u);
}

void Tevra_GlassRecord::Write(Tevra_Chunk_Stream& rxStream) const
{
    rxStream << CURRENT_VERSION << m_xPane.m_fWidth << m_xPane.m_fHeight << m_xPane.m_xOrientation
             << m_xPane.m_xOrigin << m_uColour;
    for (f32 fU : m_afU)
        rxStream << fU;
    for (f32 fV : m_afV)
        rxStream << fV;
    rxStream << m_iGlassValue;
    if (m_xTextureName.IsEmpty())
        rxStream << TEVRA_STREAM_NULL_STRING;
    else
        rxStream << m_xTextureName;
}

bool Tevra_GlassRecord::Read(Tevra_Chunk_Stream& rxStream)
{
    s32 iVersion = 0;
    rxStream >> iVersion;
    if (rxStream.HasFailed())
        return false;
    if (!Tevra_InputRefusal::Verify(iVersion >= 0 && iVersion <= CURRENT_VERSION,
                                    "iVersion <= ChunkData::CURRENT_VERSION (%d)", static_cast<int>(iVersion)))
    {
        Tevra_EntityRecord::Refuse(rxStream);
        return false;
    }
    Tevra_GlassRecord xRecord;
    rxStream >> xRecord.m_xPane.m_fWidth >> xRecord.m_xPane.m_fHeight >> xRecord.m_xPane.m_xOrientation >>
        xRecord.m_xPane.m_xOrigin >> xRecord.m_uColour;
    for (f32& rfU : xRecord.m_afU)
        rxStream >> rfU;
    for (f32& rfV : xRecord.m_afV)
        rxStream >> rfV;
    // A new record starts with value 1, so it is put to 0 here for the older versions, which carry
    // none.
    xRecord.m_iGlassValue = 0;
    if (iVersion >= FIRST_VERSION_WITH_VALUE)
        rxStream >> xRecord.m_iGlassValue;
    rxStream >> xRecord.m_xTextureName;
    // One check covers all the reads above; until it passes, the fields are only in the local
    // record.
    if (Tevra_EntityRecord::IsRefused(rxStream))
        return false;
    *this = xRecord;
    return true;
}
