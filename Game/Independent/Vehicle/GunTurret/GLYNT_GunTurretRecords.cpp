/*
 * Turns the turret's two client records into bytes and back, and describes the update record's
 * layout to the network code. The create record nests a whole update record at its front, so both
 * go through the same update Write and Read. Writer and reader carry no field names, so their
 * order and widths have to agree with each other and with the registered offsets. Both reads fill
 * a local record and copy it out at the end, which leaves the caller's record unchanged on
 * failure.
 */
#include "Game/Independent/Vehicle/GunTurret/GLYNT_GunTurretRecords.h"

#include "Game/Independent/Entity/Actor/GLYNT_ActorRecords.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ClientUpdateMessage_PhysicalObject.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Network/Tevra_MessageIds.h"

#include <cmath>

void GLYNT_GunTurret_UpdateData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(m_uPhysicalObjectWord);
    rxWriter.WriteU32(m_uActorBits);
    // Fills bytes 8 to 11, which Read skips; without it the heading would not land at offset 12 as
    // registered.
    rxWriter.WriteU32(0);
    rxWriter.WriteF32(m_fHeading);
    rxWriter.WriteF32(m_fElevation);
    m_xObject.Write(rxWriter);
}

bool GLYNT_GunTurret_UpdateData::Read(Tevra_RecordReader& rxReader)
{
    GLYNT_GunTurret_UpdateData xData;
    xData.m_uPhysicalObjectWord = rxReader.ReadU32();
    xData.m_uActorBits = rxReader.ReadU32();
    rxReader.Skip(4);
    xData.m_fHeading = rxReader.ReadF32();
    xData.m_fElevation = rxReader.ReadF32();
    // The object is read before Failed() is asked, so one test covers the whole record. The finite
    // test is needed because any four bytes make a float, infinities and NaN included.
    if (!xData.m_xObject.Read(rxReader) || rxReader.Failed() || !std::isfinite(xData.m_fHeading) ||
        !std::isfinite(xData.m_fElevation))
        return false;
    *this = xData;
    return true;
}

bool GLYNT_GunTurret_UpdateData::RegisterUpdateMessage(u16 uMessageId, u16 uClassification)
{
    if (uMessageId != TEVRA_MSG_CLIENTUPDATE || uClassification != GLYNTEntityClass_GunTurret)
        return false;
    Tevra_NetMsg* pxLayout = TEVRA_NEW Tevra_NetMsg();
    pxLayout->BeginRegistration(uMessageId, uClassification, NUM_FIELDS, SIZE);
    GLYNT_ClientUpdateMessage_PhysicalObject::RegisterFields(*pxLayout);
    GLYNT_ClientUpdateMessage_Actor::RegisterFields(*pxLayout);
    // Twelve bits over a full turn give steps of about 0.0015 radians, slightly finer than the
    // 0.0017 threshold, so a change large enough to count is not lost in rounding.
    pxLayout->RegisterCompressedFloatField(Tevra_FieldType_CompressedFloat, HEADING_OFFSET, 32, ANGLE_BITS, 0.0f,
                                           Tevra_Maths::TWO_PI, 1, Tevra_Threshold_Magnitude, ANGLE_THRESHOLD);
    pxLayout->RegisterCompressedFloatField(Tevra_FieldType_CompressedFloat, ELEVATION_OFFSET, 32, ANGLE_BITS,
                                           -Tevra_Maths::PI, Tevra_Maths::PI, 1, Tevra_Threshold_Magnitude,
                                           ANGLE_THRESHOLD);
    // The physical object registers its fields from its own start, so the base moves to 20 for it.
    // The base is static and must go back to 0, or later registrations would be shifted too.
    Tevra_NetMsg::SetRegistrationBaseOffset(OBJECT_OFFSET);
    Tevra_PhysicalObjectUpdate::RegisterFields(*pxLayout);
    Tevra_NetMsg::SetRegistrationBaseOffset(0);
    pxLayout->EndRegistration();
    return true;
}

void GLYNT_GunTurret_CreateData::Write(Tevra_RecordWriter& rxWriter) const
{
    m_xUpdate.Write(rxWriter);
    m_xVehicle.Write(rxWriter);
    rxWriter.WriteU32(static_cast<u32>(m_iType));
    for (const f32 fLimit : m_afLimits)
        rxWriter.WriteF32(fLimit);
}

bool GLYNT_GunTurret_CreateData::Read(Tevra_RecordReader& rxReader, Tevra_Guid uTurret)
{
    GLYNT_GunTurret_CreateData xData;
    if (!xData.m_xUpdate.Read(rxReader) || !xData.m_xVehicle.Read(rxReader, uTurret))
        return false;
    xData.m_iType = static_cast<s32>(rxReader.ReadU32());
    for (f32& rfLimit : xData.m_afLimits)
        rfLimit = rxReader.ReadF32();
    // The type travels as unsigned bits, so a negative one comes back negative here and is
    // refused.
    if (rxReader.Failed() || xData.m_iType < 0 || xData.m_iType > 2)
        return false;
    for (const f32 fLimit : xData.m_afLimits)
        if (!std::isfinite(fLimit) || fLimit < 0.0f)
            return false;
    *this = xData;
    return true;
}
