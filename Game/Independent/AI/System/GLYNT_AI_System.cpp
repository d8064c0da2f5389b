/*
 * Runs one actor's AI as a machine of top-level states. Process initialises on first use, lets
 * Update run the current state and then moves the actor while it is in the gamescene state. The
 * system owns the senses, the strategy and the movement object; free AI belongs to the NPC and is
 * only driven from here. States change either directly inside Update or through m_ePendingState,
 * which Update carries out at its end, and LeaveState clears up the old state first. Save and Load
 * must agree on which parts exist in which state.
 */
#include "Game/Independent/AI/System/GLYNT_AI_System.h"

#include "Game/Independent/AI/BuddyAI/GLYNT_BuddyAI_System.h"
#include "Game/Independent/AI/Behaviour/Movement/GLYNT_AI_Behaviour_Movement_Gamescene.h"
#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_System.h"
#include "Game/Independent/AI/FreeAI/Movement/GLYNT_FreeAI_MovementSystem.h"
#include "Game/Independent/AI/FreeAI/StateMachine/GLYNT_FreeAI_StateMachine.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_NavWidget.h"
#include "Game/Independent/AI/Movement/GLYNT_AI_Movement.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SensesSystem.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy.h"
#include "Game/Independent/AI/System/GLYNT_AI_SquadManagerLink.h"
#include "Game/Independent/Entity/Actor/GLYNT_ActorHooks.h"
#include "Game/Independent/Entity/Actor/Human/NPC/GLYNT_ServerEntity_NPC.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_EntityClass.h"
#include "Game/Independent/Rules/GLYNT_Teams.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Stream.h"
#include "Independent/Console/Tevra_CommandConsole.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamic_Object.h"
#include "Independent/Dynamics/Tevra_Dynamics_System.h"
#include "Independent/Entity/Tevra_EntityRecord.h"
#include "Independent/Network/Tevra_NetTransport_System.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

