/*
 * Joins the engine's breakable pane to the game's static object on the server side. Messages,
 * destruction and the stored record each name the base they want: the smash message and the
 * shattering belong to the engine glass, other messages to the static object, and the record
 * passes the glass's own bytes through the kind-record helpers. The size, write and read methods
 * describe the same bytes, so a change to one needs the same change in the others.
 */
#include "Game/Independent/Entity/PhysicalObject/StaticObject/Glass/GLYNT_ServerEntity_Glass.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_CreateFromRecord.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"

// The engine bases are virtual, so this constructor, as the most derived one, has to initialise
// them itself; what the intermediate classes pass to them is ignored when a pane is built.
GLYNT_ServerEntity_Glass::GLYNT_ServerEntity_Glass(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_Glass), Tevra_ServerEntity_StaticObject(false, uGuid),
      Tevra_ServerEntity_Glass(uGuid), GLYNT_ServerEntity_StaticObject(uGuid, TevraEntityClass_Glass)
{
}

Tevra_Entity_Server* GLYNT_ServerEntity_Glass::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    return GLYNT_CreateFromRecord<GLYNT_ServerEntity_Glass>(uGuid, rxRecord);
}

bool GLYNT_ServerEntity_Glass::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "pxMessage"))
        return false;
    if (pxMessage->GetMessageId() == TEVRA_MSG_GLASS_SMASH)
        return Tevra_ServerEntity_Glass::HandleMessage(pxMessage);
    return GLYNT_ServerEntity_StaticObject::HandleMessage(pxMessage);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Glass::OnDestroyed
//   The static object's way (a destroyed model, else removal of the server half) would leave the clients' panes
//   standing, since a client pane breaks only through the glass's own messages: a destroyed pane is smashed.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Glass::OnDestroyed()
{
    // The events run first, while the server half still stands; the glass's part ends with its
    // removal.
    Tevra_ServerEntity_PhysicalObject::OnDestroyed();
    Tevra_ServerEntity_Glass::OnDestroyed();
}

u32 GLYNT_ServerEntity_Glass::GetChunkBufferSize() const
{
    return GetKindRecordSize(Tevra_ServerEntity_Glass::GetChunkBufferSize());
}

void GLYNT_ServerEntity_Glass::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    WriteKindRecord(rxCursor, CURRENT_VERSION, [&] { Tevra_ServerEntity_Glass::WriteChunkBuffer(rxCursor); });
}

void GLYNT_ServerEntity_Glass::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    ReadKindRecord(rxCursor, CURRENT_VERSION, [&] { Tevra_ServerEntity_Glass::ReadChunkBuffer(rxCursor); });
}
