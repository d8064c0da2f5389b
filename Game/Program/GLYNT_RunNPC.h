#pragma once
// NPCs a scripted run places and sends walking (the script's "npc" line): a server NPC spawned at a point, given a
// free-AI go-to to another, and what became of it, for the run's report lines.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

#include <vector>

class GLYNT_RunNPC
{
public:
    struct Walker
    {
        Tevra_Guid uGuid = TEVRA_GUID_UNREGISTERED;
        bool bStarted = false;   // the go-to found a route
        bool bReached = false;   // the go-to's reached callback ran
        std::vector<u16> xRoute; // the route the go-to found, start first
    };

    // Spawns an NPC at the point, at full health, and starts its go-to (urgency 3, a standard route) to the
    // destination. False when there is no server to place it in.
    static bool SpawnWalking(const Tevra_Vector_3& xFrom, const Tevra_Vector_3& xTo);
    static const std::vector<Walker>& GetWalkers();
};
