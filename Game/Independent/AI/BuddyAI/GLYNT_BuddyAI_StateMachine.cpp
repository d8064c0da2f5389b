#include "Game/Independent/AI/BuddyAI/GLYNT_BuddyAI_StateMachine.h"

#include "Game/Independent/AI/BuddyAI/GLYNT_BuddyAI_System.h"
#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Squad.h"
#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_LOSManager.h"
#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_WeaponManager.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_GoToData.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementHelpers.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementSystem.h"
#include "Game/Independent/AI/FreeAI/StateMachine/GLYNT_FreeAI_StateMachine.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

#include <algorithm>
#include <cmath>

namespace
{
using GLYNT_FreeAI_MovementHelpers::FeetOf;
using GLYNT_FreeAI_MovementHelpers::ForwardOf;
using GLYNT_FreeAI_MovementHelpers::Raised;

constexpr u32 POSTURE_STANDING = 0;
constexpr u32 POSTURE_CROUCHED = 1;
constexpr s32 URGENCY_ADVANCE = 2;
constexpr s32 URGENCY_COVER = 3;
constexpr f32 DUCK_SETTLE_SECONDS = 0.25f;
constexpr f32 IDLE_RELOAD_CHANCE = 0.02f;
constexpr f32 IDLE_TOP_UP_CHANCE = 0.0012f;
constexpr u32 LEAN_FLAGS = GLYNT_FreeAI_System::FLAG_LEAN_SIDE_1 | GLYNT_FreeAI_System::FLAG_LEAN_SIDE_0;
constexpr u32 COVER_FLAGS = GLYNT_FreeAI_System::FLAG_IN_COVER | LEAN_FLAGS;

f32 BuddyStatesRandom01()
{
    return Tevra_Random::GetFloat();
}

const GLYNT_ServerEntity_Actor* BuddyThreatActor(const GLYNT_FreeAI_Threat& rxThreat)
{
    return GLYNT_ServerEntity_Actor::FindActor(rxThreat.m_uGuid);
}

// The threat's own position (a human's feet), or the record's once the entity is gone.
Tevra_Vector_3 BuddyThreatFeet(const GLYNT_FreeAI_Threat& rxThreat)
{
    const GLYNT_ServerEntity_Actor* pxActor = BuddyThreatActor(rxThreat);
    return pxActor ? FeetOf(*pxActor) : rxThreat.m_xPosition;
}
// Whether the threat, a soldier, has the buddy as its target: its AI's target, or the threat its free AI fights.
bool BuddyIsTargetOf(const GLYNT_FreeAI_Threat& rxThreat, Tevra_Guid uBuddy)
{
    const GLYNT_ServerEntity_NPC* pxNPC = dynamic_cast<const GLYNT_ServerEntity_NPC*>(BuddyThreatActor(rxThreat));
    if (!pxNPC)
        return false;
    if (const GLYNT_AI_System* pxAI = GLYNT_AI_System::Of(*pxNPC); pxAI && pxAI->GetTargetGuid() == uBuddy)
        return true;
    const GLYNT_FreeAI_System* pxFreeAI = GLYNT_FreeAI_System::Of(*pxNPC);
    return pxFreeAI && pxFreeAI->GetThreat().IsValid() && pxFreeAI->GetThreat().m_uGuid == uBuddy;
}
} // namespace

GLYNT_BuddyAI_StateMachine::GLYNT_BuddyAI_StateMachine(GLYNT_ServerEntity_NPC* pxOwner) : m_pxOwner(pxOwner)
{
    TEVRA_ASSERT(pxOwner, "Expecting owner");
}

GLYNT_FreeAI_System* GLYNT_BuddyAI_StateMachine::FreeAI() const
{
    return m_pxOwner ? GLYNT_FreeAI_System::Of(*m_pxOwner) : nullptr;
}

