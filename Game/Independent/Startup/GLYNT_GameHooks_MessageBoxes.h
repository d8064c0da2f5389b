#pragma once
// GLYNT_GameHooks_MessageBoxes: the message boxes joined to the rest of the game. The client's dispatch and the
// local players' controllers hand the host's message-box message (0x8066) to the boxes; the controllers' chat and
// server lines go to the boxes of their kind; a camper reveal is shown; the player-name lines find their players
// among the client players. Installed with the rest of the game's hooks.

class GLYNT_GameHooks_MessageBoxes
{
public:
    static void Install();
    static void Remove();
};
