/*
 * Hands out and takes back small integers by moving a boundary, the count, through a table that is
 * a permutation of them. Taking a handle only raises the count; giving one back swaps it with the
 * last taken entry and lowers the count. The second table is the inverse of the first, so a swap
 * has to write both.
 */
#include "Independent/Core/Tevra_HandleList.h"

#include "Independent/Core/Memory/Tevra_New.h"
#include "Independent/Debugging/Tevra_Assert.h"

Tevra_HandleList::Tevra_HandleList(u32 uSize)
{
    if (uSize == 0)
        return;
    // One block: the entries, then the positions.
    s32* piTable = TEVRA_NEW_ARRAY(s32, static_cast<std::size_t>(uSize) * 2);
    if (!TEVRA_VERIFY(piTable, "Out of memory"))
        return;
    m_piHandles = piTable;
    m_piPositions = piTable + uSize;
    // Set only once the tables exist: a failed list keeps size 0, so it refuses every handle.
    m_uSize = uSize;
    for (u32 u = 0; u < uSize; ++u)
    {
        m_piHandles[u] = static_cast<s32>(u);
        m_piPositions[u] = static_cast<s32>(u);
    }
}

Tevra_HandleList::~Tevra_HandleList()
{
    TEVRA_DELETE_ARRAY(m_piHandles);
}

bool Tevra_HandleList::AllocateHandle(s32& riHandle)
{
    if (m_uCount >= m_uSize)
    {
        riHandle = TEVRA_INVALID_HANDLE;
        return false;
    }
    riHandle = m_piHandles[m_uCount++];
    return true;
}

bool Tevra_HandleList::IsHandleInUse(s32 iHandle) const
{
    return IsValidHandle(iHandle) && static_cast<u32>(m_piPositions[iHandle]) < m_uCount;
}

void Tevra_HandleList::Release(s32 iHandle)
{
    const u32 uPosition = static_cast<u32>(m_piPositions[iHandle]);
    // With 0, 1 and 2 taken from a list of 4, releasing 0 leaves the table as 2, 1, 0, 3 with a
    // count of 2, and 0 is handed out next.
    const u32 uLast = --m_uCount;
    const s32 iLastHandle = m_piHandles[uLast];
    m_piHandles[uPosition] = iLastHandle;
    m_piPositions[iLastHandle] = static_cast<s32>(uPosition);
    m_piHandles[uLast] = iHandle;
    m_piPositions[iHandle] = static_cast<s32>(uLast);
}

void Tevra_HandleList::FreeHandle(s32 iHandle)
{
    if (iHandle == TEVRA_INVALID_HANDLE)
        return;
    // A second free of the same handle would put it on the free stack twice and hand it out twice.
    if (!TEVRA_VERIFY(IsHandleInUse(iHandle), "Freeing a handle that is not in use"))
        return;
    Release(iHandle);
}

void Tevra_TrackingHandleList::FreeHandle(s32 iHandle)
{
    if (!TEVRA_VERIFY(IsHandleInUse(iHandle), "Handle not found in active list"))
        return;
    Release(iHandle);
}

void Tevra_HandleList::Iterator::Begin(const Tevra_HandleList& xList)
{
    m_pxList = &xList;
    m_iIterationIndex = static_cast<s32>(xList.m_uCount) - 1;
}

s32 Tevra_HandleList::Iterator::GetCurrent() const
{
    if (!TEVRA_VERIFY(m_iIterationIndex >= 0, "Bad iteration handle"))
        return TEVRA_INVALID_HANDLE;
    // Frees during the walk can lower the count to the index or below it.
    if (!m_pxList || static_cast<u32>(m_iIterationIndex) >= m_pxList->m_uCount)
        return TEVRA_INVALID_HANDLE;
    return m_pxList->m_piHandles[m_iIterationIndex];
}
