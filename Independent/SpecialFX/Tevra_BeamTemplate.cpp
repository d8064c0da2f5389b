/*
 * Writes and reads a beam template as a fixed sequence of 32-bit words; Read fills the fields as
 * it goes and tells only at the end whether the bytes sufficed and the floats were finite, so on
 * false the template holds partly bad values and must be dropped.
 */
#include "Independent/SpecialFX/Tevra_BeamTemplate.h"

#include "Independent/Core/Tevra_RecordBytes.h"

#include <cmath>

namespace
{
void WriteColour(Tevra_RecordWriter& rxWriter, const f32 (&afColour)[4])
{
    for (f32 f : afColour)
        rxWriter.WriteF32(f);
}

// Takes all four words even when one of them is not finite, so the reader is left at the start of
// the next field.
bool ReadColour(Tevra_RecordReader& rxReader, f32 (&afColour)[4])
{
    bool bFinite = true;
    for (f32& rf : afColour)
    {
        rf = rxReader.ReadF32();
        bFinite = bFinite && std::isfinite(rf);
    }
    return bFinite;
}
} // namespace

void Tevra_BeamTemplate::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteF32(m_fWidthFullLife);
    rxWriter.WriteF32(m_fWidthEndOfLife);
    rxWriter.WriteF32(m_fStartSpeed);
    rxWriter.WriteF32(m_fEndSpeed);
    rxWriter.WriteF32(m_fFadeRate);
    rxWriter.WriteU32(m_uTileKey);
    rxWriter.WriteS32(iTileHandle);
    WriteColour(rxWriter, m_afStartColourFullLife);
    WriteColour(rxWriter, m_afEndColourFullLife);
    WriteColour(rxWriter, m_afStartColourEndOfLife);
    WriteColour(rxWriter, m_afEndColourEndOfLife);
}

bool Tevra_BeamTemplate::Read(Tevra_RecordReader& rxReader)
{
    m_fWidthFullLife = rxReader.ReadF32();
    m_fWidthEndOfLife = rxReader.ReadF32();
    m_fStartSpeed = rxReader.ReadF32();
    m_fEndSpeed = rxReader.ReadF32();
    m_fFadeRate = rxReader.ReadF32();
    m_uTileKey = rxReader.ReadU32();
    iTileHandle = rxReader.ReadS32();
    // The tile key and handle are integers, for which every bit pattern is a number, so they have
    // no part in this check.
    bool bFinite = std::isfinite(m_fWidthFullLife) && std::isfinite(m_fWidthEndOfLife) &&
                   std::isfinite(m_fStartSpeed) && std::isfinite(m_fEndSpeed) && std::isfinite(m_fFadeRate);
    // ReadColour comes first in each && so that it still runs once bFinite is false.
    bFinite = ReadColour(rxReader, m_afStartColourFullLife) && bFinite;
    bFinite = ReadColour(rxReader, m_afEndColourFullLife) && bFinite;
    bFinite = ReadColour(rxReader, m_afStartColourEndOfLife) && bFinite;
    bFinite = ReadColour(rxReader, m_afEndColourEndOfLife) && bFinite;
    return !rxReader.Failed() && bFinite;
}
