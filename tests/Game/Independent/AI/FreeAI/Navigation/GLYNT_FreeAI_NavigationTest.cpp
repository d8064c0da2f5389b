// The free AI's navigation layer: threats and the cost multipliers they set, the collections, and the navigation
// data block.

#include "Game/Independent/AI/FreeAI/Navigation/GLYNT_FreeAI_Navigation.h"
#include "Game/Independent/ChunkSystem/GLYNT_Chunk_NavigationData.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Support/AssertCapture.h"
#include "Support/RemoteReportCapture.h"
#include "Support/WaypointGraphBuilder.h"
#include "tools/ContentWriter/GLYNT_ContentChunks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace
{
// Valid waypoint indices on the line run from 0 to 5, so this value itself serves below as the
// first index outside the graph.
constexpr s32 NUM_LINE_WAYPOINTS = 6;
constexpr f32 SPACING = 2.0f;

// Waypoint i sits at x = 2 * i, so At(3) is x = 6. The distances and radii in the tests on the
// line follow from this.
Tevra_Vector_3 At(s32 iWaypoint)
{
    return {SPACING * static_cast<f32>(iWaypoint), 0.0f, 0.0f};
}

// A block for the coverpoints as given, in the writer's layout.
std::vector<u8> Block(const std::vector<GLYNT_AI_Navigation_IndirectCover>& rxCover)
{
    // The buffer gets exactly the size the layer announces for this many coverpoints, so a writer
    // that fails below means that the size and the layout have come apart.
    std::vector<u8> xBytes(GLYNT_AI_Navigation_DataSize(static_cast<u32>(rxCover.size())));
    Tevra_RecordWriter xWriter(xBytes.data(), static_cast<u32>(xBytes.size()));
    GLYNT_AI_Navigation_WriteDataBlock(xWriter, rxCover.data(), static_cast<u32>(rxCover.size()));
    EXPECT_FALSE(xWriter.Failed());
    return xBytes;
}

// The list must not hold more entries than m_ausWaypoints has slots, as nothing here checks it.
// Slots beyond the count keep what the record's construction put there.
GLYNT_AI_Navigation_IndirectCover Covers(std::initializer_list<u16> xWaypoints)
{
    GLYNT_AI_Navigation_IndirectCover xCover;
    for (const u16 usWaypoint : xWaypoints)
        xCover.m_ausWaypoints[xCover.m_usNumWaypoints++] = usWaypoint;
    return xCover;
}

// Six waypoints in a row, 2 apart with radius 1.5, connected both ways. Coverpoint 0 belongs to waypoint 0 and
// covers waypoint 5; coverpoint 1 belongs to waypoint 1 and covers waypoints 3 and 4; coverpoint 2 is of type 1.
class NavigationLayerTest : public ::testing::Test
{
protected:
    // The graph has to be complete and installed before Create, since the layer's number of
    // coverpoints comes from it, and ReadData refuses a block whose count differs. A failed ASSERT
    // here makes gtest skip the test body but still run TearDown.
    void SetUp() override
    {
        for (s32 i = 0; i < NUM_LINE_WAYPOINTS; ++i)
            m_xGraph.AddWaypoint(At(i), 1.5f);
        for (u16 i = 0; i + 1 < NUM_LINE_WAYPOINTS; ++i)
            m_xGraph.ConnectBoth(i, static_cast<u16>(i + 1));
        // The arguments are the owning waypoint, the type, the position and the waypoints covered.
        // The third call gives no list, which is why its record is expected with a count of 0.
        m_xGraph.AddCoverpoint(0, 0, {0.0f, 0.0f, 1.0f}, {5});
        m_xGraph.AddCoverpoint(1, 0, {2.0f, 0.0f, 1.0f}, {3, 4});
        m_xGraph.AddCoverpoint(1, 1, {2.0f, 0.0f, -1.0f});
        m_xGraph.Install();
        m_pxLayer = GLYNT_AI_Navigation::Create();
        // Written by hand from the coverpoints above, not read back from the graph, so that the
        // comparison below has an independent side.
        m_xCover = {Covers({5}), Covers({3, 4}), Covers({})};
        // The level's navd chunk as the content writer makes it, through its reader into the layer.
        Tevra_ChunkWriter xWriter(false);
        GLYNT_ContentChunks::WriteNavigationData(xWriter, m_xGraph.GetGraph());
        Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xWriter.GetSize()), xWriter.GetData().data());
        Tevra_Chunk_Header xHeader;
        ASSERT_TRUE(xStream.GetNewChunkID(xHeader));
        ASSERT_TRUE(xStream.GetNewChunkHeader(xHeader, GLYNT_CHUNK_NAVD_HEADER_BYTES));
        ASSERT_TRUE(GLYNT_Chunk_NavigationData::Process(xStream, xHeader));
        ASSERT_TRUE(xStream.EndChunkRead(true));
        // Byte for byte equality ties the content writer's layout to the layer's own. If only one
        // of the two changes, every test of this fixture stops here.
        ASSERT_EQ(std::vector<u8>(GLYNT_Chunk_NavigationData::GetBlock(),
                                  GLYNT_Chunk_NavigationData::GetBlock() + GLYNT_Chunk_NavigationData::GetBlockSize()),
                  Block(m_xCover));
        Tevra_RecordReader xReader(GLYNT_Chunk_NavigationData::GetBlock(), GLYNT_Chunk_NavigationData::GetBlockSize());
        ASSERT_TRUE(m_pxLayer->ReadData(xReader));
    }
    // Both the layer and the kept block are reached through statics and would outlive the fixture.
    // Without Reset the next SetUp would fail, as the chunk reader refuses a second block while it
    // still holds one.
    void TearDown() override
    {
        GLYNT_AI_Navigation::Shutdown();
        GLYNT_Chunk_NavigationData::Reset();
    }

    // Index i of the result is waypoint i, so the expected lists in the tests can be read along
    // the line from left to right.
    std::vector<f32> Multipliers() const
    {
        std::vector<f32> xValues;
        for (s32 i = 0; i < NUM_LINE_WAYPOINTS; ++i)
            xValues.push_back(m_pxLayer->GetCostMultiplier(i));
        return xValues;
    }
    // The search list is shared by way of statics, so this shows the latest collection. A set
    // drops order and duplicates; where duplicates matter, the list's size has to be checked as
    // well.
    static std::set<u32> SearchList()
    {
        const u32* puList = GLYNT_AI_Navigation::GetSearchList();
        return std::set<u32>(puList, puList + GLYNT_AI_Navigation::GetSearchListSize());
    }
    // One count for each coverpoint, {1, 2, 0} after SetUp. The tests of refused blocks compare
    // against this to see that nothing was changed.
    std::vector<u16> Counts() const
    {
        std::vector<u16> xCounts;
        for (s32 i = 0; i < m_pxLayer->GetNumCoverpoints(); ++i)
            xCounts.push_back(m_pxLayer->GetIndirectCover(i)->m_usNumWaypoints);
        return xCounts;
    }

    // As a member it is destroyed only after TearDown has run, so the graph outlasts the layer
    // made from it.
    WaypointGraphBuilder m_xGraph;
    // Not owned by the fixture: the static Shutdown in TearDown ends the layer, and the pointer
    // must not be used after that.
    GLYNT_AI_Navigation* m_pxLayer = nullptr;
    std::vector<GLYNT_AI_Navigation_IndirectCover> m_xCover;
};

