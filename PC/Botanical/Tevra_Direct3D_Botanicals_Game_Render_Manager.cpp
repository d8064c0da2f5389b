/*
 * Turns the tree sets and types a level hands over into draws, reusing its scratch storage from
 * frame to frame. Render sorts the sets into per-type lists, then walks the types: instances are
 * expanded into one shared cache with a distance blend, copied into a bucket per level of detail
 * and drawn from there in batches, and the type's imposter ranges follow. The type cache points
 * into the type array and its lists point at the owned sets, so replacing either one clears those
 * links. Types have to be registered after they are set, or Distribute finds no tree for their
 * sets.
 */
#include "PC/Botanical/Tevra_Direct3D_Botanicals_Game_Render_Manager.h"

#include "Independent/Camera/Tevra_Camera.h"
#include "Independent/Debugging/Tevra_Assert.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------------------------------------------
// Level ranges and layout rules
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Botanical_Geometry::UpdateLevelRange()
{
    // Both fades are stored as reciprocals so that GetAlphaCut only multiplies; they go stale if
    // the range ends change without this call. A fade of no width would divide by zero, so it
    // takes 1000 instead, which completes the fade within 0.001 of blend.
    const f32 fNear = m_fNearEnd - m_fNearStart;
    const f32 fFar = m_fFarEnd - m_fFarStart;
    m_fNearReciprocal = fNear > 0.0f ? 1.0f / fNear : 1000.0f;
    m_fFarReciprocal = fFar > 0.0f ? 1.0f / fFar : 1000.0f;
}

bool Tevra_Botanical_Geometry::HoldsBlend(f32 fBlend) const
{
    // The range is half open: where one level ends at the value another starts at, only the second
    // holds it. A level with a far end of 1 or less does not hold a blend of exactly 1, the value
    // of every instance at or past the full distance.
    return m_uPrimitiveCount != 0 && m_fNearStart <= fBlend && fBlend < m_fFarEnd;
}

f32 Tevra_Botanical_Geometry::GetAlphaCut(f32 fBlend) const
{
    // The smaller of the two ramps wins: rising from the near start, falling towards the far end.
    // With a near fade of 0 to 0.1, a far fade of 0.4 to 0.5 and a minimum of 0.2, a blend of 0.05
    // gives ramps of 0.5 and 4.5, so the level is 0.5 and the cut 0.2 + 0.8 * 0.5 = 0.6.
    f32 fLevel = std::min((fBlend - m_fNearStart) * m_fNearReciprocal, (m_fFarEnd - fBlend) * m_fFarReciprocal);
    fLevel = std::clamp(fLevel, 0.0f, 1.0f);
    // The cut runs against the level: 1 at the outer ends of the range, down to the minimum fade
    // where the level is full.
    return m_fMinimumFade + (1.0f - m_fMinimumFade) * (1.0f - fLevel);
}

u32 Tevra_Botanical_Layout::GetBufferInstances(u32 uVertices, u32 uIndices, u32 uVertexShaderConstants, u32 uLimit)
{
    constexpr u32 MAX_VERTICES = 65536;
    constexpr u32 MAX_INDICES = 196608;
    const u32 uRegisters = Tevra_Direct3D_Botanicals_Game_Render_Manager::VS_CONSTANT_INSTANCE0;
    // Starts from the caller's limit and is lowered by each resource in turn. For 300 vertices,
    // 900 indices and 256 constants at seven registers a copy, the vertices allow 218, the indices
    // 218 and the constants (256 - 12) / 7 = 34, so 34 is the answer.
    u32 uCount = uLimit;
    if (uVertices)
        uCount = std::min(uCount, MAX_VERTICES / uVertices);
    if (uIndices)
        uCount = std::min(uCount, MAX_INDICES / uIndices);
    // The subtraction is unsigned, so it is made only when there are more constants than the
    // instance block's first register.
    uCount = std::min(uCount, uVertexShaderConstants > uRegisters
                                  ? (uVertexShaderConstants - uRegisters) / Tevra_Botanical_InstanceConstants::REGISTERS
                                  : 0u);
    // At least one copy is given even when a division came to 0, as for a level of more than 65536
    // vertices.
    return std::max(std::min(uCount, 256u), 1u);
}

