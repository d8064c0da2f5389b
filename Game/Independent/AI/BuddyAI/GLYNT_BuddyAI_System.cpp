/*
 * Runs a friendly NPC that fights beside a player. The leader is held as a GUID, and player and
 * squad are looked up from it again at need, so a lookup can come back null. Update, meant for
 * once a frame, first repairs squad membership, then rolls the flags, and then runs either a
 * hand-over or the threat, posture, look and follow steps, which write to the shared go-to data.
 * StartGive arms the hand-over that later Updates carry through. StepAside relies on
 * UpdateSquadLeader to age its timer; Update calls neither.
 */
#include "Game/Independent/AI/BuddyAI/GLYNT_BuddyAI_System.h"

#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Squad.h"
#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Squad_Registry.h"
#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_WeaponManager.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementHelpers.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementSystem.h"
#include "Game/Independent/AI/FreeAI/StateMachine/GLYNT_FreeAI_StateMachine.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Inventory/GLYNT_ServerInventory_System.h"
#include "Game/Independent/Inventory/GLYNT_Weapon_Availability.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Independent/Core/Tevra_Random.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

#include <algorithm>
#include <cmath>

namespace
{
// Length of the reaching-out step, shared by clip and medipack; the two constants after it time
// the step that follows the reach.
constexpr f32 GIVE_HAND_SECONDS = 0.85f;
constexpr f32 GIVE_CLIP_AFTER_SECONDS = 0.5f;
constexpr f32 GIVE_HEAL_AFTER_SECONDS = 2.0f;
// These two split the weapon AI modifier into three bands that decide how early in the hand-over
// the medipack works: 0.65 and up at the start, 0.35 up to 0.65 in the middle, below 0.35 at the
// end.
constexpr f32 EARLY_HEAL_MODIFIER = 0.65f;
constexpr f32 MIDDLE_HEAL_MODIFIER = 0.35f;
constexpr f32 GLANCE_HEALTH = 60.0f;
// Together with the duration below, one trigger moves the buddy about 2.0 * 0.5 = 1 m sideways.
constexpr f32 STEP_ASIDE_SPEED = 2.0f;
constexpr f32 STEP_ASIDE_SECONDS = 0.5f;
constexpr f32 CROSSHAIR_SECONDS = 2.0f;
constexpr u32 POSTURE_STAND = 0;
constexpr u32 POSTURE_CROUCH = 1;
constexpr s32 URGENCY_FAR = 5;
constexpr s32 URGENCY_KEEP_UP = 4;
constexpr s32 URGENCY_NORMAL = 3;
// Compared with squared distances, which spares a square root.
constexpr f32 FAR_SQUARED = 400.0f;  // 20 m
constexpr f32 NEAR_SQUARED = 100.0f; // 10 m
constexpr f32 PLAYER_MOVING_SECONDS = 2.0f;

f32 BuddyRandom01()
{
    // The shift leaves 31 bits of a 32-bit draw, scaled by 1/2^31. The largest values round up to
    // 2^31 when converted to f32, so 1.0 itself can come out; don't use the result as an array
    // index factor without a clamp.
    return static_cast<f32>(Tevra_Random::Next() >> 1) * (1.0f / 2147483648.0f);
}

f32 BuddyRandomRange(f32 fLow, f32 fHigh)
{
    return fLow + (fHigh - fLow) * BuddyRandom01();
}

using GLYNT_FreeAI_MovementHelpers::FeetOf;

// The horizontal forward axis of an orientation, normalised; false when it points straight up or down.
bool BuddyHorizontalForward(const Tevra_Matrix& rxOrientation, Tevra_Vector_3& rxForward)
{
    // Takes the third column of the matrix and drops its y. When the result is false the vector is
    // no usable direction, so callers that need a heading must test it.
    rxForward = Tevra_Vector_3(rxOrientation.Get(0, 2), 0.0f, rxOrientation.Get(2, 2));
    return rxForward.Normalise() > 0.0f;
}

bool BuddyHasFiredWithin(const GLYNT_ServerEntity_Player& rxPlayer, f32 fSeconds)
{
    // A player without an inventory counts as not having fired.
    const GLYNT_ServerInventory_System* pxInventory = rxPlayer.GetInventory();
    return pxInventory && pxInventory->GetTimeSinceLastShot() <= fSeconds;
}
} // namespace

GLYNT_BuddyAI_System::GLYNT_BuddyAI_System(GLYNT_ServerEntity_NPC* pxOwner) : m_pxOwner(pxOwner)
{
    // The owner is kept as a plain pointer and not deleted here; most methods use it without a
    // further check.
    TEVRA_ASSERT(pxOwner, "Expecting valid NPC pointer to create AI system");
}

// The timers start when the NPC becomes a buddy: every NPC has a buddy AI, and drawing them for each NPC made
// would move the game's random stream in every level, buddies or none.
void GLYNT_BuddyAI_System::StartTimers()
{
    // Look is drawn from 8 to 16 seconds, posture from 5 to 12 and glance from 30 to 120, so
    // buddies that join together don't turn and crouch in step.
    m_fLookTime = 8.0f * (1.0f + BuddyRandom01());
    m_fPostureTime = 5.0f + 7.0f * BuddyRandom01();
    m_fGlanceTime = 30.0f + 90.0f * BuddyRandom01();
}

GLYNT_FreeAI_System* GLYNT_BuddyAI_System::FreeAI() const
{
    return m_pxOwner ? GLYNT_FreeAI_System::Of(*m_pxOwner) : nullptr;
}

GLYNT_ServerEntity_Player* GLYNT_BuddyAI_System::GetLeader() const
{
    // Looked up on every call instead of keeping a pointer, so callers test for null before use.
    return GLYNT_ServerEntity_Player::FindPlayer(m_uSquadLeader);
}

GLYNT_Squad* GLYNT_BuddyAI_System::GetSquad() const
{
    // A squad is found by its leader's GUID, so changing m_uSquadLeader changes which squad this
    // buddy sees.
    return GLYNT_Squad_Registry::Find(m_uSquadLeader);
}