GLYNT_BuddyAI_StateMachine* GLYNT_BuddyAI_StateMachine::Of(GLYNT_ServerEntity_NPC& rxNPC)
{
    GLYNT_FreeAI_System* pxFreeAI = GLYNT_FreeAI_System::Of(rxNPC);
    return pxFreeAI ? pxFreeAI->GetBuddyStateMachine() : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Entries
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_BuddyAI_StateMachine::EnterGuard(bool bNoDelay)
{
    m_eCurrentState = GLYNT_BUDDYAI_STATE_GUARD;
    m_fStateTime = 0.0f;
    m_fStateTimeLimit = bNoDelay ? 0.0f : 2.0f + BuddyStatesRandom01();
    if (GLYNT_FreeAI_System* pxFreeAI = FreeAI())
        if (GLYNT_FreeAI_WeaponManager* pxWeapons = pxFreeAI->GetWeaponManager())
            pxWeapons->RestartFireTimers();
}

void GLYNT_BuddyAI_StateMachine::EnterHeadForCover()
{
    m_eCurrentState = GLYNT_BUDDYAI_STATE_HEAD_FOR_COVER;
}

void GLYNT_BuddyAI_StateMachine::EnterAdvance()
{
    m_eCurrentState = GLYNT_BUDDYAI_STATE_ADVANCE;
}

void GLYNT_BuddyAI_StateMachine::EnterInCover(bool bNoDelay)
{
    m_eCurrentState = GLYNT_BUDDYAI_STATE_IN_COVER;
    m_fStateTime = 0.0f;
    m_fStateTimeLimit = bNoDelay ? 0.0f : 3.0f * (1.0f + BuddyStatesRandom01());
}

void GLYNT_BuddyAI_StateMachine::EnterLeanOut()
{
    m_eCurrentState = GLYNT_BUDDYAI_STATE_LEAN_OUT;
    GLYNT_FreeAI_System* pxFreeAI = FreeAI();
    const bool bSide1 = pxFreeAI && pxFreeAI->HasFlags(GLYNT_FreeAI_System::FLAG_LEAN_SIDE_1);
    m_pxOwner->SetActionRequest(bSide1 ? ACTION_LEAN_OUT_SIDE_1 : ACTION_LEAN_OUT_SIDE_0);
    m_fLeanTime = 0.0f;
    if (pxFreeAI)
        pxFreeAI->SetFlags(GLYNT_FreeAI_System::FLAG_IN_COVER);
}

void GLYNT_BuddyAI_StateMachine::EnterFireFromCover()
{
    m_eCurrentState = GLYNT_BUDDYAI_STATE_FIRE_FROM_COVER;
    m_fStateTimeLimit = 3.0f * (1.0f + BuddyStatesRandom01());
    m_fStateTime = 0.0f;
}

void GLYNT_BuddyAI_StateMachine::EnterLeanBack()
{
    m_eCurrentState = GLYNT_BUDDYAI_STATE_LEAN_BACK;
    GLYNT_FreeAI_System* pxFreeAI = FreeAI();
    if (pxFreeAI && pxFreeAI->HasFlags(GLYNT_FreeAI_System::FLAG_LEAN_SIDE_0))
        m_pxOwner->SetActionRequest(ACTION_LEAN_BACK_SIDE_0);
    else if (pxFreeAI && pxFreeAI->HasFlags(GLYNT_FreeAI_System::FLAG_LEAN_SIDE_1))
        m_pxOwner->SetActionRequest(ACTION_LEAN_BACK_SIDE_1);
}

void GLYNT_BuddyAI_StateMachine::EnterDuckAndHide()
{
    m_eCurrentState = GLYNT_BUDDYAI_DUCK_AND_HIDE;
    m_fStateTime = 0.0f;
    m_fStateTimeLimit = 2.0f * (1.0f + BuddyStatesRandom01());
}

// ---------------------------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_BuddyAI_StateMachine::RefreshHoldFire()
{
    m_uStateFlags &= ~FLAG_HOLD_FIRE;
    GLYNT_FreeAI_System* pxFreeAI = FreeAI();
    const GLYNT_BuddyAI_System* pxBuddy = pxFreeAI ? pxFreeAI->GetBuddyAI() : nullptr;
    const GLYNT_Squad* pxSquad = pxBuddy && pxBuddy->GetLeader() ? pxBuddy->GetSquad() : nullptr;
    if (pxSquad && pxSquad->GetCurrentOrder().m_eCommandType != GLYNT_BUDDYAI_STATE_NONE &&
        pxSquad->GetCurrentOrder().m_eRulesOfEngagement == GLYNT_BUDDYAI_RULESOFENGAGEMENT_HOLDFIRE)
        m_uStateFlags |= FLAG_HOLD_FIRE;
}

void GLYNT_BuddyAI_StateMachine::Update()
{
    GLYNT_FreeAI_System* pxFreeAI = FreeAI();
    GLYNT_BuddyAI_System* pxBuddy = pxFreeAI ? pxFreeAI->GetBuddyAI() : nullptr;
    if (!pxBuddy ||
        !(pxBuddy->HasFlags(GLYNT_BuddyAI_System::FLAG_HOLDING) || pxFreeAI->HasFlags(GLYNT_FreeAI_System::FLAG_IN_COVER)))
        return;
    RefreshHoldFire();
    switch (m_eCurrentState)
    {
    case GLYNT_BUDDYAI_STATE_GUARD:
        UpdateGuard();
        pxBuddy->StepAside();
        break;
    case GLYNT_BUDDYAI_STATE_HEAD_FOR_COVER: UpdateHeadForCover(); break;
    case GLYNT_BUDDYAI_STATE_ADVANCE: UpdateAdvance(); break;
    case GLYNT_BUDDYAI_STATE_IN_COVER: UpdateInCover(); break;
    case GLYNT_BUDDYAI_STATE_LEAN_OUT: UpdateLeanOut(); break;
    case GLYNT_BUDDYAI_STATE_FIRE_FROM_COVER: UpdateFireFromCover(); break;
    case GLYNT_BUDDYAI_STATE_LEAN_BACK: UpdateLeanBack(); break;
    case GLYNT_BUDDYAI_DUCK_AND_HIDE: UpdateDuckAndHide(); break;
    default: break;
    }

    // The aim and the posture follow the state the frame ended in.
    switch (m_eCurrentState)
    {
    case GLYNT_BUDDYAI_STATE_GUARD: m_pxOwner->SetAimFlag(pxFreeAI->GetThreat().IsValid() ? 1 : 0); break;
    case GLYNT_BUDDYAI_STATE_ADVANCE:
    case GLYNT_BUDDYAI_STATE_IN_COVER: m_pxOwner->SetAimFlag(0); break;
    default: m_pxOwner->SetAimFlag(1); break;
    }
    if (m_eCurrentState != GLYNT_BUDDYAI_STATE_GUARD)
        Crouch();

    const bool bLeaning = m_eCurrentState == GLYNT_BUDDYAI_STATE_LEAN_OUT ||
                          m_eCurrentState == GLYNT_BUDDYAI_STATE_FIRE_FROM_COVER ||
                          m_eCurrentState == GLYNT_BUDDYAI_STATE_LEAN_BACK;
    if (!bLeaning && pxFreeAI->HasFlags(COVER_FLAGS))
    {
        TEVRA_FAIL("Buddy still has cover flag set but not in cover!");
        // Cleared as well: left set, they would hold the buddy still and raise this again every frame.
        pxFreeAI->ClearFlags(COVER_FLAGS | GLYNT_FreeAI_System::FLAG_COVER_FIRE_BACK);
        EnterInCover(false);
    }
}

void GLYNT_BuddyAI_StateMachine::Crouch()
{
    m_pxOwner->SetPosture(POSTURE_CROUCHED);
}

bool GLYNT_BuddyAI_StateMachine::IsThreatSeenType() const
{
    const GLYNT_FreeAI_System* pxFreeAI = FreeAI();
    return pxFreeAI && pxFreeAI->GetThreat().IsValid() && pxFreeAI->GetThreat().IsSeen();
}

// ---------------------------------------------------------------------------------------------------------------
// Sight, turning and the lean's side
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_BuddyAI_StateMachine::CanSeeThreat(f32 fHeight, f32* pfHitDistance) const
{
    const GLYNT_FreeAI_System* pxFreeAI = FreeAI();
    if (pfHitDistance)
        *pfHitDistance = 0.0f;
    if (!pxFreeAI || !pxFreeAI->GetThreat().IsValid())
        return false;
    const GLYNT_FreeAI_Threat& rxThreat = pxFreeAI->GetThreat();
    const Tevra_Vector_3 xFrom = Raised(FeetOf(*m_pxOwner), fHeight);
    const Tevra_Vector_3 xTo = Raised(BuddyThreatFeet(rxThreat), THREAT_SIGHT);
    Tevra_Vector_3 xDirection = xTo - xFrom;
    const f32 fDistance = xDirection.Normalise();
    const f32 fLength = fDistance + 1.0f;
    Tevra_LOS_Query xQuery;
    xQuery.SetWithDistance(xFrom, xDirection, m_pxOwner->GetGuid(), fLength);
    const Tevra_LOS_Result xHit = Tevra_LOS::TestEnvironmentAndEntities(xQuery);
    const bool bFullLength = !(xHit.m_fDistance < fLength) || (!xHit.m_bLevelHit && xHit.m_uEntity == 0);
    if (pfHitDistance)
        *pfHitDistance = bFullLength ? fLength : xHit.m_fDistance;
    return bFullLength || xHit.m_uEntity == rxThreat.m_uGuid;
}

bool GLYNT_BuddyAI_StateMachine::CanSeeThreatFromSide(bool bSide) const
{
    const Tevra_Guid uSelf = m_pxOwner->GetGuid();
    return bSide ? GLYNT_FreeAI_LOSManager::CanSeeThreatFromLeft(uSelf, SIDE_OFFSET)
                 : GLYNT_FreeAI_LOSManager::CanSeeThreatFromRight(uSelf, SIDE_OFFSET);
}

bool GLYNT_BuddyAI_StateMachine::TurnToThreat()
{
    GLYNT_FreeAI_System* pxFreeAI = FreeAI();
    const GLYNT_FreeAI_Threat& rxThreat = pxFreeAI->GetThreat();
    Tevra_Vector_3 xDirection = rxThreat.m_xPosition - FeetOf(*m_pxOwner);
    if (const GLYNT_ServerEntity_Actor* pxThreat = BuddyThreatActor(rxThreat); pxThreat && rxThreat.IsSeen())
        xDirection = pxThreat->GetPosition() - m_pxOwner->GetPosition();
    xDirection.y = 0.0f;
    return pxFreeAI->GetMovementSystem()->TurnTowards(xDirection, TURN_RATE);
}

bool GLYNT_BuddyAI_StateMachine::TurnToThreatRecord(bool bFlat)
{
    GLYNT_FreeAI_System* pxFreeAI = FreeAI();
    Tevra_Vector_3 xDirection = pxFreeAI->GetThreat().m_xPosition - FeetOf(*m_pxOwner);
    if (bFlat)
        xDirection.y = 0.0f;
    return pxFreeAI->GetMovementSystem()->TurnTowards(xDirection, TURN_RATE);
}

Tevra_Vector_3 GLYNT_BuddyAI_StateMachine::LeanSide() const
{
    const Tevra_Vector_3 xForward = ForwardOf(m_pxOwner->GetOrientation());
    Tevra_Vector_3 xRight(xForward.z, xForward.y, -xForward.x);
    xRight.Normalise();
    const GLYNT_FreeAI_System* pxFreeAI = FreeAI();
    if (pxFreeAI && pxFreeAI->HasFlags(GLYNT_FreeAI_System::FLAG_LEAN_SIDE_1))
        xRight = xRight * -1.0f;
    return xRight;
}

// ---------------------------------------------------------------------------------------------------------------
// The cover search
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_BuddyAI_StateMachine::FindCoverForBuddy(Tevra_Vector_3& rxSpot) const
{
    const GLYNT_FreeAI_System* pxFreeAI = FreeAI();
    if (!pxFreeAI)
        return false;
    const GLYNT_FreeAI_Threat& rxThreat = pxFreeAI->GetThreat();
    const bool bThreat = rxThreat.IsValid();
    const Tevra_Vector_3 xSelf = FeetOf(*m_pxOwner);
    Tevra_Vector_3 xReference = bThreat ? rxThreat.m_xPosition : xSelf;
    Tevra_Vector_3 xTowards = xReference - xSelf;
    if (xTowards.Magnitude() >= FAR_REFERENCE)
    {
        xTowards.Normalise();
        xReference = xSelf + xTowards * FAR_REFERENCE_STEP;
    }
    Tevra_AI_Navigation_System& rxNavigation = Tevra_AI_Navigation_System::GetCurrentHandler();
    const u16* pusCoverpoints = nullptr;
    u16 usCount = 0;
    if (!rxNavigation.AreWaypointsValid() ||
        !rxNavigation.GetCoverpointsForPosition(xReference, GLYNT_FreeAI_StateMachine::COVERPOINT_COVER,
                                                &pusCoverpoints, &usCount) ||
        !pusCoverpoints)
        return false;

    f32 fRadius = COVER_MIN_RADIUS;
    const GLYNT_BuddyAI_System* pxBuddy = pxFreeAI->GetBuddyAI();
    if (const GLYNT_ServerEntity_Player* pxLeader = pxBuddy ? pxBuddy->GetLeader() : nullptr)
        fRadius = std::clamp((FeetOf(*pxLeader) - xSelf).Magnitude(), COVER_MIN_RADIUS, COVER_MAX_RADIUS);

    bool bFound = false;
    for (u16 usIndex = 0; usIndex < usCount; ++usIndex)
    {
        const Tevra_AI_Navigation_Coverpoint* pxCoverpoint = rxNavigation.GetCoverpoint(pusCoverpoints[usIndex]);
        if (!pxCoverpoint)
            continue;
        const Tevra_Vector_3& rxCandidate = pxCoverpoint->m_xPosition;
        const f32 fOwnDistance = (rxCandidate - xSelf).Magnitude();
        if (fOwnDistance > fRadius || std::abs(rxCandidate.y - xSelf.y) > COVER_MAX_CLIMB)
            continue;
        if (bThreat && (rxCandidate - rxThreat.m_xPosition).Magnitude() < COVER_CLEARANCE)
            continue;
        bool bTaken = false;
        for (Tevra_HashedList<GLYNT_ServerEntity_Human>::Iterator xIterator(&GLYNT_ServerEntity_Human::GetList(), true);
             !bTaken && !xIterator.Done(); xIterator.Next())
        {
            const GLYNT_ServerEntity_NPC* pxOther = dynamic_cast<GLYNT_ServerEntity_NPC*>(xIterator.GetCurrent());
            if (!pxOther || pxOther == m_pxOwner || !(pxOther->GetHealth() > 0.0f) ||
                pxOther->GetTeam() != m_pxOwner->GetTeam())
                continue;
            const GLYNT_FreeAI_System* pxOtherAI = GLYNT_FreeAI_System::Of(*pxOther);
            const Tevra_Vector_3 xOther = FeetOf(*pxOther);
            const bool bMoving = pxOtherAI && pxOtherAI->IsGoToUnderWay();
            if (bMoving &&
                (pxOtherAI->GetMovementSystem()->GetGoToData().m_xDestination - rxCandidate).Magnitude() <
                    COVER_CLEARANCE)
                bTaken = true;
            const f32 fOtherDistance = (xOther - rxCandidate).Magnitude();
            if (!bMoving && fOtherDistance < COVER_CLEARANCE)
                bTaken = true;
            const GLYNT_BuddyAI_StateMachine* pxOtherStates =
                pxOtherAI && pxOtherAI->GetBuddyAI() && pxOtherAI->GetBuddyAI()->HasSquadLeader()
                    ? pxOtherAI->GetBuddyStateMachine()
                    : nullptr;
            const bool bBusyBuddy = pxOtherStates && pxOtherStates->GetState() >= GLYNT_BUDDYAI_STATE_ADVANCE &&
                                    pxOtherStates->GetState() <= GLYNT_BUDDYAI_STATE_LEAN_BACK;
            if (!bBusyBuddy && fOtherDistance < fOwnDistance && fOwnDistance > (xOther - xSelf).Magnitude())
                bTaken = true;
        }
        for (u32 uIndex = 0; !bTaken; ++uIndex)
        {
            const Tevra_Guid uPlayer = GLYNT_ServerEntity_Player::GetLivePlayer(uIndex);
            if (uPlayer == TEVRA_GUID_UNREGISTERED)
                break;
            const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer);
            if (pxPlayer && pxPlayer->GetHealth() > 0.0f &&
                (FeetOf(*pxPlayer) - rxCandidate).Magnitude() < COVER_CLEARANCE)
                bTaken = true;
        }
        if (bTaken)
            continue;
        rxSpot = rxCandidate;
        bFound = true;
    }
    return bFound;
}

