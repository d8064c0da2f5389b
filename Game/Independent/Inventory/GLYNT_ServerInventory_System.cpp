#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"

#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_ServerPlayerLink.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Inventory/GLYNT_Inventory_Messages.h"
#include "Game/Independent/Inventory/GLYNT_Weapon_Availability.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"
#include "Game/Independent/Inventory/GLYNT_NetworkSecurity.h"
#include "Game/Independent/Network/GLYNT_Message_Compression.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

#include <algorithm>

namespace
{
GLYNT_ServerInventory_World s_xNeutralWorld;
GLYNT_ServerInventory_World* s_pxWorld = &s_xNeutralWorld;

constexpr s32 SKILL_MEDIC = 0;
// More than any weapon's interval and window: the credit of uncounted attacks never grows past it.
constexpr f32 MAX_ATTACK_CREDIT = 8.0f;
} // namespace

GLYNT_ServerInventory_World& GLYNT_ServerInventory_World::Get()
{
    return *s_pxWorld;
}

void GLYNT_ServerInventory_World::Set(GLYNT_ServerInventory_World* pxWorld)
{
    s_pxWorld = pxWorld ? pxWorld : &s_xNeutralWorld;
}

// ---------------------------------------------------------------------------------------------------------------
// Construction and counts
// ---------------------------------------------------------------------------------------------------------------

GLYNT_ServerInventory_System::GLYNT_ServerInventory_System(Tevra_Guid uOwner) : GLYNT_Inventory_System(uOwner)
{
    for (auto& rafCredits : m_afAttackCredit)
        for (f32& rfCredit : rafCredits)
            rfCredit = MAX_ATTACK_CREDIT;
    Reset();
}

void GLYNT_ServerInventory_System::Reset()
{
    for (u16& rusCount : m_ausAmmosInventory)
        rusCount = 0;
    for (u16& rusCount : m_ausSpecialItemsInventory)
        rusCount = 0;
    for (WeaponCount& rxWeapon : m_axWeaponsInventory)
        rxWeapon = WeaponCount();
    for (u32 u = 0; u < GLYNT_NUM_REAL_WEAPONS; ++u)
    {
        m_afGrantTime[u] = 0.0f;
        m_auGrantRounds[u] = 0;
    }
    m_eCurrentWeapon = GLYNT_WEAPON_EMPTYHANDS;
    m_fLastAttackTime = -NEVER;
    m_fReloadTimer = 0.0f;
    m_fUseTimer = 0.0f;
    m_fSpecialAttackTimer = 0.0f;
    m_fTimeSinceLastShot = NEVER;
    m_fTimeSinceDetonatorSelected = NEVER;
    m_iSpecialAttackType = 0;
    m_iRefillFlag = 1;
    m_iPrimaryWeapon = -1;
    m_fUseElapsed = NEVER;
    m_uMedicSteps = 0;
    m_uWeaponCount = 0;
}

const GLYNT_ServerInventory_System::WeaponCount& GLYNT_ServerInventory_System::GetWeaponEntry(GLYNT_Weapon_Type eType) const
{
    static const WeaponCount s_xNone;
    return GLYNT_IsRealWeapon(eType) ? m_axWeaponsInventory[eType] : s_xNone;
}

u32 GLYNT_ServerInventory_System::GetLoadedAmmo(bool bPrimary) const
{
    if (!TEVRA_VERIFY(GLYNT_IsRealWeapon(m_eCurrentWeapon), "No current weapon"))
        return 0;
    const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(m_eCurrentWeapon);
    const s32 eAmmo = pxProperties ? pxProperties->GetAmmoType() : GLYNT_AMMO_NONE;
    const WeaponCount& rxWeapon = m_axWeaponsInventory[m_eCurrentWeapon];
    if (eAmmo == GLYNT_AMMO_NONE)
        return 0;
    if (eAmmo == GLYNT_AMMO_SELF)
        return rxWeapon.usNumHeld;
    return bPrimary ? rxWeapon.usPrimaryLoadedAmmo : rxWeapon.usSecondaryLoadedAmmo;
}

u32 GLYNT_ServerInventory_System::GetAmmoForCurrentWeapon() const
{
    if (!TEVRA_VERIFY(GLYNT_IsRealWeapon(m_eCurrentWeapon), "No current weapon"))
        return 0;
    const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(m_eCurrentWeapon);
    const s32 eAmmo = pxProperties ? pxProperties->GetAmmoType() : GLYNT_AMMO_NONE;
    if (eAmmo == GLYNT_AMMO_NONE)
        return 0;
    if (eAmmo == GLYNT_AMMO_SELF)
        return m_axWeaponsInventory[m_eCurrentWeapon].usNumHeld;
    return GetAmmo(eAmmo);
}

u32 GLYNT_ServerInventory_System::GetAmmo(s32 eAmmoType) const
{
    if (!TEVRA_VERIFY(eAmmoType >= 0 && eAmmoType < GLYNT_NUM_AMMOS, "invalid ammo type"))
        return 0;
    return m_ausAmmosInventory[eAmmoType];
}

