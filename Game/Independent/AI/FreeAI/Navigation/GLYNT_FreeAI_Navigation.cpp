/*
 * Lays a second set of costs over the engine's waypoint graph and runs route searches and waypoint
 * collections on it. A search first stores its goal and prepares a cost multiplier per waypoint,
 * then hands static callbacks to the graph's search; having no object of their own, these read
 * goal, search type and multipliers through the one shared instance. A multi-route search
 * afterwards raises the multipliers around its route, so that the next of the series turns
 * elsewhere. The radius and cover collections write into one static list, so a result must be read
 * before the next collection starts.
 */
#include "Game/Independent/AI/FreeAI/Navigation/GLYNT_FreeAI_Navigation.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

#include <cmath>
#include <cstring>

namespace
{
// The static search callbacks take no object and reach the layer through this pointer, so a search
// must run on the instance held here.
GLYNT_AI_Navigation* s_pxInstance = nullptr;

// The collections' storage: one collection at a time.
struct CollectionStorage
{
    static inline u32 s_auiSearchList[GLYNT_AI_Navigation::MAX_SEARCH_LIST];
    static inline s32 s_iSearchListSize = 0;
    static inline u32 s_auiOpenStack[GLYNT_AI_Navigation::MAX_OPEN_STACK];
    static inline s32 s_iOpenStackSize = 0;
};

// The handler is asked for at each use and not kept, while the layer's arrays are sized once, in
// the constructor.
Tevra_AI_Navigation_System& NavigationGraph()
{
    return Tevra_AI_Navigation_System::GetCurrentHandler();
}
} // namespace

// ---- The instance -------------------------------------------------------------------------------------------------

GLYNT_AI_Navigation::GLYNT_AI_Navigation()
{
    // Sizes the layer to the graph as it is now. Ids are later checked against this stored count,
    // so a graph with another number of waypoints needs Recreate.
    const Tevra_AI_Navigation_System& rxGraph = NavigationGraph();
    // Without valid waypoints nothing is allocated and m_bValid is not set here.
    if (!rxGraph.AreWaypointsValid())
        return;
    m_iNumWaypoints = rxGraph.GetNumberOfWaypoints();
    // A count of zero or less becomes 0, which below means that no cover table is needed, not that
    // its allocation failed.
    m_iNumCoverpoints = rxGraph.GetNumCoverpoints() > 0 ? rxGraph.GetNumCoverpoints() : 0;
    m_pfCostMultipliers = TEVRA_NEW_ARRAY(f32, m_iNumWaypoints);
    m_pucVisited = TEVRA_NEW_ARRAY(u8, m_iNumWaypoints);
    m_pucListed = TEVRA_NEW_ARRAY(u8, m_iNumWaypoints);
    m_piFoundWaypoints = TEVRA_NEW_ARRAY(s32, FOUND_LIST_STEP);
    m_iFoundCapacity = m_piFoundWaypoints ? FOUND_LIST_STEP : 0;
    if (m_iNumCoverpoints > 0)
        m_pxIndirectCover = TEVRA_NEW_ARRAY(GLYNT_AI_Navigation_IndirectCover, m_iNumCoverpoints);
    // The cover table may be null only when there are no coverpoints; a null among the other
    // arrays makes the layer invalid.
    m_bValid = m_pfCostMultipliers && m_pucVisited && m_pucListed && m_piFoundWaypoints &&
               (m_iNumCoverpoints == 0 || m_pxIndirectCover);
    TEVRA_ASSERT(m_bValid, "Out of memory for the navigation layer");
    if (!m_bValid)
    {
        // With the counts at zero, loops over waypoints do nothing and range checks refuse every
        // id, so the arrays that did get allocated stay unused until the destructor.
        m_iNumWaypoints = 0;
        m_iNumCoverpoints = 0;
        return;
    }
    // 1 is the neutral multiplier: ConnectionCost then gives the graph's own weighted cost.
    for (s32 i = 0; i < m_iNumWaypoints; ++i)
        m_pfCostMultipliers[i] = 1.0f;
}

GLYNT_AI_Navigation::~GLYNT_AI_Navigation()
{
    TEVRA_DELETE_ARRAY(m_pxIndirectCover);
    TEVRA_DELETE_ARRAY(m_pfCostMultipliers);
    TEVRA_DELETE_ARRAY(m_pucVisited);
    TEVRA_DELETE_ARRAY(m_pucListed);
    TEVRA_DELETE_ARRAY(m_piFoundWaypoints);
}

