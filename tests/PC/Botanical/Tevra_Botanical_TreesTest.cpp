// The instanced trees without a device: instance expansion, blend and alpha cut, batch sizes and buffer layout,
// the distribution of sets by type and the batching of the instance cache (watched through the batch hook), and
// the tree chunks written by the content writer.

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/FileAccess/Tevra_FileAccess.h"
#include "PC/Botanical/Tevra_Chunk_Trees.h"
#include "PC/Botanical/Tevra_Direct3D_Botanicals_Game_Render_Manager.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"
#include "Support/TempFolder.h"
#include "tools/ContentWriter/Tevra_TreeContent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using Manager = Tevra_Direct3D_Botanicals_Game_Render_Manager;
namespace TC = Tevra_TreeContent;

// The manager is a singleton, so whatever a test loads or sets on it outlives the fixture. A test
// writes chunks to a file, loads them through the real chunk readers, then calls Render, and the
// batch hook records what would have been drawn. That is how draws can be checked without a
// device.
class TreesTest : public ::testing::Test
{
protected:
    // File access has to be up and the chunk readers registered before Load is called. With the
    // camera at the origin, the z given to SetOf is close to an instance's distance, which is what
    // the blend is worked out from.
    void SetUp() override
    {
        Tevra_FileAccess::Initialise();
        Tevra_Chunk_Trees::RegisterChunkReaders();
        Tevra_Camera::ResetTable();
        Tevra_Camera::SetCurrentCamera(0);
        Tevra_Camera::SetPosition(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
        Manager::GetInstance().SetBatchHook(&OnBatch, this);
    }
    void TearDown() override
    {
        // The hook holds a raw pointer to this fixture while the manager lives on, so it is taken
        // off before the fixture is destroyed. ReleaseAll then empties the manager, so that the
        // next test does not start with these sets and types.
        Manager::GetInstance().SetBatchHook(nullptr, nullptr);
        Manager::GetInstance().ReleaseAll();
        Tevra_Chunk_Trees::UnregisterChunkReaders();
        Tevra_FileAccess::Shutdown();
    }
    // Writes the chunks that fnWrite adds, closes the file with the end marker and loads it.
    // Returns false if either the saving or the loading fails. Each call uses a new file name, so
    // one test can load several files in turn, and what an earlier load left in the manager is
    // still there for the later one.
    bool Load(const std::function<void(Tevra_ChunkWriter&)>& fnWrite)
    {
        Tevra_ChunkWriter xFile;
        fnWrite(xFile);
        xFile.WriteEndMarker();
        const std::string xPath = m_xFolder / ("trees" + std::to_string(m_uFiles++) + ".pc");
        return xFile.SaveToFile(xPath) && Tevra_Chunk_Loaders::LoadFile(xPath.c_str());
    }
    // Static because the hook is a plain function with a user pointer; SetUp passes the fixture as
    // that pointer. It runs once for each batch, with uCount instances starting at pxFirst.
    static void OnBatch(const Tevra_Botanical_Geometry&, const Tevra_Botanical_InstanceConstants* pxFirst, u32 uCount,
                        void* pUser)
    {
        TreesTest& rxTest = *static_cast<TreesTest*>(pUser);
        rxTest.m_xBatches.push_back(uCount);
        // Element 15 is the w of register 3 (3 x 4 + 3), the place of the instance's alpha cut.
        for (u32 u = 0; u < uCount; ++u)
            rxTest.m_xAlphaCuts.push_back(pxFirst[u].m_af[15]);
    }

    TempFolder m_xFolder;
    u32 m_uFiles = 0;
    // One instance count per batch, in drawing order, so both the split into batches and their
    // sequence can be compared.
    std::vector<u32> m_xBatches;
    // One entry per drawn instance across all batches, so its size is also the number of instances
    // drawn.
    std::vector<f32> m_xAlphaCuts;
};

// One type of one trunk level (a triangle) over every blend.
TC::TreeType OneLevelTree(u32 uId)
{
    TC::TreeType xType;
    xType.uId = uId;
    xType.fBlendRange = 100.0f;
    TC::Level xLevel;
    // A level holds its near start but not its far end (see HoldsBlend below), so a far end of 1
    // would lose the trees at blend 1. With 2, every blend from 0 to 1 is held.
    xLevel.fNearStart = 0.0f, xLevel.fNearEnd = 0.0f, xLevel.fFarStart = 2.0f, xLevel.fFarEnd = 2.0f;
    for (u32 u = 0; u < 3; ++u)
        xLevel.xGeometry.push_back(TC::GeometryVertex{{static_cast<f32>(u), 0.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, 0xFFFFFFFF, 0.0f, 0.0f});
    xLevel.xIndices = {0, 1, 2};
    xType.xGeometryA = {xLevel};
    return xType;
}

// Instances stand 1 apart along x in columns 0 to 39, then start again at 0: instance 40 has the
// same position as instance 0. The tests count instances, so shared places do no harm, and all of
// a set stays at nearly the same distance when fZ is large.
TC::InstanceSet SetOf(u32 uId, u32 uCount, f32 fZ = 10.0f)
{
    TC::InstanceSet xSet;
    xSet.uTypeId = uId;
    for (u32 u = 0; u < uCount; ++u)
        xSet.xInstances.push_back(TC::MakeInstance(static_cast<f32>(u % 40), 0.0f, fZ, 1.0f, 0.0f));
    return xSet;
}

// Rotation bytes are in 1/32 steps: -128 gives -4 and 127 gives 3.96875. The spherical bytes are
// in 1/64 steps: 32 gives 0.5 and -64 gives -1. The 3 x 3 rotation fills x, y and z of registers 0
// to 2, and the position goes into their w, at elements 3, 7 and 11.
TEST(TreeDataTest, PackedInstanceExpandsIntoItsSevenRegisters)
{
    Tevra_Botanical_PackedInstance xPacked;
    xPacked.m_afPosition[0] = 1.5f, xPacked.m_afPosition[1] = -2.0f, xPacked.m_afPosition[2] = 3.0f;
    xPacked.m_acRotation[0] = -128;
    xPacked.m_acRotation[4] = 127;
    xPacked.m_acRotation[8] = 32;
    xPacked.m_acSphericalG[3] = 32;
    xPacked.m_acSphericalB[0] = -64;
    Tevra_Botanical_InstanceConstants xConstants;
    // Both values are set to something the expansion would not produce, so the checks below can
    // tell an element left alone (12) from one that is overwritten (15).
    xConstants.m_af[12] = 7.0f;
    xConstants.m_af[15] = 0.9f;
    Tevra_Botanical_ExpandInstance(xPacked, xConstants);
    EXPECT_FLOAT_EQ(xConstants.m_af[0], -4.0f);
    EXPECT_FLOAT_EQ(xConstants.m_af[5], 3.96875f);
    EXPECT_FLOAT_EQ(xConstants.m_af[10], 1.0f);
    EXPECT_FLOAT_EQ(xConstants.m_af[3], 1.5f);
    EXPECT_FLOAT_EQ(xConstants.m_af[7], -2.0f);
    EXPECT_FLOAT_EQ(xConstants.m_af[11], 3.0f);
    EXPECT_FLOAT_EQ(xConstants.m_af[12], 7.0f) << "register 3's x is not written";
    EXPECT_FLOAT_EQ(xConstants.m_af[15], 0.0f) << "the alpha cut starts at 0";
    EXPECT_FLOAT_EQ(xConstants.m_af[5 * 4 + 3], 0.5f);
    EXPECT_FLOAT_EQ(xConstants.m_af[6 * 4 + 0], -1.0f);

    // 36 bytes a record, and back unchanged.
    u8 aucBytes[Tevra_Botanical_PackedInstance::BYTES + 4] = {};
    Tevra_RecordWriter xWriter(aucBytes, sizeof(aucBytes));
    xPacked.Write(xWriter);
    // The buffer has 4 bytes to spare, so a record that grew would show here as a position past
    // 36.
    EXPECT_EQ(xWriter.GetPosition(), 36u);
    // The reader gets exactly 36 bytes, so reading more than was written would make Failed() true.
    Tevra_RecordReader xReader(aucBytes, 36);
    Tevra_Botanical_PackedInstance xBack;
    xBack.Read(xReader);
    EXPECT_FALSE(xReader.Failed());
    EXPECT_EQ(xBack.m_acRotation[4], 127);
    EXPECT_EQ(xBack.m_acSphericalB[0], -64);
    EXPECT_EQ(xBack.m_afPosition[2], 3.0f);
}

TEST(TreeDataTest, BlendAndAlphaCutFollowTheLevelsRamps)
{
    // The arguments are distance, start and range: (30 - 10) / 40 = 0.5. At 90 the quotient is 2,
    // which is held to 1.
    EXPECT_FLOAT_EQ(Tevra_Botanical_Layout::GetBlend(10.0f, 10.0f, 40.0f), 0.0f);
    EXPECT_FLOAT_EQ(Tevra_Botanical_Layout::GetBlend(30.0f, 10.0f, 40.0f), 0.5f);
    EXPECT_FLOAT_EQ(Tevra_Botanical_Layout::GetBlend(50.0f, 10.0f, 40.0f), 1.0f);
    EXPECT_FLOAT_EQ(Tevra_Botanical_Layout::GetBlend(90.0f, 10.0f, 40.0f), 1.0f);

    Tevra_Botanical_Geometry xLevel;
    xLevel.m_fNearStart = 0.2f, xLevel.m_fNearEnd = 0.3f, xLevel.m_fFarStart = 0.5f, xLevel.m_fFarEnd = 0.6f;
    xLevel.m_fMinimumFade = 0.2f;
    xLevel.m_uPrimitiveCount = 1;
    // Works out the ramp reciprocals from the four limits, so it must be called again after a
    // limit changes and before the cut is asked for.
    xLevel.UpdateLevelRange();
    const f32 f = 0.2f;
    // 0.25 is halfway along the near ramp from 0.2 to 0.3, so the cut is halfway between 1 and the
    // minimum fade: 0.2 + 0.8 x 0.5 = 0.6.
    EXPECT_NEAR(xLevel.GetAlphaCut(0.25f), f + (1.0f - f) * 0.5f, 1e-5f);
    EXPECT_NEAR(xLevel.GetAlphaCut(0.4f), f, 1e-5f) << "inside both ramps";
    EXPECT_NEAR(xLevel.GetAlphaCut(0.2f), 1.0f, 1e-5f) << "at the range's edge";
    // The range is half open: its start belongs to the level and its end does not, so where one
    // level ends at the blend at which the next starts, just one of them holds it.
    EXPECT_TRUE(xLevel.HoldsBlend(0.2f));
    EXPECT_FALSE(xLevel.HoldsBlend(0.6f));
    EXPECT_FALSE(xLevel.HoldsBlend(0.1f));

    // A ramp that is not longer than 0 counts as 1/1000 long.
    Tevra_Botanical_Geometry xSharp;
    xSharp.m_fNearStart = 0.0f, xSharp.m_fNearEnd = 0.0f, xSharp.m_fFarStart = 1.0f, xSharp.m_fFarEnd = 1.0f;
    xSharp.UpdateLevelRange();
    EXPECT_FLOAT_EQ(xSharp.m_fNearReciprocal, 1000.0f);
    EXPECT_FLOAT_EQ(xSharp.m_fFarReciprocal, 1000.0f);
}

TEST(TreeDataTest, CopiesADrawTakesAndImposterPacking)
{
    // At seven registers each, 36 instances would go into 256 constants, so the expected 34 leaves
    // some constants for other uses. A smaller limit wins (10), as it does when constants are
    // plentiful (256). 70,000 vertices are past what 16-bit indices reach even once, yet the
    // answer is 1 and not 0, so the level can still be drawn.
    struct Case
    {
        u32 uVertices, uIndices, uConstants, uLimit, uExpected;
    };
    for (const Case& rxCase : {Case{300, 900, 256, 256, 34}, Case{300, 900, 256, 10, 10}, Case{70000, 3, 256, 256, 1},
                               Case{3, 3, 256, 256, 34}, Case{3, 3, 4000, 256, 256}})
        EXPECT_EQ(Tevra_Botanical_Layout::GetBufferInstances(rxCase.uVertices, rxCase.uIndices, rxCase.uConstants,
                                                             rxCase.uLimit),
                  rxCase.uExpected)
            << rxCase.uVertices << " vertices, " << rxCase.uIndices << " indices";

    // The signed coefficient is halved and moved to the middle of an unsigned byte: -127 / 2 + 128
    // = 64.5 becomes 64, and 127 / 2 + 128 = 191.5 becomes 191.
    EXPECT_EQ(Tevra_Botanical_Layout::PackImposterCoefficient(-127), 64);
    EXPECT_EQ(Tevra_Botanical_Layout::PackImposterCoefficient(127), 191);
    u32 auIndices[6];
    // Four vertices from 40 on make two triangles that share the edge 41-42. The next imposter
    // would start at vertex 44.
    Manager::WriteImposterIndices(40, auIndices);
    EXPECT_EQ(std::vector<u32>(auIndices, auIndices + 6), (std::vector<u32>{40, 41, 42, 41, 42, 43}));
}

TEST(TreeDataTest, AOneCopyLevelPastSixteenBitsGetsThirtyTwoBitIndices)
{
    // LayoutLevel gives a level its place at the end of the set and moves the end on by all its
    // copies. The small level takes 34 x 300 = 10,200 vertices and 30,600 indices, which is where
    // the huge one starts. The index width belongs to the set, so one huge level widens it for
    // both.
    Manager::BufferSet xSet;
    Tevra_Botanical_Geometry xSmall, xHuge;
    xSmall.m_uSourceVertexCount = 300;
    xSmall.m_xSourceIndices.Allocate(900);
    Manager::LayoutLevel(xSmall, xSet, 256);
    EXPECT_FALSE(xSet.m_b32BitIndices) << "34 copies of 300 vertices stay below 65,536";
    xHuge.m_uSourceVertexCount = 70000;
    xHuge.m_xSourceIndices.Allocate(3);
    Manager::LayoutLevel(xHuge, xSet, 256);
    EXPECT_EQ(xHuge.m_uBufferInstances, 1u);
    EXPECT_EQ(xHuge.m_uVBStart, 34u * 300u);
    EXPECT_EQ(xHuge.m_uIBStart, 34u * 900u);
    EXPECT_TRUE(xSet.m_b32BitIndices);

    Tevra_Botanical_InstanceSet xInstances;
    xInstances.m_xInstances.Allocate(5);
    Manager::BufferSet xImposters;
    // The set already holds two imposters (8 vertices, 12 indices). The five new ones follow them
    // with 5 x 4 vertices and 5 x 6 indices.
    xImposters.m_uVBSize = 8, xImposters.m_uIBSize = 12;
    Manager::LayoutImposters(xInstances, xImposters);
    EXPECT_EQ(xInstances.m_uImposterVBStart, 8u);
    EXPECT_EQ(xInstances.m_uImposterVBSize, 20u);
    EXPECT_EQ(xInstances.m_uImposterIBStart, 12u);
    EXPECT_EQ(xInstances.m_uImposterIBSize, 30u);
}

TEST_F(TreesTest, TwoSetsPastTheCacheAreDrawnOneAfterTheOtherAndTheCacheGrows)
{
    ASSERT_TRUE(Load([](Tevra_ChunkWriter& rxFile) {
        TC::WriteInstanceSets(rxFile, {SetOf(1, 600), SetOf(1, 600)});
        TC::WriteTreeTypes(rxFile, {OneLevelTree(1)});
    }));
    Manager& rxManager = Manager::GetInstance();
    ASSERT_TRUE(rxManager.HasInstanceSets());
    rxManager.Render();
    // 34 copies a draw: 600 = 17 x 34 + 22, twice over; cached together they would have given 35 x 34 + 10.
    std::vector<u32> xExpected(17, 34);
    xExpected.push_back(22);
    xExpected.insert(xExpected.end(), xExpected.begin(), xExpected.end());
    EXPECT_EQ(m_xBatches, xExpected);
    EXPECT_EQ(rxManager.GetInstanceCacheCapacity(), 1200u);

    // A single set larger than the cache is cached whole.
    m_xBatches.clear();
    // Only a set chunk is loaded this time: type 1 stays from the first load, while the new set
    // takes the place of the two old ones, as the total of 1,500 shows.
    ASSERT_TRUE(Load([](Tevra_ChunkWriter& rxFile) { TC::WriteInstanceSets(rxFile, {SetOf(1, 1500)}); }));
    rxManager.Render();
    u32 uDrawn = 0;
    for (u32 uCount : m_xBatches)
        uDrawn += uCount;
    EXPECT_EQ(uDrawn, 1500u);
    // 1,500 = 44 x 34 + 4, so the last batch has 4. Split at the old capacity of 1,200, the
    // remaining 300 would have ended in a batch of 28.
    EXPECT_EQ(m_xBatches.back(), 1500u % 34u);
    EXPECT_GE(rxManager.GetInstanceCacheCapacity(), 1500u);
}

TEST_F(TreesTest, SetsOfUnregisteredTypesAndLevelsOutsideTheirBlendDrawNothing)
{
    ASSERT_TRUE(Load([](Tevra_ChunkWriter& rxFile) {
        // Ten instances go in and three should come out. The type 2 set has no type to draw it,
        // and the other two sets differ only in their distance.
        TC::WriteInstanceSets(rxFile, {SetOf(2, 5), SetOf(1, 3, 50.0f), SetOf(1, 2, 5.0f)});
        TC::TreeType xType = OneLevelTree(1);
        // Blend 0 at 10 m, 1 at 110 m: the trees about 50 m away have blend 0.4, inside [0.2, 0.6) of ramps 0.1;
        // those 5 m away have blend 0, below it.
        xType.fBlendStart = 10.0f;
        xType.xGeometryA[0].fNearStart = 0.2f, xType.xGeometryA[0].fNearEnd = 0.3f;
        xType.xGeometryA[0].fFarStart = 0.5f, xType.xGeometryA[0].fFarEnd = 0.6f;
        xType.xGeometryA[0].fMinimumFade = 0.25f;
        TC::WriteTreeTypes(rxFile, {xType});
    }));
    Tevra_Camera::SetPosition(Tevra_Vector_3(0.0f, 0.0f, 0.0f));
    Manager::GetInstance().Render();
    ASSERT_EQ(m_xAlphaCuts.size(), 3u) << "the set of type 2 has no tree, the near set is below the level's range";
    // The three trees differ a little in x, which moves their blend only from 0.4 to about 0.4004.
    // That is between the ramps, where the cut equals the minimum fade.
    for (f32 fCut : m_xAlphaCuts)
        EXPECT_NEAR(fCut, 0.25f, 1e-4f);
}

TEST_F(TreesTest, DamagedTreeChunksAreRefusedAndTheLevelKeepsWhatItHad)
{
    // One good set and one good type are the state that every damaged load below must leave as it
    // is. The cases share the manager, so a change let in by one would also show in those after
    // it.
    ASSERT_TRUE(Load([](Tevra_ChunkWriter& rxFile) {
        TC::WriteInstanceSets(rxFile, {SetOf(1, 4)});
        TC::WriteTreeTypes(rxFile, {OneLevelTree(1)});
    }));
    struct Case
    {
        const char* pcWhat;
        std::function<void(Tevra_ChunkWriter&)> fnWrite;
    };
    const Case axCases[] = {
        {"an index past the level's vertices",
         [](Tevra_ChunkWriter& rxFile) {
             TC::TreeType xType = OneLevelTree(3);
             // The level has vertices 0 to 2, so 3 is the first index outside it.
             xType.xGeometryA[0].xIndices = {0, 1, 3};
             TC::WriteTreeTypes(rxFile, {xType});
         }},
        {"a repeated id",
         [](Tevra_ChunkWriter& rxFile) { TC::WriteTreeTypes(rxFile, {OneLevelTree(3), OneLevelTree(3)}); }},
        {"an id past the type cache's bound",
         [](Tevra_ChunkWriter& rxFile) { TC::WriteTreeTypes(rxFile, {OneLevelTree(Manager::MAX_TREE_TYPE_ID + 1)}); }},
        {"a set of type 0", [](Tevra_ChunkWriter& rxFile) { TC::WriteInstanceSets(rxFile, {SetOf(0, 2)}); }},
        {"an unknown version", [](Tevra_ChunkWriter& rxFile) { TC::WriteInstanceSets(rxFile, {SetOf(1, 2)}, 2); }},
        {"more instances than the chunk holds",
         [](Tevra_ChunkWriter& rxFile) {
             // Written by hand because the content writer derives the count from the instances it
             // is given. The chunk is properly opened and closed; only its contents lie, claiming
             // 100 instances with 4 bytes left after the count.
             rxFile.BeginChunk(Tevra_Chunk_Trees::GetSetsChunkID(), TEVRA_CHUNK_TREE_SETS_VERSION);
             for (u32 uValue : {1u, 1u, 100u})
                 rxFile.WriteU32(uValue);
             rxFile.WriteU32(0);
             rxFile.EndChunk();
         }},
    };
    for (const Case& rxCase : axCases)
    {
        // Made anew for each case so the counts start at 0. Damaged content has to be reported as
        // refused input and must not raise an assertion, which is kept for errors in the program
        // itself.
        InputRefusalCapture xRefusals;
        AssertCapture xAsserts;
        Load(rxCase.fnWrite);
        EXPECT_GE(xRefusals.Count(), 1u) << rxCase.pcWhat;
        EXPECT_EQ(xAsserts.Count(), 0u) << rxCase.pcWhat;
        Manager& rxManager = Manager::GetInstance();
        EXPECT_EQ(rxManager.GetInstanceSetCount(), 1u) << rxCase.pcWhat;
        ASSERT_EQ(rxManager.GetTreeTypeCount(), 1u) << rxCase.pcWhat;
        EXPECT_NE(rxManager.FindTreeType(1), nullptr) << rxCase.pcWhat;
    }
}
} // namespace
