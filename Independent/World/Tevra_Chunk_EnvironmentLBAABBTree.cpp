/*
 * Rebuilds the level's bounding-box trees from a chunk body and hands them to the module system.
 * ReadEnvironmentTrees loads the body, ParseEnvironmentTrees checks the version, and ReadTrees
 * then takes the module tree, the table giving a module for each of its leaves, and an optional
 * polygon tree per module, in that order. ReadTree does the work for both kinds of tree; only the
 * object limit passed to it differs. The modules and their meshes must be in the module system
 * already, because their counts are the limits used here.
 */
#include "Independent/World/Tevra_Chunk_EnvironmentLBAABBTree.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Body.h"
#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Memory/Tevra_ResourceAllocator.h"
#include "Independent/Core/Tevra_LBAABB_Tree.h"
#include "Independent/Core/Tevra_RecordBytes.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Mesh/Tevra_CollisionFormat.h"
#include "Independent/Mesh/Tevra_CollisionMesh.h"
#include "Independent/World/Tevra_Module_System.h"

namespace
{
constexpr u32 RESOURCE_TYPE_ENVIRONMENT_TREES = 10;

// A negative size or a cursor beyond the end counts as nothing left, so the subtraction never
// turns into a huge unsigned number.
u64 TreeBytesLeft(Tevra_Chunk_Stream& rxStream)
{
    const s64 iSize = rxStream.GetStreamSize();
    const s64 iLeft = iSize - rxStream.Tell();
    return iSize < 0 || iLeft < 0 ? 0 : static_cast<u64>(iLeft);
}

// The trees of the level, read in their order; false when the chunk is refused.
bool ReadTrees(Tevra_Chunk_MemoryStream& rxStream)
{
    const s32 iNumModules = Tevra_Module_System::GetNumberOfModules();
    Tevra_LBAABB_Tree* pxModuleTree = Tevra_Module_System::CreateModuleTrees();
    // Its leaves name modules through the table that follows, which is checked entry by entry.
    constexpr u64 uAnyNumberOfLeaves = ~0ull;
    if (!pxModuleTree || !Tevra_Chunk_EnvironmentLBAABBTree::ReadTree(rxStream, *pxModuleTree, uAnyNumberOfLeaves))
        return false;

    // The module of each leaf.
    const u32 uNumLeaves = pxModuleTree->GetNumObjects();
    // Each leaf takes one 4-byte module number, so 10 leaves need 40 bytes. Checking this before
    // the allocation keeps the table no larger than the chunk can fill, and the loop below needs
    // no failure check of its own.
    if (!Tevra_InputRefusal::Verify(static_cast<u64>(uNumLeaves) * 4 <= TreeBytesLeft(rxStream),
                                    "Module tree leaves run past the chunk"))
        return false;
    s32* piModuleForLeaf = Tevra_Module_System::AllocateModuleLeafTable(uNumLeaves);
    if (!TEVRA_VERIFY(piModuleForLeaf, "Out of memory for the module tree's leaves"))
        return false;
    for (u32 u = 0; u < uNumLeaves; ++u)
    {
        u32 uModule = 0;
        rxStream >> uModule;
        if (!Tevra_InputRefusal::Verify(uModule < static_cast<u32>(iNumModules),
                                        "Module tree leaf names a module the level does not have"))
            return false;
        piModuleForLeaf[u] = static_cast<s32>(uModule);
    }

    // Each module's polygon tree.
    if (!Tevra_Module_System::AllocateModuleTrees(static_cast<u32>(iNumModules)))
        return false;
    // Each module has a presence word, in module order. Zero is the module's whole record; any
    // other value means that a tree follows.
    for (s32 i = 0; i < iNumModules; ++i)
    {
        u32 uPresent = 0;
        rxStream >> uPresent;
        if (!Tevra_InputRefusal::Verify(!rxStream.HasFailed(), "Environment trees cut short"))
            return false;
        if (!uPresent)
            continue;
        const Tevra_CollisionMesh* pxMesh = Tevra_Module_System::GetModule(i);
        // A module without a mesh gets a limit of 0. ReadTree counts at least one object in any
        // tree, so a tree for such a module is refused.
        const u64 uNumPolys = pxMesh ? pxMesh->GetNumberOfPolys() : 0;
        Tevra_LBAABB_Tree* pxTree = TEVRA_NEW Tevra_LBAABB_Tree;
        if (!pxTree || !Tevra_Chunk_EnvironmentLBAABBTree::ReadTree(rxStream, *pxTree, uNumPolys))
        {
            // The tree is still owned here; it passes to the module system only through
            // SetModuleTree, after a complete read.
            TEVRA_DELETE(pxTree);
            return false;
        }
        Tevra_Module_System::SetModuleTree(i, pxTree);
    }
    // Covers whatever was read after the last presence word.
    return Tevra_InputRefusal::Verify(!rxStream.HasFailed(), "Environment trees cut short");
}
} // namespace

