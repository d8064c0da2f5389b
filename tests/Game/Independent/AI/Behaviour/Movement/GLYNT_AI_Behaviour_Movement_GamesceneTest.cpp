// The gamescene movement behaviour on a small scene: soldiers start at their start points, choose and travel node
// links, wait at stop nodes, branch from link to link, follow the path search to a goal, keep out of nodes others
// reserved, go to free AI where the scene says, and save and load their state.

#include "Game/Independent/AI/Gamescene/GLYNT_Gamescene_Attractor.h"
#include "Game/Independent/AI/Senses/GLYNT_AI_SenseLink.h"
#include "Game/Independent/AI/Strategy/GLYNT_AI_Strategy.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Support/GamesceneTestSupport.h"
#include "Support/InputRefusalCapture.h"

#include <bit>
#include <set>

using namespace GamesceneTest;
using Behaviour_t = GLYNT_AI_Behaviour_Movement_Gamescene;

namespace
{
constexpr Tevra_Guid START = 100000; // its soldier is 100001
constexpr Tevra_Guid START_2 = 100010;
constexpr Tevra_Guid SQUAD = 600;
constexpr Tevra_Guid NODE_A = 510;
constexpr Tevra_Guid NODE_B = 520;
constexpr Tevra_Guid NODE_C = 530;
constexpr Tevra_Guid NODE_D = 540;
constexpr Tevra_Guid LINK_1 = 710;
constexpr Tevra_Guid LINK_2 = 720;
constexpr Tevra_Guid LINK_3 = 730;
constexpr Tevra_Guid LINK_4 = 740;
constexpr Tevra_Guid LINK_5 = 750;

f32 Distance(const Tevra_Vector_3& xA, const Tevra_Vector_3& xB)
{
    const f32 fX = xA.x - xB.x;
    const f32 fY = xA.y - xB.y;
    const f32 fZ = xA.z - xB.z;
    return std::sqrt(fX * fX + fY * fY + fZ * fZ);
}

Tevra_Guid CurrentWidget(const Behaviour_t& rxBehaviour)
{
    return rxBehaviour.GetCurrentNavWidget() ? rxBehaviour.GetCurrentNavWidget()->GetGuid() : 999;
}

NodeOptions StopNode()
{
    NodeOptions xOptions;
    xOptions.uNodeFlags = GLYNT_Gamescene_Node::FLAG_STOP_HERE;
    return xOptions;
}

std::vector<u8> SaveBehaviour(const Behaviour_t& rxBehaviour)
{
    std::vector<u8> xBytes(rxBehaviour.GetSaveSize());
    Tevra_Chunk_MemoryStream xOut(static_cast<u32>(xBytes.size()), static_cast<void*>(xBytes.data()));
    rxBehaviour.Save(xOut);
    EXPECT_EQ(static_cast<u32>(xOut.Tell()), xBytes.size());
    return xBytes;
}
} // namespace

class GLYNT_AI_Behaviour_Movement_GamesceneTest : public GamesceneTest_Scene
{
protected:
    void SetUp() override
    {
        GamesceneTest_Scene::SetUp();
        // The squads' knowledge draws its sense links from the game's pool.
        GLYNT_AI_SenseLink::Initialise();
    }
    void TearDown() override
    {
        Tevra_Timers::SetGameTimeScale(1.0f);
        GamesceneTest_Scene::TearDown();
        GLYNT_AI_SenseLink::Shutdown();
    }
    // Frames of a whole game second each (the frame is 0.2 s at the longest: the game clock runs five times as
    // fast).
    void SecondFrames(u32 uCount)
    {
        Tevra_Timers::SetGameTimeScale(5.0f);
        for (u32 u = 0; u < uCount; ++u)
            Frame(200);
    }
    Behaviour_t& Moving(FreeAITestSupport::TestNPC& rxNPC)
    {
        Behaviour_t* pxBehaviour = Behaviour(rxNPC);
        EXPECT_NE(pxBehaviour, nullptr);
        return *pxBehaviour;
    }
    void Send(FreeAITestSupport::TestNPC& rxNPC, u32 eMessage, u32 uWord1 = 0)
    {
        GLYNT_AI_Message xMessage(eMessage, uWord1);
        AI(rxNPC).HandleMessage(xMessage);
    }
};

