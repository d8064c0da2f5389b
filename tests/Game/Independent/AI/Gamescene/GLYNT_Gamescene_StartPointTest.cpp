// Start points and attractors on the server's real entity system and dynamics world: the actor a start point
// makes (once, or again after a removal when the rules say so, under its own GUID plus 1, in the squad that lists
// it), what the actors and the shell ask of start points, the death of the actor, the pulses an attractor sends
// to NPCs in free AI, and the messages of other machines, which widgets refuse.

#include "GamesceneWidgetTestSupport.h"

#include "Game/Independent/AI/FreeAI/Movement/FreeAITestSupport.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Attractor.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_ShotTarget.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_SquadManager.h"
#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_StartPoint.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SensesWorld_Game.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_StrategyWorld_Game.h"
#include "Game/Independent/AI/System/GLYNT_AI_SquadManagerLink.h"
#include "Game/Independent/AI/System/GLYNT_AI_System.h"
#include "Game/Independent/DamageRules/GLYNT_DamageRecord.h"
#include "Game/Independent/Entity/Actor/GLYNT_ActorHooks.h"
#include "Game/Independent/Entity/EntitySystem/GLYNT_Entity_System.h"
#include "Independent/Entity/Tevra_Project_Entity.h"
#include "Game/Independent/Network/GLYNT_MessageIds.h"
#include "Game/Independent/Rules/GLYNT_Core_Data.h"
#include "Independent/Network/Tevra_Message.h"
#include "Independent/Network/Tevra_MessageIds.h"
#include "Independent/Network/Tevra_Network_State.h"
#include "Support/CoreDataGuard.h"
#include "Support/InputRefusalCapture.h"
#include "Support/RemoteReportCapture.h"

#include <string>

using namespace FreeAITestSupport;
using namespace GamesceneWidgetTestSupport;
namespace Records = GLYNT_GamesceneRecords;

namespace GamesceneSpawnTestValues
{
u32 CountNPCs()
{
    u32 uCount = 0;
    for (Tevra_HashedList<GLYNT_ServerEntity_Human>::Iterator xIterator(&GLYNT_ServerEntity_Human::GetList(), true);
         !xIterator.Done(); xIterator.Next())
        uCount += xIterator.GetCurrent()->GetClassification() == GLYNTEntityClass_NPC ? 1 : 0;
    return uCount;
}

// A message with no data as this machine's level logic sends it, or as another machine's arrives.
struct TestMessage
{
    TestMessage(u16 uMessageId, Tevra_Guid uTo, s32 iSourceMachine = TEVRA_MESSAGE_SOURCE_LOCAL)
    {
        xMessage.Describe(uMessageId, 0, uTo, iSourceMachine == TEVRA_MESSAGE_SOURCE_LOCAL ? 100999 : 1000, 0.0f,
                          nullptr, 0, true);
        Tevra_MessageAccess::SetSourceMachine(&xMessage, iSourceMachine);
    }
    Tevra_Message xMessage;
};
} // namespace GamesceneSpawnTestValues

using namespace GamesceneSpawnTestValues;

class GamesceneSpawnTest : public FreeAIMovementTest
{
protected:
    static constexpr Tevra_Guid START_POINT = 100200; // its actor: 100201
    static constexpr Tevra_Guid SECOND_START_POINT = 100210;
    static constexpr Tevra_Guid SQUAD = 100220;
    static constexpr Tevra_Guid ATTRACTOR = 100230;
    static constexpr Tevra_Guid TARGET = 100240;
    static constexpr s32 REMOTE_MACHINE = 1;

    void SetUp() override
    {
        FreeAIMovementTest::SetUp();
        // The game's answers for messages to client halves this host has not made (the NPCs' updates).
        m_xPreviousEntityHooks = Tevra_Project_Entity::GetHooks();
        Tevra_Project_Entity::Hooks xEntityHooks = m_xPreviousEntityHooks;
        GLYNT_Entity_System::FillHooks(xEntityHooks);
        Tevra_Project_Entity::SetHooks(xEntityHooks);
        m_xPreviousHooks = GLYNT_Actor_Hooks::Get();
        GLYNT_ActorHooks xHooks = m_xPreviousHooks;
        xHooks.pfnCreateAI = &GLYNT_AI_System::Create;
        xHooks.pfnGetStartPoint = &GLYNT_Gamescene_StartPoint::GetStartPointInfo;
        xHooks.pfnGetSpecifiedShot = &GLYNT_Gamescene_StartPoint::GetSpecifiedShotOf;
        xHooks.pfnStartPointActorDied = &GLYNT_Gamescene_StartPoint::OnStartPointActorDied;
        GLYNT_Actor_Hooks::SetHooks(xHooks);
        GLYNT_AI_SquadManagerLink::SetFinder(&GLYNT_Gamescene_SquadManager::FindSquadManagerLink);
        GLYNT_AI_SensesWorld_Game::InstallGameWorld();
        GLYNT_AI_StrategyWorld::SetWorld(&GLYNT_AI_StrategyWorld_Game::Instance());
        SetGame(GLYNT_GAME_TYPE_SINGLEPLAYER, 0);
        // Four waypoints in a row along x from the origin, 2 m apart: one group.
        BuildCorridor(4, 2.0f, 1.5f);
    }
    void TearDown() override
    {
        m_xNPCs.clear();
        GLYNT_AI_StrategyWorld::SetWorld(nullptr);
        GLYNT_AI_SensesWorld_Game::RemoveGameWorld();
        GLYNT_AI_SquadManagerLink::SetFinder(nullptr);
        GLYNT_Actor_Hooks::SetHooks(m_xPreviousHooks);
        FreeAIMovementTest::TearDown();
        Tevra_Project_Entity::SetHooks(m_xPreviousEntityHooks);
    }