namespace
{
// The helicopter kind whose strategy is the little bird's.
constexpr s32 HELICOPTER_KIND_LITTLE_BIRD = 2;

// A null actor counts as no NPC, so an owner that was not found needs no test of its own.
bool IsNPC(const GLYNT_ServerEntity_Actor* pxActor)
{
    return pxActor && pxActor->GetClassification() == GLYNTEntityClass_NPC;
}

// Whether an NPC gets the civilian strategy. The AI inventory's weapon comes and goes (a weapon being drawn, a
// restored NPC armed only once the whole level is back), but the strategy kind decides the layout of the AI's saved
// words: the server inventory, read from a record before the AI's words, decides for an NPC that has one.
bool IsCivilianNPC(const GLYNT_ServerEntity_NPC& rxNPC)
{
    const GLYNT_ActorInventory* pxInventory = rxNPC.GetServerInventory();
    // Without a server inventory, or on the neutral team, the NPC's own answer counts. Otherwise
    // empty hands alone make a civilian, so an NPC on another team that holds a weapon in its
    // server inventory gets the gamescene strategy.
    if (!pxInventory || rxNPC.GetTeam() == GLYNT_TEAM_NEUTRAL)
        return rxNPC.IsCivilian();
    return pxInventory->GetHeldWeaponType() == GLYNT_WEAPON_EMPTYHANDS;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------------------------------
GLYNT_AI_System::GLYNT_AI_System(Tevra_Guid uOwnerGuid)
{
    Construct(uOwnerGuid);
}

GLYNT_AI_System::GLYNT_AI_System(Tevra_Guid uOwnerGuid, Tevra_Guid uSquadManagerGuid, Tevra_Guid uStartPointGuid)
{
    // The two guids are only stored here. Initialise looks them up later, when the entities they
    // name can be expected to exist.
    Construct(uOwnerGuid);
    m_uSquadManagerGuid = uSquadManagerGuid;
    m_uStartPointGuid = uStartPointGuid;
}

void GLYNT_AI_System::Construct(Tevra_Guid uOwnerGuid)
{
    m_uOwnerGuid = uOwnerGuid;
    // The actor makes its AI in its own constructor, after it joined the entity lists.
    m_pxOwner = GLYNT_ServerEntity_Actor::FindActor(uOwnerGuid);
    TEVRA_ASSERT(m_pxOwner, "Owner does not exist");
}

GLYNT_AI_System::~GLYNT_AI_System()
{
    // These three parts are owned by the system. The owner and the squad manager are merely
    // pointed at and must not be deleted here.
    TEVRA_DELETE(m_pxSenses);
    TEVRA_DELETE(m_pxStrategy);
    TEVRA_DELETE(m_pxMovement);
}

GLYNT_ActorAI* GLYNT_AI_System::Create(Tevra_Guid uActor, Tevra_Guid uSquadManager, Tevra_Guid uStartPoint)
{
    // Guids below FIRST_AI_GUID and the unregistered guid get no AI, so the caller must be ready
    // for null.
    if (uActor < FIRST_AI_GUID || uActor == TEVRA_GUID_UNREGISTERED)
        return nullptr;
    // The actor frees its AI with delete.
    return new GLYNT_AI_System(uActor, uSquadManager, uStartPoint);
}

GLYNT_AI_System* GLYNT_AI_System::Of(const GLYNT_ServerEntity_Actor& rxActor)
{
    // Gives null both for an actor without an AI and for one whose AI is of another class.
    return dynamic_cast<GLYNT_AI_System*>(rxActor.GetAISystem());
}

void GLYNT_AI_System::RegisterConsoleVariables()
{
    Tevra_CommandConsole::AddVarBool(u"AIUpdate", GLYNT_ServerEntity_Actor::GetAIUpdateSwitch(), 0, 0);
}

GLYNT_ServerEntity_NPC* GLYNT_AI_System::GetOwnerNPC() const
{
    // Null means that the owner is missing or is no NPC; the free-AI paths below rely on this to
    // turn other actors away.
    return IsNPC(m_pxOwner) ? dynamic_cast<GLYNT_ServerEntity_NPC*>(m_pxOwner) : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AI_System::Initialise
//   Once all entities of the level exist (the owner's first AI frame when nobody called it before): the start
//   point and the squad manager are looked up, the senses made, and a fresh system enters the gamescene state.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AI_System::Initialise()
{
    if (m_bInitialised)
        return;
    // Set before the work starts, so a call that comes back here during the set-up returns at once
    // instead of making the parts twice.
    m_bInitialised = true;

    // The guids may come from a saved game: a start point or squad manager that is not there is said, and the AI
    // goes on without it.
    if (m_uStartPointGuid != TEVRA_GUID_UNREGISTERED)
    {
        GLYNT_StartPointInfo xInfo;
        const auto pfnGetStartPoint = GLYNT_Actor_Hooks::Get().pfnGetStartPoint;
        // Only the yes or no of the hook matters, and xInfo is dropped. Where no hook is installed
        // the start point goes unchecked and nothing is logged.
        if (pfnGetStartPoint && !pfnGetStartPoint(m_uStartPointGuid, xInfo))
            Tevra_NetTransport_System::LogRemote("AI of actor %u: start point %u does not exist",
                                                 static_cast<unsigned>(m_uOwnerGuid),
                                                 static_cast<unsigned>(m_uStartPointGuid));
    }
    m_pxSquadManager = GLYNT_AI_SquadManagerLink::Find(m_uSquadManagerGuid);
    if (!m_pxSquadManager && m_uSquadManagerGuid != TEVRA_GUID_UNREGISTERED)
        Tevra_NetTransport_System::LogRemote("AI of actor %u: squad manager %u does not exist",
                                             static_cast<unsigned>(m_uOwnerGuid),
                                             static_cast<unsigned>(m_uSquadManagerGuid));

    TEVRA_ASSERT(!m_pxSenses, "This should be NULL");
    // The senses are made for loaded systems as well as fresh ones, since Load does not make them.
    // Without an owner there are none.
    if (!m_pxSenses && m_pxOwner)
        m_pxSenses = TEVRA_NEW GLYNT_AI_SensesSystem(this, m_uOwnerGuid);

    // A loaded system has normally left the NONE state already and keeps the strategy that Load
    // filled. Making another one here would throw the restored data away.
    if (m_eCurrentTopLevelState == GLYNT_AI_TOPLEVEL_STATE_NONE)
    {
        LeaveState(GLYNT_AI_TOPLEVEL_STATE_NONE);
        m_eCurrentTopLevelState = GLYNT_AI_TOPLEVEL_STATE_GAMESCENE;
        CreateStrategy();
    }
    // Load may have made and filled the movement object before this first frame, so it is made
    // only where it is still missing.
    if (!m_pxMovement)
        CreateMovement();
    // Comes last, when the senses and the movement object have been made, and reaches a restored
    // strategy as well as a new one.
    if (m_pxStrategy)
        m_pxStrategy->OnInitialise();
}

// ---------------------------------------------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AI_System::Process(GLYNT_WeaponControlData* /*pxControl*/)
{
    Process();
}

void GLYNT_AI_System::Process()
{
    if (!m_bInitialised)
        Initialise();
    // Update goes first so that the movement below follows what the strategy decided in this
    // frame. The state is tested after it because Update may just have left the gamescene state,
    // and then the movement object must rest.
    Update();
    if (m_eCurrentTopLevelState == GLYNT_AI_TOPLEVEL_STATE_GAMESCENE && m_pxMovement)
        m_pxMovement->Update();
    // The time stops growing once it reaches NEVER, so an actor that was not alerted stays at that
    // mark instead of counting on.
    if (m_fTimeSinceAlerted < NEVER)
        m_fTimeSinceAlerted += Tevra_Timers::GetGameFrameTime();
}

void GLYNT_AI_System::Update()
{
    switch (m_eCurrentTopLevelState)
    {
    case GLYNT_AI_TOPLEVEL_STATE_NONE:
        // The pending state is taken up at the end of this same Update, so the strategy exists
        // from now on but first thinks in the next frame.
        m_ePendingState = GLYNT_AI_TOPLEVEL_STATE_GAMESCENE;
        break;
    case GLYNT_AI_TOPLEVEL_STATE_UNUSED:
    case GLYNT_AI_TOPLEVEL_STATE_OFF:
        break;
    case GLYNT_AI_TOPLEVEL_STATE_GAMESCENE:
        // The senses come before the strategy, so that it thinks with what was sensed in this
        // frame.
        UpdateSenses();
        if (!m_pxStrategy)
        {
            // No strategy serves this actor: the AI stops here, said once, instead of running a state that has
            // nothing to run.
            TurnOffWithoutStrategy();
            break;
        }
        // The strategy must not delete itself while it updates. It raises a flag instead, and the
        // system deletes it below once the call has returned; m_pxStrategy is null from then on.
        m_pxStrategy->Update(Tevra_Timers::GetGameFrameTime());
        // The strategy's call for free AI is answered at once, not at the end of the frame.
        if ((m_pxStrategy->GetStrategyFlags() & GLYNT_AI_Strategy::FLAG_FREE_AI_REQUEST) != 0)
        {
            LeaveState(GLYNT_AI_TOPLEVEL_STATE_GAMESCENE);
            m_eCurrentTopLevelState = GLYNT_AI_TOPLEVEL_STATE_WAIT_TO_STAND;
            CreateFreeAISystem();
        }
        break;
    case GLYNT_AI_TOPLEVEL_STATE_FREEAI:
        if (GLYNT_ServerEntity_NPC* pxNPC = GetOwnerNPC())
        {
            if (GLYNT_NPCFreeAI* pxFreeAI = pxNPC->GetFreeAI())
                pxFreeAI->Update();
        }
        else
            TEVRA_FAIL("Free AI system is just for NPCs!");
        break;
    case GLYNT_AI_TOPLEVEL_STATE_RETURN_TO_GAMESCENE:
        // This state lasts for one update. Leaving it gives the NPC its gamescene body back, and
        // CreateStrategy then keeps the strategy that was made when the state was entered, so what
        // OnFreeAIEnded told it is not lost.
        UpdateSenses();
        LeaveState(GLYNT_AI_TOPLEVEL_STATE_RETURN_TO_GAMESCENE);
        m_eCurrentTopLevelState = GLYNT_AI_TOPLEVEL_STATE_GAMESCENE;
        CreateStrategy();
        break;
    case GLYNT_AI_TOPLEVEL_STATE_WAIT_TO_STAND:
        WaitToStand();
        break;
    default:
        TEVRA_FAIL("Unhandled state");
        break;
    }

    if (m_ePendingState != GLYNT_AI_TOPLEVEL_STATE_NONE)
    {
        TEVRA_ASSERT(m_eCurrentTopLevelState != m_ePendingState, "Shouldn't change to same state!");
        const GLYNT_AI_TopLevelState ePending = m_ePendingState;
        // Cleared before ChangeState runs, so a change requested while the new state is being
        // entered stays pending for the next update instead of being wiped.
        m_ePendingState = GLYNT_AI_TOPLEVEL_STATE_NONE;
        if (ePending != m_eCurrentTopLevelState)
            ChangeState(ePending);
    }
}

void GLYNT_AI_System::UpdateSenses()
{
    if (!TEVRA_VERIFY(m_pxSenses, "Need senses in this state"))
        return;
    m_pxSenses->Update(Tevra_Timers::GetGameFrameTime());
}

void GLYNT_AI_System::TurnOffWithoutStrategy()
{
    TEVRA_FAIL("Need a strategy in this state");
    // Left pending rather than done at once, since the caller is still inside the switch of
    // Update. The change follows at the end of that update, and the OFF state does nothing from
    // the next frame on, which is why the failure is raised once and not every frame.
    m_ePendingState = GLYNT_AI_TOPLEVEL_STATE_OFF;
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AI_System::WaitToStand
//   Free AI drives the NPC's body through the dynamics world, so it starts only once the body fits where the NPC
//   stands. Until then the body rises a little each frame, a bounded number of times: past that it waits where it
//   is (the blocker may still move away), said once.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AI_System::WaitToStand()
{
    GLYNT_ServerEntity_NPC* pxNPC = GetOwnerNPC();
    if (!pxNPC)
    {
        TEVRA_FAIL("Free AI system is just for NPCs!");
        LeaveState(GLYNT_AI_TOPLEVEL_STATE_WAIT_TO_STAND);
        m_eCurrentTopLevelState = GLYNT_AI_TOPLEVEL_STATE_FREEAI;
        EnterFreeAI();
        return;
    }
    Tevra_Dynamic_Object* pxBody = pxNPC->GetDynamicsBlock();
    // A body that is missing or has no collision object counts as fitting, so the NPC does not
    // wait for something that cannot be tested. The bFits test also guards pxBody: past it, in the
    // branch below, the pointer cannot be null.
    const bool bFits = !pxBody || !pxBody->GetCollisionObject() ||
                       Tevra_Dynamics_System::CanPlaceCollisionObjectAt(pxBody->GetPosition(),
                                                                       pxBody->GetCollisionObject(), pxBody->GetID());
    if (!bFits)
    {
        // Each frame tests first and rises afterwards, so the place reached by the last step is
        // still tested in the next frame. After MAX_STAND_RISE_STEPS the test goes on every frame
        // without further rising, and the NPC enters free AI as soon as the place is clear.
        if (m_uStandRiseSteps < MAX_STAND_RISE_STEPS)
        {
            ++m_uStandRiseSteps;
            // y points down: rising takes from y.
            pxBody->SetPosition(pxBody->GetPosition() - Tevra_Vector_3(0.0f, STAND_RISE_STEP, 0.0f));
        }
        else if (!m_bStandRiseReported)
        {
            m_bStandRiseReported = true;
            Tevra_NetTransport_System::LogRemote("NPC %u does not fit where it stands after rising %.2f m; it waits "
                                                 "there for free AI",
                                                 static_cast<unsigned>(m_uOwnerGuid),
                                                 static_cast<double>(STAND_RISE_STEP * MAX_STAND_RISE_STEPS));
        }
        return;
    }
    // Gives the next wait its full number of steps and its own report.
    m_uStandRiseSteps = 0;
    m_bStandRiseReported = false;
    LeaveState(GLYNT_AI_TOPLEVEL_STATE_WAIT_TO_STAND);
    m_eCurrentTopLevelState = GLYNT_AI_TOPLEVEL_STATE_FREEAI;
    EnterFreeAI();
}

// ---------------------------------------------------------------------------------------------------------------
// States
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AI_System::ChangeState(GLYNT_AI_TopLevelState eNewState)
{
    // The old state is left while m_eCurrentTopLevelState still names it, and the new one is
    // entered only after that. For a change from gamescene to gamescene-like states this order
    // matters, because leaving deletes the strategy that entering may make.
    LeaveState(m_eCurrentTopLevelState);
    m_eCurrentTopLevelState = eNewState;
    switch (eNewState)
    {
    case GLYNT_AI_TOPLEVEL_STATE_UNUSED:
    case GLYNT_AI_TOPLEVEL_STATE_OFF:
        break;
    case GLYNT_AI_TOPLEVEL_STATE_GAMESCENE:
        CreateStrategy();
        break;
    case GLYNT_AI_TOPLEVEL_STATE_FREEAI:
        // Entering free AI this way skips both the change of body and the wait until it fits;
        // those belong to WAIT_TO_STAND.
        EnterFreeAI();
        break;
    case GLYNT_AI_TOPLEVEL_STATE_RETURN_TO_GAMESCENE:
        // The strategy is made one update before the gamescene state begins, so that it can be
        // told at once that free AI has ended. The attractor served in free AI is forgotten along
        // with it.
        if (GLYNT_AI_Strategy* pxStrategy = CreateNPCStrategy())
            pxStrategy->OnFreeAIEnded();
        m_uAttractorNodeGuid = TEVRA_GUID_UNREGISTERED;
        break;
    case GLYNT_AI_TOPLEVEL_STATE_WAIT_TO_STAND:
        CreateFreeAISystem();
        break;
    default:
        TEVRA_FAIL("Unhandled state");
        break;
    }
}

void GLYNT_AI_System::LeaveState(GLYNT_AI_TopLevelState eState)
{
    switch (eState)
    {
    case GLYNT_AI_TOPLEVEL_STATE_NONE:
    case GLYNT_AI_TOPLEVEL_STATE_UNUSED:
    case GLYNT_AI_TOPLEVEL_STATE_WAIT_TO_STAND:
        break;
    case GLYNT_AI_TOPLEVEL_STATE_GAMESCENE:
        TEVRA_DELETE(m_pxStrategy);
        // The null matters as much as the delete: CreateNPCStrategy keeps any strategy it finds,
        // and the queries, messages and saving all take a non-null pointer for a living one.
        m_pxStrategy = nullptr;
        break;
    case GLYNT_AI_TOPLEVEL_STATE_FREEAI:
        // A buddy leaving free AI leaves its player's squad.
        if (GLYNT_ServerEntity_NPC* pxNPC = GetOwnerNPC())
            if (GLYNT_FreeAI_System* pxFreeAI = GLYNT_FreeAI_System::Of(*pxNPC))
                if (pxFreeAI->GetBuddyAI() && pxFreeAI->GetBuddyAI()->HasSquadLeader())
                    pxFreeAI->GetBuddyAI()->LeaveSquad(pxNPC);
        break;
    case GLYNT_AI_TOPLEVEL_STATE_RETURN_TO_GAMESCENE:
        // Undoes the change to the free-AI kind of body that CreateFreeAISystem made on the way
        // in.
        if (GLYNT_ServerEntity_NPC* pxNPC = GetOwnerNPC())
            pxNPC->ChangeDynamicsBlock(static_cast<s32>(DYNAMICS_KIND_GAMESCENE));
        else
            TEVRA_FAIL("Unexpected type of Actor moving from free ai to gamescene");
        break;
    case GLYNT_AI_TOPLEVEL_STATE_OFF:
        TEVRA_DELETE(m_pxSenses);
        m_pxSenses = nullptr;
        break;
    default:
        TEVRA_FAIL("Unhandled state");
        break;
    }
}

const char* GLYNT_AI_System::GetStateName(u32 eState)
{
    // The names stand in the order of the state numbers. A state added to the enum without a name
    // here would leave a null pointer in the table, which the range test below does not catch.
    static const char* const s_apszNames[GLYNT_AI_TOPLEVEL_STATE_COUNT] = {
        "None", "Unused", "Gamescene", "Free AI", "Return to gamescene", "Wait to stand", "Off"};
    return eState < GLYNT_AI_TOPLEVEL_STATE_COUNT ? s_apszNames[eState] : "Unknown";
}

// ---------------------------------------------------------------------------------------------------------------
// Making the parts
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AI_System::CreateStrategy()
{
    // Without an owner no strategy is made, and the gamescene state then turns the AI off at its
    // next update.
    if (!m_pxOwner)
        return;
    switch (m_pxOwner->GetClassification())
    {
    case GLYNTEntityClass_NPC:
        CreateNPCStrategy();
        return;
    case GLYNTEntityClass_Helicopter:
        // The pointer is overwritten without a delete, here and for the other vehicles, so an
        // earlier strategy must have gone through LeaveState first. Only helicopters of kind 2 get
        // the little bird's strategy; the others share the plain vehicle one.
        m_pxStrategy = GLYNT_AI_Strategy::CreateStrategy(m_pxOwner->GetVehicleKind() == HELICOPTER_KIND_LITTLE_BIRD
                                                             ? GLYNT_AI_STRATEGY_LITTLEBIRD
                                                             : GLYNT_AI_STRATEGY_VEHICLE,
                                                         this);
        return;
    case GLYNTEntityClass_WheeledVehicle:
    case GLYNTEntityClass_Boat:
        m_pxStrategy = GLYNT_AI_Strategy::CreateStrategy(GLYNT_AI_STRATEGY_VEHICLE, this);
        return;
    case GLYNTEntityClass_GunTurret:
        m_pxStrategy = GLYNT_AI_Strategy::CreateStrategy(GLYNT_AI_STRATEGY_GUNTURRET, this);
        return;
    default:
        TEVRA_FAIL("Dont know how to create strategy for this entity type");
        return;
    }
}

GLYNT_AI_Strategy* GLYNT_AI_System::CreateNPCStrategy()
{
    GLYNT_ServerEntity_NPC* pxNPC = GetOwnerNPC();
    if (!TEVRA_VERIFY(pxNPC, "Sanity check"))
        return nullptr;
    // An existing strategy is returned as it is. The choice between civilian and gamescene is
    // therefore made once per strategy, and an NPC that loses or gains a weapon later keeps the
    // kind it has until the strategy is made anew.
    if (!m_pxStrategy)
        m_pxStrategy = GLYNT_AI_Strategy::CreateStrategy(
            IsCivilianNPC(*pxNPC) ? GLYNT_AI_STRATEGY_CIVILIAN : GLYNT_AI_STRATEGY_GAMESCENE, this);
    return m_pxStrategy;
}

void GLYNT_AI_System::CreateMovement()
{
    TEVRA_ASSERT(!m_pxMovement, "This should be NULL");
    // The second half of the test keeps an existing movement object from being overwritten and
    // leaked where the assert above does not stop the program.
    if (!TEVRA_VERIFY(m_pxOwner, "This should not be NULL") || m_pxMovement)
        return;
    switch (m_pxOwner->GetClassification())
    {
    case GLYNTEntityClass_NPC:
        m_pxMovement = TEVRA_NEW GLYNT_AI_Movement_Human(this, m_pxOwner);
        break;
    case GLYNTEntityClass_Helicopter:
        m_pxMovement = TEVRA_NEW GLYNT_AI_Movement_Helicopter(this, m_pxOwner);
        break;
    case GLYNTEntityClass_GunTurret:
        m_pxMovement = TEVRA_NEW GLYNT_AI_Movement_Turret(this, m_pxOwner);
        break;
    case GLYNTEntityClass_Boat:
        m_pxMovement = TEVRA_NEW GLYNT_AI_Movement_Boat(this, m_pxOwner, m_pxOwner->GetVehicleKind());
        break;
    case GLYNTEntityClass_WheeledVehicle:
        m_pxMovement = TEVRA_NEW GLYNT_AI_Movement_WheeledVehicle(this, m_pxOwner);
        break;
    default:
        TEVRA_FAIL("Unhandled entity type. Don't know what movement system to use");
        // An unexpected class still gets a movement object after the failure is raised, because
        // Load cannot finish without one.
        m_pxMovement = TEVRA_NEW GLYNT_AI_Movement_WheeledVehicle(this, m_pxOwner);
        break;
    }
}

void GLYNT_AI_System::CreateFreeAISystem()
{
    GLYNT_ServerEntity_NPC* pxNPC = GetOwnerNPC();
    if (!pxNPC)
    {
        TEVRA_FAIL("Free AI system is just for NPCs!");
        return;
    }
    // Makes no object, whatever the name says: it forgets the last attractor, restarts the count
    // of rising steps and swaps the body. The free-AI system itself is fetched from the NPC when
    // EnterFreeAI needs it.
    m_uAttractorNodeGuid = TEVRA_GUID_UNREGISTERED;
    m_uStandRiseSteps = 0;
    m_bStandRiseReported = false;
    // Free AI moves the NPC's body in the dynamics world (the free-AI kind of body keeps place and facing).
    if (pxNPC->GetDynamicsBlock())
        pxNPC->ChangeDynamicsBlock(static_cast<s32>(DYNAMICS_KIND_FREEAI));
}

// ---------------------------------------------------------------------------------------------------------------
// GLYNT_AI_System::EnterFreeAI
//   The home area that no free-AI state leaves: round the squad manager with its home radius, or 50 m round the
//   NPC; an NPC standing outside it has it grown to just take it in. Then the waypoint the NPC stands in.
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AI_System::EnterFreeAI()
{
    GLYNT_ServerEntity_NPC* pxNPC = GetOwnerNPC();
    if (!pxNPC)
    {
        TEVRA_FAIL("Free AI system is just for NPCs!");
        return;
    }
    // The qualified call takes the position of the physical object itself and passes by any
    // override in the classes between it and the NPC.
    const Tevra_Vector_3 xPosition = pxNPC->Tevra_ServerEntity_PhysicalObject::GetPosition();
    Tevra_Vector_3 xHome = xPosition;
    f32 fHomeRadiusSquared = DEFAULT_HOME_RADIUS_SQUARED;
    if (m_pxSquadManager)
    {
        xHome = m_pxSquadManager->GetPosition();
        const f32 fRadius = m_pxSquadManager->GetHomeRadius();
        fHomeRadiusSquared = fRadius * fRadius;
    }
    const f32 fDistanceSquared = (xPosition - xHome).MagnitudeSquared();
    // Everything is compared in squares, which saves a root. With the default squad radius of 100
    // the limit is 10000; an NPC 120 m away gives 14400, so the limit becomes 14400 plus the
    // margin. Without a squad manager the distance is 0 and the area is not grown.
    if (fDistanceSquared > fHomeRadiusSquared)
        fHomeRadiusSquared = fDistanceSquared + HOME_MARGIN_SQUARED;

    GLYNT_FreeAI_System* pxFreeAI = GLYNT_FreeAI_System::Of(*pxNPC);
    if (pxFreeAI)
    {
        pxFreeAI->SetHomePosition(xHome);
        pxFreeAI->SetHomeRadiusSquared(fHomeRadiusSquared);
        // A buddy of the player's squad is run by the buddy state machine; anyone else starts idle.
        if (GLYNT_FreeAI_StateMachine* pxStateMachine = pxFreeAI->GetStateMachine())
        {
            if (pxFreeAI->IsInPlayersSquad())
            {
                // A buddy that already has a leader does not join again. Joining comes before the
                // buddy state is entered, and LeaveState takes the buddy out of the squad when
                // free AI ends.
                if (pxFreeAI->GetBuddyAI() && !pxFreeAI->GetBuddyAI()->HasSquadLeader())
                    pxFreeAI->GetBuddyAI()->JoinSquad(pxNPC);
                pxStateMachine->EnterBuddyState();
            }
            else
                pxStateMachine->EnterIdle();
        }
        // The waypoint the NPC stands in, for a level that has its waypoints.
        if (GLYNT_FreeAI_MovementSystem* pxMovement = pxFreeAI->GetMovementSystem())
            if (Tevra_AI_Navigation_System::GetCurrentHandler().AreWaypointsValid())
                pxMovement->GetCurrentWaypoint();
        // Cover and lean flags left from an earlier spell of free AI would describe a place the
        // NPC may no longer be in, so each spell starts without them.
        pxFreeAI->ClearFlags(GLYNT_FreeAI_System::FLAG_IN_COVER | GLYNT_FreeAI_System::FLAG_COVER_FIRE_BACK |
                             GLYNT_FreeAI_System::FLAG_LEAN_SIDE_1 | GLYNT_FreeAI_System::FLAG_LEAN_SIDE_0);
    }
    pxNPC->SetActionRequest(0);
}

// ---------------------------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------------------------
Tevra_Guid GLYNT_AI_System::GetTargetGuid() const
{
    if (IsDoingFreeAI())
    {
        if (const GLYNT_ServerEntity_NPC* pxNPC = GetOwnerNPC())
            if (const GLYNT_FreeAI_System* pxFreeAI = GLYNT_FreeAI_System::Of(*pxNPC))
            {
                const GLYNT_FreeAI_Threat& rxThreat = pxFreeAI->GetThreat();
                // A threat that is valid but not seen is held back, so that in free AI the target
                // named here is one the NPC has in view.
                if (rxThreat.IsValid() && rxThreat.IsSeen())
                    return rxThreat.m_uGuid;
            }
        return TEVRA_GUID_UNREGISTERED;
    }
    if (!m_pxStrategy)
        return TEVRA_GUID_UNREGISTERED;
    const u32 uState = m_pxStrategy->GetState();
    // State numbers mean different things in different strategies, so the type is asked first. For
    // the gamescene strategy 2, 3 and 6 are reload, attack and special attack; for the gun turret
    // 2 is attack. In the look-at states, 4 and 3, a target is held but not reported. Renumbering
    // either enum means changing these tests too.
    switch (m_pxStrategy->GetStrategyType())
    {
    case GLYNT_AI_STRATEGY_GAMESCENE:
        if (uState == 2 || uState == 3 || uState == 6)
            return m_pxStrategy->GetTargetGuid();
        break;
    case GLYNT_AI_STRATEGY_GUNTURRET:
        if (uState == 2)
            return m_pxStrategy->GetTargetGuid();
        break;
    default:
        break;
    }
    return TEVRA_GUID_UNREGISTERED;
}

bool GLYNT_AI_System::IsActionPermitted(u32 uActionID) const
{
    // A strategy has the only say while there is one. In free AI an action is permitted just as
    // long as no valid threat exists, and with neither the answer is no.
    if (m_pxStrategy)
        return m_pxStrategy->IsActionPermitted(uActionID);
    if (IsDoingFreeAI())
        if (const GLYNT_ServerEntity_NPC* pxNPC = GetOwnerNPC())
            if (const GLYNT_FreeAI_System* pxFreeAI = GLYNT_FreeAI_System::Of(*pxNPC))
                return !pxFreeAI->GetThreat().IsValid();
    return false;
}

// ---------------------------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------------------------
void GLYNT_AI_System::HandleMessage(GLYNT_AI_Message& rxMessage)
{
    // The strategy sees every message, attractor ones included. During free AI it has been
    // deleted, so this step falls away and only the forwarding below remains.
    if (m_pxStrategy)
        m_pxStrategy->HandleMessage(rxMessage);
    if (rxMessage.m_eMessageID == GLYNT_AI_MESSAGE_ATTRACTOR_NODE_PULSE ||
        rxMessage.m_eMessageID == GLYNT_AI_MESSAGE_ATTRACTOR_NODE_CANCEL)
    {
        TEVRA_ASSERT(IsDoingFreeAI(), "Expecting only Free AI to receive this type of message");
        if (const GLYNT_ServerEntity_NPC* pxNPC = GetOwnerNPC())
            if (GLYNT_FreeAI_System* pxFreeAI = GLYNT_FreeAI_System::Of(*pxNPC))
                pxFreeAI->HandleMessage(rxMessage);
    }
}

void GLYNT_AI_System::PostMessage(u32 uKind, u32 uValue)
{
    // Kinds of 9 and above are dropped here, before a message is built from them.
    if (!TEVRA_VERIFY(GLYNT_AI_Message::IsKnownID(uKind), "Unknown AI message"))
        return;
    // Only word 1 can be given this way and words 2 to 5 stay 0. A special attack, which carries a
    // position and a target in those words, has to come through HandleMessage.
    GLYNT_AI_Message xMessage(uKind, uValue);
    HandleMessage(xMessage);
}

// ---------------------------------------------------------------------------------------------------------------
// Saving
//   Five words: the top-level state, the squad manager, the start point, the attractor node and the commanding
//   player; then the strategy's data (gamescene state only) and the movement object's.
// ---------------------------------------------------------------------------------------------------------------
u32 GLYNT_AI_System::GetSaveSize() const
{
    // Has to count exactly the parts that Save writes, under the same null tests.
    return SAVE_SIZE + (m_pxStrategy ? m_pxStrategy->GetSaveSize() : 0u) +
           (m_pxMovement ? m_pxMovement->GetSaveSize() : 0u);
}

void GLYNT_AI_System::Save(Tevra_Chunk_Stream& rxCursor) const
{
    rxCursor << static_cast<u32>(m_eCurrentTopLevelState) << m_uSquadManagerGuid << m_uStartPointGuid
             << m_uAttractorNodeGuid << m_uCommandingPlayerGuid;
    // Nothing in the record says whether strategy or movement words follow. Load works it out from
    // the state word, so a new state that keeps a strategy needs its own case there.
    if (m_pxStrategy)
        m_pxStrategy->Save(rxCursor);
    if (m_pxMovement)
        m_pxMovement->Save(rxCursor);
}

bool GLYNT_AI_System::Load(Tevra_Chunk_Stream& rxCursor)
{
    // The words go into locals first, so a record that is cut short or names an impossible state
    // leaves the system's members as they were.
    u32 uState = 0;
    Tevra_Guid uSquadManager = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid uStartPoint = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid uAttractorNode = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid uCommandingPlayer = TEVRA_GUID_UNREGISTERED;
    rxCursor >> uState >> uSquadManager >> uStartPoint >> uAttractorNode >> uCommandingPlayer;
    if (Tevra_EntityRecord::IsRefused(rxCursor))
        return Refuse("the record ends inside its AI words");
    if (uState >= GLYNT_AI_TOPLEVEL_STATE_COUNT)
        return Refuse("its AI state is outside 0..6");
    // Waiting to stand counts as free AI here, as both lead to the free-AI body that only an NPC
    // can take.
    const bool bFreeAI = uState == GLYNT_AI_TOPLEVEL_STATE_FREEAI || uState == GLYNT_AI_TOPLEVEL_STATE_WAIT_TO_STAND;
    if (bFreeAI && !IsNPC(m_pxOwner))
        return Refuse("only NPCs take free AI");

    m_uSquadManagerGuid = uSquadManager;
    m_uStartPointGuid = uStartPoint;
    m_uAttractorNodeGuid = uAttractorNode;
    m_uCommandingPlayerGuid = uCommandingPlayer;

    switch (uState)
    {
    case GLYNT_AI_TOPLEVEL_STATE_NONE:
        // A system saved before its first frame wrote neither strategy nor movement words: it starts afresh.
        if (m_eCurrentTopLevelState == GLYNT_AI_TOPLEVEL_STATE_NONE && !m_pxStrategy && !m_pxMovement)
            return true;
        [[fallthrough]];
    case GLYNT_AI_TOPLEVEL_STATE_GAMESCENE:
        // Leaving the current state deletes a strategy that a running gamescene state holds, so
        // the new one made below starts clean before the saved words are read into it.
        LeaveState(m_eCurrentTopLevelState);
        m_eCurrentTopLevelState = GLYNT_AI_TOPLEVEL_STATE_GAMESCENE;
        CreateStrategy();
        break;
    case GLYNT_AI_TOPLEVEL_STATE_FREEAI:
    case GLYNT_AI_TOPLEVEL_STATE_WAIT_TO_STAND:
        // Free AI starts again from scratch once the body fits.
        LeaveState(m_eCurrentTopLevelState);
        // A saved free-AI state also comes back as waiting to stand, so WaitToStand tests the body
        // against the loaded level before free AI moves it.
        m_eCurrentTopLevelState = GLYNT_AI_TOPLEVEL_STATE_WAIT_TO_STAND;
        CreateFreeAISystem();
        break;
    case GLYNT_AI_TOPLEVEL_STATE_RETURN_TO_GAMESCENE:
        // Saved between the free AI's call and the next update: its strategy (and its words) already existed.
        m_eCurrentTopLevelState = GLYNT_AI_TOPLEVEL_STATE_RETURN_TO_GAMESCENE;
        if (!IsNPC(m_pxOwner))
            return Refuse("only NPCs return from free AI");
        // Only makes the strategy; OnFreeAIEnded is not called again, since the strategy's own
        // saved words follow. The next update then finishes the return as it would have done
        // without the save.
        CreateNPCStrategy();
        break;
    default:
        // 1 and 6 are taken as they are.
        m_eCurrentTopLevelState = static_cast<GLYNT_AI_TopLevelState>(uState);
        break;
    }
    // The strategy's words come before the movement's, as in Save. Both read from the same cursor,
    // so swapping the two or skipping one would make the other read the wrong words.
    if (m_pxStrategy && !m_pxStrategy->Load(rxCursor))
        return Refuse("its strategy's data was refused");
    // On a system that has not been initialised yet the movement object is made here, and
    // Initialise then leaves it alone.
    if (!m_pxMovement)
        CreateMovement();
    if (!TEVRA_VERIFY(m_pxMovement, "Failed to create movement system"))
        return false;
    if (!m_pxMovement->Load(rxCursor))
        return Refuse("its movement's data was refused");
    return true;
}

bool GLYNT_AI_System::Refuse(const char* pcWhy) const
{
    // Logs the reason and hands back false, so that Load can refuse and return in one statement.
    Tevra_NetTransport_System::LogRemote("Saved AI of actor %u refused: %s", static_cast<unsigned>(m_uOwnerGuid),
                                         pcWhy);
    return false;
}

bool GLYNT_AI_System::GetAimDirection(Tevra_Vector_3& rxDirection) const
{
    // Without a movement object rxDirection is left untouched, so the caller must look at the
    // result before using it.
    if (!m_pxMovement)
        return false;
    rxDirection = m_pxMovement->GetAimDirection();
    return true;
}

Tevra_Guid GLYNT_AI_System::GetCurrentWidget() const
{
    // The behaviour's ID is what makes the static_cast below valid. With another movement
    // behaviour, or with no strategy as in free AI, there is no widget to name.
    if (!m_pxStrategy ||
        m_pxStrategy->GetBehaviourID(GLYNT_AI_BEHAVIOUR_TYPE_MOVEMENT) != GLYNT_AI_BEHAVIOUR_MOVEMENT_GAMESCENE)
        return TEVRA_GUID_UNREGISTERED;
    const auto* pxMovement = static_cast<const GLYNT_AI_Behaviour_Movement_Gamescene*>(
        m_pxStrategy->GetBehaviour(GLYNT_AI_BEHAVIOUR_TYPE_MOVEMENT));
    const GLYNT_Gamescene_NavWidget* pxWidget = pxMovement ? pxMovement->GetCurrentNavWidget() : nullptr;
    return pxWidget ? pxWidget->GetGuid() : TEVRA_GUID_UNREGISTERED;
}
