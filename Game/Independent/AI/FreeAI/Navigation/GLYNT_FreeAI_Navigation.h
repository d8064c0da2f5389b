#pragma once
// GLYNT_AI_Navigation: the game's layer over the engine's waypoint graph. It keeps a cost multiplier per waypoint
// and sets the multipliers before each search, so that the engine's A* prefers or avoids parts of the graph:
//   - threats: points with an area effect (waypoints near them cost more) and a cover effect (waypoints the
//     level tool found covered from them cost less);
//   - search types: standard (every multiplier 1), covert (the searcher's threats applied) and multi-route (as
//     covert, and every route found then makes its own waypoints and their surroundings dear, so that the next
//     multi-route search finds another way; the penalties stay until a search of another type);
//   - indirect cover: per coverpoint, up to three waypoints it covers, from the level's navigation data block
//     (GLYNT_FreeAI_NavigationData.h). Without the block no coverpoint covers anything and cover effects change
//     nothing.
// It also finds a cover spot for an NPC against a threat, and collects the waypoints connected to a point within
// a radius.
//
// One instance, made when a game level starts and freed when it ends, sized for the graph loaded then. The
// collections and the searches use storage of this module: one runs at a time. Main thread, server side.

#include "Game/Independent/AI/FreeAI/Navigation/GLYNT_FreeAI_NavigationData.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_ServerEntity_NPC;
class Tevra_RecordReader;
class Tevra_RecordWriter;

// Search types.
enum : s32
{
    GLYNT_NAV_SEARCH_STANDARD = 0,
    GLYNT_NAV_SEARCH_COVERT = 1,
    GLYNT_NAV_SEARCH_TYPE_2 = 2,
    GLYNT_NAV_SEARCH_TYPE_3 = 3,
    GLYNT_NAV_SEARCH_MULTIROUTE = 4,
};

// A point the AI wants to keep away from, or hide from.
class GLYNT_AI_Navigation_Threat
{
public:
    enum : s32
    {
        TYPE_DYNAMIC = 0, // its waypoint lists are collected again at every application
        TYPE_STATIC = 1,  // collected once, at creation; it cannot move
    };

    GLYNT_AI_Navigation_Threat() = default;
    ~GLYNT_AI_Navigation_Threat();
    GLYNT_AI_Navigation_Threat(const GLYNT_AI_Navigation_Threat&) = delete;
    GLYNT_AI_Navigation_Threat& operator=(const GLYNT_AI_Navigation_Threat&) = delete;

    // Moves a dynamic threat; a static one reports "Cannot move static threats" and stays.
    void SetPosition(const Tevra_Vector_3& xPosition);

    // The threat list's key.
    u32 GetGuid() const { return static_cast<u32>(m_iId); }

    Tevra_Vector_3 m_xPosition;
    s32 m_iOwner = 0; // the searcher it applies to; 0 every searcher
    s32 m_eType = TYPE_DYNAMIC;
    f32 m_fAreaMultiplier = 1.0f;
    f32 m_fCoverMultiplier = 1.0f;
    f32 m_fAreaRadius = 0.0f;
    f32 m_fCoverRadius = 0.0f; // kept with the threat; the cover collection does not use it
    bool m_bCoverEffect = false;
    bool m_bAreaEffect = false;
    bool m_bExtendedCover = false;
    s32 m_iId = 0;

    // The waypoint lists of a static threat.
    struct WaypointList
    {
        s32* m_piWaypoints = nullptr;
        s32 m_iCount = 0;
    };
    WaypointList m_xAreaList;
    WaypointList m_xCoverList;
    WaypointList m_xExtendedCoverList;
};

