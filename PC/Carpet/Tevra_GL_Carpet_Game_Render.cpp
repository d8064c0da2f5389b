/*
 * Owns the level's table of ground-cover meshes and shares out the space in each mesh's blade
 * vertex buffer. CGRRangeManager threads its list through the resident batches themselves, in
 * ascending start, so free space is simply the gaps between neighbours and needs no record.
 * Allocate links a batch in with its range, Free unlinks it and zeroes the range, and both
 * EvictUnused and FreeAll work through Free.
 */
#include "PC/Carpet/Tevra_GL_Carpet_Game_Render.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"

CGRMesh* Tevra_Direct3D_Carpet_Game_Render::s_pxMeshes = nullptr;
u32 Tevra_Direct3D_Carpet_Game_Render::s_uMeshesCount = 0;

void CGRMesh::Free()
{
    TEVRA_DELETE_ARRAY(m_pxVertices);
    TEVRA_DELETE_ARRAY(m_pxPolygons);
    TEVRA_DELETE_ARRAY(m_pxPolygonStyles);
    TEVRA_DELETE_ARRAY(m_pxStyles);
    TEVRA_DELETE_ARRAY(m_pxNodes);
    TEVRA_DELETE_ARRAY(m_pxBatches);
}

void Tevra_Direct3D_Carpet_Game_Render::DestroyMeshes()
{
    // Must come first: it walks and writes to the batches through the range managers, and the loop
    // below deletes those batches.
    ReleaseBuffers();
    for (u32 u = 0; s_pxMeshes && u < s_uMeshesCount; ++u)
        s_pxMeshes[u].Free();
    TEVRA_DELETE_ARRAY(s_pxMeshes);
    s_uMeshesCount = 0;
}

// ---------------------------------------------------------------------------------------------------------------
// CGRRangeManager
// ---------------------------------------------------------------------------------------------------------------
bool CGRRangeManager::Allocate(CGRBatch& rxBatch, u32 uNeed)
{
    if (uNeed == 0 || uNeed > m_uCapacity)
        return false;
    CGRBatch** ppxLink = &m_pxFront;
    u32 uEnd = 0;
    for (CGRBatch* pxBatch = m_pxFront; pxBatch; pxBatch = pxBatch->m_pxNextResident)
    {
        // uEnd is where the batch before ended. With batches at 0 to 20 and 60 to 80 and a need of
        // 30, the gap 60 - 20 = 40 is enough and the new batch starts at 20.
        if (pxBatch->m_uVertexBufferStart - uEnd >= uNeed)
            break;
        uEnd = pxBatch->m_uVertexBufferStart + pxBatch->m_uVertexBufferSize;
        ppxLink = &pxBatch->m_pxNextResident;
    }
    if (!*ppxLink && m_uCapacity - uEnd < uNeed)
        return false;
    rxBatch.m_pxNextResident = *ppxLink;
    *ppxLink = &rxBatch;
    rxBatch.m_uVertexBufferStart = uEnd;
    rxBatch.m_uVertexBufferSize = uNeed;
    m_uRangeUsedCount += uNeed;
    ++m_uBlockUsedCount;
    return true;
}

void CGRRangeManager::Free(CGRBatch& rxBatch)
{
    CGRBatch** ppxLink = &m_pxFront;
    while (*ppxLink && *ppxLink != &rxBatch)
        ppxLink = &(*ppxLink)->m_pxNextResident;
    if (!TEVRA_VERIFY(*ppxLink != nullptr, "Missing Batch from Range Manager"))
        return;
    *ppxLink = rxBatch.m_pxNextResident;
    TEVRA_ASSERT(0 < m_uBlockUsedCount, "Trying to delete too many blocks");
    TEVRA_ASSERT(rxBatch.m_uVertexBufferSize <= m_uRangeUsedCount, "Trying to delete too many ranges");
    m_uBlockUsedCount -= m_uBlockUsedCount ? 1 : 0;
    m_uRangeUsedCount -= rxBatch.m_uVertexBufferSize <= m_uRangeUsedCount ? rxBatch.m_uVertexBufferSize
                                                                          : m_uRangeUsedCount;
    rxBatch.m_pxNextResident = nullptr;
    rxBatch.m_uVertexBufferStart = 0;
    rxBatch.m_uVertexBufferSize = 0;
}

void CGRRangeManager::EvictUnused(u32 uCurrentFrame)
{
    for (CGRBatch* pxBatch = m_pxFront; pxBatch;)
    {
        // Read before Free, which clears the link. A batch stamped 7 stays through frame 9 and
        // goes at 10 (9 < 10).
        CGRBatch* const pxNext = pxBatch->m_pxNextResident;
        if (pxBatch->m_uLastFrameUsed + 2 < uCurrentFrame)
            Free(*pxBatch);
        pxBatch = pxNext;
    }
}

void CGRRangeManager::FreeAll()
{
    while (m_pxFront)
        Free(*m_pxFront);
}
