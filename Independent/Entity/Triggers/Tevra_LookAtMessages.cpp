/*
 * Turns the two look-at messages into bytes and back, field by field. Nothing in the data names a
 * field, so each Write and its Read must keep the same order and widths. Received messages come in
 * through ReadMessage, where ReadWhole accepts only data that the record fills to its end.
 */
#include "Independent/Entity/Triggers/Tevra_LookAtMessages.h"

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Network/Tevra_Message.h"

namespace
{
// A byte field and its three bytes of padding.
void WriteFlag(Tevra_RecordWriter& rxWriter, bool bValue)
{
    rxWriter.WriteU8(bValue ? 1 : 0);
    rxWriter.WriteZeros(3);
}

bool ReadFlag(Tevra_RecordReader& rxReader)
{
    const u8 uValue = rxReader.ReadU8();
    rxReader.Skip(3);
    // Any non-zero byte counts as true, though WriteFlag writes only 0 or 1.
    return uValue != 0;
}

void WriteVector(Tevra_RecordWriter& rxWriter, const Tevra_Vector_3& xVector)
{
    rxWriter.WriteF32(xVector.x);
    rxWriter.WriteF32(xVector.y);
    rxWriter.WriteF32(xVector.z);
}

Tevra_Vector_3 ReadVector(Tevra_RecordReader& rxReader)
{
    // Separate locals fix the order x, y, z. As constructor arguments the three reads could run in
    // any order, because C++ leaves that open.
    const f32 fX = rxReader.ReadF32();
    const f32 fY = rxReader.ReadF32();
    const f32 fZ = rxReader.ReadF32();
    return Tevra_Vector_3(fX, fY, fZ);
}

// Reads the record from a message whose data holds exactly it.
template <class T> bool ReadWhole(T& rxRecord, const Tevra_Message& xMessage)
{
    // The size is tested before anything is read, so a message of the wrong size leaves the record
    // untouched.
    if (xMessage.GetDataSize() != T::DATA_BYTES)
        return false;
    Tevra_RecordReader xReader(static_cast<const u8*>(xMessage.GetConstData()), xMessage.GetDataSize());
    rxRecord.Read(xReader);
    return !xReader.Failed() && xReader.IsAtEnd();
}
} // namespace

void Tevra_LookAtSetupMessage::Write(Tevra_RecordWriter& rxWriter) const
{
    // The fields add up to DATA_BYTES: four flags of 4 bytes, five single floats, the player
    // number and two vectors of 12 bytes give 16 + 20 + 4 + 24 = 64.
    WriteFlag(rxWriter, m_bActive);
    rxWriter.WriteF32(m_fMaxDistance);
    rxWriter.WriteF32(m_fMinDistance);
    WriteFlag(rxWriter, m_bUseScreenArea);
    rxWriter.WriteF32(m_fValueA);
    rxWriter.WriteF32(m_fValueB);
    WriteFlag(rxWriter, m_bLineOfSight);
    rxWriter.WriteF32(m_fFacingCosine);
    WriteFlag(rxWriter, m_bZoomScaling);
    rxWriter.WriteS32(m_iWho);
    WriteVector(rxWriter, m_xPosition);
    WriteVector(rxWriter, m_xFacingDirection);
}

void Tevra_LookAtSetupMessage::Read(Tevra_RecordReader& rxReader)
{
    m_bActive = ReadFlag(rxReader);
    // The maximum comes before the minimum, as in Write. Swapping them on one side would exchange
    // the ends of the range without failing the size check.
    m_fMaxDistance = rxReader.ReadF32();
    m_fMinDistance = rxReader.ReadF32();
    m_bUseScreenArea = ReadFlag(rxReader);
    m_fValueA = rxReader.ReadF32();
    m_fValueB = rxReader.ReadF32();
    m_bLineOfSight = ReadFlag(rxReader);
    m_fFacingCosine = rxReader.ReadF32();
    m_bZoomScaling = ReadFlag(rxReader);
    m_iWho = rxReader.ReadS32();
    m_xPosition = ReadVector(rxReader);
    m_xFacingDirection = ReadVector(rxReader);
}

bool Tevra_LookAtSetupMessage::ReadMessage(const Tevra_Message& xMessage)
{
    return ReadWhole(*this, xMessage);
}

void Tevra_LookAtCountChangeMessage::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteS32(m_iOldCount);
    rxWriter.WriteS32(m_iNewCount);
}

void Tevra_LookAtCountChangeMessage::Read(Tevra_RecordReader& rxReader)
{
    m_iOldCount = rxReader.ReadS32();
    m_iNewCount = rxReader.ReadS32();
}

bool Tevra_LookAtCountChangeMessage::ReadMessage(const Tevra_Message& xMessage)
{
    return ReadWhole(*this, xMessage);
}
