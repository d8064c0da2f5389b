/*
 * Draws NPCs that are in free AI to a spot in the level and keeps track of the one that comes.
 * While the attractor is active and has nobody, Update counts a timer down to PulsePass, which
 * finds the attractor's waypoint group once and then lets PulseCandidates offer the pull to one
 * NPC after another. Each offer is a message to the NPC's AI, and whether it was taken is read
 * back from the attractor's own state through HasAttracted, so the first taker ends the pass.
 * Deactivation sends the held NPC a cancel message and forgets it.
 */
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Attractor.h"

#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementSystem.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_SquadManager.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_StartPoint.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

#include <bit>

Tevra_HashedList<GLYNT_Gamescene_Attractor> GLYNT_Gamescene_Attractor::s_xAttractorList;

GLYNT_Gamescene_Attractor::GLYNT_Gamescene_Attractor(Tevra_Guid uGuid)
    : Tevra_Entity_Server(uGuid, GLYNTEntityClass_GamesceneAttractor), GLYNT_Gamescene_Node(uGuid)
{
    SetClassification(GLYNTEntityClass_GamesceneAttractor);
    // The result is kept because the destructor may unlist only what was really listed.
    m_bAttractorListed = List(s_xAttractorList, LOG2_BUCKETS, this);
}

GLYNT_Gamescene_Attractor::~GLYNT_Gamescene_Attractor()
{
    if (m_bAttractorListed)
        Unlist(s_xAttractorList, this);
}

// The GUID is checked before anything is allocated. The result of ReadAttractorPart is not needed
// here: both of its failure paths leave the record marked as refused, and that record goes on to
// FinishMaking with the entity.
Tevra_Entity_Server* GLYNT_Gamescene_Attractor::CreateFromChunk(Tevra_Guid uGuid, Tevra_Chunk_Stream& rxRecord)
{
    if (!CheckGuidFree(uGuid, rxRecord))
        return nullptr;
    GLYNT_Gamescene_Attractor* pxAttractor = TEVRA_NEW GLYNT_Gamescene_Attractor(uGuid);
    // The node parts stand before the attractor part in the record, the same order in which
    // WriteChunkBuffer writes them.
    if (pxAttractor->ReadNodeParts(rxRecord))
        pxAttractor->ReadAttractorPart(rxRecord);
    return FinishMaking(pxAttractor, rxRecord);
}

GLYNT_Gamescene_Attractor* GLYNT_Gamescene_Attractor::FindEntity(Tevra_Guid uGuid)
{
    if (uGuid == TEVRA_GUID_UNREGISTERED)
        return nullptr;
    return s_xAttractorList.FindObject(uGuid, true);
}

// Everything is read into locals first, so a refused record leaves the members as they were.
bool GLYNT_Gamescene_Attractor::ReadAttractorPart(Tevra_Chunk_Stream& rxRecord)
{
    s32 iVersion = 0;
    u32 uFlags = 0;
    s32 eTargetType = 0;
    Tevra_Guid uTarget = TEVRA_GUID_UNREGISTERED;
    s32 eRangeMode = 0;
    f32 fRange = 0.0f;
    // The order and types here must stay in step with the write in WriteChunkBuffer, as the stream
    // carries bare values.
    rxRecord >> iVersion >> uFlags >> eTargetType >> uTarget >> eRangeMode >> fRange;
    if (Tevra_EntityRecord::IsRefused(rxRecord))
        return false;
    // Every version from 0 to ATTRACTOR_VERSION is read with this one layout; a negative or later
    // one refuses the whole record.
    if (!Tevra_InputRefusal::Verify(iVersion >= 0 && iVersion <= ATTRACTOR_VERSION,
                                    "Gamescene attractor %u: attractor part version %d is not known",
                                    static_cast<unsigned>(GetGuid()), static_cast<int>(iVersion)))
    {
        Tevra_EntityRecord::Refuse(rxRecord);
        return false;
    }
    m_uAttractorFlags = uFlags;
    m_eTargetType = eTargetType;
    m_uTargetGuid = uTarget;
    m_eRangeMode = eRangeMode;
    m_fRange = fRange;
    return true;
}

// Must cover all that WriteChunkBuffer writes: a value added to the attractor part there needs
// ATTRACTOR_PART_BYTES to grow with it.
u32 GLYNT_Gamescene_Attractor::GetChunkBufferSize() const
{
    return GLYNT_Gamescene_Node::GetChunkBufferSize() + ATTRACTOR_PART_BYTES;
}

