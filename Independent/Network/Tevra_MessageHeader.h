#pragma once
// The compact header of a message packed into a bundle (Tevra_MessageBuffer) and the field encodings that the
// entity update packages share. Written with the engine's bit packer, most significant bit first, in this order:
//
//   bits    field                 encoding
//   8       message ID            engine IDs 0..83 as they are; game IDs 0x8000..0x80AB as ID - 0x8000 + 84
//   1       has classification    0 when the classification is 0
//   7       classification        (when present) engine 1..48 as they are; game 0x8000..0x804E as - 0x8000 + 49
//   1       has To                0 when To is 999
//   2 + w   To                    (when present) the GUID encoding below
//   1       has From              0 when From is 999
//   2 + w   From                  (when present)
//   1       has sent time         always 1
//   32      sent time             the bits of the f32
//   1       has data              0 when the data size is 0
//   11      data size             (when present) 1..2047 bytes
//
// The header ends at the next byte boundary (the low bits of its last byte are zero); the data bytes follow
// unchanged. A header is at most 15 bytes.
//
// GUID encoding: a 2-bit range r, then the GUID in w bits:
//   r = 0: 0..3 (w = 2)    r = 1: 4..2047 (w = 12)    r = 2: 2048..262143 (w = 18)    r = 3: up to 2^24 - 1 (w = 24)
//
// Packed size of a message: bits = 52 - (7 without classification) + (11 with data) + g(To) + g(From), where
// g(999) = 0 and g(x) = 2 + w; header bytes = (bits + 7) / 8; packed size = header bytes + data size.
//
// A message whose ID, classification or GUIDs have no encoding here, or whose data is larger than 2047 bytes,
// is never packed: it travels on its own (IsPackable).
//
// Reading checks every field against the bytes it was given: a header cut short, a data size of 0 behind a
// "has data" bit, or data running past the end are refused with a report, never read past.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_BitPacker;
class Tevra_BitUnpacker;
class Tevra_Message;

constexpr u32 TEVRA_MESSAGEHEADER_MAX_BYTES = 15;
constexpr u32 TEVRA_MESSAGEHEADER_MAX_DATA_SIZE = 2047;

class Tevra_MessageHeader
{
public:
    enum : u32
    {
        NumGuidRanges = 4,
        ID_BITS = 8,
        CLASSIFICATION_BITS = 7,
        DATA_SIZE_BITS = 11,
    };

    u16 m_uMessageId = 0;
    u16 m_uClassification = 0;
    Tevra_Guid m_uTo = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_uFrom = TEVRA_GUID_UNREGISTERED;
    f32 m_fSentTime = 0.0f;
    u32 m_uDataSize = 0;

    // Whether each field has an encoding.
    static bool IsEncodableID(u16 uMessageId);
    static bool IsEncodableClassification(u16 uClassification);
    static bool IsEncodableGuid(Tevra_Guid uGuid);
    static bool IsPackable(const Tevra_Message& xMessage);

    // The predicted packed size (header bytes and data).
    static u32 GetPackedSize(const Tevra_Message& xMessage);
    static u32 GetPackedSize(u16 uClassification, Tevra_Guid uTo, Tevra_Guid uFrom, u32 uDataSize);
    // Bits of one GUID field after its "has" bit: 0 for 999.
    static u32 GetGuidBits(Tevra_Guid uGuid);

    // The field encodings on a caller's packer or unpacker. The readers take only what remains: a field cut
    // short gives false (and 0).
    static void WriteID(Tevra_BitPacker& xPacker, u16 uMessageId);
    static bool ReadID(Tevra_BitUnpacker& xUnpacker, u16& ruMessageId);
    static void WriteClassification(Tevra_BitPacker& xPacker, u16 uClassification);
    static bool ReadClassification(Tevra_BitUnpacker& xUnpacker, u16& ruClassification);
    static void WriteGuid(Tevra_BitPacker& xPacker, Tevra_Guid uGuid);
    static bool ReadGuid(Tevra_BitUnpacker& xUnpacker, Tevra_Guid& ruGuid);
};

// Writes the header and the data of a message at pDestination; returns the bytes written, 0 when the predicted
// size exceeds uSpace (or the message has no encoding). The packer is the caller's scratch (at least 15 bytes);
// the form without it makes its own.
u32 MessageHeader_Write(Tevra_BitPacker& xPacker, u8* pDestination, u32 uSpace, const Tevra_Message& xMessage);
u32 MessageHeader_Write(u8* pDestination, u32 uSpace, const Tevra_Message& xMessage);

// Reads one header from uAvailable bytes at pSource; returns the header's length in bytes (the data starts
// there), or 0 when the bytes hold no complete header whose data fits in them.
u32 MessageHeader_Read(const u8* pSource, u32 uAvailable, Tevra_MessageHeader& xHeader);
