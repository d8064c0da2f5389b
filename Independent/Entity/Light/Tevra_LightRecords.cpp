/*
 * Stores and loads the parameters a light is made of: colour, range, brightness, clip box, corona
 * and flags. RegisterFields describes their places in the network message, Write and Read handle
 * the same block as bytes, and WriteChunk and ReadChunk handle the versioned saved record. The
 * byte form and the saved form order the fields differently, so a new field has to be placed in
 * each of them. Both readers fill a local object and copy it over the members only on success.
 */
#include "Independent/Entity/Light/Tevra_LightRecords.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_NetMsg.h"

#include <cmath>
#include <initializer_list>

// Offsets count from the start of the whole light data, where this block begins at byte 56. They
// must match the order in Write: range, colour and brightness at 56 to 72, the box at 76 to 96,
// then corona size, texture and flags.
void Tevra_LightParameters::RegisterFields(Tevra_NetMsg& rxLayout)
{
    for (u32 uOffset = 56; uOffset < 76; uOffset += 4)
        rxLayout.RegisterField(Tevra_FieldType_float, uOffset, 32, 1, Tevra_Threshold_AnyChange, 0.0f);
    for (u32 uOffset = 76; uOffset < 100; uOffset += 4)
        rxLayout.RegisterField(Tevra_FieldType_float, uOffset, 32, 1, Tevra_Threshold_AnyChange, 0.0f);
    rxLayout.RegisterField(Tevra_FieldType_float, 100, 32, 1, Tevra_Threshold_AnyChange, 0.0f);
    rxLayout.RegisterField(Tevra_FieldType_uint, 104, 32, 1, Tevra_Threshold_AnyChange, 0.0f);
    // The flags take one byte. Bytes 109 to 111 are the padding Write fills with zeros, and they
    // are not registered.
    rxLayout.RegisterField(Tevra_FieldType_uchar, 108, 8, 1, Tevra_Threshold_AnyChange, 0.0f);
}

void Tevra_LightParameters::Write(Tevra_RecordWriter& rxWriter) const
{
    for (f32 fValue : {m_fRange, m_fRed, m_fGreen, m_fBlue, m_fBrightness, m_xLightBox.MinX, m_xLightBox.MaxX,
                       m_xLightBox.MinY, m_xLightBox.MaxY, m_xLightBox.MinZ, m_xLightBox.MaxZ, m_fCoronaSize})
        rxWriter.WriteF32(fValue);
    rxWriter.WriteU32(m_uCoronaTexture);
    rxWriter.WriteU8(static_cast<u8>(m_uLightFlags & LIGHT_FLAGS));
    // Twelve floats, the texture, the flag byte and three zeros make 48 + 4 + 1 + 3 = 56 bytes,
    // which ends the block at byte 112.
    rxWriter.WriteZeros(3);
}

bool Tevra_LightParameters::Read(Tevra_RecordReader& rxReader)
{
    Tevra_LightParameters xRead;
    xRead.m_fRange = rxReader.ReadF32();
    xRead.m_fRed = rxReader.ReadF32();
    xRead.m_fGreen = rxReader.ReadF32();
    xRead.m_fBlue = rxReader.ReadF32();
    xRead.m_fBrightness = rxReader.ReadF32();
    xRead.m_xLightBox.MinX = rxReader.ReadF32();
    xRead.m_xLightBox.MaxX = rxReader.ReadF32();
    xRead.m_xLightBox.MinY = rxReader.ReadF32();
    xRead.m_xLightBox.MaxY = rxReader.ReadF32();
    xRead.m_xLightBox.MinZ = rxReader.ReadF32();
    xRead.m_xLightBox.MaxZ = rxReader.ReadF32();
    xRead.m_fCoronaSize = rxReader.ReadF32();
    xRead.m_uCoronaTexture = rxReader.ReadU32();
    xRead.m_uLightFlags = rxReader.ReadU8() & LIGHT_FLAGS;
    // The padding has to be consumed as well, so that the reader stands at the end of the block
    // for whatever follows.
    rxReader.Skip(3);
    if (rxReader.Failed())
        return false;
    *this = xRead;
    return true;
}

