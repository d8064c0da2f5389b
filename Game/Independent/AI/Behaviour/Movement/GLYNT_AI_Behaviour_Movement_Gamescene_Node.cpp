// The gamescene movement behaviour at a standing place, besides moving: the wait condition that lets the actor leave
// a widget, the cover routine by which it steps out towards its target and back, the animation template a widget
// asks it to play, and the widget's one-off special action.
//
// A widget's settings are level data. A value the behaviour cannot act on (an unknown wait type or special action,
// a template of the wrong kind for the widget, a flashbang target that does not exist) is reported once for the
// widget (ReportWidgetFault) rather than asserted at every update, and the behaviour goes on: an unknown wait never
// finishes, an unknown action does nothing, a misplaced template is not placed.

#include "Game/Independent/AI/Behaviour/Movement/GLYNT_AI_Behaviour_Movement_Gamescene.h"

#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Node.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_NodeLink.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_SquadManager.h"
#include "Game/Independent/AI/Movement/GLYNT_AI_Movement.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy_Gamescene.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/Animation/GLYNT_AnimationTemplate_System.h"
#include "Game/Independent/Context/GLYNT_GameContext.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Inventory/GLYNT_ControlledInventory_System.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_NetworkRole.h"
#include "Independent/Core/Tevra_Euler_3.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"

#include <cmath>