u32 GLYNT_ServerInventory_System::GetCount(s32 iKind, s32 iIndex) const
{
    switch (iKind)
    {
    case GLYNT_INVENTORY_WEAPON:
        return GLYNT_IsRealWeapon(iIndex) ? m_axWeaponsInventory[iIndex].usNumHeld : 0;
    case GLYNT_INVENTORY_AMMO:
        return iIndex >= 0 && iIndex < GLYNT_NUM_AMMOS ? m_ausAmmosInventory[iIndex] : 0;
    case GLYNT_INVENTORY_SPECIAL:
        return iIndex >= 0 && iIndex < GLYNT_NUM_SPECIALITEMS ? m_ausSpecialItemsInventory[iIndex] : 0;
    default:
        return 0;
    }
}

GLYNT_InventoryTimers GLYNT_ServerInventory_System::GetTimers() const
{
    GLYNT_InventoryTimers xTimers;
    xTimers.m_bReloading = m_fReloadTimer > 0.0f;
    xTimers.m_bUsing = m_fUseTimer > 0.0f;
    xTimers.m_bAction = m_fSpecialAttackTimer > 0.0f;
    xTimers.m_iActionValue = m_iSpecialAttackType;
    return xTimers;
}

void GLYNT_ServerInventory_System::FillSnapshot(GLYNT_InventorySnapshot& rxSnapshot) const
{
    rxSnapshot = GLYNT_InventorySnapshot();
    rxSnapshot.m_uCurrentWeapon = static_cast<u8>(GLYNT_IsRealWeapon(m_eCurrentWeapon) ? m_eCurrentWeapon
                                                                                      : GLYNT_NUM_REAL_WEAPONS);
    for (s32 i = 0; i < GLYNT_NUM_REAL_WEAPONS; ++i)
    {
        const WeaponCount& rxWeapon = m_axWeaponsInventory[i];
        if (!rxWeapon.usNumHeld && !rxWeapon.usPrimaryLoadedAmmo && !rxWeapon.usSecondaryLoadedAmmo)
            continue;
        GLYNT_InventorySnapshot::Weapon& rxEntry = rxSnapshot.m_axWeapons[rxSnapshot.m_uNumWeapons++];
        rxEntry.m_uType = static_cast<u8>(i);
        rxEntry.m_uHeld = static_cast<u8>(rxWeapon.usNumHeld > 255 ? 255 : rxWeapon.usNumHeld);
        // A soldier's gun is topped up past its magazine when it runs dry; the copy holds one magazine at most.
        const u32 uMaxLoaded = GLYNT_InventorySnapshot::GetMaxLoaded(static_cast<u32>(i));
        rxEntry.m_uPrimaryLoaded = static_cast<u16>(std::min<u32>(rxWeapon.usPrimaryLoadedAmmo, uMaxLoaded));
        rxEntry.m_uSecondaryLoaded = static_cast<u16>(std::min<u32>(rxWeapon.usSecondaryLoadedAmmo, uMaxLoaded));
    }
    for (s32 i = 0; i < GLYNT_NUM_AMMOS; ++i)
    {
        if (!m_ausAmmosInventory[i])
            continue;
        GLYNT_InventorySnapshot::Ammo& rxEntry = rxSnapshot.m_axAmmos[rxSnapshot.m_uNumAmmos++];
        rxEntry.m_uType = static_cast<u8>(i);
        rxEntry.m_uCount = m_ausAmmosInventory[i];
    }
    if (m_ausSpecialItemsInventory[0])
    {
        rxSnapshot.m_uNumSpecialItems = 1;
        rxSnapshot.m_uSpecialItemCount =
            static_cast<u8>(m_ausSpecialItemsInventory[0] > 255 ? 255 : m_ausSpecialItemsInventory[0]);
    }
}

u32 GLYNT_ServerInventory_System::WriteSnapshot(u8* pBuffer, u32 uSize) const
{
    GLYNT_InventorySnapshot xSnapshot;
    FillSnapshot(xSnapshot);
    const u32 uNeeded = xSnapshot.GetSize();
    if (uNeeded > uSize || !xSnapshot.Write(pBuffer, uNeeded))
        return 0;
    return uNeeded;
}

bool GLYNT_ServerInventory_System::GiveWeapon(s32 iWeapon, u32 uRounds)
{
    if (!GLYNT_IsRealWeapon(iWeapon))
        return false;
    // A magazine is loaded and the rest of the rounds go to the weapon's ammunition: a gun holds no more than its
    // magazine, and the AI inventory that fires it is a copy of this one.
    const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(iWeapon);
    const u32 uMagazine =
        pxProperties && pxProperties->m_pxFireProperties ? pxProperties->m_pxFireProperties->m_uMagazineSize : 0;
    const s32 eAmmo = pxProperties ? pxProperties->GetAmmoType() : GLYNT_AMMO_NONE;
    const bool bSpare = uMagazine > 0 && uRounds > uMagazine && eAmmo >= 0 && eAmmo < GLYNT_NUM_AMMOS;
    const u32 uLoaded = bSpare ? uMagazine : uRounds;
    if (!AddWeapon(static_cast<GLYNT_Weapon_Type>(iWeapon), static_cast<s32>(uLoaded > 0xFFFFu ? 0xFFFFu : uLoaded),
                   false))
        return false;
    if (bSpare)
        AddItem(GLYNT_INVENTORY_AMMO, eAmmo, uRounds - uMagazine, false);
    return true;
}

