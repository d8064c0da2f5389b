// The gamescene movement behaviour: its states, messages, saved data and the work at nodes (arriving, choosing
// a link, reservations, leaving). Travel on links is in ..._Link.cpp; waits, cover, templates and special actions
// in ..._Node.cpp.

#include "Game/Independent/AI/Behaviour/Movement/GLYNT_AI_Behaviour_Movement_Gamescene.h"

#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_AStar.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Attractor.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Node.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_NodeLink.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_SquadManager.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_StartPoint.h"
#include "Game/Independent/AI/Movement/GLYNT_AI_Movement.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_StrategyWorld.h"
#include "Game/Independent/AI/System/GLYNT_AI_Message.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Animation/GLYNT_AnimationTemplate_System.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

#include <bit>
#include <cmath>

namespace
{
// The preferred kinds of link: one of them that is usable is taken before any ordinary one.
constexpr u32 PREFERRED_LINK_FLAGS = GLYNT_Gamescene_NodeLink::FLAG_PRIVATE | GLYNT_Gamescene_NodeLink::FLAG_CIVILIAN |
                                     GLYNT_Gamescene_NodeLink::FLAG_TAKEDOWN | GLYNT_Gamescene_NodeLink::FLAG_VEHICLE;
// The saved record in 32-bit words (136 bytes).
constexpr u32 SAVE_WORDS = GLYNT_AI_Behaviour_Movement_Gamescene::OWN_SAVE_SIZE / 4;
// The 34 words are state, widget and flags (0 to 2), floats (3 to 23), five GUIDs (24 to 28),
// animation (29 to 31) and cover (32 and 33). Load tests words by these numbers, so adding or
// moving a word in Save means changing its ranges too.
static_assert(SAVE_WORDS * 4 == GLYNT_AI_Behaviour_Movement_Gamescene::OWN_SAVE_SIZE, "whole words");

// Null counts as no node, so a failed lookup can be passed straight in. Start points and
// attractors go through this test as well when the actor arrives at them.
bool IsNodeKind(const GLYNT_Gamescene_NavWidget* pxNavWidget)
{
    return pxNavWidget && GLYNT_Gamescene_Node::IsNode(*pxNavWidget);
}
} // namespace

void GLYNT_AI_Behaviour_Movement::InstallConstructors()
{
    static_assert(sizeof(GLYNT_AI_Behaviour_Movement_Gamescene) <= GLYNT_AI_BehaviourAllocator::BLOCK_SIZE,
                  "the gamescene movement behaviour must fit the allocator's block");
    GLYNT_AI_BehaviourAllocator::InstallConstructor<GLYNT_AI_Behaviour_Movement_Gamescene>(
        GLYNT_AI_BEHAVIOUR_MOVEMENT_GAMESCENE);
}

void GLYNT_AI_Behaviour_Movement::RemoveConstructors()
{
    GLYNT_AI_BehaviourAllocator::SetConstructor(GLYNT_AI_BEHAVIOUR_MOVEMENT_GAMESCENE, nullptr);
}

GLYNT_AI_Behaviour_Movement_Gamescene::GLYNT_AI_Behaviour_Movement_Gamescene(GLYNT_AI_Strategy* pxParentStrategy)
    : GLYNT_AI_Behaviour_Movement(pxParentStrategy)
{
}

// ---------------------------------------------------------------------------------------------------------------
// Shared helpers
// ---------------------------------------------------------------------------------------------------------------
GLYNT_AI_System* GLYNT_AI_Behaviour_Movement_Gamescene::GetAISystem() const
{
    // The helpers below follow a chain from strategy to AI system to movement object, owner or
    // squad. A missing step comes out as null, or as the unregistered GUID from GetActorGuid, so
    // callers test just the final result.
    return m_pxParentStrategy ? m_pxParentStrategy->GetParentSystem() : nullptr;
}

GLYNT_AI_Movement* GLYNT_AI_Behaviour_Movement_Gamescene::GetMovement() const
{
    GLYNT_AI_System* pxAI = GetAISystem();
    return pxAI ? pxAI->GetMovement() : nullptr;
}

GLYNT_ServerEntity_Actor* GLYNT_AI_Behaviour_Movement_Gamescene::GetActor() const
{
    GLYNT_AI_System* pxAI = GetAISystem();
    return pxAI ? pxAI->GetOwner() : nullptr;
}

Tevra_Guid GLYNT_AI_Behaviour_Movement_Gamescene::GetActorGuid() const
{
    GLYNT_AI_System* pxAI = GetAISystem();
    return pxAI ? pxAI->GetOwnerGuid() : TEVRA_GUID_UNREGISTERED;
}

GLYNT_Gamescene_SquadManager* GLYNT_AI_Behaviour_Movement_Gamescene::GetSquadManager() const
{
    GLYNT_AI_System* pxAI = GetAISystem();
    return pxAI ? GLYNT_Gamescene_SquadManager::FindEntity(pxAI->GetSquadManagerGuid()) : nullptr;
}

GLYNT_Gamescene_NodeLink* GLYNT_AI_Behaviour_Movement_Gamescene::GetCurrentLink() const
{
    // The current widget may be a node or a link and the static_cast below checks nothing, so the
    // kind is tested first. GetCurrentNode does the same for nodes.
    if (!m_pxCurrentNavWidget || !GLYNT_Gamescene_NodeLink::IsNodeLink(*m_pxCurrentNavWidget))
        return nullptr;
    return static_cast<GLYNT_Gamescene_NodeLink*>(m_pxCurrentNavWidget);
}

GLYNT_Gamescene_Node* GLYNT_AI_Behaviour_Movement_Gamescene::GetCurrentNode() const
{
    if (!IsNodeKind(m_pxCurrentNavWidget))
        return nullptr;
    return static_cast<GLYNT_Gamescene_Node*>(m_pxCurrentNavWidget);
}

f32 GLYNT_AI_Behaviour_Movement_Gamescene::GetFrameTime()
{
    return Tevra_Timers::GetGameFrameTime();
}

u32 GLYNT_AI_Behaviour_Movement_Gamescene::RandomDraw()
{
    // The shift drops the lowest bit of the generator's word. Callers take a remainder of the
    // rest, such as % 3 for the posture.
    return Tevra_Random::Next() >> 1;
}

