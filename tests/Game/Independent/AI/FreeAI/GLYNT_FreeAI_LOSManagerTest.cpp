// The free AI's line-of-sight manager: its queue of one NPC a frame, and the side-step sight questions over a level
// of blocks (the y axis points down: a block from y -3 to 0 stands 3 m high on the floor).

#include "Game/Independent/AI/FreeAI/GLYNT_FreeAI_LOSManager.h"

#include "Game/Independent/AI/FreeAI/Movement/FreeAITestSupport.h"

using namespace FreeAITestSupport;

namespace
{
// A wall 3 m high across the line from the origin to +z, from x = -3 to 0.5, at z 4 to 5: a step to +x looks past
// its end, a step to -x does not.
constexpr Tevra_BoundingBox WALL_AHEAD(-3.0f, 0.5f, -3.0f, 0.0f, 4.0f, 5.0f);
// A post 1 m high just to the +x side of the origin: no one sees over it from 1.4 m, but no one steps through it.
constexpr Tevra_BoundingBox POST_BESIDE(0.8f, 1.2f, -1.0f, 0.0f, -0.3f, 0.3f);
// A wall 3 m high right across the line, 2 m ahead.
constexpr Tevra_BoundingBox CLOSE_WALL(-5.0f, 5.0f, -3.0f, 0.0f, 2.0f, 2.5f);
} // namespace

class GLYNT_FreeAI_LOSManagerTest : public FreeAIMovementTest
{
protected:
    void SetUp() override
    {
        FreeAIMovementTest::SetUp();
        GLYNT_FreeAI_LOSManager::Reset();
    }
    // The level again with other blocks (the NPCs go with the old one).
    void Rebuild(std::vector<Tevra_BoundingBox> xBlocks)
    {
        TearDown();
        m_xBlocks = std::move(xBlocks);
        SetUp();
    }
    // The network again as a host without a local client: there lines meet the server's bodies.
    static void BecomeDedicatedHost()
    {
        Tevra_Network::Stop();
        ASSERT_TRUE(Tevra_Network::Start(true, true, IgnoreServerMessage, IgnoreServerMessage, 0, 8, 4, nullptr));
        ASSERT_TRUE(Tevra_Network::IsDedicatedServer());
    }
    // A soldier at the origin whose threat is a player-side NPC at the position.
    TestNPC& AddSoldierFacing(const Tevra_Vector_3& xThreat)
    {
        TestNPC& rxNPC = AddNPC(Tevra_Vector_3(), SKIN_MILITIA);
        TestNPC& rxEnemy = AddNPC(xThreat, SKIN_USARMY);
        GLYNT_FreeAI_Threat& rxRecord = rxNPC.FreeAI().GetThreat();
        rxRecord.m_uGuid = rxEnemy.GetGuid();
        rxRecord.m_xPosition = xThreat;
        rxRecord.m_uFlags = GLYNT_FreeAI_Threat::FLAG_VALID | GLYNT_FreeAI_Threat::FLAG_SEEN;
        rxRecord.m_iType = GLYNT_FreeAI_Threat::TYPE_SEEN;
        return rxNPC;
    }
    // The frame start, then every NPC of the list asks in turn; who was granted.
    static std::vector<Tevra_Guid> AskInFrame(const std::vector<Tevra_Guid>& xAsking)
    {
        GLYNT_FreeAI_LOSManager::FrameStart();
        std::vector<Tevra_Guid> xGranted;
        for (const Tevra_Guid uNPC : xAsking)
            if (GLYNT_FreeAI_LOSManager::RequestLOSCheck(uNPC))
                xGranted.push_back(uNPC);
        return xGranted;
    }
};

