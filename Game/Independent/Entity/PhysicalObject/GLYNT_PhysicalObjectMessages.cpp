/*
 * Turns three message records into bytes and back, one field after another. Each Read takes the
 * fields in the order its Write put them, so a change to one must be made in the other. The fields
 * are assigned before the final check, so a record is usable only when its Read returned true.
 */
#include "Game/Independent/Entity/PhysicalObject/GLYNT_PhysicalObjectMessages.h"

void GLYNT_PhysicalObject_AmountData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteF32(m_fAmount);
}

bool GLYNT_PhysicalObject_AmountData::Read(Tevra_RecordReader& rxReader)
{
    m_fAmount = rxReader.ReadF32();
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

void GLYNT_PhysicalObject_ResistanceData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteS32(m_iResistance);
}

bool GLYNT_PhysicalObject_ResistanceData::Read(Tevra_RecordReader& rxReader)
{
    m_iResistance = rxReader.ReadS32();
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

void GLYNT_PhysicalObject_PlaceAtData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteF32(m_xPosition.x);
    rxWriter.WriteF32(m_xPosition.y);
    rxWriter.WriteF32(m_xPosition.z);
    rxWriter.WriteF32(m_fHeading);
}

bool GLYNT_PhysicalObject_PlaceAtData::Read(Tevra_RecordReader& rxReader)
{
    m_xPosition.x = rxReader.ReadF32();
    m_xPosition.y = rxReader.ReadF32();
    m_xPosition.z = rxReader.ReadF32();
    m_fHeading = rxReader.ReadF32();
    return !rxReader.Failed() && rxReader.IsAtEnd();
}
