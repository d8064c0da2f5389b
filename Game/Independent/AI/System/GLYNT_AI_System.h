#pragma once
// GLYNT_AI_System: the spine of one AI-driven server actor's artificial intelligence (NPCs, gun turrets, helicopters,
// boats and wheeled vehicles of guid 100000 and up). It owns the actor's senses, its movement object and, while the
// actor is scripted, its strategy (which owns the two behaviours), and runs a small top-level state machine:
//
//   0 none          constructed, not yet initialised; its first update asks for the gamescene state
//   1 (unused)      nothing enters it
//   2 gamescene     the senses and the strategy run, then the movement object
//   3 free AI       the NPC's free-AI system runs (NPCs only)
//   4 return        leaving free AI for the gamescene state; lasts one update
//   5 wait to stand entering free AI: waits until the NPC's body fits where it stands, rising a little each frame
//   6 off           the AI does nothing (also where an actor without a strategy goes)
//
// It is the entry point of the AI messages (GLYNT_AI_Message) and saves the actor's whole AI in checkpoint saves:
// five 32-bit words (state, squad manager, start point, attractor node, commanding player; 20 bytes), then the
// strategy's data, then the movement object's. A saved state 3 reloads as 5 and enters free AI afresh.
//
// The actor holds it through GLYNT_ActorAI (the actor's floor knows nothing of the AI). Main thread, server only.

#include "Game/Independent/AI/System/GLYNT_AI_Forward.h"
#include "Game/Independent/AI/System/GLYNT_AI_Message.h"
#include "Game/Independent/Entity/Actor/GLYNT_ServerEntity_Actor.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"

class GLYNT_ServerEntity_NPC;
class Tevra_Chunk_Stream;

enum GLYNT_AI_TopLevelState : u32
{
    GLYNT_AI_TOPLEVEL_STATE_NONE = 0,
    GLYNT_AI_TOPLEVEL_STATE_UNUSED = 1,
    GLYNT_AI_TOPLEVEL_STATE_GAMESCENE = 2,
    GLYNT_AI_TOPLEVEL_STATE_FREEAI = 3,
    GLYNT_AI_TOPLEVEL_STATE_RETURN_TO_GAMESCENE = 4,
    GLYNT_AI_TOPLEVEL_STATE_WAIT_TO_STAND = 5,
    GLYNT_AI_TOPLEVEL_STATE_OFF = 6,
    GLYNT_AI_TOPLEVEL_STATE_COUNT = 7,
};

class GLYNT_AI_System : public GLYNT_ActorAI
{
public:
    static constexpr u32 SAVE_WORDS = 5;
    static constexpr u32 SAVE_SIZE = SAVE_WORDS * 4; // the system's own bytes, before the strategy's
    static constexpr Tevra_Guid FIRST_AI_GUID = 100000;
    static constexpr f32 NEVER = 1.0e30f;
    static constexpr f32 DEFAULT_HOME_RADIUS_SQUARED = 2500.0f; // 50 m round the NPC without a squad manager
    static constexpr f32 HOME_MARGIN_SQUARED = 4.0f;            // added when the NPC stands outside its home area
    static constexpr f32 STAND_RISE_STEP = 0.05f;               // how far a body that does not fit rises a frame
    static constexpr u32 MAX_STAND_RISE_STEPS = 40;             // 2 m; then it stops rising and waits where it is
    static constexpr u32 DYNAMICS_KIND_FREEAI = 0;
    static constexpr u32 DYNAMICS_KIND_GAMESCENE = 3;

    // For an actor made by the entity factory (a restored one: Load follows); the guids wait for Load.
    explicit GLYNT_AI_System(Tevra_Guid uOwnerGuid);
    // For an actor placed by a scripted-scene start point, with its squad manager and start point (999 none).
    GLYNT_AI_System(Tevra_Guid uOwnerGuid, Tevra_Guid uSquadManagerGuid, Tevra_Guid uStartPointGuid);
    ~GLYNT_AI_System() override;
    GLYNT_AI_System(const GLYNT_AI_System&) = delete;
    GLYNT_AI_System& operator=(const GLYNT_AI_System&) = delete;

    // The maker installed as GLYNT_ActorHooks::pfnCreateAI: a system for actors of guid 100000 and up, none below.
    static GLYNT_ActorAI* Create(Tevra_Guid uActor, Tevra_Guid uSquadManager, Tevra_Guid uStartPoint);
    // The AI system of an actor (none when it has none or another kind of AI).
    static GLYNT_AI_System* Of(const GLYNT_ServerEntity_Actor& rxActor);
    // The console variable "AIUpdate": the AI's per-frame work runs while it is on.
    static void RegisterConsoleVariables();

    // ---- Set-up -------------------------------------------------------------------------------------------------
    // Once all entities of the level exist: checks the start point, finds the squad manager, makes the senses, and
    // from state 0 enters the gamescene state; makes the movement object when there is none.
    void Initialise() override;

    // ---- Per frame ----------------------------------------------------------------------------------------------
    // The owner's per-frame step: Update, then in the gamescene state the movement object's update, then the time
    // since the NPC was alerted grows.
    void Process(GLYNT_WeaponControlData* pxControl) override;
    void Process();
    // Runs the current state, then applies the pending state.
    void Update();
    // The senses' update (the gamescene and return states, and the NPC's free AI every frame).
    void UpdateSenses();