// A soldier starts at its start point, walks the link on the spline and stands at the stop node at its end, where it
// holds the node's reservation and is its current actor.
TEST_F(GLYNT_AI_Behaviour_Movement_GamesceneTest, WalksFromItsStartPointAlongTheLinkToTheStopNode)
{
    AddStartPoint(START, Tevra_Vector_3(0.0f, 0.0f, 0.0f), {LINK_1});
    GLYNT_Gamescene_Node* pxA = AddNode(NODE_A, Tevra_Vector_3(6.0f, 0.0f, 2.0f), {}, StopNode());
    GLYNT_Gamescene_NodeLink* pxLink = AddLink(LINK_1, START, NODE_A, 3.0f);
    ASSERT_TRUE(pxA && pxLink);
    FreeAITestSupport::TestNPC& rxNPC = AddSoldier(START);

    Frame();
    Behaviour_t& rxMoving = Moving(rxNPC);
    EXPECT_EQ(rxMoving.GetGamesceneState(), GLYNT_GAMESCENE_STATE_ON_LINK);
    EXPECT_EQ(CurrentWidget(rxMoving), LINK_1);
    // What the actor's AI answers the actor (a civilian asks its start point's rules by it).
    EXPECT_EQ(GLYNT_AI_System::Of(rxNPC)->GetCurrentWidget(), LINK_1);
    EXPECT_EQ(rxMoving.GetReservedEndNodeGuid(), NODE_A);
    EXPECT_TRUE(pxA->IsReserved());

    // On the way the soldier is on the link's spline at its time on the link.
    for (u32 u = 0; u < 30; ++u)
    {
        Frame();
        ASSERT_EQ(rxMoving.GetGamesceneState(), GLYNT_GAMESCENE_STATE_ON_LINK);
        EXPECT_LT(Distance(rxNPC.Position(), LinkPoint(*pxLink, rxMoving.GetTimeOnLink())), 0.1f);
    }

    EXPECT_GT(RunUntil([&] { return rxMoving.GetGamesceneState() == GLYNT_GAMESCENE_STATE_AT_NODE; }, 5.0f), 0.0f);
    EXPECT_EQ(CurrentWidget(rxMoving), NODE_A);
    EXPECT_EQ(GLYNT_AI_System::Of(rxNPC)->GetCurrentWidget(), NODE_A);
    EXPECT_LT(Distance(rxNPC.Position(), pxA->GetPosition()), 0.1f);
    EXPECT_TRUE(rxMoving.HasFlag(Behaviour_t::FLAG_HELD));
    EXPECT_EQ(rxMoving.GetReservedNodeGuid(), NODE_A);
    EXPECT_EQ(rxMoving.GetReservedEndNodeGuid(), 999u);
    EXPECT_EQ(pxA->GetCurrentActor(), rxNPC.GetGuid());
    EXPECT_TRUE(pxA->IsReserved());

    // A stop node keeps the soldier.
    SecondFrames(3);
    EXPECT_EQ(CurrentWidget(rxMoving), NODE_A);
    EXPECT_LT(Distance(rxNPC.Position(), pxA->GetPosition()), 0.1f);
}

// At exactly the link's total time the soldier stands at the link's end, not back at its start.
TEST_F(GLYNT_AI_Behaviour_Movement_GamesceneTest, AtExactlyTheTotalTimeTheSoldierIsAtTheEndOfTheLink)
{
    AddStartPoint(START, Tevra_Vector_3(0.0f, 0.0f, 0.0f), {LINK_1});
    AddNode(NODE_A, Tevra_Vector_3(8.0f, 0.0f, 0.0f), {}, StopNode());
    GLYNT_Gamescene_NodeLink* pxLink = AddLink(LINK_1, START, NODE_A, 2.0f);
    FreeAITestSupport::TestNPC& rxNPC = AddSoldier(START);

    // Frames of half a game second: the first puts the soldier on the link and moves it 0.5 s along.
    Tevra_Timers::SetGameTimeScale(2.5f);
    for (u32 u = 0; u < 4; ++u)
        Frame(200);
    Behaviour_t& rxMoving = Moving(rxNPC);
    ASSERT_EQ(rxMoving.GetGamesceneState(), GLYNT_GAMESCENE_STATE_ON_LINK);
    EXPECT_NEAR(rxMoving.GetTimeOnLink(), 2.0f, 1e-4f);
    EXPECT_LT(Distance(rxNPC.Position(), LinkPoint(*pxLink, 2.0f)), 0.1f);
    EXPECT_NEAR(rxNPC.Position().x, 8.0f, 0.1f);

    Frame(200);
    EXPECT_EQ(CurrentWidget(rxMoving), NODE_A);
    EXPECT_NEAR(rxNPC.Position().x, 8.0f, 0.1f);
}

// A 0.4 s link travelled in a 1 s frame: the 0.6 s left of the frame goes on along the next link in the same frame.
TEST_F(GLYNT_AI_Behaviour_Movement_GamesceneTest, WhatIsLeftOfAFrameCarriesOnOntoTheNextLink)
{
    AddStartPoint(START, Tevra_Vector_3(0.0f, 0.0f, 0.0f), {LINK_1});
    AddNode(NODE_A, Tevra_Vector_3(2.0f, 0.0f, 0.0f), {LINK_2}); // passed through
    AddNode(NODE_B, Tevra_Vector_3(12.0f, 0.0f, 0.0f), {}, StopNode());
    AddLink(LINK_1, START, NODE_A, 0.4f);
    GLYNT_Gamescene_NodeLink* pxSecond = AddLink(LINK_2, NODE_A, NODE_B, 2.0f);
    FreeAITestSupport::TestNPC& rxNPC = AddSoldier(START);

    SecondFrames(1);
    Behaviour_t& rxMoving = Moving(rxNPC);
    EXPECT_EQ(CurrentWidget(rxMoving), LINK_2);
    EXPECT_NEAR(rxMoving.GetTimeOnLink(), 0.6f, 1e-3f);
    EXPECT_LT(Distance(rxNPC.Position(), LinkPoint(*pxSecond, 0.6f)), 0.1f);
    EXPECT_NEAR(rxNPC.Position().x, 5.0f, 0.1f);
    // Passing through, the soldier neither stands at nor keeps the node it crossed.
    EXPECT_FALSE(GLYNT_Gamescene_Node::FindEntity(NODE_A)->IsReserved());
    EXPECT_TRUE(GLYNT_Gamescene_Node::FindEntity(NODE_B)->IsReserved());
}

