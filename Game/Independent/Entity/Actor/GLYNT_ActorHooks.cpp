/*
 * Keeps the one hook table; SetHooks replaces it whole, including entries left empty.
 */
#include "Game/Independent/Entity/Actor/GLYNT_ActorHooks.h"

namespace
{
GLYNT_ActorHooks s_xHooks;
}

void GLYNT_Actor_Hooks::SetHooks(const GLYNT_ActorHooks& xHooks)
{
    s_xHooks = xHooks;
}

const GLYNT_ActorHooks& GLYNT_Actor_Hooks::Get()
{
    return s_xHooks;
}
