#pragma once
// The hover camera's state update and its layout. Little-endian; Read refuses anything but one whole record.

#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Vector_3.h"

// TEVRA_MSG_CLIENTUPDATE, 24 bytes (offsets from the first byte of the message's data):
//   0  u32 game physical-object word, 0 (not sent, not read)
//   4  f32 x, y, z: position                           any change
//   16 f32 heading: rotation about y, in [-pi, pi]    12 bits on the wire, sent past 0.1 degree of change
//   20 f32 pitch: rotation about x, in [-pi, pi]      12 bits on the wire, sent past 0.1 degree of change
struct GLYNT_HoverCam_UpdateData
{
    static constexpr u32 SIZE = 24;
    static constexpr u32 ANGLE_BITS = 12;
    static constexpr f32 ANGLE_THRESHOLD = 0.0017453292f;

    Tevra_Vector_3 m_xPosition;
    f32 m_fHeading = 0.0f;
    f32 m_fPitch = 0.0f;

    void Write(Tevra_RecordWriter& rxWriter) const;
    bool Read(Tevra_RecordReader& rxReader);

    // The three fields above for classification 0x8027 (false for any other message ID).
    static bool RegisterUpdateMessage(u16 uMessageId, u16 uClassification);
};
