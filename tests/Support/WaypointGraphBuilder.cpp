#include "Support/WaypointGraphBuilder.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

#include <gtest/gtest.h>

WaypointGraphBuilder::~WaypointGraphBuilder()
{
    if (m_bInstalled)
        Tevra_AI_Navigation_System::Reset();
}

u16 WaypointGraphBuilder::AddWaypoint(const Tevra_Vector_3& xPosition, f32 fRadius, u16 usFlags, u8 ucGroup)
{
    m_xWaypoints.push_back({xPosition, fRadius, usFlags, ucGroup});
    return static_cast<u16>(m_xWaypoints.size() - 1);
}

void WaypointGraphBuilder::Connect(u16 usFrom, u16 usTo, f32 fCost, u16 usFlags)
{
    if (fCost == 0.0f)
        fCost = (m_xWaypoints[usTo].xPosition - m_xWaypoints[usFrom].xPosition).Magnitude();
    m_xConnections.push_back({usFrom, usTo, fCost, usFlags});
}

void WaypointGraphBuilder::ConnectBoth(u16 usA, u16 usB, f32 fCost)
{
    Connect(usA, usB, fCost);
    Connect(usB, usA, fCost);
}

u16 WaypointGraphBuilder::AddCoverpoint(u16 usWaypoint, u32 uType, const Tevra_Vector_3& xPosition, u16 usFlags)
{
    m_xCoverpoints.push_back({usWaypoint, uType, xPosition, usFlags});
    return static_cast<u16>(m_xCoverpoints.size() - 1);
}

void WaypointGraphBuilder::Install()
{
    Tevra_AI_Navigation_System::LoadedGraph xGraph;
    const u32 uNumWaypoints = static_cast<u32>(m_xWaypoints.size());
    xGraph.m_usNumWaypoints = static_cast<u16>(uNumWaypoints);
    xGraph.m_pxWaypoints = TEVRA_NEW_ARRAY(Tevra_AI_Navigation_Waypoint, uNumWaypoints);
    xGraph.m_uNumConnections = static_cast<u32>(m_xConnections.size());
    if (!m_xConnections.empty())
        xGraph.m_pxConnections = TEVRA_NEW_ARRAY(Tevra_AI_Navigation_Connection, m_xConnections.size());

    // Connections grouped by waypoint, each waypoint's in the order they were added.
    u32 uNext = 0;
    for (u32 w = 0; w < uNumWaypoints; ++w)
    {
        Tevra_AI_Navigation_Waypoint& rxWaypoint = xGraph.m_pxWaypoints[w];
        rxWaypoint.m_xPosition = m_xWaypoints[w].xPosition;
        rxWaypoint.m_fRadius = m_xWaypoints[w].fRadius;
        rxWaypoint.m_usFlags = m_xWaypoints[w].usFlags;
        rxWaypoint.m_ucGroup = m_xWaypoints[w].ucGroup;
        const u32 uFirst = uNext;
        for (const Connection& rxConnection : m_xConnections)
        {
            if (rxConnection.usFrom != w)
                continue;
            Tevra_AI_Navigation_Connection& rxOut = xGraph.m_pxConnections[uNext++];
            rxOut.m_usTargetWaypoint = rxConnection.usTo;
            rxOut.m_usFlags = rxConnection.usFlags;
            rxOut.m_fCost = rxConnection.fCost;
        }
        ASSERT_LE(uNext - uFirst, 255u);
        rxWaypoint.m_ucNumConnections = static_cast<u8>(uNext - uFirst);
        rxWaypoint.m_pxConnections = uNext > uFirst ? &xGraph.m_pxConnections[uFirst] : nullptr;
    }

    if (!m_xCoverpoints.empty())
    {
        const u32 uNumCoverpoints = static_cast<u32>(m_xCoverpoints.size());
        xGraph.m_iNumCoverpoints = static_cast<s32>(uNumCoverpoints);
        xGraph.m_pxCoverpoints = TEVRA_NEW_ARRAY(Tevra_AI_Navigation_Coverpoint, uNumCoverpoints);
        xGraph.m_pxPerVertexCoverpointData = TEVRA_NEW_ARRAY(Tevra_AI_Navigation_PerVertexCoverpointData, uNumWaypoints);
        xGraph.m_uNumCoverpointRefs = uNumCoverpoints;
        xGraph.m_pusCoverpointRefs = TEVRA_NEW_ARRAY(u16, uNumCoverpoints);
        for (u32 c = 0; c < uNumCoverpoints; ++c)
        {
            xGraph.m_pxCoverpoints[c].m_xPosition = m_xCoverpoints[c].xPosition;
            xGraph.m_pxCoverpoints[c].m_usFlags = m_xCoverpoints[c].usFlags;
        }
        // The reference list: waypoint 0's type-0 ids, its type-1 ids, then waypoint 1's, and so on.
        u32 uRef = 0;
        for (u32 w = 0; w < uNumWaypoints; ++w)
        {
            for (u32 uType = 0; uType < Tevra_AI_Navigation_PerVertexCoverpointData::NUM_TYPES; ++uType)
            {
                const u32 uFirst = uRef;
                for (u32 c = 0; c < uNumCoverpoints; ++c)
                {
                    if (m_xCoverpoints[c].usWaypoint == w && m_xCoverpoints[c].uType == uType)
                        xGraph.m_pusCoverpointRefs[uRef++] = static_cast<u16>(c);
                }
                xGraph.m_pxPerVertexCoverpointData[w].m_ausNumCoverpoints[uType] = static_cast<u16>(uRef - uFirst);
                xGraph.m_pxPerVertexCoverpointData[w].m_pusCoverpoints[uType] =
                    uRef > uFirst ? &xGraph.m_pusCoverpointRefs[uFirst] : nullptr;
            }
        }
    }
    ASSERT_TRUE(Tevra_AI_Navigation_System::GetCurrentHandler().AdoptGraph(xGraph));
    m_bInstalled = true;
}
