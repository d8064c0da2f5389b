/*
 * Keeps the weapons and ammunition an actor carries on the machine that controls it, and tells the
 * server what changes. Weapons live in a table of slots and buckets that owns them; the current
 * and pending pointers refer into it. A change has two stages: Select chooses the pending weapon,
 * and PerformSwap makes it current, sends the message and waits for the acknowledgement that
 * arrives in HandleMessage. A snapshot from the server empties the table and rebuilds it through
 * AddWeapon and AddItem. Update feeds the current weapon each frame and then adjusts the spread.
 * The AI inventory adds a remembered target, attack timing and a melee test.
 */
#include "Game/Independent/Inventory/GLYNT_ControlledInventory_System.h"

#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Game/Independent/Entity/Actor/Human/GLYNT_PlayerInfo.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Inventory/GLYNT_Weapon_BulletFiringGun.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <initializer_list>

namespace
{
// Used when the constructor is given no owner, so that the methods can call m_pxOwner without a
// null check.
GLYNT_Inventory_Owner s_xNeutralOwner;

// Spread multipliers indexed by the owner's stance number; a smaller value tightens the spread.
// UpdateSpread checks the range first and uses 1.0 for a stance outside the table, so a longer
// table needs its limit there changed too.
constexpr f32 s_afPlayerStance[3] = {1.0f, 0.65f, 0.35f};
constexpr f32 s_afNPCStance[7] = {1.0f, 0.8f, 0.6f, 0.5f, 1.0f, 0.3f, 0.6f};

// The twin gun is not counted here, so the rule in Select that a mounted gun is left only by
// SWAP_MOUNT covers just these two types.
bool IsMounted(GLYNT_Weapon_Type eType)
{
    return eType == GLYNT_WEAPON_FIFTYCAL || eType == GLYNT_WEAPON_MINIGUN;
}

// Gives -1 for no weapon or one without properties. That matches no slot index, so callers can
// compare the result without a null check of their own.
s32 SlotOf(const GLYNT_Weapon* pxWeapon)
{
    return pxWeapon && pxWeapon->GetProperties() ? pxWeapon->GetProperties()->m_eSlot : -1;
}

// What is added comes from the host (collections, pick-ups, snapshots) or from the loadout: what the host should
// not have sent gets the rate-limited report of remote input, never an assertion.
void ReportHostItem(const char* pcReason)
{
    Tevra_NetTransport_System::LogRemote("inventory: %s", pcReason);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Starting equipment
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Inventory_System::FillOutFromLoadout(const GLYNT_PlayerInfo* pxInfo)
{
    // Just the count is cleared, not the weapons held; the AddWeapon calls below count primaries
    // and sidearms up from here.
    m_uWeaponCount = 0;
    // Without player info a fixed kit is handed out instead of the three loadout choices.
    if (!pxInfo)
    {
        AddWeapon(GLYNT_WEAPON_M16, -1, false);
        AddWeapon(GLYNT_WEAPON_DASHKOV12, -1, false);
        // Each call adds one satchel: the first creates the weapon in its bucket and the later
        // ones raise m_uNumHeld, as far as m_uMaxHeld allows.
        for (u32 u = 0; u < 5; ++u)
            AddWeapon(GLYNT_WEAPON_SATCHEL, 0, false);
        AddWeapon(GLYNT_WEAPON_DETONATOR, 0, false);
        return;
    }
    // A choice of 49 or 52 (or anything else that is not a real weapon) means none: it is skipped, never added.
    const s32 ePrimary = pxInfo->GetWeapon(0);
    if (GLYNT_IsRealWeapon(ePrimary))
    {
        const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(ePrimary);
        AddWeapon(ePrimary, -1, false);
        if (pxProperties->m_pxFireProperties)
        {
            const GLYNT_Weapon_FireProperties& rxFire = *pxProperties->m_pxFireProperties;
            // The magazine is part of the rounds given, so just the rest goes to the reserve: 210
            // given with a magazine of 30 adds 180. The comparison also keeps the unsigned
            // subtraction from wrapping when the magazine is the larger.
            if (pxProperties->GetAmmoType() >= 0 && rxFire.m_uAmmoGiven > rxFire.m_uMagazineSize)
                AddItem(GLYNT_INVENTORY_AMMO, pxProperties->GetAmmoType(), rxFire.m_uAmmoGiven - rxFire.m_uMagazineSize,
                        false);
            if (rxFire.m_bHasSecondaryFire)
                AddItem(GLYNT_INVENTORY_AMMO, GLYNT_AMMO_UNDERBARREL_GRENADE, GLYNT_GameContext::GetIsCampaign() ? 5 : 3,
                        false);
        }
    }
    const s32 eSecondary = pxInfo->GetWeapon(1);
    if (GLYNT_IsRealWeapon(eSecondary))
    {
        const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(eSecondary);
        AddWeapon(eSecondary, -1, false);
        // A sidearm gets reserve rounds only when it has bullet properties as well, a condition
        // the primary weapon does not have.
        if (pxProperties->m_pxBulletProperties && pxProperties->m_pxFireProperties &&
            pxProperties->GetAmmoType() >= 0)
        {
            const GLYNT_Weapon_FireProperties& rxFire = *pxProperties->m_pxFireProperties;
            if (rxFire.m_uAmmoGiven > rxFire.m_uMagazineSize)
                AddItem(GLYNT_INVENTORY_AMMO, pxProperties->GetAmmoType(), rxFire.m_uAmmoGiven - rxFire.m_uMagazineSize,
                        false);
        }
    }
    // The third choice is a carried item. How many are given depends on its type, with five as the
    // default.
    const s32 eItem = pxInfo->GetWeapon(2);
    if (!GLYNT_IsRealWeapon(eItem))
        return;
    switch (eItem)
    {
    // Satchels come with the detonator, which the player could not have chosen separately in this
    // place.
    case GLYNT_WEAPON_SATCHEL:
        AddWeapon(GLYNT_WEAPON_DETONATOR, 0, false);
        for (u32 u = 0; u < 5; ++u)
            AddWeapon(GLYNT_WEAPON_SATCHEL, 0, false);
        break;
    case GLYNT_WEAPON_AT4: AddWeapon(GLYNT_WEAPON_AT4, 1, false); break;
    // Either choice gives the syringe, so a medipack chosen as the item is not added under its own
    // type.
    case GLYNT_WEAPON_SYRINGE:
    case GLYNT_WEAPON_MEDIPACK: AddWeapon(GLYNT_WEAPON_SYRINGE, 0, false); break;
    default:
        for (u32 u = 0; u < 5; ++u)
            AddWeapon(eItem, 0, false);
        break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Construction and reset
// ---------------------------------------------------------------------------------------------------------------
GLYNT_ControlledInventory_System::GLYNT_ControlledInventory_System(Tevra_Guid uOwner, GLYNT_Inventory_Owner* pxOwner,
                                                                   f32 fCreatorFactor)
    : GLYNT_Inventory_System(uOwner), m_fCreatorFactor(fCreatorFactor), m_pxOwner(pxOwner ? pxOwner : &s_xNeutralOwner)
{
}

// The call is qualified because virtual dispatch in a destructor no longer reaches a derived
// class. Reset also calls the owner to clear the HUD overlay, so the owner has to outlive this
// inventory.
GLYNT_ControlledInventory_System::~GLYNT_ControlledInventory_System()
{
    GLYNT_ControlledInventory_System::Reset();
}

// Empties the inventory and deletes its weapons. The time of the last snapshot is left alone, so a
// snapshot older than the last one accepted is still turned away after a reset.
void GLYNT_ControlledInventory_System::Reset()
{
    SetHUDWeaponOverlay(false);
    for (u32& ruAmmo : m_auAmmosInventory)
        ruAmmo = 0;
    for (auto& rapxSlot : m_apxWeapons)
        for (GLYNT_Weapon*& rpxWeapon : rapxSlot)
        {
            delete rpxWeapon;
            rpxWeapon = nullptr;
        }
    // Both pointers refer to weapons the loop above has just deleted; the table is the owner, so
    // they are cleared and not deleted.
    m_pxCurrentWeapon = nullptr;
    m_pxPendingWeapon = nullptr;
    m_uSpecialItems = 0;
    m_xLastControlData = GLYNT_WeaponControlData();
    m_eQuickSwapType = GLYNT_NUM_REAL_WEAPONS;
    m_eRememberedType = GLYNT_NUM_REAL_WEAPONS;
    m_uReloadServerAcksPending = 0;
    // PerformSwap asserts that no acknowledgement is outstanding, so this has to be cleared before
    // ReadInventory can swap to the snapshot's weapon.
    m_bWaitingForChangeWeaponAck = false;
    m_uWeaponCount = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Counts
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_ControlledInventory_System::GetLoadedAmmo(bool bPrimary) const
{
    return m_pxCurrentWeapon ? m_pxCurrentWeapon->GetAmmoCount(bPrimary) : 0;
}

// Counts the reserve and not the rounds in the weapon, which GetLoadedAmmo gives. A negative ammo
// type has no entry in the reserve table and counts as 0.
u32 GLYNT_ControlledInventory_System::GetAmmoForCurrentWeapon() const
{
    if (!m_pxCurrentWeapon || !m_pxCurrentWeapon->GetProperties())
        return 0;
    const s32 eAmmo = m_pxCurrentWeapon->GetProperties()->GetAmmoType();
    return eAmmo >= 0 ? m_auAmmosInventory[eAmmo] : 0;
}

u32 GLYNT_ControlledInventory_System::GetAmmo(s32 eAmmoType) const
{
    if (!TEVRA_VERIFY(eAmmoType < GLYNT_NUM_AMMOS && eAmmoType >= 0, "Invalid ammo type"))
        return 0;
    return m_auAmmosInventory[eAmmoType];
}

bool GLYNT_ControlledInventory_System::Has(s32 iKind, s32 iIndex) const
{
    switch (iKind)
    {
    case GLYNT_INVENTORY_WEAPON:
    {
        const GLYNT_Weapon* pxWeapon = GLYNT_IsRealWeapon(iIndex) ? FindWeapon(iIndex) : nullptr;
        // A weapon that is its own ammunition counts while m_uNumHeld is above 0; any other counts
        // by being in the table, even with no rounds left.
        return pxWeapon && (pxWeapon->GetProperties()->GetAmmoType() != GLYNT_AMMO_SELF || pxWeapon->m_uNumHeld > 0);
    }
    case GLYNT_INVENTORY_AMMO: return iIndex >= 0 && iIndex < GLYNT_NUM_AMMOS && m_auAmmosInventory[iIndex] > 0;
    case GLYNT_INVENTORY_SPECIAL: return iIndex == 0 && m_uSpecialItems > 0;
    default: return false;
    }
}

// Returns what was held before the taking, not what was taken. Asking for 30 with 20 held asserts,
// leaves 0 and returns 20, so a caller can work out how much it really got.
u32 GLYNT_ControlledInventory_System::TakeAmmo(s32 eAmmoType, u32 uAmount)
{
    if (!TEVRA_VERIFY(eAmmoType < GLYNT_NUM_AMMOS && eAmmoType >= 0, "Invalid ammo type"))
        return 0;
    const u32 uBefore = m_auAmmosInventory[eAmmoType];
    TEVRA_ASSERT(uBefore >= uAmount, "We can't use ammo we don't have");
    m_auAmmosInventory[eAmmoType] = uBefore > uAmount ? uBefore - uAmount : 0;
    return uBefore;
}

// Adds a count of one kind of item, clamped to the most that may be held. The result is true even
// when part of the count was lost to the clamp, so it does not tell a caller that everything
// fitted.
bool GLYNT_ControlledInventory_System::AddItem(s32 iKind, s32 iIndex, u32 uCount, bool bShowInHud)
{
    if (uCount == 0)
    {
        // A count of zero is legitimate just as a HUD notice; from code that shows nothing it
        // points to a mistake in the caller.
        TEVRA_ASSERT(bShowInHud, "Why were we sent zero-collection if we don't want to display it in the HUD?");
        return false;
    }
    switch (iKind)
    {
    // For a weapon the count is the number of loaded rounds, not of weapons: one weapon is added
    // with uCount rounds in it.
    case GLYNT_INVENTORY_WEAPON: return AddWeapon(iIndex, static_cast<s32>(uCount), bShowInHud);
    case GLYNT_INVENTORY_AMMO:
    {
        const u32 uMax = GLYNT_Weapon_Properties::GetMaxHeld(iKind, iIndex);
        if (uMax == 0)
            return false;
        const u32 uNew = m_auAmmosInventory[iIndex] + uCount;
        // The second comparison catches a sum that wrapped past 32 bits, which would otherwise
        // look like a small valid count. With 90 held and a maximum of 120, adding 20 gives 110
        // and adding 40 gives 120.
        m_auAmmosInventory[iIndex] = uNew < uMax && uNew >= uCount ? uNew : uMax;
        return true;
    }
    case GLYNT_INVENTORY_SPECIAL:
    {
        const u32 uMax = GLYNT_Weapon_Properties::GetMaxHeld(iKind, iIndex);
        if (uMax == 0)
            return false;
        const u32 uNew = m_uSpecialItems + uCount;
        // Special items over the limit are reported as well as clamped, whereas surplus ammunition
        // is clamped quietly.
        if (uNew > uMax || uNew < uCount)
            ReportHostItem("Tried to collect too many items on client - server should have prevented this");
        m_uSpecialItems = uNew <= uMax && uNew >= uCount ? uNew : uMax;
        return true;
    }
    default: ReportHostItem("Invalid inventory type"); return false;
    }
}

// Adds one weapon: it stacks on a bucket of the same type, or else takes the first empty bucket of
// the type's slot. False means no weapon was placed, though its rounds may still have gone to the
// reserve.
bool GLYNT_ControlledInventory_System::AddWeapon(GLYNT_Weapon_Type eType, s32 iLoaded, bool bShowInHud)
{
    if (eType >= GLYNT_NUM_REAL_WEAPONS || eType < 0)
    {
        ReportHostItem("Invalid weapon type");
        return false;
    }
    const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(eType);
    const s32 iSlot = pxProperties->m_eSlot;
    const bool bCounts = iSlot == GLYNT_WEAPON_SLOT_PRIMARY || iSlot == GLYNT_WEAPON_SLOT_SIDEARM;
    // Salvages the loaded rounds when the weapon itself cannot be kept. Loaded counts of -1 and 0
    // add nothing, nor do weapons without a reserve ammo type.
    auto TakeJustTheAmmo = [&]() {
        if (pxProperties->GetAmmoType() >= 0 && iLoaded > 0)
            AddItem(GLYNT_INVENTORY_AMMO, pxProperties->GetAmmoType(), static_cast<u32>(iLoaded), bShowInHud);
    };
    // Kept so that the report below appears when this call raised the count, not on every later
    // call while the count is still high.
    const u32 uCountBefore = m_uWeaponCount;
    bool bPlaced = false;
    // The first empty bucket ends the search. That finds an existing weapon of the type because
    // RemoveFromBucket keeps the buckets packed; a gap in front of it would lead to a second copy.
    for (s32 iBucket = 0; iBucket < GLYNT_WEAPON_SLOT_BUCKETS && !bPlaced; ++iBucket)
    {
        GLYNT_Weapon*& rpxBucket = m_apxWeapons[iSlot][iBucket];
        if (rpxBucket && rpxBucket->GetType() == eType)
        {
            if (rpxBucket->m_uNumHeld < pxProperties->m_uMaxHeld)
            {
                ++rpxBucket->m_uNumHeld;
                if (bCounts)
                    ++m_uWeaponCount;
            }
            else
            {
                ReportHostItem("We are collecting more of a weapon than we should. I'll take just the ammo, but the "
                               "server should have sent just that");
                TakeJustTheAmmo();
            }
            bPlaced = true;
        }
        else if (!rpxBucket)
        {
            rpxBucket = GLYNT_Weapon::Create(eType, this, iLoaded);
            // The bucket now holds the null that Create returned, so it is still a valid empty
            // bucket and nothing needs undoing.
            if (!rpxBucket)
                return false;
            if (bCounts)
                ++m_uWeaponCount;
            bPlaced = true;
        }
    }
    if (!bPlaced)
    {
        ReportHostItem("No space in slot to create weapon. I'll take just the ammo, but the server should have sent "
                       "just that");
        TakeJustTheAmmo();
    }
    // Reported once, when the weapon past the most that may be held is taken.
    if (m_uWeaponCount > s_uMaxActualWeapons && m_uWeaponCount > uCountBefore)
        ReportHostItem("Too many weapons held!");

    const bool bEmptyHands = m_pxCurrentWeapon && m_pxCurrentWeapon->GetType() == GLYNT_WEAPON_EMPTYHANDS;
    // With empty hands, or with nothing held, the new weapon is drawn at once. While ReadInventory
    // is filling the table this is held back, since each swap would send a message and the
    // snapshot names the weapon to hold at the end.
    if (bEmptyHands || (!m_pxCurrentWeapon && !m_bFillingOut))
    {
        bool bChanged;
        // Empty hands and binoculars go through their own swap kinds, which also remember the
        // weapon being put away; SWAP_TYPE does not.
        if (eType == GLYNT_WEAPON_EMPTYHANDS)
            bChanged = Select(SWAP_EMPTY_HANDS, 0);
        else if (eType == GLYNT_WEAPON_BINOCULARS)
            bChanged = Select(SWAP_BINOCULARS, 0);
        else
            bChanged = Select(SWAP_TYPE, eType);
        // While an earlier change is unacknowledged the weapon stays pending and is not swapped to
        // here, because PerformSwap must not run twice without an answer between.
        if (bChanged && !m_bWaitingForChangeWeaponAck)
            PerformSwap(false);
    }
    return bPlaced;
}

// ---------------------------------------------------------------------------------------------------------------
// Finding weapons
// ---------------------------------------------------------------------------------------------------------------
GLYNT_Weapon* GLYNT_ControlledInventory_System::GetWeapon(s32 iSlot, s32 iBucket) const
{
    if (iSlot < 0 || iSlot >= GLYNT_WEAPON_SLOT_COUNT || iBucket < 0 || iBucket >= GLYNT_WEAPON_SLOT_BUCKETS)
        return nullptr;
    return m_apxWeapons[iSlot][iBucket];
}

// Looks in the type's own slot first and then through the whole table. A type that is not real
// gives null, so the remembered and quick-swap types can be passed in even when they hold
// GLYNT_NUM_REAL_WEAPONS for none.
GLYNT_Weapon* GLYNT_ControlledInventory_System::FindWeapon(GLYNT_Weapon_Type eType) const
{
    if (!GLYNT_IsRealWeapon(eType))
        return nullptr;
    const s32 iOwnSlot = GLYNT_Weapon_Properties::GetProperties(eType)->m_eSlot;
    for (s32 iBucket = 0; iBucket < GLYNT_WEAPON_SLOT_BUCKETS; ++iBucket)
        if (m_apxWeapons[iOwnSlot][iBucket] && m_apxWeapons[iOwnSlot][iBucket]->GetType() == eType)
            return m_apxWeapons[iOwnSlot][iBucket];
    for (const auto& rapxSlot : m_apxWeapons)
        for (GLYNT_Weapon* pxWeapon : rapxSlot)
            if (pxWeapon && pxWeapon->GetType() == eType)
                return pxWeapon;
    return nullptr;
}

bool GLYNT_ControlledInventory_System::FindWeaponPosition(const GLYNT_Weapon* pxWeapon, s32& riSlot,
                                                          s32& riBucket) const
{
    // Without this check a null pointer would match the first empty bucket and be reported as
    // found. On failure the outputs are left unset, so callers must test the result before using
    // them.
    if (!pxWeapon)
        return false;
    for (s32 iSlot = 0; iSlot < GLYNT_WEAPON_SLOT_COUNT; ++iSlot)
        for (s32 iBucket = 0; iBucket < GLYNT_WEAPON_SLOT_BUCKETS; ++iBucket)
            if (m_apxWeapons[iSlot][iBucket] == pxWeapon)
            {
                riSlot = iSlot;
                riBucket = iBucket;
                return true;
            }
    return false;
}

// True for a weapon that is in the table even if none of it is left to use; Has is the stricter
// test, which also looks at m_uNumHeld.
bool GLYNT_ControlledInventory_System::HoldsWeapon(GLYNT_Weapon_Type eType) const
{
    if (!TEVRA_VERIFY(eType < GLYNT_NUM_REAL_WEAPONS && eType >= 0, "Invalid weapon type"))
        return false;
    return FindWeapon(eType) != nullptr;
}

// Decides where SelectStep may stop. Choosing a slot or a type directly does not go through this
// test.
bool GLYNT_ControlledInventory_System::IsSlotUsable(s32 iSlot, s32 iBucket) const
{
    // Grenade slots are passed over when stepping, so their weapons have to be chosen by slot or
    // type.
    if (iSlot < 0 || iSlot == GLYNT_WEAPON_SLOT_FRAG || iSlot == GLYNT_WEAPON_SLOT_FLASH ||
        iSlot == GLYNT_WEAPON_SLOT_SMOKE)
        return false;
    // The detonator is skipped until a satchel has been placed, but with an external network
    // active it can be stepped to regardless.
    if (iSlot == GLYNT_WEAPON_SLOT_DETONATOR && !m_pxOwner->HasPlacedSatchel() &&
        !Tevra_Network::IsExternalNetworkActive())
        return false;
    const GLYNT_Weapon* pxWeapon = GetWeapon(iSlot, iBucket);
    if (!pxWeapon || SlotOf(pxWeapon) <= GLYNT_WEAPON_SLOT_HIDDEN)
        return false;
    // An empty gun can still be selected, since it draws on a reserve; a weapon that is its own
    // ammunition must be able to fire.
    return pxWeapon->CanFire() || pxWeapon->GetProperties()->GetAmmoType() != GLYNT_AMMO_SELF;
}

// ---------------------------------------------------------------------------------------------------------------
// Selection and swaps
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ControlledInventory_System::SelectStep(bool bForward)
{
    // Stepping starts at the pending weapon when there is one, so quick repeated presses move
    // further along instead of choosing the same neighbour each time.
    const GLYNT_Weapon* pxStart = m_pxPendingWeapon ? m_pxPendingWeapon : m_pxCurrentWeapon;
    s32 iSlot, iBucket;
    if (!TEVRA_VERIFY(FindWeaponPosition(pxStart, iSlot, iBucket), "Failed to find current weapon"))
        return false;
    const s32 iStartSlot = iSlot, iStartBucket = iBucket;
    for (;;)
    {
        if (bForward)
        {
            if (++iBucket >= GLYNT_WEAPON_SLOT_BUCKETS)
            {
                iBucket = 0;
                iSlot = (iSlot + 1) % GLYNT_WEAPON_SLOT_COUNT;
            }
        }
        else if (--iBucket < 0)
        {
            iBucket = GLYNT_WEAPON_SLOT_BUCKETS - 1;
            // Adding the count less one steps back without a negative operand for the remainder:
            // from slot 0 it goes to the last slot.
            iSlot = (iSlot + GLYNT_WEAPON_SLOT_COUNT - 1) % GLYNT_WEAPON_SLOT_COUNT;
        }
        // Tested before IsSlotUsable so that the loop ends after one full round even when no other
        // bucket is usable. The starting weapon then stays the choice.
        if (iSlot == iStartSlot && iBucket == iStartBucket)
            break;
        if (IsSlotUsable(iSlot, iBucket))
            break;
    }
    m_pxPendingWeapon = m_apxWeapons[iSlot][iBucket];
    return m_pxPendingWeapon != m_pxCurrentWeapon;
}

// Chooses m_pxPendingWeapon and keeps track of the weapon to return to. It does not swap: true
// tells the caller that the pending weapon differs from the current one and PerformSwap is due.
// The pending pointer can also be set when the result is false, to the weapon already in hand.
bool GLYNT_ControlledInventory_System::Select(s32 eKind, s32 iValue)
{
    const GLYNT_Weapon_Type eCurrent = GetCurrentWeaponType();
    // Keeps the first weapon remembered. Going from binoculars to a mounted gun therefore still
    // leads back to the weapon held before the binoculars.
    auto Remember = [&]() {
        if (m_eRememberedType == GLYNT_NUM_REAL_WEAPONS)
            m_eRememberedType = m_pxCurrentWeapon ? eCurrent : GLYNT_NUM_REAL_WEAPONS;
    };
    auto TakeRemembered = [&]() -> bool {
        GLYNT_Weapon* pxRemembered = FindWeapon(m_eRememberedType);
        // Forgotten even if the weapon is no longer held, so a stale type is not tried again on
        // the next request.
        m_eRememberedType = GLYNT_NUM_REAL_WEAPONS;
        if (!pxRemembered)
            return false;
        m_pxPendingWeapon = pxRemembered;
        return m_pxPendingWeapon != m_pxCurrentWeapon;
    };

    if (IsMounted(eCurrent))
    {
        // A mounted gun is left only by another mount request; next, previous, slot and type
        // requests are ignored while it is in use.
        if (eKind != SWAP_MOUNT)
            return false;
        if (m_eRememberedType != GLYNT_NUM_REAL_WEAPONS)
            return TakeRemembered();
    }
    else if (eCurrent == GLYNT_WEAPON_BINOCULARS && eKind != SWAP_MOUNT &&
             m_eRememberedType != GLYNT_NUM_REAL_WEAPONS)
    {
        // Any other request made with binoculars up just lowers them. SWAP_NEXT with the M16
        // remembered gives the M16, not the weapon after the binoculars, and iValue is not looked
        // at.
        return TakeRemembered();
    }

    switch (eKind)
    {
    case SWAP_SLOT:
    {
        if (!TEVRA_VERIFY(iValue >= 0 && iValue < GLYNT_WEAPON_SLOT_COUNT, "Invalid weapon slot"))
            return false;
        // Asking for the slot already in hand moves on to its next occupied bucket; asking for
        // another slot takes its first bucket.
        if (SlotOf(m_pxCurrentWeapon) == iValue)
        {
            // Starting from the last bucket makes the search begin at bucket 0 if the current
            // weapon is not found in this slot.
            s32 iBucket = GLYNT_WEAPON_SLOT_BUCKETS - 1;
            for (s32 i = 0; i < GLYNT_WEAPON_SLOT_BUCKETS; ++i)
                if (m_apxWeapons[iValue][i] == m_pxCurrentWeapon)
                    iBucket = i;
            // The count runs up to and including the number of buckets, so a weapon alone in its
            // slot comes round to itself and the result is false.
            for (s32 i = 1; i <= GLYNT_WEAPON_SLOT_BUCKETS; ++i)
            {
                GLYNT_Weapon* pxNext = m_apxWeapons[iValue][(iBucket + i) % GLYNT_WEAPON_SLOT_BUCKETS];
                if (pxNext)
                {
                    m_pxPendingWeapon = pxNext;
                    break;
                }
            }
            return m_pxPendingWeapon != m_pxCurrentWeapon;
        }
        // Looking at bucket 0 is enough because the buckets are kept packed from the front.
        if (!m_apxWeapons[iValue][0])
            return false;
        m_pxPendingWeapon = m_apxWeapons[iValue][0];
        return m_pxPendingWeapon != m_pxCurrentWeapon;
    }
    case SWAP_TYPE:
    {
        GLYNT_Weapon* pxWeapon = FindWeapon(iValue);
        // Hidden weapons cannot be chosen by type, apart from empty hands.
        if (!pxWeapon || (SlotOf(pxWeapon) == GLYNT_WEAPON_SLOT_HIDDEN && iValue != GLYNT_WEAPON_EMPTYHANDS))
            return false;
        m_pxPendingWeapon = pxWeapon;
        return m_pxPendingWeapon != m_pxCurrentWeapon;
    }
    case SWAP_BINOCULARS:
    case SWAP_EMPTY_HANDS:
    {
        GLYNT_Weapon* pxWeapon =
            FindWeapon(eKind == SWAP_BINOCULARS ? GLYNT_WEAPON_BINOCULARS : GLYNT_WEAPON_EMPTYHANDS);
        if (!pxWeapon)
            return false;
        // This overwrites what was remembered, unlike the mount case. Asking for the weapon
        // already in hand leaves the memory alone, or it would come to name the binoculars or the
        // empty hands themselves.
        if (pxWeapon != m_pxCurrentWeapon)
            m_eRememberedType = m_pxCurrentWeapon ? eCurrent : GLYNT_NUM_REAL_WEAPONS;
        m_pxPendingWeapon = pxWeapon;
        return m_pxPendingWeapon != m_pxCurrentWeapon;
    }
    case SWAP_MOUNT:
    {
        // A value outside 1 to 3 becomes the type for none, which FindWeapon does not find, so the
        // request is refused.
        const GLYNT_Weapon_Type eMount = iValue == 1   ? GLYNT_WEAPON_FIFTYCAL
                                         : iValue == 2 ? GLYNT_WEAPON_MINIGUN
                                         : iValue == 3 ? GLYNT_WEAPON_TWIN_GUN
                                                       : GLYNT_NUM_REAL_WEAPONS;
        GLYNT_Weapon* pxWeapon = FindWeapon(eMount);
        if (!pxWeapon)
            return false;
        m_pxPendingWeapon = pxWeapon;
        Remember();
        return m_pxPendingWeapon != m_pxCurrentWeapon;
    }
    case SWAP_NEXT: return SelectStep(true);
    case SWAP_PREVIOUS: return SelectStep(false);
    case SWAP_QUICK:
    {
        GLYNT_Weapon* pxWeapon = FindWeapon(m_eQuickSwapType);
        if (!pxWeapon)
            return false;
        // PerformSwap stores a quick-swap type just for a weapon above the hidden slot, so a
        // hidden one here means that rule was broken elsewhere.
        if (!TEVRA_VERIFY(SlotOf(pxWeapon) > GLYNT_WEAPON_SLOT_HIDDEN,
                          "Shouldn't have put this weapon into the quick-swap slot"))
            return false;
        m_pxPendingWeapon = pxWeapon;
        return m_pxPendingWeapon != m_pxCurrentWeapon;
    }
    case SWAP_TOGGLE_EMPTY_HANDS:
    {
        if (!m_pxCurrentWeapon)
            return false;
        // The second press brings back the weapon that the first press put away.
        if (eCurrent == GLYNT_WEAPON_EMPTYHANDS)
            return TakeRemembered();
        GLYNT_Weapon* pxHands = FindWeapon(GLYNT_WEAPON_EMPTYHANDS);
        if (!pxHands)
            return false;
        m_eRememberedType = eCurrent;
        m_pxPendingWeapon = pxHands;
        // No comparison is needed: the current weapon is known here not to be the empty hands.
        return true;
    }
    default: TEVRA_FAIL("Unhandled weapon swap type"); return false;
    }
}

// Makes the pending weapon current at once, without waiting for the server, and announces the
// change. The pending weapon must be set, and a caller that forces a swap has to clear
// m_bWaitingForChangeWeaponAck first.
void GLYNT_ControlledInventory_System::PerformSwap(bool bPickUpSwap)
{
    if (!TEVRA_VERIFY(m_pxPendingWeapon, "Shouldn't be able to perform a swap without a next weapon"))
        return;
    TEVRA_ASSERT(!IsWaitingForChangeWeaponAck(), "why are we performing swap when we're still waiting for a previous ack?");
    m_pxOwner->OnWeaponChanged(m_pxPendingWeapon->GetType());
    // Decided before the current pointer moves, since it needs the weapon being left. A swap to or
    // from a hidden weapon, or to the same weapon, keeps the earlier quick-swap type, so a moment
    // with empty hands does not lose it.
    if (!m_pxCurrentWeapon)
        m_eQuickSwapType = GLYNT_NUM_REAL_WEAPONS;
    else if (SlotOf(m_pxCurrentWeapon) > GLYNT_WEAPON_SLOT_HIDDEN && SlotOf(m_pxPendingWeapon) > GLYNT_WEAPON_SLOT_HIDDEN &&
             m_pxCurrentWeapon != m_pxPendingWeapon)
        m_eQuickSwapType = m_pxCurrentWeapon->GetType();
    m_pxCurrentWeapon = m_pxPendingWeapon;
    m_pxCurrentWeapon->SetState(GLYNT_WEAPONSTATE_DRAWING);
    // Stays set until the server's acknowledgement reaches HandleMessage, or until a reset or a
    // forced swap clears it.
    m_bWaitingForChangeWeaponAck = true;

    GLYNT_InventoryChangeWeaponRecord xRecord;
    xRecord.m_uType = static_cast<u32>(m_pxCurrentWeapon->GetType());
    xRecord.m_uPickUpSwap = bPickUpSwap ? 1 : 0;
    u8 auData[GLYNT_InventoryChangeWeaponRecord::SIZE];
    Tevra_RecordWriter xWriter(auData, sizeof(auData));
    xRecord.Write(xWriter);
    // Sent as guaranteed: if it were lost, no acknowledgement would come and the inventory would
    // go on waiting for one.
    m_pxOwner->SendToServer(m_uOwner, GLYNT_MSG_INVENTORY_CHANGE_WEAPON, auData, sizeof(auData), true);
}

// Handles the mount request in the control flags. It picks the pending weapon and starts
// holstering the current one, but does not call PerformSwap; true means that the holstering has
// begun.
bool GLYNT_ControlledInventory_System::ToggleMount(u32 uFlags)
{
    const u32 uMount = (uFlags & GLYNT_WeaponControlData::MOUNT_MASK) >> GLYNT_WeaponControlData::MOUNT_SHIFT;
    if (uMount == 0)
        return false;
    // The same request dismounts when a mounted gun is in hand and the remembered weapon is still
    // held; which mount the flags name does not matter then.
    if (m_pxCurrentWeapon && IsMounted(m_pxCurrentWeapon->GetType()) && FindWeapon(m_eRememberedType))
    {
        m_pxPendingWeapon = FindWeapon(m_eRememberedType);
        m_eRememberedType = GLYNT_NUM_REAL_WEAPONS;
    }
    else
    {
        const GLYNT_Weapon_Type eMount =
            uMount == 3 ? GLYNT_WEAPON_TWIN_GUN : (uMount == 2 ? GLYNT_WEAPON_MINIGUN : GLYNT_WEAPON_FIFTYCAL);
        GLYNT_Weapon* pxWeapon = FindWeapon(eMount);
        if (pxWeapon)
        {
            m_pxPendingWeapon = pxWeapon;
            // An earlier memory is kept, so that mounting from binoculars still leads back to the
            // weapon before them.
            if (m_eRememberedType == GLYNT_NUM_REAL_WEAPONS)
                m_eRememberedType = GetCurrentWeaponType();
        }
    }
    // Refused when there is no change to make or no weapon in hand to holster.
    if (!m_pxPendingWeapon || m_pxPendingWeapon == m_pxCurrentWeapon || !m_pxCurrentWeapon)
        return false;
    m_pxCurrentWeapon->SetState(GLYNT_WEAPONSTATE_HOLSTERING);
    return true;
}

// Closes the gap by moving the later buckets down one. AddWeapon and SWAP_SLOT rely on this
// packing. The weapon is not deleted; that is left to the caller.
void GLYNT_ControlledInventory_System::RemoveFromBucket(s32 iSlot, s32 iBucket)
{
    for (s32 i = iBucket; i + 1 < GLYNT_WEAPON_SLOT_BUCKETS; ++i)
        m_apxWeapons[iSlot][i] = m_apxWeapons[iSlot][i + 1];
    m_apxWeapons[iSlot][GLYNT_WEAPON_SLOT_BUCKETS - 1] = nullptr;
}

// Removes a weapon for good, whatever number of it is held. If it is in hand another weapon must
// be drawn first; when there is none the weapon is kept, so that the current pointer does not end
// up on freed memory.
void GLYNT_ControlledInventory_System::DestroyWeapon(GLYNT_Weapon* pxWeapon)
{
    s32 iSlot, iBucket;
    if (!TEVRA_VERIFY(FindWeaponPosition(pxWeapon, iSlot, iBucket), "We were asked to destroy a weapon that isn't ours"))
        return;
    if (pxWeapon == m_pxCurrentWeapon)
    {
        if (!Select(SWAP_NEXT, 0))
        {
            TEVRA_FAIL("We tried to delete our last weapon");
            return;
        }
        // This swap cannot wait for an earlier acknowledgement, and PerformSwap asserts that none
        // is outstanding.
        m_bWaitingForChangeWeaponAck = false;
        PerformSwap(false);
    }
    // The weapon may have been chosen without being drawn yet; left alone, the pending pointer
    // would outlive it.
    if (m_pxPendingWeapon == pxWeapon)
        m_pxPendingWeapon = m_pxCurrentWeapon;
    // All the copies held leave the count together. The subtraction is limited to the count, since
    // an unsigned value would wrap: with 1 counted and 2 held the result is 0.
    if (iSlot == GLYNT_WEAPON_SLOT_PRIMARY || iSlot == GLYNT_WEAPON_SLOT_SIDEARM)
        m_uWeaponCount -= m_uWeaponCount >= pxWeapon->m_uNumHeld ? pxWeapon->m_uNumHeld : m_uWeaponCount;
    RemoveFromBucket(iSlot, iBucket);
    // Deleted last, when neither the table nor the current or pending pointer refers to it.
    delete pxWeapon;
}

// A type not yet held replaces the current weapon in its bucket; a type already held is treated as
// ammunition, and the server is asked for the rounds that fit.
void GLYNT_ControlledInventory_System::PickUpWeapon(GLYNT_Weapon_Type eType, u16 uRounds)
{
    if (!GLYNT_IsRealWeapon(eType))
        return;
    const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(eType);
    const u32 uMagazine = pxProperties->m_pxFireProperties ? pxProperties->m_pxFireProperties->m_uMagazineSize : 0;
    const bool bRandom = uRounds == GLYNT_InventoryPickupWeaponRecord::RANDOM_ROUNDS;
    // Picks from half a magazine to a full one, both included: a magazine of 30 gives 15 to 30 and
    // one of 15 gives 7 to 15. The added 1 also keeps the divisor from being 0 when there is no
    // magazine.
    auto RandomRounds = [&]() -> u16 {
        const u32 uHalf = uMagazine / 2;
        return static_cast<u16>(uHalf + (Tevra_Random::Next() / 2) % (uMagazine - uHalf + 1));
    };
    if (GetCurrentWeaponType() != eType && !FindWeapon(eType))
    {
        const s32 iCurrentSlot = SlotOf(m_pxCurrentWeapon);
        // Just a primary weapon or a sidearm can be exchanged; with anything else in hand the
        // pick-up is ignored.
        if (iCurrentSlot != GLYNT_WEAPON_SLOT_PRIMARY && iCurrentSlot != GLYNT_WEAPON_SLOT_SIDEARM)
            return;
        // The new weapon must sit in the same bucket: only a weapon of the current one's slot can take it.
        if (pxProperties->m_eSlot != iCurrentSlot)
            return;
        s32 iSlot, iBucket;
        if (!TEVRA_VERIFY(FindWeaponPosition(m_pxCurrentWeapon, iSlot, iBucket), "Can't find current weapon"))
            return;
        if (bRandom)
            uRounds = RandomRounds();
        // The rounds come from a message, so they are limited to what the magazine holds.
        const s32 iLoaded = uRounds > uMagazine ? static_cast<s32>(uMagazine) : static_cast<s32>(uRounds);
        // Created before the table is touched, so a failure leaves the player with the old weapon.
        GLYNT_Weapon* pxNew = GLYNT_Weapon::Create(eType, this, iLoaded);
        if (!pxNew)
            return;
        GLYNT_Weapon* pxOld = m_pxCurrentWeapon;
        m_apxWeapons[iSlot][iBucket] = pxNew;
        m_pxPendingWeapon = pxNew;
        // The exchange goes ahead even if an earlier change is unacknowledged, so the flag is
        // cleared to meet PerformSwap's condition.
        m_bWaitingForChangeWeaponAck = false;
        PerformSwap(true);
        if (bRandom)
            SendReload(static_cast<u16>(iLoaded));
        // PerformSwap still reads the old weapon's slot and type through the current pointer, so
        // the deletion has to come after it.
        delete pxOld;
        return;
    }
    if (uRounds == 0)
        return;
    if (bRandom)
        uRounds = RandomRounds();
    const s32 eAmmo = pxProperties->GetAmmoType();
    if (eAmmo < 0)
        return;
    const u32 uHeld = m_auAmmosInventory[eAmmo];
    const u32 uMax = GLYNT_Weapon_Properties::GetMaxHeld(GLYNT_INVENTORY_AMMO, eAmmo);
    // Just what fits is asked for: with 100 held, a maximum of 120 and 30 rounds found, the
    // request is for 20. With the reserve already full nothing is sent.
    const u32 uWanted = uRounds + uHeld < uMax ? uRounds + uHeld : uMax;
    if (uWanted <= uHeld)
        return;
    GLYNT_InventoryItemRecord xRequest;
    xRequest.m_uKind = GLYNT_INVENTORY_AMMO;
    xRequest.m_uIndex = static_cast<u8>(eAmmo);
    xRequest.m_uCount = static_cast<u16>(uWanted - uHeld);
    u8 auData[GLYNT_InventoryItemRecord::SIZE];
    Tevra_RecordWriter xWriter(auData, sizeof(auData));
    xRequest.Write(xWriter);
    // The reserve is not raised here. It grows when a collect message from the server comes back
    // through HandleMessage.
    m_pxOwner->SendToServer(m_uOwner, GLYNT_MSG_INVENTORY_REQUEST_ITEM, auData, sizeof(auData), true);
}

// ---------------------------------------------------------------------------------------------------------------
// Messages to the server
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ControlledInventory_System::SendReload(u16 uRounds)
{
    // A counter and not a flag, because several reloads can be on their way at once; each
    // acknowledgement takes one off.
    ++m_uReloadServerAcksPending;
    u8 auData[2];
    Tevra_RecordWriter xWriter(auData, sizeof(auData));
    xWriter.WriteU16(uRounds);
    m_pxOwner->SendToServer(m_uOwner, GLYNT_MSG_INVENTORY_RELOAD, auData, sizeof(auData), true);
}

void GLYNT_ControlledInventory_System::SendSimpleMessage(u16 uMessageId, u32 uValue, bool bGuaranteed)
{
    u8 auData[4];
    Tevra_RecordWriter xWriter(auData, sizeof(auData));
    xWriter.WriteU32(uValue);
    // A value of 0 is sent as a message with no body, so the receiver gets either four bytes or
    // none and must not expect a written zero.
    m_pxOwner->SendToServer(m_uOwner, uMessageId, auData, uValue ? 4u : 0u, bGuaranteed);
}

// ---------------------------------------------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ControlledInventory_System::Update(const GLYNT_WeaponControlData& xControl, f32 fFrameTime)
{
    // The copy lets the under-water rules strip flags without changing the caller's data.
    GLYNT_WeaponControlData xCopy = xControl;
    if (m_pxCurrentWeapon && GLYNT_GlobalParameters::IsSeaEnabled() &&
        xCopy.m_xEyePosition.y > GLYNT_GlobalParameters::GetSeaHeight())
    {
        // Under water: only what works there fires, and nothing is thrown.
        const GLYNT_Weapon_FireProperties* pxFire = m_pxCurrentWeapon->GetProperties()
                                                        ? m_pxCurrentWeapon->GetProperties()->m_pxFireProperties
                                                        : nullptr;
        if (pxFire && !pxFire->m_bUsableUnderWater)
            xCopy.m_uFlags &= ~GLYNT_WeaponControlData::TRIGGER_BITS;
        xCopy.m_uFlags &= ~GLYNT_WeaponControlData::SPECIAL_MASK;
    }
    // Stored after the flags are stripped, so that GetCurrentWeaponTarget later works with what
    // the weapon was actually given.
    m_xLastControlData = xCopy;
    // Runs before the weapon's own update, so a holstering started here is already its state in
    // the same frame.
    ToggleMount(xCopy.m_uFlags);
    if (m_pxCurrentWeapon)
        m_pxCurrentWeapon->Update(xCopy, fFrameTime);
    else if (m_pxPendingWeapon)
    {
        // Having a weapon chosen but none in hand is not expected; the swap is made at once to
        // recover from it.
        TEVRA_FAIL("We have no current weapon");
        PerformSwap(false);
    }
    // Comes after the weapon's update, so the spread uses this frame's zoom and heat.
    UpdateSpread(fFrameTime);
}

// Works out a target spread from the weapon, stance, zoom, movement and heat, then moves m_fSpread
// towards it: at once when it grows, gradually when it shrinks.
void GLYNT_ControlledInventory_System::UpdateSpread(f32 fFrameTime)
{
    if (!m_pxCurrentWeapon || !m_pxCurrentWeapon->GetProperties())
        return;
    const f32 fBase = m_pxCurrentWeapon->GetBaseSpread() *
                      GLYNT_Weapon_BulletFiringGun::GetAccuracyFactor(*m_pxCurrentWeapon, true);
    s32 iStance;
    f32 fA, fB, fC;
    m_pxOwner->GetStanceAndMovement(iStance, fA, fB, fC);
    const bool bPlayer = m_pxCurrentWeapon->IsPlayerOwner();
    f32 fStance = 1.0f;
    // Players and other actors number their stances differently, so each has its own table and
    // range. A stance outside it keeps the neutral 1.0.
    if (bPlayer && iStance >= 0 && iStance < 3)
        fStance = s_afPlayerStance[iStance];
    else if (!bPlayer && iStance >= 0 && iStance < 7)
        fStance = s_afNPCStance[iStance];
    f32 fS = fStance * fA;
    const GLYNT_Weapon_AccuracyProperties& rxAccuracy = *m_pxCurrentWeapon->GetProperties()->m_pxAccuracyProperties;
    // Zooming halves the stance part. Otherwise the penalty is added after the stance scaling, so
    // crouching does not reduce it.
    if (m_pxCurrentWeapon->GetZoomFactor() > 1.0f)
        fS *= 0.5f;
    else
        fS += rxAccuracy.m_fUnzoomedPenalty;
    f32 fM;
    if (bPlayer)
    {
        const f32 fScale = rxAccuracy.m_fMovementPenalty;
        f32 fMove = fScale * fC * 0.125f;
        const f32 fLimit = fScale * 0.75f;
        // The growth is held between 0 and three quarters of the weapon's movement penalty. With a
        // penalty of 0.4 an fC of 4 adds 0.2, and from 6 upwards it stays at 0.3.
        fMove = fMove < 0.0f ? 0.0f : (fMove > fLimit ? fLimit : fMove);
        fM = 1.0f + fMove;
    }
    else
    {
        // Actors that are not players use no movement penalty: an fB of 1 gives a factor of 1, and
        // an fB of 0 gives 2.
        fM = 2.0f - fB;
    }
    const f32 fTarget = fM * fS * fBase * (1.0f + m_pxCurrentWeapon->GetHeat());
    if (fTarget > m_fSpread)
        m_fSpread = fTarget;
    else if (m_fSpread > fTarget + 0.01f)
        m_fSpread -= (m_fSpread - fTarget) * fFrameTime * 4.0f;
}

// ---------------------------------------------------------------------------------------------------------------
// Current-weapon queries
// ---------------------------------------------------------------------------------------------------------------
GLYNT_Weapon_Type GLYNT_ControlledInventory_System::GetCurrentWeaponType() const
{
    // GLYNT_NUM_REAL_WEAPONS stands for no weapon, and FindWeapon and the remembered types use the
    // same convention.
    return m_pxCurrentWeapon ? m_pxCurrentWeapon->GetType() : GLYNT_NUM_REAL_WEAPONS;
}

s32 GLYNT_ControlledInventory_System::GetCurrentWeaponState() const
{
    return m_pxCurrentWeapon ? m_pxCurrentWeapon->GetState() : GLYNT_WEAPONSTATE_IDLE;
}

f32 GLYNT_ControlledInventory_System::GetCurrentWeaponZoom() const
{
    return m_pxCurrentWeapon ? m_pxCurrentWeapon->GetZoomFactor() : 1.0f;
}

bool GLYNT_ControlledInventory_System::IsCurrentWeaponZoomed() const
{
    // The fifty-calibre gun does not count as zoomed here even while its zoom factor is above 1.
    return m_pxCurrentWeapon && m_pxCurrentWeapon->GetZoomFactor() > 1.0f &&
           m_pxCurrentWeapon->GetType() != GLYNT_WEAPON_FIFTYCAL;
}

// Empty is enough for a reload; bLowOnly widens the test to fewer than five rounds, so 4 loaded
// gives true with it and false without. The size of the magazine plays no part.
bool GLYNT_ControlledInventory_System::NeedsReload(bool bLowOnly) const
{
    if (!m_pxCurrentWeapon)
        return false;
    switch (m_pxCurrentWeapon->GetType())
    {
    case GLYNT_WEAPON_EMPTYHANDS:
    case GLYNT_WEAPON_BINOCULARS:
    case GLYNT_WEAPON_KNIFE: return false;
    default: break;
    }
    const u32 uLoaded = m_pxCurrentWeapon->GetLoadedAmmo();
    return uLoaded == 0 || (bLowOnly && uLoaded < 5);
}

// The first two outputs are filled in table order, primary slot before sidearm. Two weapons in the
// primary slot therefore take both and a sidearm goes unnamed. An output with nothing to show
// stays GLYNT_NUM_REAL_WEAPONS.
u32 GLYNT_ControlledInventory_System::GetHeldWeaponTypes(GLYNT_Weapon_Type& rePrimary, GLYNT_Weapon_Type& reSecondary,
                                                         GLYNT_Weapon_Type& reItem) const
{
    rePrimary = reSecondary = reItem = GLYNT_NUM_REAL_WEAPONS;
    for (s32 iSlot : {GLYNT_WEAPON_SLOT_PRIMARY, GLYNT_WEAPON_SLOT_SIDEARM})
        for (GLYNT_Weapon* pxWeapon : m_apxWeapons[iSlot])
        {
            if (!pxWeapon)
                continue;
            if (rePrimary == GLYNT_NUM_REAL_WEAPONS)
                rePrimary = pxWeapon->GetType();
            else if (reSecondary == GLYNT_NUM_REAL_WEAPONS)
                reSecondary = pxWeapon->GetType();
        }
    // There is no early exit, so with several weapons in the knife slot the last one is reported.
    for (GLYNT_Weapon* pxWeapon : m_apxWeapons[GLYNT_WEAPON_SLOT_KNIFE])
        if (pxWeapon)
            reItem = pxWeapon->GetType();
    // This is the running count with copies included, so it can be higher than the number of types
    // returned.
    return m_uWeaponCount;
}

// During a change it already answers for the pending weapon. NUM_GLYNT_WEAPON_FIREMODE means there
// is no mode to give, and the shotgun mode is returned as that too.
s32 GLYNT_ControlledInventory_System::GetCurrentFireMode() const
{
    const GLYNT_Weapon* pxWeapon = m_pxCurrentWeapon;
    if (pxWeapon && (pxWeapon->GetState() == GLYNT_WEAPONSTATE_SELECTING ||
                     pxWeapon->GetState() == GLYNT_WEAPONSTATE_HOLSTERING) && m_pxPendingWeapon)
        pxWeapon = m_pxPendingWeapon;
    if (!pxWeapon)
        return NUM_GLYNT_WEAPON_FIREMODE;
    const s32 eMode = pxWeapon->GetFireMode();
    return eMode == GLYNT_WEAPON_FIREMODE_SHOTGUN ? NUM_GLYNT_WEAPON_FIREMODE : eMode;
}

// Switches to the pending weapon during a change, as GetCurrentFireMode does, so the two agree.
// GetLoadedAmmo keeps to the current weapon instead.
u32 GLYNT_ControlledInventory_System::GetCurrentAmmoCount(bool bPrimary) const
{
    const GLYNT_Weapon* pxWeapon = m_pxCurrentWeapon;
    if (pxWeapon && (pxWeapon->GetState() == GLYNT_WEAPONSTATE_SELECTING ||
                     pxWeapon->GetState() == GLYNT_WEAPONSTATE_HOLSTERING) && m_pxPendingWeapon)
        pxWeapon = m_pxPendingWeapon;
    return pxWeapon ? pxWeapon->GetAmmoCount(bPrimary) : 0;
}

// With no weapon the result is false and the outputs are not written, so callers may read them
// only after a true result. The two progress queries below work the same way.
bool GLYNT_ControlledInventory_System::GetCurrentWeaponAim(bool& rbDrawing, f32& rfProgress) const
{
    return m_pxCurrentWeapon && m_pxCurrentWeapon->GetSwitchProgress(rbDrawing, rfProgress);
}

bool GLYNT_ControlledInventory_System::CurrentWeaponQuery(f32& rfProgress) const
{
    return m_pxCurrentWeapon && m_pxCurrentWeapon->GetUseProgress(rfProgress);
}

bool GLYNT_ControlledInventory_System::GetCurrentWeaponZoomProgress(f32& rfProgress) const
{
    return m_pxCurrentWeapon && m_pxCurrentWeapon->GetZoomProgress(rfProgress);
}

bool GLYNT_ControlledInventory_System::IsCurrentWeaponAimAssistReady() const
{
    return m_pxCurrentWeapon && m_pxCurrentWeapon->IsAimAssistReady();
}

bool GLYNT_ControlledInventory_System::GetCurrentWeaponControllerFlag() const
{
    const GLYNT_Weapon_Properties* pxProperties = m_pxCurrentWeapon ? m_pxCurrentWeapon->GetProperties() : nullptr;
    return pxProperties && pxProperties->m_pxFireProperties && pxProperties->m_pxFireProperties->m_bControllerFlag;
}

f32 GLYNT_ControlledInventory_System::GetCurrentWeaponAimAssistStrength() const
{
    const GLYNT_Weapon_Properties* pxProperties = m_pxCurrentWeapon ? m_pxCurrentWeapon->GetProperties() : nullptr;
    // A weapon without fire properties gets no aim assistance, the same as the class for none.
    if (!pxProperties || !pxProperties->m_pxFireProperties)
        return 0.0f;
    switch (pxProperties->m_pxFireProperties->m_iAimAssistClass)
    {
    case GLYNT_AIM_ASSIST_NONE: return 0.0f;
    case GLYNT_AIM_ASSIST_NORMAL: return 1.0f;
    case GLYNT_AIM_ASSIST_STRONG: return 2.5f;
    // A new assist class needs a case of its own; until then it asserts and gives no assistance.
    default: TEVRA_FAIL("Unhandled case"); return 0.0f;
    }
}

bool GLYNT_ControlledInventory_System::IsScopeOverlayShown(u32 uActiveCameraViews) const
{
    if (!m_pxCurrentWeapon || !m_pxCurrentWeapon->GetProperties())
        return false;
    const GLYNT_Weapon_ZoomProperties* pxZoom = m_pxCurrentWeapon->GetProperties()->m_pxZoomProperties;
    // The overlay needs exactly one active camera view, so it is not shown when several are on
    // screen.
    return m_pxCurrentWeapon->GetZoomFactor() > 1.0f && pxZoom && pxZoom->m_bScopeOverlay && uActiveCameraViews == 1;
}

bool GLYNT_ControlledInventory_System::DoesPendingWeaponHaveSecondaryFire() const
{
    const GLYNT_Weapon_Properties* pxProperties = m_pxPendingWeapon ? m_pxPendingWeapon->GetProperties() : nullptr;
    return pxProperties && pxProperties->m_pxFireProperties && pxProperties->m_pxFireProperties->m_bHasSecondaryFire;
}

bool GLYNT_ControlledInventory_System::AreCurrentAndPendingSlotted() const
{
    // A missing weapon has slot -1 and so fails the comparison; both weapons must exist and be
    // outside the hidden slot.
    return SlotOf(m_pxCurrentWeapon) > GLYNT_WEAPON_SLOT_HIDDEN && SlotOf(m_pxPendingWeapon) > GLYNT_WEAPON_SLOT_HIDDEN;
}

// True when the last of a weapon that is its own ammunition is gone and no other weapon has been
// chosen. Once another is pending this turns false, so a replacement is not asked for twice.
bool GLYNT_ControlledInventory_System::IsCurrentWeaponUsedUp() const
{
    return m_pxCurrentWeapon && m_pxCurrentWeapon == m_pxPendingWeapon && !m_pxCurrentWeapon->CanFire() &&
           m_pxCurrentWeapon->GetProperties()->GetAmmoType() == GLYNT_AMMO_SELF;
}

void GLYNT_ControlledInventory_System::UseThrownItem(GLYNT_Weapon_Type eType, u32 uCount)
{
    GLYNT_Weapon* pxWeapon = FindWeapon(eType);
    // Weapons that draw on a reserve are left alone; their rounds go through TakeAmmo.
    if (pxWeapon && pxWeapon->GetProperties()->GetAmmoType() == GLYNT_AMMO_SELF)
        pxWeapon->UseAmmo(uCount);
}

// Returns nothing: it has the weapon carry out its animation attack with the control data stored
// by the last Update.
void GLYNT_ControlledInventory_System::GetCurrentWeaponTarget()
{
    if (m_pxCurrentWeapon)
        m_pxCurrentWeapon->DoAnimationAttack(m_xLastControlData);
}

void GLYNT_ControlledInventory_System::PlayHUDWeaponAnimation(s32 iAnimation, bool bLoop)
{
    // The count of animations serves as the value for none and is not passed to the owner.
    if (iAnimation == GLYNT_NUM_WEAPON_ANIMS)
        return;
    m_pxOwner->PlayHUDWeaponAnimation(iAnimation, bLoop);
}

void GLYNT_ControlledInventory_System::SetHUDWeaponOverlay(bool bOn)
{
    m_pxOwner->SetHUDWeaponOverlay(bOn);
}

// ---------------------------------------------------------------------------------------------------------------
// The server's messages
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ControlledInventory_System::HandleMessage(Tevra_Message* pxMessage)
{
    // False is also the answer for a message id not handled here, so a caller can offer the
    // message elsewhere.
    if (!pxMessage)
        return false;
    const Tevra_Message& rxMessage = *pxMessage;
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
    switch (rxMessage.GetMessageId())
    {
    case GLYNT_MSG_INVENTORY_COLLECT_ITEM:
    {
        GLYNT_InventoryItemRecord xRecord;
        if (!xRecord.Read(xReader))
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid message size.");
        // The result is not used: a well-formed message counts as handled even when the inventory
        // could not take the item.
        AddItem(xRecord.m_uKind, xRecord.m_uIndex, xRecord.m_uCount, true);
        return true;
    }
    case GLYNT_MSG_INVENTORY_COLLECT_WEAPON:
    {
        GLYNT_InventoryCollectWeaponRecord xRecord;
        if (!xRecord.Read(xReader))
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid message size.");
        AddWeapon(static_cast<s32>(xRecord.m_uType), xRecord.m_uPrimaryLoaded, true);
        return true;
    }
    case GLYNT_MSG_INVENTORY_CHANGE_WEAPON_ACK:
        // An acknowledgement nobody waits for is refused, which leaves the swap state as it was.
        if (!m_bWaitingForChangeWeaponAck)
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "received unexpected change weapon acknowledgement");
        m_bWaitingForChangeWeaponAck = false;
        return true;
    case GLYNT_MSG_INVENTORY_RELOAD_ACK:
        // The check also keeps the unsigned counter from wrapping below 0, which would leave it
        // waiting for a huge number of reloads.
        if (m_uReloadServerAcksPending == 0)
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "received unexpected reload acknowledgement");
        --m_uReloadServerAcksPending;
        return true;
    case GLYNT_MSG_INVENTORY_RESET:
        // A snapshot sent before the last one accepted would bring back an outdated inventory, so
        // it is reported and dropped. It still counts as handled. One with the same sending time
        // is accepted.
        if (rxMessage.GetSentTime() < m_fLastSnapshotTime)
        {
            Tevra_Network_SenderCheck::Refuse(
                rxMessage, "GLYNT_ControlledInventory_System::ProcessMessageData_InventoryReset() Out Of Sync.");
            return true;
        }
        if (!ReadInventory(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize()))
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid mesage size.");
        // Recorded after a successful read, so a malformed snapshot does not cause later valid
        // ones to be taken for old.
        m_fLastSnapshotTime = rxMessage.GetSentTime();
        return true;
    case GLYNT_MSG_INVENTORY_PICKUP_WEAPON:
    {
        GLYNT_InventoryPickupWeaponRecord xRecord;
        if (!xRecord.Read(xReader))
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid message size.");
        PickUpWeapon(static_cast<s32>(xRecord.m_uType), xRecord.m_uRounds);
        return true;
    }
    default: return false;
    }
}

// Replaces the whole inventory with the server's snapshot and draws the weapon it names, which
// sends a weapon change back to the server.
bool GLYNT_ControlledInventory_System::ReadInventory(const u8* pData, u32 uSize)
{
    GLYNT_InventorySnapshot xSnapshot;
    // Read completely before anything is reset, so malformed data leaves the present inventory as
    // it is.
    if (!xSnapshot.Read(pData, uSize))
        return false;

    // Fetched now because Reset deletes the weapon that holds it.
    const s32 eFireMode = m_pxCurrentWeapon ? m_pxCurrentWeapon->GetFireMode() : NUM_GLYNT_WEAPON_FIREMODE;
    Reset();
    // Keeps AddWeapon from drawing the first weapon added while the table is still being filled.
    m_bFillingOut = true;
    for (u32 u = 0; u < xSnapshot.m_uNumWeapons; ++u)
    {
        const GLYNT_InventorySnapshot::Weapon& rxEntry = xSnapshot.m_axWeapons[u];
        // AddWeapon adds one at a time, so an entry with 3 held creates the weapon and then raises
        // its number twice; an entry with none held adds nothing.
        for (u32 uHeld = 0; uHeld < rxEntry.m_uHeld; ++uHeld)
            AddWeapon(rxEntry.m_uType, rxEntry.m_uPrimaryLoaded, false);
    }
    for (u32 u = 0; u < xSnapshot.m_uNumAmmos; ++u)
        if (xSnapshot.m_axAmmos[u].m_uCount > 0)
            AddItem(GLYNT_INVENTORY_AMMO, xSnapshot.m_axAmmos[u].m_uType, xSnapshot.m_axAmmos[u].m_uCount, false);
    if (xSnapshot.m_uNumSpecialItems && xSnapshot.m_uSpecialItemCount > 0)
        AddItem(GLYNT_INVENTORY_SPECIAL, 0, xSnapshot.m_uSpecialItemCount, false);
    m_bFillingOut = false;

    GLYNT_Weapon* pxSelected = FindWeapon(xSnapshot.m_uCurrentWeapon);
    if (pxSelected)
    {
        m_pxPendingWeapon = pxSelected;
        m_eQuickSwapType = GLYNT_NUM_REAL_WEAPONS;
        PerformSwap(false);
    }
    const GLYNT_Weapon* pxPrimary = m_apxWeapons[GLYNT_WEAPON_SLOT_PRIMARY][0];
    const GLYNT_Weapon_Type eCurrent = GetCurrentWeaponType();
    // Reset cleared the weapon to return to. With a mounted gun or binoculars in hand, the first
    // primary weapon takes that place, so leaving them has somewhere to go.
    m_eRememberedType = pxPrimary && (IsMounted(eCurrent) || eCurrent == GLYNT_WEAPON_BINOCULARS)
                            ? pxPrimary->GetType()
                            : GLYNT_NUM_REAL_WEAPONS;
    // The rebuilt weapon does not have the mode chosen before, so it is set again, provided that
    // the weapon now in hand belongs to the primary slot.
    if (eFireMode != NUM_GLYNT_WEAPON_FIREMODE && m_pxCurrentWeapon && SlotOf(m_pxCurrentWeapon) == GLYNT_WEAPON_SLOT_PRIMARY)
        m_pxCurrentWeapon->SetFireMode(eFireMode);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The AI inventory
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AIInventory_System::Update(const GLYNT_WeaponControlData& xControl, f32 fFrameTime)
{
    // A frame without a target keeps the last one, so the memory survives short gaps in the
    // control data.
    if (xControl.m_uTarget != TEVRA_GUID_UNREGISTERED)
        m_uTarget = xControl.m_uTarget;
    // Counting stops once NEVER is reached, so the time does not grow without end.
    if (m_fTimeSinceAttack < NEVER)
        m_fTimeSinceAttack += fFrameTime;
    GLYNT_ControlledInventory_System::Update(xControl, fFrameTime);
}

// For fRandom from 0 to 1 the machine gun waits 1.0 to 2.5 at first and 0.5 to 1.25 afterwards.
// The other weapons do the reverse, with 0.3 to 0.6 at first and 0.5 to 1.0 afterwards.
f32 GLYNT_AIInventory_System::GetBurstDelay(bool bFirst, f32 fRandom) const
{
    if (GetCurrentWeaponType() == GLYNT_WEAPON_NPC_M249)
        return bFirst ? 1.0f + 1.5f * fRandom : 0.5f + 0.75f * fRandom;
    return bFirst ? (fRandom + 1.0f) * 0.3f : (fRandom + 1.0f) * 0.5f;
}

// Decides whether a melee attack can reach the target and whether it should be a low one. rbLow is
// set before the distance is tested, so it means something only when the result is true.
bool GLYNT_AIInventory_System::CheckMelee(const Tevra_Vector_3& xSelf, const Tevra_Vector_3& xTarget, u32 uRandom,
                                          bool& rbLow) const
{
    const GLYNT_Weapon_Type eType = GetCurrentWeaponType();
    // This is a range in the order of the weapon enumeration: a type inserted between the two ends
    // gains melee, and moving either end changes who has it.
    if (eType < GLYNT_WEAPON_AK47 || eType > GLYNT_WEAPON_NPC_M21)
        return false;
    const f32 fDY = xTarget.y - xSelf.y;
    if (fDY > 1.0f || fDY < -0.8f)
        return false;
    // A height difference above 0.4 forces the low attack. Otherwise it happens when bits 1 and 2
    // of the random number are both clear, as in 0, 1, 8 and 9, which is one value in four.
    rbLow = fDY > 0.4f || (uRandom & 6) == 0;
    const f32 fDX = xTarget.x - xSelf.x, fDZ = xTarget.z - xSelf.z;
    // Compares squares to avoid a root: 2.25 is a reach of 1.5 measured horizontally, the height
    // having been tested above.
    return fDX * fDX + fDZ * fDZ <= 2.25f;
}

bool GLYNT_AIInventory_System::IsNotReloading() const
{
    // Having no weapon counts as not reloading, so an unarmed actor is not held up waiting for a
    // reload.
    return !GetCurrentWeapon() || GetCurrentWeapon()->GetState() != GLYNT_WEAPONSTATE_RELOADING;
}
