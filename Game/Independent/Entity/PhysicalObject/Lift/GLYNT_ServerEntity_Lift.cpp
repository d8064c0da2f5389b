/*
 * Joins the engine's lift and the game's physical object into one server entity by sharing the
 * work between the two bases. Messages go to one base or the other by ID, while the saved record
 * is a version word followed by both bases' records in turn. GetChunkBufferSize, WriteChunkBuffer
 * and ReadChunkBuffer have to agree on that layout and order.
 */
#include "Game/Independent/Entity/PhysicalObject/Lift/GLYNT_ServerEntity_Lift.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_CreateFromRecord.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_EngineObjectMessages.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"

// Tevra_Entity_Server is a virtual base, so the most derived class constructs it: for a lift the
// GUID and classification given here are the ones it gets, not those the other bases would pass
// on.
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
    // Both bases have a HandleMessage, so the choice is made by ID. A new engine lift message must
    // be added to this list, or it goes to the physical object instead.
    if (uId == TEVRA_MSG_REQUESTCREATE || uId == TEVRA_MSG_ACTIVATE || uId == TEVRA_MSG_DEACTIVATE ||
        uId == TEVRA_MSG_TRIGGER || uId == TEVRA_MSG_LIFT_CALL)
        return Tevra_ServerEntity_Lift::HandleMessage(pxMessage);
    return GLYNT_ServerEntity_PhysicalObject::HandleMessage(pxMessage);
}

void GLYNT_ServerEntity_Lift::SendClientUpdate()
{
    GLYNT_EngineObjectMessages::SendUpdate(*this, UPDATE_BYTES, [this](u8* pData) { FillUpdate(pData); });
}

void GLYNT_ServerEntity_Lift::WriteCreateMessage(Tevra_Guid uReceiver)
{
    GLYNT_EngineObjectMessages::SendCreate(*this, TEVRA_MSG_LIFT_CREATE, CREATE_BYTES,
                                           Tevra_ServerEntity_Lift::CREATE_BYTES, uReceiver,
                                           [this](u8* pData) { FillCreateRecord(pData); });
}

u32 GLYNT_ServerEntity_Lift::GetChunkBufferSize() const
{
    // The 4 is the version word that WriteChunkBuffer puts first; the rest is what the two bases
    // write after it.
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
    // Versions from 0 to CURRENT_VERSION pass, which at present means 0 alone.
    if (!Tevra_EntityRecord::ReadVersion(rxCursor, 0, CURRENT_VERSION, iVersion,
                                         "iVersion <= ChunkData::CURRENT_VERSION"))
        return;
    Tevra_ServerEntity_Lift::ReadChunkBuffer(rxCursor);
    // The second record begins where the first one ended, so once the engine lift has refused its
    // part there is no sure place to read on from.
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    GLYNT_ServerEntity_PhysicalObject::ReadChunkBuffer(rxCursor);
}