// A link that pauses while the squad knows of someone: the soldier stops where it is (without turning) while its
// entry in the squad's knowledge holds a sense link, and walks on once it is gone.
TEST_F(GLYNT_AI_Behaviour_Movement_GamesceneTest, PausesOnALinkWhileTheSquadKnowsOfSomeone)
{
    constexpr Tevra_Guid STRANGER = 4444;
    LinkOptions xPausing;
    xPausing.uPauseType = GLYNT_Gamescene_NodeLink::PAUSE_ANY_SENSE_LINK;
    AddStartPoint(START, Tevra_Vector_3(0.0f, 0.0f, 0.0f), {LINK_1});
    AddNode(NODE_A, Tevra_Vector_3(8.0f, 0.0f, 0.0f), {}, StopNode());
    AddLink(LINK_1, START, NODE_A, 4.0f, xPausing);
    GLYNT_Gamescene_SquadManager* pxSquad = AddSquadManager(SQUAD, {START});
    ASSERT_NE(pxSquad, nullptr);
    FreeAITestSupport::TestNPC& rxNPC = AddSoldier(START, SQUAD);

    SecondFrames(1);
    Behaviour_t& rxMoving = Moving(rxNPC);
    ASSERT_EQ(CurrentWidget(rxMoving), LINK_1);
    ASSERT_NE(pxSquad->GetSenseLink(START, STRANGER, true), nullptr);
    SecondFrames(1);
    const Tevra_Vector_3 xStopped = rxNPC.Position();
    const f32 fTimeOnLink = rxMoving.GetTimeOnLink();
    SecondFrames(2);
    EXPECT_TRUE(rxMoving.HasFlag(Behaviour_t::FLAG_PAUSED));
    EXPECT_LT(Distance(rxNPC.Position(), xStopped), 1e-3f);
    EXPECT_EQ(rxMoving.GetTimeOnLink(), fTimeOnLink);
    EXPECT_LT(Distance(rxMoving.GetLastPosition(), xStopped), 1e-3f);

    pxSquad->RemoveKnowledgeAbout(STRANGER);
    SecondFrames(1);
    EXPECT_FALSE(rxMoving.HasFlag(Behaviour_t::FLAG_PAUSED));
    EXPECT_GT(rxNPC.Position().x, xStopped.x + 1.0f);
}

// A node that follows the ground puts a soldier that arrives 3 m above the floor onto it, 0.01 above it, in the
// frame it arrives; it stays there.
TEST_F(GLYNT_AI_Behaviour_Movement_GamesceneTest, AGroundFollowingNodePutsTheSoldierOnTheFloor)
{
    NodeOptions xGround = StopNode();
    xGround.uNavFlags = GLYNT_Gamescene_NavWidget::FLAG_GROUND_FOLLOWING;
    AddStartPoint(START, Tevra_Vector_3(0.0f, -3.0f, 0.0f), {LINK_1});
    AddNode(NODE_A, Tevra_Vector_3(4.0f, -3.0f, 0.0f), {}, xGround);
    AddLink(LINK_1, START, NODE_A, 1.0f);
    FreeAITestSupport::TestNPC& rxNPC = AddSoldier(START);

    // The first frame ends at the end of the link, 3 m up; the second arrives at the node.
    SecondFrames(1);
    Behaviour_t& rxMoving = Moving(rxNPC);
    EXPECT_NEAR(rxNPC.Position().y, -3.0f, 0.01f);
    SecondFrames(1);
    ASSERT_EQ(CurrentWidget(rxMoving), NODE_A);
    EXPECT_NEAR(rxNPC.Position().y, -0.01f, 0.005f);
    SecondFrames(1);
    EXPECT_NEAR(rxNPC.Position().y, -0.01f, 0.005f);
    EXPECT_NEAR(rxNPC.Position().x, 4.0f, 0.01f);
    EXPECT_TRUE(rxMoving.HasFlag(Behaviour_t::FLAG_SETTLED_ON_GROUND));
}