TEST_F(NavigationLayerTest, StrengthFiveThreatMakesItsAreaAThousandTimesDearerAndItsCoverATenth)
{
    // Both types must give the same multipliers as long as the threat does not move.
    for (const s32 eType : {GLYNT_AI_Navigation_Threat::TYPE_STATIC, GLYNT_AI_Navigation_Threat::TYPE_DYNAMIC})
    {
        SCOPED_TRACE(eType);
        // Area radius 3 around waypoint 0 takes waypoints 0 and 1; waypoint 0's coverpoint covers waypoint 5.
        const s32 iThreat = GLYNT_AI_Navigation::CreateThreat(At(0), 0, eType, 5, true, true, 3.0f, 10.0f, false);
        ASSERT_GE(iThreat, GLYNT_AI_Navigation::FIRST_THREAT_ID);
        // Multipliers change when a search is prepared, not when a threat is made, so this call
        // has to stand between CreateThreat and the check. Waypoint 1 lies 2 off and inside radius
        // 3, waypoint 2 lies 4 off and outside.
        m_pxLayer->PrepareSearch(GLYNT_NAV_SEARCH_COVERT, 7);
        EXPECT_EQ(Multipliers(), (std::vector<f32>{1000.0f, 1000.0f, 1.0f, 1.0f, 1.0f, 0.1f}));
        // A standard search sets every multiplier back to 1.
        m_pxLayer->PrepareSearch(GLYNT_NAV_SEARCH_STANDARD, 7);
        EXPECT_EQ(Multipliers(), std::vector<f32>(NUM_LINE_WAYPOINTS, 1.0f));
        // Threats stay until they are destroyed, so the static one would otherwise still apply in
        // the round for the dynamic one.
        GLYNT_AI_Navigation::DestroyThreat(iThreat);
    }
}

// Cover wins over a foreign area: waypoint 5 stays at exactly 0.1, where multiplying the two
// effects would give 0.25. Waypoint 4 has no cover and takes the 2.5 of strength 2. The threats
// are left in place, so the tests that follow count on none surviving the change of layer.
TEST_F(NavigationLayerTest, CoverFromOneThreatIsNotRaisedByAnotherThreatsArea)
{
    // The first lowers waypoint 5 to 0.1 by cover; the second's area around waypoint 5 takes 4 and 5.
    GLYNT_AI_Navigation::CreateThreat(At(0), 0, GLYNT_AI_Navigation_Threat::TYPE_STATIC, 4, true, false, 0.0f, 0.0f,
                                      false);
    GLYNT_AI_Navigation::CreateThreat(At(5), 0, GLYNT_AI_Navigation_Threat::TYPE_STATIC, 2, false, true, 3.0f, 0.0f,
                                      false);
    m_pxLayer->PrepareSearch(GLYNT_NAV_SEARCH_COVERT, 1);
    EXPECT_EQ(Multipliers(), (std::vector<f32>{1.0f, 1.0f, 1.0f, 1.0f, 2.5f, 0.1f}));
}

