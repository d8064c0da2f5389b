#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"

#include "Game/Independent/DamageRules/GLYNT_BulletHitHook.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerPlayerLink.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Inventory/GLYNT_Weapon_Availability.h"
#include "Game/Independent/Inventory/GLYNT_NetworkSecurity.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Network/GLYNT_Message_Compression.h"
#include "Independent/Core/Tevra_BitPacker.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
constexpr s32 MEDIKIT_FINAL_DOSE = GLYNT_WEAPON_SYRINGE;  // 33
constexpr s32 MEDIKIT_STEP = GLYNT_WEAPON_MEDIPACK;       // 35
constexpr s32 PLAYERSTATE_RESPAWNING = 2;
constexpr s32 PLAYERSTATE_PLAYING = 4;
constexpr s32 PLAYERSTATE_DYING = 5;
constexpr s32 PLAYERSTATE_CALLMEDIC = 6;
constexpr s32 SPAWN_TARGET_REVIVE = 3;
constexpr s32 PLAYER_SKILL_MEDIC = 0;
// How much earlier than the syringe's use time the host lets a step or the final dose arrive (frame and network
// jitter between the client's clock and the host's).
constexpr f32 USE_TIME_SLACK = 0.25f;

bool IsMelee(GLYNT_Weapon_Type eWeapon, bool bPrimary)
{
    return !bPrimary && eWeapon >= GLYNT_WEAPON_AK47 && eWeapon <= GLYNT_WEAPON_NPC_M21;
}

bool IsThrownBySpecialAttack(GLYNT_Weapon_Type eWeapon)
{
    return (eWeapon >= GLYNT_WEAPON_FRAG_GRENADE && eWeapon <= GLYNT_WEAPON_SMOKE_GRENADE) ||
           eWeapon == GLYNT_WEAPON_ROCK || eWeapon == GLYNT_WEAPON_AMMO_BAG;
}

