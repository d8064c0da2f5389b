#include "Game/Independent/Entity/PhysicalObject/Lift/GLYNT_ServerEntity_Lift.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_CreateFromRecord.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

GLYNT_ServerEntity_Lift::GLYNT_ServerEntity_Lift(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_Lift), Tevra_ServerEntity_Lift(uGuid),
      GLYNT_ServerEntity_PhysicalObject(uGuid, TevraEntityClass_Lift)
{
}

Tevra_Entity_Server* GLYNT_ServerEntity_Lift::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    return GLYNT_CreateFromRecord<GLYNT_ServerEntity_Lift>(uGuid, rxRecord);
}

bool GLYNT_ServerEntity_Lift::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "No message?"))
        return false;
    const u16 uId = pxMessage->GetMessageId();
    if (uId == TEVRA_MSG_REQUESTCREATE || uId == TEVRA_MSG_ACTIVATE || uId == TEVRA_MSG_DEACTIVATE ||
        uId == TEVRA_MSG_TRIGGER || uId == TEVRA_MSG_LIFT_CALL)
        return Tevra_ServerEntity_Lift::HandleMessage(pxMessage);
    return GLYNT_ServerEntity_PhysicalObject::HandleMessage(pxMessage);
}

void GLYNT_ServerEntity_Lift::SendClientUpdate()
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, UPDATE_BYTES, GetClassification());
    if (!pxMessage)
        return;
    u8* pData = static_cast<u8*>(pxMessage->GetData());
    Tevra_RecordWriter(pData, 4).WriteU32(0);
    FillUpdate(pData + 4);
    SendToClientEntities(pxMessage);
}

void GLYNT_ServerEntity_Lift::WriteCreateMessage(Tevra_Guid uReceiver)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_LIFT_CREATE, CREATE_BYTES, GetClassification());
    if (!TEVRA_VERIFY(pxMessage, "Couldn't create CreationMessage"))
        return;
    u8* pData = static_cast<u8*>(pxMessage->GetData());
    FillCreateRecord(pData);
    Tevra_RecordWriter xWriter(pData + Tevra_ServerEntity_Lift::CREATE_BYTES, CREATE_BYTES - Tevra_ServerEntity_Lift::CREATE_BYTES);
    xWriter.WriteU32(0);
    xWriter.WriteZeros(4);
    pxMessage->SetGuaranteed(true);
    TEVRA_ASSERT(uReceiver != TEVRA_GUID_UNREGISTERED,
                 "sending guaranteed creation message to multiple clients - possible bandwidth wastage");
    SendToClientEntities(pxMessage, uReceiver);
}

u32 GLYNT_ServerEntity_Lift::GetChunkBufferSize() const
{
    return 4 + Tevra_ServerEntity_Lift::GetChunkBufferSize() + GLYNT_ServerEntity_PhysicalObject::GetChunkBufferSize();
}

void GLYNT_ServerEntity_Lift::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << CURRENT_VERSION;
    Tevra_ServerEntity_Lift::WriteChunkBuffer(rxCursor);
    GLYNT_ServerEntity_PhysicalObject::WriteChunkBuffer(rxCursor);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Lift::ReadChunkBuffer
//   A newer version's layout cannot be guessed: it is refused rather than read as version 0.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Lift::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    s32 iVersion = 0;
    rxCursor >> iVersion;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    if (!TEVRA_VERIFY(iVersion >= 0 && iVersion <= CURRENT_VERSION, "iVersion <= ChunkData::CURRENT_VERSION"))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    Tevra_ServerEntity_Lift::ReadChunkBuffer(rxCursor);
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    GLYNT_ServerEntity_PhysicalObject::ReadChunkBuffer(rxCursor);
}
