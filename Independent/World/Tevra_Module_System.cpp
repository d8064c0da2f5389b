/*
 * Keeps the level's modules (collision mesh, offset, links) in one set of static tables and
 * answers where a point, box or line meets them. Level chunks fill the tables; the links are then
 * built once, and each camera's update writes its bit per module into two byte masks that the
 * visibility lookups read. Spatial queries run in two stages: a tree over the modules yields
 * leaves, a table turns a leaf into a module index, and that module's own tree yields polygons.
 * The module count is fixed by the first accepted environment until the reset, which frees the
 * meshes, trees, links and masks.
 */
#include "Independent/World/Tevra_Module_System.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_LBAABB_Tree.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Debugging/Tevra_InputRefusal.h"
#include "Independent/Mesh/Tevra_CollisionFormat.h"
#include "Independent/Mesh/Tevra_CollisionMesh.h"
#include "Independent/World/Tevra_Environment_System.h"
#include "Independent/World/Tevra_Chunk_Env.h"
#include "Independent/World/Tevra_Chunk_EnvironmentLBAABBTree.h"
#include "Independent/World/Tevra_Chunk_ModuleLinking.h"
#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Network/Tevra_Network.h"

namespace
{
// The records own the collision meshes handed to SetModuleMesh and the link arrays grown by
// AddModuleLink; Reset frees both before the record array itself.
Tevra_Module* s_pxModules = nullptr;
s32 s_iNumberOfModules = 0;
// Held apart from the count because a level without modules is also set up: the count is then 0,
// there is no array, and this is still true.
bool s_bModulesAllocated = false;
Tevra_LBAABB_Tree* s_pxModuleTree = nullptr;
// Maps a leaf number of s_pxModuleTree to a module index. The contents are level data, so the
// queries read it through GetModuleForLeaf, which checks the leaf against s_uNumLeaves and the
// module against the module count.
s32* s_piModuleForLeaf = nullptr;
u32 s_uNumLeaves = 0;
// One polygon tree per module, indexed by module number. Its length has its own count because it
// is allocated by a separate call, and indices into it are checked against that count, not against
// s_iNumberOfModules.
Tevra_LBAABB_Tree** s_ppxLBAABBTreeForModule = nullptr;
u32 s_uNumModuleTrees = 0;

// Per module one byte each: bit c for camera c.
u8* s_pucVisibleMask = nullptr;
// Remembers which modules were reached from the camera's point, links included. The frustum test
// drops and restores bits in the visible mask only, so a module turned away from in one frame can
// come back in a later one.
u8* s_pucCameraMask = nullptr;
bool s_bLinksLoaded = false;
bool s_bLinksInitialised = false;
bool s_bModuleLinking = true;

// Both lists fill through AddToList and empty when taken. The storage has its full size
// throughout; s_iClippingListLength only lowers how many entries are accepted.
s32 s_aiClippingList[Tevra_Module_System::MAX_VARIABLE_LENGTH_CLIPPING_COUNT];
s32 s_iClippingListLength = Tevra_Module_System::MAX_VARIABLE_LENGTH_CLIPPING_COUNT;
s32 s_iClippingCount = 0;
s32 s_aiShapeModuleList[Tevra_Module_System::TEVRA_MAX_SHAPE_MODULES];
s32 s_iShapeModuleCount = 0;

Tevra_Module_System::EnvironmentRenderFunction s_pfnEnvironmentRenderer = nullptr;

// A failed check is reported, so callers for which -1 is an ordinary value, such as a last-known
// module, test the range themselves first.
bool IsValidModule(s32 iModule)
{
    return TEVRA_VERIFY(iModule >= 0 && iModule < s_iNumberOfModules, "Module number is out of bounds");
}

// The trees go before the array that holds their pointers. With the count back at 0, GetModuleTree
// answers null for every index.
void FreeModuleTrees()
{
    for (u32 u = 0; u < s_uNumModuleTrees; ++u)
        TEVRA_DELETE(s_ppxLBAABBTreeForModule[u]);
    TEVRA_DELETE_ARRAY(s_ppxLBAABBTreeForModule);
    s_uNumModuleTrees = 0;
}

// Has to follow each change of a module's offset or mesh, since the frustum test reads the stored
// centre. An offset of (100, 0, 0) and a box centre of (5, 2, 0) give (105, 2, 0); without a mesh
// the offset alone is the centre.
void UpdateCentre(Tevra_Module& rxModule)
{
    rxModule.m_xCentre = rxModule.m_xOffset;
    if (rxModule.m_pxCollisionMesh)
        rxModule.m_xCentre += rxModule.m_pxCollisionMesh->GetBox().GetCentre();
}

// A module query's state while the module tree calls back.
struct BoxQuery
{
    const Tevra_BoundingBox* pxBox;
    Tevra_Module_System::ModuleFunction pfnModule;
    void* pUser;
};

// A line test's state while the module tree and then a module's polygon tree call back.
struct LineQuery
{
    const Tevra_LOS_Query* pxQuery;
    // Its m_fDistance is the limit on entry and the nearest hit so far during the walk. Both trees
    // are given its address, so a hit in one module shortens the search in the next.
    Tevra_LOS_Result* pxResult;
    s32 iModule;             // the module being walked
    const Tevra_CollisionMesh* pxMesh;
    Tevra_Vector_3 xLocalStart; // the line's start in that module's space
    // Stays -1 until a polygon is hit; LineOfSight tells hit from miss by this, not by the
    // distance.
    s32 iHitModule;
    s32 iHitPolygon;
};

// One polygon along the line: the query's masks choose it, then its first triangle and, for a quad missed there,
// the second; a hit nearer than the limit counts on the face the normal points to, or on either side of a
// double-sided polygon.
void OnLinePolygon(u32 uPolygon, void* pUser)
{
    LineQuery& rxLine = *static_cast<LineQuery*>(pUser);
    const Tevra_LOS_Query& rxQuery = *rxLine.pxQuery;
    const u16 usFlags = rxLine.pxMesh->GetPolygonFlags(uPolygon);
    // The 16 flag bits are sign-extended, so a polygon with bit 15 set also matches a test mask
    // that has any of bits 16 to 31. Flags 0x8001 become 0xFFFF8001 and match a mask of
    // 0x00010000; flags 0x0001 do not. The ignore test further down uses the plain 16 bits.
    const u32 uExtended = static_cast<u32>(static_cast<s32>(static_cast<s16>(usFlags)));
    if (rxQuery.m_uPolyFlagsToTestFor != Tevra_LOS_Query::TEST_ALL_POLYGONS &&
        !(rxQuery.m_uPolyFlagsToTestFor & uExtended))
        return;
    if (usFlags & rxQuery.m_uPolyFlagsToIgnore)
        return;
    Tevra_Vector_3 axVertices[4];
    const u32 uCount = rxLine.pxMesh->GetPolygonVertices(uPolygon, axVertices);
    if (uCount < 3)
        return;
    // A reference, not a copy: writing it shortens the limit for the rest of both walks.
    f32& rfLimit = rxLine.pxResult->m_fDistance;
    bool bFront = false;
    f32 fT = Tevra_LOS::RayIntersectsTriangle(rxLine.xLocalStart, rxQuery.m_xDirection, axVertices[0], axVertices[1],
                                              axVertices[2], bFront);
    // The condition is the negation of a hit in range, so a negative distance, one at or beyond
    // the limit, and a NaN all fall through to the quad's other half, made of corners 2, 3 and 0.
    // bFront is then the second triangle's.
    if (!(fT >= 0.0f && fT < rfLimit) && uCount == 4)
        fT = Tevra_LOS::RayIntersectsTriangle(rxLine.xLocalStart, rxQuery.m_xDirection, axVertices[2], axVertices[3],
                                              axVertices[0], bFront);
    if (!(fT >= 0.0f && fT < rfLimit))
        return;
    // This comes before the limit is written, so a rejected back face does not hide a polygon
    // behind it.
    if (!bFront && !(usFlags & TEVRA_POLYFLAG_DOUBLE_SIDED))
        return;
    // The comparison above is strict: with a limit of 100, a hit at 40 makes it 40, and a later
    // polygon at 60, or at exactly 40, is refused. Of equal hits the first one visited is kept.
    rfLimit = fT;
    rxLine.iHitModule = rxLine.iModule;
    rxLine.iHitPolygon = static_cast<s32>(uPolygon);
}

// Called for each module tree leaf the line reaches. It loads the module's mesh and local start
// into the shared query state and then walks the module's polygon tree, so those fields are valid
// only during that inner walk.
void OnLineModule(u32 uLeaf, void* pUser)
{
    LineQuery& rxLine = *static_cast<LineQuery*>(pUser);
    const s32 iModule = Tevra_Module_System::GetModuleForLeaf(uLeaf);
    if (iModule < 0)
        return;
    const Tevra_CollisionMesh* pxMesh = Tevra_Module_System::GetModule(iModule);
    // A module without a mesh has nothing to be hit; it is reported and passed over.
    if (!TEVRA_VERIFY(pxMesh, "NULL collision mesh"))
        return;
    // One ignored bit in the mesh's overall flags drops the whole module before any of its
    // polygons is looked at.
    if (pxMesh->GetOverallFlags() & rxLine.pxQuery->m_uPolyFlagsToIgnore)
        return;
    const Tevra_LBAABB_Tree* pxTree = Tevra_Module_System::GetModuleTree(iModule);
    if (!pxTree)
        return;
    rxLine.iModule = iModule;
    rxLine.pxMesh = pxMesh;
    // Only the start is moved. A module is placed by an offset without rotation, so the direction
    // and the distances along it are the same in both spaces, and limits from different modules
    // can be compared directly.
    rxLine.xLocalStart = rxLine.pxQuery->m_xStart - Tevra_Module_System::GetModuleOffset(iModule);
    pxTree->QueryRay(rxLine.pxQuery->m_xStart, rxLine.pxQuery->m_xDirection, &rxLine.pxResult->m_fDistance,
                     &OnLinePolygon, &rxLine, Tevra_Module_System::POLYGON_TREE_SLOT);
}

// A leaf reached in the tree is only a candidate: the module's current world box is tested again
// before the callback runs. Modules without a mesh have no box and are left out, so callbacks
// receive a valid index with a mesh behind it.
void OnModuleLeaf(u32 uLeaf, void* pUser)
{
    const BoxQuery& rxQuery = *static_cast<const BoxQuery*>(pUser);
    const s32 iModule = Tevra_Module_System::GetModuleForLeaf(uLeaf);
    Tevra_BoundingBox xBounds;
    if (iModule >= 0 && Tevra_Module_System::GetModuleWorldBounds(iModule, xBounds) &&
        xBounds.Overlaps(*rxQuery.pxBox))
        rxQuery.pfnModule(iModule, rxQuery.pUser);
}
} // namespace

