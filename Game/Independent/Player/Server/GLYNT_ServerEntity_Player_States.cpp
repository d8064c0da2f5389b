#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"

#include "Game/Independent/Rules/GLYNT_Core_Data_GameRules.h"
#include "Game/Independent/Rules/GLYNT_InternetPlay.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Multiplayer/GLYNT_Multiplayer_SpawnSystem.h"
#include "Game/Independent/Network/GLYNT_Server.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player_Parts.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"

// ---------------------------------------------------------------------------------------------------------------
// The state machine's operations
// ---------------------------------------------------------------------------------------------------------------

void GLYNT_ServerEntity_Player::ApplyStateProperties(const GLYNT_PlayerStateProperties& rxProperties)
{
    // A player taken out of play while dying with health left dies now.
    if (rxProperties.m_bOutOfPlay && rxProperties.m_bDying && GetHealth() > 0.0f)
    {
        GLYNT_DamageRecord xRecord;
        xRecord.m_fAmount = GetHealth() + 1.0f;
        xRecord.m_uDamageType = GLYNT_DAMAGE_TYPE_IMPACT;
        xRecord.m_uAttacker = GetGuid();
        xRecord.m_xOrigin = Tevra_ServerEntity_PhysicalObject::GetPosition();
        xRecord.m_xOrigin.y -= 1.0f;
        // Straight to the body: armour does not keep a player out of play alive.
        GLYNT_ServerPlayer_Parts::DamageableForCall xOpen(*this);
        GLYNT_ServerEntity_Human::ApplyDamage(xRecord);
    }
    // The state machine applies the properties every frame: a dying player drops his things once, as he starts to
    // die, not again in each frame of his dying.
    if (rxProperties.m_bDropsItems && !m_xCurrentProperties.m_bDropsItems)
    {
        // The rules' drop-on-death options: health, then ammunition (both off in every mode so far).
        const bool bInventory = GetInventory() != nullptr;
        const GLYNT_Core_Data_GameRules& rxRules = GLYNT_GetCurrentGameRules();
        m_pxPlayerState->DropOnDeath(bInventory && rxRules.m_bOptionFlag31, bInventory && rxRules.m_bOptionFlag32);
    }
    if (m_iCampaignSpawnState != CAMPAIGN_PLACED && m_bPropertiesApplied)
    {
        if (rxProperties.m_bInPlay && !m_xCurrentProperties.m_bInPlay)
            SetHealth(GetMaxHealth());
        else if (rxProperties.m_bOutOfPlay && !m_xCurrentProperties.m_bOutOfPlay)
            SetHealth(0.0f);
    }
    SetDamageable(rxProperties.m_bPlaying);
    // Between lives the body leaves the world; in it, a dead body no longer blocks the living.
    if (Tevra_Dynamic_Object* pxBody = GetDynamicsBlock())
    {
        pxBody->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, rxProperties.m_bBetweenLives);
        if (!rxProperties.m_bBetweenLives)
            pxBody->SetFlag(Tevra_Dynamic_Object::FLAG_IGNORE_DYNAMIC, GetHealth() <= 0.0f);
    }
    m_xCurrentProperties = rxProperties;
    m_bPropertiesApplied = true;
}

void GLYNT_ServerEntity_Player::PlaceAtStartPosition()
{
    Tevra_Vector_3 xPosition = Tevra_ServerEntity_PhysicalObject::GetPosition();
    Tevra_Matrix xOrientation = GetOrientation();
    const s32 iRequest = GLYNT_Multiplayer_SpawnSystem::REQUEST_PLACE_AT_START;
    if (GLYNT_Multiplayer_SpawnSystem::GetSpawnPosition(iRequest, xPosition, xOrientation, GetGuid()) == 0)
    {
        SetPosition(xPosition);
        SetOrientation(xOrientation);
    }
}

