/*
 * Relays activation and deactivation from the server to the client halves, which do the actual
 * volume test. The reactions only send a message and leave the active flag to their caller, unlike
 * the defaults in Tevra_ServerEntity_Activatable. The record is the advanced trigger's plus one
 * version word, read and written last.
 */
#include "Independent/Entity/Triggers/Tevra_ServerEntity_ClientVolumeTrigger.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"

Tevra_ServerEntity_ClientVolumeTrigger::Tevra_ServerEntity_ClientVolumeTrigger(Tevra_Guid uGuid,
                                                                               Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_ClientVolumeTrigger),
      Tevra_ServerEntity_AdvancedVolumeTrigger(uGuid, rxRecord)
{
    s32 iVersion = 0;
    rxRecord >> iVersion;
    // A refused record passes without a second report, since its version word means nothing. No
    // field follows the word, so no later read depends on the result.
    Tevra_InputRefusal::Verify(iVersion <= CURRENT_VERSION || Tevra_EntityRecord::IsRefused(rxRecord),
                               "Tevra_ServerEntity_ClientVolumeTrigger - incompatible chunk version number %d",
                               static_cast<int>(iVersion));
}

void Tevra_ServerEntity_ClientVolumeTrigger::OnActivate()
{
    TellClients(TEVRA_MSG_ACTIVATE);
}

void Tevra_ServerEntity_ClientVolumeTrigger::OnDeactivate()
{
    TellClients(TEVRA_MSG_DEACTIVATE);
}

void Tevra_ServerEntity_ClientVolumeTrigger::TellClients(u16 uMessageId) const
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, 0, GetClassification());
    // Without a message the relay is dropped, and nothing here tries again.
    if (!pxMessage)
        return;
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    pxMessage->SetFrom(GetGuid());
    // Each change is sent once, so a lost message would leave a client half in the old state.
    pxMessage->SetGuaranteed(true);
    Tevra_Network::SendToServer(pxMessage, true, true);
}

void Tevra_ServerEntity_ClientVolumeTrigger::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    Tevra_ServerEntity_AdvancedVolumeTrigger::WriteChunkBuffer(rxCursor);
    // These are the 4 bytes that GetChunkBufferSize adds to the advanced trigger's size.
    rxCursor << CURRENT_VERSION;
}

void Tevra_ServerEntity_ClientVolumeTrigger::WriteToStream(Tevra_Chunk_Stream& rxStream) const
{
    Tevra_ServerEntity_AdvancedVolumeTrigger::WriteToStream(rxStream);
    rxStream << CURRENT_VERSION;
}