bool Tevra_Chunk_EnvironmentLBAABBTree::ReadEnvironmentTrees(Tevra_Chunk_Header& rxHeader, s32 iFileHandle)
{
    bool bRefused = false;
    bool bRead = false;
    {
        const Tevra_Chunk_Body xBody(iFileHandle, rxHeader.GetBodyBytes());
        bRefused = !Tevra_InputRefusal::Verify(xBody.IsRead(), "Environment trees could not be read");
        if (!bRefused)
            bRead = ParseEnvironmentTrees(rxHeader, xBody.GetBytes(), xBody.GetSize(), bRefused);
    }
    if (bRefused)
        Tevra_Chunk_Loaders::RefuseFile();
    return bRead;
}

bool Tevra_Chunk_EnvironmentLBAABBTree::ParseEnvironmentTrees(const Tevra_Chunk_Header& rxHeader, const u8* pucBody,
                                                              u32 uBodyBytes, bool& rbRefused)
{
    rbRefused = false;
    // A version too new returns with rbRefused still false, so the caller skips these trees
    // without refusing the file. Older versions are read with the same layout.
    if (!Tevra_InputRefusal::Verify(rxHeader.m_iVersion <= TEVRA_CHUNK_ENVIRONMENT_LBAABB_VERSION,
                                    "Environment LBAABB chunk version is too new. You need a new build."))
        return false;
    Tevra_Chunk_MemoryStream xStream(uBodyBytes, static_cast<const void*>(pucBody));
    // ReadTrees has many early returns, so the push and pop stand around the call, where every way
    // out passes the pop.
    Tevra_ResourceAllocator::PushResourceType(RESOURCE_TYPE_ENVIRONMENT_TREES);
    rbRefused = !ReadTrees(xStream);
    Tevra_ResourceAllocator::PopResourceType();
    return !rbRefused;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Chunk_EnvironmentLBAABBTree::ReadTree
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Chunk_EnvironmentLBAABBTree::ReadTree(Tevra_Chunk_Stream& rxCursor, Tevra_LBAABB_Tree& rxTree,
                                                 u64 uMaxObjects)
{
    u8 aucHeader[Tevra_LBAABB_Tree::HEADER_BYTES];
    if (!Tevra_InputRefusal::Verify(rxCursor.Read(sizeof(aucHeader), aucHeader) == sizeof(aucHeader),
                                    "LB AABB tree cut short"))
        return false;
    Tevra_LBAABB_Tree::Header xHeader;
    Tevra_RecordReader xHeaderReader(aucHeader, sizeof(aucHeader));
    xHeader.Read(xHeaderReader);
    const u64 uNumPairs = Tevra_LBAABB_Tree::GetNumNodePairs(xHeader.m_uNodeCount);
    // The header reaches the tree only after both limits hold. A tree of n nodes is taken to hold
    // n + 1 objects: 3 nodes mean 4 objects, too many for a mesh of 3 polygons. The sum is made in
    // 64 bits, as 0xFFFFFFFF + 1 would wrap to 0 and pass.
    if (!Tevra_InputRefusal::Verify(uNumPairs * Tevra_LBAABB_Tree::NODE_PAIR_BYTES <= TreeBytesLeft(rxCursor),
                                    "LB AABB tree nodes run past the chunk") ||
        !Tevra_InputRefusal::Verify(static_cast<u64>(xHeader.m_uNodeCount) + 1 <= uMaxObjects,
                                    "LB AABB tree holds more objects than it indexes") ||
        !rxTree.SetHeader(xHeader))
        return false;
    // The bytes of all pairs were checked against the stream above, so the result of each read is
    // not tested again.
    for (u32 u = 0; u < uNumPairs; ++u)
    {
        u8 aucPair[Tevra_LBAABB_Tree::NODE_PAIR_BYTES];
        rxCursor.Read(sizeof(aucPair), aucPair);
        Tevra_RecordReader xPair(aucPair, sizeof(aucPair));
        rxTree.ReadNodePair(u, xPair);
    }
    return true;
}