// At a stop node the soldier waits for its trigger; a trigger for another node changes nothing.
TEST_F(GLYNT_AI_Behaviour_Movement_GamesceneTest, LeavesAStopNodeOnItsTrigger)
{
    AddStartPoint(START, Tevra_Vector_3(0.0f, 0.0f, 0.0f), {LINK_1});
    AddNode(NODE_A, Tevra_Vector_3(2.0f, 0.0f, 0.0f), {LINK_2}, StopNode());
    AddNode(NODE_B, Tevra_Vector_3(6.0f, 0.0f, 0.0f), {}, StopNode());
    AddLink(LINK_1, START, NODE_A, 1.0f);
    AddLink(LINK_2, NODE_A, NODE_B, 1.0f);
    FreeAITestSupport::TestNPC& rxNPC = AddSoldier(START);

    SecondFrames(3);
    Behaviour_t& rxMoving = Moving(rxNPC);
    ASSERT_EQ(CurrentWidget(rxMoving), NODE_A);

    Send(rxNPC, GLYNT_AI_MESSAGE_NODE_TRIGGERED, NODE_B);
    SecondFrames(2);
    EXPECT_EQ(CurrentWidget(rxMoving), NODE_A);
    EXPECT_FALSE(rxMoving.HasFlag(Behaviour_t::FLAG_TRIGGERED));

    Send(rxNPC, GLYNT_AI_MESSAGE_NODE_TRIGGERED, NODE_A);
    EXPECT_TRUE(rxMoving.HasFlag(Behaviour_t::FLAG_TRIGGERED));
    Frame();
    EXPECT_EQ(CurrentWidget(rxMoving), LINK_2);
    EXPECT_EQ(GLYNT_Gamescene_Node::FindEntity(NODE_A)->GetCurrentActor(), 999u);
    EXPECT_FALSE(GLYNT_Gamescene_Node::FindEntity(NODE_A)->IsReserved());
    SecondFrames(2);
    EXPECT_EQ(CurrentWidget(rxMoving), NODE_B);
}

// Leaving a node: a private link the soldier holds is always taken; without it, any usable link may be drawn, and
// a private link the soldier does not hold never is.
TEST_F(GLYNT_AI_Behaviour_Movement_GamesceneTest, ChoosesTheHeldPrivateLinkElseARandomUsableOne)
{
    const Tevra_Guid auEnds[4] = {NODE_A, NODE_B, NODE_C, NODE_D};
    const Tevra_Guid auLinks[4] = {LINK_1, LINK_2, LINK_3, LINK_4};
    LinkOptions xPrivate;
    xPrivate.uLinkFlags = GLYNT_Gamescene_NodeLink::FLAG_PRIVATE;
    for (u32 u = 0; u < 4; ++u)
        AddNode(auEnds[u], Tevra_Vector_3(4.0f, 0.0f, -6.0f + 4.0f * static_cast<f32>(u)), {}, StopNode());

    struct Case
    {
        const char* pcName;
        u32 uPrivateLink;
        std::set<Tevra_Guid> xExpected;
    };
    const Case axCases[] = {
        {"held private link", LINK_4, {LINK_4}},
        {"no private link held", 999, {LINK_1, LINK_2, LINK_3}},
    };
    Tevra_Guid uStart = START;
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        AddStartPoint(uStart, Tevra_Vector_3(0.0f, 0.0f, 0.0f), {LINK_1, LINK_2, LINK_3, LINK_4}, rxCase.uPrivateLink);
        for (u32 u = 0; u < 4; ++u)
            AddLink(auLinks[u], uStart, auEnds[u], 2.0f, u == 3 ? xPrivate : LinkOptions{});

        std::set<Tevra_Guid> xTaken;
        for (u32 uDraw = 0; uDraw < 24; ++uDraw)
        {
            Tevra_Random::SetState(0x1234567u * (uDraw + 1), 0x89ABCDu + uDraw);
            FreeAITestSupport::TestNPC& rxNPC = AddSoldier(uStart);
            Frame();
            xTaken.insert(CurrentWidget(Moving(rxNPC)));
            // The next soldier finds the scene as this one did.
            m_xNPCs.clear();
            for (Tevra_Guid uEnd : auEnds)
            {
                GLYNT_Gamescene_Node* pxEnd = GLYNT_Gamescene_Node::FindEntity(uEnd);
                pxEnd->SetNodeFlags(pxEnd->GetNodeFlags() & ~GLYNT_Gamescene_Node::FLAG_RESERVED);
            }
        }
        EXPECT_EQ(xTaken, rxCase.xExpected);
        for (Tevra_Guid uLink : auLinks)
            DestroyWidget(uLink);
        DestroyWidget(uStart);
        uStart += 10;
    }
}

