#pragma once
// GLYNT_GameHooks_Voice: the voice-chat bookkeeping joined to the game. The host's server layer hands it the
// clients' voice packets and mute lists and the players who join and leave; it sees the server players' play and
// teams, and sets the voice flags of the client players the markers show. Installed with the rest of the game's
// hooks.

class GLYNT_GameHooks_Voice
{
public:
    static void Install();
    static void Remove();
};