    static void SetGame(s32 eGameType, u8 uRemakeRemoved)
    {
        GLYNT_Core_Data::Get().SetGameType(eGameType);
        GLYNT_Core_Data::Get().GetCurrentGameRules().m_bMultiplayerRules = uRemakeRemoved;
    }
    static GLYNT_Gamescene_StartPoint* MakeStartPoint(Tevra_Guid uGuid, Records::StartPoint xRecord)
    {
        return Make<GLYNT_Gamescene_StartPoint>(GLYNT_Gamescene_StartPoint::CreateFromChunk, uGuid,
                                                Records::Write(xRecord, uGuid));
    }
    // An NPC's start point at the position, facing the yaw.
    static Records::StartPoint SoldierAt(const Tevra_Vector_3& xPosition, f32 fYaw = 0.0f)
    {
        Records::StartPoint xRecord;
        xRecord.xNode.xWidget.xPosition = xPosition;
        xRecord.xNode.fYaw = fYaw;
        xRecord.uSkinOrVehicleType = SKIN_MILITIA;
        xRecord.uWeapon = 30;
        return xRecord;
    }
    static GLYNT_Gamescene_SquadManager* MakeSquad(Tevra_Guid uGuid, const std::vector<u32>& rxMembers)
    {
        Records::SquadManager xRecord;
        xRecord.xMembers = rxMembers;
        return Make<GLYNT_Gamescene_SquadManager>(GLYNT_Gamescene_SquadManager::CreateFromChunk, uGuid,
                                                  Records::Write(xRecord));
    }
    static void Send(GLYNT_Gamescene_Widget& rxWidget, u16 uMessageId, s32 iSourceMachine = TEVRA_MESSAGE_SOURCE_LOCAL)
    {
        TestMessage xMessage(uMessageId, rxWidget.GetGuid(), iSourceMachine);
        EXPECT_TRUE(rxWidget.HandleMessage(&xMessage.xMessage));
    }
    // The messages sent this frame are delivered and the entities marked for destruction go.
    static void Settle()
    {
        Tevra_Network::Update();
        Tevra_Entity_System::Update();
    }
    // An NPC of the level in free AI at the position.
    TestNPC& AddFreeNPC(const Tevra_Vector_3& xPosition)
    {
        TestNPC& rxNPC = AddNPC(xPosition);
        GLYNT_AI_System* pxAI = GLYNT_AI_System::Of(rxNPC);
        EXPECT_NE(pxAI, nullptr);
        if (pxAI)
        {
            pxAI->Initialise();
            pxAI->ChangeState(GLYNT_AI_TOPLEVEL_STATE_WAIT_TO_STAND);
            pxAI->ChangeState(GLYNT_AI_TOPLEVEL_STATE_FREEAI);
            EXPECT_TRUE(pxAI->IsDoingFreeAI());
        }
        return rxNPC;
    }
    static GLYNT_Gamescene_Attractor* MakeAttractor(Tevra_Guid uGuid, const Tevra_Vector_3& xPosition,
                                                    u32 uTargetType, Tevra_Guid uTarget, u32 uRangeMode, f32 fRange,
                                                    u32 uFlags = GLYNT_Gamescene_Attractor::FLAG_ACTIVE)
    {
        Records::Attractor xRecord;
        xRecord.xNode.xWidget.xPosition = xPosition;
        xRecord.uFlags = uFlags;
        xRecord.uTargetType = uTargetType;
        xRecord.uTargetGuid = uTarget;
        xRecord.uRangeMode = uRangeMode;
        xRecord.fRange = fRange;
        return Make<GLYNT_Gamescene_Attractor>(GLYNT_Gamescene_Attractor::CreateFromChunk, uGuid,
                                               Records::Write(xRecord));
    }

    CoreDataGuard m_xCoreData;
    GLYNT_ActorHooks m_xPreviousHooks;
    Tevra_Project_Entity::Hooks m_xPreviousEntityHooks;
};

