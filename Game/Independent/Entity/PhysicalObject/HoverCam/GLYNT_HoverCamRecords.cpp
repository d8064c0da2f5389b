/*
 * Converts the hover camera's state to and from its 24-byte record and registers with the network
 * layer which parts of it travel. Write and Read handle the fields in one order, and the offsets
 * given in RegisterUpdateMessage (4, 16 and 20) follow from that order, so a change to one means a
 * change to all three.
 */
#include "Game/Independent/Entity/PhysicalObject/HoverCam/GLYNT_HoverCamRecords.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Network/Tevra_MessageIds.h"

void GLYNT_HoverCam_UpdateData::Write(Tevra_RecordWriter& rxWriter) const
{
    rxWriter.WriteU32(0);
    rxWriter.WriteF32(m_xPosition.x);
    rxWriter.WriteF32(m_xPosition.y);
    rxWriter.WriteF32(m_xPosition.z);
    rxWriter.WriteF32(m_fHeading);
    rxWriter.WriteF32(m_fPitch);
}

bool GLYNT_HoverCam_UpdateData::Read(Tevra_RecordReader& rxReader)
{
    rxReader.Skip(4);
    const f32 fX = rxReader.ReadF32();
    const f32 fY = rxReader.ReadF32();
    const f32 fZ = rxReader.ReadF32();
    const f32 fHeading = rxReader.ReadF32();
    const f32 fPitch = rxReader.ReadF32();
    // The members are set only after this test, so a record that is short or has bytes left over
    // leaves the old state whole.
    if (rxReader.Failed() || !rxReader.IsAtEnd())
        return false;
    m_xPosition = Tevra_Vector_3(fX, fY, fZ);
    m_fHeading = fHeading;
    m_fPitch = fPitch;
    return true;
}

bool GLYNT_HoverCam_UpdateData::RegisterUpdateMessage(u16 uMessageId, u16 uClassification)
{
    if (uMessageId != TEVRA_MSG_CLIENTUPDATE || uClassification != GLYNTEntityClass_HoverCam)
        return false;
    Tevra_NetMsg* pxLayout = TEVRA_NEW Tevra_NetMsg();
    pxLayout->BeginRegistration(uMessageId, uClassification, 3, SIZE);
    pxLayout->RegisterField(Tevra_FieldType_Vector_3, 4, 96, 1, Tevra_Threshold_AnyChange, 0.0f);
    // Twelve bits cut the full turn into about 4096 steps of roughly 0.088 degree, just finer than
    // the 0.1 degree change that triggers sending.
    pxLayout->RegisterCompressedFloatField(Tevra_FieldType_CompressedFloat, 16, 32, ANGLE_BITS, -Tevra_Maths::PI,
                                           Tevra_Maths::PI, 1, Tevra_Threshold_Magnitude, ANGLE_THRESHOLD);
    pxLayout->RegisterCompressedFloatField(Tevra_FieldType_CompressedFloat, 20, 32, ANGLE_BITS, -Tevra_Maths::PI,
                                           Tevra_Maths::PI, 1, Tevra_Threshold_Magnitude, ANGLE_THRESHOLD);
    pxLayout->EndRegistration();
    return true;
}
