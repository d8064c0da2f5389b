/*
 * Turns the static object's update, create and replace records into bytes and back. Each reader
 * must take fields and padding in exactly the order and widths its writer uses, since nothing in
 * the bytes names a field.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_StaticObjectRecords.h"

void GLYNT_StaticObject_UpdateData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(0);
    rxWriter.WriteZeros(4);
    m_xObject.Write(rxWriter);
}

bool GLYNT_StaticObject_UpdateData::ReadPart(Tevra_RecordReader& rxReader)
{
    // The two leading words are written as 0 and their values are ignored.
    rxReader.ReadU32();
    rxReader.ReadU32();
    return m_xObject.Read(rxReader) && !rxReader.Failed();
}

void GLYNT_StaticObject_CreateData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(0);
    rxWriter.WriteZeros(4);
    m_xObject.Write(rxWriter);
    rxWriter.WriteZeros(4);
    rxWriter.WriteU32(m_uExplosionType);
    rxWriter.WriteU8(m_bAimAssistZone ? 1 : 0);
    // Pads the flag byte to a full word; the reader skips these as 1 + 2 bytes.
    rxWriter.WriteZeros(3);
}

bool GLYNT_StaticObject_CreateData::ReadPart(Tevra_RecordReader& rxReader)
{
    rxReader.ReadU32();
    rxReader.ReadU32();
    m_xObject.Read(rxReader);
    rxReader.ReadU32();
    m_uExplosionType = rxReader.ReadU32();
    m_bAimAssistZone = rxReader.ReadU8() != 0;
    rxReader.ReadU8();
    rxReader.ReadU16();
    return !rxReader.Failed();
}

void GLYNT_StaticObject_ReplaceData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(m_uShapeID);
    rxWriter.WriteU32(m_uAnimID);
    rxWriter.WriteU8(m_bInstant ? 1 : 0);
    rxWriter.WriteZeros(3);
}

bool GLYNT_StaticObject_ReplaceData::Read(Tevra_RecordReader& rxReader)
{
    m_uShapeID = rxReader.ReadU32();
    m_uAnimID = rxReader.ReadU32();
    m_bInstant = rxReader.ReadU8() != 0;
    rxReader.ReadU8();
    rxReader.ReadU16();
    // Bytes left over after the 12 expected also make the record fail.
    return !rxReader.Failed() && rxReader.IsAtEnd();
}