// ---------------------------------------------------------------------------------------------------------------
// Joining and leaving
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_BuddyAI_System::JoinSquad(GLYNT_ServerEntity_NPC* pxNPC)
{
    // A buddy must have no leader on entry; Update clears m_uSquadLeader before it calls here for
    // that reason.
    if (!TEVRA_VERIFY(pxNPC, "Invalid pointer") ||
        !TEVRA_VERIFY(m_uSquadLeader == TEVRA_GUID_UNREGISTERED, "Already have commanding player?!"))
        return;
    // A hand-over begun for an earlier leader must not carry on with the new one.
    m_eGiveState = GIVE_NONE;
    m_fGiveTime = 0.0f;
    GLYNT_AI_System* pxAI = GLYNT_AI_System::Of(*pxNPC);
    // The player this buddy served before (a restored checkpoint) takes it back while he lives.
    if (pxAI)
    {
        const Tevra_Guid uCommanding = pxAI->GetCommandingPlayerGuid();
        const GLYNT_ServerEntity_Player* pxCommanding = GLYNT_ServerEntity_Player::FindPlayer(uCommanding);
        if (pxCommanding && pxCommanding->GetHealth() > 0.0f)
        {
            GLYNT_Squad* pxSquad = GLYNT_Squad_Registry::ForPlayer(uCommanding);
            if (pxSquad && pxSquad->GetNumberInSquad() < GLYNT_Squad::MAX_MEMBERS && pxSquad->AddMember(pxNPC->GetGuid()))
            {
                // Set only once AddMember has succeeded, so a refused buddy falls through to the
                // search below still without a leader. The commanding GUID already names this
                // player and needs no update.
                m_uSquadLeader = uCommanding;
                StartTimers();
                return;
            }
        }
    }
    // Otherwise the living player with the smallest squad, the first in list order.
    Tevra_Guid uBest = TEVRA_GUID_UNREGISTERED;
    // One more than a full squad, so that even a player with a full squad is picked as a
    // candidate. The two exits after the loop can then tell "no living player" from "all squads
    // full".
    u32 uBestSize = GLYNT_Squad::MAX_MEMBERS + 1;
    for (u32 uIndex = 0;; ++uIndex)
    {
        const Tevra_Guid uPlayer = GLYNT_ServerEntity_Player::GetLivePlayer(uIndex);
        if (uPlayer == TEVRA_GUID_UNREGISTERED)
            break;
        const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer);
        if (!pxPlayer || pxPlayer->GetHealth() <= 0.0f)
            continue;
        const GLYNT_Squad* pxSquad = GLYNT_Squad_Registry::ForPlayer(uPlayer);
        const u32 uSize = pxSquad ? pxSquad->GetNumberInSquad() : 0;
        // Strictly less, so ties go to the earlier player: with squad sizes 2, 1, 1 the second
        // player is chosen.
        if (uSize < uBestSize)
        {
            uBest = uPlayer;
            uBestSize = uSize;
        }
    }
    if (uBest == TEVRA_GUID_UNREGISTERED)
        return;
    // Every living player already leads four: this buddy joins no squad (a level that places more than the
    // players can lead, not a fault of this buddy).
    if (uBestSize >= GLYNT_Squad::MAX_MEMBERS)
        return;
    GLYNT_Squad* pxSquad = GLYNT_Squad_Registry::ForPlayer(uBest);
    if (!pxSquad || !pxSquad->AddMember(pxNPC->GetGuid()))
        return;
    m_uSquadLeader = uBest;
    StartTimers();
    // Remembered on the NPC's AI system so that a later JoinSquad tries this player first.
    if (pxAI)
        pxAI->SetCommandingPlayerGuid(uBest);
}

void GLYNT_BuddyAI_System::LeaveSquad(GLYNT_ServerEntity_NPC* pxNPC)
{
    if (!TEVRA_VERIFY(pxNPC, "Invalid pointer") ||
        !TEVRA_VERIFY(m_uSquadLeader != TEVRA_GUID_UNREGISTERED, "Don't have commanding player?!"))
        return;
    // The squad is found by membership, not through m_uSquadLeader. The commanding GUID on the AI
    // system is left alone, so a later JoinSquad tries the same player first while he lives and
    // has room.
    for (u32 uIndex = 0;; ++uIndex)
    {
        const Tevra_Guid uPlayer = GLYNT_ServerEntity_Player::GetLivePlayer(uIndex);
        if (uPlayer == TEVRA_GUID_UNREGISTERED)
            break;
        GLYNT_Squad* pxSquad = GLYNT_Squad_Registry::Find(uPlayer);
        if (pxSquad && pxSquad->HasMember(pxNPC->GetGuid()))
        {
            pxSquad->RemoveMember(pxNPC->GetGuid());
            m_uSquadLeader = TEVRA_GUID_UNREGISTERED;
            m_eGiveState = GIVE_NONE;
            ClearFlags(FLAG_HOLDING);
            return;
        }
    }
    // Even when no squad holds the NPC the leader is cleared, since JoinSquad refuses a buddy that
    // still has one.
    m_uSquadLeader = TEVRA_GUID_UNREGISTERED;
    TEVRA_FAIL("Unable to find commanding player");
}

void GLYNT_BuddyAI_System::UpdateSquadLeader()
{
    // Ages the time since the player last aimed at this buddy. Counting stops once NEVER is
    // reached; StepAside sets it back to zero.
    if (m_fTimeSinceAimedAt < NEVER)
        m_fTimeSinceAimedAt += Tevra_Timers::GetGameFrameTime();
}

