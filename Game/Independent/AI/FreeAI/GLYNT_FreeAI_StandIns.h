#pragma once
// What the free-AI system owns beside its state machine, movement system and weapon manager while their own parts are
// not built: each answers "nothing to do" so that the free-AI system's frame runs whole. Each is replaced by its real
// class.

#include "Game/Independent/AI/BuddyAI/GLYNT_BuddyAI_System.h"
#include "Independent/Core/Tevra_Guid.h"

class GLYNT_ServerEntity_NPC;

// Stands in for the buddy state machine: it has no state to run.
class GLYNT_BuddyAI_StateMachine
{
public:
    explicit GLYNT_BuddyAI_StateMachine(GLYNT_ServerEntity_NPC* /*pxOwner*/) {}
    void Update() {}
    void EnterGuard(bool /*bNoDelay*/) {}
};
