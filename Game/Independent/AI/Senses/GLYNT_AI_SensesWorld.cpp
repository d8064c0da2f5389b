/*
 * Holds the single installed world, which is not owned here and is null until Install is called.
 */
#include "Game/Independent/AI/Senses/GLYNT_AI_SensesWorld.h"

namespace
{
GLYNT_AI_SensesWorld* s_pxWorld = nullptr;
} // namespace

void GLYNT_AI_SensesWorld::Install(GLYNT_AI_SensesWorld* pxWorld)
{
    s_pxWorld = pxWorld;
}

GLYNT_AI_SensesWorld* GLYNT_AI_SensesWorld::Get()
{
    return s_pxWorld;
}
