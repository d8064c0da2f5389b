/*
 * Describes one 56-byte record three times: RegisterFields gives the network layer each field's
 * place and width, while Write and Read move the same fields through a byte stream. The three must
 * agree, so a field that is added, moved or resized has to change in all of them. Orientation
 * comes before position here, the reverse of the level record.
 */
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectUpdate.h"

#include "Independent/Entity/Tevra_NetMsg.h"

#include <initializer_list>

void Tevra_PhysicalObjectUpdate::RegisterFields(Tevra_NetMsg& rxLayout)
{
    // The first two numbers are the byte offset and the width in bits: 128 bits from 0 end at byte
    // 16, where the position starts, and its 96 bits end at 28, where the health starts.
    rxLayout.RegisterField(Tevra_FieldType_Quat, 0, 128, 1, Tevra_Threshold_Magnitude, 0.01f);
    rxLayout.RegisterField(Tevra_FieldType_Vector_3, 16, 96, 1, Tevra_Threshold_Magnitude, 0.01f);
    // Health is registered as a compressed float with a range from 0 to MAX_SENT_HEALTH, though
    // Write and Read still carry it as a full f32.
    rxLayout.RegisterCompressedFloatField(Tevra_FieldType_CompressedFloat, 28, 32, 8, 0.0f, MAX_SENT_HEALTH, 1,
                                          Tevra_Threshold_Magnitude, 1.0f);
    rxLayout.RegisterField(Tevra_FieldType_uint, 32, 32, 1, Tevra_Threshold_AnyChange, 0.0f);
    rxLayout.RegisterField(Tevra_FieldType_uint, 36, 32, 1, Tevra_Threshold_AnyChange, 0.0f);
    rxLayout.RegisterField(Tevra_FieldType_int, 40, 32, 1, Tevra_Threshold_AnyChange, 0.0f);
    rxLayout.RegisterField(Tevra_FieldType_float, 44, 32, 1, Tevra_Threshold_ConstantValue, 0.0f);
    rxLayout.RegisterField(Tevra_FieldType_uint, 48, 32, 1, Tevra_Threshold_AnyChange, 0.0f);
    rxLayout.RegisterField(Tevra_FieldType_short, 52, 16, 1, Tevra_Threshold_ConstantValue, 0.0f);
    rxLayout.RegisterField(Tevra_FieldType_uchar, 54, 8, 1, Tevra_Threshold_ConstantValue, 0.0f);
}

void Tevra_PhysicalObjectUpdate::Write(Tevra_RecordWriter& rxWriter) const
{
    // Eight floats fill the first 32 bytes, so the shape or skin ID lands at offset 32 as
    // registered.
    for (f32 fValue : {m_xOrientation.x, m_xOrientation.y, m_xOrientation.z, m_xOrientation.w, m_xPosition.x,
                       m_xPosition.y, m_xPosition.z, m_fHealth})
        rxWriter.WriteF32(fValue);
    rxWriter.WriteU32(m_uShapeOrSkinID);
    rxWriter.WriteU32(m_uAnimID);
    rxWriter.WriteS32(m_iAnimFlags);
    rxWriter.WriteF32(m_fAnimTime);
    rxWriter.WriteU32(m_uObjectFlags);
    rxWriter.WriteS16(m_sTextureAnimSpeed);
    rxWriter.WriteU8(m_ucTextureAnimSequence);
    // Padding from 55 to 56 bytes; it has no registered field.
    rxWriter.WriteU8(0);
}

bool Tevra_PhysicalObjectUpdate::Read(Tevra_RecordReader& rxReader)
{
    m_xOrientation.x = rxReader.ReadF32();
    m_xOrientation.y = rxReader.ReadF32();
    m_xOrientation.z = rxReader.ReadF32();
    m_xOrientation.w = rxReader.ReadF32();
    m_xPosition.x = rxReader.ReadF32();
    m_xPosition.y = rxReader.ReadF32();
    m_xPosition.z = rxReader.ReadF32();
    m_fHealth = rxReader.ReadF32();
    m_uShapeOrSkinID = rxReader.ReadU32();
    m_uAnimID = rxReader.ReadU32();
    m_iAnimFlags = rxReader.ReadS32();
    m_fAnimTime = rxReader.ReadF32();
    m_uObjectFlags = rxReader.ReadU32();
    m_sTextureAnimSpeed = rxReader.ReadS16();
    m_ucTextureAnimSequence = rxReader.ReadU8();
    // The padding is dropped but must be consumed: the switch reads its time since use from the
    // same reader straight after this record.
    rxReader.ReadU8();
    return !rxReader.Failed();
}
