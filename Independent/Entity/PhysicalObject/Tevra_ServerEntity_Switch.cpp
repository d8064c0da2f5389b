/*
 * Turns uses of a switch into message blocks and shows the result to clients. Trigger, switch-on
 * and switch-off messages all end in Use, which checks the active state, restarts the time since
 * use, flips a toggle and sends a block. Update ages that time, and SendClientUpdate sends it with
 * the flags. The flag word is shared: messages and Use change it, and SendClientUpdate clears its
 * refused bit.
 */
#include "Independent/Entity/PhysicalObject/Tevra_ServerEntity_Switch.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/PhysicalObject/Tevra_PhysicalObjectUpdate.h"
#include "Independent/Entity/Tevra_EntityClass.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_NetMsg.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

#include <cmath>

namespace
{
constexpr f32 TIME_SINCE_USE_THRESHOLD = 0.1f;

// With no current message system, or with the empty block, nothing is sent, so callers need not
// test for either.
void SendBlock(u16 uBlock, Tevra_Guid uSender)
{
    Tevra_StaticMessage_System* pxMessages = Tevra_StaticMessage_System::GetCurrentHandler();
    if (pxMessages && uBlock != TEVRA_STATICMESSAGE_EMPTYBLOCK)
        pxMessages->SendMessageBlock(uBlock, uSender);
}
} // namespace

// The entity base and the static object are virtual bases, so the most derived class initialises
// them. A class derived from this one must pass the GUID to both itself, because these
// initialisers are then skipped.
Tevra_ServerEntity_Switch::Tevra_ServerEntity_Switch(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, TevraEntityClass_SwitchObject), Tevra_ServerEntity_StaticObject(true, uGuid)
{
    // Needed although the entity base was given the class above: the static object's constructor
    // body has since set its own classification.
    SetClassification(TevraEntityClass_SwitchObject);
}

void Tevra_ServerEntity_Switch::SetSoundID(u32 uIndex, u32 uSoundID)
{
    if (TEVRA_VERIFY(uIndex < NUM_SOUNDS, "invalid sound index"))
        m_auSoundIDs[uIndex] = uSoundID;
}

void Tevra_ServerEntity_Switch::SetMessageBlocks(u16 uUseBlock, u16 uOffBlock)
{
    m_usUseMessageBlock = uUseBlock;
    m_usOffMessageBlock = uOffBlock;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_ServerEntity_Switch::Use
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_Switch::Use()
{
    if (!IsActive())
    {
        // The time, the on state and the blocks are untouched. The flag stays up until an update
        // carries it, so several refusals between two updates reach the clients as one.
        m_uSwitchFlags |= SWITCH_FLAG_REFUSED;
        return;
    }
    m_fTimeSinceUse = 0.0f;
    if (m_uSwitchFlags & SWITCH_FLAG_TOGGLE)
    {
        // Starting from flags 5 (active, toggle), a use gives 13 and sends the use block; the next
        // use gives 5 again and sends the off block. The flag changes before the block goes out,
        // so receivers that query the switch see its new state.
        if (m_uSwitchFlags & SWITCH_FLAG_ON)
        {
            m_uSwitchFlags &= ~SWITCH_FLAG_ON;
            SendBlock(m_usOffMessageBlock, GetGuid());
            return;
        }
        m_uSwitchFlags |= SWITCH_FLAG_ON;
    }
    // Reached by a push switch and by a toggle that has just turned on; turning off returned
    // above.
    SendBlock(m_usUseMessageBlock, GetGuid());
}

// Works in two stages. The first switch answers create requests and passes unknown messages to the
// static object; the five control messages go on to the sender check and the second switch. A new
// control message needs a case in both, or it would fall into the second one's default and act as
// a switch-off.
bool Tevra_ServerEntity_Switch::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "No message?"))
        return false;
    const u16 uId = pxMessage->GetMessageId();
    switch (uId)
    {
    case TEVRA_MSG_REQUESTCREATE:
        // Answered to the machine that asked, whatever player it names.
        if (Tevra_Guid uClient = TEVRA_GUID_UNREGISTERED;
            Tevra_Network_SenderCheck::GetAnswerRecipient(*pxMessage, uClient))
            SendCreateMessage(uClient);
        return true;
    case TEVRA_MSG_ACTIVATE:
    case TEVRA_MSG_DEACTIVATE:
    case TEVRA_MSG_TRIGGER:
    case TEVRA_MSG_SWITCH_ON:
    case TEVRA_MSG_SWITCH_OFF:
        break;
    default:
        return Tevra_ServerEntity_StaticObject::HandleMessage(pxMessage);
    }
    // A control message from another machine is dropped but counts as handled, so it does not
    // reach the static object either.
    if (!Tevra_Network_SenderCheck::IsHostsOwn(*pxMessage))
        return true;
    const bool bToggle = (m_uSwitchFlags & SWITCH_FLAG_TOGGLE) != 0;
    const bool bOn = (m_uSwitchFlags & SWITCH_FLAG_ON) != 0;
    switch (uId)
    {
    case TEVRA_MSG_ACTIVATE:
        m_uSwitchFlags |= SWITCH_FLAG_ACTIVE;
        break;
    case TEVRA_MSG_DEACTIVATE:
        m_uSwitchFlags &= ~SWITCH_FLAG_ACTIVE;
        break;
    case TEVRA_MSG_TRIGGER:
        Use();
        break;
    case TEVRA_MSG_SWITCH_ON:
        // Use flips a toggle, so the state is tested first to make a repeated switch-on harmless.
        // An inactive switch ignores this message without raising the refused flag, unlike a
        // trigger.
        if (IsActive() && bToggle && !bOn)
            Use();
        break;
    // Only TEVRA_MSG_SWITCH_OFF gets here, as the first switch let no other identifier through.
    default:
        if (IsActive() && bToggle && bOn)
            Use();
        break;
    }
    return true;
}

