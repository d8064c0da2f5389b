#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"

#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player_Parts.h"
#include "Game/Independent/Camera/GLYNT_GameCamera.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Pickup/GLYNT_ServerEntity_Pickup.h"
#include "Game/Independent/Inventory/GLYNT_Inventory_Messages.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Properties.h"
#include "Game/Independent/Rules/GLYNT_Multiplayer_ItemSettings.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <cmath>

namespace
{
// Pickup kinds.
enum : s32
{
    PICKUP_HEALTH = 0,
    PICKUP_AMMO = 1,
    PICKUP_FLAG_A = 2,
    PICKUP_FLAG_B = 3,
    PICKUP_BALL = 4,
    PICKUP_TAG = 5,
    PICKUP_KEYCARD = 6,
    PICKUP_WEAPON = 7,
    PICKUP_INTEL = 8,
    PICKUP_NONE_9 = 9,
    PICKUP_ARMOUR = 10,
    PICKUP_NONE_11 = 11,
};

// What the host allows a player who asks for the weapon pickup he looks at: his eye (where his camera puts it for
// his posture, y down) within reach of the pickup's use point, and, beyond an arm's length, the pickup in front of
// him. A little more than the player's own machine allows (1.8 m, 45 degrees), for the view and the position the
// host holds to lag behind his.
constexpr f32 EYE_OFFSETS[] = {GLYNT_GameCamera::STANDING_EYE, GLYNT_GameCamera::CROUCHED_EYE,
                               GLYNT_GameCamera::PRONE_EYE};
constexpr f32 USE_POINT_RISE = 1.2f;
constexpr f32 SWAP_REACH = 2.5f;
constexpr f32 SWAP_ANY_DIRECTION = 1.0f;
constexpr f32 SWAP_CONE_COS = 0.5f;

// A real weapon that a hand can swap for another of its slot.
s32 SwapSlot(GLYNT_Weapon_Type eType)
{
    if (!GLYNT_IsRealWeapon(eType))
        return -1;
    const GLYNT_Weapon_Properties* pxProperties = GLYNT_Weapon_Properties::GetProperties(eType);
    if (!pxProperties)
        return -1;
    return pxProperties->m_eSlot == GLYNT_WEAPON_SLOT_PRIMARY || pxProperties->m_eSlot == GLYNT_WEAPON_SLOT_SIDEARM
               ? pxProperties->m_eSlot
               : -1;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Pickups
// ---------------------------------------------------------------------------------------------------------------

bool GLYNT_ServerEntity_Player::CanPickUp(s32 /*iPickupKind*/) const
{
    return GetHealth() > 0.0f && !IsDestroyPending() && GLYNT_GameContext::HasGameStarted() &&
           !GLYNT_GameContext::HasGameEnded() && GetInventory() &&
           m_pxPlayerState->GetStateInfo().m_fFlagPickupDelay <= 0.0f;
}

void GLYNT_ServerEntity_Player::SetPickupWeapon(GLYNT_Weapon_Type eType, u16 uRounds)
{
    m_ePickupWeapon = eType;
    m_uPickupRounds = uRounds;
}

bool GLYNT_ServerEntity_Player::PickUp(Tevra_Guid /*uPickup*/, s32 iPickupKind, s32 iFlagTeam, bool bDropped)
{
    if (!CanPickUp(iPickupKind))
        return false;
    GLYNT_PlayerStateInfo& rxInfo = m_pxPlayerState->GetStateInfo();
    switch (iPickupKind)
    {
    case PICKUP_HEALTH:
        return RestoreHealth();
    case PICKUP_AMMO:
        GLYNT_ServerPlayer_Parts::RaiseEvent(GetGuid(), GLYNT_PLAYER_EVENT_RUNNING_GAME);
        RefillAmmo();
        return true;
    case PICKUP_FLAG_A:
    case PICKUP_FLAG_B:
    {
        const s32 iTeam = GetTeam();
        if (iTeam != GLYNT_TEAM_MP_ALPHA && iTeam != GLYNT_TEAM_MP_BETA)
            return false;
        if (iFlagTeam != iTeam)
        {
            if (rxInfo.m_iCarriedItem != -1)
                return false;
            m_pxPlayerState->SetCarriedItem(iPickupKind);
            GLYNT_ServerPlayer_Parts::RaiseEvent(GetGuid(), GLYNT_PLAYER_EVENT_FLAG_TAKEN);
            return true;
        }
        // The own team's flag, away from its bay, goes home (unless the host has its players defend it instead).
        if (!bDropped || !GLYNT_Multiplayer_ItemSettings::GetReturnFlags())
            return false;
        GLYNT_ServerPlayer_Parts::RaiseEvent(GetGuid(), GLYNT_PLAYER_EVENT_FLAG_RETURNED);
        return true;
    }
    case PICKUP_BALL:
    case PICKUP_TAG:
        if (rxInfo.m_iCarriedItem != -1)
            return false;
        m_pxPlayerState->SetCarriedItem(iPickupKind);
        GLYNT_ServerPlayer_Parts::RaiseEvent(GetGuid(), iPickupKind == PICKUP_BALL ? GLYNT_PLAYER_EVENT_BALL_TAKEN : GLYNT_PLAYER_EVENT_TAG_TAKEN);
        return true;
    case PICKUP_KEYCARD:
        if (!m_xKeycards.AddKeycard(m_iPickupKeycard))
        {
            TEVRA_FAIL("Failed to pickup keycard, Are we already carrying 10?");
            return false;
        }
        GLYNT_ServerPlayer_Parts::RaiseEvent(GetGuid(), GLYNT_PLAYER_EVENT_KEYCARD);
        return true;
    case PICKUP_WEAPON:
    {
        GLYNT_ServerInventory_System* pxInventory = GetInventory();
        if (!GLYNT_IsRealWeapon(m_ePickupWeapon) || m_ePickupWeapon == pxInventory->GetCurrentWeapon())
            return false;
        if (!pxInventory->AddWeapon(m_ePickupWeapon, -1, false))
            return false;
        // The client's swap of the pickup may now claim what it held.
        pxInventory->GrantPickup(m_ePickupWeapon, m_uPickupRounds);
        u8 auData[GLYNT_InventoryPickupWeaponRecord::SIZE];
        GLYNT_InventoryPickupWeaponRecord xRecord;
        xRecord.m_uType = static_cast<u32>(m_ePickupWeapon);
        xRecord.m_uRounds = m_uPickupRounds;
        Tevra_RecordWriter xWriter(auData, sizeof(auData));
        xRecord.Write(xWriter);
        SendToOwningClient(GLYNT_MSG_INVENTORY_PICKUP_WEAPON, auData, sizeof(auData));
        GLYNT_ServerPlayer_Parts::RaiseEvent(GetGuid(), GLYNT_PLAYER_EVENT_RUNNING_GAME);
        return true;
    }
    case PICKUP_ARMOUR:
        if (m_fArmour < 1.0f)
            m_fArmour = 1.0f;
        GLYNT_ServerPlayer_Parts::RaiseEvent(GetGuid(), GLYNT_PLAYER_EVENT_ARMOUR);
        return true;
    case PICKUP_INTEL:
        // Without the player's intelligence the document stays where it lies.
        if (!GLYNT_ServerPlayer_Parts::Hooks().pfnAddIntelDocument || !GLYNT_ServerPlayer_Parts::Hooks().pfnAddIntelDocument(GetGuid()))
            return false;
        GLYNT_ServerPlayer_Parts::RaiseEvent(GetGuid(), GLYNT_PLAYER_EVENT_DOCUMENT);
        return true;
    case PICKUP_NONE_9:
    case PICKUP_NONE_11:
        return false;
    default:
        TEVRA_FAIL("Unhandled pickup type.");
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Player::FindWeaponPickupInView
//   The nearest awake weapon pickup holding the weapon that the player reaches and faces, as the host sees him.
// ---------------------------------------------------------------------------------------------------------------
GLYNT_ServerEntity_Pickup* GLYNT_ServerEntity_Player::FindWeaponPickupInView(u32 uWeaponType) const
{
    const s32 iPosture = GetPosture() < 3 ? static_cast<s32>(GetPosture()) : 0;
    Tevra_Vector_3 xEye = GetNetworkPosition();
    xEye.y += EYE_OFFSETS[iPosture];
    const Tevra_Dynamic_Object* pxBody = GetDynamicsBlock();
    const f32* const m = pxBody ? pxBody->GetOrientation().m : GetOrientation().m;
    const Tevra_Vector_3 xForward(m[2], m[5], m[8]);

    GLYNT_ServerEntity_Pickup* pxFound = nullptr;
    f32 fBest = SWAP_REACH;
    for (Tevra_HashedList<GLYNT_ServerEntity_Pickup>::Iterator xIterator(&GLYNT_ServerEntity_Pickup::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        GLYNT_ServerEntity_Pickup* pxPickup = xIterator.GetCurrent();
        if (!pxPickup || pxPickup->IsDestroyPending() || pxPickup->IsAsleep() ||
            pxPickup->GetItemType() != GLYNT_PICKUPITEM_WEAPON || pxPickup->GetWeaponType() != uWeaponType)
            continue;
        const Tevra_Vector_3 xAt = pxPickup->GetPosition();
        const Tevra_Vector_3 xDelta(xAt.x - xEye.x, xAt.y - USE_POINT_RISE - xEye.y, xAt.z - xEye.z);
        const f32 fDistance = std::sqrt(xDelta.DotProduct(xDelta));
        if (fDistance > fBest)
            continue;
        if (fDistance >= SWAP_ANY_DIRECTION && xForward.DotProduct(xDelta) / fDistance <= SWAP_CONE_COS)
            continue;
        pxFound = pxPickup;
        fBest = fDistance;
    }
    return pxFound;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Player::CheckWeaponPickupGive
//   A hand free for the weapon the player looks at: his machine gives it him (GIVE_WEAPON in the controller's
//   8-byte form) and takes the pickup as its own. The host lets the server inventory honour it only for a pickup
//   he reaches and faces, which goes; true when the message was refused here.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_Player::CheckWeaponPickupGive(const Tevra_Message& rxMessage)
{
    if (!Tevra_Network_SenderCheck::MaySpeakFor(rxMessage, GetGuid()))
        return false; // the inventory refuses it
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
    const u32 uType = xReader.ReadU32();
    xReader.Skip(4);
    GLYNT_ServerInventory_System* pxInventory = GetInventory();
    if (xReader.Failed() || !GLYNT_IsRealWeapon(uType) || !pxInventory)
        return false; // the inventory refuses it
    if (!CanPickUp(PICKUP_WEAPON) || pxInventory->GetWeaponCount() >= 2)
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "weapon pickup by a player who cannot take it");
        return true;
    }
    GLYNT_ServerEntity_Pickup* pxFound = FindWeaponPickupInView(uType);
    if (!pxFound)
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "weapon pickup with no such pickup in reach and view");
        return true;
    }
    pxInventory->GrantPickup(static_cast<GLYNT_Weapon_Type>(uType), GLYNT_InventoryPickupWeaponRecord::RANDOM_ROUNDS);
    pxFound->Take(TEVRA_GUID_UNREGISTERED, true);
    GLYNT_ServerPlayer_Parts::RaiseEvent(GetGuid(), GLYNT_PLAYER_EVENT_RUNNING_GAME);
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Player::HandleWeaponSwapRequest
//   The player's machine names only the weapon: the host finds the pickup holding it that the player can reach
//   and looks at, and checks that his hands may take it. Then the player's machine is told to take it (the swap of
//   the controlled inventory, which the server inventory honours against the grant), and the pickup takes the
//   weapon he held (every machine is told) or, when he already had that weapon, goes.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Player::HandleWeaponSwapRequest(const Tevra_Message& rxMessage)
{
    if (!Tevra_Network_SenderCheck::MaySpeakFor(rxMessage, GetGuid()))
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "weapon swap for a player of another machine");
        return;
    }
    Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
    GLYNT_InventoryPickupWeaponRecord xRequest;
    if (!xRequest.Read(xReader) || xReader.GetRemaining() != 0)
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid message size.");
        return;
    }
    GLYNT_ServerInventory_System* pxInventory = GetInventory();
    if (!CanPickUp(PICKUP_WEAPON) || !pxInventory)
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "weapon swap by a player who cannot take it");
        return;
    }

    GLYNT_ServerEntity_Pickup* pxFound = FindWeaponPickupInView(xRequest.m_uType);
    if (!pxFound)
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "weapon swap with no such pickup in reach and view");
        return;
    }

    const GLYNT_Weapon_Type eWanted = static_cast<GLYNT_Weapon_Type>(xRequest.m_uType);
    const GLYNT_Weapon_Type eHeld = pxInventory->GetCurrentWeapon();
    const bool bAlreadyHas = pxInventory->GetWeaponEntry(eWanted).usNumHeld > 0;
    if (!bAlreadyHas && (eWanted == eHeld || SwapSlot(eHeld) < 0 || SwapSlot(eHeld) != SwapSlot(eWanted)))
    {
        Tevra_Network_SenderCheck::Refuse(rxMessage, "weapon swap the player's hands cannot make");
        return;
    }

    pxInventory->GrantPickup(eWanted, GLYNT_InventoryPickupWeaponRecord::RANDOM_ROUNDS);
    GLYNT_InventoryPickupWeaponRecord xNotice;
    xNotice.m_uType = xRequest.m_uType;
    xNotice.m_uRounds = GLYNT_InventoryPickupWeaponRecord::RANDOM_ROUNDS;
    u8 auData[GLYNT_InventoryPickupWeaponRecord::SIZE];
    Tevra_RecordWriter xWriter(auData, sizeof(auData));
    xNotice.Write(xWriter);
    SendToOwningClient(GLYNT_MSG_INVENTORY_PICKUP_WEAPON, auData, sizeof(auData));
    if (bAlreadyHas)
        pxFound->Take(TEVRA_GUID_UNREGISTERED, true);
    else
        pxFound->SwapWeapon(static_cast<u32>(eHeld));
    GLYNT_ServerPlayer_Parts::RaiseEvent(GetGuid(), GLYNT_PLAYER_EVENT_RUNNING_GAME);
}