// ---------------------------------------------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_BuddyAI_System::Update()
{
    GLYNT_FreeAI_System* pxFreeAI = FreeAI();
    // Only an NPC of the player's own squad is a buddy: the movement asks every friendly NPC for this step, and a
    // friend of some other squad must not be drawn into the player's.
    if (!pxFreeAI || !pxFreeAI->IsInPlayersSquad())
        return;
    // 1-2. A buddy without a living leader joins whoever can take it.
    GLYNT_ServerEntity_Player* pxPlayer = GetLeader();
    // Four ways to need a leader: he is gone, he is dead, his squad is gone, or the squad no
    // longer lists this buddy.
    if (!pxPlayer || pxPlayer->GetHealth() <= 0.0f || !GetSquad() || !GetSquad()->HasMember(m_pxOwner->GetGuid()))
    {
        // With the leader dead and no live player to turn to, the buddy keeps its membership and
        // does nothing, instead of leaving and failing to join on every frame.
        if (pxPlayer && pxPlayer->GetHealth() <= 0.0f && GLYNT_ServerEntity_Player::GetLivePlayer(0) == TEVRA_GUID_UNREGISTERED)
            return;
        // Removal comes before the GUID is cleared, because GetSquad finds the old squad through
        // that GUID. Left in place, the buddy would count in two squads at once.
        if (GLYNT_Squad* pxOld = GetSquad(); pxOld && pxOld->HasMember(m_pxOwner->GetGuid()))
            pxOld->RemoveMember(m_pxOwner->GetGuid());
        m_uSquadLeader = TEVRA_GUID_UNREGISTERED;
        JoinSquad(m_pxOwner);
        pxPlayer = GetLeader();
        // No squad took the buddy. The leader stays unset, so the next Update tries again.
        if (!pxPlayer)
            return;
    }
    GLYNT_Squad* pxSquad = GetSquad();
    if (!pxSquad)
        return;

    // 3. This frame's flags.
    m_uLastTargetGuid = TEVRA_GUID_UNREGISTERED;
    // Saved before the mask below wipes it. The shift by one turns this frame's flags into last
    // frame's, which requires each _LAST bit to sit directly above its this-frame partner in the
    // flag layout. UpdateLook compares the pair for movement to notice starts and stops.
    const u32 uThisFrame = m_uBuddyFlags & FLAGS_THIS_FRAME;
    m_uBuddyFlags = (m_uBuddyFlags & ~(FLAGS_THIS_FRAME | FLAG_AT_FRONT_LAST | FLAG_AT_BACK_LAST | FLAG_MOVING_LAST)) |
                    (uThisFrame << 1);
    if (pxSquad->GetAtFront() == m_pxOwner->GetGuid())
        SetFlags(FLAG_AT_FRONT);
    if (pxSquad->GetAtBack() == m_pxOwner->GetGuid())
        SetFlags(FLAG_AT_BACK);
    GLYNT_FreeAI_MovementSystem* pxMovement = pxFreeAI->GetMovementSystem();
    const GLYNT_FreeAI_GoToData& rxGoTo = pxMovement->GetGoToData();
    // A go-to that is pausing counts as standing still, so the buddy then turns and fires by
    // itself instead of through the go-to data.
    if (pxFreeAI->IsGoToUnderWay() && rxGoTo.m_fPauseTime <= 0.0f)
        SetFlags(FLAG_MOVING);

    // 4. The hand-over runs instead of everything else.
    if (m_eGiveState != GIVE_NONE)
    {
        // The glance, posture and look timers don't run during a hand-over; they resume where they
        // stopped.
        UpdateGive(*pxSquad);
        return;
    }
    // 5. Running from a grenade: nothing else.
    if (HasFlags(FLAG_MOVING) && rxGoTo.HasFlags(GLYNT_FreeAI_GoToData::FLAG_GRENADE))
        return;
    // 6. The glance at a hurt player.
    m_fGlanceTime -= Tevra_Timers::GetGameFrameTime();
    // UpdateLook glances at the player during the last second before this timer reaches zero. An
    // expired timer is restarted only when the player is below 60 health and the squad isn't
    // targeted. With medipacks the wait is the buddy's own health plus 20 to 40, so 120 to 140
    // seconds at 100 health; without any it is 360 to 420.
    if (!pxSquad->HasFlags(GLYNT_Squad::FLAG_TARGETED) && pxPlayer->GetHealth() < GLANCE_HEALTH && m_fGlanceTime <= 0.0f)
        m_fGlanceTime = pxSquad->GetMediPacks() > 0 ? m_pxOwner->GetHealth() + BuddyRandomRange(20.0f, 40.0f)
                                                      : 300.0f + BuddyRandomRange(60.0f, 120.0f);
    // 7. At an order target the buddy state machine drives it.
    if (HasFlags(FLAG_HOLDING))
        return;
    // 8. The threat.
    if (pxFreeAI->GetThreat().IsValid())
        UpdateThreat(*pxSquad);
    // 9. Posture, where to look, and the urgency of keeping up.
    UpdatePosture();
    // Does nothing while a threat is valid, so it never competes with UpdateThreat over which way
    // the buddy turns.
    UpdateLook();
    UpdateFollowUrgency(*pxSquad);
}