// The syringe's use time on the host: the fire record's, scaled by the handling modifier as the client scales it.
f32 GetSyringeUseTime()
{
    const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(GLYNT_WEAPON_SYRINGE);
    const f32 fUseTime =
        pxProperties && pxProperties->m_pxFireProperties ? pxProperties->m_pxFireProperties->m_fUseTime : 1.25f;
    return fUseTime * GLYNT_Weapon_Availability::GetHandlingModifier();
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// The attack message
// ---------------------------------------------------------------------------------------------------------------

u16* GLYNT_ServerInventory_System::GetAttackCounter(const GLYNT_AttackMessage& xAttack)
{
    const GLYNT_Weapon_Type eWeapon = xAttack.m_xWord.GetWeaponUsed();
    const bool bPrimary = xAttack.m_xWord.IsPrimaryFire();
    const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(eWeapon);
    const s32 eAmmo = pxProperties ? pxProperties->GetAmmoType() : GLYNT_AMMO_NONE;
    if (IsMelee(eWeapon, bPrimary) || eAmmo == GLYNT_AMMO_NONE || !GLYNT_IsRealWeapon(eWeapon))
        return nullptr;
    WeaponCount& rxWeapon = m_axWeaponsInventory[eWeapon];
    if (eAmmo == GLYNT_AMMO_SELF)
        return &rxWeapon.usNumHeld;
    const bool bSecondaryGrenade = !bPrimary && pxProperties->m_pxFireProperties &&
                                   pxProperties->m_pxFireProperties->m_bHasSecondaryFire;
    if (bSecondaryGrenade || eAmmo == GLYNT_AMMO_UNDERBARREL_GRENADE)
        return &m_ausAmmosInventory[GLYNT_AMMO_UNDERBARREL_GRENADE];
    return bPrimary ? &rxWeapon.usPrimaryLoadedAmmo : &rxWeapon.usSecondaryLoadedAmmo;
}

bool GLYNT_ServerInventory_System::HandleAttack(Tevra_Message* pxMessage)
{
    const Tevra_Message& rxMessage = *pxMessage;
    // 1. Order.
    if (rxMessage.GetSentTime() < m_fLastAttackTime)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "GLYNT_ServerInventory_System::HandleMessage() Out Of Sync.");
    m_fLastAttackTime = rxMessage.GetSentTime();
    // 2. The word and its records (checked whole by the reader).
    const bool bCompressed = GLYNT_Message_Compression::IsEnabled();
    if (rxMessage.GetDataSize() == 0)
    {
        Tevra_Network::ForwardMessage(pxMessage, TEVRA_GUID_ALLOTHERCLIENTS, rxMessage.GetFrom(), false);
        return true;
    }
    static GLYNT_AttackMessage s_xAttack;
    s_xAttack = GLYNT_AttackMessage();
    if (!GLYNT_AttackMessage::ReadMessage(rxMessage, m_uOwner, bCompressed, s_xAttack))
        return false;
    const GLYNT_Attack_Data& xWord = s_xAttack.m_xWord;
    const GLYNT_Weapon_Type eWeapon = xWord.GetWeaponUsed();
    // 3. The weapon.
    if (eWeapon != m_eCurrentWeapon && !IsThrownBySpecialAttack(eWeapon))
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Shots fired from an invalid weapon - cheating?");
    const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(eWeapon);
    if (!pxProperties)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "No weapon properties");
    // 4. Under water.
    f32 fSeaLevel = 0.0f;
    const GLYNT_ServerEntity_Actor* pxFirer = GLYNT_ServerEntity_Actor::FindActor(m_uOwner);
    if (Tevra_Network::IsExternalNetworkActive() && pxProperties->m_pxFireProperties &&
        !pxProperties->m_pxFireProperties->m_bUsableUnderWater && pxFirer &&
        GLYNT_ServerInventory_World::Get().GetSeaLevel(fSeaLevel) && pxFirer->GetPosition().y > fSeaLevel + 2.0f)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Shots illegally fired underwater - cheating?");
    // 5. Ammunition: c the host's count, u the rounds used, a the client's count before the attack.
    if (u16* pusCounter = GetAttackCounter(s_xAttack))
    {
        const u32 uC = *pusCounter;
        const u32 uU = xWord.GetRoundsUsed();
        const u32 uA = xWord.GetAmmoCount();
        if (uU > uC)
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "fired more rounds that we hold - cheating?");
        if (uA > uC)
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "client has more rounds than server - cheating?");
        if (uA < uU)
            return Tevra_Network_SenderCheck::Refuse(rxMessage,
                                                     "client has less rounds than he claims to be firing - cheating?");
        *pusCounter = static_cast<u16>(uA - uU);
    }
    // 6. The records.
    const bool bPrimary = xWord.IsPrimaryFire();
    switch (xWord.GetAppendedDataType())
    {
    case GLYNT_ATTACKUPDATE_APPENDEDDATA_HITS:
        for (u32 u = 0; u < s_xAttack.GetRecordCount(); ++u)
        {
            const GLYNT_Attack_Hit& xHit = s_xAttack.m_axHits[u];
            if (GLYNT_NetworkSecurity::IsActive() && Tevra_Network::FindMachineOfPlayer(m_uOwner, true) == 0 &&
                GLYNT_ServerPlayerLink::Find(xHit.m_uHitEntity))
                return true;
            if (!GLYNT_NetworkSecurity::ValidateBullet(m_uOwner, xHit))
                return Tevra_Network_SenderCheck::Refuse(rxMessage, "ignoring bullets");
            ApplyBullet(xHit, bPrimary);
        }
        break;
    case GLYNT_ATTACKUPDATE_APPENDEDDATA_LAUNCH:
        for (u32 u = 0; u < s_xAttack.GetRecordCount(); ++u)
            CreateProjectile(s_xAttack.m_axLaunches[u], eWeapon);
        break;
    case GLYNT_ATTACKUPDATE_APPENDEDDATA_NONE:
        if (eWeapon == GLYNT_WEAPON_DETONATOR)
            DetonateSatchels();
        break;
    case GLYNT_ATTACKUPDATE_APPENDEDDATA_GUID:
        if (eWeapon == GLYNT_WEAPON_SYRINGE)
            for (u32 u = 0; u < s_xAttack.GetRecordCount(); ++u)
                ApplyMedikit(s_xAttack.m_auGuids[u], bPrimary ? MEDIKIT_FINAL_DOSE : MEDIKIT_STEP);
        break;
    default:
        break;
    }
    // 7. Statistics.
    if (GLYNT_ServerPlayerLink::Find(m_uOwner))
        GLYNT_ServerInventory_World::Get().RecordShotStats(m_uOwner, eWeapon, xWord.GetAttacksMade(), !bPrimary);
    // 8. The other clients see the firing.
    Relay(rxMessage, s_xAttack, bCompressed);
    return true;
}

