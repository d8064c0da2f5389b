#pragma once
// GLYNT_NPCFreeAI: what a server NPC holds of its free-roaming AI. The free AI sits above the entities, so the NPC owns
// it through this small interface and gets it from the maker the free AI installs at the game's start-up; without a
// maker the NPC has none and nothing of it runs.

#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_ServerEntity_NPC;

class GLYNT_NPCFreeAI
{
public:
    virtual ~GLYNT_NPCFreeAI() = default;
    // The NPC's per-frame step, in the server frame while the NPC is alive and its AI runs.
    virtual void Update() = 0;
    // The NPC was damaged; the attack came from the position.
    virtual void OnDamaged(const Tevra_Vector_3& /*xAttackerPosition*/) {}

    using Maker = GLYNT_NPCFreeAI* (*)(GLYNT_ServerEntity_NPC& rxOwner);
    // The free AI's maker (none clears it).
    static void SetMaker(Maker pfnMaker);
    static Maker GetMaker();
};
