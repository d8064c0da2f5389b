// The level's module list and trees, written by the content writer and loaded through the chunk loader: what
// they fill in the module store, and what they refuse.

#include "Support/CollisionTestSupport.h"

#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Tevra_LBAABB_Tree.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Mesh/Tevra_CollisionMesh.h"
#include "Independent/World/Tevra_Environment_System.h"
#include "Independent/World/Tevra_Chunk_EnvironmentLBAABBTree.h"
#include "Independent/World/Tevra_Module_System.h"
#include "Support/AssertCapture.h"
#include "Support/InputRefusalCapture.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
using namespace Tevra_CollisionChunks;
using ModuleStoreTest = CollisionTest;

// Two modules: a floor at the origin, and a block of three boxes placed at an offset.
Environment TwoModules()
{
    Environment xEnvironment;
    xEnvironment.xName = "Depot";
    Module xFloor;
    xFloor.xName = "Floor";
    xFloor.xMesh.AddBox(Tevra_BoundingBox(-10.0f, 10.0f, 0.0f, 1.0f, -10.0f, 10.0f));
    Module xBlocks;
    xBlocks.xName = "Blocks";
    xBlocks.xOffset = Tevra_Vector_3(20.0f, 0.0f, 0.0f);
    xBlocks.uRegion = 3;
    // Regions are held as bits, so region 3 is 1 << 3. With bit 0 added the mask is 9, and it
    // includes the module's own region.
    xBlocks.uRequiredRegions = (1u << 3) | 1u;
    xBlocks.uFlags = 2;
    // Three unit boxes with unit gaps: x 0..1, 2..3 and 4..5 in the mesh, which the offset of 20
    // places at 20..21, 22..23 and 24..25 in the world. The expected values in the store test
    // depend on these numbers.
    for (f32 fX : {0.0f, 2.0f, 4.0f})
        xBlocks.xMesh.AddBox(Tevra_BoundingBox(fX, fX + 1.0f, -1.0f, 0.0f, 0.0f, 1.0f));
    xEnvironment.xModules = {xFloor, xBlocks};
    return xEnvironment;
}

// Gathers the module indices the store reports for a world-space box. They are sorted because the
// visit order belongs to the store, while the tests compare against fixed ascending lists.
std::vector<s32> ModulesIn(const Tevra_BoundingBox& xBox)
{
    std::vector<s32> xModules;
    Tevra_Module_System::ForEachModuleInBox(xBox, [&](s32 iModule) { xModules.push_back(iModule); });
    std::sort(xModules.begin(), xModules.end());
    return xModules;
}

// Gathers the polygon indices of one module's tree in the order they are visited. They are not
// sorted, so a caller should not rely on their order.
std::vector<u32> PolygonsIn(s32 iModule, const Tevra_BoundingBox& xBox)
{
    std::vector<u32> xPolygons;
    Tevra_Module_System::QueryModuleTree(iModule, xBox, [&](u32 uPolygon) { xPolygons.push_back(uPolygon); });
    return xPolygons;
}
} // namespace