bool GLYNT_ServerInventory_System::GiveItems(s32 iItem, u32 uCount)
{
    if (!GLYNT_IsRealWeapon(iItem))
        return false;
    bool bTaken = false;
    for (u32 u = 0; u < uCount; ++u)
        bTaken = AddWeapon(static_cast<GLYNT_Weapon_Type>(iItem), -1, false) || bTaken;
    return bTaken;
}

void GLYNT_ServerInventory_System::SetPrimaryWeapon(s32 iWeapon)
{
    m_iPrimaryWeapon = iWeapon;
    if (GLYNT_IsRealWeapon(iWeapon) && m_axWeaponsInventory[iWeapon].usNumHeld > 0)
        m_eCurrentWeapon = static_cast<GLYNT_Weapon_Type>(iWeapon);
}

void GLYNT_ServerInventory_System::HoldMountedWeapon(s32 iWeapon, bool bHeld)
{
    if (iWeapon != GLYNT_WEAPON_FIFTYCAL && iWeapon != GLYNT_WEAPON_MINIGUN && iWeapon != GLYNT_WEAPON_TWIN_GUN)
        return;
    WeaponCount& rxWeapon = m_axWeaponsInventory[iWeapon];
    if (!bHeld)
    {
        rxWeapon = WeaponCount();
        return;
    }
    if (rxWeapon.usNumHeld > 0)
        return;
    const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(iWeapon);
    const u32 uMagazine =
        pxProperties && pxProperties->m_pxFireProperties ? pxProperties->m_pxFireProperties->m_uMagazineSize : 0;
    rxWeapon.usNumHeld = 1;
    rxWeapon.usPrimaryLoadedAmmo = static_cast<u16>(uMagazine > 0xFFFFu ? 0xFFFFu : uMagazine);
}

bool GLYNT_ServerInventory_System::GetSlotRounds(u32 uSlot, u32& ruRounds) const
{
    if (uSlot > 1 || !GLYNT_IsRealWeapon(m_eCurrentWeapon))
        return false;
    const WeaponCount& rxWeapon = m_axWeaponsInventory[m_eCurrentWeapon];
    ruRounds = uSlot == 0 ? rxWeapon.usPrimaryLoadedAmmo : rxWeapon.usSecondaryLoadedAmmo;
    return true;
}

void GLYNT_ServerInventory_System::SetSlotRounds(u32 uSlot, u32 uRounds)
{
    if (uSlot > 1 || !GLYNT_IsRealWeapon(m_eCurrentWeapon))
        return;
    WeaponCount& rxWeapon = m_axWeaponsInventory[m_eCurrentWeapon];
    const u16 usRounds = static_cast<u16>(uRounds > 0xFFFFu ? 0xFFFFu : uRounds);
    (uSlot == 0 ? rxWeapon.usPrimaryLoadedAmmo : rxWeapon.usSecondaryLoadedAmmo) = usRounds;
}

void GLYNT_ServerInventory_System::Update(f32 fFrameTime)
{
    auto CountDown = [fFrameTime](f32& rfTimer) {
        rfTimer -= fFrameTime;
        if (!(rfTimer > 0.0f))
            rfTimer = 0.0f;
    };
    CountDown(m_fReloadTimer);
    CountDown(m_fUseTimer);
    CountDown(m_fSpecialAttackTimer);
    for (f32& rfGrant : m_afGrantTime)
        CountDown(rfGrant);
    if (m_fTimeSinceLastShot < NEVER)
        m_fTimeSinceLastShot += fFrameTime;
    if (m_fTimeSinceDetonatorSelected < NEVER)
        m_fTimeSinceDetonatorSelected += fFrameTime;
    if (m_fUseElapsed < NEVER)
        m_fUseElapsed += fFrameTime;
    for (auto& rafCredits : m_afAttackCredit)
        for (f32& rfCredit : rafCredits)
        {
            rfCredit += fFrameTime;
            if (!(rfCredit < MAX_ATTACK_CREDIT))
                rfCredit = MAX_ATTACK_CREDIT;
        }
}

// ---------------------------------------------------------------------------------------------------------------
// Adding and transfers
// ---------------------------------------------------------------------------------------------------------------

void GLYNT_ServerInventory_System::FillSilentlyFromLoadout(const GLYNT_PlayerInfo* pxInfo)
{
    m_bSilent = true;
    FillOutFromLoadout(pxInfo);
    m_bSilent = false;
}

void GLYNT_ServerInventory_System::SendToOwner(u16 uMessageId, const u8* pData, u32 uSize)
{
    if (m_bSilent)
        return;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, uSize, 0);
    if (!pxMessage)
        return;
    if (uSize)
    {
        u8* pDestination = static_cast<u8*>(pxMessage->GetData());
        for (u32 u = 0; u < uSize; ++u)
            pDestination[u] = pData[u];
    }
    pxMessage->SetTo(m_uOwner);
    pxMessage->SetFrom(m_uOwner);
    pxMessage->SetGuaranteed(true);
    Tevra_Network::SendToServer(pxMessage, true, true);
}

void GLYNT_ServerInventory_System::Reply(u16 uMessageId, const Tevra_Message& rxRequest)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, 0, 0);
    if (!pxMessage)
        return;
    pxMessage->SetTo(rxRequest.GetFrom());
    pxMessage->SetFrom(rxRequest.GetFrom());
    pxMessage->SetGuaranteed(true);
    Tevra_Network::SendToServer(pxMessage, true, true);
}

