/*
 * Turns each datagram record into bytes and back, one field at a time, with each Read taking the
 * fields in exactly the order its Write lays them down. Errors are not reported field by field:
 * they gather in the reader or writer, so a Read answers once at its end, and after a Write the
 * caller has to ask the writer whether it failed. Checksums are not computed while writing;
 * SealChecksum fills them in afterwards on the finished bytes. A changed field order or width must
 * be changed in both directions, or the two ends misread each other.
 */
#include "Independent/Network/Tevra_NetDatagrams.h"

#include "Independent/Network/Tevra_NetTransport_System.h"

namespace
{
// The control header: the six bytes every datagram starts with and the sender's protocol version.
void WriteControlHead(Tevra_RecordWriter& rxWriter, const Tevra_NetDatagramHead& xHead, u16 uVersion)
{
    xHead.Write(rxWriter);
    // The version takes bytes 6 and 7, so the body of a control message starts at offset 8.
    rxWriter.WriteU16(uVersion);
}

void ReadControlHead(Tevra_RecordReader& rxReader, Tevra_NetDatagramHead& rxHead, u16& ruVersion)
{
    rxHead.ReadHead(rxReader);
    ruVersion = rxReader.ReadU16();
}

// A record of a datagram ends where the datagram does.
bool Whole(const Tevra_RecordReader& rxReader)
{
    // Both tests are needed: the first catches a size refused during the read, the second a
    // datagram with bytes left over.
    return !rxReader.Failed() && rxReader.IsAtEnd();
}
} // namespace

// ------------------------------------------------------------------------------------------------------------
// Tevra_NetDatagramHead

void Tevra_NetDatagramHead::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU16(m_uSequenceNumber);
    rxWriter.WriteU16(m_uChecksum);
    rxWriter.WriteU16(m_uMessageId);
}

// Leaves the end unchecked so that longer records can read on after the head; Read below accepts
// only a bare head of six bytes.
void Tevra_NetDatagramHead::ReadHead(Tevra_RecordReader& rxReader)
{
    m_uSequenceNumber = rxReader.ReadU16();
    m_uChecksum = rxReader.ReadU16();
    m_uMessageId = rxReader.ReadU16();
}

bool Tevra_NetDatagramHead::Read(Tevra_RecordReader& rxReader)
{
    ReadHead(rxReader);
    return Whole(rxReader);
}

void Tevra_NetDatagramHead::SealChecksum(u8* pcDatagram, u32 uLength)
{
    // Besides null, this keeps the unsigned subtraction below from wrapping: a length of 3 minus a
    // prefix of 4 would become 4294967295.
    if (!pcDatagram || uLength < TEVRA_NET_DATAGRAM_PREFIX_SIZE)
        return;
    // The sum covers everything after the prefix, from the message ID on, so it has to be taken
    // once those bytes are final. The sequence number lies outside it.
    const u16 uChecksum = Tevra_NetTransport_System::ComputePacketChecksum(
        pcDatagram + TEVRA_NET_DATAGRAM_PREFIX_SIZE, uLength - TEVRA_NET_DATAGRAM_PREFIX_SIZE);
    Tevra_RecordWriter xWriter(pcDatagram, TEVRA_NET_DATAGRAM_PREFIX_SIZE);
    // Writes the sequence number back unchanged, only to move the writer on to the checksum field.
    xWriter.WriteU16(ReadSequenceNumber(pcDatagram, uLength));
    xWriter.WriteU16(uChecksum);
}

u16 Tevra_NetDatagramHead::ReadSequenceNumber(const u8* pcDatagram, u32 uLength)
{
    Tevra_RecordReader xReader(pcDatagram, uLength);
    return xReader.ReadU16();
}

// ------------------------------------------------------------------------------------------------------------
// Game and engine messages

void Tevra_NetMessageHeader::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU16(m_uMessageId);
    rxWriter.WriteU16(m_uClassification);
    rxWriter.WriteU32(m_uTo);
    rxWriter.WriteU32(m_uFrom);
    rxWriter.WriteF32(m_fSentTime);
    // The size closes the 20-byte header, directly ahead of the data it measures.
    rxWriter.WriteU32(m_uDataSize);
}

void Tevra_NetMessageHeader::Read(Tevra_RecordReader& rxReader)
{
    m_uMessageId = rxReader.ReadU16();
    m_uClassification = rxReader.ReadU16();
    m_uTo = rxReader.ReadU32();
    m_uFrom = rxReader.ReadU32();
    m_fSentTime = rxReader.ReadF32();
    m_uDataSize = rxReader.ReadU32();
}

void Tevra_NetMessageDatagram::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU16(m_uSequenceNumber);
    rxWriter.WriteU16(m_uChecksum);
    // The header begins with the message ID, which puts it at offset 4 just as in a control
    // message, so the ID can be read before the kind of datagram is known.
    m_xHeader.Write(rxWriter);
    rxWriter.WriteBytes(m_pcData, m_xHeader.m_uDataSize);
}

