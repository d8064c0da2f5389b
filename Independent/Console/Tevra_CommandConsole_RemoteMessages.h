#pragma once
// The data of the remote console's messages, each a record with Write and Read beside its drawing. Offsets count
// from the first byte of the message's data; every field is little-endian, text is UTF-16LE. Read refuses
// anything but one whole record (the reader's failed flag tells).
//
// Messages (engine message IDs, all guaranteed, sent time stamped):
//   70 client -> server  To 0, From the client's first local player (999 when none)   no data
//   71 server -> client  To 11 (that player's machine), From the requester            the challenge
//   72 client -> server  To 0, From the client's first local player                   the command
//   73 server -> client  To 11, From the reply player                                 a line of output

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Types.h"

// 71, 4 bytes:
//   offset 0  u32 the challenge
struct Tevra_CommandConsole_RemoteChallenge
{
    static constexpr u32 SIZE = 4;

    u32 m_uChallenge = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
    bool operator==(const Tevra_CommandConsole_RemoteChallenge&) const = default;
};

// 72, 16 + 2 (n + 1) bytes:
//   offset 0   16 bytes: the MD5 digest of the command under the challenge and the password
//   offset 16  the command: n UTF-16 characters (at most 127), then a zero
struct Tevra_CommandConsole_RemoteCommand
{
    static constexpr u32 DIGEST_BYTES = 16;
    static constexpr u32 TEXT_CAPACITY = 128; // characters, terminator included

    u8 m_auDigest[DIGEST_BYTES] = {};
    char16_t m_awcCommand[TEXT_CAPACITY] = {};

    // The size of the written record.
    u32 GetSize() const;
    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
    bool operator==(const Tevra_CommandConsole_RemoteCommand&) const = default;
};

// 73, 2 (n + 1) bytes:
//   offset 0  a line of output: n UTF-16 characters (at most 127), then a zero
struct Tevra_CommandConsole_RemoteReply
{
    static constexpr u32 TEXT_CAPACITY = 128; // characters, terminator included

    char16_t m_awcText[TEXT_CAPACITY] = {};

    // The text, cut to 127 characters.
    void SetText(const char16_t* pwcText);
    u32 GetSize() const;
    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
    bool operator==(const Tevra_CommandConsole_RemoteReply&) const = default;
};
