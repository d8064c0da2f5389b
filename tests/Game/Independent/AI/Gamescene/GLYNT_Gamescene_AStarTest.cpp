// The gamescene path search: the next widget on the cheapest way by the lengths of the node links entered, ties by
// record index, link-to-link branches, no way, a start that is the goal, and records that follow the navigation
// registry as widgets are made and destroyed.

#include "GLYNT_Gamescene_NodeLinkTestSupport.h"

#include "Support/AssertCapture.h"

#include <gtest/gtest.h>

namespace Records = GLYNT_GamesceneRecords;

namespace
{
class GamesceneAStarTest : public GamesceneLinkTest
{
protected:
    GLYNT_Gamescene_Node* Node(Tevra_Guid uGuid, std::vector<Tevra_Guid> xLinks = {})
    {
        Records::Node xRecord;
        xRecord.xNav.xLinks = std::move(xLinks);
        GLYNT_Gamescene_Node* pxNode = MakeNode(uGuid, xRecord);
        EXPECT_TRUE(pxNode) << uGuid;
        return pxNode;
    }
    // A link of the given length from the source to the target, with the links it may branch into.
    GLYNT_Gamescene_NodeLink* Link(Tevra_Guid uGuid, Tevra_Guid uSource, Tevra_Guid uTarget, f32 fLength,
                                   std::vector<Tevra_Guid> xBranches = {})
    {
        Records::NodeLink xRecord = GamesceneLinkTestSupport::DefaultLink();
        xRecord.uSource = uSource;
        xRecord.uTarget = uTarget;
        xRecord.xCumulativeDistances = {0.0f, fLength, fLength * 2.0f};
        xRecord.xNav.xLinks = std::move(xBranches);
        GLYNT_Gamescene_NodeLink* pxLink = MakeLink(uGuid, xRecord);
        EXPECT_TRUE(pxLink) << uGuid;
        return pxLink;
    }
    static Tevra_Guid Next(const GLYNT_Gamescene_NavWidget* pxStart, Tevra_Guid uGoal)
    {
        Tevra_Guid uNext = 12345;
        const bool bFound = GLYNT_Gamescene_AStar::FindNextWidget(pxStart, uGoal, uNext);
        EXPECT_EQ(bFound, uNext != 12345);
        return bFound ? uNext : TEVRA_GUID_UNREGISTERED;
    }
};
} // namespace

// Record indices follow the registry's walk: bucket GUID & 31 in order, so GUIDs of distinct buckets below 32
// give records in GUID order, and GUID 42 (bucket 10) comes before GUID 11.
TEST_F(GamesceneAStarTest, TheShortestWayWinsAndEqualLengthsGoByRecordIndex)
{
    const struct
    {
        const char* pcName;
        f32 fFirst;  // link 42, A to B
        f32 fSecond; // link 11, A to B
        Tevra_Guid uExpected;
    } axCases[] = {
        {"the shorter first", 10.0f, 12.0f, 42},
        {"the shorter second", 12.0f, 10.0f, 11},
        {"equal lengths", 10.0f, 10.0f, 42},
    };
    for (const auto& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        GLYNT_Gamescene_Node* pxA = Node(1, {11, 42});
        GLYNT_Gamescene_Node* pxB = Node(2);
        GLYNT_Gamescene_NodeLink* pxFirst = Link(42, 1, 2, rxCase.fFirst);
        GLYNT_Gamescene_NodeLink* pxSecond = Link(11, 1, 2, rxCase.fSecond);
        EXPECT_EQ(Next(pxA, 2), rxCase.uExpected);
        EXPECT_EQ(GLYNT_Gamescene_AStar::GetRecordCount(), 4u);
        // The next case makes its widgets under the same GUIDs.
        Destroy(pxA);
        Destroy(pxB);
        Destroy(pxFirst);
        Destroy(pxSecond);
    }
}