// The level's environment chunks fill this system (their readers join the chunk dispatch), and the line tests ask
// it for the level.
void Tevra_Module_System::Initialise()
{
    Tevra_LOS::SetLevelTest(&LineOfSight);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_EMOD, &Tevra_Chunk_Env::ReadModuleList);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_LBAB,
                                             &Tevra_Chunk_EnvironmentLBAABBTree::ReadEnvironmentTrees);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_MLIN, &Tevra_Chunk_ModuleLinking::Process);
}

// The first call sizes the records; later calls only compare counts until Reset. After a level
// with 12 modules, an environment with 12 is accepted and one with 13 is refused, the records
// being left as they were. A first call with 0 modules succeeds too and fixes the count at 0.
bool Tevra_Module_System::SetEnvironment(Tevra_Environment* pxEnvironment)
{
    if (!TEVRA_VERIFY(pxEnvironment, "No environment"))
        return false;
    const s32 iCount = pxEnvironment->NumberOfModules();
    if (s_bModulesAllocated)
        return Tevra_InputRefusal::Verify(iCount == s_iNumberOfModules, "Module count changed.");
    if (iCount > 0)
    {
        s_pxModules = TEVRA_NEW_ARRAY(Tevra_Module, static_cast<u32>(iCount));
        if (!TEVRA_VERIFY(s_pxModules, "Out of memory for the module records"))
            return false;
    }
    // The count is set only once the array exists, so a failed allocation leaves the system
    // unallocated and the call can be made again.
    s_iNumberOfModules = iCount;
    s_bModulesAllocated = true;
    return true;
}

