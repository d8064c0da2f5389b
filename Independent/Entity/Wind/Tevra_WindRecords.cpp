/*
 * Packs one wind update into a message and reads it back. Both directions start with strength,
 * active flag and position and then branch on m_eKind, which is not sent, so the receiver must set
 * it before calling Read. A change to the order or width of a field has to be made in both
 * methods.
 */
#include "Independent/Entity/Wind/Tevra_WindRecords.h"

#include <cmath>
#include <initializer_list>

// The common part is 20 bytes; a point adds 4, a directional source 12 and a volume 12 + 24,
// giving 24, 32 and 56 bytes.
void Tevra_WindUpdate::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteF32(m_fStrength);
    rxWriter.WriteU8(m_bActive ? 1 : 0);
    // Pads the flag to four bytes, so the position starts at offset 8.
    rxWriter.WriteZeros(3);
    rxWriter.WriteF32(m_xPosition.x);
    rxWriter.WriteF32(m_xPosition.y);
    rxWriter.WriteF32(m_xPosition.z);
    if (m_eKind == POINT)
    {
        rxWriter.WriteF32(m_fRadius);
        return;
    }
    rxWriter.WriteF32(m_xDirection.x);
    rxWriter.WriteF32(m_xDirection.y);
    rxWriter.WriteF32(m_xDirection.z);
    if (m_eKind == VOLUME)
        for (f32 fValue : {m_xBox.MinX, m_xBox.MaxX, m_xBox.MinY, m_xBox.MaxY, m_xBox.MinZ, m_xBox.MaxZ})
            rxWriter.WriteF32(fValue);
}

bool Tevra_WindUpdate::Read(Tevra_RecordReader& rxReader)
{
    // Decoding into a separate object leaves this one unchanged when the message is refused.
    Tevra_WindUpdate xRead;
    xRead.m_eKind = m_eKind;
    xRead.m_fStrength = rxReader.ReadF32();
    xRead.m_bActive = rxReader.ReadU8() != 0;
    rxReader.Skip(3);
    xRead.m_xPosition.x = rxReader.ReadF32();
    xRead.m_xPosition.y = rxReader.ReadF32();
    xRead.m_xPosition.z = rxReader.ReadF32();
    bool bNumbers = std::isfinite(xRead.m_fStrength);
    if (m_eKind == POINT)
        xRead.m_fRadius = rxReader.ReadF32();
    else
    {
        xRead.m_xDirection.x = rxReader.ReadF32();
        xRead.m_xDirection.y = rxReader.ReadF32();
        xRead.m_xDirection.z = rxReader.ReadF32();
    }
    if (m_eKind == VOLUME)
        for (f32* pfValue : {&xRead.m_xBox.MinX, &xRead.m_xBox.MaxX, &xRead.m_xBox.MinY, &xRead.m_xBox.MaxY,
                             &xRead.m_xBox.MinZ, &xRead.m_xBox.MaxZ})
            *pfValue = rxReader.ReadF32();
    for (f32 fValue : {xRead.m_xPosition.x, xRead.m_xPosition.y, xRead.m_xPosition.z, xRead.m_fRadius,
                       xRead.m_xDirection.x, xRead.m_xDirection.y, xRead.m_xDirection.z})
        bNumbers = bNumbers && std::isfinite(fValue);
    // Failed catches a short message and IsAtEnd a long one: a 56-byte volume message read as
    // directional has 24 bytes left over and is refused.
    if (rxReader.Failed() || !rxReader.IsAtEnd() || !bNumbers)
        return false;
    *this = xRead;
    return true;
}
