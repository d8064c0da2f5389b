/*
 * Makes a scene node from its saved record, writes it back and keeps track of the actor standing
 * on it. Loading runs from CreateFromChunk through the part readers in stream order, and a refused
 * record ends the chain. The occupant's GUID is the state the rest turns on: arriving and leaving
 * change it and then send a message block, while release, continue and signal messages use it to
 * find whom to reach. Lookups go through the navigation registry and are narrowed to nodes by
 * classification.
 */
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Node.h"

#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Entity/Tevra_StaticMessage_System.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_Network.h"

#include <cmath>

namespace
{
void SendBlock(u16 uBlock, Tevra_Guid uSender)
{
    if (uBlock == TEVRA_STATICMESSAGE_EMPTYBLOCK)
        return;
    // With no current handler the block is dropped silently.
    if (Tevra_StaticMessage_System* pxHandler = Tevra_StaticMessage_System::GetCurrentHandler())
        pxHandler->SendMessageBlock(uBlock, uSender);
}
} // namespace

// Tevra_Entity_Server is a virtual base, so the most derived class constructs it: a class derived
// from the node must name it in its own constructor, and the classification passed here is then
// ignored.
GLYNT_Gamescene_Node::GLYNT_Gamescene_Node(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_GamesceneNode), GLYNT_Gamescene_NavWidget(uGuid)
{
    SetClassification(GLYNTEntityClass_GamesceneNode);
}

GLYNT_Gamescene_Node::~GLYNT_Gamescene_Node() = default;

Tevra_Entity_Server* GLYNT_Gamescene_Node::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    if (!CheckGuidFree(uGuid, rxRecord))
        return nullptr;
    GLYNT_Gamescene_Node* pxNode = TEVRA_NEW GLYNT_Gamescene_Node(uGuid);
    // The result needs no test here: ReadNodePart fails only with the record refused, and
    // FinishMaking is given that record along with the node.
    pxNode->ReadNodeParts(rxRecord);
    return FinishMaking(pxNode, rxRecord);
}

