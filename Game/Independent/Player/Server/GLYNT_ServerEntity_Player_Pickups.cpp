#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"

#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player_Parts.h"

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
        // The own team's flag, away from its bay, goes home.
        if (!bDropped)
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
