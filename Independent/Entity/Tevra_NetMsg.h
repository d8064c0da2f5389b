#pragma once
// Tevra_NetMsg: the layout of one entity update record (the data of TEVRA_MSG_CLIENTUPDATE, or of
// TEVRA_MSG_PICKUP_CLIENTUPDATE for pickups) for one (message ID, classification) pair. The server half of an
// entity fills the record; the update packages (Tevra_NetMsg_System) send only the fields that changed, or on a
// schedule all of them, each in a compact wire form, and the client rebuilds the whole record.
//
// A layout lists up to 29 fields, each a member of the record: a type, the member's width in the record, its
// width on the wire, its byte offset and a rule that decides when it counts as changed. The owner of an entity
// kind registers its layout when the entity system asks for it (Tevra_Entity_System::RegisterUpdateMessage):
//   BeginRegistration(message ID, classification, number of fields, data size)
//   [SetRegistrationBaseOffset(offset)]          added to the offsets registered after it
//   RegisterField / RegisterBitsField / RegisterCompressedFloatField, in field-index order
//   EndRegistration()                            the count must match and the last field must end the record
// Every layout sits in one list keyed by (message ID << 16) | classification; FindNetMsgObject falls back to
// the classification 0 ("any").
//
// Field data of one entity entry, bit-packed most significant bit first:
//   full update    5 bits of 31, then the value of every field in index order
//   delta update   pairs of a 5-bit field index (0..28) and its value in increasing index order, then 5 bits of 30
//   after either   1 bit, the resume flag (Tevra_NetMsg_System)
//
// Wire forms of a value (no alignment between values):
//   types 0..9     the member's bytes, least significant byte first within each integer, float or component
//                  (components x, y, z, then w), each byte as 8 bits
//   types 13, 14   the low n bits, low byte first: each whole byte of n as 8 bits, then the n mod 8 bits left
//   type 10        a rotation about y alone in 16 bits, sent as its low byte then its high byte: bit 0 set when
//                  the quaternion's y is negative, bits 1..15 trunc(yaw / 2 pi x 32768), yaw in [0, 2 pi)
//   type 11        a position: x and z as 14 bits (bit 0 sign, bits 1..9 the whole part < 512, bits 10..13
//                  trunc(fraction x 16)), y as 10 bits (bit 0 sign, bits 1..5 < 32, bits 6..9 the sixteenths);
//                  sent x, y, z; read back toward zero at a resolution of 1/16
//   type 12        a float in n bits over [m, M]: h = trunc((v - m) / (M - m) x (2^n - 1)) after clamping, and 1
//                  in place of 0 unless v is exactly m; read back m + h / (2^n - 1) x (M - m)
//   type 15        a unit quaternion in 32 bits (Tevra_Quat::Compress32)
//
// Reading outside data: every value is taken through the unpacker's checked read; a value cut short, an index past
// the layout or a marker out of place makes Unpack fail, and no member outside the layout is ever written.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_HashedList.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_BitPacker;
class Tevra_BitUnpacker;
class Tevra_NetMsg_ClientState;
class Tevra_NetMsg_ServerState;

enum eFieldType : u8
{
    Tevra_FieldType_uchar = 0,
    Tevra_FieldType_char = 1,
    Tevra_FieldType_ushort = 2,
    Tevra_FieldType_short = 3,
    Tevra_FieldType_uint = 4,
    Tevra_FieldType_int = 5,
    Tevra_FieldType_float = 6,
    Tevra_FieldType_Vector_3 = 7,
    Tevra_FieldType_Euler_3 = 8,
    Tevra_FieldType_Quat = 9,
    Tevra_FieldType_UprightQuat = 10,
    Tevra_FieldType_CompressedPosition = 11,
    Tevra_FieldType_CompressedFloat = 12,
    Tevra_FieldType_uint_bits = 13,
    Tevra_FieldType_int_bits = 14,
    Tevra_FieldType_CompressedQuat = 15,
    NUM_TEVRA_NETMSG_FIELD_TYPES = 16,
};

enum eThresholdType : u8
{
    Tevra_Threshold_ConstantValue = 0, // never changed: sent with full updates only
    Tevra_Threshold_AnyChange = 1,     // any difference from the value last sent
    Tevra_Threshold_Magnitude = 2,     // a difference beyond the threshold value
    Tevra_Threshold_NotEqual = 3,      // a value other than the threshold value (integers: other than 0)
    NUM_TEVRA_NETMSG_THRESHOLD_TYPES = 4,
};

class Tevra_NetMsg_Field
{
public:
    u8 m_ucType = 0;
    u8 m_ucFieldSize = 0;                // the member's width in bits
    u8 m_ucFieldDataSendSizeInBits = 0;  // bits on the wire (types 10, 11 and 15 have fixed forms)
    u8 m_ucOffset = 0;                   // the member's byte offset in the record
    u8 m_ucThresholdType = 0;
    f32 m_fThresholdValue = 0.0f;        // squared for types 7 and 11
    f32 m_fMinValue = 0.0f;              // compressed floats only
    f32 m_fMaxValue = 0.0f;

    u32 GetByteSize() const { return m_ucFieldSize / 8u; }

