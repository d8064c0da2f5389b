/*
 * Turns the lamp records into bytes and back, field by field in a fixed order, so each Write and
 * its reader must change together. The lamp's state also heads the create record and the advanced
 * state record; its ReadPart therefore does not ask for the end of the data, and the outer Read
 * checks that nothing is left over.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Light/GLYNT_LightRecords.h"

void GLYNT_Light_UpdateData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(0);
    rxWriter.WriteZeros(4);
    m_xLight.Write(rxWriter);
}

bool GLYNT_Light_UpdateData::ReadPart(Tevra_RecordReader& rxReader)
{
    rxReader.Skip(8);
    return m_xLight.ReadPart(rxReader) && !rxReader.Failed();
}

void GLYNT_Light_CreateData::Write(Tevra_RecordWriter& rxWriter) const
{
    m_xState.Write(rxWriter);
    rxWriter.WriteZeros(4);
    rxWriter.WriteU32(m_uExplosionType);
    rxWriter.WriteU8(m_bAimAssistZone ? 1 : 0);
    rxWriter.WriteZeros(3);
}

bool GLYNT_Light_CreateData::Read(Tevra_RecordReader& rxReader)
{
    if (!m_xState.ReadPart(rxReader))
        return false;
    rxReader.Skip(4);
    m_uExplosionType = rxReader.ReadU32();
    m_bAimAssistZone = rxReader.ReadU8() != 0;
    rxReader.Skip(3);
    // The reads above are not checked one by one; a failure is asked for once, here. Fields may
    // already have changed when false is returned, so the data counts only on true.
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

void GLYNT_AdvancedLight_UpdateData::Write(Tevra_RecordWriter& rxWriter) const
{
    m_xState.Write(rxWriter);
    rxWriter.WriteU8(m_bOn ? 1 : 0);
    rxWriter.WriteZeros(3);
}

bool GLYNT_AdvancedLight_UpdateData::Read(Tevra_RecordReader& rxReader)
{
    if (!m_xState.ReadPart(rxReader))
        return false;
    // Only bit 0 counts: a byte of 3 reads as on, a byte of 2 as off.
    m_bOn = (rxReader.ReadU8() & 1) != 0;
    rxReader.Skip(3);
    return !rxReader.Failed() && rxReader.IsAtEnd();
}

void GLYNT_AdvancedLight_CreateData::Write(Tevra_RecordWriter& rxWriter) const
{
    m_xLight.Write(rxWriter);
    m_xAdvanced.Write(rxWriter);
    rxWriter.WriteU32(0);
    rxWriter.WriteZeros(8);
    rxWriter.WriteU32(m_uExplosionType);
    rxWriter.WriteU8(m_bAimAssistZone ? 1 : 0);
    rxWriter.WriteZeros(3);
}

bool GLYNT_AdvancedLight_CreateData::Read(Tevra_RecordReader& rxReader)
{
    if (!m_xLight.ReadPart(rxReader) || !m_xAdvanced.Read(rxReader))
        return false;
    // The game word and the reserved bytes, 4 + 8 = 12, which brings the reader to 112 + 136 + 12
    // = 260, the explosion type.
    rxReader.Skip(12);
    m_uExplosionType = rxReader.ReadU32();
    m_bAimAssistZone = rxReader.ReadU8() != 0;
    rxReader.Skip(3);
    return !rxReader.Failed() && rxReader.IsAtEnd();
}