// Three NPCs asking in the same frame take tickets 1, 2 and 3 and are granted on the three following frames, one
// each, however often they ask; a granted NPC asking again in its frame is granted again.
TEST_F(GLYNT_FreeAI_LOSManagerTest, NPCsAskingTogetherAreGrantedOneAFrameInTheOrderTheyAsked)
{
    const Tevra_Guid uA = AddNPC(Tevra_Vector_3(0.0f, 0.0f, 0.0f)).GetGuid();
    const Tevra_Guid uB = AddNPC(Tevra_Vector_3(2.0f, 0.0f, 0.0f)).GetGuid();
    const Tevra_Guid uC = AddNPC(Tevra_Vector_3(4.0f, 0.0f, 0.0f)).GetGuid();
    EXPECT_TRUE(AskInFrame({uA, uB, uC}).empty());
    EXPECT_EQ(m_xNPCs[0]->FreeAI().GetLOSTicket(), 1);
    EXPECT_EQ(m_xNPCs[1]->FreeAI().GetLOSTicket(), 2);
    EXPECT_EQ(m_xNPCs[2]->FreeAI().GetLOSTicket(), 3);
    EXPECT_EQ(GLYNT_FreeAI_LOSManager::GetLastTicket(), 3);

    // Asked in another order each frame: the order of the tickets holds.
    EXPECT_EQ(AskInFrame({uC, uB, uA, uA}), (std::vector<Tevra_Guid>{uA, uA}));
    EXPECT_EQ(GLYNT_FreeAI_LOSManager::GetGrantedNPC(), uA);
    EXPECT_EQ(AskInFrame({uA, uC, uB}), std::vector<Tevra_Guid>{uB});
    // A's turn is over: asking again queues it behind C.
    EXPECT_EQ(m_xNPCs[0]->FreeAI().GetLOSTicket(), 2);
    EXPECT_EQ(AskInFrame({uB, uC, uA}), std::vector<Tevra_Guid>{uC});
    EXPECT_EQ(AskInFrame({uA, uB, uC}), std::vector<Tevra_Guid>{uA});
    // Nobody asks: no grant is made and the queue runs dry.
    for (u32 u = 0; u < 4; ++u)
        EXPECT_TRUE(AskInFrame({}).empty());
    EXPECT_FALSE(GLYNT_FreeAI_LOSManager::IsGrantedThisFrame());
    EXPECT_EQ(GLYNT_FreeAI_LOSManager::GetLastTicket(), 0);
}

// An NPC that does not ask in the frame its ticket reaches 0 loses its turn and queues afresh; the level's reset
// empties the queue; a guid that is no NPC is refused.
TEST_F(GLYNT_FreeAI_LOSManagerTest, AMissedTurnIsLostAndTheResetEmptiesTheQueue)
{
    const Tevra_Guid uA = AddNPC(Tevra_Vector_3(0.0f, 0.0f, 0.0f)).GetGuid();
    const Tevra_Guid uB = AddNPC(Tevra_Vector_3(2.0f, 0.0f, 0.0f)).GetGuid();
    EXPECT_TRUE(AskInFrame({uA, uB}).empty());
    // A misses its frame; B is granted in its own.
    EXPECT_TRUE(AskInFrame({}).empty());
    EXPECT_EQ(AskInFrame({uA, uB}), std::vector<Tevra_Guid>{uB});
    EXPECT_GT(m_xNPCs[0]->FreeAI().GetLOSTicket(), 0);
    EXPECT_EQ(AskInFrame({uA, uB}), std::vector<Tevra_Guid>{uA});

    // B queued behind A in A's frame.
    EXPECT_EQ(AskInFrame({uB}), std::vector<Tevra_Guid>{uB});
    EXPECT_TRUE(AskInFrame({uA}).empty());
    GLYNT_FreeAI_LOSManager::Reset();
    EXPECT_EQ(m_xNPCs[0]->FreeAI().GetLOSTicket(), GLYNT_FreeAI_LOSManager::NO_TICKET);
    EXPECT_EQ(GLYNT_FreeAI_LOSManager::GetLastTicket(), 0);
    EXPECT_EQ(GLYNT_FreeAI_LOSManager::GetGrantedNPC(), TEVRA_GUID_UNREGISTERED);

    AssertCapture xCapture;
    EXPECT_FALSE(GLYNT_FreeAI_LOSManager::RequestLOSCheck(4242));
    EXPECT_TRUE(xCapture.HasMessage("Unknown NPC passed to LOS Manager"));
}

