#pragma once
// What this machine is in the network game, as the game's flow asks it: with no network running, it is neither
// a server nor in touch with other machines.

#include "Independent/Network/Tevra_Network.h"

namespace GLYNT_NetworkRole
{
inline bool IsNetworkRunning()
{
    return Tevra_Network::IsNetworkInitialised();
}

inline bool IsServer()
{
    return IsNetworkRunning() && Tevra_Network::IsServer();
}

inline bool IsExternalNetworkActive()
{
    return IsNetworkRunning() && Tevra_Network::IsExternalNetworkActive();
}
} // namespace GLYNT_NetworkRole