// The actor is made once, under the start point's GUID plus 1, where the start point stands, in its squad.
TEST_F(GamesceneSpawnTest, ActivatedTwiceMakesOneActor)
{
    GLYNT_Gamescene_StartPoint* pxStart = MakeStartPoint(START_POINT, SoldierAt(Tevra_Vector_3(2.0f, 0.0f, 3.0f), 0.5f));
    ASSERT_NE(pxStart, nullptr);
    ASSERT_NE(MakeSquad(SQUAD, {START_POINT}), nullptr);
    Send(*pxStart, TEVRA_MSG_ACTIVATE);
    Send(*pxStart, TEVRA_MSG_ACTIVATE);
    EXPECT_TRUE(pxStart->IsActivated());
    EXPECT_EQ(CountNPCs(), 1u);
    GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(START_POINT + 1);
    ASSERT_NE(pxNPC, nullptr);
    const Tevra_Vector_3 xOffset = pxNPC->Tevra_ServerEntity_PhysicalObject::GetPosition() - pxStart->GetPosition();
    EXPECT_LT(xOffset.Magnitude(), 0.1f);
    EXPECT_EQ(pxNPC->GetSkin(), SKIN_MILITIA);
    GLYNT_AI_System* pxAI = GLYNT_AI_System::Of(*pxNPC);
    ASSERT_NE(pxAI, nullptr);
    EXPECT_EQ(pxAI->GetStartPointGuid(), START_POINT);
    EXPECT_EQ(pxAI->GetSquadManagerGuid(), SQUAD);
}

// A removed actor is made again, under the same GUID, only when rules byte 25 is set.
TEST_F(GamesceneSpawnTest, RemovedActorIsMadeAgainOnlyUnderTheRulesByte)
{
    for (const u8 uRulesByte : {u8(0), u8(1)})
    {
        SCOPED_TRACE("rules byte " + std::to_string(uRulesByte));
        SetGame(GLYNT_GAME_TYPE_SINGLEPLAYER, uRulesByte);
        const Tevra_Guid uStart = START_POINT + 40 * uRulesByte;
        GLYNT_Gamescene_StartPoint* pxStart = MakeStartPoint(uStart, SoldierAt(Tevra_Vector_3(2.0f, 0.0f, 0.0f)));
        ASSERT_NE(pxStart, nullptr);
        ASSERT_NE(MakeSquad(uStart + 5, {uStart}), nullptr);
        Send(*pxStart, TEVRA_MSG_ACTIVATE);
        ASSERT_NE(Tevra_Entity_Server::FindEntity(uStart + 1), nullptr);

        Send(*pxStart, TEVRA_MSG_DEACTIVATE);
        EXPECT_TRUE(pxStart->GetStartPointFlags() & GLYNT_Gamescene_StartPoint::FLAG_ACTOR_REMOVED);
        {
            // Until the frame ends the removed actor holds its GUID: nothing is made under it.
            InputRefusalCapture xReports;
            Send(*pxStart, TEVRA_MSG_ACTIVATE);
            EXPECT_EQ(xReports.HasMessage("is still there"), uRulesByte != 0);
        }
        Settle();
        EXPECT_EQ(Tevra_Entity_Server::FindEntity(uStart + 1), nullptr) << "the actor is taken away";
        EXPECT_EQ(CountNPCs(), 0u);

        Send(*pxStart, TEVRA_MSG_ACTIVATE);
        EXPECT_EQ(Tevra_Entity_Server::FindEntity(uStart + 1) != nullptr, uRulesByte != 0);
        EXPECT_EQ((pxStart->GetStartPointFlags() & GLYNT_Gamescene_StartPoint::FLAG_ACTOR_REMOVED) == 0,
                  uRulesByte != 0);
    }
}

// The scripted actor messages sent to a start point reach its actor; a destruct takes the actor, not the start
// point.
TEST_F(GamesceneSpawnTest, StartPointPassesActorMessagesOnAndOutlivesADestruct)
{
    GLYNT_Gamescene_StartPoint* pxStart = MakeStartPoint(START_POINT, SoldierAt(Tevra_Vector_3(2.0f, 0.0f, 0.0f)));
    ASSERT_TRUE(pxStart && MakeSquad(SQUAD, {START_POINT}));
    Send(*pxStart, TEVRA_MSG_ACTIVATE);
    GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(START_POINT + 1);
    ASSERT_NE(pxNPC, nullptr);
    Send(*pxStart, 0x801C); // speed grade 2
    Settle();
    EXPECT_EQ(pxNPC->GetSpeedGrade(), 2);
    Send(*pxStart, 0x801A); // speed grade 0
    Settle();
    EXPECT_EQ(pxNPC->GetSpeedGrade(), 0);

    Send(*pxStart, TEVRA_MSG_DESTRUCT);
    Settle();
    EXPECT_EQ(GLYNT_Gamescene_StartPoint::FindEntity(START_POINT), pxStart);
    EXPECT_EQ(Tevra_Entity_Server::FindEntity(START_POINT + 1), nullptr);
    EXPECT_TRUE(pxStart->GetStartPointFlags() & GLYNT_Gamescene_StartPoint::FLAG_ACTOR_REMOVED);
}