void GLYNT_ServerInventory_System::Relay(const Tevra_Message& rxMessage, GLYNT_AttackMessage& rxAttack, bool bCompressed)
{
    if (!bCompressed)
    {
        Tevra_Network::ForwardMessage(&rxMessage, TEVRA_GUID_ALLOTHERCLIENTS, rxMessage.GetFrom(), false);
        return;
    }
    // Positions are for the host's check only: the other clients get the records without them.
    Tevra_BitPacker xPacker(rxMessage.GetDataSize() + 64);
    const u8* pPacked = nullptr;
    u32 uPackedSize = 0;
    if (!rxAttack.WriteCompressed(xPacker, false) || !xPacker.GetPackedData(&pPacked, &uPackedSize))
        return;
    Tevra_Message* pxRelay =
        Tevra_Network::CreateMessage(GLYNT_MSG_INVENTORY_ATTACK_MESSAGE, uPackedSize, rxMessage.GetClassification());
    if (!pxRelay)
        return;
    u8* pDestination = static_cast<u8*>(pxRelay->GetData());
    for (u32 u = 0; u < uPackedSize; ++u)
        pDestination[u] = pPacked[u];
    pxRelay->SetTo(TEVRA_GUID_ALLOTHERCLIENTS);
    pxRelay->SetFrom(rxMessage.GetFrom());
    pxRelay->SetSentTime(rxMessage.GetSentTime());
    pxRelay->SetGuaranteed(false);
    Tevra_Network::SendToServer(pxRelay, true, false);
}

// ---------------------------------------------------------------------------------------------------------------
// Applying what an attack did
// ---------------------------------------------------------------------------------------------------------------

void GLYNT_ServerInventory_System::ApplyBullet(const GLYNT_Attack_Hit& xHit, bool bPrimary)
{
    if (m_eCurrentWeapon != GLYNT_WEAPON_KNIFE)
    {
        m_fTimeSinceLastShot = 0.0f;
        m_iRefillFlag = 0;
    }
    GLYNT_ServerEntity_Actor* pxFirer = GLYNT_ServerEntity_Actor::FindActor(m_uOwner);
    if (!TEVRA_VERIFY(pxFirer, "Failed to find person who fired bullet."))
        return;
    GLYNT_ServerInventory_World& rxWorld = GLYNT_ServerInventory_World::Get();
    const s32 iFirerTeam = pxFirer->GetTeam();
    GLYNT_ServerPlayerLink* pxPlayer = GLYNT_ServerPlayerLink::Find(m_uOwner);
    const bool bEnemyHit = GLYNT_BulletHitHook::Apply(*pxFirer, m_uOwner, m_eCurrentWeapon,
                                                      IsMelee(m_eCurrentWeapon, bPrimary), pxPlayer != nullptr, xHit);

    if (pxPlayer)
    {
        bool bCount = true;
        if (!bEnemyHit)
        {
            if (m_eCurrentWeapon == GLYNT_WEAPON_FIFTYCAL || m_eCurrentWeapon == GLYNT_WEAPON_MINIGUN)
                bCount = ((Tevra_Random::Next() >> 1) % 51) == 1;
            else if (m_eCurrentWeapon == GLYNT_WEAPON_SHOTGUN)
                bCount = (Tevra_Random::Next() % 4) == 1;
        }
        if (bCount)
            pxPlayer->CountShot(bEnemyHit);
        if (!bEnemyHit && m_eCurrentWeapon != GLYNT_WEAPON_KNIFE)
            pxPlayer->RaiseVisibility(1.0f, 1.0f);
    }
    rxWorld.AddBulletSound(iFirerTeam == GLYNT_TEAM_USARMY ? 5u : 2u, m_uOwner, pxFirer->GetPosition(), xHit.m_xPosition);
}