// uFlag may be several flags joined with |; they are set or cleared together and the other bits
// keep their value.
void GLYNT_AI_Behaviour_Movement_Gamescene::SetFlag(u32 uFlag, bool bOn)
{
    if (bOn)
        m_uGamesceneFlags |= uFlag;
    else
        m_uGamesceneFlags &= ~uFlag;
}

void GLYNT_AI_Behaviour_Movement_Gamescene::RequestFreeAI()
{
    // Adds one bit and keeps the strategy's other flags. Nothing in the behaviour's own state
    // changes here, so UpdateAtNode leaves the node before it asks.
    if (m_pxParentStrategy)
        m_pxParentStrategy->SetStrategyFlags(m_pxParentStrategy->GetStrategyFlags() |
                                             GLYNT_AI_Strategy::FLAG_FREE_AI_REQUEST);
}

// ---------------------------------------------------------------------------------------------------------------
// The behaviour root's operations
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AI_Behaviour_Movement_Gamescene::Start()
{
    // The state says "at a node" while there is no widget yet. UpdateAtNode returns early on that
    // pair, so nothing is moved until a widget is given.
    m_eGamesceneState = GLYNT_GAMESCENE_STATE_AT_NODE;
    m_pxCurrentNavWidget = nullptr;
    m_uGamesceneFlags = 0;
    m_fWaitTimer = 0.0f;
    m_fTransitionDistance = 0.0f;
    m_fTimeOnLink = 0.0f;
    m_fTimeAtWidget = 0.0f;
    m_fTransitionLength = 0.0f;
    m_fLastHeight = NO_HEIGHT;
    for (Tevra_Vector_3& rxPoint : m_axTransitionSpline)
        rxPoint = Tevra_Vector_3(0.0f, 0.0f, 0.0f);
    m_xLastPosition = Tevra_Vector_3(0.0f, 0.0f, 0.0f);
    m_uResumeWidgetGuid = TEVRA_GUID_UNREGISTERED;
    m_uLinkToTake = TEVRA_GUID_UNREGISTERED;
    // Just the GUIDs are forgotten; the reserved flags on the nodes stay as they are.
    // ReleaseReservedNode finds its node by this GUID, so a held reservation has to be released
    // before Start runs.
    m_uReservedNodeGuid = TEVRA_GUID_UNREGISTERED;
    m_uReservedEndNodeGuid = TEVRA_GUID_UNREGISTERED;
    m_uHeldPrivateLinkGuid = TEVRA_GUID_UNREGISTERED;
    m_uAStarGoalGuid = TEVRA_GUID_UNREGISTERED;
    m_eAnimationState = ANIMATION_NONE;
    m_pxCurrentAnimationTemplate = nullptr;
    m_fAnimationStartTime = 0.0f;
    m_eCoverState = COVER_WATCHING;
    m_uCoverIndex = 0;
    m_fCoverAmount = 0.0f;
    m_fCoverTimer = 0.0f;
    m_fNoiseTimer = 0.0f;
    m_bTravelErrorReported = false;
    GLYNT_AI_Behaviour_Movement::Start();
}

// The resume GUID tells two cases apart: Start leaves it unregistered and Load fills it from the
// record. A fresh actor goes through a whole arrival, while a loaded one needs just its widget
// pointer, because its state, timers, flags and reservation GUIDs came with the record.
void GLYNT_AI_Behaviour_Movement_Gamescene::OnInitialise()
{
    if (m_uResumeWidgetGuid == TEVRA_GUID_UNREGISTERED)
    {
        // A fresh actor begins at the start point that spawned it. The start point counts as the node ahead, so
        // that the reservation it may hold does not keep its own actor out.
        GLYNT_AI_System* pxAI = GetAISystem();
        if (!pxAI)
            return;
        const Tevra_Guid uStartPoint = pxAI->GetStartPointGuid();
        m_uReservedEndNodeGuid = uStartPoint;
        GLYNT_Gamescene_NavWidget* pxNavWidget = GLYNT_Gamescene_NavWidget::FindEntity(uStartPoint);
        if (!pxNavWidget || pxNavWidget->GetClassification() != GLYNTEntityClass_GamesceneStartPoint)
        {
            Tevra_InputRefusal::Report("Gamescene actor %u: start point %u is no start point; it stays where it is",
                                       static_cast<unsigned>(GetActorGuid()), static_cast<unsigned>(uStartPoint));
            // Withdrawn again, because IsLinkUsable lets the actor into a reserved node whose GUID
            // matches this one.
            m_uReservedEndNodeGuid = TEVRA_GUID_UNREGISTERED;
            return;
        }
        const GLYNT_Gamescene_StartPoint* pxStartPoint = static_cast<GLYNT_Gamescene_StartPoint*>(pxNavWidget);
        // Set before ArriveAtNode, which may choose a link at once: IsLinkUsable turns down a
        // private link that is not the held one.
        m_uHeldPrivateLinkGuid = (pxStartPoint->GetStartPointFlags() & GLYNT_Gamescene_StartPoint::FLAG_PRIVATE_LINK)
                                     ? pxStartPoint->GetPrivateLinkGuid()
                                     : TEVRA_GUID_UNREGISTERED;
        ArriveAtNode(pxNavWidget);
    }
    else
    {
        // A loaded actor resumes at the widget it was saved at, which must be of the kind its state stands on: a
        // saved game that names another kind is said, and the actor stands as if the widget were gone.
        GLYNT_Gamescene_NavWidget* pxNavWidget = GLYNT_Gamescene_NavWidget::FindEntity(m_uResumeWidgetGuid);
        // Stays true for the vehicle state and for no state, which ask for no particular kind of
        // widget. A widget that was not found is no misfit either; it gets its own report below.
        bool bFits = true;
        if (pxNavWidget && m_eGamesceneState == GLYNT_GAMESCENE_STATE_AT_NODE)
            bFits = IsNodeKind(pxNavWidget);
        else if (pxNavWidget && (m_eGamesceneState == GLYNT_GAMESCENE_STATE_ON_LINK ||
                                 m_eGamesceneState == GLYNT_GAMESCENE_STATE_LINK_TO_LINK_TRANSITION))
            bFits = GLYNT_Gamescene_NodeLink::IsNodeLink(*pxNavWidget);
        if (!bFits)
            Tevra_InputRefusal::Report("Gamescene actor %u: saved widget %u is of the wrong kind for state %u",
                                       static_cast<unsigned>(GetActorGuid()),
                                       static_cast<unsigned>(m_uResumeWidgetGuid),
                                       static_cast<unsigned>(m_eGamesceneState));
        m_pxCurrentNavWidget = bFits ? pxNavWidget : nullptr;
        if (!m_pxCurrentNavWidget)
            Tevra_InputRefusal::Report("Gamescene actor %u: failed to find current nav widget %u",
                                       static_cast<unsigned>(GetActorGuid()),
                                       static_cast<unsigned>(m_uResumeWidgetGuid));
    }
}

