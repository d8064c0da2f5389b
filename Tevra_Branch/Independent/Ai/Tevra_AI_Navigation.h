#pragma once
// Tevra_AI_Navigation_System: the level's static waypoint graph and its A* search. Waypoints are spheres placed on
// walkable ground, each with its list of outgoing connections; coverpoints belong to waypoints by type; a weight
// byte per waypoint makes a waypoint dearer to leave; a bounding-box tree over the waypoints answers position
// queries. The graph arrives whole in the level's NAV1 chunk (Tevra_Chunk_Navigation) and nothing adds or removes
// waypoints or connections afterwards: doors only switch single connections between passable and blocked.
//
// Waypoint ids are 16-bit; 0xFFFF is "no waypoint". Everything is flat: contiguous arrays indexed by id, the
// connections and the coverpoint references in shared arrays addressed by a base pointer per waypoint, so nothing
// is allocated once a level has loaded. One search runs at a time on the system's single search storage.

#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class Tevra_AABB_Tree;

// "No waypoint".
inline constexpr u16 TEVRA_AI_NAVIGATION_NO_WAYPOINT = 0xFFFF;

// A directed edge.
struct Tevra_AI_Navigation_Connection
{
    static constexpr u16 FLAG_BLOCKED = 1u << 0;   // shut door: never used by a search
    static constexpr u16 FLAG_CLASS_A = 1u << 1;   // restricted classes, see DefaultConnectionFilter
    static constexpr u16 FLAG_CLASS_B = 1u << 2;
    static constexpr u16 FLAG_CLASS_C = 1u << 4;
    static constexpr u16 CLASS_MASK = FLAG_CLASS_A | FLAG_CLASS_B | FLAG_CLASS_C;

    u16 m_usTargetWaypoint = 0;
    u16 m_usFlags = 0;
    f32 m_fCost = 0.0f; // the level tool's cost; a search adds the weight of the waypoint being left
};

struct Tevra_AI_Navigation_Waypoint
{
    static constexpr u16 FLAG_SMOOTHING = 1u << 0; // read by path smoothing

    Tevra_Vector_3 m_xPosition; // centre; y points down
    f32 m_fRadius = 0.0f;
    Tevra_AI_Navigation_Connection* m_pxConnections = nullptr; // first outgoing connection; null with none
    u8 m_ucNumConnections = 0;
    u8 m_ucGroup = 0; // connected component: different groups have no route between them
    u16 m_usFlags = 0;
};

// A connection named from outside (doors keep these in their level data): low 16 bits the waypoint that owns the
// connection, high 16 bits its place in that waypoint's list.
struct Tevra_AI_Navigation_ConnectionIndex
{
    u16 m_usWaypointIndex = 0;
    u16 m_usConnectionIndex = 0;

    static Tevra_AI_Navigation_ConnectionIndex FromWord(u32 uWord)
    {
        return {static_cast<u16>(uWord & 0xFFFFu), static_cast<u16>(uWord >> 16)};
    }
    u32 ToWord() const { return static_cast<u32>(m_usWaypointIndex) | (static_cast<u32>(m_usConnectionIndex) << 16); }
};

struct Tevra_AI_Navigation_Coverpoint
{
    static constexpr u16 FLAG_EXCLUDED = 1u << 4; // never offered by FindNearestCoverpoint

    Tevra_Vector_3 m_xPosition;
    u16 m_usFlags = 0;
    u8 m_ucAttributeA = 0; // a qualified search wants A or B non-zero
    u8 m_ucAttributeB = 0;
};

// The coverpoints of one waypoint, per coverpoint type (0 and 1).
struct Tevra_AI_Navigation_PerVertexCoverpointData
{
    static constexpr u32 NUM_TYPES = 2;

    const u16* m_pusCoverpoints[NUM_TYPES] = {}; // into the shared reference list; null when the count is 0
    u16 m_ausNumCoverpoints[NUM_TYPES] = {};
};