f32 Tevra_Botanical_Layout::GetBlend(f32 fDistance, f32 fStart, f32 fRange)
{
    // With no range the blend is a step at the start distance. The negated test also sends a range
    // that is not a number here, before it can reach the division. Otherwise a start of 50 and a
    // range of 20 put a distance of 60 at 0.5.
    if (!(fRange > 0.0f))
        return fDistance < fStart ? 0.0f : 1.0f;
    return std::clamp((fDistance - fStart) / fRange, 0.0f, 1.0f);
}

u8 Tevra_Botanical_Layout::PackImposterCoefficient(s8 cCoefficient)
{
    // Halves the signed value and centres it on 128: -128 becomes 64, 0 becomes 128 and 127
    // becomes 191 after truncation.
    const f32 fValue = static_cast<f32>(cCoefficient) / 2.0f + 128.0f;
    TEVRA_ASSERT(0.0f < fValue && fValue < 256.0f, "Spherical Harmonic Value is out of range.");
    return static_cast<u8>(fValue);
}

// ---------------------------------------------------------------------------------------------------------------
// The manager
// ---------------------------------------------------------------------------------------------------------------
Tevra_Direct3D_Botanicals_Game_Render_Manager::Tevra_Direct3D_Botanicals_Game_Render_Manager()
{
    // The range cache works in the manager's own fixed arrays, and the manager's address is handed
    // back to the static DrawImposterRange as its user pointer.
    m_xRangeCache.Initialise(&DrawImposterRange, this);
    m_xRangeCache.SetStorage(m_axRangeNodes, m_apxRangeStack, IMPOSTER_RANGE_SLOTS);
}

Tevra_Direct3D_Botanicals_Game_Render_Manager& Tevra_Direct3D_Botanicals_Game_Render_Manager::GetInstance()
{
    static Tevra_Direct3D_Botanicals_Game_Render_Manager s_xManager;
    return s_xManager;
}

bool Tevra_Direct3D_Botanicals_Game_Render_Manager::HasInstanceSets() const
{
    return m_xInstanceSets.Size() != 0;
}

void Tevra_Direct3D_Botanicals_Game_Render_Manager::SetInstanceSets(
    Tevra_Botanical_Array<Tevra_Botanical_InstanceSet*>& rxSets)
{
    // The manager owns its sets, so they are deleted here. Clearing before the swap leaves the
    // caller with an empty array and not with pointers to deleted sets.
    for (u32 u = 0; u < m_xInstanceSets.Size(); ++u)
        TEVRA_DELETE(m_xInstanceSets[u]);
    m_xInstanceSets.Clear();
    m_xInstanceSets.Swap(rxSets);
    // The lists of the last frame still point at the deleted sets and have to go before anything
    // walks them.
    for (u32 u = 0; u < m_xArrayTypeCache.Size(); ++u)
        m_xArrayTypeCache[u].m_xSets.RemoveAll();
}

// Until RegisterTreeTypes runs again every cache entry has a null tree, so Distribute and Draw
// pass over it.
void Tevra_Direct3D_Botanicals_Game_Render_Manager::SetTreeTypes(Tevra_Botanical_Array<Tevra_Botanical_TreeType>& rxTypes)
{
    // The cache points into the old types.
    for (u32 u = 0; u < m_xArrayTypeCache.Size(); ++u)
    {
        m_xArrayTypeCache[u].m_pxTree = nullptr;
        m_xArrayTypeCache[u].m_xSets.RemoveAll();
    }
    ReleaseBuffers();
    m_xTreeTypes.Clear();
    m_xTreeTypes.Swap(rxTypes);
}

// Searches the types themselves, so it also works before they are registered. The pointer given
// out lasts only until the types are next replaced.
const Tevra_Botanical_TreeType* Tevra_Direct3D_Botanicals_Game_Render_Manager::FindTreeType(u32 uId)
{
    for (u32 u = 0; u < m_xTreeTypes.Size(); ++u)
        if (m_xTreeTypes[u].GetTreeId() == uId)
            return &m_xTreeTypes[u];
    return nullptr;
}

void Tevra_Direct3D_Botanicals_Game_Render_Manager::SetBatchHook(BatchHook pfnHook, void* pUser)
{
    m_pfnBatchHook = pfnHook;
    m_pBatchHookUser = pUser;
}