void GLYNT_ServerInventory_System::CreateProjectile(const GLYNT_Attack_Launch& xLaunch, GLYNT_Weapon_Type eWeapon)
{
    u16 uClassification = GLYNTEntityClass_Grenade;
    switch (eWeapon)
    {
    case GLYNT_WEAPON_M16_M203:
    case GLYNT_WEAPON_CAR15_M203: uClassification = GLYNTEntityClass_M203Grenade; break;
    case GLYNT_WEAPON_SATCHEL: uClassification = GLYNTEntityClass_SatchelCharge; break;
    case GLYNT_WEAPON_CLAYMORE: uClassification = GLYNTEntityClass_Claymore; break;
    case GLYNT_WEAPON_AT4:
    case GLYNT_WEAPON_RPG:
    case GLYNT_WEAPON_TWIN_GUN: uClassification = GLYNTEntityClass_BazookaShell; break;
    case GLYNT_WEAPON_MEDIPACK: uClassification = GLYNTEntityClass_Medipack; break;
    case GLYNT_WEAPON_AMMO_BAG: uClassification = GLYNTEntityClass_AmmoPack; break;
    case GLYNT_WEAPON_FRAG_GRENADE:
    case GLYNT_WEAPON_FLASH_GRENADE:
    case GLYNT_WEAPON_SMOKE_GRENADE:
    case GLYNT_WEAPON_ROCK: uClassification = GLYNTEntityClass_Grenade; break;
    default:
        TEVRA_FAIL("Don't know what kind of projectile to create for this weapon. Will make frag grenade");
        break;
    }
    GLYNT_ServerInventory_World::Get().CreateProjectile(uClassification, xLaunch.m_xStart, xLaunch.m_xDirection,
                                                       xLaunch.m_fSpeed, m_uOwner, xLaunch.m_uTarget, eWeapon);
    switch (eWeapon)
    {
    case GLYNT_WEAPON_M16_M203:
    case GLYNT_WEAPON_CAR15_M203:
    case GLYNT_WEAPON_AT4:
    case GLYNT_WEAPON_FRAG_GRENADE:
    case GLYNT_WEAPON_FLASH_GRENADE:
    case GLYNT_WEAPON_SMOKE_GRENADE:
    case GLYNT_WEAPON_RPG: m_fTimeSinceLastShot = 0.0f; break;
    default: break;
    }
}

void GLYNT_ServerInventory_System::DetonateSatchels()
{
    GLYNT_ServerInventory_World::Get().DetonateSatchels(m_uOwner);
}

