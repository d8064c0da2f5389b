#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_PhysicalObject.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Tevra_EntityKindList.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

namespace
{
Tevra_EntityKindList<Tevra_ServerEntity_PhysicalObject, Tevra_ServerEntity_PhysicalObject::LIST_LOG2_BUCKETS>
    s_xServerPhysicalObjects;
} // namespace

Tevra_ServerEntity_PhysicalObject::Tevra_ServerEntity_PhysicalObject()
{
    // A second object of one GUID is reported and left out: the first stays the one found.
    if (TEVRA_VERIFY(!s_xServerPhysicalObjects.GetList().FindObject(GetGuid()), "object already exists in list"))
    {
        s_xServerPhysicalObjects.Add(this);
        m_bListed = true;
    }
}

Tevra_ServerEntity_PhysicalObject::~Tevra_ServerEntity_PhysicalObject()
{
    if (m_bListed)
        s_xServerPhysicalObjects.Remove(this);
}

Tevra_ServerEntity_PhysicalObject* Tevra_ServerEntity_PhysicalObject::FindEntity(Tevra_Guid uGuid, bool bSkipDestroyPending)
{
    return s_xServerPhysicalObjects.GetList().FindObject(uGuid, bSkipDestroyPending);
}

bool Tevra_ServerEntity_PhysicalObject::GetEntityPosition(Tevra_Guid uGuid, Tevra_Vector_3& rxPosition, bool& rbAlive)
{
    const Tevra_ServerEntity_PhysicalObject* pxObject = FindEntity(uGuid);
    if (!pxObject)
        return false;
    rxPosition = pxObject->GetPosition();
    rbAlive = pxObject->GetHealth() > 0.0f;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_PhysicalObject::HandleMessage
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_ServerEntity_PhysicalObject::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    if (pxMessage->GetMessageId() == TEVRA_MSG_DESTRUCT)
    {
        if (Tevra_Network_SenderCheck::Check(*pxMessage, GetGuid()))
        {
            SendEventMessages(EVENT_DESTROYED);
            DestroyAndNotifyClients();
        }
        return true;
    }
    return Tevra_Entity_Server::HandleMessage(pxMessage);
}

// ---------------------------------------------------------------------------------------------------------------
// Health and damage
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_PhysicalObject::SetHealth(f32 fHealth)
{
    if (!TEVRA_VERIFY(fHealth >= 0.0f, "Invalid health"))
        fHealth = 0.0f;
    m_fHealth = fHealth;
}

void Tevra_ServerEntity_PhysicalObject::ApplyDamage(f32 fAmount)
{
    if (!m_bDamageable || !(m_fHealth > 0.0f) || IsDestroyPending())
        return;
    m_fHealth -= fAmount;
    if (m_fHealth <= 0.0f)
    {
        m_fHealth = 0.0f;
        OnDestroyed();
    }
}

void Tevra_ServerEntity_PhysicalObject::OnDestroyed()
{
    m_fHealth = 0.0f;
    SendEventMessages(EVENT_DESTROYED);
}

// ---------------------------------------------------------------------------------------------------------------
// Event wirings
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_PhysicalObject::SendEventMessages(u16 uEvent) const
{
    Tevra_StaticMessage_System* pxMessages = Tevra_StaticMessage_System::GetCurrentHandler();
    if (!pxMessages)
        return;
    for (const Tevra_PhysicalObjectEventWiring& rxWiring : m_xRecord.m_xEvents)
    {
        if (rxWiring.m_uEvent == uEvent && rxWiring.m_uBlock != TEVRA_STATICMESSAGE_EMPTYBLOCK)
            pxMessages->SendMessageBlock(rxWiring.m_uBlock, GetGuid());
    }
}

bool Tevra_ServerEntity_PhysicalObject::AddEventMessageBlock(u16 uEvent, u16 uBlock)
{
    for (const Tevra_PhysicalObjectEventWiring& rxWiring : m_xRecord.m_xEvents)
    {
        if (!TEVRA_VERIFY(rxWiring.m_uEvent != uEvent, "Entity already has a message block for this event!"))
            return false;
    }
    m_xRecord.m_xEvents.push_back({uEvent, uBlock});
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The record
// ---------------------------------------------------------------------------------------------------------------
u32 Tevra_ServerEntity_PhysicalObject::GetRecordSize() const
{
    return m_xRecord.GetSize();
}

void Tevra_ServerEntity_PhysicalObject::WriteRecord(Tevra_Chunk_Stream& rxStream) const
{
    Tevra_PhysicalObjectRecord xRecord = m_xRecord;
    xRecord.m_xPosition = m_xPosition;
    xRecord.m_xOrientation.FromMatrix(m_xOrientation);
    xRecord.m_xOrientation.Normalise();
    xRecord.m_fHealth = m_fHealth;
    xRecord.m_bDamageable = m_bDamageable;
    xRecord.Write(rxStream);
}

bool Tevra_ServerEntity_PhysicalObject::ReadRecord(Tevra_Chunk_Stream& rxStream)
{
    Tevra_PhysicalObjectRecord xRecord;
    if (!xRecord.Read(rxStream))
        return false;
    if (!TEVRA_VERIFY(xRecord.m_fHealth >= 0.0f, "Invalid health"))
        xRecord.m_fHealth = 0.0f;
    m_xRecord = xRecord;
    m_xPosition = xRecord.m_xPosition;
    if (xRecord.m_xOrientation.Normalise() > 0.0f)
        xRecord.m_xOrientation.ToMatrix(m_xOrientation);
    else
        m_xOrientation.SetIdentity();
    m_fHealth = xRecord.m_fHealth;
    m_bDamageable = xRecord.m_bDamageable;
    return true;
}
