/*
 * Keeps the pools of physics blocks, moves them once per update and gathers the nearby blocks a
 * sweep may hit. Init must run first: it makes the polygon buffers and the four pools that
 * AllocateBlock and FreeBlock draw on. Update builds the static tree if needed, moves the movers
 * with the bodies they push or carry, then steps the dynamic bodies. The tree, the object lists
 * and the current object are shared through globals, so one query runs at a time. The lists hold
 * plain pointers into the pools, which is why freeing a block also clears it from them. Y grows
 * downwards throughout, so a box's MinY is its top.
 */
#include "Independent/Dynamics/Tevra_Dynamics_System.h"

#include "Independent/ChunkSystem/Tevra_Chunk_MemoryStream.h"
#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Core/Tevra_AABB_Tree.h"
#include "Independent/Core/Tevra_Collision_Object.h"
#include "Independent/Core/Tevra_Maths.h"
#include "Independent/Debugging/Tevra_Assert.h"
#include "Independent/Dynamics/Tevra_Dynamics_State.h"
#include "Independent/Mesh/Tevra_CollisionMesh.h"

#include <cmath>

namespace Tevra_DynamicsState
{
// The four pools own their blocks. They exist from Init to Shutdown, and most functions here use
// them without a null check.
Tevra_MempoolFactory_Template<Tevra_DynamicBlock_Dynamic>* s_pxDynamicPool = nullptr;
Tevra_MempoolFactory_Template<Tevra_DynamicBlock_Static>* s_pxStaticPool = nullptr;
Tevra_MempoolFactory_Template<Tevra_DynamicBlock_Mover>* s_pxMoverPool = nullptr;
Tevra_MempoolFactory_Template<Tevra_DynamicBlock_ExternalControl>* s_pxExternalPool = nullptr;

// Both polygon buffers are allocated once by Init at their maximum size, survive further Init and
// ResetLevel calls, and go in Shutdown.
Tevra_CollisionPolygon* s_pxCollisionPolysArray = nullptr;
u32 s_uNumCollisionPolys = 0;
// Goes up here whenever the candidate count is set back to zero, so a changed value means the
// earlier candidates are gone.
u32 s_uCandidateRefills = 0;
Tevra_CollisionPolygon* s_pxInterferencePolygons = nullptr;
u32 s_uNumInterferencePolygons = 0;
Tevra_BoundingBox s_xQueryBox;
// Fixed-size list with its count beside it. Entries past the count are stale, and entries below it
// can be null after FreeBlock.
Tevra_Dynamic_Object* s_apxStaticList[Tevra_Dynamics_System::TEVRA_MAX_NUMBER_OF_COLLISION_OBJECTS] = {};
u32 s_iNumberInStaticList = 0;
Tevra_Dynamic_Object* s_apxExternalList[Tevra_Dynamics_System::TEVRA_MAX_NUMBER_OF_COLLISION_OBJECTS] = {};
u32 s_uNumberInExternalList = 0;
Tevra_Dynamic_Object* s_pxCurrentObject = nullptr;
Tevra_Vector_3 s_xSweepDirection;
f32 s_fStepHeight = 0.0f;
// When set, this hook replaces the whole of FillObjectLists' gathering, tree and external pool
// alike.
Tevra_Dynamics_System::GatherObjectsHook s_pfnGatherObjectsHook = nullptr;
Tevra_Dynamics_System::GatherCandidatesHook s_pfnGatherCandidatesHook = nullptr;
} // namespace Tevra_DynamicsState

using namespace Tevra_DynamicsState;

