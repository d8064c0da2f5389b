// The network's console commands: ListPlayers and RemovePlayer.

#include "Independent/Core/Tevra_String.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_State.h"

namespace
{
constexpr u32 LINE_CHARS = 128;

// The arguments fill a printf-style format, so each must match its specifier; hence the casts of
// GUIDs to int or unsigned at the calls.
template <class... Args> void Print(const char16_t* pcFormat, Args... xArgs)
{
    char16_t acLine[LINE_CHARS];
    Tevra_String::PrintfWide(acLine, pcFormat, LINE_CHARS, true, xArgs...);
    Tevra_Network::PrintLine(acLine);
}

const char16_t* NameOf(Tevra_Guid uPlayer)
{
    const char16_t* pcName = Tevra_Network::GetPlayerName(uPlayer);
    return pcName ? pcName : u"?";
}

// Searches the whole list, which has no order: a removal moves the last player into the gap.
bool IsGamePlayer(Tevra_Guid uPlayer)
{
    for (u32 u = 0; u < g_xNetwork.m_uNumberOfPlayers; ++u)
    {
        if (g_xNetwork.m_puPlayers[u] == uPlayer)
            return true;
    }
    return false;
}

// The player an argument names: "#n" is an ID only; otherwise an ID that a player has and a player's name are
// both tried, and must not name two different players. 999 when it names none.
Tevra_Guid ResolvePlayer(const char16_t* pcArgument)
{
    if (!pcArgument || pcArgument[0] == 0)
    {
        Print(u"Invalid player name/ID.");
        return TEVRA_GUID_UNREGISTERED;
    }
    const bool bIdOnly = pcArgument[0] == u'#';
    s32 iNumber = 0;
    Tevra_Guid uById = TEVRA_GUID_UNREGISTERED;
    // Only a positive number is cast to a GUID, and it counts only when a player in the host's
    // list has it.
    if (Tevra_String::ConvertToInt(bIdOnly ? pcArgument + 1 : pcArgument, iNumber) && iNumber > 0 &&
        IsGamePlayer(static_cast<Tevra_Guid>(iNumber)))
        uById = static_cast<Tevra_Guid>(iNumber);
    // With "#" the name lookup is skipped, so "#12" still reaches player 12 when someone else is
    // called "12".
    const Tevra_Guid uByName =
        bIdOnly ? TEVRA_GUID_UNREGISTERED : Tevra_Network::GetPlayerGuidByName(pcArgument, false);
    if (uById == TEVRA_GUID_UNREGISTERED && uByName == TEVRA_GUID_UNREGISTERED)
    {
        Print(u"Invalid player name/ID.");
        return TEVRA_GUID_UNREGISTERED;
    }
    // Typing "12" while player 15 is named "12" and a player 12 exists finds both, so nobody is
    // chosen and both IDs are printed. If player 12 is also the one named "12", the two agree and
    // pass.
    if (uById != TEVRA_GUID_UNREGISTERED && uByName != TEVRA_GUID_UNREGISTERED && uById != uByName)
    {
        Print(u"There's both a name and an ID for '%s'. Use either ", pcArgument);
        Print(u"'RemovePlayer #%i' or 'RemovePlayer #%i' to resolve.", static_cast<int>(uById), static_cast<int>(uByName));
        return TEVRA_GUID_UNREGISTERED;
    }
    return uById != TEVRA_GUID_UNREGISTERED ? uById : uByName;
}
} // namespace

bool Tevra_Network::ListPlayersCommand(bool bHelp)
{
    if (bHelp)
    {
        Print(u"Displays a list of connected players and their IDs.");
        return true;
    }
    const Tevra_Network_ProjectHooks& xHooks = g_xNetworkSettings.m_xProjectHooks;
    bool bListed = false;
    if (IsDedicatedServer())
    {
        Tevra_NetworkInternal::ForEachMachine([&](s32 iMachine) {
            for (u32 u = 0; u < GetMachinePlayerCount(iMachine); ++u)
            {
                const Tevra_Guid uPlayer = GetMachinePlayer(iMachine, u);
                Print(u"  %6u %s", static_cast<unsigned>(uPlayer), NameOf(uPlayer));
                bListed = true;
            }
        });
        // The hook runs even when the machines gave players, since the game may have more of its
        // own.
        if (xHooks.pfnListClientPlayers && xHooks.pfnListClientPlayers())
            bListed = true;
    }
    else if (IsNetworkInitialised() && xHooks.pfnListPlayers)
    {
        bListed = xHooks.pfnListPlayers();
    }
    // Also reached with nothing listed when the network is not initialised or the game has set no
    // hook.
    if (!bListed)
        Print(u"No players connected.");
    return true;
}

bool Tevra_Network::RemovePlayerCommand(const char16_t* pcArgument, bool bNoParam, bool bHelp)
{
    if (bHelp)
    {
        Print(u"Removes the specified player from the game. You may use either the");
        Print(u"player's name or their ID. IDs are listed by the ListPlayers command.");
        Print(u"IDs are checked before names. Prefix the ID with a # symbol to skip");
        Print(u"checking names.");
        return true;
    }
    // Must come before the lookups: off the host FindMachineOfPlayer gives an invalid handle, not
    // 0, so the check for local players below would not catch them.
    if (!IsServer())
    {
        Print(u"Only the host can remove players.");
        return false;
    }
    const Tevra_Guid uPlayer = ResolvePlayer(bNoParam ? nullptr : pcArgument);
    if (uPlayer == TEVRA_GUID_UNREGISTERED)
        return false;
    // Machine 0 is the host's own. Passing true also gives 0 for a player whom no machine holds
    // but the game calls local; RemovePlayer searches without that, and would hand him to the
    // game's removal hook.
    if (FindMachineOfPlayer(uPlayer, true) == 0)
    {
        Print(u"Can't kick players playing on server machine.");
        return false;
    }
    Print(u"Removing %s (#%u)...", NameOf(uPlayer), static_cast<unsigned>(uPlayer));
    // False when the player's machine has already been told to leave, even though the line above
    // has been printed.
    return RemovePlayer(uPlayer, TEVRA_NDR_SERVERKICK);
}