void GLYNT_BuddyAI_System::UpdateThreat(GLYNT_Squad& rxSquad)
{
    // A moving buddy has its facing written into the go-to data and leaves the turning to the
    // movement. A standing one turns here and may fire.
    GLYNT_FreeAI_System* pxFreeAI = FreeAI();
    const GLYNT_FreeAI_Threat& rxThreat = pxFreeAI->GetThreat();
    // Simply the threat's SEEN flag; it decides whether the buddy may fire.
    const bool bTypeEight = (rxThreat.m_uFlags & GLYNT_FreeAI_Threat::FLAG_SEEN) != 0;
    bool bHostile = false;
    // A threat counts as hostile when it is an actor other than a player and its AI currently has
    // a target, whoever that target is.
    if (!GLYNT_ServerEntity_Player::FindPlayer(rxThreat.m_uGuid))
        if (const GLYNT_ServerEntity_Actor* pxActor = GLYNT_ServerEntity_Actor::FindActor(rxThreat.m_uGuid))
            if (const GLYNT_AI_System* pxAI = GLYNT_AI_System::Of(*pxActor))
                bHostile = pxAI->GetTargetGuid() != TEVRA_GUID_UNREGISTERED;
    const bool bWeaponsReady = rxSquad.IsWeaponsReady();
    GLYNT_FreeAI_MovementSystem* pxMovement = pxFreeAI->GetMovementSystem();
    GLYNT_FreeAI_GoToData& rxGoTo = pxMovement->GetGoToData();
    if (HasFlags(FLAG_MOVING))
    {
        // An enemy that is neither seen nor busy with a target isn't worth looking away from the
        // path for, so the buddy faces its destination.
        if (bHostile || bTypeEight)
        {
            rxGoTo.m_xFaceTargetPosition = rxThreat.m_xPosition;
            rxGoTo.m_uFaceTargetGuid = rxThreat.m_uGuid;
            if (bWeaponsReady)
                rxGoTo.SetFlags(GLYNT_FreeAI_GoToData::FLAG_FACE_TARGET);
            else
                rxGoTo.ClearFlags(GLYNT_FreeAI_GoToData::FLAG_FACE_TARGET);
        }
        else
        {
            rxGoTo.m_xFaceTargetPosition = rxGoTo.m_xDestination;
            rxGoTo.m_uFaceTargetGuid = TEVRA_GUID_UNREGISTERED;
        }
        return;
    }
    // By default the buddy aims from its feet at the position stored with the threat. For a seen
    // threat whose actor is found, both ends switch to the entities' own positions, which follows
    // the actor as it moves.
    Tevra_Vector_3 xFrom = FeetOf(*m_pxOwner);
    Tevra_Vector_3 xTo = rxThreat.m_xPosition;
    if (bTypeEight)
        if (const GLYNT_ServerEntity_Actor* pxThreatActor = GLYNT_ServerEntity_Actor::FindActor(rxThreat.m_uGuid))
        {
            xFrom = m_pxOwner->GetPosition();
            xTo = pxThreatActor->GetPosition();
        }
    // Turns quickly when there is something to react to, and slowly for a threat that is neither
    // hostile nor seen while weapons aren't ready.
    const f32 fRate = (bHostile || bTypeEight || bWeaponsReady) ? 8.0f : 3.0f;
    const bool bFacing = pxMovement->TurnTowards(xTo - xFrom, fRate);
    GLYNT_FreeAI_WeaponManager* pxWeapons = pxFreeAI->GetWeaponManager();
    // Every condition must hold in the same frame: turned far enough, weapons ready, threat seen,
    // and no friend in the line of fire. m_uLastTargetGuid is cleared at the start of each full
    // Update, so it names a target only for frames in which the buddy got this far.
    if (bFacing && bWeaponsReady && bTypeEight && pxWeapons && !pxWeapons->IsFriendInLineOfFire(rxThreat.m_uGuid))
    {
        m_uLastTargetGuid = rxThreat.m_uGuid;
        pxWeapons->UpdateFiring();
    }
}

void GLYNT_BuddyAI_System::UpdatePosture()
{
    GLYNT_ServerEntity_Player* pxLeader = GetLeader();
    GLYNT_FreeAI_System* pxFreeAI = FreeAI();
    if (!pxLeader || !pxFreeAI)
        return;
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    // Read before the flag is refreshed, so that the moment the leader leaves his standing posture
    // can be noticed further down.
    const bool bStandsBefore = HasFlags(FLAG_PLAYER_STANDS);
    if (pxLeader->GetPosture() == POSTURE_STAND)
        SetFlags(FLAG_PLAYER_STANDS);
    else
        ClearFlags(FLAG_PLAYER_STANDS);
    GLYNT_FreeAI_GoToData& rxGoTo = pxFreeAI->GetMovementSystem()->GetGoToData();
    if (HasFlags(FLAG_MOVING) && rxGoTo.HasFlags(GLYNT_FreeAI_GoToData::FLAG_GRENADE))
    {
        if (m_pxOwner->GetPosture() == POSTURE_CROUCH)
            m_fPostureTime = BuddyRandomRange(5.0f, 12.0f);
        m_pxOwner->SetPosture(POSTURE_STAND);
        rxGoTo.m_ePosture = rxGoTo.m_eCurrentPosture = POSTURE_STAND;
        return;
    }
    // A player facing the buddy while firing: it gets out of his line of fire by crouching at once.
    const Tevra_Vector_3 xBuddy = FeetOf(*m_pxOwner);
    // Checks all live players, not just the leader, since any of them may be firing past this
    // buddy.
    for (u32 uIndex = 0;; ++uIndex)
    {
        const Tevra_Guid uPlayer = GLYNT_ServerEntity_Player::GetLivePlayer(uIndex);
        if (uPlayer == TEVRA_GUID_UNREGISTERED)
            break;
        const GLYNT_ServerEntity_Player* pxPlayer = GLYNT_ServerEntity_Player::FindPlayer(uPlayer);
        if (!pxPlayer || pxPlayer->GetHealth() <= 0.0f)
            continue;
        Tevra_Vector_3 xForward;
        if (!BuddyHorizontalForward(pxPlayer->GetOverallOrientation(), xForward))
            continue;
        Tevra_Vector_3 xToBuddy = xBuddy - FeetOf(*pxPlayer);
        xToBuddy.y = 0.0f;
        // Both vectors have unit length, so the dot product is the cosine of the angle between
        // them and AIM_NEAR is a cosine too: a larger value means a narrower cone. A buddy at the
        // player's very position has no direction and is skipped.
        if (xToBuddy.Normalise() <= 0.0f || xForward.DotProduct(xToBuddy) <= AIM_NEAR)
            continue;
        if (!BuddyHasFiredWithin(*pxPlayer, RECENT_FIRE_SECONDS))
            continue;
        // The posture goes into the go-to data as well as onto the NPC, so the two agree. The
        // fresh 5 to 12 second timer keeps the buddy from rising right after the shooting pauses.
        m_pxOwner->SetPosture(POSTURE_CROUCH);
        rxGoTo.m_ePosture = rxGoTo.m_eCurrentPosture = POSTURE_CROUCH;
        m_fPostureTime = 5.0f + 7.0f * BuddyRandom01();
        return;
    }
    // When the leader goes down the buddy follows within 0.25 to 0.75 seconds, whatever was left
    // on the timer. When he stands up again the running timer is not shortened, so the buddy rises
    // later.
    if (bStandsBefore && !HasFlags(FLAG_PLAYER_STANDS))
        m_fPostureTime = 0.25f + 0.5f * BuddyRandom01();
    // The timer is ignored while the leader has fired recently: the buddy then matches his posture
    // at once, on each such frame.
    if (m_fPostureTime >= 0.0f && !BuddyHasFiredWithin(*pxLeader, RECENT_FIRE_SECONDS))
    {
        m_fPostureTime -= fFrameTime;
        return;
    }
    m_fPostureTime = 5.0f + 7.0f * BuddyRandom01();
    if (!HasFlags(FLAG_PLAYER_STANDS))
        m_pxOwner->SetPosture(POSTURE_CROUCH);
    else if (m_pxOwner->Tevra_ServerEntity_PhysicalObject::GetVelocity().MagnitudeSquared() == 0.0f)
        m_pxOwner->SetPosture(POSTURE_STAND);
}