// Builds the layer on the first call only. Later calls return the same instance, even if the graph
// has changed since.
GLYNT_AI_Navigation* GLYNT_AI_Navigation::Create()
{
    if (!s_pxInstance)
        s_pxInstance = TEVRA_NEW GLYNT_AI_Navigation();
    return s_pxInstance;
}

// Asserts that the layer exists, but where execution goes on past the assert it builds one rather
// than return null.
GLYNT_AI_Navigation* GLYNT_AI_Navigation::GetInstance()
{
    TEVRA_ASSERT(s_pxInstance, "GetInstance called before Create / after shutdown");
    return s_pxInstance ? s_pxInstance : Create();
}

// Neither asserts nor creates: null tells the caller that there is no layer at the moment.
GLYNT_AI_Navigation* GLYNT_AI_Navigation::FindInstance()
{
    return s_pxInstance;
}

void GLYNT_AI_Navigation::Shutdown()
{
    // Static threats hold waypoint ids of this graph: they go with it.
    DestroyAllThreats();
    // Create builds nothing while this pointer is set, so Recreate depends on it being null after
    // this line.
    TEVRA_DELETE(s_pxInstance);
}

GLYNT_AI_Navigation* GLYNT_AI_Navigation::Recreate()
{
    Shutdown();
    return Create();
}

// ---- Multipliers --------------------------------------------------------------------------------------------------

f32 GLYNT_AI_Navigation::GetCostMultiplier(s32 iWaypoint) const
{
    // An id outside the layer gets the neutral 1, so a caller can multiply by the result without
    // checking the id.
    if (!m_bValid || iWaypoint < 0 || iWaypoint >= m_iNumWaypoints)
        return 1.0f;
    return m_pfCostMultipliers[iWaypoint];
}

void GLYNT_AI_Navigation::ResetCostMultipliers()
{
    for (s32 i = 0; i < m_iNumWaypoints; ++i)
        m_pfCostMultipliers[i] = 1.0f;
    // Kept penalties are gone once the multipliers are reset, so the flag falls with them and the
    // next multi-route search starts a new series.
    m_bRoutePenaltiesKept = false;
}

// Keeps the higher of the old and new value instead of adding or multiplying. A waypoint at 2
// stays at 2 when raised to 1.5 and goes to 3 when raised to 3, so the order of the calls does not
// matter and overlapping penalties do not pile up.
void GLYNT_AI_Navigation::RaiseMultiplier(s32 iWaypoint, f32 fValue)
{
    if (iWaypoint >= 0 && iWaypoint < m_iNumWaypoints && m_pfCostMultipliers[iWaypoint] < fValue)
        m_pfCostMultipliers[iWaypoint] = fValue;
}

void GLYNT_AI_Navigation::PrepareSearch(s32 eSearchType, s32 iSearcher)
{
    // Stored before the search because Heuristic reads it to choose its scale.
    m_eSearchType = eSearchType;
    switch (eSearchType)
    {
    case GLYNT_NAV_SEARCH_STANDARD:
    case GLYNT_NAV_SEARCH_TYPE_2:
    case GLYNT_NAV_SEARCH_TYPE_3:
        ResetCostMultipliers();
        break;
    case GLYNT_NAV_SEARCH_COVERT:
        ResetCostMultipliers();
        ApplyThreats(iSearcher);
        break;
    // The threats are applied only at the start of a series. While penalties are kept, this
    // function does not apply them again, so iSearcher has no effect here on the later searches.
    case GLYNT_NAV_SEARCH_MULTIROUTE:
        // Further multi-route searches keep the penalties of the routes found so far.
        if (!m_bRoutePenaltiesKept)
        {
            ResetCostMultipliers();
            ApplyThreats(iSearcher);
        }
        break;
    // An unknown type is reported, yet the multipliers are neutral by then and FindRoute still
    // carries out the search.
    default:
        ResetCostMultipliers();
        TEVRA_FAIL("Unimplemented A* search type");
        break;
    }
}

// ---- Route finding ------------------------------------------------------------------------------------------------

