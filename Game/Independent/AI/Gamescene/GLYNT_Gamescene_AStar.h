#pragma once
// GLYNT_Gamescene_AStar: the path search of the scripted scenes. Standing at a navigation widget, which widget is
// the next step on the cheapest way to a goal widget? The graph is formed by the navigation widgets (nodes, start
// points, attractors and node links) and their link lists, and a node link leads on to its target. The only
// cost is the length of each node link entered; the heuristic is one constant for every record, so widgets are
// expanded by cost alone and equal costs go by record index.
//
// One search record per live navigation widget, in one array shared by all searches (one search at a time, each
// overwriting the last one's state). The records are built at the first search and kept while they match the
// navigation registry: a widget made or destroyed since then has them built anew at the next search, so every
// widget a level makes, however late, takes part.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class GLYNT_Gamescene_NavWidget;

class GLYNT_Gamescene_AStar
{
public:
    static constexpr f32 HEURISTIC = 10000.0f;
    // Totals at or above this are never selected.
    static constexpr f32 MAX_TOTAL = 1.0e30f;

    // At game start: no records.
    static void Initialise();
    // When the game core ends a game: the records are freed.
    static void Reset();
    // At shut-down: the records are freed.
    static void Shutdown();

    // True when a way leads from the start to the goal; ruNext is then the GUID of the first widget after the start
    // on the cheapest way (the goal itself when it is the start's direct neighbour) and is left as it is otherwise.
    // No way, a null start (reported), a start that is the goal and an empty registry give false.
    static bool FindNextWidget(const GLYNT_Gamescene_NavWidget* pxStart, Tevra_Guid uGoalGuid, Tevra_Guid& ruNext);

    // The number of records held (0 before the first search and after a reset).
    static u32 GetRecordCount();
};
