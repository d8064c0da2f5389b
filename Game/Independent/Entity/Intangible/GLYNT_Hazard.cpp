/*
 * Gives the level's hazards a common way to set off explosions, find their victims and record what
 * fired. Explosions go out through one set of hooks, and a call whose hook is missing does
 * nothing. Victims are handed out as GUIDs, which Find turns back into an object, or none, at the
 * moment of use. The hooks and the table of fired hazards are file-level state shared by all
 * hazards.
 */
#include "Game/Independent/Entity/Intangible/GLYNT_Hazard.h"

#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerPlayerLink.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_ServerEntity_PhysicalObject.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"

namespace
{
GLYNT_Hazard::Hooks s_xHazardHooks;
GLYNT_Hazard::Fired s_axHazardsFired[GLYNT_Hazard::MAX_FIRED];
u32 s_uHazardsFired = 0;

// Clears the list first, so a caller can reuse one vector; with no match it comes back empty. The
// accept test runs during the walk and must not add or remove objects.
template <class Accept> void CollectHazardVictims(std::vector<Tevra_Guid>& rxGuids, Accept&& fnAccept)
{
    rxGuids.clear();
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(
             &GLYNT_ServerEntity_PhysicalObject::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerEntity_PhysicalObject* pxObject = xIterator.GetCurrent();
        if (pxObject && fnAccept(*pxObject))
            rxGuids.push_back(pxObject->GetGuid());
    }
}
} // namespace

void GLYNT_Hazard::SetHooks(const Hooks& xHooks)
{
    // Replaces the whole set, so a hook left null in the new one switches off the earlier one.
    s_xHazardHooks = xHooks;
}

const GLYNT_Hazard::Hooks& GLYNT_Hazard::GetHooks()
{
    return s_xHazardHooks;
}

void GLYNT_Hazard::Explode(const Tevra_Vector_3& xPosition, Tevra_Guid uOwner, u32 uExplosionType, u32 uWeaponType)
{
    if (s_xHazardHooks.pfnExplode)
        s_xHazardHooks.pfnExplode(xPosition, uOwner, uExplosionType, uWeaponType);
}

void GLYNT_Hazard::SendExplosionMessage(const Tevra_Vector_3& xPosition, const Tevra_Vector_3& xDirection,
                                        u32 uExplosionType)
{
    if (s_xHazardHooks.pfnSendExplosionMessage)
        s_xHazardHooks.pfnSendExplosionMessage(xPosition, xDirection, uExplosionType);
}

void GLYNT_Hazard::SendIncomingShell(const Tevra_Vector_3& xImpact, u32 uExplosionKind)
{
    if (s_xHazardHooks.pfnSendIncomingShell)
        s_xHazardHooks.pfnSendIncomingShell(xImpact, uExplosionKind);
}

bool GLYNT_Hazard::IsPlayer(const GLYNT_ServerEntity_PhysicalObject& rxObject)
{
    return rxObject.GetClassification() == GLYNTEntityClass_Player;
}

void GLYNT_Hazard::GetPlayers(std::vector<Tevra_Guid>& rxGuids)
{
    CollectHazardVictims(rxGuids, [](const GLYNT_ServerEntity_PhysicalObject& rxObject) { return IsPlayer(rxObject); });
}

void GLYNT_Hazard::GetNPCs(std::vector<Tevra_Guid>& rxGuids)
{
    CollectHazardVictims(rxGuids, [](const GLYNT_ServerEntity_PhysicalObject& rxObject) {
        return rxObject.GetClassification() == GLYNTEntityClass_NPC;
    });
}

GLYNT_ServerEntity_PhysicalObject* GLYNT_Hazard::Find(Tevra_Guid uGuid)
{
    return GLYNT_ServerEntity_PhysicalObject::FindEntity(uGuid, true);
}

bool GLYNT_Hazard::IsAlive(const GLYNT_ServerEntity_PhysicalObject& rxObject)
{
    return rxObject.IsDamageable() && rxObject.GetHealth() > 0.0f && !rxObject.IsDestroyPending();
}

bool GLYNT_Hazard::IsPlaced(const GLYNT_ServerEntity_PhysicalObject& rxObject)
{
    return GLYNT_ServerPlayerLink::IsPlacedAt(rxObject.GetPosition());
}

bool GLYNT_Hazard::AreKillsOff()
{
    GLYNT_Core_Data& rxData = GLYNT_Core_Data::Get();
    // Both conditions are needed: god mode left on under rules that do not allow it spares nobody.
    return rxData.GetCurrentGameRules().m_bGodModeAllowed != 0 && rxData.GetGodMode();
}

GLYNT_DamageRecord GLYNT_Hazard::MakeKillRecord(const GLYNT_ServerEntity_PhysicalObject& rxVictim,
                                                const Tevra_Vector_3& xOrigin, u32 uSubType)
{
    GLYNT_DamageRecord xRecord;
    // A victim at 75 gets 76, enough to pass 0 if applied in full. Health is read now, so a record
    // kept for later may no longer match.
    xRecord.m_fAmount = rxVictim.GetHealth() + 1.0f;
    xRecord.m_iHitLocation = GLYNT_HIT_LOCATION_NONE;
    xRecord.m_iHitDetail = -1;
    xRecord.m_xOrigin = xOrigin;
    xRecord.m_uAttacker = NO_OWNER;
    xRecord.m_uDamageType = GLYNT_DAMAGE_TYPE_EXPLOSION;
    xRecord.m_uSubType = uSubType;
    xRecord.m_uWeaponType = WEAPON_NONE;
    return xRecord;
}

void GLYNT_Hazard::NoteFired(const char* pcKind, Tevra_Guid uHazard)
{
    // The search comes before the size check, so a hazard already listed goes on counting when the
    // table is full; only a 33rd hazard is left out. An entry keeps the kind pointer from its
    // first call, so that text must outlive the table.
    for (u32 u = 0; u < s_uHazardsFired; ++u)
    {
        if (s_axHazardsFired[u].uHazard == uHazard)
        {
            ++s_axHazardsFired[u].uCount;
            return;
        }
    }
    if (s_uHazardsFired < MAX_FIRED)
        s_axHazardsFired[s_uHazardsFired++] = {uHazard, pcKind, 1};
}

const GLYNT_Hazard::Fired* GLYNT_Hazard::GetFired(u32& ruCount)
{
    ruCount = s_uHazardsFired;
    // Points into the live table: only the first ruCount entries count, and later firings change
    // them in place.
    return s_axHazardsFired;
}

void GLYNT_Hazard::ClearFired()
{
    // Old entries stay in the array but lie beyond the count, and NoteFired overwrites them whole.
    s_uHazardsFired = 0;
}
