/*
 * Turns the helicopter's update and create records into bytes and back, and describes the update's
 * layout to the entity system. Write and Read go through the fields in the same order, so they
 * must change together, along with SIZE and the offsets used for registration. Both Reads fill a
 * local record and copy it over the caller's after the last check, so a refused message leaves the
 * caller's record as it was.
 */
#include "Game/Independent/Vehicle/Helicopter/GLYNT_HelicopterRecords.h"

#include "Game/Independent/Entity/Actor/GLYNT_ActorRecords.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ClientUpdateMessage_PhysicalObject.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Network/Tevra_MessageIds.h"

void GLYNT_Helicopter_UpdateData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(m_uPhysicalObjectWord);
    rxWriter.WriteU32(m_uActorBits);
    // These four bytes at offset 8 put the bits at BITS_OFFSET, 12; Read skips them.
    rxWriter.WriteU32(0);
    rxWriter.WriteU32(m_uBits);
    m_xObject.Write(rxWriter);
}

bool GLYNT_Helicopter_UpdateData::Read(Tevra_RecordReader& rxReader)
{
    GLYNT_Helicopter_UpdateData xData;
    xData.m_uPhysicalObjectWord = rxReader.ReadU32();
    xData.m_uActorBits = rxReader.ReadU32();
    rxReader.Skip(4);
    xData.m_uBits = rxReader.ReadU32();
    if (!xData.m_xObject.Read(rxReader) || rxReader.Failed() || (xData.m_uBits & ~KNOWN_BITS) != 0)
        return false;
    *this = xData;
    return true;
}

bool GLYNT_Helicopter_UpdateData::RegisterUpdateMessage(u16 uMessageId, u16 uClassification)
{
    if (uMessageId != TEVRA_MSG_CLIENTUPDATE ||
        (uClassification != GLYNTEntityClass_Helicopter && uClassification != GLYNTEntityClass_Boat) ||
        Tevra_NetMsg::FindNetMsgObject(uMessageId, uClassification))
        return false;
    Tevra_NetMsg* pxLayout = TEVRA_NEW Tevra_NetMsg();
    pxLayout->BeginRegistration(uMessageId, uClassification, NUM_FIELDS, SIZE);
    GLYNT_ClientUpdateMessage_PhysicalObject::RegisterFields(*pxLayout);
    GLYNT_ClientUpdateMessage_Actor::RegisterFields(*pxLayout);
    pxLayout->RegisterBitsField(Tevra_FieldType_uint_bits, BITS_OFFSET, 32, NUM_BITS, 1, Tevra_Threshold_AnyChange);
    // The base offset is static, shared by all layouts: it moves to 16 for the object's fields and
    // must go back to 0 before another layout is registered.
    Tevra_NetMsg::SetRegistrationBaseOffset(OBJECT_OFFSET);
    Tevra_PhysicalObjectUpdate::RegisterFields(*pxLayout);
    Tevra_NetMsg::SetRegistrationBaseOffset(0);
    pxLayout->EndRegistration();
    return true;
}

void GLYNT_Helicopter_CreateData::Write(Tevra_RecordWriter& rxWriter) const
{
    m_xUpdate.Write(rxWriter);
    m_xVehicle.Write(rxWriter);
    rxWriter.WriteS32(m_iType);
}

bool GLYNT_Helicopter_CreateData::Read(Tevra_RecordReader& rxReader, Tevra_Guid uVehicle)
{
    GLYNT_Helicopter_CreateData xData;
    if (!xData.m_xUpdate.Read(rxReader) || !xData.m_xVehicle.Read(rxReader, uVehicle))
        return false;
    xData.m_iType = static_cast<s32>(rxReader.ReadU32());
    // 0xFFFFFFFF becomes -1 in the cast and fails IsType just as 3 does.
    if (rxReader.Failed() || !GLYNT_HelicopterTypes::IsType(xData.m_iType))
        return false;
    *this = xData;
    return true;
}
