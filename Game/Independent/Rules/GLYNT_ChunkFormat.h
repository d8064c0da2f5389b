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

//
// antm, the animation templates of "Misc\AnimTemp.tvx" (16-byte header, no version check):
//   u32 template count; per template:
//     u32 type (0 static, 1 looping movement, 2 movement, 3 fidgets)
//     u32 version (not used); string name; u32 type; u32 template ID; u32 entry count
//     entries, each: u32 version v; u32 animation ID (name hash); u32 word (kept); u32 flags; u32 action parameter;
//       u32 word (kept); from v = 2 on f32 rate (else 1);
//       then by the template's type: static: u32 (not used), f32 loop value, u32 fidget template ID;
//       looping movement and fidgets: u32 (not used), f32 loop value or fidget weight;
//       movement: u32 version w, from w = 2 on 3 f32 offset and 9 f32 orientation (row by row)
//     u32 (not used); fidget templates then f32 minimum interval, f32 maximum interval, f32 total weighting
//   A type outside 0..3 ends the chunk: nothing after it can be found.

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"

constexpr u32 GLYNT_CHUNK_MISD = Tevra_MakeChunkID("misd");
constexpr s32 GLYNT_CHUNK_MISD_VERSION = 1;
constexpr u32 GLYNT_CHUNK_MISD_HEADER_BYTES = 16;
constexpr u32 GLYNT_CHUNK_MISD_LANGUAGES = 8;

constexpr u32 GLYNT_CHUNK_GLOB = Tevra_MakeChunkID("glob");
constexpr u32 GLYNT_CHUNK_GLOB_HEADER_BYTES = 16;

constexpr u32 GLYNT_CHUNK_ANTM = Tevra_MakeChunkID("antm");
constexpr u32 GLYNT_CHUNK_ANTM_HEADER_BYTES = 16;
constexpr u32 GLYNT_CHUNK_ANTM_RATE_VERSION = 2;            // entries carry a rate from this version
constexpr u32 GLYNT_CHUNK_ANTM_MOVEMENT_OFFSET_VERSION = 2; // movement entries carry offset and orientation
constexpr u32 GLYNT_CHUNK_ANTM_MIN_TEMPLATE_BYTES = 28;     // type, version, empty name, type, ID, count, tail
constexpr u32 GLYNT_CHUNK_ANTM_MIN_ENTRY_BYTES = 28;        // six words and the kind's word
constexpr const char* GLYNT_ANIMATION_TEMPLATES_FILE = "Misc\\AnimTemp.tvx";

// weap, the weapon damage multipliers (16-byte header, no version check, no count):
//   49 records, one per real weapon type in type order, each f32 default, f32 first and f32 second alternative
//   The body must be exactly 49 x 12 bytes.
constexpr u32 GLYNT_CHUNK_WEAP = Tevra_MakeChunkID("weap");
constexpr u32 GLYNT_CHUNK_WEAP_HEADER_BYTES = 16;
constexpr u32 GLYNT_CHUNK_WEAP_RECORDS = 49;
constexpr u32 GLYNT_CHUNK_WEAP_FACTORS = 3;

// rqts, the tannoy and scripted sounds a level needs (16-byte header, read at version 1 only, other versions are
// skipped):
//   u32 tannoy count (below 65535), count x u32 tannoy sound ID
//   u32 scripted count (below 65535), count x u32 scripted sound ID
//   The flag tables hold IDs 0..999 of each kind.
constexpr u32 GLYNT_CHUNK_RQTS = Tevra_MakeChunkID("rqts");
constexpr u32 GLYNT_CHUNK_RQTS_HEADER_BYTES = 16;
constexpr s32 GLYNT_CHUNK_RQTS_VERSION = 1;
constexpr u32 GLYNT_CHUNK_RQTS_COUNT_LIMIT = 65535;
constexpr u32 GLYNT_REQUIRED_SOUND_IDS = 1000;

// navd, the level's navigation data block (16-byte header, version 0; follows NAV1 in the level file):
//   the block itself, laid out in Game/Independent/AI/FreeAI/Navigation/GLYNT_FreeAI_NavigationData.h. The body
//   is kept as it is until the game's navigation layer is made for the level and reads it.
constexpr u32 GLYNT_CHUNK_NAVD = Tevra_MakeChunkID("navd");
constexpr u32 GLYNT_CHUNK_NAVD_HEADER_BYTES = 16;
constexpr s32 GLYNT_CHUNK_NAVD_VERSION = 0;
// Far beyond any level's coverpoints (8 bytes each): a larger body is refused unread.
constexpr u32 GLYNT_CHUNK_NAVD_MAX_BODY_BYTES = 4u << 20;

// UIXL, a compiled UI layout (16-byte header; the body is the layout's "TXML" blob, Tevra_UI_TXMLReader.h). A
// body larger than the limit is refused unread.
constexpr u32 GLYNT_CHUNK_UIXL = Tevra_MakeChunkID("UIXL");
constexpr u32 GLYNT_CHUNK_UIXL_HEADER_BYTES = 16;
constexpr u32 GLYNT_CHUNK_UIXL_MAX_BODY_BYTES = 0x400000;
