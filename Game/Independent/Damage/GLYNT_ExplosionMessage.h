#pragma once
// The explosion message (GLYNT_MSG_EXPLOSION, 0x8047): the host tells every client where an explosion went off so
// that each shows it. Sent To all clients (8), From 0; only the host sends it. 28 bytes, little-endian:
//
//   0   f32 x3  position
//   12  f32 x3  direction the effect faces (the projectiles send (0, -1, 0))
//   24  s32     explosion type 0..19 (an index into the explosion table)
//
// A record whose numbers are not finite or whose type lies outside the table is refused.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_RecordReader;
class Tevra_RecordWriter;

struct GLYNT_ExplosionMessageRecord
{
    static constexpr u32 SIZE = 28;

    Tevra_Vector_3 m_xPosition;
    Tevra_Vector_3 m_xDirection;
    s32 m_iExplosionType = 0;

    void Write(Tevra_RecordWriter& xWriter) const;
    // False when the bytes run out, a number is not finite or the type is outside 0..19.
    bool Read(Tevra_RecordReader& xReader);
};