// ---------------------------------------------------------------------------------------------------------------
// Guard
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_BuddyAI_StateMachine::UpdateGuard()
{
    TEVRA_ASSERT(m_eCurrentState == GLYNT_BUDDYAI_STATE_GUARD, "Wrong state");
    GLYNT_FreeAI_System* pxFreeAI = FreeAI();
    GLYNT_FreeAI_WeaponManager* pxWeapons = pxFreeAI->GetWeaponManager();
    GLYNT_BuddyAI_System* pxBuddy = pxFreeAI->GetBuddyAI();
    const GLYNT_FreeAI_Threat& rxThreat = pxFreeAI->GetThreat();
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();

    if (!rxThreat.IsValid())
    {
        // Nothing to fight: look round, follow the player's posture, and top the magazine up now and then.
        m_fStateTime += fFrameTime;
        pxBuddy->UpdateLook();
        pxBuddy->UpdatePosture();
        if (pxWeapons && !pxWeapons->IsBusy())
        {
            if (pxWeapons->WantsReload() && BuddyStatesRandom01() < IDLE_RELOAD_CHANCE)
                pxWeapons->UpdateReload();
            else if (!pxWeapons->IsFullyLoaded() && BuddyStatesRandom01() < IDLE_TOP_UP_CHANCE)
                pxWeapons->UpdateReload();
        }
        return;
    }

    m_fStateTime += fFrameTime;
    const bool bHoldFire = IsHoldingFire();
    const bool bEmpty = pxWeapons && pxWeapons->IsMagazineEmpty();
    if ((bHoldFire || m_fStateTime > m_fStateTimeLimit || bEmpty) &&
        GLYNT_FreeAI_LOSManager::RequestLOSCheck(m_pxOwner->GetGuid()))
    {
        f32 fLowHit = 0.0f;
        const bool bHigh = CanSeeThreat(HIGH_SIGHT);
        const bool bLow = CanSeeThreat(LOW_SIGHT, &fLowHit);
        if (bHigh && !bLow)
        {
            EnterDuckAndHide();
            return;
        }
        Crouch();
        if (bHoldFire && !bHigh && !bLow)
            return;
        if (bHigh || bLow)
        {
            Tevra_Vector_3 xSpot;
            if (BuddyIsTargetOf(rxThreat, m_pxOwner->GetGuid()) && FindCoverForBuddy(xSpot))
            {
                EnterHeadForCover();
                return;
            }
        }
        else if (fLowHit < CLOSE_WALL)
        {
            const bool bSide = BuddyStatesRandom01() < 0.5f;
            if (CanSeeThreatFromSide(bSide))
            {
                EnterInCover(true);
                return;
            }
        }
    }

    if (!TurnToThreat())
        return;
    if (bHoldFire || !rxThreat.IsSeen() || !pxWeapons)
        return;
    if (!pxWeapons->IsFriendInLineOfFire(rxThreat.m_uGuid))
    {
        pxWeapons->UpdateFiring();
        return;
    }
    // A friend in the way: a side-step off the line, away from the player's side.
    Tevra_Vector_3 xAim = ForwardOf(m_pxOwner->GetOrientation());
    Tevra_Vector_3 xSide(xAim.z, 0.0f, -xAim.x);
    if (xSide.Normalise() <= 0.0f)
        return;
    if (const GLYNT_ServerEntity_Player* pxLeader = pxBuddy->GetLeader())
        if (xSide.DotProduct(FeetOf(*pxLeader) - FeetOf(*m_pxOwner)) > 0.0f)
            xSide = xSide * -1.0f;
    const Tevra_Vector_3 xVelocity = xSide * SIDE_STEP_SPEED;
    const Tevra_Vector_3 xNext = FeetOf(*m_pxOwner) + xVelocity * fFrameTime;
    if (pxFreeAI->GetMovementSystem()->CanStepTo(xNext))
        m_pxOwner->SetVelocity(xVelocity);
}

