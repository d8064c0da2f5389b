#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"

#include <cstring>

// The A* search over the waypoint graph.
//
// The open list is defined as a plain array scanned for its least f: a pop takes the first entry of least f and moves
// the list's last entry into the slot it took, a push appends. Every route and the order of expansions follow from that
// list's slot numbers, so they are kept exactly: the entries stay in m_pxOpenList in the slots the list would hold
// them, and a heap over the slots, ordered on (f, slot), finds the one a scan would take.
//
// A waypoint that is reached again more cheaply is pushed again and its older entries stay listed (popping one expands
// the waypoint again with its current cost), so a search can push more often than there are waypoints. The list has
// room for every waypoint once plus one push per connection (all that a search whose heuristic never overestimates a
// connection can push), up to OPEN_SLOTS_PER_WAYPOINT per waypoint. Should a search still fill it, a superseded entry
// (a waypoint's older entry, whose waypoint is listed again or already expanded at its current cost) makes room: there
// is always one, since the list holds more slots than waypoints and at most one entry per waypoint is not superseded.
// Dropping one moves the list's last entry into its slot at a moment the plain list would not, so from then on entries
// of equal f may come out in another order than the plain list's; the search and its route stay sound.

namespace
{
// f at or above this is never taken from the open list.
constexpr f32 OPEN_LIST_LIMIT = 1.0e30f;
// Upper bound of the open list's slots per waypoint (the first is the waypoint's own).
constexpr u32 OPEN_SLOTS_PER_WAYPOINT = 9;
constexpr u32 NO_SLOT = 0xFFFFFFFFu;
// Children per node of the open list's heap: a pop (the most frequent step) sifts down half as many levels as in a
// binary heap.
constexpr u32 OPEN_HEAP_ARITY = 4;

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
    m_puOpenHeap = TEVRA_NEW_ARRAY(u64, uCapacity);
    m_puOpenHeapPosition = TEVRA_NEW_ARRAY(u32, uCapacity);
    if (!m_pxSearchNodes || !m_pucSearchFlags || !m_puNewestOpenSlot || !m_pxOpenList || !m_puOpenHeap ||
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
    TEVRA_DELETE_ARRAY(m_puOpenHeap);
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
// A heap entry is one 64-bit key: f's bits, turned so that they order as f does, above the slot, so that one
// comparison orders on f and then on the slot (the entry a scan from the front of the list finds first). f that can
// never be taken (1e30 or more, or not a number) gets the highest bits of all.
constexpr u64 NEVER_TAKEN = 0xFFFFFFFFull << 32;
constexpr u64 SLOT_BITS = 0xFFFFFFFFull;

inline u64 OpenKey(f32 fTotal, u32 uSlot)
{
    if (!(fTotal < OPEN_LIST_LIMIT))
        return NEVER_TAKEN | uSlot;
    // + 0 makes -0 the +0 it equals.
    const f32 fOrdered = fTotal + 0.0f;
    u32 uBits;
    std::memcpy(&uBits, &fOrdered, sizeof(uBits));
    uBits = (uBits & 0x80000000u) ? ~uBits : (uBits | 0x80000000u);
    return (static_cast<u64>(uBits) << 32) | uSlot;
}

inline u32 SlotOf(u64 uKey)
{
    return static_cast<u32>(uKey & SLOT_BITS);
}
} // namespace

inline void Tevra_AI_Navigation_System::SiftOpenHeapUp(u32 uPosition)
{
    const u64 uKey = m_puOpenHeap[uPosition];
    while (uPosition > 0)
    {
        const u32 uParent = (uPosition - 1) / OPEN_HEAP_ARITY;
        const u64 uParentKey = m_puOpenHeap[uParent];
        if (uKey >= uParentKey)
            break;
        m_puOpenHeap[uPosition] = uParentKey;
        m_puOpenHeapPosition[SlotOf(uParentKey)] = uPosition;
        uPosition = uParent;
    }
    m_puOpenHeap[uPosition] = uKey;
    m_puOpenHeapPosition[SlotOf(uKey)] = uPosition;
}

void Tevra_AI_Navigation_System::SiftOpenHeapDown(u32 uPosition)
{
    const u32 uSize = static_cast<u32>(m_iOpenListSize);
    const u64 uKey = m_puOpenHeap[uPosition];
    for (;;)
    {
        const u32 uFirstChild = uPosition * OPEN_HEAP_ARITY + 1;
        if (uFirstChild >= uSize)
            break;
        const u32 uEndChild = uFirstChild + OPEN_HEAP_ARITY < uSize ? uFirstChild + OPEN_HEAP_ARITY : uSize;
        u32 uBest = uFirstChild;
        u64 uBestKey = m_puOpenHeap[uFirstChild];
        for (u32 uChild = uFirstChild + 1; uChild < uEndChild; ++uChild)
        {
            const u64 uChildKey = m_puOpenHeap[uChild];
            uBest = uChildKey < uBestKey ? uChild : uBest;
            uBestKey = uChildKey < uBestKey ? uChildKey : uBestKey;
        }
        if (uBestKey >= uKey)
            break;
        m_puOpenHeap[uPosition] = uBestKey;
        m_puOpenHeapPosition[SlotOf(uBestKey)] = uPosition;
        uPosition = uBest;
    }
    m_puOpenHeap[uPosition] = uKey;
    m_puOpenHeapPosition[SlotOf(uKey)] = uPosition;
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
        m_puOpenHeap[uHole] = m_puOpenHeap[uLastSlot];
        m_puOpenHeapPosition[SlotOf(m_puOpenHeap[uHole])] = uHole;
        if (uHole > 0 && m_puOpenHeap[uHole] < m_puOpenHeap[(uHole - 1) / OPEN_HEAP_ARITY])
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
        m_puOpenHeap[uPosition] = (m_puOpenHeap[uPosition] & ~SLOT_BITS) | uSlot;
        SiftOpenHeapUp(uPosition);
    }
}

