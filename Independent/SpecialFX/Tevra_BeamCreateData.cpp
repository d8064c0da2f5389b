/*
 * Turns a beam-creation record into bytes and back; both directions go through the fields in the
 * same order, so a change to Write needs the matching change in Read and in BYTES.
 */
#include "Independent/SpecialFX/Tevra_BeamCreateData.h"

#include "Independent/Core/Tevra_RecordBytes.h"

#include <cmath>

namespace
{
void WriteVector(Tevra_RecordWriter& rxWriter, const Tevra_Vector_3& xVector)
{
    rxWriter.WriteF32(xVector.x);
    rxWriter.WriteF32(xVector.y);
    rxWriter.WriteF32(xVector.z);
}

bool ReadVector(Tevra_RecordReader& rxReader, Tevra_Vector_3& rxVector)
{
    rxVector.x = rxReader.ReadF32();
    rxVector.y = rxReader.ReadF32();
    rxVector.z = rxReader.ReadF32();
    return std::isfinite(rxVector.x) && std::isfinite(rxVector.y) && std::isfinite(rxVector.z);
}
} // namespace

void Tevra_BeamCreateData::Write(Tevra_RecordWriter& rxWriter) const
{
    WriteVector(rxWriter, m_xStart);
    WriteVector(rxWriter, m_xEnd);
    m_xTemplate.Write(rxWriter);
    rxWriter.WriteF32(m_fFadeRate);
}

bool Tevra_BeamCreateData::Read(Tevra_RecordReader& rxReader)
{
    bool bGood = ReadVector(rxReader, m_xStart);
    // The read stands to the left of &&, so it runs even after a bad start point and the fields
    // after it stay in step.
    bGood = ReadVector(rxReader, m_xEnd) && bGood;
    bGood = m_xTemplate.Read(rxReader) && bGood;
    m_fFadeRate = rxReader.ReadF32();
    return bGood && std::isfinite(m_fFadeRate) && !rxReader.Failed() && rxReader.IsAtEnd();
}
