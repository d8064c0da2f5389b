#pragma once
// The game's answers to everything the engine asks of it (Tevra_GameHooks), gathered from the modules that give
// them and installed in one step by the game's pre-initialisation. Remove takes them all out again, leaving the
// engine on its defaults: it comes after the engine's shut-down, which still asks the game.

class GLYNT_GameHooks
{
public:
    static void Install();
    static void Remove();
};
