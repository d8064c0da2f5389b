#pragma once
// The pieces the game's console commands are made of: on/off words, clamping, the host's notice to its clients,
// the current rules, a setting's help/state/change pattern and a registration that adds a name once.

#include "Game/Independent/Interface/Tevra_Project_CommandConsole.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Startup/GLYNT_Console.h"
#include "Game/Independent/Startup/GLYNT_Game_State.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Network/Tevra_Network.h"

namespace GLYNT_ConsoleHandlers
{
using Console = Tevra_CommandConsole;
using Project = Tevra_Project_CommandConsole;

inline const char16_t* OnOff(bool bOn)
{
    return bOn ? u"on" : u"off";
}

inline s32 ClampS32(s32 iValue, s32 iMin, s32 iMax)
{
    return iValue < iMin ? iMin : iValue > iMax ? iMax : iValue;
}

inline bool IsHost()
{
    return Tevra_Network::IsNetworkInitialised() && Tevra_Network::IsServer();
}

// A change to the rules or the server's settings reaches the clients at once.
inline void NotifyClients()
{
    if (IsHost() && Tevra_Network::IsExternalNetworkActive())
        GLYNT_Game_State::SendSettings(TEVRA_GUID_ALLCLIENTS, true);
}

inline GLYNT_Core_Data_GameRules& Rules()
{
    return GLYNT_Core_Data::Get().GetCurrentGameRules();
}

// ---- The handler pattern: help, state, or the change after the context check ----
template <class T> struct Setting
{
    const char16_t* pwcHelp;
    void (*pfnState)();
    void (*pfnApply)(T);
    u32 uAllowed;
    bool bNotify;
};

template <class T> inline bool RunSetting(const Setting<T>& rxSetting, T xValue, bool bNoParam, bool bHelp)
{
    if (bHelp)
    {
        Console::Printf(u"%s", rxSetting.pwcHelp);
        rxSetting.pfnState();
        return true;
    }
    if (!bNoParam)
    {
        if (!GLYNT_Console::CheckContext(rxSetting.uAllowed, true))
            return false;
        rxSetting.pfnApply(xValue);
        if (rxSetting.bNotify)
            NotifyClients();
    }
    rxSetting.pfnState();
    return true;
}

// Help and state lines are printed by the callers; false when the context refuses the change.
inline bool MayChange(bool bNoParam, bool bHelp, u32 uAllowed)
{
    return !bHelp && !bNoParam && GLYNT_Console::CheckContext(uAllowed, true);
}

// Adds a command unless one of that name is already there.
template <class Fn>
inline void AddOnce(const char16_t* pwcName, bool (*pfnAdd)(const char16_t*, Fn, u32, u32), Fn pfn, u32 uAllowed)
{
    if (!Console::CmdExists(pwcName))
        pfnAdd(pwcName, pfn, 0, uAllowed);
}
} // namespace GLYNT_ConsoleHandlers
