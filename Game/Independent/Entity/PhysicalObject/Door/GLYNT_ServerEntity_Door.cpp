/*
 * Splits a server door's work between the engine's door and the game's physical object. Create
 * requests and group messages are handed to the engine half, other messages to the game half.
 * Saved records hold a two-word header and then both halves, in an order that sizing, writing and
 * reading must share.
 */
#include "Game/Independent/Entity/PhysicalObject/Door/GLYNT_ServerEntity_Door.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_CreateFromRecord.h"
#include "Game/Independent/Entity/PhysicalObject/GLYNT_EngineObjectMessages.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"

// The door and entity bases are virtual, so when this class is the complete object, it passes them
// their GUID and classification itself.
GLYNT_ServerEntity_Door::GLYNT_ServerEntity_Door(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_Door), Tevra_ServerEntity_Door(uGuid),
      GLYNT_ServerEntity_PhysicalObject(uGuid, TevraEntityClass_Door)
{
}

Tevra_Entity_Server* GLYNT_ServerEntity_Door::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    return GLYNT_CreateFromRecord<GLYNT_ServerEntity_Door>(uGuid, rxRecord);
}

bool GLYNT_ServerEntity_Door::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "No message?"))
        return false;
    const u16 uId = pxMessage->GetMessageId();
    if (uId == TEVRA_MSG_REQUESTCREATE || IsGroupMessage(uId))
        return Tevra_ServerEntity_Door::HandleMessage(pxMessage);
    return GLYNT_ServerEntity_PhysicalObject::HandleMessage(pxMessage);
}

void GLYNT_ServerEntity_Door::SendClientUpdate()
{
    GLYNT_EngineObjectMessages::SendUpdate(*this, UPDATE_BYTES,
                                           [this](u8* pData) { FillUpdate(pData, TakeDoorState()); });
}

void GLYNT_ServerEntity_Door::WriteCreateMessage(Tevra_Guid uReceiver)
{
    // The engine's 96 bytes are given beside the full 104, leaving 8 for the game word and the
    // reserved word.
    GLYNT_EngineObjectMessages::SendCreate(*this, TEVRA_MSG_DOOR_CREATE, CREATE_BYTES,
                                           Tevra_ServerEntity_Door::CREATE_BYTES, uReceiver,
                                           [this](u8* pData) { FillCreateRecord(pData); });
}

u32 GLYNT_ServerEntity_Door::GetChunkBufferSize() const
{
    // The 8 covers the version and the extra word, 4 bytes each, and must grow with anything
    // WriteChunkBuffer puts before the halves.
    return 8 + Tevra_ServerEntity_Door::GetChunkBufferSize() + GLYNT_ServerEntity_PhysicalObject::GetChunkBufferSize();
}

void GLYNT_ServerEntity_Door::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << CURRENT_VERSION << m_uExtraWord;
    Tevra_ServerEntity_Door::WriteChunkBuffer(rxCursor);
    GLYNT_ServerEntity_PhysicalObject::WriteChunkBuffer(rxCursor);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Door::ReadChunkBuffer
//   A newer version's layout cannot be guessed: it is refused rather than read as version 1.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Door::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    s32 iVersion = 0;
    if (!Tevra_EntityRecord::ReadVersion(rxCursor, 0, CURRENT_VERSION, iVersion,
                                         "iVersion <= CURRENT_CHUNKDATA_DOOR::CURRENT_VERSION"))
        return;
    // A version 0 record has no extra word: its next bytes belong to the engine door, so reading
    // one would shift both halves by 4 bytes. The member then becomes 0.
    u32 uExtraWord = 0;
    if (iVersion >= 1)
        rxCursor >> uExtraWord;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    Tevra_ServerEntity_Door::ReadChunkBuffer(rxCursor);
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    GLYNT_ServerEntity_PhysicalObject::ReadChunkBuffer(rxCursor);
    // Stored last, so a refusal at any earlier step leaves the previous extra word in place.
    if (!Tevra_EntityRecord::IsRefused(rxCursor))
        m_uExtraWord = uExtraWord;
}