// The level's logic may destroy a widget; there is no client half to tell.
TEST_F(GamesceneSpawnTest, DestructTakesAWidgetAway)
{
    Records::Node xRecord;
    GLYNT_Gamescene_Node* pxNode =
        Make<GLYNT_Gamescene_Node>(GLYNT_Gamescene_Node::CreateFromChunk, ATTRACTOR, Records::Write(xRecord));
    ASSERT_NE(pxNode, nullptr);
    RemoteReportCapture xRemote;
    Send(*pxNode, TEVRA_MSG_DESTRUCT, REMOTE_MACHINE);
    EXPECT_EQ(xRemote.Count(), 1u);
    EXPECT_EQ(GLYNT_Gamescene_Node::FindEntity(ATTRACTOR), pxNode);
    Send(*pxNode, TEVRA_MSG_DESTRUCT);
    Settle();
    EXPECT_EQ(GLYNT_Gamescene_Node::FindEntity(ATTRACTOR), nullptr);
}

// Flag bits 4 and 5 keep a start point out of single-player and co-operative games.
TEST_F(GamesceneSpawnTest, GameTypeFlagsKeepTheActorOut)
{
    struct Case
    {
        u32 uFlags;
        s32 eGameType;
        bool bMade;
    };
    const Case axCases[] = {
        {0x10, GLYNT_GAME_TYPE_SINGLEPLAYER, false}, {0x10, GLYNT_GAME_TYPE_COOP, true},
        {0x20, GLYNT_GAME_TYPE_COOP, false},         {0x20, GLYNT_GAME_TYPE_SINGLEPLAYER, true},
    };
    Tevra_Guid uGuid = START_POINT;
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE("flags " + std::to_string(rxCase.uFlags) + ", game type " + std::to_string(rxCase.eGameType));
        SetGame(rxCase.eGameType, 0);
        Records::StartPoint xRecord = SoldierAt(Tevra_Vector_3(2.0f, 0.0f, 0.0f));
        xRecord.uFlags = rxCase.uFlags;
        GLYNT_Gamescene_StartPoint* pxStart = MakeStartPoint(uGuid, xRecord);
        ASSERT_NE(pxStart, nullptr);
        ASSERT_NE(MakeSquad(uGuid + 2, {uGuid}), nullptr);
        pxStart->Activate();
        EXPECT_EQ(pxStart->IsActivated(), rxCase.bMade);
        EXPECT_EQ(Tevra_Entity_Server::FindEntity(uGuid + 1) != nullptr, rxCase.bMade);
        uGuid += 4;
    }
}

TEST_F(GamesceneSpawnTest, StartPointWithoutASquadMakesNothing)
{
    GLYNT_Gamescene_StartPoint* pxStart = MakeStartPoint(START_POINT, SoldierAt(Tevra_Vector_3(2.0f, 0.0f, 0.0f)));
    ASSERT_NE(pxStart, nullptr);
    ASSERT_NE(MakeSquad(SQUAD, {SECOND_START_POINT}), nullptr);
    ASSERT_NE(MakeStartPoint(SECOND_START_POINT, SoldierAt(Tevra_Vector_3(4.0f, 0.0f, 0.0f))), nullptr);
    pxStart->Activate();
    EXPECT_TRUE(pxStart->IsActivated());
    EXPECT_EQ(CountNPCs(), 0u);
}

// A vehicle's start point makes the helicopter, truck or boat of its type; a type its kind lacks makes none (and is
// reported).
TEST_F(GamesceneSpawnTest, VehicleStartPointsMakeTheirKindOfTheirType)
{
    InputRefusalCapture xReports;
    Tevra_Guid uGuid = START_POINT;
    std::vector<u32> xMembers;
    struct Case
    {
        u32 uActorType;
        u32 uVehicleType;
        u16 uMadeClass; // 0: nothing made
    };
    const Case axCases[] = {{3, 0, GLYNTEntityClass_Helicopter}, {4, 1, GLYNTEntityClass_WheeledVehicle},
                            {5, 2, GLYNTEntityClass_Boat},       {3, 3, 0},
                            {5, 3, 0},                           {4, 12, 0}};
    for (const Case& rxCase : axCases)
    {
        Records::StartPoint xRecord = SoldierAt(Tevra_Vector_3(2.0f, 0.0f, 0.0f));
        xRecord.uActorType = rxCase.uActorType;
        xRecord.uSkinOrVehicleType = rxCase.uVehicleType;
        ASSERT_NE(MakeStartPoint(uGuid, xRecord), nullptr);
        xMembers.push_back(uGuid);
        uGuid += 2;
    }
    GLYNT_Gamescene_SquadManager* pxSquad = MakeSquad(SQUAD, xMembers);
    ASSERT_NE(pxSquad, nullptr);
    pxSquad->Activate();
    for (u32 u = 0; u < xMembers.size(); ++u)
    {
        EXPECT_TRUE(GLYNT_Gamescene_StartPoint::FindEntity(xMembers[u])->IsActivated());
        Tevra_Entity_Server* pxMade = Tevra_Entity_Server::FindEntity(xMembers[u] + 1);
        EXPECT_EQ(pxMade != nullptr, axCases[u].uMadeClass != 0) << u;
        if (pxMade)
            EXPECT_EQ(pxMade->GetClassification(), axCases[u].uMadeClass) << u;
    }
    EXPECT_GE(xReports.Count(), 3u);
}

