#include "Tevra_Branch/Independent/ChunkSystem/Tevra_Chunk_Navigation.h"

#include "Independent/Core/Tevra_AABB_Tree.h"
#include "Independent/Core/Tevra_LittleEndian.h"
#include "Support/AssertCapture.h"
#include "Support/NavigationTestSupport.h"
#include "Tevra_Branch/Independent/Ai/Tevra_AI_Navigation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
using Tevra_NavigationChunks::Graph;
using Tevra_NavigationChunks::Options;

Tevra_AI_Navigation_System& Navigation()
{
    return Tevra_AI_Navigation_System::GetCurrentHandler();
}

// Five waypoints (waypoint 4 without connections), connections with their own flags and costs, coverpoints of both
// types with an odd number of references (the coverpoint records then start half-way through a word), and points
// after the tree.
Graph MakeGraph()
{
    Graph xGraph;
    const f32 afWaypoints[][4] = {{0, 0, 0, 1.0f}, {4, 0, 0, 1.5f}, {4, -1, 4, 0.8f}, {0, 0, 4, 1.2f}, {9, 0, 9, 2}};
    for (const auto& rafWaypoint : afWaypoints)
    {
        Tevra_NavigationChunks::Waypoint xWaypoint;
        xWaypoint.xPosition = Tevra_Vector_3(rafWaypoint[0], rafWaypoint[1], rafWaypoint[2]);
        xWaypoint.fRadius = rafWaypoint[3];
        xWaypoint.usFlags = static_cast<u16>(xGraph.xWaypoints.size() == 2 ? 1 : 0);
        xGraph.xWaypoints.push_back(xWaypoint);
    }
    xGraph.xConnections = {{0, 1, 0, 4.5f}, {1, 0, 0, -1}, {1, 2, 0x10, 7.0f}, {2, 3, 1, -1}, {3, 0, 0x6, 4.0f},
                           {0, 3, 0, -1}};
    Tevra_NavigationChunks::Coverpoint xCover;
    xCover.xPosition = Tevra_Vector_3(0.5f, 0, 0.5f);
    xCover.usWaypoint = 0;
    xCover.ucAttributeA = 3;
    xGraph.xCoverpoints.push_back(xCover);
    xCover.xPosition = Tevra_Vector_3(3.5f, 0, 0.5f);
    xCover.usWaypoint = 1;
    xCover.ucType = 1;
    xCover.usFlags = 0x10;
    xCover.ucAttributeB = 7;
    xGraph.xCoverpoints.push_back(xCover);
    xCover.xPosition = Tevra_Vector_3(0.5f, 0, 3.5f);
    xCover.usWaypoint = 0;
    xGraph.xCoverpoints.push_back(xCover);
    return xGraph;
}

Options WithPoints(s32 iVersion)
{
    Options xOptions;
    xOptions.iVersion = iVersion;
    xOptions.xPoints = {Tevra_Vector_3(1, 2, 3), Tevra_Vector_3(4, 5, 6)};
    return xOptions;
}

// What a loaded graph holds, as plain values (pointers turned into places).
struct Snapshot
{
    std::vector<std::vector<f32>> xWaypoints;
    std::vector<std::vector<f32>> xConnections;
    std::vector<std::vector<f32>> xCoverpoints;
    std::vector<std::vector<u16>> xCoverLists;
    std::vector<u16> xFound;

    bool operator==(const Snapshot&) const = default;
};