// ---------------------------------------------------------------------------------------------------------------
// RegisterTreeTypes
//   The type cache is indexed by id, so it is as long as the largest id + 1; ids were held to MAX_TREE_TYPE_ID
//   when the types were read.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_Botanicals_Game_Render_Manager::RegisterTreeTypes()
{
    u32 uLargest = 0;
    for (u32 u = 0; u < m_xTreeTypes.Size(); ++u)
        uLargest = std::max(uLargest, m_xTreeTypes[u].GetTreeId());
    if (m_xTreeTypes.Size() == 0)
        return;
    if (!TEVRA_VERIFY(Tevra_Direct3D_BGR_TypeID::INVALID_ID != uLargest && uLargest <= MAX_TREE_TYPE_ID, "Bad ID"))
        return;
    // The cache only grows here. Ids 3 and 9 need ten entries; the gaps, and any entries left over
    // from a larger level, keep a null tree and are skipped when drawing.
    if (m_xArrayTypeCache.Size() < uLargest + 1)
    {
        m_xArrayTypeCache.Clear();
        m_xArrayTypeCache.Allocate(uLargest + 1);
    }
    for (u32 u = 0; u < m_xTreeTypes.Size(); ++u)
    {
        const u32 uIdTree = m_xTreeTypes[u].GetTreeId();
        if (!TEVRA_VERIFY(uIdTree < m_xArrayTypeCache.Size(), "ID out of Range"))
            continue;
        // A later type with the same id takes the entry over from an earlier one.
        m_xArrayTypeCache[uIdTree].m_pxTree = &m_xTreeTypes[u];
        m_xArrayTypeCache[uIdTree].m_xSets.RemoveAll();
    }
}

void Tevra_Direct3D_Botanicals_Game_Render_Manager::ReleaseAll()
{
    ReleaseBuffers();
    // Handing empty arrays to the setters destroys the data by the same path as a new level does.
    // Both setters walk the type cache, so it is cleared after them.
    Tevra_Botanical_Array<Tevra_Botanical_InstanceSet*> xNoSets;
    SetInstanceSets(xNoSets);
    Tevra_Botanical_Array<Tevra_Botanical_TreeType> xNoTypes;
    SetTreeTypes(xNoTypes);
    m_xArrayTypeCache.Clear();
    m_xLevelBuckets.Clear();
    m_uLevelBucketCount = 0;
    // The cache is made again, of its first size, by the next frame that draws.
    m_xInstanceCache.Reset();
    m_xInstanceCache.Resize(0);
}

// ---------------------------------------------------------------------------------------------------------------
// Render: every set of a registered type joins its type's list for this frame, then everything is drawn.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_Botanicals_Game_Render_Manager::MarkBuffersStale()
{
    BuildBuffers(false);
    m_bBuffersStale = true;
}

void Tevra_Direct3D_Botanicals_Game_Render_Manager::Render()
{
    if (m_bBuffersStale)
    {
        // Cleared before the build, so one call of MarkBuffersStale leads to one attempt and not
        // to another in each frame.
        m_bBuffersStale = false;
        BuildBuffers();
    }
    Distribute();
    Draw();
}

