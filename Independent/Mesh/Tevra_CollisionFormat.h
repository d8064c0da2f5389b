#pragma once
// The stored forms of the level's collision data, shared by their readers and by the content writer (tools/).
//
// Collision mesh (inside an EMOD module, a shape or a skin; little-endian, packed):
//   0    s32       version: 3..7 read (7 current; an older one has its flags converted, below)
//   4    u32       vertex count V
//   8    u32       polygon count P
//   12   u32       non-zero: a per-polygon flag table follows the polygons
//   16   u32       non-zero: a per-polygon material table follows
//   20   u16       overall flags (every polygon's, when there is no flag table)
//   22   s16       overall material, -1 none (every polygon's, when there is no material table)
//   24   6 x f32   box: MinX, MaxX, MinY, MaxY, MinZ, MaxZ (module or shape space)
//   48   f32       bounding radius
//   52   V x 12    vertices: x, y, z
//   ...  P x 8     polygons: four u16 vertex indices; a fourth of 0xFFFF makes a triangle
//   ...  P x u16   flags, when announced
//   ...  P x s16   materials, when announced
// Polygon flag bits: 0 double-sided; 1 left out by the decals' gathering; 2 left out of the dynamics; 3 not seen
// by line tests unless a query asks for it. Version 3 kept them at 0x400, 0x200, 0x20 and 0x40; version 4 did not
// yet copy bits 4..7 into bits 8..11.
//
// EMOD, a level's module list (20-byte header: the common 16 bytes and u32 module count M; version 6):
//   body: the environment's name (a chunk string), then per module:
//     chunk string   the module's name (not kept)
//     3 x f32        the module's offset: added to its mesh's vertices to give world positions
//     u32            region, 0..31
//     u32            required regions: a mask that holds the module's own region bit
//     u32            module flags
//     s32            collision mesh size S in bytes (0: none), then S bytes of collision mesh
//
// LBAB, the level's bounding-box trees (16-byte header; version 0):
//   body: the module tree (an LB AABB tree over the modules' world boxes, in the tree's stream form), then
//   N + 1 u32 values (N: the module tree's node count): the module of each leaf, then per module of the EMOD
//   chunk a u32 presence word: 0 none, otherwise the module's polygon tree follows (world space; leaf i is the
//   mesh's polygon i).

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"

constexpr s32 TEVRA_CHUNK_COLLISON_MESH_CHUNK_VERSION = 7;
constexpr s32 TEVRA_CHUNK_COLLISION_MESH_OLDEST_VERSION = 3;
constexpr u32 TEVRA_COLLISION_MESH_HEADER_BYTES = 52;
constexpr u32 TEVRA_COLLISION_MESH_VERTEX_BYTES = 12;
constexpr u32 TEVRA_COLLISION_MESH_POLYGON_BYTES = 8;
constexpr u16 TEVRA_COLLISION_MESH_TRIANGLE = 0xFFFF; // the fourth index of a triangle

// Polygon flag bits.
constexpr u16 TEVRA_POLYFLAG_DOUBLE_SIDED = 1u << 0;
constexpr u16 TEVRA_POLYFLAG_NO_DECALS = 1u << 1;
constexpr u16 TEVRA_POLYFLAG_NO_DYNAMICS = 1u << 2;
constexpr u16 TEVRA_POLYFLAG_NO_LOS = 1u << 3;

constexpr u32 TEVRA_CHUNK_EMOD = Tevra_MakeChunkID("EMOD");
constexpr u32 TEVRA_CHUNK_LBAB = Tevra_MakeChunkID("LBAB");
constexpr u32 TEVRA_CHUNK_EMOD_HEADER_BYTES = 20;
constexpr u32 TEVRA_CHUNK_LBAB_HEADER_BYTES = 16;
static_assert(Tevra_GetChunkHeaderBytes(TEVRA_CHUNK_EMOD) == TEVRA_CHUNK_EMOD_HEADER_BYTES, "EMOD header length");
static_assert(Tevra_GetChunkHeaderBytes(TEVRA_CHUNK_LBAB) == TEVRA_CHUNK_LBAB_HEADER_BYTES, "LBAB header length");
constexpr u32 TEVRA_CHUNK_EMOD_COUNT_OFFSET = 16;
constexpr s32 TEVRA_CHUNK_ENVIRONMENT_MODULELIST_VERSION = 6;
constexpr s32 TEVRA_CHUNK_ENVIRONMENT_LBAABB_VERSION = 0;
// The least a module takes in an EMOD body: an empty name, the offset, region, mask, flags and mesh size.
constexpr u32 TEVRA_CHUNK_EMOD_MIN_MODULE_BYTES = 4 + 12 + 4 + 4 + 4 + 4;
constexpr u32 TEVRA_MAX_REGIONS = 32;