f32 GLYNT_AI_Navigation::ConnectionCost(u16 usWaypoint, u32 uConnection)
{
    const Tevra_AI_Navigation_Waypoint* pxWaypoint = NavigationGraph().GetWaypoint(usWaypoint);
    // A connection that is not there has no cost to give: the search never takes it.
    if (!TEVRA_VERIFY(pxWaypoint && uConnection < pxWaypoint->m_ucNumConnections, "Invalid connection index"))
        return 1.0e30f;
    const f32 fCost = Tevra_AI_Navigation_System::WeightedConnectionCost(usWaypoint, uConnection);
    const GLYNT_AI_Navigation* pxLayer = s_pxInstance;
    const s32 iTarget = pxWaypoint->m_pxConnections[uConnection].m_usTargetWaypoint;
    // Without a usable layer, or with an end outside its arrays, the plain graph cost stands; the
    // check also guards the two array reads below.
    if (!pxLayer || !pxLayer->m_bValid || usWaypoint >= pxLayer->m_iNumWaypoints || iTarget >= pxLayer->m_iNumWaypoints)
        return fCost;
    return fCost * ((pxLayer->m_pfCostMultipliers[usWaypoint] + pxLayer->m_pfCostMultipliers[iTarget]) * 0.5f);
}

bool GLYNT_AI_Navigation::IsGoal(u16 usWaypoint)
{
    return s_pxInstance && usWaypoint == s_pxInstance->m_iGoalWaypoint;
}

// Estimates the remaining cost as the straight distance between centres, scaled for multi-route
// searches. The multipliers play no part in it.
f32 GLYNT_AI_Navigation::Heuristic(u16 usWaypoint)
{
    const GLYNT_AI_Navigation* pxLayer = s_pxInstance;
    const Tevra_AI_Navigation_Waypoint* pxWaypoint = NavigationGraph().GetWaypoint(usWaypoint);
    const Tevra_AI_Navigation_Waypoint* pxGoal =
        pxLayer ? NavigationGraph().GetWaypoint(static_cast<u16>(pxLayer->m_iGoalWaypoint)) : nullptr;
    // A missing layer, waypoint or goal gives 0, an estimate that favours no direction.
    if (!pxWaypoint || !pxGoal)
        return 0.0f;
    const f32 fDistance = (pxWaypoint->m_xPosition - pxGoal->m_xPosition).Magnitude();
    return pxLayer->m_eSearchType == GLYNT_NAV_SEARCH_MULTIROUTE ? fDistance * MULTIROUTE_HEURISTIC_FACTOR
                                                                 : fDistance;
}

void GLYNT_AI_Navigation::FindRoute(u16* pusRoute, s32* piRouteLength, s32 iGoal, s32 iStart, u32 uFilter,
                                    s32 eSearchType, s32 iSearcher)
{
    *piRouteLength = 0;
    Tevra_AI_Navigation_System& rxGraph = NavigationGraph();
    // Refused before any state changes: the caller gets length 0, while the previous goal, search
    // type and kept penalties remain as they were.
    if (!TEVRA_VERIFY(iGoal >= 0 && iGoal < rxGraph.GetNumberOfWaypoints(), "Invalid goal waypoint"))
        return;
    // Must be set before the search runs, since IsGoal and Heuristic read it from the instance
    // during the callbacks.
    m_iGoalWaypoint = iGoal;
    PrepareSearch(eSearchType, iSearcher);
    // An id outside the graph goes to the search as "no waypoint", which it refuses.
    const u16 usStart = iStart >= 0 && iStart < TEVRA_AI_NAVIGATION_NO_WAYPOINT ? static_cast<u16>(iStart)
                                                                                : TEVRA_AI_NAVIGATION_NO_WAYPOINT;
    // pusRoute must have room for ROUTE_CAPACITY ids, the limit passed on here.
    rxGraph.SearchWithCallbacks(pusRoute, piRouteLength, ROUTE_CAPACITY, usStart, uFilter, &Heuristic, &ConnectionCost,
                                &IsGoal, &Tevra_AI_Navigation_System::DefaultConnectionFilter);
    if (eSearchType == GLYNT_NAV_SEARCH_MULTIROUTE)
    {
        // Done after the search, so the penalties do not touch this route, only later ones of the
        // series. An empty route adds none, but the series still counts as begun and keeps the
        // threats already applied.
        AddRoutePenalties(pusRoute, *piRouteLength);
        m_bRoutePenaltiesKept = true;
    }
    else
    {
        // A search of another type ends the series, so the next multi-route search resets the
        // multipliers first.
        m_bRoutePenaltiesKept = false;
    }
}