TEST_F(ModuleStoreTest, AWrittenLevelFillsTheModuleStoreAndItsTrees)
{
    ASSERT_TRUE(LoadEnvironment(TwoModules()));
    Tevra_Environment* pxEnvironment = Tevra_Environment_System::GetEnvironment();
    // Has to be an ASSERT: the lines below dereference the pointer.
    ASSERT_TRUE(pxEnvironment);
    EXPECT_STREQ(pxEnvironment->GetName().GetText(), "Depot");
    ASSERT_EQ(Tevra_Module_System::GetNumberOfModules(), 2);
    EXPECT_EQ(pxEnvironment->GetModule(1)->m_uRegion, 3u);
    EXPECT_EQ(pxEnvironment->GetModule(1)->m_uFlags, 2u);
    EXPECT_EQ(Tevra_Module_System::GetModuleOffset(1), Tevra_Vector_3(20.0f, 0.0f, 0.0f));
    // Each box adds six polygons, so three boxes give 18.
    EXPECT_EQ(Tevra_Module_System::GetModule(1)->GetNumberOfPolys(), 18u);
    // The centre is in world space. In the mesh the boxes span x 0..5, y -1..0 and z 0..1, with
    // their middle at (2.5, -0.5, 0.5); the offset moves x to 22.5.
    EXPECT_EQ(Tevra_Module_System::GetModuleInfo(1)->m_xCentre, Tevra_Vector_3(22.5f, -0.5f, 0.5f));

    EXPECT_EQ(ModulesIn(Tevra_BoundingBox(-1.0f, 1.0f, -1.0f, 0.5f, -1.0f, 1.0f)), std::vector<s32>{0});
    // Lies wholly inside the middle block (22..23), so it is found by overlap with the module's
    // extent and not by crossing a face.
    EXPECT_EQ(ModulesIn(Tevra_BoundingBox(22.2f, 22.8f, -0.8f, -0.2f, 0.2f, 0.8f)), std::vector<s32>{1});
    // Touching faces overlap: this box meets the floor only at x = 10, y = 0 and the blocks only at x = 20.
    EXPECT_EQ(ModulesIn(Tevra_BoundingBox(10.0f, 20.0f, 0.0f, 0.0f, 0.5f, 0.5f)), (std::vector<s32>{0, 1}));
    // The blocks end at x = 25, so a box starting at 30 is clear of both modules.
    EXPECT_TRUE(ModulesIn(Tevra_BoundingBox(30.0f, 31.0f, -1.0f, 0.0f, 0.0f, 1.0f)).empty());

    // The polygons the tree reports for a box across the middle block are that block's, found in world space.
    const std::vector<u32> xPolygons = PolygonsIn(1, Tevra_BoundingBox(21.8f, 23.2f, -0.5f, -0.4f, 0.4f, 0.6f));
    const Tevra_CollisionMesh* pxMesh = Tevra_Module_System::GetModule(1);
    // With an empty list the loop below would pass without checking anything.
    ASSERT_FALSE(xPolygons.empty());
    for (u32 uPolygon : xPolygons)
    {
        Tevra_Vector_3 axPoints[4];
        pxMesh->GetPolygonVertices(uPolygon, axPoints);
        // The query was given in world space, but the vertices come back in mesh space. Less the
        // offset of 20, the box covers x 1.8..3.2, which touches the block at 2..3 and misses
        // those at 0..1 and 4..5.
        EXPECT_GE(axPoints[0].x, 2.0f);
        EXPECT_LE(axPoints[0].x, 3.0f);
    }
}

TEST_F(ModuleStoreTest, LBTreesOfOneAndOfFourObjectsRoundTripThroughTheirStreamForm)
{
    // One object is the edge case, a tree with no nodes at all. Four objects give three nodes, an
    // odd number that leaves the last pair half filled.
    for (u32 uObjects : {1u, 4u})
    {
        std::vector<Tevra_BoundingBox> xBoxes;
        for (u32 u = 0; u < uObjects; ++u)
            xBoxes.emplace_back(static_cast<f32>(u), static_cast<f32>(u) + 0.5f, -1.0f, 0.0f, 0.0f, 1.0f);
        Tevra_LBAABB_Tree xTree;
        std::vector<u32> xOrder;
        ASSERT_TRUE(BuildLBTree(xBoxes, xTree, xOrder));
        // Every node splits its objects in two, so N objects need N - 1 nodes.
        EXPECT_EQ(xTree.GetNodeCount(), uObjects - 1);

        Tevra_ChunkWriter xStream(false);
        WriteLBTree(xStream, xTree);
        // N = 3: two 12-byte records, the last 6 bytes padding; N = 0: the header alone.
        EXPECT_EQ(xStream.GetSize(), Tevra_LBAABB_Tree::HEADER_BYTES + (uObjects == 4 ? 24u : 0u));

        Tevra_Chunk_MemoryStream xCursor(static_cast<u32>(xStream.GetSize()),
                                         static_cast<const void*>(xStream.GetData().data()));
        Tevra_LBAABB_Tree xRead;
        ASSERT_TRUE(Tevra_Chunk_EnvironmentLBAABBTree::ReadTree(xCursor, xRead, uObjects));
        EXPECT_EQ(xRead.GetNodeCount(), xTree.GetNodeCount());
        EXPECT_EQ(xRead.GetRootBox().MaxX, xTree.GetRootBox().MaxX);
        for (u32 u = 0; u < Tevra_LBAABB_Tree::GetNumNodePairs(xTree.GetNodeCount()); ++u)
        {
            // Both arrays start uninitialised and all 12 bytes are compared, so WriteNodePair must
            // also fill the unused half of the last pair, and with the same bytes for both trees.
            u8 aucWritten[12];
            u8 aucRead[12];
            Tevra_RecordWriter xWritten(aucWritten, 12);
            Tevra_RecordWriter xRecordRead(aucRead, 12);
            xTree.WriteNodePair(u, xWritten);
            xRead.WriteNodePair(u, xRecordRead);
            EXPECT_EQ(std::memcmp(aucWritten, aucRead, 12), 0);
        }
        std::vector<u32> xFound;
        // The root box overlaps every object, so each must be reported once. That includes the
        // single object of the tree without nodes, which no node can lead to.
        xRead.QueryBox(xRead.GetRootBox(), [&](u32 uObject) { xFound.push_back(uObject); }, 0);
        EXPECT_EQ(xFound.size(), uObjects);
    }
}

