#include "Independent/Entity/Tevra_Entity.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityExtension.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity::~Tevra_Entity
// ---------------------------------------------------------------------------------------------------------------
Tevra_Entity::~Tevra_Entity()
{
    TEVRA_DELETE(m_pxExtension);
    Tevra_Entity_System::RemovePendingDestroy(this);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity::Destroy
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity::Destroy()
{
    if (IsDestroyPending())
        return;
    m_uFlags |= FLAG_DESTROY_PENDING;
    Tevra_Entity_System::PushPendingDestroy(this);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity::HandleMessage
//   Destruction is the host's word: on the host another machine's destruct is refused. Another machine may send
//   any ID at all, so an unhandled one from it is refused with the rate-limited report of remote input; one made
//   here is this program's fault and raises the assertion.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Entity::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "pxMessage"))
        return false;
    if (m_pxExtension && m_pxExtension->HandleMessage(pxMessage))
        return true;
    if (pxMessage->GetMessageId() == TEVRA_MSG_DESTRUCT)
    {
        if (Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
            Destroy();
        return true;
    }
    if (pxMessage->IsFromRemoteMachine())
    {
        Tevra_NetTransport_System::LogRemote("Unhandled message (To: %d From: %d ID:%d) from machine %d",
                                             static_cast<int>(pxMessage->GetTo()),
                                             static_cast<int>(pxMessage->GetFrom()),
                                             static_cast<int>(pxMessage->GetMessageId()),
                                             static_cast<int>(pxMessage->GetSourceMachine()));
        return false;
    }
    // An update its own kind would have taken reaches a half of another kind when two entities share a GUID (a
    // level's record and an entity made at run time, or two levels' records): the level's bytes are outside input,
    // so it is said at a limited rate, not asserted.
    if (pxMessage->GetMessageId() == TEVRA_MSG_CLIENTUPDATE)
    {
        Tevra_InputRefusal::Report("Client update of classification %u from %d reached entity %d of another kind",
                                   static_cast<unsigned>(pxMessage->GetClassification()),
                                   static_cast<int>(pxMessage->GetFrom()), static_cast<int>(GetGuid()));
        return false;
    }
    // A level's message wiring may send any ID to any entity: one its target does not take is the level's fault.
    if (Tevra_InputRefusal::IsFileDriven())
    {
        Tevra_InputRefusal::Report("Unhandled level message (To: %d From: %d ID:%d)",
                                   static_cast<int>(pxMessage->GetTo()), static_cast<int>(pxMessage->GetFrom()),
                                   static_cast<int>(pxMessage->GetMessageId()));
        return false;
    }
    TEVRA_ASSERT_FORMATTED(false, ("Unhandled message (To: %d From: %d ID:%d)", static_cast<int>(pxMessage->GetTo()),
                                   static_cast<int>(pxMessage->GetFrom()),
                                   static_cast<int>(pxMessage->GetMessageId())));
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity::Update
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity::Update()
{
    if (m_pxExtension)
        m_pxExtension->Update();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity::SendMessage
//   Unregistered, the message still goes, From 999.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity::SendMessage(Tevra_Message* pxMessage, Tevra_Guid uTo)
{
    if (!TEVRA_VERIFY(pxMessage, "pxMessage"))
        return;
    TEVRA_ASSERT(m_uGuid != TEVRA_GUID_UNREGISTERED, "Unregistered entity!");
    pxMessage->SetTo(uTo == TEVRA_GUID_UNREGISTERED ? m_uGuid : uTo);
    pxMessage->SetFrom(m_uGuid);
    Tevra_Network::SendToServer(pxMessage, true, true);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Entity::SetExtension
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Entity::SetExtension(Tevra_EntityExtension* pxExtension)
{
    if (pxExtension == m_pxExtension)
        return;
    TEVRA_DELETE(m_pxExtension);
    m_pxExtension = pxExtension;
}