void GLYNT_AI_Navigation::AddRoutePenalties(const u16* pusRoute, s32 iRouteLength)
{
    Tevra_AI_Navigation_System& rxGraph = NavigationGraph();
    // The start is left alone; the goal and the waypoints between are penalised, and the inner part of the route
    // makes its surroundings dear as well, so that the next route keeps its distance.
    for (s32 i = 1; i < iRouteLength; ++i)
    {
        const Tevra_AI_Navigation_Waypoint* pxWaypoint = rxGraph.GetWaypoint(pusRoute[i]);
        if (!pxWaypoint)
            continue;
        // The rings narrow toward the route's middle. With 7 waypoints, indices 1 to 6 get the
        // route penalty, 2 to 5 also raise their neighbours, and 3 and 4 the neighbours'
        // neighbours. Near both ends the surroundings stay cheap, since the next route has to pass
        // there too.
        if (i >= 2 && i <= iRouteLength - 2)
        {
            const bool bSecondRing = i >= 3 && i <= iRouteLength - 3;
            for (u32 u = 0; u < pxWaypoint->m_ucNumConnections; ++u)
            {
                const u16 usNeighbour = pxWaypoint->m_pxConnections[u].m_usTargetWaypoint;
                const Tevra_AI_Navigation_Waypoint* pxNeighbour = rxGraph.GetWaypoint(usNeighbour);
                if (bSecondRing && pxNeighbour)
                {
                    // These connections can lead back to the route or to a first neighbour.
                    // RaiseMultiplier keeps the highest value, so such repeats do no harm.
                    for (u32 v = 0; v < pxNeighbour->m_ucNumConnections; ++v)
                        RaiseMultiplier(pxNeighbour->m_pxConnections[v].m_usTargetWaypoint,
                                        ROUTE_SECOND_NEIGHBOUR_PENALTY);
                }
                RaiseMultiplier(usNeighbour, ROUTE_NEIGHBOUR_PENALTY);
            }
        }
        RaiseMultiplier(pusRoute[i], ROUTE_PENALTY);
    }
}

// ---- Collections --------------------------------------------------------------------------------------------------

s32 GLYNT_AI_Navigation::GetSearchListSize()
{
    return CollectionStorage::s_iSearchListSize;
}

// Points into the shared static storage: only the first GetSearchListSize() entries count, and the
// next collection overwrites them.
const u32* GLYNT_AI_Navigation::GetSearchList()
{
    return CollectionStorage::s_auiSearchList;
}

// Floods outward from the waypoint at xPosition, depth first, along the connections. A waypoint
// inside the radius that can be reached only through others outside it is not listed.
void GLYNT_AI_Navigation::CollectWaypointsInRadius(const Tevra_Vector_3& xPosition, f32 fRadius)
{
    // Emptied before the checks, so an early return leaves an empty list and not the previous
    // result.
    CollectionStorage::s_iSearchListSize = 0;
    CollectionStorage::s_iOpenStackSize = 0;
    if (!m_bValid)
        return;
    Tevra_AI_Navigation_System& rxGraph = NavigationGraph();
    const u16 usFirst = rxGraph.FindWaypointAtPosition(xPosition);
    // Covers a position for which the graph gives no id of this layer, and keeps the id within the
    // two mark arrays.
    if (usFirst >= m_iNumWaypoints)
        return;
    std::memset(m_pucVisited, 0, static_cast<size_t>(m_iNumWaypoints));
    std::memset(m_pucListed, 0, static_cast<size_t>(m_iNumWaypoints));
    const f32 fRadiusSquared = fRadius * fRadius;

    // The first waypoint is taken whatever its distance; the flood goes on through waypoints whose centres lie
    // strictly inside the sphere. No waypoint is listed twice, and the list can hold every pass of the loop.
    CollectionStorage::s_auiOpenStack[CollectionStorage::s_iOpenStackSize++] = usFirst;
    m_pucListed[usFirst] = 1;
    // Each pass lists exactly one waypoint, so the bound on passes also keeps the list within
    // MAX_SEARCH_LIST. What is still on the stack at that point is left out.
    for (s32 iPass = 0; iPass < MAX_SEARCH_LIST && CollectionStorage::s_iOpenStackSize > 0; ++iPass)
    {
        const u32 uWaypoint = CollectionStorage::s_auiOpenStack[--CollectionStorage::s_iOpenStackSize];
        // Here m_pucListed marks waypoints waiting on the stack and m_pucVisited those already in
        // the list. Testing both keeps a waypoint from being pushed again by another neighbour.
        m_pucListed[uWaypoint] = 0;
        m_pucVisited[uWaypoint] = 1;
        CollectionStorage::s_auiSearchList[CollectionStorage::s_iSearchListSize++] = uWaypoint;
        const Tevra_AI_Navigation_Waypoint* pxWaypoint = rxGraph.GetWaypoint(static_cast<u16>(uWaypoint));
        for (u32 u = 0; pxWaypoint && u < pxWaypoint->m_ucNumConnections; ++u)
        {
            const u16 usTarget = pxWaypoint->m_pxConnections[u].m_usTargetWaypoint;
            if (usTarget >= m_iNumWaypoints || m_pucListed[usTarget] || m_pucVisited[usTarget])
                continue;
            const Tevra_AI_Navigation_Waypoint* pxTarget = rxGraph.GetWaypoint(usTarget);
            // Compares squares to avoid a root. The rim is excluded: with radius 5, a centre
            // exactly 5 away gives 25 >= 25 and is skipped.
            if (!pxTarget || (pxTarget->m_xPosition - xPosition).MagnitudeSquared() >= fRadiusSquared)
                continue;
            if (CollectionStorage::s_iOpenStackSize >= MAX_OPEN_STACK)
            {
                TEVRA_FAIL("Openlist was filled completely");
                // The waypoints listed so far remain as a partial result; those still on the stack
                // are dropped.
                return;
            }
            CollectionStorage::s_auiOpenStack[CollectionStorage::s_iOpenStackSize++] = usTarget;
            m_pucListed[usTarget] = 1;
        }
    }
}

