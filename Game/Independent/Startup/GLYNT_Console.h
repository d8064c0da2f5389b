#pragma once
// GLYNT_Console: the game's developer and server-administration commands and variables on the engine console.
// Each registration names the machines it is meant for (Tevra_Project_CommandConsole's flag words: 1 anywhere,
// 2 server only, 4 client only, 18 front end or server, 20 front end or client); a command checks where this
// machine stands before it changes anything, and refuses with "This command can only be executed when ..." when
// it is not for here.
//
// Where the machine stands, a bit set: 2 it runs the server, 4 it runs a network client with local players,
// 16 it is in a front end, 32 it is in a game.

#include "Independent/Core/Tevra_Types.h"

class GLYNT_Console
{
public:
    static constexpr u32 CONTEXT_SERVER = 2;
    static constexpr u32 CONTEXT_CLIENT = 4;
    static constexpr u32 CONTEXT_FRONTEND = 16;
    static constexpr u32 CONTEXT_INGAME = 32;

    // Registers the game's commands and variables (once; a second call adds nothing).
    static void RegisterCommands();
    // The server's administration commands (with the in-game set's statistics, players and chat) and the client's
    // set (its requests, views, render switches, votes and statistics overlay); RegisterCommands adds both.
    static void RegisterServerCommands();
    static void RegisterClientCommands();
    // Where this machine stands now: from the core's state and the network, unless a context was pinned.
    static u32 GetContext();
    // Pins the context (a tool or a test that stands in for the flow); 0 goes back to following the flow.
    static void PinContext(u32 uContext);
    // Whether a command (or variable) registered for uAllowed may change anything in the context; prints the
    // refusal when not.
    static bool CheckContext(u32 uAllowed, bool bCommand, u32 uContext);
    static bool CheckContext(u32 uAllowed, bool bCommand) { return CheckContext(uAllowed, bCommand, GetContext()); }

    // The debug flags the console switches.
    static bool GetDebugPlayerState();
    static bool GetDebugTimeouts();
    static bool GetDeveloper();
};
