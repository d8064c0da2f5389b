#pragma once
// The writer of the level's waypoint graph (NAV1, versions 10 and 11; layout in
// Tevra_Branch/Independent/ChunkSystem/Tevra_NavigationChunkFormat.h). The level tool's work is done here: the
// groups (connected parts of the graph) are found, the connections ordered by the waypoint that owns them, and the
// tree built with Tevra_AABB_Tree over the waypoints' boxes, as the navigation system draws them.
//
// Counts and ids are written as given, so a reader's test can build a chunk that fails a check; Check says whether
// a graph is one the reader takes.

#include "tools/ContentWriter/Tevra_ChunkWriter.h"

#include "Independent/Core/Tevra_Vector_3.h"
#include "Tevra_Branch/Independent/ChunkSystem/Tevra_NavigationChunkFormat.h"

#include <string>
#include <vector>

namespace Tevra_NavigationChunks
{
struct Waypoint
{
    Tevra_Vector_3 xPosition;
    f32 fRadius = 1.0f;
    u16 usFlags = 0;
};

// A directed connection; its place in its waypoint's list is its place among the connections of that waypoint.
struct Connection
{
    u16 usFrom = 0;
    u16 usTo = 0;
    u16 usFlags = 0;
    f32 fCost = -1.0f; // below 0: the straight distance between the two centres
};

struct Coverpoint
{
    Tevra_Vector_3 xPosition;
    u16 usWaypoint = 0; // the waypoint it belongs to
    u8 ucType = 0;      // 0 or 1
    u16 usFlags = 0;
    u8 ucAttributeA = 0;
    u8 ucAttributeB = 0;
    // Waypoints (up to three) from which the coverpoint also gives cover, for the game's navigation data.
    std::vector<u16> xIndirect;
};

struct Graph
{
    std::vector<Waypoint> xWaypoints;
    std::vector<Connection> xConnections;
    std::vector<Coverpoint> xCoverpoints;
    // Where the connection from usFrom to usTo sits in usFrom's list, as a door's connection index word (the
    // waypoint in the low 16 bits, the place in the high 16); false when there is no such connection.
    bool FindConnectionWord(u16 usFrom, u16 usTo, u32& ruWord) const;
};

// Options of a written chunk; the overrides write other numbers than the graph's own, for tests of the reader.
struct Options
{
    s32 iVersion = TEVRA_NAV1_VERSION;
    std::vector<Tevra_Vector_3> xPoints; // written after the tree (flags bit 0) when not empty
    s64 iWaypointCount = -1;             // the header's W
    s64 iCoverpointCount = -1;           // the header's C (the coverpoints written are the graph's)
    s64 iConnectionCount = -1;           // N
    s64 iReferenceCount = -1;            // R
};

// Empty when the graph is one the reader takes; otherwise what is wrong with it.
std::string Check(const Graph& rxGraph);
// The group of each waypoint: waypoints joined by connections (either way) share one, numbered from 0 in order of
// their lowest waypoint (beyond 255 numbers repeat: a shared number never claims a route).
std::vector<u8> FindGroups(const Graph& rxGraph);
// The NAV1 chunk. The graph must pass Check unless the test means otherwise.
void WriteNavigation(Tevra_ChunkWriter& rxWriter, const Graph& rxGraph, const Options& rxOptions = Options());
} // namespace Tevra_NavigationChunks