// ---------------------------------------------------------------------------------------------------------------
// Head for cover, advance
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_BuddyAI_StateMachine::UpdateHeadForCover()
{
    TEVRA_ASSERT(m_eCurrentState == GLYNT_BUDDYAI_STATE_HEAD_FOR_COVER, "Wrong state");
    Tevra_Vector_3 xSpot;
    if (!FindCoverForBuddy(xSpot))
    {
        EnterGuard(false);
        return;
    }
    GLYNT_FreeAI_GoToData xRequest;
    xRequest.Initialise(xSpot, URGENCY_COVER, &CoverFaceCheck, &OnCoverReached);
    xRequest.m_ePosture = xRequest.m_eCurrentPosture = POSTURE_CROUCHED;
    if (!FreeAI()->GetMovementSystem()->GoTo(xRequest))
        EnterGuard(false);
}

bool GLYNT_BuddyAI_StateMachine::CoverFaceCheck(GLYNT_ServerEntity_NPC& rxNPC)
{
    GLYNT_BuddyAI_StateMachine* pxMachine = Of(rxNPC);
    GLYNT_FreeAI_System* pxFreeAI = GLYNT_FreeAI_System::Of(rxNPC);
    if (!pxMachine || !pxFreeAI || !pxFreeAI->GetThreat().IsValid())
        return true;
    const GLYNT_FreeAI_Threat& rxThreat = pxFreeAI->GetThreat();
    GLYNT_FreeAI_GoToData& rxGoTo = pxFreeAI->GetMovementSystem()->GetGoToData();
    if (pxMachine->IsHoldingFire())
    {
        rxGoTo.m_uFaceTargetGuid = TEVRA_GUID_UNREGISTERED;
        rxGoTo.m_xFaceTargetPosition = rxGoTo.m_xDestination;
        rxGoTo.ClearFlags(GLYNT_FreeAI_GoToData::FLAG_FACE_TARGET);
        return true;
    }
    const GLYNT_ServerEntity_Actor* pxThreat = BuddyThreatActor(rxThreat);
    rxGoTo.m_xFaceTargetPosition = pxThreat && rxThreat.IsSeen() ? FeetOf(*pxThreat) : rxThreat.m_xPosition;
    rxGoTo.m_uFaceTargetGuid = rxThreat.m_uGuid;
    rxGoTo.SetFlags(GLYNT_FreeAI_GoToData::FLAG_FACE_TARGET);
    return true;
}