    // ---- States -------------------------------------------------------------------------------------------------
    void ChangeState(GLYNT_AI_TopLevelState eNewState);
    void RequestState(GLYNT_AI_TopLevelState eState) { m_ePendingState = eState; }
    GLYNT_AI_TopLevelState GetCurrentState() const { return m_eCurrentTopLevelState; }
    GLYNT_AI_TopLevelState GetPendingState() const { return m_ePendingState; }
    bool IsDoingFreeAI() const { return m_eCurrentTopLevelState == GLYNT_AI_TOPLEVEL_STATE_FREEAI; }
    // The state's name for the debug display.
    static const char* GetStateName(u32 eState);

    // ---- Queries ------------------------------------------------------------------------------------------------
    GLYNT_ServerEntity_Actor* GetOwner() const { return m_pxOwner; }
    // The owner as an NPC; none for other owners.
    GLYNT_ServerEntity_NPC* GetOwnerNPC() const;
    Tevra_Guid GetOwnerGuid() const { return m_uOwnerGuid; }
    GLYNT_AI_SquadManagerLink* GetSquadManager() const { return m_pxSquadManager; }
    Tevra_Guid GetSquadManagerGuid() const { return m_uSquadManagerGuid; }
    Tevra_Guid GetStartPointGuid() const { return m_uStartPointGuid; }
    Tevra_Guid GetAttractorNode() const { return m_uAttractorNodeGuid; }
    void SetAttractorNode(Tevra_Guid uGuid) { m_uAttractorNodeGuid = uGuid; }
    Tevra_Guid GetCommandingPlayerGuid() const { return m_uCommandingPlayerGuid; }
    void SetCommandingPlayerGuid(Tevra_Guid uGuid) { m_uCommandingPlayerGuid = uGuid; }
    GLYNT_AI_Strategy* GetStrategy() const { return m_pxStrategy; }
    GLYNT_AI_SensesSystem* GetSenses() const { return m_pxSenses; }
    GLYNT_AI_Movement* GetMovement() const { return m_pxMovement; }
    f32 GetTimeSinceAlerted() const { return m_fTimeSinceAlerted; }
    // The owning NPC calls it with 0 when it reacts to a disturbance.
    void SetTimeSinceAlerted(f32 fSeconds) { m_fTimeSinceAlerted = fSeconds; }
    // The guid the actor shoots at; 999 none.
    Tevra_Guid GetTargetGuid() const;
    // Whether the strategy's behaviours (or, in free AI without a threat, the free AI) let the actor act.
    bool IsActionPermitted(u32 uActionID) const;
    // How many frames the body has risen while waiting to stand.
    u32 GetStandRiseSteps() const { return m_uStandRiseSteps; }

    // ---- Messages -----------------------------------------------------------------------------------------------
    // To the strategy, then (IDs 4 and 5) to the NPC's free AI.
    void HandleMessage(GLYNT_AI_Message& rxMessage);

    // ---- Saving -------------------------------------------------------------------------------------------------
    u32 GetSaveSize() const override;
    void Save(Tevra_Chunk_Stream& rxCursor) const override;
    // False refuses the record: a state or guid word outside its table, or the strategy's or movement's data
    // refused. Saved data is outside input: it is reported, never asserted on.
    bool Load(Tevra_Chunk_Stream& rxCursor) override;

    // ---- What the actor asks (GLYNT_ActorAI) --------------------------------------------------------------------
    // A two-word message from the actor: the ID and word 1.
    void PostMessage(u32 uKind, u32 uValue) override;
    bool IsFreeAI() const override { return IsDoingFreeAI(); }
    Tevra_Guid GetStartPoint() const override { return m_uStartPointGuid; }
    // The scripted-scene widget the actor stands at or walks: the gamescene movement's current one; 999 none.
    Tevra_Guid GetCurrentWidget() const override;
    // The movement object's aim direction (false without one).
    bool GetAimDirection(Tevra_Vector_3& rxDirection) const override;

private:
    void Construct(Tevra_Guid uOwnerGuid);
    void LeaveState(GLYNT_AI_TopLevelState eState);
    void CreateStrategy();
    GLYNT_AI_Strategy* CreateNPCStrategy();
    void CreateMovement();
    void CreateFreeAISystem();
    void EnterFreeAI();
    void WaitToStand();
    // A state without a strategy (a classification no strategy serves) turns the AI off, once reported.
    void TurnOffWithoutStrategy();
    // Reports a saved record this system refuses (rate-limited: saved games are outside input); false.
    bool Refuse(const char* pcWhy) const;

    GLYNT_AI_TopLevelState m_eCurrentTopLevelState = GLYNT_AI_TOPLEVEL_STATE_NONE;
    GLYNT_AI_TopLevelState m_ePendingState = GLYNT_AI_TOPLEVEL_STATE_NONE;
    GLYNT_AI_SensesSystem* m_pxSenses = nullptr;
    GLYNT_AI_Movement* m_pxMovement = nullptr;
    GLYNT_AI_Strategy* m_pxStrategy = nullptr;
    GLYNT_AI_SquadManagerLink* m_pxSquadManager = nullptr;
    GLYNT_ServerEntity_Actor* m_pxOwner = nullptr;
    Tevra_Guid m_uOwnerGuid = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_uSquadManagerGuid = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_uStartPointGuid = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_uAttractorNodeGuid = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_uCommandingPlayerGuid = TEVRA_GUID_UNREGISTERED;
    f32 m_fTimeSinceAlerted = NEVER;
    u32 m_uStandRiseSteps = 0;
    bool m_bStandRiseReported = false;
    bool m_bInitialised = false;
};
