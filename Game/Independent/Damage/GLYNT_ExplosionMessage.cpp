/*
 * Turns an explosion record into seven four-byte fields and back. Write and Read must keep the
 * same field order, because the bytes carry nothing to tell one field from another.
 */
#include "Game/Independent/Damage/GLYNT_ExplosionMessage.h"

#include "Game/Independent/Damage/GLYNT_ExplosionType.h"
#include "Independent/Core/Tevra_RecordBytes.h"

#include <cmath>

namespace
{
bool IsFinite(const Tevra_Vector_3& xVector)
{
    return std::isfinite(xVector.x) && std::isfinite(xVector.y) && std::isfinite(xVector.z);
}

Tevra_Vector_3 ReadVector(Tevra_RecordReader& xReader)
{
    Tevra_Vector_3 xVector;
    xVector.x = xReader.ReadF32();
    xVector.y = xReader.ReadF32();
    xVector.z = xReader.ReadF32();
    return xVector;
}

void WriteVector(Tevra_RecordWriter& xWriter, const Tevra_Vector_3& xVector)
{
    xWriter.WriteF32(xVector.x);
    xWriter.WriteF32(xVector.y);
    xWriter.WriteF32(xVector.z);
}
} // namespace

void GLYNT_ExplosionMessageRecord::Write(Tevra_RecordWriter& xWriter) const
{
    WriteVector(xWriter, m_xPosition);
    WriteVector(xWriter, m_xDirection);
    xWriter.WriteS32(m_iExplosionType);
}

bool GLYNT_ExplosionMessageRecord::Read(Tevra_RecordReader& xReader)
{
    // All fields go into locals first, so a refused record leaves the members as they were.
    const Tevra_Vector_3 xPosition = ReadVector(xReader);
    const Tevra_Vector_3 xDirection = ReadVector(xReader);
    const s32 iType = xReader.ReadS32();
    // The type is checked while still signed, so -1 is refused here instead of turning into a huge
    // index later.
    if (xReader.Failed() || !IsFinite(xPosition) || !IsFinite(xDirection) || !IsValidExplosionType(iType))
        return false;
    m_xPosition = xPosition;
    m_xDirection = xDirection;
    m_iExplosionType = iType;
    return true;
}
