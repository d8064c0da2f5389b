/*
 * Takes one hit through three stages: find the victim by the GUID in the hit, decide whether the
 * firer may harm it, then build a damage record and pass it to the victim's ApplyDamage. The
 * returned answer is settled before the harm rules run, so a hit those rules cancel still counts
 * as an enemy hit. The amount is built up in steps whose order matters: the melee amount replaces
 * all that was worked out before it, while the NPC flags act on whichever amount came out.
 */
#include "Game/Independent/Damage/GLYNT_Bullet_Hit.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/DamageRules/GLYNT_DamageRecord.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Inventory/GLYNT_Attack_Data.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"
#include "Independent/Debugging/Tevra_Assert.h"

namespace
{
bool IsVehicle(u16 uClassification)
{
    return uClassification == GLYNTEntityClass_WheeledVehicle || uClassification == GLYNTEntityClass_Helicopter ||
           uClassification == GLYNTEntityClass_GunTurret || uClassification == GLYNTEntityClass_Boat;
}
} // namespace

bool GLYNT_Bullet_Hit::Apply(GLYNT_ServerEntity_Actor& rxFirer, Tevra_Guid uFirer, GLYNT_Weapon_Type eWeapon,
                             bool bMelee, bool bFirerIsPlayer, const GLYNT_Attack_Hit& xHit)
{
    GLYNT_ServerInventory_World& rxWorld = GLYNT_ServerInventory_World::Get();
    const s32 iFirerTeam = rxFirer.GetTeam();
    const u16 uFirerClass = rxFirer.GetClassification();
    const bool bFirerIsNPC = uFirerClass == GLYNTEntityClass_NPC;
    bool bEnemyHit = false;

    // The two GUID values that name no registered entity skip the lookup. With no victim nothing
    // is damaged and the answer is false.
    GLYNT_ServerEntity_PhysicalObject* pxVictim =
        xHit.m_uHitEntity != 0 && xHit.m_uHitEntity != TEVRA_GUID_UNREGISTERED
            ? GLYNT_ServerEntity_PhysicalObject::FindEntity(xHit.m_uHitEntity, true)
            : nullptr;
    if (pxVictim)
    {
        const u16 uVictimClass = pxVictim->GetClassification();
        // The cast gives null for a victim that is not an actor. Such a victim is treated as
        // neutral and cannot be an enemy hit, but it can still be damaged.
        const GLYNT_ServerEntity_Actor* pxVictimActor = dynamic_cast<const GLYNT_ServerEntity_Actor*>(pxVictim);
        const s32 iVictimTeam = pxVictimActor ? pxVictimActor->GetTeam() : GLYNT_TEAM_NEUTRAL;
        const bool bVictimIsPlayer = uVictimClass == GLYNTEntityClass_Player;
        bEnemyHit = pxVictimActor && iVictimTeam == GLYNT_TEAM_MILITIA;

        // Harm is the default and the rules below only take it away. A gun turret counts as
        // friendly AI only while its controller's GUID lies above the player range, so a player at
        // the gun is not bound by that rule.
        bool bHarm = true;
        // The friendly AI never harms players, civilians, its own NPCs or vehicles.
        const bool bFriendlyAI =
            iFirerTeam == GLYNT_TEAM_USARMY &&
            (bFirerIsNPC || (uFirerClass == GLYNTEntityClass_GunTurret &&
                             rxWorld.GetControllingGuid(uFirer) > TEVRA_GUID_LAST_PLAYER));
        if (bFriendlyAI &&
            (bVictimIsPlayer || (uVictimClass == GLYNTEntityClass_NPC && rxWorld.IsCivilian(xHit.m_uHitEntity)) ||
             (uVictimClass == GLYNTEntityClass_NPC && iVictimTeam == GLYNT_TEAM_USARMY) ||
             (IsVehicle(uVictimClass) && iVictimTeam == GLYNT_TEAM_USARMY)))
            bHarm = false;
        const bool bFriendlyFire = GLYNT_Core_Data::Get().GetCurrentGameRules().m_bFriendlyFire != 0;
        // This rule needs a player at both ends; friendly NPC victims of a player are not covered
        // by it.
        if (bHarm && !bFriendlyFire && bVictimIsPlayer && bFirerIsPlayer && GLYNT_Teams::AreFriendly(iVictimTeam, iFirerTeam))
            bHarm = false;

        if (bHarm)
        {
            const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(eWeapon);
            const bool bHasBullet = pxProperties && pxProperties->m_pxBulletProperties;
            TEVRA_ASSERT(bHasBullet, "GLYNT_Weapon_Properties::GetProperties(m_eCurrentWeapon) && "
                                     "GLYNT_Weapon_Properties::GetProperties(m_eCurrentWeapon)->m_pxBulletProperties");
            // Without bullet properties the product below stays 0, but a melee blow still gets its
            // fixed amount.
            f32 fAmount = bHasBullet ? pxProperties->m_pxBulletProperties->m_fDamage : 0.0f;
            // The militia's scaling and the halving for other NPCs exclude each other, so a
            // militia NPC with any other weapon keeps the full bullet damage. A bullet of 40
            // becomes 2 from the militia's heavy gun and 20 from an NPC of another team.
            if (iFirerTeam == GLYNT_TEAM_MILITIA)
            {
                if (eWeapon == GLYNT_WEAPON_FIFTYCAL)
                    fAmount *= 0.05f;
                else if (eWeapon == GLYNT_WEAPON_AK47 && bFirerIsNPC)
                {
                    // The two higher skills raise the damage against players only, while the poor
                    // skill halves it against every victim.
                    switch (rxWorld.GetNPCCombatSkill(uFirer))
                    {
                    case GLYNT_ServerInventory_World::COMBAT_SKILL_ORDINARY: break;
                    case GLYNT_ServerInventory_World::COMBAT_SKILL_GOOD:
                        fAmount *= bVictimIsPlayer ? 1.5f : 1.0f;
                        break;
                    case GLYNT_ServerInventory_World::COMBAT_SKILL_DEADLY:
                        fAmount *= bVictimIsPlayer ? 2.0f : 1.0f;
                        break;
                    case GLYNT_ServerInventory_World::COMBAT_SKILL_POOR: fAmount *= 0.5f; break;
                    default: TEVRA_FAIL("Unhandled combat skill!"); break;
                    }
                }
            }
            else if (bFirerIsNPC)
                fAmount *= 0.5f;
            fAmount *= xHit.m_fDamageFactor;

            u32 uType = GLYNT_DAMAGE_TYPE_BULLET;
            // Melee is tested first, so a blow is a fixed hit whichever weapon is held, and
            // neither the skill scaling nor the hit's damage factor affects it.
            if (bMelee)
            {
                uType = GLYNT_DAMAGE_TYPE_FIXED_HIT;
                fAmount = 60.0f;
            }
            else if (eWeapon == GLYNT_WEAPON_KNIFE)
                uType = GLYNT_DAMAGE_TYPE_KNIFE;
            else if (bHasBullet && pxProperties->m_pxBulletProperties->m_bArmourPiercing)
                uType = GLYNT_DAMAGE_TYPE_ARMOUR_BULLET;

            if (uVictimClass == GLYNTEntityClass_NPC)
            {
                const u32 uFlags = rxWorld.GetNPCFlags(xHit.m_uHitEntity);
                // A melee blow of 60 from a firer that is not a player drops to 1.2 here.
                if ((uFlags & 8u) && !bFirerIsPlayer)
                    fAmount *= 0.02f;
                // The record is still applied with an amount of 0, so the victim's ApplyDamage
                // runs all the same.
                if (uFlags & 16u)
                    fAmount = 0.0f;
            }

            GLYNT_DamageRecord xRecord;
            xRecord.m_fAmount = fAmount;
            xRecord.m_uDamageType = uType;
            // The origin is where the firer stands, not the point that was hit.
            xRecord.m_xOrigin = rxFirer.GetPosition();
            xRecord.m_uAttacker = uFirer;
            xRecord.m_uWeaponType = static_cast<u32>(eWeapon);
            xRecord.m_iHitLocation = xHit.m_iHitBoneID;
            xRecord.m_iHitDetail = xHit.m_iHitAttachmentID;
            xRecord.m_uSubType = 0;
            pxVictim->ApplyDamage(xRecord);
        }
    }
    return bEnemyHit;
}