namespace
{
// Built on first need by EnsureStaticTree. While it stands, AllocateBlock refuses new static
// blocks.
Tevra_AABB_Tree* g_pxStaticObjAABBTree = nullptr;
// The static blocks by handle, as the tree was built over them (a freed one is nulled).
Tevra_Dynamic_Object** s_ppxStaticByHandle = nullptr;
// Length of the handle table, which is the highest handle in use at build time plus one, not the
// number of static blocks.
u32 s_uNumStaticHandles = 0;
// Blocks in use by type. AllocateBlock and FreeBlock keep it in step with the pools, and clearing
// the pools must zero it too.
u32 s_auUsedBlocks[TEVRA_NUM_DYNAMIC_BLOCK_TYPES] = {};
f32 s_fGravity = Tevra_Dynamics_System::GRAVITY;
s32 s_iWorldSelector = 0;
bool s_bInitialised = false;

// Built at program start.
Tevra_Collision_Box s_xDefaultCollisionBox(-0.3f, 0.3f, -1.8f, 0.0f, -0.3f, 0.3f);

// Overwrites the pool pointers without looking at them, so DestroyPools has to run first, as it
// does in Init.
void CreatePools()
{
    s_pxDynamicPool = TEVRA_NEW Tevra_MempoolFactory_Template<Tevra_DynamicBlock_Dynamic>(
        static_cast<s32>(Tevra_Dynamics_System::POOL_GROWTH[TEVRA_DYNAMIC_BLOCK_DYNAMIC]));
    s_pxStaticPool = TEVRA_NEW Tevra_MempoolFactory_Template<Tevra_DynamicBlock_Static>(
        static_cast<s32>(Tevra_Dynamics_System::POOL_GROWTH[TEVRA_DYNAMIC_BLOCK_STATIC]));
    s_pxMoverPool = TEVRA_NEW Tevra_MempoolFactory_Template<Tevra_DynamicBlock_Mover>(
        static_cast<s32>(Tevra_Dynamics_System::POOL_GROWTH[TEVRA_DYNAMIC_BLOCK_MOVER]));
    s_pxExternalPool = TEVRA_NEW Tevra_MempoolFactory_Template<Tevra_DynamicBlock_ExternalControl>(
        static_cast<s32>(Tevra_Dynamics_System::POOL_GROWTH[TEVRA_DYNAMIC_BLOCK_EXTERNAL_CONTROL]));
}

// Tree and handle table go together, since the tree's handles index the table. EnsureStaticTree
// tests the tree pointer to decide whether to build, so this relies on the delete macros leaving
// the pointers null.
void FreeStaticTree()
{
    TEVRA_DELETE(g_pxStaticObjAABBTree);
    TEVRA_DELETE_ARRAY(s_ppxStaticByHandle);
    s_uNumStaticHandles = 0;
}

void DestroyPools()
{
    // The handle table points at blocks in the static pool, so it goes before the pool does.
    FreeStaticTree();
    TEVRA_DELETE(s_pxDynamicPool);
    TEVRA_DELETE(s_pxStaticPool);
    TEVRA_DELETE(s_pxMoverPool);
    TEVRA_DELETE(s_pxExternalPool);
    for (u32& ruCount : s_auUsedBlocks)
        ruCount = 0;
    // The lists and the current object still point at blocks that have just been destroyed, so
    // they are cleared here as well.
    Tevra_Dynamics_System::EmptyObjectLists();
    s_pxCurrentObject = nullptr;
}

// The pool's new block of a type and its handle; none when it cannot be had.
Tevra_Dynamic_Object* CreateBlock(s32 iType, s32& riHandle)
{
    riHandle = TEVRA_INVALID_HANDLE;
    switch (iType)
    {
    case TEVRA_DYNAMIC_BLOCK_DYNAMIC:
        riHandle = s_pxDynamicPool->Create();
        return riHandle == TEVRA_INVALID_HANDLE ? nullptr : s_pxDynamicPool->Get(riHandle);
    case TEVRA_DYNAMIC_BLOCK_STATIC:
        riHandle = s_pxStaticPool->Create();
        return riHandle == TEVRA_INVALID_HANDLE ? nullptr : s_pxStaticPool->Get(riHandle);
    case TEVRA_DYNAMIC_BLOCK_MOVER:
        riHandle = s_pxMoverPool->Create();
        return riHandle == TEVRA_INVALID_HANDLE ? nullptr : s_pxMoverPool->Get(riHandle);
    // Any type other than the first three lands in the external pool, so callers check IsValidType
    // beforehand.
    default:
        riHandle = s_pxExternalPool->Create();
        return riHandle == TEVRA_INVALID_HANDLE ? nullptr : s_pxExternalPool->Get(riHandle);
    }
}

// Must be given the same type the block was created with, because a handle has meaning only inside
// its own pool.
void DestroyBlock(s32 iType, s32 iHandle)
{
    switch (iType)
    {
    case TEVRA_DYNAMIC_BLOCK_DYNAMIC:
        s_pxDynamicPool->Destroy(iHandle);
        break;
    case TEVRA_DYNAMIC_BLOCK_STATIC:
        s_pxStaticPool->Destroy(iHandle);
        break;
    case TEVRA_DYNAMIC_BLOCK_MOVER:
        s_pxMoverPool->Destroy(iHandle);
        break;
    default:
        s_pxExternalPool->Destroy(iHandle);
        break;
    }
}

bool IsValidType(s32 iType)
{
    return iType >= 0 && iType < TEVRA_NUM_DYNAMIC_BLOCK_TYPES;
}

// ---------------------------------------------------------------------------------------------------------------
// Movers
//   A lift going down stops for a body beneath it; otherwise it lifts the bodies it meets on the way up, and
//   carries down those that stand on it.
// ---------------------------------------------------------------------------------------------------------------
bool MoverSeesBody(const Tevra_DynamicBlock_Mover& rxMover, const Tevra_Dynamic_Object& rxBody)
{
    // The mover is itself a dynamic object and must not block or push itself.
    if (rxBody.IsExcluded() || rxBody.HasFlag(Tevra_Dynamic_Object::FLAG_IGNORE_DYNAMIC) || &rxBody == &rxMover)
        return false;
    // Links work both ways: here the mover names the body, and below a dynamic body may name the
    // mover.
    if (rxMover.GetLinkedID() != Tevra_Dynamic_Object::NO_ID && rxBody.GetID() == rxMover.GetLinkedID())
        return false;
    // Dynamic bodies are judged by their link alone. The group rule applies to the other types,
    // here the external control blocks.
    if (rxBody.GetType() == TEVRA_DYNAMIC_BLOCK_DYNAMIC)
        return rxMover.GetID() == Tevra_Dynamic_Object::NO_ID || rxBody.GetLinkedID() != rxMover.GetID();
    return PassesGroupRule(rxBody, &rxMover);
}

void UpdateMover(Tevra_DynamicBlock_Mover& rxMover)
{
    // The drive velocity is added whole and not scaled by the time step, so it is a displacement
    // per update. A mover that stands still returns before its touched flag is cleared, and so
    // keeps the flag from its last move.
    const Tevra_Vector_3 xStep = rxMover.GetDriveVelocity();
    if (rxMover.IsExcluded() || xStep == Tevra_Vector_3())
        return;
    // Covers the box before and after the step, so a body lying between the two positions is still
    // met.
    Tevra_BoundingBox xSwept = rxMover.GetWorldBox();
    Tevra_BoundingBox xMoved = xSwept;
    xMoved.Translate(xStep);
    xSwept.AddBox(xMoved);
    rxMover.SetFlag(Tevra_Dynamic_Object::FLAG_TOUCHED, false);
    // Taken before the mover moves. Whether a body is above or below the mover is decided by
    // comparing its MaxY, its underside, with this.
    const f32 fMoverTop = rxMover.GetWorldBox().MinY;

    if (xStep.y > 0.0f)
    {
        // Reaches 0.1 above the top to take in riders with a small gap beneath them. With the top
        // at 2.0, a rider whose underside is at 1.999 misses the plain swept box but overlaps one
        // starting at 1.9.
        Tevra_BoundingBox xReach = xSwept;
        xReach.MinY -= 0.1f;
        bool bBlocked = false;
        auto Blocks = [&](const Tevra_Dynamic_Object& rxBody) {
            // Riders overlap the reach too, so the underside test tells them apart: one at 1.999
            // over a top at 2.0 does not block, while a body whose underside is at 3.5 does.
            if (!bBlocked && MoverSeesBody(rxMover, rxBody) && rxBody.GetWorldBox().Overlaps(xReach) &&
                rxBody.GetWorldBox().MaxY > fMoverTop)
                bBlocked = true;
        };
        // Every body is tested before anything moves, so a blocked mover leaves its riders where
        // they are as well.
        s_pxDynamicPool->ForEach([&](s32, Tevra_DynamicBlock_Dynamic* pxBody) { Blocks(*pxBody); });
        s_pxExternalPool->ForEach([&](s32, Tevra_DynamicBlock_ExternalControl* pxBody) { Blocks(*pxBody); });
        if (bBlocked)
        {
            rxMover.SetFlag(Tevra_Dynamic_Object::FLAG_TOUCHED, true);
            return;
        }
        // Push captures the swept box by reference, so this must come before the pushes or riders
        // just above the top would be missed.
        xSwept = xReach;
    }

    auto Push = [&](Tevra_Dynamic_Object& rxBody, bool bDynamic) {
        if (!MoverSeesBody(rxMover, rxBody) || !rxBody.GetWorldBox().Overlaps(xSwept))
            return;
        const Tevra_BoundingBox& xBox = rxBody.GetWorldBox();
        if (xStep.y < 0.0f)
        {
            // Raises the body until its underside is 0.001 above the highest point of the sweep.
            // With the sweep's top at 2.0 and the underside at 2.3, the gap is 0.301 and the
            // underside ends at 1.999.
            const f32 fGap = xBox.MaxY - xSwept.MinY + 0.001f;
            rxBody.SetPosition(rxBody.GetPosition() + Tevra_Vector_3(0.0f, -fGap, 0.0f));
        }
        else
        {
            if (!(fMoverTop > xBox.MaxY))
                return;
            if (bDynamic)
            {
                // Lowers a dynamic body by 0.001 less than the mover, so it does not sink into the
                // surface that carries it. A step of 0.05 gives a drop of 0.049.
                const f32 fDrop = xStep.y - 0.001f;
                Tevra_BoundingBox xDropped = xBox;
                xDropped.MinY += fDrop;
                xDropped.MaxY += fDrop;
                // Gathers the fixed polygons around the lowered box first, because the
                // intersection test below works on the gathered candidates.
                GatherFixedPolygons(&rxBody, xDropped);
                // Something fixed is in the way, so the rider stays at its height and is not
                // marked as grounded, while the mover still goes on.
                if (Tevra_Dynamics_System::BoxIntersectsCandidates(xDropped))
                    return;
                rxBody.SetPosition(rxBody.GetPosition() + Tevra_Vector_3(0.0f, fDrop, 0.0f));
            }
            else
            {
                rxBody.SetPosition(rxBody.GetPosition() + Tevra_Vector_3(0.0f, xStep.y, 0.0f));
            }
        }
        // Reached by lifted and carried bodies alike, since both now rest on the mover.
        rxBody.SetFlag(Tevra_Dynamic_Object::FLAG_ON_GROUND, true);
    };
    s_pxDynamicPool->ForEach([&](s32, Tevra_DynamicBlock_Dynamic* pxBody) { Push(*pxBody, true); });
    s_pxExternalPool->ForEach([&](s32, Tevra_DynamicBlock_ExternalControl* pxBody) { Push(*pxBody, false); });
    rxMover.SetPosition(rxMover.GetPosition() + xStep);
}

// The static tree's boxes: each handle's world box; a handle no longer in use takes the root's first box, so
// the tree's bounds stay those of the blocks in use (its queries skip it).
struct StaticBoxes
{
    // Runs during the tree's build, after EnsureStaticTree has filled the handle table it reads.
    // The centres are left unwritten.
    static bool Fill(u32 uNumObjects, Tevra_BoundingBox* pxBoxes, Tevra_Vector_3* /*pxCentres*/, void* /*pUser*/)
    {
        Tevra_BoundingBox xStandIn(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
        for (u32 u = 0; u < uNumObjects; ++u)
            if (s_ppxStaticByHandle[u])
            {
                xStandIn = s_ppxStaticByHandle[u]->GetWorldBox();
                break;
            }
        for (u32 u = 0; u < uNumObjects; ++u)
            pxBoxes[u] = s_ppxStaticByHandle[u] ? s_ppxStaticByHandle[u]->GetWorldBox() : xStandIn;
        return false;
    }
};
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Shared steps
// ---------------------------------------------------------------------------------------------------------------
bool Tevra_DynamicsState::PassesFilter(const Tevra_Dynamic_Object& rxOther, const Tevra_Dynamic_Object* pxMovingBody)
{
    // Blocks with either flag are hidden from every query, even one made without a moving body.
    if (rxOther.IsExcluded() || rxOther.HasFlag(Tevra_Dynamic_Object::FLAG_IGNORE_DYNAMIC))
        return false;
    if (!pxMovingBody)
        return true;
    if (&rxOther == pxMovingBody)
        return false;
    const s32 iLinked = pxMovingBody->GetLinkedID();
    if (iLinked != Tevra_Dynamic_Object::NO_ID && rxOther.GetID() == iLinked)
        return false;
    // A body without an ID skips the reverse link test. Otherwise its NO_ID would equal the link
    // of every unlinked block and filter them all out; the temporary body in SweepCollisionObject
    // depends on this.
    const s32 iID = pxMovingBody->GetID();
    return iID == Tevra_Dynamic_Object::NO_ID || rxOther.GetLinkedID() != iID;
}

bool Tevra_DynamicsState::PassesGroupRule(const Tevra_Dynamic_Object& rxOther, const Tevra_Dynamic_Object* pxMovingBody)
{
    // A grouped block is met only by a moving body that is grouped too. With no moving body,
    // grouped blocks are left out.
    return !rxOther.HasFlag(Tevra_Dynamic_Object::FLAG_GROUP) ||
           (pxMovingBody && pxMovingBody->HasFlag(Tevra_Dynamic_Object::FLAG_GROUP));
}

bool Tevra_DynamicsState::IsBoxBlockedByMovingBodies(const Tevra_Dynamic_Object& rxBody, const Tevra_BoundingBox& xBox)
{
    // The pool walk has no early exit, so the flag skips the tests once a blocker is found. Static
    // and external blocks are not looked at here.
    bool bBlocked = false;
    s_pxMoverPool->ForEach([&](s32, Tevra_DynamicBlock_Mover* pxMover) {
        if (!bBlocked && PassesFilter(*pxMover, &rxBody) && pxMover->GetWorldBox().Overlaps(xBox))
            bBlocked = true;
    });
    s_pxDynamicPool->ForEach([&](s32, Tevra_DynamicBlock_Dynamic* pxOther) {
        if (!bBlocked && PassesFilter(*pxOther, &rxBody) && pxOther->GetWorldBox().Overlaps(xBox))
            bBlocked = true;
    });
    return bBlocked;
}

void Tevra_DynamicsState::EnsureStaticTree()
{
    // Cheap to call before any query: it returns at once if the tree stands, or if there is
    // nothing to build it from.
    if (g_pxStaticObjAABBTree || !s_pxStaticPool || s_auUsedBlocks[TEVRA_DYNAMIC_BLOCK_STATIC] == 0)
        return;
    // The tree is indexed by handle, so its size follows the highest handle and not the count.
    // Handles 0, 1 and 4 in use give five entries.
    u32 uNumObjects = 0;
    s_pxStaticPool->ForEach([&](s32 iHandle, Tevra_DynamicBlock_Static*) {
        if (static_cast<u32>(iHandle) + 1 > uNumObjects)
            uNumObjects = static_cast<u32>(iHandle) + 1;
    });
    // Without a tree, queries find no static blocks, so a level over this limit loses its static
    // collision.
    if (!TEVRA_VERIFY(uNumObjects <= Tevra_AABB_Tree::MAX_OBJECTS, "Too many static blocks for the static tree"))
        return;
    s_ppxStaticByHandle = TEVRA_NEW_ARRAY(Tevra_Dynamic_Object*, uNumObjects);
    if (!s_ppxStaticByHandle)
        return;
    s_uNumStaticHandles = uNumObjects;
    s_pxStaticPool->ForEach([&](s32 iHandle, Tevra_DynamicBlock_Static* pxBlock) {
        TEVRA_ASSERT(0 <= iHandle && iHandle < static_cast<int>(uNumObjects),
                     "0 <= iRawHandle && iRawHandle < static_cast<int>(uNumObjs)");
        s_ppxStaticByHandle[iHandle] = pxBlock;
    });
    g_pxStaticObjAABBTree = Tevra_AABB_Tree::Build(uNumObjects, &StaticBoxes::Fill, nullptr);
    // Gives the handle table back after a failed build, so that the next call can start again from
    // nothing.
    if (!g_pxStaticObjAABBTree)
        FreeStaticTree();
}

// ---------------------------------------------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Dynamics_System::Init()
{
    if (!s_pxCollisionPolysArray)
        s_pxCollisionPolysArray = TEVRA_NEW_ARRAY(Tevra_CollisionPolygon, MAX_COLLISION_POLYGONS);
    if (!s_pxInterferencePolygons)
        s_pxInterferencePolygons = TEVRA_NEW_ARRAY(Tevra_CollisionPolygon, MAX_INTERFERENCE_POLYGONS);
    TEVRA_ASSERT(s_pxCollisionPolysArray && s_pxInterferencePolygons, "failed to init dynamics");
    s_fGravity = GRAVITY;
    // Clears out the pools of an earlier Init, so calling it again gives empty pools but keeps the
    // polygon buffers. Block pointers held from before are then dead.
    DestroyPools();
    CreatePools();
    s_uNumCollisionPolys = 0;
    ++s_uCandidateRefills;
    s_uNumInterferencePolygons = 0;
    s_bInitialised = true;
}

bool Tevra_Dynamics_System::IsInitialised()
{
    return s_bInitialised;
}

// Empties the system between levels without ending it. Once the static tree is gone, static blocks
// can be allocated again. Block pointers held from before must not be used or freed afterwards.
void Tevra_Dynamics_System::ResetLevel()
{
    if (!s_bInitialised)
        return;
    // The pools stay and only give their blocks back: a level that keeps failing to load is retried every frame.
    FreeStaticTree();
    s_pxDynamicPool->DestroyAll();
    s_pxStaticPool->DestroyAll();
    s_pxMoverPool->DestroyAll();
    s_pxExternalPool->DestroyAll();
    for (u32& ruCount : s_auUsedBlocks)
        ruCount = 0;
    Tevra_Dynamics_System::EmptyObjectLists();
    s_pxCurrentObject = nullptr;
}

// Frees the pools and both polygon buffers; Init brings them back. The hooks and the world
// selector are left as they were.
void Tevra_Dynamics_System::Shutdown()
{
    DestroyPools();
    TEVRA_DELETE_ARRAY(s_pxCollisionPolysArray);
    TEVRA_DELETE_ARRAY(s_pxInterferencePolygons);
    s_uNumCollisionPolys = 0;
    ++s_uCandidateRefills;
    s_uNumInterferencePolygons = 0;
    s_bInitialised = false;
}

// The box is a global, not an allocation, so its pointer must not be given to DestroySkinShape.
Tevra_Collision_Object* Tevra_Dynamics_System::GetDefaultCollisionObject()
{
    return &s_xDefaultCollisionBox;
}

// ---------------------------------------------------------------------------------------------------------------
// The shapes a skin holds
// ---------------------------------------------------------------------------------------------------------------
Tevra_Collision_Object* Tevra_Dynamics_System::CreateSkinBox(const Tevra_BoundingBox& rxBox)
{
    return TEVRA_NEW Tevra_Collision_Box(rxBox);
}

// The mesh is read from the bytes as it is constructed, so it can be checked only afterwards. An
// invalid one is deleted here instead of being handed out.
Tevra_Collision_Object* Tevra_Dynamics_System::CreateSkinMesh(const u8* pucData, u32 uBytes)
{
    Tevra_Chunk_MemoryStream xCursor(uBytes, static_cast<const void*>(pucData));
    Tevra_CollisionMesh* pxMesh = TEVRA_NEW Tevra_CollisionMesh(xCursor);
    if (pxMesh && !pxMesh->IsValid())
        TEVRA_DELETE(pxMesh);
    return pxMesh;
}

// Counterpart of CreateSkinBox and CreateSkinMesh, for shapes that came from them.
void Tevra_Dynamics_System::DestroySkinShape(Tevra_Collision_Object* pxObject)
{
    TEVRA_DELETE(pxObject);
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Dynamics_System::AllocateBlock
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Dynamics_System::AllocateBlock(Tevra_Dynamic_Object*& rpxBlock, s32 iType)
{
    // The tree and its handle table are sized and filled once, so a block made later would be
    // missing from queries or would take over a freed block's place in the tree.
    if (g_pxStaticObjAABBTree && iType == TEVRA_DYNAMIC_BLOCK_STATIC)
    {
        TEVRA_FAIL("Static objects should only be created at startup or in the first entity update.");
        rpxBlock = nullptr;
        return;
    }
    bool bReplaced = false;
    u16 usKeptFlags = 0;
    if (rpxBlock)
    {
        // A block of the right type is kept just as it is, without a reset.
        if (rpxBlock->GetType() == iType)
            return;
        // These flags outlive a change of type. They are read before FreeBlock destroys the old
        // block, and FreeBlock also nulls the pointer, as the assert below expects.
        constexpr u16 usCarried = Tevra_Dynamic_Object::FLAG_OWNER_SWITCH | Tevra_Dynamic_Object::FLAG_EXCLUDED |
                                  Tevra_Dynamic_Object::FLAG_STEP_UP | Tevra_Dynamic_Object::FLAG_IGNORE_DYNAMIC;
        usKeptFlags = rpxBlock->GetFlags() & usCarried;
        bReplaced = true;
        FreeBlock(rpxBlock);
    }
    TEVRA_ASSERT(!rpxBlock, "Dynamics pointer isn't null");
    if (!TEVRA_VERIFY(IsValidType(iType), "Invalid dynamics block type"))
        return;
    if (!TEVRA_VERIFY(s_bInitialised, "Dynamics system not initialised"))
    {
        rpxBlock = nullptr;
        return;
    }

    s32 iHandle = TEVRA_INVALID_HANDLE;
    Tevra_Dynamic_Object* pxBlock = CreateBlock(iType, iHandle);
    // An ID has room for handles up to the mask, so a larger one could not be turned back into its
    // handle by FreeBlock. The block goes straight back to its pool and counts as a failed
    // allocation.
    if (pxBlock && iHandle > Tevra_Dynamic_Object::HANDLE_MASK)
    {
        DestroyBlock(iType, iHandle);
        pxBlock = nullptr;
    }
    if (!pxBlock)
    {
        TEVRA_FAIL("Out of memory or too many dynamics blocks of this type.");
        rpxBlock = nullptr;
        return;
    }
    ++s_auUsedBlocks[iType];
    // The ID and the kept flags are set after Reset so that they stand on top of the fresh state.
    // The kept flags are added to those Reset leaves and do not replace them.
    pxBlock->Reset();
    pxBlock->SetID(iHandle, iType);
    if (bReplaced)
        pxBlock->SetFlags(static_cast<u16>(pxBlock->GetFlags() | usKeptFlags));
    rpxBlock = pxBlock;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Dynamics_System::FreeBlock
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Dynamics_System::FreeBlock(Tevra_Dynamic_Object*& rpxBlock)
{
    if (!rpxBlock)
        return;
    // Both are read now because they are still needed after the block has been destroyed.
    const s32 iID = rpxBlock->GetID();
    const s32 iType = rpxBlock->GetType();
    if (!TEVRA_VERIFY(IsValidType(iType) && iID != Tevra_Dynamic_Object::NO_ID && s_bInitialised,
                      "Invalid dynamics block type"))
    {
        rpxBlock = nullptr;
        return;
    }
    const s32 iHandle = Tevra_Dynamic_Object::HandleOfID(iID);
    // The tree keeps its leaf for this handle, and the null entry makes queries pass over it.
    if (iType == TEVRA_DYNAMIC_BLOCK_STATIC && static_cast<u32>(iHandle) < s_uNumStaticHandles)
        s_ppxStaticByHandle[iHandle] = nullptr;
    // Nothing may keep pointing at it from the lists of a query in progress.
    for (u32 u = 0; u < s_iNumberInStaticList; ++u)
        if (s_apxStaticList[u] == rpxBlock)
            s_apxStaticList[u] = nullptr;
    // Entries are nulled in place and not closed up, so the indices and count of a loop in
    // progress stay valid. Readers of the lists must skip nulls.
    for (u32 u = 0; u < s_uNumberInExternalList; ++u)
        if (s_apxExternalList[u] == rpxBlock)
            s_apxExternalList[u] = nullptr;
    if (s_pxCurrentObject == rpxBlock)
        s_pxCurrentObject = nullptr;
    DestroyBlock(iType, iHandle);
    --s_auUsedBlocks[iType];
    rpxBlock = nullptr;
    // Drops the links of dynamic bodies to the freed block. SetID is given just a handle and a
    // type, so a later block in the same slot could otherwise match a stale link.
    s_pxDynamicPool->ForEach([&](s32, Tevra_DynamicBlock_Dynamic* pxBody) {
        if (pxBody->GetLinkedID() == iID)
            pxBody->SetLinkedID(Tevra_Dynamic_Object::NO_ID);
    });
}

u32 Tevra_Dynamics_System::GetNumberOfUsedBlocks(s32 iType)
{
    return IsValidType(iType) ? s_auUsedBlocks[iType] : 0;
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Dynamics_System::Update
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Dynamics_System::Update(f32 fTimeStep)
{
    if (fTimeStep == 0.0f || !s_bInitialised)
        return;
    // The tree comes first because the steps below query it, and movers go before dynamic bodies
    // so that each body steps from where its mover has put it.
    EnsureStaticTree();
    if (s_auUsedBlocks[TEVRA_DYNAMIC_BLOCK_MOVER])
        s_pxMoverPool->ForEach([](s32, Tevra_DynamicBlock_Mover* pxMover) { UpdateMover(*pxMover); });
    s_pxDynamicPool->ForEach([&](s32, Tevra_DynamicBlock_Dynamic* pxBody) {
        if (!pxBody->HasFlag(Tevra_Dynamic_Object::FLAG_EXCLUDE_FROM_MAIN_UPDATE))
            PerObjectStep(*pxBody, fTimeStep);
    });
    EmptyObjectLists();
}

// Steps a body that Update leaves out. The flag is required because a body without it would be
// stepped here and again in Update.
void Tevra_Dynamics_System::UpdateExcludedObject(Tevra_Dynamic_Object* pxBlock, f32 fTimeStep)
{
    if (!TEVRA_VERIFY(pxBlock && pxBlock->GetType() == TEVRA_DYNAMIC_BLOCK_DYNAMIC, "Not a dynamic block") ||
        !TEVRA_VERIFY(pxBlock->HasFlag(Tevra_Dynamic_Object::FLAG_EXCLUDE_FROM_MAIN_UPDATE),
                      "pxDynObj->m_bExcludeFromMainUpdate"))
        return;
    EnsureStaticTree();
    PerObjectStep(*static_cast<Tevra_DynamicBlock_Dynamic*>(pxBlock), fTimeStep);
    EmptyObjectLists();
}

// Sweeps the body once by the given displacement, outside the normal step. Its velocity is kept
// unless the caller asks for it to be cleared.
void Tevra_Dynamics_System::MoveDynamicObject(Tevra_Dynamic_Object* pxBlock, const Tevra_Vector_3& xDisplacement,
                                              bool bClearVelocity)
{
    if (!TEVRA_VERIFY(pxBlock && pxBlock->GetType() == TEVRA_DYNAMIC_BLOCK_DYNAMIC,
                      "pxDynObj->GetType() == TEVRA_DYNAMIC_BLOCK_DYNAMIC"))
        return;
    if (bClearVelocity)
        pxBlock->SetVelocity(Tevra_Vector_3());
    pxBlock->SetDisplacement(xDisplacement);
    EnsureStaticTree();
    Sweep(*static_cast<Tevra_DynamicBlock_Dynamic*>(pxBlock));
    EmptyObjectLists();
}

// ---------------------------------------------------------------------------------------------------------------
// Tevra_Dynamics_System::SweepCollisionObject
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Dynamics_System::SweepCollisionObject(Tevra_Collision_Object* pxShape, Tevra_Vector_3& rxPosition,
                                                 const Tevra_Vector_3& xDisplacement, s32 iLinkedID)
{
    if (!TEVRA_VERIFY(pxShape && s_bInitialised, "No shape to sweep"))
        return;
    // A temporary body on the stack that belongs to no pool. It has no ID, so other blocks cannot
    // be filtered out for being linked to it; iLinkedID can still name one block to ignore.
    Tevra_DynamicBlock_Dynamic xBody;
    xBody.Reset();
    xBody.SetID(Tevra_Dynamic_Object::NO_ID, TEVRA_DYNAMIC_BLOCK_DYNAMIC);
    xBody.SetFlags(static_cast<u16>(xBody.GetFlags() | Tevra_Dynamic_Object::FLAG_ON_GROUND |
                                    Tevra_Dynamic_Object::FLAG_WAS_ON_GROUND | Tevra_Dynamic_Object::FLAG_STEP_UP |
                                    Tevra_Dynamic_Object::FLAG_IGNORE_DYNAMIC));
    xBody.SetCollisionObject(pxShape);
    xBody.SetPosition(rxPosition);
    xBody.SetLinkedID(iLinkedID);
    xBody.SetDisplacement(xDisplacement);
    EnsureStaticTree();
    Sweep(xBody);
    EmptyObjectLists();
    // The sweep's position is used if something was touched. Otherwise the whole displacement is
    // added to the caller's own position.
    if (xBody.HasFlag(Tevra_Dynamic_Object::FLAG_TOUCHED))
        rxPosition = xBody.GetPosition();
    else
        rxPosition += xDisplacement;
}

// ---------------------------------------------------------------------------------------------------------------
// Object lists
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Dynamics_System::FillObjectLists(const Tevra_Dynamic_Object* pxMovingBody,
                                            const Tevra_BoundingBox& xQueryBox)
{
    // Emptied even when the hook takes over, so the hook starts with both counts at zero.
    EmptyObjectLists();
    if (s_pfnGatherObjectsHook)
    {
        s_pfnGatherObjectsHook(pxMovingBody, xQueryBox);
        return;
    }
    EnsureStaticTree();
    if (g_pxStaticObjAABBTree)
    {
        struct Query
        {
            const Tevra_Dynamic_Object* pxMovingBody;
        } xQuery{pxMovingBody};
        // The callback captures nothing, so the moving body reaches it through the user pointer.
        // Returning true goes on to the next handle and false ends the query.
        g_pxStaticObjAABBTree->Query(
            xQueryBox,
            [](u32 uHandle, void* pUser) -> bool {
                const Tevra_Dynamic_Object* pxBody = static_cast<Query*>(pUser)->pxMovingBody;
                Tevra_Dynamic_Object* pxStatic = uHandle < s_uNumStaticHandles ? s_ppxStaticByHandle[uHandle] : nullptr;
                if (!pxStatic || !PassesFilter(*pxStatic, pxBody) || !PassesGroupRule(*pxStatic, pxBody))
                    return true;
                if (s_iNumberInStaticList >= TEVRA_MAX_NUMBER_OF_COLLISION_OBJECTS)
                {
                    TEVRA_FAIL("Static object collision list is full. Increase TEVRA_MAX_NUMBER_OF_COLLISION_OBJECTS.");
                    return false;
                }
                s_apxStaticList[s_iNumberInStaticList++] = pxStatic;
                return true;
            },
            &xQuery);
    }
    // This walk cannot be ended early, so the flag skips the remaining bodies and keeps the
    // failure from being reported once for each of them.
    bool bFull = false;
    s_pxExternalPool->ForEach([&](s32, Tevra_DynamicBlock_ExternalControl* pxBody) {
        if (bFull || !PassesFilter(*pxBody, pxMovingBody) || !PassesGroupRule(*pxBody, pxMovingBody) ||
            !pxBody->GetWorldBox().Overlaps(xQueryBox))
            return;
        if (s_uNumberInExternalList >= TEVRA_MAX_NUMBER_OF_COLLISION_OBJECTS)
        {
            TEVRA_FAIL("External control object collision list is full!");
            bFull = true;
            return;
        }
        s_apxExternalList[s_uNumberInExternalList++] = pxBody;
    });
}

// Resets the counts and leaves the old pointers in the arrays, so readers must stop at the counts.
void Tevra_Dynamics_System::EmptyObjectLists()
{
    s_iNumberInStaticList = 0;
    s_uNumberInExternalList = 0;
}

u32 Tevra_Dynamics_System::GetNumberInStaticList()
{
    return s_iNumberInStaticList;
}

u32 Tevra_Dynamics_System::GetNumberInExternalList()
{
    return s_uNumberInExternalList;
}

// ---------------------------------------------------------------------------------------------------------------
// Miscellany
// ---------------------------------------------------------------------------------------------------------------
f32 Tevra_Dynamics_System::GetGravity()
{
    return s_fGravity;
}

// Picks the text GetWorldName returns. The starting value 0, like any value outside 1 to 3, gives
// "unknown".
void Tevra_Dynamics_System::SetWorldSelector(s32 iSelector)
{
    s_iWorldSelector = iSelector;
}

const char* Tevra_Dynamics_System::GetWorldName()
{
    switch (s_iWorldSelector)
    {
    case 1:
        return "server";
    case 2:
        return "client";
    case 3:
        return "cl___2";
    default:
        return "unknown";
    }
}

// Finds the angle of the flatter arc that hits a target, with fHeight measured downwards. It
// solves K*t*t - D*t + K - fHeight = 0 for t, the tangent of the angle, where K is the fall over
// the distance D of a level shot. With gravity 10, distance 10, speed 10 and height 3.2, K is 5,
// the discriminant 64 and t = (10 - 8) / 10 = 0.2, about 0.197 radians.
bool Tevra_Dynamics_System::SolveLaunchElevation(f32& rfAngle, f32 fHorizontal, f32 fHeight, f32 fSpeed)
{
    const f32 fD2 = fHorizontal * fHorizontal;
    const f32 fK = s_fGravity * fD2 / (2.0f * fSpeed * fSpeed);
    // Written as a negated test so that NaN fails as well, as when distance and speed are both
    // zero. It also protects the division by K below.
    if (!(fK > 0.0f))
        return false;
    // A negative value means the target is out of range at this speed. The caller's angle is then
    // left untouched.
    const f32 fDiscriminant = fD2 - 4.0f * fK * (fK - fHeight);
    if (fDiscriminant < 0.0f)
        return false;
    rfAngle = std::atan((fHorizontal - Tevra_Maths::Sqrt(fDiscriminant)) / (2.0f * fK));
    constexpr f32 fQuarterTurn = 1.5707964f;
    TEVRA_ASSERT(rfAngle > -fQuarterTurn && rfAngle < fQuarterTurn, "Invalid angle");
    return true;
}

void Tevra_Dynamics_System::SetGatherObjectsHook(GatherObjectsHook pfnHook)
{
    s_pfnGatherObjectsHook = pfnHook;
}

void Tevra_Dynamics_System::SetGatherCandidatesHook(GatherCandidatesHook pfnHook)
{
    s_pfnGatherCandidatesHook = pfnHook;
}
