// The gamescene movement behaviour on node links: entering a link, the travel of a frame along its distance/time
// graph (carrying what is left of the frame over the end of a link onto the next one), pausing, branching onto
// one of the link's own links over a transition spline, following the ground, facing the way of travel and
// footstep noise.

#include "Game/Independent/AI/Behaviour/Movement/GLYNT_AI_Behaviour_Movement_Gamescene.h"

#include "Game/Independent/AI/GLYNT_AI_SoundLists.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Node.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_NodeLink.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_SquadManager.h"
#include "Game/Independent/AI/Movement/GLYNT_AI_Movement.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_StrategyWorld.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_Matrix.h"
#include "Independent/Core/Tevra_Quat.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Cutscene/Tevra_Cutscene_Track.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/World/Tevra_Module_System.h"

#include <algorithm>

namespace
{
// The loudness and kind of a footstep's sound record.
constexpr f32 FOOTSTEP_RANGE_SQUARED = 225.0f;
constexpr s32 FOOTSTEP_KIND = 1;
// A civilian fleeing along a link moves at least this fast: slower speed-graph readings stretch the link's time.
constexpr f32 CIVILIAN_FLEE_SPEED = 5.0f;
constexpr f32 MAX_CIVILIAN_SPEED_FACTOR = 500.0f;
// A wheeled vehicle in this driving state burns out on its link, unless it is this many seconds from a node where a
// vehicle link leads on.
constexpr u32 WRECKED_DRIVING_STATE = 3;
constexpr f32 WRECK_RUN_ON_TIME = 2.5f;
// The ground test starts this far above the actor, and puts it this far above what it finds.
constexpr f32 GROUND_PROBE_RISE = 1.0f;
constexpr f32 GROUND_CLEARANCE = 0.01f;
// Below this squared distance a frame's travel does not turn the actor.
constexpr f32 MIN_FACING_DISTANCE_SQUARED = 0.0001f;
} // namespace

void GLYNT_AI_Behaviour_Movement_Gamescene::ReleaseReservedEndNode()
{
    if (m_uReservedEndNodeGuid == TEVRA_GUID_UNREGISTERED)
        return;
    if (GLYNT_Gamescene_Node* pxNode = GLYNT_Gamescene_Node::FindEntity(m_uReservedEndNodeGuid))
        pxNode->SetNodeFlags(pxNode->GetNodeFlags() & ~GLYNT_Gamescene_Node::FLAG_RESERVED);
    m_uReservedEndNodeGuid = TEVRA_GUID_UNREGISTERED;
}

void GLYNT_AI_Behaviour_Movement_Gamescene::PrepareLink(GLYNT_Gamescene_NodeLink* pxLink)
{
    if (!TEVRA_VERIFY(pxLink, "Unhandled NULL pointer"))
        return;
    const bool bConvoy = (pxLink->GetNodeLinkFlags() & GLYNT_Gamescene_NodeLink::FLAG_CONVOY) != 0;
    if (GLYNT_AI_Movement* pxMovement = GetMovement())
        pxMovement->SetConvoyMember(bConvoy);
    ReleaseReservedEndNode();
    // A convoy keeps its members apart by itself: they reserve no nodes.
    if (bConvoy)
        return;
    if (GLYNT_Gamescene_Node* pxEnd = GLYNT_Gamescene_Node::FindEntity(pxLink->GetTargetWidget()))
    {
        m_uReservedEndNodeGuid = pxEnd->GetGuid();
        pxEnd->SetNodeFlags(pxEnd->GetNodeFlags() | GLYNT_Gamescene_Node::FLAG_RESERVED);
    }
}

void GLYNT_AI_Behaviour_Movement_Gamescene::TakePrivateLinkRights(const GLYNT_Gamescene_NodeLink* pxLink)
{
    const u32 uFlags = pxLink->GetNodeLinkFlags();
    if ((uFlags & GLYNT_Gamescene_NodeLink::FLAG_GIVES_PRIVATE_LINK) != 0)
        m_uHeldPrivateLinkGuid = pxLink->GetGrantedLink();
    // Taking the private link uses the right up.
    if ((uFlags & GLYNT_Gamescene_NodeLink::FLAG_PRIVATE) != 0)
        m_uHeldPrivateLinkGuid = TEVRA_GUID_UNREGISTERED;
}

