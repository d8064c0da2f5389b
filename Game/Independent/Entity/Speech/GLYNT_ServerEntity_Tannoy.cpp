/*
 * Keeps a loudspeaker's settings and on state on the server side and tells the client halves about
 * them by message. HandleMessage is the entry point: switching goes through Switch, which sends an
 * update, a create request is answered with the full settings, and a status report is forwarded to
 * the conversation it names. The conversation's GUID travels out in the update and comes back in
 * the report, so this object need not hold on to it. WriteChunkBuffer and ReadChunkBuffer save and
 * restore the state, with special care for a loudspeaker that a conversation is waiting for.
 */
#include "Game/Independent/Entity/Speech/GLYNT_ServerEntity_Tannoy.h"

#include "Game/Independent/Entity/EntitySystem/GLYNT_CreateFromRecord.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
Tevra_EntityKindList<GLYNT_ServerEntity_Tannoy, 2> s_xServerTannoys;
} // namespace

GLYNT_ServerEntity_Tannoy::GLYNT_ServerEntity_Tannoy(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_Tannoy)
{
    SetClassification(GLYNTEntityClass_Tannoy);
    s_xServerTannoys.Add(this);
    // A client learns of the loudspeaker from its updates and then asks for the create message.
    RequestClientUpdate(false);
}

GLYNT_ServerEntity_Tannoy::~GLYNT_ServerEntity_Tannoy()
{
    // Taken off the list so that FindEntity cannot return a destroyed object.
    s_xServerTannoys.Remove(this);
}

GLYNT_ServerEntity_Tannoy* GLYNT_ServerEntity_Tannoy::FindEntity(Tevra_Guid uGuid)
{
    return s_xServerTannoys.Find(uGuid);
}

Tevra_Entity_Server* GLYNT_ServerEntity_Tannoy::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    return GLYNT_CreateFromRecord<GLYNT_ServerEntity_Tannoy>(uGuid, rxRecord);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Tannoy::HandleMessage
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_ServerEntity_Tannoy::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    switch (pxMessage->GetMessageId())
    {
    case TEVRA_MSG_ACTIVATE:
        // The sender check comes first, so it also runs for a loudspeaker that is already on. The
        // m_bOn test then keeps a repeated activation from sending another update or replacing the
        // conversation noted by the first.
        if (Tevra_Network_SenderCheck::Check(*pxMessage, GetGuid()) && !m_bOn)
        {
            const Tevra_Entity_Server* pxSender = Tevra_Entity_Server::FindEntity(pxMessage->GetFrom());
            // Any permitted sender may switch it on, but only a conversation waits for a report,
            // so only its GUID is noted.
            if (pxSender && pxSender->GetClassification() == GLYNTEntityClass_Conversation)
            {
                m_uConversation = pxSender->GetGuid();
                m_bByConversation = true;
            }
            // SendClientUpdate, called inside Switch, reads m_uConversation, so the GUID must be
            // set before this call and cleared after it. Clearing it keeps a later switch by
            // something else from naming the old conversation. m_bByConversation stays set,
            // because a save made before the report still needs it.
            Switch(true);
            m_uConversation = TEVRA_GUID_UNREGISTERED;
        }
        return true;
    case TEVRA_MSG_DEACTIVATE:
        if (Tevra_Network_SenderCheck::Check(*pxMessage, GetGuid()) && m_bOn)
            Switch(false);
        return true;
    case TEVRA_MSG_REQUESTCREATE:
        // The recipient is worked out by the sender check, and nothing is sent when it gives none.
        if (Tevra_Guid uPlayer = TEVRA_GUID_UNREGISTERED; Tevra_Network_SenderCheck::GetAnswerRecipient(*pxMessage, uPlayer))
            WriteCreateMessage(uPlayer);
        return true;
    case GLYNT_MSG_DIALOGUE_STATUS:
        PassOnStatus(*pxMessage);
        return true;
    default:
        return Tevra_Entity_Server::HandleMessage(pxMessage);
    }
}

void GLYNT_ServerEntity_Tannoy::Switch(bool bOn)
{
    // The new state must be stored before the update is sent, because SendClientUpdate takes it
    // from m_bOn.
    m_bOn = bOn;
    SendClientUpdate();
    RequestBurstUpdate();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Tannoy::PassOnStatus
//   The report names the conversation to tell. Only the client halves of this machine report (those of other
//   machines never do), so another machine's report is refused; and it is passed on only to a conversation, so
//   that no report can reach any other entity.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Tannoy::PassOnStatus(const Tevra_Message& xMessage)
{
    if (xMessage.IsFromRemoteMachine())
    {
        Tevra_Network_SenderCheck::Refuse(xMessage, "dialogue status from another machine");
        return;
    }
    GLYNT_DialogueStatusData xData;
    // The read succeeds only for a payload of exactly 8 bytes, so xData is not used after a short
    // or long one.
    if (!Tevra_ReadMessageData(xMessage, xData))
    {
        Tevra_Network_SenderCheck::Refuse(xMessage, "Invalid message size.");
        return;
    }
    const Tevra_Entity_Server* pxConversation = Tevra_Entity_Server::FindEntity(xData.m_uConversation);
    if (!pxConversation || pxConversation->GetClassification() != GLYNTEntityClass_Conversation)
    {
        Tevra_Network_SenderCheck::Refuse(xMessage, "dialogue status for an entity that is not a conversation");
        return;
    }
    // From becomes this loudspeaker's GUID, because the conversation compares the reporter with
    // the To of its current block's messages.
    Tevra_Network::ForwardMessage(&xMessage, xData.m_uConversation, GetGuid(), true);
    // The conversation has its answer and no longer waits, so a save from now on records the plain
    // on state and the loudspeaker is restored as it was.
    m_bByConversation = false;
}

void GLYNT_ServerEntity_Tannoy::SendClientUpdate()
{
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, GLYNT_Tannoy_UpdateData::SIZE, GetClassification());
    // Without a message the update is dropped, but the state set by Switch stands.
    if (!pxMessage)
        return;
    GLYNT_Tannoy_UpdateData xData;
    xData.m_bOn = m_bOn;
    xData.m_uConversation = m_uConversation;
    Tevra_WriteMessageData(*pxMessage, xData);
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    pxMessage->SetFrom(GetGuid());
    Tevra_Network::SendToServer(pxMessage, true, true);
}

