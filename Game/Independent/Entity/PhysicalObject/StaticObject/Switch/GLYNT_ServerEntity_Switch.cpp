/*
 * Joins the engine's switch with the game's static object on the host. Incoming messages are split
 * between the two bases by id, and outgoing records combine the physical object's state with the
 * switch's timer and flags. An update uses up the refused flag, while a create message only
 * reports it. Saved records wrap the engine switch's part through shared helpers, with one version
 * constant for writing and reading.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Switch/GLYNT_ServerEntity_Switch.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_CreateFromRecord.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/GLYNT_StaticObjectRecords.h"
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Switch/GLYNT_SwitchRecords.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

// The engine bases named here are virtual, so this class, as the most derived one, has to hand
// them the GUID and classification itself.
GLYNT_ServerEntity_Switch::GLYNT_ServerEntity_Switch(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_SwitchObject), Tevra_ServerEntity_StaticObject(true, uGuid),
      Tevra_ServerEntity_Switch(uGuid), GLYNT_ServerEntity_StaticObject(uGuid, TevraEntityClass_SwitchObject)
{
    SetDamageable(false);
}

Tevra_Entity_Server* GLYNT_ServerEntity_Switch::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    return GLYNT_CreateFromRecord<GLYNT_ServerEntity_Switch>(uGuid, rxRecord);
}

bool GLYNT_ServerEntity_Switch::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "No message?"))
        return false;
    switch (pxMessage->GetMessageId())
    {
    // Both bases have a handler, so the choice is explicit. A further engine switch command needs
    // its own case here, or it goes to the static object instead.
    case TEVRA_MSG_REQUESTCREATE:
    case TEVRA_MSG_ACTIVATE:
    case TEVRA_MSG_DEACTIVATE:
    case TEVRA_MSG_TRIGGER:
    case TEVRA_MSG_SWITCH_ON:
    case TEVRA_MSG_SWITCH_OFF:
        return Tevra_ServerEntity_Switch::HandleMessage(pxMessage);
    default:
        return GLYNT_ServerEntity_StaticObject::HandleMessage(pxMessage);
    }
}

// The refused flag goes out once, in this record, and is then cleared.
void GLYNT_ServerEntity_Switch::SendClientUpdate()
{
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, GLYNT_Switch_UpdateData::SIZE, GetClassification());
    // Returning here leaves the refused flag set, so a refusal waits for the next update that can
    // be built.
    if (!pxMessage)
        return;
    GLYNT_Switch_UpdateData xData;
    // The qualifier picks the physical object's filler, since the record embeds that state alone
    // and not the static object's create data.
    Tevra_ServerEntity_PhysicalObject::FillCreateData(xData.m_xObject);
    xData.m_fTimeSinceUse = GetTimeSinceUse();
    xData.m_uSwitchFlags = GetSwitchFlags();
    Tevra_WriteMessageData(*pxMessage, xData);
    SendMessage(pxMessage, TEVRA_GUID_CLIENTENTITIES);
    // Clear only after the flags are in the message; the mask leaves the other flag bits as they
    // are.
    SetSwitchFlags(GetSwitchFlags() & ~SWITCH_FLAG_REFUSED);
}

void GLYNT_ServerEntity_Switch::WriteCreateMessage(Tevra_Guid uReceiver)
{
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(TEVRA_MSG_SWITCH_CREATE, GLYNT_Switch_CreateData::SIZE, GetClassification());
    if (!TEVRA_VERIFY(pxMessage, "Couldn't create CreationMessage"))
        return;
    GLYNT_Switch_CreateData xData;
    Tevra_ServerEntity_PhysicalObject::FillCreateData(xData.m_xObject);
    xData.m_uExplosionType = GetExplosionType();
    xData.m_bAimAssistZone = IsAimAssistZone();
    xData.m_fTimeSinceUse = GetTimeSinceUse();
    // Copied without clearing: a client being created must not use up the refusal that the next
    // update is to announce.
    xData.m_uSwitchFlags = GetSwitchFlags();
    // The index is the meaning: the client plays sound 0 for a use and sound 1 for a refusal.
    xData.m_auSounds[0] = GetSoundID(0);
    xData.m_auSounds[1] = GetSoundID(1);
    Tevra_WriteMessageData(*pxMessage, xData);
    pxMessage->SetGuaranteed(true);
    TEVRA_ASSERT(uReceiver != TEVRA_GUID_UNREGISTERED,
                 "sending guaranteed creation message to multiple clients - possible bandwidth wastage");
    SendToClientEntities(pxMessage, uReceiver);
}

u32 GLYNT_ServerEntity_Switch::GetChunkBufferSize() const
{
    // Only the engine switch's 24 bytes are passed in; the helper accounts for the rest of the
    // record.
    return GetKindRecordSize(Tevra_ServerEntity_Switch::CHUNK_BYTES);
}

void GLYNT_ServerEntity_Switch::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    // The lambda supplies the engine switch's part of the record; ReadChunkBuffer has to pass the
    // matching reader and the same version.
    WriteKindRecord(rxCursor, CURRENT_VERSION, [&] { Tevra_ServerEntity_Switch::WriteChunkBuffer(rxCursor); });
}

void GLYNT_ServerEntity_Switch::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    ReadKindRecord(rxCursor, CURRENT_VERSION, [&] { Tevra_ServerEntity_Switch::ReadChunkBuffer(rxCursor); });
    // An old physical-object record makes its object damageable; a switch never is.
    SetDamageable(false);
}