void GLYNT_AI_Behaviour_Movement_Gamescene::FollowLink(GLYNT_Gamescene_NodeLink* pxLink)
{
    if (!TEVRA_VERIFY(pxLink, "Failed to find link to follow"))
        return;
    SetFlag(FLAG_HELD, false);
    TakePrivateLinkRights(pxLink);
    SetCurrentNavWidget(pxLink);
    m_uLinkToTake = TEVRA_GUID_UNREGISTERED;
    m_eGamesceneState = GLYNT_GAMESCENE_STATE_ON_LINK;
}

void GLYNT_AI_Behaviour_Movement_Gamescene::UpdateOnLink()
{
    GLYNT_Gamescene_NodeLink* pxLink = GetCurrentLink();
    if (!pxLink)
        return; // the widget of a loaded actor is gone (said on initialising)

    CheckWaitCondition();

    GLYNT_Gamescene_NodeLink* pxNewLink = nullptr;
    if (TryBranch(pxNewLink) && TEVRA_VERIFY(pxNewLink, "Sanity check"))
    {
        const f32 fTimeLeftAt = m_fTimeOnLink;
        LeaveLink();
        StartTransition(pxLink, pxNewLink, fTimeLeftAt);
    }

    Travel();
    if (HasFlag(FLAG_GROUND_FOLLOWING))
        FollowGround();

    const bool bStillOnLink = m_eGamesceneState == GLYNT_GAMESCENE_STATE_ON_LINK ||
                              m_eGamesceneState == GLYNT_GAMESCENE_STATE_LINK_TO_LINK_TRANSITION;
    if (!bStillOnLink)
        return; // arrived at a node this frame: the node's own update runs from the next frame
    UpdateAnimationTemplate();

    GLYNT_Gamescene_NodeLink* pxCurrentLink = GetCurrentLink();
    if (pxCurrentLink && HasFlag(FLAG_WAIT_DONE) &&
        (pxCurrentLink->GetNavWidgetFlags() & GLYNT_Gamescene_NavWidget::FLAG_RELEASE_TO_FREE_AI) != 0)
    {
        LeaveCurrentState();
        RequestFreeAI();
    }
}

void GLYNT_AI_Behaviour_Movement_Gamescene::UpdateTransition()
{
    if (!GetCurrentLink())
        return;
    Travel();
    if (HasFlag(FLAG_GROUND_FOLLOWING))
        FollowGround();
}

bool GLYNT_AI_Behaviour_Movement_Gamescene::TryBranch(GLYNT_Gamescene_NodeLink*& rpxNewLink)
{
    rpxNewLink = nullptr;
    const GLYNT_Gamescene_NodeLink* pxLink = GetCurrentLink();
    if (!TEVRA_VERIFY(pxLink, "Error : Expected to be in link at this point"))
        return false;
    if (pxLink->GetNumberLinks() == 0)
        return false;
    // Branch only when this link has closed to the actor (its end reserved by another, its private right used
    // up), the wait here is done or a goal asks for another way.
    if (IsLinkUsable(pxLink) && !HasFlag(FLAG_WAIT_DONE) && m_uAStarGoalGuid == TEVRA_GUID_UNREGISTERED)
        return false;
    GLYNT_Gamescene_NodeLink* pxNewLink = ChooseLink();
    if (!pxNewLink)
        return false;
    ReleaseReservedEndNode();
    PrepareLink(pxNewLink);
    rpxNewLink = pxNewLink;
    return true;
}

