// The gamescene movement behaviour at a widget, in the scripted-scene fixture (widgets made from their level
// records on the real entity system): the wait conditions frame by frame, the cover cycle and when a target calls
// the actor out of cover, the choice of cover, animation templates (their keys, the half-second lead of network
// play, the placement the actor is given) and the flashbang special action. The operations are driven one at a
// time, as the node update calls them, so that each is seen on its own.

#include "Support/GamesceneTestSupport.h"

#include "Game/Independent/AI/Movement/AIMovementTestSupport.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseLink.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy_Gamescene.h"
#include "Game/Independent/Animation/GLYNT_AnimationTemplate_System.h"
#include "Game/Independent/Inventory/GLYNT_ControlledInventory_System.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Game/Independent/Rules/GLYNT_GameType.h"
#include "Game/Independent/Rules/GLYNT_Weapon_Types.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_Timers.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Support/CoreDataGuard.h"
#include "Support/InputRefusalCapture.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

// The behaviour's operations at a widget, one at a time.
struct GLYNT_AI_Behaviour_Movement_Gamescene_TestAccess
{
    using SceneBehaviour = GLYNT_AI_Behaviour_Movement_Gamescene;

    // The actor has just entered the widget: its wait timer, nothing done yet.
    static void Enter(SceneBehaviour& rxBehaviour, GLYNT_Gamescene_NavWidget* pxWidget)
    {
        rxBehaviour.m_pxCurrentNavWidget = pxWidget;
        rxBehaviour.m_uGamesceneFlags = 0;
        rxBehaviour.m_fWaitTimer = pxWidget ? pxWidget->GetWaitTime() : 0.0f;
        rxBehaviour.m_fTimeAtWidget = 0.0f;
    }
    static void SetFlags(SceneBehaviour& rxBehaviour, u32 uFlags) { rxBehaviour.m_uGamesceneFlags = uFlags; }
    // What the update does after the widget's step: the time at the widget grows.
    static void PassTime(SceneBehaviour& rxBehaviour, f32 fSeconds) { rxBehaviour.m_fTimeAtWidget += fSeconds; }
    static void CheckWaitCondition(SceneBehaviour& rxBehaviour) { rxBehaviour.CheckWaitCondition(); }
    static void UpdateCover(SceneBehaviour& rxBehaviour) { rxBehaviour.UpdateCover(); }
    static void ChooseCover(SceneBehaviour& rxBehaviour) { rxBehaviour.ChooseCover(); }
    static bool IsClearOfThreat(const SceneBehaviour& rxBehaviour) { return rxBehaviour.IsClearOfThreat(); }
    static void StartAnimationTemplate(SceneBehaviour& rxBehaviour, s32 iTemplateId)
    {
        rxBehaviour.StartAnimationTemplate(iTemplateId);
    }
    static void UpdateAnimationTemplate(SceneBehaviour& rxBehaviour) { rxBehaviour.UpdateAnimationTemplate(); }
    static void DoSpecialAction(SceneBehaviour& rxBehaviour) { rxBehaviour.DoSpecialAction(); }
};

// Everything else lives in a namespace of its own: the suite's files are compiled together.
namespace GamesceneAtWidget
{
using Access = GLYNT_AI_Behaviour_Movement_Gamescene_TestAccess;
using SceneBehaviour = GLYNT_AI_Behaviour_Movement_Gamescene;
namespace Records = GLYNT_GamesceneRecords;

constexpr Tevra_Guid START_POINT = 150000;
constexpr Tevra_Guid ACTOR = START_POINT + 1; // the start point's actor
constexpr Tevra_Guid SQUAD = 150100;
constexpr Tevra_Guid NODE = 150200;
constexpr Tevra_Guid OTHER_NODE = 150210;
constexpr Tevra_Guid LINK = 150220;
constexpr Tevra_Guid TARGET_NODE = 150230;
constexpr Tevra_Guid ENEMY = 150300;
constexpr Tevra_Guid BUDDY_START_POINT = 150400; // of the player's squad; its NPC one above
constexpr Tevra_Guid BUDDY_SQUAD = 150410;
constexpr Tevra_Guid SOLDIER_START = 150500; // a soldier of the real behaviour; its NPC one above
constexpr Tevra_Guid SOLDIER_LINK = 150510;
constexpr Tevra_Guid MISSING = 150999;
constexpr Tevra_Guid FIRST_PLAYER = 1000;
constexpr u32 STEP_MS = 125; // 1/8 s: the timers' sums stay exact
constexpr f32 STEP = 0.125f;

constexpr s32 STATIC_TEMPLATE = 11;
constexpr s32 LOOPING_TEMPLATE = 12;
constexpr s32 MOVING_TEMPLATE = 13;
constexpr s32 SIDEWAYS_TEMPLATE = 14;

// The soldier the behaviour drives. A vehicle's seats are not in yet: the actor says who rides it.
class SceneNPC : public FreeAITestSupport::TestNPC
{
public:
    SceneNPC(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition)
        : Tevra_Entity_Server(uGuid, GLYNTEntityClass_NPC),
          FreeAITestSupport::TestNPC(uGuid, FreeAITestSupport::SKIN_MILITIA, xPosition)
    {
    }
    // Nobody here listens for a panicking civilian's signal.
    bool CanSignal() const override { return false; }
    u32 CountAttachedActors(s32 iPlayersOnly, s32 iPlayersAndSquad) const override
    {
        if (iPlayersOnly)
            return m_uPlayersAboard;
        const u32 uPlayersAndSquad = m_uPlayersAboard + m_uSquadAboard;
        return iPlayersAndSquad ? uPlayersAndSquad : uPlayersAndSquad + m_uOthersAboard;
    }

    u32 m_uPlayersAboard = 0;
    u32 m_uSquadAboard = 0;
    u32 m_uOthersAboard = 0;
};

// An AI inventory with a rifle in hand: its NPC is a soldier.
class RifleInventory : public GLYNT_ActorInventory
{
public:
    bool HandleMessage(Tevra_Message*) override { return false; }
    s32 GetHeldWeaponType() const override { return GLYNT_WEAPON_M16; }
};

// The gamescene strategy with the target and state a test gives it.
class SceneStrategy : public GLYNT_AI_Strategy_Gamescene
{
public:
    explicit SceneStrategy(GLYNT_AI_System* pxSystem) : GLYNT_AI_Strategy_Gamescene(pxSystem) {}
    u32 GetState() const override { return m_eTestState; }
    Tevra_Guid GetTargetGuid() const override { return m_uTestTarget; }

