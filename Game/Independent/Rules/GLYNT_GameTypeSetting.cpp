#include "Game/Independent/Rules/GLYNT_GameTypeSetting.h"

#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"

namespace
{
bool EqualsWithoutCase(const char* pcText, const char* pcName)
{
    for (; *pcText && *pcName; ++pcText, ++pcName)
    {
        const char cText = (*pcText >= 'A' && *pcText <= 'Z') ? static_cast<char>(*pcText - 'A' + 'a') : *pcText;
        const char cName = (*pcName >= 'A' && *pcName <= 'Z') ? static_cast<char>(*pcName - 'A' + 'a') : *pcName;
        if (cText != cName)
            return false;
    }
    return *pcText == '\0' && *pcName == '\0';
}

// The names a host may give, for the refusal.
std::string HostedNames()
{
    std::string xNames;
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
    const std::string xText = pcText ? pcText : "";
    for (s32 eType = 0; eType < GLYNT_NUM_PLAYABLE_GAME_TYPES; ++eType)
    {
        if (!EqualsWithoutCase(xText.c_str(), GLYNT_GetGameTypeShortName(eType)) &&
            !EqualsWithoutCase(xText.c_str(), GLYNT_GetGameTypeName(eType)))
            continue;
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