void GLYNT_AI_Behaviour_Movement_Gamescene::StartTransition(GLYNT_Gamescene_NodeLink* pxOldLink,
                                                            GLYNT_Gamescene_NodeLink* pxNewLink, f32 fTimeLeftAt)
{
    if (!TEVRA_VERIFY(pxOldLink && pxNewLink, ""))
        return;

    // The spline runs from where the actor is onto the new link; its first point is the old link's track point
    // at the time the actor left it, so the curve leaves in the way the actor was going.
    pxOldLink->GetTrackPointAtTime(fTimeLeftAt, m_axTransitionSpline[0]);
    if (GLYNT_AI_Movement* pxMovement = GetMovement())
        m_axTransitionSpline[1] = pxMovement->GetPosition();
    else if (GLYNT_ServerEntity_Actor* pxActor = GetActor())
        m_axTransitionSpline[1] = pxActor->GetPosition();
    pxNewLink->GetTransitionPoints(m_axTransitionSpline[2], m_axTransitionSpline[3]);
    m_fTransitionLength = Tevra_Cutscene_Track::GetLength(m_axTransitionSpline);

    SetFlag(FLAG_HELD, false);
    TakePrivateLinkRights(pxNewLink);
    SetCurrentNavWidget(pxNewLink);
    m_fTimeOnLink = 0.0f;
    m_fTimeAtWidget = 0.0f;
    m_fTransitionDistance = 0.0f;
    m_eGamesceneState = GLYNT_GAMESCENE_STATE_LINK_TO_LINK_TRANSITION;
}

void GLYNT_AI_Behaviour_Movement_Gamescene::EndTransition()
{
    TEVRA_ASSERT(m_eGamesceneState == GLYNT_GAMESCENE_STATE_LINK_TO_LINK_TRANSITION, "Unexpected state");
    const GLYNT_Gamescene_NodeLink* pxLink = GetCurrentLink();
    if (!TEVRA_VERIFY(pxLink, "Error, expected to be at a link"))
        return;
    // The spline ends at the new link's point for its transition time: the actor joins the link there.
    m_fTimeOnLink = pxLink->GetTransitionTime();
    m_eGamesceneState = GLYNT_GAMESCENE_STATE_NONE;
}

void GLYNT_AI_Behaviour_Movement_Gamescene::Travel()
{
    if (Tevra_Timers::GetGameTimeScale() == 0.0f)
        return;

    if (m_eAnimationState == ANIMATION_MOVEMENT_FINISHED)
    {
        // A moving template has carried the actor to the end of the link.
        const GLYNT_Gamescene_NodeLink* pxLink = GetCurrentLink();
        if (!TEVRA_VERIFY(pxLink, "Attempting to travel while still at node!"))
            return;
        GLYNT_Gamescene_NavWidget* pxTarget = GLYNT_Gamescene_NavWidget::FindEntity(pxLink->GetTargetWidget());
        LeaveCurrentState();
        ArriveAtNode(pxTarget);
        return;
    }

    UpdatePause();
    const auto CanMove = [this]() {
        return !HasFlag(FLAG_PAUSED | FLAG_HELD) && m_eAnimationState != ANIMATION_WAITING;
    };
    if (!CanMove())
        return;
    if (!TEVRA_VERIFY(GetCurrentLink(), "Attempting to travel while still at node!"))
        return;

    // One frame's movement, carried on over the ends of links (and through the nodes between them) until it is
    // used up or the actor is stopped.
    f32 fProportionOfMovementRemaining = 1.0f;
    for (u32 uStep = 0; uStep < MAX_TRAVEL_STEPS && CanMove() && fProportionOfMovementRemaining > 0.0f; ++uStep)
    {
        if (m_eGamesceneState == GLYNT_GAMESCENE_STATE_ON_LINK)
            AdvanceOnLink(fProportionOfMovementRemaining);
        else if (m_eGamesceneState == GLYNT_GAMESCENE_STATE_LINK_TO_LINK_TRANSITION)
            AdvanceOnTransition(fProportionOfMovementRemaining);
        else
        {
            if (!m_bTravelErrorReported)
            {
                m_bTravelErrorReported = true;
                Tevra_InputRefusal::Report("Error in movement code. Has an NPC reached a node with no links but "
                                           "without a 'stop here' flag? Look at widget #%u",
                                           static_cast<unsigned>(m_pxCurrentNavWidget
                                                                     ? m_pxCurrentNavWidget->GetGuid()
                                                                     : TEVRA_GUID_UNREGISTERED));
            }
            break;
        }
    }

    GLYNT_AI_Movement* pxMovement = GetMovement();
    if (!pxMovement)
        return;
    const Tevra_Vector_3 xPosition = pxMovement->GetPosition();
    if (m_xLastPosition.x != 0.0f || m_xLastPosition.y != 0.0f || m_xLastPosition.z != 0.0f)
    {
        const Tevra_Vector_3 xDirection(xPosition.x - m_xLastPosition.x, 0.0f, xPosition.z - m_xLastPosition.z);
        if (xDirection.x * xDirection.x + xDirection.z * xDirection.z > MIN_FACING_DISTANCE_SQUARED)
            FaceDirection(xDirection);
    }
    m_xLastPosition = xPosition;
}

