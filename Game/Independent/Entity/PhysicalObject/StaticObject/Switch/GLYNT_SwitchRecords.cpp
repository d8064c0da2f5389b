/*
 * Lays out the switch's two network records field by field. Each Read takes the fields in the
 * order its Write puts them, so a change to one needs the same change in the other and in SIZE.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Switch/GLYNT_SwitchRecords.h"

void GLYNT_Switch_UpdateData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(0);
    rxWriter.WriteZeros(4);
    m_xObject.Write(rxWriter);
    rxWriter.WriteF32(m_fTimeSinceUse);
    rxWriter.WriteU32(m_uSwitchFlags);
}

bool GLYNT_Switch_UpdateData::Read(Tevra_RecordReader& rxReader)
{
    // Read only to move past the first 8 bytes; their values are not checked.
    rxReader.ReadU32();
    rxReader.ReadU32();
    m_xObject.Read(rxReader);
    m_fTimeSinceUse = rxReader.ReadF32();
    m_uSwitchFlags = rxReader.ReadU32();
    // A short record fails the first test, a long one the second. The fields may be overwritten by
    // then, so callers must drop the result on false.
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

void GLYNT_Switch_CreateData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(0);
    // 4 + 8 + 4 + 1 + 3 puts the object state at byte 20.
    rxWriter.WriteZeros(8);
    rxWriter.WriteU32(m_uExplosionType);
    rxWriter.WriteU8(m_bAimAssistZone ? 1 : 0);
    rxWriter.WriteZeros(3);
    m_xObject.Write(rxWriter);
    rxWriter.WriteF32(m_fTimeSinceUse);
    rxWriter.WriteU32(m_uSwitchFlags);
    rxWriter.WriteU32(m_auSounds[0]);
    rxWriter.WriteU32(m_auSounds[1]);
}

bool GLYNT_Switch_CreateData::Read(Tevra_RecordReader& rxReader)
{
    rxReader.ReadU32();
    rxReader.ReadU32();
    rxReader.ReadU32();
    m_uExplosionType = rxReader.ReadU32();
    m_bAimAssistZone = rxReader.ReadU8() != 0;
    // One byte and two more skip the three reserved ones.
    rxReader.ReadU8();
    rxReader.ReadU16();
    m_xObject.Read(rxReader);
    m_fTimeSinceUse = rxReader.ReadF32();
    m_uSwitchFlags = rxReader.ReadU32();
    m_auSounds[0] = rxReader.ReadU32();
    m_auSounds[1] = rxReader.ReadU32();
    return !rxReader.Failed() && rxReader.IsAtEnd();
}
