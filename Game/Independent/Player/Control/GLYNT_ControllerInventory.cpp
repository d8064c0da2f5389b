/*
 * Keeps one factory pointer for the process and makes inventories through it, returning null while
 * none is set.
 */
#include "Game/Independent/Player/Control/GLYNT_ControllerInventory.h"

namespace
{
GLYNT_ControllerInventory::Factory s_pfnFactory = nullptr;
}

void GLYNT_ControllerInventory::SetFactory(Factory pfnFactory)
{
    s_pfnFactory = pfnFactory;
}

GLYNT_ControllerInventory* GLYNT_ControllerInventory::Create(Tevra_Guid uPlayer)
{
    return s_pfnFactory ? s_pfnFactory(uPlayer) : nullptr;
}
