#pragma once
// The messages a server glass sends its client halves (To TEVRA_GUID_CLIENTENTITIES, From the glass), little-endian:
//
//   9  TEVRA_MSG_GLASS_SMASH (8 bytes)              0 f32 strength   4 u32 side: bit 0 set, along the normal
//   52 TEVRA_MSG_GLASS_BREAKAT (8 bytes)            0 f32 u          4 f32 v (pane coordinates, 0..1)
//   53 TEVRA_MSG_GLASS_BREAKWITHIMPULSE (24 bytes)  0 f32 u   4 f32 v   8 f32 strength   12 f32 x 3 direction
//   54 TEVRA_MSG_GLASS_COPYFROMSERVER (no data)     each machine's client half copies its local server half
//
// Message 9 also reaches the server glass from level logic; the host acts only on its own.

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Vector_3.h"

struct Tevra_GlassSmash
{
    static constexpr u32 SIZE = 8;
    f32 m_fStrength = 0.0f;
    u32 m_uSide = 0;

    bool IsAlongNormal() const { return (m_uSide & 1u) != 0; }
    void Write(Tevra_RecordWriter& rxWriter) const
    {
        rxWriter.WriteF32(m_fStrength);
        rxWriter.WriteU32(m_uSide);
    }
    bool Read(Tevra_RecordReader& rxReader)
    {
        m_fStrength = rxReader.ReadF32();
        m_uSide = rxReader.ReadU32();
        return !rxReader.Failed();
    }
};

struct Tevra_GlassBreakAt
{
    static constexpr u32 SIZE = 8;
    f32 m_fU = 0.5f;
    f32 m_fV = 0.5f;

    void Write(Tevra_RecordWriter& rxWriter) const
    {
        rxWriter.WriteF32(m_fU);
        rxWriter.WriteF32(m_fV);
    }
    bool Read(Tevra_RecordReader& rxReader)
    {
        m_fU = rxReader.ReadF32();
        m_fV = rxReader.ReadF32();
        return !rxReader.Failed();
    }
};

struct Tevra_GlassBreakWithImpulse
{
    static constexpr u32 SIZE = 24;
    f32 m_fU = 0.5f;
    f32 m_fV = 0.5f;
    f32 m_fStrength = 0.0f;
    Tevra_Vector_3 m_xDirection;

    void Write(Tevra_RecordWriter& rxWriter) const
    {
        rxWriter.WriteF32(m_fU);
        rxWriter.WriteF32(m_fV);
        rxWriter.WriteF32(m_fStrength);
        rxWriter.WriteF32(m_xDirection.x);
        rxWriter.WriteF32(m_xDirection.y);
        rxWriter.WriteF32(m_xDirection.z);
    }
    bool Read(Tevra_RecordReader& rxReader)
    {
        m_fU = rxReader.ReadF32();
        m_fV = rxReader.ReadF32();
        m_fStrength = rxReader.ReadF32();
        m_xDirection.x = rxReader.ReadF32();
        m_xDirection.y = rxReader.ReadF32();
        m_xDirection.z = rxReader.ReadF32();
        return !rxReader.Failed();
    }
};