// The parts lie one after another in the stream, so the order is fixed. ReadNodePart also needs
// the wait time that the navigation part has already set.
bool GLYNT_Gamescene_Node::ReadNodeParts(Tevra_Chunk_Stream& rxRecord)
{
    return ReadWidgetPart(rxRecord) && ReadNavWidgetPart(rxRecord) && ReadNodePart(rxRecord);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Gamescene_Node::ReadNodePart
//   Versions 0 to 6. The first two carried the wait time here (it replaces the navigation widget's); before
//   version 4 the orientation is the yaw alone. Flag bits that older editors left undefined are cleared.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Gamescene_Node::ReadNodePart(Tevra_Chunk_Stream& rxRecord)
{
    s32 iVersion = 0;
    u32 uFlags = 0;
    u32 uBlocks = 0;
    rxRecord >> iVersion >> uFlags >> uBlocks;
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return false;
    if (!Tevra_InputRefusal::Verify(iVersion >= 0 && iVersion <= NODE_VERSION,
                                    "Gamescene node %u: node part version %d is not known",
                                    static_cast<unsigned>(GetGuid()), static_cast<int>(iVersion)))
    {
        Tevra_EntityRecord::Refuse(rxRecord);
        return false;
    }
    // Starts from the navigation widget's value, so that from version 2 on the assignment below
    // puts the same time back.
    f32 fWaitTime = m_fWaitTime;
    if (iVersion <= 1)
        rxRecord >> fWaitTime;
    Tevra_Euler_3 xOrientation;
    if (iVersion >= 4)
        rxRecord >> xOrientation.x >> xOrientation.y >> xOrientation.z;
    else
        rxRecord >> xOrientation.y;
    Tevra_Guid uCurrentActor = TEVRA_GUID_UNREGISTERED;
    rxRecord >> uCurrentActor;
    s32 eLookMode = 0;
    f32 fLookPitch = 0.0f;
    f32 fLookYaw = 0.0f;
    if (iVersion >= 1)
        rxRecord >> eLookMode >> fLookPitch >> fLookYaw;
    f32 fArcPositive = DEFAULT_ARC;
    f32 fArcNegative = DEFAULT_ARC;
    if (iVersion >= 5)
        rxRecord >> fArcPositive >> fArcNegative;
    // The values read so far are held in locals, so a record that runs short leaves the node's own
    // members untouched.
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return false;
    // Both clearings apply to the oldest files: flags 0x07 become 0x05 here and 0x01 below in
    // version 2, but 0x03 in version 4.
    if (iVersion < 3)
        uFlags &= ~FLAG_1;
    if (iVersion < 6)
        uFlags &= ~FLAG_KEEP_ALIGNMENT;
    m_uNodeFlags = uFlags;
    // For example, 0x0012FFFF gives arrive block 0xFFFF and leave block 0x0012.
    m_usArriveMessageBlock = static_cast<u16>(uBlocks & 0xFFFFu);
    m_usLeaveMessageBlock = static_cast<u16>(uBlocks >> 16);
    m_fWaitTime = fWaitTime;
    m_xOrientation = xOrientation;
    // Set directly rather than through SetCurrentActor, so loading an occupied node sends no
    // arrive block.
    m_uCurrentActorGuid = uCurrentActor;
    m_eLookMode = eLookMode;
    m_fLookPitch = fLookPitch;
    m_fLookYaw = fLookYaw;
    m_fArcPositive = fArcPositive;
    m_fArcNegative = fArcNegative;
    return true;
}

u32 GLYNT_Gamescene_Node::GetChunkBufferSize() const
{
    // The 48 bytes are the twelve 4-byte values WriteChunkBuffer adds; a field added there must be
    // counted here too.
    return GLYNT_Gamescene_NavWidget::GetChunkBufferSize() + NODE_PART_BYTES;
}

void GLYNT_Gamescene_Node::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    GLYNT_Gamescene_NavWidget::WriteChunkBuffer(rxCursor);
    // Widened before the shift: a u16 would be promoted to a signed int, which 0xFFFF shifted by
    // 16 does not fit.
    const u32 uBlocks = static_cast<u32>(m_usArriveMessageBlock) | (static_cast<u32>(m_usLeaveMessageBlock) << 16);
    // Must match the order ReadNodePart expects for the newest version. The wait time is left out
    // because only versions 0 and 1 carry it in this part.
    rxCursor << NODE_VERSION << m_uNodeFlags << uBlocks << m_xOrientation.x << m_xOrientation.y << m_xOrientation.z
             << m_uCurrentActorGuid << m_eLookMode << m_fLookPitch << m_fLookYaw << m_fArcPositive << m_fArcNegative;
}

void GLYNT_Gamescene_Node::SetCurrentActor(Tevra_Guid uGuid)
{
    // The level's links (or a save's occupant) may bring a second actor to a taken node: the newcomer takes it.
    Tevra_InputRefusal::Verify(m_uCurrentActorGuid == TEVRA_GUID_UNREGISTERED || uGuid == m_uCurrentActorGuid,
                               "2 actors at a single node? (node %u: %u, then %u)", static_cast<unsigned>(GetGuid()),
                               static_cast<unsigned>(m_uCurrentActorGuid), static_cast<unsigned>(uGuid));
    // Stored before the block goes out, so that whatever the block sets off finds the newcomer
    // here. The same actor set again is not reported, but sends the block again.
    m_uCurrentActorGuid = uGuid;
    SendBlock(m_usArriveMessageBlock, GetGuid());
}

void GLYNT_Gamescene_Node::ClearCurrentActor()
{
    TEVRA_ASSERT(m_uCurrentActorGuid != TEVRA_GUID_UNREGISTERED, "No actor currently at node");
    // Cleared first, so that whatever the leave block sets off finds the node free.
    m_uCurrentActorGuid = TEVRA_GUID_UNREGISTERED;
    SendBlock(m_usLeaveMessageBlock, GetGuid());
}

