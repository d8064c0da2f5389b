#pragma once
// The look-at trigger's messages between its halves (little-endian; offsets from the start of the data).
//
// TEVRA_MSG_LOOKAT_SETUP (77), server half to its client halves, 64 bytes:
//   0   u8 active              4   f32 max distance         8   f32 min distance        12  u8 use screen area
//   16  f32 A: edge deadzone with the screen area, else cosine of the max angle
//   20  f32 B: centre deadzone with the screen area, else cosine of the min angle
//   24  u8 line of sight       28  f32 facing cosine        32  u8 zoom scaling
//   36  s32 who: the specific player number (player GUID - 1000), -1 any player, -2 no players
//   40  3 x f32 position       52  3 x f32 facing direction
// The padding bytes (1-3, 13-15, 25-27, 33-35) are written as 0 and not read.
//
// TEVRA_MSG_LOOKAT_COUNTCHANGE (78), client half to its server half, 8 bytes:
//   0   s32 old count          4   s32 new count
//
// Both are outside input where they arrive: a message's data must be exactly its record (ReadMessage refuses any
// other size).

#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_Message;
class Tevra_RecordReader;
class Tevra_RecordWriter;

struct Tevra_LookAtSetupMessage
{
    static constexpr u32 DATA_BYTES = 64;
    static constexpr s32 WHO_ANY_PLAYER = -1;
    static constexpr s32 WHO_NO_PLAYERS = -2;

    bool m_bActive = false;
    f32 m_fMaxDistance = 0.0f;
    f32 m_fMinDistance = 0.0f;
    bool m_bUseScreenArea = false;
    f32 m_fValueA = 0.0f;
    f32 m_fValueB = 0.0f;
    bool m_bLineOfSight = false;
    f32 m_fFacingCosine = 1.0f;
    bool m_bZoomScaling = false;
    s32 m_iWho = WHO_NO_PLAYERS;
    Tevra_Vector_3 m_xPosition;
    Tevra_Vector_3 m_xFacingDirection;

    void Write(Tevra_RecordWriter& rxWriter) const;
    void Read(Tevra_RecordReader& rxReader);
    // False when the message does not hold exactly a setup.
    bool ReadMessage(const Tevra_Message& xMessage);
};

struct Tevra_LookAtCountChangeMessage
{
    static constexpr u32 DATA_BYTES = 8;

    s32 m_iOldCount = 0;
    s32 m_iNewCount = 0;

    void Write(Tevra_RecordWriter& rxWriter) const;
    void Read(Tevra_RecordReader& rxReader);
    bool ReadMessage(const Tevra_Message& xMessage);
};
