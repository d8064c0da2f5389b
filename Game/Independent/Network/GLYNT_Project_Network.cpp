/*
 * Connects the network layer to the game by filling its table of project hooks. Some hooks are
 * answered here with fixed results or by printing, others go straight to the client and transport
 * classes. Register puts it all in place, and the network then calls back through the table.
 */
#include "Game/Independent/Network/GLYNT_Project_Network.h"

#include "Game/Independent/Network/GLYNT_Client.h"
#include "Game/Independent/Network/GLYNT_NetTransport_System.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Tevra_String.h"
#include "Independent/Debugging/Tevra_PlatformDebug.h"
#include "Independent/Network/Tevra_Network.h"

// Lets every message through without looking at it.
bool GLYNT_Project_Network::AcceptMessage(const Tevra_Message* pxMessage)
{
    return true;
}

bool GLYNT_Project_Network::IsLocalPlayerGuid(Tevra_Guid uPlayer)
{
    return false;
}

bool GLYNT_Project_Network::OnPlayerRemoved(Tevra_Guid uPlayer)
{
    return false;
}

// The flag is not used; the client's search gets the name alone.
Tevra_Guid GLYNT_Project_Network::FindPlayerByName(const char16_t* pcName, bool bFlag)
{
    return GLYNT_Client::FindPlayerByName(pcName);
}

bool GLYNT_Project_Network::ListPlayers()
{
    bool bPrinted = false;
    for (u32 u = 0; u < Tevra_Network::GetNumberOfPlayers(); ++u)
    {
        const Tevra_Guid uPlayer = Tevra_Network::GetPlayerGuid(u);
        // Slots without a registered player are skipped; if no other slot exists, the function
        // returns false.
        if (uPlayer == TEVRA_GUID_UNREGISTERED)
            continue;
        const char16_t* pcName = Tevra_Network::GetPlayerName(uPlayer);
        char16_t acLine[128];
        Tevra_String::PrintfWide(acLine, u"%u: %s", 128, true, static_cast<unsigned>(uPlayer), pcName ? pcName : u"");
        Tevra_Network::PrintLine(acLine);
        bPrinted = true;
    }
    return bPrinted;
}

// The network's lines (its players listing, its removals, the host's joins and leaves) go to the game's console
// and, as before, to the debugger output that an operator reads.
void GLYNT_Project_Network::PrintLine(const char16_t* pcLine)
{
    // The line goes through "%s" so that a percent sign in a player's name is not read as a
    // format.
    Tevra_CommandConsole::Printf(u"%s", pcLine);
    // A full line from ListPlayers, 127 characters, needs at most 382 bytes here with its
    // terminator.
    char acLine[512];
    Tevra_String::WideToUTF8(pcLine, acLine, sizeof(acLine));
    Tevra_PlatformLogfile::DebugPrintf("%s\n", acLine);
}

void GLYNT_Project_Network::FillHooks(Tevra_Network_ProjectHooks& rxHooks)
{
    rxHooks.pfnPrintLine = PrintLine;
    rxHooks.pfnAcceptMessage = AcceptMessage;
    rxHooks.pfnIsLocalPlayerGuid = IsLocalPlayerGuid;
    rxHooks.pfnOnPlayerRemoved = OnPlayerRemoved;
    rxHooks.pfnListPlayers = ListPlayers;
    rxHooks.pfnMayReceiveMessage = GLYNT_Client::MayReceiveMessage;
    rxHooks.pfnFindPlayerByName = FindPlayerByName;
    rxHooks.pfnGetPlayerName = GLYNT_Client::GetPlayerName;
    rxHooks.pfnOnPlayerConnected = GLYNT_NetTransport_System::OnPlayerConnected;
    rxHooks.pfnOnPlayerDisconnected = GLYNT_NetTransport_System::OnPlayerDisconnected;
}

void GLYNT_Project_Network::Register()
{
    GLYNT_NetTransport_System::Install();
    // Starts from the current table, so hooks that FillHooks does not set keep their values.
    Tevra_Network_ProjectHooks xHooks = Tevra_Network::GetProjectHooks();
    FillHooks(xHooks);
    Tevra_Network::SetProjectHooks(xHooks);
}