class GLYNT_AI_Navigation
{
public:
    static constexpr s32 ROUTE_CAPACITY = 128;     // ids a FindRoute route buffer holds
    static constexpr s32 MAX_SEARCH_LIST = 2048;   // waypoints a collection gives at most
    static constexpr s32 MAX_OPEN_STACK = 2048;    // the radius collection's stack
    static constexpr s32 FIRST_THREAT_ID = 1000;
    static constexpr s32 NUM_THREAT_STRENGTHS = 6;
    static constexpr f32 MIN_COVER_MULTIPLIER = 0.1f;
    static constexpr f32 MULTIROUTE_HEURISTIC_FACTOR = 4.0f;
    // Multi-route penalties: the route's waypoints, their neighbours, the neighbours' neighbours.
    static constexpr f32 ROUTE_PENALTY = 8.0f;
    static constexpr f32 ROUTE_NEIGHBOUR_PENALTY = 6.8f;
    static constexpr f32 ROUTE_SECOND_NEIGHBOUR_PENALTY = 5.6f;
    static constexpr s32 FOUND_LIST_STEP = 16;
    // The strength table: area multiplier per strength index (the cover multiplier is its inverse, at least 0.1).
    static const f32 s_afThreatStrength[NUM_THREAT_STRENGTHS];

    // ---- The instance -----------------------------------------------------------------------------------------
    // Makes the instance unless it exists ("Singleton constructor called twice" then); answers it.
    static GLYNT_AI_Navigation* Create();
    // The instance; without one, "GetInstance called before Create / after shutdown" and one is made.
    static GLYNT_AI_Navigation* GetInstance();
    // The instance or null, without a report.
    static GLYNT_AI_Navigation* FindInstance();
    // Frees the instance and every threat.
    static void Shutdown();
    static GLYNT_AI_Navigation* Recreate();

    // ---- Threats ----------------------------------------------------------------------------------------------
    // Builds a threat and answers its id (unique for the run); -1 when it cannot be made (strength index outside
    // the table, no memory). A static threat collects its waypoint lists now.
    static s32 CreateThreat(const Tevra_Vector_3& xPosition, s32 iOwner, s32 eType, s32 iStrength, bool bCoverEffect,
                            bool bAreaEffect, f32 fAreaRadius, f32 fCoverRadius, bool bExtendedCover);
    // Id 999 or an id not listed does nothing.
    static void DestroyThreat(s32 iThreatId);
    static void DestroyAllThreats();
    static GLYNT_AI_Navigation_Threat* FindThreat(s32 iThreatId);

    // ---- Searches ---------------------------------------------------------------------------------------------
    // Sets the multipliers as the search type asks, applying the threats of iSearcher (and of owner 0).
    void PrepareSearch(s32 eSearchType, s32 iSearcher);
    // A route from iStart to iGoal into pusRoute (ROUTE_CAPACITY ids), start first; *piRouteLength 0 for none.
    // Connection costs are the engine's weighted costs times the mean of both ends' multipliers.
    void FindRoute(u16* pusRoute, s32* piRouteLength, s32 iGoal, s32 iStart, u32 uFilter, s32 eSearchType,
                   s32 iSearcher);
    // Every multiplier 1; route penalties no longer kept.
    void ResetCostMultipliers();

    // ---- Collections (into the module's search list) ----------------------------------------------------------
    // Depth-first flood from the waypoint at the position over connections whose target's centre lies strictly
    // within the radius; the first waypoint is taken whatever its distance.
    void CollectWaypointsInRadius(const Tevra_Vector_3& xPosition, f32 fRadius);
    // The waypoints the type-0 coverpoints of the threat's waypoint cover; extended: those of the coverpoints of
    // the waypoint's connection targets instead.
    void CollectIndirectCoverWaypoints(const GLYNT_AI_Navigation_Threat& rxThreat, f32 fCoverRadius,
                                       bool bExtended);
    static s32 GetSearchListSize();
    static const u32* GetSearchList();

    // Whether waypoint iCovered is listed by a type-0 coverpoint of iWaypoint.
    bool IsIndirectCoverFor(s32 iCovered, s32 iWaypoint) const;

