/*
 * Puts a pickup's create data and position update into message bytes and takes them back in the
 * same field order, where a read succeeds only if no field ran short and no bytes are left over,
 * so a record of another size fails.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_PickupRecords.h"

void GLYNT_Pickup_CreateData::Write(Tevra_RecordWriter& rxWriter) const
{
    m_xStatic.Write(rxWriter);
    rxWriter.WriteS32(m_iItemType);
    rxWriter.WriteF32(m_fLifetime);
}

bool GLYNT_Pickup_CreateData::Read(Tevra_RecordReader& rxReader)
{
    m_xStatic.ReadPart(rxReader);
    m_iItemType = rxReader.ReadS32();
    m_fLifetime = rxReader.ReadF32();
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

void GLYNT_Pickup_UpdateData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteF32(m_xPosition.x);
    rxWriter.WriteF32(m_xPosition.y);
    rxWriter.WriteF32(m_xPosition.z);
}

bool GLYNT_Pickup_UpdateData::Read(Tevra_RecordReader& rxReader)
{
    m_xPosition.x = rxReader.ReadF32();
    m_xPosition.y = rxReader.ReadF32();
    m_xPosition.z = rxReader.ReadF32();
    return !rxReader.Failed() && rxReader.IsAtEnd();
}
