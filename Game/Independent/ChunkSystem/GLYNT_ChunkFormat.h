#pragma once
// The game's own chunk types, shared by their readers and by the content writer (tools/).
//
// glob, the level's global parameters (16-byte header, versions 0..6): laid out in GLYNT_GlobalParameters.h.
//
// misd, mission data of a level file (16-byte header, version 1):
//   u32 mission identity
//   chunk string: the level's base name (the no-string word for none)
//   u32 category mask (bit n: playable with game type n)
//   u8 unnumbered flag (a single-player mission outside the numbered campaign)
//   u32 campaign order
//   8 times, one per language 0..7: u32 count, then count UTF-16 characters (no terminator; 0 for no name)

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"

constexpr u32 GLYNT_CHUNK_MISD = Tevra_MakeChunkID("misd");
constexpr s32 GLYNT_CHUNK_MISD_VERSION = 1;
constexpr u32 GLYNT_CHUNK_MISD_HEADER_BYTES = 16;
constexpr u32 GLYNT_CHUNK_MISD_LANGUAGES = 8;

constexpr u32 GLYNT_CHUNK_GLOB = Tevra_MakeChunkID("glob");
constexpr u32 GLYNT_CHUNK_GLOB_HEADER_BYTES = 16;
