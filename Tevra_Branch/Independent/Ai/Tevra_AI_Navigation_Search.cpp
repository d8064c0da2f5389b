#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

// Placeholder search: every route is empty until the A* search lands here.

void Tevra_AI_Navigation_System::AllocateSearchStorage() {}

void Tevra_AI_Navigation_System::FreeSearchStorage() {}

void Tevra_AI_Navigation_System::AStarSearch(u16*, s32* piRouteLength, s32, u16, u32, HeuristicFunction,
                                             ConnectionCostFunction, GoalFunction, ConnectionFilterFunction)
{
    *piRouteLength = 0;
}

void Tevra_AI_Navigation_System::SearchToWaypoint(u16*, s32* piRouteLength, s32, u16, u16, u32)
{
    *piRouteLength = 0;
}

void Tevra_AI_Navigation_System::SearchAwayFromPosition(u16*, s32* piRouteLength, s32, u16, const Tevra_Vector_3&,
                                                        f32, u32)
{
    *piRouteLength = 0;
}

void Tevra_AI_Navigation_System::SearchToPosition(u16*, s32* piRouteLength, s32, u16, const Tevra_Vector_3&, f32,
                                                  u32)
{
    *piRouteLength = 0;
}

void Tevra_AI_Navigation_System::SearchWithCallbacks(u16*, s32* piRouteLength, s32, u16, u32, HeuristicFunction,
                                                     ConnectionCostFunction, GoalFunction, ConnectionFilterFunction)
{
    *piRouteLength = 0;
}

void Tevra_AI_Navigation_System::SearchToWaypointWithCallbacks(u16*, s32* piRouteLength, s32, u16, u16, u32,
                                                               HeuristicFunction, ConnectionCostFunction,
                                                               GoalFunction, ConnectionFilterFunction)
{
    *piRouteLength = 0;
}

void Tevra_AI_Navigation_System::StartIncrementalSearch(u16, HeuristicFunction) {}

bool Tevra_AI_Navigation_System::StepIncrementalSearch(u16*, s32* piRouteLength, s32, u32, HeuristicFunction,
                                                       ConnectionCostFunction, GoalFunction, ConnectionFilterFunction)
{
    *piRouteLength = 0;
    return true;
}

f32 Tevra_AI_Navigation_System::HeuristicToWaypoint(u16) { return 0.0f; }
f32 Tevra_AI_Navigation_System::HeuristicAwayFromPosition(u16) { return 0.0f; }
f32 Tevra_AI_Navigation_System::HeuristicToPosition(u16) { return 0.0f; }
bool Tevra_AI_Navigation_System::GoalIsWaypoint(u16) { return false; }
bool Tevra_AI_Navigation_System::GoalIsAwayFromPosition(u16) { return false; }
bool Tevra_AI_Navigation_System::GoalIsAtPosition(u16) { return false; }
f32 Tevra_AI_Navigation_System::WeightedConnectionCost(u16, u32) { return 0.0f; }
bool Tevra_AI_Navigation_System::DefaultConnectionFilter(u16, u32) { return true; }