bool GLYNT_ServerInventory_System::AddItem(s32 iKind, s32 iIndex, u32 uCount, bool bShowInHud)
{
    switch (iKind)
    {
    case GLYNT_INVENTORY_WEAPON:
    {
        TEVRA_FAIL("Weapon collection should avoid coming in here if possible");
        if (!GLYNT_IsRealWeapon(iIndex))
            return false;
        const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(iIndex);
        const u32 uMagazine =
            pxProperties && pxProperties->m_pxFireProperties ? pxProperties->m_pxFireProperties->m_uMagazineSize : 0;
        WeaponCount& rxWeapon = m_axWeaponsInventory[iIndex];
        const u32 uHeld = rxWeapon.usNumHeld + uCount;
        rxWeapon.usNumHeld = static_cast<u16>(uHeld > 0xFFFFu ? 0xFFFFu : uHeld);
        rxWeapon.usPrimaryLoadedAmmo = static_cast<u16>(uCount < uMagazine ? uCount : uMagazine);
        rxWeapon.usSecondaryLoadedAmmo = 0;
        break;
    }
    case GLYNT_INVENTORY_AMMO:
    {
        if (!TEVRA_VERIFY(iIndex >= 0 && iIndex < GLYNT_NUM_AMMOS, "invalid ammo type"))
            return false;
        const u32 uMax = GLYNT_Weapon_Properties::GetMaxHeld(GLYNT_INVENTORY_AMMO, iIndex);
        const u32 uCountNow = m_ausAmmosInventory[iIndex] + static_cast<u64>(uCount) > uMax
                                  ? uMax
                                  : m_ausAmmosInventory[iIndex] + uCount;
        m_ausAmmosInventory[iIndex] = static_cast<u16>(uCountNow);
        break;
    }
    case GLYNT_INVENTORY_SPECIAL:
    {
        if (!TEVRA_VERIFY(iIndex >= 0 && iIndex < GLYNT_NUM_SPECIALITEMS, "Invalid special item type"))
            return false;
        const u64 uSum = static_cast<u64>(m_ausSpecialItemsInventory[iIndex]) + uCount;
        m_ausSpecialItemsInventory[iIndex] = static_cast<u16>(uSum > 0xFFFFu ? 0xFFFFu : uSum);
        break;
    }
    default:
        TEVRA_FAIL("Invalid inventory type");
        return false;
    }
    if (bShowInHud)
    {
        GLYNT_InventoryItemRecord xRecord;
        xRecord.m_uKind = static_cast<u8>(iKind);
        xRecord.m_uIndex = static_cast<u8>(iIndex);
        xRecord.m_uCount = static_cast<u16>(uCount > 0xFFFFu ? 0xFFFFu : uCount);
        u8 auData[GLYNT_InventoryItemRecord::SIZE];
        Tevra_RecordWriter xWriter(auData, sizeof(auData));
        xRecord.Write(xWriter);
        SendToOwner(GLYNT_MSG_INVENTORY_COLLECT_ITEM, auData, sizeof(auData));
    }
    return true;
}

// The items whose weapon holds one charge loaded from the moment it is made, whatever the rounds given (the
// satchel charge, the detonator, the claymore, the syringe and the medipack): the host counts that charge too, so
// that their first use is not refused as more than the player holds.
static bool IsOneChargeItem(GLYNT_Weapon_Type eType)
{
    return eType == GLYNT_WEAPON_SATCHEL || eType == GLYNT_WEAPON_DETONATOR || eType == GLYNT_WEAPON_CLAYMORE ||
           eType == GLYNT_WEAPON_SYRINGE || eType == GLYNT_WEAPON_MEDIPACK;
}

bool GLYNT_ServerInventory_System::AddWeapon(GLYNT_Weapon_Type eType, s32 iLoaded, bool bShowInHud)
{
    const GLYNT_Weapon_Properties* pxProperties =
        GLYNT_IsRealWeapon(eType) ? GLYNT_Weapon_Properties::GetProperties(eType) : nullptr;
    if (!TEVRA_VERIFY(pxProperties, "Invalid weapon type"))
        return false;
    const s32 eAmmo = pxProperties->GetAmmoType();
    const u32 uMagazine =
        pxProperties->m_pxFireProperties ? pxProperties->m_pxFireProperties->m_uMagazineSize : 0;
    const u32 uRounds = iLoaded < 0 ? uMagazine : static_cast<u32>(iLoaded);
    WeaponCount& rxWeapon = m_axWeaponsInventory[eType];
    if (rxWeapon.usNumHeld < pxProperties->m_uMaxHeld)
    {
        ++rxWeapon.usNumHeld;
        if (pxProperties->m_eSlot == GLYNT_WEAPON_SLOT_PRIMARY || pxProperties->m_eSlot == GLYNT_WEAPON_SLOT_SIDEARM)
            ++m_uWeaponCount;
        if (eAmmo == GLYNT_AMMO_NONE || eAmmo == GLYNT_AMMO_SELF || IsOneChargeItem(eType))
            rxWeapon.usPrimaryLoadedAmmo = 1;
        else
        {
            // Only a weapon held once keeps its own rounds; the stacked charges (satchels, claymores, medipacks)
            // share theirs.
            TEVRA_ASSERT(rxWeapon.usNumHeld == 1 || pxProperties->m_uMaxHeld > 1, "don't hold 1 instance of this weapon");
            rxWeapon.usPrimaryLoadedAmmo = static_cast<u16>(uRounds > 0xFFFFu ? 0xFFFFu : uRounds);
        }
        rxWeapon.usSecondaryLoadedAmmo = 0;
        if (bShowInHud)
        {
            GLYNT_InventoryCollectWeaponRecord xRecord;
            xRecord.m_uType = static_cast<u32>(eType);
            xRecord.m_uPrimaryLoaded = rxWeapon.usPrimaryLoadedAmmo;
            xRecord.m_uSecondaryLoaded = rxWeapon.usSecondaryLoadedAmmo;
            u8 auData[GLYNT_InventoryCollectWeaponRecord::SIZE];
            Tevra_RecordWriter xWriter(auData, sizeof(auData));
            xRecord.Write(xWriter);
            SendToOwner(GLYNT_MSG_INVENTORY_COLLECT_WEAPON, auData, sizeof(auData));
        }
        return true;
    }
    // A copy more than may be held: its rounds go to the pool.
    if (eAmmo >= 0 && eAmmo < GLYNT_NUM_AMMOS)
    {
        u32 uPool = uRounds;
        TransferAmmo(eAmmo, uPool);
        return true;
    }
    return false;
}