void GLYNT_BuddyAI_StateMachine::OnCoverReached(GLYNT_ServerEntity_NPC& rxNPC)
{
    if (GLYNT_BuddyAI_StateMachine* pxMachine = Of(rxNPC))
        pxMachine->EnterAdvance();
}

void GLYNT_BuddyAI_StateMachine::UpdateAdvance()
{
    GLYNT_FreeAI_System* pxFreeAI = FreeAI();
    if (!GLYNT_FreeAI_LOSManager::RequestLOSCheck(m_pxOwner->GetGuid()))
        return;
    const bool bHigh = CanSeeThreat(HIGH_SIGHT);
    const bool bLow = CanSeeThreat(LOW_SIGHT);
    if (bHigh)
    {
        if (bLow)
            EnterGuard(false);
        else
            EnterDuckAndHide();
        return;
    }
    if (!bLow && IsHoldingFire())
    {
        EnterGuard(false);
        return;
    }
    const GLYNT_FreeAI_Threat& rxThreat = pxFreeAI->GetThreat();
    GLYNT_FreeAI_GoToData xRequest;
    xRequest.Initialise(rxThreat.m_xPosition, URGENCY_ADVANCE, &AdvanceCheck, &OnAdvanceReached);
    xRequest.m_uFaceTargetGuid = rxThreat.m_uGuid;
    xRequest.m_xFaceTargetPosition = rxThreat.m_xPosition;
    if (IsHoldingFire())
        xRequest.ClearFlags(GLYNT_FreeAI_GoToData::FLAG_FACE_TARGET);
    else
        xRequest.SetFlags(GLYNT_FreeAI_GoToData::FLAG_FACE_TARGET);
    xRequest.m_ePosture = xRequest.m_eCurrentPosture = POSTURE_CROUCHED;
    if (!pxFreeAI->GetMovementSystem()->GoTo(xRequest))
        AdvanceCheck(*m_pxOwner);
}