void Tevra_ServerEntity_Switch::Update()
{
    m_fTimeSinceUse += Tevra_Timers::GetGameFrameTime();
    // Written as a negated less-than so that a NaN, which fails every comparison, also becomes the
    // maximum. A sum of 100.02 is cut to 100.
    if (!(m_fTimeSinceUse < MAX_TIME_SINCE_USE))
        m_fTimeSinceUse = MAX_TIME_SINCE_USE;
    Tevra_ServerEntity_StaticObject::Update();
}

// ---------------------------------------------------------------------------------------------------------------
// Client updates
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_Switch::FillUpdate(u8* pData) const
{
    Tevra_PhysicalObjectUpdate xRecord;
    FillCreateData(xRecord);
    // The buffer must hold UPDATE_BYTES: 56 for the physical object, 4 for the time and 4 for the
    // flags. The order has to match the offsets given in RegisterUpdateMessage.
    Tevra_RecordWriter xWriter(pData, UPDATE_BYTES);
    xRecord.Write(xWriter);
    xWriter.WriteF32(m_fTimeSinceUse);
    xWriter.WriteU32(m_uSwitchFlags);
}

void Tevra_ServerEntity_Switch::SendClientUpdate()
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_CLIENTUPDATE, UPDATE_BYTES, GetClassification());
    if (!pxMessage)
        return;
    FillUpdate(static_cast<u8*>(pxMessage->GetData()));
    SendToClientEntities(pxMessage);
    // Cleared after FillUpdate has copied it. If no message could be created, the return above
    // leaves it raised for the next update.
    m_uSwitchFlags &= ~SWITCH_FLAG_REFUSED;
}

void Tevra_ServerEntity_Switch::SendCreateMessage(Tevra_Guid uClient)
{
    Tevra_Message* pxMessage = Tevra_Network::CreateMessage(TEVRA_MSG_SWITCH_CREATE, CREATE_BYTES, GetClassification());
    if (!TEVRA_VERIFY(pxMessage, "Couldn't create CreationMessage"))
        return;
    u8* pData = static_cast<u8*>(pxMessage->GetData());
    // The refused flag is copied but not cleared here, because this message goes to one client and
    // the others still need it from the next update.
    FillUpdate(pData);
    // The writer gets the 72 - 64 = 8 bytes behind the update, room for exactly the two sounds.
    Tevra_RecordWriter xWriter(pData + UPDATE_BYTES, CREATE_BYTES - UPDATE_BYTES);
    for (u32 uSound : m_auSoundIDs)
        xWriter.WriteU32(uSound);
    SendToClientEntities(pxMessage, uClient);
}