// A* node record, one per waypoint.
struct Tevra_AI_Navigation_SearchNode
{
    f32 m_fCost = 0.0f;      // g: cost from the start
    f32 m_fHeuristic = 0.0f; // h
    u32 m_uWaypoint = 0;     // the record's own waypoint, set when the storage is allocated
    Tevra_AI_Navigation_SearchNode* m_pxParent = nullptr; // null for the start
};

// An open-list entry: f at the time of the push.
struct Tevra_AI_Navigation_OpenListEntry
{
    f32 m_fTotal = 0.0f;
    u32 m_uWaypoint = 0;
};

class Tevra_AI_Navigation_System
{
public:
    // ---- Search callbacks ----
    using HeuristicFunction = f32 (*)(u16 usWaypoint);
    // Cost of leaving the waypoint by the connection at that place in its list.
    using ConnectionCostFunction = f32 (*)(u16 usWaypoint, u32 uConnection);
    using GoalFunction = bool (*)(u16 usWaypoint);
    // True refuses the connection.
    using ConnectionFilterFunction = bool (*)(u16 usConnectionFlags, u32 uFilter);
    // A tree query's callback: the waypoint the tree reports; false stops the query.
    using WaypointQueryFunction = bool (*)(u32 uWaypoint);

    static constexpr f32 DEFAULT_WEIGHT_COST_FACTOR = 5.0f;
    static constexpr f32 DEFAULT_QUERY_DISTANCE = 30.0f;
    static constexpr u32 MAX_WEIGHT = 255;
    // Tree box of a waypoint: the sphere's width across, this far up (y smaller) from the centre.
    static constexpr f32 WAYPOINT_BOX_HEIGHT = 2.0f;
    // FindWaypointAtPosition's query box around the point.
    static constexpr f32 POSITION_QUERY_HALF_WIDTH = 0.5f;
    static constexpr f32 POSITION_QUERY_HALF_HEIGHT = 1.0f;
    // Resource type of the graph's arrays.
    static constexpr u32 RESOURCE_TYPE = 22;

    static Tevra_AI_Navigation_System& GetCurrentHandler();

    // ---- Lifetime (engine phases) ----
    static void Init();     // start-up, second phase: Clear, query scratch values reset
    static void Reset();    // level reset: as Init
    static void Shutdown(); // Clear
    // Frees every array and the tree, zeroes counts, flags, goal fields and graph-changed flags; the weight cost
    // factor stays.
    void Clear();
    // Once a frame: the graph-changed flag moves to last frame's.
    void EndFrame();

    // Takes a graph the NAV1 reader has read and checked whole (see Tevra_Chunk_Navigation); false when a graph is
    // already loaded (nothing taken then, the caller frees its arrays).
    struct LoadedGraph;
    bool AdoptGraph(LoadedGraph& rxGraph);
    // Whether a level's graph has been taken (even one without waypoints, whose coverpoints stay).
    bool HoldsGraph() const { return m_pxWaypointStorage || m_pxCoverpoints; }

    // Builds the waypoint tree from the waypoints' boxes (frees an existing tree first). The level tool's step
    // before it writes the tree; the loader takes the stored tree.
    void CreateWaypointTree();
    // The box a waypoint has in the tree.
    static Tevra_BoundingBox GetWaypointBox(const Tevra_AI_Navigation_Waypoint& rxWaypoint);

    // ---- Queries ----
    bool AreWaypointsValid() const { return m_bWaypointsValid; }
    u16 GetNumberOfWaypoints() const { return m_usNumWaypoints; }
    const Tevra_AI_Navigation_Waypoint* GetWaypoint(u16 usWaypoint) const;
    const Tevra_AI_Navigation_Waypoint* GetWaypoints() const { return m_pxWaypointStorage; }
    u32 GetNumConnections() const { return m_uNumConnections; }
    const Tevra_AI_Navigation_Connection* GetConnections() const { return m_pxConnections; }
    const Tevra_AABB_Tree* GetWaypointTree() const { return m_pxWaypointTree; }

