/*
 * Turns a host's text into a game type by trying the short and long name of each playable mode,
 * and otherwise explains the refusal with a list of the accepted short names.
 */
#include "Game/Independent/Rules/GLYNT_GameTypeSetting.h"

#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"

#include <strings.h>

namespace
{
// The names a host may give, for the refusal.
std::string HostedNames()
{
    std::string xNames;
    // Starts at 1 to leave out the single-player campaign and stops before
    // GLYNT_GAME_TYPE_INVALID.
    for (s32 eType = GLYNT_GAME_TYPE_COOP; eType < GLYNT_NUM_PLAYABLE_GAME_TYPES; ++eType)
    {
        if (!xNames.empty())
            xNames += ", ";
        xNames += GLYNT_GetGameTypeShortName(eType);
    }
    return xNames;
}
} // namespace

bool GLYNT_GameTypeSetting::Parse(const char* pcText, s32& reGameType, std::string& rxWhy)
{
    // A std::string must not be built from null, so null becomes empty text.
    const std::string xText = pcText ? pcText : "";
    for (s32 eType = 0; eType < GLYNT_NUM_PLAYABLE_GAME_TYPES; ++eType)
    {
        if (strcasecmp(xText.c_str(), GLYNT_GetGameTypeShortName(eType)) != 0 &&
            strcasecmp(xText.c_str(), GLYNT_GetGameTypeName(eType)) != 0)
            continue;
        // Recognised only to give a more exact reason; reGameType stays untouched on each refusal.
        if (eType == GLYNT_GAME_TYPE_SINGLEPLAYER)
        {
            rxWhy = "\"" + xText + "\" is the campaign alone, which no host plays; a host plays " + HostedNames();
            return false;
        }
        reGameType = eType;
        return true;
    }
    rxWhy = "\"" + xText + "\" is no game type; a host plays " + HostedNames() + " (or their long names)";
    return false;
}
