#pragma once
// GLYNT_GameHooks_Selectors: the menus' selectors joined to the game state's rules for the players' choices (teams,
// skills, classes, weapons, spawn zones and the players to watch) and to the choices' texts. Installed with the
// rest of the game's hooks.

class GLYNT_GameHooks_Selectors
{
public:
    static void Install();
    static void Remove();
};