void Tevra_Direct3D_Botanicals_Game_Render_Manager::Distribute()
{
    // The lists are made afresh each frame, otherwise a set would be added again and drawn once
    // more with every frame.
    for (u32 u = 0; u < m_xArrayTypeCache.Size(); ++u)
        m_xArrayTypeCache[u].m_xSets.RemoveAll();
    for (u32 u = 0; u < m_xInstanceSets.Size(); ++u)
    {
        Tevra_Botanical_InstanceSet* pxSet = m_xInstanceSets[u];
        if (!pxSet || pxSet->m_uTreeTypeId == Tevra_Direct3D_BGR_TypeID::INVALID_ID)
            continue;
        const u32 uIdTree = pxSet->m_uTreeTypeId;
        if (uIdTree >= m_xArrayTypeCache.Size())
            continue; // a type no tree was registered for
        TypeEntry& rxEntry = m_xArrayTypeCache[uIdTree];
        if (!rxEntry.m_pxTree)
            continue;
        // Catches an entry whose tree no longer has the id it is filed under; its sets are left
        // out.
        if (!TEVRA_VERIFY(uIdTree == rxEntry.m_pxTree->GetTreeId(), "Pointer or ID not Setup!"))
            continue;
        rxEntry.m_xSets.AddBack(pxSet);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Draw
//   Per type, its sets' instances are cached with their blend values; when the cache cannot take the next set,
//   what it holds is drawn first. The cache grows to the type's whole count for the next frame.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_Botanicals_Game_Render_Manager::Draw()
{
    m_bFrameStateSet = false;
    if (m_xArrayTypeCache.Size() == 0)
        return;
    // Read once, so that every instance of the frame is measured from the same point.
    m_xCameraPosition = Tevra_Camera::GetCurrent().m_xPosition;
    if (m_xInstanceCache.GetCapacity() == 0)
        m_xInstanceCache.Resize(INITIAL_INSTANCE_CACHE);
    for (u32 uId = 0; uId < m_xArrayTypeCache.Size(); ++uId)
    {
        TypeEntry& rxEntry = m_xArrayTypeCache[uId];
        if (!rxEntry.m_pxTree)
            continue;
        Tevra_Botanical_TreeType& rxTree = *rxEntry.m_pxTree;
        // The ranges belong to one type, as they are drawn with that type's imposter pages.
        m_xRangeCache.Clear();
        m_xInstanceCache.Reset();
        u32 uTotal = 0;
        for (auto* pxElement = rxEntry.m_xSets.GetFront(); pxElement; pxElement = pxElement->GetNext())
        {
            Tevra_Botanical_InstanceSet* pxInstances = pxElement->GetValue();
            if (!TEVRA_VERIFY(NULL != pxInstances, "Bad Instance Pointer"))
                continue;
            // Each range is given as start and one past the end: vertices from 400 with a size of
            // 40 become 400 to 440. A set without imposter indices adds nothing.
            if (pxInstances->m_uImposterIBSize != 0)
                m_xRangeCache.Add(Tevra_Direct3D_DIPCache::Range{
                    pxInstances->m_uImposterVBStart, pxInstances->m_uImposterVBStart + pxInstances->m_uImposterVBSize,
                    pxInstances->m_uImposterIBStart, pxInstances->m_uImposterIBStart + pxInstances->m_uImposterIBSize});
            const u32 uCount = pxInstances->m_xInstances.Size();
            uTotal += uCount;
            // A set is not split between two fills. With room for 1000 and 900 held, a set of 300
            // has the 900 drawn first and then fits the emptied cache; only a set larger than the
            // whole cache makes it grow here, after the reset, when nothing held can be lost.
            if (m_xInstanceCache.GetSize() + uCount > m_xInstanceCache.GetCapacity())
            {
                DrawCachedInstances(rxTree);
                m_xInstanceCache.Reset();
                if (uCount > m_xInstanceCache.GetCapacity())
                    m_xInstanceCache.Resize(uCount);
            }
            for (u32 u = 0; u < uCount; ++u)
            {
                const Tevra_Botanical_PackedInstance& rxPacked = pxInstances->m_xInstances[u];
                CacheEntry* pxEntry = m_xInstanceCache.Add();
                // Adding gives null when there is no room; the rest of the set is then left out of
                // this frame.
                if (!pxEntry)
                    break;
                const Tevra_Vector_3 xPosition(rxPacked.m_afPosition[0], rxPacked.m_afPosition[1],
                                               rxPacked.m_afPosition[2]);
                pxEntry->m_fBlend = Tevra_Botanical_Layout::GetBlend((xPosition - m_xCameraPosition).Magnitude(),
                                                                     rxTree.m_fImposterBlendStart,
                                                                     rxTree.m_fImposterBlendRange);
                Tevra_Botanical_ExpandInstance(rxPacked, pxEntry->m_xConstants);
            }
        }
        DrawCachedInstances(rxTree);
        m_xInstanceCache.Reset();
        // After 900 and 300 instances in two fills the cache grows to 1200, so the next frame
        // draws the type in one. All types share the cache, so it settles at the largest type's
        // count.
        if (m_xInstanceCache.GetCapacity() < uTotal)
            m_xInstanceCache.Resize(uTotal);
        // The pass is set before the flush because the flush is what draws. Each page draws the
        // same ranges again, so they are cleared per type and not per page.
        if (!m_xRangeCache.IsEmpty() && m_xD3DBufferImposter.m_pxVertexBuffer)
            for (u32 uPage = 0; uPage < rxTree.m_xPages.Size(); ++uPage)
            {
                SetupImposterPass(rxTree, rxTree.m_xPages[uPage]);
                m_xRangeCache.Flush();
            }
    }
    RestoreStates();
}

void Tevra_Direct3D_Botanicals_Game_Render_Manager::DrawCachedInstances(Tevra_Botanical_TreeType& rxTree)
{
    if (m_xInstanceCache.GetSize() == 0)
        return;
    // The three lists are independent: each sorts the whole instance cache anew, reusing the same
    // buckets.
    DrawLevelList(rxTree.m_xGeometryA, false);
    DrawLevelList(rxTree.m_xGeometryB, false);
    DrawLevelList(rxTree.m_xLeaves, true);
}

// ---------------------------------------------------------------------------------------------------------------
// One list of levels: each cached instance goes into the bucket of every level whose range holds its blend, with
// that level's alpha cut; each level then draws its bucket in batches.
// ---------------------------------------------------------------------------------------------------------------
void Tevra_Direct3D_Botanicals_Game_Render_Manager::DrawLevelList(Tevra_Botanical_Array<Tevra_Botanical_Geometry>& rxLevels,
                                                                   bool bLeaves)
{
    const u32 uLevels = rxLevels.Size();
    const u32 uInstances = m_xInstanceCache.GetSize();
    if (uLevels == 0)
        return;
    // Buckets are kept between lists and frames, and replaced only when a list has more levels
    // than any before it.
    if (m_xLevelBuckets.Size() < uLevels)
    {
        m_xLevelBuckets.Clear();
        m_xLevelBuckets.Allocate(uLevels);
    }
    m_uLevelBucketCount = uLevels;
    for (u32 uLevel = 0; uLevel < uLevels; ++uLevel)
    {
        Bucket& rxBucket = m_xLevelBuckets[uLevel];
        // Any level may hold every instance, so each bucket gets room for them all.
        if (rxBucket.GetCapacity() < uInstances)
            rxBucket.Resize(uInstances);
        rxBucket.Reset();
    }
    for (u32 u = 0; u < uInstances; ++u)
    {
        const CacheEntry& rxEntry = m_xInstanceCache.Get(u);
        // There is no stop at the first match, because ranges may overlap for a cross-fade: with
        // levels of 0 to 0.4 and 0.3 to 1, a blend of 0.35 goes into both.
        for (u32 uLevel = 0; uLevel < uLevels; ++uLevel)
        {
            const Tevra_Botanical_Geometry& rxLevel = rxLevels[uLevel];
            if (!rxLevel.HoldsBlend(rxEntry.m_fBlend))
                continue;
            Tevra_Botanical_InstanceConstants* pxConstants = m_xLevelBuckets[uLevel].Add();
            if (!pxConstants)
                continue;
            *pxConstants = rxEntry.m_xConstants;
            // The last component of the fourth register carries the alpha cut. It differs by
            // level, which is why each bucket holds its own copy of the constants.
            pxConstants->m_af[3 * 4 + 3] = rxLevel.GetAlphaCut(rxEntry.m_fBlend);
        }
    }
    const u32 uStride = bLeaves ? Tevra_Botanical_Geometry::LEAF_VERTEX_BYTES
                                : Tevra_Botanical_Geometry::GEOMETRY_VERTEX_BYTES;
    for (u32 uLevel = 0; uLevel < uLevels; ++uLevel)
    {
        Bucket& rxBucket = m_xLevelBuckets[uLevel];
        const u32 uCountInstances = rxBucket.GetSize();
        if (uCountInstances == 0)
            continue;
        Tevra_Botanical_Geometry& rxLevel = rxLevels[uLevel];
        // With a batch hook set, no device state is touched. A failed set-up gives up the rest of
        // the list, not just this level.
        if (!m_pfnBatchHook && !SetupLevelPass(rxLevel, bLeaves))
            return;
        u32 uCountDrawnInstances = 0;
        // A bucket of 70 with 34 copies a batch goes out as 34, 34 and 2. The batch reads straight
        // on from the pointer, so bucket entries have to lie side by side.
        while (uCountDrawnInstances < uCountInstances)
        {
            const u32 uDrawn = DrawBatch(rxLevel, &rxBucket.Get(uCountDrawnInstances),
                                         uCountInstances - uCountDrawnInstances, uStride);
            // Without this, a batch that draws nothing would keep the loop running for ever.
            if (uDrawn == 0)
                break;
            uCountDrawnInstances += uDrawn;
        }
        TEVRA_ASSERT(uCountDrawnInstances <= uCountInstances, "Too many instances to draw");
    }
}
