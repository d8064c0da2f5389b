/*
 * Owns the level's modules, each a collision mesh placed by an offset, and the trees that find
 * them. SetEnvironment fixes the module count and must come before meshes and offsets are set. One
 * tree over the modules leads through a leaf table to a module, and a second tree per module leads
 * to its polygons. Box queries pass what they find to a callback, while LineOfSight goes through
 * both levels and keeps the nearest polygon, using the result's distance as the limit they all
 * share. Reset frees everything for the next level.
 */
#include "Independent/Rendering/Tevra_Module_System.h"

#include "Independent/ChunkSystem/Tevra_Chunk_Loaders.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_BoundingBox.h"
#include "Independent/Core/Tevra_LBAABB_Tree.h"
#include "Independent/Core/Tevra_LOS.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Entity/Triggers/Tevra_LookAtConditions.h"
#include "Independent/Mesh/Tevra_CollisionFormat.h"
#include "Independent/Mesh/Tevra_CollisionMesh.h"
#include "Independent/Mesh/Tevra_Environment_System.h"
#include "Independent/Rendering/Tevra_Chunk_Env.h"
#include "Independent/Rendering/Tevra_Chunk_EnvironmentLBAABBTree.h"

namespace
{
Tevra_Module* s_pxModules = nullptr;
s32 s_iNumberOfModules = 0;
// Kept apart from the pointer because an environment with no modules is also valid: it leaves no
// array but still counts as set.
bool s_bModulesAllocated = false;
Tevra_LBAABB_Tree* s_pxModuleTree = nullptr;
// Gives the module for a leaf number of the module tree.
s32* s_piModuleForLeaf = nullptr;
u32 s_uNumLeaves = 0;
// One polygon tree per module, owned here. It has a count of its own and is range-checked against
// that, not against the number of modules.
Tevra_LBAABB_Tree** s_ppxLBAABBTreeForModule = nullptr;
u32 s_uNumModuleTrees = 0;

// Before SetEnvironment and after Reset the count is 0, so every number is refused and reported.
bool IsValidModule(s32 iModule)
{
    return TEVRA_VERIFY(iModule >= 0 && iModule < s_iNumberOfModules, "Module number is out of bounds");
}

void FreeModuleTrees()
{
    for (u32 u = 0; u < s_uNumModuleTrees; ++u)
        TEVRA_DELETE(s_ppxLBAABBTreeForModule[u]);
    TEVRA_DELETE_ARRAY(s_ppxLBAABBTreeForModule);
    s_uNumModuleTrees = 0;
}

// The mesh's box is in module space, so its centre is added to the offset: offset (100, 0, 0) and
// box centre (5, 2, 0) give (105, 2, 0). Without a mesh the centre is the offset itself.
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
    Tevra_LOS_Result* pxResult;
    s32 iModule;             // the module being walked
    const Tevra_CollisionMesh* pxMesh;
    Tevra_Vector_3 xLocalStart; // the line's start in that module's space
    // The nearest hit so far, -1 until there is one. Each nearer hit overwrites both numbers.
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
    // Widened with its sign, so bit 15 also fills bits 16 to 31: 0x8001 becomes 0xFFFF8001 and
    // then matches a test mask of 0x10000, while 0x4001 stays as it is.
    const u32 uExtended = static_cast<u32>(static_cast<s32>(static_cast<s16>(usFlags)));
    if (rxQuery.m_uPolyFlagsToTestFor != Tevra_LOS_Query::TEST_ALL_POLYGONS &&
        !(rxQuery.m_uPolyFlagsToTestFor & uExtended))
        return;
    // Uses the plain 16 bits, and wins over the test mask: flags 0x3 with test 0x1 and ignore 0x2
    // is skipped.
    if (usFlags & rxQuery.m_uPolyFlagsToIgnore)
        return;
    Tevra_Vector_3 axVertices[4];
    const u32 uCount = rxLine.pxMesh->GetPolygonVertices(uPolygon, axVertices);
    if (uCount < 3)
        return;
    // The same float whose address both tree walks were given, so lowering it here shortens what
    // is left of them.
    f32& rfLimit = rxLine.pxResult->m_fDistance;
    bool bFront = false;
    f32 fT = Tevra_LOS::RayIntersectsTriangle(rxLine.xLocalStart, rxQuery.m_xDirection, axVertices[0], axVertices[1],
                                              axVertices[2], bFront);
    // Written as a negated range so that a NaN counts as a miss, as a distance behind the start or
    // past the limit does. The second triangle (2, 3, 0) shares the diagonal from 0 to 2 with the
    // first.
    if (!(fT >= 0.0f && fT < rfLimit) && uCount == 4)
        fT = Tevra_LOS::RayIntersectsTriangle(rxLine.xLocalStart, rxQuery.m_xDirection, axVertices[2], axVertices[3],
                                              axVertices[0], bFront);
    if (!(fT >= 0.0f && fT < rfLimit))
        return;
    // This stands before the limit is lowered, so a polygon seen from behind does not hide the
    // ones further along the line.
    if (!bFront && !(usFlags & TEVRA_POLYFLAG_DOUBLE_SIDED))
        return;
    // With a limit of 50, a hit at 30 is recorded and a later one at 40 no longer passes. A hit at
    // exactly the limit does not count either, so of two equal distances the first found stays.
    rfLimit = fT;
    rxLine.iHitModule = rxLine.iModule;
    rxLine.iHitPolygon = static_cast<s32>(uPolygon);
}

