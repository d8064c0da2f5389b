/*
 * Turns a waypoint graph into chunk bytes and feeds such bytes to the navigation chunk reader, so
 * tests can load graphs without a file. MakeNavigationGrid supplies a graph, WriteNavigationChunk
 * serialises it and ProcessNavigationChunk splits header from body for the reader. The navigation
 * system is global state, which NavigationGuard initialises anew at both ends of a test.
 */
#include "Support/NavigationTestSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_LittleEndian.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"
#include "Tevra_Branch/Independent/ChunkSystem/Tevra_Chunk_Navigation.h"

NavigationGuard::NavigationGuard()
{
    Tevra_AI_Navigation_System::Init();
}

NavigationGuard::~NavigationGuard()
{
    Tevra_AI_Navigation_System::Init();
}

std::vector<u8> WriteNavigationChunk(const Tevra_NavigationChunks::Graph& rxGraph,
                                     const Tevra_NavigationChunks::Options& rxOptions)
{
    Tevra_ChunkWriter xWriter(false);
    Tevra_NavigationChunks::WriteNavigation(xWriter, rxGraph, rxOptions);
    return xWriter.GetData();
}

bool ProcessNavigationChunk(const std::vector<u8>& xChunk, u32* puLeft)
{
    Tevra_Chunk_Header xHeader;
    // Rejecting short input first keeps the header reads inside the data and uBodyBytes from
    // wrapping.
    if (xChunk.size() < TEVRA_NAV1_HEADER_BYTES)
        return false;
    xHeader.m_uType = Tevra_ReadLE32(xChunk.data());
    xHeader.m_iSize = static_cast<s32>(Tevra_ReadLE32(xChunk.data() + 4));
    xHeader.m_iVersion = static_cast<s32>(Tevra_ReadLE32(xChunk.data() + 8));
    xHeader.m_iFlags = static_cast<s32>(Tevra_ReadLE32(xChunk.data() + 12));
    xHeader.m_auExtension[0] = Tevra_ReadLE32(xChunk.data() + 16);
    xHeader.m_auExtension[1] = Tevra_ReadLE32(xChunk.data() + 20);
    xHeader.m_uHeaderBytes = TEVRA_NAV1_HEADER_BYTES;
    const u32 uBodyBytes = static_cast<u32>(xChunk.size()) - TEVRA_NAV1_HEADER_BYTES;
    // The stream covers the body only, so its position counts from the first byte after the
    // header.
    Tevra_Chunk_MemoryStream xStream(uBodyBytes, static_cast<const void*>(xChunk.data() + TEVRA_NAV1_HEADER_BYTES));
    const bool bResult = Tevra_Chunk_Navigation::Process(xHeader, xStream);
    // Set whether or not the reader succeeded, but not when the chunk was too short for a header.
    if (puLeft)
        *puLeft = uBodyBytes - static_cast<u32>(xStream.Tell());
    return bResult;
}

Tevra_NavigationChunks::Graph MakeNavigationGrid(s32 iColumns, s32 iRows, f32 fRadius)
{
    Tevra_NavigationChunks::Graph xGraph;
    for (s32 iRow = 0; iRow < iRows; ++iRow)
        for (s32 iColumn = 0; iColumn < iColumns; ++iColumn)
        {
            Tevra_NavigationChunks::Waypoint xWaypoint;
            xWaypoint.xPosition = Tevra_Vector_3(2.0f * static_cast<f32>(iColumn), 0.0f, 2.0f * static_cast<f32>(iRow));
            xWaypoint.fRadius = fRadius;
            xGraph.xWaypoints.push_back(xWaypoint);
        }
    auto fnLink = [&xGraph](s32 iFrom, s32 iTo) {
        Tevra_NavigationChunks::Connection xConnection;
        // Waypoint IDs are 16 bits wide here, so a grid must keep its IDs within 65535.
        xConnection.usFrom = static_cast<u16>(iFrom);
        xConnection.usTo = static_cast<u16>(iTo);
        xGraph.xConnections.push_back(xConnection);
        // Connections are one-way, so the same pair is added again with its ends swapped.
        std::swap(xConnection.usFrom, xConnection.usTo);
        xGraph.xConnections.push_back(xConnection);
    };
    for (s32 iRow = 0; iRow < iRows; ++iRow)
        for (s32 iColumn = 0; iColumn < iColumns; ++iColumn)
        {
            const s32 iId = iRow * iColumns + iColumn;
            // Linking only right and down visits each pair once. In a 3 x 2 grid, waypoint 1 links
            // to 2 and 4 and waypoint 5 to nothing new: 7 pairs, 14 connections.
            if (iColumn + 1 < iColumns)
                fnLink(iId, iId + 1);
            if (iRow + 1 < iRows)
                fnLink(iId, iId + iColumns);
        }
    return xGraph;
}