Snapshot Take()
{
    Snapshot xSnapshot;
    Tevra_AI_Navigation_System& rxNavigation = Navigation();
    const Tevra_AI_Navigation_Connection* pxBase = rxNavigation.GetConnections();
    for (u16 u = 0; u < rxNavigation.GetNumberOfWaypoints(); ++u)
    {
        const Tevra_AI_Navigation_Waypoint& rxWaypoint = *rxNavigation.GetWaypoint(u);
        const f32 fFirst = rxWaypoint.m_pxConnections ? static_cast<f32>(rxWaypoint.m_pxConnections - pxBase) : -1.0f;
        xSnapshot.xWaypoints.push_back({rxWaypoint.m_xPosition.x, rxWaypoint.m_xPosition.y, rxWaypoint.m_xPosition.z,
                                        rxWaypoint.m_fRadius, static_cast<f32>(rxWaypoint.m_ucNumConnections),
                                        static_cast<f32>(rxWaypoint.m_ucGroup), static_cast<f32>(rxWaypoint.m_usFlags),
                                        fFirst});
        for (u32 uType = 0; uType < 2; ++uType)
        {
            const Tevra_AI_Navigation_PerVertexCoverpointData* pxData = rxNavigation.GetPerVertexCoverpointData(u);
            std::vector<u16> xList;
            if (pxData && pxData->m_pusCoverpoints[uType])
                xList.assign(pxData->m_pusCoverpoints[uType],
                             pxData->m_pusCoverpoints[uType] + pxData->m_ausNumCoverpoints[uType]);
            xSnapshot.xCoverLists.push_back(xList);
        }
    }
    for (u32 u = 0; u < rxNavigation.GetNumConnections(); ++u)
        xSnapshot.xConnections.push_back({static_cast<f32>(pxBase[u].m_usTargetWaypoint),
                                          static_cast<f32>(pxBase[u].m_usFlags), pxBase[u].m_fCost});
    for (s32 i = 0; i < rxNavigation.GetNumCoverpoints(); ++i)
    {
        const Tevra_AI_Navigation_Coverpoint& rxCover = *rxNavigation.GetCoverpoint(i);
        xSnapshot.xCoverpoints.push_back({rxCover.m_xPosition.x, rxCover.m_xPosition.y, rxCover.m_xPosition.z,
                                          static_cast<f32>(rxCover.m_usFlags), static_cast<f32>(rxCover.m_ucAttributeA),
                                          static_cast<f32>(rxCover.m_ucAttributeB)});
    }
    // The stored tree answers position queries: a walk over a lattice of points.
    for (f32 fX = -2.0f; fX <= 11.0f; fX += 0.5f)
        for (f32 fZ = -2.0f; fZ <= 11.0f; fZ += 0.5f)
            xSnapshot.xFound.push_back(rxNavigation.FindWaypointAtPosition(Tevra_Vector_3(fX, 0.0f, fZ)));
    return xSnapshot;
}

class NavigationChunkTest : public ::testing::Test
{
protected:
    NavigationGuard m_xGuard;
};
} // namespace

