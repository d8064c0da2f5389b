#pragma once
// GLYNT_AI_Behaviour_Movement_Gamescene (behaviour ID 0, the movement slot of every strategy): walks a scripted
// actor through its scene. It starts the actor at its start point, stands it at nodes, decides when it may leave
// and by which node link, carries it along the link's distance-time graph, lets it branch from link to link over a
// short transition spline, and runs what the scene asks for at a standing place: waits, cover, animation templates
// and special actions. Where the scene says so it hands the actor to free AI, and takes it back at an attractor.
//
// The work is split by topic over three files: the states, messages, saving and the work at nodes
// (GLYNT_AI_Behaviour_Movement_Gamescene.cpp), travel on links (..._Link.cpp), and waits, cover, templates and
// special actions (..._Node.cpp).
//
// Everything the behaviour does to the actor goes through the AI system's movement object. Widgets are found by
// GUID in the navigation widgets' registry; a widget that has gone away is reported and the step skipped.
//
// Saved data: 136 bytes of the behaviour's own, then the root's flags word. Saved games are outside input: a state,
// cover state or animation state outside its table refuses the record.
//
// Main thread, server only.

#include "Game/Independent/AI/Behaviour/Movement/GLYNT_AI_Behaviour_Movement.h"
#include "Independent/Core/Tevra_Guid.h"
#include "Independent/Core/Tevra_Types.h"
#include "Independent/Core/Tevra_Vector_3.h"

class GLYNT_AI_Movement;
class GLYNT_AI_System;
class GLYNT_AnimationTemplate;
class GLYNT_Gamescene_NavWidget;
class GLYNT_Gamescene_Node;
class GLYNT_Gamescene_NodeLink;
class GLYNT_Gamescene_SquadManager;
class GLYNT_ServerEntity_Actor;

enum eGLYNT_GamesceneState : u32
{
    GLYNT_GAMESCENE_STATE_AT_NODE = 0,
    GLYNT_GAMESCENE_STATE_ON_LINK = 1,
    GLYNT_GAMESCENE_STATE_LINK_TO_LINK_TRANSITION = 2,
    GLYNT_GAMESCENE_STATE_ATTACHED_TO_VEHICLE = 3,
    GLYNT_GAMESCENE_STATE_NONE = 4,
    GLYNT_GAMESCENE_NUM_STATES = 5,
};

class GLYNT_AI_Behaviour_Movement_Gamescene : public GLYNT_AI_Behaviour_Movement
{
public:
    // m_uGamesceneFlags.
    enum : u32
    {
        FLAG_WAIT_DONE = 0x001,
        FLAG_LEAVING = 0x002,
        FLAG_HELD = 0x004,
        FLAG_TRIGGERED = 0x008,
        FLAG_GROUND_FOLLOWING = 0x010,
        FLAG_SETTLED_ON_GROUND = 0x020,
        FLAG_PAUSED = 0x040,
        FLAG_AT_TAKEDOWN_LINK = 0x080,
        FLAG_TAKEDOWN_ORDERED = 0x100,
        FLAG_SPECIAL_ACTION_DONE = 0x200,
    };

    // m_eAnimationState.
    enum : u32
    {
        ANIMATION_NONE = 0,
        ANIMATION_WAITING = 1,
        ANIMATION_PLAYING = 2,
        ANIMATION_PLAYING_MOVEMENT = 3,
        ANIMATION_FINISHED = 4,
        ANIMATION_MOVEMENT_FINISHED = 5,
        NUM_ANIMATION_STATES = 6,
    };

    // m_eCoverState.
    enum : u32
    {
        COVER_WATCHING = 0,
        COVER_STEPPING_OUT = 1,
        COVER_OUT = 2,
        COVER_STEPPING_BACK = 3,
        COVER_RESTING = 4,
        NUM_COVER_STATES = 5,
    };

    static constexpr u32 OWN_SAVE_SIZE = 136;
    static constexpr f32 NO_HEIGHT = 1.0e30f;
    static constexpr f32 NETWORK_TEMPLATE_LEAD = 0.5f;
    static constexpr f32 FOOTSTEP_SPEED = 1.5f;
    static constexpr f32 FOOTSTEP_INTERVAL = 1.5f;

    explicit GLYNT_AI_Behaviour_Movement_Gamescene(GLYNT_AI_Strategy* pxParentStrategy);
    ~GLYNT_AI_Behaviour_Movement_Gamescene() override = default;

