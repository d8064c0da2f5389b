/*
 * Keeps a lamp on the host in step with its clients and with its stored record. FillUpdate copies
 * the light's parameters into the state that both messages carry, so a joining client and a
 * connected one are told the same thing. SendClientUpdate sends that state to the client entities,
 * while WriteCreateMessage wraps it with the explosion type and the aim-assist flag for one
 * receiver. ReadLightRecord and WriteLightRecord hold the record's layout once, for this class and
 * for kinds derived from it, and the two must change together.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Light/GLYNT_ServerEntity_DestructibleLight.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_CreateFromRecord.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Light/GLYNT_LightRecords.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

// The engine bases are virtual, so C++ runs these initialisers for them only when the lamp itself
// is the most derived class. A derived kind has to construct the virtual bases in its own
// constructor.
GLYNT_ServerEntity_DestructibleLight::GLYNT_ServerEntity_DestructibleLight(Tevra_Guid uGuid, u16 uClassification)
    : Tevra_Entity_Server(uGuid, uClassification), Tevra_ServerEntity_StaticObject(true, uGuid),
      Tevra_ServerEntity_DestructibleLight(uGuid), GLYNT_ServerEntity_StaticObject(uGuid, uClassification)
{
    // Set in the body, after all bases are built, so that the caller's class is the one that
    // stands; the engine light's constructor is given only the guid.
    SetClassification(uClassification);
}

Tevra_Entity_Server* GLYNT_ServerEntity_DestructibleLight::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    return GLYNT_CreateFromRecord<GLYNT_ServerEntity_DestructibleLight>(uGuid, rxRecord);
}

void GLYNT_ServerEntity_DestructibleLight::FillUpdate(GLYNT_Light_UpdateData& rxData) const
{
    FillLightData(rxData.m_xLight);
}

// The update that carries a health of 0 goes guaranteed: every client must put the lamp out.
void GLYNT_ServerEntity_DestructibleLight::SendClientUpdate()
{
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, GLYNT_Light_UpdateData::SIZE, GetClassification());
    // Without a message this update is dropped; the lamp's own state is untouched.
    if (!pxMessage)
        return;
    GLYNT_Light_UpdateData xData;
    FillUpdate(xData);
    Tevra_WriteMessageData(*pxMessage, xData);
    pxMessage->SetGuaranteed(GetHealth() <= 0.0f);
    SendMessage(pxMessage, TEVRA_GUID_CLIENTENTITIES);
}

void GLYNT_ServerEntity_DestructibleLight::WriteCreateMessage(Tevra_Guid uReceiver)
{
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(GLYNT_MSG_CLIENTCREATE, GLYNT_Light_CreateData::SIZE, GetClassification());
    if (!pxMessage)
        return;
    GLYNT_Light_CreateData xData;
    // The same state as an update's, nested in the create record, so a field added in FillUpdate
    // reaches both messages.
    FillUpdate(xData.m_xState);
    xData.m_uExplosionType = GetExplosionType();
    xData.m_bAimAssistZone = IsAimAssistZone();
    Tevra_WriteMessageData(*pxMessage, xData);
    pxMessage->SetGuaranteed(true);
    TEVRA_ASSERT(uReceiver != TEVRA_GUID_UNREGISTERED,
                 "sending guaranteed creation message to multiple clients - possible bandwidth wastage");
    // The create message is sent before the health test below, so the destroyed model is asked for
    // only after the client has been told of the lamp.
    SendToClientEntities(pxMessage, uReceiver);
    // A lamp shot out before this client joined shows its destroyed model at once.
    if (GetHealth() <= 0.0f)
        ReplaceWithDestroyedShape(true);
}

u32 GLYNT_ServerEntity_DestructibleLight::GetChunkBufferSize() const
{
    return GetLightRecordSize();
}

void GLYNT_ServerEntity_DestructibleLight::WriteLightRecord(Tevra_Chunk_Stream& rxCursor) const
{
    // The lambda writes the light's part at the place where ReadLightRecord's lambda reads it
    // back.
    WriteKindRecord(rxCursor, CURRENT_VERSION, [&] { GetLight().WriteChunk(rxCursor); });
}

void GLYNT_ServerEntity_DestructibleLight::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    WriteLightRecord(rxCursor);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_DestructibleLight::ReadLightRecord
//   A lamp with no model to hit (a bare light source) must not stop bullets or players.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_DestructibleLight::ReadLightRecord(Tevra_Chunk_Stream& rxCursor)
{
    // Parsed into a copy, so a refused record leaves the lamp's light parameters as they were.
    Tevra_LightParameters xLight = GetLight();
    if (!ReadKindRecord(rxCursor, CURRENT_VERSION, [&] { xLight.ReadChunk(rxCursor); }))
        return false;
    GetLight() = xLight;
    if (Tevra_Dynamic_Object* pxBlock = GetDynamicsBlock())
    {
        // An animated lamp is judged by its skin, a plain one by its shape, and 0 means none. The
        // test follows the read, so it sees the model the lamp has once its record is in.
        const bool bModel = IsAnimated() ? GetSkinID() != 0 : GetShapeID() != 0;
        pxBlock->SetFlag(Tevra_Dynamic_Object::FLAG_EXCLUDED, !bModel);
    }
    return true;
}

void GLYNT_ServerEntity_DestructibleLight::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    ReadLightRecord(rxCursor);
}