    // A tree-query callback: lists the waypoint when the query position lies inside it; always goes on.
    static bool CollectContainingWaypoint(u32 uWaypoint);
    void SetQueryPosition(const Tevra_Vector_3& xPosition) { m_xQueryPosition = xPosition; }
    void ClearFoundWaypoints() { m_iNumFound = 0; }
    s32 GetNumFoundWaypoints() const { return m_iNumFound; }
    const s32* GetFoundWaypoints() const { return m_piFoundWaypoints; }

    // A cover spot for the NPC against the threat position, within fMaximumDistance of the NPC; false when none.
    bool FindCoverpointFor(const Tevra_Vector_3& xThreatPosition, const GLYNT_ServerEntity_NPC* pxNPC,
                           u32 uCoverpointType, f32 fMaximumDistance, Tevra_Vector_3* pxOutPosition,
                           bool bAvoidNearThreat, bool bIgnoreFriends, f32 fMinimumThreatDistance);

    // ---- The navigation data block ----------------------------------------------------------------------------
    // 8 bytes per coverpoint and 12 more.
    u32 GetDataSize() const;
    void WriteData(Tevra_RecordWriter& rxWriter) const;
    // Takes the block's indirect cover when the block is whole and made for this graph: its version, count and
    // trailer must match. A record whose count or ids do not fit the graph is passed over (that coverpoint covers
    // nothing). A block that is refused leaves the table as it was. Each fault is reported once (file input: no
    // assertion). The reader always ends past the block's records and trailer when they are there.
    bool ReadData(Tevra_RecordReader& rxReader);

    // ---- State ------------------------------------------------------------------------------------------------
    bool IsValid() const { return m_bValid; }
    s32 GetNumWaypoints() const { return m_iNumWaypoints; }
    s32 GetNumCoverpoints() const { return m_iNumCoverpoints; }
    f32 GetCostMultiplier(s32 iWaypoint) const;
    bool AreRoutePenaltiesKept() const { return m_bRoutePenaltiesKept; }
    // The indirect cover of a coverpoint; null outside the table.
    const GLYNT_AI_Navigation_IndirectCover* GetIndirectCover(s32 iCoverpoint) const;

    // Made and freed through Create and Shutdown only.
    ~GLYNT_AI_Navigation();
    GLYNT_AI_Navigation(const GLYNT_AI_Navigation&) = delete;
    GLYNT_AI_Navigation& operator=(const GLYNT_AI_Navigation&) = delete;

private:
    GLYNT_AI_Navigation();

    void ApplyThreats(s32 iSearcher);
    void ApplyThreat(const GLYNT_AI_Navigation_Threat& rxThreat);
    void RaiseMultiplier(s32 iWaypoint, f32 fValue);
    void AddRoutePenalties(const u16* pusRoute, s32 iRouteLength);
    // Copies the search list into a static threat's list.
    static bool CopySearchList(GLYNT_AI_Navigation_Threat::WaypointList& rxList);
    bool AppendFound(s32 iWaypoint);

    // The search callbacks.
    static f32 ConnectionCost(u16 usWaypoint, u32 uConnection);
    static bool IsGoal(u16 usWaypoint);
    static f32 Heuristic(u16 usWaypoint);

    GLYNT_AI_Navigation_IndirectCover* m_pxIndirectCover = nullptr;
    f32* m_pfCostMultipliers = nullptr;
    u8* m_pucVisited = nullptr;
    u8* m_pucListed = nullptr;
    Tevra_Vector_3 m_xQueryPosition;
    s32 m_iNumCoverpoints = 0;
    s32 m_iNumWaypoints = 0;
    bool m_bValid = false;
    bool m_bRoutePenaltiesKept = false;
    s32 m_iGoalWaypoint = 0;
    s32 m_eSearchType = GLYNT_NAV_SEARCH_STANDARD; // of the search under way (the heuristic's factor)
    s32* m_piFoundWaypoints = nullptr;
    s32 m_iFoundCapacity = 0;
    s32 m_iNumFound = 0;
};
