/*
 * Owns the navigation graph at run time: waypoints, their connections, coverpoints, per-waypoint
 * weights and a box tree over the waypoints. AdoptGraph takes a LoadedGraph's arrays without
 * copying, the queries then read them, and Clear frees them. Position queries go through the tree
 * first, and the coverpoint lookups start from the waypoint those queries find. Tree callbacks
 * receive little more than a waypoint index, so the current handler, the search test and the query
 * result travel in statics that are set around a query. Weights and blocked connections are the
 * parts changed while a graph is held, and EndFrame carries the news of a blocking change into the
 * next frame.
 */
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_AABB_Tree.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"

// Written by the query callback, not by the tree: -1 stands for nothing found, and whoever starts
// a query puts it back to -1 first.
s32 Tevra_AI_Navigation_System::s_iWaypointQueryResult = -1;
f32 Tevra_AI_Navigation_System::s_fWaypointQueryDistance = Tevra_AI_Navigation_System::DEFAULT_QUERY_DISTANCE;
// Non-null only while a tree is being built or queried, so a callback can reach the system it runs
// for.
Tevra_AI_Navigation_System* Tevra_AI_Navigation_System::s_pxWaypointCallbackHandler = nullptr;

namespace
{
// Init, Reset, Shutdown and SearchWaypoints work on this instance; the other methods work on the
// object they are called on.
Tevra_AI_Navigation_System s_xNavigationSystem;

// FindWaypointAtPosition's tree pass: the nearest surface among the reported waypoints that have connections.
struct NearestWaypointQuery
{
    const Tevra_AI_Navigation_Waypoint* m_pxWaypoints = nullptr;
    Tevra_Vector_3 m_xPoint;
    // Larger than a distance expected in a level, so the first connected waypoint reported
    // replaces it.
    f32 m_fBest = 1.0e30f;
    s32 m_iBest = -1;
};

f32 WaypointSurfaceDistance(const Tevra_AI_Navigation_Waypoint& rxWaypoint, const Tevra_Vector_3& xPoint)
{
    // Negative inside the sphere. Ranking by surface rather than centre favours large waypoints:
    // with radius 4 at distance 5 the result is 1, which beats radius 1 at distance 3 with a
    // result of 2.
    return (xPoint - rxWaypoint.m_xPosition).Magnitude() - rxWaypoint.m_fRadius;
}

// Returns true for skipped and accepted waypoints alike, since the nearest is known only after the
// last one reported. On equal distances the earlier one stays.
bool NearestWaypointCallback(u32 uWaypoint, void* pUser)
{
    NearestWaypointQuery& rxQuery = *static_cast<NearestWaypointQuery*>(pUser);
    const Tevra_AI_Navigation_Waypoint& rxWaypoint = rxQuery.m_pxWaypoints[uWaypoint];
    // A waypoint without connections leads nowhere, so it must not hide a connected one slightly
    // farther off.
    if (rxWaypoint.m_ucNumConnections == 0)
        return true;
    const f32 fDistance = WaypointSurfaceDistance(rxWaypoint, rxQuery.m_xPoint);
    if (fDistance < rxQuery.m_fBest)
    {
        rxQuery.m_fBest = fDistance;
        rxQuery.m_iBest = static_cast<s32>(uWaypoint);
    }
    return true;
}

// QueryWaypointTree hands the tree's objects to a callback that knows only waypoint ids.
bool WaypointQueryCallback(u32 uWaypoint, void* pUser)
{
    // Turns the user pointer back into the function type that QueryWaypointTree cast from; the two
    // casts must name the same type.
    const auto pfnCallback = reinterpret_cast<Tevra_AI_Navigation_System::WaypointQueryFunction>(pUser);
    return pfnCallback(uWaypoint);
}

// Fills one box per waypoint in array order, which is why the object numbers the tree reports can
// be used directly as waypoint indices.
bool WaypointBoxes(u32 uNumObjects, Tevra_BoundingBox* pxBoxes, Tevra_Vector_3*, void* pUser)
{
    const auto* pxWaypoints = static_cast<const Tevra_AI_Navigation_Waypoint*>(pUser);
    for (u32 u = 0; u < uNumObjects; ++u)
        pxBoxes[u] = Tevra_AI_Navigation_System::GetWaypointBox(pxWaypoints[u]);
    return false;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// LoadedGraph
// ---------------------------------------------------------------------------------------------------------------
Tevra_AI_Navigation_System::LoadedGraph::~LoadedGraph()
{
    // After a successful AdoptGraph these pointers are null and there is nothing to free. If the
    // graph was refused or never offered, the arrays still belong to this object and go here.
    TEVRA_DELETE_ARRAY(m_pxWaypoints);
    TEVRA_DELETE_ARRAY(m_pxConnections);
    TEVRA_DELETE_ARRAY(m_pxPerVertexCoverpointData);
    TEVRA_DELETE_ARRAY(m_pusCoverpointRefs);
    TEVRA_DELETE_ARRAY(m_pxCoverpoints);
    TEVRA_DELETE(m_pxTree);
}

// ---------------------------------------------------------------------------------------------------------------
// Lifetime
// ---------------------------------------------------------------------------------------------------------------
Tevra_AI_Navigation_System& Tevra_AI_Navigation_System::GetCurrentHandler()
{
    return s_xNavigationSystem;
}

// Drops the held graph and puts the shared query statics back to their starting values, so no
// result from an earlier level remains.
void Tevra_AI_Navigation_System::Init()
{
    s_xNavigationSystem.Clear();
    s_iWaypointQueryResult = -1;
    s_fWaypointQueryDistance = DEFAULT_QUERY_DISTANCE;
}

void Tevra_AI_Navigation_System::Reset()
{
    Init();
}

void Tevra_AI_Navigation_System::Shutdown()
{
    s_xNavigationSystem.Clear();
}

// Frees everything taken over by AdoptGraph as well as the weights and search storage. Pointers
// obtained earlier from GetWaypoint, GetCoverpoint or GetCoverpointsForPosition are dangling
// afterwards.
void Tevra_AI_Navigation_System::Clear()
{
    FreeSearchStorage();
    TEVRA_DELETE_ARRAY(m_pxWaypointStorage);
    TEVRA_DELETE_ARRAY(m_pxConnections);
    TEVRA_DELETE_ARRAY(m_pxPerVertexCoverpointData);
    TEVRA_DELETE_ARRAY(m_pusCoverpointRefs);
    TEVRA_DELETE_ARRAY(m_pxCoverpoints);
    TEVRA_DELETE_ARRAY(m_pucWaypointWeights);
    TEVRA_DELETE(m_pxWaypointTree);
    // The pointers must be null from here on: a later Clear deletes them again, and lookups such
    // as GetWaypointWeight and GetNumCoverpoints test them to learn whether there is data.
    m_pxWaypointStorage = nullptr;
    m_pxConnections = nullptr;
    m_pxPerVertexCoverpointData = nullptr;
    m_pusCoverpointRefs = nullptr;
    m_pxCoverpoints = nullptr;
    m_pucWaypointWeights = nullptr;
    m_pxWaypointTree = nullptr;
    m_bWaypointsValid = false;
    // A count of zero makes the range checks in GetWaypoint, IsPointInWaypoint and
    // SetConnectionBlocked turn down each index.
    m_usNumWaypoints = 0;
    m_uNumConnections = 0;
    m_uNumCoverpointRefs = 0;
    m_iNumCoverpoints = 0;
    m_bCheckGroups = false;
    m_usGoalWaypoint = 0;
    m_fGoalRadius = 0.0f;
    m_xGoalPosition = Tevra_Vector_3(0.0f, 0.0f, 0.0f);
    m_bIncrementalSearchActive = false;
    m_bGraphChanged = false;
    m_bGraphChangedLastFrame = false;
    // Lets the next graph report its first bad connection again.
    m_bReportedBadConnection = false;
}

// Called once at the end of a frame. A change made in frame 10 sets m_bGraphChanged; this moves it
// to m_bGraphChangedLastFrame, which stays true through frame 11 and falls at that frame's end
// unless another change came.
void Tevra_AI_Navigation_System::EndFrame()
{
    m_bGraphChangedLastFrame = m_bGraphChanged;
    m_bGraphChanged = false;
}

// Ownership passes only on success. When a graph is already held, the result is false and rxGraph
// keeps its arrays, so Clear has to come before a replacement.
bool Tevra_AI_Navigation_System::AdoptGraph(LoadedGraph& rxGraph)
{
    if (HoldsGraph())
        return false;
    // Moving the pointers instead of the contents keeps the arrays at their addresses, so pointers
    // from one array into another stay valid.
    m_usNumWaypoints = rxGraph.m_usNumWaypoints;
    m_pxWaypointStorage = rxGraph.m_pxWaypoints;
    m_uNumConnections = rxGraph.m_uNumConnections;
    m_pxConnections = rxGraph.m_pxConnections;
    m_pxPerVertexCoverpointData = rxGraph.m_pxPerVertexCoverpointData;
    m_uNumCoverpointRefs = rxGraph.m_uNumCoverpointRefs;
    m_pusCoverpointRefs = rxGraph.m_pusCoverpointRefs;
    m_iNumCoverpoints = rxGraph.m_iNumCoverpoints;
    m_pxCoverpoints = rxGraph.m_pxCoverpoints;
    m_pxWaypointTree = rxGraph.m_pxTree;
    // Without these resets the LoadedGraph destructor would free the arrays now in use here.
    rxGraph.m_pxWaypoints = nullptr;
    rxGraph.m_pxConnections = nullptr;
    rxGraph.m_pxPerVertexCoverpointData = nullptr;
    rxGraph.m_pusCoverpointRefs = nullptr;
    rxGraph.m_pxCoverpoints = nullptr;
    rxGraph.m_pxTree = nullptr;
    // An empty graph is adopted successfully but gets no weights and stays marked as not valid;
    // the weight methods cope with the null array.
    if (m_usNumWaypoints > 0)
    {
        m_pucWaypointWeights = TEVRA_NEW_ARRAY(u8, m_usNumWaypoints);
        m_bWaypointsValid = true;
        AllocateSearchStorage();
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The waypoint tree
// ---------------------------------------------------------------------------------------------------------------
Tevra_BoundingBox Tevra_AI_Navigation_System::GetWaypointBox(const Tevra_AI_Navigation_Waypoint& rxWaypoint)
{
    // In x and z the box spans the radius either side: a centre at x 10 with radius 2 gives 8 to
    // 12. In y it runs from WAYPOINT_BOX_HEIGHT below the position up to the position itself, not
    // around it.
    const Tevra_Vector_3& xCentre = rxWaypoint.m_xPosition;
    const f32 fRadius = rxWaypoint.m_fRadius;
    return Tevra_BoundingBox(xCentre.x - fRadius, xCentre.x + fRadius, xCentre.y - WAYPOINT_BOX_HEIGHT, xCentre.y,
                             xCentre.z - fRadius, xCentre.z + fRadius);
}

void Tevra_AI_Navigation_System::CreateWaypointTree()
{
    if (!TEVRA_VERIFY(m_usNumWaypoints > 0 && m_pxWaypointStorage,
                      "Tevra_AI_Navigation_System::CreateWaypointTree - no waypoints"))
        return;
    // The previous tree goes first, so the call can be repeated, for instance after waypoint
    // positions or radii have changed; the tree does not follow such changes by itself.
    TEVRA_DELETE(m_pxWaypointTree);
    s_pxWaypointCallbackHandler = this;
    // The waypoint array is passed as the user pointer that WaypointBoxes reads.
    m_pxWaypointTree = Tevra_AABB_Tree::Build(m_usNumWaypoints, WaypointBoxes, m_pxWaypointStorage);
    s_pxWaypointCallbackHandler = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------------------------
const Tevra_AI_Navigation_Waypoint* Tevra_AI_Navigation_System::GetWaypoint(u16 usWaypoint) const
{
    // An index out of range is an accepted question here and gets null without a report, so
    // callers test the result.
    return usWaypoint < m_usNumWaypoints ? &m_pxWaypointStorage[usWaypoint] : nullptr;
}

// Works in two passes: connected waypoints whose boxes the tree reports around the point, then, if
// that gives none, a plain scan of the whole array. The scan costs time proportional to the
// waypoint count, so points far from the graph are the expensive case.
u16 Tevra_AI_Navigation_System::FindWaypointAtPosition(const Tevra_Vector_3& xPoint)
{
    TEVRA_ASSERT(m_bWaypointsValid, "Waypoints have not been calculated");
    NearestWaypointQuery xQuery;
    xQuery.m_pxWaypoints = m_pxWaypointStorage;
    xQuery.m_xPoint = xPoint;
    if (m_pxWaypointTree)
    {
        // A box centred on the point limits the first pass; a connected waypoint found in it wins
        // even over an unconnected one that is closer.
        const Tevra_BoundingBox xBox(xPoint.x - POSITION_QUERY_HALF_WIDTH, xPoint.x + POSITION_QUERY_HALF_WIDTH,
                                     xPoint.y - POSITION_QUERY_HALF_HEIGHT, xPoint.y + POSITION_QUERY_HALF_HEIGHT,
                                     xPoint.z - POSITION_QUERY_HALF_WIDTH, xPoint.z + POSITION_QUERY_HALF_WIDTH);
        // Holds for this one query. It is set to null afterwards, not to an earlier value.
        s_pxWaypointCallbackHandler = this;
        m_pxWaypointTree->Query(xBox, NearestWaypointCallback, &xQuery);
        s_pxWaypointCallbackHandler = nullptr;
        if (xQuery.m_iBest >= 0)
            return static_cast<u16>(xQuery.m_iBest);
    }
    // Nothing near the point in the tree: the nearest surface over every waypoint, connected or not. However far
    // the point, a graph always answers one.
    for (u32 u = 0; u < m_usNumWaypoints; ++u)
    {
        const f32 fDistance = WaypointSurfaceDistance(m_pxWaypointStorage[u], xPoint);
        // The test for a negative index accepts the first waypoint whatever its distance, so the
        // start value of m_fBest cannot make the scan come back empty.
        if (xQuery.m_iBest < 0 || fDistance < xQuery.m_fBest)
        {
            xQuery.m_fBest = fDistance;
            xQuery.m_iBest = static_cast<s32>(u);
        }
    }
    // The index is still -1 only if there are no waypoints at all.
    return xQuery.m_iBest >= 0 ? static_cast<u16>(xQuery.m_iBest) : TEVRA_AI_NAVIGATION_NO_WAYPOINT;
}

bool Tevra_AI_Navigation_System::IsPointInWaypoint(const Tevra_Vector_3& xPoint, s32 iWaypoint) const
{
    // The index is signed so that a -1 from a failed search can be passed in and simply gives
    // false.
    if (iWaypoint < 0 || iWaypoint >= static_cast<s32>(m_usNumWaypoints))
        return false;
    const Tevra_AI_Navigation_Waypoint& rxWaypoint = m_pxWaypointStorage[iWaypoint];
    // Comparing squares avoids a square root. With radius 3, a point at distance 2 gives 4 < 9 and
    // is inside; one exactly on the surface gives 9 < 9 and is not.
    return (xPoint - rxWaypoint.m_xPosition).MagnitudeSquared() < rxWaypoint.m_fRadius * rxWaypoint.m_fRadius;
}

bool Tevra_AI_Navigation_System::IsPointInNearestWaypoint(const Tevra_Vector_3& xPoint)
{
    // The nearest waypoint is chosen by surface distance, which is negative inside a sphere, so a
    // point within overlapping spheres is tested against the one it lies deepest in.
    const u16 usWaypoint = FindWaypointAtPosition(xPoint);
    return usWaypoint != TEVRA_AI_NAVIGATION_NO_WAYPOINT && IsPointInWaypoint(xPoint, usWaypoint);
}

// The return value is whatever the callback left in s_iWaypointQueryResult. It is not reset here,
// so a caller must set it to -1 beforehand; without a tree or a callback the old value comes back
// unchanged.
s32 Tevra_AI_Navigation_System::QueryWaypointTree(const Tevra_BoundingBox& xBox, WaypointQueryFunction pfnCallback)
{
    if (m_pxWaypointTree && pfnCallback)
    {
        s_pxWaypointCallbackHandler = this;
        m_pxWaypointTree->Query(xBox, WaypointQueryCallback, reinterpret_cast<void*>(pfnCallback));
        s_pxWaypointCallbackHandler = nullptr;
    }
    return s_iWaypointQueryResult;
}

namespace
{
// The search's test, for the tree's callback, which knows only a waypoint's index.
bool (*s_pfnWaypointSearchTest)(const Tevra_Vector_3&) = nullptr;
} // namespace

// Gives the position of the first waypoint the tree reports that passes pfnTest, which need not be
// the nearest. rxFound is written only when the result is true.
bool Tevra_AI_Navigation_System::SearchWaypoints(const Tevra_BoundingBox& xBox,
                                                 bool (*pfnTest)(const Tevra_Vector_3& xWaypoint),
                                                 Tevra_Vector_3& rxFound)
{
    if (!pfnTest)
        return false;
    Tevra_AI_Navigation_System& rxSystem = GetCurrentHandler();
    s_pfnWaypointSearchTest = pfnTest;
    // Clears the previous answer; otherwise a search that matches nothing would return the last
    // search's waypoint.
    s_iWaypointQueryResult = -1;
    // The lambda captures nothing, as it must to convert to a plain function pointer, and so takes
    // the test and the system from statics. It answers true to go on past a rejected waypoint and
    // false once one is recorded.
    const s32 iFound = rxSystem.QueryWaypointTree(xBox, [](u32 uWaypoint) {
        const Tevra_AI_Navigation_Waypoint* pxWaypoint =
            s_pxWaypointCallbackHandler ? s_pxWaypointCallbackHandler->GetWaypoint(static_cast<u16>(uWaypoint)) : nullptr;
        if (!pxWaypoint || !s_pfnWaypointSearchTest(pxWaypoint->m_xPosition))
            return true;
        s_iWaypointQueryResult = static_cast<s32>(uWaypoint);
        return false;
    });
    s_pfnWaypointSearchTest = nullptr;
    const Tevra_AI_Navigation_Waypoint* pxFound = iFound >= 0 ? rxSystem.GetWaypoint(static_cast<u16>(iFound)) : nullptr;
    if (!pxFound)
        return false;
    rxFound = pxFound->m_xPosition;
    return true;
}

// An unknown waypoint, or a system without a graph, counts as weight 0.
u8 Tevra_AI_Navigation_System::GetWaypointWeight(u16 usWaypoint) const
{
    if (!m_pucWaypointWeights || usWaypoint >= m_usNumWaypoints)
        return 0;
    return m_pucWaypointWeights[usWaypoint];
}

void Tevra_AI_Navigation_System::AddWaypointWeight(u16 usWaypoint, u8 ucAmount)
{
    if (!m_pucWaypointWeights || !TEVRA_VERIFY(usWaypoint < m_usNumWaypoints, "WaypointID out of range"))
        return;
    // Added in s32 because a u8 would wrap: 250 + 10 is 260 here but would be stored as 4.
    const s32 iTotal = static_cast<s32>(m_pucWaypointWeights[usWaypoint]) + ucAmount;
    TEVRA_ASSERT(iTotal <= static_cast<s32>(MAX_WEIGHT),
                 "Tevra_AI_Navigation_System::AddWaypointWeight - value overflow");
    // Whatever exceeds MAX_WEIGHT is lost, so later removing the full amounts reaches zero early.
    // Callers should keep the total within the limit and match each addition with a removal of the
    // same amount.
    m_pucWaypointWeights[usWaypoint] = static_cast<u8>(iTotal > static_cast<s32>(MAX_WEIGHT) ? MAX_WEIGHT : iTotal);
}

void Tevra_AI_Navigation_System::RemoveWaypointWeight(u16 usWaypoint, u8 ucAmount)
{
    if (!m_pucWaypointWeights || !TEVRA_VERIFY(usWaypoint < m_usNumWaypoints, "WaypointID out of range"))
        return;
    // Signed, so that 3 - 5 gives -2 and is then held at 0; as a u8 it would become 254, a very
    // heavy waypoint.
    const s32 iTotal = static_cast<s32>(m_pucWaypointWeights[usWaypoint]) - ucAmount;
    TEVRA_ASSERT(iTotal >= 0, "Tevra_AI_Navigation_System::RemoveWaypointWeight - value underflow");
    m_pucWaypointWeights[usWaypoint] = static_cast<u8>(iTotal < 0 ? 0 : iTotal);
}

void Tevra_AI_Navigation_System::SetConnectionBlocked(Tevra_AI_Navigation_ConnectionIndex xConnectionIndex,
                                                      bool bBlocked)
{
    // The index comes from a door's level data, which may be out of step with the level's graph: refused with a
    // report (once a level), never an assertion.
    const char* pcProblem = nullptr;
    // The waypoint must be checked first, since the second test reads that waypoint's connection
    // count. Connection indices count from 0 within their own waypoint: with 3 connections, 2 is
    // the last valid one.
    if (xConnectionIndex.m_usWaypointIndex >= m_usNumWaypoints)
        pcProblem = "Waypoint index out of range";
    else if (xConnectionIndex.m_usConnectionIndex >=
             m_pxWaypointStorage[xConnectionIndex.m_usWaypointIndex].m_ucNumConnections)
        pcProblem = "Connection index out of range";
    if (pcProblem)
    {
        if (!m_bReportedBadConnection)
            Tevra_PlatformLogfile::DebugPrintf(
                "Tevra_AI_Navigation_System::SetConnectionBlocked - %s (waypoint %u, connection %u of a graph of %u "
                "waypoints): the entity file is out of step with the navigation data; ignored.\n",
                pcProblem, static_cast<unsigned>(xConnectionIndex.m_usWaypointIndex),
                static_cast<unsigned>(xConnectionIndex.m_usConnectionIndex), static_cast<unsigned>(m_usNumWaypoints));
        m_bReportedBadConnection = true;
        return;
    }
    // Only this single connection changes; a connection leading the other way has its own flag and
    // needs its own call.
    Tevra_AI_Navigation_Connection& rxConnection =
        m_pxWaypointStorage[xConnectionIndex.m_usWaypointIndex].m_pxConnections[xConnectionIndex.m_usConnectionIndex];
    const bool bIsBlocked = (rxConnection.m_usFlags & Tevra_AI_Navigation_Connection::FLAG_BLOCKED) != 0;
    // Asking for the state already in place must not raise m_bGraphChanged, or repeated calls
    // would announce a change each frame.
    if (bIsBlocked == bBlocked)
        return;
    // The states are known to differ here, so flipping the bit sets the wanted one and leaves the
    // other flags alone.
    rxConnection.m_usFlags ^= Tevra_AI_Navigation_Connection::FLAG_BLOCKED;
    m_bGraphChanged = true;
}

// ---------------------------------------------------------------------------------------------------------------
// Coverpoints
// ---------------------------------------------------------------------------------------------------------------
const Tevra_AI_Navigation_Coverpoint* Tevra_AI_Navigation_System::GetCoverpoint(s32 iCoverpoint) const
{
    // Unlike GetWaypoint, a bad index counts as a caller's mistake and is reported; -1 from a
    // failed search must be filtered out before the call.
    if (!TEVRA_VERIFY(iCoverpoint >= 0 && iCoverpoint < m_iNumCoverpoints,
                      "Tevra_AI_Navigation_System::GetCoverpoint - coverpoint ID out of range"))
        return nullptr;
    return &m_pxCoverpoints[iCoverpoint];
}

const Tevra_AI_Navigation_PerVertexCoverpointData*
Tevra_AI_Navigation_System::GetPerVertexCoverpointData(u16 usWaypoint) const
{
    // A graph without coverpoint data is a normal case and gives null quietly; only a bad waypoint
    // index is reported.
    if (!m_pxPerVertexCoverpointData)
        return nullptr;
    if (!TEVRA_VERIFY(usWaypoint < m_usNumWaypoints, "WaypointID out of range"))
        return nullptr;
    return &m_pxPerVertexCoverpointData[usWaypoint];
}

u16 Tevra_AI_Navigation_System::GetNumCoverpoints(u16 usWaypoint, u32 uType) const
{
    // Missing data, a bad waypoint and a bad type all read as no coverpoints, without a report.
    if (!m_pxPerVertexCoverpointData || usWaypoint >= m_usNumWaypoints ||
        uType >= Tevra_AI_Navigation_PerVertexCoverpointData::NUM_TYPES)
        return 0;
    return m_pxPerVertexCoverpointData[usWaypoint].m_ausNumCoverpoints[uType];
}

// Hands out the list of the waypoint found for the point. The list stays owned by the graph, and
// both outputs are written only on success; an empty list counts as failure.
bool Tevra_AI_Navigation_System::GetCoverpointsForPosition(const Tevra_Vector_3& xPoint, u32 uType,
                                                           const u16** ppusCoverpoints, u16* pusCount)
{
    if (!m_pxPerVertexCoverpointData || uType >= Tevra_AI_Navigation_PerVertexCoverpointData::NUM_TYPES)
        return false;
    const u16 usWaypoint = FindWaypointAtPosition(xPoint);
    // Also catches TEVRA_AI_NAVIGATION_NO_WAYPOINT, which is returned only when the count is 0.
    if (usWaypoint >= m_usNumWaypoints)
        return false;
    const Tevra_AI_Navigation_PerVertexCoverpointData& rxData = m_pxPerVertexCoverpointData[usWaypoint];
    if (rxData.m_ausNumCoverpoints[uType] == 0)
        return false;
    *ppusCoverpoints = rxData.m_pusCoverpoints[uType];
    *pusCount = rxData.m_ausNumCoverpoints[uType];
    return true;
}

// The two positions play different parts: xPoint picks the waypoint whose coverpoints are
// candidates, and xTarget is what the distance is measured to. The answer is therefore the nearest
// to xTarget among that waypoint's list, not in the whole level, and -1 if the list is empty or
// everything in it is filtered out.
s32 Tevra_AI_Navigation_System::FindNearestCoverpoint(const Tevra_Vector_3& xPoint, const Tevra_Vector_3& xTarget,
                                                      u32 uType, bool bQualified)
{
    if (!TEVRA_VERIFY(m_pxWaypointStorage, "No waypoints"))
        return -1;
    const u16* pusCoverpoints = nullptr;
    u16 usCount = 0;
    if (!GetCoverpointsForPosition(xPoint, uType, &pusCoverpoints, &usCount))
        return -1;
    f32 fBest = 1.0e30f;
    s32 iBest = -1;
    for (u32 u = 0; u < usCount; ++u)
    {
        const Tevra_AI_Navigation_Coverpoint& rxCoverpoint = m_pxCoverpoints[pusCoverpoints[u]];
        if (rxCoverpoint.m_usFlags & Tevra_AI_Navigation_Coverpoint::FLAG_EXCLUDED)
            continue;
        // One non-zero attribute is enough to qualify; a coverpoint is passed over only when both
        // are 0.
        if (bQualified && rxCoverpoint.m_ucAttributeA == 0 && rxCoverpoint.m_ucAttributeB == 0)
            continue;
        const f32 fDistance = (rxCoverpoint.m_xPosition - xTarget).Magnitude();
        if (fDistance < fBest)
        {
            fBest = fDistance;
            // Stores the entry's value, an index into m_pxCoverpoints, and not its place u in the
            // waypoint's list.
            iBest = pusCoverpoints[u];
        }
    }
    return iBest;
}

bool Tevra_AI_Navigation_System::GetNearestCoverpointPosition(const Tevra_Vector_3& xPoint,
                                                              const Tevra_Vector_3& xTarget,
                                                              Tevra_Vector_3* pxPosition, u32 uType)
{
    // Attributes are not asked for here, but excluded coverpoints are still left out. On failure
    // *pxPosition keeps its old value.
    const s32 iCoverpoint = FindNearestCoverpoint(xPoint, xTarget, uType, false);
    if (iCoverpoint < 0)
        return false;
    *pxPosition = m_pxCoverpoints[iCoverpoint].m_xPosition;
    return true;
}

// Scans every coverpoint without the waypoint graph, and takes excluded ones too. The result is -1
// only if no coverpoint lies within the start distance, as when there are none.
s32 Tevra_AI_Navigation_System::FindNearestCoverpointHorizontal(const Tevra_Vector_3& xPoint) const
{
    f32 fBest = 1.0e30f;
    s32 iBest = -1;
    for (s32 i = 0; i < m_iNumCoverpoints; ++i)
    {
        const f32 fX = m_pxCoverpoints[i].m_xPosition.x - xPoint.x;
        const f32 fZ = m_pxCoverpoints[i].m_xPosition.z - xPoint.z;
        // Squared distance is enough for ranking, and height is ignored: offsets of 3 in x, 100 in
        // y and 4 in z give 25.
        const f32 fDistance = fX * fX + fZ * fZ;
        if (fDistance < fBest)
        {
            fBest = fDistance;
            iBest = i;
        }
    }
    return iBest;
}
