#pragma once
// GLYNT_Squad_Registry: the squad of each server player. The player entity sits on a floor below the AI, so it
// reaches its squad through its hooks (the order message, the frame and the save data), which the registry installs at the game's
// start-up. A squad is made with the player's first frame and goes with the player.
//
// Main thread, server only.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class GLYNT_Squad;
class Tevra_Message;

class GLYNT_Squad_Registry
{
public:
    // The player's squad; none for a guid that is no server player.
    static GLYNT_Squad* Find(Tevra_Guid uPlayer);
    // The player's squad, made when he has none yet; none for a guid that is no server player.
    static GLYNT_Squad* ForPlayer(Tevra_Guid uPlayer);
    // Squads of players who are gone are dropped.
    static void DropMissing();
    // Every squad goes (level end, shut-down).
    static void Reset();
    // The server player's hooks for his squad.
    static void InstallHooks();
    static void RemoveHooks();

    // What the hooks do.
    static bool HandleSquadCommand(Tevra_Guid uPlayer, const Tevra_Message& rxMessage);
    static void UpdateSquad(Tevra_Guid uPlayer);
    static void WriteSquadRecord(Tevra_Guid uPlayer, u8* pucRecord);
    static bool ReadSquadRecord(Tevra_Guid uPlayer, const u8* pucRecord);
    static void SquadRestored(Tevra_Guid uPlayer);
};
