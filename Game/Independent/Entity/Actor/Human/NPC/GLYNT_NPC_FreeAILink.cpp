/*
 * Holds the one installed maker, null until SetMaker runs, which GetMaker hands out.
 */
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_NPC_FreeAILink.h"

namespace
{
GLYNT_NPCFreeAI::Maker s_pfnMaker = nullptr;
}

void GLYNT_NPCFreeAI::SetMaker(Maker pfnMaker)
{
    s_pfnMaker = pfnMaker;
}

GLYNT_NPCFreeAI::Maker GLYNT_NPCFreeAI::GetMaker()
{
    return s_pfnMaker;
}
