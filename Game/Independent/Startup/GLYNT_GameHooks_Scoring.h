#pragma once
// GLYNT_GameHooks_Scoring: the score table, the awards and the multiplayer events joined to the players, the
// message boxes and the HUD. The host's kills and hits reach the events, the players' server states make and
// remove their score and statistics records, and the events' lines and announcements go to the message boxes and
// the game desktop. Installed with the rest of the game's hooks.

class GLYNT_GameHooks_Scoring
{
public:
    static void Install();
    static void Remove();
    // The console's ScoreLimit: the score at which a multiplayer game ends.
    static void RegisterCommands();
};