void GLYNT_ServerInventory_System::TransferAmmo(s32 eAmmoType, u32& ruPool)
{
    if (!TEVRA_VERIFY(eAmmoType >= 0 && eAmmoType < GLYNT_NUM_AMMOS, "invalid ammo type"))
        return;
    const u32 uBefore = m_ausAmmosInventory[eAmmoType];
    AddItem(GLYNT_INVENTORY_AMMO, eAmmoType, ruPool, true);
    const u32 uRise = m_ausAmmosInventory[eAmmoType] - uBefore;
    ruPool -= uRise < ruPool ? uRise : ruPool;
}

void GLYNT_ServerInventory_System::TransferSpecialItem(s32 iIndex, u32& ruPool)
{
    if (!TEVRA_VERIFY(iIndex >= 0 && iIndex < GLYNT_NUM_SPECIALITEMS, "Invalid special item type"))
        return;
    const u32 uBefore = m_ausSpecialItemsInventory[iIndex];
    AddItem(GLYNT_INVENTORY_SPECIAL, iIndex, ruPool, true);
    const u32 uRise = m_ausSpecialItemsInventory[iIndex] - uBefore;
    ruPool -= uRise < ruPool ? uRise : ruPool;
}

void GLYNT_ServerInventory_System::TransferWeapon(GLYNT_Weapon_Type eType, u32& ruRounds)
{
    if (!GLYNT_IsRealWeapon(eType))
        return;
    const u32 uHeldBefore = m_axWeaponsInventory[eType].usNumHeld;
    AddWeapon(eType, static_cast<s32>(ruRounds > 0x7FFFFFFFu ? 0x7FFFFFFFu : ruRounds), true);
    const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(eType);
    const s32 eAmmo = pxProperties ? pxProperties->GetAmmoType() : GLYNT_AMMO_NONE;
    if (eAmmo >= 0 && m_axWeaponsInventory[eType].usNumHeld > uHeldBefore)
        ruRounds = 0;
}

void GLYNT_ServerInventory_System::RefillFromLoadout(const GLYNT_PlayerInfo* pxInfo)
{
    if (!TEVRA_VERIFY(pxInfo, "Sanity check"))
        return;
    for (u32 uChoice = 0; uChoice < 2; ++uChoice)
    {
        const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(pxInfo->GetWeapon(uChoice));
        if (!pxProperties)
        {
            TEVRA_FAIL(uChoice == 0 ? "Couldn't get primary weapon properties" : "Couldn't get secondary weapon properties");
            continue;
        }
        if (uChoice == 1 && !pxProperties->m_pxBulletProperties)
            continue;
        const s32 eAmmo = pxProperties->GetAmmoType();
        if (eAmmo < 0 || !pxProperties->m_pxFireProperties)
            continue;
        AddItem(GLYNT_INVENTORY_AMMO, eAmmo, pxProperties->m_pxFireProperties->m_uAmmoGiven, false);
    }
    m_iRefillFlag = 1;
}

bool GLYNT_ServerInventory_System::TakeMedipack()
{
    const GLYNT_ServerPlayerLink* pxOwner = GLYNT_ServerPlayerLink::Find(m_uOwner);
    if (!TEVRA_VERIFY(pxOwner && pxOwner->GetPlayerSkill() == SKILL_MEDIC,
                      "Someone other than a medic try to use a medikit. Cheating???"))
        return false;
    const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(GLYNT_WEAPON_MEDIPACK);
    if (!pxProperties || m_axWeaponsInventory[GLYNT_WEAPON_MEDIPACK].usNumHeld >= pxProperties->m_uMaxHeld)
        return false;
    // Held medipacks count themselves; the weapon entry's held count is the number carried.
    WeaponCount& rxMedipack = m_axWeaponsInventory[GLYNT_WEAPON_MEDIPACK];
    ++rxMedipack.usNumHeld;
    rxMedipack.usPrimaryLoadedAmmo = 1;
    GLYNT_InventoryItemRecord xRecord;
    xRecord.m_uKind = GLYNT_INVENTORY_WEAPON;
    xRecord.m_uIndex = GLYNT_WEAPON_MEDIPACK;
    xRecord.m_uCount = 1;
    u8 auData[GLYNT_InventoryItemRecord::SIZE];
    Tevra_RecordWriter xWriter(auData, sizeof(auData));
    xRecord.Write(xWriter);
    SendToOwner(GLYNT_MSG_INVENTORY_COLLECT_ITEM, auData, sizeof(auData));
    return true;
}

