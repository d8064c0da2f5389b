/*
 * Turns a squad's current order into go-to requests and then steers that order frame by frame,
 * working on the GLYNT_Squad passed in. StartOrder picks the starter for the command type, which
 * reads m_axTargetPosition, so the targets must be filled in first. UpdateOrder compares where
 * buddies and player stand now with the order and calls IssueOrder again when they have drifted
 * apart. A heal or clip order ends when the nearest buddy begins its give, and m_xLastMoveOrder
 * becomes current again. FLAG_HOLDING ties the two halves together: a successful start clears it,
 * and the frame's sweep sets it once a buddy has stopped.
 */
#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Squad_Commands.h"

#include "Game/Independent/AI/BuddyAI/GLYNT_BuddyAI_System.h"
#include "Game/Independent/AI/BuddyAI/Squad/GLYNT_Squad.h"
#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_LOSManager.h"
#include "Game/Independent/AI/BuddyAI/GLYNT_BuddyAI_StateMachine.h"
#include "Game/Independent/AI/BuddyAI/GLYNT_BuddyAI_System.h"
#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementHelpers.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementSystem.h"
#include "Game/Independent/AI/FreeAI/StateMachine/GLYNT_FreeAI_StateMachine.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Player/Server/GLYNT_ServerEntity_Player.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <cmath>

