#pragma once
// The records a pickup sends its client halves, with Write and Read beside their drawings. Little-endian.

#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_StaticObjectRecords.h"
#include "Independent/Core/Tevra_Vector_3.h"

// Create data (GLYNT_MSG_CLIENTCREATE), 84 bytes:
//   0  the static object's 76-byte create data     76 s32 item type     80 f32 lifetime (the server's, now)
struct GLYNT_Pickup_CreateData
{
    static constexpr u32 SIZE = 84;

    GLYNT_StaticObject_CreateData m_xStatic;
    s32 m_iItemType = 0;
    f32 m_fLifetime = 0.0f;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};

// State (TEVRA_MSG_CLIENTUPDATE), 12 bytes: f32 x, y, z position.
struct GLYNT_Pickup_UpdateData
{
    static constexpr u32 SIZE = 12;

    Tevra_Vector_3 m_xPosition;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);
};

// GLYNT_MSG_PICKUP_SWAPPED, 4 bytes: u32 weapon type the pickup now shows.
struct GLYNT_Pickup_WeaponData
{
    static constexpr u32 SIZE = 4;

    u32 m_uWeaponType = 0;

    void Write(Tevra_RecordWriter& rxWriter) const { rxWriter.WriteU32(m_uWeaponType); }
    bool Read(Tevra_RecordReader& rxReader)
    {
        m_uWeaponType = rxReader.ReadU32();
        return !rxReader.Failed() && rxReader.IsAtEnd();
    }
};
