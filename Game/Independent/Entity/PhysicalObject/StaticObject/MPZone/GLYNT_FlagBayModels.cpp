/*
 * Turns a team number into the flag's skin name and the hash of that name; a team other than alpha
 * and beta gets the neutral flag.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/MPZone/GLYNT_FlagBayModels.h"

#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Core/Tevra_HashName.h"

const char* GLYNT_FlagBayModels::GetSkinName(s32 iTeam)
{
    if (iTeam == GLYNT_TEAM_MP_ALPHA)
        return SKIN_BLUE;
    if (iTeam == GLYNT_TEAM_MP_BETA)
        return SKIN_RED;
    return SKIN_NEUTRAL;
}

u32 GLYNT_FlagBayModels::GetSkinID(s32 iTeam)
{
    return Tevra_HashName(GetSkinName(iTeam));
}

u32 GLYNT_FlagBayModels::GetAnimationID()
{
    return Tevra_HashName(ANIMATION);
}