void GLYNT_ServerInventory_System::GrantPickup(GLYNT_Weapon_Type eType, u32 uRounds)
{
    if (!GLYNT_IsRealWeapon(eType))
        return;
    m_afGrantTime[eType] = GRANT_SECONDS;
    m_auGrantRounds[eType] = uRounds;
}

bool GLYNT_ServerInventory_System::TakeGrant(GLYNT_Weapon_Type eType, u32* puRounds)
{
    if (!GLYNT_IsRealWeapon(eType) || !(m_afGrantTime[eType] > 0.0f))
        return false;
    if (puRounds)
        *puRounds = m_auGrantRounds[eType];
    m_afGrantTime[eType] = 0.0f;
    m_auGrantRounds[eType] = 0;
    return true;
}

bool GLYNT_ServerInventory_System::TakeAmmoGrant(s32 eAmmoType, u32 uAmount)
{
    // The rounds of a granted weapon of that ammunition may be asked for (the client's swap of a pickup of a weapon
    // it already holds asks for them as ammunition).
    for (s32 eType = 0; eType < GLYNT_NUM_REAL_WEAPONS; ++eType)
    {
        if (!(m_afGrantTime[eType] > 0.0f))
            continue;
        const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(eType);
        if (!pxProperties || pxProperties->GetAmmoType() != eAmmoType)
            continue;
        const u32 uRounds = m_auGrantRounds[eType];
        if (uAmount > uRounds)
            continue;
        m_afGrantTime[eType] = 0.0f;
        m_auGrantRounds[eType] = 0;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------------------------

bool GLYNT_ServerInventory_System::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "Empty message."))
        return false;
    const Tevra_Message& rxMessage = *pxMessage;
    // Whatever the route, the inventory believes only the owner's machine and the host itself.
    const u16 uId = rxMessage.GetMessageId();
    const bool bInventoryMessage = uId == GLYNT_MSG_INVENTORY_CHANGE_WEAPON || uId == GLYNT_MSG_INVENTORY_RELOAD_START ||
                                   uId == GLYNT_MSG_INVENTORY_RELOAD || uId == GLYNT_MSG_INVENTORY_ATTACK_MESSAGE ||
                                   uId == GLYNT_MSG_INVENTORY_SPECIAL_ATTACK || uId == GLYNT_MSG_INVENTORY_USE_START ||
                                   uId == GLYNT_MSG_INVENTORY_USE_STOP || uId == GLYNT_MSG_INVENTORY_REQUEST_ITEM ||
                                   uId == GLYNT_MSG_INVENTORY_GIVE_WEAPON;
    if (!bInventoryMessage)
        return false;
    if (!Tevra_Network_SenderCheck::MaySpeakFor(rxMessage, m_uOwner))
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "inventory message from a machine that does not own it");
        return true;
    }
    switch (uId)
    {
    case GLYNT_MSG_INVENTORY_CHANGE_WEAPON:
        HandleChangeWeapon(rxMessage);
        return true;
    case GLYNT_MSG_INVENTORY_RELOAD_START:
        m_fReloadTimer = RELOAD_SECONDS;
        return true;
    case GLYNT_MSG_INVENTORY_RELOAD:
        HandleReload(rxMessage);
        return true;
    case GLYNT_MSG_INVENTORY_ATTACK_MESSAGE:
        HandleAttack(pxMessage);
        return true;
    case GLYNT_MSG_INVENTORY_SPECIAL_ATTACK:
    {
        Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
        const u32 uType = xReader.ReadU32();
        if (xReader.Failed() || xReader.GetRemaining() != 0)
        {
            Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid message size.");
            return true;
        }
        m_fSpecialAttackTimer = SPECIAL_ATTACK_SECONDS;
        if (uType == 0)
        {
            Tevra_Network_SenderCheck::Refuse(rxMessage, "Why have we been told about this?");
            return true;
        }
        m_iSpecialAttackType = static_cast<s32>(uType);
        if (uType == 8 || uType == 9)
            m_fSpecialAttackTimer = KNIFE_STAB_SECONDS;
        return true;
    }
    case GLYNT_MSG_INVENTORY_USE_START:
        m_fUseTimer = USE_SECONDS;
        m_fUseElapsed = 0.0f;
        m_uMedicSteps = 0;
        return true;
    case GLYNT_MSG_INVENTORY_USE_STOP:
        m_fUseTimer = 0.0f;
        m_fUseElapsed = NEVER;
        m_uMedicSteps = 0;
        return true;
    case GLYNT_MSG_INVENTORY_REQUEST_ITEM:
        HandleRequestItem(rxMessage);
        return true;
    case GLYNT_MSG_INVENTORY_GIVE_WEAPON:
        HandleGiveWeapon(rxMessage);
        return true;
    default:
        return false;
    }
}

