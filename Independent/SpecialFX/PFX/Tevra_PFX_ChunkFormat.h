#pragma once
// The particle template chunks, shared by their readers (Tevra_Chunk_PFX) and the content writer, so that both
// sides agree on every type, version and size.
//
// Header (20 bytes): the common 16 (type, size, version, flags), then the template's name hash (u32), which is
// the template's key. The body starts with the template's name as a chunk string (NUL-terminated, padded to four
// bytes), which is not kept. Everything is little-endian; f32 is an IEEE single.
//
// Graph record (one for every graph, in the order each body lists them):
//   u32 w
//   w < 10000            a record without a version: w spline keys follow (version taken as 10000)
//   w = 10000 or 10001   w is the version; u32 key count follows
//       keys             key count x key size bytes, passed over (8 float, 16 vector, 20 colour), and 12 bytes
//                        more for version 10001
//       u32 sample count, then the samples
//   w >= 10002           u32 flags (bit 0, samples present, must be set); u32 sample count; the samples
//   samples              4, 12 or 16 bytes each (float, vector, colour)
//
// FXPT, a particle template (versions 9..11):
//   string name; graphs colour, size, rotation, size variation
//   u32 frame count (at least 1); frames of 20 bytes: f32 left u, top v, right u, bottom v, start time
//   u32 blend mode; f32 life, life variation, maximum trail time, fixed angle; u32 angle steps;
//   f32 lighting amount, near fade full distance, near fade zero distance; u32 flags
//   version 10 on: f32 far fade full distance, far fade zero distance
//   version 11 on: f32 frame rate
//
// FXST, a source template (versions 4..5):
//   string name; graphs speed, direction, speed variation, spread, release rate, emission probability,
//   acceleration, turbulence
//   3 x f32 gravity vector; u32 particle template hash; f32 duration, drag, restitution, moving-source restitution,
//   friction, time scale, inherited velocity factor, turbulence frequency, activation near distance, activation far
//   distance, activation delay; u32 maximum particles
//   version 5 on: s32 sibling source
//   u32 flags
//
// FXET, an effect template (versions 6..11):
//   string name; graphs light colour, light radius
//   u32 source count; per source: u32 source template hash, 3 x f32 offset, 9 x f32 orientation (row by row),
//       3 x f32 direction vector, f32 start delay, volume (u32 type, u32 flags, 0/6/1/3 x f32), u32 attachment group
//   f32 life time
//   versions 3..9: 16 bytes passed over
//   version 10 on: u32 sound count n
//       n > 0: f32 pitch minimum, pitch maximum; version 11 on: f32 inner radius, outer radius, volume;
//              then n strings, the sound names
//       n = 0: 8 bytes (version 10) or 20 bytes (version 11 on) passed over
//   u32 flags
//   version 7 on: u32 count m, then m records of 8 bytes, passed over

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Tevra_Types.h"

constexpr u32 TEVRA_CHUNK_FXPT = Tevra_MakeChunkID("FXPT");
constexpr u32 TEVRA_CHUNK_FXST = Tevra_MakeChunkID("FXST");
constexpr u32 TEVRA_CHUNK_FXET = Tevra_MakeChunkID("FXET");
constexpr u32 TEVRA_CHUNK_PFX_HEADER_BYTES = 20;
constexpr u32 TEVRA_CHUNK_PFX_NAME_HASH_OFFSET = 16;

// Newest versions read, and the oldest read as such; older ones are reported and read like the oldest.
constexpr s32 TEVRA_CHUNK_FXPT_VERSION = 11;
constexpr s32 TEVRA_CHUNK_FXPT_OLDEST_VERSION = 9;
constexpr s32 TEVRA_CHUNK_FXPT_FAR_FADE_VERSION = 10;
constexpr s32 TEVRA_CHUNK_FXPT_FRAME_RATE_VERSION = 11;

constexpr s32 TEVRA_CHUNK_FXST_VERSION = 5;
constexpr s32 TEVRA_CHUNK_FXST_OLDEST_VERSION = 4;
constexpr s32 TEVRA_CHUNK_FXST_SIBLING_VERSION = 5;

constexpr s32 TEVRA_CHUNK_FXET_VERSION = 11;
constexpr s32 TEVRA_CHUNK_FXET_OLDEST_VERSION = 6;
constexpr s32 TEVRA_CHUNK_FXET_OLD_SOUND_VERSION = 3;      // versions 3..9 carry 16 unused bytes
constexpr s32 TEVRA_CHUNK_FXET_SOUND_VERSION = 10;         // the sound record
constexpr s32 TEVRA_CHUNK_FXET_SOUND_RADII_VERSION = 11;   // radii and volume in the sound record
constexpr s32 TEVRA_CHUNK_FXET_LATE_GROUP_VERSION = 9;     // flag 0x200 is kept from here on
constexpr s32 TEVRA_CHUNK_FXET_PARTICLE_PHOTONS_VERSION = 8; // flag 0x100 is kept from here on
constexpr s32 TEVRA_CHUNK_FXET_TRAILER_VERSION = 7;        // the trailing 8-byte records
constexpr u32 TEVRA_CHUNK_FXET_OLD_SOUND_BYTES = 16;
constexpr u32 TEVRA_CHUNK_FXET_NO_SOUND_BYTES_V10 = 8;
constexpr u32 TEVRA_CHUNK_FXET_NO_SOUND_BYTES = 20;
constexpr u32 TEVRA_CHUNK_FXET_TRAILER_RECORD_BYTES = 8;

// Graph records.
constexpr u32 TEVRA_GRAPH_CHUNK_VERSION_PLAIN = 10000;  // key count, keys, samples
constexpr u32 TEVRA_GRAPH_CHUNK_VERSION_EXTRA = 10001;  // as 10000 with 12 more bytes after the keys
constexpr u32 TEVRA_GRAPH_CHUNK_VERSION_FLAGS = 10002;  // flags, samples
constexpr u32 TEVRA_GRAPH_CHUNK_VERSION_EXTRA_BYTES = 12;
constexpr u32 TEVRA_GRAPH_CHUNK_FLAG_SAMPLES = 0x1;
constexpr u32 TEVRA_GRAPH_FLOAT_KEY_BYTES = 8;
constexpr u32 TEVRA_GRAPH_VECTOR_KEY_BYTES = 16;
constexpr u32 TEVRA_GRAPH_COLOUR_KEY_BYTES = 20;

constexpr u32 TEVRA_PFX_TEXTURE_FRAME_BYTES = 20;
// The smallest source entry of an FXET: hash, offset, orientation, direction, delay, a point volume, group.
constexpr u32 TEVRA_CHUNK_FXET_MIN_SOURCE_BYTES = 4 + 12 + 36 + 12 + 4 + 8 + 4;