// Versions 10 and 11 of one graph: version 10's unused words, version 11's pad before the reference list, the pad
// byte after each tree node that ends on an odd offset and the trailing points are all read, to the body's last
// byte, and both give the same graph, which is the one written.
TEST_F(NavigationChunkTest, VersionsTenAndElevenLoadAlike)
{
    const Graph xGraph = MakeGraph();
    const std::vector<u8> xVersion10 = WriteNavigationChunk(xGraph, WithPoints(10));
    const std::vector<u8> xVersion11 = WriteNavigationChunk(xGraph, WithPoints(11));
    // Version 10 adds a word to every waypoint and every coverpoint header.
    EXPECT_EQ(xVersion10.size(), xVersion11.size() + 8 * xGraph.xWaypoints.size());
    // Each of the four tree nodes takes its 11 bytes and a pad byte; the points end the body.
    const u32 uBody11 = static_cast<u32>(xVersion11.size()) - TEVRA_NAV1_HEADER_BYTES;
    const u32 uBeforeTree = 5 * 20 + 4 + 6 * 8 + 5 * 4 + 4 + 3 * 2 + 3 * 16;
    EXPECT_EQ(uBody11, uBeforeTree + 24 + 4 * 12 + 4 + 2 * 12);

    Snapshot axLoaded[2];
    const std::vector<u8>* apxChunks[2] = {&xVersion10, &xVersion11};
    for (u32 u = 0; u < 2; ++u)
    {
        Tevra_AI_Navigation_System::Init();
        u32 uLeft = 1;
        ASSERT_TRUE(ProcessNavigationChunk(*apxChunks[u], &uLeft)) << "version " << (10 + u);
        EXPECT_EQ(uLeft, 0u);
        EXPECT_TRUE(Navigation().AreWaypointsValid());
        axLoaded[u] = Take();
    }
    EXPECT_TRUE(axLoaded[0] == axLoaded[1]);

    const Snapshot& rxLoaded = axLoaded[1];
    ASSERT_EQ(rxLoaded.xWaypoints.size(), 5u);
    // Waypoint: x, y, z, radius, connections, group, flags, first connection's place.
    EXPECT_EQ(rxLoaded.xWaypoints[0], (std::vector<f32>{0, 0, 0, 1.0f, 2, 0, 0, 0}));
    EXPECT_EQ(rxLoaded.xWaypoints[1], (std::vector<f32>{4, 0, 0, 1.5f, 2, 0, 0, 2}));
    EXPECT_EQ(rxLoaded.xWaypoints[2], (std::vector<f32>{4, -1, 4, 0.8f, 1, 0, 1, 4}));
    EXPECT_EQ(rxLoaded.xWaypoints[3], (std::vector<f32>{0, 0, 4, 1.2f, 1, 0, 0, 5}));
    EXPECT_EQ(rxLoaded.xWaypoints[4], (std::vector<f32>{9, 0, 9, 2, 0, 1, 0, -1}));
    // Connections grouped by their waypoint, in the order given; a missing cost is the distance.
    ASSERT_EQ(rxLoaded.xConnections.size(), 6u);
    EXPECT_EQ(rxLoaded.xConnections[0], (std::vector<f32>{1, 0, 4.5f}));
    EXPECT_EQ(rxLoaded.xConnections[1], (std::vector<f32>{3, 0, 4.0f}));
    EXPECT_EQ(rxLoaded.xConnections[2], (std::vector<f32>{0, 0, 4.0f}));
    EXPECT_EQ(rxLoaded.xConnections[3], (std::vector<f32>{2, 0x10, 7.0f}));
    EXPECT_EQ(rxLoaded.xConnections[5], (std::vector<f32>{0, 6, 4.0f}));
    // Coverpoint lists per waypoint and type, and the coverpoints themselves.
    EXPECT_EQ(rxLoaded.xCoverLists[0], (std::vector<u16>{0}));
    EXPECT_EQ(rxLoaded.xCoverLists[1], (std::vector<u16>{2}));
    EXPECT_EQ(rxLoaded.xCoverLists[3], (std::vector<u16>{1}));
    EXPECT_TRUE(rxLoaded.xCoverLists[2].empty() && rxLoaded.xCoverLists[9].empty());
    ASSERT_EQ(rxLoaded.xCoverpoints.size(), 3u);
    EXPECT_EQ(rxLoaded.xCoverpoints[1], (std::vector<f32>{3.5f, 0, 0.5f, 0x10, 3, 7}));
}

// The stored tree is the bounding-box tree of the waypoints' boxes: every waypoint's box is found by a query with
// that box, on a grid big enough for a deep tree.
TEST_F(NavigationChunkTest, StoredTreeFindsEveryWaypoint)
{
    const Graph xGraph = MakeNavigationGrid(37, 29);
    ASSERT_TRUE(LoadNavigation(xGraph));
    Tevra_AI_Navigation_System& rxNavigation = Navigation();
    ASSERT_NE(rxNavigation.GetWaypointTree(), nullptr);
    EXPECT_EQ(rxNavigation.GetWaypointTree()->GetNumObjects(), xGraph.xWaypoints.size());
    for (u16 u = 0; u < rxNavigation.GetNumberOfWaypoints(); u += 7)
    {
        const Tevra_Vector_3 xCentre = xGraph.xWaypoints[u].xPosition;
        EXPECT_EQ(rxNavigation.FindWaypointAtPosition(xCentre + Tevra_Vector_3(0.2f, -0.5f, -0.3f)), u);
    }
}

