/*
 * Packs an order's id and point into a fixed record and unpacks it again, with both directions
 * going through the fields in the same order, while the sanity test of the point is a separate
 * call for the receiver.
 */
#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Message_VoiceCommand.h"

#include "Independent/Core/Tevra_RecordBytes.h"

#include <cmath>

bool GLYNT_Message_VoiceCommand::Read(const u8* pucData, u32 uSize)
{
    if (!pucData || uSize != SIZE)
        return false;
    Tevra_RecordReader xReader(pucData, uSize);
    const u32 uCommand = xReader.ReadU32();
    const f32 fX = xReader.ReadF32();
    const f32 fY = xReader.ReadF32();
    const f32 fZ = xReader.ReadF32();
    if (xReader.Failed())
        return false;
    m_uCommand = uCommand;
    m_xPoint = Tevra_Vector_3(fX, fY, fZ);
    return true;
}

void GLYNT_Message_VoiceCommand::Write(u8* pucData) const
{
    Tevra_RecordWriter xWriter(pucData, SIZE);
    xWriter.WriteU32(m_uCommand);
    xWriter.WriteF32(m_xPoint.x);
    xWriter.WriteF32(m_xPoint.y);
    xWriter.WriteF32(m_xPoint.z);
}

bool GLYNT_Message_VoiceCommand::IsPointSound() const
{
    // A NaN compares false with the limit, so isfinite has to catch it.
    for (const f32 fValue : {m_xPoint.x, m_xPoint.y, m_xPoint.z})
        if (!std::isfinite(fValue) || std::fabs(fValue) > WORLD_LIMIT)
            return false;
    return true;
}