void GLYNT_Gamescene_Node::GetLookDirection(Tevra_Vector_3& rxDirection) const
{
    // Angles are in radians. Yaw 0 looks along +z and yaw pi/2 along +x; a positive pitch lowers
    // y, so pitch pi/6 at yaw 0 gives about (0, -0.5, 0.866).
    const f32 fCosPitch = std::cos(m_fLookPitch);
    rxDirection = Tevra_Vector_3(std::sin(m_fLookYaw) * fCosPitch, -std::sin(m_fLookPitch),
                                 std::cos(m_fLookYaw) * fCosPitch);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Gamescene_Node::TriggerCurrentActor
//   The actor standing here may go on: its AI hears that the node was triggered.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Gamescene_Node::TriggerCurrentActor()
{
    if (m_uCurrentActorGuid == TEVRA_GUID_UNREGISTERED)
        return;
    // The stored GUID may name an actor that is not found or has no AI; the trigger then ends
    // quietly.
    GLYNT_ServerEntity_Actor* pxActor = GLYNT_ServerEntity_Actor::FindActor(m_uCurrentActorGuid);
    GLYNT_AI_System* pxAI = pxActor ? GLYNT_AI_System::Of(*pxActor) : nullptr;
    if (!pxAI)
        return;
    GLYNT_AI_Message xMessage(GLYNT_AI_MESSAGE_NODE_TRIGGERED, GetGuid());
    pxAI->HandleMessage(xMessage);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Gamescene_Node::HandleMessage
//   The level's logic speaks to a node; no other machine has anything to say to one.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Gamescene_Node::HandleMessage(Tevra_Message* pxMessage)
{
    TEVRA_ASSERT(pxMessage, "pxMessage");
    if (!pxMessage)
        return false;
    // Returning true counts a peer's message as handled, so it reaches neither the cases below nor
    // the base class.
    if (IsPeerMessage(*pxMessage))
        return true;
    switch (pxMessage->GetMessageId())
    {
    case GLYNT_MSG_GAMESCENE_RELEASE_NODE:
        // Set before the trigger, so the AI can already see the release while handling it. The
        // flag stays set and is saved, so a release sent to an empty node is kept, whereas a
        // continue sent to one has no effect.
        m_uNodeFlags |= FLAG_RELEASED;
        TriggerCurrentActor();
        return true;
    case GLYNT_MSG_GAMESCENE_CONTINUE:
        TriggerCurrentActor();
        return true;
    case GLYNT_MSG_ACTOR_AI_SIGNAL_A:
        if (m_uCurrentActorGuid != TEVRA_GUID_UNREGISTERED)
            Tevra_Network::ForwardMessage(pxMessage, m_uCurrentActorGuid, TEVRA_GUID_UNREGISTERED,
                                          pxMessage->IsGuaranteed());
        return true;
    default:
        return GLYNT_Gamescene_NavWidget::HandleMessage(pxMessage);
    }
}

GLYNT_Gamescene_Node* GLYNT_Gamescene_Node::FindEntity(Tevra_Guid uGuid)
{
    GLYNT_Gamescene_NavWidget* pxWidget = GLYNT_Gamescene_NavWidget::FindEntity(uGuid);
    // The registry also holds node links, and static_cast checks nothing at run time: IsNode is
    // what makes the cast valid.
    return pxWidget && IsNode(*pxWidget) ? static_cast<GLYNT_Gamescene_Node*>(pxWidget) : nullptr;
}

bool GLYNT_Gamescene_Node::IsNode(const GLYNT_Gamescene_NavWidget& rxWidget)
{
    const u16 uClassification = rxWidget.GetClassification();
    // Each classification listed must belong to a class derived from the node, since FindEntity
    // casts on this answer; a new kind of node is not found until it is added.
    return uClassification == GLYNTEntityClass_GamesceneNode || uClassification == GLYNTEntityClass_GamesceneStartPoint ||
           uClassification == GLYNTEntityClass_GamesceneAttractor;
}