// Called for a leaf of the module tree along the line; it walks that module's polygon tree in
// turn. Leaves without a module and modules without a polygon tree are passed over quietly.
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
    // Drops the whole mesh on its overall flags, before its polygon tree is opened.
    if (pxMesh->GetOverallFlags() & rxLine.pxQuery->m_uPolyFlagsToIgnore)
        return;
    const Tevra_LBAABB_Tree* pxTree = Tevra_Module_System::GetModuleTree(iModule);
    if (!pxTree)
        return;
    // OnLinePolygon reads these three fields, so they have to be set before the walk starts.
    rxLine.iModule = iModule;
    rxLine.pxMesh = pxMesh;
    // Modules are moved but not turned, so shifting the start is enough: start (110, 0, 0) with
    // offset (100, 0, 0) is (10, 0, 0) in the module. The direction and all distances are the same
    // in both spaces.
    rxLine.xLocalStart = rxLine.pxQuery->m_xStart - Tevra_Module_System::GetModuleOffset(iModule);
    // Takes the world start, not the local one, because the polygon trees are in world space.
    pxTree->QueryRay(rxLine.pxQuery->m_xStart, rxLine.pxQuery->m_xDirection, &rxLine.pxResult->m_fDistance,
                     &OnLinePolygon, &rxLine, Tevra_Module_System::POLYGON_TREE_SLOT);
}

// Tests the module's own world bounds again before the caller hears of it, as a leaf is just a
// candidate. A module without a mesh has no bounds and is not passed on.
void OnModuleLeaf(u32 uLeaf, void* pUser)
{
    const BoxQuery& rxQuery = *static_cast<const BoxQuery*>(pUser);
    const s32 iModule = Tevra_Module_System::GetModuleForLeaf(uLeaf);
    Tevra_BoundingBox xBounds;
    if (iModule >= 0 && Tevra_Module_System::GetModuleWorldBounds(iModule, xBounds) &&
        xBounds.Overlaps(*rxQuery.pxBox))
        rxQuery.pfnModule(iModule, rxQuery.pUser);
}

// A look-at trigger's looker sees the point unless the level or an entity (none ignored) stands between. A looker
// at the point has nothing between (and no direction to test).
bool IsLookAtLineBlocked(const Tevra_Vector_3& xStart, const Tevra_Vector_3& xDirection, f32 fDistance)
{
    // Written this way round so that a NaN distance also counts as nothing between.
    if (!(fDistance > 0.0f))
        return false;
    Tevra_LOS_Query xQuery;
    xQuery.SetWithDistance(xStart, xDirection, TEVRA_GUID_UNREGISTERED, fDistance);
    // Something exactly at the point does not block it; the hit has to be nearer.
    return Tevra_LOS::TestEnvironmentAndEntities(xQuery).m_fDistance < fDistance;
}
} // namespace