void GLYNT_AI_Behaviour_Movement_Gamescene::OnFreeAIEnded()
{
    // Start wipes what was left from before free AI, the resume GUID included, so the attractor's
    // GUID is stored after it.
    Start();
    GLYNT_AI_System* pxAI = GetAISystem();
    if (!pxAI)
        return;
    m_uResumeWidgetGuid = pxAI->GetAttractorNode();
    GLYNT_Gamescene_NavWidget* pxNavWidget = GLYNT_Gamescene_NavWidget::FindEntity(m_uResumeWidgetGuid);
    if (!pxNavWidget || pxNavWidget->GetClassification() != GLYNTEntityClass_GamesceneAttractor)
    {
        Tevra_InputRefusal::Report("Gamescene actor %u: failed to find attractor node %u",
                                   static_cast<unsigned>(GetActorGuid()),
                                   static_cast<unsigned>(m_uResumeWidgetGuid));
        return;
    }
    m_pxCurrentNavWidget = pxNavWidget;
    ArriveAtNode(pxNavWidget);
}

void GLYNT_AI_Behaviour_Movement_Gamescene::Update()
{
    switch (m_eGamesceneState)
    {
    case GLYNT_GAMESCENE_STATE_AT_NODE:
        UpdateAtNode();
        break;
    case GLYNT_GAMESCENE_STATE_ON_LINK:
        UpdateOnLink();
        break;
    case GLYNT_GAMESCENE_STATE_LINK_TO_LINK_TRANSITION:
        UpdateTransition();
        break;
    case GLYNT_GAMESCENE_STATE_ATTACHED_TO_VEHICLE:
        break;
    case GLYNT_GAMESCENE_STATE_NONE:
        // Left between two widgets because the scene's data named one that is not there (reported then): the
        // actor stands where it is.
        break;
    default:
        TEVRA_FAIL("Unhandled state");
        break;
    }

    // Counted after the state's own update. A widget entered during that update had its time put
    // back to 0 by SetCurrentNavWidget, so it ends the frame with one frame's time. The count also
    // runs on a vehicle and in no state.
    m_fTimeAtWidget += GetFrameTime();
    if (GLYNT_ServerEntity_Actor* pxActor = GetActor())
        m_fLastHeight = pxActor->GetPosition().y;
    // Told last, so the movement object learns the state in which the actor ends the frame, not
    // the one it began with.
    if (GLYNT_AI_Movement* pxMovement = GetMovement())
        pxMovement->SetOnLinkFlag(m_eGamesceneState == GLYNT_GAMESCENE_STATE_ON_LINK);
}

void GLYNT_AI_Behaviour_Movement_Gamescene::HandleMessage(const GLYNT_AI_Message& xMessage)
{
    switch (xMessage.GetID())
    {
    case GLYNT_AI_MESSAGE_ATTACHED_TO_VEHICLE:
        // Leaving first gives back what the old state holds; at a node that is the occupant entry,
        // the reservation and the squad's readiness mark. It also changes the state, so the
        // vehicle state has to be set after it.
        LeaveCurrentState();
        m_fTimeAtWidget = 0.0f;
        m_eGamesceneState = GLYNT_GAMESCENE_STATE_ATTACHED_TO_VEHICLE;
        SetFlag(FLAG_HELD, true);
        break;
    case GLYNT_AI_MESSAGE_DETACHED_FROM_VEHICLE:
    {
        // Word 1 names the node to go on from. The current state is left only after both tests
        // pass, so a bad node drops the message and the actor stays as it was.
        GLYNT_Gamescene_NavWidget* pxNavWidget = GLYNT_Gamescene_NavWidget::FindEntity(xMessage.GetWord(1));
        if (!pxNavWidget)
            break;
        if (!IsNodeKind(pxNavWidget))
        {
            Tevra_InputRefusal::Report("Gamescene actor %u: invalid node %u to continue from after a vehicle",
                                       static_cast<unsigned>(GetActorGuid()),
                                       static_cast<unsigned>(xMessage.GetWord(1)));
            break;
        }
        LeaveCurrentState();
        ArriveAtNode(pxNavWidget);
        break;
    }
    case GLYNT_AI_MESSAGE_NODE_TRIGGERED:
        // A trigger counts just for the node the actor is at now. SetCurrentNavWidget clears the
        // flag, so it does not carry over to the next node.
        if (IsNodeKind(m_pxCurrentNavWidget) && m_pxCurrentNavWidget->GetGuid() == xMessage.GetWord(1))
            SetFlag(FLAG_TRIGGERED, true);
        break;
    case GLYNT_AI_MESSAGE_GOTO_NODE:
    {
        Tevra_Guid uNext = TEVRA_GUID_UNREGISTERED;
        // The search is a test that the goal can be reached from here. Its first step is thrown
        // away, because ChooseLink searches again when the actor is about to leave. Without a
        // route, an earlier goal stays in force.
        if (m_pxCurrentNavWidget &&
            GLYNT_Gamescene_AStar::FindNextWidget(m_pxCurrentNavWidget, xMessage.GetWord(1), uNext))
            m_uAStarGoalGuid = xMessage.GetWord(1);
        break;
    }
    case GLYNT_AI_MESSAGE_START_TAKEDOWN:
        // The squad orders only the members it counts ready at takedown links. An order that finds the actor
        // elsewhere is said and dropped: kept, it would send the actor down the next takedown link it meets
        // without its squad's count.
        if (!HasFlag(FLAG_AT_TAKEDOWN_LINK))
        {
            Tevra_InputRefusal::Report("Gamescene actor %u: takedown ordered away from a takedown link",
                                       static_cast<unsigned>(GetActorGuid()));
            break;
        }
        // This opens takedown links in IsLinkUsable. LeaveNode clears it together with the
        // readiness flag, so an order lasts for this node alone.
        SetFlag(FLAG_TAKEDOWN_ORDERED, true);
        break;
    default:
        break;
    }
}