s32 Tevra_Module_System::GetNumberOfModules()
{
    return s_iNumberOfModules;
}

Tevra_Module* Tevra_Module_System::GetModuleInfo(s32 iModule)
{
    return IsValidModule(iModule) ? &s_pxModules[iModule] : nullptr;
}

Tevra_CollisionMesh* Tevra_Module_System::GetModule(s32 iModule)
{
    return IsValidModule(iModule) ? s_pxModules[iModule].m_pxCollisionMesh : nullptr;
}

Tevra_Vector_3 Tevra_Module_System::GetModuleOffset(s32 iModule)
{
    return IsValidModule(iModule) ? s_pxModules[iModule].m_xOffset : Tevra_Vector_3();
}

// Takes ownership of the mesh, even when the index is invalid: it is then deleted here, and the
// caller must not use or free it afterwards. A null mesh is accepted and removes the present one.
void Tevra_Module_System::SetModuleMesh(s32 iModule, Tevra_CollisionMesh* pxMesh)
{
    if (!IsValidModule(iModule))
    {
        TEVRA_DELETE(pxMesh);
        return;
    }
    Tevra_Module& rxModule = s_pxModules[iModule];
    // Setting the same mesh again must not delete it, as the record would be left pointing at
    // freed memory.
    if (rxModule.m_pxCollisionMesh != pxMesh)
        TEVRA_DELETE(rxModule.m_pxCollisionMesh);
    rxModule.m_pxCollisionMesh = pxMesh;
    UpdateCentre(rxModule);
}

void Tevra_Module_System::SetModuleOffset(s32 iModule, const Tevra_Vector_3& xOffset)
{
    if (!IsValidModule(iModule))
        return;
    s_pxModules[iModule].m_xOffset = xOffset;
    UpdateCentre(s_pxModules[iModule]);
}