    // Nearest waypoint by distance to its surface (centre distance minus radius); not a containment test. The
    // tree's candidates near the point first (waypoints with connections only), then a scan of all. 0xFFFF when
    // there are no waypoints.
    u16 FindWaypointAtPosition(const Tevra_Vector_3& xPoint);
    // Squared distance to the centre below radius squared; false for an id outside the graph.
    bool IsPointInWaypoint(const Tevra_Vector_3& xPoint, s32 iWaypoint) const;
    bool IsPointInNearestWaypoint(const Tevra_Vector_3& xPoint);
    // Runs a tree query with the callback, then answers s_iWaypointQueryResult (which the callback sets); with no
    // tree nothing runs.
    s32 QueryWaypointTree(const Tevra_BoundingBox& xBox, WaypointQueryFunction pfnCallback);
    // The current graph's waypoints whose boxes overlap the box, in the tree's order, until the test takes one: true
    // with its centre, false when none was taken (or there is no graph).
    static bool SearchWaypoints(const Tevra_BoundingBox& xBox, bool (*pfnTest)(const Tevra_Vector_3& xWaypoint),
                                Tevra_Vector_3& rxFound);

    u8 GetWaypointWeight(u16 usWaypoint) const;
    // Weight += amount, capped at 255.
    void AddWaypointWeight(u16 usWaypoint, u8 ucAmount);
    // Weight -= amount, floored at 0.
    void RemoveWaypointWeight(u16 usWaypoint, u8 ucAmount);
    f32 GetWeightCostFactor() const { return m_fWeightCostFactor; }

    // Blocks or frees one connection; an index outside the graph is reported and changes nothing.
    void SetConnectionBlocked(Tevra_AI_Navigation_ConnectionIndex xConnectionIndex, bool bBlocked);
    bool HasGraphChanged() const { return m_bGraphChanged; }
    bool HasGraphChangedLastFrame() const { return m_bGraphChangedLastFrame; }

    s32 GetNumCoverpoints() const { return m_iNumCoverpoints; }
    // Null for an id outside the coverpoints (reported).
    const Tevra_AI_Navigation_Coverpoint* GetCoverpoint(s32 iCoverpoint) const;
    // Null when the level has no coverpoints or the id is outside the graph (reported).
    const Tevra_AI_Navigation_PerVertexCoverpointData* GetPerVertexCoverpointData(u16 usWaypoint) const;
    u16 GetNumCoverpoints(u16 usWaypoint, u32 uType) const;
    // The coverpoints of the type at the waypoint found for the point; false when it has none.
    bool GetCoverpointsForPosition(const Tevra_Vector_3& xPoint, u32 uType, const u16** ppusCoverpoints,
                                   u16* pusCount);
    // Of the coverpoints of the type at the point's waypoint, the one nearest the target (excluded ones skipped;
    // qualified: attribute A or B non-zero); -1 when none.
    s32 FindNearestCoverpoint(const Tevra_Vector_3& xPoint, const Tevra_Vector_3& xTarget, u32 uType,
                              bool bQualified);
    bool GetNearestCoverpointPosition(const Tevra_Vector_3& xPoint, const Tevra_Vector_3& xTarget,
                                      Tevra_Vector_3* pxPosition, u32 uType);
    // Least horizontal (x, z) distance over all coverpoints, first of equals; -1 when there are none.
    s32 FindNearestCoverpointHorizontal(const Tevra_Vector_3& xPoint) const;

    // ---- A* search ----
    // (Re)allocates the search storage for the current waypoint count; frees it for none.
    void AllocateSearchStorage();
    void FreeSearchStorage();