// An attractor that holds an NPC is saved active, so that the restored one goes on holding it.
void GLYNT_Gamescene_Attractor::WriteChunkBuffer(Tevra_Chunk_Stream& rxCursor) const
{
    GLYNT_Gamescene_Node::WriteChunkBuffer(rxCursor);
    // The active flag is added to the saved copy only; the live flags stay as they are.
    const u32 uFlags = m_uAttractedNpcGuid != TEVRA_GUID_UNREGISTERED ? (m_uAttractorFlags | FLAG_ACTIVE)
                                                                       : m_uAttractorFlags;
    rxCursor << ATTRACTOR_VERSION << uFlags << m_eTargetType << m_uTargetGuid << m_eRangeMode << m_fRange;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Gamescene_Attractor::HandleMessage
//   The level's logic speaks to an attractor; no other machine has anything to say to one.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Gamescene_Attractor::HandleMessage(Tevra_Message* pxMessage)
{
    TEVRA_ASSERT(pxMessage, "pxMessage");
    if (!pxMessage)
        return false;
    // A message from another machine counts as handled but has no effect, so it does not reach the
    // node's handler either.
    if (IsPeerMessage(*pxMessage))
        return true;
    switch (pxMessage->GetMessageId())
    {
    case TEVRA_MSG_ACTIVATE:
        m_uAttractorFlags |= FLAG_ACTIVE;
        // Activation pulls at once instead of waiting for the timer. If nobody comes, PulsePass
        // sets the timer and Update carries on from there.
        PulsePass();
        return true;
    case TEVRA_MSG_DEACTIVATE:
        // The flag goes first, so that Update does not start pulling again once the NPC has been
        // let go.
        m_uAttractorFlags &= ~FLAG_ACTIVE;
        CancelAttraction();
        return true;
    default:
        return GLYNT_Gamescene_Node::HandleMessage(pxMessage);
    }
}

void GLYNT_Gamescene_Attractor::Update()
{
    // The timer stands still while the attractor is inactive, reserved or holding an NPC. A pass
    // that Update started and that succeeded leaves it below zero, so an attractor that is freed
    // while still active pulls again at its next update.
    if (IsActive() && m_uAttractedNpcGuid == TEVRA_GUID_UNREGISTERED && !IsReserved())
    {
        m_fPulseTimer -= Tevra_Timers::GetGameFrameTime();
        if (m_fPulseTimer < 0.0f)
            PulsePass();
    }
    GLYNT_Gamescene_Node::Update();
}

// A reservation counts as much as a held NPC; either one ends a pass and stops Update from
// starting another.
bool GLYNT_Gamescene_Attractor::HasAttracted() const
{
    return m_uAttractedNpcGuid != TEVRA_GUID_UNREGISTERED || IsReserved();
}

bool GLYNT_Gamescene_Attractor::IsBarredFromGame() const
{
    const s32 eGameType = GLYNT_Core_Data::Get().GetGameType();
    // Each flag bars one game type only. With both set, the attractor still pulls in any game type
    // other than these two.
    return ((m_uAttractorFlags & FLAG_NOT_SINGLE_PLAYER) && eGameType == GLYNT_GAME_TYPE_SINGLEPLAYER) ||
           ((m_uAttractorFlags & FLAG_NOT_COOPERATIVE) && eGameType == GLYNT_GAME_TYPE_COOP);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Gamescene_Attractor::FindWaypointGroup
//   Only NPCs that can walk here are pulled: those standing in the connected group of waypoints the attractor
//   lies in.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Gamescene_Attractor::FindWaypointGroup()
{
    Tevra_AI_Navigation_System& rxGraph = Tevra_AI_Navigation_System::GetCurrentHandler();
    // A level without navigation data has no groups to pull anyone through.
    const u16 usWaypoint =
        rxGraph.AreWaypointsValid() ? rxGraph.FindWaypointAtPosition(m_xPosition) : TEVRA_AI_NAVIGATION_NO_WAYPOINT;
    const Tevra_AI_Navigation_Waypoint* pxWaypoint =
        usWaypoint != TEVRA_AI_NAVIGATION_NO_WAYPOINT ? rxGraph.GetWaypoint(usWaypoint) : nullptr;
    // The group stays at -1 on this path, so the next pass searches again.
    if (!pxWaypoint)
    {
        Tevra_InputRefusal::Report("Found attractor (%u) but can't find nearest waypoint.",
                                   static_cast<unsigned>(GetGuid()));
        return false;
    }
    // Lying outside the waypoint is only reported; the group of the waypoint found is used all the
    // same.
    if (!rxGraph.IsPointInWaypoint(m_xPosition, usWaypoint))
        Tevra_InputRefusal::Report("Attractor(%u) not inside waypoint", static_cast<unsigned>(GetGuid()));
    m_iWaypointGroup = pxWaypoint->m_ucGroup;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Gamescene_Attractor::PulsePass
//   When nobody takes the pull, the next pass comes 1 to 2 seconds later. A level that leaves the attractor no
//   waypoint, or names no candidates it can find, is reported and waits as long before it is tried again.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Gamescene_Attractor::PulsePass()
{
    if (IsBarredFromGame())
        return;
    // The group must be known before any candidate is tried, because SendAttractionPulseToNPC
    // compares each NPC's group with it. Once found it is kept, and later passes skip the search.
    if ((m_iWaypointGroup != -1 || FindWaypointGroup()) && PulseCandidates())
        return;
    // A random value of 0.25 gives a wait of 1.25 seconds. The random part also spreads out
    // attractors whose passes failed in the same frame.
    m_fPulseTimer = 1.0f + Tevra_Random::GetFloat();
}

// True as soon as a candidate has taken the pull, false when the candidates run out or cannot be
// found.
bool GLYNT_Gamescene_Attractor::PulseCandidates()
{
    switch (m_eTargetType)
    {
    case TARGET_START_POINT:
    {
        // The target is the start point, not the NPC: start point 500 stands for NPC 501.
        GLYNT_ServerEntity_NPC* pxNPC = FindNPC(m_uTargetGuid + 1);
        if (!pxNPC)
            return false;
        SendAttractionPulseToNPC(pxNPC);
        // The pulse's return value only tells that the message was delivered. The NPC has accepted
        // only if handling it left the attractor held or reserved by the time the call returns.
        if (HasAttracted())
            return true;
        Tevra_InputRefusal::Report(
            "Attractor(%u) failed to attract NPC(%u). In different waypoint zones? Or further than specified range?",
            static_cast<unsigned>(GetGuid()), static_cast<unsigned>(pxNPC->GetGuid()));
        return false;
    }
    case TARGET_SQUAD:
        return PulseSquad(m_uTargetGuid);
    case TARGET_TEAM:
    case TARGET_EVERYONE:
    {
        for (Tevra_HashedList<GLYNT_ServerEntity_Human>::Iterator xIterator(&GLYNT_ServerEntity_Human::GetList(), true);
             !xIterator.Done();)
        {
            GLYNT_ServerEntity_Human* pxHuman = xIterator.GetCurrent();
            // The iterator moves on before the pulse, so the walk no longer stands on this human
            // while its AI handles the message.
            xIterator.Next();
            // The list holds humans of other classes too; this test is what makes the cast to NPC
            // below valid.
            if (pxHuman->GetClassification() != GLYNTEntityClass_NPC)
                continue;
            // For a team target, m_uTargetGuid carries a team number rather than a GUID.
            if (m_eTargetType == TARGET_TEAM && pxHuman->GetTeam() != static_cast<s32>(m_uTargetGuid))
                continue;
            SendAttractionPulseToNPC(static_cast<GLYNT_ServerEntity_NPC*>(pxHuman));
            if (HasAttracted())
                return true;
        }
        return false;
    }
    case TARGET_PLAYERS_SQUAD:
    {
        // The search runs only while no squad is named. Its result is stored in m_uTargetGuid, so
        // later passes go straight to that squad and a save carries it as well.
        if (m_uTargetGuid == TEVRA_GUID_UNREGISTERED)
        {
            // The player's squad: the last one the registry walk meets.
            for (Tevra_HashedList<GLYNT_Gamescene_Widget>::Iterator xIterator(&GLYNT_Gamescene_Widget::GetList(), true);
                 !xIterator.Done(); xIterator.Next())
            {
                GLYNT_Gamescene_Widget* pxWidget = xIterator.GetCurrent();
                if (pxWidget->GetClassification() == GLYNTEntityClass_GamesceneSquadManager &&
                    static_cast<GLYNT_Gamescene_SquadManager*>(pxWidget)->IsPlayersSquad())
                    m_uTargetGuid = pxWidget->GetGuid();
            }
            if (m_uTargetGuid == TEVRA_GUID_UNREGISTERED)
            {
                Tevra_InputRefusal::Report("Attractor(%u): failed to find player's squad",
                                           static_cast<unsigned>(GetGuid()));
                return false;
            }
        }
        return PulseSquad(m_uTargetGuid);
    }
    default:
        Tevra_InputRefusal::Report("Attractor(%u): unhandled gamescene attractor target type %d",
                                   static_cast<unsigned>(GetGuid()), static_cast<int>(m_eTargetType));
        return false;
    }
}

// The NPCs of the squad's members, in member order: a member start point's NPC has the GUID one above it.
bool GLYNT_Gamescene_Attractor::PulseSquad(Tevra_Guid uSquadManager)
{
    const GLYNT_Gamescene_Widget* pxWidget = GLYNT_Gamescene_Widget::FindEntity(uSquadManager);
    // The GUID may name some other kind of widget, so the class is checked before the cast.
    if (!pxWidget || pxWidget->GetClassification() != GLYNTEntityClass_GamesceneSquadManager)
        return false;
    const GLYNT_Gamescene_Group& rxSquad = *static_cast<const GLYNT_Gamescene_SquadManager*>(pxWidget);
    for (u32 u = 0; u < rxSquad.GetNumberMembers(); ++u)
    {
        GLYNT_ServerEntity_NPC* pxNPC = FindNPC(rxSquad.GetMember(u) + 1);
        // A member without a live NPC is passed over and the next one gets its chance.
        if (!pxNPC)
            continue;
        SendAttractionPulseToNPC(pxNPC);
        if (HasAttracted())
            return true;
    }
    return false;
}

// An NPC waiting to be destroyed is treated as if it were gone, so it is neither pulled nor sent a
// cancel.
GLYNT_ServerEntity_NPC* GLYNT_Gamescene_Attractor::FindNPC(Tevra_Guid uGuid)
{
    GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(uGuid);
    return pxNPC && !pxNPC->IsDestroyPending() ? pxNPC : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Gamescene_Attractor::SendAttractionPulseToNPC
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_Gamescene_Attractor::SendAttractionPulseToNPC(GLYNT_ServerEntity_NPC* pxNPC)
{
    TEVRA_ASSERT(pxNPC, "GLYNT_Gamescene_Attractor::SendAttractionPulseToNPC sent a NULL pointer");
    if (!pxNPC || !(pxNPC->GetHealth() > 0.0f))
        return false;
    GLYNT_AI_System* pxAI = GLYNT_AI_System::Of(*pxNPC);
    if (!pxAI || !pxAI->IsDoingFreeAI())
        return false;
    // Only range modes 1 and 2 limit the distance; in any other mode m_fRange is ignored. Squares
    // are compared, which saves a root: with a range of 10, an offset of (6, 0, 8) gives 100
    // against 100 and still passes.
    if (m_eRangeMode == 1 || m_eRangeMode == 2)
    {
        const Tevra_Vector_3 xOffset = pxNPC->Tevra_ServerEntity_PhysicalObject::GetPosition() - m_xPosition;
        if (xOffset.MagnitudeSquared() > m_fRange * m_fRange)
            return false;
    }
    GLYNT_FreeAI_System* pxFreeAI = GLYNT_FreeAI_System::Of(*pxNPC);
    TEVRA_ASSERT(pxFreeAI, "Sanity check");
    if (!pxFreeAI || !pxFreeAI->GetMovementSystem())
        return false;
    const s32 iWaypoint = pxFreeAI->GetMovementSystem()->GetCurrentWaypoint();
    // Must come before the cast to u16 below, which would turn -1 into 65535.
    if (iWaypoint == -1)
        return false;
    const Tevra_AI_Navigation_Waypoint* pxWaypoint =
        Tevra_AI_Navigation_System::GetCurrentHandler().GetWaypoint(static_cast<u16>(iWaypoint));
    TEVRA_ASSERT(pxWaypoint, "Cannot find NPCs nearest waypoint?");
    if (!pxWaypoint || pxWaypoint->m_ucGroup != m_iWaypointGroup)
        return false;
    // The message carries u32 values, so the position travels as the raw bits of its floats: 1.0
    // goes as 0x3F800000. The receiver has to turn the bits back; an ordinary conversion would
    // lose the fraction and the sign.
    GLYNT_AI_Message xPulse(GLYNT_AI_MESSAGE_ATTRACTOR_NODE_PULSE, GetGuid(), std::bit_cast<u32>(m_xPosition.x),
                            std::bit_cast<u32>(m_xPosition.y), std::bit_cast<u32>(m_xPosition.z),
                            static_cast<u32>(m_eRangeMode));
    pxAI->HandleMessage(xPulse);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_Gamescene_Attractor::CancelAttraction
//   The NPC the attractor holds lets go, and the attractor is free again whatever became of it.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Gamescene_Attractor::CancelAttraction()
{
    if (GLYNT_ServerEntity_NPC* pxNPC = FindNPC(m_uAttractedNpcGuid))
    {
        GLYNT_AI_System* pxAI = GLYNT_AI_System::Of(*pxNPC);
        // The cancel goes only to an NPC still in free AI, the same condition under which it could
        // be pulled.
        if (pxAI && pxAI->IsDoingFreeAI())
        {
            GLYNT_AI_Message xCancel(GLYNT_AI_MESSAGE_ATTRACTOR_NODE_CANCEL, GetGuid());
            pxAI->HandleMessage(xCancel);
        }
    }
    // Cleared after the message and outside the branches, so the hold ends even when the NPC is
    // gone or has left free AI.
    m_uAttractedNpcGuid = TEVRA_GUID_UNREGISTERED;
}
