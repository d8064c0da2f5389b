/*
 * Keeps one copy of the game's hook table and passes state lookups to it, answering -1 while it is
 * empty.
 */
#include "Independent/Animation/Tevra_Project_AnimTable.h"

namespace
{
Tevra_Project_AnimTable::Hooks s_xAnimTableHooks;
} // namespace

void Tevra_Project_AnimTable::SetHooks(const Hooks& xHooks)
{
    s_xAnimTableHooks = xHooks;
}

s32 Tevra_Project_AnimTable::ConvertState(u32 uStateHash)
{
    return s_xAnimTableHooks.pfnConvertState ? s_xAnimTableHooks.pfnConvertState(uStateHash) : -1;
}