// Strength 1 halves the cost of covered waypoints. With the last argument of CreateThreat true, 3
// and 4 join 5; without it only 5 would be lowered, as in the tests above.
TEST_F(NavigationLayerTest, ExtendedCoverUsesTheNeighboursCoverpoints)
{
    // A threat at waypoint 0: its own coverpoint covers 5; its neighbour 1's covers 3 and 4.
    const s32 iThreat = GLYNT_AI_Navigation::CreateThreat(At(0), 0, GLYNT_AI_Navigation_Threat::TYPE_DYNAMIC, 1,
                                                          true, false, 0.0f, 0.0f, true);
    m_pxLayer->PrepareSearch(GLYNT_NAV_SEARCH_COVERT, 1);
    EXPECT_EQ(Multipliers(), (std::vector<f32>{1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f}));
    // Asked with true, the collection returns the waypoints covered by the neighbour's coverpoint
    // and leaves out 5, which the threat's own coverpoint covers.
    m_pxLayer->CollectIndirectCoverWaypoints(*GLYNT_AI_Navigation::FindThreat(iThreat), 0.0f, true);
    EXPECT_EQ(SearchList(), (std::set<u32>{3, 4}));
    // The second argument is the waypoint to be covered from. Waypoint 4 is listed by coverpoint
    // 0's neighbour, coverpoint 1, which belongs to waypoint 1; 5 is listed only by coverpoint 0
    // of waypoint 0.
    EXPECT_TRUE(m_pxLayer->IsIndirectCoverFor(4, 1));
    EXPECT_FALSE(m_pxLayer->IsIndirectCoverFor(5, 1));
    // The type-1 coverpoint of waypoint 1 lists nothing and is not asked.
    EXPECT_FALSE(m_pxLayer->IsIndirectCoverFor(1, 1));
}

// Owner 0 stands for nobody, and such a threat counts for every searcher. Any other owner has to
// equal the searcher passed to PrepareSearch.
TEST_F(NavigationLayerTest, ThreatAppliesToItsOwnerOnlyUnlessOwnedByNobody)
{
    struct Case
    {
        s32 iOwner;
        s32 iSearcher;
        bool bApplied;
    };
    for (const Case& rxCase : {Case{7, 7, true}, Case{7, 8, false}, Case{0, 7, true}, Case{0, 8, true}})
    {
        SCOPED_TRACE(testing::Message() << "owner " << rxCase.iOwner << ", searcher " << rxCase.iSearcher);
        // Radius 1 takes waypoint 2 alone, as its neighbours lie 2 off. Strength 3 makes an area
        // three times dearer, so 3 means applied and 1 means passed over.
        const s32 iThreat = GLYNT_AI_Navigation::CreateThreat(At(2), rxCase.iOwner, GLYNT_AI_Navigation_Threat::TYPE_STATIC,
                                                              3, false, true, 1.0f, 0.0f, false);
        m_pxLayer->PrepareSearch(GLYNT_NAV_SEARCH_COVERT, rxCase.iSearcher);
        EXPECT_EQ(m_pxLayer->GetCostMultiplier(2), rxCase.bApplied ? 3.0f : 1.0f);
        GLYNT_AI_Navigation::DestroyThreat(iThreat);
    }
}

TEST_F(NavigationLayerTest, DestroyedThreatsNoLongerApplyAndIdsAreNotReused)
{
    const s32 iFirst = GLYNT_AI_Navigation::CreateThreat(At(2), 0, GLYNT_AI_Navigation_Threat::TYPE_DYNAMIC, 0, false,
                                                         true, 1.0f, 0.0f, false);
    // Neither id belongs to a live threat. Both calls must do nothing, which the lookup of the
    // first threat then confirms.
    GLYNT_AI_Navigation::DestroyThreat(999);
    GLYNT_AI_Navigation::DestroyThreat(iFirst + 1000);
    ASSERT_NE(GLYNT_AI_Navigation::FindThreat(iFirst), nullptr);
    GLYNT_AI_Navigation::DestroyThreat(iFirst);
    EXPECT_EQ(GLYNT_AI_Navigation::FindThreat(iFirst), nullptr);
    m_pxLayer->PrepareSearch(GLYNT_NAV_SEARCH_COVERT, 1);
    EXPECT_EQ(m_pxLayer->GetCostMultiplier(2), 1.0f);
    // The new id must be greater, not merely different, so an id kept from a destroyed threat
    // cannot come to mean a later one.
    EXPECT_GT(GLYNT_AI_Navigation::CreateThreat(At(2), 0, GLYNT_AI_Navigation_Threat::TYPE_DYNAMIC, 0, false, true, 1.0f,
                                                0.0f, false),
              iFirst);

    // Capturing starts only here, so the count covers the refused creation alone. Strength 5 is
    // accepted elsewhere in these tests; 6 is answered with -1 and one assert.
    AssertCapture xAsserts;
    EXPECT_EQ(GLYNT_AI_Navigation::CreateThreat(At(2), 0, GLYNT_AI_Navigation_Threat::TYPE_DYNAMIC, 6, false, true,
                                                1.0f, 0.0f, false),
              -1);
    EXPECT_EQ(xAsserts.Count(), 1u);
}