TEST_F(ModuleStoreTest, AModuleWithoutAMeshIsReportedAndTheLevelStillLoads)
{
    Tevra_ChunkWriter xChunks(false);
    // The mesh bytes are left empty. The list is written directly from this record, with no tree
    // chunk after it.
    StoredModule xEmpty;
    xEmpty.xName = "Empty";
    WriteModuleList(xChunks, "Bare", {xEmpty});
    InputRefusalCapture xCapture;
    EXPECT_TRUE(LoadChunks(xChunks));
    EXPECT_TRUE(xCapture.HasMessage("No collision mesh for module. Re-export the level."));
    EXPECT_EQ(Tevra_Module_System::GetNumberOfModules(), 1);
    // The module keeps its slot in the store, so the count is 1 while its mesh is null. Code that
    // walks the modules has to allow for that.
    EXPECT_FALSE(Tevra_Module_System::GetModule(0));
    EXPECT_TRUE(ModulesIn(Tevra_BoundingBox(-100.0f, 100.0f, -100.0f, 100.0f, -100.0f, 100.0f)).empty());
}

TEST_F(ModuleStoreTest, DataThatWouldBeReadOutOfBoundsIsRefusedAndTheLoadFails)
{
    Mesh xMesh;
    xMesh.AddBox(Tevra_BoundingBox(0.0f, 1.0f, -1.0f, 0.0f, 0.0f, 1.0f));
    const std::vector<u8> xMeshBytes = MakeCollisionMesh(xMesh);
    // Within this test the name Module means this lambda and hides the type. The mask is left at 0
    // from region 32 up, because shifting a 32-bit value by 32 or more is undefined.
    auto Module = [&](u32 uRegion, std::vector<u8> xBytes) {
        StoredModule xModule;
        xModule.xName = "M";
        xModule.uRegion = uRegion;
        xModule.uRequiredRegions = uRegion < 32 ? 1u << uRegion : 0u;
        xModule.xMesh = std::move(xBytes);
        return xModule;
    };
    // A tree over the one module, for the tree chunks made by hand.
    Tevra_LBAABB_Tree xOneLeaf;
    std::vector<u32> xOrder;
    ASSERT_TRUE(BuildLBTree({Tevra_BoundingBox(0.0f, 1.0f, -1.0f, 0.0f, 0.0f, 1.0f)}, xOneLeaf, xOrder));
    Tevra_LBAABB_Tree xTooMany; // 8 leaves for a mesh of 6 polygons
    // Identical boxes give the builder no position to split by, yet it must still make a leaf for
    // each.
    std::vector<Tevra_BoundingBox> xEight(8, Tevra_BoundingBox(0.0f, 1.0f, -1.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_TRUE(BuildLBTree(xEight, xTooMany, xOrder));

    struct Case
    {
        const char* pcName;
        const char* pcReport;
        // A plain function pointer takes only lambdas without captures, so the shared pieces
        // travel through the const void*, which each writer casts back to Parts.
        void (*pfnWrite)(Tevra_ChunkWriter&, const void*);
    };
    // The pieces the cases start from. The tree pointers are borrowed from the locals above, which
    // outlive it. Writers that damage a module do so on a copy, so the later cases and the sound
    // load at the end still get good data.
    struct Parts
    {
        std::vector<u8> xMesh;
        std::vector<StoredModule> xGood;
        const Tevra_LBAABB_Tree* pxOneLeaf;
        const Tevra_LBAABB_Tree* pxTooMany;
    } xParts{xMeshBytes, {Module(0, xMeshBytes)}, &xOneLeaf, &xTooMany};
    const Case axCases[] = {
        {"more modules than the chunk's bytes", "Module count runs past the module list",
         [](Tevra_ChunkWriter& rxWriter, const void* pParts) {
             // The list holds one module but its count says 1000.
             WriteModuleList(rxWriter, "L", static_cast<const Parts*>(pParts)->xGood, 6, 1000);
         }},
        {"region 32", "Module region beyond the 32 regions",
         [](Tevra_ChunkWriter& rxWriter, const void* pParts) {
             StoredModule xModule = static_cast<const Parts*>(pParts)->xGood[0];
             // The first value past the valid 0..31. The required regions stay as they were, so
             // the region is the one thing wrong.
             xModule.uRegion = 32;
             WriteModuleList(rxWriter, "L", {xModule});
         }},
        {"a mesh size beyond the chunk", "Collision mesh runs past the module list",
         [](Tevra_ChunkWriter& rxWriter, const void* pParts) {
             WriteModuleList(rxWriter, "L", static_cast<const Parts*>(pParts)->xGood);
             // The mesh size word: after the header, the names "L" and "M" (4 bytes each) and 24 bytes of fields.
             rxWriter.PatchU32(TEVRA_CHUNK_EMOD_HEADER_BYTES + 4 + 4 + 24, 100000);
         }},
        {"a vertex index beyond the vertices", "names a vertex the mesh does not have",
         [](Tevra_ChunkWriter& rxWriter, const void* pParts) {
             StoredModule xModule = static_cast<const Parts*>(pParts)->xGood[0];
             // The box's eight vertices take 12 bytes each, so this byte, 96 past the header, is
             // the first of the indices. Valid indices are 0..7.
             xModule.xMesh[TEVRA_COLLISION_MESH_HEADER_BYTES + 8 * 12] = 200;
             WriteModuleList(rxWriter, "L", {xModule});
         }},
        {"a tree's nodes beyond the chunk", "LB AABB tree nodes run past the chunk",
         [](Tevra_ChunkWriter& rxWriter, const void* pParts) {
             WriteModuleList(rxWriter, "L", static_cast<const Parts*>(pParts)->xGood);
             // Must be taken before the trees are written: the size at this point is where their
             // chunk will begin, and the tree's first word follows the chunk header.
             const std::size_t uTreeStart = rxWriter.GetSize() + TEVRA_CHUNK_LBAB_HEADER_BYTES;
             WriteEnvironmentTrees(rxWriter, *static_cast<const Parts*>(pParts)->pxOneLeaf, {0}, {nullptr});
             // Overwrites the node count. At 6 bytes a node the total no longer fits in 32 bits,
             // so the bounds check must hold without wrapping round.
             rxWriter.PatchU32(uTreeStart, 0x7FFFFFFF);
         }},
        {"a leaf naming a module the level lacks", "Module tree leaf names a module the level does not have",
         [](Tevra_ChunkWriter& rxWriter, const void* pParts) {
             WriteModuleList(rxWriter, "L", static_cast<const Parts*>(pParts)->xGood);
             // The level has module 0 alone, so index 1 is the first that is out of range.
             WriteEnvironmentTrees(rxWriter, *static_cast<const Parts*>(pParts)->pxOneLeaf, {1}, {nullptr});
         }},
        {"a polygon tree with more leaves than polygons", "LB AABB tree holds more objects than it indexes",
         [](Tevra_ChunkWriter& rxWriter, const void* pParts) {
             const Parts& rxParts = *static_cast<const Parts*>(pParts);
             WriteModuleList(rxWriter, "L", rxParts.xGood);
             // Leaves 6 and 7 would name polygons past the end of the six-polygon mesh.
             WriteEnvironmentTrees(rxWriter, *rxParts.pxOneLeaf, {0}, {rxParts.pxTooMany});
         }},
        {"trees with no module list before them", "Module tree leaf names a module the level does not have",
         [](Tevra_ChunkWriter& rxWriter, const void* pParts) {
             // With no modules loaded even index 0 is out of range.
             WriteEnvironmentTrees(rxWriter, *static_cast<const Parts*>(pParts)->pxOneLeaf, {0}, {});
         }},
    };
    for (const Case& rxCase : axCases)
    {
        Tevra_ChunkWriter xChunks(false);
        rxCase.pfnWrite(xChunks, &xParts);
        // A new capture for each case, so a report from an earlier one cannot satisfy the check
        // below.
        InputRefusalCapture xCapture;
        EXPECT_FALSE(LoadChunks(xChunks)) << rxCase.pcName;
        EXPECT_TRUE(xCapture.HasMessage(rxCase.pcReport)) << rxCase.pcName;
        // A module list read before the refused trees could stay in the store. The last case
        // depends on an empty store: a module left over would make its leaf 0 valid.
        Tevra_Module_System::Reset();
        Tevra_Environment_System::ResetLevel();
    }

    // The same pieces, sound, load.
    Tevra_ChunkWriter xSound(false);
    WriteModuleList(xSound, "L", xParts.xGood);
    WriteEnvironmentTrees(xSound, xOneLeaf, {0}, {nullptr});
    EXPECT_TRUE(LoadChunks(xSound));
}

TEST_F(ModuleStoreTest, TreesOfANewerVersionAreLeftUnreadAndTheLevelLoads)
{
    Tevra_ChunkWriter xChunks(false);
    Tevra_LBAABB_Tree xTree;
    std::vector<u32> xOrder;
    ASSERT_TRUE(BuildLBTree({Tevra_BoundingBox(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f)}, xTree, xOrder));
    // These are the trees that the test above sees refused for want of a module list, here with
    // version 1. That the load succeeds shows their contents were never examined.
    WriteEnvironmentTrees(xChunks, xTree, {0}, {}, 1);
    InputRefusalCapture xCapture;
    EXPECT_TRUE(LoadChunks(xChunks));
    EXPECT_TRUE(xCapture.HasMessage("Environment LBAABB chunk version is too new. You need a new build."));
    EXPECT_FALSE(Tevra_Module_System::GetModuleTree());
}