    // ---- The behaviour root's operations ----
    void OnInitialise() override;
    void Update() override;
    void Start() override;
    void HandleMessage(const GLYNT_AI_Message& xMessage) override;
    void OnFreeAIEnded() override;
    void Save(Tevra_Chunk_Stream& rxCursor) const override;
    u32 GetSaveSize() const override { return OWN_SAVE_SIZE + ROOT_SAVE_SIZE; }
    bool Load(Tevra_Chunk_Stream& rxCursor) override;

    // ---- Queries (the debug display and tests) ----
    u32 GetGamesceneState() const { return m_eGamesceneState; }
    GLYNT_Gamescene_NavWidget* GetCurrentNavWidget() const { return m_pxCurrentNavWidget; }
    u32 GetGamesceneFlags() const { return m_uGamesceneFlags; }
    bool HasFlag(u32 uFlag) const { return (m_uGamesceneFlags & uFlag) != 0; }
    f32 GetWaitTimer() const { return m_fWaitTimer; }
    f32 GetTimeOnLink() const { return m_fTimeOnLink; }
    f32 GetTimeAtWidget() const { return m_fTimeAtWidget; }
    f32 GetTransitionDistance() const { return m_fTransitionDistance; }
    f32 GetTransitionLength() const { return m_fTransitionLength; }
    const Tevra_Vector_3& GetTransitionPoint(u32 uIndex) const { return m_axTransitionSpline[uIndex & 3]; }
    const Tevra_Vector_3& GetLastPosition() const { return m_xLastPosition; }
    Tevra_Guid GetResumeWidgetGuid() const { return m_uResumeWidgetGuid; }
    Tevra_Guid GetLinkToTake() const { return m_uLinkToTake; }
    Tevra_Guid GetReservedNodeGuid() const { return m_uReservedNodeGuid; }
    Tevra_Guid GetReservedEndNodeGuid() const { return m_uReservedEndNodeGuid; }
    Tevra_Guid GetHeldPrivateLinkGuid() const { return m_uHeldPrivateLinkGuid; }
    Tevra_Guid GetAStarGoalGuid() const { return m_uAStarGoalGuid; }
    u32 GetAnimationState() const { return m_eAnimationState; }
    const GLYNT_AnimationTemplate* GetCurrentAnimationTemplate() const { return m_pxCurrentAnimationTemplate; }
    f32 GetAnimationStartTime() const { return m_fAnimationStartTime; }
    u32 GetCoverState() const { return m_eCoverState; }
    u32 GetCoverIndex() const { return m_uCoverIndex; }
    f32 GetCoverAmount() const { return m_fCoverAmount; }
    f32 GetCoverTimer() const { return m_fCoverTimer; }
    f32 GetNoiseTimer() const { return m_fNoiseTimer; }

private:
    // ---- Nodes (GLYNT_AI_Behaviour_Movement_Gamescene.cpp) ----
    void SetCurrentNavWidget(GLYNT_Gamescene_NavWidget* pxNavWidget);
    void ArriveAtNode(GLYNT_Gamescene_NavWidget* pxNode);
    void LeaveNode();
    void LeaveLink();
    void LeaveCurrentState();
    void UpdateAtNode();
    // Wait done, triggered, a goal or a takedown order: the actor may choose a link.
    bool IsReadyToLeave() const;
    // The link to leave by (at a node, or a branch on a link); null when there is none this time.
    GLYNT_Gamescene_NodeLink* ChooseLink();
    bool IsLinkUsable(const GLYNT_Gamescene_NodeLink* pxLink) const;
    bool HasUsableLink(const GLYNT_Gamescene_NavWidget* pxNavWidget) const;
    void ReserveNode(Tevra_Guid uGuid);
    void ReleaseReservedNode();
    // Hands the actor to free AI through the strategy's request flag.
    void RequestFreeAI();

    // ---- Links (GLYNT_AI_Behaviour_Movement_Gamescene_Link.cpp) ----
    void PrepareLink(GLYNT_Gamescene_NodeLink* pxLink);
    void FollowLink(GLYNT_Gamescene_NodeLink* pxLink);
    void UpdateOnLink();
    void UpdateTransition();
    bool TryBranch(GLYNT_Gamescene_NodeLink*& rpxNewLink);
    // fTimeLeftAt: the time on the old link at which the actor left it.
    void StartTransition(GLYNT_Gamescene_NodeLink* pxOldLink, GLYNT_Gamescene_NodeLink* pxNewLink, f32 fTimeLeftAt);
    void EndTransition();
    void Travel();
    void AdvanceOnLink(f32& rfProportionOfMovementRemaining);
    void AdvanceOnTransition(f32& rfProportionOfMovementRemaining);
    // The rate at which the link's time runs; a wheeled vehicle burning out on its link counts its burn-out down
    // here.
    f32 GetLinkSpeedFactor() const;
    // Some link of the widget is a vehicle link.
    static bool HasVehicleLink(const GLYNT_Gamescene_NavWidget* pxNavWidget);
    void UpdatePause();
    void UpdateFootstepNoise();
    void FollowGround();
    bool FindGroundHeight(const Tevra_Vector_3& xPosition, f32& rfOffset) const;
    void FaceDirection(const Tevra_Vector_3& xDirection);
    void SetYaw(f32 fYaw);
    void ReleaseReservedEndNode();
    // The privilege rules of following a link: a link that grants a private link hands it over, a private link
    // uses the held one up.
    void TakePrivateLinkRights(const GLYNT_Gamescene_NodeLink* pxLink);