TEST_F(NavigationLayerTest, StaticThreatStaysWhereItWasMadeWhileADynamicOneMoves)
{
    // The capture has to exist before SetPosition is called on the static threat, since that call
    // is expected to assert.
    AssertCapture xAsserts;
    const s32 iStatic = GLYNT_AI_Navigation::CreateThreat(At(0), 0, GLYNT_AI_Navigation_Threat::TYPE_STATIC, 1, false,
                                                          true, 1.0f, 0.0f, false);
    const s32 iDynamic = GLYNT_AI_Navigation::CreateThreat(At(1), 0, GLYNT_AI_Navigation_Threat::TYPE_DYNAMIC, 3, false,
                                                           true, 1.0f, 0.0f, false);
    GLYNT_AI_Navigation::FindThreat(iStatic)->SetPosition(At(3));
    EXPECT_TRUE(xAsserts.HasMessage("Cannot move static threats"));
    EXPECT_EQ(GLYNT_AI_Navigation::FindThreat(iStatic)->m_xPosition.x, At(0).x);
    GLYNT_AI_Navigation::FindThreat(iDynamic)->SetPosition(At(5));
    // Moves take effect in the multipliers at the next prepared search. Waypoint 3, where the
    // static threat was sent, and waypoint 1, which the dynamic one left, must both be at 1.
    m_pxLayer->PrepareSearch(GLYNT_NAV_SEARCH_COVERT, 1);
    // The static threat's area is still round waypoint 0; the dynamic one's follows it to waypoint 5.
    EXPECT_EQ(Multipliers(), (std::vector<f32>{2.0f, 1.0f, 1.0f, 1.0f, 1.0f, 3.0f}));
}

// The waypoint at the position is taken even with radius 0. A centre exactly on the radius is
// outside: 2.0 adds nothing, 2.5 adds waypoints 1 and 3, and 4.0 still leaves out 0 and 4.
TEST_F(NavigationLayerTest, RadiusCollectionFloodsCentresStrictlyInsideFromTheWaypointAtThePosition)
{
    struct Case
    {
        f32 fRadius;
        std::set<u32> xExpected;
    };
    // From waypoint 2: its neighbours' centres lie 2 off, the next 4 off.
    for (const Case& rxCase : {Case{0.0f, {2}}, Case{2.0f, {2}}, Case{2.5f, {1, 2, 3}}, Case{4.0f, {1, 2, 3}},
                               Case{4.5f, {0, 1, 2, 3, 4}}, Case{100.0f, {0, 1, 2, 3, 4, 5}}})
    {
        SCOPED_TRACE(rxCase.fRadius);
        m_pxLayer->CollectWaypointsInRadius(At(2), rxCase.fRadius);
        // The size is compared on its own because the set would hide a waypoint that was collected
        // twice.
        EXPECT_EQ(GLYNT_AI_Navigation::GetSearchListSize(), static_cast<s32>(rxCase.xExpected.size()));
        EXPECT_EQ(SearchList(), rxCase.xExpected);
    }
}

TEST_F(NavigationLayerTest, SearchTypesAboveFourAreReportedAndLeaveEveryMultiplierAtOne)
{
    // This threat would put waypoints 0 and 1 at 1000 in a covert search, so multipliers of 1
    // below show that the unknown type did not apply it.
    GLYNT_AI_Navigation::CreateThreat(At(0), 0, GLYNT_AI_Navigation_Threat::TYPE_STATIC, 5, false, true, 3.0f, 0.0f,
                                      false);
    AssertCapture xAsserts;
    m_pxLayer->PrepareSearch(5, 1);
    EXPECT_TRUE(xAsserts.HasMessage("Unimplemented A* search type"));
    EXPECT_EQ(Multipliers(), std::vector<f32>(NUM_LINE_WAYPOINTS, 1.0f));
}

// ---- The data block -----------------------------------------------------------------------------------------------

