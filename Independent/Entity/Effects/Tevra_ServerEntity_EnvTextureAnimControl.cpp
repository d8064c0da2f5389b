/*
 * Keeps a sequence number and a speed for one texture animation and passes them on to the clients.
 * HandleMessage stores what a message carries and calls RequestClientUpdate; SendClientUpdate
 * builds the outgoing state from the stored members, not from the message that changed them. The
 * chunk methods save and load the same members, and a speed that is not finite is kept out on both
 * ways in.
 */
#include "Independent/Entity/Effects/Tevra_ServerEntity_EnvTextureAnimControl.h"

#include "Independent/Animation/Tevra_TextureAnimation.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <cmath>

Tevra_ServerEntity_EnvTextureAnimControl::Tevra_ServerEntity_EnvTextureAnimControl(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_EnvTextureAnimControl)
{
    SetClassification(TevraEntityClass_EnvTextureAnimControl);
    // Asked for from the start, so that a sequence and speed loaded from a record need no message
    // before they go out.
    RequestClientUpdate(true);
}

Tevra_ServerEntity_EnvTextureAnimControl::Tevra_ServerEntity_EnvTextureAnimControl(Tevra_Guid uGuid,
                                                                                   Tevra_Chunk_Stream& rxRecord)
    : Tevra_ServerEntity_EnvTextureAnimControl(uGuid)
{
    // The other constructor has finished by now, so a refused record leaves hash 0, sequence 0 and
    // speed 1.
    ReadChunkBuffer(rxRecord);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_EnvTextureAnimControl::HandleMessage
//   Only the level's own logic may change a shared animation; a short message is never read.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_ServerEntity_EnvTextureAnimControl::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    if (pxMessage->GetMessageId() != TEVRA_MSG_TEXTUREANIMATION)
        return Tevra_Entity_Server::HandleMessage(pxMessage);
    if (!Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
        return true;
    if (pxMessage->GetDataSize() != MESSAGE_BYTES)
        return Tevra_Network_SenderCheck::Refuse(*pxMessage, "serious error. data size has changed"), true;
    Tevra_RecordReader xReader(static_cast<const u8*>(pxMessage->GetConstData()), pxMessage->GetDataSize());
    const u32 uFlags = xReader.ReadU32();
    const u32 uSequence = xReader.ReadU32();
    const f32 fSpeed = xReader.ReadF32();
    // The report does not end the handling: the values are still stored and saved with the record.
    if (m_uAnimHash == 0)
        Tevra_InputRefusal::Report(
            "Texture Animation Controller %u is recieving messages, but doesn't have a texture anim assigned to it.",
            static_cast<unsigned>(GetGuid()));
    // Each bit guards its own value: flags of 2 change the speed and leave the sequence as it was.
    if (uFlags & 1u)
        m_uSequence = uSequence;
    // A NaN would fail both comparisons of the clamp in SendClientUpdate and reach the cast to
    // s16, which is undefined for it.
    if ((uFlags & 2u) && std::isfinite(fSpeed))
        m_fSpeed = fSpeed;
    RequestClientUpdate(true);
    return true;
}

void Tevra_ServerEntity_EnvTextureAnimControl::SendClientUpdate()
{
    if (m_uAnimHash == 0)
        return;
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(TEVRA_MSG_TEXTUREANIMATION_STATE, Tevra_TextureAnimationStateData::SIZE, 0);
    if (!pxMessage)
        return;
    Tevra_TextureAnimationStateData xData;
    xData.m_uTextureAnimationID = m_uAnimHash;
    // A speed of 1.5 becomes 150, and 0.004 rounds to 0. The clamp precedes the cast because a
    // float outside the s16 range has no defined conversion: a speed of 400 gives 40000 and is
    // sent as 32767.
    const f32 fPercent = std::round(m_fSpeed * 100.0f);
    xData.m_iSpeedPercent = static_cast<s16>(fPercent < -32768.0f ? -32768.0f : (fPercent > 32767.0f ? 32767.0f : fPercent));
    // A sequence of 300 goes out as 44; the member keeps the full value.
    xData.m_uSequence = static_cast<u8>(m_uSequence & 0xFF);
    Tevra_WriteMessageData(*pxMessage, xData);
    pxMessage->SetTo(TEVRA_GUID_ALLCLIENTS);
    pxMessage->SetFrom(GetGuid());
    Tevra_Network::SendToServer(pxMessage, true, true);
}

void Tevra_ServerEntity_EnvTextureAnimControl::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << CURRENT_VERSION << m_uAnimHash << m_uSequence << m_fSpeed;
}

void Tevra_ServerEntity_EnvTextureAnimControl::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    s32 iVersion = 0;
    if (!Tevra_EntityRecord::ReadVersion(rxCursor, CURRENT_VERSION, CURRENT_VERSION, iVersion, "Unknown chunk version"))
        return;
    // Read into locals first, so that a refusal at either check below leaves the members as they
    // were.
    u32 uAnimHash = 0, uSequence = 0;
    f32 fSpeed = 1.0f;
    rxCursor >> uAnimHash >> uSequence >> fSpeed;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    if (!std::isfinite(fSpeed))
    {
        Tevra_InputRefusal::Report("texture animation control %u: its speed is not a number", static_cast<unsigned>(GetGuid()));
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    m_uAnimHash = uAnimHash;
    m_uSequence = uSequence;
    m_fSpeed = fSpeed;
}