bool GLYNT_ServerInventory_System::HandleChangeWeapon(const Tevra_Message& rxMessage)
{
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
    GLYNT_InventoryChangeWeaponRecord xRecord;
    if (!xRecord.Read(xReader) || xReader.GetRemaining() != 0)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid message size.");
    const GLYNT_Weapon_Type eType = static_cast<GLYNT_Weapon_Type>(xRecord.m_uType);
    WeaponCount& rxNew = m_axWeaponsInventory[eType];
    if (xRecord.m_uPickUpSwap && rxNew.usNumHeld == 0)
    {
        // The swap of a pickup: only a pickup the host saw taken (or the host's own request) gives the weapon.
        u32 uRounds = 0;
        const bool bTrusted = Tevra_Network_SenderCheck::IsTrustedSource(rxMessage);
        if (bTrusted || TakeGrant(eType, &uRounds))
        {
            rxNew.usNumHeld = 1;
            if (GLYNT_IsRealWeapon(m_eCurrentWeapon) && m_eCurrentWeapon != eType &&
                m_axWeaponsInventory[m_eCurrentWeapon].usNumHeld > 0)
                --m_axWeaponsInventory[m_eCurrentWeapon].usNumHeld;
            const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(eType);
            const s32 eAmmo = pxProperties ? pxProperties->GetAmmoType() : GLYNT_AMMO_NONE;
            if (eAmmo >= 0 && eAmmo < GLYNT_NUM_AMMOS && pxProperties->m_pxFireProperties)
            {
                const u32 uGiven = pxProperties->m_pxFireProperties->m_uAmmoGiven;
                if (m_ausAmmosInventory[eAmmo] < uGiven)
                    m_ausAmmosInventory[eAmmo] = static_cast<u16>(uGiven);
            }
        }
    }
    if (rxNew.usNumHeld == 0)
        return Tevra_Network_SenderCheck::Refuse(rxMessage,
                                                 "client requested change to weapon which doesn't exist. Cheating?");
    if (eType == GLYNT_WEAPON_DETONATOR && m_eCurrentWeapon != GLYNT_WEAPON_DETONATOR)
        m_fTimeSinceDetonatorSelected = 0.0f;
    m_eCurrentWeapon = eType;
    Reply(GLYNT_MSG_INVENTORY_CHANGE_WEAPON_ACK, rxMessage);
    return true;
}

bool GLYNT_ServerInventory_System::HandleReload(const Tevra_Message& rxMessage)
{
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
    u32 uRounds = xReader.ReadU16();
    if (xReader.Failed() || xReader.GetRemaining() != 0)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid message size.");
    const GLYNT_Weapon_Properties* pxProperties =
        GLYNT_IsRealWeapon(m_eCurrentWeapon) ? GLYNT_Weapon_Properties::GetProperties(m_eCurrentWeapon) : nullptr;
    const s32 eAmmo = pxProperties ? pxProperties->GetAmmoType() : GLYNT_AMMO_NONE;
    if (eAmmo < 0 || eAmmo >= GLYNT_NUM_AMMOS)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Unusual weapon trying to reload");
    if (uRounds > m_ausAmmosInventory[eAmmo])
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "trying to reload more ammo than we've got, cheating?");
        uRounds = m_ausAmmosInventory[eAmmo];
    }
    WeaponCount& rxWeapon = m_axWeaponsInventory[m_eCurrentWeapon];
    const u32 uMagazine = pxProperties->m_pxFireProperties ? pxProperties->m_pxFireProperties->m_uMagazineSize : 0;
    const u32 uSpace = uMagazine > rxWeapon.usPrimaryLoadedAmmo ? uMagazine - rxWeapon.usPrimaryLoadedAmmo : 0;
    // The pool loses what the client took from its own, so the two stay in step.
    const u32 uLoaded = uRounds < uSpace ? uRounds : uSpace;
    m_ausAmmosInventory[eAmmo] = static_cast<u16>(m_ausAmmosInventory[eAmmo] - uRounds);
    rxWeapon.usPrimaryLoadedAmmo = static_cast<u16>(rxWeapon.usPrimaryLoadedAmmo + uLoaded);
    Reply(GLYNT_MSG_INVENTORY_RELOAD_ACK, rxMessage);
    return true;
}

bool GLYNT_ServerInventory_System::HandleRequestItem(const Tevra_Message& rxMessage)
{
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
    GLYNT_InventoryItemRecord xRecord;
    if (!xRecord.Read(xReader) || xReader.GetRemaining() != 0)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid message size.");
    if (xRecord.m_uKind != GLYNT_INVENTORY_AMMO || xRecord.m_uIndex >= GLYNT_NUM_AMMOS)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "requested item is not ammunition");
    if (!Tevra_Network_SenderCheck::IsTrustedSource(rxMessage) && !TakeAmmoGrant(xRecord.m_uIndex, xRecord.m_uCount))
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "requested ammunition no pickup gave, cheating?");
    u32 uPool = xRecord.m_uCount;
    TransferAmmo(xRecord.m_uIndex, uPool);
    return true;
}

