/*
 * Keeps whether a placed effect runs and when it started, and reports that to the client halves.
 * The constructor reads the record and turns its start age into a time on the game clock;
 * HandleMessage then changes the flag in m_xRecord and m_fActivationTime. The age is never stored
 * but worked out from that time, so a client that asks late and a saved game get the same one.
 * Each message to the clients goes through SendToClientHalves.
 */
#include "Independent/Entity/ParticleGenerator/Tevra_ServerEntity_PFX_Effect.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <cstring>

Tevra_ServerEntity_PFX_Effect::Tevra_ServerEntity_PFX_Effect(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_PFX_Effect)
{
    SetClassification(TevraEntityClass_PFX_Effect);
    StopClientUpdates();
    // The switch needs no frame of its own.
    Tevra_Entity_System::RemoveServerUpdateable(this);
    // A record given up ends the setup here, before any client half hears of the effect.
    if (!m_xRecord.Read(rxRecord, GetGuid()))
        return;
    // Backdates the start so that GetAge gives the record's age at once: at game time 100 with a
    // start age of 2.5 the effect counts as started at 97.5.
    m_fActivationTime = Tevra_Timers::GetGameTime() - m_xRecord.m_fStartAge;
    SendState(TEVRA_GUID_UNREGISTERED);
}

f32 Tevra_ServerEntity_PFX_Effect::GetAge() const
{
    return Tevra_Timers::GetGameTime() - m_fActivationTime;
}

bool Tevra_ServerEntity_PFX_Effect::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    switch (pxMessage->GetMessageId())
    {
    case TEVRA_MSG_ACTIVATE:
        // A message that fails the sender check changes nothing but still counts as handled.
        if (!Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
            return true;
        // An effect that already runs starts over from age 0 too, so the message passed on needs
        // no age.
        m_fActivationTime = Tevra_Timers::GetGameTime();
        m_xRecord.m_uFlags |= Tevra_PFX_EntityRecord::FLAG_ACTIVE;
        SendToClientHalves(TEVRA_MSG_ACTIVATE, TEVRA_GUID_UNREGISTERED);
        return true;
    case TEVRA_MSG_DEACTIVATE:
        if (!Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
            return true;
        // The activation time stays as it was; SendState and WriteToStream look at the flag before
        // they use the age.
        m_xRecord.m_uFlags &= ~u32(Tevra_PFX_EntityRecord::FLAG_ACTIVE);
        SendToClientHalves(TEVRA_MSG_DEACTIVATE, TEVRA_GUID_UNREGISTERED);
        return true;
    case TEVRA_MSG_REQUESTCREATE:
        if (Tevra_Guid uPlayer = TEVRA_GUID_UNREGISTERED;
            Tevra_Network_SenderCheck::GetAnswerRecipient(*pxMessage, uPlayer))
            SendState(uPlayer);
        return true;
    case TEVRA_MSG_DESTRUCT:
        return Tevra_Entity_Server::HandleMessage(pxMessage);
    default:
        Tevra_Network_SenderCheck::Refuse(*pxMessage, "UNHANDLED MESSAGE!");
        return false;
    }
}

void Tevra_ServerEntity_PFX_Effect::SendState(Tevra_Guid uPlayer) const
{
    if (!IsActive())
    {
        SendToClientHalves(TEVRA_MSG_DEACTIVATE, uPlayer);
        return;
    }
    u8 aucAge[4];
    Tevra_RecordWriter xWriter(aucAge, sizeof(aucAge));
    xWriter.WriteF32(GetAge());
    SendToClientHalves(TEVRA_MSG_PFX_STARTATAGE, uPlayer, aucAge, sizeof(aucAge));
}

void Tevra_ServerEntity_PFX_Effect::SendToClientHalves(u16 uMessageId, Tevra_Guid uPlayer, const void* pData,
                                                       u32 uBytes) const
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(uMessageId, uBytes, GetClassification());
    if (!pxMessage)
        return;
    // The plain switch messages pass a null pointer with 0 bytes, so nothing may be copied for
    // them.
    if (uBytes > 0)
        std::memcpy(pxMessage->GetData(), pData, uBytes);
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    pxMessage->SetFrom(GetGuid());
    pxMessage->SetGuaranteed(true);
    Tevra_Network::SendToClient(pxMessage, uPlayer);
}

// ---------------------------------------------------------------------------------------------------------------
// Saving: the record as the level holds it, with the age the effect has now, so that a loaded game runs it on
// in the same phase.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_PFX_Effect::WriteToStream(Tevra_Chunk_Stream& rxStream) const
{
    // Works on a copy, because m_xRecord keeps the start age it was read with.
    Tevra_PFX_EntityRecord xNow = m_xRecord;
    // Held at 0 or above, since the reader refuses a negative age. An effect started at 12 and
    // saved at 30 stores 18; loaded at game time 5 it counts as started at -13 and is again 18
    // seconds old.
    xNow.m_fStartAge = IsActive() && GetAge() > 0.0f ? GetAge() : 0.0f;
    xNow.Write(rxStream);
}

void Tevra_ServerEntity_PFX_Effect::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    WriteToStream(rxCursor);
}