void GLYNT_AI_Behaviour_Movement_Gamescene::LeaveCurrentState()
{
    switch (m_eGamesceneState)
    {
    case GLYNT_GAMESCENE_STATE_AT_NODE:
        // LeaveNode needs a node and would return with the state unchanged without one. An actor
        // whose widget was not found gets here, and just drops to no state.
        if (GetCurrentNode())
            LeaveNode();
        else
            m_eGamesceneState = GLYNT_GAMESCENE_STATE_NONE;
        break;
    case GLYNT_GAMESCENE_STATE_ON_LINK:
        LeaveLink();
        break;
    case GLYNT_GAMESCENE_STATE_LINK_TO_LINK_TRANSITION:
        if (GetCurrentLink())
            EndTransition();
        else
            m_eGamesceneState = GLYNT_GAMESCENE_STATE_NONE;
        break;
    case GLYNT_GAMESCENE_STATE_ATTACHED_TO_VEHICLE:
    case GLYNT_GAMESCENE_STATE_NONE:
        m_eGamesceneState = GLYNT_GAMESCENE_STATE_NONE;
        break;
    default:
        TEVRA_FAIL("Unhandled state");
        break;
    }
}

// Ends the link's clock and state and nothing more. m_pxCurrentNavWidget still points at the link
// until something replaces it.
void GLYNT_AI_Behaviour_Movement_Gamescene::LeaveLink()
{
    TEVRA_ASSERT(m_eGamesceneState == GLYNT_GAMESCENE_STATE_ON_LINK, "Unexpected state");
    m_fTimeOnLink = 0.0f;
    m_eGamesceneState = GLYNT_GAMESCENE_STATE_NONE;
}

// ---------------------------------------------------------------------------------------------------------------
// Saved data
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AI_Behaviour_Movement_Gamescene::Save(Tevra_Chunk_Stream& rxCursor) const
{
    u32 auWords[SAVE_WORDS];
    u32 uAt = 0;
    // Floats are stored as their bit pattern, so a load gives back exactly the same value.
    const auto PutFloat = [&](f32 fValue) { auWords[uAt++] = std::bit_cast<u32>(fValue); };
    auWords[uAt++] = m_eGamesceneState;
    // A pointer means nothing after a load, so the GUID is saved. Load keeps it as the resume
    // GUID, and OnInitialise turns it into a pointer again.
    auWords[uAt++] = m_pxCurrentNavWidget ? m_pxCurrentNavWidget->GetGuid() : TEVRA_GUID_UNREGISTERED;
    auWords[uAt++] = m_uGamesceneFlags;
    PutFloat(m_fWaitTimer);
    PutFloat(m_fTransitionDistance);
    PutFloat(m_fTimeOnLink);
    PutFloat(m_fTransitionLength);
    PutFloat(m_fLastHeight);
    PutFloat(m_fTimeAtWidget);
    for (const Tevra_Vector_3& rxPoint : m_axTransitionSpline)
    {
        PutFloat(rxPoint.x);
        PutFloat(rxPoint.y);
        PutFloat(rxPoint.z);
    }
    PutFloat(m_xLastPosition.x);
    PutFloat(m_xLastPosition.y);
    PutFloat(m_xLastPosition.z);
    auWords[uAt++] = m_uLinkToTake;
    auWords[uAt++] = m_uReservedNodeGuid;
    auWords[uAt++] = m_uReservedEndNodeGuid;
    auWords[uAt++] = m_uHeldPrivateLinkGuid;
    auWords[uAt++] = m_uAStarGoalGuid;
    auWords[uAt++] = m_eAnimationState;
    auWords[uAt++] = static_cast<u32>(m_pxCurrentAnimationTemplate ? m_pxCurrentAnimationTemplate->m_iTemplateID : -1);
    // Saved relative to the animation clock, which need not read the same after a load. A template
    // started at 12 s and saved at 15 s gives -3. Loaded when the clock reads 2 s, its start
    // becomes -1, so 3 s have still passed.
    PutFloat(m_fAnimationStartTime - GLYNT_AnimationTemplate_System::GetAnimationTime());
    auWords[uAt++] = m_eCoverState;
    auWords[uAt++] = m_uCoverIndex;
    TEVRA_ASSERT(uAt == SAVE_WORDS, "Save record size mismatch");
    for (u32 uWord : auWords)
        rxCursor << uWord;
    GLYNT_AI_Behaviour_Movement::Save(rxCursor);
}