bool GLYNT_BuddyAI_StateMachine::AdvanceCheck(GLYNT_ServerEntity_NPC& rxNPC)
{
    GLYNT_BuddyAI_StateMachine* pxMachine = Of(rxNPC);
    GLYNT_FreeAI_System* pxFreeAI = GLYNT_FreeAI_System::Of(rxNPC);
    if (!pxMachine || !pxFreeAI)
        return false;
    if (!pxFreeAI->GetThreat().IsValid())
    {
        pxMachine->EnterGuard(false);
        return false;
    }
    if (GLYNT_FreeAI_LOSManager::RequestLOSCheck(rxNPC.GetGuid()))
    {
        if (pxMachine->CanSeeThreatFromSide(false) || pxMachine->CanSeeThreatFromSide(true))
        {
            pxMachine->EnterInCover(true);
            return false;
        }
        if (pxMachine->CanSeeThreat(LOW_SIGHT) || pxMachine->CanSeeThreat(HIGH_SIGHT))
        {
            pxMachine->EnterGuard(false);
            return false;
        }
    }
    if (pxFreeAI->IsGoToUnderWay() &&
        pxFreeAI->GetMovementSystem()->GetGoToData().m_fGoToTime > ADVANCE_GIVE_UP_SECONDS)
    {
        pxMachine->EnterGuard(false);
        return false;
    }
    return true;
}