// A chunk that fails a check is refused whole: one report, no assertion, no graph, and the next good chunk loads.
TEST_F(NavigationChunkTest, RefusedChunkLeavesNoGraphAndOneReport)
{
    struct Case
    {
        const char* pcName;
        const char* pcReport;
        void (*pfnMake)(Graph& rxGraph, Options& rxOptions, std::vector<u8>* pxChunk);
    };
    const Case axCases[] = {
        {"connection target outside the graph", "leads to waypoint",
         [](Graph& rxGraph, Options&, std::vector<u8>*) { rxGraph.xConnections[3].usTo = 5; }},
        {"connection counts above N", "own 6 connections",
         [](Graph&, Options& rxOptions, std::vector<u8>*) { rxOptions.iConnectionCount = 5; }},
        {"connection counts below N", "own 6 connections",
         [](Graph&, Options& rxOptions, std::vector<u8>*) { rxOptions.iConnectionCount = 7; }},
        {"negative connection cost", "cost",
         [](Graph&, Options&, std::vector<u8>* pxChunk) {
             // The first connection's cost: after the header, five waypoints of 20 bytes, N and its two ids.
             if (pxChunk)
                 Tevra_WriteLE32(pxChunk->data() + 24 + 5 * 20 + 4 + 4, 0xBF800000u); // -1.0f
         }},
        {"waypoint centre not a number", "not a usable number",
         [](Graph&, Options&, std::vector<u8>* pxChunk) {
             if (pxChunk)
                 Tevra_WriteLE32(pxChunk->data() + 24 + 3 * 20 + 4, 0x7FC00000u); // waypoint 3's y: not a number
         }},
        {"N far too big", "too big",
         [](Graph&, Options& rxOptions, std::vector<u8>*) { rxOptions.iConnectionCount = 0x200000; }},
        {"reference counts against R", "coverpoint references",
         [](Graph&, Options& rxOptions, std::vector<u8>*) { rxOptions.iReferenceCount = 2; }},
        {"reference outside the coverpoints", "names coverpoint 2 of 2",
         [](Graph&, Options& rxOptions, std::vector<u8>*) { rxOptions.iCoverpointCount = 2; }},
        {"more than 65535 waypoints", "more than 16-bit ids",
         [](Graph&, Options& rxOptions, std::vector<u8>*) { rxOptions.iWaypointCount = 65536 + 5; }},
        {"version too new", "too new", [](Graph&, Options& rxOptions, std::vector<u8>*) { rxOptions.iVersion = 12; }},
        {"tree child outside the graph", "tree node",
         [](Graph&, Options&, std::vector<u8>* pxChunk) {
             if (!pxChunk)
                 return;
             // The last node (11 bytes and its pad) ends the chunk: its second child becomes waypoint 9.
             u8* pucNode = pxChunk->data() + pxChunk->size() - 12;
             pucNode[8] = 9;
             pucNode[10] |= Tevra_AABB_Tree::Node::RIGHT_IS_OBJECT;
         }},
        {"tree node naming an earlier node", "tree node",
         [](Graph&, Options&, std::vector<u8>* pxChunk) {
             if (!pxChunk)
                 return;
             u8* pucNode = pxChunk->data() + pxChunk->size() - 12;
             pucNode[6] = 0;
             pucNode[10] &= static_cast<u8>(~Tevra_AABB_Tree::Node::LEFT_IS_OBJECT);
         }},
        {"box code above 128", "box code",
         [](Graph&, Options&, std::vector<u8>* pxChunk) {
             if (pxChunk)
                 (*pxChunk)[pxChunk->size() - 12] = 129;
         }},
        {"body cut short", "past the end",
         [](Graph&, Options&, std::vector<u8>* pxChunk) {
             if (pxChunk)
                 pxChunk->resize(pxChunk->size() - 13);
         }},
    };
    for (const Case& rxCase : axCases)
    {
        SCOPED_TRACE(rxCase.pcName);
        Tevra_AI_Navigation_System::Init();
        Graph xGraph = MakeGraph();
        Options xOptions;
        rxCase.pfnMake(xGraph, xOptions, nullptr);
        std::vector<u8> xChunk = WriteNavigationChunk(xGraph, xOptions);
        rxCase.pfnMake(xGraph, xOptions, &xChunk);
        {
            const DebugOutputCapture xOutput;
            EXPECT_FALSE(ProcessNavigationChunk(xChunk));
            const std::string& rxText = xOutput.Text();
            EXPECT_NE(rxText.find(rxCase.pcReport), std::string::npos) << rxText;
            EXPECT_EQ(std::count(rxText.begin(), rxText.end(), '\n'), 1) << rxText;
        }
        EXPECT_FALSE(Navigation().AreWaypointsValid());
        EXPECT_EQ(Navigation().GetWaypoints(), nullptr);
        EXPECT_EQ(Navigation().GetNumberOfWaypoints(), 0);
        EXPECT_EQ(Navigation().GetNumConnections(), 0u);
        EXPECT_EQ(Navigation().GetNumCoverpoints(), 0);
        EXPECT_EQ(Navigation().GetWaypointTree(), nullptr);
        EXPECT_EQ(Navigation().GetWaypointWeight(0), 0);
        // Nothing of the refused chunk stays in the way of a good one.
        EXPECT_TRUE(LoadNavigation(MakeGraph()));
        EXPECT_EQ(Navigation().GetNumberOfWaypoints(), 5);
    }
}