bool GLYNT_AI_Behaviour_Movement_Gamescene::Load(Tevra_Chunk_Stream& rxCursor)
{
    u32 auWords[SAVE_WORDS];
    if (!ReadSavedWords(rxCursor, auWords, SAVE_WORDS))
        return false;
    // Everything is checked before anything is taken: a refused record leaves the behaviour as it was.
    for (u32 uWord = 3; uWord < 24; ++uWord)
    {
        // Words 3 to 23 are six timers and lengths, four spline points and the last position: 6 +
        // 12 + 3 = 21 floats. A NaN or an infinity would spread into the actor's position and
        // timers, so one is enough to refuse the record.
        if (!std::isfinite(std::bit_cast<f32>(auWords[uWord])))
            return false;
    }
    // Word 31, the animation's relative start, is the one float that stands among the whole
    // numbers.
    if (!std::isfinite(std::bit_cast<f32>(auWords[31])))
        return false;
    // Words 0, 29 and 32 are states and must name an existing one; word 33 is the cover index, 0
    // to 2. GUIDs are not tested here, since they are looked up when they are used.
    if (auWords[0] >= GLYNT_GAMESCENE_NUM_STATES || auWords[29] >= NUM_ANIMATION_STATES ||
        auWords[32] >= NUM_COVER_STATES || auWords[33] > 2)
        return false;
    // The root stores its flags as soon as it has read them. It therefore runs after the last test
    // of this class's words and before the first member is written.
    if (!GLYNT_AI_Behaviour_Movement::Load(rxCursor))
        return false;

    u32 uAt = 0;
    const auto GetFloat = [&]() { return std::bit_cast<f32>(auWords[uAt++]); };
    m_eGamesceneState = auWords[uAt++];
    m_uResumeWidgetGuid = auWords[uAt++];
    m_pxCurrentNavWidget = nullptr; // OnInitialise finds it
    m_uGamesceneFlags = auWords[uAt++];
    m_fWaitTimer = GetFloat();
    m_fTransitionDistance = GetFloat();
    m_fTimeOnLink = GetFloat();
    m_fTransitionLength = GetFloat();
    m_fLastHeight = GetFloat();
    m_fTimeAtWidget = GetFloat();
    for (Tevra_Vector_3& rxPoint : m_axTransitionSpline)
    {
        rxPoint.x = GetFloat();
        rxPoint.y = GetFloat();
        rxPoint.z = GetFloat();
    }
    m_xLastPosition.x = GetFloat();
    m_xLastPosition.y = GetFloat();
    m_xLastPosition.z = GetFloat();
    m_uLinkToTake = auWords[uAt++];
    m_uReservedNodeGuid = auWords[uAt++];
    m_uReservedEndNodeGuid = auWords[uAt++];
    m_uHeldPrivateLinkGuid = auWords[uAt++];
    m_uAStarGoalGuid = auWords[uAt++];
    m_eAnimationState = auWords[uAt++];
    const s32 iTemplateID = static_cast<s32>(auWords[uAt++]);
    // -1, or an ID that names no template, gives none.
    m_pxCurrentAnimationTemplate =
        iTemplateID == -1 ? nullptr : GLYNT_AnimationTemplate_System::FindTemplate(iTemplateID);
    m_fAnimationStartTime = GLYNT_AnimationTemplate_System::GetAnimationTime() + GetFloat();
    // The record holds the cover state and index but not the cover amount or its timers, so the
    // old state cannot simply be put back. It selects which step to begin again; an actor saved
    // while watching stays watching.
    const u32 eSavedCoverState = auWords[uAt++];
    m_uCoverIndex = auWords[uAt++];

    // Cover is entered afresh: an actor saved out of cover steps back, one saved stepping out or resting steps out.
    m_eCoverState = COVER_WATCHING;
    if (eSavedCoverState == COVER_OUT || eSavedCoverState == COVER_STEPPING_BACK)
        SetCoverState(COVER_STEPPING_BACK);
    else if (eSavedCoverState == COVER_STEPPING_OUT || eSavedCoverState == COVER_RESTING)
        SetCoverState(COVER_STEPPING_OUT);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Nodes
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AI_Behaviour_Movement_Gamescene::SetCurrentNavWidget(GLYNT_Gamescene_NavWidget* pxNavWidget)
{
    if (!TEVRA_VERIFY(pxNavWidget, "Sanity check"))
        return;
    // These flags speak of the widget being left. Kept, they could let the actor leave the new one
    // early or skip its special action.
    SetFlag(FLAG_WAIT_DONE | FLAG_TRIGGERED | FLAG_SPECIAL_ACTION_DONE, false);
    m_pxCurrentNavWidget = pxNavWidget;

    GLYNT_AI_Movement* pxMovement = GetMovement();
    const u32 uFlags = pxNavWidget->GetNavWidgetFlags();
    const bool bVehicle = pxMovement && pxMovement->IsVehicleMovement();
    const bool bVehiclesOnly = (uFlags & GLYNT_Gamescene_NavWidget::FLAG_GROUND_FOLLOWING_VEHICLES_ONLY) != 0;
    // The general flag is needed in every case, and the vehicles-only flag narrows it. With both
    // set, a vehicle follows the ground and a soldier does not; with the second alone, neither
    // does.
    const bool bGroundFollowing =
        (uFlags & GLYNT_Gamescene_NavWidget::FLAG_GROUND_FOLLOWING) != 0 && (bVehicle || !bVehiclesOnly);
    SetFlag(FLAG_GROUND_FOLLOWING, bGroundFollowing);
    if (pxMovement)
        pxMovement->SetGroundFollowing(bGroundFollowing);

    m_fWaitTimer = pxNavWidget->GetWaitTime();
    m_fTimeAtWidget = 0.0f;
    SetFlag(FLAG_PAUSED, false);
    // Reaching the goal ends the route, and ChooseLink goes back to its ordinary choice.
    if (pxNavWidget->GetGuid() == m_uAStarGoalGuid)
        m_uAStarGoalGuid = TEVRA_GUID_UNREGISTERED;

    // Posture: the one cover kind the widget offers decides it; otherwise one of three draws crouches, one stands
    // and one keeps the posture.
    const bool bStand = (uFlags & GLYNT_Gamescene_NavWidget::FLAG_STAND_COVER) != 0;
    const bool bCrouch = (uFlags & GLYNT_Gamescene_NavWidget::FLAG_CROUCH_COVER) != 0;
    // Unequal means that exactly one cover flag is set. With both or neither the draw decides: a
    // draw of 7 gives 7 % 3 = 1, and the actor stands.
    if (bStand != bCrouch)
    {
        if (pxMovement)
            pxMovement->SetCrouched(bCrouch);
    }
    else
    {
        const u32 uDraw = RandomDraw() % 3;
        if (pxMovement && uDraw < 2)
            pxMovement->SetCrouched(uDraw == 0);
    }

    StartAnimationTemplate(pxNavWidget->GetAnimationTemplateId());
}

void GLYNT_AI_Behaviour_Movement_Gamescene::ReserveNode(Tevra_Guid uGuid)
{
    // The old reservation goes first, because the actor remembers a single GUID and a second
    // node's flag would have nothing left to clear it. If the new node is not found, the actor
    // ends up holding none.
    ReleaseReservedNode();
    GLYNT_Gamescene_Node* pxNode = GLYNT_Gamescene_Node::FindEntity(uGuid);
    if (!pxNode)
        return;
    pxNode->SetNodeFlags(pxNode->GetNodeFlags() | GLYNT_Gamescene_Node::FLAG_RESERVED);
    m_uReservedNodeGuid = uGuid;
}

void GLYNT_AI_Behaviour_Movement_Gamescene::ReleaseReservedNode()
{
    if (m_uReservedNodeGuid == TEVRA_GUID_UNREGISTERED)
        return;
    // A node that is gone has no flag to clear, but the GUID is forgotten either way.
    if (GLYNT_Gamescene_Node* pxNode = GLYNT_Gamescene_Node::FindEntity(m_uReservedNodeGuid))
        pxNode->SetNodeFlags(pxNode->GetNodeFlags() & ~GLYNT_Gamescene_Node::FLAG_RESERVED);
    m_uReservedNodeGuid = TEVRA_GUID_UNREGISTERED;
}

// Makes the widget the current node and, when nothing holds the actor there, sends it on by a link
// in the same call, so it can pass through a node without stopping. When it is held, the state
// stays at the node and UpdateAtNode carries on from there.
void GLYNT_AI_Behaviour_Movement_Gamescene::ArriveAtNode(GLYNT_Gamescene_NavWidget* pxNavWidget)
{
    if (!IsNodeKind(pxNavWidget))
    {
        // A link whose target is gone or is no node: the actor stops here (the level's data is at fault).
        Tevra_InputRefusal::Report("Gamescene actor %u: the widget to arrive at is no node",
                                   static_cast<unsigned>(GetActorGuid()));
        m_eGamesceneState = GLYNT_GAMESCENE_STATE_NONE;
        return;
    }
    GLYNT_Gamescene_Node* pxNode = static_cast<GLYNT_Gamescene_Node*>(pxNavWidget);
    SetCurrentNavWidget(pxNode);

    GLYNT_AI_Movement* pxMovement = GetMovement();
    // Convoy members neither take nor give back node reservations here. For the others both
    // releases come before the new reservation, so that neither can take the flag off this node
    // once ReserveNode has set it.
    if (!pxMovement || !pxMovement->IsConvoyMember())
    {
        ReleaseReservedNode();
        ReleaseReservedEndNode();
        ReserveNode(pxNode->GetGuid());
    }
    m_eGamesceneState = GLYNT_GAMESCENE_STATE_AT_NODE;
    SetFlag(FLAG_SETTLED_ON_GROUND, false);
    pxNode->SetCurrentActor(GetActorGuid());

    for (u32 uLink = 0; uLink < pxNode->GetNumberLinks(); ++uLink)
    {
        const GLYNT_Gamescene_NodeLink* pxLink = GLYNT_Gamescene_NodeLink::FindEntity(pxNode->GetLink(uLink));
        if (!pxLink)
            continue; // said where the link is chosen
        if ((pxLink->GetNodeLinkFlags() & GLYNT_Gamescene_NodeLink::FLAG_TAKEDOWN) != 0)
        {
            // Set before the squad is told: HandleMessage drops a takedown order that finds this
            // flag clear, so an order given in answer to the call below would be lost.
            SetFlag(FLAG_AT_TAKEDOWN_LINK, true);
            if (GLYNT_Gamescene_SquadManager* pxSquad = GetSquadManager())
                pxSquad->SetMemberReadyForTakedown(GetActorGuid(), true);
        }
    }

    if (pxMovement)
    {
        Tevra_Vector_3 xLookDirection;
        pxNode->GetLookDirection(xLookDirection);
        pxMovement->SetLook(static_cast<u32>(pxNode->GetLookMode()), xLookDirection);
        // This reads the node's own flag, not the behaviour's FLAG_GROUND_FOLLOWING. At a node
        // with ground following for vehicles only, a soldier does not follow the ground, yet
        // SetAlign is still given false.
        const bool bKeepAlignment =
            (pxNode->GetNodeFlags() & GLYNT_Gamescene_Node::FLAG_KEEP_ALIGNMENT) != 0 ||
            (pxNode->GetNavWidgetFlags() & GLYNT_Gamescene_NavWidget::FLAG_GROUND_FOLLOWING) != 0;
        pxMovement->SetAlign(!bKeepAlignment);
    }
    // Only an actor that is still at the node goes on, since LeaveNode below asserts this state.
    if (m_eGamesceneState != GLYNT_GAMESCENE_STATE_AT_NODE)
        return;

    // The arriving frame does not count towards the wait.
    m_fWaitTimer += GetFrameTime();
    CheckWaitCondition();

    GLYNT_Gamescene_NodeLink* pxLink = nullptr;
    const u32 uNodeFlags = pxNode->GetNodeFlags();
    const bool bStopHere = (uNodeFlags & GLYNT_Gamescene_Node::FLAG_STOP_HERE) != 0;
    // A stop-here node that is not released keeps the actor until it is ready to leave and a link
    // is open. At other nodes readiness is not asked: with a usable link the actor goes on in the
    // arriving frame, whatever the node's wait.
    if (bStopHere && (uNodeFlags & GLYNT_Gamescene_Node::FLAG_RELEASED) == 0)
    {
        if (!HasFlag(FLAG_LEAVING) && IsReadyToLeave())
            pxLink = ChooseLink();
        if (!pxLink)
        {
            SetFlag(FLAG_HELD, true);
            // The full wait starts over here: whatever was added or counted above, a node with a
            // wait of 2 s holds from 2 s.
            m_fWaitTimer = pxNode->GetWaitTime();
            return;
        }
    }

    // From here on a node can hold the actor without being a stop-here node. A link already chosen
    // above passes this test, because ChooseLink returns only links that IsLinkUsable accepts.
    if (!HasUsableLink(pxNode))
    {
        // A dead end, or every way out is reserved by others: the actor stays until one frees.
        SetFlag(FLAG_WAIT_DONE | FLAG_HELD, true);
        return;
    }
    if (!pxLink)
        pxLink = ChooseLink();
    if (!pxLink)
    {
        TEVRA_FAIL("Failed to find link when leaving node");
        return;
    }
    PrepareLink(pxLink);
    SetFlag(FLAG_HELD, false);
    m_uLinkToTake = pxLink->GetGuid();
    // LeaveNode has to come before FollowLink: it asserts the state at a node and works on the
    // current widget, both of which setting off may change.
    LeaveNode();
    FollowLink(pxLink);
}

// Takes back what ArriveAtNode set up: the occupant entry, the squad's readiness mark, the
// reservation, the look and the alignment. It ends in no state, so the caller has to go on to a
// link, another node, a vehicle or free AI.
void GLYNT_AI_Behaviour_Movement_Gamescene::LeaveNode()
{
    TEVRA_ASSERT(m_eGamesceneState == GLYNT_GAMESCENE_STATE_AT_NODE, "Unexpected state");
    GLYNT_Gamescene_Node* pxNode = GetCurrentNode();
    if (!TEVRA_VERIFY(pxNode, "Error, expected to be at a node"))
        return;

    pxNode->ClearCurrentActor();
    if (HasFlag(FLAG_AT_TAKEDOWN_LINK))
    {
        SetFlag(FLAG_AT_TAKEDOWN_LINK | FLAG_TAKEDOWN_ORDERED, false);
        if (GLYNT_Gamescene_SquadManager* pxSquad = GetSquadManager())
            pxSquad->SetMemberReadyForTakedown(GetActorGuid(), false);
    }
    // Opens this node to others. The reservation of the node ahead has its own GUID and is not
    // touched.
    ReleaseReservedNode();
    SetFlag(FLAG_LEAVING, false);
    m_eGamesceneState = GLYNT_GAMESCENE_STATE_NONE;
    m_fTimeOnLink = 0.0f;

    if (GLYNT_AI_Movement* pxMovement = GetMovement())
    {
        pxMovement->SetLook(0, Tevra_Vector_3(0.0f, 0.0f, 0.0f));
        pxMovement->SetAlign(true);
    }
    if (pxNode->GetClassification() == GLYNTEntityClass_GamesceneAttractor)
    {
        GLYNT_Gamescene_Attractor* pxAttractor = static_cast<GLYNT_Gamescene_Attractor*>(pxNode);
        // Compared first, because the attractor may name another NPC by now, and clearing that
        // entry would let go of the wrong actor.
        if (pxAttractor->GetAttractedNpc() == GetActorGuid())
            pxAttractor->SetAttractedNpc(TEVRA_GUID_UNREGISTERED);
    }
}

bool GLYNT_AI_Behaviour_Movement_Gamescene::IsReadyToLeave() const
{
    // A route goal counts as ready by itself, so an actor sent to a node by message does not sit
    // out the wait first.
    return HasFlag(FLAG_WAIT_DONE | FLAG_TRIGGERED | FLAG_TAKEDOWN_ORDERED) ||
           m_uAStarGoalGuid != TEVRA_GUID_UNREGISTERED;
}

// A frame at a node places the body, runs the special action and the wait, chooses a way out,
// updates cover and then leaves. Choosing and leaving are separate steps because cover may take
// several frames to get back to watching.
void GLYNT_AI_Behaviour_Movement_Gamescene::UpdateAtNode()
{
    GLYNT_Gamescene_Node* pxNode = GetCurrentNode();
    if (!pxNode)
        return; // the widget of a loaded actor is gone (said on initialising)
    GLYNT_AI_Movement* pxMovement = GetMovement();

    // Stand on the node; with ground following keep the height the ground gave.
    if (pxMovement)
    {
        Tevra_Vector_3 xPosition = pxNode->GetPosition();
        // With the node at height 10 and the body resting on ground at 9.4, the actor keeps 9.4.
        // The node's own height would lift it off the ground again each frame.
        if (HasFlag(FLAG_GROUND_FOLLOWING))
            xPosition.y = pxMovement->GetPosition().y;
        pxMovement->MoveTo(xPosition);
    }

    if (!HasFlag(FLAG_SPECIAL_ACTION_DONE))
        DoSpecialAction();
    CheckWaitCondition();
    SetYaw(pxNode->GetOrientation().y);

    // FLAG_LEAVING marks that a link has been chosen, so the choice is made once and not drawn
    // anew while the actor returns from cover. With no usable link the flag stays clear and the
    // next frame tries again.
    if (!HasFlag(FLAG_LEAVING) && IsReadyToLeave())
    {
        if (GLYNT_Gamescene_NodeLink* pxLink = ChooseLink())
        {
            SetFlag(FLAG_LEAVING, true);
            // Kept as a GUID, which is saved, so an actor loaded between choosing and leaving
            // still takes the same link.
            m_uLinkToTake = pxLink->GetGuid();
            PrepareLink(pxLink);
        }
    }

    UpdateCover();

    if (HasFlag(FLAG_LEAVING) && m_eCoverState == COVER_WATCHING)
    {
        TEVRA_ASSERT(m_uLinkToTake != TEVRA_GUID_UNREGISTERED, "Leaving node with nowhere to go to!");
        GLYNT_Gamescene_NodeLink* pxLink = GLYNT_Gamescene_NodeLink::FindEntity(m_uLinkToTake);
        if (pxLink)
        {
            LeaveNode();
            FollowLink(pxLink);
        }
        else
        {
            // The chosen link is gone (a loaded actor whose level changed): choose again.
            Tevra_InputRefusal::Report("Gamescene actor %u: link %u to leave by is gone",
                                       static_cast<unsigned>(GetActorGuid()), static_cast<unsigned>(m_uLinkToTake));
            // Both are cleared so that a later frame passes the test above and can pick another
            // link.
            SetFlag(FLAG_LEAVING, false);
            m_uLinkToTake = TEVRA_GUID_UNREGISTERED;
        }
    }

    // The ground is followed until the actor is out of the air, then left alone for the rest of
    // the stay; ArriveAtNode clears the settled flag on each arrival. Without a movement object
    // the actor counts as settled at once.
    if (HasFlag(FLAG_GROUND_FOLLOWING) && !HasFlag(FLAG_SETTLED_ON_GROUND))
    {
        FollowGround();
        if (!pxMovement || !pxMovement->IsAirborne())
            SetFlag(FLAG_SETTLED_ON_GROUND, true);
    }

    UpdateAnimationTemplate();

    // The state is tested again because the actor may have left by a link earlier in this update.
    // Cover has to be back to watching here too, so free AI does not take over an actor that is
    // half out.
    if (m_eGamesceneState == GLYNT_GAMESCENE_STATE_AT_NODE && HasFlag(FLAG_WAIT_DONE | FLAG_TRIGGERED) &&
        (pxNode->GetNavWidgetFlags() & GLYNT_Gamescene_NavWidget::FLAG_RELEASE_TO_FREE_AI) != 0 &&
        m_eCoverState == COVER_WATCHING)
    {
        LeaveNode();
        RequestFreeAI();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Choosing a link
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_AI_Behaviour_Movement_Gamescene::IsLinkUsable(const GLYNT_Gamescene_NodeLink* pxLink) const
{
    // The tests add up: a link with several of these flags has to pass each one. The vehicle test
    // returns its answer directly, so a further test has to stand above it to be reached.
    if (!pxLink)
        return false;
    const GLYNT_Gamescene_NavWidget* pxEnd = GLYNT_Gamescene_NavWidget::FindEntity(pxLink->GetTargetWidget());
    if (!pxEnd)
    {
        Tevra_InputRefusal::Report("Gamescene link %u: failed to find node %u at its end",
                                   static_cast<unsigned>(pxLink->GetGuid()),
                                   static_cast<unsigned>(pxLink->GetTargetWidget()));
        return false;
    }
    // A node another actor reserved is closed to this one.
    if (IsNodeKind(pxEnd) && static_cast<const GLYNT_Gamescene_Node*>(pxEnd)->IsReserved() &&
        pxEnd->GetGuid() != m_uReservedEndNodeGuid)
        return false;

    const u32 uFlags = pxLink->GetNodeLinkFlags();
    // An actor without a private link keeps the unregistered GUID here, which matches none of
    // them.
    if ((uFlags & GLYNT_Gamescene_NodeLink::FLAG_PRIVATE) != 0 && pxLink->GetGuid() != m_uHeldPrivateLinkGuid)
        return false;
    if ((uFlags & GLYNT_Gamescene_NodeLink::FLAG_TAKEDOWN) != 0 && !HasFlag(FLAG_TAKEDOWN_ORDERED))
        return false;
    if ((uFlags & GLYNT_Gamescene_NodeLink::FLAG_CIVILIAN) != 0)
    {
        GLYNT_AI_StrategyWorld& rxWorld = GLYNT_AI_StrategyWorld::Get();
        // The tests run from left to right, so an actor that is no NPC or no civilian is not asked
        // for its civilian behaviour. Of those values, 2 alone opens the link.
        const bool bPanicking = m_pxParentStrategy && rxWorld.IsNPC(*m_pxParentStrategy) &&
                                rxWorld.IsCivilian(*m_pxParentStrategy) &&
                                rxWorld.GetCivilianBehaviour(*m_pxParentStrategy) == 2;
        if (!bPanicking)
            return false;
    }
    // Vehicle links are for badly damaged wheeled vehicles (driving states 2 and 3) only.
    if ((uFlags & GLYNT_Gamescene_NodeLink::FLAG_VEHICLE) != 0)
    {
        const GLYNT_ServerEntity_Actor* pxActor = GetActor();
        // An actor that cannot be found counts as driving state 0, which closes the link.
        const u32 uDrivingState = pxActor ? pxActor->GetDrivingState() : 0;
        return uDrivingState == 2 || uDrivingState == 3;
    }
    return true;
}

bool GLYNT_AI_Behaviour_Movement_Gamescene::HasUsableLink(const GLYNT_Gamescene_NavWidget* pxNavWidget) const
{
    if (!pxNavWidget)
        return false;
    for (u32 uLink = 0; uLink < pxNavWidget->GetNumberLinks(); ++uLink)
    {
        // A GUID that names no link gives null here, which counts as unusable; ChooseLink is where
        // it is reported.
        if (IsLinkUsable(GLYNT_Gamescene_NodeLink::FindEntity(pxNavWidget->GetLink(uLink))))
            return true;
    }
    return false;
}

// A route goal decides first. Without one, the held private link is taken, then a usable civilian,
// takedown or vehicle link, then a random ordinary one. Null means no way out for now. The one
// member this changes is a goal that cannot be reached.
GLYNT_Gamescene_NodeLink* GLYNT_AI_Behaviour_Movement_Gamescene::ChooseLink()
{
    if (!m_pxCurrentNavWidget)
        return nullptr;

    if (m_uAStarGoalGuid != TEVRA_GUID_UNREGISTERED)
    {
        Tevra_Guid uNext = TEVRA_GUID_UNREGISTERED;
        // Without a route the goal is given up and this call returns nothing, so the ordinary
        // choice begins with the next call.
        if (!GLYNT_Gamescene_AStar::FindNextWidget(m_pxCurrentNavWidget, m_uAStarGoalGuid, uNext))
        {
            m_uAStarGoalGuid = TEVRA_GUID_UNREGISTERED;
            return nullptr;
        }
        GLYNT_Gamescene_NodeLink* pxNext = GLYNT_Gamescene_NodeLink::FindEntity(uNext);
        // A closed next step neither drops the goal nor falls back on another link: the same route
        // is searched again on the next call.
        return IsLinkUsable(pxNext) ? pxNext : nullptr;
    }

    // The usable links in order. The widget readers refuse a widget with more links than this keeps.
    constexpr u32 MAX_LINKS = GLYNT_Gamescene_NavWidget::MAX_LINKS;
    u32 uNumberLinks = m_pxCurrentNavWidget->GetNumberLinks();
    if (uNumberLinks > MAX_LINKS)
    {
        Tevra_InputRefusal::Report("Gamescene widget %u: %u links, only the first %u are considered",
                                   static_cast<unsigned>(m_pxCurrentNavWidget->GetGuid()),
                                   static_cast<unsigned>(uNumberLinks), static_cast<unsigned>(MAX_LINKS));
        // apxUsable has MAX_LINKS entries, so the count is cut before the loop that fills it.
        uNumberLinks = MAX_LINKS;
    }
    GLYNT_Gamescene_NodeLink* apxUsable[MAX_LINKS];
    u32 uNumberUsable = 0;
    GLYNT_Gamescene_NodeLink* pxHeldPrivate = nullptr;
    GLYNT_Gamescene_NodeLink* pxPreferred = nullptr;
    for (u32 uLink = 0; uLink < uNumberLinks; ++uLink)
    {
        const Tevra_Guid uGuid = m_pxCurrentNavWidget->GetLink(uLink);
        GLYNT_Gamescene_NodeLink* pxLink = GLYNT_Gamescene_NodeLink::FindEntity(uGuid);
        if (!pxLink)
        {
            Tevra_InputRefusal::Report("Gamescene widget %u: link %u is no node link",
                                       static_cast<unsigned>(m_pxCurrentNavWidget->GetGuid()),
                                       static_cast<unsigned>(uGuid));
            continue;
        }
        if (!IsLinkUsable(pxLink))
            continue;
        apxUsable[uNumberUsable++] = pxLink;
        const u32 uFlags = pxLink->GetNodeLinkFlags();
        // The private link this actor holds goes before every other: the right to it was given for this way.
        if ((uFlags & GLYNT_Gamescene_NodeLink::FLAG_PRIVATE) != 0)
            pxHeldPrivate = pxLink;
        else if ((uFlags & PREFERRED_LINK_FLAGS) != 0)
            pxPreferred = pxLink;
    }
    if (pxHeldPrivate)
        return pxHeldPrivate;
    // Where several preferred links are usable, the last in the widget's order is returned, since
    // each overwrites the one before.
    if (pxPreferred)
        return pxPreferred;
    if (uNumberUsable == 0)
        return nullptr;
    // Zero was ruled out just above, so the remainder is defined. Private and preferred links have
    // already been returned, so these are ordinary ones: with three of them, a draw of 7 gives
    // index 1.
    return apxUsable[RandomDraw() % uNumberUsable];
}
