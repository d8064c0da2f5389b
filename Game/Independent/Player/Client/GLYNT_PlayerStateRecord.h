#pragma once
// GLYNT_PlayerStateRecord: a player's state info (GLYNT_PlayerStateInfo) as the player's create message carries it,
// 124 bytes, every field in order:
//   +0   u32 mission ID (0xFFFFFFFF none)    +4  s32 reserved          +8  s32 carried item (-1, 2..5)
//   +12  f32 carry time                      +16 f32 flag pickup delay +20 s32 fourth word
//   +24  s32 rank
//   +28  s32 weapon choices 1..3             +40 s32 team   +44 s32 skill   +48 s32 class   +52 s32 spawn zone
//   +56  u16 name, 32 UTF-16 characters (terminated on reading)
//   +120 u8 name-changed flag   +121 u8 talk flag   +122 2 bytes 0

#include "Independent/Core/Tevra_RecordBytes.h"

class GLYNT_PlayerStateInfo;

namespace GLYNT_PlayerStateRecord
{
constexpr u32 SIZE = 124;

void Write(Tevra_RecordWriter& rxWriter, const GLYNT_PlayerStateInfo& rxInfo);
// Reads the record into rxInfo only when it is whole and every value is in range (the player info's setters
// decide); otherwise the reader fails and rxInfo is unchanged.
void Read(Tevra_RecordReader& rxReader, GLYNT_PlayerStateInfo& rxInfo);
} // namespace GLYNT_PlayerStateRecord
