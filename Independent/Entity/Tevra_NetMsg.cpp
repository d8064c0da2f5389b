// The layouts of update records: registration, the list of layouts, and the reading of one entry's field data.
// The wire forms of single values are in Tevra_NetMsg_Field.cpp.

#include "Independent/Entity/Tevra_NetMsg.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_BitPacker.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_NetMsg_States.h"

namespace
{
// The layouts of every pair. The buckets exist while at least one layout does.
Tevra_HashedList<Tevra_NetMsg> s_xLayouts;

// The registration in progress: the declared field count (0 when none is in progress) and the base offset.
u32 s_uMaxFields = 0;
// Added to the offset of each field registered after it is set, so a nested struct's members can
// be given with offsets relative to that struct. EndRegistration puts it back to 0.
u32 s_uRegistrationBaseOffset = 0;

using Tevra_Maths::RoundUp4;

// The threshold types a registration accepts for a type (RegisterField's table).
bool AcceptsThreshold(eFieldType eType, eThresholdType eThreshold)
{
    // Only RegisterField asks this. The bit and compressed-float registrations do not, so their
    // threshold type is checked for range alone, in NextField.
    switch (eType)
    {
    case Tevra_FieldType_uchar:
    case Tevra_FieldType_char:
    case Tevra_FieldType_uint:
    case Tevra_FieldType_int:
        return eThreshold == Tevra_Threshold_ConstantValue || eThreshold == Tevra_Threshold_AnyChange;
    case Tevra_FieldType_ushort:
    case Tevra_FieldType_short:
        // The 16-bit types also take NotEqual, which the 8-bit and 32-bit integers above refuse.
        return eThreshold != Tevra_Threshold_Magnitude;
    case Tevra_FieldType_float:
        return true;
    default:
        // RegisterField has already refused the types without a required size, so what reaches
        // this case from there is the vector, Euler, position and quaternion types.
        return eThreshold != Tevra_Threshold_NotEqual;
    }
}

// The member width each RegisterField type must have; 0 for the types RegisterField does not take.
u32 RequiredFieldSize(eFieldType eType)
{
    // Sizes are in bits and describe the member in memory, not what is sent: a three-float member
    // gives 96 and a four-float one 128, for the compressed kinds too.
    switch (eType)
    {
    case Tevra_FieldType_uchar:
    case Tevra_FieldType_char:
        return 8;
    case Tevra_FieldType_ushort:
    case Tevra_FieldType_short:
        return 16;
    case Tevra_FieldType_uint:
    case Tevra_FieldType_int:
    case Tevra_FieldType_float:
        return 32;
    case Tevra_FieldType_Vector_3:
    case Tevra_FieldType_Euler_3:
    case Tevra_FieldType_CompressedPosition:
        return 96;
    case Tevra_FieldType_Quat:
    case Tevra_FieldType_UprightQuat:
    case Tevra_FieldType_CompressedQuat:
        return 128;
    default:
        // The bit-field and compressed-float types end here. RegisterField takes the 0 as a
        // refusal, because they need a bit count or a range that only their own registration calls
        // supply.
        return 0;
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_NetMsg::~Tevra_NetMsg
// ---------------------------------------------------------------------------------------------------------------
Tevra_NetMsg::~Tevra_NetMsg()
{
    DeleteStates();
    // A layout whose registration was refused was not put in the list, so it must not be taken out
    // of it.
    if (m_bListed)
    {
        s_xLayouts.Remove(this);
        // The last layout to leave frees the buckets; BeginRegistration makes them again when the
        // next one arrives.
        if (s_xLayouts.GetCount() == 0)
            s_xLayouts.Shutdown();
    }
    TEVRA_DELETE_ARRAY(m_pxFields);
}

// Empties both state lists but leaves their buckets and the field table alone, so the layout
// itself stays registered.
void Tevra_NetMsg::DeleteStates()
{
    while (m_xServerStates.GetCount() > 0)
    {
        // A fresh iterator is made on each pass because the removal below takes away the node it
        // stands on. The state leaves the list before it is deleted, so the list does not hold a
        // freed pointer.
        Tevra_HashedList<Tevra_NetMsg_ServerState>::Iterator xIterator(&m_xServerStates);
        Tevra_NetMsg_ServerState* pxState = xIterator.GetCurrent();
        m_xServerStates.Remove(pxState);
        TEVRA_DELETE(pxState);
    }
    while (m_xClientStates.GetCount() > 0)
    {
        Tevra_HashedList<Tevra_NetMsg_ClientState>::Iterator xIterator(&m_xClientStates);
        Tevra_NetMsg_ClientState* pxState = xIterator.GetCurrent();
        m_xClientStates.Remove(pxState);
        TEVRA_DELETE(pxState);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_NetMsg::BeginRegistration
// ---------------------------------------------------------------------------------------------------------------
void Tevra_NetMsg::BeginRegistration(u16 uMessageId, u16 uClassification, u32 uNumFields, u32 uDataSize)
{
    TEVRA_ASSERT(uDataSize + uNumFields <= uMAX_DATA_SIZE_AND_FIELDS, "message is too big to be registered");
    TEVRA_ASSERT(s_uMaxFields == 0 && s_uRegistrationBaseOffset == 0, "registration already in progress");
    TEVRA_ASSERT(uNumFields <= uMAX_FIELDID, "too many fields");
    // The asserts above report a bad size; these limits keep the values in range if execution goes
    // on. The field count is limited first because the data size is then cut to what that count
    // leaves.
    if (uNumFields > uMAX_FIELDID)
        uNumFields = uMAX_FIELDID;
    if (uDataSize + uNumFields > uMAX_DATA_SIZE_AND_FIELDS)
        uDataSize = uMAX_DATA_SIZE_AND_FIELDS - uNumFields;
    // Neither a second layout for the same pair nor a second registration of a listed layout is
    // accepted; the latter would change the ids it is filed under. On refusal nothing has been
    // touched: with no registration in progress s_uMaxFields is still 0, and NextField turns down
    // the fields that follow.
    if (!TEVRA_VERIFY(!m_bListed && !s_xLayouts.FindObject(MakeKey(uMessageId, uClassification)),
                      "already exists"))
        return;

    m_uMessageId = uMessageId;
    m_uClassification = uClassification;
    m_ucDataSize = static_cast<u8>(uDataSize);
    // Counts the fields registered so far, not the declared ones: AddElements raises it, and
    // EndRegistration compares it with the declared count.
    m_ucNumFields = 0;
    TEVRA_DELETE_ARRAY(m_pxFields);
    m_uFieldCapacity = uNumFields;
    m_pxFields = uNumFields ? TEVRA_NEW_ARRAY(Tevra_NetMsg_Field, uNumFields) : nullptr;
    // Without a table the capacity drops to 0, which also makes s_uMaxFields 0 below, so NextField
    // refuses each field before it can index a null array.
    if (uNumFields && !m_pxFields)
        m_uFieldCapacity = 0;
    m_xServerStates.Initialise(uSTATE_LIST_LOG2_BUCKETS);
    m_xClientStates.Initialise(uSTATE_LIST_LOG2_BUCKETS);
    s_uMaxFields = m_uFieldCapacity;
    s_uRegistrationBaseOffset = 0;

    if (s_xLayouts.GetBucketCount() == 0)
        s_xLayouts.Initialise(uLAYOUT_LIST_LOG2_BUCKETS);
    // Done after the ids are set, since the list finds a layout by the key made from them. The
    // result is kept so that the destructor removes only a layout that really went in.
    m_bListed = s_xLayouts.Add(this) != nullptr;
}

void Tevra_NetMsg::SetRegistrationBaseOffset(u32 uOffset)
{
    // Replaces the earlier base and does not add to it; a caller done with a nested struct has to
    // set 0 again before giving offsets from the record's start.
    s_uRegistrationBaseOffset = uOffset;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_NetMsg::NextField
// ---------------------------------------------------------------------------------------------------------------
Tevra_NetMsg_Field* Tevra_NetMsg::NextField(eFieldType eType, u32 uArraySize, eThresholdType eThreshold)
{
    // Checks what all three registration calls share. The count is not raised here, so a field its
    // caller then refuses leaves no gap: the next registration gets the same slot and clears it.
    if (!TEVRA_VERIFY(m_ucNumFields < s_uMaxFields && m_ucNumFields < m_uFieldCapacity, "too many fields registered") ||
        !TEVRA_VERIFY(eType < NUM_TEVRA_NETMSG_FIELD_TYPES, "invalid field type") ||
        !TEVRA_VERIFY(uArraySize != 0, "invalid array size") ||
        !TEVRA_VERIFY(eThreshold < NUM_TEVRA_NETMSG_THRESHOLD_TYPES, "invalid threshold type"))
        return nullptr;
    Tevra_NetMsg_Field* pxField = &m_pxFields[m_ucNumFields];
    *pxField = Tevra_NetMsg_Field();
    pxField->m_ucType = eType;
    pxField->m_ucThresholdType = eThreshold;
    return pxField;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_NetMsg::AddElements
//   A member that would reach past the record could be written past it by a reader: such a field is refused.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_NetMsg::AddElements(const Tevra_NetMsg_Field& xFirst, u32 uOffset, u32 uArraySize)
{
    // Each array element becomes a field of its own, with its own index on the wire. With base 4,
    // offset 8 and three 4-byte elements, the fields lie at 12, 16 and 20, and the record must
    // hold at least 24 bytes. The elements must be packed, since the step is the member's size.
    u32 uElementOffset = uOffset + s_uRegistrationBaseOffset;
    for (u32 u = 0; u < uArraySize; ++u)
    {
        // Tested again for each element, because NextField only made sure of room for one. An
        // array that does not fit stops here, and the elements before it stay registered.
        if (!TEVRA_VERIFY(m_ucNumFields < s_uMaxFields && m_ucNumFields < m_uFieldCapacity,
                          "too many fields registered"))
            return;
        if (!TEVRA_VERIFY(uElementOffset + xFirst.GetByteSize() <= m_ucDataSize,
                          "field lies outside the registered data size"))
            return;
        Tevra_NetMsg_Field& rxField = m_pxFields[m_ucNumFields++];
        rxField = xFirst;
        rxField.m_ucOffset = static_cast<u8>(uElementOffset);
        uElementOffset += xFirst.GetByteSize();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_NetMsg::RegisterField
// ---------------------------------------------------------------------------------------------------------------
void Tevra_NetMsg::RegisterField(eFieldType eType, u32 uOffset, u32 uFieldSizeInBits, u32 uArraySize,
                                 eThresholdType eThreshold, f32 fThresholdValue)
{
    Tevra_NetMsg_Field* pxField = NextField(eType, uArraySize, eThreshold);
    if (!pxField)
        return;
    const u32 uRequired = RequiredFieldSize(eType);
    if (!TEVRA_VERIFY(uRequired != 0, "invalid case") ||
        !TEVRA_VERIFY(uFieldSizeInBits == uRequired, "invalid size for field type") ||
        !TEVRA_VERIFY(AcceptsThreshold(eType, eThreshold), "not supported"))
        return;
    // Both ends are excluded, and the test applies whatever threshold type was chosen: a
    // quaternion field with a threshold value of 0 is refused.
    if (eType == Tevra_FieldType_Quat || eType == Tevra_FieldType_UprightQuat || eType == Tevra_FieldType_CompressedQuat)
    {
        if (!TEVRA_VERIFY(fThresholdValue > 0.0f && fThresholdValue < 1.0f, "invalid threshold for quat"))
            return;
    }
    // A copy, because AddElements writes into the table from this same slot on while reading the
    // element it was given.
    Tevra_NetMsg_Field xField = *pxField;
    xField.m_ucFieldSize = static_cast<u8>(uFieldSizeInBits);
    xField.m_ucFieldDataSendSizeInBits = static_cast<u8>(uFieldSizeInBits);
    // For these two types the threshold is stored squared: 0.5 becomes 0.25. Code that reads
    // m_fThresholdValue must treat it as a squared distance here and as the plain value for the
    // others, Euler angles included.
    const bool bSquared = eType == Tevra_FieldType_Vector_3 || eType == Tevra_FieldType_CompressedPosition;
    xField.m_fThresholdValue = bSquared ? fThresholdValue * fThresholdValue : fThresholdValue;
    AddElements(xField, uOffset, uArraySize);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_NetMsg::RegisterBitsField
//   The value is read back into the member's low bytes, so it may not be wider than the member.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_NetMsg::RegisterBitsField(eFieldType eType, u32 uOffset, u32 uFieldSizeInBits, u32 uBits, u32 uArraySize,
                                     eThresholdType eThreshold)
{
    Tevra_NetMsg_Field* pxField = NextField(eType, uArraySize, eThreshold);
    if (!pxField)
        return;
    // Members of 8, 16, 24 or 32 bits pass. Ten bits in a 16-bit member are accepted, and ten bits
    // in an 8-bit member are refused.
    if (!TEVRA_VERIFY(uBits >= 1 && uBits <= 32, "invalid number of bits") ||
        !TEVRA_VERIFY(eType == Tevra_FieldType_uint_bits || eType == Tevra_FieldType_int_bits, "invaild field type") ||
        !TEVRA_VERIFY(uFieldSizeInBits % 8 == 0 && uFieldSizeInBits >= 8 && uFieldSizeInBits <= 32 &&
                          uBits <= uFieldSizeInBits,
                      "invalid size for field type"))
        return;
    Tevra_NetMsg_Field xField = *pxField;
    xField.m_ucFieldSize = static_cast<u8>(uFieldSizeInBits);
    // The two sizes differ here: the member's width gives the place in the record and the step
    // between array elements, while this one is the number of bits for the value on the wire.
    xField.m_ucFieldDataSendSizeInBits = static_cast<u8>(uBits);
    AddElements(xField, uOffset, uArraySize);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_NetMsg::RegisterCompressedFloatField
// ---------------------------------------------------------------------------------------------------------------
void Tevra_NetMsg::RegisterCompressedFloatField(eFieldType eType, u32 uOffset, u32 uFieldSizeInBits, u32 uBits,
                                                f32 fMin, f32 fMax, u32 uArraySize, eThresholdType eThreshold,
                                                f32 fThresholdValue)
{
    Tevra_NetMsg_Field* pxField = NextField(eType, uArraySize, eThreshold);
    if (!pxField)
        return;
    // At most 31 bits, one fewer than a bit field may have. The threshold must be smaller than the
    // range: for -10 to 10 it may be 0 or more but must stay below 20.
    if (!TEVRA_VERIFY(uBits >= 1 && uBits < 32, "invalid number of bits") ||
        !TEVRA_VERIFY(eType == Tevra_FieldType_CompressedFloat, "invaild field type") ||
        !TEVRA_VERIFY(uFieldSizeInBits == 32, "invalid size for field type") ||
        !TEVRA_VERIFY(fMin < fMax, "invalid range") ||
        !TEVRA_VERIFY(fThresholdValue >= 0.0f && fThresholdValue < fMax - fMin, "invalid threshold"))
        return;
    Tevra_NetMsg_Field xField = *pxField;
    xField.m_ucFieldSize = static_cast<u8>(uFieldSizeInBits);
    xField.m_ucFieldDataSendSizeInBits = static_cast<u8>(uBits);
    xField.m_fThresholdValue = fThresholdValue;
    xField.m_fMinValue = fMin;
    xField.m_fMaxValue = fMax;
    AddElements(xField, uOffset, uArraySize);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_NetMsg::EndRegistration
//   The last field's end, rounded up to a whole word, must be the record's size (or 4 for a record below 4).
// ---------------------------------------------------------------------------------------------------------------
void Tevra_NetMsg::EndRegistration()
{
    TEVRA_ASSERT(m_ucNumFields == s_uMaxFields, "didn't register all fields");
    // Only the field registered last is measured, so the member at the record's end has to be
    // registered last. A one-byte field at offset 12 ends at 13, which rounds to 16 and suits a
    // 16-byte record; a 2-byte record rounds to 4 and passes by the second case.
    if (m_ucNumFields > 0)
    {
        const Tevra_NetMsg_Field& rxLast = m_pxFields[m_ucNumFields - 1];
        const u32 uEnd = RoundUp4(rxLast.m_ucOffset + rxLast.GetByteSize());
        TEVRA_ASSERT(uEnd == m_ucDataSize || (uEnd == 4 && m_ucDataSize < 4),
                     "data offsets and struct size do not match. didn't register all data in struct?");
    }
    // Closes the registration: NextField refuses further fields, and the next BeginRegistration
    // finds both values at 0 as its assert demands.
    s_uMaxFields = 0;
    s_uRegistrationBaseOffset = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Look-up and the list
// ---------------------------------------------------------------------------------------------------------------
Tevra_NetMsg* Tevra_NetMsg::FindNetMsgObject(u16 uMessageId, u16 uClassification)
{
    // A layout made for the exact classification wins; the one registered with classification 0
    // serves the classifications that have none of their own. The result is null when neither
    // exists.
    if (Tevra_NetMsg* pxLayout = s_xLayouts.FindObject(MakeKey(uMessageId, uClassification)))
        return pxLayout;
    return s_xLayouts.FindObject(MakeKey(uMessageId, 0));
}

// The delete is what shortens the list: each layout's destructor removes it from s_xLayouts, so
// this loop must not remove it as well. The registration values are cleared too, in case one was
// still open.
void Tevra_NetMsg::DestroyAll()
{
    while (s_xLayouts.GetCount() > 0)
    {
        Tevra_HashedList<Tevra_NetMsg>::Iterator xIterator(&s_xLayouts);
        Tevra_NetMsg* pxLayout = xIterator.GetCurrent();
        TEVRA_DELETE(pxLayout);
    }
    s_xLayouts.Shutdown();
    s_uMaxFields = 0;
    s_uRegistrationBaseOffset = 0;
}

void Tevra_NetMsg::ForEach(void (*pfnVisit)(Tevra_NetMsg* pxLayout, void* pUser), void* pUser)
{
    for (Tevra_HashedList<Tevra_NetMsg>::Iterator xIterator(&s_xLayouts); !xIterator.Done();)
    {
        Tevra_NetMsg* pxLayout = xIterator.GetCurrent();
        // Moves on before the call, so the iterator no longer stands on the layout the function is
        // given, which matters if the function deletes it.
        xIterator.Next();
        pfnVisit(pxLayout, pUser);
    }
}

u32 Tevra_NetMsg::GetNumberOfLayouts()
{
    return s_xLayouts.GetCount();
}

// Drops what this layout remembers for one entity on both sides. Each look-up is repeated until it
// finds nothing, so several states under the same GUID all go.
void Tevra_NetMsg::ForgetGuid(Tevra_Guid uGuid)
{
    while (Tevra_NetMsg_ServerState* pxState = m_xServerStates.FindObject(uGuid))
    {
        m_xServerStates.Remove(pxState);
        TEVRA_DELETE(pxState);
    }
    while (Tevra_NetMsg_ClientState* pxState = m_xClientStates.FindObject(uGuid))
    {
        m_xClientStates.Remove(pxState);
        TEVRA_DELETE(pxState);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_NetMsg::Unpack
//   The first 5-bit value says which form follows. A delta names each field before its value and ends with 30; a
//   full update gives every value in order. An index past the layout leaves the width of what follows unknown,
//   so the entry cannot be read on: it fails, and so does every value cut short.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_NetMsg::Unpack(u8* pRecord, Tevra_BitUnpacker& rxUnpacker, u32& ruFieldsRead, bool& rbResume) const
{
    // Both results are set before anything is read, so they hold defined values on failure too.
    // Values go straight into pRecord as they are read: after a failure the record may be partly
    // written, and ruFieldsRead tells how many values were read whole.
    ruFieldsRead = 0;
    rbResume = false;
    bool bFirst = true;
    for (;;)
    {
        u32 uValue = 0;
        if (!rxUnpacker.TryUnpack(uBITS_FOR_FIELD_INDEX, uValue))
            return false;
        // The two marker values are tested before the range check below, which would otherwise
        // turn them down as field indices.
        if (uValue == uFIELD_INDEX_END)
        {
            if (bFirst) // a delta carries at least one field
                return false;
            break;
        }
        if (uValue == uFIELD_INDEX_FULL)
        {
            // The full form is allowed only as the first value; found after a delta's field, it
            // fails the entry.
            if (!bFirst)
                return false;
            for (u32 u = 0; u < m_ucNumFields; ++u)
            {
                if (!m_pxFields[u].ReadValue(rxUnpacker, pRecord))
                    return false;
                ++ruFieldsRead;
            }
            break;
        }
        // With three fields, the indices 0, 2 and then 30 read two values and end the delta, while
        // index 3 fails. Order is not checked, and a field named twice is read and counted twice,
        // the later value staying in the record.
        if (uValue >= m_ucNumFields)
            return false;
        if (!m_pxFields[uValue].ReadValue(rxUnpacker, pRecord))
            return false;
        ++ruFieldsRead;
        bFirst = false;
    }
    // Both forms end with this one bit, and an entry that stops before it fails even though its
    // values were all read.
    u32 uResume = 0;
    if (!rxUnpacker.TryUnpack(1, uResume))
        return false;
    rbResume = uResume != 0;
    return true;
}
