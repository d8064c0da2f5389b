#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"

#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_LOSManager.h"
#include "Game/Independent/AI/BuddyAI/GLYNT_BuddyAI_StateMachine.h"
#include "Game/Independent/AI/BuddyAI/GLYNT_BuddyAI_System.h"
#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_WeaponManager.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_GoToData.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementHelpers.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementSystem.h"
#include "Game/Independent/AI/FreeAI/StateMachine/GLYNT_FreeAI_StateMachine.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Attractor.h"
#include "Game/Independent/AI/Movement/GLYNT_AI_Movement.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseKnowledge.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseLink.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SensesSystem.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SensesWorld.h"
#include "Game/Independent/AI/System/GLYNT_AI_Message.h"
#include "Game/Independent/AI/System/GLYNT_AI_SquadManagerLink.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Entity/PhysicalObject/Projectile/GLYNT_ServerEntity_Projectile.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Independent/Core/Tevra_HashedList.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"

#include <bit>

namespace
{
using GLYNT_FreeAI_MovementHelpers::FeetOf;
using GLYNT_FreeAI_MovementHelpers::Raised;
// The link types the squad's knowledge holds that the threat record reads.
constexpr u32 LINK_TYPE_SEEN = 5;
constexpr u32 LINK_TYPE_BLOCKED = 4;
// Action states 13..30 (hit reactions, shock, gestures and the like) hold the NPC still; 23 (shell shock) not.
constexpr u32 FIRST_STILL_ACTION = 13;
constexpr u32 LAST_STILL_ACTION = 30;
constexpr u32 MOVING_SHOCK_ACTION = 23;


bool IsShell(const GLYNT_ServerEntity_Projectile& rxProjectile)
{
    const u16 uClass = rxProjectile.GetClassification();
    return uClass == GLYNTEntityClass_BazookaShell || uClass == GLYNTEntityClass_M203Grenade;
}
} // namespace

GLYNT_FreeAI_System::GLYNT_FreeAI_System(GLYNT_ServerEntity_NPC* pxOwner) : m_pxOwner(pxOwner)
{
    TEVRA_ASSERT(pxOwner, "Expecting valid NPC pointer to create AI system");
    Reset();
    m_pxStateMachine = std::make_unique<GLYNT_FreeAI_StateMachine>(m_pxOwner);
    m_pxBuddyAI = std::make_unique<GLYNT_BuddyAI_System>(m_pxOwner);
    m_pxBuddyStateMachine = std::make_unique<GLYNT_BuddyAI_StateMachine>(m_pxOwner);
    if (m_pxOwner)
    {
        m_pxMovementSystem = std::make_unique<GLYNT_FreeAI_MovementSystem>(m_pxOwner, this);
        m_pxWeaponManager = std::make_unique<GLYNT_FreeAI_WeaponManager>(m_pxOwner);
    }
    m_pxThreat = std::make_unique<GLYNT_FreeAI_Threat>();
    m_pxPreviousThreat = std::make_unique<GLYNT_FreeAI_Threat>();
}

GLYNT_FreeAI_System::~GLYNT_FreeAI_System() = default;

void GLYNT_FreeAI_System::Reset()
{
    m_uCounter = 0;
    m_uDangerousProjectileGuid = TEVRA_GUID_UNREGISTERED;
    m_vHomePosition = m_pxOwner ? FeetOf(*m_pxOwner) : Tevra_Vector_3();
    m_vStateVectorA = Tevra_Vector_3();
    m_vStateVectorB = Tevra_Vector_3();
    for (u32& ruWord : m_auStateScratch)
        ruWord = 0;
    m_fHomeRadiusSquared = HOME_RADIUS_SQUARED;
    m_uStateWordA = 0;
    m_fPostureDelay = 0.0f;
    m_uStateWordB = 0;
    m_fTimeSinceEngaged = NEVER;
    m_iLOSTicket = GLYNT_FreeAI_LOSManager::NO_TICKET;
    m_fTimeSinceDamaged = NEVER;
    m_vAttackerPosition = Tevra_Vector_3();
    m_uFreeAIFlags = FLAGS_AT_RESET;
}

void GLYNT_FreeAI_System::OnDamaged(const Tevra_Vector_3& xAttackerPosition)
{
    m_fTimeSinceDamaged = 0.0f;
    m_vAttackerPosition = xAttackerPosition;
}