// A takedown link marks the soldier standing at its node as ready and stays closed until the takedown is ordered;
// then it is the link taken, and leaving clears both marks. An order away from such a node is only said.
TEST_F(GLYNT_AI_Behaviour_Movement_GamesceneTest, TakesTheTakedownLinkOnceTheTakedownIsOrdered)
{
    LinkOptions xTakedown;
    xTakedown.uLinkFlags = GLYNT_Gamescene_NodeLink::FLAG_TAKEDOWN;
    AddStartPoint(START, Tevra_Vector_3(0.0f, 0.0f, 0.0f), {LINK_1});
    AddNode(NODE_A, Tevra_Vector_3(3.0f, 0.0f, 0.0f), {LINK_2, LINK_3}, StopNode());
    AddNode(NODE_B, Tevra_Vector_3(6.0f, 0.0f, -3.0f), {}, StopNode());
    AddNode(NODE_C, Tevra_Vector_3(6.0f, 0.0f, 3.0f), {}, StopNode());
    AddLink(LINK_1, START, NODE_A, 1.0f);
    AddLink(LINK_2, NODE_A, NODE_B, 1.0f);
    AddLink(LINK_3, NODE_A, NODE_C, 1.0f, xTakedown);
    FreeAITestSupport::TestNPC& rxNPC = AddSoldier(START);

    Frame();
    Behaviour_t& rxMoving = Moving(rxNPC);
    {
        InputRefusalCapture xRefusals;
        Send(rxNPC, GLYNT_AI_MESSAGE_START_TAKEDOWN);
        EXPECT_EQ(xRefusals.Count(), 1u);
    }
    SecondFrames(2);
    ASSERT_EQ(CurrentWidget(rxMoving), NODE_A);
    EXPECT_TRUE(rxMoving.HasFlag(Behaviour_t::FLAG_AT_TAKEDOWN_LINK));
    EXPECT_FALSE(rxMoving.HasFlag(Behaviour_t::FLAG_TAKEDOWN_ORDERED));

    Send(rxNPC, GLYNT_AI_MESSAGE_START_TAKEDOWN);
    Frame();
    EXPECT_EQ(CurrentWidget(rxMoving), LINK_3);
    EXPECT_FALSE(rxMoving.HasFlag(Behaviour_t::FLAG_AT_TAKEDOWN_LINK | Behaviour_t::FLAG_TAKEDOWN_ORDERED));
}

// A node another soldier reserved closes the links that end there: the soldier stays, held, at its start point
// until the reservation is released, and then walks on.
TEST_F(GLYNT_AI_Behaviour_Movement_GamesceneTest, ANodeReservedByAnotherHoldsTheSoldier)
{
    AddStartPoint(START, Tevra_Vector_3(0.0f, 0.0f, 0.0f), {LINK_1});
    AddStartPoint(START_2, Tevra_Vector_3(0.0f, 0.0f, 8.0f), {LINK_2});
    GLYNT_Gamescene_Node* pxA = AddNode(NODE_A, Tevra_Vector_3(4.0f, 0.0f, 4.0f), {LINK_3}, StopNode());
    AddNode(NODE_B, Tevra_Vector_3(10.0f, 0.0f, 4.0f), {}, StopNode());
    AddLink(LINK_1, START, NODE_A, 1.0f);
    AddLink(LINK_2, START_2, NODE_A, 1.0f);
    AddLink(LINK_3, NODE_A, NODE_B, 1.0f);
    FreeAITestSupport::TestNPC& rxFirst = AddSoldier(START);
    FreeAITestSupport::TestNPC& rxSecond = AddSoldier(START_2);

    SecondFrames(3);
    Behaviour_t& rxFirstMoving = Moving(rxFirst);
    Behaviour_t& rxSecondMoving = Moving(rxSecond);
    EXPECT_EQ(CurrentWidget(rxFirstMoving), NODE_A);
    EXPECT_EQ(CurrentWidget(rxSecondMoving), START_2);
    EXPECT_EQ(rxSecondMoving.GetGamesceneState(), GLYNT_GAMESCENE_STATE_AT_NODE);
    EXPECT_TRUE(rxSecondMoving.HasFlag(Behaviour_t::FLAG_HELD));
    EXPECT_TRUE(rxSecondMoving.HasFlag(Behaviour_t::FLAG_WAIT_DONE));
    EXPECT_LT(Distance(rxSecond.Position(), Tevra_Vector_3(0.0f, 0.0f, 8.0f)), 0.1f);

    // The first soldier goes on: node A is free again and the second one takes its link there.
    Send(rxFirst, GLYNT_AI_MESSAGE_NODE_TRIGGERED, NODE_A);
    SecondFrames(1);
    EXPECT_NE(CurrentWidget(rxFirstMoving), NODE_A);
    EXPECT_EQ(CurrentWidget(rxSecondMoving), LINK_2);
    SecondFrames(2);
    EXPECT_EQ(CurrentWidget(rxFirstMoving), NODE_B);
    EXPECT_EQ(CurrentWidget(rxSecondMoving), NODE_A);
    EXPECT_EQ(pxA->GetCurrentActor(), rxSecond.GetGuid());
}