void Tevra_LightParameters::WriteChunk(Tevra_Chunk_Stream& rxCursor) const
{
    // Colour comes before range here, the reverse of the message. ReadChunk depends on this order.
    rxCursor << CURRENT_VERSION << m_fRed << m_fGreen << m_fBlue << m_fRange << m_fBrightness << m_xLightBox.MinX
             << m_xLightBox.MaxX << m_xLightBox.MinY << m_xLightBox.MaxY << m_xLightBox.MinZ << m_xLightBox.MaxZ
             << m_fCoronaSize << m_uCoronaTexture << (m_uLightFlags & LIGHT_FLAGS);
}

void Tevra_LightParameters::WriteStream(Tevra_Chunk_Stream& rxStream) const
{
    // The stream form is the same versioned record as the chunk form.
    WriteChunk(rxStream);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_LightParameters::ReadChunk
//   Older records hold fewer fields (the rest keep their defaults) and fewer flag bits. Versions 1 and 2 may hold
//   a colour in 0..1, which is scaled to 0..255.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_LightParameters::ReadChunk(Tevra_Chunk_Stream& rxCursor)
{
    s32 iVersion = 0;
    if (!Tevra_EntityRecord::ReadVersion(rxCursor, 0, CURRENT_VERSION, iVersion, "Unknown version number"))
        return false;
    Tevra_LightParameters xRead;
    u32 uFlags = 0;
    rxCursor >> xRead.m_fRed >> xRead.m_fGreen >> xRead.m_fBlue >> xRead.m_fRange;
    // The version tests follow the order of the fields in the record, not the order in which they
    // were introduced. The flags date from version 1 but stand last, so their test comes after
    // those for versions 2 to 4.
    if (iVersion >= 2)
        rxCursor >> xRead.m_fBrightness;
    if (iVersion >= 3)
        rxCursor >> xRead.m_xLightBox.MinX >> xRead.m_xLightBox.MaxX >> xRead.m_xLightBox.MinY >>
            xRead.m_xLightBox.MaxY >> xRead.m_xLightBox.MinZ >> xRead.m_xLightBox.MaxZ;
    if (iVersion >= 4)
        rxCursor >> xRead.m_fCoronaSize >> xRead.m_uCoronaTexture;
    if (iVersion >= 1)
        rxCursor >> uFlags;
    // Tested before any value is used, since a refused cursor means the fields above cannot be
    // relied on.
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return false;
    // One mask for each version from 0 to 5, holding the flag bits that version knows: flags 0x7
    // in a version 3 record keep only 0x3. The version is the index, so a new version needs its
    // own entry or the access runs past the array.
    static constexpr u32 s_auFlagMasks[] = {0x0, 0x1, 0x1, 0x3, 0x7, 0xF};
    xRead.m_uLightFlags = uFlags & s_auFlagMasks[iVersion];
    const bool bUnitColour = xRead.m_fRed <= 1.0f && xRead.m_fGreen <= 1.0f && xRead.m_fBlue <= 1.0f;
    // Version 1 is scaled whatever its values. Version 2 is scaled only if all three components
    // are at most 1: (1, 0.5, 0) becomes (255, 127.5, 0), while (200, 0.5, 0) stays. Other
    // versions are left alone.
    if (iVersion == 1 || (iVersion == 2 && bUnitColour))
    {
        xRead.m_fRed *= 255.0f;
        xRead.m_fGreen *= 255.0f;
        xRead.m_fBlue *= 255.0f;
    }
    // Runs after the scaling, so a colour that overflowed to infinity there is refused too.
    for (f32 fValue : {xRead.m_fRed, xRead.m_fGreen, xRead.m_fBlue, xRead.m_fRange, xRead.m_fBrightness,
                       xRead.m_fCoronaSize})
    {
        if (std::isfinite(fValue))
            continue;
        Tevra_InputRefusal::Report("destructible light record holds a value that is not a number");
        Tevra_EntityRecord::Refuse(rxCursor);
        return false;
    }
    *this = xRead;
    return true;
}
