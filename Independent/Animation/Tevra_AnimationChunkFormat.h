#pragma once
// The animation chunks besides the hierarchy ones: animation-table pages (ATBL), exported animation tables (ATEX),
// texture animations (TXAN), body-part tables (HBPT) and death-animation file names (DAFN). Shared by the readers
// and by the content writer (tools/), so that both sides agree on every type, version and header word.
//
// Little-endian; u32/int 32-bit, f32 IEEE; a string is the chunk string (NUL-terminated, padded with zeros to 4
// bytes). Offsets count from the start of the chunk, which opens with the common header (+0 type, +4 size including
// the header, +8 version, +12 flags).
//
// ATBL one page of an animation table (version 4; 24-byte header)
//   +16 u32 primary-state count p          +20 u32 secondary-state count s
//   +24 u32 table ID (name hash)  (a chunk of the header alone holds no page)
//       u32 kind: the hash of "Slave" for a slave page (it starts as a copy of the master's page), else a plain page
//       (slave) u32 master table ID
//       u32 weapon state (a name hash, turned into a page by the game)
//       p x s u32 animation IDs, primary state outer; the hash of "0" leaves an entry as it is
//
// ATEX a whole animation table (version 0; 16-byte header)
//   +16 u32 table ID, u32 pages n, u32 primary states p, u32 secondary states s,
//       n x p x s u32 animation IDs, page outer, secondary state inner
//
// TXAN a texture animation (versions 0..2; 16-byte header)
//   +16 string name; u32 sequences q;
//       q x {f32 duration (above 0), u32 flags, u32 frames f (at least 1),
//            f x {f32 u, f32 v, f32 start (0..1, rising), from version 1: u32 set-flags, u32 clear-flags}}
//       (version 1 reads and drops the two flag words)
//
// HBPT body-part table (version 0; 16-byte header)
//   +16 int records r; r x {int skins k, int sections c, k u32 skin hashes,
//                           c x {int section ID, int names h, int entries e, h u32 name hashes,
//                                e x {int key, int values v, v u32 animation hashes}}}
//
// DAFN death-animation file names (version 0; 20-byte header)
//   +16 int names n; n strings

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"

constexpr u32 TEVRA_CHUNK_ATBL = Tevra_MakeChunkID("ATBL");
constexpr u32 TEVRA_CHUNK_ATEX = Tevra_MakeChunkID("ATEX");
constexpr u32 TEVRA_CHUNK_TXAN = Tevra_MakeChunkID("TXAN");
constexpr u32 TEVRA_CHUNK_HBPT = Tevra_MakeChunkID("HBPT");
constexpr u32 TEVRA_CHUNK_DAFN = Tevra_MakeChunkID("DAFN");

constexpr u32 TEVRA_CHUNK_ATBL_HEADER_BYTES = 24;
constexpr u32 TEVRA_CHUNK_ATEX_HEADER_BYTES = 16;
constexpr u32 TEVRA_CHUNK_TXAN_HEADER_BYTES = 16;
constexpr u32 TEVRA_CHUNK_HBPT_HEADER_BYTES = 16;
constexpr u32 TEVRA_CHUNK_DAFN_HEADER_BYTES = 20;

constexpr s32 TEVRA_CHUNK_ANIMATIONTABLE_VERSION = 4;
constexpr s32 TEVRA_CHUNK_EXPORTEDANIMATIONTABLE_VERSION = 0;
constexpr s32 TEVRA_CHUNK_TEXTUREANIMATION_VERSION = 2;
constexpr s32 TEVRA_CHUNK_TEXTUREANIMATION_FLAGS_VERSION = 1; // the flag words appear (kept from version 2)
constexpr s32 TEVRA_CHUNK_HIERARCHYBODYPART_VERSION = 0;
constexpr s32 TEVRA_CHUNK_DEATHANIMFILENAMES_VERSION = 0;

// ATBL header words.
constexpr u32 TEVRA_CHUNK_ATBL_PRIMARY_OFFSET = 16;
constexpr u32 TEVRA_CHUNK_ATBL_SECONDARY_OFFSET = 20;
// DAFN header word.
constexpr u32 TEVRA_CHUNK_DAFN_COUNT_OFFSET = 16;

// The names of the ATBL page kind and of the entry that keeps what is there; stored as their hashes.
constexpr const char* TEVRA_ANIMTABLE_SLAVE_NAME = "Slave";
constexpr const char* TEVRA_ANIMTABLE_KEEP_NAME = "0";
constexpr const char* TEVRA_ANIMTABLE_NONE_NAME = "NA";

// TXAN record sizes in bytes.
constexpr u32 TEVRA_CHUNK_TXAN_SEQUENCE_BYTES = 12;   // duration, flags, frame count
constexpr u32 TEVRA_CHUNK_TXAN_OLD_FRAME_BYTES = 12;  // u, v, start
constexpr u32 TEVRA_CHUNK_TXAN_FRAME_BYTES = 20;      // with the two flag words
