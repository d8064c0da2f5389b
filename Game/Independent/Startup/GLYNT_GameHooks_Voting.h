#pragma once
// GLYNT_GameHooks_Voting: the votes joined to the game. The host's server layer hands the clients' vote requests to
// the voting system, which sees the server players, names them with their rank and team colour, disconnects the
// player voted off and changes the mission; the console's VotePlayer, VoteMap and Vote start and cast votes.
// Installed with the rest of the game's hooks.

class GLYNT_GameHooks_Voting
{
public:
    static void Install();
    static void Remove();
    // The console's VotePlayer <player>, VoteMap <map> and Vote.
    static void RegisterCommands();
};
