#pragma once
// GLYNT_GameHooks_Intel: the host's timed work of its players. Each server player gets an intelligence manager and
// a bomb-disarm manager when he first needs one; the server player's hooks add his documents, run his work each
// frame and report it to the HUD; a player's use of a notebook or a bomb starts his leach or disarm; the timed
// work finds players, objects and NPCs among the server entities; and the network front asks the medic's check
// before it passes a medic's notice from another machine. The managers go at each level start.

#include "Independent/Core/Tevra_Guid.h"

class GLYNT_Intelligence_Manager;
class GLYNT_BombDisarm_Manager;

class GLYNT_GameHooks_Intel
{
public:
    static void Install();
    static void Remove();
    // Every player's managers go (a new level, a new game).
    static void Reset();

    // The player's managers, made on first use while he is a server player; null otherwise.
    static GLYNT_Intelligence_Manager* GetIntelligence(Tevra_Guid uPlayer);
    static GLYNT_BombDisarm_Manager* GetBombDisarm(Tevra_Guid uPlayer);
};