// One step to the side that looks past the end of a wall sees the threat; the other side, and a step through a
// post, do not. The step's own test is the level's, at knee height, a little beyond the step.
TEST_F(GLYNT_FreeAI_LOSManagerTest, ASideStepSeesPastAWallOnlyWhenTheStepItselfIsFree)
{
    struct Case
    {
        const char* pcName;
        std::vector<Tevra_BoundingBox> xBlocks;
        f32 fOffset;
        bool bRight;
        bool bLeft;
    };
    const Case axCases[] = {
        {"open ground", {}, 1.5f, true, true},
        {"a wall ahead", {WALL_AHEAD}, 1.5f, true, false},
        {"too short a step", {WALL_AHEAD}, 0.2f, false, false},
        {"a post in the right step", {WALL_AHEAD, POST_BESIDE}, 1.5f, false, false},
        {"a post just beyond a short step", {POST_BESIDE}, 0.7f, false, true},
        {"a post beyond the margin", {POST_BESIDE}, 0.5f, true, true},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        Rebuild(rxCase.xBlocks);
        const Tevra_Guid uNPC = AddSoldierFacing(Tevra_Vector_3(0.0f, 0.0f, 20.0f)).GetGuid();
        EXPECT_EQ(GLYNT_FreeAI_LOSManager::CanSeeThreatFromRight(uNPC, rxCase.fOffset), rxCase.bRight);
        EXPECT_EQ(GLYNT_FreeAI_LOSManager::CanSeeThreatFromLeft(uNPC, rxCase.fOffset), rxCase.bLeft);
    }
}

// Bodies count too: the side sight must meet the threat before anyone else, and a man standing in the line from one
// side's eye blocks that side only.
TEST_F(GLYNT_FreeAI_LOSManagerTest, ASideStepSeesTheThreatOnlyWhenNoOneStandsInTheWay)
{
    BecomeDedicatedHost();
    TestNPC& rxNPC = AddSoldierFacing(Tevra_Vector_3(0.0f, 0.0f, 20.0f));
    m_xNPCs[1]->MakeWalkingBody();
    EXPECT_TRUE(GLYNT_FreeAI_LOSManager::CanSeeThreatFromRight(rxNPC.GetGuid(), 1.5f));
    EXPECT_TRUE(GLYNT_FreeAI_LOSManager::CanSeeThreatFromLeft(rxNPC.GetGuid(), 1.5f));
    // Halfway along the line from the right eye (1.5 m to the side of the NPC) to the threat.
    AddNPC(Tevra_Vector_3(0.75f, 0.0f, 10.0f), SKIN_MILITIA).MakeWalkingBody();
    EXPECT_FALSE(GLYNT_FreeAI_LOSManager::CanSeeThreatFromRight(rxNPC.GetGuid(), 1.5f));
    EXPECT_TRUE(GLYNT_FreeAI_LOSManager::CanSeeThreatFromLeft(rxNPC.GetGuid(), 1.5f));
}

// The eye sits lower for a crouching NPC, which then sees under a beam a standing one does not; prone is reported as
// a caller's mistake and answered as crouching. No threat, a threat beyond the long cone's 60 m or one whose actor
// has gone: no sight. A guid that is no NPC is refused.
TEST_F(GLYNT_FreeAI_LOSManagerTest, TheSideEyeFollowsThePostureAndNeedsALiveThreatInRange)
{
    // A beam 0.8 m deep from 1.2 to 1.8 m above the floor, 3 m ahead.
    Rebuild({Tevra_BoundingBox(-5.0f, 5.0f, -1.8f, -1.2f, 3.0f, 3.8f)});
    TestNPC& rxNPC = AddSoldierFacing(Tevra_Vector_3(0.0f, 0.0f, 10.0f));
    const Tevra_Guid uNPC = rxNPC.GetGuid();
    EXPECT_FALSE(GLYNT_FreeAI_LOSManager::CanSeeThreatFromRight(uNPC, 1.0f));
    ASSERT_TRUE(rxNPC.SetPosture(GLYNT_ServerEntity_Human::POSTURE_CROUCHING));
    EXPECT_TRUE(GLYNT_FreeAI_LOSManager::CanSeeThreatFromRight(uNPC, 1.0f));
    ASSERT_TRUE(rxNPC.SetPosture(GLYNT_ServerEntity_Human::POSTURE_PRONE));
    {
        AssertCapture xCapture;
        EXPECT_TRUE(GLYNT_FreeAI_LOSManager::CanSeeThreatFromRight(uNPC, 1.0f));
        EXPECT_TRUE(xCapture.HasMessage("Shouldn't call this when prone"));
    }
    ASSERT_TRUE(rxNPC.SetPosture(GLYNT_ServerEntity_Human::POSTURE_CROUCHING));

    GLYNT_FreeAI_Threat& rxThreat = rxNPC.FreeAI().GetThreat();
    rxThreat.m_uFlags = 0;
    EXPECT_FALSE(GLYNT_FreeAI_LOSManager::CanSeeThreatFromRight(uNPC, 1.0f));
    rxThreat.m_uFlags = GLYNT_FreeAI_Threat::FLAG_VALID;
    m_xNPCs[1]->SetPosition(Tevra_Vector_3(0.0f, 0.0f, 61.0f));
    EXPECT_FALSE(GLYNT_FreeAI_LOSManager::CanSeeThreatFromRight(uNPC, 1.0f));
    m_xNPCs[1]->SetPosition(Tevra_Vector_3(0.0f, 0.0f, 59.0f));
    EXPECT_TRUE(GLYNT_FreeAI_LOSManager::CanSeeThreatFromRight(uNPC, 1.0f));
    m_xNPCs.pop_back();
    EXPECT_FALSE(GLYNT_FreeAI_LOSManager::CanSeeThreatFromRight(uNPC, 1.0f));

    AssertCapture xCapture;
    EXPECT_FALSE(GLYNT_FreeAI_LOSManager::CanSeeThreatFromLeft(4242, 1.0f));
    EXPECT_FALSE(GLYNT_FreeAI_LOSManager::HasCloseCoverLeft(4242, 1.0f));
    EXPECT_EQ(xCapture.Count(), 2u);
    EXPECT_TRUE(xCapture.HasMessage("Unkown NPC sent to LOS helper"));
}