// The box is the mesh's own, moved by the module's offset. On failure rxBounds is left untouched,
// so the result has to be checked before it is read. A non-null mesh already proves the index
// valid for the direct record access.
bool Tevra_Module_System::GetModuleWorldBounds(s32 iModule, Tevra_BoundingBox& rxBounds)
{
    const Tevra_CollisionMesh* pxMesh = GetModule(iModule);
    if (!pxMesh)
        return false;
    rxBounds = pxMesh->GetBox();
    rxBounds.Translate(s_pxModules[iModule].m_xOffset);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Trees
// ---------------------------------------------------------------------------------------------------------------
Tevra_LBAABB_Tree* Tevra_Module_System::CreateModuleTrees()
{
    TEVRA_DELETE(s_pxModuleTree);
    s_pxModuleTree = TEVRA_NEW Tevra_LBAABB_Tree;
    return s_pxModuleTree;
}

Tevra_LBAABB_Tree* Tevra_Module_System::GetModuleTree()
{
    return s_pxModuleTree;
}

// The caller fills the returned table, one module index per leaf. The count is zeroed before the
// allocation and set only on success, so lookups never run past a table that could not be made.
s32* Tevra_Module_System::AllocateModuleLeafTable(u32 uNumLeaves)
{
    TEVRA_DELETE_ARRAY(s_piModuleForLeaf);
    s_uNumLeaves = 0;
    if (uNumLeaves)
    {
        s_piModuleForLeaf = TEVRA_NEW_ARRAY(s32, uNumLeaves);
        if (s_piModuleForLeaf)
            s_uNumLeaves = uNumLeaves;
    }
    return s_piModuleForLeaf;
}

s32 Tevra_Module_System::GetModuleForLeaf(u32 uLeaf)
{
    // A leaf past the table gives -1, which passes the check below without a report. Callers take
    // a negative result as no module.
    const s32 iModule = uLeaf < s_uNumLeaves ? s_piModuleForLeaf[uLeaf] : -1;
    // The leaf table is the level file's: a leaf naming a module the level lacks leads nowhere.
    if (!Tevra_InputRefusal::Verify(iModule < s_iNumberOfModules, "Module tree leaf %u names module %d of %d",
                                    static_cast<unsigned>(uLeaf), static_cast<int>(iModule),
                                    static_cast<int>(s_iNumberOfModules)))
        return -1;
    return iModule;
}

bool Tevra_Module_System::AllocateModuleTrees(u32 uNumModules)
{
    if (s_ppxLBAABBTreeForModule)
    {
        // A level file with a second set of module trees: the later replaces the earlier.
        Tevra_InputRefusal::Report("unexpected existing LBAABB tree");
        FreeModuleTrees();
    }
    if (uNumModules == 0)
        return true;
    s_ppxLBAABBTreeForModule = TEVRA_NEW_ARRAY(Tevra_LBAABB_Tree*, uNumModules);
    if (!TEVRA_VERIFY(s_ppxLBAABBTreeForModule, "Out of memory for the module trees"))
        return false;
    s_uNumModuleTrees = uNumModules;
    return true;
}

// Takes ownership as SetModuleMesh does: a tree for an index without a slot is deleted here.
// AllocateModuleTrees has to run first, since without it no index has a slot.
void Tevra_Module_System::SetModuleTree(s32 iModule, Tevra_LBAABB_Tree* pxTree)
{
    if (!TEVRA_VERIFY(iModule >= 0 && static_cast<u32>(iModule) < s_uNumModuleTrees, "module trees not initialised"))
    {
        TEVRA_DELETE(pxTree);
        return;
    }
    if (s_ppxLBAABBTreeForModule[iModule] != pxTree)
        TEVRA_DELETE(s_ppxLBAABBTreeForModule[iModule]);
    s_ppxLBAABBTreeForModule[iModule] = pxTree;
}

// Unlike GetModule, an index without a slot is answered with null and no report, so callers only
// need the null test.
Tevra_LBAABB_Tree* Tevra_Module_System::GetModuleTree(s32 iModule)
{
    if (iModule < 0 || static_cast<u32>(iModule) >= s_uNumModuleTrees)
        return nullptr;
    return s_ppxLBAABBTreeForModule[iModule];
}

// ---------------------------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Module_System::ForEachModuleInBox(const Tevra_BoundingBox& xBox, ModuleFunction pfnModule, void* pUser)
{
    if (!s_pxModuleTree || !s_bModulesAllocated)
        return;
    BoxQuery xQuery{&xBox, pfnModule, pUser};
    s_pxModuleTree->QueryBox(xBox, &OnModuleLeaf, &xQuery, MODULE_TREE_SLOT);
}

// The box is in world space, like the module trees themselves. A module without a tree yields no
// polygons and no report; only the lack of the whole table is reported.
void Tevra_Module_System::QueryModuleTree(s32 iModule, const Tevra_BoundingBox& xBox, PolygonFunction pfnPolygon,
                                          void* pUser)
{
    // A level whose file brought modules but no polygon trees has nothing to query: the file's fault, reported.
    if (!Tevra_InputRefusal::Verify(s_ppxLBAABBTreeForModule != nullptr, "module trees not initialised"))
        return;
    if (const Tevra_LBAABB_Tree* pxTree = GetModuleTree(iModule))
        pxTree->QueryBox(xBox, pfnPolygon, pUser, POLYGON_TREE_SLOT);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Module_System::LineOfSight
//   The module tree is walked along the line with the result's distance as the shrinking limit, and each module's
//   polygon tree inside it (world space) with the same limit; the triangles are tested in module space.
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_Module_System::LineOfSight(const Tevra_LOS_Query* pxQuery, Tevra_LOS_Result* pxResult)
{
    if (!TEVRA_VERIFY(pxQuery && pxResult, "Input or Output data is null"))
        return false;
    // A line without a direction has no first polygon: every distance along it is the start.
    if (!TEVRA_VERIFY(pxQuery->m_xDirection.MagnitudeSquared() != 0.0f, "direction is zero"))
        return false;
    if (!s_pxModuleTree || !s_bModulesAllocated)
        return false;
    LineQuery xLine{pxQuery, pxResult, -1, nullptr, Tevra_Vector_3(), -1, -1};
    s_pxModuleTree->QueryRay(pxQuery->m_xStart, pxQuery->m_xDirection, &pxResult->m_fDistance, &OnLineModule, &xLine,
                             MODULE_TREE_SLOT);
    if (xLine.iHitModule < 0)
        return false;
    // The remaining fields are read once, from the final winner, instead of at each nearer hit.
    // The mesh needs no null test, because OnLineModule lets only modules with a mesh reach the
    // polygon test.
    const Tevra_CollisionMesh* pxMesh = GetModule(xLine.iHitModule);
    const u32 uPolygon = static_cast<u32>(xLine.iHitPolygon);
    pxResult->m_xNormal = pxMesh->GetPolygonNormal(uPolygon);
    pxResult->m_uPolyFlags = pxMesh->GetPolygonFlags(uPolygon);
    pxResult->m_uMaterial = static_cast<u16>(pxMesh->GetPolygonMaterial(uPolygon));
    pxResult->m_iModule = xLine.iHitModule;
    pxResult->m_iPolygon = xLine.iHitPolygon;
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Reset, Shutdown
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Module_System::Reset()
{
    FreeModuleTrees();
    TEVRA_DELETE(s_pxModuleTree);
    TEVRA_DELETE_ARRAY(s_piModuleForLeaf);
    s_uNumLeaves = 0;
    // The meshes and links are reached through the records, so this loop needs the array and the
    // count, which are dropped only afterwards.
    for (s32 i = 0; i < s_iNumberOfModules; ++i)
    {
        TEVRA_DELETE(s_pxModules[i].m_pxCollisionMesh);
        TEVRA_DELETE_ARRAY(s_pxModules[i].m_piLinks);
    }
    TEVRA_DELETE_ARRAY(s_pxModules);
    TEVRA_DELETE_ARRAY(s_pucVisibleMask);
    TEVRA_DELETE_ARRAY(s_pucCameraMask);
    s_iNumberOfModules = 0;
    s_bModulesAllocated = false;
    s_bLinksLoaded = false;
    s_bLinksInitialised = false;
    s_iClippingCount = 0;
    s_iShapeModuleCount = 0;
}

void Tevra_Module_System::Shutdown()
{
    Reset();
    Tevra_LOS::SetLevelTest(nullptr);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_EMOD, nullptr);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_LBAB, nullptr);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_MLIN, nullptr);
    s_pfnEnvironmentRenderer = nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Links
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Module_System::BuildModuleLinks()
{
    if (s_bLinksInitialised)
        return;
    s_bLinksInitialised = true;
    s_bLinksLoaded = false;
    // When the modules are already allocated this only compares the counts; otherwise it makes the
    // records that the masks below are sized from.
    if (Tevra_Environment* pxEnvironment = Tevra_Environment_System::GetEnvironment())
        SetEnvironment(pxEnvironment);
    TEVRA_DELETE_ARRAY(s_pucVisibleMask);
    TEVRA_DELETE_ARRAY(s_pucCameraMask);
    if (s_iNumberOfModules > 0)
    {
        s_pucVisibleMask = TEVRA_NEW_ARRAY(u8, static_cast<u32>(s_iNumberOfModules));
        s_pucCameraMask = TEVRA_NEW_ARRAY(u8, static_cast<u32>(s_iNumberOfModules));
        // The masks exist together or not at all. UpdateModuleIndex tests only the visible mask
        // before writing to both, so one left without the other would break it.
        if (!TEVRA_VERIFY(s_pucVisibleMask && s_pucCameraMask, "Out of memory for the module masks"))
        {
            TEVRA_DELETE_ARRAY(s_pucVisibleMask);
            TEVRA_DELETE_ARRAY(s_pucCameraMask);
        }
        else
        {
            for (s32 i = 0; i < s_iNumberOfModules; ++i)
                s_pucVisibleMask[i] = s_pucCameraMask[i] = 0;
        }
    }
    ClearModuleLinks();
    for (s32 i = 0; i < s_iNumberOfModules; ++i)
    {
        UpdateCentre(s_pxModules[i]);
        // The modules are the level file's: one still without a collision mesh when the links are built is reported.
        Tevra_InputRefusal::Verify(s_pxModules[i].m_pxCollisionMesh != nullptr, "No collision mesh for module %i.",
                                   static_cast<int>(i));
    }
    // Gives a level that brought no polygon trees a slot per module. A set of trees allocated
    // after this goes down the replacing path of AllocateModuleTrees.
    if (!s_ppxLBAABBTreeForModule && s_iNumberOfModules > 0)
        AllocateModuleTrees(static_cast<u32>(s_iNumberOfModules));
    s_iShapeModuleCount = 0;
}

void Tevra_Module_System::ClearModuleLinks()
{
    for (s32 i = 0; i < s_iNumberOfModules; ++i)
    {
        TEVRA_DELETE_ARRAY(s_pxModules[i].m_piLinks);
        s_pxModules[i].m_iNumLinks = 0;
        s_pxModules[i].m_iLinkCapacity = 0;
    }
}

// Adds one direction only: linking 3 to 5 does not link 5 to 3. Repeats are stored again. The
// range check on iLinked matters later, because SetBitWithLinks uses the stored index on the masks
// without testing it.
bool Tevra_Module_System::AddModuleLink(s32 iModule, s32 iLinked)
{
    if (!IsValidModule(iModule) || !TEVRA_VERIFY(iLinked >= 0 && iLinked < s_iNumberOfModules, "Invalid module index."))
        return false;
    Tevra_Module& rxModule = s_pxModules[iModule];
    if (rxModule.m_iNumLinks == rxModule.m_iLinkCapacity)
    {
        // The capacity goes 4, 8, 16: the fifth link copies four entries into an array of eight.
        // The old array is released only after the copy, so a failed allocation keeps the existing
        // links.
        const s32 iCapacity = rxModule.m_iLinkCapacity ? rxModule.m_iLinkCapacity * 2 : 4;
        s32* piLinks = TEVRA_NEW_ARRAY(s32, static_cast<u32>(iCapacity));
        if (!TEVRA_VERIFY(piLinks, "Out of memory for module links"))
            return false;
        for (s32 i = 0; i < rxModule.m_iNumLinks; ++i)
            piLinks[i] = rxModule.m_piLinks[i];
        TEVRA_DELETE_ARRAY(rxModule.m_piLinks);
        rxModule.m_piLinks = piLinks;
        rxModule.m_iLinkCapacity = iCapacity;
    }
    rxModule.m_piLinks[rxModule.m_iNumLinks++] = iLinked;
    return true;
}

bool Tevra_Module_System::AreLinksLoaded()
{
    return s_bLinksLoaded;
}

void Tevra_Module_System::MarkLinksLoaded()
{
    s_bLinksLoaded = true;
}

// Looks in iA's list alone, so the order of the arguments matters. A module counts as linked to
// itself without an entry.
bool Tevra_Module_System::IsModuleLinked(s32 iA, s32 iB)
{
    if (!IsValidModule(iA) || !IsValidModule(iB))
        return false;
    if (iA == iB)
        return true;
    const Tevra_Module& rxModule = s_pxModules[iA];
    for (s32 i = 0; i < rxModule.m_iNumLinks; ++i)
        if (rxModule.m_piLinks[i] == iB)
            return true;
    return false;
}

void Tevra_Module_System::SetModuleLinking(bool bOn)
{
    s_bModuleLinking = bOn;
}

bool Tevra_Module_System::GetModuleLinking()
{
    return s_bModuleLinking;
}

Tevra_Vector_3 Tevra_Module_System::GetModuleCentre(s32 iModule)
{
    return IsValidModule(iModule) ? s_pxModules[iModule].m_xCentre : Tevra_Vector_3();
}

f32 Tevra_Module_System::GetModuleRadius(s32 iModule)
{
    const Tevra_CollisionMesh* pxMesh = GetModule(iModule);
    return pxMesh ? pxMesh->GetRadius() : 0.0f;
}

bool Tevra_Module_System::IsModuleFlaggedOut(s32 iModule)
{
    Tevra_Environment* pxEnvironment = Tevra_Environment_System::GetEnvironment();
    return pxEnvironment && pxEnvironment->IsModuleFlagged(iModule);
}

// ---------------------------------------------------------------------------------------------------------------
// Point and box lookups
// ---------------------------------------------------------------------------------------------------------------
namespace
{
// The point is tested as a box of zero size, so it follows the same edge rule as the box lookups.
bool WorldBoundsHold(s32 iModule, const Tevra_Vector_3& xPoint)
{
    Tevra_BoundingBox xBounds;
    return Tevra_Module_System::GetModuleWorldBounds(iModule, xBounds) &&
           xBounds.Overlaps(Tevra_BoundingBox(xPoint.x, xPoint.x, xPoint.y, xPoint.y, xPoint.z, xPoint.z));
}

bool WorldBoundsOverlap(s32 iModule, const Tevra_BoundingBox& xBox)
{
    Tevra_BoundingBox xBounds;
    return Tevra_Module_System::GetModuleWorldBounds(iModule, xBounds) && xBounds.Overlaps(xBox);
}

// Does no range check; callers must have a valid index. Without masks nothing is visible.
bool IsVisibleForCurrentCamera(s32 iModule)
{
    return s_pucVisibleMask && (s_pucVisibleMask[iModule] & Tevra_Camera::GetCurrentCameraBit());
}

bool IsVisibleInActiveCamera(s32 iModule)
{
    if (!s_pucVisibleMask)
        return false;
    // Tests each active camera's bit without changing the current camera. The mask is one byte, so
    // a camera numbered above 7 could not match.
    for (u32 u = 0; u < Tevra_Camera::GetNumberOfCameras(); ++u)
        if (Tevra_Camera::GetCamera(u).m_bActive && (s_pucVisibleMask[iModule] & (1u << u)))
            return true;
    return false;
}

Tevra_BoundingBox PointBox(const Tevra_Vector_3& xPoint)
{
    return Tevra_BoundingBox(xPoint.x, xPoint.x, xPoint.y, xPoint.y, xPoint.z, xPoint.z);
}
} // namespace

// A hint whose box still holds the point is returned at once, without a search and without the
// flagged-out test. Otherwise, where module boxes overlap, the last one the tree visits wins, so a
// good hint also keeps the answer steady.
s32 Tevra_Module_System::IsPointInModule(const Tevra_Vector_3& xPoint, s32 iHint)
{
    if (iHint >= 0 && iHint < s_iNumberOfModules && WorldBoundsHold(iHint, xPoint))
        return iHint;
    s32 iFound = -1;
    ForEachModuleInBox(PointBox(xPoint), [&](s32 iModule) {
        if (!IsModuleFlaggedOut(iModule))
            iFound = iModule;
    });
    return iFound;
}

// Only modules visible to the current camera count. riLastKnown is both hint and result: it is
// kept when it still fits, and becomes -1 when nothing is found.
bool Tevra_Module_System::FindModuleContaining(const Tevra_BoundingBox& xBox, s32& riLastKnown)
{
    if (riLastKnown >= 0 && riLastKnown < s_iNumberOfModules && IsVisibleForCurrentCamera(riLastKnown) &&
        WorldBoundsOverlap(riLastKnown, xBox))
        return true;
    s32 iFound = -1;
    ForEachModuleInBox(xBox, [&](s32 iModule) {
        if (!IsModuleFlaggedOut(iModule) && IsVisibleForCurrentCamera(iModule))
            iFound = iModule;
    });
    riLastKnown = iFound;
    return iFound >= 0;
}

// Accepts visibility in any active camera and goes through the modules by index, so the lowest
// matching one wins. On failure riLastKnown keeps its old value, unlike in FindModuleContaining.
bool Tevra_Module_System::FindModuleForSpawn(const Tevra_Vector_3& xPoint, s32& riLastKnown)
{
    if (riLastKnown >= 0 && riLastKnown < s_iNumberOfModules && IsVisibleInActiveCamera(riLastKnown) &&
        WorldBoundsHold(riLastKnown, xPoint))
        return true;
    for (s32 i = 0; i < s_iNumberOfModules; ++i)
    {
        if (IsModuleFlaggedOut(i) || !IsVisibleInActiveCamera(i) || !WorldBoundsHold(i, xPoint))
            continue;
        riLastKnown = i;
        return true;
    }
    return false;
}

// Only reads the hint and never updates it. Flagged-out modules are not excluded here, so one that
// is visible and overlaps the box counts.
bool Tevra_Module_System::IsBoxInVisibleModule(const Tevra_BoundingBox& xBox, const s32* piLastKnown)
{
    if (piLastKnown && *piLastKnown >= 0 && *piLastKnown < s_iNumberOfModules &&
        IsVisibleInActiveCamera(*piLastKnown) && WorldBoundsOverlap(*piLastKnown, xBox))
        return true;
    bool bFound = false;
    ForEachModuleInBox(xBox, [&](s32 iModule) {
        if (!bFound && IsVisibleInActiveCamera(iModule))
            bFound = true;
    });
    return bFound;
}

// ---------------------------------------------------------------------------------------------------------------
// Per-camera visibility
// ---------------------------------------------------------------------------------------------------------------
namespace
{
// Reaches the module and its direct links, not the links of those. Bits are only added, so several
// modules holding the same point build up one set.
void SetBitWithLinks(s32 iModule, u8 ucBit, bool bCameraMask)
{
    const Tevra_Module& rxModule = s_pxModules[iModule];
    s_pucVisibleMask[iModule] |= ucBit;
    if (bCameraMask)
        s_pucCameraMask[iModule] |= ucBit;
    for (s32 i = 0; i < rxModule.m_iNumLinks; ++i)
    {
        const s32 iLinked = rxModule.m_piLinks[i];
        s_pucVisibleMask[iLinked] |= ucBit;
        if (bCameraMask)
            s_pucCameraMask[iLinked] |= ucBit;
    }
}

// Clears one camera's bit in every module and leaves the other cameras' bits alone. Both masks
// must exist.
void ClearBit(u8 ucBit)
{
    for (s32 i = 0; i < s_iNumberOfModules; ++i)
    {
        s_pucVisibleMask[i] &= static_cast<u8>(~ucBit);
        s_pucCameraMask[i] &= static_cast<u8>(~ucBit);
    }
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Module_System::UpdateModuleIndex
//   The camera's module and its links become visible; those found from a point (not from a given module) are
//   also marked as holding the camera, and only they are then cut by the frustum. When the point lies in no
//   module the bits of the last frame stay.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Module_System::UpdateModuleIndex(const Tevra_Vector_3* pxPoint, s32* piModule)
{
    if (s_iNumberOfModules <= 0 || !s_pucVisibleMask)
        return;
    const u8 ucBit = static_cast<u8>(Tevra_Camera::GetCurrentCameraBit());
    if (s_bModuleLinking)
    {
        if (piModule && *piModule >= 0)
        {
            if (!IsValidModule(*piModule))
                return;
            // Clearing both masks and then setting only the visible one means the frustum loop at
            // the end finds no camera bit and leaves these modules visible.
            ClearBit(ucBit);
            SetBitWithLinks(*piModule, ucBit, false);
        }
        else
        {
            const Tevra_Vector_3 xPoint = pxPoint ? *pxPoint : Tevra_Camera::GetCurrent().m_xPosition;
            Tevra_Environment* pxEnvironment = Tevra_Environment_System::GetEnvironment();
            bool bFirst = true;
            ForEachModuleInBox(PointBox(xPoint), [&](s32 iModule) {
                if (IsModuleFlaggedOut(iModule))
                    return;
                // Several module boxes can hold the point. The old bits go only at the first of
                // them: clearing at each would erase what the previous one set, and clearing
                // before the search would lose the last frame's bits when none is found.
                if (bFirst)
                {
                    ClearBit(ucBit);
                    bFirst = false;
                }
                SetBitWithLinks(iModule, ucBit, true);
                if (pxEnvironment)
                {
                    // The regions are gathered whether or not the modules pass the frustum test
                    // below. For the links only their own region is added, not the regions they
                    // require.
                    pxEnvironment->AddRequiredRegions(pxEnvironment->GetRequiredRegions(iModule));
                    const Tevra_Module& rxModule = s_pxModules[iModule];
                    for (s32 i = 0; i < rxModule.m_iNumLinks; ++i)
                        pxEnvironment->AddModuleRegion(rxModule.m_piLinks[i]);
                }
            });
        }
    }
    else
    {
        // With linking off every module is made visible, but the camera mask is not touched.
        // Modules still marked there from an earlier update go through the frustum test below.
        for (s32 i = 0; i < s_iNumberOfModules; ++i)
            s_pucVisibleMask[i] |= ucBit;
    }
    // The bit is set as well as cleared, since a module marked in an earlier frame may have lost
    // its visible bit then and be in view now.
    for (s32 i = 0; i < s_iNumberOfModules; ++i)
    {
        if (!(s_pucCameraMask[i] & ucBit))
            continue;
        if (IsModuleInFrustum(i))
            s_pucVisibleMask[i] |= ucBit;
        else
            s_pucVisibleMask[i] &= static_cast<u8>(~ucBit);
    }
}

bool Tevra_Module_System::IsCameraInModule(s32 iModule)
{
    return IsValidModule(iModule) && s_pucCameraMask &&
           (s_pucCameraMask[iModule] & Tevra_Camera::GetCurrentCameraBit());
}

// The module's bounding sphere against the current camera's view pyramid.
bool Tevra_Module_System::IsModuleInFrustum(s32 iModule)
{
    if (!IsValidModule(iModule))
        return false;
    const Tevra_Camera::Record& rxCamera = Tevra_Camera::GetCurrent();
    const Tevra_Matrix& rxAxes = rxCamera.m_xOrientation;
    const Tevra_Vector_3 xD = s_pxModules[iModule].m_xCentre - rxCamera.m_xPosition;
    // The offset from the camera is resolved along the camera's three axes, each read with the
    // second index fixed, giving sideways, upward and forward distances.
    const f32 fX = xD.x * rxAxes.Get(0, 0) + xD.y * rxAxes.Get(1, 0) + xD.z * rxAxes.Get(2, 0);
    const f32 fY = xD.x * rxAxes.Get(0, 1) + xD.y * rxAxes.Get(1, 1) + xD.z * rxAxes.Get(2, 1);
    const f32 fZ = xD.x * rxAxes.Get(0, 2) + xD.y * rxAxes.Get(1, 2) + xD.z * rxAxes.Get(2, 2);
    const f32 fR = GetModuleRadius(iModule);
    // A sphere wholly behind the camera is dropped first; one that still reaches past the camera's
    // plane goes on to the side tests.
    if (fZ + fR < 0.0f)
        return false;
    const f32 fAbsX = fX < 0.0f ? -fX : fX;
    const f32 fAbsY = fY < 0.0f ? -fY : fY;
    // Each side plane is moved outward by the radius, which widens the limit at depth z to r * sec
    // + z * tan. With tan 1, sec 1.41, r 10 and z 20 the limit is about 34, so a centre 30 to the
    // side passes and one 36 to the side fails.
    return fAbsX <= fR * rxCamera.m_fSecHalfHorizontal + fZ * rxCamera.m_fTanHalfHorizontal &&
           fAbsY <= fR * rxCamera.m_fSecHalfVertical + fZ * rxCamera.m_fTanHalfVertical;
}

bool Tevra_Module_System::IsModuleVisibleInAnyCamera(s32 iModule)
{
    if (!IsValidModule(iModule) || !s_pucCameraMask)
        return false;
    // A server with an external network active answers from this single bit and does not go
    // through the cameras.
    if (Tevra_Network::IsServer() && Tevra_Network::IsExternalNetworkActive())
        return (s_pucCameraMask[iModule] & NETWORK_RELEVANT_BIT) != 0;
    for (u32 u = 0; u < Tevra_Camera::GetNumberOfCameras(); ++u)
    {
        // The two tests that follow ask about the current camera, so each one is made current in
        // turn. The first active camera with its bit set ends the loop.
        Tevra_Camera::SetCurrentCamera(u);
        if (Tevra_Camera::IsCameraActive() && (s_pucCameraMask[iModule] & Tevra_Camera::GetCurrentCameraBit()))
            return true;
    }
    return false;
}

bool Tevra_Module_System::IsModuleVisible(s32 iModule)
{
    return IsValidModule(iModule) && IsVisibleForCurrentCamera(iModule);
}

u8 Tevra_Module_System::GetVisibleMask(s32 iModule)
{
    return IsValidModule(iModule) && s_pucVisibleMask ? s_pucVisibleMask[iModule] : 0;
}

u8 Tevra_Module_System::GetCameraMask(s32 iModule)
{
    return IsValidModule(iModule) && s_pucCameraMask ? s_pucCameraMask[iModule] : 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Module lists. On overflow the first entry becomes -1 and stays so until the list is taken.
// ---------------------------------------------------------------------------------------------------------------
namespace
{
void AddToList(s32* piList, s32& riCount, s32 iLength, s32 iModule)
{
    if (Tevra_Module_System::IsModuleFlaggedOut(iModule))
        return;
    if (riCount >= iLength)
    {
        // The count stays at the length, so later additions land here again. With a length of 3,
        // adding modules 4, 7, 9 and 2 leaves -1, 7, 9.
        piList[0] = -1;
        return;
    }
    piList[riCount++] = iModule;
}

// Writes iMaximum entries whatever the count, so piOut needs room for all of them; unused places
// become -1. Modules 4 and 7 with a maximum of 4 give 4, 7, -1, -1 and true. Taking the list
// empties it, overflowed or not.
bool TakeList(s32* piList, s32& riCount, s32 iMaximum, s32* piOut)
{
    const bool bOverflowed = riCount > 0 && piList[0] == -1;
    for (s32 i = 0; i < iMaximum; ++i)
        piOut[i] = i < riCount ? piList[i] : -1;
    riCount = 0;
    return !bOverflowed;
}
} // namespace

// Lengths are held between 0 and the size of the storage, which is what keeps AddToList inside the
// array. Entries already gathered are not removed.
void Tevra_Module_System::SetClippingListLength(s32 iLength)
{
    if (iLength > MAX_VARIABLE_LENGTH_CLIPPING_COUNT)
    {
        TEVRA_FAIL("attempt to set variable length culling list over bounds");
        iLength = MAX_VARIABLE_LENGTH_CLIPPING_COUNT;
    }
    s_iClippingListLength = iLength < 0 ? 0 : iLength;
}

void Tevra_Module_System::AddToClippingList(s32 iModule)
{
    AddToList(s_aiClippingList, s_iClippingCount, s_iClippingListLength, iModule);
}

// Fills the full maximum, not the length set by SetClippingListLength, so the caller's array must
// always have MAX_VARIABLE_LENGTH_CLIPPING_COUNT places.
bool Tevra_Module_System::GetClippingList(s32* piOut)
{
    return TakeList(s_aiClippingList, s_iClippingCount, MAX_VARIABLE_LENGTH_CLIPPING_COUNT, piOut);
}

void Tevra_Module_System::AddToShapeModuleList(s32 iModule)
{
    AddToList(s_aiShapeModuleList, s_iShapeModuleCount, TEVRA_MAX_SHAPE_MODULES, iModule);
}

bool Tevra_Module_System::GetShapeModuleList(s32* piOut)
{
    return TakeList(s_aiShapeModuleList, s_iShapeModuleCount, TEVRA_MAX_SHAPE_MODULES, piOut);
}

void Tevra_Module_System::SetEnvironmentRenderer(EnvironmentRenderFunction pfnRender)
{
    s_pfnEnvironmentRenderer = pfnRender;
}

// Without a renderer set, nothing is drawn and the answer is false; otherwise the renderer's own
// result is passed on.
bool Tevra_Module_System::RenderEnvironment()
{
    return s_pfnEnvironmentRenderer ? s_pfnEnvironmentRenderer() : false;
}