void GLYNT_BuddyAI_StateMachine::OnAdvanceReached(GLYNT_ServerEntity_NPC& rxNPC)
{
    if (GLYNT_BuddyAI_StateMachine* pxMachine = Of(rxNPC))
        pxMachine->EnterGuard(false);
}

// ---------------------------------------------------------------------------------------------------------------
// In cover: wait, lean out, fire, lean back
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_BuddyAI_StateMachine::UpdateInCover()
{
    GLYNT_FreeAI_System* pxFreeAI = FreeAI();
    GLYNT_FreeAI_WeaponManager* pxWeapons = pxFreeAI->GetWeaponManager();
    m_pxOwner->SetVelocity(Tevra_Vector_3());
    m_fStateTime += Tevra_Timers::GetGameFrameTime();
    const bool bFacing = TurnToThreatRecord(true);
    if (pxWeapons && pxWeapons->IsBusy())
        m_fStateTime = 0.5f;
    if (pxWeapons && pxWeapons->WantsReload())
    {
        pxWeapons->UpdateReload();
        return;
    }
    const Tevra_Guid uSelf = m_pxOwner->GetGuid();
    if (IsThreatSeenType() && GLYNT_FreeAI_LOSManager::RequestLOSCheck(uSelf) &&
        (CanSeeThreat(LOW_SIGHT) || CanSeeThreat(HIGH_SIGHT)))
    {
        EnterGuard(false);
        return;
    }
    if (!bFacing || !(m_fStateTime > m_fStateTimeLimit) || !GLYNT_FreeAI_LOSManager::RequestLOSCheck(uSelf))
        return;
    const bool bSide = BuddyStatesRandom01() < 0.5f;
    if (!CanSeeThreatFromSide(bSide))
    {
        EnterDuckAndHide();
        return;
    }
    pxFreeAI->SetFlags(bSide ? GLYNT_FreeAI_System::FLAG_LEAN_SIDE_1 : GLYNT_FreeAI_System::FLAG_LEAN_SIDE_0);
    EnterLeanOut();
    m_xCoverPosition = FeetOf(*m_pxOwner);
}