    u32 m_eTestState = STATE_IDLE;
    Tevra_Guid m_uTestTarget = TEVRA_GUID_UNREGISTERED;
};

// A strategy of another kind (a civilian's).
class OtherStrategy : public GLYNT_AI_Strategy
{
public:
    explicit OtherStrategy(GLYNT_AI_System* pxSystem) : GLYNT_AI_Strategy(GLYNT_AI_STRATEGY_CIVILIAN, pxSystem) {}
    void Think() override {}
};

// A moving template whose root travels uniformly to a displacement over one second.
class MovingTemplate : public GLYNT_AnimationTemplate
{
public:
    explicit MovingTemplate(const Tevra_Vector_3& xDisplacement) : m_xDisplacement(xDisplacement) {}
    void GetMotionTransform(f32 fTime, Tevra_Vector_3& rxPosition, Tevra_Matrix& rxOrientation) const override
    {
        const f32 fShare = fTime < 0.0f ? 0.0f : (fTime > 1.0f ? 1.0f : fTime);
        rxPosition = m_xDisplacement * fShare;
        rxOrientation.SetIdentity();
    }

private:
    Tevra_Vector_3 m_xDisplacement;
};

// A template key held for a time, of a kind (bits 4 to 6), with its value and its action's parameter.
GLYNT_AnimationTemplateEntry* Key(f32 fSeconds, u32 uKind, f32 fValue, u32 uParameter = 0)
{
    GLYNT_AnimationTemplateEntry* pxKey = TEVRA_NEW GLYNT_AnimationTemplateEntry();
    pxKey->m_uFlags = GLYNT_AnimationTemplateEntry::FLAG_LOOP | GLYNT_AnimationTemplateEntry::FLAG_LOOP_IN_SECONDS |
                      (uKind << GLYNT_AnimationTemplateEntry::ACTION_SHIFT);
    pxKey->m_fLoopValue = fSeconds;
    pxKey->m_fRate = fValue;
    pxKey->m_uActionParameter = uParameter;
    return pxKey;
}

GLYNT_AnimationTemplate* Template(GLYNT_AnimationTemplate* pxTemplate, s32 iId, eGLYNT_AnimTemplateType eType)
{
    pxTemplate->m_iTemplateID = iId;
    pxTemplate->m_eTemplateType = eType;
    return pxTemplate;
}

class GamesceneNodeTest : public GamesceneTest_Scene
{
protected:
    CoreDataGuard m_xCoreData; // the game type of each test goes with it

    void SetUp() override
    {
        GamesceneTest_Scene::SetUp();
        // Templates start at once unless a test plays over the network.
        SetNetworkPlay(false);
        GLYNT_AI_SenseLink::Initialise();
        GLYNT_Core_Data::Get().SetGameType(GLYNT_GAME_TYPE_SINGLEPLAYER);
        InstallTemplates();
        ASSERT_NE(AddStartPoint(START_POINT, Tevra_Vector_3(-20.0f, 0.0f, 0.0f), {}), nullptr);
        m_pxSquad = AddSquadManager(SQUAD, {START_POINT});
        ASSERT_NE(m_pxSquad, nullptr);
    }
    void TearDown() override
    {
        m_pxBehaviour.reset();
        m_pxStrategy.reset();
        GamesceneTest_Scene::TearDown();
        GLYNT_AI_SenseLink::Shutdown();
        GLYNT_AnimationTemplate_System::Clear();
    }

    // The clock moves on by a step; nothing else runs (each test drives the behaviour itself).
    void Tick(u32 uMilliseconds)
    {
        m_xClock.AdvanceMs(uMilliseconds);
        Tevra_Timers::UpdateFrameTime();
    }
    // Host of a game played over the network, or of one played here alone.
    void SetNetworkPlay(bool bExternal)
    {
        Tevra_Network::Stop();
        ASSERT_TRUE(Tevra_Network::Start(bExternal, true, FreeAITestSupport::IgnoreServerMessage,
                                         FreeAITestSupport::IgnoreServerMessage, 1, 8, 4, nullptr));
    }

    // A static template of keys (kinds 1, 2, 3, 4 and 0, a quarter second each), a looping-movement template, and
    // moving templates that travel forward and to the right.
    static void InstallTemplates()
    {
        GLYNT_AnimationTemplate_System::Clear();
        ASSERT_TRUE(GLYNT_AnimationTemplate_System::AllocateTemplates(4));
        GLYNT_AnimationTemplate* pxStatic =
            Template(TEVRA_NEW GLYNT_AnimationTemplate(), STATIC_TEMPLATE, GLYNT_ATT_STATIC);
        pxStatic->AddEntry(Key(0.25f, 1, 0.5f));
        pxStatic->AddEntry(Key(0.25f, 2, 0.75f));
        pxStatic->AddEntry(Key(0.25f, 3, 1.25f));
        pxStatic->AddEntry(Key(0.25f, 4, 1.5f, 77));
        pxStatic->AddEntry(Key(0.25f, 0, 2.0f));
        GLYNT_AnimationTemplate_System::SetTemplate(0, pxStatic);
        GLYNT_AnimationTemplate* pxLooping =
            Template(TEVRA_NEW GLYNT_AnimationTemplate(), LOOPING_TEMPLATE, GLYNT_ATT_LOOPINGMOVEMENT);
        pxLooping->AddEntry(Key(0.0f, 0, 1.0f));
        GLYNT_AnimationTemplate_System::SetTemplate(1, pxLooping);
        GLYNT_AnimationTemplate* pxForward = TEVRA_NEW MovingTemplate(Tevra_Vector_3(0.0f, 0.0f, 2.0f));
        GLYNT_AnimationTemplate_System::SetTemplate(2, Template(pxForward, MOVING_TEMPLATE, GLYNT_ATT_MOVEMENT));
        GLYNT_AnimationTemplate* pxSideways = TEVRA_NEW MovingTemplate(Tevra_Vector_3(2.0f, 0.0f, 0.0f));
        GLYNT_AnimationTemplate_System::SetTemplate(3, Template(pxSideways, SIDEWAYS_TEMPLATE, GLYNT_ATT_MOVEMENT));
    }

    // A node at the origin.
    GLYNT_Gamescene_Node* AddNode(Tevra_Guid uGuid, const GamesceneTest::NodeOptions& xOptions)
    {
        return GamesceneTest_Scene::AddNode(uGuid, Tevra_Vector_3(0.0f, 0.0f, 0.0f), {}, xOptions);
    }
    // A node with a wait of a type and time.
    GLYNT_Gamescene_Node* AddWaitNode(s32 iWaitType, f32 fWaitTime, Tevra_Guid uGuid = NODE)
    {
        GamesceneTest::NodeOptions xOptions;
        xOptions.uWaitType = static_cast<u32>(iWaitType);
        xOptions.fWaitTime = fWaitTime;
        return AddNode(uGuid, xOptions);
    }
    // A straight link of 10 m along x from the node OTHER_NODE at the origin to TARGET_NODE, played with a template.
    GLYNT_Gamescene_NodeLink* AddTemplateLink(s32 iTemplate)
    {
        GamesceneTest_Scene::AddNode(OTHER_NODE, Tevra_Vector_3(0.0f, 0.0f, 0.0f), {LINK});
        GamesceneTest_Scene::AddNode(TARGET_NODE, Tevra_Vector_3(10.0f, 0.0f, 0.0f), {});
        GamesceneTest::LinkOptions xOptions;
        xOptions.iAnimationTemplate = iTemplate;
        return AddLink(LINK, OTHER_NODE, TARGET_NODE, 2.0f, xOptions);
    }