// A goal set through the path search: the soldier passes its stop node without waiting and takes the shorter of
// two ways.
TEST_F(GLYNT_AI_Behaviour_Movement_GamesceneTest, HeadsForAGoalByTheShorterWay)
{
    AddStartPoint(START, Tevra_Vector_3(0.0f, 0.0f, 0.0f), {LINK_1});
    AddNode(NODE_A, Tevra_Vector_3(2.0f, 0.0f, 0.0f), {LINK_2, LINK_3}, StopNode());
    AddNode(NODE_C, Tevra_Vector_3(7.0f, 0.0f, 6.0f), {LINK_4}); // the long way
    AddNode(NODE_D, Tevra_Vector_3(7.0f, 0.0f, 1.0f), {LINK_5}); // the short way
    AddNode(NODE_B, Tevra_Vector_3(12.0f, 0.0f, 0.0f), {}, StopNode());
    AddLink(LINK_1, START, NODE_A, 1.0f);
    AddLink(LINK_2, NODE_A, NODE_C, 1.0f);
    AddLink(LINK_3, NODE_A, NODE_D, 1.0f);
    AddLink(LINK_4, NODE_C, NODE_B, 1.0f);
    AddLink(LINK_5, NODE_D, NODE_B, 1.0f);
    FreeAITestSupport::TestNPC& rxNPC = AddSoldier(START);

    Frame();
    Behaviour_t& rxMoving = Moving(rxNPC);
    Send(rxNPC, GLYNT_AI_MESSAGE_GOTO_NODE, NODE_B);
    EXPECT_EQ(rxMoving.GetAStarGoalGuid(), NODE_B);

    std::vector<Tevra_Guid> xVisited;
    for (u32 u = 0; u < 40 && CurrentWidget(rxMoving) != NODE_B; ++u)
    {
        Frame(100);
        if (xVisited.empty() || xVisited.back() != CurrentWidget(rxMoving))
            xVisited.push_back(CurrentWidget(rxMoving));
    }
    EXPECT_EQ(xVisited, (std::vector<Tevra_Guid>{LINK_1, LINK_3, LINK_5, NODE_B}));
    EXPECT_EQ(rxMoving.GetAStarGoalGuid(), 999u);

    // A goal no way leads to is not taken.
    Send(rxNPC, GLYNT_AI_MESSAGE_GOTO_NODE, START);
    EXPECT_EQ(rxMoving.GetAStarGoalGuid(), 999u);
}

// A branch from one link onto another: the transition spline starts with the old link's track point at the time
// the soldier left it and at the soldier's own position, and joins the new link at its transition time.
TEST_F(GLYNT_AI_Behaviour_Movement_GamesceneTest, BranchesOntoAnotherLinkWhereItLeftTheFirst)
{
    AddStartPoint(START, Tevra_Vector_3(0.0f, 0.0f, 0.0f), {LINK_1});
    AddNode(NODE_A, Tevra_Vector_3(12.0f, 0.0f, 0.0f), {}, StopNode());
    AddNode(NODE_C, Tevra_Vector_3(8.0f, 0.0f, 3.0f), {});
    AddNode(NODE_D, Tevra_Vector_3(8.0f, 0.0f, 11.0f), {}, StopNode());
    LinkOptions xFirst;
    xFirst.xBranches = {LINK_3};
    xFirst.uSegments = 3;
    GLYNT_Gamescene_NodeLink* pxFirst = AddLink(LINK_1, START, NODE_A, 6.0f, xFirst);
    GLYNT_Gamescene_NodeLink* pxBranch = AddLink(LINK_3, NODE_C, NODE_D, 4.0f);
    FreeAITestSupport::TestNPC& rxNPC = AddSoldier(START);

    SecondFrames(4);
    Behaviour_t& rxMoving = Moving(rxNPC);
    ASSERT_EQ(CurrentWidget(rxMoving), LINK_1);
    const f32 fTimeLeftAt = rxMoving.GetTimeOnLink();
    const Tevra_Vector_3 xLeftAt = rxNPC.Position();
    Send(rxNPC, GLYNT_AI_MESSAGE_GOTO_NODE, NODE_D);

    // One frame of no game time starts the branch where the soldier is.
    Tevra_Timers::SetGameTimeScale(1e-6f);
    Frame(1);
    Tevra_Timers::SetGameTimeScale(1.0f);
    EXPECT_EQ(rxMoving.GetGamesceneState(), GLYNT_GAMESCENE_STATE_LINK_TO_LINK_TRANSITION);
    EXPECT_EQ(CurrentWidget(rxMoving), LINK_3);
    Tevra_Vector_3 xExpectedFirst;
    pxFirst->GetTrackPointAtTime(fTimeLeftAt, xExpectedFirst);
    Tevra_Vector_3 xTrackStart;
    pxFirst->GetTrackPointAtTime(0.0f, xTrackStart);
    ASSERT_GT(Distance(xExpectedFirst, xTrackStart), 1.0f) << "the fixture must tell the two apart";
    EXPECT_LT(Distance(rxMoving.GetTransitionPoint(0), xExpectedFirst), 1e-3f);
    EXPECT_LT(Distance(rxMoving.GetTransitionPoint(1), xLeftAt), 0.01f);
    EXPECT_FALSE(GLYNT_Gamescene_Node::FindEntity(NODE_A)->IsReserved());
    EXPECT_TRUE(GLYNT_Gamescene_Node::FindEntity(NODE_D)->IsReserved());

    EXPECT_GT(RunUntil([&] { return rxMoving.GetGamesceneState() == GLYNT_GAMESCENE_STATE_ON_LINK; }, 10.0f), 0.0f);
    EXPECT_EQ(CurrentWidget(rxMoving), LINK_3);
    EXPECT_GE(rxMoving.GetTimeOnLink(), pxBranch->GetTransitionTime());
    EXPECT_LT(Distance(rxNPC.Position(), LinkPoint(*pxBranch, rxMoving.GetTimeOnLink())), 0.2f);
    EXPECT_GT(RunUntil([&] { return CurrentWidget(rxMoving) == NODE_D; }, 10.0f), 0.0f);
}