namespace
{
// ---- Waits ----
// How a wait type's condition and its timer (the widget's wait time) combine.
enum eWaitRule : u8
{
    WAIT_NEVER,          // only a trigger, a goal or a takedown takes the actor on
    WAIT_TIME,           // the timer runs every frame
    WAIT_AT_ONCE,        // the condition alone; the timer is not touched
    WAIT_OR_TIME,        // the condition, or the timer (which runs every frame)
    WAIT_THEN_TIME,      // the timer runs only on frames on which the condition holds
    WAIT_TIME_THEN,      // the timer runs every frame; once it has run out, the first frame with the condition
};

enum eWaitCondition : u8
{
    CONDITION_NONE,
    CONDITION_ANY_KNOWLEDGE,       // the actor's entry in its squad's knowledge store has a sense link
    CONDITION_CONFIRMED_KNOWLEDGE, // ... a confirmed one
    CONDITION_PLAYER_ATTACHED,     // at least one player rides the actor
    CONDITION_PLAYERS_ATTACHED,    // two players in a co-operative game, else one
    CONDITION_TEMPLATE_FINISHED,   // the widget's template has played to its end
    CONDITION_NO_PLAYER_ATTACHED,
    CONDITION_PANICKING_CIVILIAN,  // the actor is a civilian NPC whose civilian behaviour is 2
    CONDITION_NOBODY_ATTACHED,
    CONDITION_EVERYONE_ABOARD,     // every living player and player's-squad member rides the actor
    CONDITION_ATTACKED_HERE,       // the actor has attacked since it reached the widget
};

struct WaitType
{
    eWaitRule m_eRule;
    eWaitCondition m_eCondition;
};

// By wait type 0-19; any other never finishes.
constexpr WaitType s_axWaitTypes[] = {
    {WAIT_NEVER, CONDITION_NONE},                        // 0
    {WAIT_TIME, CONDITION_NONE},                         // 1
    {WAIT_AT_ONCE, CONDITION_ANY_KNOWLEDGE},             // 2
    {WAIT_AT_ONCE, CONDITION_CONFIRMED_KNOWLEDGE},       // 3
    {WAIT_OR_TIME, CONDITION_ANY_KNOWLEDGE},             // 4
    {WAIT_THEN_TIME, CONDITION_ANY_KNOWLEDGE},           // 5
    {WAIT_TIME_THEN, CONDITION_ANY_KNOWLEDGE},           // 6
    {WAIT_OR_TIME, CONDITION_CONFIRMED_KNOWLEDGE},       // 7
    {WAIT_THEN_TIME, CONDITION_CONFIRMED_KNOWLEDGE},     // 8
    {WAIT_TIME_THEN, CONDITION_CONFIRMED_KNOWLEDGE},     // 9
    {WAIT_THEN_TIME, CONDITION_PLAYER_ATTACHED},         // 10
    {WAIT_THEN_TIME, CONDITION_PLAYERS_ATTACHED},        // 11
    {WAIT_AT_ONCE, CONDITION_TEMPLATE_FINISHED},         // 12
    {WAIT_THEN_TIME, CONDITION_NO_PLAYER_ATTACHED},      // 13
    {WAIT_AT_ONCE, CONDITION_PANICKING_CIVILIAN},        // 14
    {WAIT_OR_TIME, CONDITION_PANICKING_CIVILIAN},        // 15
    {WAIT_THEN_TIME, CONDITION_PANICKING_CIVILIAN},      // 16
    {WAIT_THEN_TIME, CONDITION_NOBODY_ATTACHED},         // 17
    {WAIT_THEN_TIME, CONDITION_EVERYONE_ABOARD},         // 18
    {WAIT_THEN_TIME, CONDITION_ATTACKED_HERE},           // 19
};
constexpr s32 NUM_WAIT_TYPES = static_cast<s32>(sizeof(s_axWaitTypes) / sizeof(s_axWaitTypes[0]));

// ---- Cover ----
constexpr f32 COVER_CHECK_INTERVAL = 1.0f;  // seconds between looks at the target while in cover
constexpr f32 COVER_PAUSE_SECONDS = 3.0f;   // out, and resting, for (1 + U) x this: 3 to 6 s
constexpr f32 RECENTLY_ALERTED = 3.0f;      // an actor alerted this recently rests on in cover
constexpr f32 THREAT_NEAR_SQUARED = 25.0f;  // a target within 5 m is too close to step out at
constexpr f32 THREAT_HEIGHT = 5.0f;         // ... and one more than 5 m above or below too far off
constexpr u32 NUM_COVER_POSITIONS = 3;
// The NPC's action states for stepping out of and back into cover, by cover position.
constexpr u32 s_auStepOutActions[NUM_COVER_POSITIONS] = {31, 32, 33};
constexpr u32 s_auStepBackActions[NUM_COVER_POSITIONS] = {34, 35, 36};
constexpr u32 ACTION_NONE = 0;
// Cover position 2 moves the actor forward through its own forward input; 0 and 1 step sideways.
constexpr u32 COVER_POSITION_FORWARD = 2;
constexpr u32 COVER_POSITION_RIGHT = 1;

// ---- Templates and special actions ----
// Template key kinds (bits 4 to 6 of an entry's flags): what the movement object is asked for while it plays.
enum : u32
{
    KEY_POSE_1 = 1,
    KEY_POSE_2 = 2,
    KEY_LOOK_UP = 3,
    KEY_POSE_ANIMATION = 4,
};
constexpr u32 POSE_STANDARD = 0;
constexpr u32 SPECIAL_ATTACK_FLASHBANG = 3;
// The length below which a moving template's overall displacement has no direction to fit to the link.
constexpr f32 MIN_DISPLACEMENT_SQUARED = 1.0e-6f;

// The faults ReportWidgetFault reports once per widget (bits).
enum : u32
{
    FAULT_WAIT_TYPE = 1u << 0,
    FAULT_SPECIAL_ACTION = 1u << 1,
    FAULT_FLASHBANG_TARGET = 1u << 2,
    FAULT_TEMPLATE = 1u << 3,
    FAULT_TEMPLATE_WIDGET = 1u << 4,
    FAULT_COVER_POSITION = 1u << 5,
};

// A uniform draw in [0, 1) from a draw shifted right by one.
f32 UnitDraw(u32 uDraw)
{
    return static_cast<f32>(uDraw) * (1.0f / 2147483648.0f);
}

// An angle wrapped into (-pi, pi].
f32 WrapAngle(f32 fAngle)
{
    f32 fWrapped = std::remainder(fAngle, Tevra_Maths::TWO_PI);
    if (fWrapped <= -Tevra_Maths::PI)
        fWrapped += Tevra_Maths::TWO_PI;
    return fWrapped;
}

// A moving template is played turned so that its overall displacement points along the link, from the link's
// source widget towards its target: R_link x R_end transposed, R_end looking along the displacement. rxStart is
// the link's start. A template that ends where it began keeps the link's own rotation.
void GetFittedRotation(const GLYNT_AnimationTemplate& rxTemplate, const GLYNT_Gamescene_NodeLink& rxLink,
                       Tevra_Vector_3& rxStart, Tevra_Matrix& rxFitted)
{
    Tevra_Matrix xLink;
    rxLink.GetDirection(rxStart, xLink);
    Tevra_Vector_3 xEnd;
    Tevra_Matrix xEndOrientation;
    rxTemplate.GetMotionTransform(Tevra_Maths::LargeFloat, xEnd, xEndOrientation);
    Tevra_Matrix xEndRotation;
    if (xEnd.x * xEnd.x + xEnd.y * xEnd.y + xEnd.z * xEnd.z > MIN_DISPLACEMENT_SQUARED)
        xEndRotation.FromDirection(xEnd);
    xEndRotation.Transpose();
    xLink.Multiply(xEndRotation, rxFitted);
}

// What the civilians' wait types wait for: a civilian NPC who panics (civilian behaviour 2).
bool IsPanickingCivilian(const GLYNT_ServerEntity_NPC* pxNPC)
{
    return pxNPC && pxNPC->IsCivilian() && pxNPC->GetCivilianBehaviour() == GLYNT_ServerEntity_NPC::CIVILIAN_PANIC;
}

// Every player alive, and every living NPC of a player's squad: those who must have boarded for wait type 18.
u32 CountLivingPlayersAndSquad()
{
    u32 uCount = 0;
    for (Tevra_HashedList<GLYNT_ServerEntity_PhysicalObject>::Iterator xIterator(
             &GLYNT_ServerEntity_PhysicalObject::GetList(), true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_ServerEntity_Actor* pxActor = xIterator.GetCurrent()->AsActor();
        if (pxActor && pxActor->IsPlayer() && pxActor->GetHealth() > 0.0f)
            ++uCount;
    }
    for (Tevra_HashedList<GLYNT_Gamescene_SquadManager>::Iterator xIterator(&GLYNT_Gamescene_SquadManager::GetList(),
                                                                           true);
         !xIterator.Done(); xIterator.Next())
    {
        const GLYNT_Gamescene_SquadManager* pxSquad = xIterator.GetCurrent();
        if (!pxSquad->IsPlayersSquad())
            continue;
        for (u32 u = 0; u < pxSquad->GetNumberMembers(); ++u)
        {
            const GLYNT_ServerEntity_Actor* pxMember = GLYNT_ServerEntity_Actor::FindActor(pxSquad->GetMember(u) + 1);
            if (pxMember && pxMember->GetHealth() > 0.0f)
                ++uCount;
        }
    }
    return uCount;
}

// The time since the actor's inventory last attacked (1e30 never, and for an actor without an AI inventory).
f32 GetTimeSinceAttack(const GLYNT_ServerEntity_Actor* pxActor)
{
    const GLYNT_AIInventory_System* pxInventory =
        pxActor ? dynamic_cast<const GLYNT_AIInventory_System*>(pxActor->GetAIInventory()) : nullptr;
    return pxInventory ? pxInventory->GetTimeSinceAttack() : GLYNT_AIInventory_System::NEVER;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AI_Behaviour_Movement_Gamescene::CheckWaitCondition
//   Every update at a widget until the wait is done. "Time" runs m_fWaitTimer down by the frame's step and is done
//   once it is no longer above 0; the wait type says on which frames it runs and what else may end the wait.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AI_Behaviour_Movement_Gamescene::CheckWaitCondition()
{
    if (HasFlag(FLAG_WAIT_DONE) || !m_pxCurrentNavWidget)
        return;
    const s32 eWaitType = m_pxCurrentNavWidget->GetWaitType();
    if (eWaitType < 0 || eWaitType >= NUM_WAIT_TYPES)
    {
        ReportWidgetFault(FAULT_WAIT_TYPE, "an unknown wait type, which never finishes:", eWaitType);
        return;
    }
    const WaitType& rxWaitType = s_axWaitTypes[eWaitType];
    if (rxWaitType.m_eRule == WAIT_NEVER)
        return;

    bool bCondition = false;
    GLYNT_ServerEntity_Actor* pxActor = GetActor();
    switch (rxWaitType.m_eCondition)
    {
    case CONDITION_NONE: break;
    case CONDITION_ANY_KNOWLEDGE:
    case CONDITION_CONFIRMED_KNOWLEDGE:
    {
        const GLYNT_Gamescene_SquadManager* pxSquad = GetSquadManager();
        const Tevra_Guid uMember = GetAISystem() ? GetAISystem()->GetStartPointGuid() : TEVRA_GUID_UNREGISTERED;
        if (pxSquad && uMember != TEVRA_GUID_UNREGISTERED)
            bCondition = rxWaitType.m_eCondition == CONDITION_ANY_KNOWLEDGE ? pxSquad->HasAnyKnowledge(uMember)
                                                                            : pxSquad->HasConfirmedKnowledge(uMember);
        break;
    }
    case CONDITION_PLAYER_ATTACHED: bCondition = pxActor && pxActor->CountAttachedActors(1, 0) >= 1; break;
    case CONDITION_PLAYERS_ATTACHED:
    {
        const u32 uNeeded = GLYNT_GameContext::GetGameTypeID() == GLYNT_GAME_TYPE_COOP ? 2 : 1;
        bCondition = pxActor && pxActor->CountAttachedActors(1, 0) >= uNeeded;
        break;
    }
    case CONDITION_TEMPLATE_FINISHED: bCondition = m_eAnimationState == ANIMATION_FINISHED; break;
    case CONDITION_NO_PLAYER_ATTACHED: bCondition = pxActor && pxActor->CountAttachedActors(1, 0) == 0; break;
    case CONDITION_PANICKING_CIVILIAN:
        bCondition = IsPanickingCivilian(GetAISystem() ? GetAISystem()->GetOwnerNPC() : nullptr);
        break;
    case CONDITION_NOBODY_ATTACHED: bCondition = pxActor && pxActor->CountAttachedActors(0, 0) == 0; break;
    case CONDITION_EVERYONE_ABOARD:
    {
        const u32 uAboard = pxActor ? pxActor->CountAttachedActors(0, 1) : 0;
        bCondition = uAboard != 0 && uAboard >= CountLivingPlayersAndSquad();
        break;
    }
    case CONDITION_ATTACKED_HERE: bCondition = m_fTimeAtWidget > GetTimeSinceAttack(pxActor); break;
    }

    bool bRunTimer = false;
    switch (rxWaitType.m_eRule)
    {
    case WAIT_NEVER: break;
    case WAIT_TIME: bRunTimer = true; break;
    case WAIT_AT_ONCE:
        if (bCondition)
            SetFlag(FLAG_WAIT_DONE, true);
        break;
    case WAIT_OR_TIME:
        if (bCondition)
            SetFlag(FLAG_WAIT_DONE, true);
        bRunTimer = true;
        break;
    case WAIT_THEN_TIME: bRunTimer = bCondition; break;
    case WAIT_TIME_THEN:
        m_fWaitTimer -= GetFrameTime();
        if (!(m_fWaitTimer > 0.0f) && bCondition)
            SetFlag(FLAG_WAIT_DONE, true);
        break;
    }
    if (bRunTimer)
    {
        m_fWaitTimer -= GetFrameTime();
        if (!(m_fWaitTimer > 0.0f))
            SetFlag(FLAG_WAIT_DONE, true);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AI_Behaviour_Movement_Gamescene::IsClearOfThreat
//   True when there is no reason to step out of cover: the actor is leaving or playing a template, it has no
//   target, or the target is too near, too far above or below, or outside the node's arc.
// ---------------------------------------------------------------------------------------------------------------
bool GLYNT_AI_Behaviour_Movement_Gamescene::IsClearOfThreat() const
{
    if (HasFlag(FLAG_LEAVING))
        return true;
    if (m_eAnimationState == ANIMATION_WAITING || m_eAnimationState == ANIMATION_PLAYING ||
        m_eAnimationState == ANIMATION_PLAYING_MOVEMENT)
        return true;
    const GLYNT_AI_Strategy* pxStrategy = GetParentStrategy();
    if (!pxStrategy || pxStrategy->GetStrategyType() != GLYNT_AI_STRATEGY_GAMESCENE)
        return false;
    const Tevra_Guid uTarget = pxStrategy->GetTargetGuid();
    if (uTarget == TEVRA_GUID_UNREGISTERED)
        return true;
    const GLYNT_ServerEntity_Actor* pxTarget = GLYNT_ServerEntity_Actor::FindActor(uTarget);
    const GLYNT_ServerEntity_Actor* pxActor = GetActor();
    if (!pxTarget || !pxActor)
        return false;

    Tevra_Vector_3 xOwn;
    Tevra_Vector_3 xTarget;
    pxActor->GetPosition(xOwn);
    pxTarget->GetPosition(xTarget);
    const f32 fX = xTarget.x - xOwn.x;
    const f32 fY = xTarget.y - xOwn.y;
    const f32 fZ = xTarget.z - xOwn.z;
    if (fX * fX + fY * fY + fZ * fZ < THREAT_NEAR_SQUARED || Tevra_Maths::Abs(fY) > THREAT_HEIGHT)
        return true;
    const GLYNT_Gamescene_Node* pxNode = GetCurrentNode();
    if (!pxNode)
        return true;
    const f32 fBearing = WrapAngle(std::atan2(fX, fZ) - pxNode->GetOrientation().y);
    const bool bInArc = (fBearing > 0.0f && fBearing <= pxNode->GetArcPositive()) ||
                        (fBearing <= 0.0f && -fBearing <= pxNode->GetArcNegative());
    return !bInArc;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AI_Behaviour_Movement_Gamescene::UpdateCover
//   The cover cycle at a node: watch (0), step out (1), stay out (2), step back (3), rest (4), watch again. The
//   amount out of cover then moves the actor: sideways for positions 0 and 1, forward input for position 2.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AI_Behaviour_Movement_Gamescene::UpdateCover()
{
    const f32 fStep = GetFrameTime();
    const GLYNT_AI_Strategy* pxStrategy = GetParentStrategy();
    const bool bReloading = pxStrategy && pxStrategy->GetStrategyType() == GLYNT_AI_STRATEGY_GAMESCENE &&
                            pxStrategy->GetState() == GLYNT_AI_Strategy_Gamescene::STATE_RELOAD;
    switch (m_eCoverState)
    {
    case COVER_WATCHING:
        m_fCoverTimer -= fStep;
        if (m_fCoverTimer < 0.0f)
        {
            m_fCoverTimer = COVER_CHECK_INTERVAL;
            if (!IsClearOfThreat())
                ChooseCover();
        }
        break;
    case COVER_STEPPING_OUT:
        if (bReloading || IsClearOfThreat())
        {
            SetCoverState(COVER_STEPPING_BACK);
            break;
        }
        m_fCoverAmount += fStep;
        if (m_fCoverAmount >= 1.0f)
            SetCoverState(COVER_OUT);
        break;
    case COVER_OUT:
        m_fCoverTimer -= fStep;
        if (m_fCoverTimer < 0.0f || bReloading || IsClearOfThreat())
            SetCoverState(COVER_STEPPING_BACK);
        break;
    case COVER_STEPPING_BACK:
        m_fCoverAmount -= fStep;
        if (m_fCoverAmount <= 0.0f)
            SetCoverState(COVER_RESTING);
        break;
    case COVER_RESTING:
    {
        if (IsClearOfThreat())
            SetCoverState(COVER_WATCHING);
        const GLYNT_AI_System* pxSystem = GetAISystem();
        if (pxSystem && pxSystem->GetTimeSinceAlerted() < RECENTLY_ALERTED)
        {
            m_fCoverTimer = (1.0f + UnitDraw(RandomDraw())) * COVER_PAUSE_SECONDS;
        }
        else
        {
            m_fCoverTimer -= fStep;
            if (m_fCoverTimer < 0.0f && !bReloading && !IsClearOfThreat())
                ChooseCover();
        }
        break;
    }
    default: TEVRA_FAIL("Unhandled cover state"); break;
    }

    GLYNT_AI_Movement* pxMovement = GetMovement();
    if (!(m_fCoverAmount > 0.0f) || !pxMovement)
        return;
    if (m_uCoverIndex == COVER_POSITION_FORWARD)
    {
        pxMovement->SetRequestedSpeed(m_fCoverAmount);
        return;
    }
    const Tevra_Matrix xOrientation = pxMovement->GetOrientation();
    const f32 fSide = m_uCoverIndex == COVER_POSITION_RIGHT ? m_fCoverAmount : -m_fCoverAmount;
    Tevra_Vector_3 xPosition = pxMovement->GetPosition();
    xPosition.x += xOrientation.Get(0, 0) * fSide;
    xPosition.y += xOrientation.Get(1, 0) * fSide;
    xPosition.z += xOrientation.Get(2, 0) * fSide;
    pxMovement->MoveTo(xPosition);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AI_Behaviour_Movement_Gamescene::SetCoverState
//   Enters a cover state: its amount and timer, and the NPC's action for stepping out or back.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AI_Behaviour_Movement_Gamescene::SetCoverState(u32 eCoverState)
{
    m_eCoverState = eCoverState;
    GLYNT_AI_Movement* pxMovement = GetMovement();
    if (pxMovement)
        pxMovement->SetOnLink(false);
    GLYNT_AI_System* pxSystem = GetAISystem();
    GLYNT_ServerEntity_NPC* pxNPC = pxSystem ? pxSystem->GetOwnerNPC() : nullptr;
    // A cover position outside the table comes from a saved game; the actor then steps without an action.
    const bool bKnownPosition = m_uCoverIndex < NUM_COVER_POSITIONS;
    switch (eCoverState)
    {
    case COVER_WATCHING:
        m_fCoverAmount = 0.0f;
        m_fCoverTimer = COVER_CHECK_INTERVAL;
        if (pxNPC)
            pxNPC->SetActionRequest(ACTION_NONE);
        break;
    case COVER_STEPPING_OUT:
        m_fCoverAmount = 0.0f;
        m_fCoverTimer = 0.0f;
        if (pxNPC && bKnownPosition)
            pxNPC->SetActionRequest(s_auStepOutActions[m_uCoverIndex]);
        break;
    case COVER_OUT:
        m_fCoverAmount = 1.0f;
        m_fCoverTimer = (1.0f + UnitDraw(RandomDraw())) * COVER_PAUSE_SECONDS;
        if (pxMovement)
            pxMovement->SetOnLink(true);
        break;
    case COVER_STEPPING_BACK:
        m_fCoverTimer = 0.0f;
        if (pxNPC && bKnownPosition)
            pxNPC->SetActionRequest(s_auStepBackActions[m_uCoverIndex]);
        break;
    case COVER_RESTING:
        m_fCoverAmount = 0.0f;
        m_fCoverTimer = (1.0f + UnitDraw(RandomDraw())) * COVER_PAUSE_SECONDS;
        break;
    default: TEVRA_FAIL("Unhandled cover state"); break;
    }
    if (!bKnownPosition && (eCoverState == COVER_STEPPING_OUT || eCoverState == COVER_STEPPING_BACK))
        ReportWidgetFault(FAULT_COVER_POSITION, "an unknown cover position:", static_cast<s32>(m_uCoverIndex));
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AI_Behaviour_Movement_Gamescene::ChooseCover
//   Steps out at one of the node's cover positions that the widget offers. With both standing and crouching ones
//   on offer the posture is drawn first, in proportion to their numbers; then a position of that posture.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AI_Behaviour_Movement_Gamescene::ChooseCover()
{
    const GLYNT_Gamescene_Node* pxNode = GetCurrentNode();
    if (!pxNode)
        return;
    const u32 uWidgetFlags = pxNode->GetNavWidgetFlags();
    const u32 uNodeFlags = pxNode->GetNodeFlags();
    u32 auStandCovers[2] = {};
    u32 uNumberStandCovers = 0;
    if (uWidgetFlags & GLYNT_Gamescene_NavWidget::FLAG_STAND_COVER)
    {
        if (uNodeFlags & GLYNT_Gamescene_Node::FLAG_STAND_COVER_0)
            auStandCovers[uNumberStandCovers++] = 0;
        if (uNodeFlags & GLYNT_Gamescene_Node::FLAG_STAND_COVER_1)
            auStandCovers[uNumberStandCovers++] = 1;
    }
    u32 auCrouchCovers[3] = {};
    u32 uNumberCrouchCovers = 0;
    if (uWidgetFlags & GLYNT_Gamescene_NavWidget::FLAG_CROUCH_COVER)
    {
        if (uNodeFlags & GLYNT_Gamescene_Node::FLAG_CROUCH_COVER_0)
            auCrouchCovers[uNumberCrouchCovers++] = 0;
        if (uNodeFlags & GLYNT_Gamescene_Node::FLAG_CROUCH_COVER_1)
            auCrouchCovers[uNumberCrouchCovers++] = 1;
        if (uNodeFlags & GLYNT_Gamescene_Node::FLAG_CROUCH_COVER_2)
            auCrouchCovers[uNumberCrouchCovers++] = 2;
    }
    if (uNumberStandCovers == 0 && uNumberCrouchCovers == 0)
        return;
    if (uNumberStandCovers != 0 && uNumberCrouchCovers != 0)
    {
        const bool bStand = RandomDraw() % (uNumberStandCovers + uNumberCrouchCovers) >= uNumberCrouchCovers;
        if (GLYNT_AI_Movement* pxMovement = GetMovement())
            pxMovement->SetCrouched(!bStand);
        if (bStand)
            uNumberCrouchCovers = 0;
        else
            uNumberStandCovers = 0;
    }
    const u32* puCovers = uNumberStandCovers != 0 ? auStandCovers : auCrouchCovers;
    const u32 uNumberCovers = uNumberStandCovers != 0 ? uNumberStandCovers : uNumberCrouchCovers;
    m_uCoverIndex = puCovers[RandomDraw() % uNumberCovers];
    SetCoverState(COVER_STEPPING_OUT);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AI_Behaviour_Movement_Gamescene::StartAnimationTemplate
//   On entering a widget: its template becomes current and starts now, or half a second ahead in network play so
//   that the placement reaches the other machines before it begins.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AI_Behaviour_Movement_Gamescene::StartAnimationTemplate(s32 iTemplateId)
{
    // -1 names none.
    GLYNT_AnimationTemplate* pxTemplate =
        iTemplateId >= 0 ? GLYNT_AnimationTemplate_System::FindTemplate(iTemplateId) : nullptr;
    if (!pxTemplate && iTemplateId >= 0)
        ReportWidgetFault(FAULT_TEMPLATE, "an animation template that does not exist:", iTemplateId);
    if (pxTemplate && pxTemplate->m_eTemplateType > GLYNT_ATT_MOVEMENT)
    {
        // Fidget sets are chosen from by standing actors; a widget cannot play one through.
        ReportWidgetFault(FAULT_TEMPLATE, "an animation template of a kind it cannot play:", iTemplateId);
        pxTemplate = nullptr;
    }
    if (!pxTemplate)
    {
        StopAnimationTemplate();
        m_pxCurrentAnimationTemplate = nullptr;
        m_eAnimationState = ANIMATION_NONE;
        return;
    }

    m_pxCurrentAnimationTemplate = pxTemplate;
    const f32 fClock = GLYNT_AnimationTemplate_System::GetAnimationTime();
    if (GLYNT_NetworkRole::IsExternalNetworkActive())
    {
        m_eAnimationState = ANIMATION_WAITING;
        m_fAnimationStartTime = fClock + NETWORK_TEMPLATE_LEAD;
    }
    else
    {
        m_eAnimationState =
            pxTemplate->m_eTemplateType == GLYNT_ATT_MOVEMENT ? ANIMATION_PLAYING_MOVEMENT : ANIMATION_PLAYING;
        m_fAnimationStartTime = fClock;
    }
    SendTemplatePlacement();
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AI_Behaviour_Movement_Gamescene::UpdateAnimationTemplate
//   The template step. A template started ahead begins to play at the next step, with negative times until its
//   start time; it begins then however late that step comes, so that a long frame cannot leave it waiting for
//   ever (and the actor held with it).
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AI_Behaviour_Movement_Gamescene::UpdateAnimationTemplate()
{
    // A saved game may name a template this one lacks: the actor then plays none.
    if (!m_pxCurrentAnimationTemplate && (m_eAnimationState == ANIMATION_WAITING ||
                                          m_eAnimationState == ANIMATION_PLAYING ||
                                          m_eAnimationState == ANIMATION_PLAYING_MOVEMENT))
        m_eAnimationState = ANIMATION_NONE;
    switch (m_eAnimationState)
    {
    case ANIMATION_WAITING:
        m_eAnimationState = m_pxCurrentAnimationTemplate->m_eTemplateType == GLYNT_ATT_MOVEMENT
                                ? ANIMATION_PLAYING_MOVEMENT
                                : ANIMATION_PLAYING;
        break;
    case ANIMATION_PLAYING:
    case ANIMATION_PLAYING_MOVEMENT: PlayAnimationTemplate(); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AI_Behaviour_Movement_Gamescene::SendTemplatePlacement
//   Tells the actor entity which template to show, where and from when: at a standing place its position and
//   yaw; on a link the link's start and the direction to its target (a moving template turned to fit it).
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AI_Behaviour_Movement_Gamescene::SendTemplatePlacement()
{
    GLYNT_ServerEntity_Actor* pxActor = GetActor();
    if (!TEVRA_VERIFY(pxActor, "pxActor") || !TEVRA_VERIFY(m_pxCurrentAnimationTemplate, "Sanity check") ||
        !m_pxCurrentNavWidget)
        return;
    GLYNT_AnimSequenceRecord xPlacement;
    Tevra_Vector_3 xPosition;
    f32 fYaw = 0.0f;
    const GLYNT_Gamescene_Node* pxNode = GetCurrentNode();
    const GLYNT_Gamescene_NodeLink* pxLink = GetCurrentLink();
    switch (m_pxCurrentAnimationTemplate->m_eTemplateType)
    {
    case GLYNT_ATT_STATIC:
        if (!pxNode)
        {
            ReportWidgetFault(FAULT_TEMPLATE_WIDGET, "a standing animation template on a link:",
                              m_pxCurrentAnimationTemplate->m_iTemplateID);
            return;
        }
        xPosition = pxNode->GetPosition();
        fYaw = pxNode->GetOrientation().y;
        break;
    case GLYNT_ATT_LOOPINGMOVEMENT:
    case GLYNT_ATT_MOVEMENT:
    {
        if (!pxLink)
        {
            ReportWidgetFault(FAULT_TEMPLATE_WIDGET, "a moving animation template at a standing place:",
                              m_pxCurrentAnimationTemplate->m_iTemplateID);
            return;
        }
        Tevra_Matrix xRotation;
        if (m_pxCurrentAnimationTemplate->m_eTemplateType == GLYNT_ATT_MOVEMENT)
            GetFittedRotation(*m_pxCurrentAnimationTemplate, *pxLink, xPosition, xRotation);
        else
            pxLink->GetDirection(xPosition, xRotation);
        fYaw = Tevra_Maths::AnglesOf(xRotation).y;
        break;
    }
    default: return;
    }
    xPlacement.m_fX = xPosition.x;
    xPlacement.m_fY = xPosition.y;
    xPlacement.m_fZ = xPosition.z;
    xPlacement.m_fYaw = fYaw;
    xPlacement.m_uSequenceID = static_cast<u32>(m_pxCurrentAnimationTemplate->m_iTemplateID);
    xPlacement.m_fStartTime = m_fAnimationStartTime;
    pxActor->SetAnimationSequence(xPlacement);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AI_Behaviour_Movement_Gamescene::PlayAnimationTemplate
//   One step of a playing template: the key in force asks the movement object for its pose; a standing template
//   holds the widget's yaw, a moving one carries the actor along its root motion, fitted to the link.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AI_Behaviour_Movement_Gamescene::PlayAnimationTemplate()
{
    if (!TEVRA_VERIFY(m_pxCurrentAnimationTemplate, "Sanity check"))
        return;
    const GLYNT_AnimationTemplate& rxTemplate = *m_pxCurrentAnimationTemplate;
    const f32 fElapsed = GLYNT_AnimationTemplate_System::GetAnimationTime() - m_fAnimationStartTime;
    GLYNT_AI_Movement* pxMovement = GetMovement();
    const GLYNT_AnimationTemplateEntry* pxKey = rxTemplate.GetEntryAtTime(fElapsed);
    if (pxKey && pxMovement)
    {
        pxMovement->SetPoseScale(pxKey->m_fRate);
        switch (pxKey->GetActionCode())
        {
        case KEY_POSE_1: pxMovement->SetPose(1); break;
        case KEY_POSE_2: pxMovement->SetPose(2); break;
        case KEY_LOOK_UP: pxMovement->SetLookUpPose(); break;
        case KEY_POSE_ANIMATION: pxMovement->SetPoseAnimation(pxKey->m_uActionParameter); break;
        default: pxMovement->SetPose(POSE_STANDARD); break;
        }
    }
    else if (!pxKey)
    {
        FinishAnimationTemplate();
    }
    if (!pxMovement)
        return;

    switch (rxTemplate.m_eTemplateType)
    {
    case GLYNT_ATT_STATIC:
        if (const GLYNT_Gamescene_Node* pxNode = GetCurrentNode())
            pxMovement->SetOrientationMatrix(
                Tevra_Maths::MatrixOf(Tevra_Euler_3(0.0f, pxNode->GetOrientation().y, 0.0f)));
        else
            ReportWidgetFault(FAULT_TEMPLATE_WIDGET, "a standing animation template on a link:",
                              rxTemplate.m_iTemplateID);
        break;
    case GLYNT_ATT_MOVEMENT:
    {
        const GLYNT_Gamescene_NodeLink* pxLink = GetCurrentLink();
        if (!pxLink)
        {
            ReportWidgetFault(FAULT_TEMPLATE_WIDGET, "a moving animation template at a standing place:",
                              rxTemplate.m_iTemplateID);
            break;
        }
        Tevra_Vector_3 xStart;
        Tevra_Matrix xFitted;
        GetFittedRotation(rxTemplate, *pxLink, xStart, xFitted);
        Tevra_Vector_3 xOffset;
        Tevra_Matrix xTemplateOrientation;
        rxTemplate.GetMotionTransform(fElapsed, xOffset, xTemplateOrientation);
        Tevra_Matrix xOrientation;
        xFitted.Multiply(xTemplateOrientation, xOrientation);
        pxMovement->MoveTo(xStart + xFitted.Transform(xOffset));
        pxMovement->SetOrientationMatrix(xOrientation);
        break;
    }
    default: break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AI_Behaviour_Movement_Gamescene::FinishAnimationTemplate
//   The template's keys have run out: it stays current, finished (a moving one ends its link at the next step).
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AI_Behaviour_Movement_Gamescene::FinishAnimationTemplate()
{
    StopAnimationTemplate();
    if (!TEVRA_VERIFY(m_pxCurrentAnimationTemplate, "Sanity check"))
        return;
    m_eAnimationState = m_pxCurrentAnimationTemplate->m_eTemplateType == GLYNT_ATT_MOVEMENT
                            ? ANIMATION_MOVEMENT_FINISHED
                            : ANIMATION_FINISHED;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AI_Behaviour_Movement_Gamescene::StopAnimationTemplate
//   The movement object drops the template's pose and the actor shows no template.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AI_Behaviour_Movement_Gamescene::StopAnimationTemplate()
{
    if (GLYNT_AI_Movement* pxMovement = GetMovement())
    {
        pxMovement->ClearPose();
        pxMovement->SetPoseScale(1.0f);
    }
    GLYNT_ServerEntity_Actor* pxActor = GetActor();
    if (!TEVRA_VERIFY(pxActor, "pxActor"))
        return;
    GLYNT_AnimSequenceRecord xNone = pxActor->GetAnimationSequence();
    xNone.m_uSequenceID = GLYNT_ANIMATION_SEQUENCE_ID_NONE;
    pxActor->SetAnimationSequence(xNone);
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AI_Behaviour_Movement_Gamescene::DoSpecialAction
//   The widget's one-off action, at every node update until it is done. A flashbang goes to the actor's strategy
//   as a special attack at the target widget.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AI_Behaviour_Movement_Gamescene::DoSpecialAction()
{
    if (HasFlag(FLAG_SPECIAL_ACTION_DONE) || !m_pxCurrentNavWidget)
        return;
    const s32 eSpecialAction = m_pxCurrentNavWidget->GetSpecialAction();
    switch (eSpecialAction)
    {
    case GLYNT_Gamescene_NavWidget::SPECIAL_ACTION_NONE: break;
    case GLYNT_Gamescene_NavWidget::SPECIAL_ACTION_FLASHBANG:
    {
        const Tevra_Guid uTarget = m_pxCurrentNavWidget->GetSpecialActionTarget();
        const GLYNT_Gamescene_Widget* pxTarget = GLYNT_Gamescene_Widget::FindEntity(uTarget);
        GLYNT_AI_System* pxSystem = GetAISystem();
        if (!pxTarget)
        {
            // Tried again at the next update: the target may yet be made.
            ReportWidgetFault(FAULT_FLASHBANG_TARGET, "a flashbang target that does not exist:",
                              static_cast<s32>(uTarget));
            break;
        }
        if (!pxSystem)
            break;
        GLYNT_AI_Message xMessage(GLYNT_AI_MESSAGE_SPECIAL_ATTACK, SPECIAL_ATTACK_FLASHBANG);
        xMessage.SetFloat(2, pxTarget->GetPosition().x);
        xMessage.SetFloat(3, pxTarget->GetPosition().y);
        xMessage.SetFloat(4, pxTarget->GetPosition().z);
        xMessage.SetWord(5, TEVRA_GUID_UNREGISTERED);
        pxSystem->HandleMessage(xMessage);
        SetFlag(FLAG_SPECIAL_ACTION_DONE, true);
        break;
    }
    // Bazooka shots at a shot target are the firing NPC's own (its start point names the target).
    case GLYNT_Gamescene_NavWidget::SPECIAL_ACTION_BAZOOKA: break;
    default: ReportWidgetFault(FAULT_SPECIAL_ACTION, "an unknown special action:", eSpecialAction); break;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AI_Behaviour_Movement_Gamescene::ReportWidgetFault
//   Level data of the current widget that the behaviour cannot act on, reported once for the widget: the same
//   fault would otherwise be reported at every update for as long as the actor stays there.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AI_Behaviour_Movement_Gamescene::ReportWidgetFault(u32 uFault, const char* pcWhat, s32 iValue)
{
    const Tevra_Guid uWidget = m_pxCurrentNavWidget ? m_pxCurrentNavWidget->GetGuid() : TEVRA_GUID_UNREGISTERED;
    if (uWidget != m_uReportedWidgetGuid)
    {
        m_uReportedWidgetGuid = uWidget;
        m_uReportedWidgetFaults = 0;
    }
    if (m_uReportedWidgetFaults & uFault)
        return;
    m_uReportedWidgetFaults |= uFault;
    Tevra_InputRefusal::Report("Gamescene widget %u has %s %d", static_cast<u32>(uWidget), pcWhat, iValue);
}