// Lists the waypoints covered from the threat's own waypoint or, when extended, from those it
// connects to. The extended form does not look at the coverpoints of the threat's own waypoint
// unless a connection leads back to it. The radius is ignored.
void GLYNT_AI_Navigation::CollectIndirectCoverWaypoints(const GLYNT_AI_Navigation_Threat& rxThreat,
                                                        f32 /*fCoverRadius*/, bool bExtended)
{
    CollectionStorage::s_iSearchListSize = 0;
    if (!m_bValid)
        return;
    Tevra_AI_Navigation_System& rxGraph = NavigationGraph();
    const u16 usThreatWaypoint = rxGraph.FindWaypointAtPosition(rxThreat.m_xPosition);
    const Tevra_AI_Navigation_Waypoint* pxThreatWaypoint =
        usThreatWaypoint < m_iNumWaypoints ? rxGraph.GetWaypoint(usThreatWaypoint) : nullptr;
    if (!pxThreatWaypoint || !m_pxIndirectCover)
        return;
    // In this method the marks mean "already in the search list", so a waypoint covered by several
    // coverpoints appears once.
    std::memset(m_pucListed, 0, static_cast<size_t>(m_iNumWaypoints));

    // Lists what the type-0 coverpoints of one waypoint cover; false once the list is full.
    auto ListCoverOf = [&](u16 usWaypoint) -> bool {
        const Tevra_AI_Navigation_PerVertexCoverpointData* pxCoverpoints =
            usWaypoint < m_iNumWaypoints ? rxGraph.GetPerVertexCoverpointData(usWaypoint) : nullptr;
        if (!pxCoverpoints)
            return true;
        for (u32 u = 0; u < pxCoverpoints->m_ausNumCoverpoints[0]; ++u)
        {
            const u16 usCoverpoint = pxCoverpoints->m_pusCoverpoints[0][u];
            if (usCoverpoint >= m_iNumCoverpoints)
                continue;
            const GLYNT_AI_Navigation_IndirectCover& rxCover = m_pxIndirectCover[usCoverpoint];
            // The second bound keeps the read inside the fixed array even if the stored count is
            // larger.
            for (u32 v = 0; v < rxCover.m_usNumWaypoints && v < GLYNT_AI_Navigation_IndirectCover::MAX_WAYPOINTS; ++v)
            {
                const u16 usCovered = rxCover.m_ausWaypoints[v];
                if (usCovered >= m_iNumWaypoints || m_pucListed[usCovered])
                    continue;
                if (CollectionStorage::s_iSearchListSize >= MAX_SEARCH_LIST)
                {
                    TEVRA_FAIL("Search List full when making indirect cover points");
                    // Tells the extended loop to stop; the entries gathered so far stay in the
                    // list.
                    return false;
                }
                CollectionStorage::s_auiSearchList[CollectionStorage::s_iSearchListSize++] = usCovered;
                m_pucListed[usCovered] = 1;
            }
        }
        return true;
    };

    if (!bExtended)
    {
        // The result can be ignored, as no further waypoint follows whether or not the list filled
        // up.
        ListCoverOf(usThreatWaypoint);
        return;
    }
    for (u32 u = 0; u < pxThreatWaypoint->m_ucNumConnections; ++u)
    {
        if (!ListCoverOf(pxThreatWaypoint->m_pxConnections[u].m_usTargetWaypoint))
            return;
    }
}

