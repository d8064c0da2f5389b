#pragma once
// The game's answers to everything the engine asks of it (Tevra_GameHooks), gathered from the modules that give
// them and installed in one step by the game's pre-initialisation.

class GLYNT_GameHooks
{
public:
    static void Install();
};