GLYNT_NPCFreeAI* GLYNT_FreeAI_System::Create(GLYNT_ServerEntity_NPC& rxOwner)
{
    return new GLYNT_FreeAI_System(&rxOwner);
}

GLYNT_FreeAI_System* GLYNT_FreeAI_System::Of(const GLYNT_ServerEntity_NPC& rxNPC)
{
    // Every free AI an NPC holds is made by Create.
    return static_cast<GLYNT_FreeAI_System*>(rxNPC.GetFreeAI());
}

// ---------------------------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_FreeAI_System::Update()
{
    if (!m_pxOwner || !m_pxMovementSystem || !IsInFreeAI())
        return;
    GLYNT_AI_System* pxAI = GLYNT_AI_System::Of(*m_pxOwner);
    // The AI system places the home area and starts the states when it takes the NPC into free AI; an NPC without
    // one has its home centred on itself and starts idle at its first frame.
    if (!m_bEntered && !m_pxOwner->GetAISystem())
    {
        m_bEntered = true;
        m_vHomePosition = FeetOf(*m_pxOwner);
        m_pxStateMachine->EnterIdle();
    }
    const Tevra_Vector_3 xStill;

    // 1-3. The reaction pause, the senses, the threat.
    UpdateReactionPause();
    if (pxAI)
        pxAI->UpdateSenses();
    UpdateThreat();

    // 4. Running from projectiles, and the buddy's own step (a buddy under orders stands still for them).
    if (GetAttractorNode() == TEVRA_GUID_UNREGISTERED)
    {
        EvadeProjectiles(DetectDangerousProjectile());
        if (IsInPlayersSquad())
        {
            m_pxBuddyAI->Update();
            if (m_pxBuddyAI->HasCommand())
            {
                GLYNT_FreeAI_MovementHelpers::SetWalkVelocity(*m_pxOwner, xStill);
                UpdateMovementObject();
                return;
            }
        }
    }

    // 5. The go-to, the states and the avoidance of people.
    const bool bPaused = HasFlags(FLAG_REACTION_PAUSE);
    if (IsGoToUnderWay())
    {
        m_pxMovementSystem->UpdateWaypointCache();
        if (!bPaused)
        {
            // The NPC walks in the dynamics world while free AI moves it.
            if (const Tevra_Dynamic_Object* pxBlock = m_pxOwner->GetDynamicsBlock())
                if (pxBlock->GetType() != TEVRA_DYNAMIC_BLOCK_DYNAMIC)
                    m_pxOwner->ChangeDynamicsBlock(TEVRA_DYNAMIC_BLOCK_DYNAMIC);
            m_pxMovementSystem->Update();
        }
    }
    else
        GLYNT_FreeAI_MovementHelpers::SetWalkVelocity(*m_pxOwner, xStill);
    // (An NPC that reached its attractor this frame has gone back to its scene: its states are over.)
    if (!HasFlags(FLAG_REACTION_PAUSE) && IsInFreeAI())
    {
        m_pxStateMachine->Update();
        m_pxMovementSystem->AvoidHumans();
    }

    // 6. Most action states hold the NPC where it is.
    const u32 uAction = m_pxOwner->GetActionState();
    if (uAction >= FIRST_STILL_ACTION && uAction <= LAST_STILL_ACTION && uAction != MOVING_SHOCK_ACTION)
        GLYNT_FreeAI_MovementHelpers::SetWalkVelocity(*m_pxOwner, xStill);
    UpdateMovementObject();

    // 7. Timers.
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    if (m_fPostureDelay > 0.0f)
        m_fPostureDelay -= fFrameTime;
    if (m_pxBuddyAI->HasSquadLeader())
        m_pxBuddyAI->UpdateSquadLeader();
    if (m_fTimeSinceEngaged < NEVER)
        m_fTimeSinceEngaged += fFrameTime;
    if (m_fTimeSinceDamaged < NEVER)
        m_fTimeSinceDamaged += fFrameTime;
}

// The AI's movement object runs in free AI too: the look requests of this frame (the weapon manager's look at
// the threat it fires on) turn the body, and it keeps count of how long the NPC has stood still.
void GLYNT_FreeAI_System::UpdateMovementObject()
{
    if (GLYNT_AI_System* pxAI = m_pxOwner ? GLYNT_AI_System::Of(*m_pxOwner) : nullptr)
        if (GLYNT_AI_Movement* pxMovement = pxAI->GetMovement())
            pxMovement->UpdateFromBody();
}

