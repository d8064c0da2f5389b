#pragma once
// The records of predicted movement on the wire (all sent unreliably; little-endian; floats IEEE single).
//
// Command package, TEVRA_MSG_PLAYER_UPDATEPACKAGE (67), client half to server half, From = To = the player:
//   0             12       predicted position x, y, z (3 x f32)
//   12            2        sequence (u16)
//   14            2        counts: bits 0-4 this package's commands (c0), bits 5-9 the previous package's (c1),
//                          bits 10-14 the package's before that (c2); bit 15 reserved, 0
//   16            7 x c0   this package's commands, packed (GLYNT_PlayerCommand.h)
//   16 + 7c0      7 x c1   the previous package's commands, packed
//   16 + 7(c0+c1) 7 x c2   the commands of the package before that, packed
// Each run is packed on its own, from a byte boundary. A package holds at most 4 commands in each run, and its
// size is exactly 16 + 7 x (c0 + c1 + c2): anything else is refused whole.
//
// Position correction, TEVRA_MSG_PLAYER_POSITIONCORRECTION (69), host to the player's machine, To = 3,
// From = the player (28 bytes):
//   0   12  the host's body position x, y, z (3 x f32)
//   12  12  the host's body velocity x, y, z (3 x f32)
//   24  2   flags: bit 0 the body is on the ground; bits 1-15 reserved, 0
//   26  2   sequence of the package whose position was compared (u16)
//
// The position acknowledgement, TEVRA_MSG_PLAYER_POSITIONACK (68), is addressed like the correction and has no
// data.

#include "Game/Independent/Player/Movement/GLYNT_PlayerCommand.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_RecordReader;
class Tevra_RecordWriter;

constexpr u32 uGLYNT_PLAYER_MAX_COMMANDS_IN_UPDATE_PACKAGE = 4;

struct GLYNT_PlayerPackageMessage
{
    static constexpr u32 HEADER_BYTES = 16;
    static constexpr u32 RUNS = 3; // this package's, the previous one's, the one's before that
    static constexpr u32 COUNT_BITS = 5;
    static constexpr u32 COUNT_MASK = (1u << COUNT_BITS) - 1;
    static constexpr u32 MAX_BYTES =
        HEADER_BYTES + RUNS * uGLYNT_PLAYER_MAX_COMMANDS_IN_UPDATE_PACKAGE * GLYNT_PlayerCommand::PACKED_BYTES;

    Tevra_Vector_3 m_xPosition;
    u16 m_uSequence = 0;
    u32 m_auCounts[RUNS] = {0, 0, 0};
    GLYNT_PlayerCommand m_axCommands[RUNS][uGLYNT_PLAYER_MAX_COMMANDS_IN_UPDATE_PACKAGE];

    // The data size of the package with these counts.
    u32 GetSize() const;
    // Refuses (false, nothing kept valid) data whose counts exceed 4, whose reserved bit is set, or whose size is
    // not exactly what the counts say.
    bool Read(const u8* pucData, u32 uSize);
    // Writes GetSize() bytes; false when the buffer is too small or a count exceeds 4.
    bool Write(u8* pucBuffer, u32 uBufferSize) const;
};

struct GLYNT_PlayerCorrectionMessage
{
    static constexpr u32 SIZE = 28;
    static constexpr u16 FLAG_ON_GROUND = 1u << 0;

    Tevra_Vector_3 m_xPosition;
    Tevra_Vector_3 m_xVelocity;
    u16 m_uFlags = 0;
    u16 m_uSequence = 0;

    bool Read(Tevra_RecordReader& rxReader);
    void Write(Tevra_RecordWriter& rxWriter) const;
};
