#pragma once
// GLYNT_AI_Behaviour_Movement: the behaviours that occupy a strategy's movement slot. They move the actor's body
// through the AI system's movement object; they add nothing to the behaviour root but their place in the tree.
//
// Main thread, server only.

#include "Game/Independent/AI/Behaviour/GLYNT_AI_Behaviour.h"

class GLYNT_AI_Behaviour_Movement : public GLYNT_AI_Behaviour
{
public:
    using GLYNT_AI_Behaviour::GLYNT_AI_Behaviour;

    // Installs the constructors of the movement behaviour IDs in the behaviour factory (the game's start-up).
    static void InstallConstructors();
    static void RemoveConstructors();
};