void GLYNT_FreeAI_System::UpdateReactionPause()
{
    // The NPC's reaction (a hit, a blast, a startle) runs on its busy timer.
    if (m_pxOwner->GetBusyTimer() > 0.0f)
    {
        if (!HasFlags(FLAG_REACTION_PAUSE))
        {
            SetFlags(FLAG_REACTION_PAUSE);
            if (IsGoToUnderWay() && !IsGoToWithFlags(GLYNT_FreeAI_GoToData::FLAG_ATTRACTOR))
                StopGoTo();
        }
        GLYNT_FreeAI_MovementHelpers::SetWalkVelocity(*m_pxOwner, Tevra_Vector_3());
    }
    else if (HasFlags(FLAG_REACTION_PAUSE))
    {
        ClearFlags(FLAG_REACTION_PAUSE);
        m_pxStateMachine->ResumeAfterReaction();
    }
}

void GLYNT_FreeAI_System::StopGoTo()
{
    if (m_pxMovementSystem)
        m_pxMovementSystem->Stop();
}

bool GLYNT_FreeAI_System::IsGoToWithFlags(u32 uRequestFlags) const
{
    return IsGoToUnderWay() && m_pxMovementSystem && m_pxMovementSystem->GetGoToData().HasFlags(uRequestFlags);
}

// ---------------------------------------------------------------------------------------------------------------
// The threat
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_FreeAI_System::UpdateThreat()
{
    *m_pxPreviousThreat = *m_pxThreat;
    GLYNT_FreeAI_Threat& rxThreat = *m_pxThreat;
    const GLYNT_AI_SenseLink* pxLink = FindSquadTarget();
    if (!pxLink)
    {
        rxThreat.m_uGuid = TEVRA_GUID_UNREGISTERED;
        rxThreat.m_uFlags &= ~(GLYNT_FreeAI_Threat::FLAG_VALID | GLYNT_FreeAI_Threat::FLAG_SEEN);
        rxThreat.m_iType = GLYNT_FreeAI_Threat::TYPE_NONE;
        return;
    }
    const u32 uType = pxLink->GetType();
    rxThreat.m_uGuid = pxLink->m_uGuid;
    rxThreat.m_xPosition = pxLink->m_xPosition;
    rxThreat.m_uFlags = GLYNT_FreeAI_Threat::FLAG_VALID;
    if (uType == LINK_TYPE_SEEN)
        rxThreat.m_uFlags |= GLYNT_FreeAI_Threat::FLAG_SEEN;
    if (uType == LINK_TYPE_BLOCKED)
        rxThreat.m_uFlags |= GLYNT_FreeAI_Threat::FLAG_LOS_BLOCKED;
    if (uType == LINK_TYPE_SEEN)
        rxThreat.m_iType = GLYNT_FreeAI_Threat::TYPE_SEEN;
    else if (pxLink->IsConfirmed())
        rxThreat.m_iType = GLYNT_FreeAI_Threat::TYPE_CONFIRMED;
    else
        rxThreat.m_iType = GLYNT_FreeAI_Threat::TYPE_HEARD;
}

