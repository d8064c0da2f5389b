/*
 * Writes and reads the compact bit-packed header that stands before each message's data in a
 * buffer. IsPackable tells whether the fields have a packed form, GetPackedSize predicts the size,
 * and MessageHeader_Write checks both before it packs. MessageHeader_Read goes through the same
 * fields in the same order and checks each against the bits left, since the bytes may come from
 * another machine. The order, widths and range tables are shared by both directions, so a change
 * to one side needs the same change in the other and in GetPackedSize.
 */
#include "Independent/Network/Tevra_MessageHeader.h"

#include "Independent/Core/Tevra_BitPacker.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_NetTransport_System.h"

#include <cstring>

namespace
{
// Engine IDs keep their value and game IDs follow directly behind them, so both share one byte: 0
// to 83 for the engine, 84 to 255 for the game.
constexpr u16 NUM_ENGINE_IDS = TEVRA_MSG_NUM_ENGINE_IDS;            // 84
constexpr u16 FIRST_GAME_ID = TEVRA_MSG_FIRST_GAME_ID;              // 0x8000
constexpr u16 LAST_GAME_ID = FIRST_GAME_ID + (255 - NUM_ENGINE_IDS); // 0x80AB
// Same scheme in 7 bits: 0 to 48 for the engine, 49 to 127 for the game.
constexpr u16 NUM_ENGINE_CLASSIFICATIONS = 49;
constexpr u16 FIRST_GAME_CLASSIFICATION = 0x8000;
constexpr u16 LAST_GAME_CLASSIFICATION = FIRST_GAME_CLASSIFICATION + (127 - NUM_ENGINE_CLASSIFICATIONS); // 0x804E

// The bits of the fixed fields: ID, the four "has" bits of classification, To, From and data, the time bit and
// the time, and the classification itself.
constexpr u32 FIXED_BITS = 52;
constexpr u32 SENT_TIME_BITS = 32;

// A GUID is written as a 2-bit range number and then uBits of value, so small GUIDs cost fewer
// bits.
struct GuidRange
{
    Tevra_Guid uFirst;
    Tevra_Guid uLast;
    u32 uBits;
};
// The ranges must ascend without gaps, because RangeOf compares with uLast only. The value is
// stored as it is, not relative to uFirst, so uBits must be wide enough for uLast.
constexpr GuidRange GUID_RANGES[Tevra_MessageHeader::NumGuidRanges] = {
    {0, 3, 2},
    {4, 2047, 12},
    {2048, 262143, 18},
    {262144, (1u << 24) - 1, 24},
};

// Returns NumGuidRanges, which is no valid index, for a GUID of 2^24 or more.
u32 RangeOf(Tevra_Guid uGuid)
{
    for (u32 u = 0; u < Tevra_MessageHeader::NumGuidRanges; ++u)
    {
        if (uGuid <= GUID_RANGES[u].uLast)
            return u;
    }
    return Tevra_MessageHeader::NumGuidRanges;
}

// Reads n bits when that many remain; the unpacker itself would report a short read as a fault of the caller.
bool ReadBits(Tevra_BitUnpacker& xUnpacker, u32 uBits, u32& ruValue)
{
    // Set even when the read fails, so ReadID and ReadClassification can convert the value before
    // they return the result.
    ruValue = 0;
    if (xUnpacker.GetNumBitsRemaining() < uBits)
        return false;
    ruValue = xUnpacker.Unpack(uBits);
    return true;
}

u32 FloatBits(f32 fValue)
{
    // The bit pattern is copied rather than the number converted, so the time arrives exactly as
    // it was.
    u32 uBits;
    std::memcpy(&uBits, &fValue, sizeof(uBits));
    return uBits;
}

f32 BitsFloat(u32 uBits)
{
    f32 fValue;
    std::memcpy(&fValue, &uBits, sizeof(fValue));
    return fValue;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Encodability and sizes
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_MessageHeader::IsEncodableID(u16 uMessageId)
{
    return uMessageId < NUM_ENGINE_IDS || (uMessageId >= FIRST_GAME_ID && uMessageId <= LAST_GAME_ID);
}

bool Tevra_MessageHeader::IsEncodableClassification(u16 uClassification)
{
    return uClassification < NUM_ENGINE_CLASSIFICATIONS ||
           (uClassification >= FIRST_GAME_CLASSIFICATION && uClassification <= LAST_GAME_CLASSIFICATION);
}

bool Tevra_MessageHeader::IsEncodableGuid(Tevra_Guid uGuid)
{
    // An unregistered GUID is encoded by its cleared "has" bit alone and needs no range.
    return uGuid == TEVRA_GUID_UNREGISTERED || RangeOf(uGuid) < NumGuidRanges;
}

bool Tevra_MessageHeader::IsPackable(const Tevra_Message& xMessage)
{
    return IsEncodableID(xMessage.GetMessageId()) && IsEncodableClassification(xMessage.GetClassification()) &&
           IsEncodableGuid(xMessage.GetTo()) && IsEncodableGuid(xMessage.GetFrom()) &&
           xMessage.GetDataSize() <= TEVRA_MESSAGEHEADER_MAX_DATA_SIZE;
}

// Counts the range number and value but not the "has" bit, which is part of FIXED_BITS.
u32 Tevra_MessageHeader::GetGuidBits(Tevra_Guid uGuid)
{
    if (uGuid == TEVRA_GUID_UNREGISTERED)
        return 0;
    const u32 uRange = RangeOf(uGuid);
    // A GUID beyond the last range is counted as the last range, matching what WriteGuid falls
    // back to.
    return uRange < NumGuidRanges ? 2 + GUID_RANGES[uRange].uBits : 2 + GUID_RANGES[NumGuidRanges - 1].uBits;
}

u32 Tevra_MessageHeader::GetPackedSize(u16 uClassification, Tevra_Guid uTo, Tevra_Guid uFrom, u32 uDataSize)
{
    // The 52 bits are 8 for the ID, 4 "has" bits, 1 + 32 for the time and 7 for the
    // classification; the 7 are taken off again when it is 0.
    u32 uBits = FIXED_BITS;
    if (uClassification == 0)
        uBits -= CLASSIFICATION_BITS;
    if (uDataSize != 0)
        uBits += DATA_SIZE_BITS;
    uBits += GetGuidBits(uTo) + GetGuidBits(uFrom);
    // The header is rounded up to whole bytes because the data starts on a byte boundary.
    // Classification 0, To 5000, From 2 and no data make 45 + 20 + 4 = 69 bits, so 9 bytes.
    return (uBits + 7) / 8 + uDataSize;
}

u32 Tevra_MessageHeader::GetPackedSize(const Tevra_Message& xMessage)
{
    return GetPackedSize(xMessage.GetClassification(), xMessage.GetTo(), xMessage.GetFrom(), xMessage.GetDataSize());
}

// ---------------------------------------------------------------------------------------------------------------
// Field encodings
// ---------------------------------------------------------------------------------------------------------------
void Tevra_MessageHeader::WriteID(Tevra_BitPacker& xPacker, u16 uMessageId)
{
    TEVRA_ASSERT(IsEncodableID(uMessageId), "message ID has no 8-bit form");
    // ID 0x8005 becomes 5 + 84 = 89, and ReadID turns 89 back into 0x8005.
    const u32 uValue = uMessageId < NUM_ENGINE_IDS ? uMessageId : uMessageId - FIRST_GAME_ID + NUM_ENGINE_IDS;
    xPacker.Pack(uValue & 0xFF, ID_BITS);
}

bool Tevra_MessageHeader::ReadID(Tevra_BitUnpacker& xUnpacker, u16& ruMessageId)
{
    u32 uValue;
    const bool bRead = ReadBits(xUnpacker, ID_BITS, uValue);
    // After a failed read this is ID 0, which looks valid, so callers must check the result.
    ruMessageId = static_cast<u16>(uValue < NUM_ENGINE_IDS ? uValue : uValue + FIRST_GAME_ID - NUM_ENGINE_IDS);
    return bRead;
}

void Tevra_MessageHeader::WriteClassification(Tevra_BitPacker& xPacker, u16 uClassification)
{
    TEVRA_ASSERT(IsEncodableClassification(uClassification), "classification has no 7-bit form");
    // 0x8002 becomes 2 + 49 = 51.
    const u32 uValue = uClassification < NUM_ENGINE_CLASSIFICATIONS
                           ? uClassification
                           : uClassification - FIRST_GAME_CLASSIFICATION + NUM_ENGINE_CLASSIFICATIONS;
    xPacker.Pack(uValue & 0x7F, CLASSIFICATION_BITS);
}

bool Tevra_MessageHeader::ReadClassification(Tevra_BitUnpacker& xUnpacker, u16& ruClassification)
{
    u32 uValue;
    const bool bRead = ReadBits(xUnpacker, CLASSIFICATION_BITS, uValue);
    ruClassification = static_cast<u16>(uValue < NUM_ENGINE_CLASSIFICATIONS
                                            ? uValue
                                            : uValue + FIRST_GAME_CLASSIFICATION - NUM_ENGINE_CLASSIFICATIONS);
    return bRead;
}

void Tevra_MessageHeader::WriteGuid(Tevra_BitPacker& xPacker, Tevra_Guid uGuid)
{
    u32 uRange = RangeOf(uGuid);
    if (!TEVRA_VERIFY(uRange < NumGuidRanges, "guid too large for a message header"))
        uRange = NumGuidRanges - 1;
    xPacker.Pack(uRange, 2);
    // GUID 5000 falls in range 2 and takes 18 bits. The mask matters for the fallback above, where
    // a too large GUID loses its high bits to fit the field.
    xPacker.Pack(uGuid & ((1u << GUID_RANGES[uRange].uBits) - 1), GUID_RANGES[uRange].uBits);
}

bool Tevra_MessageHeader::ReadGuid(Tevra_BitUnpacker& xUnpacker, Tevra_Guid& ruGuid)
{
    u32 uRange;
    ruGuid = 0;
    if (!ReadBits(xUnpacker, 2, uRange))
        return false;
    // Two bits give 3 at most, so this holds as long as the table has at least four ranges.
    if (!TEVRA_VERIFY(uRange < NumGuidRanges, "invalid guid range"))
        return false;
    u32 uGuid;
    if (!ReadBits(xUnpacker, GUID_RANGES[uRange].uBits, uGuid))
        return false;
    ruGuid = uGuid;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// MessageHeader_Write
// ---------------------------------------------------------------------------------------------------------------
u32 MessageHeader_Write(Tevra_BitPacker& xPacker, u8* pDestination, u32 uSpace, const Tevra_Message& xMessage)
{
    if (!Tevra_MessageHeader::IsPackable(xMessage))
        return 0;
    const u32 uDataSize = xMessage.GetDataSize();
    // The size is known before anything is packed, so a lack of space leaves the destination
    // untouched and the caller can flush and try again.
    const u32 uBytesNeeded = Tevra_MessageHeader::GetPackedSize(xMessage);
    if (uBytesNeeded > uSpace)
        return 0;

    // The packer is reused from message to message and must not carry over earlier bits.
    xPacker.Reset();
    Tevra_MessageHeader::WriteID(xPacker, xMessage.GetMessageId());
    const u16 uClassification = xMessage.GetClassification();
    xPacker.Pack(uClassification != 0, 1);
    if (uClassification != 0)
        Tevra_MessageHeader::WriteClassification(xPacker, uClassification);
    // To comes before From; MessageHeader_Read relies on this order.
    const Tevra_Guid auGuids[2] = {xMessage.GetTo(), xMessage.GetFrom()};
    for (Tevra_Guid uGuid : auGuids)
    {
        xPacker.Pack(uGuid != TEVRA_GUID_UNREGISTERED, 1);
        if (uGuid != TEVRA_GUID_UNREGISTERED)
            Tevra_MessageHeader::WriteGuid(xPacker, uGuid);
    }
    // The time is always sent, so its flag is always 1.
    xPacker.Pack(1, 1);
    xPacker.Pack(FloatBits(xMessage.GetSentTime()), SENT_TIME_BITS);
    xPacker.Pack(uDataSize != 0, 1);
    if (uDataSize != 0)
        xPacker.Pack(uDataSize, Tevra_MessageHeader::DATA_SIZE_BITS);

    const u8* puHeader = nullptr;
    u32 uPackerDataLen = 0;
    if (!xPacker.GetPackedData(&puHeader, &uPackerDataLen))
        return 0;
    // Catches a field encoding that no longer agrees with GetPackedSize, before any byte reaches
    // the destination.
    if (!TEVRA_VERIFY(uBytesNeeded == (uPackerDataLen + uDataSize), "bytes written doesn't match predicted value"))
        return 0;
    std::memcpy(pDestination, puHeader, uPackerDataLen);
    if (uDataSize != 0)
        std::memcpy(pDestination + uPackerDataLen, xMessage.GetConstData(), uDataSize);
    return uBytesNeeded;
}

// For callers without a packer of their own; it builds one for each call.
u32 MessageHeader_Write(u8* pDestination, u32 uSpace, const Tevra_Message& xMessage)
{
    Tevra_BitPacker xPacker(TEVRA_MESSAGEHEADER_MAX_BYTES);
    return MessageHeader_Write(xPacker, pDestination, uSpace, xMessage);
}

// ---------------------------------------------------------------------------------------------------------------
// MessageHeader_Read
// ---------------------------------------------------------------------------------------------------------------
u32 MessageHeader_Read(const u8* pSource, u32 uAvailable, Tevra_MessageHeader& xHeader)
{
    // Fields whose flag is clear are not touched below, so they keep these defaults.
    xHeader = Tevra_MessageHeader{};
    if (!pSource || uAvailable == 0)
        return 0;
    // Only the header's bytes are handed to the unpacker: it never sees the data.
    const u32 uHeaderSpace = uAvailable < TEVRA_MESSAGEHEADER_MAX_BYTES ? uAvailable : TEVRA_MESSAGEHEADER_MAX_BYTES;
    Tevra_BitUnpacker xUnpacker(pSource, uHeaderSpace);

    u32 uFlag;
    if (!Tevra_MessageHeader::ReadID(xUnpacker, xHeader.m_uMessageId) || !ReadBits(xUnpacker, 1, uFlag))
        return 0;
    if (uFlag && !Tevra_MessageHeader::ReadClassification(xUnpacker, xHeader.m_uClassification))
        return 0;
    // Filled in the order they were written, To and then From.
    Tevra_Guid* apuGuids[2] = {&xHeader.m_uTo, &xHeader.m_uFrom};
    for (Tevra_Guid* puGuid : apuGuids)
    {
        if (!ReadBits(xUnpacker, 1, uFlag))
            return 0;
        if (uFlag && !Tevra_MessageHeader::ReadGuid(xUnpacker, *puGuid))
            return 0;
    }
    if (!ReadBits(xUnpacker, 1, uFlag))
        return 0;
    // Headers come from other machines: one without the flag is reported, not asserted, and read as written.
    if (!uFlag)
        Tevra_NetTransport_System::LogRemote("omitting sent time not supported yet");
    u32 uTimeBits;
    if (!ReadBits(xUnpacker, SENT_TIME_BITS, uTimeBits))
        return 0;
    xHeader.m_fSentTime = BitsFloat(uTimeBits);
    if (!ReadBits(xUnpacker, 1, uFlag))
        return 0;
    if (uFlag)
    {
        // The writer sets the flag only for a size other than 0, so a flagged size of 0 marks a
        // malformed header.
        if (!ReadBits(xUnpacker, Tevra_MessageHeader::DATA_SIZE_BITS, xHeader.m_uDataSize) || xHeader.m_uDataSize == 0)
            return 0;
    }
    // Dividing the unread bits rounds down, so a partly used byte counts as header. With 12 bytes
    // given and 69 bits read, 27 remain, which is 3 whole bytes, and the header takes 9.
    const u32 uHeaderBytes = uHeaderSpace - xUnpacker.GetNumBitsRemaining() / 8;
    // The header never exceeds uAvailable, so the subtraction cannot wrap, and no sum with the
    // sender's size is formed that could overflow. Callers may therefore use the data size without
    // checking it again.
    if (xHeader.m_uDataSize > uAvailable - uHeaderBytes)
        return 0;
    return uHeaderBytes;
}