void GLYNT_AI_Behaviour_Movement_Gamescene::AdvanceOnLink(f32& rfProportionOfMovementRemaining)
{
    GLYNT_Gamescene_NodeLink* pxLink = GetCurrentLink();
    GLYNT_AI_Movement* pxMovement = GetMovement();
    if (!pxLink || !pxMovement)
    {
        rfProportionOfMovementRemaining = 0.0f;
        return;
    }

    const f32 fStep = GetFrameTime() * rfProportionOfMovementRemaining * GetLinkSpeedFactor();
    const f32 fTime = m_fTimeOnLink + fStep;
    Tevra_Vector_3 xPosition;
    Tevra_Quat xOrientation;
    const bool bOrientationTrack = pxLink->HasOrientationTrack();
    const f32 fExcess = pxLink->GetPositionAtTime(fTime, xPosition, bOrientationTrack ? &xOrientation : nullptr);

    if (!pxMovement->MoveTo(xPosition))
    {
        // Something stands in the way: the rest of the frame is lost and the next frame tries again.
        rfProportionOfMovementRemaining = 0.0f;
        return;
    }
    if (bOrientationTrack)
    {
        pxMovement->SetOrientation(xOrientation);
        if (m_eAnimationState == ANIMATION_PLAYING || m_eAnimationState == ANIMATION_PLAYING_MOVEMENT)
        {
            Tevra_Matrix xMatrix;
            xOrientation.ToMatrix(xMatrix);
            pxMovement->SetOrientationMatrix(xMatrix);
        }
    }

    // A moving template holds the end of the track until the template itself is over.
    if (fExcess > 0.0f && m_eAnimationState != ANIMATION_PLAYING_MOVEMENT)
    {
        // The part of this step beyond the link's end goes on from the node at the end.
        rfProportionOfMovementRemaining =
            fStep > 0.0f ? std::min(rfProportionOfMovementRemaining * fExcess / fStep, rfProportionOfMovementRemaining)
                         : 0.0f;
        GLYNT_Gamescene_NavWidget* pxTarget = GLYNT_Gamescene_NavWidget::FindEntity(pxLink->GetTargetWidget());
        LeaveLink();
        ArriveAtNode(pxTarget);
        return;
    }
    m_fTimeOnLink += fStep;
    rfProportionOfMovementRemaining = 0.0f;
    UpdateFootstepNoise();
}

void GLYNT_AI_Behaviour_Movement_Gamescene::AdvanceOnTransition(f32& rfProportionOfMovementRemaining)
{
    GLYNT_Gamescene_NodeLink* pxLink = GetCurrentLink();
    GLYNT_AI_Movement* pxMovement = GetMovement();
    if (!pxLink || !pxMovement)
    {
        rfProportionOfMovementRemaining = 0.0f;
        return;
    }

    // A distance along the spline at the new link's pace.
    const f32 fStep = pxLink->GetAverageSpeed() * GetFrameTime();
    f32 fDistance = m_fTransitionDistance + fStep;
    const bool bEnds = fDistance >= m_fTransitionLength;
    if (bEnds)
        fDistance = m_fTransitionLength;

    const f32 fU = m_fTransitionLength > 0.0f ? fDistance / m_fTransitionLength : 1.0f;
    Tevra_Vector_3 xPoint;
    Tevra_Cutscene_Track::EvaluateCubicSpline(m_axTransitionSpline, fU, xPoint);
    xPoint.y = pxMovement->GetPosition().y;
    if (!pxMovement->MoveTo(xPoint))
    {
        rfProportionOfMovementRemaining = 0.0f;
        return;
    }

    if (bEnds)
    {
        if (fStep > 0.0f)
            rfProportionOfMovementRemaining -= (fDistance - m_fTransitionDistance) / fStep;
        rfProportionOfMovementRemaining = std::max(rfProportionOfMovementRemaining, 0.0f);
        EndTransition();
        FollowLink(pxLink);
        return;
    }
    m_fTransitionDistance = fDistance;
    rfProportionOfMovementRemaining = 0.0f;
}

