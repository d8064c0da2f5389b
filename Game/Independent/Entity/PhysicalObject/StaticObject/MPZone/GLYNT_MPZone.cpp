/*
 * Supplies what the multiplayer zone kinds share: the test of whether a zone plays in the current
 * game, the point-in-volume test, and the readers and writers of the common level record and
 * create data. The level record goes through a chunk stream and the create data through a record
 * reader and writer; both are plain field sequences, so a Write and its Read have to change
 * together. The hooks are one table for all zones and are null until installed, so a caller tests
 * a pointer before using it.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_MPZone.h"

#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"

namespace
{
GLYNT_MPZone::Hooks s_xHooks;
} // namespace

// Replaces the whole table by copy. To add one hook to those already installed, start from
// GetHooks() and pass the rest back, or they return to null.
void GLYNT_MPZone::SetHooks(const Hooks& xHooks)
{
    s_xHooks = xHooks;
}

const GLYNT_MPZone::Hooks& GLYNT_MPZone::GetHooks()
{
    return s_xHooks;
}

// The 0 for an unknown type is also what makes the level record's Read refuse it, so a new kind
// needs its case here before its records can load.
u16 GLYNT_MPZone::GetClassificationForZoneType(u32 eZoneType)
{
    switch (eZoneType)
    {
    case GLYNT_MPZONE_TYPE_BOMBSITE:
        return GLYNTEntityClass_MPSabotageZone;
    case GLYNT_MPZONE_TYPE_SPAWN:
        return GLYNTEntityClass_MPSpawnZone;
    case GLYNT_MPZONE_TYPE_FLAGBAY:
        return GLYNTEntityClass_MPFlagBay;
    case GLYNT_MPZONE_TYPE_HILL:
        return GLYNTEntityClass_MPHillZone;
    default:
        return 0;
    }
}

bool GLYNT_MPZone::IsActiveForMask(u32 uGameTypeMask)
{
    const s32 eGameType = GLYNT_GameContext::GetGameTypeID();
    // The range is tested before the shift below, because shifting a 32-bit value by a negative
    // count or by 32 and more is undefined. A mask of 2552 has bits 3 to 8 and 11 set, so it
    // passes in game type 3 and fails in game type 9.
    if (eGameType < 0 || eGameType >= 32 || eGameType == GLYNT_GAME_TYPE_SINGLEPLAYER)
        return false;
    return (uGameTypeMask & (1u << eGameType)) != 0;
}

bool GLYNT_MPZone::IsPointInZone(const Tevra_Vector_3& xCentre, f32 fRadius, const std::vector<GLYNT_MPZoneBox>& rxBoxes,
                                 const Tevra_Vector_3& xPoint)
{
    // A radius of 0.01 or less switches the sphere off and leaves the boxes alone to make up the
    // volume.
    if (fRadius > MIN_RADIUS)
    {
        const Tevra_Vector_3 xOffset(xPoint.x - xCentre.x, xPoint.y - xCentre.y, xPoint.z - xCentre.z);
        // Squares are compared, which saves the root. With radius 1.5 the limit is 2.25, so a
        // point exactly 1.5 away is outside the sphere.
        if (xOffset.DotProduct(xOffset) < fRadius * fRadius)
            return true;
    }
    for (const GLYNT_MPZoneBox& rxBox : rxBoxes)
    {
        if (rxBox.Contains(xPoint))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_MPZoneBox
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_MPZoneBox::Contains(const Tevra_Vector_3& xPoint) const
{
    Tevra_Vector_3 xLocal = xPoint;
    // For a unit quaternion w of 1 means no turn, so such a box is tested directly in world
    // coordinates.
    if (m_xRotation.w != 1.0f)
    {
        const Tevra_Vector_3 xCentre = m_xBounds.GetCentre();
        const Tevra_Vector_3 xOffset(xPoint.x - xCentre.x, xPoint.y - xCentre.y, xPoint.z - xCentre.z);
        // The conjugate of a unit quaternion is its inverse. Turning the point back instead of the
        // box keeps the test a plain comparison of bounds: a box centred on the origin with X
        // -4..4 and Z -1..1, turned 90 degrees about Y, holds the point (0, 0, 3), because it
        // turns back to 3 or -3 on X and 0 on Z.
        const Tevra_Vector_3 xTurned = Tevra_Maths::Conjugate(m_xRotation).Rotate(xOffset);
        xLocal = Tevra_Vector_3(xCentre.x + xTurned.x, xCentre.y + xTurned.y, xCentre.z + xTurned.z);
    }
    return m_xBounds.MinX <= xLocal.x && xLocal.x <= m_xBounds.MaxX && m_xBounds.MinY <= xLocal.y &&
           xLocal.y <= m_xBounds.MaxY && m_xBounds.MinZ <= xLocal.z && xLocal.z <= m_xBounds.MaxZ;
}

void GLYNT_MPZoneBox::Write(Tevra_RecordWriter& rxWriter) const
{
    for (const f32 fValue : {m_xBounds.MinX, m_xBounds.MaxX, m_xBounds.MinY, m_xBounds.MaxY, m_xBounds.MinZ,
                             m_xBounds.MaxZ, m_xRotation.x, m_xRotation.y, m_xRotation.z, m_xRotation.w})
        rxWriter.WriteF32(fValue);
}

void GLYNT_MPZoneBox::Read(Tevra_RecordReader& rxReader)
{
    // The order is that of Write, minimum and maximum side by side for each axis. A short message
    // is not noticed here, so the caller has to ask the reader whether it failed.
    for (f32* pfValue : {&m_xBounds.MinX, &m_xBounds.MaxX, &m_xBounds.MinY, &m_xBounds.MaxY, &m_xBounds.MinZ,
                         &m_xBounds.MaxZ, &m_xRotation.x, &m_xRotation.y, &m_xRotation.z, &m_xRotation.w})
        *pfValue = rxReader.ReadF32();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_MPZone_ChunkData
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_MPZone_ChunkData::Write(Tevra_Chunk_Stream& rxCursor) const
{
    // The current version is written whatever m_uVersion holds, so a record read as version 0 is
    // saved as version 1 with a box count of 0.
    rxCursor << CURRENT_VERSION << m_eZoneType << m_uGameTypeMask << m_fRadius << static_cast<u32>(m_xBoxes.size());
    for (const GLYNT_MPZoneBox& rxBox : m_xBoxes)
    {
        const Tevra_BoundingBox& rxB = rxBox.m_xBounds;
        const Tevra_Quat& rxQ = rxBox.m_xRotation;
        rxCursor << rxB.MinX << rxB.MaxX << rxB.MinY << rxB.MaxY << rxB.MinZ << rxB.MaxZ << rxQ.x << rxQ.y << rxQ.z
                 << rxQ.w;
    }
}

bool GLYNT_MPZone_ChunkData::Read(Tevra_Chunk_Stream& rxCursor)
{
    // Cleared before anything can fail, so an object that is read again does not keep the boxes of
    // its earlier record.
    m_xBoxes.clear();
    rxCursor >> m_uVersion;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return false;
    if (!Tevra_InputRefusal::Verify(m_uVersion <= CURRENT_VERSION, "unrecognised chunk buffer version. (%u)",
                                    static_cast<unsigned>(m_uVersion)))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return false;
    }
    // Stays 0 for a version 0 record, which has no count word, and the zone then has no boxes.
    u32 uCount = 0;
    rxCursor >> m_eZoneType >> m_uGameTypeMask >> m_fRadius;
    if (m_uVersion >= 1)
        rxCursor >> uCount;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return false;
    if (!Tevra_InputRefusal::Verify(GLYNT_MPZone::GetClassificationForZoneType(m_eZoneType) != 0,
                                    "Invalid zone type (%u)", static_cast<unsigned>(m_eZoneType)) ||
        !Tevra_EntityRecord::CheckCount(rxCursor, uCount, GLYNT_MPZoneBox::SIZE, "zone box"))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return false;
    }
    m_xBoxes.resize(uCount);
    for (GLYNT_MPZoneBox& rxBox : m_xBoxes)
    {
        Tevra_BoundingBox& rxB = rxBox.m_xBounds;
        Tevra_Quat& rxQ = rxBox.m_xRotation;
        rxCursor >> rxB.MinX >> rxB.MaxX >> rxB.MinY >> rxB.MaxY >> rxB.MinZ >> rxB.MaxZ >> rxQ.x >> rxQ.y >> rxQ.z >>
            rxQ.w;
    }
    // The boxes are already resized and filled when this is asked, so after false their values are
    // not to be used.
    return !Tevra_EntityRecord::IsRefused(rxCursor);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_MPZone_CreateData
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_MPZone_CreateData::Write(Tevra_RecordWriter& rxWriter) const
{
    m_xStatic.Write(rxWriter);
    rxWriter.WriteU32(m_uGameTypeMask);
    rxWriter.WriteF32(m_fRadius);
}

// Does not ask for the end of the message, since the kind's own fields follow; the kind's Read
// does that after its last field.
bool GLYNT_MPZone_CreateData::ReadPart(Tevra_RecordReader& rxReader)
{
    if (!m_xStatic.ReadPart(rxReader))
        return false;
    m_uGameTypeMask = rxReader.ReadU32();
    m_fRadius = rxReader.ReadF32();
    return !rxReader.Failed();
}