// Close cover: from the side point, something nearer than 4 m between the NPC and a threat farther than 8 m.
TEST_F(GLYNT_FreeAI_LOSManagerTest, CloseCoverIsAnObstacleWithin4mOfAThreatBeyond8m)
{
    struct Case
    {
        const char* pcName;
        std::vector<Tevra_BoundingBox> xBlocks;
        f32 fThreatDistance;
        bool bCover;
    };
    const Case axCases[] = {
        {"a wall 2 m ahead, threat at 20 m", {CLOSE_WALL}, 20.0f, true},
        {"a wall 2 m ahead, threat at 7 m", {CLOSE_WALL}, 7.0f, false},
        {"open ground", {}, 20.0f, false},
        {"the wall's end ahead at 4 to 5 m", {WALL_AHEAD}, 20.0f, false},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        Rebuild(rxCase.xBlocks);
        const Tevra_Guid uNPC = AddSoldierFacing(Tevra_Vector_3(0.0f, 0.0f, rxCase.fThreatDistance)).GetGuid();
        EXPECT_EQ(GLYNT_FreeAI_LOSManager::HasCloseCoverRight(uNPC, 1.0f), rxCase.bCover);
        EXPECT_EQ(GLYNT_FreeAI_LOSManager::HasCloseCoverLeft(uNPC, 1.0f), rxCase.bCover);
    }
}

// A line from beside the NPC must reach the human itself: a wall between, or either of them missing, answers no. On
// a host without a local client (as here) lines meet the humans' bodies; a client's machine tests their client
// halves instead.
TEST_F(GLYNT_FreeAI_LOSManagerTest, SightFromBesideTheNPCNeedsBothAndAClearLine)
{
    for (const bool bWall : {false, true})
    {
        SCOPED_TRACE(bWall ? "a wall between" : "open ground");
        Rebuild(bWall ? std::vector<Tevra_BoundingBox>{CLOSE_WALL} : std::vector<Tevra_BoundingBox>{});
        BecomeDedicatedHost();
        TestNPC& rxNPC = AddNPC(Tevra_Vector_3(), SKIN_MILITIA);
        TestNPC& rxHuman = AddNPC(Tevra_Vector_3(0.0f, 0.0f, 10.0f), SKIN_USARMY);
        rxNPC.MakeWalkingBody();
        rxHuman.MakeWalkingBody();
        for (const bool bSide : {false, true})
            EXPECT_EQ(GLYNT_FreeAI_LOSManager::CanSeeFrom(rxNPC.GetGuid(), rxHuman.GetGuid(), bSide), !bWall);
        EXPECT_FALSE(GLYNT_FreeAI_LOSManager::CanSeeFrom(rxNPC.GetGuid(), 4242, true));
        EXPECT_FALSE(GLYNT_FreeAI_LOSManager::CanSeeFrom(4242, rxHuman.GetGuid(), false));
    }
}
