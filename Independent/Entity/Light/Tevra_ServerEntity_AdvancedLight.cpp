/*
 * Keeps the host's copy of an animated light: it switches the on flag, moves the light after the
 * entity it is attached to, and saves or restores its parameters. Update works out the place
 * afresh on each call from the followed entity, and message types not handled here fall through to
 * the destructible light. Saving writes the advanced part before the base part, and loading must
 * read them in that order.
 */
#include "Independent/Entity/Light/Tevra_ServerEntity_AdvancedLight.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

Tevra_ServerEntity_AdvancedLight::Tevra_ServerEntity_AdvancedLight(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_AdvancedLight), Tevra_ServerEntity_StaticObject(false, uGuid),
      Tevra_ServerEntity_DestructibleLight(uGuid)
{
    // SendCreateMessage is pure virtual, so a derived class constructs the virtual bases and the
    // initialisers above are skipped; this call is what sets the class.
    SetClassification(TevraEntityClass_AdvancedLight);
}

bool Tevra_ServerEntity_AdvancedLight::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    switch (pxMessage->GetMessageId())
    {
    case TEVRA_MSG_ACTIVATE:
    case TEVRA_MSG_DEACTIVATE:
        // The level's logic switches a light; another machine may not.
        if (!Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
            return true;
        if (pxMessage->GetMessageId() == TEVRA_MSG_ACTIVATE)
            m_xAdvanced.m_uFlags |= Tevra_AdvancedLightParameters::FLAG_ON;
        else
            m_xAdvanced.m_uFlags &= ~Tevra_AdvancedLightParameters::FLAG_ON;
        return true;
    case TEVRA_MSG_REQUESTCREATE:
        SendCreateMessage(pxMessage->GetFrom());
        return true;
    default:
        return Tevra_ServerEntity_DestructibleLight::HandleMessage(pxMessage);
    }
}

void Tevra_ServerEntity_AdvancedLight::Update()
{
    if (m_xAdvanced.m_uAttachGuid == Tevra_AdvancedLightParameters::NO_ATTACHMENT)
        return;
    const Tevra_ServerEntity_PhysicalObject* pxFollowed = Tevra_ServerEntity_PhysicalObject::FindEntity(m_xAdvanced.m_uAttachGuid);
    // An entity that is not found leaves the light where it is, and the next call looks again.
    // Following itself would add the offset to its own position at each call: an offset of (0, 1,
    // 0) would climb without end.
    if (!pxFollowed || pxFollowed == static_cast<const Tevra_ServerEntity_PhysicalObject*>(this))
        return;
    Tevra_Vector_3 xOffset = m_xAdvanced.m_xAttachOffset;
    if (m_xAdvanced.m_uFlags & Tevra_AdvancedLightParameters::FLAG_TURN_WITH_ATTACHMENT)
        xOffset = pxFollowed->GetOrientation().Transform(xOffset);
    SetPosition(pxFollowed->GetPosition() + xOffset);
}

void Tevra_ServerEntity_AdvancedLight::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    m_xAdvanced.WriteChunk(rxCursor);
    Tevra_ServerEntity_DestructibleLight::WriteChunkBuffer(rxCursor);
}

void Tevra_ServerEntity_AdvancedLight::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    // Read into a local, so that a refusal in either part leaves m_xAdvanced as it was. The base
    // reader returns nothing, so its failure is taken from the stream's state.
    Tevra_AdvancedLightParameters xRead;
    if (!xRead.ReadChunk(rxCursor))
        return;
    Tevra_ServerEntity_DestructibleLight::ReadChunkBuffer(rxCursor);
    if (!Tevra_EntityRecord::IsRefused(rxCursor))
        m_xAdvanced = xRead;
}