bool Tevra_ServerEntity_Switch::RegisterUpdateMessage()
{
    const Tevra_NetMsg* pxExisting = Tevra_NetMsg::FindNetMsgObject(TEVRA_MSG_CLIENTUPDATE, TevraEntityClass_SwitchObject);
    // A layout found under another classification does not count as a duplicate; one for the
    // switch itself makes the call fail.
    if (!TEVRA_VERIFY(!pxExisting || pxExisting->GetClassification() != TevraEntityClass_SwitchObject, "already exists"))
        return false;
    Tevra_NetMsg* pxLayout = TEVRA_NEW Tevra_NetMsg();
    // The field count and size must agree with the registrations below: the physical object's
    // fields plus two, in 64 bytes.
    pxLayout->BeginRegistration(TEVRA_MSG_CLIENTUPDATE, TevraEntityClass_SwitchObject,
                                Tevra_PhysicalObjectUpdate::NUM_FIELDS + 2, UPDATE_BYTES);
    RegisterUpdateFields(*pxLayout);
    pxLayout->RegisterField(Tevra_FieldType_float, Tevra_PhysicalObjectUpdate::SIZE, 32, 1, Tevra_Threshold_Magnitude,
                            TIME_SINCE_USE_THRESHOLD);
    // Offset 60, right behind the time. Flags are bits, so a change of any size counts.
    pxLayout->RegisterField(Tevra_FieldType_uint, Tevra_PhysicalObjectUpdate::SIZE + 4, 32, 1,
                            Tevra_Threshold_AnyChange, 0.0f);
    pxLayout->EndRegistration();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// The record
// ---------------------------------------------------------------------------------------------------------------
void Tevra_ServerEntity_Switch::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    // The order must match ReadChunkBuffer, and the sizes must add up to CHUNK_BYTES: 4 + 4 + 8 +
    // 4 + 2 + 2 = 24.
    rxCursor << CURRENT_VERSION << m_fTimeSinceUse << m_auSoundIDs[0] << m_auSoundIDs[1] << m_uSwitchFlags
             << m_usUseMessageBlock << m_usOffMessageBlock;
}

void Tevra_ServerEntity_Switch::ReadChunkBuffer(Tevra_Chunk_Stream& rxCursor)
{
    s32 iVersion = 0;
    rxCursor >> iVersion;
    if (rxCursor.HasFailed())
        return;
    if (!Tevra_InputRefusal::Verify(iVersion == CURRENT_VERSION,
                                    "Unsupported switch chunk version %d", static_cast<int>(iVersion)))
    {
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    f32 fTimeSinceUse = 0.0f;
    u32 auSounds[NUM_SOUNDS] = {};
    u32 uFlags = 0;
    u16 uUseBlock = 0, uOffBlock = 0;
    rxCursor >> fTimeSinceUse >> auSounds[0] >> auSounds[1] >> uFlags >> uUseBlock >> uOffBlock;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return;
    // Without this test the comparison below would quietly turn a NaN into the maximum.
    if (std::isnan(fTimeSinceUse))
    {
        Tevra_InputRefusal::Report("switch time since use is not a number");
        Tevra_EntityRecord::Refuse(rxCursor);
        return;
    }
    // Keeps the upper limit that Update maintains: a stored 250 becomes 100.
    m_fTimeSinceUse = fTimeSinceUse < MAX_TIME_SINCE_USE ? fTimeSinceUse : MAX_TIME_SINCE_USE;
    m_auSoundIDs[0] = auSounds[0];
    m_auSoundIDs[1] = auSounds[1];
    m_uSwitchFlags = uFlags;
    m_usUseMessageBlock = uUseBlock;
    m_usOffMessageBlock = uOffBlock;
}