bool Tevra_AI_Navigation_System::PopOpenList(u32* puWaypoint)
{
    // Nothing of f 1e30 or more is ever taken (nor a NaN).
    if (m_iOpenListSize <= 0 || m_puOpenHeap[0] >= NEVER_TAKEN)
        return false;
    const u32 uSlot = SlotOf(m_puOpenHeap[0]);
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

inline bool Tevra_AI_Navigation_System::PushOpenList(f32 fTotal, u32 uWaypoint)
{
    if (static_cast<u32>(m_iOpenListSize) >= m_uOpenListCapacity && !DropSupersededEntry())
        return false;
    const u32 uSlot = static_cast<u32>(m_iOpenListSize++);
    m_pxOpenList[uSlot].m_fTotal = fTotal;
    m_pxOpenList[uSlot].m_uWaypoint = uWaypoint;
    m_puNewestOpenSlot[uWaypoint] = uSlot;
    m_puOpenHeap[uSlot] = OpenKey(fTotal, uSlot);
    SiftOpenHeapUp(uSlot);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The search
// ---------------------------------------------------------------------------------------------------------------
namespace
{
// The weighted cost of a connection is this, for the waypoint being left, + the connection's cost.
inline f32 WeightTerm(u8 ucWeight, f32 fFactor)
{
    return static_cast<f32>(ucWeight) * fFactor;
}

inline bool RefusedByDefault(u16 usConnectionFlags, u32 uFilter)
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

inline f32 PositiveOrZero(f32 fValue)
{
    return fValue > 0.0f ? fValue : 0.0f;
}

// The caller's four functions.
struct CallerCallbacks
{
    Tevra_AI_Navigation_System::HeuristicFunction m_pfnHeuristic;
    Tevra_AI_Navigation_System::ConnectionCostFunction m_pfnCost;
    Tevra_AI_Navigation_System::GoalFunction m_pfnGoal;
    Tevra_AI_Navigation_System::ConnectionFilterFunction m_pfnFilter;
    u32 m_uFilter;

    f32 Heuristic(u16 usWaypoint) const { return m_pfnHeuristic(usWaypoint); }
    f32 Leave(u16) const { return 0.0f; }
    f32 Cost(f32, u16 usWaypoint, u32 uConnection, const Tevra_AI_Navigation_Connection&) const
    {
        return m_pfnCost(usWaypoint, uConnection);
    }
    bool Goal(u16 usWaypoint) const { return m_pfnGoal(usWaypoint); }
    bool Refuses(u16 usConnectionFlags) const { return m_pfnFilter(usConnectionFlags, m_uFilter); }
};

// The presets' weighted cost and default filter, computed as WeightedConnectionCost and DefaultConnectionFilter do,
// with their goal: the same values as those functions give, without a call through a pointer for each.
struct PresetCallbacks
{
    const Tevra_AI_Navigation_Waypoint* m_pxWaypoints;
    const u8* m_pucWeights;
    f32 m_fWeightCostFactor;
    u32 m_uFilter;
    Tevra_Vector_3 m_xGoalPosition;
    f32 m_fGoalRadius;

    // What every connection of the waypoint adds, once per expansion.
    f32 Leave(u16 usWaypoint) const { return WeightTerm(m_pucWeights[usWaypoint], m_fWeightCostFactor); }
    f32 Cost(f32 fWeightTerm, u16, u32, const Tevra_AI_Navigation_Connection& rxConnection) const
    {
        return fWeightTerm + rxConnection.m_fCost;
    }
    bool Refuses(u16 usConnectionFlags) const { return RefusedByDefault(usConnectionFlags, m_uFilter); }
    f32 DistanceToGoal(u16 usWaypoint) const
    {
        return Distance(m_pxWaypoints[usWaypoint].m_xPosition, m_xGoalPosition);
    }
};

struct ToWaypointCallbacks : PresetCallbacks
{
    u16 m_usGoal;

    f32 Heuristic(u16 usWaypoint) const { return DistanceToGoal(usWaypoint); }
    bool Goal(u16 usWaypoint) const { return usWaypoint == m_usGoal; }
};

struct AwayFromPositionCallbacks : PresetCallbacks
{
    f32 Heuristic(u16 usWaypoint) const { return PositiveOrZero(m_fGoalRadius - DistanceToGoal(usWaypoint)); }
    bool Goal(u16 usWaypoint) const { return DistanceToGoal(usWaypoint) > m_fGoalRadius; }
};

struct ToPositionCallbacks : PresetCallbacks
{
    f32 Heuristic(u16 usWaypoint) const { return PositiveOrZero(DistanceToGoal(usWaypoint) - m_fGoalRadius); }
    bool Goal(u16 usWaypoint) const { return DistanceToGoal(usWaypoint) < m_fGoalRadius; }
};
} // namespace

template <class Callbacks> bool Tevra_AI_Navigation_System::PrepareSearch(u16 usStart, const Callbacks& rxCallbacks)
{
    // A level without a graph (none in its file, or one the reader refused) has no routes: a quiet answer, as the
    // level plays on without one.
    if (m_usNumWaypoints == 0 || !m_pxSearchNodes)
        return false;
    if (!TEVRA_VERIFY(usStart < m_usNumWaypoints, "Tevra_AI_Navigation_System::AStarSearch - invalid start waypoint"))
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
    rxStart.m_fHeuristic = rxCallbacks.Heuristic(usStart);
    rxStart.m_pxParent = nullptr;
    return PushOpenList(rxStart.m_fHeuristic + rxStart.m_fCost, usStart);
}

// Relaxes every usable connection of the waypoint, then closes it. False when the open list could take no more.
template <class Callbacks> bool Tevra_AI_Navigation_System::ExpandNode(u32 uWaypoint, const Callbacks& rxCallbacks)
{
    Tevra_AI_Navigation_SearchNode* pxNode = &m_pxSearchNodes[uWaypoint];
    const Tevra_AI_Navigation_Waypoint& rxWaypoint = m_pxWaypointStorage[uWaypoint];
    const u16 usWaypoint = static_cast<u16>(uWaypoint);
    const u32 uNumConnections = rxWaypoint.m_ucNumConnections;
    const f32 fLeave = rxCallbacks.Leave(usWaypoint);
    for (u32 uConnection = 0; uConnection < uNumConnections; ++uConnection)
    {
        const Tevra_AI_Navigation_Connection& rxConnection = rxWaypoint.m_pxConnections[uConnection];
        if (rxCallbacks.Refuses(rxConnection.m_usFlags))
            continue;
        const u32 uTarget = rxConnection.m_usTargetWaypoint;
        const f32 fCost = pxNode->m_fCost + rxCallbacks.Cost(fLeave, usWaypoint, uConnection, rxConnection);
        // A cost that is not a number leaves the connection unused: taken, it would stand for any cost at all, and
        // a waypoint reached by it would be reached again by every later try, so a search could go round for ever.
        if (fCost != fCost)
            continue;
        u8* pucTargetFlags = &m_pucSearchFlags[uTarget * 2];
        Tevra_AI_Navigation_SearchNode& rxTarget = m_pxSearchNodes[uTarget];
        // Equal cost keeps the earlier parent.
        if ((pucTargetFlags[FLAG_OPEN] || pucTargetFlags[FLAG_CLOSED]) && fCost >= rxTarget.m_fCost)
            continue;
        rxTarget.m_pxParent = pxNode;
        rxTarget.m_fCost = fCost;
        rxTarget.m_fHeuristic = rxCallbacks.Heuristic(static_cast<u16>(uTarget));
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

template <class Callbacks> void Tevra_AI_Navigation_System::RunSearch(u16* pusRoute, s32* piRouteLength, s32 iCapacity,
                                                                      u16 usStart, const Callbacks& rxCallbacks)
{
    *piRouteLength = 0;
    if (!PrepareSearch(usStart, rxCallbacks))
        return;
    u32 uWaypoint = 0;
    while (PopOpenList(&uWaypoint))
    {
        if (rxCallbacks.Goal(static_cast<u16>(uWaypoint)))
        {
            WriteRoute(uWaypoint, pusRoute, piRouteLength, iCapacity);
            return;
        }
        // Still closed, the waypoint was expanded at the cost it has now (an older entry of it came out): within
        // one search nothing else changes, so that expansion left every target at that cost or less and another
        // would change nothing.
        if (m_pucSearchFlags[uWaypoint * 2 + FLAG_CLOSED])
            continue;
        if (!ExpandNode(uWaypoint, rxCallbacks))
            return;
    }
}

void Tevra_AI_Navigation_System::AStarSearch(u16* pusRoute, s32* piRouteLength, s32 iCapacity, u16 usStart, u32 uFilter,
                                             HeuristicFunction pfnHeuristic, ConnectionCostFunction pfnCost,
                                             GoalFunction pfnGoal, ConnectionFilterFunction pfnFilter)
{
    RunSearch(pusRoute, piRouteLength, iCapacity, usStart,
              CallerCallbacks{pfnHeuristic, pfnCost, pfnGoal, pfnFilter, uFilter});
}

// ---------------------------------------------------------------------------------------------------------------
// Presets
// ---------------------------------------------------------------------------------------------------------------
void Tevra_AI_Navigation_System::SearchToWaypoint(u16* pusRoute, s32* piRouteLength, s32 iCapacity, u16 usStart,
                                                  u16 usGoal, u32 uFilter)
{
    m_bCheckGroups = true;
    m_usGoalWaypoint = usGoal;
    const Tevra_Vector_3 xGoal = usGoal < m_usNumWaypoints ? m_pxWaypointStorage[usGoal].m_xPosition : Tevra_Vector_3();
    const ToWaypointCallbacks xCallbacks{
        {m_pxWaypointStorage, m_pucWaypointWeights, m_fWeightCostFactor, uFilter, xGoal, 0.0f}, usGoal};
    RunSearch(pusRoute, piRouteLength, iCapacity, usStart, xCallbacks);
}

void Tevra_AI_Navigation_System::SearchAwayFromPosition(u16* pusRoute, s32* piRouteLength, s32 iCapacity, u16 usStart,
                                                        const Tevra_Vector_3& xPosition, f32 fRadius, u32 uFilter)
{
    m_bCheckGroups = false;
    m_xGoalPosition = xPosition;
    m_fGoalRadius = fRadius;
    const AwayFromPositionCallbacks xCallbacks{
        {m_pxWaypointStorage, m_pucWaypointWeights, m_fWeightCostFactor, uFilter, xPosition, fRadius}};
    RunSearch(pusRoute, piRouteLength, iCapacity, usStart, xCallbacks);
}

void Tevra_AI_Navigation_System::SearchToPosition(u16* pusRoute, s32* piRouteLength, s32 iCapacity, u16 usStart,
                                                  const Tevra_Vector_3& xPosition, f32 fRadius, u32 uFilter)
{
    m_bCheckGroups = false;
    m_xGoalPosition = xPosition;
    m_fGoalRadius = fRadius;
    const ToPositionCallbacks xCallbacks{
        {m_pxWaypointStorage, m_pucWaypointWeights, m_fWeightCostFactor, uFilter, xPosition, fRadius}};
    RunSearch(pusRoute, piRouteLength, iCapacity, usStart, xCallbacks);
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
    m_bIncrementalSearchActive = PrepareSearch(usStart, CallerCallbacks{pfnHeuristic, nullptr, nullptr, nullptr, 0});
}

bool Tevra_AI_Navigation_System::StepIncrementalSearch(u16* pusRoute, s32* piRouteLength, s32 iCapacity, u32 uFilter,
                                                       HeuristicFunction pfnHeuristic, ConnectionCostFunction pfnCost,
                                                       GoalFunction pfnGoal, ConnectionFilterFunction pfnFilter)
{
    *piRouteLength = 0;
    if (!m_bIncrementalSearchActive)
        return true;
    // Every waypoint taken is expanded: between steps doors and weights may change, so expanding a waypoint again
    // at the same cost can reach what it could not before.
    const CallerCallbacks xCallbacks{pfnHeuristic, pfnCost, pfnGoal, pfnFilter, uFilter};
    u32 uWaypoint = 0;
    if (PopOpenList(&uWaypoint))
    {
        if (!pfnGoal(static_cast<u16>(uWaypoint)))
        {
            if (ExpandNode(uWaypoint, xCallbacks))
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
    // The goal of the last preset may be one it refused.
    if (rxSystem.m_usGoalWaypoint >= rxSystem.m_usNumWaypoints)
        return 0.0f;
    return Distance(rxSystem.m_pxWaypointStorage[usWaypoint].m_xPosition,
                    rxSystem.m_pxWaypointStorage[rxSystem.m_usGoalWaypoint].m_xPosition);
}

f32 Tevra_AI_Navigation_System::HeuristicAwayFromPosition(u16 usWaypoint)
{
    const Tevra_AI_Navigation_System& rxSystem = GetCurrentHandler();
    return PositiveOrZero(rxSystem.m_fGoalRadius -
                          Distance(rxSystem.m_pxWaypointStorage[usWaypoint].m_xPosition, rxSystem.m_xGoalPosition));
}

f32 Tevra_AI_Navigation_System::HeuristicToPosition(u16 usWaypoint)
{
    const Tevra_AI_Navigation_System& rxSystem = GetCurrentHandler();
    return PositiveOrZero(Distance(rxSystem.m_pxWaypointStorage[usWaypoint].m_xPosition, rxSystem.m_xGoalPosition) -
                          rxSystem.m_fGoalRadius);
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
                      "Tevra_AI_Navigation_System::WeightedConnectionCost - connection outside the graph"))
        return 0.0f;
    return WeightTerm(rxSystem.m_pucWaypointWeights[usWaypoint], rxSystem.m_fWeightCostFactor) +
           rxSystem.m_pxWaypointStorage[usWaypoint].m_pxConnections[uConnection].m_fCost;
}

bool Tevra_AI_Navigation_System::DefaultConnectionFilter(u16 usConnectionFlags, u32 uFilter)
{
    return RefusedByDefault(usConnectionFlags, uFilter);
}