bool GLYNT_BuddyAI_System::FindLookCoverpoint(bool bMoving, const Tevra_Vector_3& xRoute,
                                              Tevra_Vector_3& rxCoverpoint) const
{
    // Writes rxCoverpoint only when it returns true.
    Tevra_AI_Navigation_System& rxNavigation = Tevra_AI_Navigation_System::GetCurrentHandler();
    const u16* pusCoverpoints = nullptr;
    u16 usCount = 0;
    const Tevra_Vector_3 xSelf = FeetOf(*m_pxOwner);
    if (!rxNavigation.AreWaypointsValid() ||
        !rxNavigation.GetCoverpointsForPosition(xSelf, GLYNT_FreeAI_StateMachine::COVERPOINT_COVER, &pusCoverpoints,
                                                &usCount) ||
        !pusCoverpoints || usCount == 0)
        return false;
    // A random start followed by a wrapping walk tries every coverpoint once and varies the
    // choice. With 5 points and a start of 3 the order is 3, 4, 0, 1, 2. The modulo needs the zero
    // count ruled out above.
    const u32 uStart = Tevra_Random::Next() % usCount;
    for (u32 u = 0; u < usCount; ++u)
    {
        const Tevra_AI_Navigation_Coverpoint* pxCoverpoint =
            rxNavigation.GetCoverpoint(pusCoverpoints[(uStart + u) % usCount]);
        if (!pxCoverpoint)
            continue;
        // While moving, only points ahead along the route qualify, so a glance at cover doesn't
        // turn the buddy backwards.
        if (bMoving && !((pxCoverpoint->m_xPosition - xSelf).DotProduct(xRoute) > 0.0f))
            continue;
        rxCoverpoint = pxCoverpoint->m_xPosition;
        return true;
    }
    return false;
}

