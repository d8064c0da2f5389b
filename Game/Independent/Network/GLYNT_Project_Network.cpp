#include "Game/Independent/Network/GLYNT_Project_Network.h"

#include "Independent/Core/Tevra_String.h"
#include "Independent/Network/Tevra_Network.h"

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

bool GLYNT_Project_Network::ListPlayers()
{
    bool bPrinted = false;
    for (u32 u = 0; u < Tevra_Network::GetNumberOfPlayers(); ++u)
    {
        const Tevra_Guid uPlayer = Tevra_Network::GetPlayerGuid(u);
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

void GLYNT_Project_Network::FillHooks(Tevra_Network_ProjectHooks& rxHooks)
{
    rxHooks.pfnAcceptMessage = AcceptMessage;
    rxHooks.pfnIsLocalPlayerGuid = IsLocalPlayerGuid;
    rxHooks.pfnOnPlayerRemoved = OnPlayerRemoved;
    rxHooks.pfnListPlayers = ListPlayers;
}

void GLYNT_Project_Network::Register()
{
    Tevra_Network_ProjectHooks xHooks = Tevra_Network::GetProjectHooks();
    FillHooks(xHooks);
    Tevra_Network::SetProjectHooks(xHooks);
}