// A node with the release bit hands the soldier to free AI once it is triggered; it leaves the node free.
TEST_F(GLYNT_AI_Behaviour_Movement_GamesceneTest, ReleasesTheSoldierToFreeAI)
{
    NodeOptions xRelease = StopNode();
    xRelease.uNavFlags = GLYNT_Gamescene_NavWidget::FLAG_RELEASE_TO_FREE_AI;
    AddStartPoint(START, Tevra_Vector_3(0.0f, 0.0f, 0.0f), {LINK_1});
    GLYNT_Gamescene_Node* pxA = AddNode(NODE_A, Tevra_Vector_3(3.0f, 0.0f, 0.0f), {}, xRelease);
    AddLink(LINK_1, START, NODE_A, 1.0f);
    FreeAITestSupport::TestNPC& rxNPC = AddSoldier(START);

    SecondFrames(2);
    ASSERT_EQ(CurrentWidget(Moving(rxNPC)), NODE_A);
    EXPECT_EQ(AI(rxNPC).GetCurrentState(), GLYNT_AI_TOPLEVEL_STATE_GAMESCENE);

    Send(rxNPC, GLYNT_AI_MESSAGE_NODE_TRIGGERED, NODE_A);
    Frame();
    const GLYNT_AI_TopLevelState eState = AI(rxNPC).GetCurrentState();
    EXPECT_TRUE(eState == GLYNT_AI_TOPLEVEL_STATE_WAIT_TO_STAND || eState == GLYNT_AI_TOPLEVEL_STATE_FREEAI)
        << eState;
    EXPECT_EQ(pxA->GetCurrentActor(), 999u);
    EXPECT_FALSE(pxA->IsReserved());
}

// Back from free AI the soldier arrives at the attractor that called it and walks on from there; leaving the
// attractor frees it for the next soldier it attracts.
TEST_F(GLYNT_AI_Behaviour_Movement_GamesceneTest, ComesBackFromFreeAIAtTheAttractor)
{
    constexpr Tevra_Guid ATTRACTOR = 560;
    NodeOptions xRelease = StopNode();
    xRelease.uNavFlags = GLYNT_Gamescene_NavWidget::FLAG_RELEASE_TO_FREE_AI;
    AddStartPoint(START, Tevra_Vector_3(0.0f, 0.0f, 0.0f), {LINK_1});
    AddNode(NODE_A, Tevra_Vector_3(3.0f, 0.0f, 0.0f), {}, xRelease);
    GLYNT_Gamescene_Node* pxAttractor = AddAttractor(ATTRACTOR, Tevra_Vector_3(3.0f, 0.0f, 5.0f), {LINK_2});
    GLYNT_Gamescene_Node* pxB = AddNode(NODE_B, Tevra_Vector_3(9.0f, 0.0f, 5.0f), {}, StopNode());
    AddLink(LINK_1, START, NODE_A, 1.0f);
    AddLink(LINK_2, ATTRACTOR, NODE_B, 1.0f);
    ASSERT_TRUE(pxAttractor && pxB);
    FreeAITestSupport::TestNPC& rxNPC = AddSoldier(START);
    SecondFrames(2);
    Send(rxNPC, GLYNT_AI_MESSAGE_NODE_TRIGGERED, NODE_A);
    Frame();
    ASSERT_NE(AI(rxNPC).GetCurrentState(), GLYNT_AI_TOPLEVEL_STATE_GAMESCENE);

    static_cast<GLYNT_Gamescene_Attractor*>(pxAttractor)->SetAttractedNpc(rxNPC.GetGuid());
    AI(rxNPC).SetAttractorNode(ATTRACTOR);
    AI(rxNPC).ChangeState(GLYNT_AI_TOPLEVEL_STATE_RETURN_TO_GAMESCENE);
    Behaviour_t& rxMoving = Moving(rxNPC);
    // The attractor is not a stop node: the soldier is on its way at once, and the attractor is free again.
    EXPECT_EQ(CurrentWidget(rxMoving), LINK_2);
    EXPECT_EQ(static_cast<GLYNT_Gamescene_Attractor*>(pxAttractor)->GetAttractedNpc(), 999u);
    EXPECT_FALSE(pxAttractor->IsReserved());
    EXPECT_TRUE(pxB->IsReserved());
}

