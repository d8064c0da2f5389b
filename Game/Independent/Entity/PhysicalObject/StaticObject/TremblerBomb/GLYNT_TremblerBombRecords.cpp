/*
 * Writes and reads the bomb's two network records field by field, in the same order both ways.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/TremblerBomb/GLYNT_TremblerBombRecords.h"

void GLYNT_TremblerBomb_CreateData::Write(Tevra_RecordWriter& rxWriter) const
{
    m_xStatic.Write(rxWriter);
    // Pads 80 - 76 = 4 bytes with zeros, which Read skips.
    rxWriter.WriteZeros(SIZE - GLYNT_StaticObject_CreateData::SIZE);
}

bool GLYNT_TremblerBomb_CreateData::Read(Tevra_RecordReader& rxReader)
{
    m_xStatic.ReadPart(rxReader);
    rxReader.Skip(SIZE - GLYNT_StaticObject_CreateData::SIZE);
    // Too short a record fails the reader and too long a one is not at its end.
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

void GLYNT_TremblerBomb_UpdateData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteF32(m_xPosition.x);
    rxWriter.WriteF32(m_xPosition.y);
    rxWriter.WriteF32(m_xPosition.z);
}

bool GLYNT_TremblerBomb_UpdateData::Read(Tevra_RecordReader& rxReader)
{
    m_xPosition.x = rxReader.ReadF32();
    m_xPosition.y = rxReader.ReadF32();
    m_xPosition.z = rxReader.ReadF32();
    return !rxReader.Failed() && rxReader.IsAtEnd();
}
