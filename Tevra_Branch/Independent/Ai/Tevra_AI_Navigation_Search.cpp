#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"

#include <cstring>
#include <limits>

// The A* search over the waypoint graph.
//
// The open list is defined as a plain array scanned for its least f: a pop takes the first entry of least f and moves
// the list's last entry into the slot it took, a push appends. Every route and the order of expansions follow from that
// list's slot numbers, so they are kept exactly: the entries stay in m_pxOpenList in the slots the list would hold
// them, and a binary heap over the slots, ordered on (f, slot), finds the one a scan would take.
//
// A waypoint that is reached again more cheaply is pushed again and its older entries stay listed (popping one expands
// the waypoint again with its current cost), so a search can push more often than there are waypoints. The list has
// room for every waypoint once plus one push per connection (all that a search whose heuristic never overestimates a
// connection can push), up to OPEN_SLOTS_PER_WAYPOINT per waypoint. Should a search still fill it, a superseded entry
// (a waypoint's older entry, whose waypoint is listed again or already expanded at its current cost) makes room: there
// is always one, since the list holds more slots than waypoints and at most one entry per waypoint is not superseded.
// Dropping one renumbers the slots after it, so from then on equal f may come out in another order than the plain
// list's; routes stay sound.

namespace
{
// f at or above this is never taken from the open list.
constexpr f32 OPEN_LIST_LIMIT = 1.0e30f;
// Upper bound of the open list's slots per waypoint (the first is the waypoint's own).
constexpr u32 OPEN_SLOTS_PER_WAYPOINT = 9;
constexpr u32 NO_SLOT = 0xFFFFFFFFu;

// Flag bytes of a waypoint in m_pucSearchFlags.
constexpr u32 FLAG_OPEN = 0;
constexpr u32 FLAG_CLOSED = 1;

f32 Distance(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB)
{
    return (xA - xB).Magnitude();
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Storage
// ---------------------------------------------------------------------------------------------------------------
void Tevra_AI_Navigation_System::AllocateSearchStorage()
{
    FreeSearchStorage();
    if (m_usNumWaypoints == 0)
        return;
    const u32 uWaypoints = m_usNumWaypoints;
    const u32 uExtra = m_uNumConnections < uWaypoints * (OPEN_SLOTS_PER_WAYPOINT - 1)
                           ? m_uNumConnections
                           : uWaypoints * (OPEN_SLOTS_PER_WAYPOINT - 1);
    const u32 uCapacity = uWaypoints + uExtra + 1;

    m_pxSearchNodes = TEVRA_NEW_ARRAY(Tevra_AI_Navigation_SearchNode, uWaypoints);
    m_pucSearchFlags = TEVRA_NEW_ARRAY(u8, uWaypoints * 2);
    m_puNewestOpenSlot = TEVRA_NEW_ARRAY(u32, uWaypoints);
    m_pxOpenList = TEVRA_NEW_ARRAY(Tevra_AI_Navigation_OpenListEntry, uCapacity);
    m_pxOpenHeap = TEVRA_NEW_ARRAY(OpenHeapEntry, uCapacity);
    m_puOpenHeapPosition = TEVRA_NEW_ARRAY(u32, uCapacity);
    if (!m_pxSearchNodes || !m_pucSearchFlags || !m_puNewestOpenSlot || !m_pxOpenList || !m_pxOpenHeap ||
        !m_puOpenHeapPosition)
    {
        TEVRA_FAIL("Tevra_AI_Navigation_System::AllocateSearchStorage - out of memory");
        FreeSearchStorage();
        return;
    }
    for (u32 u = 0; u < uWaypoints; ++u)
        m_pxSearchNodes[u].m_uWaypoint = u;
    m_uOpenListCapacity = uCapacity;
    m_iOpenListSize = 0;
    m_bReportedLongRoute = false;
}

void Tevra_AI_Navigation_System::FreeSearchStorage()
{
    TEVRA_DELETE_ARRAY(m_pxSearchNodes);
    TEVRA_DELETE_ARRAY(m_pucSearchFlags);
    TEVRA_DELETE_ARRAY(m_puNewestOpenSlot);
    TEVRA_DELETE_ARRAY(m_pxOpenList);
    TEVRA_DELETE_ARRAY(m_pxOpenHeap);
    TEVRA_DELETE_ARRAY(m_puOpenHeapPosition);
    m_uOpenListCapacity = 0;
    m_iOpenListSize = 0;
    m_bIncrementalSearchActive = false;
}

// ---------------------------------------------------------------------------------------------------------------
// The open list
// ---------------------------------------------------------------------------------------------------------------
namespace
{
// The order of the heap: the least f first, the lower slot among equal f (the entry a scan from the front finds first).
inline bool OpenBefore(f32 fTotalA, u32 uSlotA, f32 fTotalB, u32 uSlotB)
{
    return fTotalA < fTotalB || (fTotalA == fTotalB && uSlotA < uSlotB);
}
} // namespace

void Tevra_AI_Navigation_System::SiftOpenHeapUp(u32 uPosition)
{
    const OpenHeapEntry xEntry = m_pxOpenHeap[uPosition];
    while (uPosition > 0)
    {
        const u32 uParent = (uPosition - 1) >> 1;
        const OpenHeapEntry& rxParent = m_pxOpenHeap[uParent];
        if (!OpenBefore(xEntry.m_fTotal, xEntry.m_uSlot, rxParent.m_fTotal, rxParent.m_uSlot))
            break;
        m_pxOpenHeap[uPosition] = rxParent;
        m_puOpenHeapPosition[rxParent.m_uSlot] = uPosition;
        uPosition = uParent;
    }
    m_pxOpenHeap[uPosition] = xEntry;
    m_puOpenHeapPosition[xEntry.m_uSlot] = uPosition;
}

void Tevra_AI_Navigation_System::SiftOpenHeapDown(u32 uPosition)
{
    const u32 uSize = static_cast<u32>(m_iOpenListSize);
    const OpenHeapEntry xEntry = m_pxOpenHeap[uPosition];
    for (;;)
    {
        u32 uChild = uPosition * 2 + 1;
        if (uChild >= uSize)
            break;
        if (uChild + 1 < uSize && OpenBefore(m_pxOpenHeap[uChild + 1].m_fTotal, m_pxOpenHeap[uChild + 1].m_uSlot,
                                             m_pxOpenHeap[uChild].m_fTotal, m_pxOpenHeap[uChild].m_uSlot))
            ++uChild;
        const OpenHeapEntry& rxChild = m_pxOpenHeap[uChild];
        if (!OpenBefore(rxChild.m_fTotal, rxChild.m_uSlot, xEntry.m_fTotal, xEntry.m_uSlot))
            break;
        m_pxOpenHeap[uPosition] = rxChild;
        m_puOpenHeapPosition[rxChild.m_uSlot] = uPosition;
        uPosition = uChild;
    }
    m_pxOpenHeap[uPosition] = xEntry;
    m_puOpenHeapPosition[xEntry.m_uSlot] = uPosition;
}

// Takes the entry in the slot out of the list as the list itself would: its last entry moves into the slot.
void Tevra_AI_Navigation_System::RemoveOpenSlot(u32 uSlot)
{
    const u32 uWaypoint = m_pxOpenList[uSlot].m_uWaypoint;
    if (m_puNewestOpenSlot[uWaypoint] == uSlot)
        m_puNewestOpenSlot[uWaypoint] = NO_SLOT;

    // Out of the heap: the heap's last entry fills the hole and moves whichever way its key asks.
    const u32 uHole = m_puOpenHeapPosition[uSlot];
    const u32 uLastSlot = static_cast<u32>(--m_iOpenListSize);
    if (uHole != uLastSlot)
    {
        m_pxOpenHeap[uHole] = m_pxOpenHeap[uLastSlot];
        m_puOpenHeapPosition[m_pxOpenHeap[uHole].m_uSlot] = uHole;
        if (uHole > 0 && OpenBefore(m_pxOpenHeap[uHole].m_fTotal, m_pxOpenHeap[uHole].m_uSlot,
                                    m_pxOpenHeap[(uHole - 1) >> 1].m_fTotal, m_pxOpenHeap[(uHole - 1) >> 1].m_uSlot))
            SiftOpenHeapUp(uHole);
        else
            SiftOpenHeapDown(uHole);
    }

    // Out of the list: the last slot's entry takes the freed slot, which only moves it forward among its equals.
    if (uSlot != uLastSlot)
    {
        const Tevra_AI_Navigation_OpenListEntry& rxMoved = m_pxOpenList[uLastSlot];
        m_pxOpenList[uSlot] = rxMoved;
        if (m_puNewestOpenSlot[rxMoved.m_uWaypoint] == uLastSlot)
            m_puNewestOpenSlot[rxMoved.m_uWaypoint] = uSlot;
        const u32 uPosition = m_puOpenHeapPosition[uLastSlot];
        m_pxOpenHeap[uPosition].m_uSlot = uSlot;
        SiftOpenHeapUp(uPosition);
    }
}

bool Tevra_AI_Navigation_System::PopOpenList(u32* puWaypoint)
{
    // Nothing of f 1e30 or more is ever taken (nor a NaN, stored as infinity).
    if (m_iOpenListSize <= 0 || !(m_pxOpenHeap[0].m_fTotal < OPEN_LIST_LIMIT))
        return false;
    const u32 uSlot = m_pxOpenHeap[0].m_uSlot;
    *puWaypoint = m_pxOpenList[uSlot].m_uWaypoint;
    RemoveOpenSlot(uSlot);
    return true;
}

// Makes room in a full list by dropping an entry whose waypoint was pushed again later, or whose latest entry has
// already been expanded. Popping it would at most expand its waypoint once more at the cost that waypoint already has:
// the waypoint's own latest entry does that, or did it.
bool Tevra_AI_Navigation_System::DropSupersededEntry()
{
    const u32 uSize = static_cast<u32>(m_iOpenListSize);
    for (u32 uSlot = uSize; uSlot > 0; --uSlot)
    {
        if (m_puNewestOpenSlot[m_pxOpenList[uSlot - 1].m_uWaypoint] != uSlot - 1)
        {
            RemoveOpenSlot(uSlot - 1);
            return true;
        }
    }
    return false;
}

bool Tevra_AI_Navigation_System::PushOpenList(f32 fTotal, u32 uWaypoint)
{
    if (static_cast<u32>(m_iOpenListSize) >= m_uOpenListCapacity && !DropSupersededEntry())
        return false;
    const u32 uSlot = static_cast<u32>(m_iOpenListSize++);
    m_pxOpenList[uSlot].m_fTotal = fTotal;
    m_pxOpenList[uSlot].m_uWaypoint = uWaypoint;
    m_puNewestOpenSlot[uWaypoint] = uSlot;
    m_pxOpenHeap[uSlot].m_fTotal = fTotal < OPEN_LIST_LIMIT ? fTotal : std::numeric_limits<f32>::infinity();
    m_pxOpenHeap[uSlot].m_uSlot = uSlot;
    SiftOpenHeapUp(uSlot);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The search
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_AI_Navigation_System::PrepareSearch(u16 usStart, HeuristicFunction pfnHeuristic)
{
    if (!TEVRA_VERIFY(usStart < m_usNumWaypoints && m_pxSearchNodes,
                      "Tevra_AI_Navigation_System::AStarSearch - invalid start waypoint"))
        return false;
    if (m_bCheckGroups)
    {
        if (!TEVRA_VERIFY(m_usGoalWaypoint < m_usNumWaypoints,
                          "Tevra_AI_Navigation_System::AStarSearch - invalid goal waypoint"))
            return false;
        // Waypoints of different groups have no route between them: no need to look.
        if (m_pxWaypointStorage[usStart].m_ucGroup != m_pxWaypointStorage[m_usGoalWaypoint].m_ucGroup)
            return false;
    }

    std::memset(m_pucSearchFlags, 0, static_cast<size_t>(m_usNumWaypoints) * 2);
    m_iOpenListSize = 0;
    Tevra_AI_Navigation_SearchNode& rxStart = m_pxSearchNodes[usStart];
    m_pucSearchFlags[usStart * 2 + FLAG_OPEN] = 1;
    rxStart.m_fCost = 0.0f;
    rxStart.m_fHeuristic = pfnHeuristic(usStart);
    rxStart.m_pxParent = nullptr;
    return PushOpenList(rxStart.m_fHeuristic + rxStart.m_fCost, usStart);
}

// Relaxes every usable connection of the waypoint, then closes it. False when the open list could take no more.
bool Tevra_AI_Navigation_System::ExpandNode(u32 uWaypoint, u32 uFilter, HeuristicFunction pfnHeuristic,
                                            ConnectionCostFunction pfnCost, ConnectionFilterFunction pfnFilter)
{
    Tevra_AI_Navigation_SearchNode* pxNode = &m_pxSearchNodes[uWaypoint];
    const Tevra_AI_Navigation_Waypoint& rxWaypoint = m_pxWaypointStorage[uWaypoint];
    const u16 usWaypoint = static_cast<u16>(uWaypoint);
    const u32 uNumConnections = rxWaypoint.m_ucNumConnections;
    for (u32 uConnection = 0; uConnection < uNumConnections; ++uConnection)
    {
        const Tevra_AI_Navigation_Connection& rxConnection = rxWaypoint.m_pxConnections[uConnection];
        if (pfnFilter(rxConnection.m_usFlags, uFilter))
            continue;
        const u32 uTarget = rxConnection.m_usTargetWaypoint;
        const f32 fCost = pxNode->m_fCost + pfnCost(usWaypoint, uConnection);
        u8* pucTargetFlags = &m_pucSearchFlags[uTarget * 2];
        Tevra_AI_Navigation_SearchNode& rxTarget = m_pxSearchNodes[uTarget];
        // Equal cost keeps the earlier parent.
        if ((pucTargetFlags[FLAG_OPEN] || pucTargetFlags[FLAG_CLOSED]) && fCost >= rxTarget.m_fCost)
            continue;
        rxTarget.m_pxParent = pxNode;
        rxTarget.m_fCost = fCost;
        rxTarget.m_fHeuristic = pfnHeuristic(static_cast<u16>(uTarget));
        // A closed waypoint reached more cheaply is opened again.
        pucTargetFlags[FLAG_OPEN] = 1;
        pucTargetFlags[FLAG_CLOSED] = 0;
        if (!PushOpenList(rxTarget.m_fHeuristic + rxTarget.m_fCost, uTarget))
            return false;
    }
    m_pucSearchFlags[uWaypoint * 2 + FLAG_OPEN] = 0;
    m_pucSearchFlags[uWaypoint * 2 + FLAG_CLOSED] = 1;
    return true;
}

// Writes the parent chain ending at the goal into the route, start first. A route must be strictly shorter than the
// buffer; a longer one is refused whole.
void Tevra_AI_Navigation_System::WriteRoute(u32 uGoal, u16* pusRoute, s32* piRouteLength, s32 iCapacity)
{
    *piRouteLength = 0;
    // Counted no further than the buffer could hold, so a chain can never run on.
    s32 iCount = 0;
    for (const Tevra_AI_Navigation_SearchNode* pxNode = &m_pxSearchNodes[uGoal]; pxNode && iCount < iCapacity;
         pxNode = pxNode->m_pxParent)
        ++iCount;
    if (iCount >= iCapacity)
    {
        // The graph comes from the level's file: a route too long for its caller is reported once a level, with no
        // dialog, and answers no route.
        if (!m_bReportedLongRoute)
            Tevra_PlatformLogfile::DebugPrintf("Tevra_AI_Navigation_System::AStarSearch - route is too long for the "
                                               "route buffer (%d waypoints or more); no route.\n",
                                               static_cast<int>(iCapacity));
        m_bReportedLongRoute = true;
        return;
    }
    s32 iIndex = iCount;
    for (const Tevra_AI_Navigation_SearchNode* pxNode = &m_pxSearchNodes[uGoal]; pxNode; pxNode = pxNode->m_pxParent)
        pusRoute[--iIndex] = static_cast<u16>(pxNode->m_uWaypoint);
    *piRouteLength = iCount;
}

void Tevra_AI_Navigation_System::AStarSearch(u16* pusRoute, s32* piRouteLength, s32 iCapacity, u16 usStart, u32 uFilter,
                                             HeuristicFunction pfnHeuristic, ConnectionCostFunction pfnCost,
                                             GoalFunction pfnGoal, ConnectionFilterFunction pfnFilter)
{
    *piRouteLength = 0;
    if (!PrepareSearch(usStart, pfnHeuristic))
        return;
    u32 uWaypoint = 0;
    while (PopOpenList(&uWaypoint))
    {
        if (pfnGoal(static_cast<u16>(uWaypoint)))
        {
            WriteRoute(uWaypoint, pusRoute, piRouteLength, iCapacity);
            return;
        }
        if (!ExpandNode(uWaypoint, uFilter, pfnHeuristic, pfnCost, pfnFilter))
            return;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Presets
// ---------------------------------------------------------------------------------------------------------------
void Tevra_AI_Navigation_System::SearchToWaypoint(u16* pusRoute, s32* piRouteLength, s32 iCapacity, u16 usStart,
                                                  u16 usGoal, u32 uFilter)
{
    m_bCheckGroups = true;
    m_usGoalWaypoint = usGoal;
    AStarSearch(pusRoute, piRouteLength, iCapacity, usStart, uFilter, HeuristicToWaypoint, WeightedConnectionCost,
                GoalIsWaypoint, DefaultConnectionFilter);
}

void Tevra_AI_Navigation_System::SearchAwayFromPosition(u16* pusRoute, s32* piRouteLength, s32 iCapacity, u16 usStart,
                                                        const Tevra_Vector_3& xPosition, f32 fRadius, u32 uFilter)
{
    m_bCheckGroups = false;
    m_xGoalPosition = xPosition;
    m_fGoalRadius = fRadius;
    AStarSearch(pusRoute, piRouteLength, iCapacity, usStart, uFilter, HeuristicAwayFromPosition, WeightedConnectionCost,
                GoalIsAwayFromPosition, DefaultConnectionFilter);
}

void Tevra_AI_Navigation_System::SearchToPosition(u16* pusRoute, s32* piRouteLength, s32 iCapacity, u16 usStart,
                                                  const Tevra_Vector_3& xPosition, f32 fRadius, u32 uFilter)
{
    m_bCheckGroups = false;
    m_xGoalPosition = xPosition;
    m_fGoalRadius = fRadius;
    AStarSearch(pusRoute, piRouteLength, iCapacity, usStart, uFilter, HeuristicToPosition, WeightedConnectionCost,
                GoalIsAtPosition, DefaultConnectionFilter);
}

void Tevra_AI_Navigation_System::SearchWithCallbacks(u16* pusRoute, s32* piRouteLength, s32 iCapacity, u16 usStart,
                                                     u32 uFilter, HeuristicFunction pfnHeuristic,
                                                     ConnectionCostFunction pfnCost, GoalFunction pfnGoal,
                                                     ConnectionFilterFunction pfnFilter)
{
    m_bCheckGroups = false;
    AStarSearch(pusRoute, piRouteLength, iCapacity, usStart, uFilter, pfnHeuristic, pfnCost, pfnGoal, pfnFilter);
}

void Tevra_AI_Navigation_System::SearchToWaypointWithCallbacks(u16* pusRoute, s32* piRouteLength, s32 iCapacity,
                                                               u16 usStart, u16 usGoal, u32 uFilter,
                                                               HeuristicFunction pfnHeuristic,
                                                               ConnectionCostFunction pfnCost, GoalFunction pfnGoal,
                                                               ConnectionFilterFunction pfnFilter)
{
    m_bCheckGroups = true;
    m_usGoalWaypoint = usGoal;
    AStarSearch(pusRoute, piRouteLength, iCapacity, usStart, uFilter, pfnHeuristic, pfnCost, pfnGoal, pfnFilter);
}

// ---------------------------------------------------------------------------------------------------------------
// Incremental search: the same steps, one expansion per call
// ---------------------------------------------------------------------------------------------------------------
void Tevra_AI_Navigation_System::StartIncrementalSearch(u16 usStart, HeuristicFunction pfnHeuristic)
{
    m_bIncrementalSearchActive = PrepareSearch(usStart, pfnHeuristic);
}

bool Tevra_AI_Navigation_System::StepIncrementalSearch(u16* pusRoute, s32* piRouteLength, s32 iCapacity, u32 uFilter,
                                                       HeuristicFunction pfnHeuristic, ConnectionCostFunction pfnCost,
                                                       GoalFunction pfnGoal, ConnectionFilterFunction pfnFilter)
{
    *piRouteLength = 0;
    if (!m_bIncrementalSearchActive)
        return true;
    u32 uWaypoint = 0;
    if (PopOpenList(&uWaypoint))
    {
        if (!pfnGoal(static_cast<u16>(uWaypoint)))
        {
            if (ExpandNode(uWaypoint, uFilter, pfnHeuristic, pfnCost, pfnFilter))
                return false;
        }
        else
            WriteRoute(uWaypoint, pusRoute, piRouteLength, iCapacity);
    }
    m_bIncrementalSearchActive = false;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The presets' callbacks
// ---------------------------------------------------------------------------------------------------------------
f32 Tevra_AI_Navigation_System::HeuristicToWaypoint(u16 usWaypoint)
{
    const Tevra_AI_Navigation_System& rxSystem = GetCurrentHandler();
    return Distance(rxSystem.m_pxWaypointStorage[usWaypoint].m_xPosition,
                    rxSystem.m_pxWaypointStorage[rxSystem.m_usGoalWaypoint].m_xPosition);
}

f32 Tevra_AI_Navigation_System::HeuristicAwayFromPosition(u16 usWaypoint)
{
    const Tevra_AI_Navigation_System& rxSystem = GetCurrentHandler();
    const f32 fLeft = rxSystem.m_fGoalRadius -
                      Distance(rxSystem.m_pxWaypointStorage[usWaypoint].m_xPosition, rxSystem.m_xGoalPosition);
    return fLeft > 0.0f ? fLeft : 0.0f;
}

f32 Tevra_AI_Navigation_System::HeuristicToPosition(u16 usWaypoint)
{
    const Tevra_AI_Navigation_System& rxSystem = GetCurrentHandler();
    const f32 fLeft = Distance(rxSystem.m_pxWaypointStorage[usWaypoint].m_xPosition, rxSystem.m_xGoalPosition) -
                      rxSystem.m_fGoalRadius;
    return fLeft > 0.0f ? fLeft : 0.0f;
}

bool Tevra_AI_Navigation_System::GoalIsWaypoint(u16 usWaypoint)
{
    return usWaypoint == GetCurrentHandler().m_usGoalWaypoint;
}

bool Tevra_AI_Navigation_System::GoalIsAwayFromPosition(u16 usWaypoint)
{
    const Tevra_AI_Navigation_System& rxSystem = GetCurrentHandler();
    return Distance(rxSystem.m_pxWaypointStorage[usWaypoint].m_xPosition, rxSystem.m_xGoalPosition) >
           rxSystem.m_fGoalRadius;
}

bool Tevra_AI_Navigation_System::GoalIsAtPosition(u16 usWaypoint)
{
    const Tevra_AI_Navigation_System& rxSystem = GetCurrentHandler();
    return Distance(rxSystem.m_pxWaypointStorage[usWaypoint].m_xPosition, rxSystem.m_xGoalPosition) <
           rxSystem.m_fGoalRadius;
}

f32 Tevra_AI_Navigation_System::WeightedConnectionCost(u16 usWaypoint, u32 uConnection)
{
    // The weight of the waypoint being left counts, not of the one entered.
    const Tevra_AI_Navigation_System& rxSystem = GetCurrentHandler();
    if (!TEVRA_VERIFY(usWaypoint < rxSystem.m_usNumWaypoints &&
                          uConnection < rxSystem.m_pxWaypointStorage[usWaypoint].m_ucNumConnections,
                      "Tevra_AI_Navigation_System::WeightedConnectionCost - connection "
                      "outside the graph"))
        return 0.0f;
    const f32 fWeight = static_cast<f32>(rxSystem.m_pucWaypointWeights[usWaypoint]);
    return fWeight * rxSystem.m_fWeightCostFactor +
           rxSystem.m_pxWaypointStorage[usWaypoint].m_pxConnections[uConnection].m_fCost;
}

bool Tevra_AI_Navigation_System::DefaultConnectionFilter(u16 usConnectionFlags, u32 uFilter)
{
    using Connection = Tevra_AI_Navigation_Connection;
    if (usConnectionFlags & Connection::FLAG_BLOCKED)
        return true;
    if ((usConnectionFlags & Connection::FLAG_CLASS_B) && !(uFilter & (1u << 1)))
        return true;
    if ((usConnectionFlags & Connection::FLAG_CLASS_A) && !(uFilter & (1u << 0)))
        return true;
    if ((usConnectionFlags & Connection::CLASS_MASK) && !(uFilter & (1u << 2)))
        return true;
    return false;
}