TEST_F(NavigationLayerTest, DataBlockWrittenBackIsTheBlockRead)
{
    // Each coverpoint takes 8 bytes, and the parts around the records take 12 together, which
    // makes 36 bytes here.
    EXPECT_EQ(m_pxLayer->GetDataSize(), 8u * 3u + 12u);
    const std::vector<u8> xExpected = Block(m_xCover);
    std::vector<u8> xWritten(m_pxLayer->GetDataSize());
    Tevra_RecordWriter xWriter(xWritten.data(), static_cast<u32>(xWritten.size()));
    m_pxLayer->WriteData(xWriter);
    EXPECT_FALSE(xWriter.Failed());
    EXPECT_EQ(xWritten, xExpected);
    EXPECT_EQ(Counts(), (std::vector<u16>{1, 2, 0}));
}

// A block of another version or another number of coverpoints changes nothing in the layer, yet
// the reader is moved past it, so that whatever follows in the same data can still be read.
TEST_F(NavigationLayerTest, MismatchedBlockLeavesTheCountsAndIsPassedOverByItsOwnCount)
{
    struct Case
    {
        const char* pcName;
        s32 iVersion;
        u32 uRecords;
    };
    for (const Case& rxCase : {Case{"version 1", 1, 3}, Case{"one coverpoint more", 0, 4},
                               Case{"one coverpoint fewer", 0, 2}, Case{"no coverpoints", 0, 0}})
    {
        SCOPED_TRACE(rxCase.pcName);
        // Each record lists three waypoints, so a record taken by mistake would show up as a 3
        // among the counts.
        std::vector<GLYNT_AI_Navigation_IndirectCover> xOther(rxCase.uRecords, Covers({0, 1, 2}));
        std::vector<u8> xBlock = Block(xOther);
        // The version starts in the block's first byte. Block writes version 0, so only the first
        // case really changes anything here.
        xBlock[0] = static_cast<u8>(rxCase.iVersion);
        // A word after the block: the reader must stop before it.
        xBlock.insert(xBlock.end(), {0xEE, 0xEE, 0xEE, 0xEE});
        RemoteReportCapture xReports;
        Tevra_RecordReader xReader(xBlock.data(), static_cast<u32>(xBlock.size()));
        EXPECT_FALSE(m_pxLayer->ReadData(xReader));
        EXPECT_EQ(xReports.Count(), 1u);
        EXPECT_FALSE(xReader.Failed());
        // The four bytes left are the word added above. With four records the reader must pass 8 *
        // 4 + 12 = 44 bytes, by the block's count and not by the layer's three coverpoints.
        EXPECT_EQ(xReader.GetRemaining(), 4u);
        EXPECT_EQ(Counts(), (std::vector<u16>{1, 2, 0}));
    }
}

TEST_F(NavigationLayerTest, RecordsThatDoNotFitTheGraphArePassedOverWithOneReport)
{
    GLYNT_AI_Navigation_IndirectCover xTooMany = Covers({1, 2, 3});
    // One more than the record's three slots; trusting this count would read past the array.
    xTooMany.m_usNumWaypoints = 4;
    // The first waypoint is valid and the second is one past the last index, so a single bad entry
    // is enough to drop the whole record.
    GLYNT_AI_Navigation_IndirectCover xOutside = Covers({2, NUM_LINE_WAYPOINTS});
    // Unused slots may hold anything.
    GLYNT_AI_Navigation_IndirectCover xUnusedSlots = Covers({4});
    xUnusedSlots.m_ausWaypoints[1] = 0xFFFF;
    xUnusedSlots.m_ausWaypoints[2] = 0xFFFF;
    const std::vector<u8> xBlock = Block({xTooMany, xOutside, xUnusedSlots});
    RemoteReportCapture xReports;
    Tevra_RecordReader xReader(xBlock.data(), static_cast<u32>(xBlock.size()));
    // Bad records do not make the block fail: the read succeeds, and the two dropped records share
    // one report.
    EXPECT_TRUE(m_pxLayer->ReadData(xReader));
    EXPECT_EQ(xReports.Count(), 1u);
    EXPECT_TRUE(xReader.IsAtEnd());
    // A dropped record ends up empty. It does not keep the count from SetUp, which was 1 for the
    // first coverpoint and 2 for the second.
    EXPECT_EQ(Counts(), (std::vector<u16>{0, 0, 1}));
    EXPECT_EQ(m_pxLayer->GetIndirectCover(2)->m_ausWaypoints[0], 4u);
}