void GLYNT_ServerInventory_System::ApplyMedikit(Tevra_Guid uPatient, s32 iMode)
{
    if (!TEVRA_VERIFY(iMode == MEDIKIT_FINAL_DOSE || iMode == MEDIKIT_STEP,
                      "Oupsy daisy. Applyuing medikit with something else than a medikit."))
        return;
    GLYNT_ServerPlayerLink* pxMedic = GLYNT_ServerPlayerLink::Find(m_uOwner);
    GLYNT_ServerPlayerLink* pxPatient = GLYNT_ServerPlayerLink::Find(uPatient);
    if (!pxMedic || !pxPatient)
    {
        Tevra_NetTransport_System::LogRemote("%s\n", "Invalid victim or medic.");
        return;
    }
    if (pxMedic->GetPlayerSkill() != PLAYER_SKILL_MEDIC)
    {
        Tevra_NetTransport_System::LogRemote("%s\n", "Someone other than a medic try to use a medikit. Cheating???");
        return;
    }
    const s32 iState = pxPatient->GetPlayerStateValue();
    if (!pxMedic->IsPlayerInPlay(false) || (iState != PLAYERSTATE_PLAYING && iState != PLAYERSTATE_CALLMEDIC))
        return;
    const Tevra_Vector_3 xMedic = pxMedic->GetNetworkPosition();
    const Tevra_Vector_3 xPatient = pxPatient->GetNetworkPosition();
    const Tevra_Vector_3 xD(xMedic.x - xPatient.x, xMedic.y - xPatient.y, xMedic.z - xPatient.z);
    if (!(xD.DotProduct(xD) <= MEDIC_RANGE_SQUARED))
    {
        Tevra_NetTransport_System::LogRemote("%s\n", "Player and Medic too far apart. Cheating?");
        return;
    }
    // The host times the syringe: steps only while it is in use, one for each tenth of the use time passed, and
    // the final dose once the whole use time has passed.
    const f32 fUseTime = GetSyringeUseTime();
    if (!(m_fUseElapsed < NEVER))
    {
        Tevra_NetTransport_System::LogRemote("%s\n", "Syringe used without being started. Cheating?");
        return;
    }
    const f32 fElapsed = m_fUseElapsed + USE_TIME_SLACK;
    if (iMode == MEDIKIT_STEP)
    {
        const u32 uAllowed = fUseTime > 0.0f ? static_cast<u32>(fElapsed * 10.0f / fUseTime) : 10u;
        if (m_uMedicSteps >= uAllowed || m_uMedicSteps >= 10)
        {
            Tevra_NetTransport_System::LogRemote("%s\n", "Syringe steps faster than its use time. Cheating?");
            return;
        }
        ++m_uMedicSteps;
    }
    else if (fElapsed < fUseTime)
    {
        Tevra_NetTransport_System::LogRemote("%s\n", "Syringe finished before its use time. Cheating?");
        return;
    }

    const bool bHostile = GLYNT_Teams::AreHostile(pxMedic->GetPlayerTeam(), pxPatient->GetPlayerTeam());
    f32 fAmount = 0.0f;
    bool bHealed = false;
    bool bRevived = false;
    bool bFinishedOff = false;
    if (iState == PLAYERSTATE_PLAYING)
    {
        if (bHostile)
        {
            // The client never sends a dose for an enemy; killing him with it would be a free silent kill.
            Tevra_NetTransport_System::LogRemote("%s\n", "Silent kill should have been prevented on client");
            return;
        }
        const f32 fHealth = pxPatient->GetPlayerHealth();
        const f32 fMax = pxPatient->GetPlayerMaxHealth();
        const f32 fRaised = fHealth + (iMode == MEDIKIT_FINAL_DOSE ? 100.0f : 10.0f);
        const f32 fNew = fRaised < fMax ? fRaised : fMax;
        if (fNew > fHealth)
        {
            pxPatient->RaisePlayerHealth(fNew);
            fAmount = fNew - fHealth;
        }
        bHealed = true;
    }
    else
    {
        if (iMode != MEDIKIT_FINAL_DOSE)
            return;
        if (bHostile)
        {
            pxPatient->RequestPlayerState(PLAYERSTATE_DYING, 0);
            bFinishedOff = true;
        }
        else
        {
            pxPatient->RequestPlayerState(PLAYERSTATE_RESPAWNING, SPAWN_TARGET_REVIVE);
            bRevived = true;
        }
        fAmount = 100.0f;
    }
    if (iMode == MEDIKIT_FINAL_DOSE)
    {
        m_fUseElapsed = NEVER;
        m_uMedicSteps = 0;
    }
    GLYNT_ServerInventory_World::Get().RecordItemStats(m_uOwner, uPatient, fAmount, bHealed, bRevived, false,
                                                      bFinishedOff);
}
