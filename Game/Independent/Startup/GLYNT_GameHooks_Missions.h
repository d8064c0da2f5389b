#pragma once
// GLYNT_GameHooks_Missions: the mission's objectives joined to the rest of the game. Every human's death is counted
// by the objective system; its texts and notices go to the local players' message boxes; the host tells its clients
// when a condition decides the mission, and a client takes that word. Installed with the rest of the game's hooks.

class GLYNT_GameHooks_Missions
{
public:
    static void Install();
    static void Remove();
};
