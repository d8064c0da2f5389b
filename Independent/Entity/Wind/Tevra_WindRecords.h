#pragma once
// The wind kinds' client update (TEVRA_MSG_CLIENTUPDATE, From the wind entity), little-endian:
//   0  f32 strength                     all kinds
//   4  u8  active; 3 bytes reserved     all kinds
//   8  f32 x 3 position                 all kinds
//   20 f32 radius (point source) / direction x (directional kinds)
//   24 f32 direction y, z               directional kinds
//   32 f32 x 6 box: min x, max x, min y, max y, min z, max z     directional volume
// Sizes: point source 24 bytes, directional source 32, directional volume 56. Read refuses any other size.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Vector_3.h"

struct Tevra_WindUpdate
{
    enum eKind : u8
    {
        POINT,
        DIRECTIONAL,
        VOLUME,
    };
    static constexpr u32 SIZES[] = {24, 32, 56};

    eKind m_eKind = POINT;
    f32 m_fStrength = 0.0f;
    bool m_bActive = false;
    Tevra_Vector_3 m_xPosition;
    f32 m_fRadius = 0.0f;         // point source
    Tevra_Vector_3 m_xDirection;  // directional kinds
    Tevra_BoundingBox m_xBox{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}; // volume

    u32 GetSize() const { return SIZES[m_eKind]; }
    void Write(Tevra_RecordWriter& rxWriter) const;
    // The kind is set by the caller (the client half's own); false for another size or a value that is not a number.
    bool Read(Tevra_RecordReader& rxReader);
};