    // Route from the start to the first waypoint the goal test accepts, start first, into the buffer; the length
    // counts both ends, 0 for no route. A route must be strictly shorter than the buffer.
    void AStarSearch(u16* pusRoute, s32* piRouteLength, s32 iCapacity, u16 usStart, u32 uFilter,
                     HeuristicFunction pfnHeuristic, ConnectionCostFunction pfnCost, GoalFunction pfnGoal,
                     ConnectionFilterFunction pfnFilter);

    // Presets over AStarSearch with the default filter.
    void SearchToWaypoint(u16* pusRoute, s32* piRouteLength, s32 iCapacity, u16 usStart, u16 usGoal,
                          u32 uFilter);
    void SearchAwayFromPosition(u16* pusRoute, s32* piRouteLength, s32 iCapacity, u16 usStart,
                                const Tevra_Vector_3& xPosition, f32 fRadius, u32 uFilter);
    void SearchToPosition(u16* pusRoute, s32* piRouteLength, s32 iCapacity, u16 usStart,
                          const Tevra_Vector_3& xPosition, f32 fRadius, u32 uFilter);
    void SearchWithCallbacks(u16* pusRoute, s32* piRouteLength, s32 iCapacity, u16 usStart, u32 uFilter,
                             HeuristicFunction pfnHeuristic, ConnectionCostFunction pfnCost, GoalFunction pfnGoal,
                             ConnectionFilterFunction pfnFilter);
    void SearchToWaypointWithCallbacks(u16* pusRoute, s32* piRouteLength, s32 iCapacity, u16 usStart, u16 usGoal,
                                       u32 uFilter, HeuristicFunction pfnHeuristic, ConnectionCostFunction pfnCost,
                                       GoalFunction pfnGoal, ConnectionFilterFunction pfnFilter);

    // Incremental form: one expansion per step; a step answers true when the search has finished (route written,
    // or length 0).
    void StartIncrementalSearch(u16 usStart, HeuristicFunction pfnHeuristic);
    bool StepIncrementalSearch(u16* pusRoute, s32* piRouteLength, s32 iCapacity, u32 uFilter,
                               HeuristicFunction pfnHeuristic, ConnectionCostFunction pfnCost, GoalFunction pfnGoal,
                               ConnectionFilterFunction pfnFilter);
    bool IsIncrementalSearchActive() const { return m_bIncrementalSearchActive; }

    // The presets' callbacks, reading the goal members of the current handler.
    static f32 HeuristicToWaypoint(u16 usWaypoint);
    static f32 HeuristicAwayFromPosition(u16 usWaypoint);
    static f32 HeuristicToPosition(u16 usWaypoint);
    static bool GoalIsWaypoint(u16 usWaypoint);
    static bool GoalIsAwayFromPosition(u16 usWaypoint);
    static bool GoalIsAtPosition(u16 usWaypoint);
    // Weight of the waypoint being left x the factor + the connection's cost.
    static f32 WeightedConnectionCost(u16 usWaypoint, u32 uConnection);
    // Refuses blocked connections, class bit 2 without filter bit 1, class bit 1 without filter bit 0, any class
    // bit without filter bit 2.
    static bool DefaultConnectionFilter(u16 usConnectionFlags, u32 uFilter);

    // Goal fields of the presets (kept after the call).
    bool m_bCheckGroups = false;
    u16 m_usGoalWaypoint = 0;
    f32 m_fGoalRadius = 0.0f;
    Tevra_Vector_3 m_xGoalPosition;

    // Scratch values of callers' tree-query callbacks (the spawner's waypoint out of sight).
    static s32 s_iWaypointQueryResult;
    static f32 s_fWaypointQueryDistance;
    // The system while a tree build or query runs; null otherwise.
    static Tevra_AI_Navigation_System* s_pxWaypointCallbackHandler;

private:
    friend class Tevra_Chunk_Navigation;

