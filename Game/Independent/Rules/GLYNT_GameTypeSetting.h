#pragma once
// GLYNT_GameTypeSetting: the game type a host plays, as a setting names it (the program's GLYNT_GAME_TYPE) until a
// front end chooses it: a rules name, short ("COOP", "TDM") or long ("Cooperative", "TeamDeathmatch"), in any
// letter case. A host plays the co-operative campaign or a multiplayer mode: the campaign alone ("SINGLE") is no
// network game, and "INVALID" names no mode.

#include "Independent/Core/Tevra_Types.h"

#include <string>

class GLYNT_GameTypeSetting
{
public:
    // The game type the text names; false, with the reason in rxWhy, for a text that names none a host can play.
    static bool Parse(const char* pcText, s32& reGameType, std::string& rxWhy);
};
