#pragma once
// Every datagram of the transport as a record: one small struct per kind, with Write and Read beside the drawing
// of its bytes. Offsets count from the datagram's first byte: Read takes a reader over the whole datagram and
// refuses anything but one whole record of its kind (the reader's failed flag tells); Write writes the whole
// datagram. Every field is little-endian.
//
// Every datagram starts with the same six bytes (Tevra_NetDatagramHead):
//   offset 0  u16 sequence number: 0 unreliable, otherwise guaranteed (acknowledged and resent)
//   offset 2  u16 checksum of bytes 4..end (Tevra_NetTransport_System::ComputePacketChecksum)
//   offset 4  u16 message ID: 0x0000..0xEFFF a game or engine message, 0xF000..0xF00B a transport control message
// A record writes the sequence number and the checksum as it holds them (0 until then): the connection that
// sends it numbers it, and the checksum is filled last (Tevra_NetDatagramHead::SealChecksum).
//
// A control message with data continues with the sender's u16 protocol version at offset 6 and the data from
// offset 8; one without data is the six bytes alone (0xF003 connect accept, 0xF006 keep-alive).

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Network/Tevra_NetProtocol.h"

// The six bytes every datagram starts with; on their own, a control message without data (0xF003, 0xF006).
struct Tevra_NetDatagramHead
{
    static constexpr u32 SIZE = 6;

    u16 m_uSequenceNumber = 0;
    u16 m_uChecksum = 0;
    u16 m_uMessageId = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    // Reads the six bytes and leaves the reader on the rest.
    void ReadHead(Tevra_RecordReader& rxReader);
    // A datagram of the six bytes alone.
    bool Read(Tevra_RecordReader& rxReader);
    bool operator==(const Tevra_NetDatagramHead&) const = default;

    // Writes the checksum of bytes 4..end into bytes 2..3 of a whole datagram.
    static void SealChecksum(u8* pcDatagram, u32 uLength);
    // The sequence number of a whole datagram; 0 when it is shorter than two bytes.
    static u16 ReadSequenceNumber(const u8* pcDatagram, u32 uLength);
};

// The 20-byte header of a game or engine message as it travels (offsets 4..23 of its datagram):
//   offset 4  u16 message ID          offset 6  u16 classification
//   offset 8  u32 To                  offset 12 u32 From
//   offset 16 f32 sent time           offset 20 u32 n, the size of the data
struct Tevra_NetMessageHeader
{
    u16 m_uMessageId = 0;
    u16 m_uClassification = 0;
    u32 m_uTo = 0;
    u32 m_uFrom = 0;
    f32 m_fSentTime = 0.0f;
    u32 m_uDataSize = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    void Read(Tevra_RecordReader& rxReader);
    bool operator==(const Tevra_NetMessageHeader&) const = default;
};

// A game or engine message, 24 + n bytes:
//   offset 0  u16 sequence number     offset 2  u16 checksum
//   offset 4  the message header (Tevra_NetMessageHeader), its data size n at offset 20
//   offset 24 n bytes of data
struct Tevra_NetMessageDatagram
{
    u16 m_uSequenceNumber = 0;
    u16 m_uChecksum = 0;
    Tevra_NetMessageHeader m_xHeader;
    // The data where it lies: in the datagram that was read, or the sender's (m_xHeader.m_uDataSize bytes).
    const u8* m_pcData = nullptr;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
    // Equal fields and equal data bytes.
    bool operator==(const Tevra_NetMessageDatagram& xOther) const;
};

// A control message that carries one 32-bit word, 12 bytes:
//   offset 0  u16 sequence number     offset 2  u16 checksum
//   offset 4  u16 message ID          offset 6  u16 protocol version of the sender
//   offset 8  u32 the word:
//     0xF004 connect reject     the disconnect reason (TEVRA_NDR_*)
//     0xF007 ping               the sender's millisecond clock, low 32 bits
//     0xF008 ping reply         the word of the ping, echoed
//     0xF00A challenge request  0 (sent guaranteed)
//     0xF00B challenge          the host's current challenge
struct Tevra_NetControlWord
{
    Tevra_NetDatagramHead m_xHead;
    u16 m_uVersion = 0;
    u32 m_uWord = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
    bool operator==(const Tevra_NetControlWord&) const = default;
};

// Close (0xF005), 10 bytes:
//   offset 0  u16 sequence number     offset 2  u16 checksum
//   offset 4  u16 0xF005              offset 6  u16 protocol version
//   offset 8  u16 close reason (eTevra_NetCloseReason)
struct Tevra_NetCloseDatagram
{
    Tevra_NetDatagramHead m_xHead;
    u16 m_uVersion = 0;
    u16 m_uReason = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
    bool operator==(const Tevra_NetCloseDatagram&) const = default;
};

