#pragma once
// PHON: the level's phonons. Header: the common 16 bytes, then u32 N, the record count. Versions 4 to 10; a record
// holds the fields of its version and ends before the later ones (4: 56 bytes, 5: 80, 6: 84, 7: 108, 8 on: 124):
//   0   u32 sound ID                 4   3 x f32 position        16  f32 inner radius      20  f32 outer radius
//   24  f32 minimum delay            28  f32 maximum delay        32  f32 start delay       36  f32 minimum volume
//   40  f32 maximum volume           44  f32 minimum pitch        48  f32 maximum pitch     52  u32 flags
//   56  3 x f32 box inner half extents (5)          68  3 x f32 box outer half extents (10)
//   80  u32 phonon ID (from 6; 999 the next free)   84  6 x f32 gate box (from 7)    108  4 x f32 orientation (from 8)
// Flags: bit 0 repeats, 1 3D panning, 2 box-shaped (from 5), 3 random start delay (from 9), 4 on at the start (from
// 6; on before), 5 uses the gate box (from 7), 6 uses the orientation (from 8), 7 the gate excludes its inside.
// With bit 0 of the chunk's flags each record is followed by a chunk string, which is skipped.
//
// The count is checked against the chunk before anything is made; a record that does not fit, or whose ID is
// taken, is reported and ends the reading.

#include "Independent/Core/Tevra_Types.h"

struct Tevra_Chunk_Header;

constexpr s32 TEVRA_PHONON_CHUNK_MIN_VERSION = 4;
constexpr s32 TEVRA_PHONON_CHUNK_VERSION = 10;

class Tevra_Chunk_Phonon
{
public:
    static constexpr s32 FLAG_NAMED = 1; // each record is followed by its name
    static u32 GetRecordBytes(s32 iVersion);

    static bool Process(Tevra_Chunk_Header& rxHeader, s32 iFileHandle);
    static bool Parse(const Tevra_Chunk_Header& rxHeader, const u8* pucBody, u32 uBodyBytes);
    static void RegisterChunkReader();
    static void UnregisterChunkReader();
};