// One graph a level: a second NAV1 is refused and the first stays.
TEST_F(NavigationChunkTest, SecondChunkIsRefused)
{
    ASSERT_TRUE(LoadNavigation(MakeGraph()));
    const DebugOutputCapture xOutput;
    EXPECT_FALSE(LoadNavigation(MakeNavigationGrid(3, 3)));
    EXPECT_NE(xOutput.Text().find("already loaded"), std::string::npos);
    EXPECT_EQ(Navigation().GetNumberOfWaypoints(), 5);
    EXPECT_EQ(Navigation().GetNumCoverpoints(), 3);
}

// A chunk without waypoints holds no graph: no connection count is read and no tree built. Its coverpoints are
// the level's all the same, and a second chunk is refused without losing them.
TEST_F(NavigationChunkTest, NoWaypointsLeavesTheGraphInvalid)
{
    Graph xGraph;
    u32 uLeft = 1;
    EXPECT_TRUE(ProcessNavigationChunk(WriteNavigationChunk(xGraph), &uLeft));
    EXPECT_EQ(uLeft, 0u);
    EXPECT_FALSE(Navigation().AreWaypointsValid());
    EXPECT_EQ(Navigation().GetWaypointTree(), nullptr);

    Tevra_AI_Navigation_System::Init();
    xGraph.xCoverpoints.resize(1);
    xGraph.xCoverpoints[0].xPosition = Tevra_Vector_3(1, 0, 2);
    EXPECT_TRUE(ProcessNavigationChunk(WriteNavigationChunk(xGraph), &uLeft));
    EXPECT_EQ(uLeft, 0u);
    EXPECT_FALSE(Navigation().AreWaypointsValid());
    EXPECT_EQ(Navigation().GetNumCoverpoints(), 1);
    EXPECT_EQ(Navigation().FindNearestCoverpointHorizontal(Tevra_Vector_3(0, 0, 0)), 0);
    const DebugOutputCapture xOutput;
    EXPECT_FALSE(LoadNavigation(MakeGraph()));
    EXPECT_NE(xOutput.Text().find("already loaded"), std::string::npos);
    EXPECT_EQ(Navigation().GetNumCoverpoints(), 1);
}

// The tree the chunk carries is the one the system builds itself over the waypoints' boxes: the level tool's
// CreateWaypointTree and the load agree node for node.
TEST_F(NavigationChunkTest, StoredTreeIsTheTreeCreateWaypointTreeBuilds)
{
    ASSERT_TRUE(LoadNavigation(MakeNavigationGrid(9, 7, 0.7f)));
    Tevra_AI_Navigation_System& rxNavigation = Navigation();
    const Tevra_AABB_Tree* pxLoaded = rxNavigation.GetWaypointTree();
    ASSERT_NE(pxLoaded, nullptr);
    const u32 uRawBytes = static_cast<u32>(Tevra_AABB_Tree::GetRawBytes(pxLoaded->GetNumObjects()));
    std::vector<u8> xLoaded(uRawBytes), xBuilt(uRawBytes);
    ASSERT_TRUE(pxLoaded->Save(xLoaded.data(), uRawBytes));
    rxNavigation.CreateWaypointTree();
    ASSERT_NE(rxNavigation.GetWaypointTree(), nullptr);
    ASSERT_TRUE(rxNavigation.GetWaypointTree()->Save(xBuilt.data(), uRawBytes));
    EXPECT_EQ(xLoaded, xBuilt);
}

// A version older than 10 is read with version 10's layout, after a report.
TEST_F(NavigationChunkTest, OlderVersionIsReadAsVersionTen)
{
    std::vector<u8> xChunk = WriteNavigationChunk(MakeGraph(), WithPoints(10));
    Tevra_WriteLE32(xChunk.data() + 8, 9);
    const DebugOutputCapture xOutput;
    u32 uLeft = 1;
    EXPECT_TRUE(ProcessNavigationChunk(xChunk, &uLeft));
    EXPECT_EQ(uLeft, 0u);
    EXPECT_NE(xOutput.Text().find("read as version 10"), std::string::npos);
    EXPECT_EQ(Navigation().GetNumberOfWaypoints(), 5);
}