void GLYNT_BuddyAI_StateMachine::UpdateLeanOut()
{
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    if (m_fLeanTime + fFrameTime < LEAN_SECONDS)
    {
        m_fLeanTime += fFrameTime;
        m_pxOwner->SetVelocity(LeanSide() * LEAN_SPEED);
        return;
    }
    m_fLeanTime = LEAN_SECONDS;
    m_pxOwner->SetVelocity(Tevra_Vector_3());
    EnterFireFromCover();
}

void GLYNT_BuddyAI_StateMachine::UpdateFireFromCover()
{
    GLYNT_FreeAI_System* pxFreeAI = FreeAI();
    GLYNT_FreeAI_WeaponManager* pxWeapons = pxFreeAI->GetWeaponManager();
    m_fStateTime += Tevra_Timers::GetGameFrameTime();
    if (m_fStateTime > m_fStateTimeLimit || !pxWeapons || pxWeapons->WantsReload() || pxWeapons->IsBusy())
    {
        EnterLeanBack();
        return;
    }
    const GLYNT_FreeAI_Threat& rxThreat = pxFreeAI->GetThreat();
    if (IsHoldingFire() || !rxThreat.IsValid() || pxFreeAI->HasFlags(GLYNT_FreeAI_System::FLAG_COVER_FIRE_BACK))
    {
        EnterLeanBack();
        return;
    }
    const bool bFacing = TurnToThreat();
    if (rxThreat.IsSeen() && bFacing && !pxWeapons->IsFriendInLineOfFire(rxThreat.m_uGuid))
        pxWeapons->UpdateFiring();
}

void GLYNT_BuddyAI_StateMachine::UpdateLeanBack()
{
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    if (m_fLeanTime - fFrameTime > 0.0f)
    {
        m_fLeanTime -= fFrameTime;
        m_pxOwner->SetVelocity(LeanSide() * -LEAN_SPEED);
        m_fStateTimeLimit = LEAN_BACK_SETTLE;
        m_fStateTime = 0.0f;
        return;
    }
    m_fLeanTime = 0.0f;
    m_pxOwner->SetVelocity(Tevra_Vector_3());
    m_fStateTime += fFrameTime;
    if (!(m_fStateTime > LEAN_BACK_SETTLE))
        return;
    FreeAI()->ClearFlags(COVER_FLAGS | GLYNT_FreeAI_System::FLAG_COVER_FIRE_BACK);
    m_pxOwner->SetActionRequest(0);
    EnterInCover(false);
}

// ---------------------------------------------------------------------------------------------------------------
// Duck and hide
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_BuddyAI_StateMachine::UpdateDuckAndHide()
{
    TEVRA_ASSERT(m_eCurrentState == GLYNT_BUDDYAI_DUCK_AND_HIDE, "Unexpected State");
    GLYNT_FreeAI_System* pxFreeAI = FreeAI();
    if (!pxFreeAI->GetThreat().IsValid())
    {
        EnterGuard(false);
        return;
    }
    Crouch();
    m_fStateTime += Tevra_Timers::GetGameFrameTime();
    const GLYNT_BuddyAI_System* pxBuddy = pxFreeAI->GetBuddyAI();
    const bool bAimedAt = pxBuddy && pxBuddy->IsPlayerAimingAt(GLYNT_BuddyAI_System::AIM_STRAIGHT);
    if (!(IsHoldingFire() || bAimedAt || !(m_fStateTime > m_fStateTimeLimit)))
    {
        m_pxOwner->SetPosture(POSTURE_STANDING);
        EnterGuard(false);
        return;
    }
    const bool bSeen = pxFreeAI->GetThreat().IsSeen();
    if (m_fStateTime > DUCK_SETTLE_SECONDS)
    {
        if (bSeen)
            return;
        GLYNT_FreeAI_WeaponManager* pxWeapons = pxFreeAI->GetWeaponManager();
        if (pxWeapons && pxWeapons->IsBusy())
            m_fStateTime = 0.0f;
        else if (pxWeapons && pxWeapons->WantsReload())
        {
            pxWeapons->UpdateReload();
            m_fStateTimeLimit = 2.0f + 2.0f * BuddyStatesRandom01();
            m_fStateTime = 0.0f;
        }
    }
    TurnToThreatRecord(!bSeen);
}
