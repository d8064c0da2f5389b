#pragma once
// The engine part of a physical object's level record and saved state (the body of its ENTI chunk after any part
// a derived kind puts in front), shared by the reader and the content writer. Little-endian:
//
//   0   s32 version (12)
//   4   f32 position x, y, z                      16  f32 orientation quaternion x, y, z, w
//   32  f32 health                                36  u32 shape ID (name hash; 0 none)
//   40  u32 skin ID                               44  u32 animation ID (0: not animated)
//   48  u32 animation value                       52  u32 animation flags
//   56  s32 extents kind                          60  u32 damageable in bit 0 (other bits ignored)
//   64  u32 object flags                          68  f32 animation time
//   72  s16 texture animation speed x 100         74  u8 texture animation sequence      75  u8 padding
//   76  s32 N, the number of event wirings       80  N x u32: event number (low 16 bits), message block (high 16)
//
// Older records read too: version 11 has 12 more bytes (skipped) before N; versions 9 and 10 hold three Euler
// angles (Tevra_Euler_3, radians) and an unused word where the quaternion is; version 9 keeps its object flags in a
// narrower form whose bits 8 and up move up by 8 when read. Other versions are refused whole: the layouts differ.

#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

#include <vector>

class Tevra_Chunk_Stream;

constexpr s32 TEVRA_PHYSICALOBJECT_RECORD_VERSION = 12;
constexpr s32 TEVRA_PHYSICALOBJECT_RECORD_OLDEST_VERSION = 9;
constexpr u32 TEVRA_PHYSICALOBJECT_RECORD_V11_EXTRA_BYTES = 12;
constexpr u32 TEVRA_PHYSICALOBJECT_RECORD_BYTES = 80; // without the event wirings
constexpr u32 TEVRA_PHYSICALOBJECT_EVENT_BYTES = 4;

struct Tevra_PhysicalObjectEventWiring
{
    u16 m_uEvent = 0;
    u16 m_uBlock = 0xFFFF;
};

struct Tevra_PhysicalObjectRecord
{
    Tevra_Vector_3 m_xPosition;
    Tevra_Quat m_xOrientation;
    f32 m_fHealth = 0.0f;
    u32 m_uShapeID = 0;
    u32 m_uSkinID = 0;
    u32 m_uAnimID = 0;
    u32 m_uAnimValue = 0;
    u32 m_uAnimFlags = 1;
    s32 m_iExtentsKind = -1;
    bool m_bDamageable = false;
    u32 m_uObjectFlags = 0;
    f32 m_fAnimTime = 0.0f;
    s16 m_sTextureAnimSpeed = 100;
    u8 m_ucTextureAnimSequence = 0;
    std::vector<Tevra_PhysicalObjectEventWiring> m_xEvents;

    u32 GetSize() const { return TEVRA_PHYSICALOBJECT_RECORD_BYTES + TEVRA_PHYSICALOBJECT_EVENT_BYTES * GetNumEvents(); }
    u32 GetNumEvents() const { return static_cast<u32>(m_xEvents.size()); }

    // Object flags of a version-9 record in today's form: a zero byte inserted at bits 8 to 15.
    static u32 WidenObjectFlags(u32 uFlags) { return ((uFlags & ~0xFFu) << 8) | (uFlags & 0xFFu); }

    // False, with the stream given up and a report, for a version outside 9..12, a count that does not fit the
    // record, or a record cut short.
    bool Read(Tevra_Chunk_Stream& rxStream);
    void Write(Tevra_Chunk_Stream& rxStream) const;
};
