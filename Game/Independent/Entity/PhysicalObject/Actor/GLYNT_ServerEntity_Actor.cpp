/*
 * Sorts an actor's incoming messages to its AI, its inventories, the client halves or the physical
 * object, and resends a scripted animation sequence on a timer. HandleMessage asks
 * GLYNT_ActorRules for the route, and a true result means the message is finished with.
 * SetAnimationSequence and SendAnimationSequence share one countdown. MakeChunkHead and
 * ApplyChunkHead carry the vehicle link, sequence, countdown and flags through the chunk head.
 */
#include "Game/Independent/Entity/PhysicalObject/Actor/GLYNT_ServerEntity_Actor.h"

#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network.h"
#include "Independent/Network/Tevra_Network_SenderCheck.h"

// Tevra_Entity_Server is a virtual base, so the most derived class constructs it and has to name
// it in its own initialiser list too.
GLYNT_ServerEntity_Actor::GLYNT_ServerEntity_Actor(Tevra_Guid uGuid, u16 uClassification)
    : Tevra_Entity_Server(uGuid, uClassification), GLYNT_ServerEntity_PhysicalObject(uGuid, uClassification)
{
}

GLYNT_ServerEntity_Actor::~GLYNT_ServerEntity_Actor()
{
    delete m_pxAIInventory;
    delete m_pxServerInventory;
    delete m_pxAI;
}

void GLYNT_ServerEntity_Actor::SetAI(GLYNT_ActorAI* pxAI)
{
    // The held AI goes first, so pxAI must be another object than the one already set; null leaves
    // the actor without an AI.
    delete m_pxAI;
    m_pxAI = pxAI;
}

void GLYNT_ServerEntity_Actor::SetAIInventory(GLYNT_ActorInventory* pxInventory)
{
    delete m_pxAIInventory;
    m_pxAIInventory = pxInventory;
}

void GLYNT_ServerEntity_Actor::SetServerInventory(GLYNT_ActorInventory* pxInventory)
{
    delete m_pxServerInventory;
    m_pxServerInventory = pxInventory;
}

void GLYNT_ServerEntity_Actor::SetVehicleAttachedTo(Tevra_Guid uVehicle)
{
    m_uVehicle = uVehicle;
    if (uVehicle != TEVRA_GUID_UNREGISTERED && m_pxAI)
        m_pxAI->PostMessage(uVehicle, 0);
}

void GLYNT_ServerEntity_Actor::SetAnimationSequence(const GLYNT_AnimSequenceRecord& xRecord)
{
    m_xSequence = xRecord;
    // At 0 the next frame of positive length takes the countdown below 0, so a new sequence goes
    // out at once.
    m_fResendCountdown = 0.0f;
}

bool GLYNT_ServerEntity_Actor::SendAnimationSequence(f32 fFrameTime)
{
    m_fResendCountdown -= fFrameTime;
    if (m_fResendCountdown >= 0.0f)
        return false;
    // Restarted before the message is created, so a failed allocation waits for the next turn.
    // With frames of 0.06 s the countdown runs 0.14, 0.08, 0.02, -0.04 and the fourth frame sends.
    m_fResendCountdown = SEQUENCE_RESEND_SECONDS;
    Tevra_Message* pxMessage =
        Tevra_Network::CreateMessage(GLYNT_MSG_ACTOR_ANIMATION_SEQUENCE, GLYNT_AnimSequenceRecord::SIZE, GetClassification());
    if (!pxMessage)
        return false;
    Tevra_RecordWriter xWriter(static_cast<u8*>(pxMessage->GetData()), GLYNT_AnimSequenceRecord::SIZE);
    m_xSequence.Write(xWriter);
    pxMessage->SetTo(TEVRA_GUID_CLIENTENTITIES);
    pxMessage->SetFrom(GetGuid());
    Tevra_Network::SendToServer(pxMessage, true, true);
    return true;
}