bool Tevra_NetMessageDatagram::Read(Tevra_RecordReader& rxReader)
{
    m_uSequenceNumber = rxReader.ReadU16();
    m_uChecksum = rxReader.ReadU16();
    m_xHeader.Read(rxReader);
    // The size must be what the datagram holds, so the data is read where it lies.
    if (rxReader.GetRemaining() != m_xHeader.m_uDataSize)
        rxReader.Fail();
    // The record does not own this data: the pointer is good only as long as the received bytes
    // are. With 10 data bytes the datagram is 4 + 20 + 10 = 34 long, and a stated size of 9 or 11
    // is refused.
    m_pcData = rxReader.ReadSpan(m_xHeader.m_uDataSize);
    return Whole(rxReader);
}

bool Tevra_NetMessageDatagram::operator==(const Tevra_NetMessageDatagram& xOther) const
{
    if (m_uSequenceNumber != xOther.m_uSequenceNumber || m_uChecksum != xOther.m_uChecksum ||
        !(m_xHeader == xOther.m_xHeader))
        return false;
    // Compares contents, not pointers. The length comes from this record alone, so the loop relies
    // on the headers having matched first; with size 0 neither pointer is touched.
    for (u32 u = 0; u < m_xHeader.m_uDataSize; ++u)
    {
        if (m_pcData[u] != xOther.m_pcData[u])
            return false;
    }
    return true;
}

// ------------------------------------------------------------------------------------------------------------
// Control messages

void Tevra_NetControlWord::Write(Tevra_RecordWriter& rxWriter) const
{
    WriteControlHead(rxWriter, m_xHead, m_uVersion);
    rxWriter.WriteU32(m_uWord);
}

bool Tevra_NetControlWord::Read(Tevra_RecordReader& rxReader)
{
    ReadControlHead(rxReader, m_xHead, m_uVersion);
    m_uWord = rxReader.ReadU32();
    return Whole(rxReader);
}

void Tevra_NetCloseDatagram::Write(Tevra_RecordWriter& rxWriter) const
{
    WriteControlHead(rxWriter, m_xHead, m_uVersion);
    rxWriter.WriteU16(m_uReason);
}

bool Tevra_NetCloseDatagram::Read(Tevra_RecordReader& rxReader)
{
    ReadControlHead(rxReader, m_xHead, m_uVersion);
    m_uReason = rxReader.ReadU16();
    return Whole(rxReader);
}

void Tevra_NetAckDatagram::Write(Tevra_RecordWriter& rxWriter) const
{
    WriteControlHead(rxWriter, m_xHead, m_uVersion);
    // Too many numbers fail the record, while the loop's own bound still keeps the index inside
    // the array.
    if (m_uCount > MAX_NUMBERS)
        rxWriter.Fail();
    for (u32 u = 0; u < m_uCount && u < MAX_NUMBERS; ++u)
        rxWriter.WriteU16(m_auSequenceNumbers[u]);
}

bool Tevra_NetAckDatagram::Read(Tevra_RecordReader& rxReader)
{
    ReadControlHead(rxReader, m_xHead, m_uVersion);
    m_uCount = 0;
    // No count is sent; it follows from the length. A datagram of 14 bytes holds (14 - 8) / 2 = 3
    // numbers, while 15 bytes leave one over and are refused, as are more than MAX_NUMBERS. An
    // empty list is valid.
    while (!rxReader.Failed() && rxReader.GetRemaining() >= 2 && m_uCount < MAX_NUMBERS)
        m_auSequenceNumbers[m_uCount++] = rxReader.ReadU16();
    // Clears entries left from an earlier use of the record.
    for (u32 u = m_uCount; u < MAX_NUMBERS; ++u)
        m_auSequenceNumbers[u] = 0;
    return Whole(rxReader);
}

void Tevra_NetConnectRequest::Write(Tevra_RecordWriter& rxWriter) const
{
    WriteControlHead(rxWriter, m_xHead, m_uControlVersion);
    rxWriter.WriteU16(m_uVersion);
    rxWriter.WriteU16(m_uPlayers);
    rxWriter.WriteU32(m_uPasswordProof);
    rxWriter.WriteU32(m_uNonce);
    rxWriter.WriteU32(m_uChallengeResponse);
    rxWriter.WriteU32(m_uConnectDataSize);
    // A size past the field's capacity cannot be written.
    if (m_uConnectDataSize <= TEVRA_NETTRANSPORT_MAX_CONNECT_DATA)
        rxWriter.WriteBytes(m_auConnectData, m_uConnectDataSize);
    else
        rxWriter.Fail();
}

