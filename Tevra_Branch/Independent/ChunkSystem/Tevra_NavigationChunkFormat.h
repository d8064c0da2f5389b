#pragma once
// The NAV1 chunk: the level's waypoint graph, shared by its reader (Tevra_Chunk_Navigation) and the content writer.
//
// Header (24 bytes): the common 16 (type "NAV1", size, version 10 or 11, flags: bit 0 a point list ends the body),
// then u32 W (waypoints) and u32 C (coverpoints). Body, offsets from the body's start ("pad to 4": skip to the next
// multiple of 4 of the body bytes read so far); sections that need W > 0 or C > 0 are absent otherwise:
//   1. W > 0: W waypoints: f32 x, y, z, radius; version 10 only: u32 unused; u8 connections, u8 group, u16 flags
//      (20 bytes, 24 in version 10)
//   2. W > 0: u32 N, then N connections of 8 bytes: u16 target, u16 flags, f32 cost; waypoint 0's first, each
//      waypoint owning as many as its count (the counts add up to N)
//   3. C > 0: W coverpoint headers: version 10 only: u32 unused; u16 type-0 count, u16 type-1 count; pad to 4
//   4. C > 0: u32 R; version 11 only: pad to 4; R x u16 coverpoint ids, waypoint 0's type 0, its type 1, waypoint
//      1's type 0, ... (the counts add up to R); no padding after
//   5. C > 0: C coverpoints of 16 bytes: f32 x, y, z, u16 flags, u8 attribute A, u8 attribute B
//   6. W > 0: the waypoint tree: root box (f32 min x, max x, min y, max y, min z, max z), then W - 1 nodes of 11
//      bytes, each followed by one zero byte when the body position is then odd:
//        u8 x 6 box codes (min x, min y, min z, max x, max y, max z; 0..128, in 128ths of the parent's extent),
//        u16 first child, u16 second child, u8 flags (bits 0-5: code k tightens the first child; bit 6: the first
//        child is a waypoint; bit 7: the second child is a waypoint)
//      The node is Tevra_AABB_Tree's node without its trailing pad byte.
//   7. flags bit 0: u32 count, count x 3 f32 (read and dropped)

#include "Independent/ChunkSystem/Tevra_ChunkFormat.h"
#include "Independent/Core/Tevra_Types.h"

inline constexpr u32 TEVRA_CHUNK_NAV1 = Tevra_MakeChunkID("NAV1");
inline constexpr u32 TEVRA_NAV1_HEADER_BYTES = 24;
inline constexpr s32 TEVRA_NAV1_VERSION = 11;        // written
inline constexpr s32 TEVRA_NAV1_OLDEST_VERSION = 10; // the unused words and no pad before the reference list
inline constexpr u32 TEVRA_NAV1_FLAG_POINT_LIST = 1u << 0;

inline constexpr u32 TEVRA_NAV1_WAYPOINT_BYTES = 20;
inline constexpr u32 TEVRA_NAV1_WAYPOINT_BYTES_V10 = 24;
inline constexpr u32 TEVRA_NAV1_CONNECTION_BYTES = 8;
inline constexpr u32 TEVRA_NAV1_COVER_HEADER_BYTES = 4;
inline constexpr u32 TEVRA_NAV1_COVER_HEADER_BYTES_V10 = 8;
inline constexpr u32 TEVRA_NAV1_COVERPOINT_BYTES = 16;
inline constexpr u32 TEVRA_NAV1_ROOT_BOX_BYTES = 24;
inline constexpr u32 TEVRA_NAV1_TREE_NODE_BYTES = 11;
inline constexpr u32 TEVRA_NAV1_POINT_BYTES = 12;

inline constexpr u32 TEVRA_NAV1_MAX_WAYPOINTS = 65535;          // ids are 16-bit, 0xFFFF means none
inline constexpr u32 TEVRA_NAV1_MAX_CONNECTIONS = 65536u * 32u; // N at or above this is refused
inline constexpr u32 TEVRA_NAV1_MAX_BOX_CODE = 128;