void GLYNT_BuddyAI_System::UpdateLook()
{
    GLYNT_FreeAI_System* pxFreeAI = FreeAI();
    const GLYNT_ServerEntity_Player* pxPlayer = GetLeader();
    const GLYNT_Squad* pxSquad = GetSquad();
    if (!pxFreeAI || !pxPlayer || !pxSquad || pxFreeAI->GetThreat().IsValid())
        return;
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    GLYNT_FreeAI_MovementSystem* pxMovement = pxFreeAI->GetMovementSystem();
    const GLYNT_FreeAI_GoToData& rxGoTo = pxMovement->GetGoToData();
    // Wider than FLAG_MOVING: a go-to to an attractor counts as movement here even while it
    // pauses.
    const bool bMoving = HasFlags(FLAG_MOVING) ||
                         (pxFreeAI->IsGoToUnderWay() && rxGoTo.HasFlags(GLYNT_FreeAI_GoToData::FLAG_ATTRACTOR));
    const bool bMovedLastFrame = HasFlags(FLAG_MOVING_LAST);
    const Tevra_Vector_3 xSelf = FeetOf(*m_pxOwner);
    Tevra_Vector_3 xOwnForward;
    BuddyHorizontalForward(m_pxOwner->GetOrientation(), xOwnForward);
    Tevra_Vector_3 xPlayerForward = GLYNT_FreeAI_MovementHelpers::ForwardOf(pxPlayer->GetOverallOrientation());
    Tevra_Vector_3 xRoute = rxGoTo.m_xNextPoint - xSelf;
    // Within a metre of the next point the direction to it swings wildly, so the current heading
    // stands in for the route.
    if (xRoute.Magnitude() < 1.0f)
        xRoute = xOwnForward;
    xRoute.Normalise();
    const Tevra_Vector_3 xToPlayer = pxPlayer->GetPosition() - m_pxOwner->GetPosition();
    const f32 fPlayerSquared = (FeetOf(*pxPlayer) - xSelf).MagnitudeSquared();
    const bool bNear = fPlayerSquared < LOOK_NEAR_SQUARED;
    const bool bRecentFire = BuddyHasFiredWithin(*pxPlayer, LOOK_RECENT_FIRE_SECONDS);
    const bool bFiring = BuddyHasFiredWithin(*pxPlayer, RECENT_FIRE_SECONDS);
    // Close means within 3 m (9 squared), or within 6 m (36 squared) when the leader's crosshair
    // target is this buddy. A moving buddy is never close.
    const bool bClose =
        !bMoving && (fPlayerSquared < 9.0f ||
                     (fPlayerSquared < 36.0f && pxSquad->GetCrosshairTarget() == m_pxOwner->GetGuid()));
    const bool bGlance = m_fGlanceTime > 0.0f && m_fGlanceTime < 1.0f;
    // Drawn on every frame for a moving buddy at the back, but used only when the look timer has
    // run out.
    const bool bLookBack = bMoving && HasFlags(FLAG_AT_BACK) && BuddyRandom01() < 0.25f;
    const bool bHit = pxFreeAI->GetTimeSinceDamaged() < LOOK_HIT_SECONDS;
    // The route has unit length, so 0.2 of height is a slope of about 11.5 degrees.
    const bool bSlope = bMoving && std::abs(xRoute.y) > 0.2f;

    // Stopping ends the current look so that a new one is chosen in this same frame. Setting off
    // holds it for another half to one second first.
    if (!bMoving && bMovedLastFrame)
        m_fLookTime = 0.0f;
    else if (bMoving && !bMovedLastFrame)
        m_fLookTime = BuddyRandomRange(0.5f, 1.0f);
    Tevra_Vector_3 xCoverpoint;
    // The navigation query runs only once the look timer is out, which spares it on most frames.
    const bool bCoverpoint = !(m_fLookTime > 0.0f) && FindLookCoverpoint(bMoving, xRoute, xCoverpoint);

    f32 fRate = 3.0f;
    bool bClearLookBits = false;
    // The branches are in order of priority: the player's gunfire nearby, movement, having been
    // hit, the player being close, an expired timer, and last the glance. The first that applies
    // decides the look.
    if (bRecentFire && bNear)
    {
        fRate = 8.0f;
        bClearLookBits = true;
        // While the player is firing the buddy looks where he does. In the longer window after
        // that, the direction stays as it was and just the turn rate is raised.
        if (bFiring)
        {
            m_xLookDirection = xPlayerForward;
            // A moving buddy picks a new look as soon as the firing is over; a standing one keeps
            // watching that way for 4 to 6 seconds.
            m_fLookTime = bMoving ? 0.0f : BuddyRandomRange(4.0f, 6.0f);
            m_pxOwner->SetAimFlag(1);
            if (BuddyRandom01() < 0.05f)
                m_pxOwner->RaiseAlertLevel(3);
        }
    }
    else if (bMoving)
    {
        fRate = 1.0f;
        if (bSlope)
        {
            m_xLookDirection = Tevra_Vector_3(xRoute.x, 0.0f, xRoute.z);
            m_fLookTime = BuddyRandomRange(8.0f, 16.0f);
            bClearLookBits = true;
        }
        else if (!(m_fLookTime > 0.0f))
        {
            ClearFlags(FLAG_LOOK_COVER | FLAG_LOOK_BACK);
            // Looks back and at cover last half to one second and are marked by flags; a look
            // along the route is drawn for 8 to 16. Looking back wins over a coverpoint when both
            // are possible.
            if (bLookBack)
            {
                m_xLookDirection = xRoute * -1.0f;
                SetFlags(FLAG_LOOK_BACK);
                m_fLookTime = BuddyRandomRange(0.5f, 1.0f);
            }
            else if (bCoverpoint)
            {
                m_xLookDirection = xCoverpoint - xSelf;
                SetFlags(FLAG_LOOK_COVER);
                m_fLookTime = BuddyRandomRange(0.5f, 1.0f);
            }
            else
            {
                m_xLookDirection = xRoute;
                m_fLookTime = BuddyRandomRange(8.0f, 16.0f);
            }
        }
        if (!HasFlags(FLAG_LOOK_COVER | FLAG_LOOK_BACK))
            m_xLookDirection = xRoute;
    }
    else if (bHit)
    {
        m_xLookDirection = pxFreeAI->GetAttackerPosition() - xSelf;
        m_pxOwner->SetAimFlag(1);
    }
    else if (bClose)
    {
        // Normally faces the player, but while its weapon is busy the buddy looks the way he
        // looks. The zero timer makes it choose a new look as soon as he moves off.
        m_xLookDirection = pxFreeAI->IsWeaponBusy() ? xPlayerForward : xToPlayer;
        fRate = 4.0f;
        m_fLookTime = 0.0f;
        m_pxOwner->SetAimFlag(0);
        bClearLookBits = true;
    }
    else if (!(m_fLookTime > 0.0f))
    {
        // Half the time a coverpoint, if one was found; otherwise the player's heading, levelled
        // so that his looking up or down isn't copied.
        if (bCoverpoint && BuddyRandom01() < 0.5f)
            m_xLookDirection = xCoverpoint - xSelf;
        else
            m_xLookDirection = Tevra_Vector_3(xPlayerForward.x, 0.0f, xPlayerForward.z);
        fRate = 2.0f;
        m_fLookTime = BuddyRandomRange(8.0f, 16.0f);
        bClearLookBits = true;
    }
    else if (bGlance)
    {
        // Reached during the last second of the glance timer. The look timer is renewed on each of
        // these frames, so the look lasts 4 to 5 seconds beyond it.
        m_xLookDirection = xToPlayer;
        m_fLookTime = BuddyRandomRange(4.0f, 5.0f);
        m_pxOwner->SetAimFlag(0);
        bClearLookBits = true;
    }
    if (bClearLookBits)
        ClearFlags(FLAG_LOOK_COVER | FLAG_LOOK_BACK);

    // A look with no horizontal part keeps the buddy's own heading (one straight along an axis is a look all the
    // same).
    Tevra_Vector_3 xLook = m_xLookDirection;
    if (xLook.x == 0.0f && xLook.z == 0.0f)
        xLook = xOwnForward;
    // The upward limit is the lower bound, so y grows downwards in this world.
    xLook.y = std::clamp(xLook.y, LOOK_UP_MOST, LOOK_DOWN_MOST);
    if (xLook.Normalise() > 0.0f)
        pxMovement->TurnTowards(xLook, fRate);
    // Can fall below zero; the tests above treat anything not greater than zero as run out.
    m_fLookTime -= fFrameTime;
}