bool Tevra_NetConnectRequest::Read(Tevra_RecordReader& rxReader)
{
    ReadControlHead(rxReader, m_xHead, m_uControlVersion);
    m_uVersion = rxReader.ReadU16();
    m_uPlayers = rxReader.ReadU16();
    m_uPasswordProof = rxReader.ReadU32();
    m_uNonce = rxReader.ReadU32();
    m_uChallengeResponse = rxReader.ReadU32();
    m_uConnectDataSize = rxReader.ReadU32();
    if (m_uConnectDataSize > TEVRA_NETTRANSPORT_MAX_CONNECT_DATA)
        rxReader.Fail();
    // A refused size counts as 0, so nothing is copied past the array and the loop below clears
    // all of it.
    const u32 uSize = rxReader.Failed() ? 0 : m_uConnectDataSize;
    rxReader.ReadBytes(m_auConnectData, uSize);
    for (u32 u = uSize; u < TEVRA_NETTRANSPORT_MAX_CONNECT_DATA; ++u)
        m_auConnectData[u] = 0;
    return Whole(rxReader);
}

// ------------------------------------------------------------------------------------------------------------
// Host enumeration

void Tevra_NetEnumRequest::Write(Tevra_RecordWriter& rxWriter) const
{
    WriteControlHead(rxWriter, m_xHead, m_uVersion);
    rxWriter.WriteU32(m_uReserved);
    rxWriter.WriteU32(m_uGameIdentifier);
}

bool Tevra_NetEnumRequest::Read(Tevra_RecordReader& rxReader)
{
    ReadControlHead(rxReader, m_xHead, m_uVersion);
    // Carried in both directions because it holds the game identifier at offset 12.
    m_uReserved = rxReader.ReadU32();
    m_uGameIdentifier = rxReader.ReadU32();
    return Whole(rxReader);
}

void Tevra_NetEnumReply::SetHostName(const char16_t* pcName)
{
    u32 u = 0;
    // Stops one short of the capacity, so a longer name is cut and a terminator always fits. A
    // null name gives an empty one.
    for (; pcName && u + 1 < TEVRA_NETTRANSPORT_HOST_NAME_CHARS && pcName[u] != 0; ++u)
        m_acHostName[u] = pcName[u];
    for (; u < TEVRA_NETTRANSPORT_HOST_NAME_CHARS; ++u)
        m_acHostName[u] = 0;
}

void Tevra_NetEnumReply::Write(Tevra_RecordWriter& rxWriter) const
{
    WriteControlHead(rxWriter, m_xHead, m_uVersion);
    rxWriter.WriteU32(m_uGameIdentifier);
    rxWriter.WriteU32(m_uNonce);
    rxWriter.WriteU16(m_uSessionDataSize);
    // The name is sent at full width whatever its length, which keeps the player counts at a fixed
    // place.
    rxWriter.WriteWide(m_acHostName, TEVRA_NETTRANSPORT_HOST_NAME_CHARS);
    rxWriter.WriteU8(m_uPlayers);
    rxWriter.WriteU8(m_uMaxPlayers);
    if (m_uSessionDataSize <= TEVRA_NETTRANSPORT_MAX_SESSION_DATA)
        rxWriter.WriteBytes(m_auSessionData, m_uSessionDataSize);
    else
        rxWriter.Fail();
}

bool Tevra_NetEnumReply::Read(Tevra_RecordReader& rxReader)
{
    ReadControlHead(rxReader, m_xHead, m_uVersion);
    m_uGameIdentifier = rxReader.ReadU32();
    m_uNonce = rxReader.ReadU32();
    m_uSessionDataSize = rxReader.ReadU16();
    char16_t acName[TEVRA_NETTRANSPORT_HOST_NAME_CHARS];
    rxReader.ReadWide(acName, TEVRA_NETTRANSPORT_HOST_NAME_CHARS);
    // The sender's name may lack a terminator, so one is forced before SetHostName looks for the
    // end. That call also clears whatever followed the first zero: A, 0, B becomes A, 0, 0.
    acName[TEVRA_NETTRANSPORT_HOST_NAME_CHARS - 1] = 0;
    SetHostName(acName);
    m_uPlayers = rxReader.ReadU8();
    m_uMaxPlayers = rxReader.ReadU8();
    if (m_uSessionDataSize > TEVRA_NETTRANSPORT_MAX_SESSION_DATA)
        rxReader.Fail();
    // As with the connect data, an oversized session size copies nothing and leaves the array
    // zeroed.
    const u32 uSize = rxReader.Failed() ? 0 : m_uSessionDataSize;
    rxReader.ReadBytes(m_auSessionData, uSize);
    for (u32 u = uSize; u < TEVRA_NETTRANSPORT_MAX_SESSION_DATA; ++u)
        m_auSessionData[u] = 0;
    return Whole(rxReader);
}
