/*
 * Keeps one finder function for the whole program and answers null until it is installed or when
 * the guid is unregistered.
 */
#include "Game/Independent/AI/System/GLYNT_AI_SquadManagerLink.h"

namespace
{
GLYNT_AI_SquadManagerLink::Finder s_pfnFinder = nullptr;
} // namespace

void GLYNT_AI_SquadManagerLink::SetFinder(Finder pfnFinder)
{
    s_pfnFinder = pfnFinder;
}

GLYNT_AI_SquadManagerLink* GLYNT_AI_SquadManagerLink::Find(Tevra_Guid uGuid)
{
    if (uGuid == TEVRA_GUID_UNREGISTERED || !s_pfnFinder)
        return nullptr;
    return s_pfnFinder(uGuid);
}