bool GLYNT_ServerInventory_System::HandleGiveWeapon(const Tevra_Message& rxMessage)
{
    // The type, alone (4 bytes) or followed by the controller's two 0xFFFF words (8 bytes).
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
    const u32 uType = xReader.ReadU32();
    if (xReader.GetRemaining() == 4)
        xReader.Skip(4);
    if (xReader.Failed() || xReader.GetRemaining() != 0)
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid message size.");
    if (!GLYNT_IsRealWeapon(uType))
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid weapon type");
    const GLYNT_Weapon_Type eType = static_cast<GLYNT_Weapon_Type>(uType);
    u32 uRounds = 0;
    const bool bTrusted = Tevra_Network_SenderCheck::IsTrustedSource(rxMessage);
    if (!bTrusted && !TakeGrant(eType, &uRounds))
        return Tevra_Network_SenderCheck::Refuse(rxMessage, "weapon given that no pickup held, cheating?");
    if (m_uWeaponCount >= 2)
        return false;
    AddWeapon(eType, -1, true);
    GLYNT_ServerInventory_World::Get().PlaySound(GIVE_WEAPON_SOUND, 1.0f, m_uOwner);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Save data
// ---------------------------------------------------------------------------------------------------------------

void GLYNT_ServerInventory_System::SaveChunk(Tevra_RecordWriter& rxWriter) const
{
    static_assert(SAVE_BLOCK_SIZE % 2 == 0, "Odd byte written in inventory system not handled. Need padding");
    for (u16 usCount : m_ausAmmosInventory)
        rxWriter.WriteU16(usCount);
    rxWriter.WriteS32(m_eCurrentWeapon);
    rxWriter.WriteU16(m_ausSpecialItemsInventory[0]);
    for (const WeaponCount& rxWeapon : m_axWeaponsInventory)
    {
        rxWriter.WriteU16(rxWeapon.usNumHeld);
        rxWriter.WriteU16(rxWeapon.usPrimaryLoadedAmmo);
        rxWriter.WriteU16(rxWeapon.usSecondaryLoadedAmmo);
    }
    rxWriter.WriteS32(m_iRefillFlag);
    if (SAVE_BLOCK_SIZE % 4 != 0)
        rxWriter.WriteU16(0);
}

void GLYNT_ServerInventory_System::Save(Tevra_Chunk_Stream& rxStream) const
{
    u8 auBlock[(SAVE_BLOCK_SIZE + 3u) & ~3u] = {};
    Tevra_RecordWriter xWriter(auBlock, SAVE_BLOCK_SIZE);
    SaveChunk(xWriter);
    rxStream.Write(sizeof(auBlock), auBlock);
}

bool GLYNT_ServerInventory_System::Load(Tevra_Chunk_Stream& rxStream)
{
    u8 auBlock[(SAVE_BLOCK_SIZE + 3u) & ~3u];
    if (rxStream.Read(sizeof(auBlock), auBlock) != sizeof(auBlock))
        return false;
    Tevra_RecordReader xReader(auBlock, SAVE_BLOCK_SIZE);
    return LoadChunk(xReader);
}

bool GLYNT_ServerInventory_System::LoadChunk(Tevra_RecordReader& rxReader)
{
    u16 ausAmmo[GLYNT_NUM_AMMOS];
    for (u16& rusCount : ausAmmo)
        rusCount = rxReader.ReadU16();
    const s32 eCurrent = rxReader.ReadS32();
    const u16 usSpecial = rxReader.ReadU16();
    WeaponCount axWeapons[GLYNT_NUM_REAL_WEAPONS];
    for (WeaponCount& rxWeapon : axWeapons)
    {
        rxWeapon.usNumHeld = rxReader.ReadU16();
        rxWeapon.usPrimaryLoadedAmmo = rxReader.ReadU16();
        rxWeapon.usSecondaryLoadedAmmo = rxReader.ReadU16();
    }
    const s32 iRefill = rxReader.ReadS32();
    if (SAVE_BLOCK_SIZE % 4 != 0)
        rxReader.Skip(2);
    if (!Tevra_InputRefusal::Verify(!rxReader.Failed(), "inventory save block cut short"))
        return false;
    bool bValid = GLYNT_IsRealWeapon(eCurrent) && (iRefill == 0 || iRefill == 1);
    for (s32 i = 0; i < GLYNT_NUM_AMMOS && bValid; ++i)
        bValid = ausAmmo[i] <= GLYNT_Weapon_Properties::GetMaxHeld(GLYNT_INVENTORY_AMMO, i);
    for (s32 i = 0; i < GLYNT_NUM_REAL_WEAPONS && bValid; ++i)
    {
        const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(i);
        bValid = pxProperties && axWeapons[i].usNumHeld <= pxProperties->m_uMaxHeld;
    }
    if (!Tevra_InputRefusal::Verify(bValid, "inventory save block holds values an inventory cannot hold"))
        return false;
    for (s32 i = 0; i < GLYNT_NUM_AMMOS; ++i)
        m_ausAmmosInventory[i] = ausAmmo[i];
    m_eCurrentWeapon = eCurrent;
    m_ausSpecialItemsInventory[0] = usSpecial;
    m_uWeaponCount = 0;
    for (s32 i = 0; i < GLYNT_NUM_REAL_WEAPONS; ++i)
    {
        m_axWeaponsInventory[i] = axWeapons[i];
        const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(i);
        if (axWeapons[i].usNumHeld && (pxProperties->m_eSlot == GLYNT_WEAPON_SLOT_PRIMARY ||
                                       pxProperties->m_eSlot == GLYNT_WEAPON_SLOT_SIDEARM))
            m_uWeaponCount += axWeapons[i].usNumHeld;
    }
    m_iRefillFlag = iRefill;
    return true;
}