    // True when the member of the current record counts as changed against the last-sent copy; the current value
    // is then copied over the last-sent one.
    bool HasChanged(const u8* pCurrent, u8* pLastSent) const;
    // The same test, leaving the last-sent copy alone.
    bool Differs(const u8* pCurrent, const u8* pLastSent) const;
    // Bits of the value's wire form.
    u32 GetWireBits() const;
    // The value of the member in its wire form (no field index).
    void WriteValue(Tevra_BitPacker& rxPacker, const u8* pRecord) const;
    // Reads one value in its wire form into the member; false, with the member untouched, when the bits ran out.
    bool ReadValue(Tevra_BitUnpacker& rxUnpacker, u8* pRecord) const;
};

class Tevra_NetMsg
{
public:
    static constexpr u32 uMAX_FIELDID = 29;           // field indexes 0..28
    static constexpr u32 uBITS_FOR_FIELD_INDEX = 5;
    static constexpr u32 uFIELD_INDEX_END = 30;       // ends a delta
    static constexpr u32 uFIELD_INDEX_FULL = 31;      // starts a full update
    static constexpr u32 uMAX_DATA_SIZE_AND_FIELDS = 255;
    static constexpr u32 uLAYOUT_LIST_LOG2_BUCKETS = 2;
    static constexpr u32 uSTATE_LIST_LOG2_BUCKETS = 4;

    Tevra_NetMsg() = default;
    ~Tevra_NetMsg();
    Tevra_NetMsg(const Tevra_NetMsg&) = delete;
    Tevra_NetMsg& operator=(const Tevra_NetMsg&) = delete;

    // ---- Registration (asserts on every misuse, then goes on as far as it safely can) -----------------------
    // Stores the pair and the sizes, makes the field table and the state lists and enters the layout list.
    void BeginRegistration(u16 uMessageId, u16 uClassification, u32 uNumFields, u32 uDataSize);
    // Added to the offsets of the fields registered after it, until EndRegistration.
    static void SetRegistrationBaseOffset(u32 uOffset);
    // Types 0..11 and 15; each of uArraySize elements follows the last by the member's byte width.
    void RegisterField(eFieldType eType, u32 uOffset, u32 uFieldSizeInBits, u32 uArraySize, eThresholdType eThreshold,
                       f32 fThresholdValue);
    // Types 13 and 14 in uBits (1..32) bits.
    void RegisterBitsField(eFieldType eType, u32 uOffset, u32 uFieldSizeInBits, u32 uBits, u32 uArraySize,
                           eThresholdType eThreshold);
    // Type 12 in uBits (1..31) bits over [fMin, fMax].
    void RegisterCompressedFloatField(eFieldType eType, u32 uOffset, u32 uFieldSizeInBits, u32 uBits, f32 fMin,
                                      f32 fMax, u32 uArraySize, eThresholdType eThreshold, f32 fThresholdValue);
    void EndRegistration();

    // The layout of the exact pair, else of (message ID, 0); none.
    static Tevra_NetMsg* FindNetMsgObject(u16 uMessageId, u16 uClassification);
    // Deletes every layout with its states.
    static void DestroyAll();
    // Calls the function for every layout.
    static void ForEach(void (*pfnVisit)(Tevra_NetMsg* pxLayout, void* pUser), void* pUser);
    static u32 GetNumberOfLayouts();

    // ---- Field data ---------------------------------------------------------------------------------------
    // Reads the field data of one entry into the record: a full update or a delta, then the resume flag. False
    // when the data is bad (cut short, an index past the layout, a marker out of place): the members read before
    // the fault hold their new values, nothing else is written.
    bool Unpack(u8* pRecord, Tevra_BitUnpacker& rxUnpacker, u32& ruFieldsRead, bool& rbResume) const;

    u16 GetMessageId() const { return m_uMessageId; }
    u16 GetClassification() const { return m_uClassification; }
    u32 GetDataSize() const { return m_ucDataSize; }
    u32 GetNumFields() const { return m_ucNumFields; }
    const Tevra_NetMsg_Field& GetField(u32 uIndex) const { return m_pxFields[uIndex]; }
    // The key of the layout list.
    u32 GetGuid() const { return MakeKey(m_uMessageId, m_uClassification); }
    static u32 MakeKey(u16 uMessageId, u16 uClassification)
    {
        return (static_cast<u32>(uMessageId) << 16) | uClassification;
    }

    Tevra_HashedList<Tevra_NetMsg_ServerState>& GetServerStates() { return m_xServerStates; }
    Tevra_HashedList<Tevra_NetMsg_ClientState>& GetClientStates() { return m_xClientStates; }
    // Deletes the server and client states of the GUID.
    void ForgetGuid(Tevra_Guid uGuid);

private:
    // A new field record at the next index; none when the layout is full (reported).
    Tevra_NetMsg_Field* NextField(eFieldType eType, u32 uArraySize, eThresholdType eThreshold);
    // Appends uArraySize records copied from the first; members must lie inside the record.
    void AddElements(const Tevra_NetMsg_Field& xFirst, u32 uOffset, u32 uArraySize);
    void DeleteStates();

    u16 m_uMessageId = 0;
    u16 m_uClassification = 0;
    Tevra_NetMsg_Field* m_pxFields = nullptr;
    u32 m_uFieldCapacity = 0;
    u8 m_ucDataSize = 0;
    u8 m_ucNumFields = 0;
    bool m_bListed = false;
    Tevra_HashedList<Tevra_NetMsg_ServerState> m_xServerStates;
    Tevra_HashedList<Tevra_NetMsg_ClientState> m_xClientStates;
};