// The actor's death sends the killed block and tells the squad, whose member it was.
TEST_F(GamesceneSpawnTest, DeathOfTheActorReachesTheSquad)
{
    GLYNT_Gamescene_StartPoint* pxStart = MakeStartPoint(START_POINT, SoldierAt(Tevra_Vector_3(2.0f, 0.0f, 0.0f)));
    ASSERT_NE(MakeStartPoint(SECOND_START_POINT, SoldierAt(Tevra_Vector_3(4.0f, 0.0f, 0.0f))), nullptr);
    GLYNT_Gamescene_SquadManager* pxSquad = MakeSquad(SQUAD, {SECOND_START_POINT, START_POINT});
    ASSERT_TRUE(pxStart && pxSquad);
    pxSquad->Activate();
    GLYNT_ServerEntity_NPC* pxNPC = GLYNT_ServerEntity_NPC::FindEntity(START_POINT + 1);
    ASSERT_NE(pxNPC, nullptr);
    ASSERT_NE(GLYNT_ServerEntity_NPC::FindEntity(SECOND_START_POINT + 1), nullptr);
    GLYNT_DamageRecord xBlow;
    xBlow.m_fAmount = 10000.0f;
    pxNPC->ApplyDamage(xBlow);
    EXPECT_EQ(pxSquad->GetDeadMembers(), 0x2u);
}

// What the actors and the shell ask of a start point.
TEST_F(GamesceneSpawnTest, StartPointAnswersTheActorsAndTheShell)
{
    Records::StartPoint xRecord = SoldierAt(Tevra_Vector_3(2.0f, 0.0f, 0.0f));
    xRecord.uFlags = 0x100;
    xRecord.uSpecifiedShots = 0x0050 | 3; // three shots; the first and the third hit
    xRecord.uDeathPickupValue = 77;
    xRecord.xNode.xNav.uSpecialAction = GLYNT_Gamescene_NavWidget::SPECIAL_ACTION_BAZOOKA;
    xRecord.xNode.xNav.uSpecialActionTarget = TARGET;
    ASSERT_NE(MakeStartPoint(START_POINT, xRecord), nullptr);
    Records::ShotTarget xTarget;
    xTarget.xWidget.xPosition = Tevra_Vector_3(10.0f, 1.0f, -4.0f);
    ASSERT_NE(Make<GLYNT_Gamescene_ShotTarget>(GLYNT_Gamescene_ShotTarget::CreateFromChunk, TARGET,
                                               Records::Write(xTarget)),
              nullptr);

    GLYNT_StartPointInfo xInfo;
    ASSERT_TRUE(GLYNT_Gamescene_StartPoint::GetStartPointInfo(START_POINT, xInfo));
    EXPECT_EQ(xInfo.m_uSkin, SKIN_MILITIA);
    EXPECT_EQ(xInfo.m_uFlags & GLYNT_StartPointInfo::FLAG_NO_PANIC, GLYNT_StartPointInfo::FLAG_NO_PANIC);
    EXPECT_EQ(xInfo.m_uSpecifiedShots, 3u);
    EXPECT_EQ(xInfo.m_uItemNumber, 77);
    EXPECT_FALSE(GLYNT_Gamescene_StartPoint::GetStartPointInfo(TARGET, xInfo));
    u8 auShots[3] = {};
    for (u32 u = 0; u < 3; ++u)
        ASSERT_TRUE(GLYNT_Gamescene_StartPoint::GetSpecifiedShotOf(START_POINT, u, auShots[u]));
    EXPECT_EQ(auShots[0], 1);
    EXPECT_EQ(auShots[1], 0);
    EXPECT_EQ(auShots[2], 1);
    u8 uShot = 0;
    EXPECT_FALSE(GLYNT_Gamescene_StartPoint::GetSpecifiedShotOf(START_POINT, 3, uShot));
    // A count above the 12 outcome bits a record holds names no more than 12 shots.
    Records::StartPoint xMany = SoldierAt(Tevra_Vector_3(4.0f, 0.0f, 0.0f));
    xMany.uSpecifiedShots = 0xF00F;
    GLYNT_Gamescene_StartPoint* pxMany = MakeStartPoint(SECOND_START_POINT, xMany);
    ASSERT_NE(pxMany, nullptr);
    EXPECT_EQ(pxMany->GetNumberBazookaOrSniperSpecifiedShots(), 12u);
    ASSERT_TRUE(GLYNT_Gamescene_StartPoint::GetSpecifiedShotOf(SECOND_START_POINT, 11, uShot));
    EXPECT_EQ(uShot, 1);
    EXPECT_FALSE(GLYNT_Gamescene_StartPoint::GetSpecifiedShotOf(SECOND_START_POINT, 12, uShot));

    ASSERT_NE(MakeSquad(SQUAD, {START_POINT}), nullptr);
    GLYNT_Gamescene_StartPoint::FindEntity(START_POINT)->Activate();
    EXPECT_EQ(GLYNT_Gamescene_StartPoint::GetScriptedShotTarget(START_POINT + 1), TARGET);
    Tevra_Vector_3 xAim;
    ASSERT_TRUE(GLYNT_Gamescene_ShotTarget::GetTargetPosition(TARGET, xAim));
    EXPECT_EQ(xAim, xTarget.xWidget.xPosition);
    EXPECT_FALSE(GLYNT_Gamescene_ShotTarget::GetTargetPosition(START_POINT, xAim));
    EXPECT_EQ(GLYNT_Gamescene_StartPoint::GetScriptedShotTarget(TARGET), TEVRA_GUID_UNREGISTERED);
}

