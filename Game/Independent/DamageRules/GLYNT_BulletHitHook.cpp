/*
 * Holds one function pointer shared by the whole program: Install replaces it, and Apply forwards
 * its arguments unchanged, answering false without a call while it is null.
 */
#include "Game/Independent/DamageRules/GLYNT_BulletHitHook.h"

namespace
{
GLYNT_BulletHitHook::ApplyFn s_pfnApplyBulletHit = nullptr;
} // namespace

void GLYNT_BulletHitHook::Install(ApplyFn pfnApply)
{
    s_pfnApplyBulletHit = pfnApply;
}

bool GLYNT_BulletHitHook::Apply(GLYNT_ServerEntity_Actor& rxFirer, Tevra_Guid uFirer, GLYNT_Weapon_Type eWeapon,
                                bool bMelee, bool bFirerIsPlayer, const GLYNT_Attack_Hit& xHit)
{
    return s_pfnApplyBulletHit && s_pfnApplyBulletHit(rxFirer, uFirer, eWeapon, bMelee, bFirerIsPlayer, xHit);
}
