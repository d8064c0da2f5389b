/*
 * Packs the server player into the records his clients receive and sends them. The records nest:
 * the human part comes first, the player's own part follows it, and the create record opens with a
 * whole update record before its further data. SendClientUpdate sends the update and
 * WriteCreateMessage the create record. Both create a message of the exact size, fill it in place
 * and free it when filling fails, so no partly written record goes out.
 */
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"

#include "Game/Independent/Rules/GLYNT_GlobalParameters.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Player/Client/GLYNT_ClientUpdateMessage_Player.h"
#include "Game/Independent/Player/Client/GLYNT_PlayerStateRecord.h"
#include "Game/Independent/Player/Control/GLYNT_ControllerEntity_Messages.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_PosAndOriInterpolator.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

#include <algorithm>

// ---------------------------------------------------------------------------------------------------------------
// Update and create records
// ---------------------------------------------------------------------------------------------------------------

bool GLYNT_ServerEntity_Player::FillPlayerUpdate(u8* pRecord, u32 uSize) const
{
    // The size is checked before FillHumanUpdate runs, so a buffer too small for the whole player
    // record is left unwritten.
    if (!TEVRA_VERIFY(pRecord && uSize >= GLYNT_ClientUpdateMessage_Player::SIZE, "Update record too small") ||
        !FillHumanUpdate(pRecord, uSize))
        return false;
    const GLYNT_PlayerStateInfo& rxInfo = m_pxPlayerState->GetStateInfo();
    GLYNT_PlayerBits xBits;
    xBits.m_bMovingInVehicle = m_uAttachedVehicle != TEVRA_GUID_UNREGISTERED;
    xBits.m_iCarriedItem = rxInfo.m_iCarriedItem;
    xBits.m_bShock = m_fExplosionShock > 0.0f;
    xBits.m_iState = m_pxPlayerState->GetCurrentState();
    xBits.m_bOutsideMissionArea = m_iMissionAreaState != 0;
    xBits.m_iSkill = rxInfo.m_xPlayerInfo.GetSkill();
    xBits.m_iClass = rxInfo.m_xPlayerInfo.GetClass();
    xBits.m_bTalking = rxInfo.m_xPlayerInfo.GetTalk();
    xBits.m_bOutsideCoopArea = m_iCoopMissionAreaState != 0;
    u32 uBits = 0;
    xBits.Encode(uBits);
    // The writer starts behind the human part and is bounded by the update record's size, not by
    // uSize: FillCreateRecord passes a larger buffer whose tail it fills itself.
    Tevra_RecordWriter xWriter(pRecord + GLYNT_HumanUpdateRecord::SIZE,
                               GLYNT_ClientUpdateMessage_Player::SIZE - GLYNT_HumanUpdateRecord::SIZE);
    xWriter.WriteF32(m_fLeanAmount);
    xWriter.WriteF32(m_fLeanForward);
    // Only the sent value is clamped: an armour of 1.3 goes out as 1.0, while the member keeps
    // 1.3.
    xWriter.WriteF32(std::clamp(m_fArmour, 0.0f, 1.0f));
    xWriter.WriteU32(uBits);
    return !xWriter.Failed();
}

bool GLYNT_ServerEntity_Player::FillCreateRecord(u8* pRecord, u32 uSize) const
{
    if (!TEVRA_VERIFY(pRecord && uSize >= CREATE_SIZE, "Create record too small") ||
        !FillPlayerUpdate(pRecord, uSize))
        return false;
    Tevra_RecordWriter xWriter(pRecord + GLYNT_ClientUpdateMessage_Player::SIZE,
                               CREATE_SIZE - GLYNT_ClientUpdateMessage_Player::SIZE);
    WriteHumanCreateData(xWriter);
    GLYNT_PlayerStateRecord::Write(xWriter, m_pxPlayerState->GetStateInfo());
    xWriter.WriteU32(m_uAttachedVehicle);
    // The parts must fill CREATE_SIZE exactly. A part that grows makes the writer fail and one
    // that shrinks leaves bytes over; both refuse the record, so the constant has to change with
    // the layout.
    return !xWriter.Failed() && xWriter.GetRemaining() == 0;
}

