/*
 * Gives the hazards their three outlets: the blast and its message go straight to the explosion
 * system, while an incoming shell is packed into a record and sent to the clients. Remove puts an
 * empty hook record back.
 */
#include "Game/Independent/Startup/GLYNT_GameHooks_Hazards.h"

#include "Game/Independent/Damage/GLYNT_ExplosionType.h"
#include "Game/Independent/Damage/GLYNT_Explosion_System.h"
#include "Game/Independent/Entity/Intangible/GLYNT_Hazard.h"
#include "Game/Independent/FiringEffects/GLYNT_PFX_SmokeTrail.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Network_SendRecord.h"

// The two counts are separate constants, so changing one alone stops the build here instead of
// showing up as a wrong range check in play.
static_assert(GLYNT_Hazard::NUM_EXPLOSION_TYPES == GLYNT_NUM_EXPLOSION_TYPES,
              "the hazards check explosion types against the explosion table");

namespace
{
// A shell on its way: every client (this machine's own included) shows its trail, sent the way the explosion
// message is.
void SendIncomingShell(const Tevra_Vector_3& xImpact, u32 uExplosionKind)
{
    // The record carries only the impact point and the kind.
    GLYNT_SmokeTrailRecord xRecord;
    xRecord.m_xImpactPosition = xImpact;
    xRecord.m_uExplosionKind = uExplosionKind;
    Tevra_SendRecordToAllClients(GLYNT_MSG_SMOKETRAIL, xRecord);
}
} // namespace

void GLYNT_GameHooks_Hazards::Install()
{
    GLYNT_Hazard::Hooks xHooks;
    xHooks.pfnExplode = &GLYNT_Explosion_System::Explode;
    xHooks.pfnSendExplosionMessage = &GLYNT_Explosion_System::SendExplosionMessage;
    xHooks.pfnSendIncomingShell = &SendIncomingShell;
    GLYNT_Hazard::SetHooks(xHooks);
}

void GLYNT_GameHooks_Hazards::Remove()
{
    GLYNT_Hazard::SetHooks({});
}