f32 GLYNT_AI_Behaviour_Movement_Gamescene::GetLinkSpeedFactor() const
{
    const GLYNT_Gamescene_NodeLink* pxLink = GetCurrentLink();
    if (!pxLink || !m_pxParentStrategy)
        return 1.0f;
    GLYNT_AI_StrategyWorld& rxWorld = GLYNT_AI_StrategyWorld::Get();
    if (rxWorld.IsNPC(*m_pxParentStrategy) && rxWorld.IsCivilian(*m_pxParentStrategy) &&
        rxWorld.GetCivilianBehaviour(*m_pxParentStrategy) == 2)
    {
        // A fleeing civilian runs a slow link faster.
        const f32 fSpeed = pxLink->GetSpeedAtTime(m_fTimeOnLink);
        if (!(fSpeed > 0.0f))
            return 1.0f;
        return std::clamp(CIVILIAN_FLEE_SPEED / fSpeed, 1.0f, MAX_CIVILIAN_SPEED_FACTOR);
    }
    // A wheeled vehicle burning out slows to a stop on its link as its countdown runs out; close to the link's end,
    // before the burn-out has begun, it runs on at its pace where a vehicle link leads on from there.
    GLYNT_ServerEntity_Actor* pxActor = GetActor();
    if (!pxActor || pxActor->GetDrivingState() != WRECKED_DRIVING_STATE)
        return 1.0f;
    const f32 fRemaining = pxLink->GetTotalTime() - m_fTimeOnLink;
    if (!pxActor->HasWreckBegun() && fRemaining < WRECK_RUN_ON_TIME &&
        HasVehicleLink(GLYNT_Gamescene_NavWidget::FindEntity(pxLink->GetTargetWidget())))
        return 1.0f;
    return pxActor->UpdateWreckCountdown();
}

bool GLYNT_AI_Behaviour_Movement_Gamescene::HasVehicleLink(const GLYNT_Gamescene_NavWidget* pxNavWidget)
{
    if (!pxNavWidget)
        return false;
    for (u32 uLink = 0; uLink < pxNavWidget->GetNumberLinks(); ++uLink)
    {
        const GLYNT_Gamescene_NodeLink* pxLink = GLYNT_Gamescene_NodeLink::FindEntity(pxNavWidget->GetLink(uLink));
        if (pxLink && (pxLink->GetNodeLinkFlags() & GLYNT_Gamescene_NodeLink::FLAG_VEHICLE) != 0)
            return true;
    }
    return false;
}

void GLYNT_AI_Behaviour_Movement_Gamescene::UpdatePause()
{
    const GLYNT_Gamescene_NodeLink* pxLink = GetCurrentLink();
    if (!pxLink)
        return;
    GLYNT_AI_System* pxAI = GetAISystem();
    const GLYNT_Gamescene_SquadManager* pxSquad = GetSquadManager();
    const Tevra_Guid uMember = pxAI ? pxAI->GetStartPointGuid() : TEVRA_GUID_UNREGISTERED;
    switch (pxLink->GetPauseType())
    {
    case GLYNT_Gamescene_NodeLink::PAUSE_NEVER:
        SetFlag(FLAG_PAUSED, false);
        break;
    case GLYNT_Gamescene_NodeLink::PAUSE_ANY_SENSE_LINK:
        SetFlag(FLAG_PAUSED, pxSquad && pxSquad->HasAnyKnowledge(uMember));
        break;
    case GLYNT_Gamescene_NodeLink::PAUSE_SENSE_LINK_TYPE_5:
        SetFlag(FLAG_PAUSED, pxSquad && pxSquad->HasKnowledgeOfType5(uMember));
        break;
    default:
        Tevra_InputRefusal::Report("Gamescene link %u: unhandled pause type %d",
                                   static_cast<unsigned>(pxLink->GetGuid()), static_cast<int>(pxLink->GetPauseType()));
        break;
    }
    // An NPC busy with an action of its own does not walk on.
    if (const GLYNT_ServerEntity_Actor* pxActor = GetActor())
    {
        if (!pxActor->IsFree())
            SetFlag(FLAG_PAUSED, true);
    }
}