    bool PopOpenList(u32* puWaypoint);
    bool PushOpenList(f32 fTotal, u32 uWaypoint);
    void RemoveOpenSlot(u32 uSlot);
    bool DropSupersededEntry();
    void SiftOpenHeapUp(u32 uPosition);
    void SiftOpenHeapDown(u32 uPosition);
    // The search's steps over a set of callbacks (the caller's function pointers, or a preset's own).
    template <class Callbacks> bool PrepareSearch(u16 usStart, const Callbacks& rxCallbacks);
    template <class Callbacks> bool ExpandNode(u32 uWaypoint, const Callbacks& rxCallbacks);
    template <class Callbacks>
    void RunSearch(u16* pusRoute, s32* piRouteLength, s32 iCapacity, u16 usStart, const Callbacks& rxCallbacks);
    void WriteRoute(u32 uGoal, u16* pusRoute, s32* piRouteLength, s32 iCapacity);

    // ---- Graph ----
    bool m_bWaypointsValid = false;
    u16 m_usNumWaypoints = 0;
    Tevra_AI_Navigation_Waypoint* m_pxWaypointStorage = nullptr;
    u32 m_uNumConnections = 0;
    Tevra_AI_Navigation_Connection* m_pxConnections = nullptr;
    Tevra_AI_Navigation_PerVertexCoverpointData* m_pxPerVertexCoverpointData = nullptr; // null without coverpoints
    u32 m_uNumCoverpointRefs = 0;
    u16* m_pusCoverpointRefs = nullptr;
    s32 m_iNumCoverpoints = 0;
    Tevra_AI_Navigation_Coverpoint* m_pxCoverpoints = nullptr;
    Tevra_AABB_Tree* m_pxWaypointTree = nullptr;
    u8* m_pucWaypointWeights = nullptr;
    f32 m_fWeightCostFactor = DEFAULT_WEIGHT_COST_FACTOR;

    // ---- Search storage ----
    Tevra_AI_Navigation_SearchNode* m_pxSearchNodes = nullptr; // one per waypoint
    u8* m_pucSearchFlags = nullptr;                            // two per waypoint: open, closed
    Tevra_AI_Navigation_OpenListEntry* m_pxOpenList = nullptr; // in the order a linear list would hold them
    s32 m_iOpenListSize = 0;
    u32 m_uOpenListCapacity = 0;
    // The open list's slots ordered as a heap on (f, slot), so that a pop takes what a scan of the list would take:
    // each a key of f's bits (ordered as f is) above the slot.
    u64* m_puOpenHeap = nullptr;
    u32* m_puOpenHeapPosition = nullptr; // heap position of each open-list slot
    u32* m_puNewestOpenSlot = nullptr;   // per waypoint: the slot of its latest push while still listed, else none
    bool m_bIncrementalSearchActive = false;
    bool m_bReportedLongRoute = false; // a route too long for its buffer was reported this level

    // ---- Graph changes ----
    bool m_bGraphChanged = false;
    bool m_bGraphChangedLastFrame = false;
    bool m_bReportedBadConnection = false; // a door's connection outside the graph was reported this level
};

// What the NAV1 reader hands over: every array read and checked, owned here until AdoptGraph takes them.
struct Tevra_AI_Navigation_System::LoadedGraph
{
    u16 m_usNumWaypoints = 0;
    Tevra_AI_Navigation_Waypoint* m_pxWaypoints = nullptr;
    u32 m_uNumConnections = 0;
    Tevra_AI_Navigation_Connection* m_pxConnections = nullptr;
    Tevra_AI_Navigation_PerVertexCoverpointData* m_pxPerVertexCoverpointData = nullptr;
    u32 m_uNumCoverpointRefs = 0;
    u16* m_pusCoverpointRefs = nullptr;
    s32 m_iNumCoverpoints = 0;
    Tevra_AI_Navigation_Coverpoint* m_pxCoverpoints = nullptr;
    Tevra_AABB_Tree* m_pxTree = nullptr;

    LoadedGraph() = default;
    LoadedGraph(const LoadedGraph&) = delete;
    LoadedGraph& operator=(const LoadedGraph&) = delete;
    // Frees whatever is still owned.
    ~LoadedGraph();
};