TEST_F(NavigationLayerTest, BlockWithABadTrailerOrCutShortIsRefusedWhole)
{
    // Taken whole, this block would give the counts {1, 1, 1}. Any record applied before the
    // damage is noticed would therefore break the {1, 2, 0} expected below.
    const std::vector<u8> xGood = Block({Covers({2}), Covers({2}), Covers({2})});
    std::vector<u8> xBadTrailer = xGood;
    // One flipped bit in the last byte leaves the length and the records as they were, so only a
    // check of the trailer can refuse this block.
    xBadTrailer.back() ^= 0x01;
    // The whole block is 36 bytes long. The cuts at 20, 35 and 6 bytes end it in the records, in
    // the trailer and in the header.
    const std::vector<u8> xCutInRecords(xGood.begin(), xGood.begin() + 20);
    const std::vector<u8> xCutInTrailer(xGood.begin(), xGood.end() - 1);
    const std::vector<u8> xCutInHeader(xGood.begin(), xGood.begin() + 6);
    for (const std::vector<u8>* pxBlock : std::initializer_list<const std::vector<u8>*>{&xBadTrailer, &xCutInRecords, &xCutInTrailer, &xCutInHeader})
    {
        RemoteReportCapture xReports;
        Tevra_RecordReader xReader(pxBlock->data(), static_cast<u32>(pxBlock->size()));
        EXPECT_FALSE(m_pxLayer->ReadData(xReader));
        EXPECT_EQ(xReports.Count(), 1u);
        EXPECT_EQ(Counts(), (std::vector<u16>{1, 2, 0}));
    }
}

// ---- The navd chunk -----------------------------------------------------------------------------------------------

// One navd chunk through its reader, as the level load hands it over; what the reader answered.
bool ReadNavdChunk(const std::vector<u8>& rxBody, s32 iVersion)
{
    // The chunk is built in memory with any body and version, so that refusals can be provoked.
    // The checks are EXPECTs because gtest's ASSERTs cannot be used in a function that returns a
    // value.
    Tevra_ChunkWriter xWriter(false);
    xWriter.BeginChunk(GLYNT_CHUNK_NAVD, iVersion);
    xWriter.WriteBytes(rxBody.data(), rxBody.size());
    xWriter.EndChunk();
    Tevra_Chunk_MemoryStream xStream(static_cast<u32>(xWriter.GetSize()), xWriter.GetData().data());
    Tevra_Chunk_Header xHeader;
    EXPECT_TRUE(xStream.GetNewChunkID(xHeader));
    EXPECT_TRUE(xStream.GetNewChunkHeader(xHeader, GLYNT_CHUNK_NAVD_HEADER_BYTES));
    const bool bRead = GLYNT_Chunk_NavigationData::Process(xStream, xHeader);
    // The chunk has to end properly even when Process has refused it.
    EXPECT_TRUE(xStream.EndChunkRead(false));
    return bRead;
}

std::vector<u8> KeptBlock()
{
    const u8* pucBlock = GLYNT_Chunk_NavigationData::GetBlock();
    // An empty vector means that no block is held. It cannot be mistaken for a real one, since
    // even a block without coverpoints has 12 bytes.
    return pucBlock ? std::vector<u8>(pucBlock, pucBlock + GLYNT_Chunk_NavigationData::GetBlockSize()) : std::vector<u8>();
}

TEST(NavigationDataChunk, KeepsTheFirstBlockOfALevelUntilTheNextLoad)
{
    // The kept block is static, so the test starts and ends with Reset and does not depend on what
    // ran before.
    GLYNT_Chunk_NavigationData::Reset();
    const std::vector<u8> xFirst = Block({Covers({1})});
    const std::vector<u8> xSecond = Block({Covers({2}), Covers({3})});
    RemoteReportCapture xReports;
    // Another version is not known; a second block in one level is not taken.
    EXPECT_FALSE(ReadNavdChunk(xFirst, GLYNT_CHUNK_NAVD_VERSION + 1));
    EXPECT_EQ(GLYNT_Chunk_NavigationData::GetBlock(), nullptr);
    // The refused version must not count as the level's first block, or this read would fail.
    EXPECT_TRUE(ReadNavdChunk(xFirst, GLYNT_CHUNK_NAVD_VERSION));
    EXPECT_FALSE(ReadNavdChunk(xSecond, GLYNT_CHUNK_NAVD_VERSION));
    EXPECT_EQ(KeptBlock(), xFirst);
    // One report for the unknown version and one for the second block; the accepted read adds
    // none.
    EXPECT_EQ(xReports.Count(), 2u);
    GLYNT_Chunk_NavigationData::Reset();
    EXPECT_EQ(GLYNT_Chunk_NavigationData::GetBlock(), nullptr);
    EXPECT_EQ(GLYNT_Chunk_NavigationData::GetBlockSize(), 0u);
    // The same bytes that were refused as a second block are taken after Reset, so the refusal lay
    // in the order and not in the content.
    EXPECT_TRUE(ReadNavdChunk(xSecond, GLYNT_CHUNK_NAVD_VERSION));
    EXPECT_EQ(KeptBlock(), xSecond);
    GLYNT_Chunk_NavigationData::Reset();
}

TEST(NavigationDataChunk, RefusesABodyAboveTheLimitUnread)
{
    GLYNT_Chunk_NavigationData::Reset();
    RemoteReportCapture xReports;
    // Four bytes over the limit, with a version that is known, so the size alone is the reason for
    // the refusal.
    EXPECT_FALSE(ReadNavdChunk(std::vector<u8>(GLYNT_CHUNK_NAVD_MAX_BODY_BYTES + 4, 0), GLYNT_CHUNK_NAVD_VERSION));
    EXPECT_EQ(xReports.Count(), 1u);
    EXPECT_EQ(GLYNT_Chunk_NavigationData::GetBlock(), nullptr);
}

