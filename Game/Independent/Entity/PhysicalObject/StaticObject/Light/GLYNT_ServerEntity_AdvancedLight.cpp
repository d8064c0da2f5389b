/*
 * Sends an advanced lamp's creation and state to its client halves and stores it as a versioned
 * record. Switching and create requests go to the engine's advanced light, other messages to the
 * game static object. The create message carries the animation's parameters; updates carry only
 * the lamp's state and the on switch, so a client half cannot learn its animation from updates
 * alone. The record is the version, the engine's advanced part and the lamp's part, in that order
 * for size, write and read.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Light/GLYNT_ServerEntity_AdvancedLight.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_CreateFromRecord.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Light/GLYNT_LightRecords.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

GLYNT_ServerEntity_AdvancedLight::GLYNT_ServerEntity_AdvancedLight(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_AdvancedLight), Tevra_ServerEntity_StaticObject(true, uGuid),
      Tevra_ServerEntity_DestructibleLight(uGuid), Tevra_ServerEntity_AdvancedLight(uGuid),
      GLYNT_ServerEntity_DestructibleLight(uGuid, TevraEntityClass_AdvancedLight)
{
    SetClassification(TevraEntityClass_AdvancedLight);
}

Tevra_Entity_Server* GLYNT_ServerEntity_AdvancedLight::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    return GLYNT_CreateFromRecord<GLYNT_ServerEntity_AdvancedLight>(uGuid, rxRecord);
}

bool GLYNT_ServerEntity_AdvancedLight::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "No message?"))
        return false;
    switch (pxMessage->GetMessageId())
    {
    case TEVRA_MSG_ACTIVATE:
    case TEVRA_MSG_DEACTIVATE:
    case TEVRA_MSG_REQUESTCREATE:
        return Tevra_ServerEntity_AdvancedLight::HandleMessage(pxMessage);
    default:
        // Names the static object directly, so an override in the game's destructible light is
        // passed over; Update does the same.
        return GLYNT_ServerEntity_StaticObject::HandleMessage(pxMessage);
    }
}

void GLYNT_ServerEntity_AdvancedLight::Update()
{
    Tevra_ServerEntity_AdvancedLight::Update();
    GLYNT_ServerEntity_StaticObject::Update();
}

// Shot out, the lamp goes from every machine; it has no destroyed model. The explosion went off with the damage.
void GLYNT_ServerEntity_AdvancedLight::OnDestroyed()
{
    // The physical object's reaction runs while the lamp still stands; the removal from all
    // machines comes last.
    Tevra_ServerEntity_PhysicalObject::OnDestroyed();
    DestroyAndNotifyClients();
}

void GLYNT_ServerEntity_AdvancedLight::SendClientUpdate()
{
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, GLYNT_AdvancedLight_UpdateData::SIZE, GetClassification());
    // Without a message this update is skipped quietly; the next one sent brings the whole state
    // again.
    if (!pxMessage)
        return;
    GLYNT_AdvancedLight_UpdateData xData;
    FillUpdate(xData.m_xState);
    xData.m_bOn = IsOn();
    Tevra_WriteMessageData(*pxMessage, xData);
    // An ordinary update may be lost, since a later one replaces it. The one that reports the end
    // of the lamp must arrive, or a client could keep its light burning: at health 0.5 the message
    // is not guaranteed, at 0 or below it is.
    pxMessage->SetGuaranteed(GetHealth() <= 0.0f);
    SendMessage(pxMessage, TEVRA_GUID_CLIENTENTITIES);
}

void GLYNT_ServerEntity_AdvancedLight::WriteCreateMessage(Tevra_Guid uReceiver)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_ADVANCEDLIGHT_CREATE,
                                                            GLYNT_AdvancedLight_CreateData::SIZE, GetClassification());
    if (!TEVRA_VERIFY(pxMessage, "Couldn't create CreationMessage"))
        return;
    GLYNT_AdvancedLight_CreateData xData;
    FillLightData(xData.m_xLight);
    xData.m_xAdvanced = GetAdvanced();
    xData.m_uExplosionType = GetExplosionType();
    xData.m_bAimAssistZone = IsAimAssistZone();
    Tevra_WriteMessageData(*pxMessage, xData);
    // Guaranteed because the client half is made from this message, and no update repeats the
    // parameters in it.
    pxMessage->SetGuaranteed(true);
    TEVRA_ASSERT(uReceiver != TEVRA_GUID_UNREGISTERED,
                 "sending guaranteed creation message to multiple clients - possible bandwidth wastage");
    SendToClientEntities(pxMessage, uReceiver);
}

u32 GLYNT_ServerEntity_AdvancedLight::GetChunkBufferSize() const
{
    // The 4 bytes are the s32 version. The terms follow the order of WriteChunkBuffer, and a
    // change to what is written there has to be counted here as well.
    return 4 + Tevra_ServerEntity_AdvancedLight::CHUNK_BYTES + GetLightRecordSize();
}

void GLYNT_ServerEntity_AdvancedLight::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << CURRENT_VERSION;
    Tevra_ServerEntity_AdvancedLight::WriteChunkBuffer(rxCursor);
    WriteLightRecord(rxCursor);
}

void GLYNT_ServerEntity_AdvancedLight::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    s32 iVersion = 0;
    if (!Tevra_EntityRecord::ReadVersion(rxCursor, CURRENT_VERSION, CURRENT_VERSION, iVersion, "Wrong chunk version"))
        return;
    Tevra_ServerEntity_AdvancedLight::ReadChunkBuffer(rxCursor);
    // These readers return nothing, so a refusal is asked of the stream. After one, the cursor
    // cannot be relied on to stand at the lamp's part, which is then left unread.
    if (!Tevra_EntityRecord::IsRefused(rxCursor))
        ReadLightRecord(rxCursor);
}