void GLYNT_BuddyAI_System::UpdateFollowUrgency(const GLYNT_Squad& rxSquad)
{
    GLYNT_FreeAI_System* pxFreeAI = FreeAI();
    const GLYNT_ServerEntity_Player* pxPlayer = GetLeader();
    // Urgency belongs to a go-to, so there is nothing to set when none is under way.
    if (!pxFreeAI || !pxPlayer || !pxFreeAI->IsGoToUnderWay())
        return;
    GLYNT_FreeAI_GoToData& rxGoTo = pxFreeAI->GetMovementSystem()->GetGoToData();
    if (rxSquad.GetCurrentOrder().m_eCommandType == GLYNT_BUDDYAI_STATE_FOLLOW)
    {
        const f32 fDistance = (FeetOf(*pxPlayer) - FeetOf(*m_pxOwner)).MagnitudeSquared();
        // Too far behind to match the player's pace: the flag is dropped so the buddy can catch
        // up.
        if (fDistance > FAR_SQUARED)
        {
            rxGoTo.m_eUrgency = URGENCY_FAR;
            rxGoTo.ClearFlags(GLYNT_FreeAI_GoToData::FLAG_MATCH_PLAYER_SPEED);
            return;
        }
        if (fDistance < NEAR_SQUARED)
        {
            // Speed matching starts within 10 m once the leader has been moving for over 2
            // seconds, and the urgency is left as it was.
            if (rxSquad.GetLeaderMovingTime() > PLAYER_MOVING_SECONDS)
            {
                rxGoTo.SetFlags(GLYNT_FreeAI_GoToData::FLAG_MATCH_PLAYER_SPEED);
                return;
            }
        }
        else if (!rxGoTo.HasFlags(GLYNT_FreeAI_GoToData::FLAG_MATCH_PLAYER_SPEED))
        {
            rxGoTo.m_eUrgency = URGENCY_KEEP_UP;
            return;
        }
    }
    const bool bTypeEight = pxFreeAI->GetThreat().IsValid() &&
                            (pxFreeAI->GetThreat().m_uFlags & GLYNT_FreeAI_Threat::FLAG_SEEN) != 0;
    // Reached under other orders, near a leader who isn't moving for long, or in the middle band
    // while matching speed. A seen threat raises the urgency by one step.
    rxGoTo.m_eUrgency = bTypeEight ? URGENCY_KEEP_UP : URGENCY_NORMAL;
}

bool GLYNT_BuddyAI_System::IsPlayerAimingAt(f32 fTolerance) const
{
    const GLYNT_ServerEntity_Player* pxPlayer = GetLeader();
    if (!pxPlayer || !GetSquad())
        return false;
    // The tolerance is a cosine, so values nearer 1 demand a straighter aim. The offset keeps its
    // height while the forward axis is level, so a height difference lowers the result: 4 m ahead
    // and 3 m up gives at most 0.8.
    Tevra_Vector_3 xToBuddy = FeetOf(*m_pxOwner) - pxPlayer->GetPosition();
    if (xToBuddy.MagnitudeSquared() > AIM_RANGE_SQUARED || xToBuddy.Normalise() <= 0.0f)
        return false;
    Tevra_Vector_3 xForward;
    return BuddyHorizontalForward(pxPlayer->GetOverallOrientation(), xForward) && xToBuddy.DotProduct(xForward) > fTolerance;
}

void GLYNT_BuddyAI_System::StepAside()
{
    const GLYNT_ServerEntity_Player* pxPlayer = GetLeader();
    GLYNT_Squad* pxSquad = GetSquad();
    GLYNT_FreeAI_System* pxFreeAI = FreeAI();
    if (!pxPlayer || !pxSquad || !pxFreeAI)
        return;
    // Two triggers set the timer to zero: a raised weapon aimed straight at the buddy, or a
    // lowered one with the crosshair held on it for 2 seconds. The step then goes on for as long
    // as the timer stays within half a second, even if the player looks away.
    if (pxSquad->HasFlags(GLYNT_Squad::FLAG_WEAPON_UP))
    {
        if (IsPlayerAimingAt(AIM_STRAIGHT))
            m_fTimeSinceAimedAt = 0.0f;
    }
    else if (pxSquad->GetCrosshairTarget() == m_pxOwner->GetGuid() && pxSquad->GetCrosshairTime() >= CROSSHAIR_SECONDS)
    {
        // Weapon down, the player has kept his crosshair on this buddy: it steps aside, and the count starts again.
        m_fTimeSinceAimedAt = 0.0f;
        pxSquad->RestartCrosshairTime();
    }
    if (m_fTimeSinceAimedAt > STEP_ASIDE_SECONDS)
        return;
    Tevra_Vector_3 xForward;
    if (!BuddyHorizontalForward(pxPlayer->GetOverallOrientation(), xForward))
        return;
    Tevra_Vector_3 xAway = FeetOf(*m_pxOwner) - FeetOf(*pxPlayer);
    xAway.y = 0.0f;
    if (xAway.Normalise() <= 0.0f)
        return;
    // Sideways, on the side away from the player's forward axis.
    Tevra_Vector_3 xSide(xAway.z, 0.0f, -xAway.x);
    if (xSide.DotProduct(xForward) > 0.0f)
        xSide = xSide * -1.0f;
    const Tevra_Vector_3 xVelocity = xSide * STEP_ASIDE_SPEED;
    const Tevra_Vector_3 xNext = FeetOf(*m_pxOwner) + xVelocity * Tevra_Timers::GetGameFrameTime();
    // Tests the place one frame ahead; if the buddy can't stand there its velocity is left
    // untouched.
    if (pxFreeAI->GetMovementSystem()->CanStepTo(xNext))
        m_pxOwner->SetVelocity(xVelocity);
}

// ---------------------------------------------------------------------------------------------------------------
// The hand-over of clips and medipacks
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_BuddyAI_System::StartGive(s32 eState)
{
    // Only the first step of a hand-over may be asked for. UpdateGive counts up to three from it,
    // so these constants must lie at least four apart.
    if (!TEVRA_VERIFY(eState == GIVE_CLIP || eState == GIVE_HEAL_PLAYER || eState == GIVE_HEAL_SQUAD, "Unknown state"))
        return;
    m_eGiveState = eState;
    m_fGiveTime = 0.0f;
    // Cleared here so that each hand-over can heal once.
    m_bHealApplied = false;
}

