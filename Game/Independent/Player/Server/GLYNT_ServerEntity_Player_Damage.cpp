/*
 * Decides what a hit, a fall or a blast does to a server player's armour and health, and refills
 * health, ammunition and loadout. Each hit enters through ApplyDamage, which checks whether the
 * player can be harmed, and is then charged to the armour while some is left, otherwise to the
 * body. A hard landing becomes a damage record of its own and takes the same path. Results the
 * player's machine has to show are sent to the owning client as separate messages, after the
 * server's own state has changed.
 */
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"

#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/DamageRules/GLYNT_Damage_System.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player_Parts.h"
#include "Independent/Network/Tevra_Network.h"

#include <cmath>

namespace
{
constexpr s32 SKILL_MEDIC = 0;

f32 Clamp01(f32 fValue)
{
    return fValue < 0.0f ? 0.0f : (fValue > 1.0f ? 1.0f : fValue);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Damage, falling and health
// ---------------------------------------------------------------------------------------------------------------

void GLYNT_ServerEntity_Player::ApplyDamage(const GLYNT_DamageRecord& rxRecord)
{
    // Only a playing player can be harmed: spawn protection, dying, the time between lives and the rule states
    // outside play spare body and armour alike. The player's own out-of-play death (type 5) always lands.
    if (rxRecord.m_uDamageType == GLYNT_DAMAGE_TYPE_IMPACT)
    {
        // The guard must stay in scope until ApplyPlayerDamage returns, because the exemption for
        // this damage type lasts only as long as the object.
        GLYNT_ServerPlayer_Parts::DamageableForCall xOpen(*this);
        ApplyPlayerDamage(rxRecord);
        return;
    }
    if (IsDamageable())
        ApplyPlayerDamage(rxRecord);
}

// A hit is charged wholly to armour or wholly to the body, never split: with armour at 0.1, a hit
// worth 0.5 leaves it at -0.4 and the body unhurt, and the next hit reaches the body.
void GLYNT_ServerEntity_Player::ApplyPlayerDamage(const GLYNT_DamageRecord& rxRecord)
{
    if (m_fArmour > 0.0f)
        DamageArmour(rxRecord);
    else
        GLYNT_ServerEntity_Human::ApplyDamage(rxRecord);
    // Health is read after the damage, so a player killed by this hit gets neither the shock nor
    // the push.
    if (GetHealth() > 0.0f && rxRecord.m_uDamageType == GLYNT_DAMAGE_TYPE_FIXED_HIT)
    {
        SendToOwningClient(GLYNT_MSG_PLAYER_EXPLOSIONSHOCK, nullptr, 0);
        const Tevra_Vector_3 xHere = Tevra_ServerEntity_PhysicalObject::GetPosition();
        // The push points from the hit's origin to the player, flattened to the ground plane: an
        // offset of 3 in x and 4 in z gives 0.6 and 0.8.
        f32 fX = xHere.x - rxRecord.m_xOrigin.x;
        f32 fZ = xHere.z - rxRecord.m_xOrigin.z;
        const f32 fLength = std::sqrt(fX * fX + fZ * fZ);
        // With the origin straight above or below, the direction stays 0, 0 instead of dividing by
        // zero.
        if (fLength > 0.0f)
        {
            fX /= fLength;
            fZ /= fLength;
        }
        u8 auData[12];
        Tevra_RecordWriter xWriter(auData, sizeof(auData));
        xWriter.WriteF32(fX);
        xWriter.WriteF32(fZ);
        xWriter.WriteF32(0.5f);
        SendToOwningClient(GLYNT_MSG_PLAYER_PUSH, auData, sizeof(auData));
    }
}

void GLYNT_ServerEntity_Player::DamageArmour(const GLYNT_DamageRecord& rxRecord)
{
    f32 fAmount = rxRecord.m_fAmount;
    const u32 uType = rxRecord.m_uDamageType;
    // A local campaign player takes the profile's difficulty factor instead of the body region's.
    const bool bLocalCampaign = GLYNT_GameContext::GetIsCampaign() && IsLocalPlayerEntity();
    if (bLocalCampaign)
    {
        // These types keep their raw amount; a fall, which UpdateFalling records as type 0, is
        // therefore not scaled by difficulty.
        const bool bFixed = uType == 0 || uType == 4 || uType == 5 || uType == 7 || uType == 8 || uType == 9 ||
                            uType == 10;
        if (!bFixed)
            fAmount *= GLYNT_HumanRules::GetDifficultyFactor(static_cast<s32>(GLYNT_Core_Data::Get().GetDifficulty()));
    }
    else
    {
        fAmount *= GLYNT_GetRegionDamageFactor(GLYNT_HitLocationToRegion(rxRecord.m_iHitLocation));
    }
    const GLYNT_ServerEntity_Actor* pxAttacker = GLYNT_ServerEntity_Actor::FindActor(rxRecord.m_uAttacker);
    if (uType == GLYNT_DAMAGE_TYPE_BULLET || uType == GLYNT_DAMAGE_TYPE_ARMOUR_BULLET || uType == GLYNT_DAMAGE_TYPE_KNIFE)
    {
        // Without the attacker (gone since it fired) the weapon counts at its full factor.
        if (pxAttacker)
        {
            const bool bAttackerLocal = GLYNT_HumanRules::IsPlayerGuid(rxRecord.m_uAttacker) &&
                                        Tevra_Network::FindMachineOfPlayer(rxRecord.m_uAttacker, true) == 0;
            // Picks the column of the weapon's damage factors: 0 for a local player hitting a
            // remote one, 2 for a militia attacker, 1 otherwise. The local test comes first and
            // wins over the team.
            u32 uKind = 1;
            if (bAttackerLocal && !IsLocalPlayerEntity())
                uKind = 0;
            else if (pxAttacker->GetTeam() == GLYNT_TEAM_MILITIA)
                uKind = 2;
            fAmount *= GLYNT_GetWeaponDamageFactor(static_cast<GLYNT_Weapon_Type>(rxRecord.m_uWeaponType), uKind);
        }
    }
    // With friendly fire off, a teammate's hit costs no armour. Harm done to oneself, or by an
    // attacker no longer found, still counts.
    if (!GLYNT_GetCurrentGameRules().m_bFriendlyFire && pxAttacker && pxAttacker != this &&
        GLYNT_Teams::AreFriendly(pxAttacker->GetTeam(), GetTeam()))
        return;
    // Damage is in points and armour in fractions, so 25 points take 1.0 down to 0.75.
    m_fArmour -= fAmount * 0.01f;
}

void GLYNT_ServerEntity_Player::UpdateFalling(bool bOnGround, f32 fVerticalSpeed)
{
    if (!bOnGround)
    {
        // Keeps the last airborne speed, because the landing is judged by the speed before
        // contact; positive values are the ones that can hurt.
        m_fPreviousVerticalSpeed = fVerticalSpeed;
        return;
    }
    const f32 fSpeed = m_fPreviousVerticalSpeed;
    // Cleared on contact, so one landing is judged once and standing still never hurts.
    m_fPreviousVerticalSpeed = 0.0f;
    if (m_uFlags & FLAG_IGNORE_LANDING)
    {
        // The flag excuses a single landing and is used up by it.
        m_uFlags &= ~FLAG_IGNORE_LANDING;
        return;
    }
    // Written as a negated test so that a speed that is not a number also causes no damage.
    if (!(fSpeed >= FALL_DAMAGE_SPEED))
        return;
    if (!TEVRA_VERIFY(GetHealth() > 0.0f, "Shouldn't be updating falling if we're already dead"))
        return;
    // Damage grows from zero at 10.85 to its full value about 3.29 m/s faster. At 12.85 with 100
    // maximum health: 2 * 0.304 = 0.608, giving about 61.4. The factor 1.01 puts a full-strength
    // fall just above maximum health.
    const f32 fDamage = Clamp01((fSpeed - FALL_DAMAGE_SPEED) * FALL_DAMAGE_SCALE) * GetMaxHealth() * 1.01f;
    GLYNT_DamageRecord xRecord;
    xRecord.m_fAmount = fDamage;
    xRecord.m_uDamageType = 0;
    // Naming the player as his own attacker gets the fall past the friendly fire test in
    // DamageArmour.
    xRecord.m_uAttacker = GetGuid();
    xRecord.m_xOrigin = Tevra_ServerEntity_PhysicalObject::GetPosition();
    ApplyDamage(xRecord);
    if (!GLYNT_GameContext::GetIsCampaign() && GetHealth() > 0.0f)
    {
        u8 auData[12];
        Tevra_RecordWriter xWriter(auData, sizeof(auData));
        xWriter.WriteF32(0.0f);
        xWriter.WriteF32(0.0f);
        // Push strength runs from 0.3 at 5 points or less to 1.0 at 100; 61.4 points give about
        // 0.72.
        xWriter.WriteF32(Clamp01((fDamage - 5.0f) * 0.010526316f) * 0.7f + 0.3f);
        SendToOwningClient(GLYNT_MSG_PLAYER_PUSH, auData, sizeof(auData));
    }
}

void GLYNT_ServerEntity_Player::RaiseHealth(f32 fHealth)
{
    // Health is only ever raised here; an equal, lower or not-a-number value is ignored.
    if (!(fHealth > GetHealth()))
        return;
    SetHealth(fHealth);
    const u32 uFrame = GLYNT_Entity_System::GetFrameCounter();
    // Several raises in one frame all change the health, but the client is told just once.
    if (uFrame == m_uLastHealthFrame)
        return;
    m_uLastHealthFrame = uFrame;
    SendToOwningClient(GLYNT_MSG_PLAYER_HEALTHRAISED, nullptr, 0);
}

bool GLYNT_ServerEntity_Player::RestoreHealth()
{
    const f32 fMax = GetMaxHealth();
    // False tells the caller that nothing was needed; both ways on from here return true, whether
    // the kit was stored or used.
    if (GetHealth() >= fMax)
        return false;
    // A medic in a network game keeps the kit for his patients while he has room for it.
    GLYNT_ServerInventory_System* pxInventory = GetInventory();
    if (!GLYNT_GameContext::GetIsCampaign() && GetPlayerSkill() == SKILL_MEDIC && pxInventory &&
        pxInventory->TakeMedipack())
        return true;
    SetHealth(fMax);
    GLYNT_ServerPlayer_Parts::RaiseEvent(GetGuid(), GLYNT_PLAYER_EVENT_HEALTH);
    return true;
}

void GLYNT_ServerEntity_Player::RefillAmmo()
{
    GLYNT_ServerInventory_System* pxInventory = GetInventory();
    if (!pxInventory)
        return;
    pxInventory->RefillFromLoadout(&m_pxPlayerState->GetStateInfo().m_xPlayerInfo);
    u8 auSnapshot[512];
    const u32 uSize = pxInventory->WriteSnapshot(auSnapshot, sizeof(auSnapshot));
    // If the snapshot cannot be written, no reset is sent, though the server's inventory is
    // already refilled.
    if (TEVRA_VERIFY(uSize > 0, "Failed to create message."))
        SendToOwningClient(GLYNT_MSG_INVENTORY_RESET, auSnapshot, uSize);
    if (GLYNT_GameContext::GetIsCampaign())
        SendToOwningClient(GLYNT_MSG_PLAYER_SOUND_8055, nullptr, 0);
}

void GLYNT_ServerEntity_Player::SetLoadoutFromInfo(const GLYNT_PlayerInfo& rxInfo)
{
    // Filled and armed completely before SetServerInventory receives it, so the player never holds
    // a half-built inventory.
    GLYNT_ServerInventory_System* pxInventory = new GLYNT_ServerInventory_System(GetGuid());
    pxInventory->FillSilentlyFromLoadout(&rxInfo);
    // The first weapon choice held is drawn.
    for (u32 uChoice = 0; uChoice < 3; ++uChoice)
    {
        const s32 iWeapon = rxInfo.GetWeapon(uChoice);
        if (GLYNT_IsRealWeapon(iWeapon) && pxInventory->GetCount(GLYNT_INVENTORY_WEAPON, iWeapon) > 0)
        {
            pxInventory->SetCurrentWeapon(iWeapon);
            break;
        }
    }
    SetServerInventory(pxInventory);
}

void GLYNT_ServerEntity_Player::SetLoadout(GLYNT_Weapon_Type eCurrent)
{
    SetLoadoutFromInfo(m_pxPlayerState->GetStateInfo().m_xPlayerInfo);
    // Runs after the loadout has drawn its own first choice, so a real weapon given here overrides
    // it and any other value leaves it.
    if (GLYNT_ServerInventory_System* pxInventory = GetInventory())
        if (GLYNT_IsRealWeapon(eCurrent))
            pxInventory->SetCurrentWeapon(eCurrent);
}

bool GLYNT_ServerEntity_Player::GetInventorySnapshot(GLYNT_InventorySnapshot& rxSnapshot) const
{
    const GLYNT_ServerInventory_System* pxInventory = GetInventory();
    if (!pxInventory)
        return false;
    pxInventory->FillSnapshot(rxSnapshot);
    return true;
}

void GLYNT_ServerEntity_Player::ApplyExplosionShock(f32 fStrength)
{
    // Shocks do not add up, the strongest stays: with 2.0 stored, a strength of 0.25 (1.0) is
    // ignored and 1.0 (4.0) replaces it.
    if (4.0f * fStrength > m_fExplosionShock)
        m_fExplosionShock = 4.0f * fStrength;
}