GLYNT_ActorChunkHead GLYNT_ServerEntity_Actor::MakeChunkHead() const
{
    GLYNT_ActorChunkHead xHead;
    xHead.m_uVehicle = m_uVehicle;
    xHead.m_xSequence = m_xSequence;
    xHead.m_fResendCountdown = m_fResendCountdown;
    // The two low flag bits travel one place up, as bits 1 and 2: an active actor's 1 is stored as
    // 2, and ApplyChunkHead shifts it back.
    xHead.m_uFlags = (m_uFlags & 3u) << 1;
    return xHead;
}

void GLYNT_ServerEntity_Actor::ApplyChunkHead(const GLYNT_ActorChunkHead& xHead)
{
    // Set directly rather than through SetVehicleAttachedTo, so restoring posts nothing to the AI.
    m_uVehicle = xHead.m_uVehicle;
    m_xSequence = xHead.m_xSequence;
    m_fResendCountdown = xHead.m_fResendCountdown;
    m_uFlags = (xHead.m_uFlags >> 1) & 3u;
}

bool GLYNT_ServerEntity_Actor::HandleMessage(Tevra_Message* pxMessage)
{
    if (!TEVRA_VERIFY(pxMessage, "GLYNT_ServerEntity_Actor::HandleMessage sent a NULL message"))
        return false;
    const Tevra_Message& rxMessage = *pxMessage;
    switch (GLYNT_ActorRules::RouteMessage(rxMessage, GetGuid()))
    {
    case GLYNT_ActorRules::ROUTE_REFUSED:
        return true;
    case GLYNT_ActorRules::ROUTE_AI_SIGNAL:
    {
        Tevra_RecordReader xReader(static_cast<const u8*>(rxMessage.GetConstData()), rxMessage.GetDataSize());
        const u32 uValue = xReader.ReadU32();
        if (xReader.Failed())
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "Invalid message size.");
        if (m_pxAI)
            m_pxAI->PostMessage(3, uValue);
        return true;
    }
    case GLYNT_ActorRules::ROUTE_RELAY_TO_CLIENTS:
        Tevra_Network::ForwardMessage(pxMessage, TEVRA_GUID_CLIENTENTITIES, GetGuid(), rxMessage.IsGuaranteed());
        return true;
    case GLYNT_ActorRules::ROUTE_DEACTIVATE:
        // The flag of an actor with no health left stays as it was; activation follows the same
        // rule.
        if (GetHealth() > 0.0f)
            m_uFlags &= ~FLAG_ACTIVE;
        return true;
    case GLYNT_ActorRules::ROUTE_ACTIVATE:
        if (GetHealth() > 0.0f)
            m_uFlags |= FLAG_ACTIVE;
        return true;
    case GLYNT_ActorRules::ROUTE_AI_INVENTORY:
        // An actor without an AI inventory has nothing to hand the message to.
        if (!m_pxAIInventory)
            return Tevra_Network_SenderCheck::Refuse(rxMessage, "m_pxAIInventory");
        // A message the AI inventory declines still reaches the physical object, whereas the
        // server inventory's answer below is final.
        if (m_pxAIInventory->HandleMessage(pxMessage))
            return true;
        return GLYNT_ServerEntity_PhysicalObject::HandleMessage(pxMessage);
    case GLYNT_ActorRules::ROUTE_SERVER_INVENTORY:
        if (m_pxServerInventory)
            return m_pxServerInventory->HandleMessage(pxMessage);
        return GLYNT_ServerEntity_PhysicalObject::HandleMessage(pxMessage);
    case GLYNT_ActorRules::ROUTE_OTHER:
    default:
        // The vehicle link is dropped first, then the destruct message takes the normal path.
        if (rxMessage.GetMessageId() == TEVRA_MSG_DESTRUCT)
            m_uVehicle = TEVRA_GUID_UNREGISTERED;
        return GLYNT_ServerEntity_PhysicalObject::HandleMessage(pxMessage);
    }
}

GLYNT_ServerEntity_Actor* GLYNT_ServerEntity_Actor::FindActor(Tevra_Guid uGuid)
{
    return dynamic_cast<GLYNT_ServerEntity_Actor*>(GLYNT_ServerEntity_PhysicalObject::FindEntity(uGuid));
}