void GLYNT_BuddyAI_System::ApplyHeal(GLYNT_Squad& rxSquad, bool bSquad)
{
    // UpdateGive reads the modifier afresh each frame, and a drop from 0.7 to 0.3 midway would
    // meet two of its heal conditions. This flag keeps that to one medipack.
    if (m_bHealApplied)
        return;
    m_bHealApplied = true;
    GLYNT_ServerEntity_Player* pxPlayer = GetLeader();
    // The stock may have run out since the hand-over began. The flag is already set by then, so
    // the heal isn't tried again later in the same hand-over.
    if (rxSquad.GetMediPacks() == 0 || !pxPlayer)
        return;
    rxSquad.UseMediPack();
    if (bSquad)
        rxSquad.HealTeam();
    else
        pxPlayer->RaiseHealth(pxPlayer->GetMaxHealth());
}

void GLYNT_BuddyAI_System::UpdateGive(GLYNT_Squad& rxSquad)
{
    GLYNT_ServerEntity_Player* pxPlayer = GetLeader();
    GLYNT_FreeAI_System* pxFreeAI = FreeAI();
    // Without someone to give to, the hand-over is dropped, which lets Update return to its normal
    // steps.
    if (!pxPlayer || !pxFreeAI)
    {
        m_eGiveState = GIVE_NONE;
        return;
    }
    const f32 fFrameTime = Tevra_Timers::GetGameFrameTime();
    const f32 fModifier = GLYNT_Weapon_Availability::GetAIModifier();
    GLYNT_FreeAI_MovementSystem* pxMovement = pxFreeAI->GetMovementSystem();
    // The buddy keeps turning to the player through every step. The rate grows with the modifier:
    // 0.5 gives 5.
    const bool bFacing =
        pxMovement->TurnTowards(FeetOf(*pxPlayer) - FeetOf(*m_pxOwner), 2.0f * fModifier + 4.0f);
    const bool bBusy = pxFreeAI->IsWeaponBusy();
    // Works for the later steps of a squad heal too, but relies on GIVE_HEAL_SQUAD being the
    // highest of the three starting values.
    const bool bSquad = m_eGiveState >= GIVE_HEAL_SQUAD;
    // The item is in the buddy's hand as soon as it is asked for: the weapons hand it over whole.
    switch (m_eGiveState)
    {
    case GIVE_CLIP:
        // Waits without a time limit until the buddy faces the player and its weapon is free.
        if (bFacing && !bBusy)
            m_eGiveState = GIVE_CLIP + 1;
        break;
    case GIVE_CLIP + 1:
        m_eGiveState = GIVE_CLIP + 2;
        m_fGiveTime = 0.0f;
        break;
    case GIVE_CLIP + 2:
        m_fGiveTime += fFrameTime;
        if (m_fGiveTime > GIVE_HAND_SECONDS)
        {
            // The clip changes hands after the 0.85 second reach; the half second that follows
            // just holds the buddy in place.
            rxSquad.GiveAmmoClip();
            m_eGiveState = GIVE_CLIP + 3;
            m_fGiveTime = 0.0f;
        }
        break;
    case GIVE_CLIP + 3:
        m_fGiveTime += fFrameTime;
        // Stops any go-to begun meanwhile, so the buddy doesn't walk off before the hand-over
        // ends.
        if (pxFreeAI->IsGoToUnderWay())
            pxMovement->Stop();
        if (m_fGiveTime > GIVE_CLIP_AFTER_SECONDS)
            m_eGiveState = GIVE_NONE;
        break;
    case GIVE_HEAL_PLAYER:
    case GIVE_HEAL_SQUAD:
        // Matches the player's height; any posture of his other than standing is taken as a
        // crouch.
        m_pxOwner->SetPosture(pxPlayer->GetPosture() == POSTURE_STAND ? POSTURE_STAND : POSTURE_CROUCH);
        if (bFacing && !bBusy)
        {
            // The player's and the squad's heal share these cases, so the state is raised by one
            // instead of being set to a fixed value.
            m_eGiveState += 1;
            if (fModifier >= EARLY_HEAL_MODIFIER)
                ApplyHeal(rxSquad, bSquad);
        }
        break;
    case GIVE_HEAL_PLAYER + 1:
    case GIVE_HEAL_SQUAD + 1:
        m_eGiveState += 1;
        m_fGiveTime = 0.0f;
        // The middle band: at a modifier of 0.5 the heal comes here, one frame after the first
        // step, before the reach is timed.
        if (fModifier >= MIDDLE_HEAL_MODIFIER && fModifier < EARLY_HEAL_MODIFIER)
            ApplyHeal(rxSquad, bSquad);
        break;
    case GIVE_HEAL_PLAYER + 2:
    case GIVE_HEAL_SQUAD + 2:
        m_fGiveTime += fFrameTime;
        if (m_fGiveTime > GIVE_HAND_SECONDS)
        {
            m_eGiveState += 1;
            m_fGiveTime = 0.0f;
        }
        break;
    case GIVE_HEAL_PLAYER + 3:
    case GIVE_HEAL_SQUAD + 3:
        m_fGiveTime += fFrameTime;
        if (pxFreeAI->IsGoToUnderWay())
            pxMovement->Stop();
        if (m_fGiveTime > GIVE_HEAL_AFTER_SECONDS)
        {
            // In the lowest band the heal arrives last, after 0.85 and then 2 seconds, so the
            // player waits nearly three seconds for it.
            if (fModifier < MIDDLE_HEAL_MODIFIER)
                ApplyHeal(rxSquad, bSquad);
            m_eGiveState = GIVE_NONE;
        }
        break;
    default:
        TEVRA_FAIL("Unknown state");
        // Ends the hand-over, since any other state would keep Update on this path for good.
        m_eGiveState = GIVE_NONE;
        break;
    }
}