// Widgets live on the host: another machine's activation, release or forward is refused with the remote report
// and changes nothing; the host's own goes through.
TEST_F(GamesceneSpawnTest, OtherMachinesMessagesToWidgetsAreRefused)
{
    GLYNT_Gamescene_StartPoint* pxStart = MakeStartPoint(START_POINT, SoldierAt(Tevra_Vector_3(2.0f, 0.0f, 0.0f)));
    GLYNT_Gamescene_Attractor* pxAttractor = MakeAttractor(ATTRACTOR, Tevra_Vector_3(), 3, TEVRA_GUID_UNREGISTERED, 0,
                                                           0.0f, 0);
    ASSERT_TRUE(pxStart && pxAttractor && MakeSquad(SQUAD, {START_POINT}));
    {
        RemoteReportCapture xRemote;
        for (const u16 uMessageId : {u16(TEVRA_MSG_ACTIVATE), u16(GLYNT_MSG_GAMESCENE_RELEASE_NODE),
                                     u16(GLYNT_MSG_GAMESCENE_CONTINUE), u16(GLYNT_MSG_ACTOR_AI_SIGNAL_A),
                                     u16(0x8010), u16(TEVRA_MSG_DEACTIVATE)})
        {
            Send(*pxStart, uMessageId, REMOTE_MACHINE);
            Send(*pxAttractor, uMessageId, REMOTE_MACHINE);
        }
        EXPECT_EQ(xRemote.Count(), 12u);
        EXPECT_FALSE(pxStart->IsActivated());
        EXPECT_FALSE(pxStart->IsReleased());
        EXPECT_EQ(pxStart->GetStartPointFlags(), 0u);
        EXPECT_FALSE(pxAttractor->IsActive());
        EXPECT_EQ(CountNPCs(), 0u);
    }
    {
        RemoteReportCapture xRemote;
        Send(*pxStart, GLYNT_MSG_GAMESCENE_RELEASE_NODE);
        Send(*pxAttractor, TEVRA_MSG_ACTIVATE);
        EXPECT_EQ(xRemote.Count(), 0u);
    }
    EXPECT_TRUE(pxStart->IsReleased());
    EXPECT_TRUE(pxAttractor->IsActive());
    Send(*pxStart, TEVRA_MSG_ACTIVATE);
    EXPECT_EQ(CountNPCs(), 1u);
}

// The same through the network front: another machine's messages to the widgets, from a player that is not its
// own, go no further than the front; nothing changes and each is reported, never asserted on.
TEST_F(GamesceneSpawnTest, HostilePeerCannotDriveTheWidgets)
{
    GLYNT_Gamescene_StartPoint* pxStart = MakeStartPoint(START_POINT, SoldierAt(Tevra_Vector_3(2.0f, 0.0f, 0.0f)));
    GLYNT_Gamescene_Attractor* pxAttractor = MakeAttractor(ATTRACTOR, Tevra_Vector_3(), 3, TEVRA_GUID_UNREGISTERED, 0,
                                                           0.0f, 0);
    ASSERT_TRUE(pxStart && pxAttractor && MakeSquad(SQUAD, {START_POINT}));
    RemoteReportCapture xRemote;
    u32 uSent = 0;
    for (const u16 uMessageId : {u16(TEVRA_MSG_ACTIVATE), u16(GLYNT_MSG_GAMESCENE_RELEASE_NODE),
                                 u16(GLYNT_MSG_GAMESCENE_CONTINUE), u16(GLYNT_MSG_ACTOR_AI_SIGNAL_A), u16(0x8010),
                                 u16(TEVRA_MSG_DEACTIVATE), u16(TEVRA_MSG_DESTRUCT)})
    {
        for (const Tevra_Guid uTo : {START_POINT, ATTRACTOR})
        {
            FakeReceive(REMOTE_MACHINE, uMessageId, uTo, 1001, {});
            ++uSent;
        }
    }
    Tevra_Network::Update();
    EXPECT_GE(xRemote.Count(), uSent);
    EXPECT_EQ(pxStart->GetStartPointFlags(), 0u);
    EXPECT_FALSE(pxStart->IsReleased());
    EXPECT_FALSE(pxAttractor->IsActive());
    EXPECT_EQ(CountNPCs(), 0u);
    Settle();
    EXPECT_EQ(GLYNT_Gamescene_StartPoint::FindEntity(START_POINT), pxStart);
    EXPECT_EQ(GLYNT_Gamescene_Attractor::FindEntity(ATTRACTOR), pxAttractor);
}