// Acknowledgement (0xF009), 8 + 2k bytes, k from 0 to 32:
//   offset 0  u16 sequence number     offset 2  u16 checksum
//   offset 4  u16 0xF009              offset 6  u16 protocol version
//   offset 8  k u16 sequence numbers of guaranteed datagrams received
struct Tevra_NetAckDatagram
{
    static constexpr u32 MAX_NUMBERS = 32;

    Tevra_NetDatagramHead m_xHead;
    u16 m_uVersion = 0;
    u32 m_uCount = 0;
    u16 m_auSequenceNumbers[MAX_NUMBERS] = {};

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
    bool operator==(const Tevra_NetAckDatagram&) const = default;
};

// Connect request (0xF002), 28 + m bytes, guaranteed:
//   offset 0  u16 sequence number              offset 2  u16 checksum
//   offset 4  u16 0xF002                       offset 6  u16 version (control header)
//   offset 8  u16 version                      offset 10 u16 number of players
//   offset 12 u32 password proof (0 without a password)
//   offset 16 u32 nonce of the requester       offset 20 u32 challenge response
//   offset 24 u32 m, size of the connect data  offset 28 the game's connect data (m at most 256 bytes)
//
// The password proof is bound to the challenge, so neither the password nor a fixed hash of it travels: it is
// the first four bytes (little-endian) of HMAC-MD5 keyed with the MD5 of the password text, over the challenge
// and the requester's nonce (Tevra_NetTransport_System::ComputePasswordProof).
struct Tevra_NetConnectRequest
{
    Tevra_NetDatagramHead m_xHead;
    u16 m_uControlVersion = 0;
    u16 m_uVersion = 0;
    u16 m_uPlayers = 0;
    u32 m_uPasswordProof = 0;
    u32 m_uNonce = 0;
    u32 m_uChallengeResponse = 0;
    u32 m_uConnectDataSize = 0;
    u8 m_auConnectData[TEVRA_NETTRANSPORT_MAX_CONNECT_DATA] = {};

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
    bool operator==(const Tevra_NetConnectRequest&) const = default;
};

// Enumeration request (0xF000), 16 bytes, broadcast by a searching machine to every enumeration port:
//   offset 0  u16 sequence number 0          offset 2  u16 checksum of bytes 4..15
//   offset 4  u16 0xF000                      offset 6  u16 protocol version
//   offset 8  u32 0                           offset 12 u32 game identifier
struct Tevra_NetEnumRequest
{
    Tevra_NetDatagramHead m_xHead;
    u16 m_uVersion = 0;
    u32 m_uReserved = 0;
    u32 m_uGameIdentifier = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
    bool operator==(const Tevra_NetEnumRequest&) const = default;
};

// Enumeration reply (0xF001), 84 + n bytes, sent by a host that reports itself on the LAN to the requester:
//   offset 0  u16 sequence number 0          offset 2  u16 checksum of bytes 4..end
//   offset 4  u16 0xF001                      offset 6  u16 protocol version
//   offset 8  u32 game identifier (at 12 in the request)
//   offset 12 u32 the host's session number (nonce)
//   offset 16 u16 n, session data size (at most 64)
//   offset 18 64 bytes: host name, 32 UTF-16 characters, at most 31 and a terminator
//   offset 82 u8 players                      offset 83 u8 maximum players
//   offset 84 n bytes of session data (the game's host description)
struct Tevra_NetEnumReply
{
    Tevra_NetDatagramHead m_xHead;
    u16 m_uVersion = 0;
    u32 m_uGameIdentifier = 0;
    u32 m_uNonce = 0;
    u16 m_uSessionDataSize = 0;
    char16_t m_acHostName[TEVRA_NETTRANSPORT_HOST_NAME_CHARS] = {};
    u8 m_uPlayers = 0;
    u8 m_uMaxPlayers = 0;
    u8 m_auSessionData[TEVRA_NETTRANSPORT_MAX_SESSION_DATA] = {};

    // The name is cut to 31 characters, so that the field always holds its terminator.
    void SetHostName(const char16_t* pcName);
    void Write(Tevra_RecordWriter& rxWriter) const;
    // The name read ends at its terminator (the last character is one whatever was sent).
    bool Read(Tevra_RecordReader& rxReader);
    bool operator==(const Tevra_NetEnumReply&) const = default;
};

// Writes a datagram record into a buffer and fills its checksum; the length, or 0 when it does not fit.
template <class Record> u32 Tevra_NetWriteDatagram(const Record& xRecord, u8* pcBuffer, u32 uSize)
{
    Tevra_RecordWriter xWriter(pcBuffer, uSize);
    xRecord.Write(xWriter);
    if (xWriter.Failed())
        return 0;
    Tevra_NetDatagramHead::SealChecksum(pcBuffer, xWriter.GetPosition());
    return xWriter.GetPosition();
}

// Reads a whole datagram into a record; false when the bytes are not one whole record of its kind.
template <class Record> bool Tevra_NetReadDatagram(Record& xRecord, const u8* pcDatagram, u32 uLength)
{
    Tevra_RecordReader xReader(pcDatagram, uLength);
    return xRecord.Read(xReader);
}