const GLYNT_AI_SenseLink* GLYNT_FreeAI_System::FindSquadTarget() const
{
    const GLYNT_AI_SensesWorld* pxWorld = GLYNT_AI_SensesWorld::Get();
    const GLYNT_AI_SenseKnowledge* pxKnowledge =
        pxWorld && m_pxOwner ? pxWorld->GetKnowledge(m_pxOwner->GetGuid()) : nullptr;
    bool bConfirmed = false;
    return pxKnowledge ? pxKnowledge->FindBestTarget(FeetOf(*m_pxOwner), m_pxOwner->GetGuid(), bConfirmed) : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Projectiles
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_FreeAI_System::DetectDangerousProjectile()
{
    if (!m_pxOwner)
        return false;
    const Tevra_Guid uSelf = m_pxOwner->GetGuid();
    const s32 iTeam = m_pxOwner->GetTeam();
    const Tevra_Vector_3 xFeet = FeetOf(*m_pxOwner);
    const Tevra_Vector_3 xHead(xFeet.x, xFeet.y - HEAD_HEIGHT, xFeet.z);
    const GLYNT_AI_System* pxAI = GLYNT_AI_System::Of(*m_pxOwner);
    const GLYNT_AI_SensesSystem* pxSenses = pxAI ? pxAI->GetSenses() : nullptr;
    f32 fRadiusSquared = PROJECTILE_RANGE_SQUARED;
    bool bFound = false;
    for (Tevra_HashedList<GLYNT_ServerEntity_Projectile>::Iterator xIterator(&GLYNT_ServerEntity_Projectile::GetList(),
                                                                            true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerEntity_Projectile* pxProjectile = xIterator.GetCurrent();
        const Tevra_Guid uGuid = pxProjectile->GetGuid();
        if (!pxProjectile->IsThreat() || pxProjectile->GetAge() < PROJECTILE_MIN_AGE ||
            uGuid == m_uDangerousProjectileGuid)
            continue;
        if (iTeam == GLYNT_TEAM_USARMY)
        {
            // The player's side minds shells and launched grenades at once, anything else once it has lain a while.
            if (IsShell(*pxProjectile))
                fRadiusSquared = PROJECTILE_RANGE_SQUARED;
            else if (pxProjectile->GetAge() < PROJECTILE_SLOW_AGE)
                continue;
            else
                fRadiusSquared = PROJECTILE_SLOW_RANGE_SQUARED;
        }
        else if (pxProjectile->GetClassification() == GLYNTEntityClass_SatchelCharge)
            continue;

        const Tevra_Vector_3 xPosition = FeetOf(*pxProjectile);
        const f32 fHeadSquared = (xPosition - xHead).MagnitudeSquared();
        if (fHeadSquared > fRadiusSquared)
            continue;
        if (!pxSenses || !pxSenses->IsInViewCones(xPosition, GLYNT_TEAM_MILITIA))
            continue;
        // It comes closer: a unit step along its horizontal flight takes it no farther away.
        Tevra_Vector_3 xFlight = GLYNT_FreeAI_MovementHelpers::Horizontal(pxProjectile->GetMeasuredVelocity());
        xFlight.Normalise();
        const f32 fDistanceSquared = (xPosition - xFeet).MagnitudeSquared();
        if ((xPosition + xFlight - xFeet).MagnitudeSquared() > fDistanceSquared)
            continue;
        if (pxProjectile->GetOwner() != uSelf)
        {
            // Not this NPC's turn to test: the search ends here (what it confirmed so far stays known).
            if (!GLYNT_FreeAI_LOSManager::RequestLOSCheck(uSelf))
                return false;
            Tevra_Vector_3 xDirection = xPosition - xHead;
            if (xDirection.Normalise() > 0.0f)
            {
                const f32 fDistance = __builtin_sqrtf(fDistanceSquared);
                Tevra_LOS_Query xQuery;
                xQuery.SetWithDistance(xHead, xDirection, uSelf, fDistance);
                const Tevra_LOS_Result& rxHit = Tevra_LOS::TestEnvironmentAndEntities(xQuery);
                if (rxHit.m_fDistance < fDistance && rxHit.m_uEntity != uGuid)
                    continue;
            }
        }
        m_uDangerousProjectileGuid = uGuid;
        bFound = true;
        fRadiusSquared = fHeadSquared;
    }
    return bFound;
}

void GLYNT_FreeAI_System::EvadeProjectiles(bool bFoundNew)
{
    const bool bFleeing = IsGoToWithFlags(GLYNT_FreeAI_GoToData::FLAG_GRENADE);
    if (!bFoundNew && (m_uDangerousProjectileGuid == TEVRA_GUID_UNREGISTERED || bFleeing))
        return;
    if (bFleeing || IsGoToWithFlags(GLYNT_FreeAI_GoToData::FLAG_ATTRACTOR) || IsDiving())
        return;
    const GLYNT_ServerEntity_Projectile* pxProjectile =
        GLYNT_ServerEntity_Projectile::FindProjectile(m_uDangerousProjectileGuid);
    if (!pxProjectile)
        return;
    if (IsGoToUnderWay())
        StopGoTo();
    GLYNT_FreeAI_GoToData xFlee;
    xFlee.Initialise(FeetOf(*pxProjectile), FLEE_URGENCY, nullptr, nullptr);
    xFlee.m_eRouteKind = GLYNT_FREEAI_ROUTE_AWAY;
    xFlee.SetFlags(GLYNT_FreeAI_GoToData::FLAG_GRENADE);
    xFlee.m_fFleeDistance =
        IsShell(*pxProjectile) ? SHELL_FLEE_DISTANCE : FLEE_DISTANCE + FLEE_DISTANCE_RANDOM * Tevra_Random::GetFloat();
    // A soldier who sees a hand grenade looks to his nearest comrade as he runs.
    if (pxProjectile->GetClassification() == GLYNTEntityClass_Grenade && m_pxOwner->GetTeam() == GLYNT_TEAM_MILITIA &&
        m_pxOwner->CanSignal())
        if (const GLYNT_AI_System* pxAI = GLYNT_AI_System::Of(*m_pxOwner))
            if (GLYNT_AI_Movement_Human* pxMovement = dynamic_cast<GLYNT_AI_Movement_Human*>(pxAI->GetMovement()))
                pxMovement->SetLookBehaviour(LOOK_AT_NEAREST_NPC, GRENADE_LOOK_SECONDS);
    if (m_pxMovementSystem->GoTo(xFlee))
        return;
    // No way away: the NPC holds where it stands, facing its threat.
    GLYNT_FreeAI_GoToData xStand;
    xStand.Initialise(FeetOf(*m_pxOwner), STAND_URGENCY, nullptr, nullptr);
    const GLYNT_FreeAI_Threat& rxThreat = *m_pxThreat;
    if (rxThreat.IsValid())
    {
        xStand.SetFlags(GLYNT_FreeAI_GoToData::FLAG_FACE_TARGET);
        xStand.m_uFaceTargetGuid = rxThreat.m_uGuid;
        xStand.m_xFaceTargetPosition = rxThreat.m_xPosition;
    }
    m_pxMovementSystem->GoTo(xStand);
}

// ---------------------------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_FreeAI_System::HandleMessage(const GLYNT_AI_Message& rxMessage)
{
    switch (rxMessage.GetID())
    {
    case GLYNT_AI_MESSAGE_ATTRACTOR_NODE_PULSE: HandleAttractorPulse(rxMessage); break;
    case GLYNT_AI_MESSAGE_ATTRACTOR_NODE_CANCEL: HandleAttractorCancel(); break;
    default: TEVRA_FAIL("Unhandled message."); break;
    }
}

void GLYNT_FreeAI_System::HandleAttractorCancel()
{
    if (IsGoToUnderWay())
        StopGoTo();
    if (GLYNT_AI_System* pxAI = m_pxOwner ? GLYNT_AI_System::Of(*m_pxOwner) : nullptr)
        pxAI->SetAttractorNode(TEVRA_GUID_UNREGISTERED);
}

void GLYNT_FreeAI_System::HandleAttractorPulse(const GLYNT_AI_Message& rxMessage)
{
    GLYNT_AI_System* pxAI = m_pxOwner ? GLYNT_AI_System::Of(*m_pxOwner) : nullptr;
    if (!pxAI || !pxAI->IsDoingFreeAI() || !m_pxMovementSystem)
        return;
    // A pulse that leaves a threatened NPC alone also leaves one whose squad knows of a threat it has not read yet:
    // a soldier released to free AI because his squad has found the enemy is pulsed before his first free-AI frame
    // has taken that enemy as his threat, and would otherwise walk back to his scene from the fight.
    if ((rxMessage.GetWord(5) == PULSE_KIND_UNLESS_THREATENED && (m_pxThreat->IsValid() || FindSquadTarget())) ||
        pxAI->GetAttractorNode() != TEVRA_GUID_UNREGISTERED || IsDiving() ||
        IsGoToWithFlags(GLYNT_FreeAI_GoToData::FLAG_GRENADE))
        return;
    // The attractor is found before anything moves: a pulse that names none (a level whose attractor went, or a
    // guid of another kind of widget) is refused and the NPC goes on as it was.
    const Tevra_Guid uAttractor = rxMessage.GetWord(1);
    GLYNT_Gamescene_Attractor* pxAttractor = GLYNT_Gamescene_Attractor::FindEntity(uAttractor);
    if (!pxAttractor)
    {
        Tevra_InputRefusal::Report("NPC(%u): an attractor pulse names no attractor (%u); ignored",
                                   static_cast<u32>(m_pxOwner->GetGuid()), static_cast<u32>(uAttractor));
        return;
    }
    if (IsGoToUnderWay())
        StopGoTo();
    if (m_pxBuddyAI->HasCommand())
        return;
    GLYNT_FreeAI_GoToData xRequest;
    const Tevra_Vector_3 xPulse(rxMessage.GetFloat(2), rxMessage.GetFloat(3), rxMessage.GetFloat(4));
    xRequest.Initialise(xPulse, ATTRACTOR_URGENCY, &GLYNT_FreeAI_StateMachine::PulsingAttractorCheck,
                        &OnReachedPulsingAttractor);
    xRequest.SetFlags(GLYNT_FreeAI_GoToData::FLAG_ATTRACTOR);
    if (!IsInPlayersSquad() && m_pxThreat->IsValid())
    {
        xRequest.SetFlags(GLYNT_FreeAI_GoToData::FLAG_FACE_TARGET);
        xRequest.m_uFaceTargetGuid = m_pxThreat->m_uGuid;
        xRequest.m_xFaceTargetPosition = m_pxThreat->m_xPosition;
    }
    if (!m_pxMovementSystem->GoTo(xRequest))
    {
        // The level placed the attractor where this NPC's waypoints do not reach.
        Tevra_InputRefusal::Report("AI Cannot get to attractor. Attractor in different waypoint zone? (NPC %u, "
                                   "attractor %u)",
                                   static_cast<u32>(m_pxOwner->GetGuid()), static_cast<u32>(uAttractor));
        return;
    }
    pxAttractor->SetAttractedNpc(m_pxOwner->GetGuid());
    pxAI->SetAttractorNode(uAttractor);
}

void GLYNT_FreeAI_System::OnReachedPulsingAttractor(GLYNT_ServerEntity_NPC& rxNPC)
{
    GLYNT_FreeAI_StateMachine::ReachedPulsingAttractor(rxNPC);
}

// ---------------------------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_FreeAI_System::IsInsideHome(const Tevra_Vector_3& xPosition) const
{
    return (xPosition - m_vHomePosition).MagnitudeSquared() <= m_fHomeRadiusSquared;
}

void GLYNT_FreeAI_System::SetPosture(u32 uPosture)
{
    if (!m_pxOwner || uPosture == m_pxOwner->GetPosture() || m_fPostureDelay > 0.0f)
        return;
    if (m_pxOwner->SetPosture(uPosture))
        m_fPostureDelay = POSTURE_DELAY_SECONDS;
}

Tevra_Guid GLYNT_FreeAI_System::GetAttractorNode() const
{
    const GLYNT_AI_System* pxAI = m_pxOwner ? GLYNT_AI_System::Of(*m_pxOwner) : nullptr;
    return pxAI ? pxAI->GetAttractorNode() : TEVRA_GUID_UNREGISTERED;
}

bool GLYNT_FreeAI_System::IsInFreeAI() const
{
    const GLYNT_ActorAI* pxAI = m_pxOwner ? m_pxOwner->GetAISystem() : nullptr;
    return !pxAI || pxAI->IsFreeAI();
}

bool GLYNT_FreeAI_System::IsInPlayersSquad() const
{
    const GLYNT_AI_System* pxAI = m_pxOwner ? GLYNT_AI_System::Of(*m_pxOwner) : nullptr;
    const GLYNT_AI_SquadManagerLink* pxSquad = pxAI ? pxAI->GetSquadManager() : nullptr;
    return pxSquad && pxSquad->IsPlayersSquad();
}

Tevra_Guid GLYNT_FreeAI_System::GetFollowedPlayer() const
{
    return m_pxBuddyAI ? m_pxBuddyAI->GetFollowedPlayer() : TEVRA_GUID_UNREGISTERED;
}

void GLYNT_FreeAI_System::RunBuddyStep()
{
    if (m_pxBuddyAI)
        m_pxBuddyAI->Update();
}

void GLYNT_FreeAI_System::RunBuddyFollowStep()
{
    if (m_pxBuddyAI)
        m_pxBuddyAI->UpdateFollow();
}

bool GLYNT_FreeAI_System::IsWeaponBusy() const
{
    return m_pxWeaponManager && m_pxWeaponManager->IsBusy();
}