TEST_F(GamesceneAStarTest, TheCheapestWayIsFoundAcrossSeveralLinksAndBranches)
{
    // A -(5)-> B -(5)-> C beats A -(12)-> C; from B on, the goal is one link away.
    GLYNT_Gamescene_Node* pxA = Node(1, {10, 12});
    GLYNT_Gamescene_Node* pxB = Node(2, {11});
    Node(3);
    Link(10, 1, 2, 5.0f);
    GLYNT_Gamescene_NodeLink* pxBToC = Link(11, 2, 3, 5.0f);
    Link(12, 1, 3, 12.0f);
    EXPECT_EQ(Next(pxA, 3), 10u);
    EXPECT_EQ(Next(pxB, 3), 11u);
    // A node as the goal of a link: the link leads to it directly.
    EXPECT_EQ(Next(pxBToC, 3), 3u);
    // A link is a goal too: the way to it is the link itself when it leaves the start.
    EXPECT_EQ(Next(pxA, 11), 10u);

    // D is reached only by branching from link 13 into link 14 part-way; 13's own target is a dead end.
    Node(4);
    Node(5);
    GLYNT_Gamescene_NodeLink* pxBranching = Link(13, 3, 5, 2.0f, {14});
    Link(14, 3, 4, 2.0f);
    GLYNT_Gamescene_Node* pxC = GLYNT_Gamescene_Node::FindEntity(3);
    ASSERT_TRUE(pxC);
    // C has no links of its own: nothing leaves it.
    EXPECT_EQ(Next(pxC, 4), TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(Next(pxBranching, 4), 14u);
}

TEST_F(GamesceneAStarTest, NoWayAStartThatIsTheGoalAndNoStartGiveFalse)
{
    GLYNT_Gamescene_Node* pxA = Node(1, {10});
    GLYNT_Gamescene_Node* pxB = Node(2, {77}); // its one link names nothing: passed over
    Link(10, 1, 2, 4.0f);
    EXPECT_EQ(Next(pxB, 1), TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(Next(pxA, 1), TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(Next(pxA, 999999), TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(Next(pxA, 2), 10u);

    AssertCapture xAsserts;
    Tevra_Guid uNext = 12345;
    EXPECT_FALSE(GLYNT_Gamescene_AStar::FindNextWidget(nullptr, 2, uNext));
    EXPECT_EQ(uNext, 12345u);
    EXPECT_TRUE(xAsserts.HasMessage("Sanity check"));
}

TEST_F(GamesceneAStarTest, TheRecordsFollowTheRegistryAsWidgetsAreMadeAndDestroyed)
{
    // A names link 20 before it exists (a widget a later batch of the level makes).
    GLYNT_Gamescene_Node* pxA = Node(1, {10, 20});
    Node(2);
    GLYNT_Gamescene_NodeLink* pxShort = Link(10, 1, 2, 3.0f);
    EXPECT_EQ(Next(pxA, 3), TEVRA_GUID_UNREGISTERED);
    EXPECT_EQ(GLYNT_Gamescene_AStar::GetRecordCount(), 3u);

    Link(20, 1, 3, 6.0f);
    Node(3, {30});
    EXPECT_EQ(Next(pxA, 3), 20u);
    EXPECT_EQ(GLYNT_Gamescene_AStar::GetRecordCount(), 5u);

    // A second, longer way to B through C: the short one wins until it is destroyed.
    Link(30, 3, 2, 1.0f);
    EXPECT_EQ(Next(pxA, 2), 10u);
    EXPECT_EQ(GLYNT_Gamescene_AStar::GetRecordCount(), 6u);
    Destroy(pxShort);
    EXPECT_EQ(Next(pxA, 2), 20u);
    EXPECT_EQ(GLYNT_Gamescene_AStar::GetRecordCount(), 5u);

    // The game's end lets the records go; the next search builds them again.
    GLYNT_Gamescene_AStar::Reset();
    EXPECT_EQ(GLYNT_Gamescene_AStar::GetRecordCount(), 0u);
    EXPECT_EQ(Next(pxA, 2), 20u);
    EXPECT_EQ(GLYNT_Gamescene_AStar::GetRecordCount(), 5u);
}
