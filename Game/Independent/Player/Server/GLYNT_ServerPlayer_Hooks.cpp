/*
 * Keeps the one installed table; SetHooks replaces all of it, so entries left null become empty.
 */
#include "Game/Independent/Player/Server/GLYNT_ServerPlayer_Hooks.h"

namespace
{
GLYNT_ServerPlayerHooks s_xHooks;
}

void GLYNT_ServerPlayer_Hooks::SetHooks(const GLYNT_ServerPlayerHooks& xHooks)
{
    s_xHooks = xHooks;
}

const GLYNT_ServerPlayerHooks& GLYNT_ServerPlayer_Hooks::Get()
{
    return s_xHooks;
}