    // The start point's soldier (armed, or a civilian without a weapon) with its AI, at the origin, and the
    // behaviour under test driving it for the fixture's strategy.
    SceneNPC& MakeActor(bool bArmed)
    {
        m_xNPCs.push_back(std::make_unique<SceneNPC>(ACTOR, Tevra_Vector_3(0.0f, 0.0f, 0.0f)));
        SceneNPC& rxNPC = static_cast<SceneNPC&>(*m_xNPCs.back());
        if (bArmed)
            rxNPC.SetAIInventory(new RifleInventory());
        m_pxAI = new GLYNT_AI_System(ACTOR, SQUAD, START_POINT);
        rxNPC.SetAI(m_pxAI);
        m_pxAI->Initialise();
        m_pxStrategy = std::make_unique<SceneStrategy>(m_pxAI);
        m_pxBehaviour = std::make_unique<SceneBehaviour>(m_pxStrategy.get());
        return rxNPC;
    }
    // The actor and its behaviour go.
    void RemoveActor()
    {
        m_pxBehaviour.reset();
        m_pxStrategy.reset();
        m_xNPCs.clear();
    }
    FreeAITestSupport::TestNPC& AddEnemy(const Tevra_Vector_3& xPosition)
    {
        m_xNPCs.push_back(
            std::make_unique<FreeAITestSupport::TestNPC>(ENEMY, FreeAITestSupport::SKIN_MILITIA, xPosition));
        return *m_xNPCs.back();
    }
    SceneBehaviour& Scene() { return *m_pxBehaviour; }
    GLYNT_AI_Movement_Human& Movement() { return *static_cast<GLYNT_AI_Movement_Human*>(m_pxAI->GetMovement()); }

    // What the actor's squad knows of the enemy: nothing, a link, or a confirmed link.
    void SetKnowledge(char cKind)
    {
        m_pxSquad->RemoveKnowledgeAbout(ENEMY);
        if (cKind != 'k' && cKind != 'c')
            return;
        GLYNT_AI_SenseLink* pxLink = m_pxSquad->GetSenseLink(START_POINT, ENEMY, true);
        ASSERT_NE(pxLink, nullptr);
        pxLink->SetConfirmed(cKind == 'c');
    }

