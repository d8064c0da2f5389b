#pragma once
// GLYNT_PlayerCommand: one movement command of a player, what the controls asked for over a short time.
//
// As a record (the direct command, engine message 39: 8 bytes, little-endian):
//   0  u8   frame time     milliseconds the command lasts (at most 255)
//   1  s8   walk           forward axis x 127
//   2  s8   strafe         sideways axis x 127
//   3  s8   orientation x  pitch / 1.4 x 127
//   4  s16  orientation y  yaw / pi x 32767
//   6  u16  buttons        BUTTON_* below
//
// Packed (inside a package of commands, 7 bytes, bit packer order, most significant bit first):
//   frame time (8), walk + 128 (8), strafe + 128 (8), orientation x + 128 (8), orientation y + 32768 (16),
//   buttons (the low 8 bits)
//
// Every value is truncated toward zero when stored. The setters report a value out of range and store the
// nearest one that fits.

#include "Independent/Core/Tevra_Types.h"

class Tevra_BitPacker;
class Tevra_BitUnpacker;
class Tevra_RecordReader;
class Tevra_RecordWriter;

constexpr f32 fGLYNT_PLAYER_MAX_ORIENT_X = 1.4f;

struct GLYNT_PlayerCommand
{
    enum : u16
    {
        BUTTON_JUMP = 1u << 0,
        BUTTON_CROUCH = 1u << 1,
        BUTTON_PRONE = 1u << 2,
        BUTTON_LEAN = 1u << 3,   // the body stands still; walk and strafe steer the lean
        BUTTON_ZOOMED = 1u << 4,
        BUTTON_5 = 1u << 5,      // passed through to the server player
    };

    static constexpr u32 SIZE = 8;
    static constexpr u32 PACKED_BYTES = 7;
    static constexpr u32 PACKED_BITS = 56;
    static constexpr u32 NumBits_FrameTime = 8;
    static constexpr u32 MAX_FRAME_TIME_MS = (1u << NumBits_FrameTime) - 1;

    u8 m_uFrameTime = 0;
    s8 m_iWalk = 0;
    s8 m_iStrafe = 0;
    s8 m_iOrientX = 0;
    s16 m_iOrientY = 0;
    u16 m_uButtons = 0;

    // Seconds: negative is reported ("negative frame time") and stored as 0; 256 ms or more is reported and
    // clamped to 255 ms.
    void SetFrameTime(f32 fSeconds);
    // -1..1.
    void SetWalk(f32 fWalk);
    void SetStrafe(f32 fStrafe);
    // Pitch within +-1.4 radians, yaw within -pi..pi.
    void SetOrientX(f32 fPitch);
    void SetOrientY(f32 fYaw);

    f32 GetFrameTime() const { return static_cast<f32>(m_uFrameTime) * 0.001f; }
    f32 GetWalk() const { return static_cast<f32>(m_iWalk) * (1.0f / 127.0f); }
    f32 GetStrafe() const { return static_cast<f32>(m_iStrafe) * (1.0f / 127.0f); }
    f32 GetOrientX() const { return static_cast<f32>(m_iOrientX) * (1.0f / 127.0f) * fGLYNT_PLAYER_MAX_ORIENT_X; }
    f32 GetOrientY() const;
    bool HasButton(u16 uButton) const { return (m_uButtons & uButton) != 0; }

    bool Read(Tevra_RecordReader& rxReader);
    void Write(Tevra_RecordWriter& rxWriter) const;
    void Pack(Tevra_BitPacker& rxPacker) const;
    // False when the stream ran out (the command is then zero).
    bool Unpack(Tevra_BitUnpacker& rxUnpacker);

    bool operator==(const GLYNT_PlayerCommand& xOther) const = default;
};
