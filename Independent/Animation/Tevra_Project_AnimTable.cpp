#include "Independent/Animation/Tevra_Project_AnimTable.h"

namespace
{
Tevra_Project_AnimTable::Hooks s_xHooks;
} // namespace

void Tevra_Project_AnimTable::SetHooks(const Hooks& xHooks)
{
    s_xHooks = xHooks;
}

s32 Tevra_Project_AnimTable::ConvertState(u32 uStateHash)
{
    return s_xHooks.pfnConvertState ? s_xHooks.pfnConvertState(uStateHash) : -1;
}
