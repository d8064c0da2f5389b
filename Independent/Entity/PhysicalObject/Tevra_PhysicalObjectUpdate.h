#pragma once
// The physical object's client update record: the data of TEVRA_MSG_CLIENTUPDATE for a plain physical object, and
// the first 56 bytes of every derived kind's update and create records. Little-endian:
//
//   0   f32 x 4 orientation quaternion x, y, z, w      quaternion, sent when it moves by 0.01 or more
//   16  f32 x 3 position                               vector, sent when it moves by 0.01 or more
//   28  f32 health                                     8 bits over 0..255, sent when it changes by 1 or more
//   32  u32 skin ID of an animated object, else the shape ID     any change
//   36  u32 animation ID                               any change
//   40  s32 animation flags (0 when not animated)      any change
//   44  f32 animation time                             full updates only
//   48  u32 object flags                               any change
//   52  s16 texture animation speed x 100             full updates only
//   54  u8  texture animation sequence                 full updates only
//   55  u8  padding
//
// A derived kind's layout registers these ten fields first (RegisterFields) and then its own.

#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_NetMsg;

struct Tevra_PhysicalObjectUpdate
{
    static constexpr u32 SIZE = 56;
    static constexpr u32 NUM_FIELDS = 10;
    // The update carries health in 8 bits over 0..255: a tougher object (the level may give a target a million) is
    // sent as this.
    static constexpr f32 MAX_SENT_HEALTH = 255.0f;

    Tevra_Quat m_xOrientation;
    Tevra_Vector_3 m_xPosition;
    f32 m_fHealth = 0.0f;
    u32 m_uShapeOrSkinID = 0;
    u32 m_uAnimID = 0;
    s32 m_iAnimFlags = 0;
    f32 m_fAnimTime = 0.0f;
    u32 m_uObjectFlags = 0;
    s16 m_sTextureAnimSpeed = 100;
    u8 m_ucTextureAnimSequence = 0;

    // The ten fields at the registration's current base offset, on a layout in progress.
    static void RegisterFields(Tevra_NetMsg& rxLayout);

    void Write(Tevra_RecordWriter& rxWriter) const;
    // False when the data is cut short; nothing is checked beyond that (every value is representable).
    bool Read(Tevra_RecordReader& rxReader);
};

// The data sizes of the physical object's change-animation and texture-animation messages, which its server half
// sends and its client half reads.
namespace Tevra_PhysicalObjectMessages
{
constexpr u32 CHANGE_ANIMATION_BYTES = 16;
constexpr u32 TEXTURE_ANIMATION_BYTES = 12;
} // namespace Tevra_PhysicalObjectMessages
