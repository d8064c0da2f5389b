#pragma once
// GLYNT_UseLinks: what the local players' aim managers learn of the actors the aim line meets (their team, and
// whether a gun turret stands unmanned), installed with the game's hooks.

#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class GLYNT_UseLinks
{
public:
    static void Install();
    static void Remove();

    // The client actor's team; false when the GUID names no client actor.
    static bool LookUpActor(Tevra_Guid uGuid, s32& riTeam, bool& rbUnmannedTurret);
};