// ---- Route finding ------------------------------------------------------------------------------------------------

// Two ways from waypoint 0 to waypoint 1: over the top (2, 3, 4) and, a little longer, along the bottom (5, 6, 7).
class NavigationRouteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_xGraph.AddWaypoint({0.0f, 0.0f, 0.0f}, 1.0f);
        m_xGraph.AddWaypoint({8.0f, 0.0f, 0.0f}, 1.0f);
        // The first round makes waypoints 2, 3 and 4, the second 5, 6 and 7; the route constants
        // below rely on this order. The top is about 2.83 + 4 + 2.83 = 9.66 long, the bottom about
        // 3.20 + 4 + 3.20 = 10.40.
        for (const f32 fZ : {2.0f, -2.5f})
        {
            const u16 usFirst = m_xGraph.AddWaypoint({2.0f, 0.0f, fZ}, 1.0f);
            m_xGraph.AddWaypoint({4.0f, 0.0f, fZ}, 1.0f);
            m_xGraph.AddWaypoint({6.0f, 0.0f, fZ}, 1.0f);
            m_xGraph.ConnectBoth(0, usFirst);
            m_xGraph.ConnectBoth(usFirst, static_cast<u16>(usFirst + 1));
            m_xGraph.ConnectBoth(static_cast<u16>(usFirst + 1), static_cast<u16>(usFirst + 2));
            m_xGraph.ConnectBoth(static_cast<u16>(usFirst + 2), 1);
        }
        m_xGraph.Install();
        m_pxLayer = GLYNT_AI_Navigation::Create();
    }
    // No navd chunk is read in this fixture, so there is no kept block to reset.
    void TearDown() override { GLYNT_AI_Navigation::Shutdown(); }

    // Always searches for a route to waypoint 1, so that only the search type and the searcher
    // vary. An empty result stands for no route.
    std::vector<u16> Find(s32 eType, s32 iSearcher = 1)
    {
        u16 ausRoute[GLYNT_AI_Navigation::ROUTE_CAPACITY];
        // Starts at -1 and is clamped below, so a length that was never set gives an empty route
        // and not a negative range.
        s32 iLength = -1;
        m_pxLayer->FindRoute(ausRoute, &iLength, 1, 0, 0, eType, iSearcher);
        return std::vector<u16>(ausRoute, ausRoute + std::max(iLength, 0));
    }

    WaypointGraphBuilder m_xGraph;
    GLYNT_AI_Navigation* m_pxLayer = nullptr;
};

// Routes are listed from start to goal with both ends included.
const std::vector<u16> TOP{0, 2, 3, 4, 1};
const std::vector<u16> BOTTOM{0, 5, 6, 7, 1};

// The order of the searches is what is tested: the first multiroute search still finds the top and
// then makes it dearer, the second one meets those penalties and takes the bottom, and the
// standard search clears them again.
TEST_F(NavigationRouteTest, MultiRouteSearchesFindAnotherWayUntilAStandardSearchResets)
{
    EXPECT_EQ(Find(GLYNT_NAV_SEARCH_STANDARD), TOP);
    EXPECT_EQ(Find(GLYNT_NAV_SEARCH_MULTIROUTE), TOP);
    EXPECT_TRUE(m_pxLayer->AreRoutePenaltiesKept());
    // The route's waypoints are dear, its start is left alone, the other way untouched.
    EXPECT_EQ(m_pxLayer->GetCostMultiplier(0), 1.0f);
    EXPECT_EQ(m_pxLayer->GetCostMultiplier(3), 8.0f);
    EXPECT_EQ(m_pxLayer->GetCostMultiplier(1), 8.0f);
    EXPECT_EQ(m_pxLayer->GetCostMultiplier(6), 1.0f);
    EXPECT_EQ(Find(GLYNT_NAV_SEARCH_MULTIROUTE), BOTTOM);
    EXPECT_EQ(Find(GLYNT_NAV_SEARCH_STANDARD), TOP);
    EXPECT_FALSE(m_pxLayer->AreRoutePenaltiesKept());
    for (s32 i = 0; i < m_pxLayer->GetNumWaypoints(); ++i)
        EXPECT_EQ(m_pxLayer->GetCostMultiplier(i), 1.0f) << i;
}

