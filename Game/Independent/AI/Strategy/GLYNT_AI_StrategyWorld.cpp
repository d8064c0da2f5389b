/*
 * Keeps just the address of the installed world, so that object must outlive its stay here;
 * without one, a static default answers.
 */
#include "Game/Independent/AI/Strategy/GLYNT_AI_StrategyWorld.h"

namespace
{
GLYNT_AI_StrategyWorld s_xNeutralWorld;
GLYNT_AI_StrategyWorld* s_pxWorld = nullptr;
} // namespace

GLYNT_AI_StrategyWorld& GLYNT_AI_StrategyWorld::Get()
{
    return s_pxWorld ? *s_pxWorld : s_xNeutralWorld;
}

void GLYNT_AI_StrategyWorld::SetWorld(GLYNT_AI_StrategyWorld* pxWorld)
{
    s_pxWorld = pxWorld;
}
