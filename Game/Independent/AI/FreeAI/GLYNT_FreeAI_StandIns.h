#pragma once
// What the free-AI system owns beside its state machine, movement system and weapon manager while their own parts are
// not built: each answers "nothing to do" so that the free-AI system's frame runs whole. Each is replaced by its real
// class.

#include "Independent/Core/Tevra_Guid.h"

class GLYNT_ServerEntity_NPC;

// Stands in for the buddy AI of an NPC in the player's squad: it holds no command and follows no one.
class GLYNT_BuddyAI_System
{
public:
    explicit GLYNT_BuddyAI_System(GLYNT_ServerEntity_NPC* /*pxOwner*/) {}
    void Update() {}
    bool HasCommand() const { return false; }
    bool HasSquadLeader() const { return false; }
    void UpdateSquadLeader() {}
    Tevra_Guid GetFollowedPlayer() const { return TEVRA_GUID_UNREGISTERED; }
    void UpdateFollow() {}
};

// Stands in for the buddy state machine: it has no state to run.
class GLYNT_BuddyAI_StateMachine
{
public:
    explicit GLYNT_BuddyAI_StateMachine(GLYNT_ServerEntity_NPC* /*pxOwner*/) {}
    void Update() {}
};
