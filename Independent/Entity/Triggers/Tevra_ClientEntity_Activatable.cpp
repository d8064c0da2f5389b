/*
 * Turns entity messages into changes of one active flag and calls to hooks, which for a trigger
 * send the message blocks wired to it in the level. HandleMessage lets TRIGGER and UNTRIGGER
 * through only while the flag is set. A trigger can also fire from its own per-frame Update, which
 * calls the same hooks directly without a message. Records are read base part first, then the
 * trigger's part, from one stream, so the order of reads must stay as it is.
 */
#include "Independent/Entity/Triggers/Tevra_ClientEntity_Activatable.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_Entity_System.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ClientEntity_Activatable
// ---------------------------------------------------------------------------------------------------------------
Tevra_ClientEntity_Activatable::Tevra_ClientEntity_Activatable() = default;

Tevra_ClientEntity_Activatable::Tevra_ClientEntity_Activatable(Tevra_Chunk_Stream& rxRecord)
{
    s32 iVersion = 0;
    s32 iActive = 0;
    rxRecord >> iVersion >> iActive;
    Tevra_InputRefusal::Verify(iVersion <= TEVRA_CLIENTENTITY_ACTIVATABLE_VERSION_NUMBER ||
                                   Tevra_EntityRecord::IsRefused(rxRecord),
                               "Unknown version %d for Tevra_ClientEntity_Activatable",
                               static_cast<int>(iVersion));
    // Sets the flag without calling OnActivate, so an entity loaded as active does not send its
    // activation block.
    m_bActive = iActive != 0;
}

bool Tevra_ClientEntity_Activatable::HandleMessage(Tevra_Message* pxMessage)
{
    if (!pxMessage)
        return false;
    // Messages to an entity awaiting destruction count as handled but have no effect.
    if (IsDestroyPending())
        return true;
    switch (pxMessage->GetMessageId())
    {
    // Works on an inactive entity too, and does not call OnDeactivate first.
    case TEVRA_MSG_DESTRUCT:
        OnDestruct();
        m_bActive = false;
        return true;
    case TEVRA_MSG_ACTIVATE:
        // A repeated ACTIVATE does nothing. The flag changes after the hook, so a TRIGGER arriving
        // while OnActivate runs is still ignored.
        if (!m_bActive)
        {
            OnActivate();
            m_bActive = true;
        }
        return true;
    case TEVRA_MSG_DEACTIVATE:
        if (m_bActive)
        {
            OnDeactivate();
            m_bActive = false;
        }
        return true;
    case TEVRA_MSG_TRIGGER:
        if (m_bActive)
            OnTrigger();
        return true;
    case TEVRA_MSG_UNTRIGGER:
        if (m_bActive)
            OnUnTrigger();
        return true;
    default:
        TEVRA_ASSERT(0, "Unhandled message!");
        return false;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ClientEntity_Trigger
// ---------------------------------------------------------------------------------------------------------------
Tevra_ClientEntity_Trigger::Tevra_ClientEntity_Trigger()
{
    for (u16& ruBlock : m_auBlocks)
        ruBlock = TEVRA_STATICMESSAGE_EMPTYBLOCK;
    Register();
}

Tevra_ClientEntity_Trigger::Tevra_ClientEntity_Trigger(Tevra_Chunk_Stream& rxRecord)
    : Tevra_ClientEntity_Activatable(rxRecord)
{
    for (u16& ruBlock : m_auBlocks)
        ruBlock = TEVRA_STATICMESSAGE_EMPTYBLOCK;
    s32 iVersion = 0;
    rxRecord >> iVersion;
    // Accepts versions from 4 up to the current one; a record already refused passes whatever
    // number was read.
    Tevra_InputRefusal::Verify((iVersion >= 4 && iVersion <= TEVRA_CLIENTENTITY_TRIGGER_VERSION_NUMBER) ||
                                   Tevra_EntityRecord::IsRefused(rxRecord),
                               "Unknown version %d for Tevra_ClientEntity_Trigger", static_cast<int>(iVersion));
    for (u16& ruBlock : m_auBlocks)
        rxRecord >> ruBlock;
    // Keeps the stream in step for whatever reads after the block IDs.
    rxRecord.Skip(2);
    Register();
}

void Tevra_ClientEntity_Trigger::Register()
{
    Tevra_Entity_System::AddClientUpdateable(this);
}

void Tevra_ClientEntity_Trigger::Update()
{
    if (IsDestroyPending() || !IsActive())
        return;
    // Firing wins: when both conditions hold in one frame, only OnTrigger runs.
    if (ShouldFire())
    {
        OnTrigger();
        return;
    }
    if (ShouldUnFire())
        OnUnTrigger();
}

// Index 0 is activate, 1 deactivate, 2 trigger, 3 destruct, 4 untrigger. The trigger itself is the
// sender.
void Tevra_ClientEntity_Trigger::SendBlock(u32 uIndex) const
{
    if (uIndex >= NUM_BLOCKS || m_auBlocks[uIndex] == TEVRA_STATICMESSAGE_EMPTYBLOCK || !MaySendMessageBlocks())
        return;
    if (Tevra_StaticMessage_System* pxMessages = Tevra_StaticMessage_System::GetCurrentHandler())
        pxMessages->SendMessageBlock(m_auBlocks[uIndex], GetGuid());
}

void Tevra_ClientEntity_Trigger::OnActivate()
{
    SendBlock(0);
    OnActivated();
}

void Tevra_ClientEntity_Trigger::OnDeactivate()
{
    SendBlock(1);
}

void Tevra_ClientEntity_Trigger::OnTrigger()
{
    SendBlock(2);
}

void Tevra_ClientEntity_Trigger::OnUnTrigger()
{
    SendBlock(4);
}

void Tevra_ClientEntity_Trigger::OnDestruct()
{
    // Sent before Destroy, while the entity is not yet being torn down by this call.
    SendBlock(3);
    Destroy();
}
