// The level's waypoint graph (NAV1): the input is a whole chunk, its 24-byte header (the size word is replaced by
// the input's length) and its body. The reader either takes the chunk whole or refuses it with a report and no
// graph; a file never raises an assertion. A graph it takes is then used as the game uses it: position lookups,
// coverpoint queries, a door's connections blocked and freed, weights, and searches between waypoints. No crash,
// no read outside the graph.
//
// Seeds (fuzz/corpus/nav1): the content writer's chunks, versions 10 and 11, with and without coverpoints and the
// trailing points, Depot's graph among them.

#include "FuzzSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_LittleEndian.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"
#include "Tevra_Branch/Independent/ChunkSystem/Tevra_Chunk_Navigation.h"
#include "Tevra_Branch/Independent/ChunkSystem/Tevra_NavigationChunkFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::AbortOnAssert();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puData, size_t uSize)
{
    if (uSize < TEVRA_NAV1_HEADER_BYTES || uSize > 0x100000)
        return 0;
    Tevra_Chunk_Header xHeader;
    xHeader.m_uType = TEVRA_CHUNK_NAV1;
    xHeader.m_iSize = static_cast<s32>(uSize);
    xHeader.m_iVersion = static_cast<s32>(Tevra_ReadLE32(puData + 8));
    xHeader.m_iFlags = static_cast<s32>(Tevra_ReadLE32(puData + 12));
    xHeader.m_auExtension[0] = Tevra_ReadLE32(puData + 16);
    xHeader.m_auExtension[1] = Tevra_ReadLE32(puData + 20);
    xHeader.m_uHeaderBytes = TEVRA_NAV1_HEADER_BYTES;

    Tevra_AI_Navigation_System::Init();
    Tevra_AI_Navigation_System& rxNavigation = Tevra_AI_Navigation_System::GetCurrentHandler();
    const u32 uBodyBytes = static_cast<u32>(uSize) - TEVRA_NAV1_HEADER_BYTES;
    Tevra_Chunk_MemoryStream xStream(uBodyBytes, static_cast<const void*>(puData + TEVRA_NAV1_HEADER_BYTES));
    const bool bTaken = Tevra_Chunk_Navigation::Process(xHeader, xStream);
    const u16 usNumWaypoints = rxNavigation.GetNumberOfWaypoints();
    if (!bTaken)
    {
        // Refused whole: nothing of it stays.
        FuzzSupport::Check(!rxNavigation.GetWaypoints() && usNumWaypoints == 0 &&
                           rxNavigation.GetNumCoverpoints() == 0 && !rxNavigation.GetWaypointTree());
        return 0;
    }
    FuzzSupport::Check(rxNavigation.AreWaypointsValid() == (usNumWaypoints > 0));
    if (usNumWaypoints == 0)
    {
        Tevra_AI_Navigation_System::Init();
        return 0;
    }

    // Every connection leads inside the graph, and every waypoint's list lies inside the shared array.
    const Tevra_AI_Navigation_Connection* pxBase = rxNavigation.GetConnections();
    for (u16 u = 0; u < usNumWaypoints; ++u)
    {
        const Tevra_AI_Navigation_Waypoint& rxWaypoint = *rxNavigation.GetWaypoint(u);
        for (u32 uConnection = 0; uConnection < rxWaypoint.m_ucNumConnections; ++uConnection)
        {
            const Tevra_AI_Navigation_Connection* pxConnection = rxWaypoint.m_pxConnections + uConnection;
            FuzzSupport::Check(pxConnection >= pxBase && pxConnection < pxBase + rxNavigation.GetNumConnections());
            FuzzSupport::Check(pxConnection->m_usTargetWaypoint < usNumWaypoints);
        }
    }

    std::vector<u16> xRoute(static_cast<std::size_t>(usNumWaypoints) + 1);
    const u16 usLast = static_cast<u16>(usNumWaypoints - 1);
    for (u16 u : {u16(0), static_cast<u16>(usLast / 2), usLast})
    {
        const Tevra_AI_Navigation_Waypoint& rxWaypoint = *rxNavigation.GetWaypoint(u);
        const Tevra_Vector_3 xPoint = rxWaypoint.m_xPosition + Tevra_Vector_3(0.25f, -0.5f, 0.25f);
        const u16 usFound = rxNavigation.FindWaypointAtPosition(xPoint);
        FuzzSupport::Check(usFound < usNumWaypoints);
        rxNavigation.IsPointInNearestWaypoint(xPoint);
        rxNavigation.FindNearestCoverpoint(xPoint, rxWaypoint.m_xPosition, 0, false);
        rxNavigation.FindNearestCoverpoint(xPoint, rxWaypoint.m_xPosition, 1, true);
        rxNavigation.FindNearestCoverpointHorizontal(xPoint);
        rxNavigation.AddWaypointWeight(u, 3);
        Tevra_AI_Navigation_ConnectionIndex xIndex;
        xIndex.m_usWaypointIndex = u;
        rxNavigation.SetConnectionBlocked(xIndex, true);
        s32 iLength = 0;
        rxNavigation.SearchToWaypoint(xRoute.data(), &iLength, static_cast<s32>(xRoute.size()), 0, u, 0x7);
        FuzzSupport::Check(iLength >= 0 && iLength <= usNumWaypoints);
        for (s32 i = 0; i < iLength; ++i)
            FuzzSupport::Check(xRoute[static_cast<std::size_t>(i)] < usNumWaypoints);
        rxNavigation.SetConnectionBlocked(xIndex, false);
    }
    Tevra_AI_Navigation_System::Init();
    return 0;
}
