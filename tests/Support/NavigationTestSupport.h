#pragma once
// Test support for the waypoint graph: a guard that leaves the navigation system empty before and after a test,
// and the load of a graph written by the content writer through the NAV1 reader.

#include "tools/ContentWriter/Tevra_NavigationChunks.h"

#include <vector>

class NavigationGuard
{
public:
    NavigationGuard();
    ~NavigationGuard();
    NavigationGuard(const NavigationGuard&) = delete;
    NavigationGuard& operator=(const NavigationGuard&) = delete;
};

// The bytes of one NAV1 chunk (header and body) for the graph.
std::vector<u8> WriteNavigationChunk(const Tevra_NavigationChunks::Graph& rxGraph,
                                     const Tevra_NavigationChunks::Options& rxOptions = {});
// Hands the chunk to the reader as the chunk loader does; *puLeft (when given) gets the body bytes it left unread.
bool ProcessNavigationChunk(const std::vector<u8>& xChunk, u32* puLeft = nullptr);
inline bool LoadNavigation(const Tevra_NavigationChunks::Graph& rxGraph,
                           const Tevra_NavigationChunks::Options& rxOptions = {})
{
    return ProcessNavigationChunk(WriteNavigationChunk(rxGraph, rxOptions));
}

// A grid of iColumns x iRows waypoints 2 apart on the floor (y = 0), each joined both ways to its right and lower
// neighbours; waypoint id = row x iColumns + column.
Tevra_NavigationChunks::Graph MakeNavigationGrid(s32 iColumns, s32 iRows, f32 fRadius = 0.9f);
