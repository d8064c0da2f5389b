#pragma once
// The game's answers to the network front's questions (Tevra_Network_ProjectHooks). Plain functions without
// state, called on the main thread. Register installs them, keeping the hooks other game modules have set.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class Tevra_Message;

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

    static void Register();
};
