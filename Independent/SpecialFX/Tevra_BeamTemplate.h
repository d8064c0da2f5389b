#pragma once
// A beam template: how every beam made from it looks, travels and fades. Its owner keeps it for as long as beams
// made from it live; a beam that arrives in a message carries its own copy (Tevra_Beam::m_xOwnTemplate).
//
// Stored and sent as 23 little-endian 32-bit words (92 bytes):
//
//   0        4        8        12       16       20       24       28        44        60        76        92
//   +--------+--------+--------+--------+--------+--------+--------+---------+---------+---------+---------+
//   | width  | width  | start  | end    | fade   | tile   | tile   | start   | end     | start   | end     |
//   | life 1 | life 0 | speed  | speed  | rate   | key    | handle | colour  | colour  | colour  | colour  |
//   |        |        |        |        |        |        |        | life 1  | life 1  | life 0  | life 0  |
//   +--------+--------+--------+--------+--------+--------+--------+---------+---------+---------+---------+
//   widths: half the ribbon's width in metres; speeds of the start and end points along the beam in m/s; fade
//   rate: life lost per second (life runs from 1 to 0); tile key: the tile's name hash (u32); tile handle: s32;
//   each colour: red, green, blue, alpha as four f32. Every other field is an f32.
//
// The tile handle is this machine's: a template that arrives from elsewhere finds its tile again by its key.

#include "Independent/Core/Tevra_Types.h"

class Tevra_RecordReader;
class Tevra_RecordWriter;

struct Tevra_BeamTemplate
{
    static constexpr u32 BYTES = 92;
    static constexpr s32 INVALID_TILE = -1;

    f32 m_fWidthFullLife = 0.0f;
    f32 m_fWidthEndOfLife = 0.0f;
    f32 m_fStartSpeed = 0.0f;
    f32 m_fEndSpeed = 0.0f;
    f32 m_fFadeRate = 0.0f;
    u32 m_uTileKey = 0;
    s32 iTileHandle = INVALID_TILE;
    f32 m_afStartColourFullLife[4] = {};
    f32 m_afEndColourFullLife[4] = {};
    f32 m_afStartColourEndOfLife[4] = {};
    f32 m_afEndColourEndOfLife[4] = {};

    void Write(Tevra_RecordWriter& rxWriter) const;
    // Reads the 92 bytes; false when they run out or a value is not finite.
    bool Read(Tevra_RecordReader& rxReader);
};