    // ---- Waits, cover, templates, special actions (GLYNT_AI_Behaviour_Movement_Gamescene_Node.cpp) ----
    void CheckWaitCondition();
    void UpdateCover();
    void SetCoverState(u32 eCoverState);
    void ChooseCover();
    bool IsClearOfThreat() const;
    void StartAnimationTemplate(s32 iTemplateId);
    void UpdateAnimationTemplate();
    void SendTemplatePlacement();
    void PlayAnimationTemplate();
    void FinishAnimationTemplate();
    void StopAnimationTemplate();
    void DoSpecialAction();

    // ---- Shared helpers ----
    GLYNT_AI_System* GetAISystem() const;
    GLYNT_AI_Movement* GetMovement() const;
    GLYNT_ServerEntity_Actor* GetActor() const;
    Tevra_Guid GetActorGuid() const;
    GLYNT_Gamescene_SquadManager* GetSquadManager() const;
    // The current widget as a node link (null at a node or without one).
    GLYNT_Gamescene_NodeLink* GetCurrentLink() const;
    // The current widget as a node, start point or attractor (null on a link or without one).
    GLYNT_Gamescene_Node* GetCurrentNode() const;
    static f32 GetFrameTime();
    // A random number shifted right by one, the form every draw of this behaviour uses.
    static u32 RandomDraw();
    void SetFlag(u32 uFlag, bool bOn);

    u32 m_eGamesceneState = GLYNT_GAMESCENE_STATE_AT_NODE;
    GLYNT_Gamescene_NavWidget* m_pxCurrentNavWidget = nullptr;
    u32 m_uGamesceneFlags = 0;
    f32 m_fWaitTimer = 0.0f;
    f32 m_fTransitionDistance = 0.0f;
    f32 m_fTimeOnLink = 0.0f;
    f32 m_fTimeAtWidget = 0.0f;
    f32 m_fTransitionLength = 0.0f;
    f32 m_fLastHeight = NO_HEIGHT;
    Tevra_Vector_3 m_axTransitionSpline[4];
    Tevra_Vector_3 m_xLastPosition;
    Tevra_Guid m_uResumeWidgetGuid = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_uLinkToTake = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_uReservedNodeGuid = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_uReservedEndNodeGuid = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_uHeldPrivateLinkGuid = TEVRA_GUID_UNREGISTERED;
    Tevra_Guid m_uAStarGoalGuid = TEVRA_GUID_UNREGISTERED;
    u32 m_eAnimationState = ANIMATION_NONE;
    GLYNT_AnimationTemplate* m_pxCurrentAnimationTemplate = nullptr;
    f32 m_fAnimationStartTime = 0.0f;
    u32 m_eCoverState = COVER_WATCHING;
    u32 m_uCoverIndex = 0;
    f32 m_fCoverAmount = 0.0f;
    f32 m_fCoverTimer = 0.0f;
    f32 m_fNoiseTimer = 0.0f;
    // The movement-code error of the travel loop is reported once per run.
    bool m_bTravelErrorReported = false;

    // The most links one frame's travel crosses: links of no length in a ring must not hold the frame forever.
    static constexpr u32 MAX_TRAVEL_STEPS = 64;

    // ---- Level data the waits, cover, templates and special actions cannot act on: reported once per widget ----
    void ReportWidgetFault(u32 uFault, const char* pcWhat, s32 iValue);
    Tevra_Guid m_uReportedWidgetGuid = TEVRA_GUID_UNREGISTERED; // the widget the faults below were reported for
    u32 m_uReportedWidgetFaults = 0;
    // The tests of the waits, cover and templates reach the operations through it.
    friend struct GLYNT_AI_Behaviour_Movement_Gamescene_TestAccess;
};