// The level's environment chunks fill this system (their readers join the chunk dispatch), and the line tests ask
// it for the level; the look-at triggers' line test goes through them.
void Tevra_Module_System::Initialise()
{
    // The callbacks and readers installed from here on are withdrawn again in Shutdown; Reset
    // leaves them in place.
    Tevra_LOS::SetLevelTest(&LineOfSight);
    Tevra_LookAtConditions::SetLineTest(&IsLookAtLineBlocked);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_EMOD, &Tevra_Chunk_Env::ReadModuleList);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_LBAB,
                                             &Tevra_Chunk_EnvironmentLBAABBTree::ReadEnvironmentTrees);
}

// The first call makes the module records. Later calls are accepted with the same count and keep
// the records as they are; a different count is reported and refused until Reset.
bool Tevra_Module_System::SetEnvironment(Tevra_Environment* pxEnvironment)
{
    if (!TEVRA_VERIFY(pxEnvironment, "No environment"))
        return false;
    const s32 iCount = pxEnvironment->NumberOfModules();
    if (s_bModulesAllocated)
        return TEVRA_VERIFY(iCount == s_iNumberOfModules, "Module count changed.");
    if (iCount > 0)
    {
        s_pxModules = TEVRA_NEW_ARRAY(Tevra_Module, static_cast<u32>(iCount));
        if (!TEVRA_VERIFY(s_pxModules, "Out of memory for the module records"))
            return false;
    }
    s_iNumberOfModules = iCount;
    // Set after the allocation has worked, so a call that failed can be tried again.
    s_bModulesAllocated = true;
    return true;
}

s32 Tevra_Module_System::GetNumberOfModules()
{
    return s_iNumberOfModules;
}

// The record stays owned here, and the pointer is good until Reset.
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

// Takes ownership of the mesh in every case, even when the module number is refused and the mesh
// is deleted at once. The caller must not delete it or rely on it after a bad number.
void Tevra_Module_System::SetModuleMesh(s32 iModule, Tevra_CollisionMesh* pxMesh)
{
    if (!IsValidModule(iModule))
    {
        TEVRA_DELETE(pxMesh);
        return;
    }
    Tevra_Module& rxModule = s_pxModules[iModule];
    // Setting the mesh a module already has must not delete it. Passing null drops the present
    // mesh.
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
    // Both setters refresh the centre, so mesh and offset can be set in either order.
    UpdateCentre(s_pxModules[iModule]);
}

// Moves the mesh's box by the module's offset. On false, for a bad number or a module without a
// mesh, rxBounds is left unchanged.
bool Tevra_Module_System::GetModuleWorldBounds(s32 iModule, Tevra_BoundingBox& rxBounds)
{
    const Tevra_CollisionMesh* pxMesh = GetModule(iModule);
    if (!pxMesh)
        return false;
    rxBounds = pxMesh->GetBox();
    // GetModule has already checked the number, so the record can be used directly.
    rxBounds.Translate(s_pxModules[iModule].m_xOffset);
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Trees
// ---------------------------------------------------------------------------------------------------------------
Tevra_LBAABB_Tree* Tevra_Module_System::CreateModuleTrees()
{
    // Makes just the tree over the modules, in place of any former one; the polygon trees come
    // from AllocateModuleTrees. The new tree is returned to be filled but remains owned here.
    TEVRA_DELETE(s_pxModuleTree);
    s_pxModuleTree = TEVRA_NEW Tevra_LBAABB_Tree;
    return s_pxModuleTree;
}

Tevra_LBAABB_Tree* Tevra_Module_System::GetModuleTree()
{
    return s_pxModuleTree;
}

// Replaces the table and hands it out for the caller to fill, one module number per leaf. The leaf
// count becomes non-zero just when the allocation works, so otherwise GetModuleForLeaf answers -1
// for every leaf.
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
    return uLeaf < s_uNumLeaves ? s_piModuleForLeaf[uLeaf] : -1;
}

