#pragma once
// The cutscene chunks: a cutscene (CUTS) followed, for each actor, by its actor chunk (CTAC), that actor's tracks
// (CTTR) and, for skinned actors, its attachments (CTAT); event chunks (CTEV) anywhere after the CUTS. Movie
// subtitles (SUBT) stand alone. Shared by the readers and by the content writer (tools/).
//
// Little-endian; words are 32-bit, f32 IEEE; a vector is x, y, z; a rotation x, y, z, w; a string is the chunk
// string (NUL-terminated, padded with zeros to 4 bytes). Offsets count from the start of the chunk (+0 type, +4
// size, +8 version, +12 flags).
//
// Name list: u32 count c, s32 highest index h (the list holds max(8, h + 1) entries), c x {s32 index, string}.
//
// CUTS a cutscene (versions up to 17; below 14 and 7 reported as no longer supported and read on; 36-byte header)
//   +16 s32 actors, +20 s32 events, +24 3 x u32 kept and not read
//   string name; (v5+) u32 type; (v6+) u32 ignored; string folder; string soundtrack (empty: none); f32 duration;
//   4 name lists (skin names, skin files, animation names, animation files); u32 flags; u32 message block (low
//   16 bits); (v10..v15) u32 skipped; u32 extra count N, N x u32 skipped; f32 volume; (v15+) f32 start time
//
// CTAC an actor (versions up to 14; 24-byte header)
//   +16 s32 type (0 camera, 1 marker, 2 character, 3 prop), +20 s32 tracks
//   string name; (v5+) u32 GUID (999: none); (v14+) u32 linked entity GUID; (v12+) u32 flags; then by type:
//   prop: u32 shape ID, (v10+) u32 prop flags
//   camera: (v12+) string target name, (v13+) f32 field of view (radians)
//   character (v9+): s32 skin index, s32 animation index, u32 animation flags, f32 tween time, s32 attachments,
//                    u32 render flags, (v11+) u32 texture hash
//
// CTTR a track (version 6; 20-byte header; header flags bit 0: hold times present)
//   +16 s32 pivots n (at least 1)
//   string name; n vectors; n f32 times; n u32 pivot flags; (flag bit 0) n f32 holds; u32 track flags;
//   n rotations
//
// CTAT an attachment (versions up to 1; 20-byte header)
//   +16 s32 type (0 child animation, 1 shape, 2 actor, 3 entity, 4 corona, 5 effect)
//   string marker; (v1+) string name, u32 ID, u32 flags; then by type:
//   0: s32 skin name index, s32 animation name index   1: u32 shape ID   2: string link name   3: u32 GUID
//   4: 3 x f32 colour, f32 size, u32 corona flags, s32 texture (-1: none)   5: u32 effect template ID
//
// CTEV an event (versions up to 12; 24-byte header)
//   +16 s32 type (0..18), +20 f32 trigger time
//   string target actor; (v4+) u32 kept; (v8+) string trigger actor, u32 trigger mask; (v10+) u32 flags;
//   (v11+) u32 variant; (v9+) u32 N, N bytes skipped; then by type:
//   0, 3 animation: (v5+) u32 flags, f32 tween, s32 animation name index; (older) u32 flags, string animation,
//        (v2+) f32 tween, (v3+) string animation file; (v7+) f32 start, f32 end; type 3 adds f32 weight, f32
//        duration
//   1 f32 scale   2 f32 duration, f32 field of view (degrees)   4 u32 message block   5 f32 loop length,
//   (v6+) s32 event index   6, 7, 11 u32 attachment ID   8, 13, 17 nothing   9 beam: 2 vectors, u32 texture key,
//   4 f32, f32 duration, 16 f32   10 fade: 3 f32 colour, f32 duration, u32 fade flags   12 f32 front, f32 behind
//   14 u32 sequence, f32 speed, u32 which   15 u32 text hash, f32 duration   16, 18 string name
//
// SUBT movie subtitles (version 0; 16-byte header)
//   +16 u32 entries n; n x {f32 start, f32 end, u32 text hash}

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"

constexpr u32 TEVRA_CHUNK_CUTS = Tevra_MakeChunkID("CUTS");
constexpr u32 TEVRA_CHUNK_CTAC = Tevra_MakeChunkID("CTAC");
constexpr u32 TEVRA_CHUNK_CTTR = Tevra_MakeChunkID("CTTR");
constexpr u32 TEVRA_CHUNK_CTAT = Tevra_MakeChunkID("CTAT");
constexpr u32 TEVRA_CHUNK_CTEV = Tevra_MakeChunkID("CTEV");
constexpr u32 TEVRA_CHUNK_SUBT = Tevra_MakeChunkID("SUBT");

constexpr u32 TEVRA_CHUNK_CUTS_HEADER_BYTES = 36;
constexpr u32 TEVRA_CHUNK_CTAC_HEADER_BYTES = 24;
constexpr u32 TEVRA_CHUNK_CTTR_HEADER_BYTES = 20;
constexpr u32 TEVRA_CHUNK_CTAT_HEADER_BYTES = 20;
constexpr u32 TEVRA_CHUNK_CTEV_HEADER_BYTES = 24;
constexpr u32 TEVRA_CHUNK_SUBT_HEADER_BYTES = 16;
static_assert(Tevra_GetChunkHeaderBytes(TEVRA_CHUNK_CUTS) == TEVRA_CHUNK_CUTS_HEADER_BYTES, "CUTS header length");
static_assert(Tevra_GetChunkHeaderBytes(TEVRA_CHUNK_CTAC) == TEVRA_CHUNK_CTAC_HEADER_BYTES, "CTAC header length");
static_assert(Tevra_GetChunkHeaderBytes(TEVRA_CHUNK_CTTR) == TEVRA_CHUNK_CTTR_HEADER_BYTES, "CTTR header length");
static_assert(Tevra_GetChunkHeaderBytes(TEVRA_CHUNK_CTAT) == TEVRA_CHUNK_CTAT_HEADER_BYTES, "CTAT header length");
static_assert(Tevra_GetChunkHeaderBytes(TEVRA_CHUNK_CTEV) == TEVRA_CHUNK_CTEV_HEADER_BYTES, "CTEV header length");
static_assert(Tevra_GetChunkHeaderBytes(TEVRA_CHUNK_SUBT) == TEVRA_CHUNK_SUBT_HEADER_BYTES, "SUBT header length");

constexpr s32 TEVRA_CHUNK_CUTSCENE_VERSION = 17;
constexpr s32 TEVRA_CHUNK_CUTSCENE_OLDEST_VERSION = 14; // older ones are reported and read on
constexpr s32 TEVRA_CHUNK_CUTSCENE_DROPPED_VERSION = 7;  // reported and read on
constexpr s32 TEVRA_CHUNK_ACTOR_VERSION = 14;
constexpr s32 TEVRA_CHUNK_CUTSCENETRACK_VERSION = 6;
constexpr s32 TEVRA_CHUNK_CUTSCENEATTACHMENT_VERSION = 1;
constexpr s32 TEVRA_CHUNK_CUTSCENEEVENT_VERSION = 12;
constexpr s32 TEVRA_CHUNK_FMVSUBTITLES_VERSION = 0;

constexpr u32 TEVRA_CHUNK_CTTR_FLAG_HOLD_TIMES = 0x1; // header flags of a track
constexpr u32 TEVRA_CUTSCENE_NO_GUID = 999;
constexpr u32 TEVRA_CUTSCENE_NAME_LIST_CAPACITY = 8; // a new list's entries
constexpr u32 TEVRA_CUTSCENE_BEAM_PARAMETERS = 16;   // after the first four and the duration