TEST(NavigationRoutePenalties, RouteWaypointsTheirNeighboursAndTheNeighboursNeighboursGetDearer)
{
    // A row 0..6 with a branch off waypoint 3: 7 beside it, 8 beyond 7.
    WaypointGraphBuilder xGraph;
    for (s32 i = 0; i < 7; ++i)
        xGraph.AddWaypoint(At(i), 1.5f);
    for (u16 i = 0; i < 6; ++i)
        xGraph.ConnectBoth(i, static_cast<u16>(i + 1));
    xGraph.AddWaypoint({6.0f, 0.0f, 2.0f}, 1.5f);
    xGraph.AddWaypoint({6.0f, 0.0f, 4.0f}, 1.5f);
    xGraph.ConnectBoth(3, 7);
    xGraph.ConnectBoth(7, 8);
    xGraph.Install();
    // The layer must be made after Install, because it has to match this graph and not an earlier
    // one.
    GLYNT_AI_Navigation* pxLayer = GLYNT_AI_Navigation::Recreate();
    u16 ausRoute[GLYNT_AI_Navigation::ROUTE_CAPACITY];
    s32 iLength = 0;
    pxLayer->FindRoute(ausRoute, &iLength, 6, 0, 0, GLYNT_NAV_SEARCH_MULTIROUTE, 1);
    // The row is the only way from 0 to 6, so all seven of its waypoints are on the route. The
    // multipliers below make sense only if that holds.
    ASSERT_EQ(iLength, 7);
    std::vector<f32> xMultipliers;
    for (s32 i = 0; i < 9; ++i)
        xMultipliers.push_back(pxLayer->GetCostMultiplier(i));
    // Waypoint 0 stays at 1 although it is next to waypoint 1: the start of a route is spared even
    // as a neighbour.
    EXPECT_EQ(xMultipliers, (std::vector<f32>{1.0f, 8.0f, 8.0f, 8.0f, 8.0f, 8.0f, 8.0f, 6.8f, 5.6f}));
    GLYNT_AI_Navigation::Shutdown();
}

TEST_F(NavigationRouteTest, CovertRouteKeepsAwayFromTheSearchersThreats)
{
    // The threat sits on waypoint 3, the middle of the top way, and radius 1 takes no other
    // waypoint. At strength 5 that one waypoint is enough to make the bottom cheaper.
    const s32 iThreat = GLYNT_AI_Navigation::CreateThreat({4.0f, 0.0f, 2.0f}, 7, GLYNT_AI_Navigation_Threat::TYPE_DYNAMIC,
                                                          5, false, true, 1.0f, 0.0f, false);
    EXPECT_EQ(Find(GLYNT_NAV_SEARCH_COVERT, 7), BOTTOM);
    // Searcher 8 does not own the threat, and a standard search applies no threats even for its
    // owner, so both keep to the shorter top.
    EXPECT_EQ(Find(GLYNT_NAV_SEARCH_COVERT, 8), TOP);
    EXPECT_EQ(Find(GLYNT_NAV_SEARCH_STANDARD, 7), TOP);
    GLYNT_AI_Navigation::DestroyThreat(iThreat);
    EXPECT_EQ(Find(GLYNT_NAV_SEARCH_COVERT, 7), TOP);
}

TEST_F(NavigationRouteTest, GoalOutsideTheGraphGivesNoRoute)
{
    AssertCapture xAsserts;
    u16 ausRoute[GLYNT_AI_Navigation::ROUTE_CAPACITY];
    s32 iLength = -1;
    // The graph has eight waypoints, so 8 is the first index outside it. The length must be set to
    // 0 and not left at -1, as callers go by it.
    m_pxLayer->FindRoute(ausRoute, &iLength, 8, 0, 0, GLYNT_NAV_SEARCH_STANDARD, 1);
    EXPECT_EQ(iLength, 0);
    EXPECT_TRUE(xAsserts.HasMessage("Invalid goal waypoint"));
}

// ---- Without a graph ----------------------------------------------------------------------------------------------

TEST(NavigationLayerWithoutGraph, IsMadeEmptyAndTakesOnlyAnEmptyBlock)
{
    // Relies on no graph being left installed by the tests before. The layer is still made and can
    // be called, but reports itself as not valid.
    GLYNT_AI_Navigation* pxLayer = GLYNT_AI_Navigation::Recreate();
    EXPECT_FALSE(pxLayer->IsValid());
    pxLayer->CollectWaypointsInRadius({0.0f, 0.0f, 0.0f}, 10.0f);
    EXPECT_EQ(GLYNT_AI_Navigation::GetSearchListSize(), 0);
    // A block without records matches a layer without coverpoints, so the count check lets it
    // through; the single record further down is refused by that same check.
    const std::vector<u8> xEmpty = Block({});
    Tevra_RecordReader xEmptyReader(xEmpty.data(), static_cast<u32>(xEmpty.size()));
    EXPECT_TRUE(pxLayer->ReadData(xEmptyReader));
    RemoteReportCapture xReports;
    const std::vector<u8> xOne = Block({Covers({0})});
    Tevra_RecordReader xOneReader(xOne.data(), static_cast<u32>(xOne.size()));
    EXPECT_FALSE(pxLayer->ReadData(xOneReader));
    EXPECT_EQ(xReports.Count(), 1u);
    GLYNT_AI_Navigation::Shutdown();
    // After Shutdown there is no instance until the next Create or Recreate.
    EXPECT_EQ(GLYNT_AI_Navigation::FindInstance(), nullptr);
}
} // namespace