// Has to come before SetModuleTree, which refuses numbers outside this count. Trees still there
// from before are reported and freed first, and 0 modules is a success without a table.
bool Tevra_Module_System::AllocateModuleTrees(u32 uNumModules)
{
    if (s_ppxLBAABBTreeForModule)
    {
        TEVRA_FAIL("unexpected existing LBAABB tree");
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

// Takes ownership as SetModuleMesh does: a tree for a number outside the table is deleted here,
// and the module's former tree is deleted unless it is the same one.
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

// Answers null quietly for a number out of range, unlike GetModule, so the queries can simply pass
// over such a module.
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
    // Lives on the stack and points at the caller's box, so OnModuleLeaf can use it during this
    // call and no longer.
    BoxQuery xQuery{&xBox, pfnModule, pUser};
    s_pxModuleTree->QueryBox(xBox, &OnModuleLeaf, &xQuery, MODULE_TREE_SLOT);
}

// Hands the polygon numbers found in one module's tree straight to the callback. The box is in
// world space, and there is no closer test here as there is for modules, so the callback has to
// check the polygon itself.
void Tevra_Module_System::QueryModuleTree(s32 iModule, const Tevra_BoundingBox& xBox, PolygonFunction pfnPolygon,
                                          void* pUser)
{
    if (!TEVRA_VERIFY(s_ppxLBAABBTreeForModule, "module trees not initialised"))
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
    // The result's distance is input as well as output: the caller sets it to the furthest
    // distance of interest, and just a nearer hit is accepted. When the answer is false the result
    // has not been changed.
    if (!TEVRA_VERIFY(pxQuery && pxResult, "Input or Output data is null"))
        return false;
    // A line without a direction has no first polygon: every distance along it is the start.
    if (!TEVRA_VERIFY(pxQuery->m_xDirection.MagnitudeSquared() != 0.0f, "direction is zero"))
        return false;
    if (!s_pxModuleTree || !s_bModulesAllocated)
        return false;
    // Both hit numbers start at -1, which after the walk means that nothing was hit.
    LineQuery xLine{pxQuery, pxResult, -1, nullptr, Tevra_Vector_3(), -1, -1};
    s_pxModuleTree->QueryRay(pxQuery->m_xStart, pxQuery->m_xDirection, &pxResult->m_fDistance, &OnLineModule, &xLine,
                             MODULE_TREE_SLOT);
    if (xLine.iHitModule < 0)
        return false;
    // Cannot be null here: OnLineModule opens a module's polygon tree just when it has a mesh. The
    // details are fetched once, for the final polygon, not for each nearer one on the way.
    const Tevra_CollisionMesh* pxMesh = GetModule(xLine.iHitModule);
    const u32 uPolygon = static_cast<u32>(xLine.iHitPolygon);
    pxResult->m_xNormal = pxMesh->GetPolygonNormal(uPolygon);
    pxResult->m_uPolyFlags = pxMesh->GetPolygonFlags(uPolygon);
    // Stored without a sign, so a material of -1 appears as 65535.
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
    // Polygon trees, module tree and leaf table go first, then what the module records own, and
    // the records last, since the loop still needs them.
    FreeModuleTrees();
    TEVRA_DELETE(s_pxModuleTree);
    TEVRA_DELETE_ARRAY(s_piModuleForLeaf);
    s_uNumLeaves = 0;
    for (s32 i = 0; i < s_iNumberOfModules; ++i)
    {
        TEVRA_DELETE(s_pxModules[i].m_pxCollisionMesh);
        // The links belong to the module record and are freed with it.
        TEVRA_DELETE_ARRAY(s_pxModules[i].m_piLinks);
    }
    TEVRA_DELETE_ARRAY(s_pxModules);
    s_iNumberOfModules = 0;
    // Lets the next SetEnvironment choose a new module count.
    s_bModulesAllocated = false;
}

void Tevra_Module_System::Shutdown()
{
    // Frees the level before the callbacks and chunk readers are withdrawn.
    Reset();
    Tevra_LOS::SetLevelTest(nullptr);
    Tevra_LookAtConditions::SetLineTest(nullptr);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_EMOD, nullptr);
    Tevra_Chunk_Loaders::RegisterChunkReader(TEVRA_CHUNK_LBAB, nullptr);
}