void GLYNT_ServerEntity_Player::SendClientUpdate()
{
    if (!Tevra_Network::IsNetworkInitialised())
        return;
    // Breath under campaign water goes to the player's own machine when it changes.
    if (GLYNT_GameContext::GetIsCampaign() && GLYNT_GlobalParameters::IsSeaEnabled() && GetHealth() > 0.0f &&
        IsOwningClientReady(GetGuid()))
    {
        // Without a body the player counts as not walking.
        const Tevra_Dynamic_Object* pxBody = GetDynamicsBlock();
        const bool bWalking = pxBody && pxBody->HasFlag(Tevra_Dynamic_Object::FLAG_GRAVITY);
        GLYNT_ControllerEntity_Messages::SendBreathUpdate(GetGuid(), m_fAir, bWalking, m_fLastReportedAir);
    }
    // Tested after the breath report, which therefore does not wait for the next update to fall
    // due.
    if (!IsClientUpdateDue())
        return;
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, GLYNT_ClientUpdateMessage_Player::SIZE, GetClassification());
    if (!pxMessage)
        return;
    u8* pData = static_cast<u8*>(pxMessage->GetData());
    if (!FillPlayerUpdate(pData, GLYNT_ClientUpdateMessage_Player::SIZE))
    {
        Tevra_Network::FreeMessage(pxMessage);
        return;
    }
    // With internet play other machines see where the host expects the player to be by now (position at +8).
    Tevra_Vector_3 xPredicted;
    const Tevra_PosAndOriInterpolator* pxPredictor = GetPosPredictor();
    // Without samples or a prediction, the position FillHumanUpdate wrote stands.
    if (pxPredictor && pxPredictor->HasSamples() && GetPredictedPosition(xPredicted))
    {
        // Overwrites bytes 8 to 19 of the finished record, three floats of 4 bytes each. This must
        // follow FillPlayerUpdate, which would otherwise write over the prediction.
        Tevra_RecordWriter xWriter(pData + 8, 12);
        xWriter.WriteF32(xPredicted.x);
        xWriter.WriteF32(xPredicted.y);
        xWriter.WriteF32(xPredicted.z);
    }
    // Reached only with a filled record; a failure further up returns without marking the update
    // as sent.
    MarkClientUpdateSent();
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    pxMessage->SetFrom(GetGuid());
    Tevra_Network::SendToServer(pxMessage, true, true);
}

void GLYNT_ServerEntity_Player::WriteCreateMessage(Tevra_Guid uReceiver)
{
    // A campaign player shows itself only once it has been placed.
    if (GLYNT_GameContext::GetIsCampaign() &&
        (m_iCampaignSpawnState == CAMPAIGN_NEW || m_iCampaignSpawnState == CAMPAIGN_JOINED))
        return;
    if (!Tevra_Network::IsNetworkInitialised())
        return;
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(GLYNT_MSG_CLIENTCREATE, CREATE_SIZE, GetClassification());
    if (!pxMessage)
        return;
    if (!FillCreateRecord(static_cast<u8*>(pxMessage->GetData()), CREATE_SIZE))
    {
        Tevra_Network::FreeMessage(pxMessage);
        return;
    }
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    pxMessage->SetFrom(GetGuid());
    pxMessage->SetGuaranteed(true);
    // An unregistered receiver stands for all clients: the assertion reports the cost, and the
    // message still takes the general route. A named receiver gets it alone, through SendToClient.
    if (uReceiver == TEVRA_GUID_UNREGISTERED)
    {
        TEVRA_ASSERT(false, "sending guaranteed creation message to multiple clients - possible bandwidth wastage");
        Tevra_Network::SendToServer(pxMessage, true, true);
        return;
    }
    Tevra_Network::SendToClient(pxMessage, uReceiver);
}