    GLYNT_Gamescene_SquadManager* m_pxSquad = nullptr;
    GLYNT_AI_System* m_pxAI = nullptr; // the actor's
    std::unique_ptr<SceneStrategy> m_pxStrategy;
    std::unique_ptr<SceneBehaviour> m_pxBehaviour;
};

// ---------------------------------------------------------------------------------------------------------------
// Waits
// ---------------------------------------------------------------------------------------------------------------
namespace
{
// A wait at a node, frame by frame (1/8 s each). Each letter says what holds on that frame:
//   .  nothing            k  the squad has a sense link      c  a confirmed one
//   p  one player aboard  P  two players aboard              s  a player's-squad NPC aboard
//   b  a player and a player's-squad NPC aboard
//   x  the actor is a panicking civilian                     a  the actor has just attacked
struct WaitCase
{
    const char* pcName;
    s32 iWaitType;
    f32 fWaitTime;
    const char* pcFrames;
    s32 iDoneAtFrame; // 1-based; 0 never
    u32 eGameType = GLYNT_GAME_TYPE_SINGLEPLAYER;
    u32 uLivingPlayers = 0;
    bool bBuddy = false; // the player has a squad of one living NPC
};

const WaitCase s_axWaitCases[] = {
    {"0 waits for a trigger", 0, 0.25f, "kkkkkk", 0},
    {"1 runs the time out", 1, 0.5f, "......", 4},
    {"2 ends at the first sense link", 2, 0.5f, "..k...", 3},
    {"3 takes only a confirmed link", 3, 0.5f, "kkkc..", 4},
    {"4 ends at a link before its time", 4, 0.5f, ".k....", 2},
    {"4 ends at its time without a link", 4, 0.5f, "......", 4},
    {"5 counts only frames with a link", 5, 0.5f, "k.k..k.k..", 8},
    {"5 never ends without a link", 5, 0.5f, "..........", 0},
    {"6 waits its time, then for a link", 6, 0.5f, "kkkkkk", 4},
    {"6 takes the first link after its time", 6, 0.5f, "k.....k.", 7},
    {"6 never ends without a link", 6, 0.5f, "..........", 0},
    {"7 ends at a confirmed link", 7, 0.5f, "kc....", 2},
    {"8 counts frames with a confirmed link", 8, 0.25f, "kckkc.", 5},
    {"9 needs a confirmed link after its time", 9, 0.25f, "kkkkkc", 6},
    {"10 counts frames with a player aboard", 10, 0.25f, "..pp..", 4},
    {"11 single player: one player aboard", 11, 0.25f, "pp....", 2},
    {"11 co-operative: waits for the second", 11, 0.25f, "ppppPP", 6, GLYNT_GAME_TYPE_COOP},
    {"12 without a template never ends", 12, 0.25f, "......", 0},
    {"13 counts frames without a player", 13, 0.25f, "pp....", 4},
    {"14 ends when the civilian panics", 14, 0.25f, "..x...", 3},
    {"15 civilian or time: time", 15, 0.5f, "......", 4},
    {"16 counts frames of panic", 16, 0.25f, "x.x...", 3},
    {"17 counts frames with nobody aboard", 17, 0.25f, "s.....", 3},
    {"18 everyone aboard: the one player", 18, 0.25f, "..pp..", 4, GLYNT_GAME_TYPE_SINGLEPLAYER, 1},
    {"18 everyone aboard: one of two players", 18, 0.25f, "pppppp", 0, GLYNT_GAME_TYPE_COOP, 2},
    {"18 nobody aboard counts as not ready", 18, 0.25f, "......", 0},
    {"18 everyone aboard: the player and his squad", 18, 0.25f, ".pbb..", 4, GLYNT_GAME_TYPE_SINGLEPLAYER, 1, true},
    {"19 counts from an attack at the widget", 19, 0.25f, "..aa..", 4},
    {"19 never ends without an attack", 19, 0.25f, "......", 0},
};
} // namespace

TEST_F(GamesceneNodeTest, WaitTypesEndAsTheirConditionAndTimeSay)
{
    for (const WaitCase& rxCase : s_axWaitCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        GLYNT_Core_Data::Get().SetGameType(rxCase.eGameType);
        std::vector<std::unique_ptr<AIMovementTestSupport::TestPlayer>> xPlayers;
        for (u32 u = 0; u < rxCase.uLivingPlayers; ++u)
            xPlayers.push_back(std::make_unique<AIMovementTestSupport::TestPlayer>(
                FIRST_PLAYER + u, Tevra_Vector_3(50.0f + 2.0f * static_cast<f32>(u), 0.0f, 0.0f)));
        if (rxCase.bBuddy)
        {
            ASSERT_NE(AddStartPoint(BUDDY_START_POINT, Tevra_Vector_3(60.0f, 0.0f, 0.0f), {}), nullptr);
            Records::SquadManager xSquad;
            xSquad.xMembers = {BUDDY_START_POINT};
            xSquad.uFlags = GLYNT_Gamescene_SquadManager::FLAG_PLAYERS_SQUAD;
            ASSERT_NE(Make<GLYNT_Gamescene_SquadManager>(&GLYNT_Gamescene_SquadManager::CreateFromChunk, BUDDY_SQUAD,
                                                         Records::Write(xSquad)),
                      nullptr);
            m_xNPCs.push_back(std::make_unique<FreeAITestSupport::TestNPC>(
                BUDDY_START_POINT + 1, FreeAITestSupport::SKIN_MILITIA, Tevra_Vector_3(60.0f, 0.0f, 0.0f)));
        }
        const bool bAttacks = std::strchr(rxCase.pcFrames, 'a') != nullptr;
        SceneNPC& rxNPC = MakeActor(false);
        GLYNT_AIInventory_System* pxInventory = nullptr;
        if (bAttacks)
        {
            pxInventory = new GLYNT_AIInventory_System(ACTOR, nullptr);
            rxNPC.SetAIInventory(pxInventory);
        }
        Access::Enter(Scene(), AddWaitNode(rxCase.iWaitType, rxCase.fWaitTime));

        s32 iDoneAt = 0;
        for (s32 iFrame = 1; rxCase.pcFrames[iFrame - 1] != '\0'; ++iFrame)
        {
            const char cFrame = rxCase.pcFrames[iFrame - 1];
            Tick(STEP_MS);
            SetKnowledge(cFrame);
            rxNPC.m_uPlayersAboard = cFrame == 'p' || cFrame == 'b' ? 1 : (cFrame == 'P' ? 2 : 0);
            rxNPC.m_uSquadAboard = cFrame == 's' || cFrame == 'b' ? 1 : 0;
            rxNPC.SetCivilianBehaviour(cFrame == 'x' ? GLYNT_ServerEntity_NPC::CIVILIAN_PANIC
                                                     : GLYNT_ServerEntity_NPC::CIVILIAN_CALM);
            if (cFrame == 'a')
                pxInventory->OnAttackSent();
            Access::CheckWaitCondition(Scene());
            Access::PassTime(Scene(), STEP);
            if (iDoneAt == 0 && Scene().HasFlag(SceneBehaviour::FLAG_WAIT_DONE))
                iDoneAt = iFrame;
        }
        EXPECT_EQ(iDoneAt, rxCase.iDoneAtFrame);

        RemoveActor();
        DestroyWidget(NODE);
        DestroyWidget(BUDDY_SQUAD);
        DestroyWidget(BUDDY_START_POINT);
    }
}

TEST_F(GamesceneNodeTest, AWaitEndedAtOnceLeavesItsTimer)
{
    MakeActor(false);
    Access::Enter(Scene(), AddWaitNode(2, 3.0f));
    SetKnowledge('k');
    Tick(STEP_MS);
    Access::CheckWaitCondition(Scene());
    EXPECT_TRUE(Scene().HasFlag(SceneBehaviour::FLAG_WAIT_DONE));
    EXPECT_EQ(Scene().GetWaitTimer(), 3.0f);
}

TEST_F(GamesceneNodeTest, AnUnknownWaitTypeNeverEndsAndIsReportedOnce)
{
    InputRefusalCapture xRefusals;
    MakeActor(false);
    for (const s32 iWaitType : {20, -1})
    {
        SCOPED_TRACE(iWaitType);
        xRefusals.Clear();
        Access::Enter(Scene(), AddWaitNode(iWaitType, 0.0f, iWaitType < 0 ? OTHER_NODE : NODE));
        for (u32 u = 0; u < 8; ++u)
        {
            Tick(STEP_MS);
            SetKnowledge('c');
            Access::CheckWaitCondition(Scene());
        }
        EXPECT_FALSE(Scene().HasFlag(SceneBehaviour::FLAG_WAIT_DONE));
        EXPECT_EQ(xRefusals.Count(), 1u);
        EXPECT_TRUE(xRefusals.HasMessage("wait type"));
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Cover
// ---------------------------------------------------------------------------------------------------------------
namespace
{
// Where the target stands (from the actor at the origin) and the node's facing and arcs.
struct ThreatCase
{
    const char* pcName;
    Tevra_Guid uTarget;
    Tevra_Vector_3 xTarget;
    f32 fYaw;
    f32 fArcPositive;
    f32 fArcNegative;
    bool bClear;
};

const f32 BEARING = std::atan2(6.0f, 8.0f); // of a target at (6, 0, 8), 10 m away

const ThreatCase s_axThreatCases[] = {
    {"no target", TEVRA_GUID_UNREGISTERED, {0.0f, 0.0f, 10.0f}, 0.0f, 0.5f, 0.5f, true},
    {"a target that is gone", MISSING, {0.0f, 0.0f, 10.0f}, 0.0f, 0.5f, 0.5f, false},
    {"straight ahead", ENEMY, {0.0f, 0.0f, 10.0f}, 0.0f, 0.5f, 0.5f, false},
    {"4 m ahead, inside the arc: too near", ENEMY, {0.0f, 0.0f, 4.0f}, 0.0f, 0.5f, 0.5f, true},
    {"6 m above", ENEMY, {0.0f, -6.0f, 10.0f}, 0.0f, 0.5f, 0.5f, true},
    {"behind", ENEMY, {0.0f, 0.0f, -10.0f}, 0.0f, 0.5f, 0.5f, true},
    {"exactly at the positive arc", ENEMY, {6.0f, 0.0f, 8.0f}, 0.0f, BEARING, 0.1f, false},
    {"just beyond the positive arc", ENEMY, {6.0f, 0.0f, 8.0f}, 0.0f, std::nextafter(BEARING, 0.0f), 0.1f, true},
    {"exactly at the negative arc", ENEMY, {-6.0f, 0.0f, 8.0f}, 0.0f, 0.1f, BEARING, false},
    {"on the negative side of a positive arc", ENEMY, {-6.0f, 0.0f, 8.0f}, 0.0f, 1.0f, 0.1f, true},
    {"ahead of a node facing back", ENEMY, {0.0f, 0.0f, -10.0f}, Tevra_Maths::PI, 0.5f, 0.5f, false},
    {"across the wrap of a node facing back", ENEMY, {-1.0f, 0.0f, -10.0f}, Tevra_Maths::PI, 0.5f, 0.5f, false},
};
} // namespace

TEST_F(GamesceneNodeTest, TheTargetCallsTheActorOutOnlyInsideTheNodesArc)
{
    MakeActor(true);
    FreeAITestSupport::TestNPC& rxEnemy = AddEnemy(Tevra_Vector_3());
    for (const ThreatCase& rxCase : s_axThreatCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        GamesceneTest::NodeOptions xOptions;
        xOptions.fYaw = rxCase.fYaw;
        xOptions.fArcPositive = rxCase.fArcPositive;
        xOptions.fArcNegative = rxCase.fArcNegative;
        Access::Enter(Scene(), AddNode(NODE, xOptions));
        rxEnemy.SetPosition(rxCase.xTarget);
        m_pxStrategy->m_uTestTarget = rxCase.uTarget;
        EXPECT_EQ(Access::IsClearOfThreat(Scene()), rxCase.bClear);
        DestroyWidget(NODE);
    }
}

TEST_F(GamesceneNodeTest, NoThreatIsFacedWhileLeavingOrPlayingAndOtherStrategiesAlwaysFaceIt)
{
    MakeActor(true);
    AddEnemy(Tevra_Vector_3(0.0f, 0.0f, 10.0f));
    GamesceneTest::NodeOptions xOptions;
    xOptions.iAnimationTemplate = STATIC_TEMPLATE;
    Access::Enter(Scene(), AddNode(NODE, xOptions));
    m_pxStrategy->m_uTestTarget = ENEMY;
    ASSERT_FALSE(Access::IsClearOfThreat(Scene()));

    Access::SetFlags(Scene(), SceneBehaviour::FLAG_LEAVING);
    EXPECT_TRUE(Access::IsClearOfThreat(Scene()));
    Access::SetFlags(Scene(), 0);
    Access::StartAnimationTemplate(Scene(), STATIC_TEMPLATE);
    EXPECT_TRUE(Access::IsClearOfThreat(Scene()));

    // A strategy that is not the gamescene strategy has no target to judge by: the actor steps out.
    OtherStrategy xOther(m_pxAI);
    SceneBehaviour xOtherScene(&xOther);
    Access::Enter(xOtherScene, m_pxBehaviour->GetCurrentNavWidget());
    EXPECT_FALSE(Access::IsClearOfThreat(xOtherScene));
}

TEST_F(GamesceneNodeTest, CoverCyclesOutAndBackWhileTheTargetStaysInTheArc)
{
    SceneNPC& rxNPC = MakeActor(true);
    FreeAITestSupport::TestNPC& rxEnemy = AddEnemy(Tevra_Vector_3(0.0f, 0.0f, 10.0f));
    GamesceneTest::NodeOptions xOptions;
    xOptions.uNavFlags = GLYNT_Gamescene_NavWidget::FLAG_STAND_COVER;
    xOptions.uNodeFlags = GLYNT_Gamescene_Node::FLAG_STAND_COVER_0;
    Access::Enter(Scene(), AddNode(NODE, xOptions));
    m_pxStrategy->m_uTestTarget = ENEMY;

    // The states in the order they come, with the NPC's action on entering each.
    std::vector<u32> xStates = {Scene().GetCoverState()};
    std::vector<u32> xActions = {rxNPC.GetActionState()};
    f32 fSideStep = 0.0f;
    for (u32 uFrame = 0; uFrame < 200 && xStates.size() < 5; ++uFrame)
    {
        Tick(STEP_MS);
        // The node update puts the actor back at the node before the cover moves it.
        ASSERT_TRUE(Movement().MoveTo(Tevra_Vector_3(0.0f, 0.0f, 0.0f)));
        const f32 fBefore = Movement().GetPosition().x;
        const bool bWasOut = Scene().GetCoverState() == SceneBehaviour::COVER_OUT;
        Access::UpdateCover(Scene());
        if (bWasOut && Scene().GetCoverState() == SceneBehaviour::COVER_OUT)
            fSideStep = Movement().GetPosition().x - fBefore;
        if (Scene().GetCoverState() != xStates.back())
        {
            xStates.push_back(Scene().GetCoverState());
            xActions.push_back(rxNPC.GetActionState());
        }
    }
    EXPECT_EQ(xStates, (std::vector<u32>{SceneBehaviour::COVER_WATCHING, SceneBehaviour::COVER_STEPPING_OUT,
                                         SceneBehaviour::COVER_OUT, SceneBehaviour::COVER_STEPPING_BACK,
                                         SceneBehaviour::COVER_RESTING}));
    EXPECT_EQ(xActions, (std::vector<u32>{0, 31, 31, 34, 34}));
    // Position 0 steps the whole way out to the actor's left (its sideways axis is x).
    EXPECT_FLOAT_EQ(fSideStep, -1.0f);

    // The target goes behind the actor: back to watching.
    rxEnemy.SetPosition(Tevra_Vector_3(0.0f, 0.0f, -10.0f));
    Tick(STEP_MS);
    Access::UpdateCover(Scene());
    EXPECT_EQ(Scene().GetCoverState(), SceneBehaviour::COVER_WATCHING);
    EXPECT_EQ(rxNPC.GetActionState(), 0u);
    EXPECT_EQ(Scene().GetCoverAmount(), 0.0f);
}

TEST_F(GamesceneNodeTest, AReloadingActorStepsBackAtOnce)
{
    MakeActor(true);
    AddEnemy(Tevra_Vector_3(0.0f, 0.0f, 10.0f));
    GamesceneTest::NodeOptions xOptions;
    xOptions.uNavFlags = GLYNT_Gamescene_NavWidget::FLAG_CROUCH_COVER;
    xOptions.uNodeFlags = GLYNT_Gamescene_Node::FLAG_CROUCH_COVER_2;
    Access::Enter(Scene(), AddNode(NODE, xOptions));
    m_pxStrategy->m_uTestTarget = ENEMY;
    Access::ChooseCover(Scene());
    ASSERT_EQ(Scene().GetCoverState(), SceneBehaviour::COVER_STEPPING_OUT);
    ASSERT_EQ(Scene().GetCoverIndex(), 2u);

    // Position 2 is the NPC's own forward input.
    Tick(STEP_MS);
    Access::UpdateCover(Scene());
    EXPECT_EQ(Movement().GetRequestedSpeed(), STEP);

    m_pxStrategy->m_eTestState = GLYNT_AI_Strategy_Gamescene::STATE_RELOAD;
    Tick(STEP_MS);
    Access::UpdateCover(Scene());
    EXPECT_EQ(Scene().GetCoverState(), SceneBehaviour::COVER_STEPPING_BACK);
}

TEST_F(GamesceneNodeTest, ChooseCoverDrawsThePostureByTheNumberOfPositions)
{
    MakeActor(true);
    GamesceneTest::NodeOptions xOptions;
    xOptions.uNavFlags = GLYNT_Gamescene_NavWidget::FLAG_STAND_COVER | GLYNT_Gamescene_NavWidget::FLAG_CROUCH_COVER;
    xOptions.uNodeFlags = GLYNT_Gamescene_Node::FLAG_STAND_COVER_0 | GLYNT_Gamescene_Node::FLAG_STAND_COVER_1 |
                     GLYNT_Gamescene_Node::FLAG_CROUCH_COVER_2;
    Access::Enter(Scene(), AddNode(NODE, xOptions));

    constexpr u32 DRAWS = 3000;
    u32 auChosen[3] = {};
    for (u32 u = 0; u < DRAWS; ++u)
    {
        Access::ChooseCover(Scene());
        ASSERT_EQ(Scene().GetCoverState(), SceneBehaviour::COVER_STEPPING_OUT);
        ASSERT_LT(Scene().GetCoverIndex(), 3u);
        // Standing positions are 0 and 1 of the standing set; the one crouching position is 2.
        EXPECT_EQ(Movement().IsCrouched(), Scene().GetCoverIndex() == 2);
        ++auChosen[Scene().GetCoverIndex()];
    }
    const f32 fStanding = static_cast<f32>(auChosen[0] + auChosen[1]) / DRAWS;
    EXPECT_NEAR(fStanding, 2.0f / 3.0f, 0.04f);
    EXPECT_NEAR(static_cast<f32>(auChosen[0]) / DRAWS, 1.0f / 3.0f, 0.04f);
}

TEST_F(GamesceneNodeTest, ChooseCoverKeepsThePostureWhenOneKindIsOfferedAndDoesNothingWithout)
{
    MakeActor(true);
    Movement().SetCrouched(false);
    GamesceneTest::NodeOptions xCrouchOnly;
    xCrouchOnly.uNavFlags = GLYNT_Gamescene_NavWidget::FLAG_CROUCH_COVER;
    xCrouchOnly.uNodeFlags = GLYNT_Gamescene_Node::FLAG_CROUCH_COVER_1 | GLYNT_Gamescene_Node::FLAG_STAND_COVER_0;
    Access::Enter(Scene(), AddNode(NODE, xCrouchOnly));
    Access::ChooseCover(Scene());
    EXPECT_EQ(Scene().GetCoverState(), SceneBehaviour::COVER_STEPPING_OUT);
    EXPECT_EQ(Scene().GetCoverIndex(), 1u);
    EXPECT_FALSE(Movement().IsCrouched());

    // Cover bits the widget does not offer count for nothing.
    GamesceneTest::NodeOptions xNotOffered;
    xNotOffered.uNodeFlags = GLYNT_Gamescene_Node::FLAG_STAND_COVER_0 | GLYNT_Gamescene_Node::FLAG_CROUCH_COVER_0;
    Access::Enter(Scene(), AddNode(OTHER_NODE, xNotOffered));
    const u32 eState = Scene().GetCoverState();
    Access::ChooseCover(Scene());
    EXPECT_EQ(Scene().GetCoverState(), eState);
}

// ---------------------------------------------------------------------------------------------------------------
// Animation templates
// ---------------------------------------------------------------------------------------------------------------
TEST_F(GamesceneNodeTest, ATemplatesKeysPoseTheActorUntilItEndsAndTheWaitForItEnds)
{
    SceneNPC& rxNPC = MakeActor(true);
    GamesceneTest::NodeOptions xOptions;
    xOptions.fYaw = 0.7f;
    xOptions.uWaitType = 12;
    xOptions.iAnimationTemplate = STATIC_TEMPLATE;
    Access::Enter(Scene(), AddNode(NODE, xOptions));
    Access::StartAnimationTemplate(Scene(), STATIC_TEMPLATE);
    ASSERT_EQ(Scene().GetAnimationState(), SceneBehaviour::ANIMATION_PLAYING);

    // Steps at 1/8, 3/8, 5/8, 7/8 and 9/8 s fall in the five keys; the sixth step is past the end.
    struct Step
    {
        u32 uPose;
        u32 uPoseAnimation;
        f32 fScale;
    };
    const Step axSteps[] = {{1, 0, 0.5f}, {2, 0, 0.75f}, {GLYNT_AI_Movement::NO_POSE, 0, 1.25f},
                            {GLYNT_AI_Movement::NO_POSE, 77, 1.5f}, {0, 0, 2.0f}};
    for (const Step& rxStep : axSteps)
    {
        Tick(STEP_MS);
        Access::UpdateAnimationTemplate(Scene());
        Tick(STEP_MS);
        Access::CheckWaitCondition(Scene());
        EXPECT_FALSE(Scene().HasFlag(SceneBehaviour::FLAG_WAIT_DONE));
        EXPECT_EQ(Movement().GetPose(), rxStep.uPose);
        EXPECT_EQ(Movement().GetPoseAnimation(), rxStep.uPoseAnimation);
        EXPECT_EQ(Movement().GetPoseScale(), rxStep.fScale);
        // A standing template holds the node's facing.
        EXPECT_EQ(Movement().GetLookRequest(), static_cast<u32>(GLYNTAILook_OrientationMatrix));
    }
    Tick(STEP_MS);
    Access::UpdateAnimationTemplate(Scene());
    EXPECT_EQ(Scene().GetAnimationState(), SceneBehaviour::ANIMATION_FINISHED);
    EXPECT_EQ(Scene().GetCurrentAnimationTemplate()->m_iTemplateID, STATIC_TEMPLATE);
    EXPECT_EQ(Movement().GetPose(), GLYNT_AI_Movement::NO_POSE);
    EXPECT_EQ(Movement().GetPoseScale(), 1.0f);
    EXPECT_FALSE(rxNPC.GetAnimationSequence().HasSequence());
    Access::CheckWaitCondition(Scene());
    EXPECT_TRUE(Scene().HasFlag(SceneBehaviour::FLAG_WAIT_DONE));
}

TEST_F(GamesceneNodeTest, AStaticTemplateIsPlacedAtTheNodeFromNow)
{
    SceneNPC& rxNPC = MakeActor(true);
    GamesceneTest::NodeOptions xOptions;
    xOptions.fYaw = 0.7f;
    Access::Enter(Scene(), GamesceneTest_Scene::AddNode(NODE, Tevra_Vector_3(3.0f, -1.0f, 4.0f), {}, xOptions));
    Tick(STEP_MS);
    const f32 fNow = GLYNT_AnimationTemplate_System::GetAnimationTime();
    Access::StartAnimationTemplate(Scene(), STATIC_TEMPLATE);

    const GLYNT_AnimSequenceRecord& rxPlacement = rxNPC.GetAnimationSequence();
    EXPECT_EQ(rxPlacement.m_fX, 3.0f);
    EXPECT_EQ(rxPlacement.m_fY, -1.0f);
    EXPECT_EQ(rxPlacement.m_fZ, 4.0f);
    EXPECT_EQ(rxPlacement.m_fYaw, 0.7f);
    EXPECT_EQ(rxPlacement.m_uSequenceID, static_cast<u32>(STATIC_TEMPLATE));
    EXPECT_EQ(rxPlacement.m_fStartTime, fNow);
    EXPECT_EQ(Scene().GetAnimationStartTime(), fNow);

    // A widget without a template stops it: the actor shows none.
    Access::StartAnimationTemplate(Scene(), -1);
    EXPECT_EQ(Scene().GetAnimationState(), SceneBehaviour::ANIMATION_NONE);
    EXPECT_EQ(Scene().GetCurrentAnimationTemplate(), nullptr);
    EXPECT_FALSE(rxNPC.GetAnimationSequence().HasSequence());
}

TEST_F(GamesceneNodeTest, InNetworkPlayATemplateStartsHalfASecondAheadAndPlaysAtTheNextStep)
{
    SetNetworkPlay(true);
    SceneNPC& rxNPC = MakeActor(true);
    GamesceneTest::NodeOptions xOptions;
    Access::Enter(Scene(), AddNode(NODE, xOptions));
    Tick(STEP_MS);
    const f32 fNow = GLYNT_AnimationTemplate_System::GetAnimationTime();
    Access::StartAnimationTemplate(Scene(), STATIC_TEMPLATE);
    EXPECT_EQ(Scene().GetAnimationState(), SceneBehaviour::ANIMATION_WAITING);
    EXPECT_EQ(Scene().GetAnimationStartTime(), fNow + 0.5f);
    EXPECT_EQ(rxNPC.GetAnimationSequence().m_fStartTime, fNow + 0.5f);
    EXPECT_EQ(rxNPC.GetAnimationSequence().m_uSequenceID, static_cast<u32>(STATIC_TEMPLATE));
    // Waiting to play counts as busy: the actor does not step out of cover meanwhile.
    EXPECT_TRUE(Access::IsClearOfThreat(Scene()));

    Tick(STEP_MS);
    Access::UpdateAnimationTemplate(Scene());
    EXPECT_EQ(Scene().GetAnimationState(), SceneBehaviour::ANIMATION_PLAYING);
    EXPECT_EQ(Movement().GetPose(), GLYNT_AI_Movement::NO_POSE); // nothing played in that step
    // Played before its start time, the template is in its first key.
    Tick(STEP_MS);
    Access::UpdateAnimationTemplate(Scene());
    EXPECT_EQ(Movement().GetPose(), 1u);
}

TEST_F(GamesceneNodeTest, ATemplateWaitingToPlayStartsEvenWhenItsStepComesLate)
{
    SetNetworkPlay(true);
    MakeActor(true);
    GamesceneTest::NodeOptions xOptions;
    Access::Enter(Scene(), AddNode(NODE, xOptions));
    Access::StartAnimationTemplate(Scene(), STATIC_TEMPLATE);
    for (u32 u = 0; u < 6; ++u)
        Tick(STEP_MS); // past the start time before the step comes
    ASSERT_GT(GLYNT_AnimationTemplate_System::GetAnimationTime(), Scene().GetAnimationStartTime());
    Access::UpdateAnimationTemplate(Scene());
    EXPECT_EQ(Scene().GetAnimationState(), SceneBehaviour::ANIMATION_PLAYING);
}

TEST_F(GamesceneNodeTest, TemplatesOnALinkArePlacedAtItsStartFacingItsTarget)
{
    SceneNPC& rxNPC = MakeActor(true);
    GLYNT_Gamescene_NodeLink* pxLink = AddTemplateLink(LOOPING_TEMPLATE);
    ASSERT_NE(pxLink, nullptr);
    Access::Enter(Scene(), pxLink);

    // Looping movement: the link's start, facing along it (+x).
    struct PlacementCase
    {
        s32 iTemplate;
        u32 eState;
        f32 fYaw;
    };
    // A moving template is turned so that its displacement points along the link: one that moves forward faces
    // along the link, one that moves to its right faces a quarter turn to the left of it.
    const PlacementCase axCases[] = {
        {LOOPING_TEMPLATE, SceneBehaviour::ANIMATION_PLAYING, Tevra_Maths::HALF_PI},
        {MOVING_TEMPLATE, SceneBehaviour::ANIMATION_PLAYING_MOVEMENT, Tevra_Maths::HALF_PI},
        {SIDEWAYS_TEMPLATE, SceneBehaviour::ANIMATION_PLAYING_MOVEMENT, 0.0f},
    };
    for (const PlacementCase& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.iTemplate);
        Access::StartAnimationTemplate(Scene(), rxCase.iTemplate);
        EXPECT_EQ(Scene().GetAnimationState(), rxCase.eState);
        const GLYNT_AnimSequenceRecord& rxPlacement = rxNPC.GetAnimationSequence();
        EXPECT_EQ(rxPlacement.m_uSequenceID, static_cast<u32>(rxCase.iTemplate));
        EXPECT_EQ(rxPlacement.m_fX, 0.0f);
        EXPECT_EQ(rxPlacement.m_fZ, 0.0f);
        EXPECT_NEAR(rxPlacement.m_fYaw, rxCase.fYaw, 1e-5f);
    }
}

TEST_F(GamesceneNodeTest, ATemplateOfTheWrongKindForItsWidgetIsReportedOnceAndNotPlaced)
{
    InputRefusalCapture xRefusals;
    SceneNPC& rxNPC = MakeActor(true);
    GLYNT_Gamescene_NodeLink* pxLink = AddTemplateLink(STATIC_TEMPLATE);
    ASSERT_NE(pxLink, nullptr);
    Access::Enter(Scene(), pxLink);
    for (u32 u = 0; u < 3; ++u)
    {
        Access::StartAnimationTemplate(Scene(), STATIC_TEMPLATE);
        Tick(STEP_MS);
        Access::UpdateAnimationTemplate(Scene());
    }
    EXPECT_FALSE(rxNPC.GetAnimationSequence().HasSequence());
    EXPECT_EQ(xRefusals.Count(), 1u);

    // A template the game does not have is none, reported once.
    xRefusals.Clear();
    Access::StartAnimationTemplate(Scene(), 99);
    Access::StartAnimationTemplate(Scene(), 99);
    EXPECT_EQ(Scene().GetAnimationState(), SceneBehaviour::ANIMATION_NONE);
    EXPECT_EQ(xRefusals.Count(), 1u);
}

// ---------------------------------------------------------------------------------------------------------------
// Special actions
// ---------------------------------------------------------------------------------------------------------------
TEST_F(GamesceneNodeTest, AFlashbangIsThrownOnceAtTheTargetWidget)
{
    MakeActor(true);
    InputRefusalCapture xRefusals;
    GamesceneTest::NodeOptions xOptions;
    xOptions.uSpecialAction = GLYNT_Gamescene_NavWidget::SPECIAL_ACTION_FLASHBANG;
    xOptions.uSpecialActionTarget = TARGET_NODE;
    Access::Enter(Scene(), AddNode(NODE, xOptions));
    const auto* pxStrategy = dynamic_cast<const GLYNT_AI_Strategy_Gamescene*>(m_pxAI->GetStrategy());
    ASSERT_NE(pxStrategy, nullptr);

    // The target is not there yet: reported once, tried again at each update.
    Access::DoSpecialAction(Scene());
    Access::DoSpecialAction(Scene());
    EXPECT_FALSE(Scene().HasFlag(SceneBehaviour::FLAG_SPECIAL_ACTION_DONE));
    EXPECT_EQ(pxStrategy->GetPendingSpecialAttack(), 0u);
    EXPECT_EQ(xRefusals.Count(), 1u);

    ASSERT_NE(GamesceneTest_Scene::AddNode(TARGET_NODE, Tevra_Vector_3(5.0f, -1.0f, 7.0f), {}), nullptr);
    Access::DoSpecialAction(Scene());
    EXPECT_TRUE(Scene().HasFlag(SceneBehaviour::FLAG_SPECIAL_ACTION_DONE));
    EXPECT_EQ(pxStrategy->GetPendingSpecialAttack(), 3u);
    EXPECT_EQ(pxStrategy->GetPendingPosition().x, 5.0f);
    EXPECT_EQ(pxStrategy->GetPendingPosition().y, -1.0f);
    EXPECT_EQ(pxStrategy->GetPendingPosition().z, 7.0f);
    EXPECT_EQ(pxStrategy->GetPendingGuid(), TEVRA_GUID_UNREGISTERED);
}

TEST_F(GamesceneNodeTest, AnUnknownSpecialActionIsReportedOnceAndABazookaWaitsForItsShell)
{
    MakeActor(true);
    InputRefusalCapture xRefusals;
    for (const u32 uAction : {2u, 7u})
    {
        SCOPED_TRACE(uAction);
        xRefusals.Clear();
        GamesceneTest::NodeOptions xOptions;
        xOptions.uSpecialAction = uAction;
        Access::Enter(Scene(), AddNode(NODE, xOptions));
        for (u32 u = 0; u < 4; ++u)
            Access::DoSpecialAction(Scene());
        EXPECT_FALSE(Scene().HasFlag(SceneBehaviour::FLAG_SPECIAL_ACTION_DONE));
        EXPECT_EQ(xRefusals.Count(), uAction == 2u ? 0u : 1u);
        DestroyWidget(NODE);
    }
}
// ---------------------------------------------------------------------------------------------------------------
// In the running behaviour
// ---------------------------------------------------------------------------------------------------------------
namespace
{
// The actor sends its template to the client halves that show it: the host has none here, so its own delivery
// takes the message while this lives.
class ClientHalvesStandIn
{
public:
    ClientHalvesStandIn() : m_xPrevious(Tevra_Project_Entity::GetHooks())
    {
        Tevra_Project_Entity::Hooks xHooks = m_xPrevious;
        xHooks.pfnHandleUntargetedMessage = [](Tevra_Message*) { return true; };
        Tevra_Project_Entity::SetHooks(xHooks);
    }
    ~ClientHalvesStandIn() { Tevra_Project_Entity::SetHooks(m_xPrevious); }
    ClientHalvesStandIn(const ClientHalvesStandIn&) = delete;
    ClientHalvesStandIn& operator=(const ClientHalvesStandIn&) = delete;

private:
    Tevra_Project_Entity::Hooks m_xPrevious;
};
} // namespace

TEST_F(GamesceneNodeTest, ASoldierArrivingAtANodePlaysItsTemplateThrowsItsFlashbangAndWaitsItOut)
{
    ClientHalvesStandIn xClientHalves;
    ASSERT_NE(GamesceneTest_Scene::AddNode(TARGET_NODE, Tevra_Vector_3(4.0f, 0.0f, 8.0f), {}), nullptr);
    GamesceneTest::NodeOptions xOptions;
    xOptions.uNodeFlags = GLYNT_Gamescene_Node::FLAG_STOP_HERE;
    xOptions.uWaitType = 12; // until the template has played
    xOptions.iAnimationTemplate = STATIC_TEMPLATE;
    xOptions.uSpecialAction = GLYNT_Gamescene_NavWidget::SPECIAL_ACTION_FLASHBANG;
    xOptions.uSpecialActionTarget = TARGET_NODE;
    ASSERT_NE(GamesceneTest_Scene::AddNode(NODE, Tevra_Vector_3(4.0f, 0.0f, 0.0f), {}, xOptions), nullptr);
    ASSERT_NE(AddStartPoint(SOLDIER_START, Tevra_Vector_3(0.0f, 0.0f, 0.0f), {SOLDIER_LINK}), nullptr);
    ASSERT_NE(AddLink(SOLDIER_LINK, SOLDIER_START, NODE, 1.0f), nullptr);
    FreeAITestSupport::TestNPC& rxSoldier = AddSoldier(SOLDIER_START);

    Frame();
    GLYNT_AI_Behaviour_Movement_Gamescene* pxScene = Behaviour(rxSoldier);
    ASSERT_NE(pxScene, nullptr);
    const auto AtNode = [&]
    {
        const GLYNT_Gamescene_NavWidget* pxWidget = pxScene->GetCurrentNavWidget();
        return pxWidget && pxWidget->GetGuid() == NODE;
    };
    ASSERT_GT(RunUntil(AtNode, 3.0f), 0.0f);
    EXPECT_EQ(rxSoldier.GetAnimationSequence().m_uSequenceID, static_cast<u32>(STATIC_TEMPLATE));
    EXPECT_EQ(rxSoldier.GetAnimationSequence().m_fX, 4.0f);
    Frame();
    EXPECT_TRUE(pxScene->HasFlag(SceneBehaviour::FLAG_SPECIAL_ACTION_DONE));
    EXPECT_FALSE(pxScene->HasFlag(SceneBehaviour::FLAG_WAIT_DONE));

    // The template's keys last 1.25 s: then the wait is over.
    EXPECT_GT(RunUntil([&] { return pxScene->HasFlag(SceneBehaviour::FLAG_WAIT_DONE); }, 3.0f), 1.0f);
    EXPECT_EQ(pxScene->GetAnimationState(), SceneBehaviour::ANIMATION_FINISHED);
    EXPECT_FALSE(rxSoldier.GetAnimationSequence().HasSequence());
}
} // namespace GamesceneAtWidget