void GLYNT_ServerEntity_Tannoy::WriteCreateMessage(Tevra_Guid uReceiver) const
{
    // The create message is guaranteed, so it must have one named receiver; the unregistered GUID
    // would stand for every client.
    if (!TEVRA_VERIFY(uReceiver != TEVRA_GUID_UNREGISTERED,
                      "sending guaranteed creation message to multiple clients - possible bandwidth wastage"))
        return;
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(GLYNT_MSG_CLIENTCREATE, GLYNT_Tannoy_CreateData::SIZE, GetClassification());
    if (!pxMessage)
        return;
    GLYNT_Tannoy_CreateData xData;
    xData.m_bOn = m_bOn;
    // This is normally the unregistered GUID, since the conversation is noted only while the
    // activation is being handled.
    xData.m_uConversation = m_uConversation;
    xData.m_xPosition = m_xSettings.m_xPosition;
    xData.m_iLineID = m_xSettings.m_iLineID;
    xData.m_fInnerRadius = m_xSettings.m_fInnerRadius;
    xData.m_fOuterRadius = m_xSettings.m_fOuterRadius;
    xData.m_fMinDelay = m_xSettings.m_fMinDelay;
    xData.m_fMaxDelay = m_xSettings.m_fMaxDelay;
    // Scaling applies to the outgoing copy only: a setting of 0.5 is sent as 0.4, while
    // m_xSettings and the saved record keep 0.5, so repeated saves do not lower it.
    xData.m_fVolume = m_xSettings.m_fVolume * CREATE_VOLUME_SCALE;
    xData.m_bPauseMusic = (m_xSettings.m_uFlags & GLYNT_Tannoy_Settings::FLAG_PAUSE_MUSIC) != 0;
    xData.m_bRepeat = (m_xSettings.m_uFlags & GLYNT_Tannoy_Settings::FLAG_REPEAT) != 0;
    xData.m_b2D = (m_xSettings.m_uFlags & GLYNT_Tannoy_Settings::FLAG_2D) != 0;
    Tevra_WriteMessageData(*pxMessage, xData);
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    pxMessage->SetFrom(GetGuid());
    pxMessage->SetGuaranteed(true);
    Tevra_Network::SendToClient(pxMessage, uReceiver);
}

void GLYNT_ServerEntity_Tannoy::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    // The on bit in m_xSettings dates from loading, while m_bOn and m_bByConversation are current,
    // so both bits are rebuilt in a copy. Loaded flags 0x0B with the loudspeaker now off are
    // written as 0x03; switched on by a conversation they become 0x1B.
    GLYNT_Tannoy_Settings xSettings = m_xSettings;
    xSettings.m_uFlags &= ~(GLYNT_Tannoy_Settings::FLAG_ON | GLYNT_Tannoy_Settings::FLAG_BY_CONVERSATION);
    if (m_bOn)
        xSettings.m_uFlags |= GLYNT_Tannoy_Settings::FLAG_ON;
    if (m_bByConversation)
        xSettings.m_uFlags |= GLYNT_Tannoy_Settings::FLAG_BY_CONVERSATION;
    // The 4 bytes of version and 40 of settings make up CHUNK_BUFFER_BYTES, which must change with
    // the layout.
    rxCursor << CURRENT_VERSION;
    xSettings.Write(rxCursor);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_ServerEntity_Tannoy::ReadChunkBuffer
//   A version this reader does not know has a layout it cannot guess: refused rather than read on. A loudspeaker
//   that a conversation had switched on comes back off: the conversation that waited for it starts its step again.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_ServerEntity_Tannoy::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    s32 iVersion = 0;
    if (!Tevra_EntityRecord::ReadVersion(rxCursor, 0, CURRENT_VERSION, iVersion,
                                         "GLYNT_ServerEntity_Tannoy - unhandled chunk version"))
        return;
    // Reading into a local leaves the members untouched when the record is refused.
    GLYNT_Tannoy_Settings xSettings;
    if (!xSettings.Read(rxCursor))
    {
        Tevra_InputRefusal::Report("loudspeaker %u: a line outside 0..999 or a number that is not one",
                                   static_cast<unsigned>(GetGuid()));
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    // Bit 4 has meaning only in saved state. Flags 0x18 in a version 0 record therefore load as
    // on, while in version 1 they load as off.
    if (iVersion == 0)
        xSettings.m_uFlags &= ~GLYNT_Tannoy_Settings::FLAG_BY_CONVERSATION;
    m_bOn = (xSettings.m_uFlags & GLYNT_Tannoy_Settings::FLAG_ON) != 0 &&
            !(xSettings.m_uFlags & GLYNT_Tannoy_Settings::FLAG_BY_CONVERSATION);
    // From here m_bByConversation alone carries this state, and it starts false because the
    // conversation will send its activation again.
    xSettings.m_uFlags &= ~GLYNT_Tannoy_Settings::FLAG_BY_CONVERSATION;
    m_bByConversation = false;
    m_xSettings = xSettings;
}