// Asks whether a type-0 coverpoint of iWaypoint covers iCovered, the same relation that the
// collection above lists. It reads only the tables and leaves the search list alone, so it can be
// called while going through a collection.
bool GLYNT_AI_Navigation::IsIndirectCoverFor(s32 iCovered, s32 iWaypoint) const
{
    if (!m_bValid || !m_pxIndirectCover || iWaypoint < 0 || iWaypoint >= m_iNumWaypoints)
        return false;
    const Tevra_AI_Navigation_PerVertexCoverpointData* pxCoverpoints =
        NavigationGraph().GetPerVertexCoverpointData(static_cast<u16>(iWaypoint));
    if (!pxCoverpoints)
        return false;
    for (u32 u = 0; u < pxCoverpoints->m_ausNumCoverpoints[0]; ++u)
    {
        const u16 usCoverpoint = pxCoverpoints->m_pusCoverpoints[0][u];
        if (usCoverpoint >= m_iNumCoverpoints)
            continue;
        const GLYNT_AI_Navigation_IndirectCover& rxCover = m_pxIndirectCover[usCoverpoint];
        for (u32 v = 0; v < rxCover.m_usNumWaypoints && v < GLYNT_AI_Navigation_IndirectCover::MAX_WAYPOINTS; ++v)
        {
            // iCovered needs no range check of its own: it is only compared, and a negative id
            // equals no unsigned entry.
            if (rxCover.m_ausWaypoints[v] == iCovered)
                return true;
        }
    }
    return false;
}

// The pointer leads into the layer's own table and is valid only until Shutdown or Recreate.
const GLYNT_AI_Navigation_IndirectCover* GLYNT_AI_Navigation::GetIndirectCover(s32 iCoverpoint) const
{
    if (!m_pxIndirectCover || iCoverpoint < 0 || iCoverpoint >= m_iNumCoverpoints)
        return nullptr;
    return &m_pxIndirectCover[iCoverpoint];
}

// Adds to the list that grows as needed, separate from the fixed search list. Growing moves the
// array, so a pointer taken from m_piFoundWaypoints earlier does not outlive a call.
bool GLYNT_AI_Navigation::AppendFound(s32 iWaypoint)
{
    if (m_iNumFound >= m_iFoundCapacity)
    {
        s32* piGrown = TEVRA_NEW_ARRAY(s32, m_iFoundCapacity + FOUND_LIST_STEP);
        // On failure the old array, its contents and the count are untouched; only the new
        // waypoint is lost.
        if (!TEVRA_VERIFY(piGrown, "Out of memory for the found waypoints"))
            return false;
        for (s32 i = 0; i < m_iNumFound; ++i)
            piGrown[i] = m_piFoundWaypoints[i];
        // Freed only after its entries have been copied, and before the member takes the new
        // array.
        TEVRA_DELETE_ARRAY(m_piFoundWaypoints);
        m_piFoundWaypoints = piGrown;
        m_iFoundCapacity += FOUND_LIST_STEP;
    }
    m_piFoundWaypoints[m_iNumFound++] = iWaypoint;
    return true;
}

// Static, so the point to test comes from the instance: m_xQueryPosition must be set before the
// first call.
bool GLYNT_AI_Navigation::CollectContainingWaypoint(u32 uWaypoint)
{
    GLYNT_AI_Navigation* pxLayer = s_pxInstance;
    if (pxLayer && pxLayer->m_bValid && NavigationGraph().IsPointInWaypoint(pxLayer->m_xQueryPosition, static_cast<s32>(uWaypoint)))
        pxLayer->AppendFound(static_cast<s32>(uWaypoint));
    // The answer is true even when the waypoint does not hold the point or could not be appended,
    // so a failed append does not show in the result.
    return true;
}
