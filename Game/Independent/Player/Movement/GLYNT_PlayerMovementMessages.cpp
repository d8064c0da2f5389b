/*
 * Converts the command package and the position correction to and from their wire bytes. Reading a
 * package goes from header to counts to exact size, and only then to the packed runs, each check
 * making the next step possible. Writing checks the counts and buffer before touching a byte. Both
 * take the size from GetSize, so the two directions agree on it.
 */
#include "Game/Independent/Player/Movement/GLYNT_PlayerMovementMessages.h"

#include "Independent/Core/Tevra_BitPacker.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
// Three counts of 5 bits fill bits 0 to 14, which leaves this one over.
constexpr u16 COUNTS_RESERVED_BIT = 1u << 15;

void ReadVector(Tevra_RecordReader& rxReader, Tevra_Vector_3& rxVector)
{
    rxVector.x = rxReader.ReadF32();
    rxVector.y = rxReader.ReadF32();
    rxVector.z = rxReader.ReadF32();
}

void WriteVector(Tevra_RecordWriter& rxWriter, const Tevra_Vector_3& xVector)
{
    rxWriter.WriteF32(xVector.x);
    rxWriter.WriteF32(xVector.y);
    rxWriter.WriteF32(xVector.z);
}
} // namespace

u32 GLYNT_PlayerPackageMessage::GetSize() const
{
    // Counts of 2, 1 and 0 give 16 + 3 x 7 = 37 bytes.
    return HEADER_BYTES + (m_auCounts[0] + m_auCounts[1] + m_auCounts[2]) * GLYNT_PlayerCommand::PACKED_BYTES;
}

bool GLYNT_PlayerPackageMessage::Read(const u8* pucData, u32 uSize)
{
    Tevra_RecordReader xReader(pucData, uSize);
    ReadVector(xReader, m_xPosition);
    m_uSequence = xReader.ReadU16();
    const u16 uCounts = xReader.ReadU16();
    if (xReader.Failed() || (uCounts & COUNTS_RESERVED_BIT) != 0)
        return false;
    for (u32 uRun = 0; uRun < RUNS; ++uRun)
    {
        // A counts word of 34 yields 34 & 31 = 2 for the first run, 34 >> 5 = 1 for the second and
        // 0 for the third.
        m_auCounts[uRun] = (uCounts >> (uRun * COUNT_BITS)) & COUNT_MASK;
        // Five bits can say up to 31, but each run's array holds 4, so this must come before the
        // unpacking loop indexes it. A refusal leaves earlier members already overwritten.
        if (m_auCounts[uRun] > uGLYNT_PLAYER_MAX_COMMANDS_IN_UPDATE_PACKAGE)
            return false;
    }
    // With the size exact, the run offsets below stay inside the data.
    if (uSize != GetSize())
        return false;

    u32 uOffset = HEADER_BYTES;
    for (u32 uRun = 0; uRun < RUNS; ++uRun)
    {
        const u32 uBytes = m_auCounts[uRun] * GLYNT_PlayerCommand::PACKED_BYTES;
        Tevra_BitUnpacker xUnpacker(pucData + uOffset, uBytes);
        for (u32 u = 0; u < m_auCounts[uRun]; ++u)
        {
            if (!m_axCommands[uRun][u].Unpack(xUnpacker))
                return false;
        }
        uOffset += uBytes;
    }
    return true;
}

bool GLYNT_PlayerPackageMessage::Write(u8* pucBuffer, u32 uBufferSize) const
{
    u16 uCounts = 0;
    for (u32 uRun = 0; uRun < RUNS; ++uRun)
    {
        // A count above 31 would also spill into the bits of the next run.
        if (!TEVRA_VERIFY(m_auCounts[uRun] <= uGLYNT_PLAYER_MAX_COMMANDS_IN_UPDATE_PACKAGE, "too many commands in a run"))
            return false;
        uCounts = static_cast<u16>(uCounts | (m_auCounts[uRun] << (uRun * COUNT_BITS)));
    }
    const u32 uMessageDataSize = GetSize();
    if (!TEVRA_VERIFY(pucBuffer && uBufferSize >= uMessageDataSize, "package buffer too small"))
        return false;

    // The writer covers the header only; the packed runs are copied in behind it, starting at its
    // end position.
    Tevra_RecordWriter xWriter(pucBuffer, HEADER_BYTES);
    WriteVector(xWriter, m_xPosition);
    xWriter.WriteU16(m_uSequence);
    xWriter.WriteU16(uCounts);
    u32 uBytesWritten = xWriter.GetPosition();

    for (u32 uRun = 0; uRun < RUNS; ++uRun)
    {
        const u32 uNumBytes = m_auCounts[uRun] * GLYNT_PlayerCommand::PACKED_BYTES;
        if (uNumBytes == 0)
            continue;
        // A fresh packer for each run makes it start on a byte boundary, as Read expects with its
        // separate unpackers.
        Tevra_BitPacker xPacker(uNumBytes);
        for (u32 u = 0; u < m_auCounts[uRun]; ++u)
            m_axCommands[uRun][u].Pack(xPacker);
        const u8* pucPacked = nullptr;
        u32 uLen = 0;
        if (!xPacker.GetPackedData(&pucPacked, &uLen) || !TEVRA_VERIFY(uLen == uNumBytes, "bit packer packed wrong amount"))
            return false;
        for (u32 u = 0; u < uLen; ++u)
            pucBuffer[uBytesWritten + u] = pucPacked[u];
        uBytesWritten += uLen;
    }
    return TEVRA_VERIFY(uBytesWritten == uMessageDataSize, "incorrect number of bytes written");
}

bool GLYNT_PlayerCorrectionMessage::Read(Tevra_RecordReader& rxReader)
{
    // The order is the wire layout: 12 + 12 + 2 + 2 = 28 bytes, matched by Write.
    ReadVector(rxReader, m_xPosition);
    ReadVector(rxReader, m_xVelocity);
    m_uFlags = rxReader.ReadU16();
    m_uSequence = rxReader.ReadU16();
    return !rxReader.Failed();
}

void GLYNT_PlayerCorrectionMessage::Write(Tevra_RecordWriter& rxWriter) const
{
    WriteVector(rxWriter, m_xPosition);
    WriteVector(rxWriter, m_xVelocity);
    rxWriter.WriteU16(m_uFlags);
    rxWriter.WriteU16(m_uSequence);
}