Tevra_Message* GLYNT_ServerEntity_Player::Respawn(s32 iTarget, s32& riSpawnError, u16 uMessageId,
                                                  Tevra_Guid uDestination)
{
    Tevra_Vector_3 xPosition = Tevra_ServerEntity_PhysicalObject::GetPosition();
    Tevra_Matrix xOrientation = GetOrientation();
    const bool bCampaign = !GLYNT_GetCurrentGameRules().m_bMultiplayerRules;
    const s32 iPreviousCampaignState = m_iCampaignSpawnState;
    if (bCampaign)
    {
        switch (m_iCampaignSpawnState)
        {
        case CAMPAIGN_JOINED:
            if (GetGuid() == 1000)
                iTarget = GLYNT_Multiplayer_SpawnSystem::REQUEST_COOP_FIRST_START;
            else if (GetGuid() == 1001)
                iTarget = GLYNT_Multiplayer_SpawnSystem::REQUEST_COOP_SECOND_START;
            else
            {
                TEVRA_FAIL("More than two players in coop?");
                iTarget = GLYNT_Multiplayer_SpawnSystem::REQUEST_RANDOM_START;
            }
            break;
        case CAMPAIGN_RESTORED:
            m_iCampaignSpawnState = CAMPAIGN_PLACED;
            iTarget = -1;
            break;
        case CAMPAIGN_NEW:
        case CAMPAIGN_SPAWNED:
        case CAMPAIGN_PLACED:
        case CAMPAIGN_DIED:
            iTarget = GLYNT_Multiplayer_SpawnSystem::REQUEST_GIVEN_POSITION;
            break;
        default:
            break;
        }
    }
    if (iTarget >= 0)
    {
        const s32 iError = GLYNT_Multiplayer_SpawnSystem::GetSpawnPosition(iTarget, xPosition, xOrientation, GetGuid());
        if (iError != 0)
        {
            riSpawnError = iError;
            return nullptr;
        }
        riSpawnError = 0;
        SetPosition(xPosition);
        SetOrientation(xOrientation);
        SetHealth(GetMaxHealth());
        // A new life starts as the first did: the body armour whole again (the last one may have spent it).
        m_fArmour = 1.0f;
        m_fAir = 1.0f;
        m_fExplosionShock = 0.0f;
        m_fPreviousVerticalSpeed = 0.0f;
        m_iMissionAreaState = 0;
        m_fMissionAreaTimer = 0.0f;
        SetVehicleAttachedTo(TEVRA_GUID_UNREGISTERED);
        SetLoadout(GLYNT_NUM_REAL_WEAPONS);
        m_pxPlayerState->EndCarriedItem();
        m_iCampaignSpawnState = CAMPAIGN_SPAWNED;
        m_iLeanAction = LEAN_ACTION_NONE;
        m_fLeanAmount = 0.0f;
        m_fLeanForward = 0.0f;
        SetLean(0.0f, 0.0f);
        // The command layer starts again from the placement (with internet play the commands move the body).
        if (IsInternetPlay())
            ResetInternetPlay();
    }
    // A campaign level is saved once its players have all been placed for the first time. Only the host's own
    // players take part: a co-operative game over the network is not saved this way, and goes on unsaved.
    if (bCampaign && iPreviousCampaignState == CAMPAIGN_JOINED && m_iCampaignSpawnState == CAMPAIGN_SPAWNED &&
        !Tevra_Network::IsExternalNetworkActive() && AreLocalPlayersSpawned())
        GLYNT_Server::RequestCheckpointSave(true);
    if (uMessageId == 0 || !Tevra_Network::IsNetworkInitialised())
        return nullptr;

    GLYNT_InventorySnapshot xSnapshot;
    const u32 uSnapshot = GetInventorySnapshot(xSnapshot) ? xSnapshot.GetSize() : 0;
    const u32 uSize = 12 + 16 + 4 + uSnapshot;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, uSize, GetClassification());
    if (!pxMessage)
        return nullptr;
    u8* pData = static_cast<u8*>(pxMessage->GetData());
    Tevra_RecordWriter xWriter(pData, uSize);
    xWriter.WriteF32(xPosition.x);
    xWriter.WriteF32(xPosition.y);
    xWriter.WriteF32(xPosition.z);
    Tevra_Quat xQuat;
    xQuat.FromMatrix(xOrientation);
    xWriter.WriteF32(xQuat.x);
    xWriter.WriteF32(xQuat.y);
    xWriter.WriteF32(xQuat.z);
    xWriter.WriteF32(xQuat.w);
    xWriter.WriteU16(static_cast<u16>(uSnapshot));
    xWriter.WriteU16(static_cast<u16>((GetPosture() & 3u) | ((m_uFlags & FLAG_CLIENT) ? 4u : 0u)));
    if (uSnapshot && !xSnapshot.Write(pData + xWriter.GetPosition(), uSnapshot))
        xWriter.Fail();
    if (xWriter.Failed())
    {
        Tevra_Network::FreeMessage(pxMessage);
        return nullptr;
    }
    pxMessage->SetTo(uDestination);
    pxMessage->SetFrom(GetGuid());
    pxMessage->SetGuaranteed(true);
    return pxMessage;
}

bool GLYNT_ServerEntity_Player::AreLocalPlayersSpawned()
{
    if (!Tevra_Network::IsNetworkInitialised())
        return false;
    const u32 uCount = Tevra_Network::GetMachinePlayerCount(0);
    for (u32 u = 0; u < uCount; ++u)
    {
        const GLYNT_ServerEntity_Player* pxPlayer = FindPlayer(Tevra_Network::GetMachinePlayer(0, u));
        if (!pxPlayer || (pxPlayer->m_iCampaignSpawnState != CAMPAIGN_SPAWNED &&
                          pxPlayer->m_iCampaignSpawnState != CAMPAIGN_PLACED))
            return false;
    }
    return uCount > 0;
}