namespace
{
constexpr s32 ORDER_URGENCY = 2;
// Names ending in SQUARED are compared with MagnitudeSquared, which spares a square root, so a new
// limit must be squared too: HEAL_REACH_SQUARED at 1.5 is a reach of about 1.22 m, and
// AMMO_REACH_SQUARED at 100 is 10 m.
constexpr f32 IN_PLACE_SQUARED = 1.0f;
constexpr f32 START_DELAY = 0.1f;
constexpr f32 STAGGER_DELAY = 0.75f;
constexpr f32 STAGGER_LAST_DELAY = 1.5f;
constexpr f32 LEAVE_BE_SQUARED = 100.0f; // a follower within 10 m of its slot, out of the player's way, stays
// The cosine of 60 degrees: a point counts as in front when it lies within 60 degrees to either
// side of the player's forward direction.
constexpr f32 IN_FRONT_DOT = 0.5f;
constexpr f32 FALL_BACK_SECONDS = 10.0f;
constexpr f32 FALL_BACK_DISTANCE_SQUARED = 900.0f; // 30 m
constexpr f32 HEAL_MOVE_SQUARED = 1.0f;
constexpr f32 HEAL_REACH_SQUARED = 1.5f;
constexpr f32 AMMO_MOVE_SQUARED = 2.0f;
constexpr f32 AMMO_REACH_SQUARED = 100.0f;
constexpr f32 EYE_HEIGHT = 1.5f;

using GLYNT_FreeAI_MovementHelpers::FeetOf;

// A member that can take part: it exists, heads for no attractor and (for movement orders) sits in no vehicle.
GLYNT_ServerEntity_NPC* CommandTakingPart(Tevra_Guid uMember, bool bMovement, bool& rbSkipped)
{
    // rbSkipped is only ever raised here, for the vehicle case, so the caller must set it to false
    // before each call. A missing NPC or one heading for an attractor gives null without raising
    // it, which leaves the order's result as it was.
    GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(uMember);
    if (!pxNPC || !GLYNT_FreeAI_System::Of(*pxNPC))
        return nullptr;
    if (const GLYNT_AI_System* pxAI = GLYNT_AI_System::Of(*pxNPC))
        if (pxAI->GetAttractorNode() != TEVRA_GUID_UNREGISTERED)
            return nullptr;
    if (bMovement && pxNPC->GetVehicleAttachedTo() != TEVRA_GUID_UNREGISTERED)
    {
        rbSkipped = true;
        return nullptr;
    }
    return pxNPC;
}

Tevra_Vector_3 CommandHorizontalForwardOf(const GLYNT_ServerEntity_Player& rxPlayer)
{
    const Tevra_Matrix xOrientation = rxPlayer.GetOverallOrientation();
    // Takes the forward axis from the third column of the orientation and drops its height, so
    // looking up or down does not change what counts as ahead.
    Tevra_Vector_3 xForward(xOrientation.Get(0, 2), 0.0f, xOrientation.Get(2, 2));
    xForward.Normalise();
    return xForward;
}

// The cosine of the horizontal angle between the player's forward direction and the point: 1 is
// straight ahead, 0 is to the side and -1 is behind. xForward must already be horizontal and of
// unit length.
f32 CommandInFront(const Tevra_Vector_3& xForward, const Tevra_Vector_3& xPlayer, const Tevra_Vector_3& xPoint)
{
    Tevra_Vector_3 xTo = xPoint - xPlayer;
    xTo.y = 0.0f;
    // A point directly above, below or at the player has no horizontal direction. The 0 returned
    // is under IN_FRONT_DOT, so such a point counts as not in front.
    if (xTo.Normalise() <= 0.0f)
        return 0.0f;
    return xForward.DotProduct(xTo);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Starting an order
// ---------------------------------------------------------------------------------------------------------------
s32 GLYNT_Squad_Commands::StartOrder(GLYNT_Squad& rxSquad)
{
    s32 iResult = GLYNT_Squad::RESULT_OK;
    switch (rxSquad.m_xCurrentOrder.m_eCommandType)
    {
    case GLYNT_BUDDYAI_STATE_NONE:
        TEVRA_FAIL("Unexpected buddy command type : GLYNT_BUDDYAI_STATE_NONE");
        return GLYNT_Squad::RESULT_OK;
    case GLYNT_BUDDYAI_STATE_GOTO_POSITION:
        iResult = StartGoTo(rxSquad, false);
        break;
    case GLYNT_BUDDYAI_STATE_FOLLOW:
        iResult = StartGoTo(rxSquad, true);
        break;
    case GLYNT_BUDDYAI_STATE_HEAL_PLAYER:
    case GLYNT_BUDDYAI_STATE_HEAL_TEAM:
    case GLYNT_BUDDYAI_STATE_GIVE_AMMO:
        iResult = StartGive(rxSquad);
        break;
    default:
        TEVRA_FAIL("Unknown command");
        return GLYNT_Squad::RESULT_OK;
    }
    // A refused order leaves FLAG_HOLDING alone, so buddies already held stay held. An approximate
    // result still counts as started and goes on to clear the flags.
    if (iResult > GLYNT_Squad::RESULT_APPROXIMATE)
        return iResult;
    // A new order: every buddy is on the move again, not held at its old target.
    for (u32 u = 0; u < rxSquad.m_uNumberInSquad; ++u)
        if (GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(rxSquad.m_auSquad[u]))
            if (GLYNT_FreeAI_System* pxFreeAI = GLYNT_FreeAI_System::Of(*pxNPC))
                pxFreeAI->GetBuddyAI()->ClearFlags(GLYNT_BuddyAI_System::FLAG_HOLDING);
    return iResult;
}

// Sends each member that can take part to its own slot and counts two things: uStarted covers
// everyone the order is satisfied with, including those who need not move, while uRequested covers
// only new go-to requests. The first decides whether the order is refused, the second whether the
// starts are staggered.
s32 GLYNT_Squad_Commands::StartGoTo(GLYNT_Squad& rxSquad, bool bFollow)
{
    s32 iResult = GLYNT_Squad::RESULT_OK;
    u32 uStarted = 0;
    u32 uRequested = 0;
    bool bSomeoneInPlace = false;
    const GLYNT_ServerEntity_Player* pxPlayer = rxSquad.GetLeader();
    const Tevra_Vector_3 xPlayer = FeetOf(*pxPlayer);
    const Tevra_Vector_3 xForward = CommandHorizontalForwardOf(*pxPlayer);
    for (u32 u = 0; u < rxSquad.m_uNumberInSquad; ++u)
    {
        bool bSkipped = false;
        GLYNT_ServerEntity_NPC* pxNPC = CommandTakingPart(rxSquad.m_auSquad[u], true, bSkipped);
        // A buddy left in its vehicle does not refuse the order for the others; it only lowers the
        // result to approximate.
        if (bSkipped)
            iResult = GLYNT_Squad::RESULT_APPROXIMATE;
        if (!pxNPC)
            continue;
        const Tevra_Vector_3& xTarget = rxSquad.m_axTargetPosition[u];
        const Tevra_Vector_3 xPosition = FeetOf(*pxNPC);
        GLYNT_FreeAI_System* pxFreeAI = GLYNT_FreeAI_System::Of(*pxNPC);
        GLYNT_FreeAI_MovementSystem* pxMovement = pxFreeAI->GetMovementSystem();
        const f32 fDistance = (xTarget - xPosition).MagnitudeSquared();
        // Already within 1 m of the slot. It counts as started, so an order that finds the whole
        // squad in place succeeds instead of returning RESULT_CANNOT_START.
        if (fDistance < IN_PLACE_SQUARED)
        {
            ++uStarted;
            bSomeoneInPlace = true;
            continue;
        }
        const bool bMoving = pxFreeAI->IsGoToUnderWay();
        // A buddy already walking to within 1 m of this slot keeps its present route. A follow
        // order skips this test, so a moving follower gets a fresh request and a fresh urgency.
        if (!bFollow && bMoving && (pxMovement->GetGoToData().m_xDestination - xTarget).MagnitudeSquared() < IN_PLACE_SQUARED)
        {
            ++uStarted;
            bSomeoneInPlace = true;
            continue;
        }
        // A follower near its slot that is out of the player's way stays there while its slot lies ahead of him.
        if (bFollow && fDistance < LEAVE_BE_SQUARED && CommandInFront(xForward, xPlayer, xPosition) < IN_FRONT_DOT &&
            CommandInFront(xForward, xPlayer, xTarget) > IN_FRONT_DOT)
        {
            // For example, a follower 6 m behind the player whose new slot is 3 m ahead of him has
            // a distance of 81, a position cosine of -1 and a slot cosine of 1, so it stays.
            // Without this it would walk past him each time he turned round.
            ++uStarted;
            continue;
        }
        GLYNT_FreeAI_GoToData xRequest;
        xRequest.Initialise(xTarget, ORDER_URGENCY, nullptr, nullptr);
        xRequest.m_ePosture = xRequest.m_eCurrentPosture = static_cast<s32>(pxNPC->GetPosture());
        // Only a standing buddy gets the short pause; one already on the move would otherwise halt
        // in mid-stride. A mover also sets bSomeoneInPlace, which keeps StaggerStarts from pausing
        // it.
        if (!bMoving)
            xRequest.m_fPauseTime = START_DELAY;
        else
            bSomeoneInPlace = true;
        if (bFollow)
            xRequest.ClearFlags(GLYNT_FreeAI_GoToData::FLAG_SMOOTH_SPEED);
        if (!pxMovement->GoTo(xRequest))
        {
            iResult = GLYNT_Squad::RESULT_APPROXIMATE;
            continue;
        }
        ++uStarted;
        ++uRequested;
        if (bFollow)
        {
            // The urgency can be chosen only after GoTo has succeeded, because the route length is
            // read back from the movement system's own data. That is why it is changed there and
            // not in xRequest.
            GLYNT_FreeAI_GoToData& rxGoTo = pxMovement->GetGoToData();
            if (rxGoTo.m_iRouteLength > 9)
                rxGoTo.m_eUrgency = 3;
            else
            {
                // A route longer than 9 always gets urgency 3, even when the slot is close in a
                // straight line. Otherwise the straight distance decides: 4 m gives 0, 10 m gives
                // 2 and 20 m gives 3.
                const f32 fMetres = std::sqrt(fDistance);
                rxGoTo.m_eUrgency = fMetres < 5.0f ? 0 : (fMetres > 15.0f ? 3 : 2);
            }
        }
    }
    // One buddy alone has nobody to be staggered against, and if someone is in place or already
    // moving the squad is not setting off as a group.
    if (uRequested >= 2 && !bSomeoneInPlace)
        StaggerStarts(rxSquad);
    if (uStarted == 0)
        return GLYNT_Squad::RESULT_CANNOT_START;
    // UpdateGoTo measures how long the squad has stood idle with this timer, so a new go-to order
    // starts the count afresh.
    if (!bFollow)
        rxSquad.m_fOrderTime = 0.0f;
    return iResult;
}

// Every member that can take part is sent towards the player, not just one, since the giver is
// chosen later as whoever is nearest. Vehicles are no bar here because bMovement is false.
s32 GLYNT_Squad_Commands::StartGive(GLYNT_Squad& rxSquad)
{
    u32 uStarted = 0;
    const Tevra_Guid uPlayer = rxSquad.GetLeaderGuid();
    for (u32 u = 0; u < rxSquad.m_uNumberInSquad; ++u)
    {
        bool bSkipped = false;
        GLYNT_ServerEntity_NPC* pxNPC = CommandTakingPart(rxSquad.m_auSquad[u], false, bSkipped);
        if (!pxNPC)
            continue;
        GLYNT_FreeAI_GoToData xRequest;
        xRequest.Initialise(rxSquad.m_axTargetPosition[u], ORDER_URGENCY, nullptr, nullptr);
        xRequest.m_ePosture = xRequest.m_eCurrentPosture = static_cast<s32>(pxNPC->GetPosture());
        // The giver walks up to the player: he does not block his own destination.
        xRequest.m_uIgnoreGuid = uPlayer;
        if (GLYNT_FreeAI_System::Of(*pxNPC)->GetMovementSystem()->GoTo(xRequest))
            ++uStarted;
    }
    // A clip can be handed over from up to 10 m, so that order may stand even if no walk could be
    // started. A heal needs the giver beside the player and is refused.
    if (uStarted == 0 && rxSquad.m_xCurrentOrder.m_eCommandType != GLYNT_BUDDYAI_STATE_GIVE_AMMO)
        return GLYNT_Squad::RESULT_CANNOT_START;
    return GLYNT_Squad::RESULT_OK;
}

void GLYNT_Squad_Commands::StaggerStarts(GLYNT_Squad& rxSquad)
{
    // Buddies that set off together leave one after another: the one with least way to go first.
    s32 iLeast = -1;
    s32 iMost = -1;
    f32 fLeast = 0.0f;
    f32 fMost = 0.0f;
    for (u32 u = 0; u < rxSquad.m_uNumberInSquad; ++u)
    {
        GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(rxSquad.m_auSquad[u]);
        GLYNT_FreeAI_System* pxFreeAI = pxNPC ? GLYNT_FreeAI_System::Of(*pxNPC) : nullptr;
        if (!pxFreeAI || !pxFreeAI->IsGoToUnderWay())
            continue;
        GLYNT_FreeAI_GoToData& rxGoTo = pxFreeAI->GetMovementSystem()->GetGoToData();
        rxGoTo.m_fPauseTime = STAGGER_DELAY;
        const f32 fProgress = (rxGoTo.m_xDestination - FeetOf(*pxNPC)).MagnitudeSquared();
        // The negative index marks that nothing has been measured yet, so the zero in fLeast is
        // never taken for a real distance.
        if (iLeast < 0 || fProgress < fLeast)
        {
            iLeast = static_cast<s32>(u);
            fLeast = fProgress;
        }
        if (iMost < 0 || fProgress > fMost)
        {
            iMost = static_cast<s32>(u);
            fMost = fProgress;
        }
    }
    // The indices match when only one buddy is walking, and also when all distances are equal, as
    // the strict comparisons keep the first for both. Everyone then keeps STAGGER_DELAY.
    if (iLeast < 0 || iLeast == iMost)
        return;
    GLYNT_FreeAI_System::Of(*GLYNT_ServerEntity_NPC::FindEntity(rxSquad.m_auSquad[iLeast]))
        ->GetMovementSystem()
        ->GetGoToData()
        .m_fPauseTime = 0.0f;
    GLYNT_FreeAI_System::Of(*GLYNT_ServerEntity_NPC::FindEntity(rxSquad.m_auSquad[iMost]))
        ->GetMovementSystem()
        ->GetGoToData()
        .m_fPauseTime = STAGGER_LAST_DELAY;
}

// ---------------------------------------------------------------------------------------------------------------
// The order's frame
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_Squad_Commands::Reissue(GLYNT_Squad& rxSquad)
{
    rxSquad.IssueOrder(rxSquad.m_xCurrentOrder, true);
}

// Runs the check for the current command first and the holding sweep after it, so a go-to or a
// give begun this frame is already visible to the sweep.
void GLYNT_Squad_Commands::UpdateOrder(GLYNT_Squad& rxSquad)
{
    if (!TEVRA_VERIFY(rxSquad.m_uNumberInSquad > 0, "Nobody in squad"))
        return;
    switch (rxSquad.m_xCurrentOrder.m_eCommandType)
    {
    case GLYNT_BUDDYAI_STATE_NONE:
        TEVRA_FAIL("Unexpected buddy command type : GLYNT_BUDDYAI_STATE_NONE");
        break;
    case GLYNT_BUDDYAI_STATE_GOTO_POSITION:
        UpdateGoTo(rxSquad);
        break;
    case GLYNT_BUDDYAI_STATE_FOLLOW:
        UpdateFollow(rxSquad);
        break;
    case GLYNT_BUDDYAI_STATE_HEAL_PLAYER:
        UpdateHeal(rxSquad, false);
        break;
    case GLYNT_BUDDYAI_STATE_HEAL_TEAM:
        UpdateHeal(rxSquad, true);
        break;
    case GLYNT_BUDDYAI_STATE_GIVE_AMMO:
        UpdateGiveAmmo(rxSquad);
        break;
    default:
        TEVRA_FAIL("Unknown command");
        break;
    }
    // Buddies that have arrived are held there and run their own state machine.
    for (u32 u = 0; u < rxSquad.m_uNumberInSquad; ++u)
    {
        GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(rxSquad.m_auSquad[u]);
        GLYNT_FreeAI_System* pxFreeAI = pxNPC ? GLYNT_FreeAI_System::Of(*pxNPC) : nullptr;
        if (!pxFreeAI)
            continue;
        GLYNT_BuddyAI_System* pxBuddy = pxFreeAI->GetBuddyAI();
        // A buddy still walking or in the middle of a give is left alone. The flag makes the steps
        // below run once per arrival and not on every frame, until StartOrder clears it.
        if (pxFreeAI->IsGoToUnderWay() || pxBuddy->GetGiveState() != GLYNT_BuddyAI_System::GIVE_NONE ||
            pxBuddy->HasFlags(GLYNT_BuddyAI_System::FLAG_HOLDING))
            continue;
        pxBuddy->SetFlags(GLYNT_BuddyAI_System::FLAG_HOLDING);
        if (GLYNT_FreeAI_StateMachine* pxStateMachine = pxFreeAI->GetStateMachine())
            pxStateMachine->EnterBuddyState();
        // A buddy in cover keeps its cover and is not put into guard.
        if (!pxFreeAI->HasFlags(GLYNT_FreeAI_System::FLAG_IN_COVER))
            if (GLYNT_BuddyAI_StateMachine* pxBuddyStates = pxFreeAI->GetBuddyStateMachine())
                pxBuddyStates->EnterGuard(true);
    }
}

void GLYNT_Squad_Commands::UpdateGoTo(GLYNT_Squad& rxSquad)
{
    // Compares this frame's count of walkers with the last one: 3 falling to 2 places the squad
    // again, while 1 falling to 0 does not, since nobody is left on the way.
    if (rxSquad.m_uNumberWithGoTo < rxSquad.m_uPreviousNumberWithGoTo && rxSquad.m_uNumberWithGoTo > 0)
    {
        // One arrived while others still walk: the rest are placed again round where they are now.
        Reissue(rxSquad);
        return;
    }
    if (rxSquad.m_uNumberWithGoTo > 0)
    {
        rxSquad.m_fOrderTime = 0.0f;
        return;
    }
    // Idle time adds up only while nobody has a go-to. It is not reset when the checks below fail,
    // so after 10 seconds they run on every frame until someone walks again.
    rxSquad.m_fOrderTime += Tevra_Timers::GetGameFrameTime();
    if (rxSquad.m_fOrderTime <= FALL_BACK_SECONDS)
        return;
    // Left behind for long, far from the player and with nothing to fight: the squad comes back to him.
    const Tevra_Vector_3 xPlayer = FeetOf(*rxSquad.GetLeader());
    bool bFar = false;
    for (u32 u = 0; u < rxSquad.m_uNumberInSquad; ++u)
    {
        const GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(rxSquad.m_auSquad[u]);
        if (!pxNPC)
            continue;
        // One valid threat on any member keeps the whole squad where it is, whereas one member
        // beyond 30 m is enough to bring everybody back.
        if (GLYNT_FreeAI_System::Of(*pxNPC)->GetThreat().IsValid())
            return;
        if ((FeetOf(*pxNPC) - xPlayer).MagnitudeSquared() > FALL_BACK_DISTANCE_SQUARED)
            bFar = true;
    }
    if (!bFar)
        return;
    GLYNT_BuddyAI_Command xFollow;
    xFollow.m_eCommandType = GLYNT_BUDDYAI_STATE_FOLLOW;
    rxSquad.IssueOrder(xFollow, true);
}

void GLYNT_Squad_Commands::UpdateFollow(GLYNT_Squad& rxSquad)
{
    const Tevra_Vector_3 xPlayer = FeetOf(*rxSquad.GetLeader());
    // Squared distances are never negative, so -1 means that no member was found, and the function
    // then leaves without reissuing.
    f32 fLeast = -1.0f;
    bool bEngaged = false;
    for (u32 u = 0; u < rxSquad.m_uNumberInSquad; ++u)
    {
        const GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(rxSquad.m_auSquad[u]);
        if (!pxNPC)
            continue;
        const f32 fDistance = (FeetOf(*pxNPC) - xPlayer).MagnitudeSquared();
        if (fLeast < 0.0f || fDistance < fLeast)
            fLeast = fDistance;
        const GLYNT_FreeAI_Threat& rxThreat = GLYNT_FreeAI_System::Of(*pxNPC)->GetThreat();
        if (rxThreat.IsValid() && rxThreat.IsSeen())
            bEngaged = true;
    }
    if (fLeast < 0.0f)
        return;
    const f32 fMoved = (xPlayer - rxSquad.m_xLeaderPositionAtOrder).MagnitudeSquared();
    const f32 fClimb = xPlayer.y - rxSquad.m_xLeaderPositionAtOrder.y;
    if (bEngaged)
    {
        // While a member sees its threat, the squad is called back only if everyone has stopped
        // and even the nearest is more than 20 m away.
        if (rxSquad.m_uNumberWithGoTo == 0 && fLeast > 400.0f)
            Reissue(rxSquad);
        return;
    }
    bool bReissue = false;
    if (rxSquad.m_uNumberWithGoTo > 0)
    {
        if (fLeast < 4.0f)
        {
            for (u32 u = 0; u < rxSquad.m_uNumberWithGoTo && u < GLYNT_Squad::MAX_MEMBERS; ++u)
                if ((rxSquad.m_axTargetPosition[u] - xPlayer).MagnitudeSquared() < 4.0f)
                    bReissue = true;
            bReissue = bReissue || fMoved > 4.0f;
        }
        else
            bReissue = fLeast < 16.0f * fMoved;
    }
    else
        bReissue = fLeast > 36.0f;
    // A height change of more than 1.5 m, up or down, reissues the order even when the distances
    // alone would not, as on stairs.
    if (!bReissue && std::fabs(fClimb) > 1.5f)
        bReissue = true;
    if (bReissue)
        Reissue(rxSquad);
}

s32 GLYNT_Squad_Commands::NearestToPlayer(const GLYNT_Squad& rxSquad)
{
    const Tevra_Vector_3 xPlayer = FeetOf(*rxSquad.GetLeader());
    s32 iNearest = -1;
    f32 fNearest = 0.0f;
    for (u32 u = 0; u < rxSquad.m_uNumberInSquad; ++u)
    {
        const GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(rxSquad.m_auSquad[u]);
        if (!pxNPC)
            continue;
        const f32 fDistance = (FeetOf(*pxNPC) - xPlayer).MagnitudeSquared();
        if (iNearest < 0 || fDistance < fNearest)
        {
            iNearest = static_cast<s32>(u);
            fNearest = fDistance;
        }
    }
    // With no member found this falls back to index 0, so the result is always a usable index for
    // a squad that is not empty. Callers must still look the entity up and test it for null.
    return iNearest < 0 ? 0 : iNearest;
}

void GLYNT_Squad_Commands::UpdateHeal(GLYNT_Squad& rxSquad, bool bSquad)
{
    const Tevra_Vector_3 xPlayer = FeetOf(*rxSquad.GetLeader());
    // Once the player is more than 1 m from where he stood at the order, the old targets no longer
    // bring a giver within reach, so the order is planned again before any give is tried.
    if ((xPlayer - rxSquad.m_xLeaderPositionAtOrder).MagnitudeSquared() > HEAL_MOVE_SQUARED)
    {
        const s32 iResult = rxSquad.IssueOrder(rxSquad.m_xCurrentOrder, true);
        if (iResult > GLYNT_Squad::RESULT_APPROXIMATE)
            TEVRA_FAIL(bSquad ? "Heal Team Failed" : "Heal Player Failed");
        return;
    }
    const s32 iNearest = NearestToPlayer(rxSquad);
    GLYNT_ServerEntity_NPC* pxGiver = GLYNT_ServerEntity_NPC::FindEntity(rxSquad.m_auSquad[iNearest]);
    if (!pxGiver)
        return;
    GLYNT_FreeAI_System* pxFreeAI = GLYNT_FreeAI_System::Of(*pxGiver);
    const f32 fDistance = (FeetOf(*pxGiver) - xPlayer).MagnitudeSquared();
    // The distance is tested first, so a line-of-sight check is asked for only when the giver is
    // already close enough.
    if (fDistance < HEAL_REACH_SQUARED && CanSeePlayer(rxSquad, pxGiver->GetGuid()))
    {
        pxFreeAI->GetBuddyAI()->StartGive(bSquad ? GLYNT_BuddyAI_System::GIVE_HEAL_SQUAD
                                                 : GLYNT_BuddyAI_System::GIVE_HEAL_PLAYER);
        // The give now runs in the buddy's own system. Going back to the last movement order keeps
        // the next frame from starting a second give.
        rxSquad.m_xCurrentOrder = rxSquad.m_xLastMoveOrder;
        return;
    }
    if (!pxFreeAI->IsGoToUnderWay())
    {
        // The giver stopped short of the player: it sets off again.
        rxSquad.IssueOrder(rxSquad.m_xCurrentOrder, true);
        return;
    }
    // The wait grows while the giver is over 2 m from the player yet closer to where he stood at
    // the order. With the giver 3 m from that spot and 3.8 m from the player, 9 < 14.44 and the
    // frame time is added. It returns to zero otherwise, and also once both this wait and the
    // player's moving time have passed 4 seconds.
    const f32 fFromOrder = (FeetOf(*pxGiver) - rxSquad.m_xLeaderPositionAtOrder).MagnitudeSquared();
    if (fDistance > 4.0f && fFromOrder < fDistance &&
        !(rxSquad.m_fHealWaitTime > 4.0f && rxSquad.m_fLeaderMovingTime > 4.0f))
        rxSquad.m_fHealWaitTime += Tevra_Timers::GetGameFrameTime();
    else
        rxSquad.m_fHealWaitTime = 0.0f;
}

void GLYNT_Squad_Commands::UpdateGiveAmmo(GLYNT_Squad& rxSquad)
{
    const Tevra_Vector_3 xPlayer = FeetOf(*rxSquad.GetLeader());
    if ((xPlayer - rxSquad.m_xLeaderPositionAtOrder).MagnitudeSquared() > AMMO_MOVE_SQUARED)
    {
        Reissue(rxSquad);
        return;
    }
    const s32 iNearest = NearestToPlayer(rxSquad);
    GLYNT_ServerEntity_NPC* pxGiver = GLYNT_ServerEntity_NPC::FindEntity(rxSquad.m_auSquad[iNearest]);
    if (!pxGiver)
        return;
    // The give may begin while the buddy is still walking, as soon as it is within 10 m and sees
    // the player. Failing either test leaves the order current, so it is tried again next frame.
    if ((FeetOf(*pxGiver) - xPlayer).MagnitudeSquared() < AMMO_REACH_SQUARED &&
        CanSeePlayer(rxSquad, pxGiver->GetGuid()))
    {
        GLYNT_FreeAI_System::Of(*pxGiver)->GetBuddyAI()->StartGive(GLYNT_BuddyAI_System::GIVE_CLIP);
        rxSquad.m_xCurrentOrder = rxSquad.m_xLastMoveOrder;
    }
}

bool GLYNT_Squad_Commands::CanSeePlayer(const GLYNT_Squad& rxSquad, Tevra_Guid uNPC)
{
    // False here means only that no check was granted this frame, not that the view is blocked.
    // Callers must treat it as "not yet" and ask again.
    if (!GLYNT_FreeAI_LOSManager::RequestLOSCheck(uNPC))
        return false;
    const GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(uNPC);
    const GLYNT_ServerEntity_Player* pxPlayer = rxSquad.GetLeader();
    if (!TEVRA_VERIFY(pxNPC, "Unable to find NPC") || !pxPlayer)
        return false;
    Tevra_Vector_3 xFrom = FeetOf(*pxNPC);
    xFrom.y -= EYE_HEIGHT;
    Tevra_Vector_3 xTo = FeetOf(*pxPlayer);
    xTo.y -= EYE_HEIGHT;
    Tevra_Vector_3 xDirection = xTo - xFrom;
    const f32 fLength = xDirection.Normalise();
    // Both points coincide, so there is no direction to test along and nothing can stand between
    // them.
    if (fLength <= 0.0f)
        return true;
    Tevra_LOS_Query xQuery;
    xQuery.SetWithDistance(xFrom, xDirection, uNPC, fLength);
    const Tevra_LOS_Result& rxResult = Tevra_LOS::TestEnvironmentAndEntities(xQuery);
    if (rxResult.m_uEntity == pxPlayer->GetGuid())
        return true;
    // The query ends at the player's position and may finish without touching him, so hitting
    // nothing at all also counts as seeing him. Any other entity or level geometry on the way
    // blocks the view.
    return rxResult.m_uEntity == 0 && !rxResult.m_bLevelHit;
}