// Modes 1 and 2 pull only NPCs within the range; other modes have no limit. Dead NPCs, NPCs outside free AI and
// NPCs in another waypoint group are passed over.
TEST_F(GamesceneSpawnTest, AttractorPullsWithinItsRangeAndGroup)
{
    TestNPC& rxNear = AddFreeNPC(Tevra_Vector_3(1.5f, 0.0f, 0.0f));
    struct Case
    {
        u32 uRangeMode;
        f32 fRange;
        bool bPulled;
    };
    const Case axCases[] = {{1, 1.0f, false}, {2, 1.0f, false}, {1, 2.0f, true}, {0, 1.0f, true}, {3, 0.5f, true}};
    Tevra_Guid uGuid = ATTRACTOR;
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE("mode " + std::to_string(rxCase.uRangeMode) + ", range " + std::to_string(rxCase.fRange));
        GLYNT_Gamescene_Attractor* pxAttractor =
            MakeAttractor(uGuid++, Tevra_Vector_3(), 0, rxNear.GetGuid() - 1, rxCase.uRangeMode, rxCase.fRange);
        ASSERT_NE(pxAttractor, nullptr);
        InputRefusalCapture xReports;
        pxAttractor->PulsePass();
        EXPECT_NE(pxAttractor->GetWaypointGroup(), -1);
        // In range the free AI takes the pull and the attractor holds the NPC; out of range the attractor says it
        // failed for its one NPC.
        EXPECT_EQ(pxAttractor->GetAttractedNpc() == rxNear.GetGuid(), rxCase.bPulled);
        EXPECT_EQ(xReports.HasMessage("failed to attract NPC"), !rxCase.bPulled);
        EXPECT_EQ(pxAttractor->SendAttractionPulseToNPC(&rxNear), rxCase.bPulled);
        // Deactivated, the attractor lets the NPC go for the next case.
        Send(*pxAttractor, TEVRA_MSG_DEACTIVATE);
        EXPECT_EQ(GLYNT_AI_System::Of(rxNear)->GetAttractorNode(), TEVRA_GUID_UNREGISTERED);
    }

    GLYNT_Gamescene_Attractor* pxAttractor = MakeAttractor(uGuid++, Tevra_Vector_3(), 3, 0, 0, 0.0f);
    ASSERT_NE(pxAttractor, nullptr);
    pxAttractor->PulsePass();
    ASSERT_TRUE(pxAttractor->SendAttractionPulseToNPC(&rxNear));
    GLYNT_AI_System::Of(rxNear)->ChangeState(GLYNT_AI_TOPLEVEL_STATE_OFF);
    EXPECT_FALSE(pxAttractor->SendAttractionPulseToNPC(&rxNear)) << "not in free AI";
    GLYNT_AI_System::Of(rxNear)->ChangeState(GLYNT_AI_TOPLEVEL_STATE_FREEAI);
    ASSERT_TRUE(pxAttractor->SendAttractionPulseToNPC(&rxNear));
    rxNear.SetHealth(0.0f);
    EXPECT_FALSE(pxAttractor->SendAttractionPulseToNPC(&rxNear)) << "dead";
}

// Only NPCs that can walk to the attractor are pulled: those in its waypoints' group.
TEST_F(GamesceneSpawnTest, AttractorPassesOverNPCsOfAnotherWaypointGroup)
{
    BuildGraph({{Tevra_Vector_3(0.0f, 0.0f, 0.0f), 3.0f}, {Tevra_Vector_3(40.0f, 0.0f, 0.0f), 3.0f}}, {});
    TestNPC& rxNear = AddFreeNPC(Tevra_Vector_3(1.0f, 0.0f, 0.0f));
    TestNPC& rxAway = AddFreeNPC(Tevra_Vector_3(40.0f, 0.0f, 1.0f));
    GLYNT_Gamescene_Attractor* pxAttractor = MakeAttractor(ATTRACTOR, Tevra_Vector_3(), 3, 0, 0, 0.0f);
    ASSERT_NE(pxAttractor, nullptr);
    pxAttractor->PulsePass();
    EXPECT_TRUE(pxAttractor->SendAttractionPulseToNPC(&rxNear));
    EXPECT_FALSE(pxAttractor->SendAttractionPulseToNPC(&rxAway));
}

