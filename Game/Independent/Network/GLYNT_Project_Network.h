#pragma once
// The game's answers to the network front's questions (Tevra_Network_ProjectHooks). Plain functions without
// state, called on the main thread. The game installs them with the rest of its hooks (GLYNT_GameHooks).

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_Message;
struct Tevra_Network_ProjectHooks;

class GLYNT_Project_Network
{
public:
    // Every message is processed.
    static bool AcceptMessage(const Tevra_Message* pxMessage);
    // No GUID that lacks a machine is claimed as a player of this machine.
    static bool IsLocalPlayerGuid(Tevra_Guid uPlayer);
    // A kick of a GUID that no machine holds does nothing.
    static bool OnPlayerRemoved(Tevra_Guid uPlayer);
    // Prints "%u: %s" (GUID and name) for every player of the network's player table; true when a line was
    // printed.
    static bool ListPlayers();
    static void PrintLine(const char16_t* pcLine);
    // The game's name table (GLYNT_Client).
    static Tevra_Guid FindPlayerByName(const char16_t* pcName, bool bFlag);

    // Puts these answers into the network part of the game's hooks.
    static void FillHooks(Tevra_Network_ProjectHooks& rxHooks);
    // Installs these answers alone, keeping the front's other hooks: for running the front without the rest of
    // the game.
    static void Register();
};