// The saved record: 136 bytes and the root's word, read back into a fresh behaviour to the same bytes; a record
// with a state, cover or animation value outside its table, a float that is no number, or too few bytes is
// refused.
TEST_F(GLYNT_AI_Behaviour_Movement_GamesceneTest, SavedRecordRoundTripsAndRefusesValuesOutsideTheirTables)
{
    AddStartPoint(START, Tevra_Vector_3(0.0f, 0.0f, 0.0f), {LINK_1});
    AddNode(NODE_A, Tevra_Vector_3(8.0f, 0.0f, 0.0f), {}, StopNode());
    AddLink(LINK_1, START, NODE_A, 4.0f);
    FreeAITestSupport::TestNPC& rxNPC = AddSoldier(START);
    SecondFrames(1);
    Behaviour_t& rxMoving = Moving(rxNPC);
    ASSERT_EQ(rxMoving.GetGamesceneState(), GLYNT_GAMESCENE_STATE_ON_LINK);

    const std::vector<u8> xSaved = SaveBehaviour(rxMoving);
    ASSERT_EQ(xSaved.size(), 136u + 4u);

    GLYNT_AI_Strategy* pxStrategy = rxMoving.GetParentStrategy();
    {
        Behaviour_t xLoaded(pxStrategy);
        xLoaded.Start();
        Tevra_Chunk_MemoryStream xIn(static_cast<u32>(xSaved.size()), static_cast<const void*>(xSaved.data()));
        ASSERT_TRUE(xLoaded.Load(xIn));
        EXPECT_EQ(xLoaded.GetResumeWidgetGuid(), LINK_1);
        xLoaded.OnInitialise();
        EXPECT_EQ(CurrentWidget(xLoaded), LINK_1);
        EXPECT_EQ(SaveBehaviour(xLoaded), xSaved);
    }

    const auto SetWord = [](std::vector<u8>& rxBytes, u32 uWord, u32 uValue) {
        for (u32 u = 0; u < 4; ++u)
            rxBytes[uWord * 4 + u] = static_cast<u8>(uValue >> (8 * u));
    };
    struct Case
    {
        const char* pcName;
        u32 uWord;
        u32 uValue;
    };
    const Case axCases[] = {
        {"state", 0, GLYNT_GAMESCENE_NUM_STATES},
        {"wait timer", 3, std::bit_cast<u32>(std::numeric_limits<f32>::quiet_NaN())},
        {"animation state", 29, Behaviour_t::NUM_ANIMATION_STATES},
        {"cover state", 32, Behaviour_t::NUM_COVER_STATES},
        {"cover position", 33, 3},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        std::vector<u8> xBad = xSaved;
        SetWord(xBad, rxCase.uWord, rxCase.uValue);
        Behaviour_t xLoaded(pxStrategy);
        xLoaded.Start();
        Tevra_Chunk_MemoryStream xIn(static_cast<u32>(xBad.size()), static_cast<const void*>(xBad.data()));
        EXPECT_FALSE(xLoaded.Load(xIn));
    }
    // A widget GUID that names nothing, or a widget of the wrong kind for the saved state, loads; the behaviour says
    // so when it looks for the widget, stands still and leaves its state without complaint.
    const std::pair<u32, u32> axWrongWidgets[] = {
        {GLYNT_GAMESCENE_STATE_ON_LINK, 4242},
        {GLYNT_GAMESCENE_STATE_LINK_TO_LINK_TRANSITION, NODE_A},
        {GLYNT_GAMESCENE_STATE_AT_NODE, LINK_1},
    };
    for (const auto& [uState, uWidget] : axWrongWidgets)
    {
        SCOPED_TRACE(uWidget);
        std::vector<u8> xWrong = xSaved;
        SetWord(xWrong, 0, uState);
        SetWord(xWrong, 1, uWidget);
        Behaviour_t xLoaded(pxStrategy);
        xLoaded.Start();
        Tevra_Chunk_MemoryStream xIn(static_cast<u32>(xWrong.size()), static_cast<const void*>(xWrong.data()));
        ASSERT_TRUE(xLoaded.Load(xIn));
        InputRefusalCapture xRefusals;
        xLoaded.OnInitialise();
        EXPECT_TRUE(xRefusals.HasMessage(std::to_string(uWidget)));
        xLoaded.Update();
        EXPECT_EQ(xLoaded.GetCurrentNavWidget(), nullptr);
        xLoaded.HandleMessage(GLYNT_AI_Message(GLYNT_AI_MESSAGE_ATTACHED_TO_VEHICLE));
        EXPECT_EQ(xLoaded.GetGamesceneState(), GLYNT_GAMESCENE_STATE_ATTACHED_TO_VEHICLE);
    }
    Behaviour_t xShort(pxStrategy);
    xShort.Start();
    Tevra_Chunk_MemoryStream xIn(static_cast<u32>(xSaved.size() - 1), static_cast<const void*>(xSaved.data()));
    EXPECT_FALSE(xShort.Load(xIn));
}
