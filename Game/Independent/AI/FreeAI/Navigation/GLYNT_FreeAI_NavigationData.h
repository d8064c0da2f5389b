#pragma once
// The game's navigation data block: for each coverpoint of the level's waypoint graph, up to three waypoints the
// level tool found covered by it (indirect cover). The block travels as the body of the level's "navd" chunk,
// which follows NAV1 in the level file; the navigation layer reads it once the graph is loaded.
//
// Layout, little-endian, offsets from the block's start:
//
//    0  s32  version, 0
//    4  s32  number of coverpoints C (the graph's count)
//    8  C x 8 bytes, one record per coverpoint in coverpoint-id order:
//          +0  u16 x 3  waypoint ids (only the first "count" are used)
//          +6  u16      count, 0..3
//  8+8C s32  trailer, GLYNT_NAV_TRAILER

#include "Independent/Core/Tevra_Types.h"

class Tevra_RecordReader;
class Tevra_RecordWriter;

inline constexpr s32 GLYNT_NAV_DATA_VERSION = 0;
inline constexpr u32 GLYNT_NAV_TRAILER = 0x01FCA053u;
inline constexpr u32 GLYNT_NAV_DATA_HEADER_BYTES = 8;
inline constexpr u32 GLYNT_NAV_DATA_TRAILER_BYTES = 4;

// The waypoints one coverpoint covers.
struct GLYNT_AI_Navigation_IndirectCover
{
    static constexpr u32 MAX_WAYPOINTS = 3;
    static constexpr u32 SIZE = 8; // bytes in the block

    u16 m_ausWaypoints[MAX_WAYPOINTS] = {};
    u16 m_usNumWaypoints = 0;

    // Field by field, in the order drawn above; the caller checks the reader once and the values after it.
    void Read(Tevra_RecordReader& rxReader);
    void Write(Tevra_RecordWriter& rxWriter) const;
    // The count is at most MAX_WAYPOINTS and every id in use lies below the waypoint count.
    bool IsValidFor(u32 uNumWaypoints) const;
};

// Bytes of a block for that many coverpoints.
inline constexpr u32 GLYNT_AI_Navigation_DataSize(u32 uNumCoverpoints)
{
    return GLYNT_NAV_DATA_HEADER_BYTES + uNumCoverpoints * GLYNT_AI_Navigation_IndirectCover::SIZE +
           GLYNT_NAV_DATA_TRAILER_BYTES;
}

// Writes a whole block: the header, one record per coverpoint, the trailer. The level tool and the navigation
// layer both write through it.
void GLYNT_AI_Navigation_WriteDataBlock(Tevra_RecordWriter& rxWriter, const GLYNT_AI_Navigation_IndirectCover* pxCover,
                                        u32 uNumCoverpoints);