// An active attractor with nobody to hold pulses again 1 to 2 s after a pass no one took; one that holds an NPC,
// or whose node is reserved, waits; deactivated, it lets its NPC go.
TEST_F(GamesceneSpawnTest, AttractorPulsesEveryOneToTwoSeconds)
{
    // The NPC is on its way to another attractor already: it turns every pull down.
    GLYNT_AI_System::Of(AddFreeNPC(Tevra_Vector_3(2.0f, 0.0f, 0.0f)))->SetAttractorNode(ATTRACTOR + 50);
    GLYNT_Gamescene_Attractor* pxAttractor = MakeAttractor(ATTRACTOR, Tevra_Vector_3(), 3, 0, 0, 0.0f, 0);
    ASSERT_NE(pxAttractor, nullptr);
    m_xClock.AdvanceMs(100);
    Tevra_Timers::UpdateFrameTime();
    pxAttractor->Update();
    EXPECT_EQ(pxAttractor->GetPulseTimer(), 0.0f) << "inactive";

    Send(*pxAttractor, TEVRA_MSG_ACTIVATE);
    const f32 fFirst = pxAttractor->GetPulseTimer();
    EXPECT_GE(fFirst, 1.0f);
    EXPECT_LT(fFirst, 2.0f);

    // Frames of 100 ms count the timer down; the pass when it runs out sets it again.
    f32 fElapsed = 0.0f;
    bool bPulsedAgain = false;
    for (u32 uFrame = 0; uFrame < 25 && !bPulsedAgain; ++uFrame)
    {
        const f32 fBefore = pxAttractor->GetPulseTimer();
        m_xClock.AdvanceMs(100);
        Tevra_Timers::UpdateFrameTime();
        pxAttractor->Update();
        fElapsed += Tevra_Timers::GetGameFrameTime();
        bPulsedAgain = pxAttractor->GetPulseTimer() > fBefore;
        if (bPulsedAgain)
        {
            EXPECT_NEAR(fElapsed, fFirst, 0.11f);
            EXPECT_GE(pxAttractor->GetPulseTimer(), 1.0f);
            EXPECT_LT(pxAttractor->GetPulseTimer(), 2.0f);
        }
    }
    EXPECT_TRUE(bPulsedAgain);

    const f32 fHeld = pxAttractor->GetPulseTimer();
    pxAttractor->SetNodeFlags(pxAttractor->GetNodeFlags() | GLYNT_Gamescene_Node::FLAG_RESERVED);
    EXPECT_TRUE(pxAttractor->HasAttracted());
    pxAttractor->Update();
    EXPECT_EQ(pxAttractor->GetPulseTimer(), fHeld) << "reserved";
    pxAttractor->SetNodeFlags(pxAttractor->GetNodeFlags() & ~GLYNT_Gamescene_Node::FLAG_RESERVED);
    pxAttractor->SetAttractedNpc(m_xNPCs.front()->GetGuid());
    pxAttractor->Update();
    EXPECT_EQ(pxAttractor->GetPulseTimer(), fHeld) << "holding an NPC";

    Send(*pxAttractor, TEVRA_MSG_DEACTIVATE);
    EXPECT_FALSE(pxAttractor->IsActive());
    EXPECT_EQ(pxAttractor->GetAttractedNpc(), TEVRA_GUID_UNREGISTERED);
}

// Barred from the game type, an attractor sends nothing and leaves its timer.
TEST_F(GamesceneSpawnTest, AttractorBarredFromTheGameTypeStaysQuiet)
{
    GLYNT_AI_System::Of(AddFreeNPC(Tevra_Vector_3(2.0f, 0.0f, 0.0f)))->SetAttractorNode(ATTRACTOR + 50);
    GLYNT_Gamescene_Attractor* pxAttractor =
        MakeAttractor(ATTRACTOR, Tevra_Vector_3(), 3, 0, 0, 0.0f,
                      GLYNT_Gamescene_Attractor::FLAG_ACTIVE | GLYNT_Gamescene_Attractor::FLAG_NOT_SINGLE_PLAYER);
    ASSERT_NE(pxAttractor, nullptr);
    pxAttractor->PulsePass();
    EXPECT_EQ(pxAttractor->GetPulseTimer(), 0.0f);
    EXPECT_EQ(pxAttractor->GetWaypointGroup(), -1);
    SetGame(GLYNT_GAME_TYPE_COOP, 0);
    pxAttractor->PulsePass();
    EXPECT_GE(pxAttractor->GetPulseTimer(), 1.0f);
    EXPECT_NE(pxAttractor->GetWaypointGroup(), -1);
}