void GLYNT_AI_Behaviour_Movement_Gamescene::UpdateFootstepNoise()
{
    const GLYNT_ServerEntity_Actor* pxActor = GetActor();
    const GLYNT_Gamescene_NodeLink* pxLink = GetCurrentLink();
    if (!pxActor || !pxLink || pxActor->GetClassification() != GLYNTEntityClass_NPC)
        return;
    if (!(pxLink->GetAverageSpeed() > FOOTSTEP_SPEED))
        return;
    m_fNoiseTimer += GetFrameTime();
    if (!(m_fNoiseTimer > FOOTSTEP_INTERVAL))
        return;
    m_fNoiseTimer = 0.0f;
    const s32 iTeam = pxActor->GetTeam();
    if (iTeam != 1 && iTeam != 2)
        return;
    GLYNT_AI_SoundRecord xSound;
    xSound.m_uSource = pxActor->GetGuid();
    xSound.m_xPosition = pxActor->GetPosition();
    xSound.m_fRangeSquared = FOOTSTEP_RANGE_SQUARED;
    xSound.m_iKind = FOOTSTEP_KIND;
    const u32 uList = iTeam == 1 ? GLYNT_AI_SoundLists::FOOTSTEPS_TEAM1 : GLYNT_AI_SoundLists::FOOTSTEPS_TEAM2;
    GLYNT_AI_SoundLists::AddSound(uList, xSound);
}

bool GLYNT_AI_Behaviour_Movement_Gamescene::FindGroundHeight(const Tevra_Vector_3& xPosition, f32& rfOffset) const
{
    // y points down: the test starts a little above the actor and runs down without end.
    Tevra_LOS_Query xQuery;
    xQuery.SetWithDistance(Tevra_Vector_3(xPosition.x, xPosition.y - GROUND_PROBE_RISE, xPosition.z),
                           Tevra_Vector_3(0.0f, 1.0f, 0.0f), TEVRA_GUID_UNREGISTERED,
                           Tevra_LOS_Query::UNLIMITED_DISTANCE);
    Tevra_LOS_Result xResult;
    xResult.Reset(Tevra_LOS_Query::UNLIMITED_DISTANCE);
    if (!Tevra_Module_System::LineOfSight(&xQuery, &xResult))
        return false;
    rfOffset = xResult.m_fDistance - GROUND_PROBE_RISE;
    return true;
}

void GLYNT_AI_Behaviour_Movement_Gamescene::FollowGround()
{
    GLYNT_AI_Movement* pxMovement = GetMovement();
    if (!pxMovement)
        return;
    Tevra_Vector_3 xPosition = pxMovement->GetPosition();
    f32 fOffset = 0.0f;
    if (FindGroundHeight(xPosition, fOffset))
        xPosition.y += fOffset - GROUND_CLEARANCE;
    else if (m_fLastHeight != NO_HEIGHT)
        xPosition.y = m_fLastHeight;
    pxMovement->MoveTo(xPosition);
}

void GLYNT_AI_Behaviour_Movement_Gamescene::FaceDirection(const Tevra_Vector_3& xDirection)
{
    Tevra_Matrix xMatrix;
    xMatrix.FromDirection(xDirection);
    Tevra_Euler_3 xAngles;
    xAngles.SetFromMatrix(xMatrix);
    SetYaw(xAngles.y);
}

void GLYNT_AI_Behaviour_Movement_Gamescene::SetYaw(f32 fYaw)
{
    GLYNT_AI_Movement* pxMovement = GetMovement();
    if (!pxMovement)
        return;
    pxMovement->SetHeading(fYaw);
    if (m_eAnimationState == ANIMATION_PLAYING || m_eAnimationState == ANIMATION_PLAYING_MOVEMENT)
    {
        Tevra_Matrix xMatrix;
        Tevra_Euler_3(0.0f, fYaw, 0.0f).ToMatrix(xMatrix);
        pxMovement->SetOrientationMatrix(xMatrix);
    }
}
